// The renderer's Direct2D objects, counted through a Direct2D factory that
// forwards every call: each render target makes its working brush and its
// default brush once and recolours them after; a new target, after a resize or
// after D2DERR_RECREATE_TARGET, makes its own. Gradient brushes are still made
// per drawing call. Whatever a frame makes it releases again.
#include <windows.h>

#include <gtest/gtest.h>

#include "core/app_settings.h"
#include "core/catalogue.h"
#include "render/spectrum_renderer.h"
#include "support/counting_direct2d.h"
#include "support/render_fixture.h"

namespace {

constexpr int kW = 760;
constexpr int kH = 360;

using render_test::SetBands;

class RenderBrushes : public ::testing::Test {
protected:
    void SetUp() override {
        render_test::StartFrameSettings(0);
        BackgroundColor = 0x405060;
        SetBands(120);
        ASSERT_TRUE(counting.ok());
    }
    void TearDown() override {
        GetSettings() = AppSettings();
        SetBands(0);
        BackgroundColor = 0;
    }
    void Render(DibCanvas& canvas, int style, float t) {
        GetSettings().styleId = style;
        RenderSpectrum(canvas.dc(), canvas.width(), canvas.height(), t);
    }
    Direct2DCounts counts;
    Direct2DLiveSet live;
    CountingFactoryScope counting{&counts, &live};
    DibCanvas canvas{kW, kH};
};

TEST_F(RenderBrushes, EveryDrawingRoutineRecoloursTheTargetsTwoBrushes) {
    Render(canvas, 0, 1.0f);
    EXPECT_EQ(counts.renderTargets, 1);
    EXPECT_EQ(counts.solidBrushes, 2);  // the working brush (background first) and the default brush
    // One style of each shape-list drawer, and one frame with every overlay.
    struct Case {
        int style;
        bool overlays;
        const char* what;
    } cases[] = {{1, false, "LED blocks"},
                 {5, false, "area scene"},
                 {6, false, "ring shapes, default brush"},
                 {16, false, "effect bars"},
                 {28, false, "stage bars"},
                 {38, false, "line shapes"},
                 {22, false, "ribbon scene"},
                 {0, true, "arrows, grip and banner"}};
    for (const Case& c : cases) {
        GetSettings().ApplyStyleDefaultPalette(c.style);
        GetSettings().spectrumColorMode = c.style % 3;
        MouseInside = c.overlays;
        HoveredArrow = c.overlays ? 1 : 0;
        StyleBannerDeadline = c.overlays ? GetTickCount64() + 60000 : 0;
        const Direct2DCounts before = counts;
        Render(canvas, c.style, 1.5f);
        EXPECT_GT(counts.draws - before.draws, 1) << c.what << " drew nothing but the background";
        EXPECT_EQ(counts.solidBrushes, before.solidBrushes) << c.what;
    }
    MouseInside = false;
    HoveredArrow = 0;
    StyleBannerDeadline = 0;
    EXPECT_EQ(counts.renderTargets, 1);
}

TEST_F(RenderBrushes, GradientBrushesAreStillMadePerCall) {
    // Style 9 fills every bar body with its own linear gradient.
    GetSettings().ApplyStyleDefaultPalette(9);
    Render(canvas, 9, 1.0f);
    const Direct2DCounts before = counts;
    Render(canvas, 9, 1.0f);
    const long long bars = static_cast<long long>(
        ComputeBarLayout(kW, GetSettings().barBlockWidth, GetSettings().barBlockHorizontalGap).count);
    EXPECT_EQ(counts.otherBrushes - before.otherBrushes, bars);
    EXPECT_EQ(counts.stopCollections - before.stopCollections, bars);
    EXPECT_EQ(counts.solidBrushes, before.solidBrushes);
}

TEST_F(RenderBrushes, ANewTargetMakesItsOwnBrushes) {
    GetSettings().opacity = 100;
    Render(canvas, 0, 1.0f);
    ASSERT_EQ(counts.solidBrushes, 2);

    // A new size: a new target, and brushes of its own, then none again.
    DibCanvas small(300, 120);
    Render(small, 0, 1.0f);
    EXPECT_EQ(counts.renderTargets, 2);
    EXPECT_EQ(counts.solidBrushes, 4);
    const CanvasPixel background = small.At(299, 0);  // no LED block reaches the top right corner
    EXPECT_EQ(background.a, 255);
    EXPECT_NEAR(background.r, 0x60, 1);
    EXPECT_NEAR(background.b, 0x40, 1);
    Render(small, 0, 1.1f);
    EXPECT_EQ(counts.solidBrushes, 4);

    // A lost device: the target is dropped with its brushes and made again.
    NoteEndDrawResult(static_cast<HRESULT>(D2DERR_RECREATE_TARGET));
    EXPECT_FALSE(SpectrumFrameBrush);
    EXPECT_FALSE(SpectrumDefaultBrush);
    Render(small, 0, 1.2f);
    EXPECT_EQ(counts.renderTargets, 3);
    EXPECT_EQ(counts.solidBrushes, 6);
    EXPECT_NEAR(small.At(299, 0).g, 0x50, 1);
}

// Once every style has been drawn, the objects alive stay the same: after
// every style has been drawn a second time, after a resize and after the
// target is made again. Overlays and banner are drawn in every frame.
TEST_F(RenderBrushes, FramesLeaveNoObjectBehind) {
    MouseInside = true;
    HoveredArrow = 2;
    StyleBannerDeadline = GetTickCount64() + 3600000;
    auto drawEveryStyle = [&](DibCanvas& target, int rounds) {
        for (int round = 0; round < rounds; ++round)
            for (int style = 0; style < kStyleCount; ++style) {
                GetSettings().ApplyStyleDefaultPalette(style);
                GetSettings().spectrumColorMode = (style + round) % 3;
                Render(target, style, 1.0f + 0.37f * static_cast<float>(style + round));
            }
    };
    DibCanvas first(280, 140);
    drawEveryStyle(first, 1);
    const long long afterFirstRound = live.Live();
    EXPECT_EQ(afterFirstRound, 3) << "the target and its two brushes";
    // The set watched every object counted.
    EXPECT_EQ(live.Made(), counts.renderTargets + counts.solidBrushes + counts.otherBrushes + counts.stopCollections +
                               counts.geometries);
    EXPECT_GT(live.Released(), 0);

    drawEveryStyle(first, 1);
    EXPECT_EQ(live.Live(), afterFirstRound) << "every style drawn twice";
    DibCanvas resized(300, 120);
    drawEveryStyle(resized, 1);
    EXPECT_EQ(live.Live(), afterFirstRound) << "after a resize";
    NoteEndDrawResult(static_cast<HRESULT>(D2DERR_RECREATE_TARGET));
    drawEveryStyle(resized, 1);
    EXPECT_EQ(live.Live(), afterFirstRound) << "after the target was made again";
    EXPECT_EQ(counts.renderTargets, 3);

    MouseInside = false;
    HoveredArrow = 0;
    StyleBannerDeadline = 0;
}

}  // namespace
