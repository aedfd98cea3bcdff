// OpenSettings and the core's settings callbacks on a stand-in spectrum
// window: one settings window for many openings, the sources read again at
// every opening, style names, the set-style road with its palette and save, the z-order callback
// restarting the render timer, and saves of the real window's changes into
// config.ini. Serial: it writes the Run value of the shared prefix.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/settings_bridge.h"
#include "app/startup.h"
#include "audio/capture.h"
#include "audio/source_selection.h"
#include "audio/spectrum_analyser.h"
#include "core/app_settings.h"
#include "core/app_strings.h"
#include "core/catalogue.h"
#include "core/settings_file.h"
#include "render/spectrum_renderer.h"
#include "settings_window/settings_layout.h"
#include "support/win_test_support.h"

namespace {

using testing_support::kSignTimeoutMs;
using testing_support::ScratchDir;
using testing_support::WaitFor;

// Both counters are written by the window procedure and set back to zero by the tests that read
// them, so a count covers only what came after that reset.
int RenderTicks = 0;
int StandInCloses = 0;

LRESULT CALLBACK StandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kRenderTimer) ++RenderTicks;
    // Hidden, as the main window does, so that the suite keeps its stand-in.
    if (message == WM_CLOSE) {
        // Returning 0 here keeps the message from DefWindowProcW, which would destroy the window.
        // MainWindowHandle is created once for the suite, so later tests would then work on a dead
        // handle.
        ++StandInCloses;
        ShowWindow(window, SW_HIDE);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Takes the place of SettingsWindowDrag for the suite, so a drag requested through it ends at once
// and moves nothing.
void NoDrag(HWND) {}

// Only the presence of the value counts: type and data are not asked for, and a Run key that
// cannot be opened reads as absent.
bool RunValueExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return false;
    const bool found = RegQueryValueExW(key, L"TonfelSpectrum", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
}

// An absent key gives -999, so a test that expects 0 fails unless the key was really written.
int IniInt(const wchar_t* section, const wchar_t* key) {
    return static_cast<int>(GetPrivateProfileIntW(section, key, -999, GetConfigPath().c_str()));
}

// Returns the text as stored, which lets a test compare "-1" or a device id exactly. A missing key
// gives <absent>, and a value longer than 1023 characters comes back cut.
std::wstring IniText(const wchar_t* section, const wchar_t* key) {
    wchar_t value[1024];
    const DWORD n = GetPrivateProfileStringW(section, key, L"<absent>", value, 1024, GetConfigPath().c_str());
    return std::wstring(value, n);
}

COLORREF PickedColour = 0;
// Answers as a colour dialog that the user confirmed: the colour offered is ignored, and the
// caller gets whatever the test last put in PickedColour.
bool PickTheColour(HWND, COLORREF, COLORREF& chosen) {
    chosen = PickedColour;
    return true;
}

// Turns page coordinates into the packed client position of a mouse message, x in the low word and
// y in the high word. Clicks on a popup do not go through it, since they use the popup's own
// coordinates.
LPARAM Page(int px, int py) { return MAKELPARAM(px + kPageOffsetX, py + kPageOffsetY); }

class SettingsBridgeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // As on the program's UI thread: the source list is read through COM.
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        LoadAppStrings(GetModuleHandleW(nullptr));
        WNDCLASSW wc{};
        wc.lpfnWndProc = StandInProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"SettingsBridgeStandIn";
        RegisterClassW(&wc);
        // Created without WS_VISIBLE, so it stays hidden until something shows it.
        MainWindowHandle = CreateWindowExW(WS_EX_LAYERED, L"SettingsBridgeStandIn", L"spectrum", WS_POPUP, 50, 50, 400,
                                           200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        SettingsWindowDrag = NoDrag;
    }
    static void TearDownTestSuite() {
        // Restoring the defaults selects the default source.
        CaptureRunning = false;
        // The flag is cleared before the join so that the capture loop can end. A std::thread that
        // is still joinable when it is destroyed terminates the process.
        if (CaptureThreadObject.joinable()) CaptureThreadObject.join();
    }
    void SetUp() override {
        // Done before the test body, so that its saves go to a folder of its own and an absent key
        // really means that this test has not written it.
        SetEnvironmentVariableW(L"APPDATA", appData.path().c_str());
        GetSettings().ResetToDefaults();
        // One playback and one recording entry. A test that opens the settings window gets the
        // endpoints of the machine in their place.
        AudioDeviceList = {DeviceEntry{L"{0.0.0}.a", L"扬声器", true}, DeviceEntry{L"{0.0.1}.b", L"麦克风", false}};
    }

    // GoogleTest builds a new fixture object for each test, so each gets its own directory, ready
    // before SetUp reads its path.
    ScratchDir appData{L"settings-bridge"};
};

