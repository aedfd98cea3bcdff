// The main spectrum window. It waits hidden for the cloud answer or its
// time-out, then shows itself with its tray icon, starts the capture and the
// render timer, and turns mouse and keys into moving, resizing, filling the
// work area and style stepping. WM_CLOSE only hides it; the program ends on
// an exit request.
#include "app/main_window.h"

#include <windowsx.h>

#include <algorithm>
#include <memory>

#include "app/popup_menu.h"
#include "app/settings_bridge.h"
#include "app/startup.h"
#include "app/startup_source.h"
#include "app/tray_clicks.h"
#include "app/window_openers.h"
#include "audio/capture.h"
#include "cloud/update_window.h"
#include "cloud/update_worker.h"
#include "core/app_identity.h"
#include "core/app_settings.h"
#include "core/catalogue.h"
#include "core/settings_file.h"
#include "core/text_convert.h"
#include "core/window_messages.h"
#include "render/spectrum_renderer.h"

bool DraggingWindow = false;
bool ResizingWindow = false;
POINT DragGrabOffset{};
SIZE ResizeStartSize{};
POINT ResizeStartCursor{};
bool FillingWorkArea = false;
RECT RestoreRect{};
bool ExitRequested = false;
bool StartupContinued = false;
// Kept after the first add: the same structure puts the icon back after Explorer restarts and
// removes it at exit.
NOTIFYICONDATAW TrayIconData{};
UpdateWindowOpener OpenUpdateWindow = nullptr;
int ProgramExitCode = 0;

