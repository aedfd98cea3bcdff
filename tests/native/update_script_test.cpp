// The update's apply script, its command line and its environment block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cloud/update_script.h"

namespace {

TEST(UpdateScript, ApplyScriptLines) {
    const std::string& text = ApplyScriptText();
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    // Every line ends in CR LF and holds no other control byte.
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ASSERT_GT(i, 0u);
            EXPECT_EQ(text[i - 1], '\r');
        } else if (c == '\r') {
            ASSERT_LT(i + 1, text.size());
            EXPECT_EQ(text[i + 1], '\n');
        } else {
            EXPECT_TRUE(c >= 0x20 && c < 0x7F) << i;
        }
    }
    // Inputs from the environment with delayed expansion off; the system's
    // own programs by their full path.
    for (const char* line :
         {"@echo off\r\n", "setlocal DisableDelayedExpansion\r\n", "set \"pid=%TONFEL_UPDATE_PID%\"\r\n",
          "set \"source=%TONFEL_UPDATE_PACKAGE%\"\r\n", "set \"target=%TONFEL_UPDATE_TARGET%\"\r\n",
          "set \"system=%TONFEL_UPDATE_SYSTEM%\"\r\n",
          "\"%system%\\tasklist.exe\" /fi \"PID eq %pid%\" /nh | "
          "\"%system%\\find.exe\" \"%pid%\" >nul\r\n",
          "\"%system%\\timeout.exe\" /t 1 /nobreak >nul 2>nul\r\n", "copy /y \"%source%\" \"%fresh%\" >nul 2>nul\r\n",
          "move /y \"%fresh%\" \"%target%\" >nul 2>nul\r\n", "start \"\" \"%target%\"\r\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    EXPECT_NE(text.find("set \"fresh=%target%.new\"\r\n"), std::string::npos);
    EXPECT_NE(text.find("geq " + std::to_string(kApplyCopyAttempts) + " goto giveup"), std::string::npos);
    // No program is found through a search of the current folder or the path.
    for (const char* bare : {"\ntasklist", "\nfind", "\ntimeout", "| find", "\ncmd"})
        EXPECT_EQ(text.find(bare), std::string::npos) << bare;
    // Giving up keeps the package unless the executable is still there,
    // leaves the mark and starts the old program again.
    EXPECT_NE(text.find(":giveup\r\ndel /f /q \"%fresh%\" >nul 2>nul\r\nif exist \"%target%\" del /f /q \"%source%\""
                        " >nul 2>nul\r\nif defined failed echo failed>\"%failed%\"\r\n"
                        "if exist \"%target%\" start \"\" \"%target%\"\r\n"),
              std::string::npos);
    // Its first act shows that it runs, in the run file beside it; the
    // program's end is awaited by deleting that file.
    const std::string run(kApplyRunFileName, kApplyRunFileName + std::char_traits<wchar_t>::length(kApplyRunFileName));
    EXPECT_EQ(text.find("echo started>>\"%here%" + run + "\"\r\n"), text.find("\r\n", text.find("%~dp0")) + 2);
    EXPECT_NE(text.find(":release\r\ndel /f /q \"%here%" + run + "\" >nul 2>nul\r\nif not exist \"%here%" + run +
                        "\" goto wait\r\n"),
              std::string::npos);
    // Every variable of the script is cleared before a program starts.
    for (const wchar_t* name : {kApplyPidVariable, kApplyPackageVariable, kApplyTargetVariable, kApplySystemVariable,
                                kApplyFailedVariable, kApplyScratchVariable}) {
        const std::string variable(name, name + std::char_traits<wchar_t>::length(name));
        const size_t read = text.find("=%" + variable + "%\"\r\n");
        const size_t cleared = text.find("set \"" + variable + "=\"\r\n");
        EXPECT_LT(read, cleared) << variable;
        EXPECT_LT(cleared, text.find("start \"\"")) << variable;
    }
    // The script deletes itself last, and then its scratch folder.
    const std::string last = "del /f /q \"%self%\" & if defined scratch rd \"%scratch%\" >nul 2>nul\r\n";
    EXPECT_EQ(text.compare(text.size() - last.size(), last.size(), last), 0);
    // A path is never expanded inside a parenthesised block, where ")" would end it.
    size_t depth = 0, pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find("\r\n", pos);
        const std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '(') {
            ++depth;
        } else if (line == ")") {
            --depth;
        } else if (depth > 0) {
            EXPECT_EQ(line.find("%source%"), std::string::npos) << line;
        }
        pos = end + 2;
    }
    EXPECT_EQ(depth, 0u);
}