// Reduces a list to its ids in order, so that comparing two results checks both membership and row
// order but not names.
std::vector<std::wstring> Ids(const DeviceList& list) {
    std::vector<std::wstring> ids;
    for (const DeviceEntry& e : list) ids.push_back(e.id);
    return ids;
}

// The list of start-up lacks endpoints that are there now, as when a device
// was plugged in since: every opening offers what is there, and the chosen
// source stays chosen where it now stands.
TEST_F(SettingsBridgeTest, OpeningTwiceShowsOneWindowWithTheSourcesReadAgain) {
    const DeviceList present = EnumerateAudioDevices();
    const auto recording =
        std::find_if(present.begin(), present.end(), [](const DeviceEntry& e) { return !e.playback; });
    ASSERT_NE(recording, present.end());
    const int recordingRow = static_cast<int>(recording - present.begin());
    // The test needs a recording endpoint below the first row. At row 0 the stale index 0 would
    // already be right, and the check would prove nothing; at row 2, for example, the index has to
    // move from 0 to 2.
    ASSERT_GE(recordingRow, 1);
    AudioDeviceList = {*recording};
    AppSettings& s = GetSettings();
    s.selectedSourceIndex = 0;
    s.sourceId = recording->id;

    OpenSettings();
    ASSERT_TRUE(SettingsWindowInstance);
    const HWND first = SettingsWindowInstance->window;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(IsWindowVisible(first));
    EXPECT_EQ(GetWindow(first, GW_OWNER), MainWindowHandle);
    EXPECT_EQ(Ids(s.sources), Ids(present));
    EXPECT_EQ(Ids(AudioDeviceList), Ids(present));
    EXPECT_EQ(s.selectedSourceIndex, recordingRow);
    EXPECT_EQ(DeviceBoxSourceName(s), recording->name);
    EXPECT_EQ(s.sourceId, recording->id);

    ShowWindow(first, SW_HIDE);
    // The two lists are spoiled in different ways, one losing its last entry and the other gaining
    // a false one, so the settings' sources can match again only if the second opening refills
    // them.
    AudioDeviceList.pop_back();
    s.sources.push_back(DeviceEntry{L"x", L"x", false});
    OpenSettings();
    EXPECT_EQ(SettingsWindowInstance->window, first);
    EXPECT_TRUE(IsWindowVisible(first));
    EXPECT_EQ(Ids(s.sources), Ids(present));
    int count = 0;
    // Hidden top-level windows are enumerated too, so a second settings window would be counted
    // even if it never appeared. The callback cannot capture, so the counter travels through the
    // LPARAM.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND h, LPARAM p) -> BOOL {
            wchar_t cls[64] = {};
            GetClassNameW(h, cls, 64);
            if (std::wstring(cls) == L"TonfelSpectrumSettingsD2D") ++*reinterpret_cast<int*>(p);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    EXPECT_EQ(count, 1);
}

TEST_F(SettingsBridgeTest, StyleNameAndCount) {
    // Id 51 has a name although the count is 50, so the count must not be used as an upper bound
    // for style ids.
    EXPECT_EQ(SettingsCbStyleName(51), L"左右镜像双声道LED");
    EXPECT_EQ(SettingsCbStyleName(1), StyleName(1));
    EXPECT_EQ(SettingsCbStyleCount(), 50);
    const SettingsWindowCallbacks c = MakeSettingsCallbacks();
    // An empty callback makes the whole expression false; the failure does not tell which one it
    // was.
    EXPECT_TRUE(c.save && c.applyAnalysis && c.selectSource && c.useDefaultSource && c.setStartWithWindows &&
                c.setLocked && c.styleName && c.styleCount && c.stepStyle && c.setStyle && c.applyTopmost);
}

TEST_F(SettingsBridgeTest, SetStyleAppliesItsPaletteOverTheOwnGradientAndSaves) {
    AppSettings& s = GetSettings();
    // Starts from a gradient of the user's own, marked by palette -1, so the palette found
    // afterwards must come from the style.
    s.spectrumPalette = -1;
    s.spectrumGradient = {{0.0f, 0x123456}, {1.0f, 0x654321}};
    const std::uint64_t before = GetTickCount64();
    SettingsCbSetStyle(16);
    EXPECT_EQ(s.styleId, 16);
    EXPECT_EQ(s.spectrumPalette, 13);
    // The clock is read before the call, so the bound holds however long the call takes: from
    // 10000 the deadline must be 11800 or later.
    EXPECT_GE(StyleBannerDeadline, before + 1800);
    // Read without waiting, so the save must have happened inside the callback and not in a
    // delayed flush.
    EXPECT_EQ(IniInt(L"Spectrum", L"StyleId"), 16);
    SettingsCbSetStyle(9);
    EXPECT_EQ(s.spectrumPalette, 0);
    EXPECT_EQ(IniInt(L"Spectrum", L"StyleId"), 9);
}

