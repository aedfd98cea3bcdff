// Settings page geometry and arithmetic: layout, slider values, hover and
// cursor, placement, list rows and scroll bars, block panel, arrow steps.
#include <gtest/gtest.h>

#include "core/catalogue.h"
#include "settings_window/settings_layout.h"

namespace {

TEST(SettingsLayout, RectanglesAreHalfOpenAndWhereThePageSays) {
    struct Case {
        RectF rect;
        float l, t, r, b;
    } cases[] = {
        {CloseButtonPageRect(), 430, 17, 454, 41}, {CheckboxRect(1), 165, 92, 291, 112},
        {DeviceBoxRect(), 20, 130, 430, 164},      {DeviceArrowRect(), 396, 130, 430, 164},
        {ComboRect(2), 229, 186, 430, 220},        {ComboPrevRect(3), 181, 242, 201, 276},
        {ComboNextRect(4), 410, 242, 430, 276},    {BlockButtonRect(), 154, 186, 180, 220},
        {GradientBarRect(), 20, 300, 430, 324},    {SliderTrackRect(2), 112, 396, 396, 400},
        {SliderHitRect(3), 100, 410, 408, 442},    {SliderHitRect(1), 100, 438, 408, 470},
        {RestoreButtonRect(), 112, 487, 280, 525},
    };
    for (const Case& c : cases) {
        // Exact comparison of floats works here because the coordinates are whole numbers, which a
        // float holds exactly at this size.
        EXPECT_EQ(c.rect.left, c.l);
        EXPECT_EQ(c.rect.top, c.t);
        EXPECT_EQ(c.rect.right, c.r);
        EXPECT_EQ(c.rect.bottom, c.b);
        // Left and top belong to the rectangle, right and bottom do not, so two rectangles that
        // share an edge never both claim a point on it.
        EXPECT_TRUE(RectContains(c.rect, c.l, c.t));
        EXPECT_FALSE(RectContains(c.rect, c.r, c.t));
        EXPECT_FALSE(RectContains(c.rect, c.l, c.b));
    }
}

TEST(SettingsLayout, SliderValuesTruncateThenClamp) {
    // The track runs from 112 to 396, so 254 is its middle. Sensitivity starts at 3, giving 3 +
    // 197 / 2 = 101.5 there, cut to 101. One pixel before the end, 283 / 284 gives 99.6 percent,
    // cut to 99. Points off the track give the nearest limit.
    struct Case {
        float px;
        int opacity, sensitivity, smoothing;
    } cases[] = {
        {-500, 0, 3, 0},    {112, 0, 3, 0},       {113, 0, 3, 0},     {115, 1, 5, 1},
        {254, 50, 101, 50}, {396, 100, 200, 100}, {395, 99, 199, 99}, {2000, 100, 200, 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SliderValueAt(kSliderOpacity, c.px), c.opacity) << c.px;
        EXPECT_EQ(SliderValueAt(kSliderSensitivity, c.px), c.sensitivity) << c.px;
        EXPECT_EQ(SliderValueAt(kSliderSmoothing, c.px), c.smoothing) << c.px;
    }
}

TEST(SettingsLayout, SliderHitOrderAndFields) {
    EXPECT_EQ(SliderAt(200, 392), kSliderSensitivity);
    EXPECT_EQ(SliderAt(200, 420), kSliderSmoothing);
    // 438..442 is in both the smoothing and the opacity hit rectangles: smoothing is tested first.
    EXPECT_EQ(SliderAt(200, 440), kSliderSmoothing);
    EXPECT_EQ(SliderAt(200, 460), kSliderOpacity);
    // The hit rectangles begin at x = 100, so 99 is the first column outside.
    EXPECT_EQ(SliderAt(99, 392), kSliderNone);
    AppSettings s;
    // SliderField returns a reference into the settings. Three different values are written
    // through it so that two swapped fields would show up.
    SliderField(s, kSliderSensitivity) = 7;
    SliderField(s, kSliderSmoothing) = 8;
    SliderField(s, kSliderOpacity) = 9;
    EXPECT_EQ(s.sensitivity, 7);
    EXPECT_EQ(s.smoothing, 8);
    EXPECT_EQ(s.opacity, 9);
}

TEST(SettingsLayout, HoverZonesAndSingleModeCombo) {
    // Style 0 is a bar style with several colour modes; 9 allows one mode only; 20 is no bar style.
    EXPECT_EQ(HoverAt(400, 140, 0).hoveredArrowZone, 1);
    EXPECT_EQ(HoverAt(190, 200, 0).hoveredArrowZone, 2);
    EXPECT_EQ(HoverAt(215, 200, 0).hoveredArrowZone, 3);
    EXPECT_EQ(HoverAt(400, 200, 0).hoveredArrowZone, 4);
    EXPECT_EQ(HoverAt(425, 250, 0).hoveredArrowZone, 9);
    // The same point as on the line before: with a single mode there is nothing to step to, so the
    // arrow reports no hover.
    EXPECT_EQ(HoverAt(425, 250, 9).hoveredArrowZone, -1);
    EXPECT_EQ(HoverAt(160, 200, 0).blockHover, 0);
    // Taking the style from the catalogue keeps the test valid if the ids within that category
    // change. The block button reacts only for bar styles.
    const int otherCategoryStyle = FindCategory(1).styleIds.front();
    EXPECT_EQ(HoverAt(160, 200, otherCategoryStyle).blockHover, -1);
    EXPECT_TRUE(HoverAt(440, 20, 0).closeHover);
    EXPECT_FALSE(HoverAt(455, 20, 0).closeHover);
    EXPECT_TRUE(HoverAt(150, 500, 0).restoreHover);
    EXPECT_EQ(HoverAt(150, 392, 0).hoveredSlider, 2);
    EXPECT_EQ(HoverAt(5, 5, 0).hoveredSlider, -1);
}

TEST(SettingsLayout, HandCursorOverControlsOnly) {
    // The colours are all 0 because only the positions of the stops matter for the cursor.
    const GradientStops stops = {{0.0f, 0}, {0.5f, 0}, {1.0f, 0}};
    EXPECT_TRUE(HandCursorAt(5, 0, 0, stops));       // title bar
    EXPECT_TRUE(HandCursorAt(225, 330, 0, stops));   // handle of the stop at 0.5 (x 225)
    EXPECT_FALSE(HandCursorAt(120, 330, 0, stops));  // below the bar, no handle
    EXPECT_TRUE(HandCursorAt(425, 250, 9, stops));   // the single-mode combo still shows the hand
    EXPECT_FALSE(HandCursorAt(5, 70, 0, stops));
    EXPECT_FALSE(HandCursorAt(300, 540, 0, stops));
}

TEST(SettingsLayout, WindowCentredInWorkAreaAndClamped) {
    struct Case {
        int l, t, r, b, x, y;
    } cases[] = {
        {0, 0, 1280, 800, 390, 110},     {0, 0, 1280, 760, 390, 90}, {100, 50, 400, 300, 90, 40},
        {-1920, 0, 0, 1040, -1210, 230}, {0, 0, 481, 561, -10, -10},
    };
    for (const Case& c : cases) {
        // The origin is the middle of the work area minus 250 and 290, but at least the left and
        // top edges minus 10. For 0..1280 that is 640 - 250 = 390. For 100..400 it would be 250 -
        // 250 = 0, so the limit 100 - 10 = 90 applies. For 0..481 the middle is cut to 240 first,
        // which gives -10.
        const WindowOrigin o = SettingsWindowOrigin(c.l, c.t, c.r, c.b);
        EXPECT_EQ(o.x, c.x);
        EXPECT_EQ(o.y, c.y);
    }
}

TEST(SettingsLists, HeightsFirstRowsAndThumb) {
    // A list has 15 pixels of padding and 32 per row, with at most 10 rows shown: 3 rows give 15 +
    // 96 = 111, and 14 rows give 15 + 320 = 335.
    EXPECT_EQ(ListHeight(0), 15);
    EXPECT_EQ(ListHeight(3), 111);
    EXPECT_EQ(ListHeight(14), 335);
    // The list opens with the selected row in view, as the last of the ten if need be: row 29 of
    // 30 gives 29 - 9 = 20. With no selection, -1, it opens at the top.
    EXPECT_EQ(OpenFirstRow(11, 10), 1);
    EXPECT_EQ(OpenFirstRow(11, -1), 0);
    EXPECT_EQ(OpenFirstRow(30, 29), 20);
    EXPECT_EQ(OpenFirstRow(3, 2), 0);
    EXPECT_EQ(ListContentWidth(10, 410), 410);
    // From the eleventh row on a scroll bar is needed, and it takes 12 pixels of the width.
    EXPECT_EQ(ListContentWidth(11, 410), 398);
    // The thumb is to the 320 pixel track as ten rows are to all rows: 11 rows give 290. For 100
    // and 200 rows that would be 32 and 16, so the minimum of 36 applies.
    for (int n : {11, 14, 50, 100, 200}) EXPECT_EQ(ListThumbOf(n, 0).height, std::max(3200 / n, 36)) << n;
    EXPECT_EQ(ListThumbOf(14, 0).top, 15);
    EXPECT_EQ(ListThumbOf(14, 4).top, 15 + 320 - 228);
}

TEST(SettingsLists, RowsAndHoverRespectTheScrollbarZone) {
    EXPECT_EQ(ListRowAt(3, 201, 0, 10, 14), -1);
    EXPECT_EQ(ListRowAt(3, 201, 0, 10, 15), 0);
    EXPECT_EQ(ListRowAt(3, 201, 0, 200, 110), 2);
    EXPECT_EQ(ListRowAt(3, 201, 0, 10, 111), -1);
    EXPECT_EQ(ListRowAt(3, 201, 0, -1, 20), -1);
    // The first visible row is added to the row under the pointer, so y = 20 in a list scrolled by
    // 4 is row 4. The last 20 pixels of the width select no row while there is a scroll bar.
    EXPECT_EQ(ListRowAt(14, 201, 4, 180, 20), 4);
    EXPECT_EQ(ListRowAt(14, 201, 4, 181, 20), -1);
    const ListHover bar = ListHoverAt(14, 201, 0, 185, 50);
    EXPECT_TRUE(bar.onBar);
    EXPECT_EQ(bar.row, -1);
    const ListHover edge = ListHoverAt(14, 201, 0, 198, 50);
    // Right of the bar but still in its zone: neither the bar nor a row is hit. The three-row list
    // below has no bar, so the same point is row (50 - 15) / 32 = 1.
    EXPECT_FALSE(edge.onBar);
    EXPECT_EQ(edge.row, -1);
    EXPECT_EQ(ListHoverAt(3, 201, 0, 198, 50).row, 1);
}

TEST(SettingsLists, ScrollbarPressDragAndWheel) {
    int grab = -1;
    // Ten rows fit without scrolling, so there is no bar to press.
    EXPECT_FALSE(ListScrollbarPress(10, 201, 0, 190, 50, grab));
    EXPECT_FALSE(ListScrollbarPress(14, 201, 0, 170, 50, grab));
    ASSERT_TRUE(ListScrollbarPress(14, 201, 0, 190, 50, grab));
    // The grab is the distance from the top of the thumb, 50 - 15 = 35. A press off the thumb is
    // held to its nearest end, as the next two cases show.
    EXPECT_EQ(grab, 35);
    ASSERT_TRUE(ListScrollbarPress(14, 201, 4, 190, 20, grab));  // above the thumb (top 107)
    EXPECT_EQ(grab, 0);
    ASSERT_TRUE(ListScrollbarPress(11, 201, 0, 190, 330, grab));  // below the thumb (height 290)
    EXPECT_EQ(grab, 290);
    // 14 rows: thumb 228 of 320, range 4.
    EXPECT_EQ(ListDragFirst(14, 0, 15), 0);
    // The thumb can travel 320 - 228 = 92 pixels for 4 rows, so 46 pixels scroll by 2. The grab is
    // subtracted from the pointer first, which keeps the thumb from jumping when a drag starts.
    EXPECT_EQ(ListDragFirst(14, 0, 15 + 92), 4);
    EXPECT_EQ(ListDragFirst(14, 0, 15 + 46), 2);
    EXPECT_EQ(ListDragFirst(14, 10, 1000), 4);
    EXPECT_EQ(ListDragFirst(14, 10, -1000), 0);
    // A wheel notch is 120 and scrolls three rows; negative means down. Two notches from row 3
    // would reach 9 and stop at 4, and 119 is less than a notch and moves nothing.
    EXPECT_EQ(ListWheelFirst(14, 0, -120), 3);
    EXPECT_EQ(ListWheelFirst(14, 3, -240), 4);
    EXPECT_EQ(ListWheelFirst(14, 4, 119), 4);
    EXPECT_EQ(ListWheelFirst(14, 4, 120), 1);
    EXPECT_EQ(ListWheelFirst(5, 0, -360), 0);
}

TEST(SettingsBlockPanel, ValuesFromTheTrack) {
    // The track runs from 164 to 368, and values are rounded here, unlike on the page sliders. Row
    // 0 spans 0..24: at 168.25 the value is 4.25 / 204 * 24 = 0.5 and becomes 1, while 168.24
    // falls just short and gives 0.
    struct Case {
        int n;
        float x;
        int value;
    } cases[] = {
        {2, 164, 2},  {2, 368, 80}, {2, 500, 80},    {2, 0, 2},       {0, 266, 12},
        {1, 266, 16}, {3, 266, 92}, {0, 168.25f, 1}, {0, 168.24f, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(BlockValueAt(c.n, c.x), c.value) << c.n << " " << c.x;
    EXPECT_EQ(BlockHitRow(156, 43), 0);
    EXPECT_EQ(BlockHitRow(375, 68), 0);
    EXPECT_EQ(BlockHitRow(200, 69), -1);  // the gap between row 0 (43..69) and row 1 (74..100)
    EXPECT_EQ(BlockHitRow(200, 140), 3);
    EXPECT_EQ(BlockHitRow(155, 140), -1);
    AppSettings s;
    for (int n = 0; n < 4; ++n) BlockField(s, n) = 10 + n;
    EXPECT_EQ(s.barBlockVerticalGap, 10);
    EXPECT_EQ(s.barBlockHorizontalGap, 11);
    EXPECT_EQ(s.barBlockHeight, 12);
    EXPECT_EQ(s.barBlockWidth, 13);
}

TEST(SettingsSteps, PaletteWrapsAndLeavesTheOwnGradient) {
    AppSettings s;
    s.ApplyPalette(13);
    StepPalette(s, +1);
    EXPECT_EQ(s.spectrumPalette, 0);
    StepPalette(s, -1);
    EXPECT_EQ(s.spectrumPalette, 13);
    // Stepping from the own gradient counts as stepping from palette 0: forward gives 1, and back
    // wraps to 13.
    s.spectrumPalette = -1;
    StepPalette(s, +1);
    EXPECT_EQ(s.spectrumPalette, 1);
    s.spectrumPalette = -1;
    StepPalette(s, -1);
    EXPECT_EQ(s.spectrumPalette, 13);
}

TEST(SettingsSteps, CategoryAndStyleArrowsWrap) {
    AppSettings s;
    int last = 1;
    const std::vector<CategoryLabel>& labels = GetCategoryLabels();
    const StyleCategory& bars = FindCategory(labels[0].id);
    // Starting on the last style of the category makes the very first step forward wrap.
    s.SetStyle(bars.styleIds.back(), last);
    ASSERT_TRUE(StepCategoryStyle(s, +1, last));
    EXPECT_EQ(s.styleId, bars.styleIds.front());
    ASSERT_TRUE(StepCategoryStyle(s, -1, last));
    EXPECT_EQ(s.styleId, bars.styleIds.back());
    // Changing category follows the order of the labels, so one step back from the first wraps to
    // the last. It lands on the first style there, whatever position the style had before.
    StepCategory(s, -1, last);
    EXPECT_EQ(CategoryOfStyle(s.styleId), labels.back().id);
    EXPECT_EQ(s.styleId, FindCategory(labels.back().id).styleIds.front());
    StepCategory(s, +1, last);
    EXPECT_EQ(s.styleId, bars.styleIds.front());
}

TEST(SettingsSteps, ColorModeStepsWithinTheAllowedModes) {
    AppSettings s;
    int last = 1;
    s.SetStyle(0, last);
    const std::vector<int> modes = ColorModesForStyle(0);
    // With a single mode the steps would have nowhere to go, so the wrap below needs at least two.
    ASSERT_GE(modes.size(), 2u);
    s.spectrumColorMode = modes[0];
    StepColorMode(s, -1, last);
    EXPECT_EQ(s.spectrumColorMode, modes.back());
    StepColorMode(s, +1, last);
    EXPECT_EQ(s.spectrumColorMode, modes[0]);
}

TEST(SettingsTexts, DeviceBoxAndRows) {
    AppSettings s;
    s.sources = {DeviceEntry{L"a", L"扬声器", true}, DeviceEntry{L"b", L"麦克风", false}};
    // The three indices are no selection, one past the two entries and far beyond them; each falls
    // back to the default text instead of reading outside the list.
    for (int bad : {-1, 2, 99}) {
        s.selectedSourceIndex = bad;
        EXPECT_EQ(DeviceBoxSourceName(s), L"默认播放设备");
    }
    s.selectedSourceIndex = 1;
    EXPECT_EQ(DeviceBoxSourceName(s), L"麦克风");
    // The flag in the entry picks the prefix: true for playback, false for recording.
    EXPECT_EQ(DeviceRowText(s.sources[0]), L"播放：扬声器");
    EXPECT_EQ(DeviceRowText(s.sources[1]), L"录制：麦克风");
}

}  // namespace
