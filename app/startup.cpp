#include "app/startup.h"

#include <vector>

#include "app/main_window.h"
#include "app/window_placement.h"
#include "core/app_identity.h"
#include "core/app_settings.h"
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
        reinterpret_cast<std::vector<PlacementRect>*>(param)->push_back({w.left, w.top, w.right, w.bottom});
    }
    return TRUE;
}

}  // namespace

HWND CreateMainWindow(HINSTANCE instance) {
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
    AppIconSmall = static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(IDI_APP_ICON), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));

    const AppSettings& settings = GetSettings();
    const int width = settings.windowWidth;
    const int height = settings.windowHeight;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const PlacementRect primary{work.left, work.top, work.right, work.bottom};
    std::vector<PlacementRect> workAreas;
    EnumDisplayMonitors(nullptr, nullptr, CollectWorkArea, reinterpret_cast<LPARAM>(&workAreas));
    if (workAreas.empty()) workAreas.push_back(primary);
    const PlacementPoint origin =
        ChooseWindowOrigin(settings.windowX, settings.windowY, width, height, primary, workAreas);

    MainWindowHandle = CreateWindowExW(WS_EX_LAYERED | WS_EX_APPWINDOW, kMainWindowClass, AppName.c_str(),
                                       WS_POPUP | WS_MINIMIZEBOX, origin.x, origin.y, width, height, nullptr, nullptr,
                                       instance, nullptr);
    if (MainWindowHandle && AppIcon) {
        SendMessageW(MainWindowHandle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(AppIcon));
        SendMessageW(MainWindowHandle, WM_SETICON, ICON_SMALL,
                     reinterpret_cast<LPARAM>(AppIconSmall ? AppIconSmall : AppIcon));
    }
    return MainWindowHandle;
}
