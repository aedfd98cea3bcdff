// The frame schedule of the leak runs, as the program makes it while the
// user steps a style a second with the arrow keys: a frame on every tick of a
// 16 ms timer and, once a second, a step to the next style and a frame of its
// own; the memory is sampled on the way.
#pragma once

#include <windows.h>

#include "bench/windows/bench_clock.h"
#include "bench/windows/memory_trend.h"

// Runs the window's messages for `seconds`; returns the frames painted.
template <typename Paint, typename Step>
long long RunSteppingLoop(HWND window, double seconds, Paint paint, Step step, MemoryTrend& trend) {
    constexpr UINT_PTR kFrameTimer = 1;
    constexpr UINT_PTR kStepTimer = 2;
    SetTimer(window, kFrameTimer, 16, nullptr);
    SetTimer(window, kStepTimer, 1000, nullptr);
    const double end = Now() + seconds;
    long long frames = 0;
    trend.Tick(frames);
    MSG msg;
    while (Now() < end && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER && msg.hwnd == window) {
            if (msg.wParam == kStepTimer) step();
            paint();
            ++frames;
            trend.Tick(frames);
            continue;
        }
        DispatchMessageW(&msg);
    }
    KillTimer(window, kFrameTimer);
    KillTimer(window, kStepTimer);
    trend.Finish(frames);
    return frames;
}
