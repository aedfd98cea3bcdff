/*
 * Checks the shapes that LayoutNeonLineStyle produces for styles 10 and 23 to 26, along with the
 * helpers for point counts, channel points, channel colours and bar levels. The layout tests build
 * a frame with one level in all bands, sometimes overwrite bands or barCount, and then read the
 * flat shape list by index. Those indices depend on the drawing order, so a shape added or moved
 * in a style shifts the offsets here. Expected positions are worked out again from the formulas,
 * and colours are read back through a grey palette.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/app_identity.h"
#include "render/styles/neon_line_layout.h"
#include "support/line_shape_checks.h"
#include "support/palette_layout_fixture.h"

namespace {

// Palette black (0) to white (1): a shape's red channel tells its palette position.
class NeonLineLayout : public layout_test::GreyPaletteTest<0> {
protected:
    // Every band gets the same level, so the peak does not depend on which bands a point reads.
    // Tests that need a contrast edit f.bands afterwards.
    static SpectrumFrameData Frame(int w, int h, std::uint8_t level, float t = 0.0f) {
        std::array<std::uint8_t, kBandCount> bands;
        bands.fill(level);
        // Block width and gap come from the current settings, so the bar count depends on them;
        // tests that need a certain count overwrite f.barCount.
        return MakeFrameData(w, h, t, bands, 0.0f, 0, GetSettings().barBlockWidth, GetSettings().barBlockHorizontalGap);
    }
    // Starts from an empty list, so the size counts the shapes of this one style only.
    static std::vector<LineStyleShape> Layout(int style, const SpectrumFrameData& f) {
        std::vector<LineStyleShape> out;
        LayoutNeonLineStyle(style, f, out);
        return out;
    }
    // Keeps the drawing order, so the first and last entries still belong to the first and last
    // layer that drew this kind.
    static std::vector<LineStyleShape> OfKind(const std::vector<LineStyleShape>& s, LineStyleShapeKind kind) {
        std::vector<LineStyleShape> out;
        std::copy_if(s.begin(), s.end(), std::back_inserter(out),
                     [&](const LineStyleShape& x) { return x.kind == kind; });
        return out;
    }
    static int Position(const ColorF& c) { return static_cast<int>(c.r * 255.0f + 0.5f); }
};

using layout_test::SameShapes;

TEST_F(NeonLineLayout, ChannelColorSplitsThePaletteInHalves) {
    struct Case {
        float x;
        bool first;
        int position;
    } cases[] = {{0.0f, true, 0}, {1.0f, true, 127}, {0.5f, true, 63}, {0.0f, false, 127}, {1.0f, false, 255}};
    // The first channel maps x to x / 2 and the second to 0.5 + x / 2, so x = 0.5 in the first
    // gives 63.75. The tolerance of 1 covers the rounding of the shared middle, 127.5.
    for (const Case& c : cases) EXPECT_NEAR(Position(ChannelColor(c.x, c.first, 1.0f)), c.position, 1) << c.x;
    GetSettings().spectrumColorMode = 1;  // the mode does not matter
    EXPECT_NEAR(Position(ChannelColor(1.0f, false, 1.0f)), 255, 1);
}

TEST_F(NeonLineLayout, WaveformChannelsStayNearTheirBase) {
    struct Case {
        int w, h;
        std::uint8_t level;
        float t;
        // The amplitude A is 0.4 h but at least 20: a height of 360 gives 144, while 40 would give
        // 16 and is raised to 20.
        float maxSwing;  // from the base line
    } cases[] = {
        {760, 360, 0, 0.0f, 0.025f * 144.0f},                               // silence: at most 0.025 A
        {760, 360, 0, 7.3f, 0.025f * 144.0f}, {760, 40, 255, 1.1f, 20.0f},  // A = 20, not 16
        {300, 40, 255, 4.4f, 20.0f},          {760, 360, 255, 2.0f, 144.0f},
    };
    for (const Case& c : cases) {
        const SpectrumFrameData f = Frame(c.w, c.h, c.level, c.t);
        const NeonChannels ch = NeonChannelPoints(f);
        float worst = 0.0f;
        for (int i = 0; i < kNeonWaveformPoints; ++i) {
            const float q = i / 199.0f;
            // The base line itself waves by 4 px around the middle. It is taken off before
            // measuring, since it alone would exceed the 3.6 px allowed in silence.
            const float base = 0.5f * c.h + 4.0f * std::sin(6.0f * q + 0.8f * c.t);
            worst = std::max({worst, std::fabs(ch.left[i].y - base), std::fabs(ch.right[i].y - base)});
            EXPECT_NEAR(ch.left[i].x, 0.46f * c.w * q, 1e-3);
            // Each channel takes 46% of the width, which leaves a gap in the middle: at 760 the
            // left one ends at 349.6 and the right one starts at 410.4.
            EXPECT_NEAR(ch.right[i].x, 0.54f * c.w + 0.46f * c.w * q, 1e-3);
        }
        EXPECT_LE(worst, c.maxSwing + 1e-3) << c.w << "x" << c.h;
        // A flat line would pass the upper limit, so loud frames must also reach more than half of
        // it.
        if (c.level == 255) {
            EXPECT_GT(worst, 0.5f * c.maxSwing) << "a loud channel uses its amplitude";
        }
    }
    const NeonChannels ch = NeonChannelPoints(Frame(760, 360, 0));
    EXPECT_FLOAT_EQ(ch.left.front().x, 0.0f);
    EXPECT_FLOAT_EQ(ch.left.back().x, 0.46f * 760);
    EXPECT_FLOAT_EQ(ch.right.back().x, 760.0f);
}

TEST_F(NeonLineLayout, WaveformDrawingOrderAndCentreStrand) {
    const SpectrumFrameData f = Frame(760, 360, 0, 3.0f);
    const std::vector<LineStyleShape> s = Layout(10, f);
    // 4 x 79 strand segments, 3 x 2 x 199 channel segments, 50 points of 3 lines and 5 sparks.
    ASSERT_EQ(s.size(), 4u * 79 + 3u * 2 * 199 + 50u * 8);
    // Glow passes end at 0.65 w, the core at 0.85 w; widths and alphas per pass.
    const float widths[4] = {8.0f, 5.5f, 3.5f, 2.5f};
    // Alpha rises as the width falls, so the faint wide passes come first and the bright core is
    // drawn over them.
    const float alphas[4] = {0.12f, 0.22f, 0.4f, 0.95f};
    const float ends[4] = {0.65f * 760, 0.65f * 760, 0.65f * 760, 0.85f * 760};
    // Each pass joins 80 points with 79 segments, so pass k starts at k x 79 and its last segment
    // is 78 further on.
    for (int k = 0; k < 4; ++k) {
        const LineStyleShape& first = s[k * 79];
        const LineStyleShape& last = s[k * 79 + 78];
        EXPECT_NEAR(first.p0.x, 0.15f * 760, 1e-3);
        EXPECT_NEAR(last.p1.x, ends[k], 1e-2) << k;
        EXPECT_FLOAT_EQ(first.size, widths[k]);
        EXPECT_NEAR(first.color.a, alphas[k], 1.0f / 255);
        EXPECT_EQ(Position(first.color), 0);
        // A segment takes the colour of its starting point, so the last one stops at 78/79 of the
        // palette, about 251, and not at 255.
        EXPECT_NEAR(Position(last.color), 255 * 78 / 79, 2) << "palette colour at u0";
        float swing = 0.0f;
        for (int j = 0; j < 79; ++j) swing = std::max(swing, std::fabs(s[k * 79 + j].p0.y - 180.0f));
        EXPECT_LE(swing, 11.0f);
    }
    // Channel passes: left then right segment, widths 7, 5, 3.
    const std::size_t c0 = 4 * 79;
    const NeonChannels ch = NeonChannelPoints(f);
    const float passWidths[3] = {7.0f, 5.0f, 3.0f};
    const float passAlphas[3] = {0.15f, 0.3f, 0.9f};
    // A pass holds 2 x 199 = 398 shapes with left and right taking turns, so even offsets are the
    // left channel and odd ones the right.
    for (int p = 0; p < 3; ++p) {
        const LineStyleShape& l = s[c0 + p * 398];
        const LineStyleShape& r = s[c0 + p * 398 + 1];
        EXPECT_FLOAT_EQ(l.p0.x, ch.left[0].x);
        EXPECT_FLOAT_EQ(l.p1.y, ch.left[1].y);
        EXPECT_FLOAT_EQ(r.p1.x, ch.right[1].x);
        EXPECT_FLOAT_EQ(l.size, passWidths[p]);
        EXPECT_NEAR(l.color.a, passAlphas[p], 1.0f / 255);
        EXPECT_LT(Position(l.color), 2);
        // The right channel starts where the left half of the palette ends, hence the middle grey
        // at its first segment.
        EXPECT_NEAR(Position(r.color), 128, 2);
    }
}

TEST_F(NeonLineLayout, SilentSticksAndRisingSparks) {
    const float t = 0.5f;
    const SpectrumFrameData f = Frame(760, 360, 0, t);
    const std::vector<LineStyleShape> s = Layout(10, f);
    const NeonChannels ch = NeonChannelPoints(f);
    // The sticks follow the 316 strand and 1194 channel segments, so they start at index 1510.
    const std::size_t first = 4 * 79 + 3 * 2 * 199;
    for (int n = 0; n < 25; ++n) {
        for (int side = 0; side < 2; ++side) {
            // Every eighth of the 200 waveform points carries a stick, the last one at 24 x 8 =
            // 192.
            const int i = 8 * n;
            const PointF pt = side == 0 ? ch.left[i] : ch.right[i];
            // Each point owns eight shapes in a row, three lines and then five sparks, and the
            // left point of a pair comes before the right one.
            const LineStyleShape* g = &s[first + (2 * n + side) * 8];
            // Y grows downwards, so a start below the end means that the stick points up.
            EXPECT_FLOAT_EQ(g[0].p0.y - g[0].p1.y, 4.0f);  // 4 px up
            EXPECT_FLOAT_EQ(g[0].size, 2.5f);
            EXPECT_FLOAT_EQ(g[0].p0.x, pt.x);
            EXPECT_NEAR(g[1].p1.y - pt.y, 2.4f, 1e-4);  // 0.6 len down, same brush
            EXPECT_TRUE(g[1].sameBrush);
            EXPECT_FLOAT_EQ(g[1].size, 1.75f);
            // The third line is a short crossbar 1.5 px wide, set at 0.85 of the 4 px stick.
            EXPECT_NEAR(g[2].p0.y, pt.y - 3.4f, 1e-4);
            EXPECT_NEAR(g[2].p1.x - g[2].p0.x, 1.5f, 1e-4);
            for (int k = 0; k < 5; ++k) {
                const LineStyleShape& spark = g[3 + k];
                ASSERT_EQ(spark.kind, LineStyleShapeKind::Ellipse);
                // The phase wraps at 1, which sends a spark back to the stick's tip, and the five
                // sparks are a fifth of a cycle apart. For k = 0 and i = 0 at t = 0.5 it is 0.4:
                // the spark is 10 px above the tip, has size 2.3 and alpha 0.48.
                const float ph = std::fmod(0.8f * t + 0.2f * k + 0.01f * i, 1.0f);
                EXPECT_NEAR(spark.p0.y, pt.y - 4.0f - 25.0f * ph, 1e-3);
                EXPECT_NEAR(spark.size, 3.0f * (1.0f - ph) + 0.5f, 1e-4);
                EXPECT_NEAR(spark.color.a, 0.8f * (1.0f - ph), 1.0f / 255);
            }
        }
    }
}

// All three counts are twice the width within their own limits: 120 to 320, 150 to 360 and 120 to
// 340. Width 175 asks for 350, which only the waterfall can give in full.
TEST_F(NeonLineLayout, PointCounts) {
    struct Case {
        int w;
        int pulse, waterfall, laser;
    } cases[] = {{1, 120, 150, 120},   {50, 120, 150, 120},  {70, 140, 150, 140},
                 {160, 320, 320, 320}, {175, 320, 350, 340}, {760, 320, 360, 340}};
    for (const Case& c : cases) {
        EXPECT_EQ(PulseStepPointCount(c.w), c.pulse) << c.w;
        EXPECT_EQ(WaterfallPointCount(c.w), c.waterfall) << c.w;
        EXPECT_EQ(LaserGridPointCount(c.w), c.laser) << c.w;
    }
    // This count depends on the number of bars and not on the width: two positions per bar, but at
    // least 96, so 20 bars still get 96.
    EXPECT_EQ(MeteorPositionCount(60), 120);
    EXPECT_EQ(MeteorPositionCount(20), 96);
    EXPECT_EQ(MeteorPositionCount(1), 96);
}

TEST_F(NeonLineLayout, PulseStepsFlatInSilence) {
    const std::vector<LineStyleShape> s = Layout(23, Frame(50, 300, 0, 2.0f));
    ASSERT_EQ(s.size(), 4u * 2 * 119);  // P = 120, no nodes
    const float bases[4] = {0.84f, 0.78f, 0.72f, 0.66f};
    for (int layer = 0; layer < 4; ++layer)
        for (int j = 0; j < 238; ++j) {
            // A layer has 119 segments of two lines each, a wide one followed by a thin one, so it
            // fills 238 entries.
            const LineStyleShape& l = s[layer * 238 + j];
            EXPECT_NEAR(l.p0.y, bases[layer] * 300, 1e-3);
            EXPECT_NEAR(l.p1.y, bases[layer] * 300, 1e-3);
        }
    EXPECT_FLOAT_EQ(s[0].size, 5.0f);
    EXPECT_FLOAT_EQ(s[1].size, 1.35f);
    // The wide line gets narrower from layer to layer, from 5 in the first to 4 in the last.
    EXPECT_FLOAT_EQ(s[3 * 238].size, 4.0f);
    EXPECT_FLOAT_EQ(s[237].p1.x, 50.0f);
}

TEST_F(NeonLineLayout, PulseStepsRiseWithPeaksAndNodes) {
    SpectrumFrameData f = Frame(760, 300, 0, 0.0f);
    // Point 0 is loud here and still gets no node, because nodes start at point 10.
    f.bands[0] = 255;  // peak 1 for the first points only
    const std::vector<LineStyleShape> s = Layout(23, f);
    // P = 320: point 0 reads bands 0..1 (peak 1) at the full amplitude 0.72 m (sin 0 = 0).
    EXPECT_NEAR(s[0].p0.y, 0.84f * 300 - 0.24f * 300 * 0.72f, 1e-2);
    // Point 10 reads bands 3..4: silent, so no node; with the whole spectrum loud,
    // nodes come at every tenth point: 31 per layer, two ellipses each.
    EXPECT_TRUE(OfKind(s, LineStyleShapeKind::Ellipse).empty());
    const std::vector<LineStyleShape> loud = Layout(23, Frame(760, 300, 255));
    const std::vector<LineStyleShape> dots = OfKind(loud, LineStyleShapeKind::Ellipse);
    ASSERT_EQ(dots.size(), 4u * 31 * 2);
    // A node is a larger ellipse with a small one after it. The larger one shrinks from 3.6 in the
    // first layer to 3.1 in the last, while the small one stays at 1.
    EXPECT_FLOAT_EQ(dots[0].size, 3.6f);
    EXPECT_FLOAT_EQ(dots[1].size, 1.0f);
    EXPECT_FLOAT_EQ(dots.back().size, 1.0f);
    EXPECT_FLOAT_EQ(dots[dots.size() - 2].size, 3.1f);
    // Points are spread over P - 1 = 319 steps, so the first node lies at about 23.8 px.
    EXPECT_NEAR(dots[0].p0.x, 10.0f / 319 * 760, 1e-3);
}

TEST_F(NeonLineLayout, SpreadLevelReadsTheBarRow) {
    SpectrumFrameData f = Frame(760, 360, 0);
    for (unsigned k = 0; k < 8; ++k) f.bands[k] = 255;  // bars 0..1 of 19
    // With one bar the factor barCount - 1 is 0, so every u leads to index 0.
    f.barCount = 1;                                     // one bar: every position reads bar 0
    for (float u : {0.0f, 0.3f, 1.0f}) EXPECT_FLOAT_EQ(SpreadLevel(f, u), Level01(f, 0)) << u;
    f.barCount = 12;  // bar trunc(u 11)
    // The index is cut, not rounded: 0.09 x 11 = 0.99 still reads bar 0, and 0.1 x 11 = 1.1 reads
    // bar 1.
    EXPECT_FLOAT_EQ(SpreadLevel(f, 0.09f), Level01(f, 0));
    EXPECT_FLOAT_EQ(SpreadLevel(f, 0.1f), Level01(f, 1));
    EXPECT_FLOAT_EQ(SpreadLevel(f, 1.0f), Level01(f, 11));
    EXPECT_FLOAT_EQ(SpreadLevel(f, 1.5f), Level01(f, 11));  // past the end: the last bar
}

TEST_F(NeonLineLayout, WaterfallAndLaserWithOneBar) {
    SpectrumFrameData f = Frame(760, 360, 0, 1.0f);
    for (unsigned k = 0; k < 96; ++k) f.bands[k] = static_cast<std::uint8_t>(k < 96 ? 250 - 2 * k : 0);
    // With a single bar every position reads the same level, so one lv fits all the drips and
    // lines below.
    f.barCount = 1;
    const float lv = Level01(f, 0);
    ASSERT_GT(lv, 0.2f);
    // Style 24: every drip hangs 24 + lv (60 + 34 lf) below its line point.
    const std::vector<LineStyleShape> w = Layout(24, f);
    int drips = 0;
    for (std::size_t i = 2; i < w.size(); ++i) {
        const LineStyleShape& d = w[i];
        // Drips are picked out by shape, as vertical lines at least 1.9 wide, because their
        // indices are not worked out here.
        if (d.kind != LineStyleShapeKind::Line || d.p0.x != d.p1.x || d.size < 1.9f) continue;
        // The width gives back the layer fraction: 2.4 means lf = 0 and 2.1 means lf = 1.
        const float lf = (2.4f - d.size) / 0.3f;  // width 2.4 - 0.3 lf
        EXPECT_NEAR(d.p1.y - d.p0.y, 24.0f + lv * (60.0f + 34.0f * lf), 1e-3);
        ++drips;
    }
    // Without this count the loop would also pass if the filter matched nothing. It stands for
    // three layers of P - 1 = 359 drips.
    EXPECT_EQ(drips, 3 * 359);
    // Style 25 lines rise lv^0.66 of their amplitude at every position.
    const std::vector<LineStyleShape> l = Layout(25, f);
    const float lift = std::pow(lv, 0.66f) * 360.0f * 0.26f;
    const float phase = 1.4f;
    EXPECT_NEAR(l[0].p0.y, 0.86f * 360 - lift + std::sin(phase) * 360 * 0.03f, 1e-2);
    // Each segment has two lines, so entry 2 opens the next segment and must start where the first
    // one ended.
    EXPECT_NEAR(l[2].p0.y, l[0].p1.y, 1e-4);
}

TEST_F(NeonLineLayout, LaserGridLinesAndNodes) {
    const SpectrumFrameData f = Frame(760, 360, 255, 0.0f);
    const std::vector<LineStyleShape> s = Layout(25, f);
    // P = 340: per layer 339 segments of two lines; grid lines from layers 0..3 at
    // j = 11, 22 ... 330 (30); nodes at j = 16 ... 336 (21) of two ellipses.
    ASSERT_EQ(s.size(), 5u * 339 * 2 + 4u * 30 + 5u * 21 * 2);
    // Walks through the list in drawing order: the two lines of a segment, then its grid line,
    // then its node. Where j is a multiple of both 11 and 16, such as 176, the grid line comes
    // first.
    std::size_t at = 0;
    for (int layer = 0; layer < 5; ++layer) {
        const float lf = layer / 4.0f;
        for (int j = 1; j < 340; ++j) {
            at += 2;
            // A grid line runs to the layer above, so the last layer has none.
            if (layer < 4 && j % 11 == 0) {
                const LineStyleShape& g = s[at++];
                ASSERT_EQ(g.kind, LineStyleShapeKind::Line);
                EXPECT_FLOAT_EQ(g.size, 1.0f);
                EXPECT_FLOAT_EQ(g.p0.x, g.p1.x);
                const float lvl = SpreadLevel(f, j / 339.0f);
                // The base height of the next layer, whose fraction is lf + 0.25. For layer 0 it
                // is 360 - 360 x 0.1775 = 296.1; the level then lifts the end above it.
                const float next = 360.0f - 360.0f * (0.14f + 0.15f * (lf + 0.25f));
                EXPECT_NEAR(g.p1.y, next - std::pow(lvl, 0.66f) * 360 * (0.14f + 0.06f * (1 - lf)), 1e-2);
                EXPECT_NEAR(g.color.a, 0.12f, 1.0f / 255);
            }
            if (j % 16 == 0) {
                EXPECT_EQ(s[at].kind, LineStyleShapeKind::Ellipse) << layer << " " << j;
                EXPECT_FLOAT_EQ(s[at].size, 3.4f);
                at += 2;
            }
        }
    }
    // The walk must end exactly at the end of the list, which shows that no shape was left over.
    EXPECT_EQ(at, s.size());
}

TEST_F(NeonLineLayout, MeteorsOnlyWhereLoud) {
    SpectrumFrameData f = Frame(760, 360, 0, 0.0f);
    f.barCount = 60;  // P = 120
    EXPECT_TRUE(Layout(26, f).empty());
    for (unsigned k = 0; k < 96; ++k) f.bands[k] = 255;
    std::vector<LineStyleShape> s = Layout(26, f);
    // 120 meteors of 4 lines; positions 0, 9 ... 117 (14) add two sparks of two ellipses.
    ASSERT_EQ(s.size(), 120u * 4 + 14u * 4);
    const float lv = Level01(f, 0);
    // The head rises with the level, from 12% of the height above the bottom up to 88%.
    const float y = 360.0f - 360.0f * (0.12f + 0.76f * std::pow(lv, 0.64f));
    EXPECT_NEAR(s[0].p0.y, y, 1e-3);
    // The tail hangs down from the head and grows with the level, up to 26 + 96 = 122 px.
    EXPECT_NEAR(s[0].p1.y, y + 26.0f + 96.0f * lv, 1e-3);
    EXPECT_NEAR(s[0].p1.x, 0.0f, 1e-4);  // sin(0) = 0 at t = 0, u = 0
    EXPECT_FLOAT_EQ(s[0].size, 6.2f);
    EXPECT_FLOAT_EQ(s[1].size, 1.55f);
    EXPECT_NEAR(s[2].p0.x, -5.0f, 1e-4);
    EXPECT_TRUE(s[3].sameBrush);
    EXPECT_EQ(s[4].kind, LineStyleShapeKind::Ellipse);
    // The two sparks lie at equal distances left and right of the meteor, each made of two
    // ellipses, so the right one starts at entry 6.
    EXPECT_NEAR(s[4].p0.x, -(4.0f + 8.0f * lv), 1e-4);
    EXPECT_NEAR(s[6].p0.x, 4.0f + 8.0f * lv, 1e-4);

    // Bars below 0.03 draw nothing: with n = 20 (P = 96) and only the low
    // bands loud, the silent right part of the row stays empty.
    f.barCount = 20;
    for (unsigned k = 0; k < 96; ++k) f.bands[k] = k < 48 ? 255 : 0;
    s = Layout(26, f);
    // The limit is a little past the middle at 380 px, which leaves room for lines and sparks
    // drawn beside their position.
    for (const LineStyleShape& m : s) EXPECT_LT(m.p0.x, 0.55f * 760) << "meteor over a silent bar";
    // An empty list would pass the loop above without checking anything.
    EXPECT_FALSE(s.empty());
}

TEST_F(NeonLineLayout, SameInputSameFrame) {
    for (int style : {10, 23, 24, 25, 26}) {
        SpectrumFrameData f = Frame(760, 360, 0, 12.34f);
        // Gives 96 different levels in a scattered but fixed order, since 37 and 256 share no
        // factor.
        for (unsigned k = 0; k < 96; ++k) f.bands[k] = static_cast<std::uint8_t>((k * 37) % 256);
        EXPECT_TRUE(SameShapes(Layout(style, f), Layout(style, f))) << style;
    }
    // An id that this layout does not handle gives an empty list even at full level.
    EXPECT_TRUE(Layout(11, Frame(760, 360, 255)).empty());
}

}  // namespace
