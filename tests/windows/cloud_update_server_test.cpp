// The update run against the local cloud server (started by the test runner,
// port in TONFEL_CLOUD_PORT): signed-address preference and fallback, the
// package's user agent, progress messages, the signature check and the
// hand-over to the apply script. The server signs uploaded files with a
// self-signed test certificate, which Wine's WinVerifyTrust accepts. A copy of
// this program is the "new program": started with TONFEL_UPDATE_MARKER set,
// it writes that file and ends.
#include <windows.h>
#include <winhttp.h>
#include <wintrust.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cloud/update_worker.h"
#include "cloud/update_window.h"
#include "core/app_identity.h"
#include "core/settings_file.h"
#include "core/window_messages.h"
#include "support/cloud_server_support.h"
#include "support/file_bytes.h"
#include "support/win_test_support.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::ServerPort;
using testing_support::WaitFor;
using testing_support::WriteFileBytes;

const bool StartedAsNewProgram = [] {
    wchar_t marker[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"TONFEL_UPDATE_MARKER", marker, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    HANDLE file = CreateFileW(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(file);
    ExitProcess(0);
}();

std::string Control(const wchar_t* verb, const std::wstring& path, const std::string& data = std::string()) {
    return testing_support::ControlRequest(L"update-test", verb, path, data, 60000);
}

bool Configure(const std::wstring& query) { return Control(L"GET", L"/_control/download?" + query) == "ok"; }
// name is sent as a query value (percent-encoded by the caller); signer 1 or
// 2 picks one of the server's two test certificates.
bool StoreFile(const std::wstring& name, const std::string& data, bool sign, int signer = 1) {
    return Control(L"POST", L"/_control/file?name=" + name + (sign ? L"&sign=" + std::to_wstring(signer) : L""),
                   data) == "ok";
}
std::string Log() { return Control(L"GET", L"/_control/downloads"); }

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// What the worker posted to its window.
std::vector<DownloadProgress> Progress;
std::vector<std::wstring> Failures;

LRESULT CALLBACK CollectProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_UPDATE_PROGRESS) {
        std::unique_ptr<DownloadProgress> p(reinterpret_cast<DownloadProgress*>(lParam));
        Progress.push_back(*p);
        return 0;
    }
    if (message == WM_UPDATE_FAILED) {
        std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(lParam));
        Failures.push_back(*text);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void PumpPosted() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// This program, signed by the server, and unsigned.
std::string& ProgramBytes() {
    static std::string bytes = ReadFileBytes(GetModulePath());
    return bytes;
}

class UpdateServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = CollectProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"UpdateCollector";
        RegisterClassW(&wc);
    }
    void SetUp() override {
        ASSERT_FALSE(StartedAsNewProgram);
        ASSERT_FALSE(ServerPort().empty()) << "run through tests/cloud_server/run_with_server.py";
        AppVersion = L"3.2";
        base_ = L"http://127.0.0.1:" + ServerPort();
        CloudBaseUrl = base_;
        ASSERT_TRUE(Configure(L"reset=1"));
        window_ = CreateWindowW(L"UpdateCollector", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(window_);
        Progress.clear();
        Failures.clear();
        folder_ = dir_.path();
        package_ = folder_ + L"\\update-package.exe";
        script_ = folder_ + L"\\apply-update.bat";
    }
    void TearDown() override {
        DestroyWindow(window_);
        CloudBaseUrl.clear();
        SetEnvironmentVariableW(L"TONFEL_UPDATE_MARKER", nullptr);
    }
    bool Download(const std::wstring& address) {
        const bool ok = DownloadUpdatePackage(window_, address, package_);
        PumpPosted();
        return ok;
    }
    std::wstring base_, folder_, package_, script_;
    HWND window_ = nullptr;
    testing_support::ScratchDir dir_{L"update"};
};

