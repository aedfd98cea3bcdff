// Cost of laying out one frame of each style natively: the pure layout code
// (render/styles/style_shapes.h) at 760 x 360 from the fixed spectrum of the
// render bench, the shape lists kept from frame to frame as the renderer keeps
// them. Besides the time, every benchmark reports the heap allocations per
// frame after a warm-up over the same frames (counter "allocs"), counted by
// this program's own operator new, and the shapes per frame ("shapes").
//
// Benchmark names: layout/<style id>.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "audio/spectrum_analyser.h"
#include "bench/common/fixed_spectrum.h"
#include "core/app_settings.h"
#include "core/catalogue.h"
#include "render/spectrum_levels.h"
#include "render/styles/style_shapes.h"
#include "tests/support/heap_count.h"

namespace {

constexpr int kW = 760;
constexpr int kH = 360;
constexpr int kFrames = 64;

// The frames the render bench draws: the fixed spectrum at t = 1 + 0.016 i.
std::vector<SpectrumFrameData> BenchFrames(int style) {
    const AppSettings& s = GetSettings();
    std::vector<SpectrumFrameData> frames;
    for (int i = 0; i < kFrames; ++i)
        frames.push_back(PublishedFrameData(kW, kH, 1.0f + 0.016f * static_cast<float>(i), style, s.barBlockWidth,
                                            s.barBlockHorizontalGap));
    return frames;
}

std::size_t ShapeCount(const StyleShapes& s) {
    return s.led.size() + s.bars.size() + s.rings.size() + s.lines.size() + s.area.layers.size();
}

void LayoutStyle(benchmark::State& state, int style) {
    GetSettings() = AppSettings();
    GetSettings().styleId = style;
    GetSettings().ApplyStyleDefaultPalette(style);
    const LedBlocks blocks = LedBlocksFromSettings(GetSettings());
    const std::vector<SpectrumFrameData> frames = BenchFrames(style);
    StyleShapes shapes;
    for (const SpectrumFrameData& f : frames) LayoutStyleShapes(style, f, blocks, shapes);  // the first frames
    long long allocations = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        const long long before = HeapAllocations;
        LayoutStyleShapes(style, frames[next], blocks, shapes);
        allocations += HeapAllocations - before;
        next = (next + 1) % frames.size();
        benchmark::DoNotOptimize(shapes);
        benchmark::ClobberMemory();
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["shapes"] = static_cast<double>(ShapeCount(shapes));
}

}  // namespace

int main(int argc, char** argv) {
    LoadFixedSpectrum();
    for (int style = 0; style < kStyleCount; ++style)
        benchmark::RegisterBenchmark(("layout/" + std::to_string(style)).c_str(), LayoutStyle, style)
            ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
