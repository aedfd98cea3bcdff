// The audio benchmark of the Windows build, run under Wine by
// scripts/bench-audio beside the native one: the analyser as the program
// ships it (mingw-w64, the Windows build's flags), on the cases of
// bench/common/audio_cases.h, timed with QueryPerformanceCounter. Each case
// runs in repetitions of at least 0.05 s, the repetitions of all cases
// interleaved at random, so that a change of machine load hits every case
// alike. Prints the identity check and one JSON line of the median
// microseconds per call of every case; exit code 1 when the two forms give
// different bytes.
//
//   audio_bench [repetitions]   (default 20)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/common/audio_cases.h"
#include "bench/windows/bench_clock.h"

namespace {

// Microseconds per step over a batch of at least minSeconds, the batch grown
// until it lasts that long.
template <typename Case>
double TimeSteps(Case& c, double minSeconds) {
    long steps = 1;
    for (;;) {
        const double start = Now();
        for (long i = 0; i < steps; ++i) {
            c.Step();
            asm volatile("" ::: "memory");
        }
        const double elapsed = Now() - start;
        if (elapsed >= minSeconds) return elapsed * 1e6 / static_cast<double>(steps);
        const double grow = elapsed > 0.0 ? 1.4 * minSeconds / elapsed : 10.0;
        steps = std::max(steps + 1, static_cast<long>(static_cast<double>(steps) * std::min(grow, 10.0)));
    }
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

}  // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    int cases = 0;
    if (!audio_bench::FormsAgree(cases)) return 1;
    std::printf("identical output bytes: %d cases\n", cases);
    std::fflush(stdout);

    audio_bench::AnalyseCase analyseFast(true);
    audio_bench::AnalyseCase analyseStraight(false);
    audio_bench::PacketCase packetFast(true);
    audio_bench::PacketCase packetStraight(false);
    struct Timed {
        const char* name;
        std::function<double()> run;
        std::vector<double> us;
    };
    constexpr double kMinSeconds = 0.05;
    std::vector<Timed> timed = {
        {"AnalyseSpectrum/fast", [&] { return TimeSteps(analyseFast, kMinSeconds); }, {}},
        {"AnalyseSpectrum/straight", [&] { return TimeSteps(analyseStraight, kMinSeconds); }, {}},
        {"CapturePacket/fast", [&] { return TimeSteps(packetFast, kMinSeconds); }, {}},
        {"CapturePacket/straight", [&] { return TimeSteps(packetStraight, kMinSeconds); }, {}},
    };
    std::vector<std::size_t> order;
    for (int r = 0; r < repetitions; ++r)
        for (std::size_t i = 0; i < timed.size(); ++i) order.push_back(i);
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (std::size_t i : order) timed[i].us.push_back(timed[i].run());

    std::string line = "{";
    for (std::size_t i = 0; i < timed.size(); ++i) {
        char item[96];
        std::snprintf(item, sizeof item, "%s\"%s\": %.3f", i ? ", " : "", timed[i].name, Median(timed[i].us));
        line += item;
    }
    std::printf("%s}\n", line.c_str());
    return 0;
}
