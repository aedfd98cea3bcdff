// config.ini, the application-data folder and the Run value, through the real
// profile and registry calls. Serial: it puts files beside the test programs.
#include "core/settings_file.h"

#include <gtest/gtest.h>

#include "core/app_identity.h"
#include "core/app_settings.h"
#include "core/app_strings.h"
#include "core/catalogue.h"
#include "support/win_test_support.h"

namespace {

using testing_support::FileExists;
using testing_support::ScratchDir;

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        LoadAppStrings(GetModuleHandleW(nullptr));
        SetEnvironmentVariableW(L"APPDATA", appData.path().c_str());
        GetSettings() = AppSettings();
        GetSettings().ResetToDefaults();
    }
    void TearDown() override { SetEnvironmentVariableW(L"APPDATA", appData.path().c_str()); }

    std::wstring AppDir() const { return appData.path() + L"\\orvek\\Tonfel频谱"; }
    std::wstring ConfigFile() const { return AppDir() + L"\\config.ini"; }

    void Write(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
        GetAppDataDir();
        WritePrivateProfileStringW(section, key, value, ConfigFile().c_str());
    }
    std::wstring Read(const wchar_t* section, const wchar_t* key) {
        wchar_t buffer[1024];
        const DWORD n = GetPrivateProfileStringW(section, key, L"<absent>", buffer, 1024, ConfigFile().c_str());
        return std::wstring(buffer, n);
    }

    ScratchDir appData{L"appdata"};
};

TEST_F(SettingsFile, PathsUnderAppData) {
    EXPECT_EQ(GetAppDataDir(), AppDir());
    EXPECT_TRUE(FileExists(AppDir()));
    EXPECT_EQ(GetConfigPath(), ConfigFile());
    const std::wstring exeDir = GetExeDir();
    EXPECT_EQ(GetModulePath().substr(0, exeDir.size()), exeDir);
}

TEST_F(SettingsFile, FirstRunThenRoundTrip) {
    LoadSettings();
    AppSettings& s = GetSettings();
    EXPECT_EQ(s.windowWidth, 750);
    EXPECT_EQ(s.spectrumPalette, 10);
    EXPECT_EQ(s.sensitivity, 70);

    s.styleId = 16;
    s.opacity = 33;
    s.windowX = -1920;
    s.windowY = 40;
    s.spectrumPalette = -1;
    s.spectrumGradient = {{0.0f, 0x0000FF}, {0.3199999f, 0x00FF00}, {1.0f, 0xFF0000}};
    s.lockedSpectrumWindow = true;
    s.sourceId = L"{0.0.1.00000000}.{6a4b1f0e-1111-2222-3333-444455556666}";
    SaveSettings(nullptr);
    EXPECT_EQ(Read(L"Appearance", L"SpectrumGradientPosition2"), L"320");
    EXPECT_EQ(Read(L"Window", L"X"), L"-1920");

    GetSettings() = AppSettings();
    LoadSettings();
    EXPECT_EQ(s.styleId, 16);
    EXPECT_EQ(s.opacity, 33);
    EXPECT_EQ(s.windowX, -1920);
    EXPECT_EQ(s.windowY, 40);
    EXPECT_EQ(s.spectrumPalette, -1);
    ASSERT_EQ(s.spectrumGradient.size(), 3u);
    EXPECT_FLOAT_EQ(s.spectrumGradient[1].position, 0.32f);
    EXPECT_EQ(s.spectrumGradient[2].color, 0xFF0000u);
    EXPECT_TRUE(s.lockedSpectrumWindow);
    EXPECT_EQ(s.sourceId, L"{0.0.1.00000000}.{6a4b1f0e-1111-2222-3333-444455556666}");
}

TEST_F(SettingsFile, StoredValuesAreClamped) {
    struct Case { const wchar_t* section; const wchar_t* key; const wchar_t* value; int AppSettings::*field; int want; };
    const Case cases[] = {
        {L"Spectrum", L"StyleId", L"43", &AppSettings::styleId, 43},
        {L"Spectrum", L"StyleId", L"60", &AppSettings::styleId, 49},
        {L"Spectrum", L"StyleId", L"-5", &AppSettings::styleId, 0},
        {L"Window", L"Width", L"5000", &AppSettings::windowWidth, 4096},
        {L"Window", L"Height", L"3000", &AppSettings::windowHeight, 2160},
        {L"Window", L"Width", L"200", &AppSettings::windowWidth, 360},
        {L"Window", L"Height", L"100", &AppSettings::windowHeight, 180},
    };
    for (const Case& c : cases) {
        Write(c.section, c.key, c.value);
        LoadSettings();
        EXPECT_EQ(GetSettings().*c.field, c.want) << c.value;
    }
}