TEST_F(SettingsBridgeTest, ApplyAnalysisStoresTheAnalyserValues) {
    GetSettings().sensitivity = 123;
    GetSettings().smoothing = 17;
    SettingsCbApplyAnalysis();
    // The analyser's values are atomics apart from the settings, and the callback is what carries
    // a changed setting over to them.
    EXPECT_EQ(AnalyserSensitivity.load(), 123);
    EXPECT_EQ(AnalyserSmoothing.load(), 17);
}

TEST_F(SettingsBridgeTest, CheckboxShowsAHiddenSpectrumWindowAnimated) {
    OpenSettings();
    const HWND w = SettingsWindowInstance->window;
    // With the old timer gone, further ticks have to come from one the checkbox starts. KillTimer
    // does not remove a WM_TIMER already posted, which is one reason to wait for three ticks
    // instead of one.
    KillTimer(MainWindowHandle, kRenderTimer);
    ShowWindow(MainWindowHandle, SW_HIDE);
    RenderTicks = 0;
    // The window belongs to this thread, so SendMessageW runs its procedure directly and the
    // setting can be checked on the next line. Timer messages, in contrast, need the waiting
    // below.
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, Page(25, 95));  // always on top
    EXPECT_TRUE(GetSettings().alwaysOnTop);
    EXPECT_TRUE(IsWindowVisible(MainWindowHandle));
    EXPECT_TRUE(WaitFor([] { return RenderTicks >= 3; }, kSignTimeoutMs));
    // The flush writes the change 80 ms later.
    EXPECT_TRUE(WaitFor([] { return IniInt(L"Behavior", L"AlwaysOnTop") == 1; }, kSignTimeoutMs));
}

// A checkbox leaves the settings window active, whether the z-order callback
// shows the hidden spectrum window or only changes its z-order; Alt+F4 then
// closes the settings window.
TEST_F(SettingsBridgeTest, AlwaysOnTopLeavesTheSettingsWindowActive) {
    OpenSettings();
    const HWND w = SettingsWindowInstance->window;
    // SendInput later types into whichever window is in the foreground, so the test stops here if
    // the settings window does not get there.
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == w; }, kSignTimeoutMs));
    ShowWindow(MainWindowHandle, SW_HIDE);
    // The same click toggles the box. The first turn finds the spectrum window hidden and must
    // show it; the second finds it visible and only takes it out of the topmost windows.
    for (const bool onTop : {true, false}) {
        SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, Page(25, 95));
        ASSERT_EQ(GetSettings().alwaysOnTop, onTop);
        EXPECT_TRUE(IsWindowVisible(MainWindowHandle));
        EXPECT_EQ(GetActiveWindow(), w) << "always on top " << onTop;
        EXPECT_EQ(GetForegroundWindow(), w) << "always on top " << onTop;
    }

    StandInCloses = 0;
    INPUT keys[4] = {};
    const WORD codes[4] = {VK_MENU, VK_F4, VK_F4, VK_MENU};
    for (int i = 0; i < 4; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = codes[i];
        // The first two events press Alt and F4, the last two release F4 and then Alt. Without the
        // releases the keys would stay down for whatever runs next.
        keys[i].ki.dwFlags = i < 2 ? 0 : KEYEVENTF_KEYUP;
    }
    ASSERT_EQ(SendInput(4, keys, sizeof(INPUT)), 4u);
    // Waits for either window to react, so a close that reaches the wrong one ends the wait early
    // and the checks below tell which it was.
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(w) || StandInCloses > 0; }, kSignTimeoutMs));
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_EQ(StandInCloses, 0);
    EXPECT_TRUE(IsWindowVisible(MainWindowHandle));
}

