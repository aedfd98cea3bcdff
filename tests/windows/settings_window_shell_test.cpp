// The settings window driven with messages on a stand-in owner: creation,
// placement, hit testing, closing, dragging, the delayed save, restoring the
// defaults, the controls, the popup lists and block panel, the gradient
// editor, and the picture it paints into its back buffer.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <d2d1.h>

#include "core/app_identity.h"
#include "core/com_ptr.h"
#include "core/app_strings.h"
#include "core/catalogue.h"
#include "settings_window/settings_layout.h"
#include "settings_window/settings_window.h"
#include "support/win_test_support.h"
#include "support/window_test_support.h"

namespace {

using testing_support::WaitFor;

// Callbacks append here in the order they run, and tests compare the whole vector, so an extra
// call, a missing one or a changed order fails. Clear it right before the step under test.
std::vector<std::wstring> Calls;
// Being a global, it outlives the fixture of a single test, so SetUp sets it back to 0.
int Drags = 0;
bool PickerAnswer = false;
COLORREF PickerColour = 0;
// The colour the window handed to the picker, kept so a test can check that it was the pressed
// stop's own.
COLORREF PickerInitial = 0;
int PickerCalls = 0;
// What the selectSource callback answers; false plays a source that could not be selected.
bool SelectSourceResult = true;
// The window whose picker runs, and whether any popup was up when it ran.
SettingsWindow* PickerWindow = nullptr;
bool PopupUpAtPicker = false;

// SetUp puts this into SettingsWindowDrag, so a press that would drag the window is only counted
// and the window stays where it is.
void CountDrag(HWND) { ++Drags; }
// Keeps the contract the PickColor test below checks: chosen is written only when the answer is
// true, and a cancelled pick leaves the caller's colour alone.
bool FakePicker(HWND, COLORREF initial, COLORREF& chosen) {
    ++PickerCalls;
    PickerInitial = initial;
    // The popup state has to be sampled inside the call. Looked at after the click, a list closed
    // too late would be indistinguishable from one closed in time.
    if (PickerWindow)
        PopupUpAtPicker =
            PickerWindow->AnyListOpen() || PickerWindow->blockPanelOpen || IsWindowVisible(PickerWindow->popupWindow);
    if (PickerAnswer) chosen = PickerColour;
    return PickerAnswer;
}

// Every callback except styleName leaves a mark in Calls. The settings object must outlive the
// window, because setLocked keeps the pointer and writes through it.
SettingsWindowCallbacks RecordingCallbacks(AppSettings* s) {
    SettingsWindowCallbacks c;
    c.save = [] { Calls.push_back(L"save"); };
    c.applyAnalysis = [] { Calls.push_back(L"apply"); };
    c.selectSource = [](const std::wstring& id) {
        Calls.push_back(L"select:" + id);
        return SelectSourceResult;
    };
    c.useDefaultSource = [] { Calls.push_back(L"default"); };
    c.setStartWithWindows = [](bool on) { Calls.push_back(on ? L"run:1" : L"run:0"); };
    // The callback itself stores the flag, as the window expects when one is set; the checkbox
    // test removes it to check that the window then stores the flag on its own.
    c.setLocked = [s](bool on) {
        s->lockedSpectrumWindow = on;
        Calls.push_back(on ? L"lock:1" : L"lock:0");
    };
    // Not recorded: it only looks up a name, and an entry for it would upset the tests that
    // compare the full list of calls.
    c.styleName = [](int id) { return StyleName(id); };
    c.setStyle = [](int id) { Calls.push_back(L"style:" + std::to_wstring(id)); };
    c.applyTopmost = [] { Calls.push_back(L"topmost"); };
    return c;
}

// Premultiplied BGRA of the back buffer.
int Red(std::uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
// For 0xFF6B7784 the four helpers give red 107, green 119, blue 132 and alpha 255. Gradient stops
// and picker colours are COLORREF values with the bytes the other way round: there 0x0000FF is red
// and 0xFF0000 is blue.
int Green(std::uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
int Blue(std::uint32_t p) { return static_cast<int>(p & 0xFF); }
int Alpha(std::uint32_t p) { return static_cast<int>(p >> 24); }

// Window-client lParam of a page point.
LPARAM Page(int px, int py) { return MAKELPARAM(px + kPageOffsetX, py + kPageOffsetY); }

// Creates the real settings window on the test's own thread. Messages go in through SendMessageW,
// which returns after the handler has run, so the window's members, the settings and Calls can be
// checked on the next line; only the delayed save needs waiting for.
class SettingsWindowTest : public ::testing::Test {
protected:
    // Runs before each test and resets the globals by hand, since only the fixture's members are
    // new each time. If the window cannot be made, the assertion skips the test body, but TearDown
    // still runs.
    void SetUp() override {
        LoadAppStrings(GetModuleHandleW(nullptr));
        Calls.clear();
        Drags = 0;
        PickerCalls = 0;
        PickerAnswer = false;
        PickerWindow = nullptr;
        PopupUpAtPicker = false;
        SelectSourceResult = true;
        // Both hooks are set before the window exists, so no press can start a real drag or open
        // the modal colour dialog, which would block the test thread.
        SettingsWindowDrag = CountDrag;
        SettingsColorPicker = FakePicker;
        settings.ResetToDefaults();
        settings.sources = {DeviceEntry{L"id-a", L"扬声器", true}, DeviceEntry{L"id-b", L"麦克风", false}};
        // Set separately because ResetToDefaults leaves the chosen source alone, as the restore
        // test checks.
        settings.selectedSourceIndex = 0;
        owner = testing_support::MakeOwnerWindow();
        w = std::make_unique<SettingsWindow>(GetModuleHandleW(nullptr), owner, &settings,
                                             RecordingCallbacks(&settings));
        w->Show();
        ASSERT_NE(w->window, nullptr);
        // Drops whatever creating and showing the window recorded, so each test starts from an
        // empty list.
        Calls.clear();
    }
    // The order matters: destroying the window may still save a pending change through the
    // callbacks, so the object behind it goes only afterwards, and the owner last. The window is
    // null here if SetUp failed to create it.
    void TearDown() override {
        if (w->window) DestroyWindow(w->window);
        w.reset();
        DestroyWindow(owner);
    }
    // A full click in page coordinates. The move comes first so that the hover state matches the
    // press, as with a real mouse. All three messages are handled by the time this returns.
    void Click(int px, int py) {
        SendMessageW(w->window, WM_MOUSEMOVE, 0, Page(px, py));
        SendMessageW(w->window, WM_LBUTTONDOWN, MK_LBUTTON, Page(px, py));
        SendMessageW(w->window, WM_LBUTTONUP, 0, Page(px, py));
    }
    // Sends a popup-coordinate message to the popup.
    void Popup(UINT message, int x, int y, WPARAM wParam = 0) {
        // No page offset here. In a list, the row under y is the first visible row plus (y - 15) /
        // 32, so y = 15 + 32 + 5 falls in the second visible row.
        SendMessageW(w->popupWindow, message, wParam, MAKELPARAM(x, y));
    }
    // Waits for the delayed save, which records save and then apply. Clear Calls first: some
    // controls, such as the block sliders, record an apply at once, and that would end the wait
    // before the timer has fired.
    bool FlushFired() {
        return WaitFor([] { return !Calls.empty() && Calls.back() == L"apply"; }, testing_support::kSignTimeoutMs);
    }
    // Takes window coordinates, not page ones, and does not check their range. The repaint is
    // forced first, so a setting the test changed directly is already in the picture. A result of
    // 0 can also mean that there is no back buffer, so assert dibBits before trusting a dark or
    // transparent pixel.
    std::uint32_t Pixel(int x, int y) {
        InvalidateRect(w->window, nullptr, FALSE);
        UpdateWindow(w->window);
        if (!w->dibBits) return 0;
        return static_cast<const std::uint32_t*>(w->dibBits)[y * kSettingsWindowWidth + x];
    }
    // Declared before the window object so that it is destroyed after it; both the window and the
    // lock callback point to it.
    AppSettings settings;
    HWND owner = nullptr;
    std::unique_ptr<SettingsWindow> w;
};

TEST_F(SettingsWindowTest, ShowCreatesCentredTopmostLayeredToolWindowWithTooltip) {
    wchar_t cls[64] = {};
    GetClassNameW(w->window, cls, 64);
    EXPECT_STREQ(cls, kSettingsWindowClass);
    // Windows sends WM_LBUTTONDBLCLK only to classes with CS_DBLCLKS; without the style the second
    // press of a double click would be an ordinary one and step a combo box twice.
    EXPECT_EQ(testing_support::ClassLookOf(w->window), testing_support::RegisteredClassLook(CS_DBLCLKS, 0, IDC_ARROW));
    GetClassNameW(w->popupWindow, cls, 64);
    EXPECT_STREQ(cls, kSettingsPopupClass);
    // The popup's class has no CS_DBLCLKS, so there a fast second press arrives as another
    // WM_LBUTTONDOWN.
    EXPECT_EQ(testing_support::ClassLookOf(w->popupWindow), testing_support::RegisteredClassLook(0, 0, IDC_HAND));
    const LONG_PTR ex = GetWindowLongPtrW(w->window, GWL_EXSTYLE);
    EXPECT_TRUE(ex & WS_EX_LAYERED);
    EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(ex & WS_EX_TOPMOST);
    EXPECT_TRUE(IsWindowVisible(w->window));
    EXPECT_EQ(GetWindow(w->window, GW_OWNER), owner);
    wchar_t title[64] = {};
    GetWindowTextW(w->window, title, 64);
    EXPECT_EQ(std::wstring(title), AppName + L"设置");

    MONITORINFO info{};
    // GetMonitorInfoW fails unless the size is filled in. The work area is used rather than the
    // whole monitor, so the taskbar does not count when centring.
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &info);
    const WindowOrigin o =
        SettingsWindowOrigin(info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom);
    RECT r{};
    GetWindowRect(w->window, &r);
    EXPECT_EQ(r.left, o.x);
    EXPECT_EQ(r.top, o.y);
    EXPECT_EQ(r.right - r.left, 500);
    EXPECT_EQ(r.bottom - r.top, 580);

    // Dragged elsewhere, the next Show centres it again; the windows are made once.
    SetWindowPos(w->window, nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const HWND first = w->window;
    const HWND popup = w->popupWindow;
    // A second Show has to reuse both handles; a new window would lose the tooltip and the state
    // bound to the old one.
    w->Show();
    GetWindowRect(w->window, &r);
    EXPECT_EQ(r.left, o.x);
    EXPECT_EQ(w->window, first);
    EXPECT_EQ(w->popupWindow, popup);

    ASSERT_NE(w->popupWindow, nullptr);
    GetClassNameW(w->popupWindow, cls, 64);
    EXPECT_STREQ(cls, kSettingsPopupClass);
    // Without this style a click in a list would activate the popup and take the activation away
    // from the settings window.
    EXPECT_TRUE(GetWindowLongPtrW(w->popupWindow, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
    ASSERT_NE(w->tooltipWindow, nullptr);
    GetClassNameW(w->tooltipWindow, cls, 64);
    EXPECT_STREQ(cls, L"tooltips_class32");
    EXPECT_EQ(SendMessageW(w->tooltipWindow, TTM_GETTOOLCOUNT, 0, 0), 1);
    wchar_t tip[32] = {};
    TOOLINFOW tool{};
    // The size without the structure's last reserved field. Version 5 of the common controls,
    // which a program without a manifest gets, rejects the full size, and the query would fail.
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    // The window handle and the id together name the tool; the text is copied into the buffer that
    // lpszText points to.
    tool.hwnd = w->window;
    tool.uId = 0;
    tool.lpszText = tip;
    ASSERT_TRUE(SendMessageW(w->tooltipWindow, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)));
    EXPECT_STREQ(tip, L"关闭");
    // The close button's square, 24 by 24, in client coordinates of the window rather than page
    // ones.
    EXPECT_EQ(tool.rect.left, 450);
    EXPECT_EQ(tool.rect.top, 27);
    EXPECT_EQ(tool.rect.right, 474);
    EXPECT_EQ(tool.rect.bottom, 51);
}

TEST_F(SettingsWindowTest, ShadowMarginIsTransparentToTheMouse) {
    RECT r{};
    GetWindowRect(w->window, &r);
    // WM_NCHITTEST carries screen coordinates, unlike the mouse messages in the other tests, so
    // the window's corner is added.
    auto hit = [&](int x, int y) {
        return SendMessageW(w->window, WM_NCHITTEST, 0, MAKELPARAM(r.left + x, r.top + y));
    };
    // The window is 500 by 580 with a margin of 10 on every side. Points from 10 up to 489 across
    // and 569 down belong to the card; 490 and 570 are the first ones outside again.
    EXPECT_EQ(hit(5, 100), HTTRANSPARENT);
    EXPECT_EQ(hit(100, 9), HTTRANSPARENT);
    EXPECT_EQ(hit(490, 100), HTTRANSPARENT);
    EXPECT_EQ(hit(100, 570), HTTRANSPARENT);
    EXPECT_EQ(hit(10, 10), HTCLIENT);
    EXPECT_EQ(hit(489, 569), HTCLIENT);
}

TEST_F(SettingsWindowTest, TitleBarDragsAndCloseButtonHidesKeepingTheSave) {
    Click(200, 30);
    EXPECT_EQ(Drags, 1);
    Click(150, 540);  // empty page: not handled, drags too
    EXPECT_EQ(Drags, 2);
    EXPECT_TRUE(Calls.empty());

    Click(20, 92);  // a checkbox: a change waits for the flush
    // Removes what the checkbox recorded at once, so that the final comparison sees only the save
    // made by closing.
    Calls.clear();
    Click(440, 25);  // close button
    EXPECT_FALSE(IsWindowVisible(w->window));
    EXPECT_EQ(Drags, 2);
    EXPECT_TRUE(FlushFired());
    // Exactly one save and one apply: hiding the window neither loses the pending change nor
    // writes it twice.
    EXPECT_EQ(Calls, (std::vector<std::wstring>{L"save", L"apply"}));
}

// A change followed at once by the window's end, by each road: the save the
// timer held is made before the road returns, and only once.
TEST_F(SettingsWindowTest, EveryRoadOfClosingSavesAPendingChangeAtOnce) {
    // The roads are plain function pointers, so their lambdas capture nothing and get the window
    // as an argument; that is why the first one sends its own press and release instead of using
    // Click.
    struct Road {
        const char* name;
        void (*run)(HWND window);
    };
    // The road that destroys the window stands last, because the loop shows the same window again
    // at the start of each pass.
    const Road roads[] = {
        {"close button",
         [](HWND h) {
             SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, Page(440, 25));
             SendMessageW(h, WM_LBUTTONUP, 0, Page(440, 25));
         }},
        {"WM_CLOSE", [](HWND h) { SendMessageW(h, WM_CLOSE, 0, 0); }},
        {"Alt+F4", [](HWND h) { SendMessageW(h, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"session end", [](HWND h) { SendMessageW(h, WM_ENDSESSION, TRUE, 0); }},
        {"destroyed with the program", [](HWND h) { DestroyWindow(h); }},
    };
    for (const Road& road : roads) {
        w->Show();
        Click(20, 92);  // a checkbox: its save waits for the timer
        // Without a pending change the road would have nothing to save, and the checks below would
        // say nothing about it.
        ASSERT_TRUE(w->flushPending) << road.name;
        Calls.clear();
        road.run(w->window);
        ASSERT_FALSE(Calls.empty()) << road.name;
        EXPECT_EQ(Calls.front(), L"save") << road.name;
        EXPECT_FALSE(w->flushPending) << road.name;
        const size_t saves = Calls.size();
        // Runs the full 300 ms when all is well: it watches for a second save from a timer that
        // closing should have stopped.
        EXPECT_FALSE(WaitFor([&] { return Calls.size() > saves; }, 300)) << road.name << ": saved twice";
    }
}

TEST_F(SettingsWindowTest, CheckboxesToggleApplyTopmostAndRewriteTheRunValue) {
    Click(25, 95);
    EXPECT_TRUE(settings.alwaysOnTop);
    // Any of the three checkboxes applies topmost and rewrites the run value, changed or not,
    // hence run:0 after a click on a different box.
    EXPECT_EQ(Calls, (std::vector<std::wstring>{L"topmost", L"run:0"}));
    Calls.clear();
    Click(170, 95);
    EXPECT_TRUE(settings.lockedSpectrumWindow);
    EXPECT_EQ(Calls, (std::vector<std::wstring>{L"lock:1", L"topmost", L"run:0"}));
    Calls.clear();
    Click(305, 95);
    EXPECT_TRUE(settings.startWithWindows);
    EXPECT_EQ(Calls, (std::vector<std::wstring>{L"topmost", L"run:1"}));
    // Without the lock callback the window stores the flag itself.
    w->callbacks.setLocked = nullptr;
    // The second click on the lock box turns the flag off again; with the callback gone, only the
    // window itself can have done it.
    Click(170, 95);
    EXPECT_FALSE(settings.lockedSpectrumWindow);
    Calls.clear();
    EXPECT_TRUE(FlushFired());
    EXPECT_EQ(Calls, (std::vector<std::wstring>{L"save", L"apply"}));
}

TEST_F(SettingsWindowTest, RestoreDefaultsResetsAndSavesAtOnce) {
    // Each value is put away from its default directly, so no click has scheduled a save and the
    // one recorded below comes from the button alone.
    settings.lockedSpectrumWindow = true;
    settings.startWithWindows = true;
    settings.opacity = 10;
    settings.styleId = 16;
    settings.selectedSourceIndex = 1;
    Click(150, 500);
    // The order is part of the check: the side effects come first, then the save, so the file is
    // written after the lock callback has changed its flag.
    EXPECT_EQ(Calls, (std::vector<std::wstring>{L"run:0", L"lock:0", L"topmost", L"default", L"save", L"apply"}));
    EXPECT_EQ(settings.opacity, 92);
    EXPECT_EQ(settings.styleId, 0);
    EXPECT_FALSE(settings.lockedSpectrumWindow);
    // The index stays because the reset asks for the default device through the useDefaultSource
    // callback, which here only records the call.
    EXPECT_EQ(settings.selectedSourceIndex, 1);  // not part of the reset
    Calls.clear();
    // The button has already saved, so nothing may be left for the timer; the wait runs its full
    // 250 ms when that holds.
    EXPECT_FALSE(WaitFor([] { return !Calls.empty(); }, 250));  // no flush scheduled
}

TEST_F(SettingsWindowTest, SlidersPressDragReleaseWithCapture) {
    SendMessageW(w->window, WM_LBUTTONDOWN, MK_LBUTTON, Page(254, 395));
    // The press lands on the middle of the track. The range is 3 to 200, so the middle is 101.5,
    // and 101 is stored.
    EXPECT_EQ(settings.sensitivity, 101);
    EXPECT_EQ(w->activeSlider, kSliderSensitivity);
    EXPECT_EQ(GetCapture(), w->window);
    // Only x counts, and it is clamped to the range: far left gives 3, far right 200, whatever y
    // is. The negative x also checks that the coordinate is read as a signed 16-bit value; read
    // unsigned it would be a large positive number and give 200.
    SendMessageW(w->window, WM_MOUSEMOVE, MK_LBUTTON, Page(-300, 600));
    EXPECT_EQ(settings.sensitivity, 3);
    SendMessageW(w->window, WM_MOUSEMOVE, MK_LBUTTON, Page(900, 0));
    EXPECT_EQ(settings.sensitivity, 200);
    Calls.clear();
    SendMessageW(w->window, WM_LBUTTONUP, 0, Page(900, 0));
    // Releasing a slider saves directly, without the timer and without an apply.
    EXPECT_EQ(Calls, (std::vector<std::wstring>{L"save"}));
    EXPECT_EQ(w->activeSlider, 0);

    SendMessageW(w->window, WM_LBUTTONDOWN, MK_LBUTTON, Page(113, 450));
    EXPECT_EQ(settings.opacity, 0);
    Calls.clear();
    SendMessageW(w->window, WM_LBUTTONUP, 0, Page(113, 450));
    // Opacity records topmost before its save, which sensitivity does not.
    EXPECT_EQ(Calls, (std::vector<std::wstring>{L"topmost", L"save"}));
}

// Capture taken away mid-drag (Alt+Tab, a click elsewhere; here ReleaseCapture
// with the button still down) ends every kind of drag where it got to: later
// moves without the button change nothing.
TEST_F(SettingsWindowTest, LostCaptureEndsSliderStopBlockAndThumbDrags) {
    // Four kinds of drag are interrupted in turn. Each must forget its drag state at once, and a
    // later move without a button must not find a drag still running.
    SendMessageW(w->window, WM_LBUTTONDOWN, MK_LBUTTON, Page(254, 395));
    SendMessageW(w->window, WM_MOUSEMOVE, MK_LBUTTON, Page(900, 0));
    ASSERT_EQ(settings.sensitivity, 200);
    Calls.clear();
    ASSERT_EQ(GetCapture(), w->window);
    // ReleaseCapture sends WM_CAPTURECHANGED to the window before it returns, so the result can be
    // checked on the next line.
    ReleaseCapture();
    EXPECT_EQ(w->activeSlider, kSliderNone);
    EXPECT_EQ(Calls, (std::vector<std::wstring>{L"save"}));
    SendMessageW(w->window, WM_MOUSEMOVE, 0, Page(-300, 600));
    EXPECT_EQ(settings.sensitivity, 200);

    // A stop: a handle that did not move opens no picker; a moved one is saved.
    settings.spectrumGradient = {{0.0f, 0x0000FF}, {1.0f, 0xFF0000}};
    SendMessageW(w->window, WM_LBUTTONDOWN, MK_LBUTTON, Page(430, 330));
    // The gradient bar runs from x 20 to x 430, so a stop at position p has its handle at 20 + 410
    // * p; position 1.0 is at 430.
    ASSERT_EQ(w->draggedStop, 1);
    ASSERT_EQ(GetCapture(), w->window);
    ReleaseCapture();
    EXPECT_EQ(w->draggedStop, -1);
    // A normal release without movement would open the picker here; losing the capture must not be
    // taken for such a click.
    EXPECT_EQ(PickerCalls, 0);
    settings.spectrumGradient = {{0.0f, 0x0000FF}, {0.5f, 0x00FF00}, {1.0f, 0xFF0000}};
    SendMessageW(w->window, WM_LBUTTONDOWN, MK_LBUTTON, Page(225, 330));
    ASSERT_EQ(w->draggedStop, 1);
    // Moves the stop from 0.5 at x 225 to (150 - 20) / 410, about 0.32.
    SendMessageW(w->window, WM_MOUSEMOVE, MK_LBUTTON, Page(150, 330));
    const float moved = settings.spectrumGradient[1].position;
    ASSERT_LT(moved, 0.5f);
    Calls.clear();
    ASSERT_EQ(GetCapture(), w->window);
    ReleaseCapture();
    EXPECT_EQ(w->draggedStop, -1);
    SendMessageW(w->window, WM_MOUSEMOVE, 0, Page(300, 330));
    // An exact comparison of floats is right here, because the value must not have been written
    // again at all.
    EXPECT_EQ(settings.spectrumGradient[1].position, moved);
    EXPECT_TRUE(FlushFired());
    EXPECT_EQ(PickerCalls, 0);

    // A block slider of the panel.
    Click(160, 200);
    ASSERT_TRUE(w->blockPanelOpen);
    // y 110 lies in the row of the second slider and x 164 at the left end of its track, which
    // gives the lowest height, 2.
    Popup(WM_LBUTTONDOWN, 164, 43 + 62 + 5);
    ASSERT_EQ(settings.barBlockHeight, 2);
    Calls.clear();
    // Drags inside the popup capture the mouse for the popup, not for the main window, so each
    // window has to handle losing it on its own.
    ASSERT_EQ(GetCapture(), w->popupWindow);
    ReleaseCapture();
    EXPECT_EQ(w->blockDragSlider, -1);
    Popup(WM_MOUSEMOVE, 600, 0);
    EXPECT_EQ(settings.barBlockHeight, 2);
    EXPECT_TRUE(FlushFired());
    Popup(WM_LBUTTONDOWN, 10, 10);  // closes the panel

    // A list's scroll thumb.
    Click(60, 250);
    ASSERT_TRUE(w->paletteListOpen);
    Popup(WM_MOUSEWHEEL, 10, 10, MAKEWPARAM(0, static_cast<WORD>(-120)));
    // One wheel notch, -120, scrolls three rows.
    ASSERT_EQ(w->paletteFirstRow, 3);
    Popup(WM_LBUTTONDOWN, 190, 200);
    ASSERT_TRUE(w->paletteScrollDrag);
    ASSERT_EQ(GetCapture(), w->popupWindow);
    ReleaseCapture();
    EXPECT_FALSE(w->paletteScrollDrag);
    // Were the thumb still being dragged, this move would take the list to its last position, 4.
    Popup(WM_MOUSEMOVE, 190, 900);
    EXPECT_EQ(w->paletteFirstRow, 3);
}

TEST_F(SettingsWindowTest, ComboArrowsStepAndDoubleClickStepsOnce) {
    // The last of the 14 palettes, so that the next step has to wrap round to 0.
    settings.ApplyPalette(13);
    SendMessageW(w->window, WM_LBUTTONDOWN, MK_LBUTTON, Page(425, 250));  // colour mode next... style 0
    const int modeAfterOne = settings.spectrumColorMode;
    // Stands for the second press of a double click. It must not step again, so the mode stays
    // where the first press put it.
    SendMessageW(w->window, WM_LBUTTONDBLCLK, MK_LBUTTON, Page(425, 250));
    EXPECT_EQ(settings.spectrumColorMode, modeAfterOne);
    SendMessageW(w->window, WM_LBUTTONDOWN, MK_LBUTTON, Page(215, 250));  // palette next: 13 wraps to 0
    EXPECT_EQ(settings.spectrumPalette, 0);
    Calls.clear();
    const StyleCategory& bars = FindCategory(0);
    SendMessageW(w->window, WM_LBUTTONDOWN, MK_LBUTTON, Page(425, 200));  // style next
    EXPECT_EQ(settings.styleId, bars.styleIds[1]);
    EXPECT_EQ(Calls, (std::vector<std::wstring>{L"style:" + std::to_wstring(bars.styleIds[1])}));
    Calls.clear();
    SendMessageW(w->window, WM_LBUTTONDOWN, MK_LBUTTON, Page(215, 200));  // category next: no callback
    // A category step changes the style in the settings without calling setStyle, unlike a style
    // step.
    EXPECT_EQ(CategoryOfStyle(settings.styleId), GetCategoryLabels()[1].id);
    EXPECT_TRUE(Calls.empty());
}

TEST_F(SettingsWindowTest, SingleModeColourComboDragsTheWindow) {
    int last = 1;
    // This style has a single colour mode, so its colour box is disabled and a press there is
    // treated like one on the bare page.
    settings.SetStyle(9, last);
    w->OpenBlockPanel();
    Click(300, 250);
    // The press both closes the panel and drags. The bare page with a list open behaves
    // differently: there the press only closes the list.
    EXPECT_EQ(Drags, 1);
    EXPECT_FALSE(w->blockPanelOpen);
    SendMessageW(w->window, WM_MOUSEMOVE, 0, Page(425, 250));
    // A disabled box has no arrow zones, so the place where its next arrow would be must not light
    // up either.
    EXPECT_EQ(w->hoveredArrowZone, -1);
}

TEST_F(SettingsWindowTest, DeviceListChoosesASourceThroughTheCallback) {
    Click(100, 140);
    ASSERT_TRUE(w->deviceListOpen);
    EXPECT_TRUE(IsWindowVisible(w->popupWindow));
    RECT pr{};
    GetWindowRect(w->popupWindow, &pr);
    RECT wr{};
    GetWindowRect(w->window, &wr);
    EXPECT_EQ(pr.left - wr.left, 40);  // drawn bottom-left corner of the device box
    EXPECT_EQ(pr.top - wr.top, 174);
    EXPECT_EQ(pr.right - pr.left, 410);
    // A list is 15 pixels of margin plus 32 for each visible row: 79 for two sources.
    EXPECT_EQ(pr.bottom - pr.top, 2 * 32 + 15);
    Calls.clear();
    // y 52 gives (52 - 15) / 32 = 1, the second source.
    Popup(WM_LBUTTONDOWN, 50, 15 + 32 + 5);
    EXPECT_EQ(Calls, (std::vector<std::wstring>{L"select:id-b"}));
    EXPECT_EQ(settings.selectedSourceIndex, 1);
    EXPECT_FALSE(w->deviceListOpen);
    EXPECT_FALSE(IsWindowVisible(w->popupWindow));

    // A refused source leaves the index and schedules no save; the list still closes.
    SelectSourceResult = false;
    Click(100, 140);
    KillTimer(w->window, kSettingsFlushTimer);  // the box click's own save
    Calls.clear();
    Popup(WM_LBUTTONDOWN, 50, 20);
    EXPECT_EQ(settings.selectedSourceIndex, 1);
    EXPECT_FALSE(w->deviceListOpen);
    // The select call itself is the first entry, so only a count above 1 would mean that a save
    // was made.
    EXPECT_FALSE(WaitFor([] { return Calls.size() > 1; }, 250));
}

TEST_F(SettingsWindowTest, LongAndEmptyDeviceLists) {
    settings.sources.clear();
    // One more source than the ten rows a list shows, which forces scrolling.
    for (int i = 0; i < 11; ++i) settings.sources.push_back(DeviceEntry{L"id" + std::to_wstring(i), L"源", false});
    settings.selectedSourceIndex = 10;
    Click(100, 140);
    ASSERT_TRUE(w->deviceListOpen);
    // The list opens scrolled just far enough to show the selected source: rows 1 to 10 are
    // visible, and the selection is 10.
    EXPECT_EQ(w->deviceFirstRow, 1);
    RECT pr{};
    GetWindowRect(w->popupWindow, &pr);
    EXPECT_EQ(pr.bottom - pr.top, 335);
    // The scroll bar's zone takes no row: the list stays open.
    Popup(WM_LBUTTONDOWN, 395, 100);
    EXPECT_TRUE(w->deviceScrollDrag);
    Popup(WM_LBUTTONUP, 395, 100);
    // Visible row 0 with one row scrolled off is source 1, so the scroll offset has to be added to
    // the row under the pointer.
    Popup(WM_LBUTTONDOWN, 380, 15 + 5);  // first visible row, left of the bar
    EXPECT_EQ(settings.selectedSourceIndex, 1);
    EXPECT_FALSE(w->deviceListOpen);

    // The selected index still says 1 while there are no sources left, so opening the list must
    // not use it to look one up.
    settings.sources.clear();
    Click(100, 140);
    ASSERT_TRUE(w->deviceListOpen);
    GetWindowRect(w->popupWindow, &pr);
    // With no rows only the margin is left. The list opens all the same, and a press in it just
    // closes it.
    EXPECT_EQ(pr.bottom - pr.top, 15);
    EXPECT_EQ(pr.right - pr.left, 410);
    Popup(WM_LBUTTONDOWN, 50, 5);
    EXPECT_FALSE(w->deviceListOpen);
}

TEST_F(SettingsWindowTest, CategoryAndColourModeRowsApply) {
    Click(60, 200);
    ASSERT_TRUE(w->categoryListOpen);
    RECT pr{};
    GetWindowRect(w->popupWindow, &pr);
    EXPECT_EQ(pr.bottom - pr.top, 3 * 32 + 15);
    Calls.clear();
    Popup(WM_LBUTTONDOWN, 50, 15 + 64 + 5);
    const int third = GetCategoryLabels()[2].id;
    // Choosing a category picks the first style in it, again without calling setStyle.
    EXPECT_EQ(settings.styleId, FindCategory(third).styleIds.front());
    EXPECT_TRUE(Calls.empty());

    int last = 1;
    settings.SetStyle(0, last);
    const std::vector<int> modes = ColorModesForStyle(0);
    // Guards the use of modes[1] below.
    ASSERT_GE(modes.size(), 2u);
    Click(300, 250);
    ASSERT_TRUE(w->colorModeListOpen);
    Popup(WM_LBUTTONDOWN, 50, 15 + 32 + 5);
    EXPECT_EQ(settings.spectrumColorMode, modes[1]);
}

TEST_F(SettingsWindowTest, PaletteListScrollsAndKeepsItsPosition) {
    Click(60, 250);
    ASSERT_TRUE(w->paletteListOpen);
    RECT pr{};
    GetWindowRect(w->popupWindow, &pr);
    EXPECT_EQ(pr.bottom - pr.top, 335);
    EXPECT_EQ(pr.right - pr.left, 201);
    Popup(WM_MOUSEWHEEL, 10, 10, MAKEWPARAM(0, static_cast<WORD>(-120)));
    EXPECT_EQ(w->paletteFirstRow, 3);
    // Half a notch scrolls nothing.
    Popup(WM_MOUSEWHEEL, 10, 10, MAKEWPARAM(0, static_cast<WORD>(-60)));
    EXPECT_EQ(w->paletteFirstRow, 3);
    Popup(WM_MOUSEMOVE, 50, 15 + 5);
    // The hover row counts from the start of the list, not from the first visible row: visible row
    // 0 plus 3 scrolled off.
    EXPECT_EQ(w->paletteHoverRow, 3);
    // The scroll thumb: drag to the bottom.
    Popup(WM_LBUTTONDOWN, 190, 200);
    ASSERT_TRUE(w->paletteScrollDrag);
    Popup(WM_MOUSEMOVE, 190, 900);
    // The last position is 14 palettes minus 10 visible rows, and dragging past the end stops
    // there.
    EXPECT_EQ(w->paletteFirstRow, 4);
    Popup(WM_LBUTTONUP, 190, 900);
    EXPECT_FALSE(w->paletteScrollDrag);
    // The row of the current palette changes nothing.
    const int before = settings.spectrumPalette;
    // The four rows scrolled off are subtracted to turn the palette's number into a visible row.
    Popup(WM_LBUTTONDOWN, 50, 15 + 32 * (before - 4) + 5);
    EXPECT_FALSE(w->paletteListOpen);
    EXPECT_EQ(settings.spectrumPalette, before);
    Click(60, 250);
    // Opened again, the palette list is still where it was left, so visible row 9 below is palette
    // 9 + 4 = 13.
    EXPECT_EQ(w->paletteFirstRow, 4);
    Popup(WM_LBUTTONDOWN, 50, 15 + 32 * 9 + 5);  // palette 13
    EXPECT_EQ(settings.spectrumPalette, 13);
}

TEST_F(SettingsWindowTest, StyleListSkipsTheCallbackForTheCurrentStyle) {
    Click(300, 200);
    ASSERT_TRUE(w->styleListOpen);
    Calls.clear();
    Popup(WM_LBUTTONDOWN, 50, 20);  // row 0, the current style 0
    EXPECT_TRUE(Calls.empty());
    Click(300, 200);
    Popup(WM_LBUTTONDOWN, 50, 15 + 32 + 5);
    const int second = FindCategory(0).styleIds[1];
    EXPECT_EQ(settings.styleId, second);
    EXPECT_EQ(Calls, (std::vector<std::wstring>{L"style:" + std::to_wstring(second)}));
}

TEST_F(SettingsWindowTest, BlockPanelSetsSizesOnPressAndDrag) {
    Click(160, 200);
    ASSERT_TRUE(w->blockPanelOpen);
    RECT pr{};
    GetWindowRect(w->popupWindow, &pr);
    RECT wr{};
    GetWindowRect(w->window, &wr);
    EXPECT_EQ(pr.top - wr.top, 238);
    EXPECT_EQ(pr.right - pr.left, 410);
    EXPECT_EQ(pr.bottom - pr.top, 188);
    Calls.clear();
    Popup(WM_LBUTTONDOWN, 164, 43 + 62 + 5);
    EXPECT_EQ(settings.barBlockHeight, 2);
    // The press applies the new size at once, so the spectrum follows the drag; writing the file
    // is left to the timer.
    EXPECT_EQ(Calls, (std::vector<std::wstring>{L"apply"}));
    Popup(WM_MOUSEMOVE, 600, 0);
    // x 600 lies far beyond the 410 wide panel and is clamped to the highest value, 80.
    EXPECT_EQ(settings.barBlockHeight, 80);
    Popup(WM_LBUTTONUP, 600, 0);
    EXPECT_EQ(w->blockDragSlider, -1);
    Popup(WM_LBUTTONDOWN, 10, 10);  // no row: closes
    EXPECT_FALSE(w->blockPanelOpen);
    EXPECT_FALSE(IsWindowVisible(w->popupWindow));
    // The apply from the press would satisfy FlushFired straight away, so it is removed before
    // waiting for the real save.
    Calls.clear();
    EXPECT_TRUE(FlushFired());
}

TEST_F(SettingsWindowTest, EmptyPageAndTitleBarCloseOpenPopups) {
    Click(60, 250);
    ASSERT_TRUE(w->paletteListOpen);
    Click(150, 540);  // nothing there: closes the list, counts as handled
    EXPECT_FALSE(w->paletteListOpen);
    EXPECT_FALSE(IsWindowVisible(w->popupWindow));
    EXPECT_EQ(Drags, 0);
    Click(160, 200);
    ASSERT_TRUE(w->blockPanelOpen);
    Click(200, 30);  // title bar: closes and drags
    EXPECT_FALSE(w->blockPanelOpen);
    EXPECT_EQ(Drags, 1);
}

TEST_F(SettingsWindowTest, RefreshPaintsOnlyWhileVisible) {
    settings.alwaysOnTop = false;
    // Paints once, so that the buffer exists and shows the box unchecked.
    Pixel(0, 0);
    // The window position of page point (22, 94), inside the first checkbox. The buffer is read
    // directly here and below, because Pixel would force a repaint and hide whether Refresh did
    // the painting.
    const std::uint32_t before = static_cast<const std::uint32_t*>(w->dibBits)[(10 + 94) * 500 + 20 + 22];
    EXPECT_EQ(Red(before), 255);
    settings.alwaysOnTop = true;
    ShowWindow(w->window, SW_HIDE);
    w->Refresh();
    EXPECT_EQ(static_cast<const std::uint32_t*>(w->dibBits)[(10 + 94) * 500 + 20 + 22], before);
    // Shows the window without activating it.
    ShowWindow(w->window, SW_SHOWNA);
    w->Refresh();
    EXPECT_LT(Red(static_cast<const std::uint32_t*>(w->dibBits)[(10 + 94) * 500 + 20 + 22]), 120);
}

// The popup's picture drawn into a DIB of its size.
std::vector<std::uint32_t> DrawPopupPicture(SettingsWindow& w, int width, int height) {
    // Stays empty when any step fails, so callers check the size before they index into it.
    std::vector<std::uint32_t> out;
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, so pixel (x, y) is at y * width + x.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, dib);
    ComPtr<ID2D1Factory> factory;
    ComPtr<ID2D1DCRenderTarget> target;
    const D2D1_RENDER_TARGET_PROPERTIES props = D2D1::RenderTargetProperties(
        D2D1_RENDER_TARGET_TYPE_SOFTWARE, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED));
    const RECT bounds{0, 0, width, height};
    if (SUCCEEDED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), nullptr,
                                    factory.put_void())) &&
        SUCCEEDED(factory->CreateDCRenderTarget(&props, target.put())) && SUCCEEDED(target->BindDC(dc, &bounds))) {
        target->BeginDraw();
        const bool drawn = w.DrawPopup(target.get(), width, height);
        if (SUCCEEDED(target->EndDraw()) && drawn) {
            // GDI may hold drawing back in a batch; it has to be flushed before the bits are read
            // through the pointer.
            GdiFlush();
            const auto* p = static_cast<const std::uint32_t*>(bits);
            // Copied out because the memory belongs to the bitmap, which is deleted below.
            out.assign(p, p + width * height);
        }
    }
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
    return out;
}

