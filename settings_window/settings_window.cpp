// The settings window's shell: the object, its window classes and windows,
// placement, the two window procedures, message dispatch and click routing,
// the page controls (checkboxes, device box, combo boxes with their arrow
// zones, block button, sliders), the gradient editor's mouse handling, the
// delayed save and restoring the defaults. Painting is in settings_paint.cpp,
// the popup's lists and block panel in settings_popup.cpp.
#include "settings_window/settings_window.h"

#include <windowsx.h>
#include <commctrl.h>
#include <commdlg.h>

#include "core/app_identity.h"
#include "core/catalogue.h"
#include "settings_window/gradient_editor.h"
#include "settings_window/settings_layout.h"
#include "ui/window_object.h"

// Turns mouse input on one window into edits of a shared settings object, and tells the rest of
// the program about them through callbacks. SettingsWindowProc ties the object to its window and
// passes messages to HandleMessage, which shifts client coordinates to page coordinates and lets
// RouteClick find the control under a press. Edits go straight into the settings, while saving
// waits for a timer that later edits restart, for a slider's release, or for the window being
// hidden or destroyed. Drags span several messages: draggedStop and activeSlider carry them from
// press to release, and mouse capture keeps the moves coming. Show has to create the windows
// first.
ColorPickerFunction SettingsColorPicker = PickColor;
// The picker and the drag are called through replaceable pointers because both run a modal loop. A
// null pointer turns the action off: callers test it before calling.
WindowDragFunction SettingsWindowDrag = BeginSystemWindowDrag;

// Writes chosen only when the dialog is confirmed. Cancelling and a dialog error both return false
// and leave chosen as it was.
bool PickColor(HWND owner, COLORREF initial, COLORREF& chosen) {
    // Custom colours are not remembered between calls.
    COLORREF custom[16] = {};
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = owner;
    cc.rgbResult = initial;
    cc.lpCustColors = custom;
    // CC_RGBINIT makes the dialog start from rgbResult; without it the initial colour would be
    // ignored.
    cc.Flags = CC_FULLOPEN | CC_RGBINIT;
    if (!ChooseColorW(&cc)) return false;
    chosen = cc.rgbResult;
    return true;
}

