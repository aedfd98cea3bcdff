// config.ini, the application-data folder and the Run value, through the real
// profile and registry calls. Serial: it puts files beside the test programs.
#include "core/settings_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/app_identity.h"
#include "core/app_settings.h"
#include "core/app_strings.h"
#include "core/catalogue.h"
#include "core/settings_ini.h"
#include "core/settings_paths.h"
#include "support/file_bytes.h"
#include "support/win_test_support.h"

namespace {

using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::ScratchDir;
using testing_support::WriteFileBytes;

// Temporary files of saves in the folder (left by saves that never finished).
int SaveTempFilesIn(const std::wstring& dir) {
    // Entries are matched by name alone, so a folder with such a name counts as well. A directory
    // that cannot be listed gives 0, the same answer as one without leftovers.
    int count = 0;
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do count += IsSaveTempName(found.cFileName, L"config.ini") ? 1 : 0;
    while (FindNextFileW(find, &found));
    FindClose(find);
    return count;
}

// Two records that differ in every key the program writes.
AppSettings KillTestRecord(bool second) {
    // The values lie inside the limits that a load applies (style 0 to 49, width 360 to 4096,
    // height 180 to 2160), and the gradients start at 0 and end at 1. A value that a load would
    // change could never compare equal after a round trip.
    AppSettings s;
    s.ResetToDefaults();
    s.styleId = second ? 6 : 5;
    s.barBlockVerticalGap = second ? 20 : 1;
    s.barBlockHorizontalGap = second ? 30 : 2;
    s.barBlockHeight = second ? 70 : 3;
    s.barBlockWidth = second ? 170 : 5;
    s.sensitivity = second ? 190 : 11;
    s.smoothing = second ? 90 : 12;
    s.volumeColor = second;
    s.windowX = second ? 201 : 101;
    s.windowY = second ? 202 : 102;
    s.windowWidth = second ? 1601 : 801;
    s.windowHeight = second ? 901 : 401;
    s.opacity = second ? 80 : 13;
    // Both records need the custom palette: with a built-in index a load takes the stops of that
    // palette, and the stored gradient would not be compared at all.
    s.spectrumPalette = -1;
    s.spectrumColorMode = second ? 2 : 0;
    // Five stops against three: going from the second record to the first leaves the keys of stops
    // 4 and 5 in the file, and the count keeps them from being read.
    s.spectrumGradient =
        second ? GradientStops{{0.0f, 0x0A0A0A}, {0.2f, 0x0B0B0B}, {0.4f, 0x0C0C0C}, {0.6f, 0x0D0D0D}, {1.0f, 0x0E0E0E}}
               : GradientStops{{0.0f, 0x010101}, {0.5f, 0x020202}, {1.0f, 0x030303}};
    s.alwaysOnTop = !second;
    s.lockedSpectrumWindow = !second;
    s.startWithWindows = !second;
    s.sourceId = second ? L"{0.0.1.00000000}.{b}" : L"{0.0.1.00000000}.{a}";
    return s;
}

// Turns a record into "section/key=value" lines, the text a save would write. Comparing these
// forms covers each written key in one step and compares gradient positions at their stored
// precision instead of as raw floats.
std::vector<std::wstring> WrittenForm(const AppSettings& s) {
    std::vector<std::wstring> out;
    for (const IniEntry& e : SettingsIniEntries(s))
        out.push_back(std::wstring(e.section) + L"/" + e.key + L"=" + e.value);
    return out;
}

// Points APPDATA at a scratch folder and resets the one settings record of the process, so that
// neither files nor values of an earlier test show through. The tests change the record through
// GetSettings(), call the real load and save, and look at the file through Read or as raw bytes.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        LoadAppStrings(GetModuleHandleW(nullptr));
        SetEnvironmentVariableW(L"APPDATA", appData.path().c_str());
        GetSettings() = AppSettings();
        GetSettings().ResetToDefaults();
    }
    // Some tests point APPDATA at a file, at a very long path or remove it. The variable belongs
    // to the whole process, so it is put back for whatever runs next.
    void TearDown() override { SetEnvironmentVariableW(L"APPDATA", appData.path().c_str()); }

    // Spelled out here instead of asking GetAppDataDir, so that the tests have an independent
    // value to compare with. It follows the scratch folder, not the variable: a test that moves
    // APPDATA must build its own path.
    std::wstring AppDir() const { return appData.path() + L"\\orvek\\Tonfel频谱"; }
    std::wstring ConfigFile() const { return AppDir() + L"\\config.ini"; }

    void Write(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
        // Called for its side effect: it creates the folder. WritePrivateProfileStringW makes a
        // missing file but no missing folder.
        GetAppDataDir();
        WritePrivateProfileStringW(section, key, value, ConfigFile().c_str());
    }
    std::wstring Read(const wchar_t* section, const wchar_t* key) {
        wchar_t buffer[1024];
        // The default text tells a missing key from one with an empty value. The returned length
        // leaves out the terminating null, and values longer than 1023 characters would be cut.
        const DWORD n = GetPrivateProfileStringW(section, key, L"<absent>", buffer, 1024, ConfigFile().c_str());
        return std::wstring(buffer, n);
    }

    ScratchDir appData{L"appdata"};
};