TEST_F(SettingsWindowTest, PopupPicturesOfAListAndTheBlockPanel) {
    Pixel(0, 0);  // the page's paint makes the DirectWrite factory the popup uses
    Click(60, 250);
    ASSERT_TRUE(w->paletteListOpen);
    // Hover and scroll are set by hand, so the picture does not depend on where the clicks left
    // them. Row 0 is hovered and has its middle at y 15 + 16, row 1 at 15 + 48.
    w->paletteHoverRow = 0;
    w->paletteFirstRow = 0;
    std::vector<std::uint32_t> list = DrawPopupPicture(*w, 201, 335);
    ASSERT_EQ(list.size(), 201u * 335u);
    auto at = [](const std::vector<std::uint32_t>& img, int width, int x, int y) {
        return img[static_cast<size_t>(y * width + x)];
    };
    const std::uint32_t hovered = at(list, 201, 5, 15 + 16);
    EXPECT_LT(Red(hovered), 235);
    EXPECT_GT(Blue(hovered), 245);
    EXPECT_EQ(Red(at(list, 201, 5, 15 + 48)), 255);  // next row: white
    EXPECT_EQ(Red(at(list, 201, 100, 5)), 255);      // top margin
    EXPECT_EQ(Red(at(list, 201, 0, 100)), 198);      // border
    // The scroll bar: thumb at the top of its track, plain track lower down.
    const std::uint32_t thumb = at(list, 201, 194, 30);
    const std::uint32_t track = at(list, 201, 194, 300);
    EXPECT_LT(Red(thumb), 250);
    EXPECT_LT(Red(track), 250);
    EXPECT_NE(thumb, track);
    EXPECT_EQ(Red(at(list, 201, 188, 300)), 255);  // left of the track

    Click(160, 200);
    ASSERT_TRUE(w->blockPanelOpen);
    settings.barBlockHeight = 41;  // halfway between 2 and 80
    std::vector<std::uint32_t> panel = DrawPopupPicture(*w, 410, 188);
    ASSERT_EQ(panel.size(), 410u * 188u);
    // On the track of the second slider. At half its range the knob is centred on x 266, so x 200
    // is on the filled part and x 330 on the plain one.
    const int y = 54 + 62 + 2;
    const std::uint32_t filled = at(panel, 410, 200, y);
    EXPECT_LT(Red(filled), 60);
    EXPECT_GT(Blue(filled), 230);
    const std::uint32_t rest = at(panel, 410, 330, y);
    EXPECT_EQ(Red(rest), 222);
    EXPECT_EQ(Green(rest), 227);
    EXPECT_EQ(Red(at(panel, 410, 266, y)), 255);  // the knob's white centre
}

