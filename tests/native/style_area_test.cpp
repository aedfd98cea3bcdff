// The scenes of the curve styles 4 and 5.
#include "render/styles/area_layout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/spectrum_colors.h"
#include "support/area_layout_fixture.h"

namespace {

using layout_test::ExpectColor;
using layout_test::ExpectPoint;

using AreaLayout = layout_test::AreaSceneTest<4>;

// Points sit at i / 18 of the width. The two end points stay at 0.72 h whatever the level, while
// the inner ones follow h - h * (0.08 + 0.82 * level), from 0.92 h in silence to 0.10 h at full
// level. In silence the middle therefore hangs below the ends.
TEST_F(AreaLayout, HillPointsSpreadOverTheWidthWithEndsOnTheBaseline) {
    const SpectrumFrameData loud = Frame(800, 300, 255);  // 19 bars
    ASSERT_EQ(loud.barCount, 19u);
    EXPECT_FLOAT_EQ(HillX(loud, 0), 0.0f);
    EXPECT_FLOAT_EQ(HillX(loud, 18), 800.0f);
    EXPECT_FLOAT_EQ(HillX(loud, 9), 400.0f);
    EXPECT_FLOAT_EQ(HillY(loud, 0), 216.0f);
    EXPECT_FLOAT_EQ(HillY(loud, 18), 216.0f);
    EXPECT_NEAR(HillY(loud, 10), 30.0f, 1e-3) << "all levels 255 reach 0.10 h (above the ripple third)";
    const SpectrumFrameData silent = Frame(800, 300, 0);
    EXPECT_FLOAT_EQ(HillY(silent, 0), 216.0f);
    for (unsigned i = 1; i < 18; ++i) EXPECT_NEAR(HillY(silent, i), 276.0f, 1e-3) << "silence sinks to 0.92 h";

    // 1-2-1 smoothing: only bar 10 loud.
    std::array<std::uint8_t, kBandCount> bands{};
    SpectrumFrameData one = MakeFrameData(800, 300, 0.0f, bands, 0.0f, 4, 34, 7);
    // Bar i covers the bands from 96 * i / 19 up to, but not including, 96 * (i + 1) / 19 in
    // integer division. For bar 10 that is 50 to 54.
    const unsigned lo = 96 * 10 / 19, hi = 96 * 11 / 19;
    for (unsigned k = lo; k < hi; ++k) one.bands[k] = 255;
    // Confirms that the chosen bands fill bar 10 and nothing dilutes it; otherwise the heights
    // below would test the wrong weights.
    ASSERT_EQ(BarLevel(one, 10), 255);
    // The weights 1-2-1 over 4 leave the loud bar with half its level and give each neighbour a
    // quarter. That puts bar 10 at y = 153 and bars 9 and 11 at 214.5.
    EXPECT_NEAR(HillY(one, 10), 300.0f - 300.0f * (0.08f + 0.82f * 0.5f), 1e-3);
    EXPECT_NEAR(HillY(one, 9), 300.0f - 300.0f * (0.08f + 0.82f * 0.25f), 1e-3);
    EXPECT_NEAR(HillY(one, 11), 300.0f - 300.0f * (0.08f + 0.82f * 0.25f), 1e-3);
}

// Layer order carries meaning here: the side edges set no colour of their own and inherit the
// brush of the outline stroke before them. Moving them, or putting another coloured layer in
// between, would change their colour.
TEST_F(AreaLayout, HillSceneLayersAndFills) {
    const SpectrumFrameData f = Frame(800, 300, 255);
    const AreaScene scene = LayoutHillStyle(f);
    ASSERT_EQ(scene.figures.size(), 2u);
    const PathFigure& area = scene.figures[0];
    EXPECT_TRUE(area.filled);
    EXPECT_TRUE(area.closed);
    ExpectPoint(area.start, 0.0f, 300.0f, "area starts at the bottom left");
    // One line up from the corner to the first point, 18 curve pieces between the 19 points, and
    // one line down at the right. Closing the figure supplies the bottom side.
    ASSERT_EQ(area.segments.size(), 1u + 18u + 1u);
    EXPECT_FALSE(area.segments.front().bezier);
    ExpectPoint(area.segments.front().end, 0.0f, 216.0f, "up to P0");
    for (unsigned k = 1; k <= 18; ++k) EXPECT_TRUE(area.segments[k].bezier);
    EXPECT_FALSE(area.segments.back().bezier);
    ExpectPoint(area.segments.back().end, 800.0f, 300.0f, "down to the bottom right");
    const PathFigure& outline = scene.figures[1];
    EXPECT_FALSE(outline.filled);
    EXPECT_FALSE(outline.closed);
    ExpectPoint(outline.start, 0.0f, 216.0f, "outline from P0");
    // The outline holds the same 18 pieces without the two verticals, which is why the side edges
    // are separate line layers.
    ASSERT_EQ(outline.segments.size(), 18u);

    ASSERT_EQ(scene.layers.size(), 5u);
    EXPECT_EQ(scene.layers[0].kind, AreaLayer::kFill);
    EXPECT_EQ(scene.layers[0].figure, 0u);
    const AreaLayer& glow = scene.layers[1];
    EXPECT_EQ(glow.kind, AreaLayer::kStroke);
    EXPECT_EQ(glow.figure, 1u);
    EXPECT_FLOAT_EQ(glow.width, 7.0f);
    // The middle of the palette: 0.5 * 255 = 127.5, truncated.
    EXPECT_EQ(Position(glow.color), 127);
    EXPECT_FLOAT_EQ(glow.color.a, 105.0f / 255.0f);
    EXPECT_FLOAT_EQ(scene.layers[2].width, 2.2f);
    EXPECT_FLOAT_EQ(scene.layers[2].color.a, 220.0f / 255.0f);
    for (int e = 3; e < 5; ++e) {
        const AreaLayer& edge = scene.layers[e];
        EXPECT_EQ(edge.kind, AreaLayer::kLine);
        EXPECT_FALSE(edge.setColor) << "the side edges keep the outline's brush";
        EXPECT_FLOAT_EQ(edge.width, 2.6f);
    }
    ExpectPoint(scene.layers[3].a, 0.0f, 300.0f, "left edge from the bottom");
    ExpectPoint(scene.layers[3].b, 0.0f, 216.0f, "left edge to the baseline");
    ExpectPoint(scene.layers[4].a, 800.0f, 300.0f, "right edge");
    ExpectPoint(scene.layers[4].b, 800.0f, 216.0f, "right edge");

    // Vertical and radial modes (and any other): striped, palette end at the top.
    for (int mode : {1, 2, 7}) {
        // The layout reads the settings on every call, so the same frame gives a new fill after
        // each change. Mode 7 stands for an unlisted value, which must take the striped branch
        // too.
        GetSettings().spectrumColorMode = mode;
        const AreaFill fill = LayoutHillStyle(f).fills[0];
        EXPECT_TRUE(fill.striped) << mode;
        ASSERT_EQ(fill.stripeColors.size(), 96u);
        EXPECT_EQ(Position(fill.stripeColors[0]), 253) << mode;
        EXPECT_FLOAT_EQ(fill.stripeColors[0].a, 1.0f);
    }
    // Horizontal: one gradient across the window, opaque palette stops.
    GetSettings().spectrumColorMode = 0;
    const AreaFill across = LayoutHillStyle(f).fills[0];
    EXPECT_FALSE(across.striped);
    ExpectPoint(across.start, 0.0f, 0.0f, "gradient start");
    ExpectPoint(across.end, 800.0f, 0.0f, "gradient end");
    // The test palette already has stops at 0 and 1, so no padding is added.
    ASSERT_EQ(across.stops.size(), 2u);
    EXPECT_FLOAT_EQ(across.stops[1].color.r, 1.0f);
    EXPECT_FLOAT_EQ(across.stops[1].color.a, 1.0f);
    // No gradient: the fallbacks are the palette's start at x = 0 and its end at x = w.
    GetSettings().spectrumGradient.clear();
    // The mode is still 0 from above, so this remains the horizontal fill and only the source of
    // its two stops changes.
    const AreaFill fallback = LayoutHillStyle(f).fills[0];
    ASSERT_EQ(fallback.stops.size(), 2u);
    ExpectColor(fallback.stops[0].color, GradientColorAt(0, 1).r, GradientColorAt(0, 1).g, GradientColorAt(0, 1).b,
                1.0f, "F0");
    ExpectColor(fallback.stops[1].color, GradientColorAt(1, 1).r, GradientColorAt(1, 1).g, GradientColorAt(1, 1).b,
                1.0f, "F1");
}

TEST_F(AreaLayout, HillWithOneAndTwoBars) {
    // One bar: the triangle (0, h), (0.5 w, 0.72 h), (w, h) with an empty outline.
    SpectrumFrameData one = Frame(300, 200, 255);
    // The count is overwritten by hand, so the frame's width no longer decides it. Spreading
    // points over barCount - 1 would divide by zero here, hence the separate triangle shape.
    one.barCount = 1;
    AreaScene scene = LayoutHillStyle(one);
    ASSERT_EQ(scene.figures[0].segments.size(), 2u);
    ExpectPoint(scene.figures[0].segments[0].end, 150.0f, 144.0f, "apex");
    ExpectPoint(scene.figures[0].segments[1].end, 300.0f, 200.0f, "bottom right");
    EXPECT_TRUE(scene.figures[1].segments.empty());
    // Two bars: both are end points, the hill is flat along 0.72 h.
    SpectrumFrameData two = Frame(300, 200, 255);
    // With two bars no inner point is left to follow the level, so even a loud frame gives a level
    // line. The first control lies at 0.34 * 300 = 102.
    two.barCount = 2;
    scene = LayoutHillStyle(two);
    ASSERT_EQ(scene.figures[1].segments.size(), 1u);
    ExpectPoint(scene.figures[1].start, 0.0f, 144.0f, "flat outline start");
    ExpectPoint(scene.figures[1].segments[0].c1, 102.0f, 144.0f, "flat control");
    ExpectPoint(scene.figures[1].segments[0].end, 300.0f, 144.0f, "flat outline end");
}

TEST_F(AreaLayout, CurveHeightsLiftTheRightAndCapAt092) {
    const SpectrumFrameData loud = Frame(800, 300, 255);
    EXPECT_FLOAT_EQ(CurveHeight(loud, 18), 0.92f * 300.0f) << "2.1 times, capped";
    EXPECT_FLOAT_EQ(CurveHeight(loud, 6), 300.0f * std::min(0.92f, 1.0f + 1.1f * 6.0f / 18.0f));
    std::array<std::uint8_t, kBandCount> bands;
    // A level of 60 keeps bar 12 under the cap, so the power and the gain both show: about 0.333 *
    // 1.733 = 0.577 of h, or 173 pixels.
    bands.fill(60);
    const SpectrumFrameData quiet = MakeFrameData(800, 300, 0.0f, bands, 0.0f, 5, 34, 7);
    const float level = static_cast<float>(BarLevel(quiet, 12)) / 255.0f;
    EXPECT_NEAR(CurveHeight(quiet, 12), 300.0f * std::pow(level, 0.76f) * (1.0f + 1.1f * 12.0f / 18.0f), 1e-3);
    const float yB = 0.68f * 300.0f;
    EXPECT_FLOAT_EQ(UpperCurveY(quiet, 0), yB);
    EXPECT_FLOAT_EQ(UpperCurveY(quiet, 18), yB);
    EXPECT_FLOAT_EQ(ReflectionCurveY(quiet, 18), yB);
    // The curve rises by 0.42 of the height and the reflection drops by 0.11 of it. With about 173
    // pixels that gives y = 131 above and 223 below the baseline at 204.
    EXPECT_FLOAT_EQ(UpperCurveY(quiet, 12), yB - 0.42f * CurveHeight(quiet, 12));
    EXPECT_FLOAT_EQ(ReflectionCurveY(quiet, 12), yB + 0.11f * CurveHeight(quiet, 12));
    const SpectrumFrameData silent = Frame(800, 300, 0);
    for (unsigned i = 0; i < 19; ++i) {
        EXPECT_FLOAT_EQ(UpperCurveY(silent, i), yB) << "silence lies on the baseline";
        EXPECT_FLOAT_EQ(ReflectionCurveY(silent, i), yB);
    }
    std::vector<PathSegment> above;
    AddBezierCurveAbove(quiet, above);
    ASSERT_EQ(above.size(), 18u);
    // Segment k ends at point k + 1, because the first point is only the start.
    ExpectPoint(above[11].end, CurvePointX(quiet, 12), UpperCurveY(quiet, 12), "curve point 12");
    ExpectPoint(above[0].c1, 0.34f * 800.0f / 18.0f, yB, "first control from (0, yB)");
}

TEST_F(AreaLayout, CurveSceneLayersAndFills) {
    const SpectrumFrameData f = Frame(800, 300, 120);
    const float yB = 204.0f;
    AreaScene scene = LayoutCurveStyle(f);
    ASSERT_EQ(scene.figures.size(), 4u);
    ASSERT_EQ(scene.layers.size(), 7u);
    // Fill, glow, line, reflection fill, reflection line, left and right edge.
    const AreaLayer::Kind kinds[] = {AreaLayer::kFill,   AreaLayer::kStroke, AreaLayer::kStroke, AreaLayer::kFill,
                                     AreaLayer::kStroke, AreaLayer::kLine,   AreaLayer::kLine};
    // Just five entries: the two edge layers carry their end points in a and b and use no figure,
    // so the comparison below stops at j < 5.
    const std::size_t figures[] = {0, 1, 1, 2, 3};
    const float widths[] = {0, 5.0f, 1.25f, 0, 1.2f, 2.0f, 2.0f};
    const float alphas[] = {0, 150, 245, 0, 70, 230, 230};
    const AreaLayer* l = scene.layers.data();
    for (std::size_t j = 0; j < 7; ++j) {
        EXPECT_EQ(l[j].kind, kinds[j]) << j;
        if (j < 5) {
            EXPECT_EQ(l[j].figure, figures[j]) << j;
        }
        // The zeros listed for the fill layers are placeholders and are not compared. Unlike in
        // the hill scene, every stroke and edge sets its own colour.
        if (l[j].kind != AreaLayer::kFill) {
            EXPECT_FLOAT_EQ(l[j].width, widths[j]) << j;
            EXPECT_FLOAT_EQ(l[j].color.a, alphas[j] / 255.0f) << j;
            EXPECT_TRUE(l[j].setColor) << j;
        }
    }
    // Colours by the point they are taken at: vertical mode, black at the top.
    EXPECT_EQ(Position(l[1].color), Position(ColorAtPoint(f, 400.0f, 60.0f, 1.0f)));
    EXPECT_EQ(Position(l[4].color), Position(ColorAtPoint(f, 400.0f, 285.0f, 1.0f)));
    EXPECT_EQ(Position(l[5].color), Position(ColorAtPoint(f, 0.0f, yB, 1.0f)));
    ExpectPoint(l[6].a, 800.0f, 300.0f, "right edge from the bottom");
    ExpectPoint(l[6].b, 800.0f, yB, "right edge to the baseline");

    EXPECT_TRUE(scene.figures[0].filled && scene.figures[0].closed);
    EXPECT_TRUE(!scene.figures[1].filled && !scene.figures[1].closed);
    ExpectPoint(scene.figures[0].start, 0.0f, yB, "upper area start");
    // 18 curve pieces and one closing line. The hill needs 20 segments because it starts at the
    // window's bottom; this area starts on the baseline itself.
    ASSERT_EQ(scene.figures[0].segments.size(), 19u);
    ExpectPoint(scene.figures[0].segments.back().end, 800.0f, yB, "closed along the baseline");
    EXPECT_EQ(scene.figures[1].segments.size(), 18u);
    // y grows downwards, so a larger value is lower. Segment 9 ends at point 10, well away from
    // the end points that are pinned to the baseline.
    EXPECT_GT(scene.figures[2].segments[9].end.y, yB) << "the reflection lies below";
    EXPECT_LT(scene.figures[0].segments[9].end.y, yB);

    // Fills: vertical mode runs from the baseline up, the reflection down to h.
    ASSERT_EQ(scene.fills.size(), 2u);
    const AreaFill& upper = scene.fills[0];
    EXPECT_FALSE(upper.striped);
    ExpectPoint(upper.start, 0.0f, yB, "upper gradient start");
    ExpectPoint(upper.end, 0.0f, 0.0f, "upper gradient end");
    // With a palette present both stops of the upper fill share one alpha, while the reflection
    // goes from 72 to 0 through the transparent end of its stop list.
    EXPECT_FLOAT_EQ(upper.stops[0].color.a, 168.0f / 255.0f);
    EXPECT_FLOAT_EQ(upper.stops[1].color.a, 168.0f / 255.0f);
    const AreaFill& reflection = scene.fills[1];
    ExpectPoint(reflection.start, 0.0f, yB, "reflection gradient start");
    ExpectPoint(reflection.end, 0.0f, 300.0f, "reflection gradient end");
    EXPECT_FLOAT_EQ(reflection.stops[0].color.a, 72.0f / 255.0f);
    EXPECT_FLOAT_EQ(reflection.stops[1].color.a, 0.0f) << "fades out";

    GetSettings().spectrumColorMode = 0;
    // Assigning the new scene replaces the data that l, upper and reflection point into. They must
    // not be used from here on, so the checks below index scene again.
    scene = LayoutCurveStyle(f);
    ExpectPoint(scene.fills[0].start, 0.0f, 0.0f, "horizontal upper start");
    ExpectPoint(scene.fills[0].end, 800.0f, 0.0f, "horizontal upper end");
    ExpectPoint(scene.fills[1].start, 0.0f, yB, "horizontal reflection start");
    ExpectPoint(scene.fills[1].end, 800.0f, yB, "horizontal reflection end");
    GetSettings().spectrumColorMode = 2;  // radial fills like vertical
    scene = LayoutCurveStyle(f);
    ExpectPoint(scene.fills[0].start, 0.0f, yB, "radial upper start");
    ExpectPoint(scene.fills[1].end, 0.0f, 300.0f, "radial reflection end");

    // Empty gradient: F1 of the reflection is transparent, F0s carry their own alphas.
    GetSettings().spectrumGradient.clear();
    // Mode 2 is still set. Without a palette the fixed fallback alphas apply instead of 168 and
    // 72, and the upper fill is no longer uniform.
    scene = LayoutCurveStyle(f);
    EXPECT_FLOAT_EQ(scene.fills[0].stops[0].color.a, 150.0f / 255.0f);
    EXPECT_FLOAT_EQ(scene.fills[0].stops[1].color.a, 190.0f / 255.0f);
    EXPECT_FLOAT_EQ(scene.fills[1].stops[0].color.a, 78.0f / 255.0f);
    EXPECT_FLOAT_EQ(scene.fills[1].stops[1].color.a, 0.0f);
}

TEST_F(AreaLayout, CurveWithOneBarIsFlat) {
    SpectrumFrameData one = Frame(300, 200, 255);
    one.barCount = 1;
    const AreaScene scene = LayoutCurveStyle(one);
    // Figures 0 and 2 are the filled areas. With one bar each shrinks to a single line along 0.68
    // * 200 = 136, so it encloses nothing, and the outlines 1 and 3 have no segments at all.
    for (std::size_t k : {0u, 2u}) {
        ASSERT_EQ(scene.figures[k].segments.size(), 1u);
        ExpectPoint(scene.figures[k].segments[0].end, 300.0f, 136.0f, "straight along the baseline");
    }
    EXPECT_TRUE(scene.figures[1].segments.empty());
    EXPECT_TRUE(scene.figures[3].segments.empty());
}

}  // namespace
