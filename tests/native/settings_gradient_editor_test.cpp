// Editing rules of the user's gradient: insertion colour, dragging with the
// ends closed, removal by dragging down, erasing.
#include <gtest/gtest.h>

#include "settings_window/gradient_editor.h"

namespace {

constexpr ColorRef kRed = 0x0000FF;
constexpr ColorRef kBlue = 0xFF0000;
constexpr ColorRef kGreen = 0x00FF00;

GradientStops ThreeStops() { return {{0.0f, kRed}, {0.5f, kGreen}, {1.0f, kBlue}}; }

TEST(GradientEditor, HandleAndBarHitTests) {
    const GradientStops stops = ThreeStops();
    EXPECT_EQ(StopHandleAt(stops, 225, 330), 1);
    EXPECT_EQ(StopHandleAt(stops, 216, 324), 1);
    EXPECT_EQ(StopHandleAt(stops, 234, 324), -1);
    EXPECT_EQ(StopHandleAt(stops, 225, 338), -1);
    EXPECT_EQ(StopHandleAt(stops, 11, 330), 0);  // handles reach beyond the bar
    EXPECT_TRUE(GradientHitTest(stops, 11, 330));
    EXPECT_TRUE(GradientHitTest(stops, 100, 300));
    EXPECT_FALSE(GradientHitTest(stops, 100, 299));
    EXPECT_FALSE(GradientHitTest(stops, 100, 330));
}

TEST(GradientEditor, InsertTakesTheBlendedColour) {
    struct Case {
        float px;
        float position;
        ColorRef color;
        int index;
    } cases[] = {
        {122.5f, 0.25f, 0x007F7F, 1},  // halfway red -> green: trunc(127.5)
        {-50.0f, 0.0f, kRed, 0},       // left of the bar: position 0, the first stop's colour
        {500.0f, 1.0f, kBlue, 2},      // right of it: position 1; sorted after the blue stop? equal -> stable
        {225.0f, 0.5f, kGreen, 1},     // exactly on a stop: an identical second stop
    };
    for (const Case& c : cases) {
        GradientStops stops = ThreeStops();
        const int i = InsertStopAt(stops, c.px, 1, 2);
        ASSERT_EQ(stops.size(), 4u);
        ASSERT_GE(i, 0);
        EXPECT_FLOAT_EQ(stops[static_cast<size_t>(i)].position, c.position) << c.px;
        EXPECT_EQ(stops[static_cast<size_t>(i)].color, c.color) << c.px;
        for (size_t k = 1; k < stops.size(); ++k) EXPECT_LE(stops[k - 1].position, stops[k].position);
    }
}

TEST(GradientEditor, InsertIntoOpenEndsAndEmptyGradient) {
    // Ends not closed (after an insertion at the far left): a stop right of the last one.
    GradientStops open = {{0.2f, kRed}, {0.6f, kBlue}};
    const int i = InsertStopAt(open, 430.0f, 1, 2);
    EXPECT_EQ(open[static_cast<size_t>(i)].color, kBlue);
    GradientStops empty;
    const int j = InsertStopAt(empty, 225.0f, 0x000000, 0xFEFEFE);
    ASSERT_EQ(empty.size(), 3u);
    EXPECT_EQ(empty[0].color, 0x000000u);
    EXPECT_EQ(empty[2].color, 0xFEFEFEu);
    EXPECT_EQ(empty[static_cast<size_t>(j)].color, 0x7F7F7Fu);
}

TEST(GradientEditor, DragMovesSortsAndClosesEnds) {
    GradientStops stops = ThreeStops();
    int dragged = 0;
    bool moved = false;
    // The first stop dragged past the middle one: the middle one becomes the end at 0.
    EXPECT_EQ(DragStop(stops, dragged, 307.5f, 0.0f, 327.5f, moved), StopDragResult::kMoved);
    EXPECT_TRUE(moved);
    EXPECT_EQ(dragged, 1);
    EXPECT_FLOAT_EQ(stops[0].position, 0.0f);
    EXPECT_EQ(stops[0].color, kGreen);
    EXPECT_FLOAT_EQ(stops[1].position, 0.75f);
    EXPECT_EQ(stops[1].color, kRed);

    GradientStops ends = ThreeStops();
    int last = 2;
    moved = false;
    DragStop(ends, last, -2.0f, 2.0f, 400.0f, moved);
    EXPECT_FALSE(moved);                      // 2 pixels is still a click
    EXPECT_FLOAT_EQ(ends[2].position, 1.0f);  // an end stays at its end while it stays last
}

TEST(GradientEditor, RemovalOnlyForInnerStopsDraggedDown) {
    struct Case {
        int dragged;
        float dx, dy;
        bool removed;
    } cases[] = {
        {1, 0, 18, true},  {1, 9, 18, true},  {1, -9, 18, true}, {1, 10, 18, false},
        {1, 0, 17, false}, {0, 0, 40, false}, {2, 0, 40, false},
    };
    for (const Case& c : cases) {
        GradientStops stops = ThreeStops();
        int dragged = c.dragged;
        bool moved = false;
        const float px = 20.0f + 410.0f * stops[static_cast<size_t>(c.dragged)].position + c.dx;
        const StopDragResult r = DragStop(stops, dragged, c.dx, c.dy, px, moved);
        EXPECT_EQ(r == StopDragResult::kRemoved, c.removed) << c.dragged << " " << c.dx << " " << c.dy;
        EXPECT_EQ(stops.size(), c.removed ? 2u : 3u);
        if (c.removed) {
            EXPECT_EQ(dragged, -1);
        }
    }
}

TEST(GradientEditor, EraseNeedsMoreThanTwoStops) {
    GradientStops stops = ThreeStops();
    EXPECT_FALSE(EraseStopAt(stops, 100, 330));
    ASSERT_TRUE(EraseStopAt(stops, 20, 330));  // an end stop: the neighbour becomes the end
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[0].color, kGreen);
    EXPECT_FLOAT_EQ(stops[0].position, 0.0f);
    EXPECT_FALSE(EraseStopAt(stops, 20, 330));
    EXPECT_EQ(stops.size(), 2u);
}

TEST(GradientEditor, FindStopNeedsColourAndNearPosition) {
    const GradientStops stops = ThreeStops();
    EXPECT_EQ(FindStop(stops, 0.50005f, kGreen), 1);
    EXPECT_EQ(FindStop(stops, 0.5002f, kGreen), -1);
    EXPECT_EQ(FindStop(stops, 0.5f, kRed), -1);
}

}  // namespace
