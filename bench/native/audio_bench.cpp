// Cost of the band analysis per call and of the capture path per packet, each
// beside a plain step-by-step form measured in the same run (the cases of
// bench/common/audio_cases.h). Before timing, the program checks that both
// forms give the same bytes on a spread of inputs and stops with status 1
// when they do not.
//
// Benchmark names: <what>/<form>, form "fast" (the program's code) or
// "straight" (ComputeRawBandsStraight, std::complex and a cos() per sample).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/common/audio_cases.h"

namespace {

template <typename Case>
void Run(benchmark::State& state, bool fast) {
    Case c(fast);
    for (auto _ : state) {
        c.Step();
        benchmark::ClobberMemory();
    }
}

void AnalyseFast(benchmark::State& state) { Run<audio_bench::AnalyseCase>(state, true); }
void AnalyseStraight(benchmark::State& state) { Run<audio_bench::AnalyseCase>(state, false); }
void PacketFast(benchmark::State& state) { Run<audio_bench::PacketCase>(state, true); }
void PacketStraight(benchmark::State& state) { Run<audio_bench::PacketCase>(state, false); }

}  // namespace

BENCHMARK(AnalyseFast)->Name("AnalyseSpectrum/fast")->Unit(benchmark::kMicrosecond);
BENCHMARK(AnalyseStraight)->Name("AnalyseSpectrum/straight")->Unit(benchmark::kMicrosecond);
BENCHMARK(PacketFast)->Name("CapturePacket/fast")->Unit(benchmark::kMicrosecond);
BENCHMARK(PacketStraight)->Name("CapturePacket/straight")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    int cases = 0;
    if (!audio_bench::FormsAgree(cases)) return 1;
    std::printf("identical output bytes: %d cases\n", cases);
    std::fflush(stdout);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
