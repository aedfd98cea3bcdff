// Styles 37-49 rendered into a DIB with fixed band levels, RMS and time: a
// few pixels per style that prove the line, its backdrop and its extra.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <mutex>

#include "audio/spectrum_analyser.h"
#include "core/app_identity.h"
#include "core/app_settings.h"
#include "render/spectrum_renderer.h"
#include "render/styles/wave_line_layout.h"
#include "support/render_fixture.h"

namespace {

constexpr int kW = 760;
constexpr int kH = 360;

using render_test::SetBands;
using render_test::SetRms;

// Red plus blue: the palette runs from red to blue, so a line at any
// position of it shows its full alpha in the sum.
int Bright(const CanvasPixel& p) { return p.r + p.b; }

// Palette red (0) to blue (1) over opaque black, vertical colour mode.
class RenderWaveLine : public ::testing::Test {
protected:
    void SetUp() override {
        render_test::StartFrameSettings(1);
        SetBands(0);
        SetRms(0.0f);
    }
    void TearDown() override {
        GetSettings() = AppSettings();
        SetBands(0);
        SetRms(0.0f);
    }
    void Render(int style, float t) {
        GetSettings().styleId = style;
        canvas.Fill(0xDEADBEEF);
        RenderSpectrum(canvas.dc(), kW, kH, t);
    }
    static SpectrumFrameData Frame(float t) { return render_test::CurrentFrame(kW, kH, t, 37); }
    CanvasPixel At(float x, float y, int half = 0) const {
        return canvas.Brightest(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), half);
    }
    DibCanvas canvas{kW, kH};
};

TEST_F(RenderWaveLine, Style37BandGuidesAndSilentLine) {
    Render(37, 0.0f);
    // Silence: the line lies at 0.89 h in palette position 0.89 (mostly blue).
    const CanvasPixel line = At(200.0f, 0.89f * kH, 1);
    EXPECT_GT(line.b, 180);
    EXPECT_LT(line.r, 60);
    EXPECT_GT(Bright(At(200.0f, 0.89f * kH + 1.5f)), 100) << "4 px wide";
    // Band (alpha 0.1) from 0.18 h to 0.92 h; a guide at 0.46 h over it.
    const int band = Bright(canvas.At(300, 130));
    EXPECT_GT(band, 10);
    EXPECT_LT(band, 40);
    EXPECT_GT(Bright(At(300.0f, 0.46f * kH, 1)), band);
    EXPECT_EQ(canvas.MaxChannel(0, 0, kW, 60), 0);
    EXPECT_EQ(canvas.MaxChannel(0, 333, kW, kH), 0);
}

TEST_F(RenderWaveLine, Style38And41DotsOnTheEndPoints) {
    SetBands(150);
    Render(38, 0.0f);
    const std::vector<PointF> p = PlainWavePoints(Frame(0.0f));
    // 3 px off the line but inside the 3.8 px dot.
    EXPECT_GT(Bright(At(p[5].x, p[5].y - 3.0f)), 100);
    EXPECT_GT(Bright(At(p[5].x, p[5].y)), 200);
    EXPECT_EQ(Bright(At(p[5].x, p[5].y - 7.0f)), 0);
    const PointF mid{0.5f * (p[5].x + p[6].x), 0.5f * (p[5].y + p[6].y)};
    const int solid = Bright(At(mid.x, mid.y));
    EXPECT_GT(solid, 200);
    // Style 41: faint line (alpha 0.3) and dots of the same brush.
    Render(41, 0.0f);
    const int faint = Bright(At(mid.x, mid.y));
    EXPECT_NEAR(faint, solid * 0.3f / 0.92f, 25);
    EXPECT_GT(Bright(At(p[5].x, p[5].y - 1.8f)), 30) << "2.2 px dot";
}

TEST_F(RenderWaveLine, Style39StemsFromTheCentreLine) {
    Render(39, 0.0f);
    const std::vector<PointF> p = PlainWavePoints(Frame(0.0f));
    EXPECT_GT(Bright(At(p[4].x, 0.7f * kH, 1)), 100);
    EXPECT_EQ(Bright(At(0.5f * (p[4].x + p[5].x), 0.7f * kH, 1)), 0) << "between stems";
    EXPECT_EQ(Bright(At(p[4].x, 0.45f * kH, 1)), 0) << "above the centre line";
    EXPECT_EQ(Bright(At(0.0f, 0.7f * kH, 0)), 0) << "no stem at the first point";
}

