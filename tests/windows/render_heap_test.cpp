// The real drawing road allocates nothing on the C++ heap once a style has
// drawn its first frames: RenderSpectrum of every style into a DIB, and
// PaintSpectrumWindow of a shown window through its back buffer, each with
// the arrows, the grip and the banner drawn. Counted by this program's own
// operator new (the Direct2D objects live in the system's heaps).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>

#include "audio/spectrum_analyser.h"
#include "core/app_settings.h"
#include "core/catalogue.h"
#include "render/spectrum_renderer.h"
#include "support/dib_canvas.h"
#include "support/heap_count.h"
#include "support/layered_window.h"
#include "support/render_fixture.h"

namespace {

constexpr int kFrames = 2;

// Frame k of a run: time moves on and the spectrum swings between loud and
// quiet, as while music plays. The waveform keeps its size, so setting it
// allocates nothing.
float LoadFrame(int k) {
    {
        std::lock_guard<std::mutex> lock(BandMutex);
        for (int b = 0; b < kBandCount; ++b)
            BandLevels[static_cast<std::size_t>(b)] =
                static_cast<std::uint8_t>((b * 37 + k * 101) % (k % 2 ? 256 : 120));
    }
    {
        std::lock_guard<std::mutex> lock(WaveformMutex);
        for (std::size_t i = 0; i < WaveformSamples.size(); ++i) WaveformSamples[i] = 0.05f * static_cast<float>(k);
    }
    return 1.0f + 0.37f * static_cast<float>(k);
}

class RenderHeap : public ::testing::Test {
protected:
    void SetUp() override {
        render_test::StartFrameSettings(0);
        render_test::SetRms(0.1f);
        MouseInside = true;
        HoveredArrow = 1;
        StyleBannerDeadline = GetTickCount64() + 3600000;
    }
    void TearDown() override {
        GetSettings() = AppSettings();
        render_test::SetBands(0);
        render_test::SetRms(0.0f);
        MouseInside = false;
        HoveredArrow = 0;
        StyleBannerDeadline = 0;
    }
    static void UseStyle(int style) {
        GetSettings().styleId = style;
        GetSettings().ApplyStyleDefaultPalette(style);
        GetSettings().spectrumColorMode = style % 3;
    }
};

// A run of frames drawn again allocates nothing: the first run may still grow
// the kept buffers to what its loudest frames need.
TEST_F(RenderHeap, EveryStyleAllocatesNothingOnceItsBuffersAreGrown) {
    DibCanvas canvas(240, 120);
    long long firstRuns = 0;  // what the first runs allocate, which the counter must see
    auto drawRun = [&] {
        for (int k = 0; k < kFrames; ++k) RenderSpectrum(canvas.dc(), canvas.width(), canvas.height(), LoadFrame(k));
    };
    for (int style = 0; style < kStyleCount; ++style) {
        UseStyle(style);
        long long before = HeapAllocations;
        drawRun();
        firstRuns += HeapAllocations - before;
        before = HeapAllocations;
        drawRun();
        EXPECT_EQ(HeapAllocations - before, 0) << "style " << style;
    }
    EXPECT_GT(firstRuns, 0);
}

TEST_F(RenderHeap, WindowRoadAllocatesNothingOnceItsBuffersAreGrown) {
    const HWND window = MakeLayeredWindow(L"TonfelRenderHeapTestWindow", 40, 40, 300, 150, true);
    ASSERT_TRUE(window);
    // One style of each shape-list drawer.
    for (int style : {0, 5, 6, 16, 22, 28, 38}) {
        UseStyle(style);
        auto paintRun = [&] {
            for (int k = 0; k < kFrames; ++k) {
                LoadFrame(k);
                PaintSpectrumWindow(window);
            }
        };
        paintRun();
        const long long before = HeapAllocations;
        paintRun();
        EXPECT_EQ(HeapAllocations - before, 0) << "style " << style;
    }
    EXPECT_EQ(SpectrumBackBuffer.width, 300);
    DestroyWindow(window);
    FreeBackBuffer();
}

}  // namespace
