// The ripple style 13 rendered into a DIB with fixed band levels and time,
// palette red (0) to blue (1): ripples only where bars are loud, in palette
// order around the ring.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "core/app_settings.h"
#include "render/spectrum_renderer.h"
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

}  // namespace
