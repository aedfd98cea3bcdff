/*
 * Tests the shape lists that styles 6, 7 and 17 lay out around a ring centre, without drawing
 * them. Frame makes the input, Layout turns it into one flat list, and Select picks shapes out of
 * that list by kind and stroke width. The shapes carry no names, so the tests know them by width,
 * radius and list position; changing a stroke width or the order of appending breaks the tests
 * that rely on it. Expected lengths are fractions of the frame's own ring radius, while RayJitter,
 * RainbowOrbitRadius and RainbowBass are also called directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/app_identity.h"
#include "render/styles/radial_layout.h"
#include "support/palette_layout_fixture.h"

namespace {

// Palette black (0) to white (1): a shape's red channel is its palette position.
class RadialLayout : public layout_test::GreyPaletteTest<-1> {
protected:
    // Fills every band with the same level, so bars differ by position and time but not by sound.
    // The frame is made for style id 6 with blocks 34 wide and a gap of 7, whichever style Layout
    // is asked for later.
    static SpectrumFrameData Frame(std::uint8_t level, float t = 0.0f, int w = 760, int h = 360) {
        std::array<std::uint8_t, kBandCount> bands;
        bands.fill(level);
        return MakeFrameData(w, h, t, bands, 0.0f, 6, 34, 7);
    }
    static RingShapes Layout(int style, const SpectrumFrameData& f) {
        RingShapes out;
        LayoutRadialStyle(style, f, out);
        return out;
    }
    // A negative width matches any width. Matches are copied in list order, so index i of the
    // result still means ray or bar i when there is one match for each.
    static RingShapes Select(const RingShapes& all, RingShapeKind kind, float width) {
        RingShapes out;
        for (const RingShape& s : all)
            if (s.kind == kind && (width < 0.0f || std::fabs(s.width - width) < 1e-4f)) out.push_back(s);
        return out;
    }
    static float Dist(PointF a, PointF b) { return std::hypot(a.x - b.x, a.y - b.y); }
    static float DistFromCentre(const SpectrumFrameData& f, PointF p) { return Dist(p, f.ringCenter); }
};

// The bounds lie 0.56 on either side of the base 0.72. The jitter must depend on the index alone,
// since the same ray is worked out afresh in each frame and would otherwise flicker.
TEST_F(RadialLayout, RayJitterIsFixedAndMayFallBelowItsBase) {
    float lo = 10.0f, hi = -10.0f;
    for (int i = 0; i < 96; ++i) {
        const float j = RayJitter(i);
        EXPECT_GE(j, 0.16f) << i;
        EXPECT_LE(j, 1.28f) << i;
        EXPECT_EQ(j, RayJitter(i));
        lo = std::min(lo, j);
        hi = std::max(hi, j);
    }
    EXPECT_LT(lo, 0.72f);  // negative hashes shorten rays
    EXPECT_GT(hi, 0.72f);
}

TEST_F(RadialLayout, Style6SilentRaysTipsAndTrails) {
    const SpectrumFrameData f = Frame(0, 0.0f);
    const RingShapes all = Layout(6, f);
    // Ten shapes for each of 96 rays, then groups of 20, 12 and 192 and a closing disc: 960 + 20 +
    // 12 + 192 + 1 = 1185.
    EXPECT_EQ(all.size(), 96u * 10u + 20u + 12u + 192u + 1u);
    const RingShapes cores = Select(all, RingShapeKind::Line, 1.7f);
    const RingShapes glows = Select(all, RingShapeKind::Line, 5.0f);
    ASSERT_EQ(cores.size(), 96u);
    ASSERT_EQ(glows.size(), 96u);
    for (int i = 0; i < 96; ++i) {
        // At silence a ray keeps 0.24 of the ring radius, scaled by its jitter; a jitter of 0.5
        // would give 0.12 of the radius.
        EXPECT_NEAR(Dist(cores[i].p[0], cores[i].p[1]), 0.24f * f.ringRadius * RayJitter(i), 1e-3f) << i;
        EXPECT_NEAR(DistFromCentre(f, cores[i].p[0]), f.ringRadius, 1e-3f);
        EXPECT_TRUE(glows[i].defaultBrush);
        EXPECT_FALSE(cores[i].defaultBrush);
        EXPECT_NEAR(cores[i].color.r, i / 95.0f, 0.006f);
    }
    // Ray 0 stands straight up at t = 0.
    EXPECT_NEAR(cores[0].p[0].x, f.ringCenter.x, 1e-3f);
    // Screen y grows downwards, so a tip above its foot has the smaller y.
    EXPECT_LT(cores[0].p[1].y, cores[0].p[0].y);
    // Tip discs of radii 3.24 and 0.99 on every tip.
    int big = 0, small = 0;
    for (const RingShape& s : Select(all, RingShapeKind::Disc, -1.0f)) {
        if (std::fabs(s.radius - 3.24f) < 1e-4f) ++big;
        if (std::fabs(s.radius - 0.99f) < 1e-4f) ++small;
    }
    EXPECT_EQ(big, 96);
    EXPECT_EQ(small, 96);
    // The first strand of each ray is about 3 px long: 3 (0.85 + 0.15 sin).
    for (const RingShape& s : Select(all, RingShapeKind::Line, 1.15f)) {
        const float d = Dist(s.p[0], s.p[1]);
        // The sine runs from -1 to 1, so the length runs from 3 (0.85 - 0.15) = 2.1 to 3 (0.85 +
        // 0.15) = 3.
        EXPECT_GE(d, 3.0f * 0.7f - 1e-3f);
        EXPECT_LE(d, 3.0f + 1e-3f);
    }
    EXPECT_EQ(all.back().kind, RingShapeKind::GradientDisc);
    EXPECT_FLOAT_EQ(all.back().radius, 6.0f);
}

TEST_F(RadialLayout, Style6FanTurnsAndInnerOrbitDotsCoincide) {
    for (float t : {0.0f, 1.3f, 47.25f}) {
        const SpectrumFrameData f = Frame(128, t);
        const RingShapes all = Layout(6, f);
        const RingShape foot = Select(all, RingShapeKind::Line, 1.7f)[0];
        const float angle = std::atan2(foot.p[0].y - f.ringCenter.y, foot.p[0].x - f.ringCenter.x);
        // atan2 answers within half a turn of zero while the expected angle keeps growing, so the
        // difference is taken modulo a full turn. At t = 47.25 the fan has turned 5.67 rad and the
        // two values differ by a whole turn, which remainder brings back to 0.
        EXPECT_NEAR(std::remainder(angle - (kRingTop + 0.12f * t), kRingTwoPi), 0.0f, 1e-3f) << t;
        // Skips the 960 ray shapes and the group of 20; the 12 inner dots start here. Their first
        // and last share one place because the 12 dots split the turn into 11 steps.
        const std::size_t inner = 960 + 20;
        const RingShape& d0 = all[inner];
        const RingShape& d11 = all[inner + 11];
        EXPECT_FLOAT_EQ(d0.radius, 2.0f);
        EXPECT_NEAR(d0.p[0].x, d11.p[0].x, 1e-3f) << t;
        EXPECT_NEAR(d0.p[0].y, d11.p[0].y, 1e-3f) << t;
        EXPECT_NEAR(DistFromCentre(f, d0.p[0]), 0.68f * f.ringRadius, 1e-3f);
        EXPECT_FLOAT_EQ(d11.color.r, 1.0f);  // drawn last, on top
    }
}

TEST_F(RadialLayout, Style7OrbitRadiusBoundedWhateverTheBass) {
    for (float R : {20.0f, 60.0f, 79.2f, 200.0f})
        for (float bass : {0.0f, 0.5f, 1.0f})
            for (float t = 0.0f; t < 3.0f; t += 0.037f) {
                // For R = 20 the bound is max(0, 9.2 - 15) = 0, which together with the lower
                // check pins the radius to zero. For R = 60 it is 27.6 - 15 = 12.6.
                const float rho = RainbowOrbitRadius(t, bass, R);
                EXPECT_LE(rho, std::max(0.0f, 0.46f * R - 15.0f) + 1e-4f) << R << " " << bass << " " << t;
                EXPECT_GE(rho, 0.0f);
            }
}

TEST_F(RadialLayout, Style7SilenceAndBass) {
    const SpectrumFrameData quiet = Frame(0, 0.4f);
    const RingShapes all = Layout(7, quiet);
    const RingShapes bars = Select(all, RingShapeKind::Line, 2.4f);
    ASSERT_EQ(bars.size(), 96u);
    const float r0 = 0.46f * quiet.ringRadius;
    for (const RingShape& b : bars) {
        EXPECT_NEAR(DistFromCentre(quiet, b.p[0]), r0, 1e-3f);
        // Silent bars run from 0.46 to 0.66 of the ring radius, all the same length.
        EXPECT_NEAR(Dist(b.p[0], b.p[1]), 0.2f * quiet.ringRadius, 1e-3f);
    }
    // Centre disc radius 5 at alpha 130/255, then the ring of radius r0.
    const RingShape& centre = all[all.size() - 2];
    EXPECT_FLOAT_EQ(centre.radius, 5.0f);
    EXPECT_NEAR(centre.color.a, 130.0f / 255.0f, 0.004f);
    EXPECT_EQ(all.back().kind, RingShapeKind::Circle);
    EXPECT_FLOAT_EQ(all.back().radius, r0);

    std::array<std::uint8_t, kBandCount> bands{};
    bands[0] = 255;  // band 0 is not part of the bass
    SpectrumFrameData f = MakeFrameData(760, 360, 0.0f, bands, 0.0f, 7, 34, 7);
    EXPECT_FLOAT_EQ(RainbowBass(f), 0.0f);
    // The bands are changed in the finished frame, so RainbowBass has to read them at the time of
    // the call. Two full bands out of the four give 2 / 4 = 0.5.
    f.bands[1] = f.bands[2] = 255;
    EXPECT_FLOAT_EQ(RainbowBass(f), 0.5f);
    f.bands[3] = f.bands[4] = 255;
    EXPECT_FLOAT_EQ(RainbowBass(f), 1.0f);
}

TEST_F(RadialLayout, Style7CometsRepeatWithTheirPeriod) {
    for (std::uint8_t level : {0, 200}) {
        const float lv = level / 255.0f;
        // Louder sound shortens the period: 1 / 1.35 = 0.74 s at level 0, and about 0.36 s at
        // level 200, where lv is 0.784.
        const float period = 1.0f / (1.35f + 1.8f * lv);
        const float t = 2.0f;
        const RingShapes a = Layout(7, Frame(level, t));
        const RingShapes b = Layout(7, Frame(level, t + 3.0f * period));
        // Comets are the discs before the orbiters: radii below 1.9.
        RingShapes ca, cb;
        for (const RingShape& s : a)
            if (s.kind == RingShapeKind::Disc && s.radius <= 1.9f) ca.push_back(s);
        for (const RingShape& s : b)
            if (s.kind == RingShapeKind::Disc && s.radius <= 1.9f) cb.push_back(s);
        ASSERT_FALSE(ca.empty());
        // Up to two comets may be present at one time and not at the other. Radii are compared
        // only when the counts match, since otherwise index i could pair two different comets.
        EXPECT_NEAR(static_cast<float>(ca.size()), static_cast<float>(cb.size()), 2.0f);
        if (ca.size() == cb.size()) {
            for (std::size_t i = 0; i < ca.size(); ++i) EXPECT_NEAR(ca[i].radius, cb[i].radius, 0.02f) << i;
        }
    }
}

TEST_F(RadialLayout, Style17SilenceStubsWithoutLightsOrLinks) {
    const SpectrumFrameData f = Frame(0, 0.7f);
    const RingShapes all = Layout(17, f);
    const RingShapes cores = Select(all, RingShapeKind::Line, 1.8f);
    ASSERT_EQ(cores.size(), f.barCount);
    EXPECT_TRUE(Select(all, RingShapeKind::Line, 1.25f).empty());
    const float t = f.time;
    for (unsigned i = 0; i < f.barCount; ++i) {
        const float fi = static_cast<float>(i);
        // The silent stub still sways with two waves, between 0.68 and 1.32 of 16.8 px. Bar 0 at t
        // = 0.7 gives 1 + 0.182 + 0.037 = 1.219, so about 20.5 px.
        const float s2 = 1.0f + 0.22f * std::sin(3.1f * t + 0.83f * fi) + 0.1f * std::cos(1.7f * t + 0.31f * fi);
        EXPECT_NEAR(Dist(cores[i].p[0], cores[i].p[1]), 16.8f * s2, 1e-3f) << i;
        EXPECT_NEAR(cores[i].color.a, 0.76f, 0.004f);
    }
    // Bars 0 and n-1 both point straight up.
    EXPECT_NEAR(cores.front().p[1].x, f.ringCenter.x, 1e-3f);
    EXPECT_NEAR(cores.back().p[1].x, f.ringCenter.x, 1e-3f);
    // Only dot-arc discs (radius 3), no tip lights.
    for (const RingShape& s : Select(all, RingShapeKind::Disc, -1.0f)) EXPECT_FLOAT_EQ(s.radius, 3.0f);
    // Five guide rings, inner ring, pulse ring: 7 x 96 segments and one gradient disc.
    EXPECT_EQ(Select(all, RingShapeKind::Line, 1.0f).size(), 5u * 96u);
    EXPECT_EQ(Select(all, RingShapeKind::GradientDisc, -1.0f).size(), 1u);
}

TEST_F(RadialLayout, Style17LinksAndSingleBar) {
    SpectrumFrameData f = Frame(255, 0.0f);
    // The colour step below divides by barCount - 1, and barCount is unsigned, so the count must
    // be known before that subtraction.
    ASSERT_GT(f.barCount, 2u);
    const RingShapes links = Select(Layout(17, f), RingShapeKind::Line, 1.25f);
    ASSERT_EQ(links.size(), f.barCount);
    EXPECT_NEAR(links.back().color.r, 0.5f, 0.004f);  // last bar back to bar 0
    // A link takes the mean position of its two bars: (0 + 1 / (n - 1)) / 2 for the first and (1 +
    // 0) / 2 for the closing one.
    EXPECT_NEAR(links[0].color.r, 1.0f / (2.0f * (f.barCount - 1)), 0.004f);

    // With one bar, i / (n - 1) would be 0 / 0. The checks below want it upright and black, and
    // they also fail on NaN; its link runs from the bar to itself and has no length.
    f.barCount = 1;
    const RingShapes one = Layout(17, f);
    const RingShapes bars = Select(one, RingShapeKind::Line, 1.8f);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_NEAR(bars[0].p[1].x, f.ringCenter.x, 1e-3f);
    EXPECT_FLOAT_EQ(bars[0].color.r, 0.0f);
    const RingShapes self = Select(one, RingShapeKind::Line, 1.25f);
    ASSERT_EQ(self.size(), 1u);
    EXPECT_NEAR(Dist(self[0].p[0], self[0].p[1]), 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(self[0].color.r, 0.0f);

    SpectrumFrameData quiet = Frame(0, 0.0f);
    quiet.barCount = 1;
    EXPECT_TRUE(Select(Layout(17, quiet), RingShapeKind::Line, 1.25f).empty());
}

TEST_F(RadialLayout, Style17PulseRepeatsAndDotArcsStayFinite) {
    const float period = 1.0f / 1.2f;
    // Uses EXPECT because a fatal ASSERT may only stand in a function that returns void, and this
    // lambda returns the shapes.
    auto pulse = [&](float t) {
        const RingShapes s = Select(Layout(17, Frame(90, t)), RingShapeKind::Line, 3.2f);
        EXPECT_EQ(s.size(), 96u);
        return s;
    };
    const RingShapes a = pulse(0.3f);
    const RingShapes b = pulse(0.3f + 2.0f * period);
    EXPECT_NEAR(a[0].p[0].y, b[0].p[0].y, 0.05f);
    EXPECT_NEAR(a[0].color.a, b[0].color.a, 1e-3f);
    for (float t : {0.0f, 5.0f, 14399.0f}) {
        const RingShapes all = Layout(17, Frame(0, t));
        const std::size_t dots = Select(all, RingShapeKind::Disc, -1.0f).size();
        // At level 0 the only discs are those of the three arcs. An arc holds about 42 dots at
        // 1.65 rad and 54 at 2.15 rad, so 40 and 64 leave some slack for rounding.
        EXPECT_GE(dots, 3u * 40u) << t;  // 1.65 to 2.15 rad in steps of 0.04
        EXPECT_LE(dots, 3u * 64u) << t;
    }
}

TEST_F(RadialLayout, OtherIdsAppendNothing) {
    // The ids include neighbours of 6, 7 and 17, and level 100 makes sure that an empty list is
    // not just the effect of silence.
    for (int style : {0, 5, 8, 18, 49}) EXPECT_TRUE(Layout(style, Frame(100)).empty()) << style;
}

}  // namespace
