// Process-wide handles made by wWinMain.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "app/window_placement.h"

extern HWND MainWindowHandle;  // the spectrum window
extern HANDLE InstanceMutex;   // single-instance mutex, held until exit
extern HICON AppIcon;          // icon 101, system large size
extern HICON AppIconSmall;     // icon 101, 16 x 16

constexpr wchar_t kInstanceMutexName[] = L"Local\\OrvekTonfelSpectrumSingleInstance";
constexpr wchar_t kMainWindowClass[] = L"TonfelSpectrumWindow";

constexpr UINT_PTR kRenderTimer = 1;  // RenderTimer, 16 ms
constexpr UINT kRenderTimerMs = 16;
constexpr UINT_PTR kCloudInitTimeoutTimer = 3;  // CloudInitTimeoutTimer
constexpr UINT kCloudInitTimeoutMs = 12000;

// The work areas of the monitors now attached, the primary's marked
// (EnumDisplayMonitors, GetMonitorInfoW); never empty.
std::vector<MonitorWorkArea> ListMonitorWorkAreas();
using MonitorLister = std::function<std::vector<MonitorWorkArea>()>;

// Registers the main window class and creates the hidden main window at its
// saved place or centred on the primary work area, among the monitors that
// listMonitors gives (the program passes ListMonitorWorkAreas). Returns the
// window, also stored in MainWindowHandle.
HWND CreateMainWindow(HINSTANCE instance, const MonitorLister& listMonitors);

// The whole run of the program, from the single-instance mutex to the end of
// the message loop; wWinMain returns its result. 0 for a normal end and for a
// second instance; kExitNoMainWindow when the main window could not be made,
// or the main window's ProgramExitCode.
constexpr int kExitNoMainWindow = 1;
int RunProgram(HINSTANCE instance);
