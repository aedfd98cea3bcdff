// The apply script as written to disk and run through cmd.exe the way the
// update starts it. A copy of this test program stands in for the new
// program: started with TONFEL_UPDATE_MARKER set, it only writes its current
// folder into that file and ends.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "cloud/update_script.h"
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
    if (!CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) return 0;
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return pi.dwProcessId;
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
    ASSERT_TRUE(StartApplyScript(folder_, EndedProcessId(), package_, target));

    EXPECT_TRUE(WaitFor([&] { return !testing_support::FileExists(script_); }, 60000));
    EXPECT_TRUE(WaitFor([&] { return testing_support::FileExists(marker_); }, 30000));
    EXPECT_EQ(ReadFileBytes(target), newProgram);
    EXPECT_FALSE(testing_support::FileExists(package_));
    EXPECT_FALSE(testing_support::FileExists(target + L".new"));
    // The new program starts in the script's folder.
    const std::string where = ReadFileBytes(marker_);
    const std::wstring folder(reinterpret_cast<const wchar_t*>(where.data()), where.size() / sizeof(wchar_t));
    EXPECT_EQ(CompareStringOrdinal(folder.c_str(), -1, folder_.c_str(), -1, TRUE), CSTR_EQUAL) << folder;
}

// The script's inputs arrive in its environment as they are, whatever the
// folder names hold: a stand-in script writes down what it was given.
TEST_F(ApplyScriptTest, InputsReachTheScriptUnchanged) {
    const std::wstring data = folder_ + L"\\data %PATH% ^!&(x86)";
    ASSERT_TRUE(CreateDirectoryW(data.c_str(), nullptr));
    const std::wstring package = data + L"\\update-package.exe";
    const std::wstring target = folder_ + L"\\Prog %OS%!x! ^& (x86)\\TonfelSpectrum.exe";
    const std::wstring inputs = data + L"\\inputs.txt";
    WriteFileBytes(data + L"\\apply-update.bat",
                   "@>inputs.txt set TONFEL_UPDATE_\r\n@>>inputs.txt set ComSpec\r\n@>>inputs.txt echo done\r\n");
    ASSERT_TRUE(StartApplyScript(data, 4242, package, target));
    ASSERT_TRUE(WaitFor([&] { return ReadFileBytes(inputs).find("done") != std::string::npos; }, 30000));
    const std::string written = ReadFileBytes(inputs);
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    // All of them ASCII, so the file's code page does not matter.
    const auto ascii = [](const std::wstring& text) { return std::string(text.begin(), text.end()); };
    for (const std::string& line :
         {std::string("TONFEL_UPDATE_PID=4242\r\n"), "TONFEL_UPDATE_PACKAGE=" + ascii(package) + "\r\n",
          "TONFEL_UPDATE_TARGET=" + ascii(target) + "\r\n", "TONFEL_UPDATE_SYSTEM=" + ascii(system) + "\r\n",
          "ComSpec=" + ascii(system) + "\\cmd.exe\r\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line << written;
}

// Under Wine "timeout" is missing and the attempts follow each other at once.
constexpr DWORD kGiveUpMs = (kApplyCopyAttempts + 30) * 1000;

TEST_F(ApplyScriptTest, WithoutTheProgramItGivesUpAndKeepsThePackage) {
    ASSERT_TRUE(CopyFileW(GetModulePath().c_str(), package_.c_str(), FALSE));
    ASSERT_TRUE(WriteApplyScript(script_));
    const std::wstring target = folder_ + L"\\missing\\TonfelSpectrum.exe";
    ASSERT_TRUE(StartApplyScript(folder_, EndedProcessId(), package_, target));
    EXPECT_TRUE(WaitFor([&] { return !testing_support::FileExists(script_); }, kGiveUpMs));
    // The package is the only copy of the program left: a later start can retry.
    EXPECT_TRUE(testing_support::FileExists(package_));
    Sleep(500);
    EXPECT_FALSE(testing_support::FileExists(marker_));
}

// The program's file exists but cannot be replaced: the script gives up, the
// program is untouched and still starts, and the package and the temporary
// copy are gone.
TEST_F(ApplyScriptTest, AProgramItCannotReplaceStaysWhole) {
    const std::string program = ReadFileBytes(GetModulePath());
    ASSERT_FALSE(program.empty());
    // Bytes after the image leave it runnable and tell the two copies apart.
    const std::string oldProgram = program + "old";
    const std::string newProgram = program + "new";
    const std::wstring target = folder_ + L"\\TonfelSpectrum.exe";
    const std::wstring fresh = target + L".new";
    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "locked" : "read-only");
        // Wine's move replaces a read-only file; Windows refuses to.
        if (!locked && RunningUnderWine()) continue;
        WriteFileBytes(target, oldProgram);
        WriteFileBytes(package_, newProgram);
        HANDLE lock = INVALID_HANDLE_VALUE;
        if (locked) {
            // Open for reading and writing by others, not for deleting, with a
            // range locked: a copy straight onto it would cut it part-way on
            // Windows (and replace it whole under Wine, which does not enforce
            // such locks).
            lock = CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(lock, INVALID_HANDLE_VALUE);
            ASSERT_TRUE(LockFile(lock, 4096, 0, 65536, 0));
        } else {
            ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
        }
        ASSERT_TRUE(WriteApplyScript(script_));
        ASSERT_TRUE(StartApplyScript(folder_, EndedProcessId(), package_, target));
        EXPECT_TRUE(WaitFor([&] { return !testing_support::FileExists(script_); }, kGiveUpMs));
        if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
        SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);

        EXPECT_TRUE(ReadFileBytes(target) == oldProgram);
        EXPECT_FALSE(testing_support::FileExists(fresh));
        EXPECT_FALSE(testing_support::FileExists(package_));
        EXPECT_FALSE(testing_support::FileExists(marker_));
        PROCESS_INFORMATION started = testing_support::StartProcess(target);
        ASSERT_NE(started.hProcess, nullptr);
        WaitForSingleObject(started.hProcess, 10000);
        testing_support::CloseProcess(started);
        EXPECT_TRUE(testing_support::FileExists(marker_));
        DeleteFileW(marker_.c_str());
    }
}

TEST_F(ApplyScriptTest, WaitsWhileTheOldProcessRuns) {
    if (RunningUnderWine()) GTEST_SKIP() << "tasklist is a stub under Wine";
    wchar_t sleeper[] = L"cmd.exe /c ping -n 4 127.0.0.1 >nul";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(
        CreateProcessW(nullptr, sleeper, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi));
    const std::wstring target = folder_ + L"\\TonfelSpectrum.exe";
    WriteFileBytes(target, "old program");
    ASSERT_TRUE(CopyFileW(GetModulePath().c_str(), package_.c_str(), FALSE));
    ASSERT_TRUE(WriteApplyScript(script_));
    ASSERT_TRUE(StartApplyScript(folder_, pi.dwProcessId, package_, target));
    Sleep(1000);
    EXPECT_EQ(ReadFileBytes(target), "old program");
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_TRUE(WaitFor([&] { return !testing_support::FileExists(script_); }, 30000));
    EXPECT_NE(ReadFileBytes(target), "old program");
}

}  // namespace