TEST_F(SettingsFile, GradientEdgeCases) {
    Write(L"Appearance", L"SpectrumPalette", L"-1");
    Write(L"Appearance", L"SpectrumGradientCount", L"0");
    LoadSettings();
    EXPECT_EQ(GetSettings().spectrumPalette, -1);
    EXPECT_TRUE(GetSettings().spectrumGradient.empty());

    Write(L"Appearance", L"SpectrumGradientCount", L"3");
    Write(L"Appearance", L"SpectrumGradientPosition1", L"900");
    Write(L"Appearance", L"SpectrumGradientColor1", L"1");
    Write(L"Appearance", L"SpectrumGradientPosition2", L"1500");
    Write(L"Appearance", L"SpectrumGradientColor2", L"2");
    Write(L"Appearance", L"SpectrumGradientPosition3", L"500");
    Write(L"Appearance", L"SpectrumGradientColor3", L"3");
    LoadSettings();
    const GradientStops& g = GetSettings().spectrumGradient;
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0].color, 3u);
    EXPECT_EQ(g[0].position, 0.0f);
    EXPECT_EQ(g[1].color, 1u);
    EXPECT_FLOAT_EQ(g[1].position, 0.9f);
    EXPECT_EQ(g[2].color, 2u);  // 1500 read as 1000
    EXPECT_EQ(g[2].position, 1.0f);

    Write(L"Appearance", L"SpectrumPalette", L"3");
    LoadSettings();
    EXPECT_TRUE(GradientEquals(GetSettings().spectrumGradient, GetBuiltinPalettes()[3].stops));
}

TEST_F(SettingsFile, FewerStopsLeaveOldKeys) {
    AppSettings& s = GetSettings();
    s.spectrumPalette = -1;
    s.spectrumGradient = GetBuiltinPalettes()[0].stops;  // 7 stops
    SaveSettings(nullptr);
    s.spectrumGradient = {{0.0f, 1}, {0.5f, 2}, {1.0f, 3}};
    SaveSettings(nullptr);
    EXPECT_EQ(Read(L"Appearance", L"SpectrumGradientCount"), L"3");
    EXPECT_NE(Read(L"Appearance", L"SpectrumGradientColor7"), L"<absent>");
    EXPECT_NE(Read(L"Appearance", L"SpectrumGradientPosition4"), L"<absent>");
    LoadSettings();
    EXPECT_EQ(GetSettings().spectrumGradient.size(), 3u);
}

TEST_F(SettingsFile, GarbageFileLoadsClamped) {
    GetAppDataDir();
    const std::wstring path = ConfigFile();
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    std::string text =
        "[Spectrum]\r\nStyleId=9999999999999\r\nBarBlockWidth=-99999999999\r\nSensitivity=abc\r\n"
        "[Window]\r\nX=12x\r\nWidth=\r\n[Appearance]\r\nSpectrumPalette=-1\r\nSpectrumGradientCount=2147483647\r\n"
        "SpectrumGradientPosition1=-5\r\nSpectrumGradientColor1=4294967295\r\n[Audio]\r\nSourceId=";
    text += std::string(10000, 'x');
    text += "\r\n\x01\xff\xfe garbage line\r\n[Behavior\r\nAlwaysOnTop=1\r\n";
    DWORD written = 0;
    WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(f);

    LoadSettings();
    const AppSettings& s = GetSettings();
    EXPECT_EQ(s.styleId, 49);
    EXPECT_EQ(s.barBlockWidth, 4);
    EXPECT_EQ(s.sensitivity, 3);  // no number: 0, then the clamp
    EXPECT_EQ(s.windowX, 12);
    EXPECT_EQ(s.windowWidth, 360);
    EXPECT_EQ(s.spectrumGradient.size(), 10u);
    EXPECT_LE(s.sourceId.size(), 511u);
}

