// Geometry and arithmetic of the settings window: the page layout, hit tests,
// slider values, the popup lists' rows and scroll bars, the block panel, the
// window's placement and the arrow-zone steps. Pure: no Windows header.
//
// Page point (x, y) is window point (x + 20, y + 10) and card point
// (x + 10, y). Every rectangle is half-open (RectContains).
#pragma once

#include <string>

#include "core/app_settings.h"
#include "ui/draw_geometry.h"

constexpr int kSettingsWindowWidth = 500;
constexpr int kSettingsWindowHeight = 580;
constexpr int kSettingsCardWidth = 480;
constexpr int kSettingsCardHeight = 560;
constexpr int kSettingsShadow = 10;
constexpr int kPageOffsetX = 20;  // window x of page x 0
constexpr int kPageOffsetY = 10;  // window y of page y 0
constexpr int kSettingsTitleHeight = 58;

// Slider ids.
constexpr int kSliderNone = 0;
constexpr int kSliderOpacity = 1;
constexpr int kSliderSensitivity = 2;
constexpr int kSliderSmoothing = 3;

// Combo numbers.
constexpr int kComboCategory = 1;
constexpr int kComboStyle = 2;
constexpr int kComboPalette = 3;
constexpr int kComboColorMode = 4;

constexpr int kMaxGradientStops = 10;

RectF CloseButtonPageRect();  // (430,17)-(454,41)
RectF CheckboxRect(int n);    // 0 always on top, 1 lock, 2 start with Windows
RectF DeviceBoxRect();
RectF DeviceArrowRect();
RectF ComboRect(int n);
RectF ComboPrevRect(int n);
RectF ComboNextRect(int n);
RectF BlockButtonRect();
RectF GradientBarRect();
int SliderY(int id);
RectF SliderTrackRect(int id);
RectF SliderHitRect(int id);
RectF RestoreButtonRect();

// The colour-mode combo is single-mode when the style allows one mode only.
bool ColorModeSingle(int styleId);
// The block button exists only for styles of the bars category.
bool HasBlockButton(int styleId);

// Value of a page slider for a page x: floats, truncated, then clamped.
int SliderValueAt(int id, float px);
// First of the sliders 2, 3, 1 whose hit rectangle holds the point, else 0.
int SliderAt(float px, float py);
// The AppSettings field of a slider id (opacity for any unknown id).
int& SliderField(AppSettings& settings, int id);

// Hover fields of one mouse move over the page.
struct SettingsHover {
    bool closeHover = false;
    int hoveredSlider = -1;
    int hoveredArrowZone = -1;
    int blockHover = -1;
    bool restoreHover = false;
};
SettingsHover HoverAt(float px, float py, int styleId);
bool SameHover(const SettingsHover& a, const SettingsHover& b);
// Whether the page point shows the hand cursor.
bool HandCursorAt(float px, float py, int styleId, const GradientStops& stops);

// Top-left of the 500 x 580 window for a monitor work area: the 480 x 560
// card is centred, clamped to the work area's top-left corner.
struct WindowOrigin {
    int x = 0;
    int y = 0;
};
WindowOrigin SettingsWindowOrigin(int left, int top, int right, int bottom);

// ---- popup lists (popup coordinates) ----
constexpr int kListRowHeight = 32;
constexpr int kListTopMargin = 15;
constexpr int kListMaxVisible = 10;
constexpr int kDeviceListWidth = 410;
constexpr int kComboListWidth = 201;

int ListVisible(int n);
int ListHeight(int n);                   // visible * 32 + 15
int ClampFirstRow(int n, int first);     // 0..max(n - 10, 0)
int OpenFirstRow(int n, int selected);   // selected - 5, clamped
int ListContentWidth(int n, int width);  // width - 12 with a scroll bar
struct ListThumb {
    int top = 0;     // popup y
    int height = 0;  // max(32 visible * visible / n, 36)
};
ListThumb ListThumbOf(int n, int first);
int ListRowAt(int n, int width, int first, int x, int y);  // row or -1
struct ListHover {
    int row = -1;
    bool onBar = false;
};
ListHover ListHoverAt(int n, int width, int first, int x, int y);
// A press on the scroll bar's zone starts a drag: true and the grab offset.
bool ListScrollbarPress(int n, int width, int first, int x, int y, int& grab);
int ListDragFirst(int n, int grab, int y);
// The wheel scrolls three rows per 120 units (integer division).
int ListWheelFirst(int n, int first, int wheelDelta);

// ---- block panel (popup coordinates) ----
constexpr int kBlockPanelWidth = 410;
constexpr int kBlockPanelHeight = 188;
struct BlockRow {
    const wchar_t* label;
    int minimum;
    int maximum;
};
const BlockRow& BlockRowAt(int n);  // n 0..3
int& BlockField(AppSettings& settings, int n);
RectF BlockTrackRect(int n);
RectF BlockHitRect(int n);
int BlockHitRow(float x, float y);  // -1 none
int BlockValueAt(int n, float x);

// ---- arrow-zone steps (d = -1 or +1) ----
void StepCategory(AppSettings& settings, int d, int& lastLinearMode);
// False when the category has no styles (nothing changed).
bool StepCategoryStyle(AppSettings& settings, int d, int& lastLinearMode);
void StepPalette(AppSettings& settings, int d);
void StepColorMode(AppSettings& settings, int d, int& lastLinearMode);

// Name of the capture source shown in the device box.
std::wstring DeviceBoxSourceName(const AppSettings& settings);
// A device list row: "播放：" or "录制：" and the name.
std::wstring DeviceRowText(const DeviceEntry& entry);
