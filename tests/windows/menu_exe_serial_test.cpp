// The popup menu in the real program: a right click on the spectrum window
// or the tray icon opens it, its lock row locks the window (saved in config.ini), its exit
// row ends the program with the tray icon removed, and it closes when the pointer leaves it.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>

#include "app/menu_layout.h"
#include "support/cloud_failure_confirmer.h"
#include "support/program_under_test.h"

namespace {

using namespace testing_support;

void SendMouse(DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

class MenuInProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(ProgramPath().empty()) << "TONFEL_EXE is not set";
        ASSERT_EQ(FindMainWindow(), nullptr) << "an instance is already running";
        SetEnvironmentVariableW(L"APPDATA", appData.path().c_str());
    }
    HWND Start() { return program.Start(true); }

    // A real right click in the middle of the window; returns the menu.
    HWND RightClick(HWND window) {
        RECT r{};
        GetWindowRect(window, &r);
        SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMouse(MOUSEEVENTF_RIGHTDOWN);
        SendMouse(MOUSEEVENTF_RIGHTUP);
        HWND menu = nullptr;
        // found once shown: the window exists a moment before it is shown
        WaitFor(
            [&] { return (menu = FindWindowW(L"TonfelSpectrumMenu", nullptr)) != nullptr && IsWindowVisible(menu); },
            kSignTimeoutMs);
        return menu;
    }

    std::wstring ConfigPath() const { return appData.path() + L"\\orvek\\Tonfel频谱\\config.ini"; }

    CursorRestorer cursor;
    ScratchDir appData{L"menu-exe-appdata"};
    ProgramUnderTest program;
};

TEST_F(MenuInProgram, RightClickOpensLockRowLocksExitRowEnds) {
    CloudFailureConfirmer confirmer;
    HWND window = Start();
    ASSERT_NE(window, nullptr);
    // the program's icon is in the notification area
    EXPECT_TRUE(WaitFor([&] { return TrayIconPresent(window); }, kSignTimeoutMs));

    HWND menu = RightClick(window);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(IsWindowVisible(menu));
    EXPECT_EQ(GetWindow(menu, GW_OWNER), window);
    DWORD menuProcess = 0;
    GetWindowThreadProcessId(menu, &menuProcess);
    EXPECT_EQ(menuProcess, program.process().dwProcessId);
    RECT r{};
    GetWindowRect(menu, &r);
    EXPECT_EQ(r.right - r.left, kMenuWindowWidth);
    EXPECT_EQ(r.bottom - r.top, kMenuWindowHeight);

    ClickMenuRow(menu, kMenuRowLock);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(menu); }, kSignTimeoutMs));
    EXPECT_TRUE(WaitFor(
        [&] { return GetPrivateProfileIntW(L"Behavior", L"LockedSpectrumWindow", 0, ConfigPath().c_str()) == 1; },
        kSignTimeoutMs));

    // a right click on the tray icon opens it at the cursor
    SetCursorPos(400, 300);
    PostMessageW(window, WM_TRAY_NOTIFY, 1, WM_RBUTTONUP);
    menu = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] { return (menu = FindWindowW(L"TonfelSpectrumMenu", nullptr)) != nullptr && IsWindowVisible(menu); },
        kSignTimeoutMs));
    GetWindowRect(menu, &r);
    EXPECT_EQ(r.left, 400 - 10);
    EXPECT_EQ(r.top, 300 - 10);
    ClickMenuRow(menu, kMenuRowExit);
    DWORD code = 1;
    ASSERT_TRUE(program.WaitForExit(code));
    EXPECT_EQ(code, 0u);
    // the lock stays saved, and the notification-area icon is gone with the
    // program (Wine also drops icons of destroyed windows, so under Wine this
    // shows less than on Windows)
    EXPECT_EQ(GetPrivateProfileIntW(L"Behavior", L"LockedSpectrumWindow", 0, ConfigPath().c_str()), 1);
    EXPECT_FALSE(TrayIconPresent(window));
}

// The real pointer: the menu stays open while the pointer moves in it and
// closes once the pointer has left it.
TEST_F(MenuInProgram, ClosesWhenThePointerLeavesIt) {
    CloudFailureConfirmer confirmer;
    HWND window = Start();
    ASSERT_NE(window, nullptr);
    HWND menu = RightClick(window);
    ASSERT_NE(menu, nullptr);
    RECT r{};
    GetWindowRect(menu, &r);
    // Well inside the panel, over two rows: armed, and still open. The move
    // sent at the pointer's place returns once the menu has handled it.
    for (const int row : {1, 3}) {
        const POINT inside{100, 10 + kMenuHeaderHeight + kMenuRowHeight * row + 20};
        SetCursorPos(r.left + inside.x, r.top + inside.y);
        DWORD_PTR answer = 0;
        ASSERT_TRUE(SendMessageTimeoutW(menu, WM_MOUSEMOVE, 0, MAKELPARAM(inside.x, inside.y), SMTO_NORMAL,
                                        kSignTimeoutMs, &answer))
            << "row " << row;
    }
    ASSERT_TRUE(IsWindow(menu)) << "closed while the pointer was inside";
    // Out to the right of it.
    SetCursorPos(r.right + 60, r.top + 100);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(menu); }, kSignTimeoutMs)) << "still open with the pointer outside";
    DWORD code = 1;
    ASSERT_TRUE(program.RequestExit(code));
    EXPECT_EQ(code, 0u);
}

TEST_F(MenuInProgram, SettingsAndAboutRowsOpenTheirWindows) {
    CloudFailureConfirmer confirmer;
    HWND window = Start();
    ASSERT_NE(window, nullptr);
    struct Case {
        int row;
        const wchar_t* windowClass;
    };
    for (const Case& c :
         {Case{kMenuRowSettings, L"TonfelSpectrumSettingsD2D"}, Case{kMenuRowAbout, L"TonfelSpectrumAboutWindow"}}) {
        HWND menu = RightClick(window);
        ASSERT_NE(menu, nullptr);
        ClickMenuRow(menu, c.row);
        HWND opened = nullptr;
        EXPECT_TRUE(WaitFor(
            [&] { return (opened = FindWindowW(c.windowClass, nullptr)) != nullptr && IsWindowVisible(opened); },
            kSignTimeoutMs))
            << "row " << c.row;
        if (opened) PostMessageW(opened, WM_CLOSE, 0, 0);  // hides it; the program keeps running
        WaitFor([&] { return !opened || !IsWindowVisible(opened); }, kSignTimeoutMs);
    }
    DWORD code = 1;
    ASSERT_TRUE(program.RequestExit(code));
    EXPECT_EQ(code, 0u);
}

}  // namespace