TEST_F(SettingsWindowTest, ArrowStepOfAnotherBoxLeavesAnOpenListShown) {
    Click(300, 250);  // colour-mode list
    ASSERT_TRUE(w->colorModeListOpen);
    // Stepping the palette or the category must leave a different box's open list alone; only the
    // style arrows below close it.
    Click(215, 250);  // palette next zone
    EXPECT_TRUE(w->colorModeListOpen);
    EXPECT_TRUE(IsWindowVisible(w->popupWindow));
    Click(215, 200);  // category next zone
    EXPECT_TRUE(w->colorModeListOpen);
    EXPECT_TRUE(IsWindowVisible(w->popupWindow));
    Click(425, 200);  // style next zone closes the other lists
    EXPECT_FALSE(w->colorModeListOpen);
    EXPECT_FALSE(IsWindowVisible(w->popupWindow));
}

// A category step changes the rows of the style and colour-mode lists: an
// open one is drawn again at once, rows and height, and its drawn rows are
// what a click applies.
TEST_F(SettingsWindowTest, ListLeftOpenByACategoryStepShowsTheNewRows) {
    struct Case {
        const char* list;
        int boxY;
        // Points to the member that tells whether this case's list is open, so one loop can check
        // both lists.
        bool SettingsWindow::*open;
        int (*rows)(const AppSettings& s);
    };
    const Case cases[] = {
        {"style", 200, &SettingsWindow::styleListOpen,
         [](const AppSettings& s) {
             return static_cast<int>(FindCategory(CategoryOfStyle(s.styleId)).styleIds.size());
         }},
        {"colour mode", 250, &SettingsWindow::colorModeListOpen,
         [](const AppSettings& s) { return static_cast<int>(ColorModesForStyle(s.styleId).size()); }},
    };
    for (const Case& c : cases) {
        int last = 1;
        settings.SetStyle(0, last);
        Click(300, c.boxY);
        ASSERT_TRUE((*w).*c.open) << c.list;
        // There are three categories, so three steps go once round and end at the bars again,
        // which the check after the loop confirms.
        for (int step = 0; step < 3; ++step) {
            Click(215, 200);  // the category's next zone
            ASSERT_TRUE((*w).*c.open) << c.list;
            RECT pr{};
            GetWindowRect(w->popupWindow, &pr);
            EXPECT_EQ(pr.bottom - pr.top, ListHeight(c.rows(settings))) << c.list << " after step " << step;
        }
        // Back in the bars: a click on a row other than the current one applies that row.
        ASSERT_EQ(CategoryOfStyle(settings.styleId), 0);
        const bool style = c.open == &SettingsWindow::styleListOpen;
        const std::vector<int> modes = ColorModesForStyle(settings.styleId);
        // For colour modes this picks the other one of the first two: current index 0 gives row 1,
        // and 1 gives row 0. A click on the current row would change nothing and prove nothing.
        const int r = style ? 1 : 1 - IndexInModeList(modes, settings.spectrumColorMode);
        const int want = style ? FindCategory(0).styleIds[1] : modes[static_cast<size_t>(r)];
        ASSERT_NE(style ? settings.styleId : settings.spectrumColorMode, want) << c.list;
        Popup(WM_LBUTTONDOWN, 50, 15 + 32 * r + 5);
        EXPECT_FALSE((*w).*c.open) << c.list;
        EXPECT_EQ(style ? settings.styleId : settings.spectrumColorMode, want) << c.list;
    }
}

