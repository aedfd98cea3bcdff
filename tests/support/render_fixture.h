// Input of the spectrum renderer for frame tests: fixed band levels and RMS,
// and a fixture for the styles drawn around the centre ring.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <mutex>

#include "audio/spectrum_analyser.h"
#include "core/app_identity.h"
#include "core/app_settings.h"
#include "render/spectrum_levels.h"
#include "render/spectrum_renderer.h"
#include "support/dib_canvas.h"

namespace render_test {

// Every band at one level.
inline void SetBands(std::uint8_t level) {
    std::lock_guard<std::mutex> lock(BandMutex);
    BandLevels.fill(level);
}

// A waveform whose RMS is the value.
inline void SetRms(float value) {
    std::lock_guard<std::mutex> lock(WaveformMutex);
    WaveformSamples.assign(1024, value);
}

// Default settings but fully opaque, palette red (0) to blue (1) in the given
// colour mode, over black, with no hover and no style banner.
inline void StartFrameSettings(int colorMode) {
    GetSettings() = AppSettings();
    AppSettings& s = GetSettings();
    s.opacity = 100;
    s.spectrumGradient = {{0.0f, 0x0000FF}, {1.0f, 0xFF0000}};
    s.spectrumColorMode = colorMode;
    BackgroundColor = 0x000000;
    MouseInside = false;
    StyleBannerDeadline = 0;
}

// The frame the renderer builds from the current bands (RMS 0) and settings.
inline SpectrumFrameData CurrentFrame(int width, int height, float t, int style) {
    std::array<std::uint8_t, kBandCount> bands;
    {
        std::lock_guard<std::mutex> lock(BandMutex);
        bands = BandLevels;
    }
    return MakeFrameData(width, height, t, bands, 0.0f, style, GetSettings().barBlockWidth,
                         GetSettings().barBlockHorizontalGap);
}

// A 760 x 360 frame over opaque black, palette red (0) to blue (1).
class RingStyleRender : public ::testing::Test {
protected:
    static constexpr int kW = 760;
    static constexpr int kH = 360;
    // Ring centre (0.5 w, 0.48 h) and radius 0.22 min(w, h).
    static constexpr float kCx = 380.0f;
    static constexpr float kCy = 172.8f;
    static constexpr float kR = 79.2f;

    void SetUp() override { StartFrameSettings(0); }  // the colour mode must not matter to these styles
    void TearDown() override {
        GetSettings() = AppSettings();
        SetBands(0);
    }
    void Render(int style, std::uint8_t level, float t) {
        SetBands(level);
        GetSettings().styleId = style;
        RenderSpectrum(canvas.dc(), kW, kH, t);
    }
    // The point at the angle (radians, clockwise from the right) and radius around the ring centre.
    static float X(float angle, float r) { return kCx + r * std::cos(angle); }
    static float Y(float angle, float r) { return kCy + r * std::sin(angle); }
    DibCanvas canvas{kW, kH};
};

}  // namespace render_test
