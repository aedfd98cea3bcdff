// Starting downloaded tools under Wine: the signature check, the desktop
// shortcut, the current directory of the started tool and the refusals. The
// tool is a copy of this test program, signed with osslsigncode and a
// self-signed certificate (support/test_signer.h); started with
// TONFEL_TOOL_PROBE set, it only writes its current directory there.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <cwctype>
#include <string>

#include "cloud/tools/tools_launch.h"
#include "core/app_identity.h"
#include "core/com_ptr.h"
#include "support/test_signer.h"
#include "support/win_test_support.h"

namespace {

using testing_support::FileExists;
using testing_support::kSignTimeoutMs;
using testing_support::WaitFor;

// Runs before main in every copy of this program: the copy started as a tool
// reports where it runs and ends.
struct ToolProbe {
    ToolProbe() {
        wchar_t out[MAX_PATH];
        const DWORD n = GetEnvironmentVariableW(L"TONFEL_TOOL_PROBE", out, MAX_PATH);
        if (n == 0 || n >= MAX_PATH) return;
        wchar_t cwd[MAX_PATH] = {};
        const DWORD length = GetCurrentDirectoryW(MAX_PATH, cwd);
        // Written under another name and moved into place: once the file is
        // there, this copy holds it no more and it can be deleted.
        const std::wstring partial = std::wstring(out) + L".part";
        HANDLE file =
            CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(file, cwd, length * sizeof(wchar_t), &written, nullptr);
        CloseHandle(file);
        MoveFileExW(partial.c_str(), out, MOVEFILE_REPLACE_EXISTING);
        ExitProcess(0);
    }
} probe;

std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

// Wine 8 keeps a shortcut's paths in the ANSI code page: every character
// outside it comes back as "?". Windows gives the exact text.
bool SameLinkPath(const std::wstring& actual, const std::wstring& expected) {
    // The comparison goes position by position, so equal lengths also keep the index inside both
    // strings.
    if (actual.size() != expected.size()) return false;
    for (size_t i = 0; i < actual.size(); ++i) {
        const wchar_t a = static_cast<wchar_t>(std::towlower(actual[i]));
        const wchar_t e = static_cast<wchar_t>(std::towlower(expected[i]));
        // The exception works one way: an actual "?" passes for an expected "频", but not for an
        // expected "a", and a wrong letter never passes.
        if (a != e && !(a == L'?' && e > 0x7F)) return false;
    }
    return true;
}

// Returns an empty string when the file is missing or still held open by its writer, so callers
// can poll it. At most 1024 characters are read.
std::wstring ReadWide(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    wchar_t buffer[1024];
    DWORD read = 0;
    ReadFile(file, buffer, sizeof buffer, &read, nullptr);
    CloseHandle(file);
    return std::wstring(buffer, read / sizeof(wchar_t));
}

std::wstring DesktopFolder() {
    PWSTR raw = nullptr;
    std::wstring out;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Desktop, 0, nullptr, &raw))) out = raw;
    // The shell allocates the string with the COM allocator, and it is to be freed whether or not
    // the call succeeded; null is accepted.
    CoTaskMemFree(raw);
    return out;
}

