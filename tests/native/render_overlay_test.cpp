/*
 * Pins the arithmetic behind the overlays: arrow hit areas, background fill, chevron and grip
 * lines, and the style banner. Each test passes plain numbers to free functions and compares what
 * comes back, so no window or shared state is set up. Drawing and clicking meet in one place,
 * where the end points of the chevrons are fed back into the arrow hit test.
 */
#include "render/overlay_layout.h"

#include <gtest/gtest.h>

#include "core/catalogue.h"

namespace {

TEST(HitTestArrowButtons, HitAreas) {
    struct Case {
        int x, y, expected;
    } cases[] = {
        {20, 180, 1},  {55, 180, 1},  {19, 180, 0},  {56, 180, 0},   // left area x 20..55
        {704, 180, 2}, {739, 180, 2}, {703, 180, 0}, {740, 180, 0},  // right area x 704..739
        {30, 160, 1},  {30, 199, 1},  {30, 159, 0},  {30, 200, 0},   // y c - 20 .. c + 19, c = 180
        {380, 180, 0}, {-5, 180, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(HitTestArrows(0, 0, 760, 360, c.x, c.y), c.expected) << c.x << "," << c.y;

    // At the minimum size of 360 x 180 the arrows sit at y 70..109, above the grip at y 152.
    EXPECT_EQ(HitTestArrows(0, 0, 360, 180, 30, 70), 1);
    EXPECT_EQ(HitTestArrows(0, 0, 360, 180, 30, 109), 1);
    EXPECT_EQ(HitTestArrows(0, 0, 360, 180, 30, 110), 0);
    EXPECT_EQ(HitTestArrows(0, 0, 360, 180, 335, 100), 2);

    // A rectangle off the origin: the areas follow its edges and its middle.
    EXPECT_EQ(HitTestArrows(100, 50, 500, 251, 120, 150), 1);  // c = 150 (integer division)
    EXPECT_EQ(HitTestArrows(100, 50, 500, 251, 479, 130), 2);
    EXPECT_EQ(HitTestArrows(100, 50, 500, 251, 119, 150), 0);
}

TEST(Background, OpacityAndLock) {
    // Alpha is the percentage of 255 with the fraction cut: 92 gives 234.6 and so 234, 1 gives
    // 2.55 and so 2. An opacity of 250 counts as 100.
    struct Case {
        int opacity;
        bool locked;
        bool draw;
        int alpha;  // of 255
    } cases[] = {{92, false, true, 234}, {92, true, true, 234}, {100, false, true, 255}, {1, false, true, 2},
                 {0, false, true, 1},    {0, true, false, 0},   {-4, true, false, 0},    {250, false, true, 255}};
    for (const Case& c : cases) {
        // Red sits in the low byte of the colour, so 0x203040 has to come back with r = 0x40.
        const BackgroundFill fill = BackgroundFor(c.opacity, c.locked, 0x203040);
        EXPECT_EQ(fill.draw, c.draw) << c.opacity << " " << c.locked;
        if (!c.draw) continue;
        EXPECT_FLOAT_EQ(fill.color.a, c.alpha / 255.0f) << c.opacity << " " << c.locked;
        if (c.opacity > 0)
            EXPECT_FLOAT_EQ(fill.color.r, 0x40 / 255.0f);
        else
            EXPECT_FLOAT_EQ(fill.color.r, 0.0f);  // black at 1/255 keeps the window clickable
    }
}

TEST(Overlays, ArrowStatesAndGrip) {
    const ArrowOverlay normal = ArrowChevrons(760, 360, false);
    EXPECT_FLOAT_EQ(normal.strokeWidth, 1.8f);
    EXPECT_FLOAT_EQ(normal.color.a, 190 / 255.0f);
    EXPECT_FLOAT_EQ(normal.lines[0].to.y, 180.0f - 12.0f);
    const ArrowOverlay hot = ArrowChevrons(760, 360, true);
    EXPECT_FLOAT_EQ(hot.strokeWidth, 2.3f);
    EXPECT_FLOAT_EQ(hot.color.a, 245 / 255.0f);
    EXPECT_FLOAT_EQ(hot.lines[1].to.y, 180.0f + 14.0f);
    // 728 and 717 are 760 - 32 and 760 - 43, inside the right hit columns 704..739.
    EXPECT_FLOAT_EQ(hot.lines[2].from.x, 728.0f);
    EXPECT_FLOAT_EQ(hot.lines[3].to.x, 717.0f);
    // Both chevrons lie inside the hit areas.
    for (const OverlayLine& l : hot.lines)
        for (const PointF& p : {l.from, l.to})
            EXPECT_NE(HitTestArrows(0, 0, 760, 360, static_cast<int>(p.x), static_cast<int>(p.y)), 0);

    const GripOverlay grip = ResizeGrip(760, 360);
    // A diagonal across the bottom right corner: each end is 6 from one edge and 18 from the
    // other.
    EXPECT_FLOAT_EQ(grip.lines[1].from.x, 754.0f);
    EXPECT_FLOAT_EQ(grip.lines[1].from.y, 342.0f);
    EXPECT_FLOAT_EQ(grip.lines[1].to.x, 742.0f);
    EXPECT_FLOAT_EQ(grip.lines[1].to.y, 354.0f);
}

TEST(Banner, TextBoxAndDeadline) {
    EXPECT_EQ(StyleBannerText(StyleAtOrderIndex(0)), L"01  \u00B7  " + StyleName(StyleAtOrderIndex(0)));
    EXPECT_EQ(StyleBannerText(0), L"01  \u00B7  块状LED");
    // The number shown is the order index plus one, so index 49 starts with 50.
    const std::wstring last = StyleBannerText(StyleAtOrderIndex(49));
    EXPECT_EQ(last.substr(0, 7), L"50  \u00B7  ");

    // The box is 290 wide and centred: (760 - 290) / 2 = 235.
    const RectF box = StyleBannerBox(760);
    EXPECT_FLOAT_EQ(box.left, 235.0f);
    EXPECT_FLOAT_EQ(box.top, 12.0f);
    EXPECT_FLOAT_EQ(box.right, 525.0f);
    EXPECT_FLOAT_EQ(box.bottom, 52.0f);

    EXPECT_TRUE(StyleBannerVisible(1000, 1001));
    EXPECT_FALSE(StyleBannerVisible(1001, 1001));  // gone from the deadline on
    EXPECT_FALSE(StyleBannerVisible(5, 0));
}

}  // namespace