TEST_F(SettingsWindowTest, HidingClosesEveryPopup) {
    Click(60, 250);
    ASSERT_TRUE(w->paletteListOpen);
    // Hidden directly, without a close message, so the popups must follow the window's visibility
    // and not only its own closing code.
    ShowWindow(w->window, SW_HIDE);
    EXPECT_FALSE(w->paletteListOpen);
    EXPECT_FALSE(IsWindowVisible(w->popupWindow));
}

TEST_F(SettingsWindowTest, GradientInsertDragRemoveEraseAndPick) {
    settings.spectrumGradient = {{0.0f, 0x0000FF}, {1.0f, 0xFF0000}};
    // Insert in the middle, then drag it 18 down: removed.
    SendMessageW(w->window, WM_LBUTTONDOWN, MK_LBUTTON, Page(225, 310));
    // The press at x 225 inserts a stop at (225 - 20) / 410 = 0.5, and the same press already
    // starts dragging it.
    ASSERT_EQ(settings.spectrumGradient.size(), 3u);
    // Once edited by hand, the gradient no longer belongs to a numbered palette.
    EXPECT_EQ(settings.spectrumPalette, -1);
    EXPECT_EQ(w->draggedStop, 1);
    SendMessageW(w->window, WM_MOUSEMOVE, MK_LBUTTON, Page(225, 328));
    EXPECT_EQ(settings.spectrumGradient.size(), 2u);
    EXPECT_EQ(w->draggedStop, -1);
    // The stop is gone by the time the button is released, so the release has no handle left to
    // open the picker for.
    SendMessageW(w->window, WM_LBUTTONUP, 0, Page(225, 328));
    EXPECT_EQ(PickerCalls, 0);

    // A click on a handle without moving opens the picker with the stop's colour.
    PickerAnswer = true;
    PickerColour = 0x00FF00;
    SendMessageW(w->window, WM_LBUTTONDOWN, MK_LBUTTON, Page(430, 330));
    EXPECT_EQ(w->draggedStop, 1);
    // Let go two pixels away with no move message in between, which still counts as a click.
    SendMessageW(w->window, WM_LBUTTONUP, 0, Page(432, 332));
    EXPECT_EQ(PickerCalls, 1);
    EXPECT_EQ(PickerInitial, 0xFF0000u);
    EXPECT_EQ(settings.spectrumGradient[1].color, 0x00FF00u);
    // Moved 3 pixels: no picker.
    SendMessageW(w->window, WM_LBUTTONDOWN, MK_LBUTTON, Page(430, 330));
    // Three pixels of real movement turn the press into a drag, and the release then opens no
    // picker.
    SendMessageW(w->window, WM_MOUSEMOVE, MK_LBUTTON, Page(427, 330));
    SendMessageW(w->window, WM_LBUTTONUP, 0, Page(427, 330));
    EXPECT_EQ(PickerCalls, 1);

    // Right click erases only above two stops.
    EXPECT_EQ(SendMessageW(w->window, WM_RBUTTONDOWN, 0, Page(20, 330)), 0);
    EXPECT_EQ(settings.spectrumGradient.size(), 2u);
    SendMessageW(w->window, WM_LBUTTONDOWN, MK_LBUTTON, Page(100, 310));
    SendMessageW(w->window, WM_LBUTTONUP, 0, Page(100, 310));
    ASSERT_EQ(settings.spectrumGradient.size(), 3u);
    SendMessageW(w->window, WM_RBUTTONDOWN, 0, Page(100, 330));
    EXPECT_EQ(settings.spectrumGradient.size(), 2u);

    // Ten stops: nothing inserted, the hint shows.
    while (settings.spectrumGradient.size() < 10) {
        // The x depends on the number of stops, 120 at two and 400 at nine, so each pass presses a
        // fresh spot. The loop relies on every press adding a stop.
        SendMessageW(w->window, WM_LBUTTONDOWN, MK_LBUTTON,
                     Page(40 + 40 * static_cast<int>(settings.spectrumGradient.size()), 305));
        SendMessageW(w->window, WM_LBUTTONUP, 0, Page(0, 0));
    }
    // The hint shows for 1.5 s from the click, however long the click took.
    const ULONGLONG clicked = GetTickCount64();
    SendMessageW(w->window, WM_LBUTTONDOWN, MK_LBUTTON, Page(405, 305));
    SendMessageW(w->window, WM_LBUTTONUP, 0, Page(405, 305));
    EXPECT_EQ(settings.spectrumGradient.size(), 10u);
    EXPECT_GE(w->hintDeadline, clicked + 1500);
}

