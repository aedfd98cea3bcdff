// Styles 10 and 23-26 rendered into a DIB with fixed band levels and time:
// a few pixels per style that prove where the lines lie and in which colours.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <mutex>

#include "audio/spectrum_analyser.h"
#include "core/app_identity.h"
#include "core/app_settings.h"
#include "render/spectrum_renderer.h"
#include "render/styles/neon_line_layout.h"
#include "support/render_fixture.h"

namespace {

constexpr int kW = 760;
constexpr int kH = 360;

using render_test::SetBands;

// Palette red (0) to blue (1) over opaque black, vertical colour mode.
class RenderNeonLine : public ::testing::Test {
protected:
    void SetUp() override {
        render_test::StartFrameSettings(1);
        SetBands(0);
    }
    void TearDown() override {
        GetSettings() = AppSettings();
        SetBands(0);
    }
    void Render(int style, float t) {
        GetSettings().styleId = style;
        canvas.Fill(0xDEADBEEF);
        RenderSpectrum(canvas.dc(), kW, kH, t);
    }
    // The frame the renderer builds for the same input.
    static SpectrumFrameData Frame(int style, float t) { return render_test::CurrentFrame(kW, kH, t, style); }
    static std::vector<LineStyleShape> Layout(int style, float t) {
        std::vector<LineStyleShape> out;
        LayoutNeonLineStyle(style, Frame(style, t), out);
        return out;
    }
    CanvasPixel Near(PointF p, int half = 1) const {
        return canvas.Brightest(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)), half);
    }
    static PointF Mid(const LineStyleShape& s) { return PointF{0.5f * (s.p0.x + s.p1.x), 0.5f * (s.p0.y + s.p1.y)}; }
    DibCanvas canvas{kW, kH};
};

TEST_F(RenderNeonLine, Style10ChannelsInTheirPaletteHalves) {
    SetBands(160);
    const float t = 0.7f;
    Render(10, t);
    const NeonChannels ch = NeonChannelPoints(Frame(10, t));
    // Left channel at q = 0.5: palette 0.25 (mostly red); right: 0.75 (mostly blue).
    const CanvasPixel left =
        Near(PointF{0.5f * (ch.left[99].x + ch.left[100].x), 0.5f * (ch.left[99].y + ch.left[100].y)});
    const CanvasPixel right =
        Near(PointF{0.5f * (ch.right[99].x + ch.right[100].x), 0.5f * (ch.right[99].y + ch.right[100].y)});
    EXPECT_GT(left.r, 150);
    EXPECT_GT(left.r, left.b + 60);
    EXPECT_GT(right.b, 150);
    EXPECT_GT(right.b, right.r + 60);
    EXPECT_EQ(left.a, 255);
    // Far above both channels and the strand: only the background.
    EXPECT_EQ(canvas.MaxChannel(0, 0, kW, 8), 0);
    EXPECT_EQ(canvas.MaxChannel(360, 0, 400, 150), 0);
}

TEST_F(RenderNeonLine, Style10StrandGlowStopsShortOfTheCore) {
    const float t = 0.0f;
    Render(10, t);
    const std::vector<LineStyleShape> s = Layout(10, t);
    // Between the channels (x 350..410) only the strand is drawn: at x = 380
    // the core (u = 0.5) and the glow (u = 0.7) lie at different heights.
    const LineStyleShape& core = s[3 * 79 + 39];  // u0 = 39 / 79
    const LineStyleShape& glow = s[2 * 79 + 55];  // last glow pass, u0 = 55 / 79
    ASSERT_LT(std::fabs(Mid(core).x - 380.0f), 5.0f);
    ASSERT_LT(std::fabs(Mid(glow).x - 380.0f), 5.0f);
    const CanvasPixel c = Near(Mid(core));
    EXPECT_GT(std::max(c.r, c.b), 100) << "core at palette 0.5";
    EXPECT_GT(c.r, 60);
    EXPECT_GT(c.b, 60);
    EXPECT_GT(Near(Mid(glow)).b, 30) << "faint glow, palette 0.7";
    // The glow reaches x = 380 at u = 0.7 (0.5 w per unit), the core at u = 0.5
    // (0.7 w per unit): the glow ends at 0.65 w, the core at 0.85 w.
    EXPECT_NEAR(s[2 * 79 + 78].p1.x, 0.65f * kW, 0.01f);
    EXPECT_NEAR(s[3 * 79 + 78].p1.x, 0.85f * kW, 0.01f);
}

TEST_F(RenderNeonLine, Style10SticksRiseFromTheChannels) {
    const float t = 0.0f;
    Render(10, t);
    const NeonChannels ch = NeonChannelPoints(Frame(10, t));
    // Silence: sticks 4 px up from the point at i = 96 (x ~ 169 on the left).
    const PointF top{ch.left[96].x, ch.left[96].y - 3.0f};
    EXPECT_GT(std::max(Near(top, 0).r, Near(top, 0).b), 80);
}

