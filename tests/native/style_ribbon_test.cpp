// The ribbon style 22: sample count, ribbon parameters and silent edges, and
// the layers of its scene.
#include "render/styles/ribbon_layout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/spectrum_colors.h"
#include "support/area_layout_fixture.h"

namespace {

using layout_test::AlphaOf;
using layout_test::ExpectPoint;

using RibbonLayout = layout_test::AreaSceneTest<22>;

// The count is twice the width, held within 180 and 540: 91 gives 182, 271 would give 542 and is
// cut to 540, and zero or negative widths get the minimum.
TEST_F(RibbonLayout, SampleCountFollowsTheWidthWithinItsLimits) {
    struct Case {
        int width;
        unsigned count;
    } cases[] = {{1, 180},   {79, 180},  {80, 180},  {81, 180},  {90, 180},   {91, 182}, {240, 480},
                 {241, 482}, {270, 540}, {271, 540}, {360, 540}, {4096, 540}, {0, 180},  {-5, 180}};
    for (const Case& c : cases) EXPECT_EQ(RibbonSampleCount(c.width), c.count) << c.width;
    const SpectrumFrameData f = Frame(760, 360, 0, 0.0f);
    EXPECT_FLOAT_EQ(SampleX(f, 0, 540), 0.0f);
    // Positions divide by count - 1, so the last sample lands exactly on the right edge: 539 / 539
    // of 760.
    EXPECT_FLOAT_EQ(SampleX(f, 539, 540), 760.0f);
}

// From one ribbon to the next the base rises by 0.14 of the height and the amplitude shrinks by
// 0.03 of it, while the phase runs faster by 0.22 and starts 1.7 further on.
TEST_F(RibbonLayout, RibbonParametersAndSilentEdges) {
    const float t = 3.0f;
    const SpectrumFrameData silent = Frame(760, 400, 0, t);
    struct Case {
        float base, amp, phase;
    } cases[] = {{0.82f, 0.20f, 1.3f * t}, {0.68f, 0.17f, 1.52f * t + 1.7f}, {0.54f, 0.14f, 1.74f * t + 3.4f}};
    for (int k = 0; k < 3; ++k) {
        const RibbonParams r = RibbonParamsFor(silent, k);
        EXPECT_NEAR(r.base, cases[k].base * 400.0f, 1e-3) << k;
        EXPECT_NEAR(r.amp, cases[k].amp * 400.0f, 1e-3) << k;
        EXPECT_NEAR(r.phase, cases[k].phase, 1e-4) << k;
        for (unsigned i = 0; i < 540; ++i) {
            const PointF q = RibbonPoint(silent, i, 540, r.base, r.amp, r.phase);
            // A silent sample still lifts the edge by 0.18 of its wave factor, which runs from
            // 0.58 to 1; hence the limits 0.18 x 0.58 = 0.1044 and 0.18. Ribbon 0 has base 328 and
            // amplitude 80, so its edge stays between y = 313.6 and 319.65.
            EXPECT_GE(q.y, r.base - 0.18f * r.amp - 1e-3f);
            EXPECT_LE(q.y, r.base - 0.1044f * r.amp + 1e-3f);
        }
    }
    const SpectrumFrameData loud = Frame(760, 400, 255, t);
    const PointF top = RibbonPoint(loud, 7, 540, 300.0f, 80.0f, 0.5f);
    // At full level the whole wave factor counts. Here |sin 12.47| is about 0.096, the factor 0.62
    // and y about 250.4.
    EXPECT_NEAR(top.y, 300.0f - 80.0f * (0.58f + 0.42f * std::fabs(std::sin(1.71f * 7.0f + 0.5f))), 1e-3);
    EXPECT_NEAR(top.x, 7.0f * 760.0f / 539.0f, 1e-3);
}

TEST_F(RibbonLayout, RibbonSceneThreeRibbonsWithEdgesAndKnots) {
    const SpectrumFrameData f = Frame(760, 400, 150, 0.7f);
    const unsigned m = 540;
    // Knots sit on every 18th sample from 18 to 522, which makes 29; a ribbon thus has 1 + 539 +
    // 58 = 598 layers.
    const std::size_t perRibbon = 1 + (m - 1) + 2 * 29;  // fill, edge lines, knot halo and core
    AreaScene scene = LayoutRibbonStyle(f);
    ASSERT_EQ(scene.figures.size(), 3u);
    ASSERT_EQ(scene.layers.size(), 3 * perRibbon);
    for (int k = 0; k < 3; ++k) {
        const float fk = static_cast<float>(k);
        const RibbonParams r = RibbonParamsFor(f, k);
        const PathFigure& area = scene.figures[k];
        ExpectPoint(area.start, 0.0f, r.base, "area from the baseline");
        // One segment to each of the m samples and a last one down to the baseline at the right.
        ASSERT_EQ(area.segments.size(), m + 1);
        ExpectPoint(area.segments.back().end, 760.0f, r.base, "back to the baseline");
        // The layers of a ribbon are contiguous, so ribbon k begins at k times perRibbon; the fill
        // comes first and lies under its own edge and knots.
        const AreaLayer* l = &scene.layers[k * perRibbon];
        EXPECT_EQ(l[0].kind, AreaLayer::kFill);
        EXPECT_EQ(l[0].figure, static_cast<std::size_t>(k));
        const AreaFill& fill = scene.fills[l[0].fill];
        EXPECT_FLOAT_EQ(fill.stops[0].color.a, 0.16f + 0.07f * fk);
        ExpectPoint(fill.start, 0.0f, r.base, "vertical fill from the baseline");
        ExpectPoint(fill.end, 0.0f, 0.0f, "to the top edge");
        // Edge: one line per sample pair in the colour of its middle.
        const AreaLayer& first = l[1];
        const PointF a = RibbonPoint(f, 0, m, r.base, r.amp, r.phase);
        const PointF b = RibbonPoint(f, 1, m, r.base, r.amp, r.phase);
        EXPECT_EQ(first.kind, AreaLayer::kLine);
        ExpectPoint(first.a, a.x, a.y, "edge start");
        ExpectPoint(first.b, b.x, b.y, "edge end");
        EXPECT_FLOAT_EQ(first.width, 1.8f - 0.25f * fk);
        // The colour is looked up at the midpoint of the line, with an alpha of 0.92, 0.78 and
        // 0.64 for the three ribbons.
        const ColorF mid = ColorAtPoint(f, (a.x + b.x) / 2, (a.y + b.y) / 2, 0.92f - 0.14f * fk);
        EXPECT_FLOAT_EQ(first.color.r, mid.r);
        EXPECT_FLOAT_EQ(first.color.a, mid.a);
        // Samples 1..17 are plain lines; sample 18 is followed by its knot.
        for (int j = 1; j <= 18; ++j) EXPECT_EQ(l[j].kind, AreaLayer::kLine) << j;
        const PointF q18 = RibbonPoint(f, 18, m, r.base, r.amp, r.phase);
        ASSERT_EQ(l[19].kind, AreaLayer::kEllipse);
        ExpectPoint(l[19].a, q18.x, q18.y - 2.0f, "knot above sample 18");
        // The halo shrinks with the ribbon, 4.8, 3.8 and 2.8, while the core keeps 1.2. Both come
        // before the line that leaves sample 18, so the knots are interleaved with the edge and
        // not gathered at the end.
        EXPECT_FLOAT_EQ(l[19].width, 4.8f - fk);
        EXPECT_FLOAT_EQ(l[19].color.a, AlphaOf(0.26f));
        ASSERT_EQ(l[20].kind, AreaLayer::kEllipse);
        EXPECT_FLOAT_EQ(l[20].width, 1.2f);
        EXPECT_FLOAT_EQ(l[20].color.a, AlphaOf(0.94f));
        EXPECT_EQ(l[21].kind, AreaLayer::kLine);
    }
    // The layout reads the global settings on each call, so the scene must be laid out again after
    // each change below.
    GetSettings().spectrumColorMode = 0;
    scene = LayoutRibbonStyle(f);
    ExpectPoint(scene.fills[2].start, 0.0f, 0.0f, "horizontal fill start");
    ExpectPoint(scene.fills[2].end, 760.0f, 0.0f, "horizontal fill end");
    // Without any gradient colours the fill falls back to two stops that differ in alpha.
    GetSettings().spectrumGradient.clear();
    scene = LayoutRibbonStyle(f);
    EXPECT_FLOAT_EQ(scene.fills[1].stops[0].color.a, AlphaOf(0.22f));
    EXPECT_FLOAT_EQ(scene.fills[1].stops[1].color.a, AlphaOf(0.78f));
}

}  // namespace
