/*
 * Holds the fixed pixel geometry of the settings page, its popup lists and its block panel, and
 * turns mouse positions into controls, rows and values. The rectangle functions are the common
 * base: hover, cursor and slider tests all ask them, so moving a box moves its hit area too. The
 * list functions keep no state and work from the row count and first row the caller passes in. The
 * step functions find the current choice, move to its neighbour with wrap-around and leave the
 * change to the setters of AppSettings.
 */
#include "settings_window/settings_layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/catalogue.h"

namespace {

RectF Box(float l, float t, float w, float h) { return RectF{l, t, l + w, t + h}; }

template <typename T>
T Clamp(T v, T lo, T hi) {
    return v < lo ? lo : (hi < v ? hi : v);
}

}  // namespace

RectF CloseButtonPageRect() {
    // The button's bounds are in card coordinates, and page x is card x minus 10. HoverAt goes the
    // other way and adds 10 to the mouse position.
    RectF r = CloseButtonBounds(static_cast<float>(kSettingsCardWidth));
    return RectF{r.left - 10.0f, r.top, r.right - 10.0f, r.bottom};
}

RectF CheckboxRect(int n) {
    const float xs[3] = {20.0f, 165.0f, 300.0f};
    return Box(xs[Clamp(n, 0, 2)], 92.0f, 126.0f, 20.0f);
}

RectF DeviceBoxRect() { return Box(20.0f, 130.0f, 410.0f, 34.0f); }
// Covers the right end of the device box, so a point on the arrow is inside both rectangles.
RectF DeviceArrowRect() { return Box(396.0f, 130.0f, 34.0f, 34.0f); }

RectF ComboRect(int n) {
    switch (n) {
        case kComboCategory:
            return Box(20.0f, 186.0f, 201.0f, 34.0f);
        case kComboStyle:
            return Box(229.0f, 186.0f, 201.0f, 34.0f);
        case kComboPalette:
            return Box(20.0f, 242.0f, 201.0f, 34.0f);
        default:
            return Box(229.0f, 242.0f, 201.0f, 34.0f);
    }
}

// The two arrows share the last 40 pixels of the box: for one that ends at 430, previous is 390 to
// 410 and next 410 to 430.
RectF ComboPrevRect(int n) {
    const RectF c = ComboRect(n);
    return Box(c.right - 40.0f, c.top, 20.0f, 34.0f);
}

RectF ComboNextRect(int n) {
    const RectF c = ComboRect(n);
    return Box(c.right - 20.0f, c.top, 20.0f, 34.0f);
}

// Lies inside the category box, ending at 180, just before that box's previous arrow starts at
// 181.
RectF BlockButtonRect() { return Box(154.0f, 186.0f, 26.0f, 34.0f); }
RectF GradientBarRect() { return Box(20.0f, 300.0f, 410.0f, 24.0f); }

int SliderY(int id) {
    if (id == kSliderSensitivity) return 392;
    if (id == kSliderSmoothing) return 420;
    return 448;
}

RectF SliderTrackRect(int id) { return Box(112.0f, static_cast<float>(SliderY(id) + 4), 284.0f, 4.0f); }
// Reaches 12 pixels past the track at both ends, which is why SliderValueAt must clamp. The rows
// are 28 apart but the areas 32 high, so neighbours overlap by 4 pixels.
RectF SliderHitRect(int id) { return Box(100.0f, static_cast<float>(SliderY(id) - 10), 308.0f, 32.0f); }
RectF RestoreButtonRect() { return Box(112.0f, 487.0f, 168.0f, 38.0f); }

// An empty mode list counts as single too.
bool ColorModeSingle(int styleId) { return ColorModesForStyle(styleId).size() <= 1; }
bool HasBlockButton(int styleId) { return CategoryOfStyle(styleId) == 0; }

int SliderValueAt(int id, float px) {
    const float d = px - 112.0f;
    if (id == kSliderSensitivity) {
        // Spreads 284 pixels over 197 steps above the minimum of 3: px 254 gives 98.5, cut to 98,
        // so 101.
        const float v = std::trunc(d * 197.0f / 284.0f) + 3.0f;
        return static_cast<int>(Clamp(v, 3.0f, 200.0f));
    }
    const float v = std::trunc(d * 100.0f / 284.0f);
    return static_cast<int>(Clamp(v, 0.0f, 100.0f));
}

