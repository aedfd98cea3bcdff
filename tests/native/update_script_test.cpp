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
    // Giving up keeps the package unless the executable is still there.
    EXPECT_NE(text.find(":giveup\r\ndel /f /q \"%fresh%\" >nul 2>nul\r\nif exist \"%target%\" del /f /q \"%source%\""),
              std::string::npos);
    // The script deletes itself last.
    const std::string last = "del /f /q \"%~f0\"\r\n";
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
    const std::wstring package = L"C:\\Data %PATH% ^!&\\update-package.exe";
    const std::wstring target = L"D:\\Prog (x86)\\%OS%!x!^&\\TonfelSpectrum.exe";
    const std::vector<std::wstring> parent = {
        L"=C:=C:\\Work",
        L"APPDATA=C:\\Users\\u\\AppData\\Roaming",
        L"comspec=C:\\evil\\cmd.exe",
        L"Path=C:\\Data;C:\\Windows",
        L"tonfel_update_target=C:\\old.exe",
        L"TONFEL_UPDATE_MARKER=x=y",
        L"",
    };
    bool terminated = false;
    const std::vector<std::wstring> entries =
        BlockEntries(ApplyScriptEnvironment(parent, 4242, package, target, L"C:\\Windows\\system32"), terminated);
    EXPECT_TRUE(terminated);
    const std::vector<std::wstring> expected = {
        L"=C:=C:\\Work",
        L"APPDATA=C:\\Users\\u\\AppData\\Roaming",
        L"ComSpec=C:\\Windows\\system32\\cmd.exe",
        L"Path=C:\\Data;C:\\Windows",
        L"TONFEL_UPDATE_MARKER=x=y",
        L"TONFEL_UPDATE_PACKAGE=" + package,
        L"TONFEL_UPDATE_PID=4242",
        L"TONFEL_UPDATE_SYSTEM=C:\\Windows\\system32",
        L"TONFEL_UPDATE_TARGET=" + target,
    };
    EXPECT_EQ(entries, expected);
    // Without a parent environment only the script's own variables.
    EXPECT_EQ(BlockEntries(ApplyScriptEnvironment({}, 1, L"p", L"t", L"S"), terminated).size(), 5u);
    EXPECT_TRUE(terminated);
}

}  // namespace
