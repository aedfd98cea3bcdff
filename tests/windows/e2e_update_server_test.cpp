// The real program when the cloud server reports a newer version: the spectrum
// window stays hidden, the update window takes over, and closing it ends the
// program; an answer that comes after the start-up time-out changes nothing;
// an update that cannot be applied leaves the old program running.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cloud/http_get.h"
#include "cloud/server_url.h"
#include "cloud/update_worker.h"
#include "core/app_strings.h"
#include "core/settings_file.h"
#include "support/cloud_server_support.h"
#include "support/file_bytes.h"
#include "support/program_under_test.h"

namespace {

using namespace testing_support;

// A safety net only: every wait ends on a sign from the program or the script.
constexpr DWORD kSafetyMs = 240000;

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
    ASSERT_NE(program.Start(false, kSafetyMs), nullptr);
    HWND update = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            return (update = FindWindowW(L"TonfelSpectrumUpdateWindow", nullptr)) != nullptr && IsWindowVisible(update);
        },
        kSafetyMs));
    EXPECT_FALSE(IsWindowVisible(FindMainWindow()));
    EXPECT_FALSE(TrayIconPresent(FindMainWindow()));

    PostMessageW(update, WM_CLOSE, 0, 0);
    DWORD code = 1;
    ASSERT_TRUE(program.WaitForExit(code, kSafetyMs));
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
    ASSERT_NE(program.Start(false, kSafetyMs), nullptr);
    HWND window = FindMainWindow();
    ASSERT_TRUE(WaitFor(
        [&] {
            look();
            return IsWindowVisible(window) != FALSE;
        },
        12000 + kSafetyMs))
        << "the window did not show at the time-out";
    EXPECT_GE(GetTickCount64() - started, 12000u) << "the window showed before the time-out";
    EXPECT_TRUE(WaitFor(
        [&] {
            look();
            return TrayIconPresent(window);
        },
        kSafetyMs));

    // The answer goes out in full, late; the program lets it pass.
    EXPECT_TRUE(WaitFor(
        [&] {
            look();
            return IniAnswers() > answersBefore;
        },
        kSafetyMs));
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

std::string Control(const std::wstring& path, const std::string& data = std::string()) {
    return ControlRequest(L"e2e-update", data.empty() ? L"GET" : L"POST", path, data, 60000);
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Waits for the end of the process that owns the window.
bool WindowProcessEnds(HWND window) {
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
    if (!process) return false;
    const bool ended = WaitForSingleObject(process, kSafetyMs) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

// The program runs from a file that cannot be replaced (held open for
// reading, as a folder the user may not write would refuse it): the update is
// fetched, checked and handed over, the program ends, the script gives up and
// starts the old program again, whose update window opens failed and starts
// no run by itself. The package is gone, the program whole, and the button
// still starts a run. A later answer without a newer version forgets the
// failure.
TEST(UpdateEndToEnd, AnUpdateThatCannotBeAppliedLeavesTheOldProgramRunning) {
    char port[16] = {};
    if (!GetEnvironmentVariableA("TONFEL_CLOUD_PORT", port, sizeof port)) GTEST_SKIP() << "no local cloud server";
    ScratchDir dir(L"e2e-update-stuck");
    const std::wstring programDir = dir.path() + L"\\prog";
    ASSERT_TRUE(CreateDirectoryW(programDir.c_str(), nullptr));
    SetEnvironmentVariableW(L"APPDATA", dir.path().c_str());
    LoadAppStrings(GetModuleHandleW(nullptr));
    const std::wstring data = GetAppDataDir();
    const std::wstring script = data + L"\\" + kApplyScriptName;
    const std::wstring package = data + L"\\" + kUpdatePackageName;
    const std::wstring mark = data + L"\\" + kUpdateFailedMarkName;
    const std::wstring program = programDir + L"\\TonfelSpectrum.exe";
    ASSERT_TRUE(CopyFileW(ProgramPath().c_str(), program.c_str(), FALSE));
    const std::string original = ReadFileBytes(program);
    // The scenario's package key, signed by the server.
    ASSERT_EQ(Control(L"/_control/download?reset=1"), "ok");
    ASSERT_EQ(Control(L"/_control/file?name=updates%2Fnew.exe&sign=1", original), "ok");
    ASSERT_TRUE(SetScenario(port, L"update-key"));

    HANDLE held = CreateFileW(program.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    PROCESS_INFORMATION first = StartProcess(program);
    ASSERT_NE(first.hProcess, nullptr);
    ASSERT_EQ(WaitForSingleObject(first.hProcess, kSafetyMs), WAIT_OBJECT_0) << "the first run did not hand over";
    DWORD code = 1;
    GetExitCodeProcess(first.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseProcess(first);
    // The script ends (deleting itself last) after starting the old program.
    EXPECT_TRUE(WaitFor([&] { return !FileExists(script); }, kSafetyMs));
    HWND update = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            return (update = FindWindowW(L"TonfelSpectrumUpdateWindow", nullptr)) != nullptr && IsWindowVisible(update);
        },
        kSafetyMs))
        << "the old program did not come back";
    EXPECT_FALSE(FileExists(package));
    EXPECT_FALSE(FileExists(program + L".new"));
    EXPECT_TRUE(ReadFileBytes(program) == original);
    EXPECT_TRUE(FileExists(mark));
    const std::string packageRequest = "\"TonfelSpectrumUpdater/3.2\", \"file\"]";
    EXPECT_EQ(Count(Control(L"/_control/downloads"), packageRequest), 1u) << Control(L"/_control/downloads");
    // Past the auto-start's 2 s, no run has started: the mark is still there.
    Sleep(3000);
    EXPECT_TRUE(FileExists(mark));
    EXPECT_EQ(Count(Control(L"/_control/downloads"), packageRequest), 1u);

    // The button starts a run (here one that fails at its signed address).
    const std::string signedRequest = "?file=updates%2Fnew.exe\"";
    ASSERT_EQ(Control(L"/_control/download?signed_status=404"), "ok");
    PostMessageW(update, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10 + 100, 10 + 330));
    EXPECT_TRUE(WaitFor([&] { return Count(Control(L"/_control/downloads"), signedRequest) == 2; }, kSafetyMs));
    EXPECT_FALSE(FileExists(mark));
    PostMessageW(update, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WindowProcessEnds(update));
    CloseHandle(held);

    // With no newer version the program starts as usual and forgets the failure.
    WriteFileBytes(mark, "failed\r\n");
    ASSERT_TRUE(SetScenario(port, L"no-update"));
    PROCESS_INFORMATION last = StartProcess(program);
    ASSERT_NE(last.hProcess, nullptr);
    HWND main = nullptr;
    EXPECT_TRUE(WaitFor([&] { return (main = FindMainWindow()) != nullptr && IsWindowVisible(main); }, kSafetyMs));
    EXPECT_FALSE(FileExists(mark));
    PostMessageW(main, WM_EXIT_REQUEST, 0, 0);
    EXPECT_EQ(WaitForSingleObject(last.hProcess, kSafetyMs), WAIT_OBJECT_0);
    CloseProcess(last);
}

}  // namespace
