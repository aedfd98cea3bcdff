// The real program with an APPDATA so long that config.ini lies past
// MAX_PATH: it reads the user's values, and a style step made right before
// the exit reaches that file with every line of the user's.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/catalogue.h"
#include "support/file_bytes.h"
#include "support/program_under_test.h"

namespace {

using namespace testing_support;

TEST(SettingsFileInProgram, ALongAppDataKeepsTheUsersValues) {
    ASSERT_FALSE(ProgramPath().empty()) << "TONFEL_EXE is not set";
    ASSERT_EQ(FindMainWindow(), nullptr) << "an instance is already running";
    ScratchDir appData(L"e2e-long-appdata");
    std::wstring base = appData.path();
    while (base.size() < 250) {
        base += L"\\" + std::wstring(std::min<size_t>(40, 250 - base.size() - 1), L'l');
        CreateDirectoryW((L"\\\\?\\" + base).c_str(), nullptr);
    }
    const std::wstring dir = base + L"\\orvek\\Tonfel频谱";
    CreateDirectoryW((L"\\\\?\\" + base + L"\\orvek").c_str(), nullptr);
    CreateDirectoryW((L"\\\\?\\" + dir).c_str(), nullptr);
    const std::wstring ini = L"\\\\?\\" + dir + L"\\config.ini";
    const std::string mine = "; mine\r\n[Spectrum]\r\n";
    WriteFileBytes(ini, mine + "StyleId=8\r\n[Window]\r\nX=100\r\nY=120\r\nWidth=640\r\nHeight=200\r\n");
    SetEnvironmentVariableW(L"APPDATA", base.c_str());

    ProgramUnderTest program;
    HWND window = program.Start(false);
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_KEYDOWN, VK_RIGHT, 0);
    DWORD code = 1;
    ASSERT_TRUE(program.RequestExit(code));
    EXPECT_EQ(code, 0u);

    const std::string saved = ReadFileBytes(ini);
    EXPECT_EQ(saved.find(mine + "StyleId=" + std::to_string(StyleAtOrderIndex(StyleOrderIndex(8) + 1)) + "\r\n"), 0u)
        << saved;
    // The window opened where the file said, and stayed there.
    EXPECT_NE(saved.find("[Window]\r\nX=100\r\nY=120\r\nWidth=640\r\nHeight=200\r\n"), std::string::npos) << saved;
    DeleteTree(L"\\\\?\\" + appData.path() + L"\\" + std::wstring(40, L'l'));
}

}  // namespace