TEST(UpdateScript, ApplyCommandLineNamesNoPath) {
    EXPECT_EQ(ApplyCommandLine(L"C:\\Windows\\system32", L"apply-update.bat"),
              L"\"C:\\Windows\\system32\\cmd.exe\" /d /v:off /c call \".\\apply-update.bat\"");
}

// The entries of an environment block, and whether it ends in two zeros.
std::vector<std::wstring> BlockEntries(const std::wstring& block, bool& terminated) {
    std::vector<std::wstring> entries;
    size_t pos = 0;
    while (pos < block.size() && block[pos] != L'\0') {
        const size_t end = block.find(L'\0', pos);
        if (end == std::wstring::npos) break;
        entries.push_back(block.substr(pos, end - pos));
        pos = end + 1;
    }
    terminated = pos + 1 == block.size() && block[pos] == L'\0';
    return entries;
}

TEST(UpdateScript, ApplyScriptEnvironment) {
    ApplyScriptInputs inputs;
    inputs.processId = 4242;
    inputs.package = L"C:\\Data %PATH% ^!&\\update-package.exe";
    inputs.executable = L"D:\\Prog (x86)\\%OS%!x!^&\\TonfelSpectrum.exe";
    inputs.systemFolder = L"C:\\Windows\\system32";
    inputs.failureMark = L"C:\\Data %PATH% ^!&\\update-failed.mark";
    inputs.scratchFolder = L"C:\\Temp\\TonfelUpdate-1";
    const std::vector<std::wstring> parent = {
        L"=C:=C:\\Work",
        L"APPDATA=C:\\Users\\u\\AppData\\Roaming",
        L"comspec=C:\\evil\\cmd.exe",
        L"Path=C:\\Data;C:\\Windows",
        L"tonfel_update_target=C:\\old.exe",
        L"TONFEL_UPDATE_MARKER=x=y",
        L"TONFEL_UPDATES=kept",
        L"",
    };
    bool terminated = false;
    const std::vector<std::wstring> entries = BlockEntries(ApplyScriptEnvironment(parent, inputs), terminated);
    EXPECT_TRUE(terminated);
    const std::vector<std::wstring> expected = {
        L"=C:=C:\\Work",
        L"APPDATA=C:\\Users\\u\\AppData\\Roaming",
        L"ComSpec=C:\\Windows\\system32\\cmd.exe",
        L"Path=C:\\Data;C:\\Windows",
        L"TONFEL_UPDATES=kept",
        L"TONFEL_UPDATE_FAILED=" + inputs.failureMark,
        L"TONFEL_UPDATE_PACKAGE=" + inputs.package,
        L"TONFEL_UPDATE_PID=4242",
        L"TONFEL_UPDATE_SCRATCH=" + inputs.scratchFolder,
        L"TONFEL_UPDATE_SYSTEM=C:\\Windows\\system32",
        L"TONFEL_UPDATE_TARGET=" + inputs.executable,
    };
    EXPECT_EQ(entries, expected);
    // Without a parent environment, a mark or a scratch folder: the four
    // inputs and ComSpec.
    EXPECT_EQ(
        BlockEntries(ApplyScriptEnvironment({}, ApplyScriptInputs{1, L"p", L"t", L"S", L"", L""}), terminated).size(),
        5u);
    EXPECT_TRUE(terminated);
}

// cmd.exe runs in the folder only when it is on a drive.
TEST(UpdateScript, ScriptFolderOfAnApplicationDataFolder) {
    const struct {
        const wchar_t* folder;
        const wchar_t* usable;  // empty: a fresh local folder
    } cases[] = {
        {L"C:\\Users\\u\\AppData\\Roaming\\orvek\\Tonfel", L"C:\\Users\\u\\AppData\\Roaming\\orvek\\Tonfel"},
        {L"z:/data/app", L"z:/data/app"},
        {L"\\\\?\\C:\\Users\\u\\AppData", L"C:\\Users\\u\\AppData"},
        {L"\\\\server\\profiles$\\u\\AppData\\Roaming", L""},
        {L"\\\\?\\UNC\\server\\profiles\\u", L""},
        {L"\\\\.\\C:\\Users", L""},
        {L"\\\\?\\Volume{0b1c2d3e-0000-0000-0000-100000000000}\\Users", L""},
        {L"C:", L""},
        {L"Users\\u", L""},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(CmdUsableFolder(c.folder), c.usable) << std::wstring(c.folder).size();
}

}  // namespace
