// The network style 14 rendered into a DIB with fixed band levels and time,
// palette red (0) to blue (1): node places from the pure layout, colours by
// palette.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "core/app_settings.h"
#include "render/spectrum_renderer.h"
#include "render/styles/network_layout.h"
#include "support/render_fixture.h"

namespace {

using Pixel = CanvasPixel;

class RenderNetwork : public render_test::RingStyleRender {};

TEST_F(RenderNetwork, Style14LastNodeOnTopInPaletteEnd) {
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

}  // namespace
