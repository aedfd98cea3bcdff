// What the area styles share: the palette as a stop list, the stripes of the
// striped fill, the smooth curve through sample points.
#include "render/styles/area_shapes.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/area_layout_fixture.h"

namespace {

using layout_test::ExpectColor;
using layout_test::ExpectPoint;

using AreaShapes = layout_test::AreaSceneTest<4>;

// The list must span 0 to 1: a gap at the front is filled with a copy of the first stop, one at
// the end with a copy of the last. The transparent end zeroes only the alpha of the final entry,
// so after padding the stop at 0.6 keeps 0.5 and the copy at 1 fades.
TEST_F(AreaShapes, StopListPadsTheGradientAndFadesItsEnd) {
    const ColorF f0{0.1f, 0.2f, 0.3f, 0.4f};
    const ColorF f1{0.5f, 0.6f, 0.7f, 0.0f};
    const ColorRef red = 0x0000FF, green = 0x00FF00, blue = 0xFF0000;
    struct Case {
        const char* what;
        GradientStops gradient;
        bool transparentEnd;
        std::vector<float> positions;
        std::vector<float> reds;  // red channel per stop, to see which stop was copied
        std::vector<float> alphas;
    } cases[] = {
        {"covers 0..1", {{0.0f, red}, {1.0f, blue}}, false, {0, 1}, {1, 0}, {0.5f, 0.5f}},
        {"padded front", {{0.3f, red}, {1.0f, blue}}, false, {0, 0.3f, 1}, {1, 1, 0}, {0.5f, 0.5f, 0.5f}},
        {"padded end", {{0.0f, blue}, {0.6f, red}}, false, {0, 0.6f, 1}, {0, 1, 1}, {0.5f, 0.5f, 0.5f}},
        {"one stop in the middle", {{0.5f, red}}, false, {0, 0.5f, 1}, {1, 1, 1}, {0.5f, 0.5f, 0.5f}},
        {"padded end, transparent", {{0.0f, blue}, {0.6f, red}}, true, {0, 0.6f, 1}, {0, 1, 1}, {0.5f, 0.5f, 0}},
        {"last at 1, transparent",
         {{0.0f, red}, {0.5f, green}, {1.0f, blue}},
         true,
         {0, 0.5f, 1},
         {1, 0, 0},
         {0.5f, 0.5f, 0}},
        {"positions clamped", {{-0.5f, red}, {1.5f, blue}}, false, {0, 1}, {1, 0}, {0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        const AreaStops stops = AreaStopList(c.gradient, 0.5f, f0, f1, c.transparentEnd);
        // Stops the test on a wrong length, since the loop below indexes the three expected lists
        // by the actual stop count.
        ASSERT_EQ(stops.size(), c.positions.size()) << c.what;
        for (std::size_t i = 0; i < stops.size(); ++i) {
            EXPECT_FLOAT_EQ(stops[i].position, c.positions[i]) << c.what << " " << i;
            EXPECT_FLOAT_EQ(stops[i].color.r, c.reds[i]) << c.what << " " << i;
            EXPECT_FLOAT_EQ(stops[i].color.a, c.alphas[i]) << c.what << " " << i;
        }
    }
    // Channels come from the COLORREF's bytes, red in the low one.
    const AreaStops bytes = AreaStopList({{0.0f, 0x336699}, {1.0f, 0x336699}}, 1.0f, f0, f1, false);
    ExpectColor(bytes[0].color, 0x99 / 255.0f, 0x66 / 255.0f, 0x33 / 255.0f, 1.0f, "channel order");
    // An empty gradient gives the fallbacks as they are, also with the transparent end.
    for (bool transparentEnd : {false, true}) {
        const AreaStops fallback = AreaStopList({}, 0.5f, f0, f1, transparentEnd);
        // The alpha argument 0.5 is not applied to the fallbacks: F0 keeps its own 0.4.
        ASSERT_EQ(fallback.size(), 2u);
        EXPECT_FLOAT_EQ(fallback[0].position, 0.0f);
        ExpectColor(fallback[0].color, 0.1f, 0.2f, 0.3f, 0.4f, "F0");
        EXPECT_FLOAT_EQ(fallback[1].position, 1.0f);
        ExpectColor(fallback[1].color, 0.5f, 0.6f, 0.7f, 0.0f, "F1");
    }
}

TEST_F(AreaShapes, StripesTileTheHeightAndRunThePaletteDownwards) {
    for (float h : {360.0f, 361.0f, 97.0f, 1.0f, 2160.0f}) {
        // With h = 360 a stripe step is 3.75, so stripe 1 runs from 3.75 to 8.5, one pixel into
        // stripe 2. Fractional edges are kept, not rounded to whole pixels.
        const float s = h / 96.0f;
        for (int i = 0; i < kAreaStripeCount; ++i) {
            const RectF r = AreaStripeRect(i, 500.0f, h);
            EXPECT_FLOAT_EQ(r.left, 0.0f);
            EXPECT_FLOAT_EQ(r.right, 500.0f);
            EXPECT_FLOAT_EQ(r.top, static_cast<float>(i) * s);
            if (i < kAreaStripeCount - 1) {
                EXPECT_FLOAT_EQ(r.bottom, r.top + s + 1.0f) << h << " " << i;  // one pixel over the next
            }
        }
        // Compared exactly: adding up 96 rounded steps could miss h by a fraction, so the last
        // stripe has to end on h itself, without the extra pixel.
        EXPECT_EQ(AreaStripeRect(kAreaStripeCount - 1, 500.0f, h).bottom, h) << "the last stripe reaches h";
    }
    EXPECT_FLOAT_EQ(AreaStripePosition(0), 1.0f - 0.5f / 96.0f);
    // A stripe takes the palette at its middle, 1 - (i + 0.5) / 96. For i = 95 that subtracts two
    // nearly equal numbers, and the lost float digits call for a tolerance instead of
    // EXPECT_FLOAT_EQ.
    EXPECT_NEAR(AreaStripePosition(95), 0.5f / 96.0f, 1e-6);
    const std::vector<ColorF> colors = AreaStripeColors(0.25f);
    ASSERT_EQ(colors.size(), 96u);
    EXPECT_EQ(Position(colors[0]), 253);  // 0.9948 of the palette, truncated: near its end at the top
    // 0.5 / 96 of 255 is 1.33, truncated to 1.
    EXPECT_EQ(Position(colors[95]), 1);
    EXPECT_FLOAT_EQ(colors[40].a, 0.25f);
}

// Each control point keeps the height of its own end point, which makes the curve level at every
// sample. The first point is not stored in the output, so whoever builds a figure must set it as
// the start; n points give n - 1 segments.
TEST_F(AreaShapes, SmoothCurveHasHorizontalTangents) {
    std::vector<PathSegment> out;
    AppendSmoothCurve({{10.0f, 50.0f}}, out);
    EXPECT_TRUE(out.empty()) << "a single point adds nothing";
    AppendSmoothCurve({{10.0f, 50.0f}, {110.0f, 20.0f}, {60.0f, 80.0f}}, out);
    // Holds because the single-point call above left the vector empty.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(out[0].bezier);
    ExpectPoint(out[0].c1, 44.0f, 50.0f, "first control: 0.34 of the width right of the start, at its height");
    ExpectPoint(out[0].c2, 76.0f, 20.0f, "second control: 0.34 of the width left of the end, at its height");
    ExpectPoint(out[0].end, 110.0f, 20.0f, "end");
    // A segment running leftwards puts its controls the other way.
    ExpectPoint(out[1].c1, 93.0f, 20.0f, "leftwards first control");
    // The signed width is 60 - 110 = -50, and 0.34 of it is -17, so the controls lie at 110 - 17 =
    // 93 and 60 + 17 = 77.
    ExpectPoint(out[1].c2, 77.0f, 80.0f, "leftwards second control");
}

}  // namespace