TEST_F(SettingsFile, PathsUnderAppData) {
    EXPECT_EQ(GetAppDataDir(), AppDir());
    // The folder has to exist after the call above, since nothing else in this test creates it.
    EXPECT_TRUE(FileExists(AppDir()));
    EXPECT_EQ(GetConfigPath(), ConfigFile());
    const std::wstring exeDir = GetExeDir();
    EXPECT_EQ(GetModulePath().substr(0, exeDir.size()), exeDir);
}

TEST_F(SettingsFile, FirstRunThenRoundTrip) {
    // There is no config.ini yet in the scratch folder, so the values below are the defaults.
    LoadSettings();
    AppSettings& s = GetSettings();
    EXPECT_EQ(s.windowWidth, 750);
    EXPECT_EQ(s.spectrumPalette, 10);
    EXPECT_EQ(s.sensitivity, 70);

    s.styleId = 16;
    s.opacity = 33;
    // A monitor to the left of the primary one has negative coordinates, so the position must pass
    // through unclamped.
    s.windowX = -1920;
    s.windowY = 40;
    s.spectrumPalette = -1;
    // 0.3199999 is stored in thousandths: 319.9999 must be rounded to 320, where cutting off the
    // fraction would give 319. It then loads as 0.32.
    s.spectrumGradient = {{0.0f, 0x0000FF}, {0.3199999f, 0x00FF00}, {1.0f, 0xFF0000}};
    s.lockedSpectrumWindow = true;
    s.sourceId = L"{0.0.1.00000000}.{6a4b1f0e-1111-2222-3333-444455556666}";
    // Without a window the position and size are taken from the record as it stands.
    SaveSettings(nullptr);
    EXPECT_EQ(Read(L"Appearance", L"SpectrumGradientPosition2"), L"320");
    EXPECT_EQ(Read(L"Window", L"X"), L"-1920");

    // Wipes the values in memory, so that what is checked next can only come from the file. The
    // reference s stays valid because the record is assigned to, not replaced by another object.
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

// Each case writes one key and loads again; keys of earlier cases stay in the file. The table has
// a style inside the range and values beyond both ends: 60 becomes 49, -5 becomes 0, a width of
// 5000 becomes 4096 and one of 200 becomes 360.
TEST_F(SettingsFile, StoredValuesAreClamped) {
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;
        // A pointer to member lets one loop check different fields of the record.
        int AppSettings::*field;
        int want;
    };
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
    // A custom palette with no stops is a valid state: it loads as an empty gradient and is not
    // replaced by a built-in one.
    Write(L"Appearance", L"SpectrumGradientCount", L"0");
    LoadSettings();
    EXPECT_EQ(GetSettings().spectrumPalette, -1);
    EXPECT_TRUE(GetSettings().spectrumGradient.empty());

    // The stops are stored out of order at 900, 1500 and 500. Loaded, they are sorted to 500, 900
    // and 1000 (1500 is cut to the limit), which gives the colours 3, 1, 2.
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
    // The first stop is moved to the start of the gradient: stored as 500, it loads as 0 and not
    // as 0.5.
    EXPECT_EQ(g[0].position, 0.0f);
    EXPECT_EQ(g[1].color, 1u);
    EXPECT_FLOAT_EQ(g[1].position, 0.9f);
    EXPECT_EQ(g[2].color, 2u);  // 1500 read as 1000
    EXPECT_EQ(g[2].position, 1.0f);

    // The custom stops are still in the file, but a built-in index takes precedence over them.
    Write(L"Appearance", L"SpectrumPalette", L"3");
    LoadSettings();
    EXPECT_TRUE(GradientEquals(GetSettings().spectrumGradient, GetBuiltinPalettes()[3].stops));
}