int SliderAt(float px, float py) {
    // In the overlap of two hit areas the upper slider wins, as it is tried first.
    for (int id : {kSliderSensitivity, kSliderSmoothing, kSliderOpacity})
        if (RectContains(SliderHitRect(id), px, py)) return id;
    return kSliderNone;
}

// Any id other than the first two yields opacity, kSliderNone included, so test for a hit before
// calling.
int& SliderField(AppSettings& settings, int id) {
    if (id == kSliderSensitivity) return settings.sensitivity;
    if (id == kSliderSmoothing) return settings.smoothing;
    return settings.opacity;
}

SettingsHover HoverAt(float px, float py, int styleId) {
    SettingsHover h;
    h.closeHover = RectContains(CloseButtonBounds(static_cast<float>(kSettingsCardWidth)), px + 10.0f, py);
    const int slider = SliderAt(px, py);
    h.hoveredSlider = slider == kSliderNone ? -1 : slider;
    if (RectContains(DeviceArrowRect(), px, py)) {
        // Zone numbers: 1 is the device arrow, 2n the previous and 2n + 1 the next arrow of combo
        // n, so combo 3 gives 6 and 7. The loop below relies on the field starting out negative.
        h.hoveredArrowZone = 1;
    } else {
        const bool single = ColorModeSingle(styleId);
        for (int n = 1; n <= 4 && h.hoveredArrowZone < 0; ++n) {
            // With a single mode there is nothing to step through, so these arrows do not react.
            if (n == kComboColorMode && single) continue;
            if (RectContains(ComboPrevRect(n), px, py))
                h.hoveredArrowZone = 2 * n;
            else if (RectContains(ComboNextRect(n), px, py))
                h.hoveredArrowZone = 2 * n + 1;
        }
    }
    h.blockHover = HasBlockButton(styleId) && RectContains(BlockButtonRect(), px, py) ? 0 : -1;
    h.restoreHover = RectContains(RestoreButtonRect(), px, py);
    return h;
}

// A field added to SettingsHover must be compared here as well, or a change in it goes unnoticed.
bool SameHover(const SettingsHover& a, const SettingsHover& b) {
    return a.closeHover == b.closeHover && a.hoveredSlider == b.hoveredSlider &&
           a.hoveredArrowZone == b.hoveredArrowZone && a.blockHover == b.blockHover && a.restoreHover == b.restoreHover;
}

bool HandCursorAt(float px, float py, int styleId, const GradientStops& stops) {
    // The whole title strip counts; x is not looked at.
    if (py >= 0.0f && py < static_cast<float>(kSettingsTitleHeight)) return true;
    for (int n = 0; n < 3; ++n)
        if (RectContains(CheckboxRect(n), px, py)) return true;
    if (RectContains(DeviceBoxRect(), px, py)) return true;
    for (int n = 1; n <= 4; ++n)
        if (RectContains(ComboRect(n), px, py)) return true;
    if (HasBlockButton(styleId) && RectContains(BlockButtonRect(), px, py)) return true;
    if (RectContains(GradientBarRect(), px, py)) return true;
    for (const GradientStop& s : stops) {
        // The same handle rectangle as StopHandleRect in gradient_editor.cpp; change both
        // together.
        const float x = 20.0f + 410.0f * s.position;
        if (RectContains(RectF{x - 9.0f, 324.0f, x + 9.0f, 338.0f}, px, py)) return true;
    }
    if (SliderAt(px, py) != kSliderNone) return true;
    return RectContains(RestoreButtonRect(), px, py);
}

WindowOrigin SettingsWindowOrigin(int left, int top, int right, int bottom) {
    // In an area smaller than the card the offset stays 0, so the card starts at the area's left
    // or top edge. The shadow is subtracted last because the window extends beyond the card by
    // that margin.
    const int x = left + std::max((right - left - kSettingsCardWidth) / 2, 0);
    const int y = top + std::max((bottom - top - kSettingsCardHeight) / 2, 0);
    return WindowOrigin{x - kSettingsShadow, y - kSettingsShadow};
}