// The scratch APPDATA folder, the signer and the signed files are made once for the suite, because
// they are the same for all tests. Each test then copies what it needs into the tools folder with
// Place, under the name it wants to try, and starts it with Launch. A started copy answers through
// the probe file, which SetUp deletes so that an answer from an earlier test isn't taken for a new
// one.
class ToolLaunch : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        appData_ = new testing_support::ScratchDir(L"tools-appdata");
        // Has to come before the first GetToolsFolder call in SetUp: the tests expect the tools
        // folder below this scratch directory.
        SetEnvironmentVariableW(L"APPDATA", appData_->path().c_str());
        // Both names become parts of the tools folder path, orvek\Tonfel频谱\tools, so the paths in
        // these tests contain characters outside ASCII.
        AppName = L"Tonfel频谱";
        MakerShortName = L"orvek";
        signer_ = new testing_support::TestSigner("TonfelToolTest");
        signDir_ = signer_->folder();
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        // Copying the running program brings ToolProbe along, which is what lets the started tool
        // report back.
        CopyFileW(self, (signDir_ + L"\\plain.exe").c_str(), FALSE);
        // A library is a signed PE file that CreateProcess refuses to start.
        wchar_t system[MAX_PATH];
        GetSystemDirectoryW(system, MAX_PATH);
        CopyFileW((std::wstring(system) + L"\\version.dll").c_str(), (signDir_ + L"\\library.dll").c_str(), FALSE);
        // The result is kept and not asserted here; SetUp asserts it, so each test fails with a
        // message about the signing tools.
        signingWorked_ = signer_->Sign(signDir_ + L"\\plain.exe", signDir_ + L"\\signed.exe");
        // Failure here matters to one test, which looks for the signed library and skips itself
        // without it.
        signer_->Sign(signDir_ + L"\\library.dll", signDir_ + L"\\library-signed.dll");
    }
    static void TearDownTestSuite() {
        delete signer_;
        signer_ = nullptr;
        delete appData_;
        appData_ = nullptr;
        CoUninitialize();
    }
    void SetUp() override {
        ASSERT_TRUE(signingWorked_) << "openssl/osslsigncode could not sign the test tool";
        folder_ = GetToolsFolder();
        probe_ = appData_->path() + L"\\probe.txt";
        DeleteFileW(probe_.c_str());
    }
    void TearDown() override { SetEnvironmentVariableW(L"TONFEL_TOOL_PROBE", nullptr); }

    // Overwrites an existing file of that name, so tests can reuse names such as Good.exe and
    // always begin with a fresh copy.
    std::wstring Place(const wchar_t* source, const std::wstring& name) {
        const std::wstring path = folder_ + L"\\" + name;
        CopyFileW((signDir_ + L"\\" + source).c_str(), path.c_str(), FALSE);
        return path;
    }
    // The variable is set just around the call: the started tool inherits it, and its environment
    // is its own copy, so clearing it here afterwards doesn't affect the tool.
    bool Launch(const std::wstring& path, const std::wstring& name, std::wstring& status) {
        SetEnvironmentVariableW(L"TONFEL_TOOL_PROBE", probe_.c_str());
        const bool ok = LaunchTool(path, name, status);
        SetEnvironmentVariableW(L"TONFEL_TOOL_PROBE", nullptr);
        return ok;
    }
    std::wstring Shortcut(const std::wstring& stem) const { return DesktopFolder() + L"\\" + stem + L".lnk"; }

    std::wstring folder_;
    std::wstring probe_;
    static testing_support::ScratchDir* appData_;
    static testing_support::TestSigner* signer_;
    static std::wstring signDir_;
    static bool signingWorked_;
};
testing_support::ScratchDir* ToolLaunch::appData_ = nullptr;
testing_support::TestSigner* ToolLaunch::signer_ = nullptr;
std::wstring ToolLaunch::signDir_;
bool ToolLaunch::signingWorked_ = false;

