// Frames rendered into a DIB with fixed band levels, RMS and time: the
// background rule, the overlays and the blocks of the LED styles, pixel by pixel.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "audio/spectrum_analyser.h"
#include "core/app_identity.h"
#include "core/app_settings.h"
#include "core/catalogue.h"
#include "render/graphics_factories.h"
#include "render/spectrum_renderer.h"
#include "support/layered_window.h"
#include "support/render_fixture.h"

namespace {

constexpr int kW = 760;
constexpr int kH = 360;

using Pixel = CanvasPixel;

using render_test::SetBands;
using render_test::SetRms;

void ExpectPixel(const Pixel& p, int r, int g, int b, int a, int tolerance, const char* what) {
    EXPECT_NEAR(p.r, r, tolerance) << what;
    EXPECT_NEAR(p.g, g, tolerance) << what;
    EXPECT_NEAR(p.b, b, tolerance) << what;
    EXPECT_NEAR(p.a, a, tolerance) << what;
}

class RenderFrame : public ::testing::Test {
protected:
    void SetUp() override {
        render_test::StartFrameSettings(1);  // red at the top of the palette, blue at its end
        HoveredArrow = 0;
        SetBands(0);
        SetRms(0.0f);
    }
    void TearDown() override {
        GetSettings() = AppSettings();
        SetBands(0);
        SetRms(0.0f);
        MouseInside = false;
        HoveredArrow = 0;
        StyleBannerDeadline = 0;
        BackgroundColor = 0;
    }
    void Render(int style, float t = 0.0f) {
        GetSettings().styleId = style;
        canvas.Fill(0xDEADBEEF);  // whatever the frame does not clear would show
        RenderSpectrum(canvas.dc(), kW, kH, t);
    }
    // Background and overlays only, whatever style routines exist.
    void RenderBare(float t = 0.0f) {
        canvas.Fill(0xDEADBEEF);
        RenderSpectrumWith(canvas.dc(), kW, kH, t, nullptr);
    }
    DibCanvas canvas{kW, kH};
};

TEST_F(RenderFrame, BackgroundAlphaFollowsOpacityAndLock) {
    BackgroundColor = 0x405060;  // r 0x60, g 0x50, b 0x40
    struct Case {
        int opacity;
        bool locked;
        int alpha;
    } cases[] = {{92, false, 234}, {92, true, 234}, {100, false, 255}, {1, false, 2}, {0, false, 1}, {0, true, 0}};
    for (const Case& c : cases) {
        GetSettings().opacity = c.opacity;
        GetSettings().lockedSpectrumWindow = c.locked;
        RenderBare();
        const Pixel p = canvas.At(kW / 2, kH / 2);
        EXPECT_EQ(p.a, c.alpha) << c.opacity << " " << c.locked;
        if (c.opacity > 0) {  // premultiplied background colour
            EXPECT_NEAR(p.r, 0x60 * c.alpha / 255, 1) << c.opacity;
            EXPECT_NEAR(p.b, 0x40 * c.alpha / 255, 1) << c.opacity;
        } else {
            EXPECT_EQ(p.r + p.g + p.b, 0) << c.locked;
        }
        EXPECT_EQ(canvas.At(0, 0).a, c.alpha);
        EXPECT_EQ(canvas.At(kW - 1, kH - 1).a, c.alpha);
    }
}

TEST_F(RenderFrame, ArrowsAndGripOnlyWhilePointerInsideAndUnlocked) {
    const int cy = kH / 2;
    auto arrowsShown = [&] { return canvas.MaxChannel(20, cy - 20, 56, cy + 20) > 100; };
    auto rightShown = [&] { return canvas.MaxChannel(kW - 56, cy - 20, kW - 20, cy + 20) > 100; };
    auto gripShown = [&] { return canvas.MaxChannel(kW - 20, kH - 20, kW, kH) > 100; };

    RenderBare();
    EXPECT_FALSE(arrowsShown());
    EXPECT_FALSE(gripShown());

    MouseInside = true;
    RenderBare();
    EXPECT_TRUE(arrowsShown());
    EXPECT_TRUE(rightShown());
    EXPECT_TRUE(gripShown());
    EXPECT_EQ(canvas.MaxChannel(60, 60, kW - 60, kH - 60), 0);  // nothing else

    // Normal chevrons end 12 px above the middle, hot ones 14: only hot ones reach row cy - 14.
    const int normalTop = canvas.MaxChannel(kW - 46, cy - 14, kW - 38, cy - 13);
    HoveredArrow = 1;  // one hover state for both chevrons
    RenderBare();
    const int hotTop = canvas.MaxChannel(kW - 46, cy - 14, kW - 38, cy - 13);
    EXPECT_LT(normalTop, 20);
    EXPECT_GT(hotTop, 60);
    EXPECT_GT(canvas.MaxChannel(38, cy - 14, 46, cy - 13), 60);  // the hovered left one too

    GetSettings().lockedSpectrumWindow = true;
    RenderBare();
    EXPECT_FALSE(arrowsShown());
    EXPECT_FALSE(rightShown());
    EXPECT_FALSE(gripShown());
}

TEST_F(RenderFrame, BannerUntilItsDeadline) {
    EnsureGraphicsFactories();
    ASSERT_TRUE(BannerTextFormat) << "no banner font";
    auto banner = [&] { return canvas.MaxChannel(0, 0, kW, 60); };

    Render(0);
    EXPECT_EQ(banner(), 0);

    StyleBannerDeadline = GetTickCount64() + 60000;
    GetSettings().lockedSpectrumWindow = true;  // the banner shows locked or not
    RenderBare();
    EXPECT_GT(banner(), 200);
    // Glyph pixels only inside the 290 x 40 box, starting at its left edge (leading alignment).
    EXPECT_EQ(canvas.MaxChannel(0, 0, 235, 60), 0);
    EXPECT_EQ(canvas.MaxChannel(525, 0, kW, 60), 0);
    EXPECT_GT(canvas.MaxChannel(235, 12, 260, 52), 200);
    // Its colour (235, 245, 220): green brightest, blue least.
    int bestSum = 0;
    Pixel brightest{};
    for (int y = 12; y < 52; ++y)
        for (int x = 235; x < 525; ++x) {
            const Pixel p = canvas.At(x, y);
            if (p.r + p.g + p.b > bestSum) bestSum = p.r + p.g + p.b, brightest = p;
        }
    ExpectPixel(brightest, 235, 245, 220, 255, 3, "banner core pixel");

    StyleBannerDeadline = GetTickCount64();  // from the deadline on it is gone
    RenderBare();
    EXPECT_EQ(banner(), 0);
}

TEST_F(RenderFrame, Style0BlocksStandOnTheBottomInPaletteOrder) {
    SetBands(255);  // 18 bars of 34 + 7 px; bar 10 spans x 410..444, 32 blocks at pitch 11
    Render(0);
    ExpectPixel(canvas.At(427, 352), 255, 0, 0, 255, 1, "bottom block: palette position 0");
    ExpectPixel(canvas.At(427, 11), 0, 0, 255, 255, 1, "top block: palette position 1");
    ExpectPixel(canvas.At(427, 347), 0, 0, 0, 255, 0, "vertical gap between blocks");
    ExpectPixel(canvas.At(447, 352), 0, 0, 0, 255, 0, "horizontal gap between bars");
    ExpectPixel(canvas.At(427, 358), 0, 0, 0, 255, 0, "below the bottom block");
    ExpectPixel(canvas.At(750, 352), 0, 0, 0, 255, 0, "free space right of the row");

    GetSettings().spectrumColorMode = 0;  // across the row: bar 0 red, bar 17 blue
    Render(0);
    ExpectPixel(canvas.At(17, 352), 255, 0, 0, 255, 1, "first bar");
    ExpectPixel(canvas.At(714, 300), 0, 0, 255, 255, 1, "last bar");

    // styleId 50 wraps to style 0.
    GetSettings().spectrumColorMode = 1;
    Render(50);
    ExpectPixel(canvas.At(427, 352), 255, 0, 0, 255, 1, "style 50 is style 0");
}

TEST_F(RenderFrame, Style1MirrorsTheLowestBandsAtTheCentreGap) {
    {
        std::lock_guard<std::mutex> lock(BandMutex);
        BandLevels.fill(0);
        for (int k = 0; k < 5; ++k) BandLevels[k] = 255;  // bar 0 of 18 only
    }
    // half = 332: 8 slots of 35.375 px per half; the inner slots show bar 0.
    Render(1);
    ExpectPixel(canvas.At(314, 352), 255, 0, 0, 255, 1, "left half, inner slot");
    ExpectPixel(canvas.At(445, 352), 255, 0, 0, 255, 1, "right half, inner slot");
    ExpectPixel(canvas.At(380, 352), 0, 0, 0, 255, 0, "centre gap");
    ExpectPixel(canvas.At(17, 352), 0, 0, 0, 255, 0, "outer slot: a high band, silent");
    ExpectPixel(canvas.At(314, 12), 0, 0, 255, 255, 1, "top block of the inner stack");
}

TEST_F(RenderFrame, Style2ReflectsBelowTheBaseLine) {
    SetBands(255);  // base line 259.2; 22 blocks, 9 reflections
    Render(2);
    // Block 0 spans 248.2..255.2 in palette position 251.7 / 360.
    ExpectPixel(canvas.At(427, 251), 76, 0, 178, 255, 3, "block above the base line");
    ExpectPixel(canvas.At(427, 259), 0, 0, 0, 255, 0, "between block and reflection");
    // Its reflection spans 263.2..270.2 at alpha 0.40 over the opaque black background.
    const Pixel r = canvas.At(427, 266);
    EXPECT_EQ(r.a, 255);
    EXPECT_NEAR(r.r, 66 * 101 / 255, 3);
    EXPECT_NEAR(r.b, 189 * 101 / 255, 3);
    ExpectPixel(canvas.At(427, 359), 0, 0, 0, 255, 0, "below the ninth and last reflection (351.2..358.2)");
}

TEST_F(RenderFrame, Style3LightsBlocksFromTheLeftByLoudness) {
    SetRms(0.16f);  // e1 = 1, lit 0.76 of 14 blocks: blocks 0..10
    Render(3);
    ExpectPixel(canvas.At(17, 172), 132, 0, 122, 255, 3, "upper row, first block");
    ExpectPixel(canvas.At(17, 187), 120, 0, 134, 255, 3, "lower row, first block");
    EXPECT_GT(canvas.At(427, 172).r, 100);  // block 10, partly lit, drawn in full
    ExpectPixel(canvas.At(468, 172), 0, 0, 0, 255, 0, "block 11 unlit");
    ExpectPixel(canvas.At(17, 180), 0, 0, 0, 255, 0, "row gap");
    ExpectPixel(canvas.At(37, 172), 0, 0, 0, 255, 0, "gap between blocks");
}

TEST_F(RenderFrame, BackgroundOnlyFrameAndSilence) {
    SetBands(255);
    canvas.Fill(0);
    RenderSpectrumWith(canvas.dc(), kW, kH, 0.0f, nullptr);
    EXPECT_EQ(canvas.MaxChannel(0, 0, kW, kH), 0);
    SetBands(0);
    for (int style = 0; style < 4; ++style) {
        Render(style);
        EXPECT_EQ(canvas.MaxChannel(0, 0, kW, kH), 0) << style;
    }
}

TEST_F(RenderFrame, RecreateTargetIsMadeAgainNextFrame) {
    RenderBare();
    ASSERT_TRUE(SpectrumRenderTarget);
    NoteEndDrawResult(S_OK);
    EXPECT_TRUE(SpectrumRenderTarget);
    NoteEndDrawResult(static_cast<HRESULT>(D2DERR_RECREATE_TARGET));
    EXPECT_FALSE(SpectrumRenderTarget);
    SetBands(255);
    Render(0);
    EXPECT_TRUE(SpectrumRenderTarget);
    EXPECT_EQ(SpectrumTargetSize.width, kW);
    ExpectPixel(canvas.At(427, 352), 255, 0, 0, 255, 1, "drawn again");
}

TEST_F(RenderFrame, BackBufferFollowsTheWindow) {
    const HDC screen = GetDC(nullptr);
    ASSERT_TRUE(EnsureBackBuffer(screen, 100, 50));
    const HDC first = SpectrumBackBuffer.memoryDc;
    EXPECT_TRUE(EnsureBackBuffer(screen, 100, 50));
    EXPECT_EQ(SpectrumBackBuffer.memoryDc, first);  // same size: kept
    ASSERT_TRUE(EnsureBackBuffer(screen, 200, 80));
    EXPECT_EQ(SpectrumBackBuffer.width, 200);
    EXPECT_EQ(SpectrumBackBuffer.height, 80);
    RenderSpectrum(SpectrumBackBuffer.memoryDc, 200, 80, 0.0f);
    EXPECT_EQ(SpectrumTargetSize.width, 200);
    EXPECT_EQ(SpectrumTargetSize.height, 80);
    FreeBackBuffer();
    EXPECT_EQ(SpectrumBackBuffer.memoryDc, nullptr);
    EXPECT_EQ(SpectrumBackBuffer.bitmap, nullptr);
    EXPECT_EQ(SpectrumBackBuffer.width, 0);
    FreeBackBuffer();  // twice is harmless
    ReleaseDC(nullptr, screen);
}

// PaintSpectrumWindow renders nothing for a hidden window and a frame of the
// window's size once it is shown.
TEST_F(RenderFrame, PaintOnlyAVisibleWindow) {
    const HWND window = MakeLayeredWindow(L"TonfelRenderTestWindow", 40, 40, 400, 200, false);
    ASSERT_TRUE(window);
    FreeBackBuffer();
    PaintSpectrumWindow(window);
    EXPECT_EQ(SpectrumBackBuffer.memoryDc, nullptr);

    ShowWindow(window, SW_SHOWNOACTIVATE);
    PaintSpectrumWindow(window);
    EXPECT_NE(SpectrumBackBuffer.memoryDc, nullptr);
    EXPECT_EQ(SpectrumBackBuffer.width, 400);
    EXPECT_EQ(SpectrumBackBuffer.height, 200);

    DestroyWindow(window);
    FreeBackBuffer();
}

}  // namespace
