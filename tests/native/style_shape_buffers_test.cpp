// The style shape lists keep their buffers: once a style has laid out a run
// of frames, laying out the same run again allocates nothing; the scenes it
// builds in kept buffers equal freshly built ones; a change of style lets go
// of the last style's buffers. Allocations are counted by this program's own
// operator new (it hands the memory to malloc, which the sanitizers watch).
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/app_settings.h"
#include "core/catalogue.h"
#include "render/spectrum_levels.h"
#include "render/styles/style_shapes.h"
#include "support/heap_count.h"

namespace {

constexpr int kW = 760;
constexpr int kH = 360;

// A run of frames: time moves on and the spectrum changes from loud to quiet,
// as it does while music plays.
std::vector<SpectrumFrameData> FrameRun(int style) {
    std::vector<SpectrumFrameData> frames;
    const AppSettings& s = GetSettings();
    for (int k = 0; k < 8; ++k) {
        std::array<std::uint8_t, kBandCount> bands;
        for (int b = 0; b < kBandCount; ++b)
            bands[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>((b * 37 + k * 101) % (k % 2 ? 256 : 120));
        frames.push_back(MakeFrameData(kW, kH, 1.0f + 0.37f * static_cast<float>(k), bands,
                                       0.02f * static_cast<float>(k), style, s.barBlockWidth, s.barBlockHorizontalGap));
    }
    return frames;
}

class StyleShapeBuffers : public ::testing::Test {
protected:
    void SetUp() override { GetSettings() = AppSettings(); }
    void TearDown() override { GetSettings() = AppSettings(); }
    static void UseStyle(int style, int mode) {
        GetSettings().styleId = style;
        GetSettings().ApplyStyleDefaultPalette(style);
        GetSettings().spectrumColorMode = mode;
    }
};

TEST_F(StyleShapeBuffers, ARunLaidOutAgainAllocatesNothing) {
    long long firstRuns = 0;  // the buffers made by each first run, which the counter must see
    for (int style = 0; style < kStyleCount; ++style) {
        for (int mode = 0; mode < 3; ++mode) {
            UseStyle(style, mode);
            const std::vector<SpectrumFrameData> run = FrameRun(style);
            const LedBlocks blocks = LedBlocksFromSettings(GetSettings());
            StyleShapes shapes;
            const long long fresh = HeapAllocations;
            for (const SpectrumFrameData& f : run) LayoutStyleShapes(style, f, blocks, shapes);
            firstRuns += HeapAllocations - fresh;
            const long long before = HeapAllocations;
            for (const SpectrumFrameData& f : run) LayoutStyleShapes(style, f, blocks, shapes);
            EXPECT_EQ(HeapAllocations - before, 0) << "style " << style << " mode " << mode;
        }
    }
    EXPECT_GT(firstRuns, 0);
}

void ExpectSameColor(const ColorF& a, const ColorF& b, const char* what) {
    EXPECT_EQ(a.r, b.r) << what;
    EXPECT_EQ(a.g, b.g) << what;
    EXPECT_EQ(a.b, b.b) << what;
    EXPECT_EQ(a.a, b.a) << what;
}

void ExpectSamePoint(const PointF& a, const PointF& b, const char* what) {
    EXPECT_EQ(a.x, b.x) << what;
    EXPECT_EQ(a.y, b.y) << what;
}

void ExpectSameScene(const AreaScene& reused, const AreaScene& fresh) {
    ASSERT_EQ(reused.figures.size(), fresh.figures.size());
    for (std::size_t i = 0; i < fresh.figures.size(); ++i) {
        const PathFigure& a = reused.figures[i];
        const PathFigure& b = fresh.figures[i];
        ExpectSamePoint(a.start, b.start, "figure start");
        EXPECT_EQ(a.filled, b.filled);
        EXPECT_EQ(a.closed, b.closed);
        ASSERT_EQ(a.segments.size(), b.segments.size()) << "figure " << i;
        for (std::size_t k = 0; k < b.segments.size(); ++k) {
            EXPECT_EQ(a.segments[k].bezier, b.segments[k].bezier);
            ExpectSamePoint(a.segments[k].c1, b.segments[k].c1, "c1");
            ExpectSamePoint(a.segments[k].c2, b.segments[k].c2, "c2");
            ExpectSamePoint(a.segments[k].end, b.segments[k].end, "end");
        }
    }
    ASSERT_EQ(reused.fills.size(), fresh.fills.size());
    for (std::size_t i = 0; i < fresh.fills.size(); ++i) {
        const AreaFill& a = reused.fills[i];
        const AreaFill& b = fresh.fills[i];
        EXPECT_EQ(a.striped, b.striped);
        ExpectSamePoint(a.start, b.start, "fill start");
        ExpectSamePoint(a.end, b.end, "fill end");
        ASSERT_EQ(a.stops.size(), b.stops.size()) << "fill " << i;
        for (std::size_t k = 0; k < b.stops.size(); ++k) {
            EXPECT_EQ(a.stops[k].position, b.stops[k].position);
            ExpectSameColor(a.stops[k].color, b.stops[k].color, "stop");
        }
        ASSERT_EQ(a.stripeColors.size(), b.stripeColors.size()) << "fill " << i;
        for (std::size_t k = 0; k < b.stripeColors.size(); ++k)
            ExpectSameColor(a.stripeColors[k], b.stripeColors[k], "stripe");
    }
    ASSERT_EQ(reused.layers.size(), fresh.layers.size());
    for (std::size_t i = 0; i < fresh.layers.size(); ++i) {
        const AreaLayer& a = reused.layers[i];
        const AreaLayer& b = fresh.layers[i];
        EXPECT_EQ(a.kind, b.kind) << "layer " << i;
        EXPECT_EQ(a.figure, b.figure);
        EXPECT_EQ(a.fill, b.fill);
        EXPECT_EQ(a.setColor, b.setColor);
        EXPECT_EQ(a.width, b.width);
        ExpectSameColor(a.color, b.color, "layer");
        ExpectSamePoint(a.a, b.a, "layer a");
        ExpectSamePoint(a.b, b.b, "layer b");
    }
}

// A scene built in the lists of the frames before it is the scene built anew,
// also where the colour mode changes what the fills hold (stripes or a gradient).
TEST_F(StyleShapeBuffers, ReusedScenesEqualFreshOnes) {
    for (int style : {4, 5, 21, 22}) {
        const int modes[] = {1, 0, 2, 0};
        StyleShapes shapes;
        for (int k = 0; k < 4; ++k) {
            UseStyle(style, modes[k]);
            const SpectrumFrameData f = FrameRun(style)[static_cast<std::size_t>(2 * k + 1)];
            LayoutStyleShapes(style, f, LedBlocksFromSettings(GetSettings()), shapes);
            StyleShapes fresh;
            LayoutStyleShapes(style, f, LedBlocksFromSettings(GetSettings()), fresh);
            SCOPED_TRACE(testing::Message() << "style " << style << " frame " << k);
            ExpectSameScene(shapes.area, fresh.area);
        }
    }
}

TEST_F(StyleShapeBuffers, AnotherStyleLetsGoOfTheLastStylesBuffers) {
    StyleShapes shapes;
    UseStyle(13, 0);
    LayoutStyleShapes(13, FrameRun(13)[1], LedBlocksFromSettings(GetSettings()), shapes);
    ASSERT_GT(shapes.rings.capacity(), 0u);
    UseStyle(0, 0);
    LayoutStyleShapes(0, FrameRun(0)[1], LedBlocksFromSettings(GetSettings()), shapes);
    EXPECT_EQ(shapes.rings.capacity(), 0u);
    EXPECT_GT(shapes.led.size(), 0u);
    EXPECT_EQ(shapes.style, 0);
    UseStyle(22, 0);
    LayoutStyleShapes(22, FrameRun(22)[1], LedBlocksFromSettings(GetSettings()), shapes);
    EXPECT_EQ(shapes.led.capacity(), 0u);
    EXPECT_EQ(shapes.area.figures.size(), 3u);
}

}  // namespace
