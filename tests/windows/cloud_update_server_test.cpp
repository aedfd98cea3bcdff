// The update run against the local cloud server (started by the test runner,
// port in TONFEL_CLOUD_PORT): signed-address preference and fallback, the
// package's user agent, progress messages, the signature check and the
// hand-over to the apply script. The server signs uploaded files with a
// self-signed test certificate, which Wine's WinVerifyTrust accepts. A copy of
// this program is the "new program" (support/update_support.h). A run that
// hands over gives its handles to the test, which ends "the program" by
// closing them and waits for the script's process to end.
#include <windows.h>
#include <shlwapi.h>
#include <winhttp.h>
#include <wintrust.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cloud/http_timeouts.h"
#include "cloud/update_worker.h"
#include "cloud/update_window.h"
#include "core/app_identity.h"
#include "core/settings_file.h"
#include "core/window_messages.h"
#include "support/cloud_server_support.h"
#include "support/file_bytes.h"
#include "support/update_support.h"
#include "support/win_test_support.h"

namespace {

using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::ServerPort;
using testing_support::WaitFor;
using testing_support::WriteFileBytes;

const bool StartedAsNewProgram = testing_support::ActAsNewProgram();

// A safety net only: every wait ends on a sign from the other side.
constexpr DWORD kSafetyMs = 240000;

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
        marker_ = folder_ + L"\\started.txt";
        exits_ = 0;
    }
    void TearDown() override {
        DestroyWindow(window_);
        CloudBaseUrl.clear();
        SetEnvironmentVariableW(testing_support::kNewProgramVariable, nullptr);
    }
    bool Download(const std::wstring& address) {
        const bool ok = DownloadUpdatePackage(window_, address, package_);
        PumpPosted();
        return ok;
    }
    // A run for the executable, counting its calls of onExit, whose new
    // program writes marker_.
    UpdateRun Run(const std::wstring& address, const std::wstring& executable) {
        SetEnvironmentVariableW(testing_support::kNewProgramVariable, marker_.c_str());
        UpdateRun run;
        run.window = window_;
        run.packageAddress = address;
        run.onExit = [this] { ++exits_; };
        run.folder = folder_;
        run.executable = executable;
        run.processId = testing_support::EndedProcessId();
        return run;
    }
    // The run on this thread; after a hand-over "the program" ends (the
    // package first), and the script ends in turn.
    void Apply(UpdateRun run) {
        UpdateHandOver handOver;
        run.handOver = &handOver;
        UpdateThread(run);
        PumpPosted();
        if (!handOver.script) return;
        // Until the program ends nobody rewrites, replaces or deletes the
        // package that was checked.
        const std::wstring package = run.folder + L"\\" + kUpdatePackageName;
        HANDLE writer =
            CreateFileW(package.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
        if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
        EXPECT_FALSE(MoveFileExW(package.c_str(), (package + L".moved").c_str(), 0));
        EXPECT_FALSE(DeleteFileW(package.c_str()));
        CloseHandle(handOver.package);
        CloseHandle(handOver.runFile);
        EXPECT_EQ(WaitForSingleObject(handOver.script, kSafetyMs), WAIT_OBJECT_0);
        CloseHandle(handOver.script);
    }
    // The old program: this program, unsigned.
    std::wstring OldProgram(const std::wstring& folder) {
        const std::wstring target = folder + L"\\TonfelSpectrum.exe";
        WriteFileBytes(target, ProgramBytes());
        return target;
    }
    std::wstring base_, folder_, package_, script_, marker_;
    int exits_ = 0;
    HWND window_ = nullptr;
    testing_support::ScratchDir dir_{L"update"};
};