TEST_F(RenderWaveLine, Styles40And42FillTheLowerHalf) {
    for (int style : {40, 42}) {
        Render(style, 0.0f);
        const int fill = Bright(canvas.At(100, 250));
        EXPECT_GT(fill, 10) << style;
        EXPECT_LT(fill, 45) << style;
        EXPECT_EQ(canvas.MaxChannel(0, 0, kW, 178), 0) << style;
    }
    // Style 42's second layer: vertical lines from 0.8245 h down to the line.
    const std::vector<PointF> p = PlainWavePoints(Frame(0.0f));
    EXPECT_GT(Bright(At(p[6].x, 0.85f * kH, 1)), Bright(canvas.At(static_cast<int>(p[6].x) + 10, 306)) + 30);
}

TEST_F(RenderWaveLine, GlowingWaveCoreAndGlowCopies) {
    SetBands(120);
    SetRms(0.05f);
    const float t = 1.5f;
    Render(44, t);
    const std::vector<PointF> p = GlowingWavePoints(Frame(t));
    const PointF m{0.5f * (p[7].x + p[8].x), 0.5f * (p[7].y + p[8].y)};
    const CanvasPixel core = At(m.x, m.y, 1);
    EXPECT_GT(Bright(core), 200);
    // Copies 0.075 h above and below: fainter than the core, brighter than the band.
    const int band = Bright(canvas.At(static_cast<int>(m.x), static_cast<int>(0.13f * kH)));
    for (float o : {-27.0f, 27.0f}) {
        const int glow = Bright(At(m.x, m.y + o, 1));
        EXPECT_GT(glow, band + 20) << o;
        EXPECT_LT(glow, Bright(core)) << o;
    }
    EXPECT_EQ(canvas.MaxChannel(0, 0, kW, 40), 0);
}

TEST_F(RenderWaveLine, GlowingWaveExtras) {
    SetBands(120);
    const float t = 0.0f;
    const std::vector<PointF> p = GlowingWavePoints(Frame(t));
    // Drop lines (43 faint, 48 brighter) from 0.92 h up to each point.
    Render(43, t);
    const float dropY = 0.5f * (0.92f * kH + p[6].y) + 30.0f;
    const int drop43 = Bright(At(p[6].x, dropY, 1));
    Render(48, t);
    const int drop48 = Bright(At(p[6].x, dropY, 1));
    EXPECT_GT(drop43, 20);
    EXPECT_GT(drop48, drop43);
    // Terrain: from P[2] down to the centre line at x_2.
    Render(45, t);
    const float between = 0.5f * (p[2].y + 0.5f * kH);
    EXPECT_GT(Bright(At(p[2].x, between, 1)), Bright(At(p[2].x + 12.0f, between, 0)));
    // Echo: the mirrored line, squeezed and lowered.
    Render(49, t);
    const float echo = 0.5f * kH + (0.5f * kH - p[9].y) * 0.45f + 0.16f * kH;
    EXPECT_GT(Bright(At(p[9].x, echo, 1)), Bright(At(p[9].x, echo + 10.0f, 0)) + 10);
}

TEST_F(RenderWaveLine, DriftingParticlesSameIn46And47) {
    const float t = 2.0f;
    Render(46, t);
    // Particle 3: x = 177 + 2 x 27, y = 0.16 h + 0.32 h + 10 sin 5, radius 1.5.
    const float x = 177.0f + 2.0f * 27.0f;
    const float y = kH * (0.16f + 0.64f * 3.0f / 6.0f) + 10.0f * std::sin(5.0f);
    const int particle = Bright(At(x, y, 0));
    EXPECT_GT(particle, Bright(At(x + 6.0f, y, 0)));
    std::vector<std::uint32_t> first;
    for (int yy = 0; yy < kH; yy += 2)
        for (int xx = 0; xx < kW; xx += 2) {
            const CanvasPixel q = canvas.At(xx, yy);
            first.push_back(static_cast<std::uint32_t>(q.r << 16 | q.g << 8 | q.b));
        }
    Render(47, t);
    std::size_t k = 0;
    int differ = 0;
    for (int yy = 0; yy < kH; yy += 2)
        for (int xx = 0; xx < kW; xx += 2) {
            const CanvasPixel q = canvas.At(xx, yy);
            differ += first[k++] != static_cast<std::uint32_t>(q.r << 16 | q.g << 8 | q.b);
        }
    EXPECT_EQ(differ, 0);
}

}  // namespace