TEST_F(UpdateServerTest, SignedPackageIsAppliedAndTheProgramHandsOver) {
    ASSERT_TRUE(StoreFile(L"files%2Fnew.exe", ProgramBytes(), true));
    const std::wstring target = folder_ + L"\\TonfelSpectrum.exe";
    WriteFileBytes(target, "old program");
    const std::wstring marker = folder_ + L"\\started.txt";
    SetEnvironmentVariableW(L"TONFEL_UPDATE_MARKER", marker.c_str());

    int exits = 0;
    UpdateRun run;
    run.window = window_;
    run.packageAddress = L"https://127.0.0.1:1/files/new.exe";  // only its signed address can be fetched
    run.onExit = [&exits] { ++exits; };
    run.folder = folder_;
    run.executable = target;
    UpdateThread(run);
    PumpPosted();
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(Failures.empty());
    ASSERT_FALSE(Progress.empty());
    EXPECT_EQ(Progress.back().received, Progress.back().total);
    EXPECT_GT(Progress.back().total, ProgramBytes().size());  // the signature was added
    for (size_t i = 1; i < Progress.size(); ++i) EXPECT_GT(Progress[i].received, Progress[i - 1].received);

    const std::string log = Log();
    EXPECT_NE(log.find("[\"/extend/api/download.php?file=files%2Fnew.exe\", \"TonfelSpectrum/3.2\", \"file\"]"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\"TonfelSpectrumUpdater/3.2\", \"file\"]"), std::string::npos) << log;
    EXPECT_EQ(log.find("complete"), std::string::npos) << log;

    // The script replaces the executable, starts it and removes itself and the package.
    EXPECT_TRUE(WaitFor([&] { return !testing_support::FileExists(script_); }, 60000));
    EXPECT_TRUE(WaitFor([&] { return testing_support::FileExists(marker); }, 30000));
    EXPECT_FALSE(testing_support::FileExists(package_));
    EXPECT_EQ(ReadFileBytes(target).size(), Progress.back().total);
    LONG verdict = -1;
    EXPECT_TRUE(VerifyFileSignature(target, &verdict)) << std::hex << verdict;
}