TEST_F(UpdateServerTest, SignedPackageIsAppliedAndTheProgramHandsOver) {
    ASSERT_TRUE(StoreFile(L"files%2Fnew.exe", ProgramBytes(), true));
    const std::wstring target = OldProgram(folder_);
    // Only its signed address can be fetched.
    Apply(Run(L"https://127.0.0.1:1/files/new.exe", target));
    EXPECT_EQ(exits_, 1);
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

    // The script replaced the executable, started it and removed itself, its
    // run file and the package.
    EXPECT_FALSE(FileExists(script_));
    EXPECT_FALSE(FileExists(folder_ + L"\\" + kApplyRunFileName));
    EXPECT_FALSE(FileExists(package_));
    EXPECT_EQ(ReadFileBytes(target).size(), Progress.back().total);
    LONG verdict = -1;
    EXPECT_TRUE(VerifyFileSignature(target, &verdict)) << std::hex << verdict;
    EXPECT_TRUE(WaitFor([&] { return FileExists(marker_); }, kSafetyMs));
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
    const std::wstring target = OldProgram(program);
    UpdateRun run = Run(base_ + L"/files/new.exe", target);
    run.folder = data;
    Apply(run);
    EXPECT_EQ(exits_, 1);
    EXPECT_TRUE(Failures.empty());
    EXPECT_FALSE(FileExists(data + L"\\apply-update.bat"));
    EXPECT_FALSE(FileExists(data + L"\\update-package.exe"));
    ASSERT_FALSE(Progress.empty());
    EXPECT_EQ(ReadFileBytes(target).size(), Progress.back().total);
    EXPECT_TRUE(WaitFor([&] { return FileExists(marker_); }, kSafetyMs));
}

