// Radial styles rendered into a DIB with fixed band levels and time: the
// palette runs clockwise from the top (red at 0, blue at 1), pixel checks on
// spots that no arc or moving part reaches.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "audio/spectrum_analyser.h"
#include "core/app_identity.h"
#include "core/app_settings.h"
#include "render/spectrum_renderer.h"
#include "support/render_fixture.h"

namespace {

using Pixel = CanvasPixel;

class RenderRadial : public render_test::RingStyleRender {};

constexpr float kUp = -1.5707964f;
constexpr float kRight = 0.0f;
constexpr float kLeft = 3.1415927f;
constexpr float kDown = 1.5707964f;

TEST_F(RenderRadial, Style6RingsRunClockwiseFromRedAndCentreIsRed) {
    Render(6, 0, 0.0f);
    // Outer ring at the right (palette 0.25) and left (0.75); the rays start there too.
    const Pixel right = canvas.Around(X(kRight, kR), Y(kRight, kR));
    const Pixel left = canvas.Around(X(kLeft, kR), Y(kLeft, kR));
    EXPECT_GT(right.r, 120);
    EXPECT_GT(right.r, right.b + 40);
    EXPECT_GT(left.b, 120);
    EXPECT_GT(left.b, left.r + 40);
    // Inner ring 0.46 R just right of the top (segment 0; segment 95 ends at the top): red.
    const Pixel top = canvas.Around(X(kUp + 0.045f, 0.46f * kR), Y(kUp + 0.045f, 0.46f * kR), 0);
    EXPECT_GT(top.r, 150);
    EXPECT_LT(top.b, 80);
    // Gradient centre disc (radius 6): red in its middle.
    const Pixel centre = canvas.At(380, 173);
    EXPECT_GT(centre.r, 150);
    EXPECT_LT(centre.b, 100);
    // Silent rays reach at most 0.24 R * 1.28 beyond the ring plus trails: the corners stay black.
    EXPECT_EQ(canvas.MaxChannel(0, 0, 120, 60), 0);
    EXPECT_EQ(canvas.MaxChannel(kW - 120, kH - 60, kW, kH), 0);
}

TEST_F(RenderRadial, Style7BarsAtFullLevelCentreAndRing) {
    Render(7, 255, 0.0f);
    const float mid = 0.46f * kR + 0.5f * kR * 1.12f;  // half way up every bar
    const Pixel up = canvas.Around(X(kUp, mid), Y(kUp, mid), 0);
    EXPECT_GT(up.r, 200);
    EXPECT_LT(up.b, 40);
    const Pixel right = canvas.Around(X(kRight, mid), Y(kRight, mid), 0);
    EXPECT_GT(right.r, right.b + 60);
    const Pixel left = canvas.Around(X(kLeft, mid), Y(kLeft, mid), 0);
    EXPECT_GT(left.b, left.r + 60);
    const Pixel down = canvas.Around(X(kDown, mid), Y(kDown, mid), 0);
    EXPECT_NEAR(down.r, down.b, 40);
    EXPECT_GT(down.r + down.b, 200);
    // Full bass: centre disc of radius 14 in palette 0.5 at full alpha.
    const Pixel centre = canvas.At(380, 173);
    EXPECT_NEAR(centre.r, centre.b, 10);
    EXPECT_GT(centre.r, 100);
    EXPECT_EQ(canvas.MaxChannel(0, 0, 100, 40), 0);
}

TEST_F(RenderRadial, Style17GuideRingsAndCentre) {
    Render(17, 0, 0.0f);
    const float ri = 0.35f * kR;
    const float ring1 = ri + (2.8f * kR - ri) / 5.0f;
    const Pixel right = canvas.Around(X(kRight, ring1), Y(kRight, ring1));
    EXPECT_GT(right.r, 120);
    EXPECT_GT(right.r, right.b + 40);
    const Pixel left = canvas.Around(X(kLeft, ring1), Y(kLeft, ring1));
    EXPECT_GT(left.b, 120);
    EXPECT_GT(left.b, left.r + 40);
    // Between guide rings 1 and 2 on the right (no bars in silence reach it): dark.
    const float between = ring1 + 0.5f * (2.8f * kR - ri) / 5.0f;
    EXPECT_LT(canvas.Around(X(kRight, between), Y(kRight, between), 2).r, 60);
    // Gradient disc of radius 0.8 ri: red at its middle.
    const Pixel centre = canvas.At(380, 173);
    EXPECT_GT(centre.r, 150);
    EXPECT_LT(centre.b, 100);
}

}  // namespace
