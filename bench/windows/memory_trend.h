// The resident memory of a process over a run (the benchmark's own unless
// another is given): sampled every
// few seconds, its slope per minute fitted by least squares over the samples
// after a warm-up, in which the graphics stack fills its caches. Under Wine
// the working set is the process's resident set (VmRSS); private bytes are
// shown where the system reports them.
#pragma once

#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <vector>

#include "bench/windows/bench_clock.h"

struct MemorySample {
    double seconds = 0.0;  // since the run began
    double residentMb = 0.0;
    double privateMb = 0.0;  // 0 where the system reports none
    long long frames = 0;
};

inline MemorySample SampleMemory(HANDLE process, double seconds, long long frames) {
    MemorySample s;
    s.seconds = seconds;
    s.frames = frames;
    PROCESS_MEMORY_COUNTERS_EX pmc{};
    pmc.cb = sizeof pmc;
    if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc)) {
        s.residentMb = pmc.WorkingSetSize / 1048576.0;
        s.privateMb = pmc.PrivateUsage / 1048576.0;
    }
    return s;
}

// Least-squares slope of the resident memory in MB per minute over the
// samples at or after fromSeconds (0 with fewer than two).
inline double ResidentSlopePerMinute(const std::vector<MemorySample>& samples, double fromSeconds) {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const MemorySample& s : samples) {
        if (s.seconds < fromSeconds) continue;
        const double x = s.seconds / 60.0;
        n += 1;
        sx += x;
        sy += s.residentMb;
        sxx += x * x;
        sxy += x * s.residentMb;
    }
    const double d = n * sxx - sx * sx;
    return n >= 2 && d > 0 ? (n * sxy - sx * sy) / d : 0.0;
}

// Samples the memory at a fixed period during a run.
class MemoryTrend {
public:
    explicit MemoryTrend(HANDLE process = GetCurrentProcess(), double periodSeconds = 5.0)
        : process_(process), period_(periodSeconds), start_(Now()) {}

    // Takes a sample when one is due.
    void Tick(long long frames) {
        const double t = Now() - start_;
        if (t < next_) return;
        samples_.push_back(SampleMemory(process_, t, frames));
        next_ = t + period_;
    }
    void Finish(long long frames) { samples_.push_back(SampleMemory(process_, Now() - start_, frames)); }
    const std::vector<MemorySample>& samples() const { return samples_; }
    // The warm-up left out of the slope: the first fifth of the run, at least a minute when the run is long enough.
    double WarmUpSeconds() const {
        const double total = samples_.empty() ? 0.0 : samples_.back().seconds;
        const double fifth = total / 5.0;
        return total >= 180.0 ? (fifth > 60.0 ? fifth : 60.0) : fifth;
    }

    // One JSON line: the run's name, its length, frames per minute (0 where
    // they are not counted), resident
    // memory at the start, after the warm-up and at the end, and the slope.
    void Report(const char* name) const {
        if (samples_.empty()) return;
        const double warm = WarmUpSeconds();
        const MemorySample& first = samples_.front();
        const MemorySample& last = samples_.back();
        MemorySample warmed = last;
        for (const MemorySample& s : samples_)
            if (s.seconds >= warm) {
                warmed = s;
                break;
            }
        const double minutes = (last.seconds - first.seconds) / 60.0;
        const double framesPerMinute = minutes > 0 ? static_cast<double>(last.frames - first.frames) / minutes : 0.0;
        std::printf(
            "{\"run\": \"%s\", \"seconds\": %.0f, \"frames_per_min\": %.0f, \"resident_start_mb\": %.1f, "
            "\"resident_warm_mb\": %.1f, \"resident_end_mb\": %.1f, \"private_end_mb\": %.1f, "
            "\"warm_up_s\": %.0f, \"slope_mb_per_min\": %.3f}\n",
            name, last.seconds, framesPerMinute, first.residentMb, warmed.residentMb, last.residentMb, last.privateMb,
            warm, ResidentSlopePerMinute(samples_, warm));
        std::fflush(stdout);
    }

private:
    HANDLE process_;
    double period_;
    double start_;
    double next_ = 0.0;
    std::vector<MemorySample> samples_;
};
