#include <gtest/gtest.h>

#include "app/window_placement.h"
#include "core/hex_color.h"

namespace {

TEST(ParseHexColor, Cases) {
    struct Case { const wchar_t* text; ColorRef want; };
    const ColorRef fallback = 0xABCDEF;
    const Case cases[] = {{L"#1F97F7", 0xF7971F}, {L"#11161A", 0x1A1611}, {L"#A44CFB", 0xFB4CA4},
                          {L"1F97F7", fallback},  {L"#1F97F7 ", fallback}, {L"#GGGGGG", 0},
                          {L"#G11GFF", 0xFF0100}, {L"", fallback},        {L"#ffffff", 0xFFFFFF}};
    for (const Case& c : cases) EXPECT_EQ(ParseHexColor(c.text, fallback), c.want);
}

TEST(WindowPlacement, Cases) {
    const PlacementRect work{0, 0, 1280, 760};  // taskbar below
    struct Case { const char* what; int x, y, w, h; int wantX, wantY; };
    const Case cases[] = {
        {"saved and visible", 100, 200, 760, 360, 100, 200},
        {"x unset centres both", -1, 200, 760, 360, 260, 200},
        {"y unset centres both", 100, -1, 760, 360, 260, 200},
        {"wholly right of the screen", 1280, 10, 760, 360, 260, 200},
        {"one pixel still on screen", 1279, 10, 760, 360, 1279, 10},
        {"left edge, one pixel on screen", -759, 10, 760, 360, -759, 10},
        {"left edge, off screen", -760, 10, 760, 360, 260, 200},
        {"above the screen", 10, -360, 760, 360, 260, 200},
        {"wider than the work area", -1, -1, 1500, 360, -110, 200},
        {"far away", 2147483647, -2147483647 - 1, 760, 360, 260, 200},
    };
    for (const Case& c : cases) {
        const PlacementPoint p = ChooseWindowOrigin(c.x, c.y, c.w, c.h, work, 0, 0, 1280, 800);
        EXPECT_EQ(p.x, c.wantX) << c.what;
        EXPECT_EQ(p.y, c.wantY) << c.what;
    }
    // Halving truncates toward zero: (1280 - 1501) / 2 = -110, (760 - 361) / 2 = 199.
    const PlacementPoint odd = ChooseWindowOrigin(-1, -1, 1501, 361, work, 0, 0, 1280, 800);
    EXPECT_EQ(odd.x, -110);
    EXPECT_EQ(odd.y, 199);
}

}  // namespace
