// The nebula style 19: the particles of its four arms and the core at the
// window centre.
#include "render/styles/nebula_layout.h"

#include <gtest/gtest.h>

#include "support/ring_layout_fixture.h"

namespace {

using NebulaLayout = layout_test::RingLayoutTest<19, LayoutNebulaStyle>;

TEST_F(NebulaLayout, Style19ArmsAndCore) {
    const SpectrumFrameData f = Frame(0, 0.0f, 760, 360);
    const NebulaParticle first = NebulaParticleAt(f, 0);
    EXPECT_EQ(first.arm, 0);
    EXPECT_FLOAT_EQ(first.f, 0.0f);
    EXPECT_NEAR(first.radius, 0.045f * 360.0f, 1e-3f);
    EXPECT_EQ(first.bar, 0u);
    const struct {
        int k, arm;
        float f;
    } cases[] = {{62, 0, 0.992f}, {63, 1, 0.008f}, {125, 2, 0.0f}, {187, 2, 0.992f}, {249, 3, 0.984f}};
    for (const auto& c : cases) {
        const NebulaParticle q = NebulaParticleAt(f, c.k);
        EXPECT_EQ(q.arm, c.arm) << c.k;
        EXPECT_NEAR(q.f, c.f, 1e-4f) << c.k;
        EXPECT_LT(q.bar, f.barCount);
    }
    EXPECT_EQ(NebulaParticleAt(f, 249).bar, static_cast<unsigned>(0.984f * f.barCount));
    for (int k = 0; k < 250; ++k) EXPECT_LE(NebulaParticleAt(f, k).arm, 3);

    const RingShapes s = Layout(19, f);
    ASSERT_EQ(s.size(), 250u * 3u + 2u);
    // The core sits at the window centre, not at the ring centre.
    EXPECT_FLOAT_EQ(s.back().p[0].x, 380.0f);
    EXPECT_FLOAT_EQ(s.back().p[0].y, 180.0f);
    EXPECT_FLOAT_EQ(s[s.size() - 2].radius, 18.0f);
    EXPECT_FLOAT_EQ(s.back().radius, 8.0f);
}

// The core's size follows the energy of the first, last and middle bars; no
// other bar adds to it.
TEST_F(NebulaLayout, Style19CoreFollowsTheFirstLastAndMiddleBars) {
    const unsigned n = Frame(0).barCount;
    ASSERT_EQ(n, 18u);
    for (unsigned loud : {0u, n / 2, n - 1, 1u, n / 2 + 1}) {
        const SpectrumFrameData f = LoudBarFrame(loud, 200);
        const bool counted = loud == 0 || loud == n / 2 || loud == n - 1;
        const float e = counted ? Level01(f, loud) / 3.0f : 0.0f;
        ASSERT_GT(Level01(f, loud), 0.5f);
        const RingShapes s = Layout(19, f);
        ASSERT_EQ(s.size(), 250u * 3u + 2u);
        EXPECT_NEAR(s[s.size() - 2].radius, 18.0f + 20.0f * e, 1e-4f) << loud;
        EXPECT_NEAR(s.back().radius, 8.0f + 10.0f * e, 1e-4f) << loud;
    }
}

TEST_F(NebulaLayout, OtherIdsAppendNothing) {
    for (int style : {6, 12, 13, 14, 18, 49}) EXPECT_TRUE(Layout(style, Frame(100)).empty()) << style;
}

}  // namespace
