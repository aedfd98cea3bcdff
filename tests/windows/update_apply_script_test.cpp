// The apply script as written to disk and run through cmd.exe the way the
// update starts it. A copy of this test program stands in for the new
// program (support/update_support.h). Every run waits for the script's
// process to end before it looks at what the script left.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "cloud/update_script.h"
#include "cloud/update_worker.h"
#include "core/settings_file.h"
#include "support/file_bytes.h"
#include "support/update_support.h"
#include "support/win_test_support.h"

namespace {

using testing_support::EndedProcessId;
using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::RunningUnderWine;
using testing_support::WaitFor;
using testing_support::WriteFileBytes;

const bool StartedAsNewProgram = testing_support::ActAsNewProgram();

// A safety net only: every wait ends on a sign from the other side.
constexpr DWORD kSafetyMs = 240000;

// Waits for the script's process to end and closes it.
bool Ended(HANDLE process) {
    if (!process) return false;
    const bool ended = WaitForSingleObject(process, kSafetyMs) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

class ApplyScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(StartedAsNewProgram);
        folder_ = dir_.path();
        script_ = folder_ + L"\\apply-update.bat";
        package_ = folder_ + L"\\update-package.exe";
        marker_ = folder_ + L"\\started.txt";
        mark_ = folder_ + L"\\update-failed.mark";
        SetEnvironmentVariableW(testing_support::kNewProgramVariable, marker_.c_str());
    }
    void TearDown() override { SetEnvironmentVariableW(testing_support::kNewProgramVariable, nullptr); }
    // The script of folder_ started for target, waiting for a process that has ended.
    HANDLE Start(const std::wstring& target, DWORD processId = EndedProcessId()) {
        ApplyScriptInputs inputs;
        inputs.processId = processId;
        inputs.package = package_;
        inputs.executable = target;
        inputs.failureMark = mark_;
        return StartApplyScript(folder_, inputs);
    }
    testing_support::ScratchDir dir_{L"apply"};
    std::wstring folder_, script_, package_, marker_, mark_;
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
    WriteFileBytes(mark_, "failed\r\n");  // of an earlier run
    ASSERT_TRUE(WriteApplyScript(script_));
    ASSERT_TRUE(Ended(Start(target)));

    EXPECT_FALSE(FileExists(script_));
    EXPECT_FALSE(FileExists(folder_ + L"\\" + kApplyRunFileName));
    EXPECT_EQ(ReadFileBytes(target), newProgram);
    EXPECT_FALSE(FileExists(package_));
    EXPECT_FALSE(FileExists(target + L".new"));
    EXPECT_FALSE(FileExists(mark_));
    // The new program starts in the script's folder, without the script's variables.
    ASSERT_TRUE(WaitFor([&] { return FileExists(marker_); }, kSafetyMs));
    const std::wstring record = testing_support::NewProgramRecord(marker_);
    const std::wstring folder = record.substr(0, record.find(L'\n'));
    EXPECT_EQ(CompareStringOrdinal(folder.c_str(), -1, folder_.c_str(), -1, TRUE), CSTR_EQUAL) << folder;
    EXPECT_NE(record.find(L"\nPATH="), std::wstring::npos);
    EXPECT_EQ(record.find(L"\nTONFEL_UPDATE_"), std::wstring::npos) << record;
}