TEST_F(ToolLaunch, ToolsFolderIsMadeUnderTheApplicationData) {
    EXPECT_EQ(folder_, appData_->path() + L"\\orvek\\Tonfel频谱\\tools");
    EXPECT_TRUE(GetFileAttributesW(folder_.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(FileExists(folder_));
}

TEST_F(ToolLaunch, SignedToolStartsInTheToolsFolderAndGetsAShortcut) {
    const std::wstring name = L"录音助手.exe";
    const std::wstring path = Place(L"signed.exe", name);
    const std::wstring link = Shortcut(L"录音助手");
    DeleteFileW(link.c_str());
    std::wstring status = L"unchanged";
    ASSERT_TRUE(Launch(path, name, status));
    EXPECT_EQ(status, L"unchanged");
    ASSERT_TRUE(WaitFor([&] { return FileExists(probe_) && !ReadWide(probe_).empty(); }, kSignTimeoutMs));
    EXPECT_EQ(Lower(ReadWide(probe_)), Lower(folder_));

    ASSERT_TRUE(FileExists(link));
    ComPtr<IShellLinkW> shell;
    ASSERT_HRESULT_SUCCEEDED(
        CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, shell.put_void()));
    ComPtr<IPersistFile> file;
    ASSERT_HRESULT_SUCCEEDED(shell->QueryInterface(IID_IPersistFile, file.put_void()));
    ASSERT_HRESULT_SUCCEEDED(file->Load(link.c_str(), STGM_READ));
    wchar_t target[MAX_PATH] = {};
    ASSERT_HRESULT_SUCCEEDED(shell->GetPath(target, MAX_PATH, nullptr, 0));
    EXPECT_TRUE(SameLinkPath(target, path)) << testing::PrintToString(std::wstring(target));
    wchar_t dir[MAX_PATH] = {};
    ASSERT_HRESULT_SUCCEEDED(shell->GetWorkingDirectory(dir, MAX_PATH));
    EXPECT_TRUE(SameLinkPath(dir, folder_)) << testing::PrintToString(std::wstring(dir));

    // the user deleted the shortcut: the next start writes it again
    DeleteFileW(link.c_str());
    DeleteFileW(probe_.c_str());
    ASSERT_TRUE(Launch(path, name, status));
    EXPECT_TRUE(FileExists(link));
    EXPECT_TRUE(WaitFor([&] { return FileExists(probe_); }, kSignTimeoutMs));
    DeleteFileW(link.c_str());
}

TEST_F(ToolLaunch, InstallerLikeNamesStartWithoutAShortcut) {
    for (const wchar_t* name : {L"Setup.exe", L"Tool V1.2.exe", L"声卡驱动.exe"}) {
        const std::wstring path = Place(L"signed.exe", name);
        const std::wstring stem = std::wstring(name).substr(0, std::wstring(name).size() - 4);
        DeleteFileW(Shortcut(stem).c_str());
        DeleteFileW(probe_.c_str());
        std::wstring status;
        ASSERT_TRUE(Launch(path, name, status)) << testing::PrintToString(std::wstring(name));
        EXPECT_TRUE(WaitFor([&] { return FileExists(probe_); }, kSignTimeoutMs));
        EXPECT_FALSE(FileExists(Shortcut(stem))) << testing::PrintToString(std::wstring(name));
    }
}

TEST_F(ToolLaunch, FilesWhoseSignatureDoesNotVerifyAreNotStarted) {
    // unsigned, then signed with one byte changed near the end of the file
    const std::wstring unsignedPath = Place(L"plain.exe", L"Plain.exe");
    const std::wstring changedPath = Place(L"signed.exe", L"Changed.exe");
    {
        HANDLE file =
            CreateFileW(changedPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        SetFilePointer(file, 200, nullptr, FILE_BEGIN);  // inside the DOS stub: hashed, not the signature
        char byte = 0;
        DWORD done = 0;
        ReadFile(file, &byte, 1, &done, nullptr);
        byte = static_cast<char>(byte ^ 0x5A);
        SetFilePointer(file, 200, nullptr, FILE_BEGIN);
        WriteFile(file, &byte, 1, &done, nullptr);
        CloseHandle(file);
    }
    EXPECT_TRUE(VerifyToolSignature(folder_ + L"\\" + L"Changed.exe") == false);
    // A refused file is deleted, so that it can be downloaded again.
    for (const auto& [path, name] :
         {std::pair{unsignedPath, std::wstring(L"Plain.exe")}, std::pair{changedPath, std::wstring(L"Changed.exe")},
          std::pair{folder_ + L"\\Missing.exe", std::wstring(L"Missing.exe")}}) {
        DeleteFileW(Shortcut(name.substr(0, name.size() - 4)).c_str());
        std::wstring status;
        EXPECT_FALSE(Launch(path, name, status)) << testing::PrintToString(name);
        EXPECT_EQ(status, kToolSignatureFailedText);
        EXPECT_FALSE(FileExists(Shortcut(name.substr(0, name.size() - 4))));
        EXPECT_FALSE(FileExists(path)) << testing::PrintToString(name);
    }
    // A started copy reports before it ends: once none runs, none was started.
    ASSERT_TRUE(testing_support::WaitForChildProcesses(kSignTimeoutMs));
    EXPECT_FALSE(FileExists(probe_));
    EXPECT_TRUE(VerifyToolSignature(Place(L"signed.exe", L"Good.exe")));
}

TEST_F(ToolLaunch, OnlyPlainExeNamesAreStarted) {
    const std::wstring path = Place(L"signed.exe", L"Good.exe");
    for (const wchar_t* name : {L"Good.txt", L"Good", L"..\\Good.exe", L"sub/Good.exe", L"NUL.exe"}) {
        std::wstring status;
        EXPECT_FALSE(Launch(path, name, status)) << testing::PrintToString(std::wstring(name));
        EXPECT_EQ(status, L"仅支持 EXE 工具");
    }
    ASSERT_TRUE(testing_support::WaitForChildProcesses(kSignTimeoutMs));
    EXPECT_FALSE(FileExists(probe_));
    // any case of the extension is fine
    std::wstring status;
    const std::wstring upper = Place(L"signed.exe", L"UPPER.EXE");
    EXPECT_TRUE(Launch(upper, L"UPPER.EXE", status));
    EXPECT_TRUE(WaitFor([&] { return FileExists(probe_); }, kSignTimeoutMs));
    DeleteFileW(Shortcut(L"UPPER").c_str());
}

TEST_F(ToolLaunch, AFileThatCannotBeStartedReportsTheSystemError) {
    if (!FileExists(signDir_ + L"\\library-signed.dll")) GTEST_SKIP() << "no signed library to start";
    // With an .exe name and a valid signature the library gets past both earlier checks, leaving
    // the start itself to fail.
    const std::wstring path = Place(L"library-signed.dll", L"Library.exe");
    ASSERT_TRUE(VerifyToolSignature(path));
    std::wstring status;
    EXPECT_FALSE(Launch(path, L"Library.exe", status));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(status.rfind(L"工具启动失败（", 0), 0u) << testing::PrintToString(status);
    EXPECT_EQ(status.back(), L'）');
    // The prefix is 7 characters and the closing bracket 1. With a three-digit code the status has
    // 11 characters, and substr(7, 3) is exactly the digits.
    const std::wstring number = status.substr(7, status.size() - 8);
    EXPECT_FALSE(number.empty());
    EXPECT_EQ(number.find_first_not_of(L"0123456789"), std::wstring::npos) << testing::PrintToString(status);
    DeleteFileW(Shortcut(L"Library").c_str());
}

}  // namespace
