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

struct BarPixel {
  int r, g, b, a; // premultiplied, as the DIB holds them
};

class BarCanvas {
public:
  BarCanvas(int w, int h) : w_(w), h_(h) {
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS,
                               reinterpret_cast<void **>(&bits_), nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
  }
  ~BarCanvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  BarCanvas(const BarCanvas &) = delete;
  BarCanvas &operator=(const BarCanvas &) = delete;

  HDC dc() const { return dc_; }
  void Fill(std::uint32_t value) { std::fill(bits_, bits_ + w_ * h_, value); }
  BarPixel At(int x, int y) const {
    const std::uint32_t v = bits_[y * w_ + x];
    return BarPixel{static_cast<int>((v >> 16) & 0xFF),
                    static_cast<int>((v >> 8) & 0xFF),
                    static_cast<int>(v & 0xFF), static_cast<int>(v >> 24)};
  }

private:
  int w_, h_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  std::uint32_t *bits_ = nullptr;
};

class BarRender : public ::testing::Test {
protected:
  static constexpr int kW = 760;
  static constexpr int kH = 360;

  void SetUp() override {
    Reset();
    AppSettings &s = GetSettings();
    s.opacity = 100;
    s.spectrumGradient = {{0.0f, 0x0000FF},
                          {1.0f, 0xFF0000}}; // red at 0, blue at 1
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
  static void SetBands(std::uint8_t level) {
    std::lock_guard<std::mutex> lock(BandMutex);
    BandLevels.fill(level);
  }
  static void SetRms(float value) {
    std::lock_guard<std::mutex> lock(WaveformMutex);
    WaveformSamples.assign(1024, value);
  }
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
  static void ExpectPixel(const BarPixel &p, int r, int g, int b, int tolerance,
                          const char *what) {
    EXPECT_NEAR(p.r, r, tolerance) << what;
    EXPECT_NEAR(p.g, g, tolerance) << what;
    EXPECT_NEAR(p.b, b, tolerance) << what;
    EXPECT_EQ(p.a, 255) << what;
  }
  void ExpectBlack(int x, int y, const char *what) const {
    ExpectPixel(canvas.At(x, y), 0, 0, 0, 0, what);
  }

  BarCanvas canvas{kW, kH};
};
