// The jagged style 21: sample count, point and tooth ranges in silence and at
// full level, and the layers of its scene.
#include "render/styles/jagged_layout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/spectrum_colors.h"
#include "support/area_layout_fixture.h"

namespace {

using layout_test::AlphaOf;
using layout_test::ExpectPoint;

using JaggedLayout = layout_test::AreaSceneTest<21>;

// Widths whose triple falls below 240, at 240, between the limits and above 720 are all covered,
// together with zero and negative widths.
TEST_F(JaggedLayout, SampleCountFollowsTheWidthWithinItsLimits) {
    struct Case {
        int width;
        unsigned count;
    } cases[] = {{1, 240},   {79, 240},  {80, 240},  {81, 243},  {90, 270},   {91, 273}, {240, 720},
                 {241, 720}, {270, 720}, {271, 720}, {360, 720}, {4096, 720}, {0, 240},  {-5, 240}};
    // The expected counts fit three samples per pixel held between 240 and 720: width 81 gives
    // 243, 79 would give 237 and is raised to 240, and 241 would give 723 and is cut to 720.
    for (const Case& c : cases) EXPECT_EQ(JaggedSampleCount(c.width), c.count) << c.width;
    const SpectrumFrameData f = Frame(760, 360, 0, 0.0f);
    EXPECT_FLOAT_EQ(SampleX(f, 0, 720), 0.0f);
    // The last index, 719, lands exactly on the right edge, so the spacing is the width over count
    // - 1 and not over count.
    EXPECT_FLOAT_EQ(SampleX(f, 719, 720), 760.0f);
}

TEST_F(JaggedLayout, JaggedPointsAndTeethStayInTheirRanges) {
    struct Case {
        std::uint8_t level;
        // Both limits follow from y = h - h (0.12 + 0.8 pk^0.58) s with s from 0.72 to 1. Silence
        // gives 1 - 0.12 = 0.88 to 1 - 0.12 x 0.72 = 0.9136; full level gives 1 - 0.92 = 0.08 to 1
        // - 0.92 x 0.72 = 0.3376.
        float yMin, yMax;  // fractions of h
        // Length is 2 + pk (8 + 22 s2) with s2 from 0.55 to 1, so silence leaves exactly 2 and
        // full level gives 2 + 8 + 12.1 = 22.1 up to 32.
        float toothMin, toothMax;
    } cases[] = {{0, 0.88f, 0.9136f, 2.0f, 2.0f}, {255, 0.08f, 0.3376f, 22.1f, 32.0f}};
    for (const Case& c : cases) {
        // The large time checks that the sine terms still stay within their limits late in a run.
        for (float t : {0.0f, 1.37f, 5000.25f}) {
            const SpectrumFrameData f = Frame(760, 400, c.level, t);
            const unsigned m = JaggedSampleCount(760);
            float lo = 1e9f, hi = -1e9f, shortest = 1e9f, longest = -1e9f;
            for (unsigned i = 0; i < m; ++i) {
                const PointF p = JaggedPoint(f, i, m);
                lo = std::min(lo, p.y);
                hi = std::max(hi, p.y);
                const float len = JaggedToothLength(f, i, m);
                shortest = std::min(shortest, len);
                longest = std::max(longest, len);
            }
            EXPECT_GE(lo, c.yMin * 400.0f - 1e-2f) << int(c.level) << " " << t;
            EXPECT_LE(hi, c.yMax * 400.0f + 1e-2f) << int(c.level) << " " << t;
            // The range checks alone would also accept a flat row of points. In silence the band
            // is 0.0336 x 400 = 13.4 px high, so the points must spread over more than 6.7 px.
            EXPECT_GT(hi - lo, 0.5f * (c.yMax - c.yMin) * 400.0f) << "the flicker spreads the points";
            EXPECT_GE(shortest, c.toothMin - 1e-3f);
            EXPECT_LE(longest, c.toothMax + 1e-3f);
        }
    }
    // One point by hand: sample 100 of 720, band level 200, t = 2.
    const SpectrumFrameData f = Frame(760, 400, 200, 2.0f);
    const float pk = 200.0f / 255.0f;
    // The peak enters twice: it sets the height of the point and also speeds up the flicker, whose
    // rate is 2.4 + 3 pk.
    const float s = 0.72f + 0.28f * std::fabs(std::sin(2.41f * 100.0f + 2.0f * (2.4f + 3.0f * pk)));
    ExpectPoint(JaggedPoint(f, 100, 720), 100.0f * 760.0f / 719.0f,
                400.0f - 400.0f * (0.12f + 0.8f * std::pow(pk, 0.58f)) * s, "sample 100");
    // The tooth has its own phase step and rate, so its length does not flicker in step with the
    // height of its point.
    const float s2 = 0.55f + 0.45f * std::fabs(std::sin(3.17f * 100.0f + 2.0f * (1.8f + 2.2f * pk)));
    EXPECT_NEAR(JaggedToothLength(f, 100, 720), 2.0f + pk * (8.0f + 22.0f * s2), 1e-4);
    // It moves with time.
    EXPECT_NE(JaggedPoint(Frame(760, 400, 200, 2.5f), 100, 720).y, JaggedPoint(f, 100, 720).y);
}

TEST_F(JaggedLayout, JaggedSceneAreaFillAndTeeth) {
    const SpectrumFrameData f = Frame(760, 360, 180, 1.0f);
    const unsigned m = 720;
    AreaScene scene = LayoutJaggedStyle(f);
    ASSERT_EQ(scene.figures.size(), 1u);
    const PathFigure& area = scene.figures[0];
    EXPECT_TRUE(area.filled && area.closed);
    ExpectPoint(area.start, 0.0f, 360.0f, "from the bottom left");
    // One segment leads to each sample and one more goes down to the bottom right, so segment i
    // ends at sample i.
    ASSERT_EQ(area.segments.size(), m + 1);
    for (const PathSegment& s : area.segments) EXPECT_FALSE(s.bezier);
    ExpectPoint(area.segments[5].end, JaggedPoint(f, 5, m).x, JaggedPoint(f, 5, m).y, "through the samples");
    ExpectPoint(area.segments.back().end, 760.0f, 360.0f, "to the bottom right");

    // Layer 0 is the fill and layer 1 + i is the tooth of sample i; the indices below rely on this
    // order.
    ASSERT_EQ(scene.layers.size(), 1u + m);
    EXPECT_EQ(scene.layers[0].kind, AreaLayer::kFill);
    const AreaFill& striped = scene.fills[0];
    EXPECT_TRUE(striped.striped);
    ASSERT_EQ(striped.stripeColors.size(), 96u);
    EXPECT_FLOAT_EQ(striped.stripeColors[10].a, 232.0f / 255.0f);
    EXPECT_EQ(Position(striped.stripeColors[0]), 253);
    // Teeth: from L above the point down to it; vertical mode colours by height.
    for (unsigned i : {0u, 300u, 719u}) {
        const AreaLayer& tooth = scene.layers[1 + i];
        const PointF p = JaggedPoint(f, i, m);
        EXPECT_EQ(tooth.kind, AreaLayer::kLine);
        EXPECT_FLOAT_EQ(tooth.width, 0.85f);
        ExpectPoint(tooth.b, p.x, p.y, "tooth foot");
        ExpectPoint(tooth.a, p.x, p.y - JaggedToothLength(f, i, m), "tooth tip");
        // The palette position is the height of the point above the bottom edge as a fraction of
        // h: 0 at the bottom, 1 at the top.
        EXPECT_EQ(Position(tooth.color), Position(GradientColorAt((360.0f - p.y) / 360.0f, 1.0f))) << i;
        // Opacity rises with the peak at the sample, from 138 in silence to 138 + 117 = 255 at
        // full level.
        EXPECT_FLOAT_EQ(tooth.color.a, AlphaOf((138.0f + 117.0f * PeakMax(f, i, m)) / 255.0f));
    }

    GetSettings().spectrumColorMode = 0;  // the teeth run through the palette from left to right
    // The same frame is laid out again, so the colour mode has to be read from the settings during
    // layout and not from the frame.
    scene = LayoutJaggedStyle(f);
    EXPECT_EQ(Position(scene.layers[1].color), 0);
    EXPECT_EQ(Position(scene.layers[m].color), 255);
    const AreaFill& across = scene.fills[0];
    // Outside the vertical mode the fill is one horizontal gradient over the full width instead of
    // a stack of stripes.
    EXPECT_FALSE(across.striped);
    ExpectPoint(across.start, 0.0f, 0.0f, "gradient start");
    ExpectPoint(across.end, 760.0f, 0.0f, "gradient end");
    EXPECT_FLOAT_EQ(across.stops[0].color.a, 232.0f / 255.0f);
    GetSettings().spectrumGradient.clear();  // the fallbacks carry their own alphas
    scene = LayoutJaggedStyle(f);
    EXPECT_FLOAT_EQ(scene.fills[0].stops[0].color.a, AlphaOf(240.0f / 255.0f));
    EXPECT_FLOAT_EQ(scene.fills[0].stops[1].color.a, AlphaOf(210.0f / 255.0f));
}

}  // namespace
