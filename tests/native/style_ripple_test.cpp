// The ripple style 13: silence, the spray whose hash may cross the centre, and
// the ripples that run out and repeat.
#include "render/styles/ripple_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/ring_layout_fixture.h"

namespace {

using RippleLayout = layout_test::RingLayoutTest<13, LayoutRippleStyle>;

TEST_F(RippleLayout, Style13SilenceHasCoreAndSprayOnly) {
    const SpectrumFrameData f = Frame(0, 1.25f);
    const RingShapes s = Layout(13, f);
    EXPECT_EQ(Count(s, RingShapeKind::Line), 0u);
    ASSERT_EQ(s.size(), 2u + 34u * 2u + 12u);  // every third particle has a spark
    const float c = 0.156f * f.ringRadius;
    EXPECT_NEAR(s[0].radius, 3.0f * c, 1e-3f);
    EXPECT_NEAR(s[1].radius, 1.9f * c, 1e-3f);
    EXPECT_FLOAT_EQ(s[0].p[0].x, f.ringCenter.x);
}

TEST_F(RippleLayout, Style13NegativeHashesCrossTheCentre) {
    int negative = 0;
    for (int k = 0; k < 34; ++k) {
        const float m = SprayFactor(k);
        EXPECT_GE(m, -0.56f - 1e-5f);
        EXPECT_LE(m, 1.0f + 1e-5f);
        if (m < 0.22f) ++negative;
        for (float e : {0.0f, 1.0f}) EXPECT_GT(1.6f + 2.8f * m + 2.4f * e, 0.0f) << k;  // size stays positive
    }
    EXPECT_GT(negative, 0);
    // A particle whose distance factor is negative lies opposite its angle.
    const SpectrumFrameData f = Frame(0, 0.0f);
    const RingShapes s = Layout(13, f);
    std::size_t index = 2;
    bool seen = false;
    for (int k = 0; k < 34; ++k) {
        const float m = SprayFactor(k);
        const float u = static_cast<float>(k) / 34.0f;
        const float theta = kRingTwoPi * u;  // t = 0
        const PointF p = s[index].p[0];
        const float along = (p.x - f.ringCenter.x) * std::cos(theta) + (p.y - f.ringCenter.y) * std::sin(theta);
        if (0.25f + 1.15f * m < 0.0f) {
            EXPECT_LT(along, 0.0f) << k;
            seen = true;
        } else {
            EXPECT_GE(along, 0.0f) << k;
        }
        index += (k % 3 == 0) ? 3 : 2;
    }
    EXPECT_TRUE(seen);
}

TEST_F(RippleLayout, Style13RipplesRunOutAndRepeat) {
    // 3.75 s brings every ripple back: 80 * 3.75 = 300.
    for (float t : {0.0f, 0.6f, 11.1f})
        for (int k = 0; k < 4; ++k)
            for (unsigned i : {0u, 10u, 94u}) {
                const float a = RippleDistance(t, k, i);
                const float b = RippleDistance(t + 3.75f, k, i);
                EXPECT_NEAR(std::remainder(a - b, 300.0f), 0.0f, 0.01f) << t << " " << k << " " << i;
                EXPECT_GE(a, 0.0f);
                EXPECT_LT(a, 300.0f);
            }
    // Full level: every ripple strong enough is 96 wide and 96 narrow segments.
    const SpectrumFrameData f = Frame(255, 0.5f);
    const RingShapes s = Layout(13, f);
    const std::size_t lines = Count(s, RingShapeKind::Line);
    EXPECT_EQ(lines % 192, 0u);
    unsigned expected = 0;
    for (unsigned i = 0; i < f.barCount; i += 2)
        for (int k = 0; k < 4; ++k)
            if ((1.0f - RippleDistance(0.5f, k, i) / 300.0f) * Level01(f, i) * 0.7f >= 0.02f) ++expected;
    EXPECT_EQ(lines, expected * 192u);
    // First ripple: bar 0, k = 0, d = 40 at t = 0.5; wide segment 4 px outside the narrow one.
    const float r = 0.15f * f.ringRadius + 1.3f * 40.0f;
    EXPECT_NEAR(f.ringCenter.y - s[0].p[0].y, r + 4.0f, 1e-2f);
    EXPECT_NEAR(f.ringCenter.y - s[1].p[0].y, r, 1e-2f);
    EXPECT_FLOAT_EQ(s[0].width, 3.0f);
    EXPECT_FLOAT_EQ(s[1].width, 1.5f);
}

// The core's size follows the energy of the first, last and middle bars; no
// other bar adds to it.
TEST_F(RippleLayout, Style13CoreFollowsTheFirstLastAndMiddleBars) {
    const unsigned n = Frame(0).barCount;
    ASSERT_EQ(n, 18u);
    for (unsigned loud : {0u, n / 2, n - 1, 1u, n / 2 + 1}) {
        const SpectrumFrameData f = LoudBarFrame(loud, 200, 1.25f);
        const bool counted = loud == 0 || loud == n / 2 || loud == n - 1;
        const float e = counted ? Level01(f, loud) / 3.0f : 0.0f;
        ASSERT_GT(Level01(f, loud), 0.5f);
        const RingShapes s = Layout(13, f);
        const auto core =
            std::find_if(s.begin(), s.end(), [](const RingShape& x) { return x.kind == RingShapeKind::Disc; });
        ASSERT_NE(core, s.end());
        EXPECT_NEAR(core->radius, 3.0f * f.ringRadius * (0.12f + 0.15f * e) * 1.3f, 1e-4f) << loud;
    }
}

TEST_F(RippleLayout, OtherIdsAppendNothing) {
    for (int style : {6, 12, 14, 18, 19, 49}) EXPECT_TRUE(Layout(style, Frame(100)).empty()) << style;
}

}  // namespace