void BeginSystemWindowDrag(HWND window) {
    // The system's move loop takes the mouse capture for itself, so any capture held here is given
    // up first. The message then acts like a press on a title bar, and SendMessageW returns only
    // once the move has ended.
    ReleaseCapture();
    SendMessageW(window, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

// The settings pointer is used without a null test and is not freed here, so it has to be valid
// for as long as the window is in use. Callbacks may be left empty, since each is tested before it
// is called.
SettingsWindow::SettingsWindow(HINSTANCE instanceIn, HWND owner, AppSettings* settingsIn,
                               SettingsWindowCallbacks callbacksIn)
    : instance(instanceIn), ownerWindow(owner), settings(settingsIn), callbacks(std::move(callbacksIn)) {}

// Releases dependents before their makers: the text formats before the DirectWrite factory, the
// render target before the Direct2D factory.
SettingsWindow::~SettingsWindow() {
    buttonFormat.Reset();
    titleFormat.Reset();
    bodyFormat.Reset();
    dwriteFactory.Reset();
    renderTarget.Reset();
    d2dFactory.Reset();
}

// Creates the windows on the first call, or again after WM_NCDESTROY has cleared the handle. Later
// calls only place, repaint and raise the existing window.
void SettingsWindow::Show() {
    if (!window) {
        RegisterWindowClassOnce(instance, kSettingsWindowClass, SettingsWindowProc, 0, CS_DBLCLKS);
        RegisterWindowClassOnce(instance, kSettingsPopupClass, SettingsPopupProc, 0, 0, IDC_HAND);
        const std::wstring title = AppName + L"设置";
        // The result is not stored here because SettingsWindowProc sets window during WM_NCCREATE,
        // so the messages sent while the window is being created already find it set.
        CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kSettingsWindowClass, title.c_str(), WS_POPUP,
                        0, 0, kSettingsWindowWidth, kSettingsWindowHeight, ownerWindow, nullptr, instance, this);
        // Starts hidden at 1 by 1 pixel. WS_EX_NOACTIVATE keeps a click in the popup from taking
        // activation away, and being owned by the page's window means it is destroyed along with
        // it.
        popupWindow = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                                      kSettingsPopupClass, L"", WS_POPUP, 0, 0, 1, 1, window, nullptr, instance, this);
        INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
        tooltipWindow = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                        WS_POPUP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                        CW_USEDEFAULT, window, nullptr, instance, nullptr);
        if (tooltipWindow && window) {
            // The close button in window coordinates: card rectangle plus the shadow margin.
            const RectF close = CloseButtonBounds(static_cast<float>(kSettingsCardWidth));
            TOOLINFOW tool{};
            // The version-5 size: comctl32 without a manifest refuses the larger record.
            tool.cbSize = TTTOOLINFOW_V2_SIZE;
            // With TTF_SUBCLASS the tooltip watches the window's mouse messages itself, so
            // HandleMessage has none to relay.
            tool.uFlags = TTF_SUBCLASS;
            tool.hwnd = window;
            tool.uId = 0;
            tool.rect = RECT{
                static_cast<LONG>(close.left) + kSettingsShadow, static_cast<LONG>(close.top) + kSettingsShadow,
                static_cast<LONG>(close.right) + kSettingsShadow, static_cast<LONG>(close.bottom) + kSettingsShadow};
            tool.lpszText = const_cast<wchar_t*>(L"关闭");
            SendMessageW(tooltipWindow, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        }
    }
    if (!window) return;
    HMONITOR monitor = ownerWindow ? MonitorFromWindow(ownerWindow, MONITOR_DEFAULTTONEAREST)
                                   : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // The whole primary screen is the fallback if the monitor query fails; otherwise the work area
    // is used, which leaves out the taskbar.
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (GetMonitorInfoW(monitor, &info)) work = info.rcWork;
    const WindowOrigin origin = SettingsWindowOrigin(work.left, work.top, work.right, work.bottom);
    SetWindowPos(window, HWND_TOPMOST, origin.x, origin.y, kSettingsWindowWidth, kSettingsWindowHeight,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // The lists follow through WM_WINDOWPOSCHANGED; an open block panel follows here.
    if (blockPanelOpen) RenderPopup();
    InvalidateRect(window, nullptr, FALSE);
    // Paints at once instead of waiting for the message queue, so the content is current before
    // the window is brought to the foreground.
    UpdateWindow(window);
    SetForegroundWindow(window);
}

// A hidden window is skipped, since Show repaints it anyway when it next appears.
void SettingsWindow::Refresh() {
    if (!window || !IsWindowVisible(window)) return;
    if (AnyListOpen() || blockPanelOpen) RenderPopup();
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
}

// Restarts the wait on every call, so a run of quick edits ends in one save, kSettingsFlushMs
// after the last of them. flushPending records that a save is owed, for the paths that cannot wait
// for the timer.
void SettingsWindow::ScheduleFlush(HWND target) {
    KillTimer(target, kSettingsFlushTimer);
    SetTimer(target, kSettingsFlushTimer, kSettingsFlushMs, nullptr);
    flushPending = true;
}

// Does the owed save now, and nothing when none is owed. Pass false for apply when the program is
// ending and only the save still matters.
void SettingsWindow::FlushPending(bool apply) {
    if (!flushPending) return;
    // Cleared before the callbacks run, so a nested call from one of them finds nothing owed and
    // does not save again.
    flushPending = false;
    if (window) KillTimer(window, kSettingsFlushTimer);
    FlushChanges(apply);
}

// Saves whether or not a save is owed, and leaves flushPending and its timer alone. A timer
// already running will therefore save once more.
void SettingsWindow::FlushChanges(bool apply) {
    if (callbacks.save) callbacks.save();
    if (apply && callbacks.applyAnalysis) callbacks.applyAnalysis();
}

void SettingsWindow::RestoreDefaults() {
    settings->ResetToDefaults();
    // Has to follow the reset, because the palette is chosen by the style id that the reset has
    // just put in place.
    settings->ApplyStyleDefaultPalette(settings->styleId);
    lastLinearMode = settings->spectrumColorMode;
    // Only a negative id is looked up from the gradient; zero and above is kept.
    if (settings->spectrumPalette < 0) settings->spectrumPalette = MatchPalette(settings->spectrumGradient);
    deviceListOpen = categoryListOpen = styleListOpen = paletteListOpen = colorModeListOpen = false;
    CloseBlockPanel();
    if (callbacks.setStartWithWindows) callbacks.setStartWithWindows(false);
    if (callbacks.setLocked) callbacks.setLocked(false);
    if (callbacks.applyTopmost) callbacks.applyTopmost();
    if (callbacks.useDefaultSource) callbacks.useDefaultSource();
    // Saves immediately, so the caller need not start the flush timer.
    FlushChanges(true);
}

// Both windows are bound to the one object; neither frees it.
LRESULT CALLBACK SettingsWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    SettingsWindow* self = BindWindowObject<SettingsWindow>(hwnd, message, lParam);
    // Some messages, such as WM_GETMINMAXINFO, arrive before WM_NCCREATE has supplied the object;
    // they get the default handling.
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCCREATE) self->window = hwnd;
    return self->HandleMessage(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK SettingsPopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Unlike the main procedure this one does not record its handle. Show stores popupWindow from
    // the creation call, so it is not yet set during the popup's first creation messages.
    SettingsWindow* self = BindWindowObject<SettingsWindow>(hwnd, message, lParam);
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->HandlePopupMessage(hwnd, message, wParam, lParam);
}

