#include <gtest/gtest.h>

#include "cloud/tools/tools_layout.h"
#include "support/rect_expect.h"

namespace {

using testing_support::ExpectRect;

TEST(ToolsLayout, RowsAndScrollRange) {
    struct Case {
        int n, rows;
        float maxScroll;
        bool bar;
    } cases[] = {{0, 0, 0, false},  {1, 1, 0, false}, {4, 1, 0, false}, {5, 2, 0, false},
                 {12, 3, 0, false}, {13, 4, 1, true}, {40, 10, 7, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(ToolRowCount(c.n), c.rows) << c.n;
        EXPECT_FLOAT_EQ(MaxToolScroll(c.n), c.maxScroll) << c.n;
        EXPECT_EQ(ToolScrollbarActive(c.n), c.bar) << c.n;
    }
    EXPECT_FLOAT_EQ(ToolThumbHeight(13), 255);
    EXPECT_FLOAT_EQ(ToolThumbHeight(200), 36);  // 50 rows: the minimum
}

TEST(ToolsLayout, TileAndItsParts) {
    const RectF t5 = ToolTileRect(5, 0);  // second row, second column
    ExpectRect(t5, 160, 202, 260, 302);
    ExpectRect(ToolTileRect(5, 0.5f), 160, 142, 260, 242);
    ExpectRect(ToolButtonRect(t5), 172, 239, 248, 265);
    ExpectRect(ToolIconRect(t5), 194, 222, 226, 254);
    ExpectRect(ToolNameRect(t5), 166, 264, 254, 286);
    ExpectRect(ToolTileRect(11, 0), 420, 322, 520, 422);  // the third row ends at the grid's bottom
}

TEST(ToolsLayout, TileHitTestKeepsToTheGridArea) {
    EXPECT_EQ(ToolTileAt(8, 0, 30, 82), 0);
    EXPECT_EQ(ToolTileAt(8, 0, 129.9f, 181.9f), 0);
    EXPECT_EQ(ToolTileAt(8, 0, 130, 100), -1);  // gap between columns
    EXPECT_EQ(ToolTileAt(8, 0, 50, 190), -1);   // gap between rows
    EXPECT_EQ(ToolTileAt(8, 0, 170, 100), 1);
    EXPECT_EQ(ToolTileAt(3, 0, 420, 100), -1);  // no fourth tool
    EXPECT_EQ(ToolTileAt(8, 0, 50, 250), 4);
    // scrolled by half a row: tile 0 reaches 82 - 60 .. 122; above the grid it is not hit
    EXPECT_EQ(ToolTileAt(16, 0.5f, 50, 70), -1);
    EXPECT_EQ(ToolTileAt(16, 0.5f, 50, 90), 0);
    EXPECT_EQ(ToolTileAt(16, 0.5f, 50, 421), 12);
    EXPECT_EQ(ToolTileAt(16, 0.5f, 50, 422), -1);  // below the grid: row 3's lower half
    EXPECT_EQ(ToolTileAt(16, 0, 530, 100), -1);
}

TEST(ToolsLayout, ScrollStripAndThumb) {
    EXPECT_FALSE(InToolScrollStrip(12, 540, 100));
    EXPECT_TRUE(InToolScrollStrip(13, 532, 82));
    EXPECT_TRUE(InToolScrollStrip(13, 546, 421.5f));
    EXPECT_FALSE(InToolScrollStrip(13, 546.5f, 100));
    EXPECT_FALSE(InToolScrollStrip(13, 540, 422));
    EXPECT_FALSE(InToolScrollStrip(13, 531.9f, 100));
    EXPECT_FLOAT_EQ(ToolThumbTop(13, 0), 82);
    EXPECT_FLOAT_EQ(ToolThumbTop(13, 1), 82 + 85);
    EXPECT_FLOAT_EQ(ToolThumbTop(13, 0.5f), 82 + 42.5f);
}

TEST(ToolsLayout, DraggingAndPressingOnTheTrack) {
    // 13 tools: thumb 255 high, 85 pixels of travel for one row
    EXPECT_FLOAT_EQ(ToolScrollForDrag(13, 82 + 42.5f + 10, 10), 0.5f);
    EXPECT_FLOAT_EQ(ToolScrollForDrag(13, 10, 10), 0);   // past the top end
    EXPECT_FLOAT_EQ(ToolScrollForDrag(13, 900, 10), 1);  // past the bottom end
    // a press inside the thumb keeps its offset; on the track below it grabs the middle
    EXPECT_FLOAT_EQ(ToolThumbGrabOffset(13, 0, 100), 18);
    EXPECT_FLOAT_EQ(ToolThumbGrabOffset(13, 0, 82 + 255), 255);
    EXPECT_FLOAT_EQ(ToolThumbGrabOffset(13, 0, 82 + 256), 127.5f);
    // pressing above a thumb at the bottom moves its middle under the pointer
    const float grab = ToolThumbGrabOffset(13, 1, 120);
    EXPECT_FLOAT_EQ(grab, 127.5f);
    EXPECT_FLOAT_EQ(ToolScrollForDrag(13, 120, grab), 0);  // 120 - 127.5 clamps to the top
    EXPECT_FLOAT_EQ(ToolScrollForDrag(13, 82 + 127.5f + 42.5f, grab), 0.5f);
}

TEST(ToolsLayout, WheelScrollsRowsAndFractions) {
    EXPECT_FLOAT_EQ(ToolScrollForWheel(13, 0, -120), 1);
    EXPECT_FLOAT_EQ(ToolScrollForWheel(13, 0, -240), 1);  // at most one row with 13 tools
    EXPECT_FLOAT_EQ(ToolScrollForWheel(13, 1, 60), 0.5f);
    EXPECT_FLOAT_EQ(ToolScrollForWheel(13, 0, 120), 0);
    EXPECT_FLOAT_EQ(ToolScrollForWheel(40, 2, -30), 2.25f);
    EXPECT_FLOAT_EQ(ToolScrollForWheel(8, 0, -120), 0);
    EXPECT_FLOAT_EQ(ClampToolScroll(13, 3), 1);
    EXPECT_FLOAT_EQ(ClampToolScroll(13, -1), 0);
}

TEST(ToolsLayout, WindowHitTest) {
    struct Case {
        float x, y;
        ToolsHit hit;
    } cases[] = {
        {-1, 10, ToolsHit::Outside},     {10, 450, ToolsHit::Outside},       {560, 10, ToolsHit::Outside},
        {300, 30, ToolsHit::Caption},    {520, 17, ToolsHit::Close},         {543.9f, 40.9f, ToolsHit::Close},
        {30, 82, ToolsHit::Client},      {545.9f, 421.9f, ToolsHit::Client}, {546, 200, ToolsHit::Caption},
        {29.9f, 200, ToolsHit::Caption}, {300, 422, ToolsHit::Caption},      {300, 81.9f, ToolsHit::Caption},
    };
    for (const Case& c : cases) EXPECT_EQ(ToolsHitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST(ToolsLayout, SpinnerSwingsBetweenTheTrackEnds) {
    EXPECT_NEAR(ToolSpinnerPillX(0), 280, 1e-3);
    EXPECT_NEAR(ToolSpinnerPillX(4), 280, 1e-3);
    EXPECT_NEAR(ToolSpinnerPillX(2) + 24, 360, 1e-3);
    EXPECT_NEAR(ToolSpinnerPillX(6) - 24, 200, 1e-3);
}

}  // namespace
