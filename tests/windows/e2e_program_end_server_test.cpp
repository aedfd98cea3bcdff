// How the program's run ends, the run being RunProgram in a copy of this
// test program, started again with a role (TONFEL_RUN_ROLE): a main window or
// an update window that cannot be created ends the run with a non-zero code
// and the single-instance lock given back; a whole run releases the shared
// Direct2D and DirectWrite objects before it returns. A window class of the
// program's name registered first, whose windows refuse WM_NCCREATE, makes
// the program's own window fail to be created.
#include <windows.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "app/main_window.h"
#include "app/popup_menu.h"
#include "app/startup.h"
#include "cloud/update_window.h"
#include "render/graphics_factories.h"
#include "render/spectrum_renderer.h"
#include "support/cloud_server_support.h"
#include "support/program_under_test.h"

namespace {

using namespace testing_support;

constexpr wchar_t kRoleVariable[] = L"TONFEL_RUN_ROLE";
// Exit codes of a child run besides RunProgram's own.
constexpr DWORD kLockStillHeld = 77;     // RunProgram returned holding the mutex
constexpr DWORD kNothingBuilt = 78;      // the whole run never drew the window and the menu
constexpr DWORD kGraphicsLeftOver = 79;  // drawing objects outlived RunProgram

LRESULT CALLBACK RefuseCreation(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) return FALSE;
    return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterRefusingClass(const wchar_t* name) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = RefuseCreation;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
}

bool LockFree() {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, kInstanceMutexName);
    const bool free = mutex && GetLastError() != ERROR_ALREADY_EXISTS;
    if (mutex) CloseHandle(mutex);
    return free;
}

SvgIcon* const kMenuIcons[] = {&MenuHeaderIcon, &MenuSettingsIcon, &MenuLockIcon,  &MenuToolsIcon,
                               &MenuHelpIcon,   &MenuFeedbackIcon, &MenuAboutIcon, &MenuExitIcon};

bool AnyGraphicsHeld() {
    bool any = SharedD2DFactory || SharedDWriteFactory || BannerTextFormat || SpectrumRenderTarget;
    for (SvgIcon* icon : kMenuIcons) any = any || icon->geometry;
    return any;
}

bool AllGraphicsBuilt() {
    bool all = SharedD2DFactory && SharedDWriteFactory && BannerTextFormat && SpectrumRenderTarget;
    for (SvgIcon* icon : kMenuIcons) all = all && icon->geometry;
    return all;
}

// The whole run, driven on the program's own thread by a thread timer: once
// the window shows, the menu opens (which builds its icons); then the exit.
struct WholeRunDrive {
    int step = 0;
    ULONGLONG deadline = 0;
    bool built = false;
} Drive;

void CALLBACK DriveWholeRun(HWND, UINT, UINT_PTR, DWORD) {
    if (Drive.step == 0 && MainWindowHandle && IsWindowVisible(MainWindowHandle) && SpectrumRenderTarget) {
        RECT r{};
        GetWindowRect(MainWindowHandle, &r);
        OpenMenuAt(POINT{r.left + 40, r.top + 40});
        Drive.step = 1;
    } else if (Drive.step == 1 && MenuWindowHandle) {
        Drive.built = AllGraphicsBuilt();
        CloseMenu();
        RequestExit();
        Drive.step = 2;
    } else if (Drive.step < 2 && GetTickCount64() > Drive.deadline) {
        RequestExit();
        Drive.step = 2;
    }
}

// In a child started with a role, runs the program before any test and ends
// the process with the outcome.
class ChildRun : public ::testing::Environment {
public:
    void SetUp() override {
        wchar_t role[32] = {};
        if (!GetEnvironmentVariableW(kRoleVariable, role, 32)) return;
        const std::wstring name = role;
        if (name == L"no-main-window") RegisterRefusingClass(kMainWindowClass);
        if (name == L"no-update-window") RegisterRefusingClass(kUpdateWindowClass);
        if (name == L"whole-run") {
            Drive.deadline = GetTickCount64() + kSignTimeoutMs;
            SetTimer(nullptr, 0, 50, DriveWholeRun);
        }
        const int code = RunProgram(GetModuleHandleW(nullptr));
        if (!LockFree()) ExitProcess(kLockStillHeld);
        if (name == L"whole-run" && !Drive.built) ExitProcess(kNothingBuilt);
        if (name == L"whole-run" && AnyGraphicsHeld()) ExitProcess(kGraphicsLeftOver);
        ExitProcess(static_cast<UINT>(code));
    }
};
::testing::Environment* const Registered = ::testing::AddGlobalTestEnvironment(new ChildRun);

class ProgramEnd : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(FindMainWindow(), nullptr) << "an instance is already running"; }

    // Runs a copy of this program in the role; false when it did not end in time.
    bool RunChild(const wchar_t* role, DWORD& exitCode, DWORD timeoutMs) {
        SetEnvironmentVariableW(L"APPDATA", appData.path().c_str());
        SetEnvironmentVariableW(kRoleVariable, role);
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        PROCESS_INFORMATION child = StartProcess(self);
        SetEnvironmentVariableW(kRoleVariable, nullptr);
        if (!child.hProcess) return false;
        const bool ended = WaitForSingleObject(child.hProcess, timeoutMs) == WAIT_OBJECT_0;
        if (ended) {
            GetExitCodeProcess(child.hProcess, &exitCode);
        } else {
            TerminateProcess(child.hProcess, 1);
            WaitForSingleObject(child.hProcess, kSignTimeoutMs);
        }
        CloseProcess(child);
        return ended;
    }

    static bool Scenario(const wchar_t* name) {
        return ControlRequest(L"test", L"GET", std::wstring(L"/_control/scenario?name=") + name) == "ok";
    }

    ScratchDir appData{L"e2e-end"};
};

TEST_F(ProgramEnd, WithoutItsMainWindowStartUpEndsAndGivesTheLockBack) {
    DWORD code = 0;
    ASSERT_TRUE(RunChild(L"no-main-window", code, kSignTimeoutMs)) << "the run went on without a window";
    EXPECT_EQ(code, static_cast<DWORD>(kExitNoMainWindow));
}

TEST_F(ProgramEnd, AnUpdateWindowThatCannotBeMadeEndsTheProgram) {
    if (ServerPort().empty()) GTEST_SKIP() << "no local cloud server";
    ASSERT_TRUE(Scenario(L"update"));
    DWORD code = 0;
    const bool ended = RunChild(L"no-update-window", code, kSignTimeoutMs);
    Scenario(L"no-update");
    ASSERT_TRUE(ended) << "the run stayed hidden with no update window";
    EXPECT_EQ(code, static_cast<DWORD>(kExitNoUpdateWindow));

    // The next start is not taken for a second instance: it shows its window.
    ProgramUnderTest next;
    ASSERT_NE(next.Start(true), nullptr);
    ASSERT_TRUE(next.RequestExit(code));
    EXPECT_EQ(code, 0u);
}

TEST_F(ProgramEnd, AWholeRunReleasesItsDrawingObjects) {
    if (ServerPort().empty()) GTEST_SKIP() << "no local cloud server";
    ASSERT_TRUE(Scenario(L"no-update"));
    DWORD code = 1;
    ASSERT_TRUE(RunChild(L"whole-run", code, 2 * kSignTimeoutMs));
    EXPECT_NE(code, kNothingBuilt) << "the run never showed its window and menu";
    EXPECT_NE(code, kGraphicsLeftOver) << "factories, banner format, render target or menu icons outlived the run";
    EXPECT_EQ(code, 0u);
}

}  // namespace
