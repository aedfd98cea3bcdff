#include "render/styles/led_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "core/app_identity.h"

namespace {

constexpr ColorRef kWhite = 0xFFFFFF;

// Palette black (0) to white (1): a block's red channel tells its palette position.
class LedLayout : public ::testing::Test {
protected:
    void SetUp() override {
        GetSettings() = AppSettings();
        GetSettings().spectrumGradient = {{0.0f, 0x000000}, {1.0f, kWhite}};
    }
    void TearDown() override { GetSettings() = AppSettings(); }

    static SpectrumFrameData Frame(int w, int h, std::uint8_t level, float t = 0.0f, float rms = 0.0f) {
        std::array<std::uint8_t, kBandCount> bands;
        bands.fill(level);
        return MakeFrameData(w, h, t, bands, rms, 0, GetSettings().barBlockWidth, GetSettings().barBlockHorizontalGap);
    }
    static std::vector<LedShape> Layout(int style, const SpectrumFrameData& f) {
        std::vector<LedShape> out;
        LayoutLedStyle(style, f, LedBlocksFromSettings(GetSettings()), out);
        return out;
    }
    static int Position(const ColorF& c) { return static_cast<int>(c.r * 255.0f + 0.5f); }
    // Blocks (not lines) whose left edge is x, in drawing order.
    static std::vector<LedShape> BlocksAt(const std::vector<LedShape>& shapes, float x) {
        std::vector<LedShape> out;
        for (const LedShape& s : shapes)
            if (!s.line && std::fabs(s.box.left - x) < 0.01f) out.push_back(s);
        return out;
    }
};

TEST_F(LedLayout, SilenceDrawsNothing) {
    for (int style = 0; style < 4; ++style) {
        EXPECT_TRUE(Layout(style, Frame(760, 360, 0)).empty()) << style;
        EXPECT_TRUE(Layout(style, Frame(760, 2000, 0)).empty()) << style;
    }
    EXPECT_TRUE(Layout(4, Frame(760, 360, 255)).empty());  // not an LED style
}

TEST_F(LedLayout, Style0StacksCapsAndFloatingBlocks) {
    // Level 1, 300 px high, blocks 7 + 4: 27 blocks per stack, bottom up at pitch 11.
    const SpectrumFrameData f = Frame(800, 300, 255);
    ASSERT_EQ(f.barCount, 19u);
    const std::vector<LedShape> shapes = Layout(0, f);
    const std::vector<LedShape> bar3 = BlocksAt(shapes, 3 * 41.0f);
    ASSERT_EQ(bar3.size(), 28u);  // 27 stacked and 1 floating
    for (int j = 0; j < 27; ++j) {
        EXPECT_FLOAT_EQ(bar3[j].box.top, 300.0f - (j + 1) * 11.0f);
        EXPECT_FLOAT_EQ(bar3[j].box.bottom - bar3[j].box.top, 7.0f);
        EXPECT_FLOAT_EQ(bar3[j].box.right - bar3[j].box.left, 34.0f);
    }
    // Vertical mode: the stack runs through the whole palette, bottom to top.
    EXPECT_EQ(Position(bar3[0].color), 0);
    EXPECT_EQ(Position(bar3[26].color), 255);
    EXPECT_FLOAT_EQ(bar3[26].color.a, 1.0f);
    // At t = 0 the floating block of bar 3 has phase 0.213: one pitch above the
    // stack, minus its rise, in palette position 0.
    const LedShape& floating = bar3[27];
    const float p = std::fmod(0.071f * 3, 1.0f);
    EXPECT_NEAR(floating.box.top, 300.0f - 27 * 11.0f - 11.0f - p * 56.0f, 1e-3);
    EXPECT_FLOAT_EQ(floating.color.a, static_cast<int>((0.42f + 0.28f * (1.0f - p)) * 255.0f) / 255.0f);
    EXPECT_EQ(Position(floating.color), 0);

    // One cap line per bar, on the top edge of its top block, at position 1 and
    // alpha 0.9 (bars of the lowest third have their fixed ripple).
    int caps = 0;
    for (const LedShape& s : shapes) {
        if (!s.line) continue;
        ++caps;
        if (s.box.left >= 6 * 41.0f) {
            EXPECT_FLOAT_EQ(s.box.top, 300.0f - 27 * 11.0f);
        }
        EXPECT_FLOAT_EQ(s.box.bottom, s.box.top);
        EXPECT_FLOAT_EQ(s.box.right - s.box.left, 34.0f);
        EXPECT_FLOAT_EQ(s.strokeWidth, 1.8f);
        EXPECT_EQ(Position(s.color), 255);
        EXPECT_FLOAT_EQ(s.color.a, 229 / 255.0f);
    }
    EXPECT_EQ(caps, 19);
    // All stacks come first, then the floating blocks bar by bar.
    ASSERT_GT(shapes.size(), 19u);
    for (unsigned i = 0; i < 19; ++i) {
        const LedShape& s = shapes[shapes.size() - 19 + i];
        EXPECT_FALSE(s.line);
        EXPECT_FLOAT_EQ(s.box.left, i * 41.0f);
        EXPECT_LT(s.color.a, 0.71f);
    }

    // Taller windows stop at 32 blocks.
    EXPECT_EQ(BlocksAt(Layout(0, Frame(800, 1000, 255)), 3 * 41.0f).size(), 33u);
    EXPECT_EQ(LedStackCount(300, 1.0f, 11), 27);
    EXPECT_EQ(LedStackCount(1000, 1.0f, 11), 32);
    EXPECT_EQ(LedStackCount(300, 0.0f, 11), 0);
}

TEST_F(LedLayout, Style0FloatingBlockMovesWithTimeAndNeedsLevel) {
    const SpectrumFrameData later = Frame(100, 300, 255, 0.5f);  // n = 2, no ripple
    const std::vector<LedShape> bar0 = BlocksAt(Layout(0, later), 0.0f);
    const float lv = Level01(later, 0);
    const float p = std::fmod(0.5f * (0.34f + 0.26f * lv), 1.0f);
    ASSERT_FALSE(bar0.empty());
    EXPECT_NEAR(bar0.back().box.top, 300.0f - 27 * 11.0f - 11.0f - p * (22.0f + 34.0f * lv), 0.05);

    // Below level 0.12 there is no floating block: only the stack of 4 blocks.
    const std::vector<LedShape> quiet = Layout(0, Frame(100, 300, 25));
    EXPECT_EQ(BlocksAt(quiet, 0.0f).size(), 4u);
}

TEST_F(LedLayout, Style0ColourModes) {
    // Vertical: a bar of two blocks takes positions 0 and 1, a bar of one block position 0.
    const std::vector<LedShape> two = BlocksAt(Layout(0, Frame(100, 300, 12)), 0.0f);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(Position(two[0].color), 0);
    EXPECT_EQ(Position(two[1].color), 255);
    const std::vector<LedShape> one = BlocksAt(Layout(0, Frame(100, 300, 6)), 0.0f);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(Position(one[0].color), 0);

    // Horizontal: everything of bar i in the colour at i / (n - 1).
    GetSettings().spectrumColorMode = 0;
    const std::vector<LedShape> h = Layout(0, Frame(100, 300, 255));
    for (const LedShape& s : h) EXPECT_EQ(Position(s.color), s.box.left < 1.0f ? 0 : 255);

    // Radial: blocks by their distance from the ring centre, capped lines diagonally.
    GetSettings().spectrumColorMode = 2;
    const SpectrumFrameData f = Frame(800, 300, 255);
    const std::vector<LedShape> r = Layout(0, f);
    const std::vector<LedShape> bar9 = BlocksAt(r, 9 * 41.0f);  // passes the ring centre (400, 144)
    ASSERT_EQ(bar9.size(), 28u);
    for (int j = 0; j < 27; ++j) {
        const float cx = bar9[j].box.left + 17.0f, cy = bar9[j].box.top + 3.5f;
        const float d = std::hypot(cx - 400.0f, cy - 144.0f) / 150.0f;  // reach: half of 300
        EXPECT_NEAR(Position(bar9[j].color), std::min(1.0f, d) * 255.0f, 1.01f) << j;
    }
    EXPECT_GT(Position(bar9[0].color), 250);
    EXPECT_LT(Position(bar9[13].color), 30);
    // The floating block takes the diagonal colour at the window's bottom.
    const float span = 19 * 34.0f + 18 * 7.0f;
    const float fx = (9 * 41.0f + 17.0f) / span;
    EXPECT_NEAR(Position(bar9[27].color), fx / std::sqrt(2.0f) * 255.0f, 1.01f);
}

TEST_F(LedLayout, Style1MirroredHalves) {
    // 360 px: half = 132, three slots per half of width (132 - 14) / 3, 96 px gap between.
    std::array<std::uint8_t, kBandCount> bands{};
    for (int k = 0; k < 12; ++k) bands[k] = 255;  // only bar 0 of 8 is loud
    const SpectrumFrameData f = MakeFrameData(360, 300, 0, bands, 0, 1, 34, 7);
    ASSERT_EQ(f.barCount, 8u);
    const std::vector<LedShape> shapes = Layout(1, f);
    const float bw = (132.0f - 14.0f) / 3.0f;
    std::map<int, int> perSlot;
    for (const LedShape& s : shapes) {
        EXPECT_NEAR(s.box.right - s.box.left, bw, 1e-4);
        ++perSlot[static_cast<int>(std::lround(s.box.left * 100))];
    }
    // The lowest bar stands beside the centre gap on both sides, moving in step.
    const int inner_left = static_cast<int>(std::lround((2 * (bw + 7)) * 100));
    const int inner_right = static_cast<int>(std::lround((132 + 96) * 100.0f));
    ASSERT_EQ(perSlot.size(), 2u);
    EXPECT_EQ(perSlot[inner_left], 28);
    EXPECT_EQ(perSlot[inner_right], 28);
    // Drawing order: left stacks, right stacks, then the two floating blocks.
    EXPECT_NEAR(shapes[0].box.left, 2 * (bw + 7), 1e-3);
    EXPECT_NEAR(shapes[27].box.left, 228.0f, 1e-3);
    EXPECT_FLOAT_EQ(shapes[54].box.top, shapes[55].box.top);
    EXPECT_EQ(Position(shapes[54].color), 0);
}

TEST_F(LedLayout, Style2ReflectionsBelowTheBaseLine) {
    const SpectrumFrameData f = Frame(800, 1000, 255);  // tall: every stack is capped at 24
    const std::vector<LedShape> shapes = Layout(2, f);
    const float base = 720.0f;
    const std::vector<LedShape> bar5 = BlocksAt(shapes, 5 * 41.0f);
    int above = 0, below = 0;
    for (const LedShape& s : bar5) (s.box.bottom <= base ? above : below)++;
    EXPECT_EQ(above, 24);
    EXPECT_EQ(below, 10);  // 0.42 * 24 = 10.08
    // Block j, then its mirror image about the base line, fading with depth.
    EXPECT_FLOAT_EQ(bar5[0].box.top, base - 11.0f);
    EXPECT_FLOAT_EQ(bar5[1].box.top, base + 11.0f - 7.0f);
    EXPECT_FLOAT_EQ(bar5[1].box.bottom, base + 11.0f);
    EXPECT_NEAR(bar5[1].color.a, 0.40f, 0.004f);
    std::vector<float> alphas;
    for (const LedShape& s : bar5)
        if (s.box.top >= base) alphas.push_back(s.color.a);
    ASSERT_EQ(alphas.size(), 10u);
    EXPECT_TRUE(std::is_sorted(alphas.rbegin(), alphas.rend()));
    EXPECT_GE(alphas.back(), 0.06f - 0.004f);
    EXPECT_LT(alphas.back(), 0.1f);

    // The boost grows from 1 to 1.45 along the row: at level 0.5 the last bar is taller.
    const std::vector<LedShape> half = Layout(2, Frame(800, 300, 128));
    EXPECT_GT(BlocksAt(half, 18 * 41.0f).size(), BlocksAt(half, 7 * 41.0f).size());
}

TEST_F(LedLayout, Style3RowsLitByLoudness) {
    // rms 0.16 and silent bands: lit = 0.76; N = 10 blocks per row at 540 px, L = 7.6.
    const SpectrumFrameData f = Frame(540, 300, 0, 0.0f, 0.16f);
    const std::vector<LedShape> shapes = Layout(3, f);
    ASSERT_EQ(shapes.size(), 16u);  // blocks 0..7 in both rows
    for (int k = 0; k < 8; ++k) {
        EXPECT_FLOAT_EQ(shapes[k].box.left, k * 41.0f);
        EXPECT_FLOAT_EQ(shapes[k].box.top, 150.0f - 4.0f - 7.0f);  // row gap max(4, 2 * 4)
        EXPECT_FLOAT_EQ(shapes[8 + k].box.top, 154.0f);
        EXPECT_FLOAT_EQ(shapes[k].color.a, 1.0f);
        EXPECT_FLOAT_EQ(shapes[k].box.right - shapes[k].box.left, 34.0f);
    }
    // Vertical mode: the two rows sit just above and below the middle.
    EXPECT_EQ(Position(shapes[0].color), static_cast<int>(142.5f / 300.0f * 255.0f));
    EXPECT_EQ(Position(shapes[8].color), static_cast<int>(157.5f / 300.0f * 255.0f));

    // Fully loud: 78% of the width, no upper limit on the count.
    EXPECT_EQ(Layout(3, Frame(4000, 300, 255, 0.0f, 1.0f)).size(), 2u * 76u);
}

}  // namespace