// A save writes the keys of the current stops and deletes none. After seven stops and then three,
// the keys of stops 4 to 7 remain, and the stored count alone decides how many are read.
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
    // Written as raw bytes, because the profile functions could not produce broken lines like
    // these.
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    std::string text =
        "[Spectrum]\r\nStyleId=9999999999999\r\nBarBlockWidth=-99999999999\r\nSensitivity=abc\r\n"
        "[Window]\r\nX=12x\r\nWidth=\r\n[Appearance]\r\nSpectrumPalette=-1\r\nSpectrumGradientCount=2147483647\r\n"
        "SpectrumGradientPosition1=-5\r\nSpectrumGradientColor1=4294967295\r\n[Audio]\r\nSourceId=";
    // Far longer than any source id the loader keeps; the check below allows at most 511
    // characters.
    text += std::string(10000, 'x');
    text += "\r\n\x01\xff\xfe garbage line\r\n[Behavior\r\nAlwaysOnTop=1\r\n";
    DWORD written = 0;
    WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(f);

    LoadSettings();
    const AppSettings& s = GetSettings();
    // Numbers beyond the int range end at the limit on their own side: the huge style at 49, the
    // hugely negative block width at 4.
    EXPECT_EQ(s.styleId, 49);
    EXPECT_EQ(s.barBlockWidth, 4);
    EXPECT_EQ(s.sensitivity, 3);  // no number: 0, then the clamp
    // Digits are read up to the first other character, so "12x" gives 12. The empty width counts
    // as 0 and is then raised to 360.
    EXPECT_EQ(s.windowX, 12);
    EXPECT_EQ(s.windowWidth, 360);
    // The count asks for over two thousand million stops and is cut to 10, although the file has
    // keys for just one.
    EXPECT_EQ(s.spectrumGradient.size(), 10u);
    EXPECT_LE(s.sourceId.size(), 511u);
}

TEST_F(SettingsFile, UnwritableFolderKeepsMemory) {
    // APPDATA names a file: no folder can be made under it, every write fails.
    const std::wstring blocker = appData.path() + L"\\blocker";
    HANDLE f = CreateFileW(blocker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(f);
    SetEnvironmentVariableW(L"APPDATA", blocker.c_str());
    // These values exist in memory only. The failing save must leave them alone, while the load
    // afterwards starts from the defaults and so turns style 21 into 0.
    GetSettings().styleId = 21;
    GetSettings().sourceId = L"keep me";
    SaveSettings(nullptr);
    EXPECT_EQ(GetSettings().styleId, 21);
    EXPECT_EQ(GetSettings().sourceId, L"keep me");
    LoadSettings();  // nothing to read: defaults, no crash
    EXPECT_EQ(GetSettings().styleId, 0);
}

// Pins the order in which older places are searched when config.ini is missing: first the maker
// folder, then the folder of the executable. The file found is moved, not copied, and one load
// takes one file only, so style 7 wins and the file with style 8 stays where it is.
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
    // Removes the file if the move did not happen. Left beside the executable, it would be picked
    // up by a later test that loads without a config.ini.
    DeleteFileW(besideExe.c_str());
}

TEST_F(SettingsFile, WithoutAppDataUsesTheExeFolder) {
    // A null value deletes the variable, which is different from setting it to an empty text.
    SetEnvironmentVariableW(L"APPDATA", nullptr);
    const std::wstring expected = GetExeDir() + L"\\orvek\\Tonfel频谱";
    EXPECT_EQ(GetAppDataDir(), expected);
    EXPECT_EQ(GetConfigPath(), expected + L"\\config.ini");
    SaveSettings(nullptr);
    EXPECT_TRUE(FileExists(expected + L"\\config.ini"));
    // This test writes beside the test program and not in the scratch folder, so it has to remove
    // its own tree.
    testing_support::DeleteTree(GetExeDir() + L"\\orvek");
}

// A minimised or maximised window must be saved with the rectangle it returns to, not with the one
// it has at that moment. 500 x 300 lies above the minimum size, so no clamp can hide a wrong
// rectangle.
TEST_F(SettingsFile, SavesTheRestoredRectangle) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TonfelSettingsTestWindow";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"t", WS_OVERLAPPEDWINDOW, 100, 120, 500, 300, nullptr, nullptr,
                                  wc.hInstance, nullptr);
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
        // Back to normal before the next round, so that maximising starts from the same rectangle
        // as minimising did.
        ShowWindow(window, SW_RESTORE);
    }
    // An ordinary move of a normal window must reach both the record and the file.
    SetWindowPos(window, nullptr, 30, 40, 640, 360, SWP_NOZORDER);
    SaveSettings(window);
    EXPECT_EQ(GetSettings().windowX, 30);
    EXPECT_EQ(GetSettings().windowWidth, 640);
    EXPECT_EQ(Read(L"Window", L"Height"), L"360");
    DestroyWindow(window);
}

