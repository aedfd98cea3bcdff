// The main spectrum window: waits for the cloud answer or its time-out, then
// shows itself; hides on close; ends the program on an exit request.
#include "app/main_window.h"

#include "app/startup.h"
#include "core/app_settings.h"
#include "core/window_messages.h"

bool ExitRequested = false;
bool StartupContinued = false;

namespace {

LRESULT OnTimer(HWND window, WPARAM id) {
    if (id == kCloudInitTimeoutTimer) {
        KillTimer(window, kCloudInitTimeoutTimer);
        if (!StartupContinued) {
            StartupContinued = true;
            ContinueStartup(window);
        }
    }
    return 0;
}

LRESULT OnDestroy() {
    if (!ExitRequested) return 0;
    PostQuitMessage(0);
    return 0;
}

}  // namespace

void ContinueStartup(HWND) { ApplyTopmost(true); }

void ApplyTopmost(bool show) {
    if (!MainWindowHandle) return;
    SetWindowPos(MainWindowHandle, GetSettings().alwaysOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | (show ? SWP_SHOWWINDOW : 0));
}

void RequestExit() { PostMessageW(MainWindowHandle, WM_EXIT_REQUEST, 0, 0); }

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER:
            return OnTimer(window, wParam);
        case WM_EXIT_REQUEST:
            ExitRequested = true;
            DestroyWindow(window);
            return 0;
        case WM_CLOSE:
            KillTimer(window, kRenderTimer);
            ShowWindow(window, SW_HIDE);
            return 0;
        case WM_DESTROY:
            return OnDestroy();
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}
