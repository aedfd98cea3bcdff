// The real program when the cloud server reports a newer version: the spectrum
// window stays hidden, the update window takes over, and closing it ends the
// program.
#include <gtest/gtest.h>

#include <string>

#include "cloud/http_get.h"
#include "cloud/server_url.h"
#include "support/program_under_test.h"

namespace {

using namespace testing_support;

// Switches the local cloud server's scenario through its control path.
bool SetScenario(const std::string& port, const std::wstring& name) {
    const ServerUrl server = SplitServerUrl("http://127.0.0.1:" + port);
    const HttpGetOutcome outcome = HttpGet(server, L"/_control/scenario?name=" + name, L"test", HttpBody::Read,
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
        [&] { return (update = FindWindowW(L"TonfelSpectrumUpdateWindow", nullptr)) != nullptr && IsWindowVisible(update); },
        10000));
    EXPECT_FALSE(IsWindowVisible(FindMainWindow()));
    EXPECT_FALSE(TrayIconPresent(FindMainWindow()));

    PostMessageW(update, WM_CLOSE, 0, 0);
    DWORD code = 1;
    ASSERT_TRUE(program.WaitForExit(code));
    EXPECT_EQ(code, 0u);
    SetScenario(port, L"no-update");
}

}  // namespace
