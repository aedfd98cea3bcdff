/*
 * Checks, with tables of cases, how a colour is parsed from text and where a window with a saved
 * position opens. Each placement row gives ChooseWindowOrigin a position, a size and the work
 * areas of the monitors. A window that shares at least one pixel with a work area stays where it
 * was; an unset or invisible one is centred on the primary monitor.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/window_placement.h"
#include "core/hex_color.h"

namespace {

TEST(ParseHexColor, Cases) {
    struct Case {
        const wchar_t* text;
        ColorRef want;
    };
    const ColorRef fallback = 0xABCDEF;
    // Red ends up in the lowest byte, so #1F97F7 gives 0xF7971F. A wrong length or a missing #
    // gives the fallback, but bad digits do not: each pair is read up to its first bad digit. In
    // #G11GFF, G1 is 0, 1G is 1 and FF is 255, hence 0xFF0100.
    const Case cases[] = {{L"#1F97F7", 0xF7971F}, {L"#11161A", 0x1A1611},  {L"#A44CFB", 0xFB4CA4},
                          {L"1F97F7", fallback},  {L"#1F97F7 ", fallback}, {L"#GGGGGG", 0},
                          {L"#G11GFF", 0xFF0100}, {L"", fallback},         {L"#ffffff", 0xFFFFFF}};
    for (const Case& c : cases) EXPECT_EQ(ParseHexColor(c.text, fallback), c.want);
}

TEST(WindowPlacement, Cases) {
    const PlacementRect work{0, 0, 1280, 760};  // taskbar below
    struct Case {
        const char* what;
        int x, y, w, h;
        int wantX, wantY;
    };
    // Right and bottom edges lie outside the area: x = 1279 still shows a pixel, 1280 none. At x =
    // -759 the window's right edge is 1, at -760 it is 0. In the last row, x + w does not fit in
    // an int, and the overlap test must not be fooled by that.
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
        const PlacementPoint p = ChooseWindowOrigin(c.x, c.y, c.w, c.h, {{work, true}});
        EXPECT_EQ(p.x, c.wantX) << c.what;
        EXPECT_EQ(p.y, c.wantY) << c.what;
    }
    // Halving truncates toward zero: (1280 - 1501) / 2 = -110, (760 - 361) / 2 = 199.
    const PlacementPoint odd = ChooseWindowOrigin(-1, -1, 1501, 361, {{work, true}});
    EXPECT_EQ(odd.x, -110);
    EXPECT_EQ(odd.y, 199);
}

// Several monitors: a primary 1920 x 1080 (taskbar below), a smaller one to
// its right whose top edges line up, and one on the left above the primary's
// top, listed before the primary. The virtual screen's bounding box holds
// gaps that no monitor shows.
TEST(WindowPlacement, MonitorsOfUnequalSize) {
    const MonitorWorkArea primary{{0, 0, 1920, 1040}, true};
    const MonitorWorkArea right{{1920, 0, 3200, 720}, false};
    const MonitorWorkArea left{{-1280, -300, 0, 724}, false};
    const std::vector<MonitorWorkArea> all{left, primary, right};
    const int w = 760, h = 360;
    // The primary's centre, (580, 340), is expected wherever the saved place cannot be used.
    const int cx = (1920 - w) / 2, cy = (1040 - h) / 2;
    struct Case {
        const char* what;
        std::vector<MonitorWorkArea> monitors;
        int x, y;
        int wantX, wantY;
    };
    // The taskbar row shows that work areas count, not whole screens: y = 1040 is still on the
    // 1080-pixel screen but below its work area. In the last row the first monitor is the right
    // one, so x is 1920 + (1280 - 760) / 2.
    const Case cases[] = {
        {"on the primary", all, 100, 200, 100, 200},
        {"on the right monitor", all, 2200, 100, 2200, 100},
        {"on the left monitor, above the primary", all, -1000, -250, -1000, -250},
        {"across two monitors", all, 1500, 300, 1500, 300},
        {"gap below the right monitor", all, 2200, 800, cx, cy},
        {"gap below the left monitor", all, -1000, 800, cx, cy},
        {"gap above the right monitor", all, 2000, -360, cx, cy},
        {"one pixel on the right monitor from below", all, 2200, 719, 2200, 719},
        {"just under the right monitor", all, 2200, 720, cx, cy},
        {"one pixel row on the primary, the rest in the gap", all, 1200, 1039, 1200, 1039},
        {"taskbar strip of the primary only", {primary}, 100, 1040, cx, cy},
        {"right monitor removed", {left, primary}, 2200, 100, cx, cy},
        {"left monitor removed", {primary, right}, -1000, -250, cx, cy},
        {"unset with all monitors", all, -1, 100, cx, cy},
        {"none marked primary: the first", {{right.work, false}, {primary.work, false}}, -1, -1, 1920 + 260, 180},
    };
    for (const Case& c : cases) {
        const PlacementPoint p = ChooseWindowOrigin(c.x, c.y, w, h, c.monitors);
        EXPECT_EQ(p.x, c.wantX) << c.what;
        EXPECT_EQ(p.y, c.wantY) << c.what;
    }
}

}  // namespace