// An application-data folder that cmd.exe cannot run in (a share on
// Windows; under Wine, whose cmd.exe takes a share, the rule says so): the
// script runs from a fresh folder under the temporary folder, which goes
// with it, and still finds its paths.
TEST_F(UpdateServerTest, UpdateThroughALocalScriptFolder) {
    ASSERT_TRUE(StoreFile(L"new.exe", ProgramBytes(), true));
    const std::wstring temp = folder_ + L"\\temp";
    ASSERT_TRUE(CreateDirectoryW(temp.c_str(), nullptr));
    const std::wstring target = OldProgram(folder_);
    UpdateRun run = Run(base_ + L"/files/new.exe", target);
    run.scriptFolder = [](const std::wstring&) { return std::wstring(); };
    run.tempFolder = temp;
    Apply(run);
    EXPECT_EQ(exits_, 1);
    EXPECT_TRUE(Failures.empty());
    EXPECT_FALSE(FileExists(script_));
    EXPECT_FALSE(FileExists(package_));
    ASSERT_FALSE(Progress.empty());
    EXPECT_EQ(ReadFileBytes(target).size(), Progress.back().total);
    ASSERT_TRUE(WaitFor([&] { return FileExists(marker_); }, kSafetyMs));
    // The scratch folder is gone (under Wine, whose cmd.exe keeps its script
    // open to its end, it stays empty).
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((temp + L"\\TonfelUpdate-*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        FindClose(find);
        const std::wstring scratch = temp + L"\\" + found.cFileName;
        EXPECT_TRUE(testing_support::RunningUnderWine()) << scratch;
        EXPECT_TRUE(PathIsDirectoryEmptyW(scratch.c_str())) << scratch;
    }
    // It started the new program from the system folder, where it went to leave its own.
    const std::wstring record = testing_support::NewProgramRecord(marker_);
    const std::wstring started = record.substr(0, record.find(L'\n'));
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    EXPECT_EQ(CompareStringOrdinal(started.c_str(), -1, system, -1, TRUE), CSTR_EQUAL) << started;
}

// A running copy signed by one certificate takes no package signed by
// another key (under the same name), only one of its own signer, and none
// while its own file cannot be read.
TEST_F(UpdateServerTest, SignedProgramTakesUpdatesOnlyFromItsOwnSigner) {
    ASSERT_TRUE(StoreFile(L"running.exe", ProgramBytes(), true));
    const std::string running = testing_support::ControlRequest(L"TonfelSpectrumUpdater/3.2", L"GET",
                                                                L"/files/running.exe", std::string(), 60000);
    ASSERT_GT(running.size(), ProgramBytes().size());
    const std::wstring target = folder_ + L"\\TonfelSpectrum.exe";
    WriteFileBytes(target, running);
    ASSERT_TRUE(StoreFile(L"other.exe", ProgramBytes(), true, 2));
    ASSERT_TRUE(StoreFile(L"own.exe", ProgramBytes(), true));
    // The other signer's package verifies.
    LONG verdict = -1;
    ASSERT_TRUE(Download(base_ + L"/files/other.exe"));
    EXPECT_TRUE(VerifyFileSignature(package_, &verdict)) << std::hex << verdict;

    const struct {
        const char* name;
        const wchar_t* package;
        bool unreadable;  // the running program's file is held with no sharing
        bool taken;
    } cases[] = {
        {"other signer", L"/files/other.exe", false, false},
        {"other signer, own file unreadable", L"/files/other.exe", true, false},
        {"own signer, own file unreadable", L"/files/own.exe", true, false},
        {"own signer", L"/files/own.exe", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exits_ = 0;
        Failures.clear();
        HANDLE lock = INVALID_HANDLE_VALUE;
        if (c.unreadable) {
            lock = CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(lock, INVALID_HANDLE_VALUE);
        }
        Apply(Run(base_ + c.package, target));
        if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
        EXPECT_EQ(exits_, c.taken ? 1 : 0);
        EXPECT_FALSE(FileExists(package_));
        EXPECT_FALSE(FileExists(script_));
        if (c.taken) {
            EXPECT_TRUE(Failures.empty());
            EXPECT_TRUE(WaitFor([&] { return FileExists(marker_); }, kSafetyMs));
        } else {
            EXPECT_EQ(Failures, std::vector<std::wstring>{L"下载失败，请点击立即更新重试"});
            EXPECT_TRUE(ReadFileBytes(target) == running);
        }
    }
}

TEST_F(UpdateServerTest, UnsignedPackageIsDeletedAndNothingRuns) {
    ASSERT_TRUE(StoreFile(L"plain.exe", ProgramBytes(), false));
    Apply(Run(base_ + L"/files/plain.exe", OldProgram(folder_)));
    EXPECT_EQ(exits_, 0);
    ASSERT_EQ(Failures.size(), 1u);
    EXPECT_EQ(Failures[0], L"下载失败，请点击立即更新重试");
    EXPECT_FALSE(Progress.empty());
    EXPECT_FALSE(FileExists(package_));
    EXPECT_FALSE(FileExists(script_));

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

// A server that stops sending in the middle of the package: the download
// ends at the run's receive time-out, far sooner than the server's stall
// or the default time-out, and nothing is applied.
TEST_F(UpdateServerTest, AStalledPackageEndsAtItsTimeOut) {
    ASSERT_TRUE(StoreFile(L"files%2Fstalled.exe", ProgramBytes(), true));
    ASSERT_TRUE(Configure(L"reset=1&stall=file&stall_seconds=300"));
    const std::wstring target = OldProgram(folder_);
    // Only the signed address answers; the address itself is refused at once.
    UpdateRun run = Run(L"https://127.0.0.1:1/files/stalled.exe", target);
    run.timeouts.receiveMs = 1500;
    const ULONGLONG started = GetTickCount64();
    Apply(run);
    const ULONGLONG took = GetTickCount64() - started;
    EXPECT_LT(took, static_cast<ULONGLONG>(HttpTimeouts{}.receiveMs) - 5000) << took;
    EXPECT_EQ(exits_, 0);
    EXPECT_EQ(Failures, std::vector<std::wstring>{L"下载失败，请点击立即更新重试"});
    ASSERT_FALSE(Progress.empty());
    EXPECT_LT(Progress.back().received, ReadFileBytes(target).size());
    EXPECT_FALSE(FileExists(package_));
    EXPECT_FALSE(FileExists(script_));
    EXPECT_TRUE(ReadFileBytes(target) == ProgramBytes());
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
