// The apply script as written to disk and run through cmd.exe the way the
// update starts it. A copy of this test program stands in for the new
// program: started with TONFEL_UPDATE_MARKER set, it only writes its current
// folder into that file and ends.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "cloud/download_protocol.h"
#include "cloud/update_worker.h"
#include "core/settings_file.h"
#include "support/file_bytes.h"
#include "support/win_test_support.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::RunningUnderWine;
using testing_support::WaitFor;
using testing_support::WriteFileBytes;

const bool StartedAsNewProgram = [] {
    wchar_t marker[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"TONFEL_UPDATE_MARKER", marker, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    wchar_t folder[MAX_PATH] = {};
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, folder);
    HANDLE file = CreateFileW(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, folder, length * sizeof(wchar_t), &written, nullptr);
    CloseHandle(file);
    ExitProcess(0);
}();

// The id of a process that has already ended.
DWORD EndedProcessId() {
    wchar_t line[] = L"cmd.exe /c exit 0";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi))
        return 0;
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return pi.dwProcessId;
}

// Starts the script as the update does: no window, the folder as current directory.
bool StartScript(const std::wstring& folder, std::wstring commandLine) {
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, folder.c_str(),
                        &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

class ApplyScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(StartedAsNewProgram);
        folder_ = dir_.path();
        script_ = folder_ + L"\\apply-update.bat";
        package_ = folder_ + L"\\update-package.exe";
        marker_ = folder_ + L"\\started.txt";
        SetEnvironmentVariableW(L"TONFEL_UPDATE_MARKER", marker_.c_str());
    }
    void TearDown() override { SetEnvironmentVariableW(L"TONFEL_UPDATE_MARKER", nullptr); }
    testing_support::ScratchDir dir_{L"apply"};
    std::wstring folder_, script_, package_, marker_;
};

TEST_F(ApplyScriptTest, WrittenHiddenWithTheExactText) {
    ASSERT_TRUE(WriteApplyScript(script_));
    EXPECT_EQ(ReadFileBytes(script_), ApplyScriptText());
    EXPECT_TRUE(GetFileAttributesW(script_.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    // A longer older script is replaced whole.
    const std::wstring older = folder_ + L"\\older.bat";
    WriteFileBytes(older, std::string(5000, 'x'));
    ASSERT_TRUE(WriteApplyScript(older));
    EXPECT_EQ(ReadFileBytes(older), ApplyScriptText());
    EXPECT_FALSE(WriteApplyScript(folder_ + L"\\missing\\apply-update.bat"));
}

TEST_F(ApplyScriptTest, ReplacesTheExecutableStartsItAndDeletesItself) {
    // The folder name holds characters that are harmless inside quotes.
    const std::wstring programDir = folder_ + L"\\Prog (x86) & 数据";
    ASSERT_TRUE(CreateDirectoryW(programDir.c_str(), nullptr));
    const std::wstring target = programDir + L"\\TonfelSpectrum.exe";
    WriteFileBytes(target, "old program");
    ASSERT_TRUE(CopyFileW(GetModulePath().c_str(), package_.c_str(), FALSE));
    const std::string newProgram = ReadFileBytes(package_);
    ASSERT_TRUE(WriteApplyScript(script_));
    const std::wstring line = ApplyCommandLine(script_, EndedProcessId(), package_, target);
    ASSERT_FALSE(line.empty());
    ASSERT_TRUE(StartScript(folder_, line));

    EXPECT_TRUE(WaitFor([&] { return !testing_support::FileExists(script_); }, 60000));
    EXPECT_TRUE(WaitFor([&] { return testing_support::FileExists(marker_); }, 30000));
    EXPECT_EQ(ReadFileBytes(target), newProgram);
    EXPECT_FALSE(testing_support::FileExists(package_));
    // The new program starts in the script's folder.
    const std::string where = ReadFileBytes(marker_);
    const std::wstring folder(reinterpret_cast<const wchar_t*>(where.data()), where.size() / sizeof(wchar_t));
    EXPECT_EQ(CompareStringOrdinal(folder.c_str(), -1, folder_.c_str(), -1, TRUE), CSTR_EQUAL) << folder;
}

TEST_F(ApplyScriptTest, GivesUpWhenTheExecutableCannotBeReplaced) {
    ASSERT_TRUE(CopyFileW(GetModulePath().c_str(), package_.c_str(), FALSE));
    ASSERT_TRUE(WriteApplyScript(script_));
    const std::wstring target = folder_ + L"\\missing\\TonfelSpectrum.exe";
    ASSERT_TRUE(StartScript(folder_, ApplyCommandLine(script_, EndedProcessId(), package_, target)));
    // Under Wine "timeout" is missing and the attempts follow each other at once.
    EXPECT_TRUE(WaitFor([&] { return !testing_support::FileExists(script_); }, (kApplyCopyAttempts + 30) * 1000));
    EXPECT_FALSE(testing_support::FileExists(package_));
    Sleep(500);
    EXPECT_FALSE(testing_support::FileExists(marker_));
}

TEST_F(ApplyScriptTest, WaitsWhileTheOldProcessRuns) {
    if (RunningUnderWine()) GTEST_SKIP() << "tasklist is a stub under Wine";
    wchar_t sleeper[] = L"cmd.exe /c ping -n 4 127.0.0.1 >nul";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessW(nullptr, sleeper, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi));
    const std::wstring target = folder_ + L"\\TonfelSpectrum.exe";
    WriteFileBytes(target, "old program");
    ASSERT_TRUE(CopyFileW(GetModulePath().c_str(), package_.c_str(), FALSE));
    ASSERT_TRUE(WriteApplyScript(script_));
    ASSERT_TRUE(StartScript(folder_, ApplyCommandLine(script_, pi.dwProcessId, package_, target)));
    Sleep(1000);
    EXPECT_EQ(ReadFileBytes(target), "old program");
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_TRUE(WaitFor([&] { return !testing_support::FileExists(script_); }, 30000));
    EXPECT_NE(ReadFileBytes(target), "old program");
}

}  // namespace
