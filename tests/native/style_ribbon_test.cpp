// The jagged style 21 and the ribbon style 22: sample counts, point and tooth
// ranges in silence and at full level, and the layers of their scenes.
#include "render/styles/ribbon_layout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/spectrum_colors.h"
#include "support/palette_layout_fixture.h"

namespace {

// Palette black (0) to white (1): a colour's red channel tells its palette position.
class RibbonLayout : public layout_test::GreyPaletteTest<1> {
protected:
    static SpectrumFrameData Frame(int w, int h, std::uint8_t level, float t) {
        std::array<std::uint8_t, kBandCount> bands;
        bands.fill(level);
        return MakeFrameData(w, h, t, bands, 0.0f, 21, 34, 7);
    }
    static int Position(const ColorF& c) { return static_cast<int>(c.r * 255.0f + 0.5f); }
};

// Palette colours carry their alpha as a truncated byte.
float AlphaOf(float alpha) { return static_cast<float>(static_cast<int>(alpha * 255.0f)) / 255.0f; }

void ExpectPoint(const PointF& p, float x, float y, const char* what) {
    EXPECT_NEAR(p.x, x, 1e-3) << what;
    EXPECT_NEAR(p.y, y, 1e-3) << what;
}

TEST_F(RibbonLayout, SampleCountsFollowTheWidthWithinTheirLimits) {
    struct Case {
        int width;
        unsigned jagged, ribbon;
    } cases[] = {{1, 240, 180},   {79, 240, 180},  {80, 240, 180},  {81, 243, 180},   {90, 270, 180},
                 {91, 273, 182},  {240, 720, 480}, {241, 720, 482}, {270, 720, 540},  {271, 720, 540},
                 {360, 720, 540}, {4096, 720, 540}, {0, 240, 180},  {-5, 240, 180}};
    for (const Case& c : cases) {
        EXPECT_EQ(JaggedSampleCount(c.width), c.jagged) << c.width;
        EXPECT_EQ(RibbonSampleCount(c.width), c.ribbon) << c.width;
    }
    const SpectrumFrameData f = Frame(760, 360, 0, 0.0f);
    EXPECT_FLOAT_EQ(SampleX(f, 0, 720), 0.0f);
    EXPECT_FLOAT_EQ(SampleX(f, 719, 720), 760.0f);
    EXPECT_FLOAT_EQ(SampleX(f, 539, 540), 760.0f);
}

TEST_F(RibbonLayout, JaggedPointsAndTeethStayInTheirRanges) {
    struct Case {
        std::uint8_t level;
        float yMin, yMax;  // fractions of h
        float toothMin, toothMax;
    } cases[] = {{0, 0.88f, 0.9136f, 2.0f, 2.0f}, {255, 0.08f, 0.3376f, 22.1f, 32.0f}};
    for (const Case& c : cases) {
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
            EXPECT_GT(hi - lo, 0.5f * (c.yMax - c.yMin) * 400.0f) << "the flicker spreads the points";
            EXPECT_GE(shortest, c.toothMin - 1e-3f);
            EXPECT_LE(longest, c.toothMax + 1e-3f);
        }
    }
    // One point by hand: sample 100 of 720, band level 200, t = 2.
    const SpectrumFrameData f = Frame(760, 400, 200, 2.0f);
    const float pk = 200.0f / 255.0f;
    const float s = 0.72f + 0.28f * std::fabs(std::sin(2.41f * 100.0f + 2.0f * (2.4f + 3.0f * pk)));
    ExpectPoint(JaggedPoint(f, 100, 720), 100.0f * 760.0f / 719.0f,
                400.0f - 400.0f * (0.12f + 0.8f * std::pow(pk, 0.58f)) * s, "sample 100");
    const float s2 = 0.55f + 0.45f * std::fabs(std::sin(3.17f * 100.0f + 2.0f * (1.8f + 2.2f * pk)));
    EXPECT_NEAR(JaggedToothLength(f, 100, 720), 2.0f + pk * (8.0f + 22.0f * s2), 1e-4);
    // It moves with time.
    EXPECT_NE(JaggedPoint(Frame(760, 400, 200, 2.5f), 100, 720).y, JaggedPoint(f, 100, 720).y);
}