TEST_F(SettingsWindowTest, RightClickDuringAStopDragDoesNothing) {
    settings.spectrumGradient = {{0.0f, 0x0000FF}, {0.5f, 0x00FF00}, {1.0f, 0xFF0000}};
    SendMessageW(w->window, WM_LBUTTONDOWN, MK_LBUTTON, Page(225, 330));
    ASSERT_EQ(w->draggedStop, 1);
    // With three stops a right click on the first handle would normally erase it. During a drag
    // that would shift the indices, and the dragged index 1 would then mean the blue end stop.
    EXPECT_EQ(SendMessageW(w->window, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, Page(20, 330)), 0);
    EXPECT_EQ(settings.spectrumGradient.size(), 3u);
    EXPECT_EQ(w->draggedStop, 1);
    EXPECT_EQ(settings.spectrumGradient[1].color, 0x00FF00u);
    SendMessageW(w->window, WM_MOUSEMOVE, MK_LBUTTON, Page(300, 330));
    SendMessageW(w->window, WM_LBUTTONUP, 0, Page(300, 330));
    ASSERT_EQ(settings.spectrumGradient.size(), 3u);
    EXPECT_EQ(settings.spectrumGradient[1].color, 0x00FF00u);  // the dragged stop moved, the end stayed
    // The bar starts at x 20 and is 410 wide, so x 300 is position 280 / 410, about 0.683.
    EXPECT_NEAR(settings.spectrumGradient[1].position, 280.0f / 410.0f, 0.001f);
    EXPECT_EQ(settings.spectrumGradient[0].color, 0x0000FFu);
}

