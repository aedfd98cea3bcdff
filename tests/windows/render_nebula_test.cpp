// The nebula style 19 rendered into a DIB with fixed band levels and time,
// palette red (0) to blue (1): particle places from the pure layout, colours
// by place.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>

#include "core/app_settings.h"
#include "render/spectrum_renderer.h"
#include "render/styles/nebula_layout.h"
#include "support/render_fixture.h"

namespace {

using Pixel = CanvasPixel;

class RenderNebula : public render_test::RingStyleRender {};

TEST_F(RenderNebula, Style19ColoursByPlaceAndCoreAtWindowCentre) {
    GetSettings().spectrumColorMode = 1;  // palette down the window: red at the top
    Render(19, 200, 0.0f);
    std::array<std::uint8_t, kBandCount> bands;
    bands.fill(200);
    const SpectrumFrameData f = MakeFrameData(kW, kH, 0.0f, bands, 0.0f, 19, 34, 7);
    RingShapes shapes;
    LayoutNebulaStyle(19, f, shapes);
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
