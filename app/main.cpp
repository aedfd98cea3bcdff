// Entry point: one instance, COM, identity, settings, the hidden main window,
// the cloud query with its time-out, and the message loop.
#include <windows.h>
#include <objbase.h>

#include "app/main_window.h"
#include "app/settings_bridge.h"
#include "app/startup.h"
#include "audio/capture.h"
#include "audio/spectrum_analyser.h"
#include "cloud/cloud_init.h"
#include "core/app_settings.h"
#include "core/app_strings.h"
#include "core/settings_file.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, wchar_t*, int) {
    InstanceMutex = CreateMutexW(nullptr, TRUE, kInstanceMutexName);
    if (!InstanceMutex || GetLastError() == ERROR_ALREADY_EXISTS) {
        if (InstanceMutex) CloseHandle(InstanceMutex);
        return 0;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    LoadAppStrings(instance);
    LoadSettings();
    AnalyserSensitivity.store(GetSettings().sensitivity, std::memory_order_relaxed);
    AnalyserSmoothing.store(GetSettings().smoothing, std::memory_order_relaxed);

    CreateMainWindow(instance);
    InstallWindowOpeners();
    ApplyTopmost(false);
    SetTimer(MainWindowHandle, kCloudInitTimeoutTimer, kCloudInitTimeoutMs, nullptr);
    StartCloudInit(MainWindowHandle);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }

    // Normally joined at WM_DESTROY; a thread object still joinable at exit would abort the process.
    CaptureRunning = false;
    if (CaptureThreadObject.joinable()) CaptureThreadObject.join();

    // The settings window's object holds Direct2D resources: freed while COM still runs.
    SettingsWindowInstance.reset();

    CoUninitialize();
    CloseHandle(InstanceMutex);
    return 0;
}
