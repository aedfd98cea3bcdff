/*
 * Checks the places, sizes, colours and drawing order that LayoutParticleStyle gives for the dots
 * of style 8, the particles and circles of style 11, and the petals of style 12. Shapes are read
 * from a flat list at fixed offsets: four discs per dot in style 8, and 40 star discs at the front
 * of styles 11 and 12. The tests work out expected values from the frame's time, size and ring
 * geometry, and switch the colour mode in the settings before a new layout.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/app_identity.h"
#include "render/styles/particle_layout.h"
#include "support/palette_layout_fixture.h"

namespace {

// Palette black (0) to white (1): a shape's red channel is its palette position.
class ParticleLayout : public layout_test::GreyPaletteTest<0> {
protected:
    // Block width 34 and gap 7 are fixed here and not read from the settings, so all frames of
    // this fixture share them.
    static SpectrumFrameData Frame(std::uint8_t level, float t = 0.0f, int w = 760, int h = 360) {
        std::array<std::uint8_t, kBandCount> bands;
        bands.fill(level);
        return MakeFrameData(w, h, t, bands, 0.0f, 8, 34, 7);
    }
    static RingShapes Layout(int style, const SpectrumFrameData& f) {
        RingShapes out;
        LayoutParticleStyle(style, f, out);
        return out;
    }
    static float Dist(PointF a, PointF b) { return std::hypot(a.x - b.x, a.y - b.y); }
};

TEST_F(ParticleLayout, Style8DotsStayInPlaceAndShowInSilence) {
    const SpectrumFrameData a = Frame(0, 0.0f);
    // Differs from the first frame in both level and time, so a dot that depended on either would
    // move.
    const SpectrumFrameData b = Frame(255, 9.75f);
    const RingShapes quiet = Layout(8, a);
    const RingShapes loud = Layout(8, b);
    ASSERT_EQ(quiet.size(), 48u * 4u);
    ASSERT_EQ(loud.size(), 48u * 4u);
    for (int k = 0; k < 48; ++k) {
        // The first three discs of a dot are its glows and the fourth is the core, drawn last on
        // top of them.
        const RingShape& core = quiet[4 * k + 3];
        const PointF place = DotPlace(a, k);
        EXPECT_GE(place.x, 0.08f * 760.0f - 1e-3f);
        EXPECT_LE(place.x, 0.92f * 760.0f + 1e-3f);
        EXPECT_GE(place.y, 0.1f * 360.0f - 1e-3f);
        EXPECT_LE(place.y, 0.88f * 360.0f + 1e-3f);
        for (int j = 0; j < 4; ++j) {
            EXPECT_FLOAT_EQ(quiet[4 * k + j].p[0].x, place.x);
            EXPECT_FLOAT_EQ(loud[4 * k + j].p[0].y, place.y);  // time and level never move a dot
        }
        // Silence: core at alpha 0.36, radius s0 0.35 m with m in 0.72..1.
        EXPECT_NEAR(core.color.a, 0.36f, 0.004f);
        // The base size is spread over 1.5 to 13 by the fractional part of a multiple of k, so it
        // is fixed for each dot. Dot 0 gets 1.5; dot 1 has the fraction 0.525 and gets about 7.54.
        const float s0 = 1.5f + 11.5f * std::fmod(0.173f * 37.719f * static_cast<float>(k), 1.0f);
        EXPECT_GE(core.radius, s0 * 0.35f * 0.72f - 1e-4f) << k;
        EXPECT_LE(core.radius, s0 * 0.35f + 1e-4f) << k;
        // Glows widest first, each larger than the core.
        EXPECT_GT(quiet[4 * k].radius, quiet[4 * k + 1].radius);
        EXPECT_GT(quiet[4 * k + 2].radius, core.radius);
    }
    // Resizing stretches the places.
    const PointF small = DotPlace(Frame(0, 0.0f, 380, 180), 5);
    // The small window is exactly half of 760 x 360, so doubling its coordinates must give the
    // same place.
    EXPECT_NEAR(small.x * 2.0f, DotPlace(a, 5).x, 1e-3f);
    EXPECT_NEAR(small.y * 2.0f, DotPlace(a, 5).y, 1e-3f);
}

TEST_F(ParticleLayout, Style8ColourFollowsTheVerticalModeReversal) {
    // Dot 0 reads band 7: palette 7/95, or 1 - 7/95 in the vertical mode.
    const struct {
        int mode;
        float position;
    } cases[] = {{0, 7.0f / 95.0f}, {2, 7.0f / 95.0f}, {1, 1.0f - 7.0f / 95.0f}};
    for (const auto& c : cases) {
        GetSettings().spectrumColorMode = c.mode;
        const RingShapes s = Layout(8, Frame(0));
        EXPECT_NEAR(s[3].color.r, c.position, 0.004f) << c.mode;
    }
}

TEST_F(ParticleLayout, StarsShareTheirPlacesBetweenStyles11And12) {
    const SpectrumFrameData f = Frame(0, 1.5f);
    const RingShapes s11 = Layout(11, f);
    const RingShapes s12 = Layout(12, f);
    // Both styles draw their 20 stars first, two discs each, so entry 2k is the same star in both
    // lists.
    for (int k = 0; k < 20; ++k) {
        EXPECT_FLOAT_EQ(s11[2 * k].p[0].x, s12[2 * k].p[0].x) << k;
        EXPECT_FLOAT_EQ(s11[2 * k].p[0].y, s12[2 * k].p[0].y) << k;
        EXPECT_FLOAT_EQ(s11[2 * k].p[0].x, StarPlace(f, k).x);
        EXPECT_NEAR(s11[2 * k].radius / s12[2 * k].radius, 1.4f / 1.5f, 1e-5f);
        // Star colours step by 1/24 of the palette, so the last of the 20 stars stays at 19/24,
        // short of the end.
        EXPECT_NEAR(s12[2 * k + 1].color.r, k / 24.0f, 0.004f);
    }
}

TEST_F(ParticleLayout, Style11SingleParticleAndSharedPortalColour) {
    SpectrumFrameData f = Frame(0, 0.9f);
    // One bar gives one particle, which keeps its offset in the list easy to work out.
    f.barCount = 1;
    const RingShapes s = Layout(11, f);
    // 40 star discs, then 3 trail discs, halo and body of the one particle.
    const RingShape& body = s[40 + 4];
    const float t = f.time;
    // The particle swings around a slowly growing angle, while its distance from the centre moves
    // between 0.05 and 0.25 of the ring radius.
    const float theta = 0.15f * std::sin(2.0f * t) + 0.08f * t;
    const float rho = f.ringRadius * (0.15f + 0.1f * std::sin(3.0f * t));
    EXPECT_NEAR(body.p[0].x, f.ringCenter.x + rho * std::cos(theta), 1e-3f);
    EXPECT_NEAR(body.p[0].y, f.ringCenter.y + rho * std::sin(theta), 1e-3f);
    // The shape right after the body is already a circle, so nothing was drawn for a spark.
    EXPECT_EQ(s[40 + 5].kind, RingShapeKind::Circle);  // no spark in silence

    for (int mode : {0, 2, 1}) {
        GetSettings().spectrumColorMode = mode;
        int circles = 0;
        for (const RingShape& c : Layout(11, Frame(200, 2.0f))) {
            if (c.kind != RingShapeKind::Circle) continue;
            ++circles;
            if (mode != 1) {
                EXPECT_NEAR(c.color.r, 0.5f, 0.004f) << mode;
            } else {
                // Gets the peak back from the drawn radius: the wider circles are 3 px larger, so
                // that is taken off before dividing. In the vertical mode a higher peak then means
                // a lower palette position.
                const float pk = std::fmin(1.0f, (c.radius - (c.width > 1.5f ? 3.0f : 0.0f)) / (f.ringRadius * 1.54f));
                EXPECT_NEAR(c.color.r, 1.0f - pk, 0.01f);
            }
        }
        // Makes sure the colour checks ran, and that the mode does not change the number of
        // circles.
        EXPECT_EQ(circles, 6);
    }
}

TEST_F(ParticleLayout, Style12OneSparkPerRingAndPetalShape) {
    for (float t : {0.0f, 0.34f, 1.0f, 7.77f, 100.01f}) {
        for (int m : {8, 10, 12}) {
            const int p = SparkingPetal(t, m);
            ASSERT_GE(p, 0);
            ASSERT_LT(p, m);
            // The petal index counts backwards, so step and index add up to a multiple of m. At t
            // = 1 with 8 petals the step is 3 and the petal is 5.
            EXPECT_EQ((static_cast<long long>(std::trunc(3.0f * t)) + p) % m, 0) << t << " " << m;
        }
        const SpectrumFrameData f = Frame(100, t);
        const RingShapes s = Layout(12, f);
        int quads = 0, sparks = 0;
        for (const RingShape& x : s) {
            if (x.kind == RingShapeKind::Quad) ++quads;
            // Sparks are recognised by their alpha of 0.95 alone.
            if (x.kind == RingShapeKind::Disc && std::fabs(x.color.a - 0.95f) < 0.004f) ++sparks;
        }
        // Three rings of 8, 10 and 12 petals, each petal with an outer and an inner quad.
        EXPECT_EQ(quads, 2 * (8 + 10 + 12));
        EXPECT_EQ(sparks, 3) << t;
    }
    // The spark steps back one petal every third of a second.
    EXPECT_EQ(SparkingPetal(0.0f, 8), 0);
    EXPECT_EQ(SparkingPetal(0.34f, 8), 7);
    EXPECT_EQ(SparkingPetal(0.67f, 8), 6);

    // Outer petal of ring 0, petal 0: its radial corners lie on the ray, its
    // side corners 1.3 V from the base across it, whatever the pulse.
    const SpectrumFrameData f = Frame(0, 0.0f);
    const RingShapes s = Layout(12, f);
    const RingShape& outer = s[50];
    const RingShape& inner = s[51];
    ASSERT_EQ(outer.kind, RingShapeKind::Quad);
    const float V = 16.0f * 1.5f;
    const float rk = f.ringRadius * 0.28f * 1.5f;
    // Petal 0 lies on the ray to the right of the centre, so its base has the same y as the ring
    // centre.
    const PointF B{f.ringCenter.x + rk, f.ringCenter.y};
    // V is 24 here, so the outer side corners are 31.2 px from the base and the inner ones 24 px.
    EXPECT_NEAR(Dist(outer.p[1], B), 1.3f * V, 1e-3f);
    EXPECT_NEAR(Dist(outer.p[3], B), 1.3f * V, 1e-3f);
    EXPECT_NEAR(Dist(inner.p[1], B), V, 1e-3f);
    EXPECT_NEAR(outer.p[0].y, f.ringCenter.y, 1e-3f);
    EXPECT_NEAR(outer.p[2].y, f.ringCenter.y, 1e-3f);
    EXPECT_GT(outer.p[0].x, B.x);
    EXPECT_LT(outer.p[2].x, B.x);
    // Highlight disc up and to the left of the centre, last before the sparkles.
    const RingShape& highlight = s[s.size() - 17];
    EXPECT_LT(highlight.p[0].x, f.ringCenter.x);
    EXPECT_LT(highlight.p[0].y, f.ringCenter.y);
}

TEST_F(ParticleLayout, OtherIdsAppendNothing) {
    // The frame is not silent, so an empty list comes from the id and not from a lack of level.
    for (int style : {6, 9, 13, 49}) EXPECT_TRUE(Layout(style, Frame(100)).empty()) << style;
}

}  // namespace