TEST_F(SettingsWindowTest, ListsAndBlockPanelCloseBeforeThePicker) {
    settings.spectrumGradient = {{0.0f, 0x0000FF}, {1.0f, 0xFF0000}};
    // Makes FakePicker note whether a popup is up at the moment it is called.
    PickerWindow = w.get();
    struct Case {
        const char* what;
        int x, y;  // the click that opens it
    };
    for (const Case& c :
         {Case{"palette list", 60, 250}, Case{"block panel", 160, 200}, Case{"device list", 100, 140}}) {
        Click(c.x, c.y);
        ASSERT_TRUE(w->AnyListOpen() || w->blockPanelOpen) << c.what;
        const int calls = PickerCalls;
        SendMessageW(w->window, WM_LBUTTONDOWN, MK_LBUTTON, Page(430, 330));  // the last stop's handle
        SendMessageW(w->window, WM_LBUTTONUP, 0, Page(430, 330));
        // Makes sure the picker ran for this case; otherwise the flag checked next would be left
        // over from an earlier one.
        ASSERT_EQ(PickerCalls, calls + 1) << c.what;
        EXPECT_FALSE(PopupUpAtPicker) << c.what;
        EXPECT_FALSE(IsWindowVisible(w->popupWindow)) << c.what;
    }
}