namespace {

bool TrayIconWanted = false;  // AddTrayIcon ran; the icon is added again after Explorer restarts
TrayClickFilter TrayClicks;
bool SettingsSaveTimerRunning = false;

// Explorer broadcasts this after it (re)creates the notification area.
UINT TaskbarCreatedMessage() {
    // The number of a registered message is known only at run time, so WindowProc cannot list it
    // as a case and compares it in its default branch. The static asks Windows once.
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

bool Locked() { return GetSettings().lockedSpectrumWindow; }
bool MenuOpen() { return MenuWindowHandle != nullptr; }

// Undoes a hide: it also restarts the render timer that WM_CLOSE and the tray toggle stop.
// SetTimer with an id already in use replaces that timer, so calling this for a window already on
// screen still leaves one timer.
void ShowSpectrumWindow(HWND window) {
    // SW_SHOW would leave a minimised window minimised, so that case needs SW_RESTORE.
    ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
    SetTimer(window, kRenderTimer, kRenderTimerMs, nullptr);
    SetForegroundWindow(window);
    PaintSpectrumWindow(MainWindowHandle);
}

// Ends a drag or resize, keeping where the window got to.
void EndPointerAction(bool release) {
    if (!DraggingWindow && !ResizingWindow) return;
    DraggingWindow = false;
    ResizingWindow = false;
    SaveSettingsNow();
    if (release) ReleaseCapture();
}

// Started once for a change waiting to be saved; restarting it with every
// change would put the save off for as long as a key is held.
void StartSettingsSaveTimer() {
    if (SettingsSaveTimerRunning || !MainWindowHandle) return;
    SettingsSaveTimerRunning = SetTimer(MainWindowHandle, kSettingsSaveTimer, kSettingsSaveDelayMs, nullptr) != 0;
}

// The last save of the run: the window is gone, so a holder of the file that
// lets go soon is waited for.
void SaveSettingsBeforeExit() {
    const ULONGLONG deadline = GetTickCount64() + kExitSaveWaitMs;
    while (SettingsChangePending() && !SaveSettings(MainWindowHandle) && GetTickCount64() < deadline) Sleep(50);
}

LRESULT OnTimer(HWND window, WPARAM id) {
    if (id == kRenderTimer) {
        PaintSpectrumWindow(MainWindowHandle);
    } else if (id == kSettingsSaveTimer) {
        KillTimer(window, kSettingsSaveTimer);
        SettingsSaveTimerRunning = false;
        if (SettingsChangePending()) SaveSettingsNow();
    } else if (id == kCloudInitTimeoutTimer) {
        KillTimer(window, kCloudInitTimeoutTimer);
        if (!StartupContinued) {
            StartupContinued = true;
            ContinueStartup(window);
        }
    }
    return 0;
}

LRESULT OnCloudInitDone(HWND window, LPARAM lParam) {
    std::unique_ptr<CloudInitResult> result(reinterpret_cast<CloudInitResult*>(lParam));
    if (StartupContinued) return 0;  // the time-out won
    StartupContinued = true;
    KillTimer(window, kCloudInitTimeoutTimer);
    if (result && result->ok) {
        GlobalCloudInfo = std::move(result->info);
        if (result->updateAvailable && OpenUpdateWindow) {
            HideAndStopCapture(window);
            if (!OpenUpdateWindow(GetModuleHandleW(nullptr), GlobalCloudInfo, AppVersion, RequestExit)) {
                // Hidden with no update window, the program would hold the
                // single-instance lock with nothing to show: end it, so the
                // next start asks again.
                ProgramExitCode = kExitNoUpdateWindow;
                ExitRequested = true;
                DestroyWindow(window);
            }
            return 0;
        }
        // Nothing to update: a failure of an earlier update is past.
        if (!result->updateAvailable) ForgetFailedUpdate();
        ContinueStartup(window);
        return 0;
    }
    const std::wstring text = result ? Utf8ToWide(result->error) : std::wstring(L"未收到初始化结果");
    MessageBoxW(window, (L"云端初始化失败：\n" + text).c_str(), L"云端更新检查", MB_ICONERROR);
    // An exit request may have ended the program while the box was open.
    if (!ExitRequested && IsWindow(window)) ContinueStartup(window);
    return 0;
}

LRESULT OnTrayNotify(HWND window, LPARAM lParam) {
    // AddTrayIcon asks for no newer notification version, so lParam holds the mouse message itself
    // and no position. That is why the menu case reads the cursor.
    switch (TrayClicks.OnMessage(static_cast<unsigned>(LOWORD(lParam)))) {
        case TrayAction::OpenMenu: {
            POINT p{};
            GetCursorPos(&p);
            OpenMenuAt(p);
            break;
        }
        case TrayAction::Toggle:
            // A minimised window is visible too, but not on screen: bring it back.
            if (IsWindowVisible(window) && !IsIconic(window)) {
                // The timer stops with the window, so it does not go on painting something hidden;
                // ShowSpectrumWindow starts it again.
                KillTimer(window, kRenderTimer);
                ShowWindow(window, SW_HIDE);
            } else {
                ShowSpectrumWindow(window);
            }
            break;
        case TrayAction::Show:
            ShowSpectrumWindow(window);
            break;
        case TrayAction::None:
            break;
    }
    return 0;
}

LRESULT OnMouseMove(HWND window, int x, int y) {
    // One TrackMouseEvent request yields one WM_MOUSELEAVE, so it is made on the first move after
    // the pointer enters. WM_MOUSELEAVE clears MouseInside, which lets the next entry ask again.
    if (!MouseInside) {
        MouseInside = true;
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = window;
        track.dwHoverTime = 0;
        TrackMouseEvent(&track);
    }
    if (Locked()) {
        HoveredArrow = 0;
        return 0;
    }
    // The left and right keys step the style through WM_KEYDOWN, which goes to the window with the
    // focus. An open menu holds this back.
    if (!MenuOpen()) SetFocus(window);
    RECT client{};
    GetClientRect(window, &client);
    const int hit = HitTestArrowButtons(client, x, y);
    if (hit != HoveredArrow) {
        HoveredArrow = hit;
        PaintSpectrumWindow(MainWindowHandle);
    }
    if (ResizingWindow) {
        POINT cursor{};
        GetCursorPos(&cursor);
        // The new size is the starting size plus the whole cursor travel since the press, so
        // skipped mouse moves add no drift. With a start width of 800 pressed at x 1000, a cursor
        // at 900 gives 700; at 500 it would give 300 and is held at 360.
        const int width = std::max<int>(kMinWindowWidth, ResizeStartSize.cx + cursor.x - ResizeStartCursor.x);
        const int height = std::max<int>(kMinWindowHeight, ResizeStartSize.cy + cursor.y - ResizeStartCursor.y);
        SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        PaintSpectrumWindow(MainWindowHandle);
    } else if (DraggingWindow) {
        POINT cursor{};
        GetCursorPos(&cursor);
        // Works in screen coordinates, because client coordinates shift as the window moves under
        // the pointer. Grabbed 30 right of and 10 below its corner, the window goes to (470, 390)
        // when the cursor is at (500, 400).
        SetWindowPos(window, nullptr, cursor.x - DragGrabOffset.x, cursor.y - DragGrabOffset.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return 0;
}

LRESULT OnLButtonDown(HWND window, int x, int y) {
    // A press that closes the menu does nothing else, so no drag or style step starts from it.
    if (MenuOpen()) {
        CloseMenu();
        return 0;
    }
    if (Locked()) return 0;
    RECT client{};
    GetClientRect(window, &client);
    RECT rect{};
    // Where the button went down, not where the cursor is now: a busy frame
    // may have let the pointer move on before this message is handled.
    POINT pressed{x, y};
    ClientToScreen(window, &pressed);
    // The grip is a square in the bottom-right corner: in a 400 x 200 client area it starts at x
    // 372 and y 172. It is tested before the arrows and the drag, so it wins over both.
    if (x >= client.right - kResizeGripSize && y >= client.bottom - kResizeGripSize) {
        GetWindowRect(window, &rect);
        ResizingWindow = true;
        ResizeStartSize = {rect.right - rect.left, rect.bottom - rect.top};
        ResizeStartCursor = pressed;
        // Capture keeps the moves and the release coming while the pointer is outside the window.
        // Without it a button let go outside would leave ResizingWindow set.
        SetCapture(window);
        return 0;
    }
    const int hit = HitTestArrowButtons(client, x, y);
    // An arrow click steps at once and takes no capture, so the release that follows has nothing
    // to end.
    if (hit == 1 || hit == 2) {
        StepStyle(hit == 1 ? -1 : +1);
        return 0;
    }
    GetWindowRect(window, &rect);
    DraggingWindow = true;
    DragGrabOffset = {pressed.x - rect.left, pressed.y - rect.top};
    SetCapture(window);
    return 0;
}

LRESULT OnLButtonDblClk(HWND window, int x, int y) {
    if (MenuOpen()) {
        CloseMenu();
        return 0;
    }
    RECT client{};
    GetClientRect(window, &client);
    if (Locked() || DraggingWindow || ResizingWindow || HitTestArrowButtons(client, x, y) != 0) return 0;
    if (!FillingWorkArea) {
        GetWindowRect(window, &RestoreRect);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
        FillingWorkArea = true;
        const RECT& work = monitor.rcWork;
        SetWindowPos(window, nullptr, work.left, work.top, work.right - work.left, work.bottom - work.top,
                     SWP_NOACTIVATE);
    } else {
        FillingWorkArea = false;
        SetWindowPos(window, nullptr, RestoreRect.left, RestoreRect.top, RestoreRect.right - RestoreRect.left,
                     RestoreRect.bottom - RestoreRect.top, SWP_NOACTIVATE);
    }
    SaveSettingsNow();
    PaintSpectrumWindow(MainWindowHandle);
    return 0;
}

LRESULT OnDestroy(HWND window) {
    // The timer dies with the window.
    SettingsSaveTimerRunning = false;
    if (!ExitRequested) return 0;
    KillTimer(window, kRenderTimer);
    KillTimer(window, kSettingsSaveTimer);
    FreeBackBuffer();
    CaptureRunning = false;
    if (CaptureThreadObject.joinable()) CaptureThreadObject.join();
    if (TrayIconWanted) {
        Shell_NotifyIconW(NIM_DELETE, &TrayIconData);
        TrayIconWanted = false;
    }
    if (TrayIconData.hIcon) DestroyIcon(TrayIconData.hIcon);
    TrayIconData.hIcon = nullptr;
    SaveSettingsBeforeExit();
    PostQuitMessage(ProgramExitCode);
    return 0;
}

}  // namespace

void AddTrayIcon(HINSTANCE) {
    TrayIconData = {};
    TrayIconData.cbSize = sizeof TrayIconData;
    // MainWindowHandle must be set before this runs, as the shell sends the icon's mouse messages
    // to it.
    TrayIconData.hWnd = MainWindowHandle;
    TrayIconData.uID = 1;
    TrayIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    TrayIconData.uCallbackMessage = WM_TRAY_NOTIFY;
    TrayIconData.hIcon = AppIconSmall ? AppIconSmall : AppIcon ? AppIcon : LoadIconW(nullptr, IDI_APPLICATION);
    // Cuts a long name to the size of szTip and still ends it with a null.
    lstrcpynW(TrayIconData.szTip, AppName.c_str(), ARRAYSIZE(TrayIconData.szTip));
    Shell_NotifyIconW(NIM_ADD, &TrayIconData);
    // Set whatever the add returned, so that the next TaskbarCreated message tries again if the
    // shell was not ready.
    TrayIconWanted = true;
}

void ContinueStartup(HWND window) {
    // This is the call that makes the hidden window appear, in the z-order the settings ask for.
    ApplyTopmost(true);
    AddTrayIcon(GetModuleHandleW(nullptr));
    // Filled before the search, because the number found is an index into this list and is also
    // stored as selectedSourceIndex.
    AudioDeviceList = EnumerateAudioDevices();
    AppSettings& settings = GetSettings();
    const int found =
        FindStartupSource(AudioDeviceList, settings.sourceId, GetDefaultDeviceId(0), GetDefaultDeviceId(1));
    // A negative result means no match: no device is selected here, but the window still appears
    // and its timer still runs.
    if (found >= 0) {
        settings.selectedSourceIndex = found;
        SelectCaptureDevice(AudioDeviceList[static_cast<size_t>(found)].id);
    }
    SetTimer(window, kRenderTimer, kRenderTimerMs, nullptr);
    PaintSpectrumWindow(MainWindowHandle);
}

void HideAndStopCapture(HWND mainWindow) {
    KillTimer(mainWindow, kRenderTimer);
    CaptureRunning = false;
    ShowWindow(mainWindow, SW_HIDE);
}

void SetLockMode(bool locked) {
    GetSettings().lockedSpectrumWindow = locked;
    DraggingWindow = false;
    ResizingWindow = false;
    HoveredArrow = 0;
    ReleaseCapture();
    SaveSettingsNow();
    PaintSpectrumWindow(MainWindowHandle);
}

void StepStyle(int delta) {
    AppSettings& settings = GetSettings();
    settings.styleId = StyleAtOrderIndex(StyleOrderIndex(settings.styleId) + delta);
    settings.ApplyStyleDefaultPalette(settings.styleId);
    // A held arrow key steps many times a second: the steps share one save.
    SaveSettingsSoon();
    StyleBannerDeadline = GetTickCount64() + 1800;
    PaintSpectrumWindow(MainWindowHandle);
    if (SettingsWindowInstance) SettingsWindowInstance->Refresh();
}

void SaveSettingsNow() {
    if (!SaveSettings(MainWindowHandle)) StartSettingsSaveTimer();
}

void SaveSettingsSoon() {
    NoteSettingsChange();
    StartSettingsSaveTimer();
}

void ApplyTopmost(bool show) {
    if (!MainWindowHandle) return;
    // Never activates: a setting changed in the settings window leaves that window active.
    SetWindowPos(MainWindowHandle, GetSettings().alwaysOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : 0));
    if (show) PaintSpectrumWindow(MainWindowHandle);
}

// Posting returns at once, so the caller can finish its own message before the main window is
// destroyed.
void RequestExit() { PostMessageW(MainWindowHandle, WM_EXIT_REQUEST, 0, 0); }

// Has to run before the menu is used or the cloud answer arrives. While these pointers are null,
// the menu rows do nothing and an offered update leads to a normal start.
void InstallWindowOpeners() {
    MenuOpeners.openSettings = OpenSettings;
    MenuOpeners.openTools = OpenToolsFromMenu;
    MenuOpeners.openAbout = OpenAboutFromMenu;
    OpenUpdateWindow = OpenSoftwareUpdateWindow;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    switch (message) {
        case WM_TIMER:
            return OnTimer(window, wParam);
        case WM_CLOUD_INIT_DONE:
            return OnCloudInitDone(window, lParam);
        case WM_EXIT_REQUEST:
            ExitRequested = true;
            DestroyWindow(window);
            return 0;
        case WM_TRAY_NOTIFY:
            return OnTrayNotify(window, lParam);
        case WM_CONTEXTMENU: {
            POINT p{};
            GetCursorPos(&p);
            OpenMenuAt(p);
            return 0;
        }
        case WM_ACTIVATEAPP:
            if (!wParam && MenuOpen()) CloseMenu();
            return 0;
        case WM_CLOSE:
            KillTimer(window, kRenderTimer);
            ShowWindow(window, SW_HIDE);
            return 0;
        case WM_KEYDOWN:
            if (!Locked() && (wParam == VK_LEFT || wParam == VK_RIGHT)) {
                StepStyle(wParam == VK_LEFT ? -1 : +1);
                return 0;
            }
            break;
        case WM_XBUTTONDOWN:
            if (!Locked()) {
                StepStyle(GET_XBUTTON_WPARAM(wParam) == XBUTTON1 ? -1 : +1);
                return TRUE;
            }
            break;
        case WM_MOUSEMOVE:
            return OnMouseMove(window, x, y);
        case WM_MOUSELEAVE:
            MouseInside = false;
            HoveredArrow = 0;
            PaintSpectrumWindow(MainWindowHandle);
            return 0;
        case WM_LBUTTONDOWN:
            return OnLButtonDown(window, x, y);
        case WM_LBUTTONUP:
            EndPointerAction(true);
            return 0;
        case WM_CAPTURECHANGED:
            // Capture taken away (a click elsewhere, Alt+Tab): the drag is over.
            if (reinterpret_cast<HWND>(lParam) != window) EndPointerAction(false);
            return 0;
        case WM_LBUTTONDBLCLK:
            return OnLButtonDblClk(window, x, y);
        case WM_ENDSESSION:
            // The process may end without its windows being destroyed.
            if (wParam) SaveSettingsBeforeExit();
            return 0;
        case WM_DESTROY:
            return OnDestroy(window);
        default:
            if (message == TaskbarCreatedMessage() && message != 0) {
                if (TrayIconWanted) Shell_NotifyIconW(NIM_ADD, &TrayIconData);
                return 0;
            }
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
