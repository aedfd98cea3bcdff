// Ripple, network and nebula styles rendered into a DIB with fixed band levels
// and time, palette red (0) to blue (1): ripples only where bars are loud,
// node and particle places from the pure layout, colours by palette and place.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "audio/spectrum_analyser.h"
#include "core/app_identity.h"
#include "core/app_settings.h"
#include "render/spectrum_renderer.h"
#include "render/styles/ripple_layout.h"
#include "support/render_fixture.h"

namespace {

using Pixel = CanvasPixel;

class RenderRipple : public render_test::RingStyleRender {};



TEST_F(RenderRipple, Style13RipplesOnlyWhenLoudInPaletteOrder) {
    // A strip above the centre beyond the spray (whose reach is under 70 px).
    auto strip = [&](int x0, int y0, int x1, int y1) { return canvas.MaxChannel(x0, y0, x1, y1); };
    Render(13, 0, 0.5f);
    EXPECT_EQ(strip(378, 20, 383, 95), 0);
    // Silent core: palette 0.56 at alpha 0.14 over 0.18 at 0.08 around the centre.
    const Pixel core = canvas.At(static_cast<int>(kCx) + 20, static_cast<int>(kCy) + 20);
    EXPECT_GT(core.r + core.b, 10);

    Render(13, 255, 0.5f);
    EXPECT_GT(strip(378, 20, 383, 95), 80);
    // Straight up lies segment 0 (red), to the left segment 48 (palette 0.5).
    Pixel up{0, 0, 0, 0}, left{0, 0, 0, 0};
    for (int y = 20; y < 95; ++y) {
        const Pixel p = canvas.At(381, y);
        up.r = std::max(up.r, p.r);
        up.b = std::max(up.b, p.b);
    }
    for (int x = 240; x < 300; ++x) {
        const Pixel p = canvas.At(x, static_cast<int>(kCy) - 1);
        left.r = std::max(left.r, p.r);
        left.b = std::max(left.b, p.b);
    }
    EXPECT_GT(up.r, up.b + 60);
    EXPECT_GT(left.r, 40);
    EXPECT_GT(left.b, 40);
}

TEST_F(RenderRipple, Style14LastNodeOnTopInPaletteEnd) {
    Render(14, 255, 0.8f);
    std::array<std::uint8_t, kBandCount> bands;
    bands.fill(255);
    const SpectrumFrameData f = MakeFrameData(kW, kH, 0.8f, bands, 0.0f, 14, 34, 7);
    const PointF last = NodePlace(f, 34);
    const Pixel p = canvas.Around(last.x, last.y, 0);
    EXPECT_GT(p.b, 180);
    EXPECT_GT(p.b, p.r + 100);
    // Node 1 lies far from every later node: red-ish core.
    const PointF n1 = NodePlace(f, 1);
    bool clear = true;
    for (int k = 2; k < 35; ++k) {
        const PointF q = NodePlace(f, k);
        if (std::hypot(q.x - n1.x, q.y - n1.y) < 40.0f) clear = false;
    }
    if (clear) {
        const Pixel r = canvas.Around(n1.x, n1.y, 0);
        EXPECT_GT(r.r, r.b + 60);
    }
    EXPECT_EQ(canvas.MaxChannel(0, 0, 60, 30), 0);
}

TEST_F(RenderRipple, Style19ColoursByPlaceAndCoreAtWindowCentre) {
    GetSettings().spectrumColorMode = 1;  // palette down the window: red at the top
    Render(19, 200, 0.0f);
    std::array<std::uint8_t, kBandCount> bands;
    bands.fill(200);
    const SpectrumFrameData f = MakeFrameData(kW, kH, 0.0f, bands, 0.0f, 19, 34, 7);
    RingShapes shapes;
    LayoutRippleStyle(19, f, shapes);
    ASSERT_EQ(shapes.size(), 752u);
    // Topmost and lowest of the outermost particles (cores, drawn late).
    PointF top{0.0f, 1e9f}, bottom{0.0f, -1e9f};
    for (int k = 0; k < 250; ++k) {
        if (NebulaParticleAt(f, k).f < 0.8f) continue;
        const PointF p = shapes[3 * k + 2].p[0];
        if (p.y < top.y) top = p;
        if (p.y > bottom.y) bottom = p;
    }
    ASSERT_LT(top.y, 80.0f);
    ASSERT_GT(bottom.y, 280.0f);
    const Pixel t = canvas.Around(top.x, top.y, 0);
    const Pixel b = canvas.Around(bottom.x, bottom.y, 0);
    EXPECT_GT(t.r, t.b + 60);
    EXPECT_GT(b.b, b.r + 60);
    const Pixel core = canvas.At(380, 180);
    EXPECT_GT(core.r, 30);
    EXPECT_NEAR(core.r, core.b, 40);
}

}  // namespace