// ---- controls ----

namespace {

// Tells HandleMessage what is left to do after a press. kHandled asks for the save timer and a
// repaint, kDone means the control has seen to its own follow-up, and kNotHandled lets the press
// drag the window.
enum class Click { kNotHandled, kHandled, kDone };

// Returns true when the press hit an arrow zone, after calling step with -1 or +1. False leaves
// the press to the rest of the box, which the callers use to open or close the list.
template <typename Fn>
bool HandleComboArrows(int n, bool disabled, float px, float py, Fn step) {
    if (disabled) return false;
    if (RectContains(ComboPrevRect(n), px, py)) {
        step(-1);
        return true;
    }
    if (RectContains(ComboNextRect(n), px, py)) {
        step(+1);
        return true;
    }
    return false;
}

void CallSetStyle(SettingsWindow& w) {
    if (w.callbacks.setStyle) w.callbacks.setStyle(w.settings->styleId);
}

// Each step is followed by the save timer and a repaint. A list of another
// box left open is drawn again: its rows and height follow the new state, so
// a click on a row applies what the row shows.
void AfterStep(SettingsWindow& w) {
    if (w.AnyListOpen()) w.RenderPopup();
    w.ScheduleFlush(w.window);
    InvalidateRect(w.window, nullptr, FALSE);
}

bool ClickCombos(SettingsWindow& w, float px, float py) {
    AppSettings& s = *w.settings;
    if (RectContains(ComboRect(kComboCategory), px, py)) {
        w.CloseBlockPanel();
        // An arrow press returns before the lists of the other boxes are closed, so one of them
        // may stay open; AfterStep redraws it.
        if (HandleComboArrows(kComboCategory, false, px, py, [&](int d) {
                StepCategory(s, d, w.lastLinearMode);
                AfterStep(w);
            }))
            return true;
        w.CloseDeviceList();
        w.CloseStyleList();
        w.ClosePaletteList();
        w.CloseColorModeList();
        // The box's own list is left out of the closing above, so its flag still tells whether
        // this press should open or close it.
        if (w.categoryListOpen)
            w.CloseCategoryList();
        else
            w.OpenCategoryList();
        return true;
    }
    if (RectContains(ComboRect(kComboStyle), px, py)) {
        w.CloseBlockPanel();
        w.CloseDeviceList();
        w.CloseCategoryList();
        w.ClosePaletteList();
        w.CloseColorModeList();
        if (HandleComboArrows(kComboStyle, false, px, py, [&](int d) {
                // The style callback runs only if the step reports true; the save and repaint
                // follow either way.
                if (StepCategoryStyle(s, d, w.lastLinearMode)) CallSetStyle(w);
                AfterStep(w);
            }))
            return true;
        if (w.styleListOpen)
            w.CloseStyleList();
        else
            w.OpenStyleList();
        return true;
    }
    if (RectContains(ComboRect(kComboPalette), px, py)) {
        w.CloseBlockPanel();
        if (HandleComboArrows(kComboPalette, false, px, py, [&](int d) {
                StepPalette(s, d);
                AfterStep(w);
            }))
            return true;
        w.CloseDeviceList();
        w.CloseCategoryList();
        w.CloseStyleList();
        w.CloseColorModeList();
        if (w.paletteListOpen)
            w.ClosePaletteList();
        else
            w.OpenPaletteList();
        return true;
    }
    return false;
}

void ClickCheckbox(SettingsWindow& w, int n) {
    AppSettings& s = *w.settings;
    if (n == 0) {
        s.alwaysOnTop = !s.alwaysOnTop;
    } else if (n == 1) {
        const bool v = !s.lockedSpectrumWindow;
        // With a callback present the new value is handed to it and the field is not written here.
        // Without one the field is set directly.
        if (w.callbacks.setLocked)
            w.callbacks.setLocked(v);
        else
            s.lockedSpectrumWindow = v;
    } else {
        s.startWithWindows = !s.startWithWindows;
    }
    // Both callbacks run whichever box was clicked, so they must accept an unchanged value:
    // toggling box 0 also calls setStartWithWindows with the current state.
    if (w.callbacks.applyTopmost) w.callbacks.applyTopmost();
    if (w.callbacks.setStartWithWindows) w.callbacks.setStartWithWindows(s.startWithWindows);
}

// Handles are tested before the bar, so pressing an existing stop grabs it rather than inserting
// another on top. Taking a handle returns kDone because nothing has changed yet; ReleaseStop
// decides later whether to save or to open the picker.
Click PressGradient(SettingsWindow& w, float px, float py) {
    GradientStops& stops = w.settings->spectrumGradient;
    const int handle = StopHandleAt(stops, px, py);
    if (handle >= 0) {
        w.draggedStop = handle;
        w.dragStartX = static_cast<int>(px);
        w.dragStartY = static_cast<int>(py);
        w.stopMoved = false;
        SetCapture(w.window);
        return Click::kDone;
    }
    if (!RectContains(GradientBarRect(), px, py)) return Click::kNotHandled;
    if (static_cast<int>(stops.size()) < kMaxGradientStops) {
        // The returned index becomes the dragged stop, so one press both inserts a stop and lets
        // it be moved without releasing the button.
        w.draggedStop = InsertStopAt(stops, px, AccentColor, SecondAccentColor);
        w.settings->spectrumPalette = kCustomPaletteId;
        w.dragStartX = static_cast<int>(px);
        w.dragStartY = static_cast<int>(py);
        // A new stop never opens the colour dialog on release.
        w.stopMoved = true;
        SetCapture(w.window);
        w.ScheduleFlush(w.window);
        return Click::kHandled;
    }
    // The gradient is full: nothing is inserted, and the hint's deadline is set 1.5 seconds ahead.
    // Returning kHandled brings the repaint.
    w.hintDeadline = GetTickCount64() + 1500;
    return Click::kHandled;
}

// The first matching control wins, so the order of the tests matters wherever areas overlap.
// Closing an open list or panel comes last, for presses that hit no control.
Click RouteClick(SettingsWindow& w, float px, float py) {
    AppSettings& s = *w.settings;
    if (HasBlockButton(s.styleId) && RectContains(BlockButtonRect(), px, py)) {
        if (w.blockPanelOpen)
            w.CloseBlockPanel();
        else
            w.OpenBlockPanel();
        return Click::kHandled;
    }
    if (RectContains(DeviceBoxRect(), px, py)) {
        w.CloseBlockPanel();
        w.CloseCategoryList();
        w.CloseStyleList();
        w.ClosePaletteList();
        w.CloseColorModeList();
        if (w.deviceListOpen)
            w.CloseDeviceList();
        else
            w.OpenDeviceList();
        return Click::kHandled;
    }
    if (ClickCombos(w, px, py)) return Click::kHandled;
    if (RectContains(ComboRect(kComboColorMode), px, py)) {
        w.CloseBlockPanel();
        // With a single colour mode there is nothing to step or list, so the press counts as empty
        // page and drags the window.
        if (ColorModeSingle(s.styleId)) return Click::kNotHandled;
        if (HandleComboArrows(kComboColorMode, false, px, py, [&](int d) {
                StepColorMode(s, d, w.lastLinearMode);
                AfterStep(w);
            }))
            return Click::kHandled;
        w.CloseDeviceList();
        w.CloseCategoryList();
        w.CloseStyleList();
        w.ClosePaletteList();
        if (w.colorModeListOpen)
            w.CloseColorModeList();
        else
            w.OpenColorModeList();
        return Click::kHandled;
    }
    for (int n = 0; n < 3; ++n) {
        if (RectContains(CheckboxRect(n), px, py)) {
            ClickCheckbox(w, n);
            return Click::kHandled;
        }
    }
    if (GradientHitTest(s.spectrumGradient, px, py)) {
        const Click c = PressGradient(w, px, py);
        // The hit test can accept a point that PressGradient then declines; such a press goes on
        // to the controls below.
        if (c != Click::kNotHandled) return c;
    }
    const int slider = SliderAt(px, py);
    if (slider != kSliderNone) {
        w.activeSlider = slider;
        // The value jumps to the pressed position at once, and the capture taken below lets the
        // drag continue outside the window.
        SliderField(s, slider) = SliderValueAt(slider, px);
        if (w.callbacks.applyAnalysis) w.callbacks.applyAnalysis();
        SetCapture(w.window);
        return Click::kHandled;
    }
    if (RectContains(RestoreButtonRect(), px, py)) {
        w.RestoreDefaults();
        // Needed here because kDone makes HandleMessage skip its own repaint. It skips the timer
        // too, as RestoreDefaults has already saved.
        InvalidateRect(w.window, nullptr, FALSE);
        return Click::kDone;
    }
    // With a list or panel open, a press on empty page only closes it; dragging the window takes
    // another press.
    if (w.AnyListOpen() || w.blockPanelOpen) {
        w.CloseBlockPanel();
        w.CloseAllLists();
        return Click::kHandled;
    }
    return Click::kNotHandled;
}

void HoverPass(SettingsWindow& w, float px, float py) {
    const SettingsHover now = HoverAt(px, py, w.settings->styleId);
    SettingsHover was;
    was.closeHover = w.closeHover;
    was.hoveredSlider = w.hoveredSlider;
    was.hoveredArrowZone = w.hoveredArrowZone;
    was.blockHover = w.blockHover;
    was.restoreHover = w.restoreHover;
    // Repaints only when some hover state differs, so moving about within one control costs no
    // painting.
    if (!SameHover(now, was)) {
        w.closeHover = now.closeHover;
        w.hoveredSlider = now.hoveredSlider;
        w.hoveredArrowZone = now.hoveredArrowZone;
        w.blockHover = now.blockHover;
        w.restoreHover = now.restoreHover;
        InvalidateRect(w.window, nullptr, FALSE);
    }
    const bool hand = HandCursorAt(px, py, w.settings->styleId, w.settings->spectrumGradient);
    SetCursor(LoadCursorW(nullptr, hand ? IDC_HAND : IDC_ARROW));
}

// Ends a stop drag; a click on a handle that did not move opens the picker
// (after the capture is given back, so the dialog can take it).
void ReleaseStop(SettingsWindow& w, bool released) {
    GradientStops& stops = w.settings->spectrumGradient;
    const int index = w.draggedStop;
    const bool moved = w.stopMoved;
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED before it returns. With
    // draggedStop still set, that message would end the same drag a second time.
    w.draggedStop = -1;
    w.stopMoved = false;
    if (released) ReleaseCapture();
    // The index can lie past the end when the last stop was removed during the drag. That case and
    // a moved stop are only saved; the picker is for a plain click.
    if (index >= static_cast<int>(stops.size()) || moved) {
        w.ScheduleFlush(w.window);
    } else if (released) {
        // The dialog is modal: nothing of the page may act or cover it meanwhile.
        w.CloseBlockPanel();
        w.CloseAllLists();
        const size_t i = static_cast<size_t>(index);
        COLORREF chosen = 0;
        if (SettingsColorPicker && SettingsColorPicker(w.window, stops[i].color, chosen)) {
            // The dialog is modal: the gradient may not have changed under it, but check.
            if (i < stops.size()) stops[i].color = chosen & 0x00FFFFFFu;
            w.settings->spectrumPalette = kCustomPaletteId;
            w.ScheduleFlush(w.window);
        }
    }
    InvalidateRect(w.window, nullptr, FALSE);
}

void ReleaseSlider(SettingsWindow& w, bool released) {
    const bool wasOpacity = w.activeSlider == kSliderOpacity;
    w.activeSlider = kSliderNone;
    if (released) ReleaseCapture();
    if (wasOpacity && w.callbacks.applyTopmost) w.callbacks.applyTopmost();
    // Saves without applying, since the press and each move have already called applyAnalysis.
    w.FlushChanges(false);
}

}  // namespace