// Answers the first dialog box of this process with a command (IDOK or IDCANCEL).
class DialogAnswerer {
public:
    // PickColor blocks its caller until the dialog is answered, so the answer has to come from a
    // second thread, started before the call.
    explicit DialogAnswerer(WPARAM command) : command_(command), thread_([this] { Run(); }) {}
    // Ends the thread even if no dialog ever appeared; the flag must be set before the join, or
    // the join could wait for good.
    ~DialogAnswerer() {
        stop_ = true;
        thread_.join();
    }
    bool answered() const { return answered_; }

private:
    // Callback for EnumWindows. It takes only visible windows of this process with the system's
    // dialog class, so another program's dialog is not answered, and it returns FALSE to stop at
    // the first match.
    static BOOL CALLBACK Find(HWND h, LPARAM p) {
        DWORD pid = 0;
        GetWindowThreadProcessId(h, &pid);
        wchar_t cls[16] = {};
        GetClassNameW(h, cls, 16);
        if (pid == GetCurrentProcessId() && std::wstring(cls) == L"#32770" && IsWindowVisible(h)) {
            *reinterpret_cast<HWND*>(p) = h;
            return FALSE;
        }
        return TRUE;
    }
    void Run() {
        while (!stop_ && !answered_) {
            HWND dialog = nullptr;
            EnumWindows(Find, reinterpret_cast<LPARAM>(&dialog));
            if (dialog) {
                // Posted, not sent: the dialog's own message loop on the test thread picks it up
                // as if the button had been pressed.
                PostMessageW(dialog, WM_COMMAND, command_, 0);
                answered_ = true;
            }
            Sleep(50);
        }
    }
    WPARAM command_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> answered_{false};
    // Must stay the last member. Members are initialised in the order of declaration, and the
    // thread reads the two flags and the command as soon as it starts.
    std::thread thread_;
};