// A UTF-16 file stays UTF-16, so that text beyond the ANSI code page
// survives; a file the program makes is ANSI text, as the profile functions
// make it. Lines the program does not write stay in either.
TEST_F(SettingsFile, KeepsTheFileEncodingAndTheLinesItDoesNotWrite) {
    GetAppDataDir();
    const std::wstring text = L"; 用户的注释\r\n[Audio]\r\nSourceId=旧的\r\nNote=名字\r\n[Mine]\r\nKey=值\r\n";
    std::string utf16("\xFF\xFE");
    // wchar_t is a two-byte little-endian unit on Windows, so its bytes in memory are already the
    // UTF-16LE file content that belongs after the byte order mark FF FE.
    utf16.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    testing_support::WriteFileBytes(ConfigFile(), utf16);
    GetSettings().sourceId = L"{0.0.1.00000000}.麦克风";
    GetSettings().styleId = 21;
    SaveSettings(nullptr);
    const std::string bytes = testing_support::ReadFileBytes(ConfigFile());
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    const std::wstring saved(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    // Found at position 0, so the file begins with exactly this text: the comment and the unknown
    // Note line are unchanged, and the new source id stands in the place of the old one.
    EXPECT_EQ(saved.find(L"; 用户的注释\r\n[Audio]\r\nSourceId={0.0.1.00000000}.麦克风\r\nNote=名字\r\n"), 0u);
    EXPECT_EQ(Read(L"Mine", L"Key"), L"值");
    GetSettings() = AppSettings();
    LoadSettings();
    EXPECT_EQ(GetSettings().sourceId, L"{0.0.1.00000000}.麦克风");
    EXPECT_EQ(GetSettings().styleId, 21);

    testing_support::WriteFileBytes(ConfigFile(), "[Mine]\r\nKey=1\r\n");
    SaveSettings(nullptr);
    const std::string ansi = testing_support::ReadFileBytes(ConfigFile());
    // The user's two lines take 15 bytes, so the 18 compared here also show that the first added
    // section follows directly, and that no byte order mark was put in front.
    EXPECT_EQ(ansi.substr(0, 18), "[Mine]\r\nKey=1\r\n[Sp");
    EXPECT_EQ(Read(L"Spectrum", L"StyleId"), L"21");
    EXPECT_EQ(SaveTempFilesIn(AppDir()), 0);
}

// A file's lines in code units (UTF-16LE decoded, any other byte by byte),
// without those that hold a key the program writes: what a save must leave
// exactly as it was.
std::vector<std::wstring> ForeignLines(const std::string& bytes) {
    std::wstring text;
    if (bytes.compare(0, 2, "\xFF\xFE") == 0) {
        // Starts behind the byte order mark and takes two bytes at a time; an odd byte at the end
        // is left out. The casts to unsigned char matter: a byte from 0x80 up would otherwise be
        // sign-extended and spoil the unit.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1])
                                                                                    << 8);
    } else {
        for (const char c : bytes) text += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    std::vector<std::wstring> keys;
    // The key list comes from the second record with its five stops, so a caller must save that
    // same record. Keys of further stops would be taken for lines of the user.
    for (const IniEntry& e : SettingsIniEntries(KillTestRecord(true))) keys.push_back(e.key);
    std::vector<std::wstring> lines;
    for (size_t start = 0; start < text.size();) {
        // The last line may lack its CR LF: find then returns npos, which is cut to the text size,
        // and the next start lies past the end and stops the loop.
        const size_t end = std::min(text.find(L"\r\n", start), text.size());
        const std::wstring line = text.substr(start, end - start);
        start = end + 2;
        // The text before "=" is compared exactly, without trimming and without regard to the
        // section. A line with no "=" is compared whole, so section headers, comments and empty
        // lines count as foreign and are kept in the result.
        if (std::find(keys.begin(), keys.end(), line.substr(0, line.find(L'='))) == keys.end()) lines.push_back(line);
    }
    return lines;
}

// Puts the matching byte order mark in front and splits each unit by hand. "[" (0x005B) becomes 5B
// 00 in little-endian and 00 5B in big-endian; the brace-built strings keep the zero byte that a C
// string would end at.
std::string Utf16(const std::wstring& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const wchar_t c : text) {
        const char low = static_cast<char>(c & 0xFF), high = static_cast<char>(c >> 8);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// Adds nothing but a suite name of its own, by which a test filter can pick these tests for a run
// under another locale.
class SettingsFileBytes : public SettingsFile {};

// Text in UTF-8 (with and without its byte order mark), in code page 936 or
// 1252, in comments, unknown keys and values, is kept byte for byte whatever
// the system's code page; also run under a Chinese locale (code page 936).
TEST_F(SettingsFileBytes, EveryByteTheProgramDoesNotWriteStays) {
    wchar_t expected[16];
    // The variable is optional. When a run sets it, the active code page must match; otherwise the
    // test could pass without having met the code page it was started for.
    if (GetEnvironmentVariableW(L"TONFEL_EXPECT_ACP", expected, 16)) {
        ASSERT_EQ(GetACP(), std::wcstoul(expected, nullptr, 10)) << "the run is not under the locale it was meant for";
    }
    GetAppDataDir();
    // Together with [Spectrum] in each case, all the sections a save needs are already there. A
    // missing one would be added, and its header would then appear as an extra foreign line and
    // break the comparison.
    const std::string rest = "[Window]\r\n[Appearance]\r\n[Behavior]\r\n[Audio]\r\nSourceId=x\r\n";
    // Some cases have a StyleId line and others have none, so both replacing a value in place and
    // inserting a new key among foreign lines are covered.
    const std::string cases[] = {
        u8"; 用户的注释：UTF-8 文本\r\n[Spectrum]\r\n名字=值\r\nStyleId=3\r\nNote=备注 café\r\n" + rest +
            u8"[我的]\r\n键=中文值\r\n",
        u8"\xEF\xBB\xBF; 记事本保存的 UTF-8\r\n[Spectrum]\r\nStyleId=3\r\n说明=你好\r\n" + rest +
            u8"[其他]\r\nA=乙\r\n",
        "; \xD6\xD0\xCE\xC4\xD7\xA2\xCA\xCD\r\n[Spectrum]\r\n\xC3\xFB\xD7\xD6=\xD6\xB5\r\n" + rest +
            "[\xCE\xD2]\r\nK=\xD6\xD0\r\n",
        "; caf\xE9 \x80 na\xEFve\r\n[Spectrum]\r\nStyleId=3\r\n\xE9t\xE9=\xFC\r\n" + rest,
        Utf16(L"; 用户的注释\r\n[Spectrum]\r\n名字=值\r\n" + std::wstring(rest.begin(), rest.end()) +
                  L"[我的]\r\n键=值\r\n",
              false),
    };
    for (const std::string& bytes : cases) {
        WriteFileBytes(ConfigFile(), bytes);
        // Must be the record from which ForeignLines takes its keys.
        GetSettings() = KillTestRecord(true);
        ASSERT_TRUE(SaveSettings(nullptr));
        EXPECT_EQ(ForeignLines(ReadFileBytes(ConfigFile())), ForeignLines(bytes)) << bytes;
        GetSettings() = AppSettings();
        LoadSettings();
        EXPECT_EQ(WrittenForm(GetSettings()), WrittenForm(KillTestRecord(true))) << bytes;
    }
}

// Whatever form the file has, what a save wrote is what the next load reads:
// where the merge would put a key where the profile functions do not read
// it, the keys go through the profile functions instead.
TEST_F(SettingsFile, EveryFormReadsBackWhatWasSaved) {
    GetAppDataDir();
    const std::string lines = "[Spectrum]\r\nStyleId=8\r\nSensitivity=101\r\n[Audio]\r\nSourceId=user\r\n";
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The old values (style 8 or 9, sensitivity 101, source "user") differ from those of the saved
    // record (6, 190 and its own id). If a save puts a key where the reader does not look, the old
    // value or a default comes back and the comparison fails.
    const Case cases[] = {
        {"CR LF", "; mine\r\n" + lines},
        {"LF", "[Spectrum]\nStyleId=8\nSensitivity=101\n[Audio]\nSourceId=user\n"},
        {"no last line end", "[Audio]\r\nSourceId=user\r\n[Spectrum]\r\nStyleId=8\r\nSensitivity=101"},
        {"CR alone", "[Spectrum]\rStyleId=8\rSensitivity=101\r[Audio]\rSourceId=user\r"},
        {"UTF-8 byte order mark before the first section", "\xEF\xBB\xBF" + lines},
        {"UTF-16 big-endian",
         Utf16(L"[Spectrum]\r\nStyleId=8\r\nSensitivity=101\r\n[Audio]\r\nSourceId=user\r\n", true)},
        {"UTF-16 little-endian",
         Utf16(L"[Spectrum]\r\nStyleId=8\r\nSensitivity=101\r\n[Audio]\r\nSourceId=user\r\n", false)},
        {"a bare StyleId line", "[Spectrum]\r\nStyleId\r\nStyleId=8\r\nSensitivity=101\r\n"},
        {"[Spectrum]]", "[Spectrum]]\r\nStyleId=8\r\nSensitivity=101\r\n"},
        {"a vertical tab before a key", "[Spectrum]\r\n\vStyleId=8\r\n\vSensitivity=101\r\n"},
        {"letter case", "[SPECTRUM]\r\nstyleid=8\r\nSENSITIVITY=101\r\n[audio]\r\nsourceid=user\r\n"},
        {"repeated sections and keys",
         "[Spectrum]\r\nStyleId=8\r\nStyleId=9\r\n[Audio]\r\nSourceId=user\r\n[Spectrum]\r\nSensitivity=101\r\n"},
        {"comments", "; StyleId=1\r\n[Spectrum]\r\n;StyleId=2\r\nStyleId=8\r\n# Sensitivity=3\r\n"},
        {"blanks around =", "[Spectrum]\r\n  StyleId  =  8  \r\n\tSensitivity\t=\t101\r\n"},
    };
    for (const Case& c : cases) {
        WriteFileBytes(ConfigFile(), c.bytes);
        GetSettings() = KillTestRecord(true);
        EXPECT_TRUE(SaveSettings(nullptr)) << c.what;
        // Whichever way the keys were written, no temporary file may remain afterwards.
        EXPECT_EQ(SaveTempFilesIn(AppDir()), 0) << c.what;
        GetSettings() = AppSettings();
        LoadSettings();
        EXPECT_EQ(WrittenForm(GetSettings()), WrittenForm(KillTestRecord(true))) << c.what;
    }
}

// A file over the merge limit is never replaced by the program's keys
// alone: they go into it through the profile functions.
TEST_F(SettingsFile, AFileOverTheMergeLimitKeepsEveryLine) {
    GetAppDataDir();
    AppSettings before = KillTestRecord(true);
    // The file starts with style 8 and the save brings 6, so the final comparison fails if nothing
    // was written.
    before.styleId = 8;
    std::string bytes = MergeIniFile("; mine\r\n", SettingsIniEntries(before),
                                     [](const std::wstring& t) { return std::string(t.begin(), t.end()); });
    bytes += "[Big]\r\n";
    const std::string filler(1000, 'x');
    char key[32];
    // Each line takes 11 + 1000 + 2 = 1013 bytes, so 34000 of them make 34,442,000 bytes, just
    // above the 33,554,432 of 32 MiB asserted below. Fewer or shorter lines would bring the file
    // under the limit and test the ordinary merge instead.
    for (int i = 0; i < 34000; ++i) {
        wsprintfA(key, "Line%06d=", i);
        bytes += key + filler + "\r\n";
    }
    bytes += "[Tail]\r\nLast=1\r\n";
    ASSERT_GT(bytes.size(), 32u << 20);
    WriteFileBytes(ConfigFile(), bytes);

    GetSettings() = KillTestRecord(true);
    EXPECT_TRUE(SaveSettings(nullptr));
    const std::string after = ReadFileBytes(ConfigFile());
    // Looks for text from the start, both ends of the large section and the tail, so a file cut
    // short at either end would be noticed.
    for (const char* line : {"; mine\r\n", "[Big]\r\nLine000000=xxx", "\r\nLine033999=xxx", "[Tail]\r\nLast=1\r\n"})
        EXPECT_NE(after.find(line), std::string::npos) << line;
    GetSettings() = AppSettings();
    LoadSettings();
    EXPECT_EQ(WrittenForm(GetSettings()), WrittenForm(KillTestRecord(true)));
}

// A folder or a file that cannot be replaced, under the name earlier
// versions wrote to or a name the next save tries, stops no save; the next
// start removes what saves that never finished left.
TEST_F(SettingsFile, LeftoversOfEarlierSavesBlockNoSave) {
    GetAppDataDir();
    CreateDirectoryW((ConfigFile() + L".tmp").c_str(), nullptr);
    // A folder with something in it can be neither overwritten as a file nor removed by a plain
    // RemoveDirectoryW.
    WriteFileBytes(ConfigFile() + L".tmp\\inside", "x");
    // Occupies two temporary names of this very process, number 0 with a folder and number 1 with
    // a read-only file, so a save that tries them has to get past both.
    const std::wstring first = AppDir() + L"\\" + SaveTempName(L"config.ini", GetCurrentProcessId(), 0);
    const std::wstring second = AppDir() + L"\\" + SaveTempName(L"config.ini", GetCurrentProcessId(), 1);
    // Bears the number of another process. Windows process ids are in practice multiples of four,
    // so the odd 0x7FFF does not belong to a running one.
    const std::wstring killed = AppDir() + L"\\" + SaveTempName(L"config.ini", 0x7FFF, 0);
    CreateDirectoryW(first.c_str(), nullptr);
    WriteFileBytes(second, "old");
    SetFileAttributesW(second.c_str(), FILE_ATTRIBUTE_READONLY);
    WriteFileBytes(killed, "[Spectrum]\r\nStyleId=1\r\n");

    GetSettings().styleId = 33;
    EXPECT_TRUE(SaveSettings(nullptr));
    EXPECT_EQ(Read(L"Spectrum", L"StyleId"), L"33");
    // The load does the tidying; the checks for the removed names have to come after it.
    LoadSettings();
    EXPECT_EQ(GetSettings().styleId, 33);
    EXPECT_FALSE(FileExists(first));
    EXPECT_FALSE(FileExists(killed));
}

// APPDATA of 241 to 259 characters puts config.ini past MAX_PATH, and one of
// 260 or more is APPDATA too: the user's values are read, and a save keeps
// them with every other line.
TEST_F(SettingsFile, ALongAppDataKeepsTheUsersValues) {
    const std::wstring top = appData.path() + L"\\" + std::wstring(50, L'd');
    // The program adds 26 characters for its two folders and the file name. 200 gives 226, an
    // ordinary path; 241 gives 267, where only the file path is too long; from 260 on, APPDATA
    // itself is.
    for (const size_t length : {200u, 241u, 250u, 259u, 260u, 300u}) {
        std::wstring base = appData.path();
        while (base.size() < length) {
            // Names of 50 characters at most, none empty.
            const size_t left = length - base.size() - 1;
            // With 51 characters left, a name of 50 would leave room for a backslash but no name
            // behind it. Taking 40 instead leaves 10 for the next turn.
            base += L"\\" + std::wstring(left > 50 && left < 52 ? 40 : std::min<size_t>(50, left), L'd');
            CreateDirectoryW((L"\\\\?\\" + base).c_str(), nullptr);
        }
        // The lengths are chosen around the limits, so a base that is off by one would test the
        // wrong side.
        ASSERT_EQ(base.size(), length);
        const std::wstring dir = base + L"\\orvek\\Tonfel频谱";
        CreateDirectoryW((L"\\\\?\\" + base + L"\\orvek").c_str(), nullptr);
        CreateDirectoryW((L"\\\\?\\" + dir).c_str(), nullptr);
        const std::wstring file = L"\\\\?\\" + dir + L"\\config.ini";
        WriteFileBytes(file, "; mine\r\n[Spectrum]\r\nStyleId=8\r\n[Audio]\r\nSourceId=user\r\n");
        // The program gets the plain path, without the prefix that the test uses for its own file
        // access, and must cope with the length by itself.
        SetEnvironmentVariableW(L"APPDATA", base.c_str());

        EXPECT_EQ(GetAppDataDir(), dir) << length;
        GetSettings() = AppSettings();
        LoadSettings();
        EXPECT_EQ(GetSettings().styleId, 8) << length;
        EXPECT_EQ(GetSettings().sourceId, L"user") << length;
        GetSettings().sensitivity = 150;
        EXPECT_TRUE(SaveSettings(nullptr)) << length;
        // The user's comment and StyleId line still open the file in their old order, although the
        // save had to add the missing sensitivity to the same section.
        EXPECT_EQ(ReadFileBytes(file).find("; mine\r\n[Spectrum]\r\nStyleId=8\r\n"), 0u) << length;
        GetSettings() = AppSettings();
        LoadSettings();
        EXPECT_EQ(GetSettings().sensitivity, 150) << length;
        EXPECT_EQ(GetSettings().styleId, 8) << length;
        EXPECT_EQ(SaveTempFilesIn(L"\\\\?\\" + dir), 0) << length;
    }
    // The tree contains paths beyond MAX_PATH, so it has to be deleted through the prefixed form.
    testing_support::DeleteTree(L"\\\\?\\" + top);
}
// A process that saves two records in turn is killed at random moments:
// config.ini always holds one of them whole, never nothing, a part, or a mix.
TEST(SettingsFileKill, ASaveKilledAnywhereLeavesTheOldOrTheNewFile) {
    // The same test body runs in two processes. The parent starts this program again with
    // TONFEL_SAVE_LOOP set; that child does nothing but save, and the parent kills it and examines
    // the file.
    LoadAppStrings(GetModuleHandleW(nullptr));
    wchar_t eventName[64];
    if (GetEnvironmentVariableW(L"TONFEL_SAVE_LOOP", eventName, 64)) {
        // The saving process: runs until it is killed (or 30 s have passed).
        HANDLE started = OpenEventW(EVENT_MODIFY_STATE, FALSE, eventName);
        // The time limit ends the child even if the parent is gone and nobody kills it.
        const ULONGLONG end = GetTickCount64() + 30000;
        for (int i = 0; GetTickCount64() < end; ++i) {
            GetSettings() = KillTestRecord(i % 2 != 0);
            SaveSettings(nullptr);
            // Signalled after the second save, when each record has had its turn. A kill before
            // the first save had finished could find no file at all.
            if (i == 1 && started) SetEvent(started);
        }
        return;
    }
    ScratchDir appData(L"killed-save");
    // The child takes over this environment, so both processes work on the same config.ini.
    SetEnvironmentVariableW(L"APPDATA", appData.path().c_str());
    const std::wstring config = appData.path() + L"\\orvek\\Tonfel频谱\\config.ini";
    const std::vector<std::wstring> first = WrittenForm(KillTestRecord(false));
    const std::vector<std::wstring> second = WrittenForm(KillTestRecord(true));
    // The seed appears in the failure messages, so the same series of delays can be drawn again.
    const unsigned seed = static_cast<unsigned>(GetTickCount64());
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, 30);
    for (int round = 0; round < 12; ++round) {
        // Process id and round make the name unique, so a round cannot be started by the signal of
        // another.
        const std::wstring name =
            L"Local\\TonfelSaveLoop-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(round);
        HANDLE started = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
        ASSERT_NE(started, nullptr);
        SetEnvironmentVariableW(L"TONFEL_SAVE_LOOP", name.c_str());
        PROCESS_INFORMATION pi = testing_support::StartProcess(GetModulePath(), L"--gtest_filter=SettingsFileKill.*");
        // Cleared directly after the start: with the variable still set, this process would take
        // the child's branch if the test were repeated.
        SetEnvironmentVariableW(L"TONFEL_SAVE_LOOP", nullptr);
        ASSERT_NE(pi.hProcess, nullptr);
        const bool running = WaitForSingleObject(started, 10000) == WAIT_OBJECT_0;
        const int wait = delay(random);
        if (running) Sleep(static_cast<DWORD>(wait));
        TerminateProcess(pi.hProcess, 1);
        // TerminateProcess only starts the ending. Until the process is gone it may still hold the
        // file open or finish a write, so the file is not examined before that.
        WaitForSingleObject(pi.hProcess, 10000);
        testing_support::CloseProcess(pi);
        CloseHandle(started);
        // Checked after the process and the handles are closed, so that a failure leaves neither
        // behind.
        ASSERT_TRUE(running) << "the saving process did not start";

        // Checked before loading, because a load turns an empty or missing file into defaults and
        // would hide what happened.
        ASSERT_GT(testing_support::ReadFileBytes(config).size(), 0u) << "round " << round << ", seed " << seed;
        GetSettings() = AppSettings();
        LoadSettings();
        const std::vector<std::wstring> loaded = WrittenForm(GetSettings());
        // Equality with one whole record rules out a mix: style 5 together with the opacity 80 of
        // the second record would match neither.
        EXPECT_TRUE(loaded == first || loaded == second)
            << "round " << round << " killed after " << wait << " ms, seed " << seed;
    }
    // A temporary file left by a killed save stands in the way of no later save.
    GetSettings() = KillTestRecord(false);
    // Neither record has style 44 (they have 5 and 6), so reading it back shows that this save got
    // through.
    GetSettings().styleId = 44;
    EXPECT_TRUE(SaveSettings(nullptr));
    GetSettings() = AppSettings();
    LoadSettings();
    EXPECT_EQ(GetSettings().styleId, 44);
    EXPECT_EQ(SaveTempFilesIn(appData.path() + L"\\orvek\\Tonfel频谱"), 0);
}

TEST(StartWithWindows, SetsAndRemovesTheRunValue) {
    const wchar_t* runKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    // Works on the real Run key of the current user; the calls that follow leave the value
    // removed.
    SetStartWithWindows(true);
    wchar_t value[4096];
    DWORD size = sizeof value;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, runKey, L"TonfelSpectrum", RRF_RT_REG_SZ, nullptr, value, &size),
              ERROR_SUCCESS);
    // The quotes keep a path with blanks together as one program name when Windows runs the
    // command.
    EXPECT_EQ(std::wstring(value), L"\"" + GetModulePath() + L"\"");
    SetStartWithWindows(false);
    // RegGetValueW overwrites the size with that of the data it returned, so it is set back to the
    // whole buffer before the next call.
    size = sizeof value;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, runKey, L"TonfelSpectrum", RRF_RT_REG_SZ, nullptr, value, &size),
              ERROR_FILE_NOT_FOUND);
    SetStartWithWindows(false);  // a missing value is no error
}