// ---- popup lists ----

int ListVisible(int n) { return std::min(std::max(n, 0), kListMaxVisible); }
int ListHeight(int n) { return ListVisible(n) * kListRowHeight + kListTopMargin; }
// The inner max keeps the upper limit at 0 for short lists, which therefore never scroll.
int ClampFirstRow(int n, int first) { return Clamp(first, 0, std::max(n - kListMaxVisible, 0)); }
// Shows up to five rows above the selection: in a long list row 12 opens at 7, while row 3 opens
// at 0.
int OpenFirstRow(int n, int selected) { return ClampFirstRow(n, selected - 5); }
int ListContentWidth(int n, int width) { return n > kListMaxVisible ? width - 12 : width; }

ListThumb ListThumbOf(int n, int first) {
    const int visible = ListVisible(n);
    const int h = kListRowHeight * visible;
    const int range = std::max(n - visible, 0);
    ListThumb t;
    // The thumb takes the visible share of the height, but at least 36 pixels. An empty list skips
    // the division.
    t.height = std::max(n > 0 ? visible * h / n : 0, 36);
    // Multiplying before dividing keeps integer precision. At first = range the thumb ends exactly
    // at the bottom of the rows.
    t.top = (h - t.height) * first / std::max(1, range) + kListTopMargin;
    return t;
}

// Only the visible rows are checked, not n, so first must already have been limited by
// ClampFirstRow.
int ListRowAt(int n, int width, int first, int x, int y) {
    const int visible = ListVisible(n);
    if (x < 0) return -1;
    const int limit = n > visible ? width - 20 : width;
    if (x < limit && y >= kListTopMargin && y < kListRowHeight * visible + kListTopMargin)
        return (y - kListTopMargin) / kListRowHeight + first;
    return -1;
}

ListHover ListHoverAt(int n, int width, int first, int x, int y) {
    const int visible = ListVisible(n);
    const int bottom = kListRowHeight * visible + kListTopMargin;
    ListHover h;
    // The bar covers 16 pixels. The last 4 at the right belong neither to it nor to a row.
    h.onBar = n > visible && x >= width - 20 && x < width - 4 && y >= kListTopMargin && y < bottom;
    if (y < kListTopMargin || y >= bottom || (n > visible && x >= width - 20))
        h.row = -1;
    else
        h.row = (y - kListTopMargin) / kListRowHeight + first;
    return h;
}

bool ListScrollbarPress(int n, int width, int first, int x, int y, int& grab) {
    const int visible = ListVisible(n);
    if (n <= visible) return false;
    const int h = kListRowHeight * visible;
    if (!(x >= width - 20 && x < width - 4 && y >= kListTopMargin && y < h + kListTopMargin)) return false;
    const ListThumb thumb = ListThumbOf(n, first);
    // Where in the thumb it was gripped, for ListDragFirst to keep under the mouse. A press above
    // the thumb gives 0, one below gives its full height.
    grab = Clamp(y - thumb.top, 0, thumb.height);
    return true;
}

int ListDragFirst(int n, int grab, int y) {
    const int visible = ListVisible(n);
    const int range = std::max(n - visible, 0);
    const int h = kListRowHeight * visible;
    // Must match the thumb height of ListThumbOf, as this function inverts its position formula.
    // Otherwise the thumb would drift from the mouse.
    const int t = std::max(h * visible / std::max(n, 1), 36);
    const int top = Clamp(y - grab, kListTopMargin, std::max(kListTopMargin, h - t + kListTopMargin));
    return (top - kListTopMargin) * range / std::max(1, h - t);
}

int ListWheelFirst(int n, int first, int wheelDelta) {
    // Three rows per wheel notch of 120, towards the start for positive deltas: 240 goes back 6
    // rows. A delta smaller than 120 is cut to no step.
    const int steps = (wheelDelta / 120) * 3;
    return ClampFirstRow(n, first - steps);
}

// ---- block panel ----

const BlockRow& BlockRowAt(int n) {
    // Static, so the returned reference stays valid. The order of the rows must match the cases of
    // BlockField.
    static const BlockRow rows[4] = {
        {L"块状上下间距", 0, 24}, {L"柱形左右间距", 0, 32}, {L"块状高度", 2, 80}, {L"块状宽度", 4, 180}};
    return rows[Clamp(n, 0, 3)];
}