TEST(PickColorDialog, OkReturnsTheDialogColourAndCancelReturnsFalse) {
    COLORREF chosen = 0;
    {
        // The inner scope ends this helper before the next dialog opens, so it cannot press OK in
        // the one that is to be cancelled.
        DialogAnswerer ok(IDOK);
        // Nobody touches the dialog before OK, so the colour that comes back is the one it was
        // opened with.
        EXPECT_TRUE(PickColor(nullptr, RGB(12, 34, 56), chosen));
        EXPECT_TRUE(ok.answered());
    }
    EXPECT_EQ(chosen, RGB(12, 34, 56));
    chosen = 7;
    {
        DialogAnswerer cancel(IDCANCEL);
        EXPECT_FALSE(PickColor(nullptr, RGB(1, 2, 3), chosen));
    }
    // The 7 set beforehand has to survive: cancelling leaves the output untouched.
    EXPECT_EQ(chosen, 7u);
}

TEST_F(SettingsWindowTest, PaintDrawsCardControlsAndStates) {
    settings.alwaysOnTop = true;
    // Both stops are red in COLORREF order, so the whole bar is red wherever it is sampled.
    settings.spectrumGradient = {{0.0f, 0x0000FF}, {1.0f, 0x0000FF}};
    const std::uint32_t corner = Pixel(0, 0);
    // Without a buffer Pixel returns 0, which would pass the transparency check below for the
    // wrong reason.
    ASSERT_NE(w->dibBits, nullptr);
    EXPECT_LT(Alpha(corner), 20);  // outside the shadow
    const std::uint32_t card = Pixel(20 + 200, 10 + 540);
    EXPECT_EQ(Alpha(card), 255);
    EXPECT_EQ(Red(card), 255);
    EXPECT_EQ(Blue(card), 255);
    // Checked box: the accent gradient; unchecked: white.
    const std::uint32_t checked = Pixel(20 + 22, 10 + 94);
    EXPECT_LT(Red(checked), 120);
    EXPECT_GT(Blue(checked), 200);
    const std::uint32_t unchecked = Pixel(20 + 167, 10 + 94);
    EXPECT_EQ(Red(unchecked), 255);
    // The gradient bar in the stops' red.
    const std::uint32_t bar = Pixel(20 + 200, 10 + 312);
    EXPECT_GT(Red(bar), 240);
    EXPECT_LT(Blue(bar), 20);
    // The sensitivity track is filled up to its value and grey beyond.
    settings.sensitivity = 100;
    // At 100, just under half of the range 3 to 200, the knob lies between the two samples, so x
    // 200 is filled and x 390 is not.
    const std::uint32_t filled = Pixel(20 + 200, 10 + 398);
    const std::uint32_t empty = Pixel(20 + 390, 10 + 398);
    EXPECT_GT(Blue(filled), 200);
    EXPECT_EQ(Red(empty), 222);
    // Restore button: accent on its left, second accent on its right.
    const std::uint32_t left = Pixel(20 + 115, 10 + 490);
    const std::uint32_t right = Pixel(20 + 277, 10 + 490);
    EXPECT_LT(Red(left), 60);
    EXPECT_GT(Red(right), 140);
    // The close button is grey, and turns red under the pointer.
    const POINT cross = testing_support::CloseButtonCross(kSettingsCardWidth, kSettingsShadow);
    EXPECT_EQ(Pixel(cross.x, cross.y), 0xFF6B7784u);  // (107, 119, 132)
    // No move follows, so the pointer counts as being over the button for the samples below.
    SendMessageW(w->window, WM_MOUSEMOVE, 0, Page(442, 29));
    EXPECT_TRUE(w->closeHover);
    EXPECT_EQ(Pixel(cross.x, cross.y), 0xFFDC2626u);  // (220, 38, 38)
    bool red = false;
    // Searches seven points along the cross's diagonal and accepts any clearly red one, so
    // smoothed edges do not decide the result.
    for (int d = -3; d <= 3 && !red; ++d) {
        const std::uint32_t p = Pixel(20 + 442 + d, 10 + 29 + d);
        red = Red(p) > 180 && Green(p) < 120;
    }
    EXPECT_TRUE(red);
    // Block button only for bar styles.
    const std::uint32_t blockIcon = Pixel(20 + 166, 10 + 196);
    EXPECT_LT(Red(blockIcon), 200);
    int last = 1;
    // The first style of the next category is not a bar style, so the same pixel must now show the
    // plain card.
    settings.SetStyle(FindCategory(1).styleIds.front(), last);
    const std::uint32_t noBlock = Pixel(20 + 166, 10 + 196);
    EXPECT_EQ(Red(noBlock), 255);
}

TEST_F(SettingsWindowTest, PaintShowsDisabledComboAndEmptyGradient) {
    int last = 1;
    settings.SetStyle(9, last);
    // With no stops to draw, the bar falls back to the two accent colours, as the samples at its
    // ends check.
    settings.spectrumGradient.clear();
    const std::uint32_t disabled = Pixel(20 + 234, 10 + 247);
    EXPECT_EQ(Red(disabled), 247);
    EXPECT_EQ(Green(disabled), 249);
    EXPECT_EQ(Blue(disabled), 251);
    const std::uint32_t enabled = Pixel(20 + 25, 10 + 247);  // palette combo
    EXPECT_EQ(Red(enabled), 255);
    // Accent (31,151,247) on the left of the bar, second accent (164,76,251) on the right.
    const std::uint32_t left = Pixel(20 + 22, 10 + 312);
    const std::uint32_t right = Pixel(20 + 428, 10 + 312);
    EXPECT_LT(Red(left), 50);
    EXPECT_GT(Green(left), 130);
    EXPECT_GT(Red(right), 150);
    EXPECT_LT(Green(right), 100);
    // No handles under the bar.
    EXPECT_EQ(Red(Pixel(20 + 20, 10 + 334)), 255);
}

}  // namespace