TEST_F(RenderNeonLine, Style23FourFlatLinesInSilence) {
    Render(23, 1.0f);
    const float ys[4] = {0.84f, 0.78f, 0.72f, 0.66f};
    for (float fy : ys) {
        const CanvasPixel p = Near(PointF{380.0f, fy * kH});
        EXPECT_GT(p.b, 120) << fy;  // vertical mode: palette position fy, mostly blue
        EXPECT_GT(p.b, p.r) << fy;
        EXPECT_EQ(canvas.At(380, static_cast<int>((fy + 0.03f) * kH)).b, 0) << "between the lines";
    }
    EXPECT_EQ(canvas.MaxChannel(0, 0, kW, 200), 0);
    EXPECT_EQ(canvas.MaxChannel(0, 310, kW, kH), 0);
}

TEST_F(RenderNeonLine, Style23NodesOnLoudPeaks) {
    SetBands(255);
    const float t = 0.4f;
    Render(23, t);
    const std::vector<LineStyleShape> s = Layout(23, t);
    int checked = 0;
    for (const LineStyleShape& d : s) {
        if (d.kind != LineStyleShapeKind::Ellipse || d.size != 1.0f || checked >= 6) continue;
        // Vertical mode: palette position y / h at nearly full alpha.
        const CanvasPixel p = Near(d.p0, 0);
        const float f = d.p0.y / kH;
        EXPECT_NEAR(p.r, 255 * (1 - f), 40);
        EXPECT_NEAR(p.b, 255 * f, 40);
        ++checked;
    }
    EXPECT_EQ(checked, 6);
}

TEST_F(RenderNeonLine, Style24DripsHangBelowTheLines) {
    SetBands(128);
    const float t = 2.0f;
    Render(24, t);
    const std::vector<LineStyleShape> s = Layout(24, t);
    // Drip of layer 0 at point 100: vertical, width 2.4.
    const LineStyleShape& drip = s[(100 - 1) * 3 + 2 + (100 / 14 > 0 ? 2 * (100 / 14) : 0)];
    ASSERT_FLOAT_EQ(drip.p0.x, drip.p1.x);
    ASSERT_FLOAT_EQ(drip.size, 2.4f);
    const CanvasPixel p = Near(Mid(drip), 0);
    EXPECT_GT(std::max(p.r, p.b), 15);
    EXPECT_EQ(canvas.MaxChannel(0, 0, kW, 2), 0);
    EXPECT_EQ(canvas.MaxChannel(0, 230, kW, kH), 0) << "nothing below the longest drip";
}

TEST_F(RenderNeonLine, Style25GridLinesAndNodes) {
    SetBands(128);
    const float t = 3.0f;
    Render(25, t);
    const std::vector<LineStyleShape> s = Layout(25, t);
    int grids = 0, nodes = 0;
    for (const LineStyleShape& d : s) {
        if (d.kind == LineStyleShapeKind::Line && d.size == 1.0f && d.p0.x == d.p1.x && grids < 4) {
            // Faint (alpha 0.12) but lit half-way along.
            const CanvasPixel p = Near(Mid(d), 1);
            EXPECT_GT(std::max(p.r, p.b), 8);
            ++grids;
        }
        if (d.kind == LineStyleShapeKind::Ellipse && d.size == 1.0f && nodes < 4) {
            EXPECT_GT(Near(d.p0, 0).b, 100);
            ++nodes;
        }
    }
    EXPECT_EQ(grids, 4);
    EXPECT_EQ(nodes, 4);
    EXPECT_EQ(canvas.MaxChannel(0, 0, kW, 120), 0);
}

TEST_F(RenderNeonLine, Style26MeteorsOnlyOverLoudBars) {
    {
        std::lock_guard<std::mutex> lock(BandMutex);
        BandLevels.fill(0);
        for (int k = 0; k < 40; ++k) BandLevels[k] = 255;
    }
    const float t = 1.0f;
    Render(26, t);
    const std::vector<LineStyleShape> s = Layout(26, t);
    ASSERT_FALSE(s.empty());
    // The first meteor's head carries its chevron in palette position y / h.
    const CanvasPixel head = Near(s[0].p0);
    EXPECT_GT(std::max(head.r, head.b), 150);
    float rightmost = 0.0f;
    for (const LineStyleShape& m : s) rightmost = std::max({rightmost, m.p0.x, m.p1.x});
    EXPECT_EQ(canvas.MaxChannel(static_cast<int>(rightmost) + 12, 0, kW, kH), 0);
}

TEST_F(RenderNeonLine, SameInputSameFrame) {
    SetBands(200);
    for (int style : {10, 23, 24, 25, 26}) {
        Render(style, 5.5f);
        std::vector<int> first;
        for (int y = 0; y < kH; y += 3)
            for (int x = 0; x < kW; x += 3) first.push_back(canvas.At(x, y).r * 65536 + canvas.At(x, y).b);
        Render(style, 5.5f);
        std::size_t k = 0;
        bool same = true;
        for (int y = 0; y < kH; y += 3)
            for (int x = 0; x < kW; x += 3) same = same && first[k++] == canvas.At(x, y).r * 65536 + canvas.At(x, y).b;
        EXPECT_TRUE(same) << style;
    }
}

}  // namespace