int& BlockField(AppSettings& settings, int n) {
    switch (n) {
        case 0:
            return settings.barBlockVerticalGap;
        case 1:
            return settings.barBlockHorizontalGap;
        case 2:
            return settings.barBlockHeight;
        default:
            return settings.barBlockWidth;
    }
}

RectF BlockTrackRect(int n) { return Box(164.0f, static_cast<float>(54 + 31 * n), 204.0f, 4.0f); }
// Extends 8 pixels past the track on both sides. At 26 high and 31 apart, the rows leave gaps of 5
// pixels where BlockHitRow finds none.
RectF BlockHitRect(int n) { return Box(156.0f, static_cast<float>(43 + 31 * n), 220.0f, 26.0f); }

int BlockHitRow(float x, float y) {
    for (int n = 0; n < 4; ++n)
        if (RectContains(BlockHitRect(n), x, y)) return n;
    return -1;
}

int BlockValueAt(int n, float x) {
    const float t = Clamp((x - 164.0f) / 204.0f, 0.0f, 1.0f);
    const BlockRow& row = BlockRowAt(n);
    const float span = static_cast<float>(row.maximum - row.minimum);
    // Rounds to the nearest step: row 2 (2 to 80) at x 266 is halfway, 39 + 2 = 41.
    return static_cast<int>(std::lround(span * t)) + row.minimum;
}

// ---- steps ----

namespace {
// Only the sign of d matters, and 0 steps forward. Adding n first keeps the remainder from going
// negative: from 0 back in a list of 4 gives 3. n must not be 0, hence the callers' checks.
int Wrap(int i, int d, int n) { return d < 0 ? (n + i - 1) % n : (i + 1) % n; }
}  // namespace

void StepCategory(AppSettings& settings, int d, int& lastLinearMode) {
    const std::vector<CategoryLabel>& labels = GetCategoryLabels();
    const int n = static_cast<int>(labels.size());
    if (n < 1) return;
    // Steps in the order of the labels, so the position in that list is needed, not the category
    // id.
    const int i = CategoryLabelIndex(CategoryOfStyle(settings.styleId));
    settings.SetCategory(labels[static_cast<size_t>(Wrap(i, d, n))].id, lastLinearMode);
}

bool StepCategoryStyle(AppSettings& settings, int d, int& lastLinearMode) {
    const StyleCategory& c = FindCategory(CategoryOfStyle(settings.styleId));
    const int n = static_cast<int>(c.styleIds.size());
    if (n < 1) return false;
    const int i = IndexInCategory(c, settings.styleId);
    settings.SetStyle(c.styleIds[static_cast<size_t>(Wrap(i, d, n))], lastLinearMode);
    return true;
}

void StepPalette(AppSettings& settings, int d) {
    const int n = PaletteCount();
    if (n < 1) return;
    // A negative palette counts as the first: with 5 palettes, forward leads to 1 and back to 4.
    const int i = settings.spectrumPalette < 0 ? 0 : settings.spectrumPalette;
    settings.ApplyPalette(Wrap(i, d, n));
}

void StepColorMode(AppSettings& settings, int d, int& lastLinearMode) {
    const std::vector<int> m = ColorModesForStyle(settings.styleId);
    const int n = static_cast<int>(m.size());
    if (n < 1) return;
    // Wraps within the modes this style offers, which need not be consecutive numbers.
    const int i = IndexInModeList(m, settings.spectrumColorMode);
    settings.SetColorMode(m[static_cast<size_t>(Wrap(i, d, n))], lastLinearMode);
}

std::wstring DeviceBoxSourceName(const AppSettings& settings) {
    const int i = settings.selectedSourceIndex;
    // A negative index, or one beyond the current source list, falls back to the default device
    // text.
    if (i < 0 || i >= static_cast<int>(settings.sources.size())) return L"默认播放设备";
    return settings.sources[static_cast<size_t>(i)].name;
}

std::wstring DeviceRowText(const DeviceEntry& entry) {
    return (entry.playback ? std::wstring(L"播放：") : std::wstring(L"录制：")) + entry.name;
}