// The script's inputs arrive in its environment as they are, whatever the
// folder names hold: a stand-in script writes down what it was given.
TEST_F(ApplyScriptTest, InputsReachTheScriptUnchanged) {
    const std::wstring data = folder_ + L"\\data %PATH% ^!&(x86)";
    ASSERT_TRUE(CreateDirectoryW(data.c_str(), nullptr));
    ApplyScriptInputs inputs;
    inputs.processId = 4242;
    inputs.package = data + L"\\update-package.exe";
    inputs.executable = folder_ + L"\\Prog %OS%!x! ^& (x86)\\TonfelSpectrum.exe";
    inputs.failureMark = data + L"\\update-failed.mark";
    inputs.scratchFolder = data;
    const std::wstring inputsFile = data + L"\\inputs.txt";
    WriteFileBytes(data + L"\\apply-update.bat",
                   "@>inputs.txt set TONFEL_UPDATE_\r\n@>>inputs.txt set ComSpec\r\n@>>inputs.txt echo done\r\n");
    ASSERT_TRUE(Ended(StartApplyScript(data, inputs)));
    const std::string written = ReadFileBytes(inputsFile);
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    // All of them ASCII, so the file's code page does not matter.
    const auto ascii = [](const std::wstring& text) { return std::string(text.begin(), text.end()); };
    for (const std::string& line :
         {std::string("TONFEL_UPDATE_PID=4242\r\n"), "TONFEL_UPDATE_PACKAGE=" + ascii(inputs.package) + "\r\n",
          "TONFEL_UPDATE_TARGET=" + ascii(inputs.executable) + "\r\n", "TONFEL_UPDATE_SYSTEM=" + ascii(system) + "\r\n",
          "TONFEL_UPDATE_FAILED=" + ascii(inputs.failureMark) + "\r\n",
          "TONFEL_UPDATE_SCRATCH=" + ascii(inputs.scratchFolder) + "\r\n", "ComSpec=" + ascii(system) + "\\cmd.exe\r\n",
          std::string("done\r\n")})
        EXPECT_NE(written.find(line), std::string::npos) << line << written;
}

TEST_F(ApplyScriptTest, WithoutTheProgramItGivesUpAndKeepsThePackage) {
    ASSERT_TRUE(CopyFileW(GetModulePath().c_str(), package_.c_str(), FALSE));
    ASSERT_TRUE(WriteApplyScript(script_));
    const std::wstring target = folder_ + L"\\missing\\TonfelSpectrum.exe";
    ASSERT_TRUE(Ended(Start(target)));
    EXPECT_FALSE(FileExists(script_));
    // The package is the only copy of the program left: a later start can retry.
    EXPECT_TRUE(FileExists(package_));
    EXPECT_EQ(ReadFileBytes(mark_), "failed\r\n");
    Sleep(500);
    EXPECT_FALSE(FileExists(marker_));
}

// The program's file exists but cannot be replaced: the script gives up,
// leaves its mark, and the program is untouched and still starts (the script
// starts it again where it can); the package and the temporary copy are gone.
TEST_F(ApplyScriptTest, AProgramItCannotReplaceStaysWhole) {
    const std::string program = ReadFileBytes(GetModulePath());
    ASSERT_FALSE(program.empty());
    // Bytes after the image leave it runnable and tell the two copies apart.
    const std::string oldProgram = program + "old";
    const std::string newProgram = program + "new";
    const std::wstring target = folder_ + L"\\TonfelSpectrum.exe";
    const std::wstring fresh = target + L".new";
    enum class Hold { InUse, Locked, ReadOnly };
    const struct {
        const char* name;
        Hold hold;
        bool startedAgain;  // by the script, while the program is held as it was
    } cases[] = {
        // Read by another program, as a running program is: it can be run, not replaced.
        {"in use", Hold::InUse, true},
        // Open for reading and writing by others, not for deleting, with a
        // range locked: a copy straight onto it would cut it part-way on
        // Windows (and replace it whole under Wine, which does not enforce
        // such locks). Open for writing, it cannot be run either.
        {"locked", Hold::Locked, false},
        // Wine's move replaces a read-only file; Windows refuses to.
        {"read-only", Hold::ReadOnly, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.hold == Hold::ReadOnly && RunningUnderWine()) continue;
        WriteFileBytes(target, oldProgram);
        WriteFileBytes(package_, newProgram);
        HANDLE lock = INVALID_HANDLE_VALUE;
        if (c.hold == Hold::InUse) {
            lock = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(lock, INVALID_HANDLE_VALUE);
        } else if (c.hold == Hold::Locked) {
            lock = CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(lock, INVALID_HANDLE_VALUE);
            ASSERT_TRUE(LockFile(lock, 4096, 0, 65536, 0));
        } else {
            ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
        }
        ASSERT_TRUE(WriteApplyScript(script_));
        ASSERT_TRUE(Ended(Start(target)));
        if (c.startedAgain) {
            EXPECT_TRUE(WaitFor([&] { return FileExists(marker_); }, kSafetyMs));
        }
        if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
        SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);

        EXPECT_FALSE(FileExists(script_));
        EXPECT_TRUE(ReadFileBytes(target) == oldProgram);
        EXPECT_FALSE(FileExists(fresh));
        EXPECT_FALSE(FileExists(package_));
        EXPECT_EQ(ReadFileBytes(mark_), "failed\r\n");
        if (!c.startedAgain) {
            EXPECT_FALSE(FileExists(marker_));
            PROCESS_INFORMATION started = testing_support::StartProcess(target);
            ASSERT_NE(started.hProcess, nullptr);
            WaitForSingleObject(started.hProcess, kSafetyMs);
            testing_support::CloseProcess(started);
            EXPECT_TRUE(FileExists(marker_));
        }
        DeleteFileW(marker_.c_str());
        DeleteFileW(mark_.c_str());
    }
}