TEST_F(SettingsFile, UnwritableFolderKeepsMemory) {
    // APPDATA names a file: no folder can be made under it, every write fails.
    const std::wstring blocker = appData.path() + L"\\blocker";
    HANDLE f = CreateFileW(blocker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(f);
    SetEnvironmentVariableW(L"APPDATA", blocker.c_str());
    GetSettings().styleId = 21;
    GetSettings().sourceId = L"keep me";
    SaveSettings(nullptr);
    EXPECT_EQ(GetSettings().styleId, 21);
    EXPECT_EQ(GetSettings().sourceId, L"keep me");
    LoadSettings();  // nothing to read: defaults, no crash
    EXPECT_EQ(GetSettings().styleId, 0);
}

TEST_F(SettingsFile, MovesTheMakerFolderFileIn) {
    const std::wstring makerDir = appData.path() + L"\\orvek";
    CreateDirectoryW(makerDir.c_str(), nullptr);
    WritePrivateProfileStringW(L"Spectrum", L"StyleId", L"7", (makerDir + L"\\config.ini").c_str());
    const std::wstring besideExe = GetExeDir() + L"\\config.ini";
    WritePrivateProfileStringW(L"Spectrum", L"StyleId", L"8", besideExe.c_str());

    LoadSettings();
    EXPECT_EQ(GetSettings().styleId, 7);
    EXPECT_FALSE(FileExists(makerDir + L"\\config.ini"));
    EXPECT_TRUE(FileExists(ConfigFile()));
    EXPECT_TRUE(FileExists(besideExe));  // the other one stays

    // With no maker-folder file, the one beside the executable is taken.
    DeleteFileW(ConfigFile().c_str());
    LoadSettings();
    EXPECT_EQ(GetSettings().styleId, 8);
    EXPECT_FALSE(FileExists(besideExe));
    DeleteFileW(besideExe.c_str());
}

TEST_F(SettingsFile, WithoutAppDataUsesTheExeFolder) {
    SetEnvironmentVariableW(L"APPDATA", nullptr);
    const std::wstring expected = GetExeDir() + L"\\orvek\\Tonfel频谱";
    EXPECT_EQ(GetAppDataDir(), expected);
    EXPECT_EQ(GetConfigPath(), expected + L"\\config.ini");
    SaveSettings(nullptr);
    EXPECT_TRUE(FileExists(expected + L"\\config.ini"));
    testing_support::DeleteTree(GetExeDir() + L"\\orvek");

    // An APPDATA of 260 characters or more counts as missing too.
    SetEnvironmentVariableW(L"APPDATA", (L"C:\\" + std::wstring(300, L'a')).c_str());
    EXPECT_EQ(GetAppDataDir(), expected);
    testing_support::DeleteTree(GetExeDir() + L"\\orvek");
}

TEST_F(SettingsFile, SavesTheRestoredRectangle) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TonfelSettingsTestWindow";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"t", WS_OVERLAPPEDWINDOW, 100, 120, 500, 300, nullptr,
                                  nullptr, wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    for (int command : {SW_MINIMIZE, SW_MAXIMIZE}) {
        ShowWindow(window, command);
        SaveSettings(window);
        const AppSettings& s = GetSettings();
        EXPECT_EQ(s.windowX, 100) << command;
        EXPECT_EQ(s.windowY, 120) << command;
        EXPECT_EQ(s.windowWidth, 500) << command;
        EXPECT_EQ(s.windowHeight, 300) << command;
        ShowWindow(window, SW_RESTORE);
    }
    SetWindowPos(window, nullptr, 30, 40, 640, 360, SWP_NOZORDER);
    SaveSettings(window);
    EXPECT_EQ(GetSettings().windowX, 30);
    EXPECT_EQ(GetSettings().windowWidth, 640);
    EXPECT_EQ(Read(L"Window", L"Height"), L"360");
    DestroyWindow(window);
}

TEST(StartWithWindows, SetsAndRemovesTheRunValue) {
    const wchar_t* runKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    SetStartWithWindows(true);
    wchar_t value[4096];
    DWORD size = sizeof value;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, runKey, L"TonfelSpectrum", RRF_RT_REG_SZ, nullptr, value, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(value), L"\"" + GetModulePath() + L"\"");
    SetStartWithWindows(false);
    size = sizeof value;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, runKey, L"TonfelSpectrum", RRF_RT_REG_SZ, nullptr, value, &size),
              ERROR_FILE_NOT_FOUND);
    SetStartWithWindows(false);  // a missing value is no error
}

// A copy of this program in a folder whose path is longer than MAX_PATH
// checks that it sees its whole path.
TEST(ModulePath, LongerThanMaxPath) {
    wchar_t expected[4096];
    if (GetEnvironmentVariableW(L"TONFEL_EXPECT_MODULE_PATH", expected, 4096)) {
        EXPECT_EQ(GetModulePath(), std::wstring(expected));
        return;
    }
    ScratchDir base(L"longpath");
    std::wstring dir = L"\\\\?\\" + base.path();
    for (int i = 0; i < 6; ++i) {
        dir += L"\\" + std::wstring(50, static_cast<wchar_t>(L'a' + i));
        ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
    }
    const std::wstring copy = dir + L"\\copy.exe";
    ASSERT_TRUE(CopyFileW(GetModulePath().c_str(), copy.c_str(), FALSE));
    const std::wstring plain = copy.substr(4);
    ASSERT_GT(plain.size(), 260u);
    SetEnvironmentVariableW(L"TONFEL_EXPECT_MODULE_PATH", plain.c_str());
    PROCESS_INFORMATION pi = testing_support::StartProcess(plain, L"--gtest_filter=ModulePath.*");
    if (!pi.hProcess) pi = testing_support::StartProcess(copy, L"--gtest_filter=ModulePath.*");
    SetEnvironmentVariableW(L"TONFEL_EXPECT_MODULE_PATH", nullptr);
    if (!pi.hProcess) GTEST_SKIP() << "this system cannot start a program from a long path";
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    testing_support::CloseProcess(pi);
    EXPECT_EQ(code, 0u);
    DeleteFileW(copy.c_str());
    std::wstring d = dir;
    for (int i = 0; i < 6; ++i) {
        RemoveDirectoryW(d.c_str());
        d = d.substr(0, d.find_last_of(L'\\'));
    }
}

}  // namespace
