// Particle and field styles rendered into a DIB with fixed band levels and
// time, palette red (0) to blue (1): pixels at dot places, on a portal ring
// and inside petals prove places, colours and the filled petal figures.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "audio/spectrum_analyser.h"
#include "core/app_identity.h"
#include "core/app_settings.h"
#include "render/spectrum_renderer.h"
#include "render/styles/particle_layout.h"
#include "support/render_fixture.h"

namespace {

using Pixel = CanvasPixel;

class RenderParticle : public render_test::RingStyleRender {};

TEST_F(RenderParticle, Style8DotsSitAtTheirPlacesInTheirBandColours) {
    Render(8, 255, 0.0f);
    std::array<std::uint8_t, kBandCount> bands{};
    const SpectrumFrameData f = MakeFrameData(kW, kH, 0.0f, bands, 0.0f, 8, 34, 7);
    // Dot 0 reads band 7 (palette 7/95: red); its core covers its place.
    const PointF p0 = DotPlace(f, 0);
    const Pixel a = canvas.Around(p0.x, p0.y, 0);
    EXPECT_GT(a.r, 200);
    EXPECT_LT(a.b, 60);
    // Every dot's place is lit.
    for (int k = 0; k < 48; ++k) {
        const PointF p = DotPlace(f, k);
        const Pixel px = canvas.Around(p.x, p.y, 0);
        EXPECT_GT(std::max(px.r, px.b), 120) << k;
    }
    // Vertical mode reverses the palette: dot 0 turns blue.
    GetSettings().spectrumColorMode = 1;
    Render(8, 255, 0.0f);
    const Pixel b = canvas.Around(p0.x, p0.y, 0);
    EXPECT_GT(b.b, b.r + 100);
}

TEST_F(RenderParticle, Style11PortalRingInThePaletteMiddle) {
    Render(11, 0, 0.0f);
    // Outer portal ring (radius 0.56 R 1.4) at the bottom, half way between
    // two satellites: palette 0.5 in the horizontal mode.
    const float r2 = kR * 0.56f * 1.4f;
    const Pixel p = canvas.Around(kCx, kCy + r2, 1);
    EXPECT_GT(p.r, 30);
    EXPECT_NEAR(p.r, p.b, 25);
    // Satellite at angle 0 of that ring (t = 0): ColorAtPoint at full 0.9.
    const Pixel s = canvas.Around(kCx + r2, kCy, 0);
    EXPECT_GT(s.r + s.b, 150);
    // The corners hold no stars: stars keep within 5 % .. 95 % of the window.
    EXPECT_EQ(canvas.MaxChannel(0, 0, 20, 10), 0);
}

TEST_F(RenderParticle, Style12PetalsFilledAlongTheRing) {
    Render(12, 0, 0.0f);
    const float rk = kR * 0.28f * 1.5f;
    // Ring 0 at t = 0: petal 2 at the bottom (palette 2/7), petal 6 at the top (6/7);
    // 14 px along the tangent from the base lies inside the inner petal.
    const Pixel bottom = canvas.Around(kCx - 14.0f, kCy + rk, 0);
    const Pixel top = canvas.Around(kCx + 14.0f, kCy - rk, 0);
    EXPECT_GT(bottom.r, 60);
    EXPECT_GT(bottom.r, bottom.b + 20);
    EXPECT_GT(top.b, 60);
    EXPECT_GT(top.b, top.r + 20);
    // Core disc (palette 0.92 at alpha 0.85): blue at the centre.
    const Pixel centre = canvas.At(static_cast<int>(kCx), static_cast<int>(kCy) + 2);
    EXPECT_GT(centre.b, 150);
}

}  // namespace
