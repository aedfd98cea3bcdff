/*
 * Pins the geometry, labels, hit tests and placement of a popup menu, and the building of a page
 * address from a base and an id. The window is the panel plus a margin of 10 on each side: a 180
 * by 320 panel in a 200 by 340 window. Row rectangles are in panel coordinates, while hit tests
 * and the window origin must account for the margin.
 */
#include "app/menu_layout.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/app_identity.h"

namespace {

TEST(MenuLayout, SizesAndRowTable) {
    EXPECT_EQ(kMenuPanelHeight, 320);
    EXPECT_EQ(kMenuWindowWidth, 200);
    EXPECT_EQ(kMenuWindowHeight, 340);
    const int sizes[kMenuRowCount] = {18, 16, 16, 16, 16, 16, 14};
    const bool separators[kMenuRowCount] = {false, false, true, false, false, true, false};
    for (int r = 0; r < kMenuRowCount; ++r) {
        // Stops the test if a row is missing, since the next checks dereference the pointer.
        ASSERT_NE(GetMenuRow(r), nullptr);
        EXPECT_EQ(GetMenuRow(r)->iconSize, sizes[r]) << r;
        EXPECT_EQ(GetMenuRow(r)->separatorBelow, separators[r]) << r;
    }
    EXPECT_EQ(GetMenuRow(-1), nullptr);
    EXPECT_EQ(GetMenuRow(7), nullptr);
    // The flag picks between the lock row's two texts; an unknown row gives an empty string, not
    // null.
    EXPECT_STREQ(MenuRowLabel(kMenuRowLock, false), L"锁定频谱");
    EXPECT_STREQ(MenuRowLabel(kMenuRowLock, true), L"取消锁定");
    EXPECT_STREQ(MenuRowLabel(kMenuRowHelp, true), L"使用帮助");
    EXPECT_STREQ(MenuRowLabel(kMenuRowExit, false), L"退出");
    EXPECT_STREQ(MenuRowLabel(9, false), L"");
}

TEST(MenuLayout, RowRectangles) {
    // Rows are 40 high and start below a 40 high header: 40 + 6 * 40 = 280, and the last row ends
    // at 320, the panel's height.
    EXPECT_FLOAT_EQ(MenuRowTop(0), 40);
    EXPECT_FLOAT_EQ(MenuRowTop(6), 280);
    const MenuRectF h = MenuRowHighlightRect(2);
    // Row 2 starts at 120 and its highlight is inset by 3 above and below. The extra parentheses
    // keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ((std::vector<float>{h.left, h.top, h.right, h.bottom}), (std::vector<float>{8, 123, 172, 157}));
    // icons are centred at (30, top + 20) in their row's size
    const MenuRectF settingsIcon = MenuRowIconRect(0);
    EXPECT_EQ((std::vector<float>{settingsIcon.left, settingsIcon.top, settingsIcon.right, settingsIcon.bottom}),
              (std::vector<float>{21, 51, 39, 69}));
    const MenuRectF exitIcon = MenuRowIconRect(6);
    EXPECT_EQ((std::vector<float>{exitIcon.left, exitIcon.top, exitIcon.right, exitIcon.bottom}),
              (std::vector<float>{23, 293, 37, 307}));
    const MenuRectF text = MenuRowTextRect(5);
    EXPECT_EQ((std::vector<float>{text.left, text.top, text.right, text.bottom}),
              (std::vector<float>{52, 240, 156, 280}));
    const MenuLine line = MenuSeparatorLine(5);
    EXPECT_EQ((std::vector<float>{line.x1, line.y1, line.x2, line.y2}), (std::vector<float>{16, 279.5f, 164, 279.5f}));
    const MenuRectF header = MenuHeaderHighlightRect();
    EXPECT_EQ((std::vector<float>{header.left, header.top, header.right, header.bottom}),
              (std::vector<float>{8, 3, 172, 37}));
}

TEST(MenuLayout, WindowOriginKeepsPanelInWorkArea) {
    struct Case {
        MenuPoint click;
        MenuRect work;
        MenuPoint origin;
    };
    const Case cases[] = {
        // bottom-right corner: the panel ends exactly at the work area's edges
        {{1900, 1030}, {0, 0, 1920, 1040}, {1730, 710}},
        // top-left corner: the panel's corner at the work area's, the window 10 outside
        {{0, 0}, {0, 0, 1920, 1040}, {-10, -10}},
        {{-50, -50}, {0, 0, 1920, 1040}, {-10, -10}},
        {{500, 300}, {0, 0, 1920, 1040}, {490, 290}},
        // a second monitor to the left with a taskbar on top
        {{-100, 10}, {-1280, 40, 0, 1024}, {-190, 30}},
        // a work area smaller than the panel keeps the top-left corner visible
        {{50, 50}, {0, 0, 100, 100}, {-10, -10}},
    };
    for (const Case& c : cases) {
        // The click becomes the panel's top-left corner, is pulled back to fit, then shifted by
        // the margin: 1920 - 180 - 10 = 1730. The left and top limits must win: in the 100 wide
        // area the right limit alone would give 100 - 180 = -80 and hide that corner.
        const MenuPoint o = MenuWindowOrigin(c.click, c.work);
        EXPECT_EQ(o.x, c.origin.x) << c.click.x << "," << c.click.y;
        EXPECT_EQ(o.y, c.origin.y) << c.click.x << "," << c.click.y;
    }
}

// Hit tests take client coordinates; the cases are written in panel
// coordinates (client minus 10) to match the layout.
TEST(MenuLayout, RowAndHeaderHitTests) {
    // Row -1 means no row. Rows take x from 8 up to but not including 172, the header 12 to 172
    // with both ends; at y 40 the header gives way to row 0.
    struct Case {
        int px, py;
        bool tools;
        int row;
        bool header;
    };
    const Case cases[] = {
        {8, 40, true, 0, false},                                  // left edge of row 0 is inside
        {172, 40, true, -1, false},                               // right edge is outside
        {7, 60, true, -1, false},     {172, 20, true, -1, true},  // the header's right edge is inclusive
        {12, 39, true, -1, true},     {11, 20, true, -1, false},  {100, 0, true, -1, true},
        {100, -1, true, -1, false},   {100, 79, true, 0, false},  {100, 80, true, 1, false},
        {100, 121, true, 2, false},    // in the gap between two highlights: the band decides
        {100, 121, false, -1, false},  // the disabled tools row is no row
        {100, 160, false, 3, false},  {100, 319, true, 6, false}, {100, 320, true, -1, false},
        {100, -20, true, -1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MenuRowAt(c.px + 10, c.py + 10, c.tools), c.row) << c.px << "," << c.py;
        EXPECT_EQ(MenuHeaderAt(c.px + 10, c.py + 10), c.header) << c.px << "," << c.py;
    }
}

TEST(MenuLayout, PanelAndArmingZones) {
    // The panel covers 10 to 189 across and 10 to 329 down; the arming zone lies 15 further in on
    // each side, so 25 to 174 and 25 to 314.
    const int w = kMenuWindowWidth, h = kMenuWindowHeight;
    EXPECT_TRUE(MenuPointInPanel(10, 10, w, h));
    EXPECT_TRUE(MenuPointInPanel(189, 329, w, h));
    EXPECT_FALSE(MenuPointInPanel(9, 100, w, h));
    EXPECT_FALSE(MenuPointInPanel(190, 100, w, h));
    EXPECT_FALSE(MenuPointInPanel(100, 330, w, h));
    EXPECT_TRUE(MenuPointArms(25, 25, w, h));
    EXPECT_TRUE(MenuPointArms(174, 314, w, h));
    EXPECT_FALSE(MenuPointArms(24, 100, w, h));
    EXPECT_FALSE(MenuPointArms(175, 100, w, h));
    EXPECT_FALSE(MenuPointArms(100, 315, w, h));
}

TEST(MenuLayout, ShadowLayers) {
    const int expected[11] = {0, 3, 2, 2, 2, 2, 2, 1, 1, 1, 1};
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(MenuShadowAlpha(i), expected[i]) << i;
}

TEST(AppPage, TrailingSeparatorsAndEmptyParts) {
    struct Case {
        const wchar_t* base;
        const wchar_t* id;
        const wchar_t* url;
    };
    // Slashes and backslashes at the end are all dropped before one slash is added. Emptiness is
    // judged before that, so a base of separators alone still gives /7.html.
    const Case cases[] = {
        {L"https://example.test", L"10030", L"https://example.test/10030.html"},
        {L"https://example.test/", L"10030", L"https://example.test/10030.html"},
        {L"https://example.test//\\/", L"7", L"https://example.test/7.html"},
        {L"http://h:8080\\", L"7", L"http://h:8080/7.html"},
        {L"/\\/", L"7", L"/7.html"},
        {L"", L"7", L""},
        {L"https://example.test", L"", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(MakeAppPageUrl(c.base, c.id), c.url) << c.base;

    // These globals outlive the test, so they are restored below; EXPECT checks carry on after a
    // failure, so the restore still runs.
    const std::wstring savedBase = CloudBaseUrl, savedId = CloudAppId;
    CloudBaseUrl = L"http://127.0.0.1:9/";
    CloudAppId = L"10030";
    EXPECT_EQ(AppPageUrl(), L"http://127.0.0.1:9/10030.html");
    CloudBaseUrl.clear();
    EXPECT_EQ(AppPageUrl(), L"");
    CloudBaseUrl = savedBase;
    CloudAppId = savedId;
}

}  // namespace
