// Style 22 (three ribbons with knotted edges) rendered into a DIB with fixed
// band levels and a fixed time.
#include "tests/windows/area_render_fixture.h"

#include <cmath>

#include "render/styles/ribbon_layout.h"

namespace {

using namespace area_test;

using RibbonRender = AreaRender;

SpectrumFrameData FrameOf(std::uint8_t level, float t) {
    std::array<std::uint8_t, kBandCount> bands;
    bands.fill(level);
    return MakeFrameData(kW, kH, t, bands, 0.0f, 22, 34, 7);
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
