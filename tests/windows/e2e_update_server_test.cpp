// The real program when the cloud server reports a newer version: the spectrum
// window stays hidden, the update window takes over, and closing it ends the
// program; an answer that comes after the start-up time-out changes nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cloud/http_get.h"
#include "cloud/server_url.h"
#include "support/cloud_server_support.h"
#include "support/program_under_test.h"

namespace {

using namespace testing_support;

// Switches the local cloud server's scenario through its control path.
bool SetScenario(const std::string& port, const std::wstring& name) {
    const ServerUrl server = SplitServerUrl("http://127.0.0.1:" + port);
    const HttpOutcome outcome = HttpGet(server, L"/_control/scenario?name=" + name, L"test", HttpBody::Read,
                                        [](const char*, DWORD) { return true; });
    return outcome.ok;
}

TEST(UpdateEndToEnd, UpdateWindowTakesOverAndClosingItEnds) {
    char port[16] = {};
    if (!GetEnvironmentVariableA("TONFEL_CLOUD_PORT", port, sizeof port)) GTEST_SKIP() << "no local cloud server";
    ScratchDir appData(L"e2e-update");
    SetEnvironmentVariableW(L"APPDATA", appData.path().c_str());
    ASSERT_TRUE(SetScenario(port, L"update"));

    ProgramUnderTest program;
    ASSERT_NE(program.Start(false), nullptr);
    HWND update = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            return (update = FindWindowW(L"TonfelSpectrumUpdateWindow", nullptr)) != nullptr && IsWindowVisible(update);
        },
        10000));
    EXPECT_FALSE(IsWindowVisible(FindMainWindow()));
    EXPECT_FALSE(TrayIconPresent(FindMainWindow()));

    PostMessageW(update, WM_CLOSE, 0, 0);
    DWORD code = 1;
    ASSERT_TRUE(program.WaitForExit(code));
    EXPECT_EQ(code, 0u);
    SetScenario(port, L"no-update");
}

// How many "ini" answers the server has sent to the end; -1 when unknown.
int IniAnswers() {
    const std::string stats = ControlRequest(L"test", L"GET", L"/_control/stats");
    const size_t at = stats.find("\"ini_answers\": ");
    return at == std::string::npos ? -1 : atoi(stats.c_str() + at + 15);
}

// The server's "update" answer ends 16 s after the request, so the 12 s
// time-out comes first: the window shows then with no failure box, and the
// late answer opens no update window.
TEST(UpdateEndToEnd, AnUpdateAnswerAfterTheTimeOutChangesNothing) {
    char port[16] = {};
    if (!GetEnvironmentVariableA("TONFEL_CLOUD_PORT", port, sizeof port)) GTEST_SKIP() << "no local cloud server";
    ScratchDir appData(L"e2e-update-late");
    SetEnvironmentVariableW(L"APPDATA", appData.path().c_str());
    ASSERT_TRUE(SetScenario(port, L"update-late"));
    const int answersBefore = IniAnswers();
    ASSERT_GE(answersBefore, 0);

    bool boxSeen = false, updateSeen = false;
    auto look = [&] {
        boxSeen = boxSeen || FindWindowW(L"#32770", L"云端更新检查") != nullptr;
        updateSeen = updateSeen || FindWindowW(L"TonfelSpectrumUpdateWindow", nullptr) != nullptr;
    };
    const ULONGLONG started = GetTickCount64();
    ProgramUnderTest program;
    ASSERT_NE(program.Start(false), nullptr);
    HWND window = FindMainWindow();
    ASSERT_TRUE(WaitFor(
        [&] {
            look();
            return IsWindowVisible(window) != FALSE;
        },
        12000 + 10000))
        << "the window did not show at the time-out";
    EXPECT_GE(GetTickCount64() - started, 12000u) << "the window showed before the time-out";
    EXPECT_TRUE(WaitFor(
        [&] {
            look();
            return TrayIconPresent(window);
        },
        10000));

    // The answer goes out in full, late; the program lets it pass.
    EXPECT_TRUE(WaitFor(
        [&] {
            look();
            return IniAnswers() > answersBefore;
        },
        30000));
    WaitFor(
        [&] {
            look();
            return updateSeen || boxSeen;
        },
        3000);
    EXPECT_FALSE(updateSeen) << "the late answer opened the update window";
    EXPECT_FALSE(boxSeen) << "the time-out showed a failure box";
    EXPECT_TRUE(IsWindowVisible(window));

    DWORD code = 1;
    ASSERT_TRUE(program.RequestExit(code));
    EXPECT_EQ(code, 0u);
    SetScenario(port, L"no-update");
}

}  // namespace