// Folder names that cmd.exe would take apart on a command line. Wine's
// cmd.exe expands variables again inside an expanded value, which Windows
// does not: under Wine the names hold no "%".
TEST_F(UpdateServerTest, UpdateThroughFoldersThatCmdWouldInterpret) {
    ASSERT_TRUE(StoreFile(L"new.exe", ProgramBytes(), true));
    const bool percent = !testing_support::RunningUnderWine();
    const std::wstring data = folder_ + (percent ? L"\\数据 %PATH% ^!&(x86)" : L"\\数据 ^!&(x86)");
    const std::wstring program = folder_ + (percent ? L"\\Prog %OS%!x! ^& (x86)" : L"\\Prog !x! ^& (x86)");
    ASSERT_TRUE(CreateDirectoryW(data.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(program.c_str(), nullptr));
    const std::wstring target = program + L"\\TonfelSpectrum.exe";
    WriteFileBytes(target, "old program");
    const std::wstring marker = folder_ + L"\\started.txt";
    SetEnvironmentVariableW(L"TONFEL_UPDATE_MARKER", marker.c_str());

    int exits = 0;
    UpdateRun run;
    run.window = window_;
    run.packageAddress = base_ + L"/files/new.exe";
    run.onExit = [&exits] { ++exits; };
    run.folder = data;
    run.executable = target;
    UpdateThread(run);
    PumpPosted();
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(Failures.empty());
    EXPECT_TRUE(WaitFor([&] { return !testing_support::FileExists(data + L"\\apply-update.bat"); }, 60000));
    EXPECT_TRUE(WaitFor([&] { return testing_support::FileExists(marker); }, 30000));
    EXPECT_FALSE(testing_support::FileExists(data + L"\\update-package.exe"));
    ASSERT_FALSE(Progress.empty());
    EXPECT_EQ(ReadFileBytes(target).size(), Progress.back().total);
}

// A running copy signed by one certificate takes no package signed by
// another key (under the same name), only one of its own signer.
TEST_F(UpdateServerTest, SignedProgramTakesUpdatesOnlyFromItsOwnSigner) {
    ASSERT_TRUE(StoreFile(L"running.exe", ProgramBytes(), true));
    const std::string running = testing_support::ControlRequest(L"TonfelSpectrumUpdater/3.2", L"GET",
                                                                L"/files/running.exe", std::string(), 60000);
    ASSERT_GT(running.size(), ProgramBytes().size());
    const std::wstring target = folder_ + L"\\TonfelSpectrum.exe";
    WriteFileBytes(target, running);
    const std::wstring marker = folder_ + L"\\started.txt";
    SetEnvironmentVariableW(L"TONFEL_UPDATE_MARKER", marker.c_str());
    ASSERT_TRUE(StoreFile(L"other.exe", ProgramBytes(), true, 2));
    ASSERT_TRUE(StoreFile(L"own.exe", ProgramBytes(), true));

    int exits = 0;
    UpdateRun run;
    run.window = window_;
    run.onExit = [&exits] { ++exits; };
    run.folder = folder_;
    run.executable = target;
    // The other signer's package verifies, and is refused.
    LONG verdict = -1;
    ASSERT_TRUE(Download(base_ + L"/files/other.exe"));
    EXPECT_TRUE(VerifyFileSignature(package_, &verdict)) << std::hex << verdict;
    run.packageAddress = base_ + L"/files/other.exe";
    UpdateThread(run);
    PumpPosted();
    EXPECT_EQ(exits, 0);
    ASSERT_EQ(Failures.size(), 1u);
    EXPECT_EQ(Failures[0], L"下载失败，请点击立即更新重试");
    EXPECT_FALSE(testing_support::FileExists(package_));
    EXPECT_FALSE(testing_support::FileExists(script_));
    EXPECT_TRUE(ReadFileBytes(target) == running);

    // A package of its own signer is applied.
    run.packageAddress = base_ + L"/files/own.exe";
    UpdateThread(run);
    PumpPosted();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(Failures.size(), 1u);
    EXPECT_TRUE(WaitFor([&] { return !testing_support::FileExists(script_); }, 60000));
    EXPECT_TRUE(WaitFor([&] { return testing_support::FileExists(marker); }, 30000));
}

TEST_F(UpdateServerTest, UnsignedPackageIsDeletedAndNothingRuns) {
    ASSERT_TRUE(StoreFile(L"plain.exe", ProgramBytes(), false));
    int exits = 0;
    UpdateRun run;
    run.window = window_;
    run.packageAddress = base_ + L"/files/plain.exe";
    run.onExit = [&exits] { ++exits; };
    run.folder = folder_;
    run.executable = folder_ + L"\\TonfelSpectrum.exe";
    UpdateThread(run);
    PumpPosted();
    EXPECT_EQ(exits, 0);
    ASSERT_EQ(Failures.size(), 1u);
    EXPECT_EQ(Failures[0], L"下载失败，请点击立即更新重试");
    EXPECT_FALSE(Progress.empty());
    EXPECT_FALSE(testing_support::FileExists(package_));
    EXPECT_FALSE(testing_support::FileExists(script_));

    // The verdicts themselves: no signature, and a signed file with one byte changed.
    const std::wstring unsigned_ = folder_ + L"\\u.exe";
    WriteFileBytes(unsigned_, ProgramBytes());
    LONG verdict = 0;
    EXPECT_FALSE(VerifyFileSignature(unsigned_, &verdict));
    EXPECT_EQ(verdict, static_cast<LONG>(TRUST_E_NOSIGNATURE));
    ASSERT_TRUE(StoreFile(L"signed.exe", ProgramBytes(), true));
    ASSERT_TRUE(Download(base_ + L"/files/signed.exe"));
    EXPECT_TRUE(VerifyFileSignature(package_, &verdict)) << std::hex << verdict;
    std::string changed = ReadFileBytes(package_);
    changed[changed.size() / 3] ^= 0x5A;
    WriteFileBytes(unsigned_, changed);
    EXPECT_FALSE(VerifyFileSignature(unsigned_, &verdict));
}

TEST_F(UpdateServerTest, KeysAndSignedAddresses) {
    ASSERT_TRUE(StoreFile(L"files%2Fapp%20v3.exe%3Fx%3D1", "MZ-v3", false));
    ASSERT_TRUE(StoreFile(L"updates%2Fnew.exe", "MZ-new", false));
    ASSERT_TRUE(StoreFile(L"direct.exe", "MZ-direct", false));

    // An encoded key is encoded once.
    EXPECT_TRUE(Download(L"https://127.0.0.1:1/files/app%20v3.exe?x=1"));
    EXPECT_EQ(ReadFileBytes(package_), "MZ-v3");
    EXPECT_NE(Log().find("?file=files%2Fapp%20v3.exe%3Fx%3D1\""), std::string::npos) << Log();

    // A key as the address, with and without a leading slash.
    EXPECT_TRUE(Download(L"/updates/new.exe"));
    EXPECT_EQ(ReadFileBytes(package_), "MZ-new");
    EXPECT_TRUE(Download(L"updates/new.exe"));
    // Without a signed address a key cannot be fetched; no file is touched.
    ASSERT_TRUE(Configure(L"reset=1&signed_form=missing"));
    EXPECT_FALSE(Download(L"/updates/new.exe"));
    EXPECT_EQ(ReadFileBytes(package_), "MZ-new");

    // A signed address with another scheme is ignored: the address itself is fetched.
    ASSERT_TRUE(Configure(L"reset=1&signed_form=plain&signed_url=ftp%3A%2F%2F127.0.0.1%2Fdirect.exe"));
    EXPECT_TRUE(Download(base_ + L"/files/direct.exe"));
    EXPECT_EQ(ReadFileBytes(package_), "MZ-direct");

    // No slash after the host: no key, no signed-address request.
    ASSERT_TRUE(Configure(L"reset=1"));
    EXPECT_FALSE(Download(base_));
    EXPECT_EQ(Log().find("download.php"), std::string::npos) << Log();

    // A signed address equal to the package address is tried once.
    const std::wstring missing = base_ + L"/files/none.exe";
    ASSERT_TRUE(Configure(L"reset=1&signed_form=plain&signed_url=" + std::wstring(L"http%3A%2F%2F127.0.0.1%3A") +
                          ServerPort() + L"%2Ffiles%2Fnone.exe"));
    EXPECT_FALSE(Download(missing));
    EXPECT_EQ(Count(Log(), "[\"/files/none.exe\""), 1u) << Log();

    // A failing signed address falls back to the package address.
    ASSERT_TRUE(Configure(L"reset=1&signed_form=plain&signed_url=" + std::wstring(L"http%3A%2F%2F127.0.0.1%3A") +
                          ServerPort() + L"%2Ffiles%2Fnone.exe"));
    EXPECT_TRUE(Download(base_ + L"/files/direct.exe"));
    EXPECT_EQ(ReadFileBytes(package_), "MZ-direct");

    // A signed-address answer longer than 4 MiB is refused unread: the
    // address itself is fetched, not the one inside that answer.
    ASSERT_TRUE(StoreFile(L"signed-only.exe", "MZ-signed", false));
    ASSERT_TRUE(Configure(L"reset=1&signed_pad=6291456&signed_form=plain&signed_url=" +
                          std::wstring(L"http%3A%2F%2F127.0.0.1%3A") + ServerPort() + L"%2Ffiles%2Fsigned-only.exe"));
    EXPECT_TRUE(Download(base_ + L"/files/direct.exe"));
    EXPECT_EQ(ReadFileBytes(package_), "MZ-direct");

    // A key without a server: nothing to download.
    CloudBaseUrl.clear();
    EXPECT_FALSE(Download(L"/updates/new.exe"));
}

TEST_F(UpdateServerTest, TransfersAndPartialFiles) {
    const std::string big(3 * 1024 * 1024 + 17, 'p');
    ASSERT_TRUE(StoreFile(L"big.exe", big, false));
    // Without Content-Length the progress has no total.
    ASSERT_TRUE(Configure(L"reset=1&file_mode=no_length"));
    EXPECT_TRUE(DownloadToFile(base_ + L"/files/big.exe", package_, window_));
    PumpPosted();
    EXPECT_EQ(ReadFileBytes(package_), big);
    ASSERT_FALSE(Progress.empty());
    for (const auto& p : Progress) EXPECT_EQ(p.total, 0u);
    EXPECT_EQ(Progress.back().received, big.size());

    // A cut transfer leaves no file, and removes an older one.
    ASSERT_TRUE(Configure(L"reset=1&file_mode=cut"));
    EXPECT_FALSE(DownloadToFile(base_ + L"/files/big.exe", package_, window_));
    EXPECT_FALSE(testing_support::FileExists(package_));
    WriteFileBytes(package_, "older");
    ASSERT_TRUE(Configure(L"reset=1"));
    EXPECT_FALSE(DownloadToFile(base_ + L"/files/none.exe", package_, window_));
    EXPECT_FALSE(testing_support::FileExists(package_));
    // Other schemes touch nothing.
    WriteFileBytes(package_, "older");
    EXPECT_FALSE(DownloadToFile(L"file://c:/x.exe", package_, window_));
    EXPECT_EQ(ReadFileBytes(package_), "older");
    PumpPosted();
}

}  // namespace
