/*
 * Tests the bar shapes of styles 27 to 36 and the small functions that decide their counts, widths
 * and mote positions. Frame builds the input and Layout returns the flat shape list; both read
 * block sizes from the global settings, so a test that changes these must do so before calling
 * either. Shapes are found by position: in the stage styles tested by index a glow comes first,
 * followed by beams, motes or a halo ring where the style has them, and then the bars. Changing
 * the order of appending therefore breaks the index arithmetic here.
 */
#include "render/styles/stage_bar_layout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/app_identity.h"
#include "support/palette_layout_fixture.h"

namespace {

// Palette black (0) to white (1), vertical mode: a shape's red channel is y / h.
class StageBarLayout : public layout_test::GreyPaletteTest<1> {
protected:
    // The level is the same in all bands, and rms is passed separately, so the tests can vary the
    // bass without touching the bars' levels. Style id 0 is given whatever Layout is asked for.
    static SpectrumFrameData Frame(int w, int h, std::uint8_t level, float t = 0.0f, float rms = 0.0f) {
        std::array<std::uint8_t, kBandCount> bands;
        bands.fill(level);
        return MakeFrameData(w, h, t, bands, rms, 0, GetSettings().barBlockWidth, GetSettings().barBlockHorizontalGap);
    }
    static std::vector<BarShape> Layout(int style, const SpectrumFrameData& f) {
        std::vector<BarShape> out;
        LayoutStageBarStyle(style, f, LedBlocksFromSettings(GetSettings()), out);
        return out;
    }
    static float Height(const RectF& r) { return r.bottom - r.top; }
};

TEST_F(StageBarLayout, SilenceOfTheSimpleStyles) {
    const SpectrumFrameData f = Frame(760, 360, 0);
    const unsigned n = f.barCount;
    const float h = 360.0f;
    const float cy = 180.0f;

    const std::vector<BarShape> s27 = Layout(27, f);
    ASSERT_EQ(s27.size(), 3 * n);
    // At silence two slivers 1 px high remain, 178 to 179 and 181 to 182, mirrored about the
    // middle at 180. The third shape is a cap 2 px high whose top lies 4 px above the upper
    // sliver.
    EXPECT_FLOAT_EQ(s27[0].box.top, cy - 2.0f);
    EXPECT_FLOAT_EQ(s27[0].box.bottom, cy - 1.0f);
    EXPECT_FLOAT_EQ(s27[1].box.top, cy + 1.0f);
    EXPECT_FLOAT_EQ(s27[1].box.bottom, cy + 2.0f);
    EXPECT_FLOAT_EQ(s27[2].box.top, cy - 6.0f);
    EXPECT_FLOAT_EQ(s27[2].box.bottom, cy - 4.0f);
    // The colour comes from the top edge of the box: 178 / 360 = 0.494.
    EXPECT_NEAR(s27[0].color.r, (cy - 2.0f) / h, 0.005f);
    EXPECT_NEAR(s27[0].color.a, 0.9f, 0.005f);

    const std::vector<BarShape> s28 = Layout(28, f);
    ASSERT_EQ(s28.size(), 2 * n);
    EXPECT_FLOAT_EQ(Height(s28[1].box), s28[1].box.right - s28[1].box.left);  // as high as wide
    EXPECT_FLOAT_EQ(s28[1].radiusX, 0.5f * (s28[1].box.right - s28[1].box.left));

    // Style 29 draws lit blocks only, so silence leaves nothing; style 31 below also draws its
    // unlit ones.
    EXPECT_TRUE(Layout(29, f).empty());

    const std::vector<BarShape> s30 = Layout(30, Frame(760, 360, 0, 1.3f));
    ASSERT_EQ(s30.size(), 2 * n);
    // Each bar is a pair, glow at 2i and body at 2i + 1. The body never gets lower than 3 px,
    // whatever the pulse does at t = 1.3.
    for (unsigned i = 0; i < n; ++i) EXPECT_FLOAT_EQ(Height(s30[2 * i + 1].box), 3.0f) << i;

    // 360 px, blocks 7 + 4: trunc(259.2 / 11) = 23 segments, all faint.
    const std::vector<BarShape> s31 = Layout(31, f);
    ASSERT_EQ(s31.size(), 23 * n);
    for (const BarShape& s : s31) EXPECT_NEAR(s.color.a, 0.1f, 0.005f);
    EXPECT_FLOAT_EQ(s31[0].box.bottom, h - 4.0f);  // the lowest block sits vGap above the bottom
    // Block k has its top at h - 11 (k + 1) and is 7 high: the lowest spans 349 to 356, and the
    // 23rd starts at 107.
    EXPECT_FLOAT_EQ(s31[22].box.top, h - 23.0f * 11.0f);

    // Stage glow, then one segment per bar in styles 35 (after three beams) and 36 (after 18 motes).
    EXPECT_EQ(Layout(35, f).size(), 1 + 3 + n);
    EXPECT_EQ(Layout(36, f).size(), 1 + 18 + n);
    // 26 and 37 lie just outside the range of styles handled here.
    EXPECT_TRUE(Layout(26, f).empty());
    EXPECT_TRUE(Layout(37, f).empty());
}

TEST_F(StageBarLayout, LitCountsRoundEachTheirWay) {
    struct Case {
        float lv;
        int count;
        int ceil, nearest;
    } cases[] = {{0.0f, 10, 0, 0},   {0.001f, 10, 1, 0}, {0.14f, 10, 2, 1}, {0.15f, 10, 2, 2},
                 {1.0f, 28, 28, 28}, {1.2f, 24, 24, 24}, {-0.5f, 10, 0, 0}, {NAN, 10, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(CeilLitCount(c.lv, c.count), c.ceil) << c.lv;
        EXPECT_EQ(NearestLitCount(c.lv, c.count), c.nearest) << c.lv;
    }
    struct Segments {
        float lv;
        int lit;
    } segments[] = {{0.0f, 1}, {0.04f, 1}, {0.125f, 2}, {0.5f, 6}, {0.95f, 11}, {0.96f, 12}, {1.0f, 12}};
    // Rounds twelve times the level to the nearest whole number but keeps at least one segment
    // lit: 0.04 gives 0.48 and still 1, 0.95 gives 11.4 and so 11, 0.96 gives 11.52 and so 12.
    for (const Segments& s : segments) EXPECT_EQ(StageSegmentCount(s.lv), s.lit) << s.lv;
}

TEST_F(StageBarLayout, BlockCountsStayWithinTheirBounds) {
    struct Case {
        float h, share, pitch;
        int maxCount, count;
    } cases[] = {
        {360, 0.78f, 11, 28, 25},  {360, 0.72f, 11, 24, 23},  {30, 0.78f, 11, 28, 4},  {30, 0.72f, 11, 24, 4},
        {2000, 0.78f, 11, 28, 28}, {2000, 0.72f, 11, 24, 24}, {100, 0.78f, 0, 28, 26}, {100, 0.72f, 1, 24, 24},
    };
    // The count is h x share / pitch, truncated and held between 4 and maxCount: 280.8 / 11 gives
    // 25, 23.4 / 11 gives 2 and is raised to 4. A pitch of 0 must not divide by zero; the expected
    // 26 fits a smallest pitch of 3, as 78 / 3 = 26.
    for (const Case& c : cases) EXPECT_EQ(StageBlockCount(c.h, c.share, c.pitch, c.maxCount), c.count) << c.h;

    // A short window still gets 4 blocks, rising past 0.78 h.
    const SpectrumFrameData f = Frame(760, 30, 255);
    const std::vector<BarShape> s29 = Layout(29, f);
    ASSERT_EQ(s29.size(), 4 * f.barCount);
    // Four blocks of pitch 11 need 44 px in a window of 30, so the top one starts at y = -14,
    // above the window.
    EXPECT_FLOAT_EQ(s29[3].box.top, 30.0f - 44.0f);
    EXPECT_NEAR(s29[3].color.a, 1.0f, 0.005f);
    EXPECT_NEAR(s29[0].color.a, 0.55f, 0.005f);
}

// The frame counts its bars by the block pitch of 4 + 4 = 8, which gives 95. Style 28 widens each
// capsule to at least 5 px and so steps by 9: the last starts at 846, beyond 760, while style 27
// keeps 8 and ends inside.
TEST_F(StageBarLayout, CapsuleWidthFiveStepsPastTheRightEdge) {
    GetSettings().barBlockWidth = 4;
    GetSettings().barBlockHorizontalGap = 4;
    const SpectrumFrameData f = Frame(760, 300, 100);
    ASSERT_EQ(f.barCount, 95u);
    EXPECT_FLOAT_EQ(StageBarWidth(760, 95, 4, 4, 5), 5.0f);
    EXPECT_FLOAT_EQ(StageBarWidth(760, 95, 4, 4, 4), 4.0f);
    EXPECT_FLOAT_EQ(StageBarWidth(760, 1, 34, 0, 4), 34.0f);
    // A block wider than the window is cut to the window's width.
    EXPECT_FLOAT_EQ(StageBarWidth(10, 1, 34, 0, 4), 10.0f);
    const std::vector<BarShape> s = Layout(28, f);
    const BarShape& last = s.back();
    EXPECT_FLOAT_EQ(last.box.left, 94.0f * 9.0f);
    EXPECT_GT(last.box.right, 760.0f);
    EXPECT_FLOAT_EQ(Layout(27, f).back().box.left, 94.0f * 8.0f);
}

TEST_F(StageBarLayout, PulseFollowsTimeAndBass) {
    struct Case {
        float t, rms;
    } cases[] = {{0.0f, 0.0f}, {0.4f, 0.1f}, {2.0f, 0.25f}, {5.0f, 1.0f}};
    for (const Case& c : cases) {
        const SpectrumFrameData f = Frame(760, 300, 200, c.t, c.rms);
        const std::vector<BarShape> s = Layout(30, f);
        const unsigned i = f.barCount - 1;
        const float bass = std::min(1.0f, 4.0f * c.rms);
        const float p = std::min(1.0f, 0.8f * Level01(f, i) + 0.2f * bass);
        // The swing runs from 0.34 to 0.74 of the height, so at p = 1 a bar in this 300 px window
        // moves between 102 and 222 px. Bass adds at most a fifth of p and is full from rms 0.25
        // on.
        const float hb = std::max(3.0f, p * 300.0f * (0.54f + 0.2f * std::sin(7.0f * c.t + 0.31f * i)));
        EXPECT_NEAR(Height(s[2 * i + 1].box), hb, 1e-3f) << c.t;
        EXPECT_NEAR(s[2 * i].box.top, 300.0f - hb - 4.0f, 1e-3f) << c.t;
        // The glow reaches 4 px above the bar and 1.5 px below the bottom edge.
        EXPECT_FLOAT_EQ(s[2 * i].box.bottom, 301.5f);
    }
}

// Bass here is 3.5 rms, capped at 1. At rms 1 / 7 it is 0.5, so the radius is 0.36 + 0.28 x 0.5 =
// 0.5 of the width, and each mote gains 9 x 0.5 = 4.5 px. The last two cases agree because both
// reach the cap.
TEST_F(StageBarLayout, StageGlowGrowsWithTheBass) {
    struct Case {
        float rms, radius, moteExtra;
    } cases[] = {{0.0f, 0.36f, 0.0f}, {1.0f / 7.0f, 0.5f, 4.5f}, {1.0f / 3.5f, 0.64f, 9.0f}, {0.9f, 0.64f, 9.0f}};
    for (const Case& c : cases) {
        const SpectrumFrameData f = Frame(760, 360, 0, 0.0f, c.rms);
        const std::vector<BarShape> s = Layout(36, f);
        ASSERT_EQ(s[0].kind, BarShapeKind::RadialEllipse);
        EXPECT_NEAR(s[0].radiusX, 760.0f * c.radius, 0.01f) << c.rms;
        EXPECT_FLOAT_EQ(s[0].center.x, 380.0f);
        EXPECT_FLOAT_EQ(s[0].center.y, 0.54f * 360.0f);
        ASSERT_EQ(s[0].stopCount, 2);
        EXPECT_FLOAT_EQ(s[0].stops[1].color.a, 0.0f);
        // Only the alpha falls towards the rim; the red of both stops stays the same.
        EXPECT_FLOAT_EQ(s[0].stops[1].color.r, s[0].stops[0].color.r);
        EXPECT_NEAR(s[0].stops[0].color.a, 0.16f + 0.15f * std::min(1.0f, 3.5f * c.rms), 0.005f);
        for (int b = 0; b < 18; ++b) {
            EXPECT_NEAR(s[1 + b].radiusX, 5.0f + 3.0f * (b % 5) + c.moteExtra, 1e-3f) << b;
            EXPECT_NEAR(s[1 + b].color.a, 0.38f, 0.005f);
        }
    }
    EXPECT_NEAR(Layout(32, Frame(760, 360, 0))[1].color.a, 0.035f, 0.005f);
}

TEST_F(StageBarLayout, MotesStayInsideTheWidth) {
    // 83 b + 55 sin + w is negative for b = 0 in windows under 55 px; the
    // motes still land in 0..w.
    for (float w : {8.0f, 20.0f, 54.0f, 760.0f}) {
        for (int step = 0; step < 200; ++step) {
            const float t = 0.137f * static_cast<float>(step);
            for (int b = 0; b < 18; ++b) {
                const PointF m = StageMotePosition(b, t, w, 300.0f);
                // fmod keeps the sign of its first argument, so one wrap is not enough: with w =
                // 8, b = 0 and a sine of -1 it gets -47 and returns -7, which needs another width
                // added. The upper limit includes w, since a tiny negative value plus w can round
                // to w.
                EXPECT_GE(m.x, 0.0f) << w << " " << t << " " << b;
                EXPECT_LE(m.x, w) << w << " " << t << " " << b;
            }
        }
    }
    const PointF m = StageMotePosition(3, 2.0f, 760.0f, 300.0f);
    const float phase = 2.0f * (0.35f + 0.27f) + 1.73f * 3.0f;
    // The phase is 6.43, its sine about 0.146, so x is 249 + 8.05 + 760, wrapped to about 257.
    EXPECT_NEAR(m.x, std::fmod(249.0f + 55.0f * std::sin(phase) + 760.0f, 760.0f), 1e-3f);
    EXPECT_NEAR(m.y, 300.0f * (0.18f + 0.31f) + 18.0f * std::cos(1.4f * phase), 1e-3f);
}

TEST_F(StageBarLayout, StageBarShapesByStyle) {
    const SpectrumFrameData loud = Frame(760, 360, 255);
    const SpectrumFrameData quiet = Frame(760, 360, 0);
    const unsigned i = loud.barCount - 1;
    // The fractions of the height below hold only at full level, so this is made sure of first.
    ASSERT_FLOAT_EQ(Level01(loud, i), 1.0f);
    const float sy = 0.54f * 360.0f;

    // 32: capsule from the bottom edge, 0.56 h at full level.
    const BarShape c32 = Layout(32, loud).back();
    EXPECT_NEAR(Height(c32.box), 0.56f * 360.0f, 1e-3f);
    EXPECT_FLOAT_EQ(c32.box.bottom, 360.0f);

    // 33: three beams at 0.22, 0.5, 0.78 w, then mirrored bars about 0.54 h.
    const std::vector<BarShape> s33 = Layout(33, loud);
    EXPECT_FLOAT_EQ(s33[1].box.left, 0.22f * 760.0f - 2.0f);
    EXPECT_FLOAT_EQ(s33[2].box.left, 0.5f * 760.0f - 2.0f);
    EXPECT_FLOAT_EQ(s33[3].box.bottom, 360.0f);
    const BarShape& up = s33[4 + 2 * i];
    const BarShape& down = s33[5 + 2 * i];
    // At full level the upper bar runs from 82.8 to 192.4. It stops 2 px short of the mirror line
    // at 194.4.
    EXPECT_NEAR(up.box.top, sy - 0.31f * 360.0f, 1e-3f);
    EXPECT_NEAR(up.box.bottom, sy - 2.0f, 1e-3f);
    EXPECT_NEAR(down.box.bottom, sy + 0.31f * 360.0f, 1e-3f);
    EXPECT_NEAR(down.color.a, 0.68f, 0.005f);

    // 34: a halo ring, bars standing on 0.76 h, never above 0.18 h nor under 4 px.
    for (const SpectrumFrameData* f : {&loud, &quiet}) {
        const std::vector<BarShape> s34 = Layout(34, *f);
        ASSERT_EQ(s34[1].kind, BarShapeKind::DrawEllipse);
        EXPECT_NEAR(s34[1].radiusX, 108.0f, 1e-3f);
        for (std::size_t k = 2; k < s34.size(); ++k) {
            EXPECT_NEAR(s34[k].box.bottom, 0.76f * 360.0f, 1e-3f);
            EXPECT_GE(s34[k].box.top, 0.18f * 360.0f - 1e-3f);
            EXPECT_GE(Height(s34[k].box), 4.0f - 1e-4f);
        }
    }

    // 35: 12 segments at full level, sh = max(3, 0.52 * 7), sg = max(2, 0.55 * 4).
    const std::vector<BarShape> s35 = Layout(35, loud);
    const BarShape& seg = s35.back();  // top segment of the last bar
    // Segment height 3.64 plus gap 2.2 makes 5.84; twelve of them put the top at 360 - 70.08 =
    // 289.92. Both lower limits, 3 and 2, are out of play with these block sizes.
    const float pitch = 0.52f * 7.0f + 2.2f;
    EXPECT_NEAR(seg.box.top, 360.0f - 12.0f * pitch, 1e-3f);
    EXPECT_NEAR(Height(seg.box), 0.52f * 7.0f, 1e-4f);
    // Alpha grows with the segment's index from 0, so the twelfth gets 0.72 + 0.24 x 11 / 12 =
    // 0.94 and never the full 0.96.
    EXPECT_NEAR(seg.color.a, 0.72f + 0.24f * 11.0f / 12.0f, 0.005f);
}

}  // namespace