TEST_F(SettingsBridgeTest, RestoreDefaultsUnlocksRemovesTheRunValueAndSavesAtOnce) {
    OpenSettings();
    const HWND w = SettingsWindowInstance->window;
    // Differs from the 92 expected in the file, so that value can only come from the restored
    // defaults.
    GetSettings().opacity = 33;
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, Page(170, 95));  // lock through SetLockMode
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, Page(305, 95));  // start with Windows
    EXPECT_TRUE(GetSettings().lockedSpectrumWindow);
    EXPECT_TRUE(RunValueExists());
    // This click restores the defaults. The checks after it do not wait, so unlocking, removing
    // the Run value and saving must all be finished when SendMessageW returns.
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, Page(150, 500));
    EXPECT_FALSE(GetSettings().lockedSpectrumWindow);
    EXPECT_FALSE(GetSettings().startWithWindows);
    EXPECT_FALSE(RunValueExists());
    EXPECT_EQ(IniInt(L"Appearance", L"Opacity"), 92);
    EXPECT_EQ(IniInt(L"Behavior", L"AlwaysOnTop"), 0);
}

// Every edit of the page that leaves its save to the delayed flush reaches
// config.ini; an edited gradient is saved as the user's own (palette -1).
// Each edit starts with no save pending, so that no earlier timer saves it.
TEST_F(SettingsBridgeTest, EveryDelayedEditReachesTheFile) {
    // One entry expected in config.ini, with its value as the text stored there.
    struct Key {
        const wchar_t* section;
        const wchar_t* key;
        std::wstring value;
    };
    // The actions are plain function pointers, so their lambdas cannot capture; this is why click,
    // row and stopX are static. Where open is null, the edit works on the page and ignores the
    // popup.
    struct Edit {
        const char* name;
        bool ownGradient;           // starts from palette 3's stops
        void (*open)(HWND window);  // a click that opens a list or the panel, saved before the edit
        void (*edit)(HWND window, HWND popup);
        std::vector<Key> want;
    };
    // Press and release fall on the same point with no move between, which on a gradient stop
    // picks a colour and does not drag it.
    static auto click = [](HWND h, int px, int py) {
        SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, Page(px, py));
        SendMessageW(h, WM_LBUTTONUP, 0, Page(px, py));
    };
    static auto row = [](HWND popup, int r) {
        // Rows start at y 15 and are 32 high, and the 5 puts the click inside the row: row 2 is
        // hit at 15 + 64 + 5 = 84.
        SendMessageW(popup, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 15 + 32 * r + 5));
    };
    const GradientStops& three = GetBuiltinPalettes()[3].stops;
    // With three stops or more, index 1 is an inner stop with a neighbour on either side.
    ASSERT_GE(three.size(), 3u);
    // The gradient strip begins at page x 20 and is 410 wide, so a stop at 0.5 lies at 20 + 205 =
    // 225.
    const int innerX = 20 + static_cast<int>(410.0f * three[1].position);
    static int stopX;
    stopX = innerX;
    const std::wstring fewer = std::to_wstring(three.size() - 1);
    // The file holds colours in decimal, so this one is expected as 1193046.
    PickedColour = 0x123456;
    SettingsColorPicker = PickTheColour;
    // Opening reads the endpoints again: the device rows are the real ones.
    OpenSettings();
    // The device edit clicks row 1 of the list, which needs a second endpoint.
    ASSERT_GE(AudioDeviceList.size(), 2u);
    const std::wstring secondSource = AudioDeviceList[1].id;
    // Expected ids come from the catalogue, so they follow its order: choosing a category, for
    // example, must store the first style of that category.
    const Edit edits[] = {
        {"device row",
         false,
         [](HWND h) { click(h, 100, 140); },
         [](HWND, HWND p) { row(p, 1); },
         {{L"Audio", L"SourceId", secondSource}}},
        {"category row",
         false,
         [](HWND h) { click(h, 60, 200); },
         [](HWND, HWND p) { row(p, 2); },
         {{L"Spectrum", L"StyleId", std::to_wstring(FindCategory(GetCategoryLabels()[2].id).styleIds[0])}}},
        {"style row",
         false,
         [](HWND h) { click(h, 300, 200); },
         [](HWND, HWND p) { row(p, 1); },
         {{L"Spectrum", L"StyleId", std::to_wstring(FindCategory(0).styleIds[1])}}},
        {"palette row",
         false,
         [](HWND h) { click(h, 60, 250); },
         [](HWND, HWND p) { row(p, 5); },
         {{L"Appearance", L"SpectrumPalette", L"5"}}},
        {"colour-mode row",
         false,
         [](HWND h) { click(h, 300, 250); },
         [](HWND, HWND p) { row(p, 1); },
         {{L"Appearance", L"SpectrumColorMode", std::to_wstring(ColorModesForStyle(0)[1])}}},
        {"block slider",
         false,
         [](HWND h) { click(h, 160, 200); },
         [](HWND, HWND p) {
             SendMessageW(p, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(164, 43 + 5));
             SendMessageW(p, WM_LBUTTONUP, 0, MAKELPARAM(164, 43 + 5));
             SendMessageW(p, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));  // closes the panel
         },
         {{L"Spectrum", L"BarBlockVerticalGap", L"0"}}},
        {"stop moved",
         true,
         nullptr,
         [](HWND h, HWND) {
             // The file holds positions in thousandths and numbers the stops from 1, so index 1 is
             // Position2. A stop at x 225 moved to 230 gives 210 / 410 = 0.5122, stored as 512.
             SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, Page(stopX, 330));
             SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, Page(stopX + 5, 330));
             SendMessageW(h, WM_LBUTTONUP, 0, Page(stopX + 5, 330));
         },
         {{L"Appearance", L"SpectrumPalette", L"-1"},
          {L"Appearance", L"SpectrumGradientPosition2",
           std::to_wstring(static_cast<int>((static_cast<float>(innerX + 5 - 20) / 410.0f) * 1000.0f + 0.5f))}}},
        {"stop dragged off",
         true,
         nullptr,
         [](HWND h, HWND) {
             SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, Page(stopX, 330));
             // The move is straight down, 18 pixels off the strip, so it is the vertical distance
             // that removes the stop.
             SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, Page(stopX, 330 + 18));
             SendMessageW(h, WM_LBUTTONUP, 0, Page(stopX, 330 + 18));
         },
         {{L"Appearance", L"SpectrumPalette", L"-1"}, {L"Appearance", L"SpectrumGradientCount", fewer}}},
        {"stop erased by a right click",
         true,
         nullptr,
         [](HWND h, HWND) { SendMessageW(h, WM_RBUTTONDOWN, MK_RBUTTON, Page(stopX, 330)); },
         {{L"Appearance", L"SpectrumPalette", L"-1"}, {L"Appearance", L"SpectrumGradientCount", fewer}}},
        {"colour picked",
         true,
         nullptr,
         [](HWND h, HWND) { click(h, stopX, 330); },
         {{L"Appearance", L"SpectrumPalette", L"-1"}, {L"Appearance", L"SpectrumGradientColor2", L"1193046"}}},
    };
    SettingsWindow& w = *SettingsWindowInstance;
    // The source is stored as the core stores it, without starting a capture
    // of an endpoint that does not exist.
    const auto selectSource = w.callbacks.selectSource;
    w.callbacks.selectSource = [](const std::wstring& id) {
        GetSettings().sourceId = id;
        return true;
    };
    for (const Edit& e : edits) {
        AppSettings& s = GetSettings();
        // Each edit starts from the same state. Style 0 matters because the style and colour-mode
        // rows are looked up for it, and the source id is one that the second endpoint does not
        // have.
        s.ResetToDefaults();
        s.sourceId = L"{0.0.0}.a";
        s.selectedSourceIndex = 0;
        int last = 1;
        s.SetStyle(0, last);
        if (e.ownGradient) s.ApplyPalette(3);
        // Writes the starting state out, so the file no longer holds what the previous edit left.
        SaveSettings(MainWindowHandle);
        w.Show();
        if (e.open) e.open(w.window);
        ASSERT_TRUE(WaitFor([&] { return !w.flushPending; }, kSignTimeoutMs)) << e.name;
        // Stays true only if every wanted key already has its value; one that differs is enough to
        // show that the edit changes the file.
        bool already = true;
        for (const Key& k : e.want) already = already && IniText(k.section, k.key) == k.value;
        ASSERT_FALSE(already) << e.name << ": the file holds the edit before it is made";
        // The popup handle is read only now, after the opening click, so that it is the list or
        // panel this click brought up.
        e.edit(w.window, w.popupWindow);
        for (const Key& k : e.want) {
            std::wstring got;
            // Each poll leaves the text it read in got, so a failure can report the last value
            // seen.
            EXPECT_TRUE(WaitFor([&] { return (got = IniText(k.section, k.key)) == k.value; }, kSignTimeoutMs))
                << e.name << ": " << std::string(k.key, k.key + wcslen(k.key)) << " is "
                << std::string(got.begin(), got.end());
        }
        // A flush still pending here could fire after the next edit has reset the settings and
        // confuse what that edit proves.
        ASSERT_TRUE(WaitFor([&] { return !w.flushPending; }, kSignTimeoutMs)) << e.name;
    }
    // The window and its callbacks outlive this test, so the borrowed source callback and colour
    // picker are both put back.
    w.callbacks.selectSource = selectSource;
    SettingsColorPicker = PickColor;
}

}  // namespace
