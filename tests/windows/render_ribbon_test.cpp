// Styles 21 (jagged area with teeth) and 22 (three ribbons with knotted
// edges) rendered into a DIB with fixed band levels and a fixed time.
#include "tests/windows/area_render_fixture.h"

#include <cmath>

#include "render/styles/ribbon_layout.h"

namespace {

using namespace area_test;

using JaggedRender = AreaRender;
using RibbonRender = AreaRender;

SpectrumFrameData FrameOf(std::uint8_t level, float t) {
    std::array<std::uint8_t, kBandCount> bands;
    bands.fill(level);
    return MakeFrameData(kW, kH, t, bands, 0.0f, 22, 34, 7);
}

TEST_F(JaggedRender, SilenceFillsBelowTheOutlineWithShortTeeth) {
    Render(21, 0, 1.5f);  // outline between 316.8 and 329.0, teeth 2 px long
    EXPECT_EQ(canvas.MaxChannel(100, 0, 660, 312), 0) << "nothing above the teeth";
    const Pixel left = canvas.At(20, 350);
    const Pixel right = canvas.At(740, 350);
    EXPECT_GT(left.r, 150);
    EXPECT_LT(left.b, 40);
    EXPECT_GT(right.b, 150);
    EXPECT_LT(right.r, 40);
    EXPECT_EQ(left.a, 255);
}

TEST_F(JaggedRender, FullLevelsReachTheTopThird) {
    SetBands(255);  // points between 28.8 and 121.5, teeth 22 to 32 px above them
    Render(21, 0, 0.0f);
    const Pixel inside = canvas.At(380, 200);
    EXPECT_NEAR(inside.r, 128, 16);
    EXPECT_NEAR(inside.b, 128, 16);
    EXPECT_EQ(canvas.MaxChannel(0, 130, kW, 135) > 100, true);
    // Every column is covered from 122 down; teeth rise above the points.
    for (int x : {5, 190, 380, 570, 755}) EXPECT_GT(canvas.MaxChannel(x, 122, x + 1, 360), 100) << x;
    EXPECT_GT(canvas.MaxChannel(0, 0, kW, 28), 50) << "tooth tips above the highest points";
}

TEST_F(JaggedRender, OtherModesStripeTheAreaAndColourTeethByHeight) {
    for (int mode : {1, 2}) {
        Render(21, mode, 1.5f);
        // Teeth are drawn whatever the fill does.
        EXPECT_GT(canvas.MaxChannel(300, 312, 460, 330), 60) << mode;
        const Pixel low = canvas.At(380, 352);
        if (!GeometryCombineWorks()) {
            EXPECT_EQ(low.r + low.g + low.b, 0) << "every stripe skipped";
            continue;
        }
        EXPECT_GT(low.r, 180) << mode;  // stripe 93: palette position 0.026, alpha 232/255
        EXPECT_LT(low.b, 30) << mode;
    }
}

TEST_F(RibbonRender, SilentRibbonsLieOnTheirBaselines) {
    Render(22, 1, 2.0f);
    // Ribbon k: base 295.2, 244.8, 194.4; silent edges 0.10 to 0.18 amp above.
    EXPECT_EQ(canvas.MaxChannel(100, 0, 660, 176), 0) << "above the top ribbon and its knots";
    EXPECT_EQ(canvas.MaxChannel(100, 300, 660, 360), 0) << "below the lowest baseline";
    EXPECT_EQ(canvas.MaxChannel(100, 252, 660, 273), 0) << "between ribbon 1 and the knots of ribbon 0";
    EXPECT_GT(canvas.MaxChannel(370, 281, 390, 289), 100) << "ribbon 0 edge";
    EXPECT_GT(canvas.MaxChannel(370, 232, 390, 240), 100) << "ribbon 1 edge";
    EXPECT_GT(canvas.MaxChannel(370, 184, 390, 191), 100) << "ribbon 2 edge";
    EXPECT_GT(canvas.MaxChannel(380, 290, 381, 294), 0) << "ribbon 0 area under its edge";
}

TEST_F(RibbonRender, KnotsSitOnEveryEighteenthSample) {
    SetBands(200);
    const float t = 0.75f;
    Render(22, 0, t);
    const SpectrumFrameData f = FrameOf(200, t);
    const unsigned m = RibbonSampleCount(kW);
    const RibbonParams top = RibbonParamsFor(f, 2);  // drawn last: nothing covers its knots
    for (unsigned i : {18u, 270u, 522u}) {
        const PointF q = RibbonPoint(f, i, m, top.base, top.amp, top.phase);
        const int x = static_cast<int>(std::lround(q.x));
        const int y = static_cast<int>(std::lround(q.y - 2.0f));
        // Halo (radius 2.8) above the edge line: lit. The same place above a
        // sample without a knot stays dark when nothing else lies there.
        EXPECT_GT(canvas.MaxChannel(x - 1, y - 2, x + 2, y), 40) << i;
    }
    const PointF plain = RibbonPoint(f, 9, m, top.base, top.amp, top.phase);
    const PointF next = RibbonPoint(f, 10, m, top.base, top.amp, top.phase);
    const float edgeTop = std::min(plain.y, next.y);
    const int x = static_cast<int>(std::lround(0.5f * (plain.x + next.x)));
    EXPECT_EQ(canvas.MaxChannel(x, static_cast<int>(edgeTop) - 12, x + 1, static_cast<int>(edgeTop) - 4), 0);
    // Horizontal mode: palette from red on the left to blue on the right.
    const Pixel left = canvas.At(30, static_cast<int>(top.base) - 3);
    const Pixel right = canvas.At(730, static_cast<int>(top.base) - 3);
    EXPECT_GT(left.r, left.b);
    EXPECT_GT(right.b, right.r);
}

}  // namespace