// The script replaces nothing while the old program runs: while its process
// is listed (tasklist, a stub under Wine), and while the run file beside the
// script is held open without delete sharing, as the program holds it.
TEST_F(ApplyScriptTest, WaitsForTheProgramsEnd) {
    const std::wstring target = folder_ + L"\\TonfelSpectrum.exe";
    const std::wstring runFile = folder_ + L"\\" + kApplyRunFileName;
    for (const bool listed : {true, false}) {
        SCOPED_TRACE(listed ? "process listed" : "run file held");
        if (listed && RunningUnderWine()) continue;
        WriteFileBytes(target, "old program");
        ASSERT_TRUE(CopyFileW(GetModulePath().c_str(), package_.c_str(), FALSE));
        ASSERT_TRUE(WriteApplyScript(script_));
        PROCESS_INFORMATION sleeper = {};
        HANDLE held = INVALID_HANDLE_VALUE;
        if (listed) {
            wchar_t line[] = L"cmd.exe /c ping -n 4 127.0.0.1 >nul";
            STARTUPINFOW si = {};
            si.cb = sizeof si;
            ASSERT_TRUE(CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                                       &sleeper));
        } else {
            held = CreateFileW(runFile.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               CREATE_ALWAYS, 0, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
        }
        HANDLE script = Start(target, listed ? sleeper.dwProcessId : EndedProcessId());
        ASSERT_NE(script, nullptr);
        // Once the copy beside the program is made, the script only waits.
        ASSERT_TRUE(WaitFor([&] { return FileExists(target + L".new"); }, kSafetyMs));
        Sleep(1000);
        EXPECT_TRUE(ReadFileBytes(target) == "old program");
        if (listed) {
            WaitForSingleObject(sleeper.hProcess, kSafetyMs);
            testing_support::CloseProcess(sleeper);
        } else {
            EXPECT_EQ(ReadFileBytes(runFile), "started\r\n");
            CloseHandle(held);
        }
        ASSERT_TRUE(Ended(script));
        EXPECT_FALSE(ReadFileBytes(target) == "old program");
        EXPECT_FALSE(FileExists(runFile));
        ASSERT_TRUE(WaitFor([&] { return FileExists(marker_); }, kSafetyMs));
        DeleteFileW(marker_.c_str());
    }
}

// What the worker reads from a script it has started: the line in the run
// file, a process that ended without it, or nothing in time.
TEST_F(ApplyScriptTest, ScriptStartIsSeen) {
    const struct {
        const char* script;
        DWORD waitMs;
        ScriptStart seen;
    } cases[] = {
        {"@echo started>>apply-update.run\r\n", kSafetyMs, ScriptStart::Shown},
        {"@exit\r\n", kSafetyMs, ScriptStart::Ended},
        // No child process, which would outlive the script's end.
        {"@goto loop\r\n:loop\r\n@goto loop\r\n", 300, ScriptStart::TimedOut},
    };
    const std::wstring runFile = folder_ + L"\\" + kApplyRunFileName;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        WriteFileBytes(script_, c.script);
        HANDLE held = CreateFileW(runFile.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        HANDLE script = Start(folder_ + L"\\TonfelSpectrum.exe");
        ASSERT_NE(script, nullptr);
        EXPECT_EQ(WaitForScriptStart(script, held, c.waitMs), c.seen);
        TerminateProcess(script, 1);
        EXPECT_TRUE(Ended(script));
        CloseHandle(held);
    }
}

}  // namespace
