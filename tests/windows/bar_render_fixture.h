// Renders whole frames of one style into a 32-bit DIB with fixed band levels,
// RMS and time (palette red at 0 to blue at 1, vertical colour mode, opaque
// black background), for the pixel checks of the bar style tests.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "app/startup.h"
#include "audio/spectrum_analyser.h"
#include "core/app_identity.h"
#include "core/app_settings.h"
#include "render/spectrum_renderer.h"
#include "support/render_fixture.h"

using BarPixel = CanvasPixel;
using BarCanvas = DibCanvas;

class BarRender : public ::testing::Test {
protected:
    static constexpr int kW = 760;
    static constexpr int kH = 360;

    void SetUp() override {
        Reset();
        AppSettings& s = GetSettings();
        s.opacity = 100;
        s.spectrumGradient = {{0.0f, 0x0000FF}, {1.0f, 0xFF0000}};  // red at 0, blue at 1
        s.spectrumColorMode = 1;
    }
    void TearDown() override { Reset(); }

    static void Reset() {
        GetSettings() = AppSettings();
        BackgroundColor = 0x000000;
        MouseInside = false;
        HoveredArrow = 0;
        StyleBannerDeadline = 0;
        SetBands(0);
        SetRms(0.0f);
    }
    static void SetBands(std::uint8_t level) { render_test::SetBands(level); }
    static void SetRms(float value) { render_test::SetRms(value); }
    // Locked at opacity 0 the background is fully transparent.
    static void ClearBackground() {
        GetSettings().opacity = 0;
        GetSettings().lockedSpectrumWindow = true;
    }
    void Render(int style, float t = 0.0f) {
        GetSettings().styleId = style;
        canvas.Fill(0xDEADBEEF);
        RenderSpectrum(canvas.dc(), kW, kH, t);
    }
    static void ExpectPixel(const BarPixel& p, int r, int g, int b, int tolerance, const char* what) {
        EXPECT_NEAR(p.r, r, tolerance) << what;
        EXPECT_NEAR(p.g, g, tolerance) << what;
        EXPECT_NEAR(p.b, b, tolerance) << what;
        EXPECT_EQ(p.a, 255) << what;
    }
    void ExpectBlack(int x, int y, const char* what) const { ExpectPixel(canvas.At(x, y), 0, 0, 0, 0, what); }

    BarCanvas canvas{kW, kH};
};
