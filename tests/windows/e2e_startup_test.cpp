// The real program: one instance only, its hidden main window at the saved or
// centred place, and a clean exit on request.
#include <gtest/gtest.h>

#include "support/program_under_test.h"

namespace {

using namespace testing_support;

class ProgramStartup : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(ProgramPath().empty()) << "TONFEL_EXE is not set";
        ASSERT_EQ(FindMainWindow(), nullptr) << "an instance is already running";
        SetEnvironmentVariableW(L"APPDATA", appData.path().c_str());
    }
    HWND StartFirst() { return first.Start(false); }

    ScratchDir appData{L"e2e-appdata"};
    ProgramUnderTest first;
};

TEST_F(ProgramStartup, SecondInstanceReturnsAtOnce) {
    HWND window = StartFirst();
    ASSERT_NE(window, nullptr);
    wchar_t title[64];
    GetWindowTextW(window, title, 64);
    EXPECT_STREQ(title, L"Tonfel频谱");
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_FALSE(IsWindowVisible(window));  // hidden until the cloud answer or its time-out

    PROCESS_INFORMATION second = StartProcess(ProgramPath());
    ASSERT_NE(second.hProcess, nullptr);
    EXPECT_EQ(WaitForSingleObject(second.hProcess, kSignTimeoutMs), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(second.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseProcess(second);

    EXPECT_EQ(WaitForSingleObject(first.process().hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));  // still running
    EXPECT_EQ(FindMainWindow(), window);

    ASSERT_TRUE(first.RequestExit(code));
    EXPECT_EQ(code, 0u);
}

TEST_F(ProgramStartup, OpensAtTheSavedPlaceOrCentred) {
    const std::wstring dir = appData.path() + L"\\orvek\\Tonfel频谱";
    CreateDirectoryW((appData.path() + L"\\orvek").c_str(), nullptr);
    CreateDirectoryW(dir.c_str(), nullptr);
    const std::wstring ini = dir + L"\\config.ini";
    WritePrivateProfileStringW(L"Window", L"X", L"100", ini.c_str());
    WritePrivateProfileStringW(L"Window", L"Y", L"120", ini.c_str());
    WritePrivateProfileStringW(L"Window", L"Width", L"640", ini.c_str());
    WritePrivateProfileStringW(L"Window", L"Height", L"100", ini.c_str());  // loads as 180

    HWND window = StartFirst();
    ASSERT_NE(window, nullptr);
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 120);
    EXPECT_EQ(r.right - r.left, 640);
    EXPECT_EQ(r.bottom - r.top, 180);
    first.Stop();

    // A place on no monitor: centred in the work area.
    WritePrivateProfileStringW(L"Window", L"X", L"-5000", ini.c_str());
    window = StartFirst();
    ASSERT_NE(window, nullptr);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, work.left + (work.right - work.left - 640) / 2);
    EXPECT_EQ(r.top, work.top + (work.bottom - work.top - 180) / 2);
}

// No server answers this run: the failure box shows, and an exit requested
// while it is open ends the program at once, box and all.
TEST_F(ProgramStartup, ExitWhileTheCloudFailureBoxIsOpenEndsCleanly) {
    HWND window = StartFirst();
    ASSERT_NE(window, nullptr);
    HWND box = nullptr;
    ASSERT_TRUE(
        WaitFor([&] { return (box = FindWindowW(L"#32770", L"云端更新检查")) != nullptr && IsWindowVisible(box); },
                kSignTimeoutMs));
    DWORD code = 1;
    ASSERT_TRUE(first.RequestExit(code));
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(IsWindow(box));
}

}  // namespace
