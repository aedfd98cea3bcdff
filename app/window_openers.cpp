/*
 * Wraps two window calls as functions without arguments, reading the main window and cloud info at
 * each call, not at installation.
 */
#include "app/window_openers.h"

#include <windows.h>

#include "app/startup.h"
#include "cloud/about/about_window.h"
#include "cloud/cloud_info.h"
#include "cloud/download_service.h"
#include "cloud/tools/tools_window.h"

void OpenToolsFromMenu() {
    OpenPeripheralToolsWindow(GetModuleHandleW(nullptr), MainWindowHandle, MakePeripheralToolCallbacks());
}

void OpenAboutFromMenu() { OpenAboutWindow(GetModuleHandleW(nullptr), MainWindowHandle, GlobalCloudInfo); }
