// The real program started by an end-to-end test: find its main window, see
// its tray icon, end it as the menu or the update window would.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include "app/menu_layout.h"
#include "core/window_messages.h"
#include "support/win_test_support.h"

namespace testing_support {

inline HWND FindMainWindow() { return FindWindowW(L"TonfelSpectrumWindow", nullptr); }

// Points at a row of the program's popup menu (its panel sits 10 px inside
// the window, the shadow margin) and clicks it through the menu's messages.
inline void ClickMenuRow(HWND menu, int row) {
    const LPARAM point = MAKELPARAM(10 + 90, 10 + kMenuHeaderHeight + kMenuRowHeight * row + 20);
    PostMessageW(menu, WM_MOUSEMOVE, 0, point);
    PostMessageW(menu, WM_LBUTTONUP, 0, point);
}

// Whether the notification area holds the main window's icon (id 1): changing
// an icon succeeds only while it exists. Wine's stand-alone tray refuses that
// across processes at times; there the tray window tells, shown only while it
// holds an icon.
inline bool TrayIconPresent(HWND mainWindow) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = mainWindow;
    data.uID = 1;
    data.uFlags = NIF_TIP;
    lstrcpyW(data.szTip, L"probe");
    if (Shell_NotifyIconW(NIM_MODIFY, &data)) return true;
    HWND tray = FindWindowW(nullptr, L"Wine System Tray");
    return tray && IsWindowVisible(tray);
}

// One run of the program; ended by the destructor when the test did not end it.
class ProgramUnderTest {
public:
    ProgramUnderTest() = default;
    ProgramUnderTest(const ProgramUnderTest&) = delete;
    ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;
    ~ProgramUnderTest() { Stop(); }

    // Starts it and waits for its main window (and, with visible, until start-up
    // shows it); null when it does not come or the program ends first.
    HWND Start(bool visible, DWORD timeoutMs = kSignTimeoutMs) {
        process_ = StartProcess(ProgramPath());
        if (!process_.hProcess) return nullptr;
        HWND window = nullptr;
        auto shown = [&] { return (window = FindMainWindow()) != nullptr && (!visible || IsWindowVisible(window)); };
        WaitFor([&] { return shown() || WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0; }, timeoutMs);
        return shown() ? window : nullptr;
    }

    // Waits for the end; false when it did not end in time.
    bool WaitForExit(DWORD& exitCode, DWORD timeoutMs = kSignTimeoutMs) {
        if (WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0) return false;
        GetExitCodeProcess(process_.hProcess, &exitCode);
        CloseProcess(process_);
        return true;
    }

    // Posts WM_EXIT_REQUEST and waits for the end.
    bool RequestExit(DWORD& exitCode) {
        if (HWND w = FindMainWindow()) PostMessageW(w, WM_EXIT_REQUEST, 0, 0);
        return WaitForExit(exitCode);
    }

    void Stop() {
        if (!process_.hProcess) return;
        DWORD code = 0;
        if (!RequestExit(code)) {
            TerminateProcess(process_.hProcess, 1);
            CloseProcess(process_);
        }
    }

    const PROCESS_INFORMATION& process() const { return process_; }

private:
    PROCESS_INFORMATION process_{};
};

}  // namespace testing_support
