// The settings window in the real program: opened from the menu's first row,
// driven with posted mouse messages; its changes reach config.ini (sliders at
// once on release, checkboxes and arrows through the delayed save), and
// restoring the defaults writes them back at once. Serial: one instance per
// Wine session.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/menu_layout.h"
#include "core/catalogue.h"
#include "settings_window/settings_layout.h"
#include "support/cloud_failure_confirmer.h"
#include "support/program_under_test.h"

namespace {

using namespace testing_support;

LPARAM Page(int px, int py) { return MAKELPARAM(px + kPageOffsetX, py + kPageOffsetY); }

class SettingsInProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(ProgramPath().empty()) << "TONFEL_EXE is not set";
        ASSERT_EQ(FindMainWindow(), nullptr) << "an instance is already running";
        SetEnvironmentVariableW(L"APPDATA", appData.path().c_str());
    }
    int Ini(const wchar_t* section, const wchar_t* key) {
        return static_cast<int>(GetPrivateProfileIntW(section, key, -999, ConfigPath().c_str()));
    }
    bool WaitIni(const wchar_t* section, const wchar_t* key, int value) {
        return WaitFor([&] { return Ini(section, key) == value; }, kSignTimeoutMs);
    }
    std::wstring ConfigPath() const { return appData.path() + L"\\orvek\\Tonfel频谱\\config.ini"; }
    // Opens the settings from the menu at the tray icon; the settings window or null.
    HWND OpenSettingsWindow(HWND window) {
        SetCursorPos(400, 300);
        PostMessageW(window, WM_TRAY_NOTIFY, 1, WM_RBUTTONUP);
        HWND menu = nullptr;
        if (!WaitFor(
                [&] {
                    return (menu = FindWindowW(L"TonfelSpectrumMenu", nullptr)) != nullptr && IsWindowVisible(menu);
                },
                kSignTimeoutMs))
            return nullptr;
        ClickMenuRow(menu, kMenuRowSettings);
        HWND settings = nullptr;
        WaitFor(
            [&] {
                return (settings = FindWindowW(L"TonfelSpectrumSettingsD2D", nullptr)) != nullptr &&
                       IsWindowVisible(settings);
            },
            kSignTimeoutMs);
        return settings && IsWindowVisible(settings) ? settings : nullptr;
    }

    CursorRestorer cursor;
    ScratchDir appData{L"settings-exe-appdata"};
    ProgramUnderTest program;
};

TEST_F(SettingsInProgram, MenuOpensItAndItsChangesAreSaved) {
    CloudFailureConfirmer confirmer;
    HWND window = program.Start(true);
    ASSERT_NE(window, nullptr);

    // The menu at the tray icon, then its settings row.
    SetCursorPos(400, 300);
    PostMessageW(window, WM_TRAY_NOTIFY, 1, WM_RBUTTONUP);
    HWND menu = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] { return (menu = FindWindowW(L"TonfelSpectrumMenu", nullptr)) != nullptr && IsWindowVisible(menu); },
        kSignTimeoutMs));
    ClickMenuRow(menu, kMenuRowSettings);
    HWND settings = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            return (settings = FindWindowW(L"TonfelSpectrumSettingsD2D", nullptr)) != nullptr &&
                   IsWindowVisible(settings);
        },
        kSignTimeoutMs));
    EXPECT_EQ(GetWindow(settings, GW_OWNER), window);

    // Sensitivity slider: pressed at its middle and released, saved at once.
    PostMessageW(settings, WM_LBUTTONDOWN, MK_LBUTTON, Page(254, 395));
    PostMessageW(settings, WM_LBUTTONUP, 0, Page(254, 395));
    EXPECT_TRUE(WaitIni(L"Spectrum", L"Sensitivity", 101));

    // Always on top: through the delayed save.
    PostMessageW(settings, WM_LBUTTONDOWN, MK_LBUTTON, Page(25, 95));
    PostMessageW(settings, WM_LBUTTONUP, 0, Page(25, 95));
    EXPECT_TRUE(WaitIni(L"Behavior", L"AlwaysOnTop", 1));
    EXPECT_TRUE(WaitFor([&] { return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }, kSignTimeoutMs));

    // The palette's next zone.
    const int palette = Ini(L"Appearance", L"SpectrumPalette");
    PostMessageW(settings, WM_LBUTTONDOWN, MK_LBUTTON, Page(215, 250));
    PostMessageW(settings, WM_LBUTTONUP, 0, Page(215, 250));
    EXPECT_TRUE(WaitIni(L"Appearance", L"SpectrumPalette", (palette < 0 ? 1 : (palette + 1) % 14)));

    // Restore defaults writes everything at once.
    PostMessageW(settings, WM_LBUTTONDOWN, MK_LBUTTON, Page(150, 500));
    PostMessageW(settings, WM_LBUTTONUP, 0, Page(150, 500));
    // (the file is written whole, so the first key brings the others)
    EXPECT_TRUE(WaitIni(L"Spectrum", L"Sensitivity", 70));
    EXPECT_TRUE(WaitIni(L"Behavior", L"AlwaysOnTop", 0));
    EXPECT_TRUE(WaitIni(L"Appearance", L"SpectrumPalette", StyleDefaultPaletteId(0)));

    // Closing hides it; the program runs on.
    PostMessageW(settings, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(settings); }, kSignTimeoutMs));
    EXPECT_TRUE(IsWindow(window));
    DWORD code = 1;
    ASSERT_TRUE(program.RequestExit(code));
    EXPECT_EQ(code, 0u);
}

// A change followed at once by closing the settings window, and one followed
// at once by the program's end: both are in config.ini, though neither waited
// for the delayed save.
TEST_F(SettingsInProgram, AChangeRightBeforeClosingOrExitIsSaved) {
    CreateDirectoryW((appData.path() + L"\\orvek").c_str(), nullptr);
    CreateDirectoryW((appData.path() + L"\\orvek\\Tonfel频谱").c_str(), nullptr);
    WritePrivateProfileStringW(L"Appearance", L"SpectrumPalette", L"3", ConfigPath().c_str());
    CloudFailureConfirmer confirmer;
    HWND window = program.Start(true);
    ASSERT_NE(window, nullptr);
    HWND settings = OpenSettingsWindow(window);
    ASSERT_NE(settings, nullptr);

    // The palette's next zone, then WM_CLOSE, both queued before the program sees either.
    PostMessageW(settings, WM_LBUTTONDOWN, MK_LBUTTON, Page(215, 250));
    PostMessageW(settings, WM_LBUTTONUP, 0, Page(215, 250));
    PostMessageW(settings, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitIni(L"Appearance", L"SpectrumPalette", 4));
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(settings); }, kSignTimeoutMs));

    // Always on top, then the exit.
    settings = OpenSettingsWindow(window);
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(Ini(L"Behavior", L"AlwaysOnTop"), 0);
    PostMessageW(settings, WM_LBUTTONDOWN, MK_LBUTTON, Page(25, 95));
    PostMessageW(settings, WM_LBUTTONUP, 0, Page(25, 95));
    PostMessageW(window, WM_EXIT_REQUEST, 0, 0);
    DWORD code = 1;
    ASSERT_TRUE(program.WaitForExit(code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(Ini(L"Behavior", L"AlwaysOnTop"), 1);
}

}  // namespace