// A copy of this program in a folder whose path is longer than MAX_PATH
// checks that it sees its whole path.
TEST(ModulePath, LongerThanMaxPath) {
    wchar_t expected[4096];
    // With the variable set this is the started copy: it compares its own path and returns, and
    // its exit code carries the result to the parent.
    if (GetEnvironmentVariableW(L"TONFEL_EXPECT_MODULE_PATH", expected, 4096)) {
        EXPECT_EQ(GetModulePath(), std::wstring(expected));
        return;
    }
    ScratchDir base(L"longpath");
    // Six folders of 50 characters, each with a backslash, add 306 characters, so the path passes
    // MAX_PATH wherever the scratch folder lies. Creating them needs the prefix.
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
    // Some systems refuse the plain long path, so the prefixed form gets a second try. The test is
    // skipped only if both fail.
    if (!pi.hProcess) pi = testing_support::StartProcess(copy, L"--gtest_filter=ModulePath.*");
    SetEnvironmentVariableW(L"TONFEL_EXPECT_MODULE_PATH", nullptr);
    if (!pi.hProcess) GTEST_SKIP() << "this system cannot start a program from a long path";
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
    // Starts as a failure, so a GetExitCodeProcess that gives no code cannot pass for success.
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    testing_support::CloseProcess(pi);
    EXPECT_EQ(code, 0u);
    DeleteFileW(copy.c_str());
    std::wstring d = dir;
    // Removes the innermost folder first and then cuts off the last name, since RemoveDirectoryW
    // takes only empty folders. The copy had to be deleted before this for the same reason.
    for (int i = 0; i < 6; ++i) {
        RemoveDirectoryW(d.c_str());
        d = d.substr(0, d.find_last_of(L'\\'));
    }
}

}  // namespace