TEST_F(RibbonLayout, JaggedSceneAreaFillAndTeeth) {
    const SpectrumFrameData f = Frame(760, 360, 180, 1.0f);
    const unsigned m = 720;
    AreaScene scene = LayoutJaggedStyle(f);
    ASSERT_EQ(scene.figures.size(), 1u);
    const PathFigure& area = scene.figures[0];
    EXPECT_TRUE(area.filled && area.closed);
    ExpectPoint(area.start, 0.0f, 360.0f, "from the bottom left");
    ASSERT_EQ(area.segments.size(), m + 1);
    for (const PathSegment& s : area.segments) EXPECT_FALSE(s.bezier);
    ExpectPoint(area.segments[5].end, JaggedPoint(f, 5, m).x, JaggedPoint(f, 5, m).y, "through the samples");
    ExpectPoint(area.segments.back().end, 760.0f, 360.0f, "to the bottom right");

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
        EXPECT_EQ(Position(tooth.color), Position(GradientColorAt((360.0f - p.y) / 360.0f, 1.0f))) << i;
        EXPECT_FLOAT_EQ(tooth.color.a, AlphaOf((138.0f + 117.0f * PeakMax(f, i, m)) / 255.0f));
    }

    GetSettings().spectrumColorMode = 0;  // the teeth run through the palette from left to right
    scene = LayoutJaggedStyle(f);
    EXPECT_EQ(Position(scene.layers[1].color), 0);
    EXPECT_EQ(Position(scene.layers[m].color), 255);
    const AreaFill& across = scene.fills[0];
    EXPECT_FALSE(across.striped);
    ExpectPoint(across.start, 0.0f, 0.0f, "gradient start");
    ExpectPoint(across.end, 760.0f, 0.0f, "gradient end");
    EXPECT_FLOAT_EQ(across.stops[0].color.a, 232.0f / 255.0f);
    GetSettings().spectrumGradient.clear();  // the fallbacks carry their own alphas
    scene = LayoutJaggedStyle(f);
    EXPECT_FLOAT_EQ(scene.fills[0].stops[0].color.a, AlphaOf(240.0f / 255.0f));
    EXPECT_FLOAT_EQ(scene.fills[0].stops[1].color.a, AlphaOf(210.0f / 255.0f));
}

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
            EXPECT_GE(q.y, r.base - 0.18f * r.amp - 1e-3f);
            EXPECT_LE(q.y, r.base - 0.1044f * r.amp + 1e-3f);
        }
    }
    const SpectrumFrameData loud = Frame(760, 400, 255, t);
    const PointF top = RibbonPoint(loud, 7, 540, 300.0f, 80.0f, 0.5f);
    EXPECT_NEAR(top.y, 300.0f - 80.0f * (0.58f + 0.42f * std::fabs(std::sin(1.71f * 7.0f + 0.5f))), 1e-3);
    EXPECT_NEAR(top.x, 7.0f * 760.0f / 539.0f, 1e-3);
}

TEST_F(RibbonLayout, RibbonSceneThreeRibbonsWithEdgesAndKnots) {
    const SpectrumFrameData f = Frame(760, 400, 150, 0.7f);
    const unsigned m = 540;
    const std::size_t perRibbon = 1 + (m - 1) + 2 * 29;  // fill, edge lines, knot halo and core
    AreaScene scene = LayoutRibbonStyle(f);
    ASSERT_EQ(scene.figures.size(), 3u);
    ASSERT_EQ(scene.layers.size(), 3 * perRibbon);
    for (int k = 0; k < 3; ++k) {
        const float fk = static_cast<float>(k);
        const RibbonParams r = RibbonParamsFor(f, k);
        const PathFigure& area = scene.figures[k];
        ExpectPoint(area.start, 0.0f, r.base, "area from the baseline");
        ASSERT_EQ(area.segments.size(), m + 1);
        ExpectPoint(area.segments.back().end, 760.0f, r.base, "back to the baseline");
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
        const ColorF mid = ColorAtPoint(f, (a.x + b.x) / 2, (a.y + b.y) / 2, 0.92f - 0.14f * fk);
        EXPECT_FLOAT_EQ(first.color.r, mid.r);
        EXPECT_FLOAT_EQ(first.color.a, mid.a);
        // Samples 1..17 are plain lines; sample 18 is followed by its knot.
        for (int j = 1; j <= 18; ++j) EXPECT_EQ(l[j].kind, AreaLayer::kLine) << j;
        const PointF q18 = RibbonPoint(f, 18, m, r.base, r.amp, r.phase);
        ASSERT_EQ(l[19].kind, AreaLayer::kEllipse);
        ExpectPoint(l[19].a, q18.x, q18.y - 2.0f, "knot above sample 18");
        EXPECT_FLOAT_EQ(l[19].width, 4.8f - fk);
        EXPECT_FLOAT_EQ(l[19].color.a, AlphaOf(0.26f));
        ASSERT_EQ(l[20].kind, AreaLayer::kEllipse);
        EXPECT_FLOAT_EQ(l[20].width, 1.2f);
        EXPECT_FLOAT_EQ(l[20].color.a, AlphaOf(0.94f));
        EXPECT_EQ(l[21].kind, AreaLayer::kLine);
    }
    GetSettings().spectrumColorMode = 0;
    scene = LayoutRibbonStyle(f);
    ExpectPoint(scene.fills[2].start, 0.0f, 0.0f, "horizontal fill start");
    ExpectPoint(scene.fills[2].end, 760.0f, 0.0f, "horizontal fill end");
    GetSettings().spectrumGradient.clear();
    scene = LayoutRibbonStyle(f);
    EXPECT_FLOAT_EQ(scene.fills[1].stops[0].color.a, AlphaOf(0.22f));
    EXPECT_FLOAT_EQ(scene.fills[1].stops[1].color.a, AlphaOf(0.78f));
}

}  // namespace
