// Start-up: one instance, COM, identity, settings, the hidden main window,
// the cloud query with its time-out, the message loop, and what goes before
// COM ends.
#include "app/startup.h"

#include <objbase.h>

#include <vector>

#include "app/main_window.h"
#include "app/popup_menu.h"
#include "app/settings_bridge.h"
#include "app/window_placement.h"
#include "audio/capture.h"
#include "audio/spectrum_analyser.h"
#include "cloud/cloud_init.h"
#include "core/app_identity.h"
#include "core/app_settings.h"
#include "core/app_strings.h"
#include "core/settings_file.h"
#include "render/graphics_factories.h"
#include "render/spectrum_renderer.h"
#include "resources/resource_ids.h"

HWND MainWindowHandle = nullptr;
HANDLE InstanceMutex = nullptr;
HICON AppIcon = nullptr;
HICON AppIconSmall = nullptr;

namespace {

BOOL CALLBACK CollectWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM param) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info)) {
        const RECT& w = info.rcWork;
        reinterpret_cast<std::vector<MonitorWorkArea>*>(param)->push_back(
            {{w.left, w.top, w.right, w.bottom}, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
    }
    return TRUE;
}

}  // namespace

std::vector<MonitorWorkArea> ListMonitorWorkAreas() {
    std::vector<MonitorWorkArea> monitors;
    EnumDisplayMonitors(nullptr, nullptr, CollectWorkArea, reinterpret_cast<LPARAM>(&monitors));
    if (monitors.empty()) {
        RECT work{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        monitors.push_back({{work.left, work.top, work.right, work.bottom}, true});
    }
    return monitors;
}

HWND CreateMainWindow(HINSTANCE instance, const MonitorLister& listMonitors) {
    AppIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_APP_ICON));
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hIcon = AppIcon;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kMainWindowClass;
    RegisterClassExW(&wc);
    AppIconSmall =
        static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_APP_ICON), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));

    const AppSettings& settings = GetSettings();
    const int width = settings.windowWidth;
    const int height = settings.windowHeight;
    const PlacementPoint origin = ChooseWindowOrigin(settings.windowX, settings.windowY, width, height, listMonitors());

    MainWindowHandle =
        CreateWindowExW(WS_EX_LAYERED | WS_EX_APPWINDOW, kMainWindowClass, AppName.c_str(), WS_POPUP | WS_MINIMIZEBOX,
                        origin.x, origin.y, width, height, nullptr, nullptr, instance, nullptr);
    if (MainWindowHandle && AppIcon) {
        SendMessageW(MainWindowHandle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(AppIcon));
        SendMessageW(MainWindowHandle, WM_SETICON, ICON_SMALL,
                     reinterpret_cast<LPARAM>(AppIconSmall ? AppIconSmall : AppIcon));
    }
    return MainWindowHandle;
}

int RunProgram(HINSTANCE instance) {
    InstanceMutex = CreateMutexW(nullptr, TRUE, kInstanceMutexName);
    if (!InstanceMutex || GetLastError() == ERROR_ALREADY_EXISTS) {
        if (InstanceMutex) CloseHandle(InstanceMutex);
        InstanceMutex = nullptr;
        return 0;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    LoadAppStrings(instance);
    LoadSettings();
    AnalyserSensitivity.store(GetSettings().sensitivity, std::memory_order_relaxed);
    AnalyserSmoothing.store(GetSettings().smoothing, std::memory_order_relaxed);

    int exitCode = kExitNoMainWindow;
    // Without its window the program could never show itself or be ended
    // while it holds the lock: give the lock back at once.
    if (CreateMainWindow(instance, ListMonitorWorkAreas)) {
        InstallWindowOpeners();
        ApplyTopmost(false);
        SetTimer(MainWindowHandle, kCloudInitTimeoutTimer, kCloudInitTimeoutMs, nullptr);
        StartCloudInit(MainWindowHandle);

        MSG msg{};
        BOOL got;
        while ((got = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        exitCode = got == 0 ? static_cast<int>(msg.wParam) : ProgramExitCode;
    }

    // Normally joined at WM_DESTROY; a run that ended another way still stops capture before COM goes.
    CaptureRunning = false;
    if (CaptureThreadObject.joinable()) CaptureThreadObject.join();

    // Direct2D and DirectWrite objects go while COM still runs: the settings
    // window's own, then what was made from the shared factories, then those.
    SettingsWindowInstance.reset();
    ReleaseMenuIconGeometries();
    DropRenderTarget();
    SpectrumTargetSize = {};
    ReleaseGraphicsFactories();

    CoUninitialize();
    CloseHandle(InstanceMutex);
    InstanceMutex = nullptr;
    return exitCode;
}