LRESULT SettingsWindow::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The position is meaningful only for mouse messages; others carry different data in lParam
    // and must not use px or py. The macros keep the sign, which matters when a captured drag goes
    // left of or above the window.
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    const float px = static_cast<float>(x - kPageOffsetX);
    const float py = static_cast<float>(y - kPageOffsetY);

    if (message == WM_NCHITTEST) {
        // WM_NCHITTEST brings screen coordinates, unlike the client coordinates of the other mouse
        // messages used here, so px and py do not fit and the point is converted separately.
        POINT pt{x, y};
        ScreenToClient(hwnd, &pt);
        if (pt.x < kSettingsShadow || pt.y < kSettingsShadow || pt.x >= kSettingsShadow + kSettingsCardWidth ||
            pt.y >= kSettingsShadow + kSettingsCardHeight)
            return HTTRANSPARENT;
    }
    // Reports the background as erased, so nothing is filled in before Paint and the window does
    // not flicker.
    if (message == WM_ERASEBKGND) return 1;
    // Falls through on purpose: the default handling of WM_WINDOWPOSCHANGED is what sends WM_SIZE
    // and WM_MOVE.
    if ((message == WM_WINDOWPOSCHANGED || message == WM_SIZE) && AnyListOpen()) RenderPopup();
    if (message == WM_SHOWWINDOW && !wParam) {
        CloseBlockPanel();
        CloseAllLists();
        // Every road of closing hides the window (its button, Alt+F4, WM_CLOSE):
        // a change made just before is saved now, not left to a timer that the
        // program's end would drop.
        FlushPending(true);
    }
    if (message == WM_MOUSEMOVE) HoverPass(*this, px, py);

    switch (message) {
        case WM_PAINT:
            Paint(hwnd);
            return 0;
        case WM_LBUTTONDOWN: {
            // The top band acts as a title bar and is dealt with before any page control.
            if (py >= 0.0f && py <= 57.0f) {
                CloseBlockPanel();
                CloseAllLists();
                // The button's bounds are in card coordinates, while px counts from the page's
                // left edge 10 pixels further in. A px of 300 is therefore tested as 310.
                if (RectContains(CloseButtonBounds(static_cast<float>(kSettingsCardWidth)), px + 10.0f, py))
                    ShowWindow(hwnd, SW_HIDE);
                else if (SettingsWindowDrag)
                    SettingsWindowDrag(hwnd);
                return 0;
            }
            const Click c = RouteClick(*this, px, py);
            if (c == Click::kHandled) {
                ScheduleFlush(hwnd);
                InvalidateRect(hwnd, nullptr, FALSE);
            } else if (c == Click::kNotHandled && SettingsWindowDrag) {
                SettingsWindowDrag(hwnd);
            }
            return 0;
        }
        case WM_MOUSEMOVE: {
            GradientStops& stops = settings->spectrumGradient;
            if (draggedStop >= 0 && draggedStop < static_cast<int>(stops.size())) {
                // The distances are measured from the point of the press, not from the previous
                // move, so they do not add up rounding along the way.
                const StopDragResult r = DragStop(stops, draggedStop, px - static_cast<float>(dragStartX),
                                                  py - static_cast<float>(dragStartY), px, stopMoved);
                settings->spectrumPalette = kCustomPaletteId;
                if (r == StopDragResult::kRemoved) {
                    ScheduleFlush(hwnd);
                    if (callbacks.applyAnalysis) callbacks.applyAnalysis();
                    InvalidateRect(hwnd, nullptr, FALSE);
                    // Sends WM_CAPTURECHANGED at once, and its handler clears draggedStop.
                    // Otherwise the next move would drag the stop that slid into the freed index:
                    // after removing stop 1 of 0 to 3, the former stop 2 is number 1.
                    ReleaseCapture();
                    return 0;
                }
            } else if (activeSlider != kSliderNone) {
                SliderField(*settings, activeSlider) = SliderValueAt(activeSlider, px);
            } else {
                break;
            }
            // Each move is applied immediately so the effect follows the mouse, while saving is
            // left to the release.
            if (callbacks.applyAnalysis) callbacks.applyAnalysis();
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        }
        case WM_LBUTTONUP:
            if (draggedStop >= 0) {
                ReleaseStop(*this, true);
                return 0;
            }
            if (activeSlider != kSliderNone) {
                ReleaseSlider(*this, true);
                return 0;
            }
            break;
        case WM_CAPTURECHANGED:
            // Capture taken away mid-drag (Alt+Tab, a click elsewhere): the drag
            // ends where it got to, as a release would, but opens no picker.
            if (reinterpret_cast<HWND>(lParam) == hwnd) return 0;
            // After an ordinary release both drag states are already cleared, so neither branch
            // runs.
            if (draggedStop >= 0)
                ReleaseStop(*this, false);
            else if (activeSlider != kSliderNone)
                ReleaseSlider(*this, false);
            return 0;
        case WM_RBUTTONDOWN:
            // Erasing would shift the stop being dragged under the drag.
            if (draggedStop >= 0) return 0;
            if (EraseStopAt(settings->spectrumGradient, px, py)) {
                settings->spectrumPalette = kCustomPaletteId;
                ScheduleFlush(hwnd);
                InvalidateRect(hwnd, nullptr, FALSE);
                return 0;
            }
            break;
        case WM_CLOSE:
            // Only hides the window; the default handling would destroy it. Hiding also sends
            // WM_SHOWWINDOW, which closes the lists and saves.
            ShowWindow(hwnd, SW_HIDE);
            return 0;
        case WM_TIMER:
            if (wParam == kSettingsFlushTimer) {
                // A window timer repeats until it is killed, so without this the save would run
                // again after every interval.
                KillTimer(hwnd, kSettingsFlushTimer);
                flushPending = false;
                FlushChanges(true);
                return 0;
            }
            break;
        case WM_ENDSESSION:
            // The process may end without its windows being destroyed.
            if (wParam) FlushPending(false);
            return 0;
        case WM_DESTROY:
            // Destroyed with its owner when the program ends, before the owner's
            // own WM_DESTROY: the main window still exists to be measured.
            FlushPending(false);
            break;
        case WM_NCDESTROY:
            ReleaseGraphics();
            // A null handle makes the next Show create all the windows afresh and makes Refresh do
            // nothing until then.
            window = nullptr;
            // Owned windows are gone with their owner.
            popupWindow = nullptr;
            tooltipWindow = nullptr;
            break;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
