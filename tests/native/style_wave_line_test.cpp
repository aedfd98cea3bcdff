/*
 * Checks the shapes that LayoutWaveLineStyle produces for style ids 37 to 49 in a 760 by 360
 * window, and the point and bass helpers beside it. Frame builds an input with every band at one
 * level, Layout turns it into a shape list, and the tests pick shapes out of that list by index.
 * The indices rely on a fixed order: backdrop first, then the wave, with each dot right after its
 * segment. Expected counts follow from the bar count n, as n points make n - 1 segments.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/app_identity.h"
#include "render/styles/wave_line_layout.h"
#include "support/line_shape_checks.h"
#include "support/palette_layout_fixture.h"

namespace {

constexpr int kW = 760;
constexpr int kH = 360;

// Palette black (0) to white (1): a shape's red channel tells its palette position.
class WaveLineLayout : public layout_test::GreyPaletteTest<1> {
protected:
    // bars = 0 keeps the bar count that MakeFrameData returns; any other value replaces it after
    // the frame is built.
    static SpectrumFrameData Frame(std::uint8_t level, float t = 0.0f, float rms = 0.0f, unsigned bars = 0) {
        std::array<std::uint8_t, kBandCount> bands;
        bands.fill(level);
        SpectrumFrameData f =
            MakeFrameData(kW, kH, t, bands, rms, 0, GetSettings().barBlockWidth, GetSettings().barBlockHorizontalGap);
        if (bars > 0) f.barCount = bars;
        return f;
    }
    // Starts from an empty vector on each call, so index 0 is the style's first backdrop shape, or
    // its first segment if it has no backdrop.
    static std::vector<LineStyleShape> Layout(int style, const SpectrumFrameData& f) {
        std::vector<LineStyleShape> out;
        LayoutWaveLineStyle(style, f, out);
        return out;
    }
    static std::size_t Count(const std::vector<LineStyleShape>& s, LineStyleShapeKind kind) {
        return static_cast<std::size_t>(
            std::count_if(s.begin(), s.end(), [&](const LineStyleShape& x) { return x.kind == kind; }));
    }
    static int Position(const ColorF& c) { return static_cast<int>(c.r * 255.0f + 0.5f); }
};

using layout_test::SameShapes;

TEST_F(WaveLineLayout, PointsSpanTheWindow) {
    const SpectrumFrameData f = Frame(0, 1.0f);
    // loud[10] below needs at least eleven points, so a smaller count must stop the test here.
    ASSERT_GT(f.barCount, 10u);
    const std::vector<PointF> plain = PlainWavePoints(f);
    const std::vector<PointF> glow = GlowingWavePoints(f);
    ASSERT_EQ(plain.size(), f.barCount);
    EXPECT_FLOAT_EQ(plain.front().x, 0.0f);
    EXPECT_FLOAT_EQ(plain.back().x, static_cast<float>(kW));
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // Silence: the plain line 0.39 h below the centre, the glowing one 0.38 h
        // below it with a ripple of 0.035 h.
        EXPECT_NEAR(plain[i].y, 0.89f * kH, 1e-3);
        EXPECT_NEAR(glow[i].y, 0.88f * kH + 0.035f * kH * std::sin(2.2f + 0.34f * i), 1e-3);
    }
    const std::vector<PointF> loud = PlainWavePoints(Frame(255));
    // The level is read through Level01, not assumed. A level of 1 would give 180 - 0.5 * 280.8 =
    // 39.6.
    EXPECT_NEAR(loud[10].y, 0.5f * kH - (Level01(Frame(255), 10) - 0.5f) * 0.78f * kH, 1e-3);
    // A single point leaves no gap to spread the width over. A 0/0 in the spacing would give NaN,
    // which fails even this zero tolerance.
    EXPECT_NEAR(GlowingWavePoints(Frame(0, 0.0f, 0.0f, 1)).front().x, 0.0f, 0.0f);
}

TEST_F(WaveLineLayout, OneBarDrawsNoSegment) {
    // Shapes left with a single point: backdrops, guides and the particles.
    struct Case {
        int style;
        std::size_t shapes;
    } cases[] = {{37, 4}, {38, 0}, {39, 0},      {40, 1},      {41, 0}, {42, 1}, {43, 5},
                 {44, 5}, {45, 5}, {46, 5 + 18}, {47, 5 + 18}, {48, 5}, {49, 5}};
    for (const Case& c : cases) {
        const std::vector<LineStyleShape> s = Layout(c.style, Frame(255, 2.0f, 0.1f, 1));
        EXPECT_EQ(s.size(), c.shapes) << c.style;
        for (const LineStyleShape& x : s) {
            // Strokes checked in the other tests are at least 1.4 wide, so a width of 1 tells a
            // guide from a stray wave segment.
            if (x.kind != LineStyleShapeKind::Line) continue;
            EXPECT_FLOAT_EQ(x.size, 1.0f) << "only guides, style " << c.style;
        }
    }
}

TEST_F(WaveLineLayout, PlainWaveVariants) {
    const SpectrumFrameData f = Frame(0);
    const unsigned n = f.barCount;
    struct Case {
        int style;
        std::size_t before;  // backdrop shapes
        // A dot size of 0 means the style draws no dots.
        float alpha, width, dot;
        std::size_t after;  // lines after the wave
    } cases[] = {{37, 4, 0.92f, 4.0f, 0, 0}, {38, 0, 0.92f, 2.5f, 3.8f, 0}, {39, 0, 0.92f, 2.5f, 0, n - 1},
                 {40, 1, 0.92f, 2.5f, 0, 0}, {41, 0, 0.3f, 2.5f, 2.2f, 0},  {42, 1, 0.92f, 2.5f, 0, n - 1}};
    for (const Case& c : cases) {
        const std::vector<LineStyleShape> s = Layout(c.style, f);
        // A dotted style emits segment, dot, segment, dot. With n = 20, style 38 has 2 * 19 = 38
        // shapes, and style 42 has 1 + 19 + 19 = 39.
        const std::size_t perSegment = c.dot > 0 ? 2 : 1;
        ASSERT_EQ(s.size(), c.before + perSegment * (n - 1) + c.after) << c.style;
        const LineStyleShape& seg = s[c.before];
        EXPECT_FLOAT_EQ(seg.size, c.width) << c.style;
        // The tolerance is one step of an 8-bit alpha, so a colour rounded to such steps still
        // passes.
        EXPECT_NEAR(seg.color.a, c.alpha, 1.0f / 255) << c.style;
        EXPECT_FLOAT_EQ(seg.p0.x, 0.0f);
        if (c.dot > 0) {
            // The dot sits on the segment's end point with the same brush; point 0 has none.
            const LineStyleShape& dot = s[c.before + 1];
            EXPECT_EQ(dot.kind, LineStyleShapeKind::Ellipse);
            EXPECT_TRUE(dot.sameBrush);
            EXPECT_FLOAT_EQ(dot.p0.x, seg.p1.x);
            EXPECT_FLOAT_EQ(dot.size, c.dot);
            EXPECT_GT(dot.p0.x, 0.0f);
        }
    }
    // Style 37: band from 0.18 h to 0.92 h, guides at 0.28, 0.46, 0.64 h.
    const std::vector<LineStyleShape> s37 = Layout(37, f);
    EXPECT_EQ(s37[0].kind, LineStyleShapeKind::Rect);
    EXPECT_NEAR(s37[0].p0.y, 0.18f * kH, 1e-3);
    EXPECT_NEAR(s37[0].p1.y, 0.92f * kH, 1e-3);
    EXPECT_NEAR(s37[0].color.a, 0.1f, 1.0f / 255);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(s37[1 + k].p0.y, (0.28f + 0.18f * k) * kH, 1e-3);
    // Styles 40 and 42: the lower half.
    for (int style : {40, 42}) {
        const LineStyleShape r = Layout(style, f)[0];
        EXPECT_EQ(r.kind, LineStyleShapeKind::Rect);
        EXPECT_FLOAT_EQ(r.p0.y, 0.5f * kH);
        EXPECT_FLOAT_EQ(r.p1.y, static_cast<float>(kH));
    }
}

TEST_F(WaveLineLayout, StemsAndSecondLayerInSilence) {
    const SpectrumFrameData f = Frame(0);
    const unsigned n = f.barCount;
    const std::vector<LineStyleShape> s39 = Layout(39, f);
    for (unsigned g = 1; g < n; ++g) {
        // Skips the n - 1 wave segments; the stem of point g is then at g - 1, because point 0 has
        // none.
        const LineStyleShape& stem = s39[n - 1 + g - 1];
        EXPECT_FLOAT_EQ(stem.p0.y, 0.5f * kH);  // from the centre line
        EXPECT_NEAR(stem.p1.y, 0.89f * kH, 1e-3);
        EXPECT_GT(stem.p0.x, 0.0f) << "no stem at the first point";
        EXPECT_FLOAT_EQ(stem.size, 1.6f);
        EXPECT_NEAR(stem.color.a, 0.62f, 1.0f / 255);
    }
    const std::vector<LineStyleShape> s42 = Layout(42, f);
    for (unsigned g = 1; g < n; ++g) {
        // As for the stems, with one more place skipped for the backdrop rectangle. In silence
        // each line runs from y = 296.82 to the wave at 320.4.
        const LineStyleShape& layer = s42[1 + n - 1 + g - 1];
        EXPECT_NEAR(layer.p0.y, 0.8245f * kH, 1e-3);
        EXPECT_NEAR(layer.p1.y, 0.89f * kH, 1e-3);
        EXPECT_FLOAT_EQ(layer.size, 1.4f);
    }
}

TEST_F(WaveLineLayout, GlowingWaveCopiesAndCore) {
    const SpectrumFrameData f = Frame(200, 0.5f, 0.1f);
    const unsigned n = f.barCount;
    const std::vector<PointF> p = GlowingWavePoints(f);
    // (n - 1) / 2 in the count below is the number of even points from 1 to n - 1: two for n = 6
    // (2 and 4), three for n = 7. For n = 6 the total is 5 + 15 + 5 + 2 = 27.
    const std::vector<LineStyleShape> s = Layout(44, f);
    // Band, four guides, three glow passes, core with dots on even points.
    ASSERT_EQ(s.size(), 5 + 3 * (n - 1) + (n - 1) + (n - 1) / 2);
    EXPECT_NEAR(s[0].p0.y, 0.12f * kH, 1e-3);
    EXPECT_NEAR(s[0].p1.y, 0.93f * kH, 1e-3);
    // An rms of 0.1 is a bass of 0.4, which lifts the alpha from 0.08 to 0.128.
    EXPECT_NEAR(s[0].color.a, 0.08f + 0.12f * 0.4f, 1.0f / 255);
    for (int j = 1; j <= 4; ++j) EXPECT_NEAR(s[j].p0.y, (0.12f + 0.17f * j) * kH, 1e-3);
    // The passes lie 27 pixels above the wave, on it and 27 below, getting thinner (8, 6, 4) and
    // more opaque (0.18, 0.32, 0.46).
    for (int k = 0; k < 3; ++k) {
        const LineStyleShape& first = s[5 + k * (n - 1)];
        EXPECT_NEAR(first.p0.y, p[0].y + (k - 1) * 0.075f * kH, 1e-3);
        EXPECT_FLOAT_EQ(first.size, 8.0f - 2.0f * k);
        EXPECT_NEAR(first.color.a, 0.18f + 0.14f * k, 1.0f / 255);
    }
    // Walks the core with a running index, since the dots after even points make the step uneven.
    // The final comparison with s.size() shows that nothing follows the core.
    std::size_t at = 5 + 3 * (n - 1);
    for (unsigned g = 1; g < n; ++g) {
        EXPECT_FLOAT_EQ(s[at].size, 2.5f);
        EXPECT_FLOAT_EQ(s[at].p1.y, p[g].y);
        ++at;
        if (g % 2 == 0) {
            EXPECT_EQ(s[at].kind, LineStyleShapeKind::Ellipse);
            EXPECT_TRUE(s[at].sameBrush);
            EXPECT_FLOAT_EQ(s[at].p0.x, p[g].x);
            EXPECT_FLOAT_EQ(s[at].size, 3.2f + 2.0f * 0.4f);
            ++at;
        }
    }
    EXPECT_EQ(at, s.size());
}

TEST_F(WaveLineLayout, GlowingWaveExtras) {
    const SpectrumFrameData f = Frame(120, 3.0f, 0.0f);
    const unsigned n = f.barCount;
    const std::vector<PointF> p = GlowingWavePoints(f);
    // Backdrop, three glow passes and the core line, without dots. It is therefore the index of
    // the first extra only in styles that have no dots, such as 43, 45 and 48.
    const std::size_t core = 5 + 4 * (n - 1);
    struct Case {
        int style;
        std::size_t extra;
        bool dots;
    } cases[] = {{43, n - 1, false}, {44, 0, true},    {45, 2 * ((n - 1) / 2), false}, {46, 18, true}, {47, 18, true},
                 {48, n - 1, false}, {49, n - 1, true}};
    for (const Case& c : cases)
        EXPECT_EQ(Layout(c.style, f).size(), core + (c.dots ? (n - 1) / 2 : 0) + c.extra) << c.style;

    // Drop lines from 0.92 h up to every point but the first.
    for (int style : {43, 48}) {
        const std::vector<LineStyleShape> s = Layout(style, f);
        const LineStyleShape& drop = s[core];
        EXPECT_NEAR(drop.p0.y, 0.92f * kH, 1e-3);
        EXPECT_FLOAT_EQ(drop.p1.x, p[1].x);
        EXPECT_FLOAT_EQ(drop.size, 1.7f);
        EXPECT_NEAR(drop.color.a, style == 43 ? 0.23f : 0.42f, 1.0f / 255);
    }
    // Terrain from point 2: P[0] to the foot at the centre line, then up to P[2].
    const std::vector<LineStyleShape> t = Layout(45, f);
    EXPECT_FLOAT_EQ(t[core].p0.x, p[0].x);
    EXPECT_FLOAT_EQ(t[core].p1.x, p[2].x);
    EXPECT_FLOAT_EQ(t[core].p1.y, 0.5f * kH);
    EXPECT_TRUE(t[core + 1].sameBrush);
    EXPECT_FLOAT_EQ(t[core + 1].p1.y, p[2].y);
    // Mirrored echo about the centre line, squeezed and lowered.
    const std::vector<LineStyleShape> e = Layout(49, f);
    // Taken from the end because this style's dots shift the extras past the core index. The last
    // echo segment ends at point n - 1.
    const LineStyleShape& echo = e.back();
    // A wave point at y = 280, 100 below the centre, would echo at 180 - 45 + 57.6 = 192.6.
    EXPECT_NEAR(echo.p1.y, 0.5f * kH + (0.5f * kH - p[n - 1].y) * 0.45f + 0.16f * kH, 1e-3);
    EXPECT_FLOAT_EQ(echo.size, 5.0f);
}

TEST_F(WaveLineLayout, ParticlesDriftAndWrap) {
    // Particles start 59 pixels apart and move 17 per unit of time, modulo the width. For q = 13
    // at t = 40 that is 767 + 680 = 1447, less 760 = 687.
    struct Case {
        float t;
        int q;
        float x;
    } cases[] = {{0.0f, 0, 0.0f},
                 {0.0f, 5, 295.0f},
                 {10.0f, 1, 59.0f + 170.0f},
                 {40.0f, 13, std::fmod(767.0f + 40.0f * 17.0f, 760.0f)}};
    for (const Case& c : cases) {
        const std::vector<LineStyleShape> s = Layout(46, Frame(0, c.t, 0.0f, 1));
        // With one bar there are no wave segments, so the particles directly follow the band and
        // its four guides.
        const LineStyleShape& dot = s[5 + c.q];
        EXPECT_NEAR(dot.p0.x, c.x, 1e-2) << c.t << " " << c.q;
        EXPECT_GE(dot.p0.x, 0.0f);
        EXPECT_LT(dot.p0.x, static_cast<float>(kW));
        // Seven base heights from 0.16 h to 0.8 h repeat with q; particle 13 has 13 % 7 = 6, the
        // lowest, at 288 before the sway of up to 10 pixels.
        EXPECT_NEAR(dot.p0.y, kH * (0.16f + 0.64f * (c.q % 7) / 6.0f) + 10.0f * std::sin(c.t + c.q), 1e-3);
        EXPECT_FLOAT_EQ(dot.size, 1.5f + c.q % 3);
    }
    EXPECT_TRUE(SameShapes(Layout(46, Frame(90, 7.0f, 0.2f)), Layout(47, Frame(90, 7.0f, 0.2f))));
}

// Bass is four times the rms, held to 0..1: 0.1 gives 0.4, and 0.25 already reaches 1. NaN must
// come out as 0, which a clamp built on plain comparisons may not do.
TEST_F(WaveLineLayout, BassFromRms) {
    struct Case {
        float rms, bass;
    } cases[] = {{0.0f, 0.0f}, {0.1f, 0.4f},  {0.25f, 1.0f},
                 {3.0f, 1.0f}, {-1.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(WaveBass(c.rms), c.bass) << c.rms;
}

TEST_F(WaveLineLayout, SameInputSameFrameAndOtherIds) {
    for (int style = 37; style <= 49; ++style) {
        SpectrumFrameData f = Frame(0, 9.25f, 0.07f);
        // 53 is odd, so these 96 levels are all different, and neighbours jump: k = 4 gives 212, k
        // = 5 wraps to 9.
        for (unsigned k = 0; k < 96; ++k) f.bands[k] = static_cast<std::uint8_t>((k * 53) % 256);
        EXPECT_TRUE(SameShapes(Layout(style, f), Layout(style, f))) << style;
    }
    // The ids just outside 37 to 49 must add no shapes.
    EXPECT_TRUE(Layout(36, Frame(255)).empty());
    EXPECT_TRUE(Layout(50, Frame(255)).empty());
}

}  // namespace
