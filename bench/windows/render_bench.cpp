// The Windows side of scripts/bench-render, under Wine. Three modes:
//
//   render_bench --styles
//     the ids of the styles that have a routine, one per line
//   render_bench --style N
//     style N alone in this process (Wine draws every frame after the first
//     gradient brush of a process slower, so styles must not share one):
//     per frame, the Direct2D calls it makes (draws, solid and other brushes,
//     gradient stop collections, geometries, counted by a forwarding factory),
//     the heap allocations of this program's own code, and the milliseconds of
//     RenderSpectrum at 760 x 360 beside a background-only frame of the same
//     process, both the best of a few interleaved rounds; one JSON line.
//   render_bench --leak [--seconds N]
//     checks that a hidden window renders nothing, and paints many frames
//     through the real window road (default 600 s) while watching the GDI
//     object count and the process memory. Exit code 1 when handles or memory
//     grow.
//
// Memory is sampled at the start of every round of all styles: the private
// bytes of the process (Windows) and the live bytes of this program's own C++
// heap. The first rounds fill caches of the graphics stack; what counts is
// growth in the second half of the run, which a leak keeps up and a warming
// cache does not. Where the system reports no private bytes (Wine), the
// working set is shown instead but decides nothing: it also holds what the
// graphics stack keeps for itself.
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>
#include <string>
#include <vector>

#include "app/startup.h"
#include "bench/common/fixed_spectrum.h"
#include "bench/windows/bench_clock.h"
#include "core/app_settings.h"
#include "core/app_strings.h"
#include "core/catalogue.h"
#include "render/spectrum_renderer.h"
#include "tests/support/counting_direct2d.h"

// Every allocation of the renderer and the styles is counted in the C++ heap
// (the Direct2D objects live in the system's heaps).
#include "tests/support/heap_count.h"

namespace {

constexpr int kW = 760;
constexpr int kH = 360;

// One frame of window through the window road. The program code of another
// revision, which --against measures with this harness, may paint the main
// window's handle instead of the window it is given.
[[maybe_unused]] void PaintThrough(void (*paint)(HWND), HWND window) { paint(window); }
[[maybe_unused]] void PaintThrough(void (*paint)(), HWND window) {
    MainWindowHandle = window;
    paint();
}

// Frames per timing round: about 0.2 s of them, judged from one frame, at
// least 2 and at most 200.
int FramesPerRound(HDC dc, StyleRoutine routine) {
    const double start = Now();
    RenderSpectrumWith(dc, kW, kH, 1.0f, routine);
    const double ms = (Now() - start) * 1000.0;
    return std::clamp(static_cast<int>(200.0 / std::max(ms, 0.01)), 2, 200);
}

// Milliseconds per frame over one round.
double TimeFrames(HDC dc, StyleRoutine routine, int frames) {
    const double start = Now();
    for (int i = 0; i < frames; ++i) RenderSpectrumWith(dc, kW, kH, 1.0f + 0.016f * i, routine);
    return (Now() - start) * 1000.0 / frames;
}

std::string Utf8(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], n, nullptr, nullptr);
    return out;
}

struct Usage {
    DWORD gdi = 0;  // GetGuiResources; Wine 8 answers 0
    DWORD user = 0;
    unsigned gdiProbe = 0;      // table slot of a new GDI object: climbs when handles leak
    double memoryMb = 0.0;      // private bytes, else the working set
    bool privateBytes = false;  // memoryMb holds private bytes
    double heapKb = 0.0;        // live bytes of the C++ heap
};

// Wine hands out freed GDI table slots again first, so a fresh object lands
// in the same slot while nothing leaks.
unsigned GdiProbe() {
    const HGDIOBJ pen = CreatePen(PS_SOLID, 1, 0);
    const unsigned slot = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pen) & 0xFFFF);
    DeleteObject(pen);
    return slot;
}

Usage CurrentUsage() {
    Usage u;
    u.gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    u.user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    u.gdiProbe = GdiProbe();
    PROCESS_MEMORY_COUNTERS_EX pmc{};
    pmc.cb = sizeof pmc;
    if (GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc))
        u.memoryMb = pmc.PrivateUsage / 1048576.0;
    u.privateBytes = u.memoryMb > 0.0;
    PROCESS_MEMORY_COUNTERS basic{};
    basic.cb = sizeof basic;
    if (!u.privateBytes && GetProcessMemoryInfo(GetCurrentProcess(), &basic, sizeof basic))
        u.memoryMb = basic.WorkingSetSize / 1048576.0;
    u.heapKb = static_cast<double>(LiveHeapBytes.load()) / 1024.0;
    return u;
}

HWND MakeWindow(bool visible) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TonfelRenderBenchWindow";
    RegisterClassExW(&wc);
    const HWND window = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP, 20, 20, kW,
                                        kH, nullptr, nullptr, wc.hInstance, nullptr);
    if (window && visible) ShowWindow(window, SW_SHOWNOACTIVATE);
    return window;
}

// One style alone: counts and times per frame, as one JSON line.
int RunStyle(int style) {
    const StyleRoutine routine = StyleRoutineFor(style);
    if (!routine) {
        std::printf("style %d has no routine\n", style);
        return 2;
    }
    GetSettings().styleId = style;
    GetSettings().ApplyStyleDefaultPalette(style);
    const HDC screen = GetDC(nullptr);
    if (!EnsureBackBuffer(screen, kW, kH)) {
        std::printf("no back buffer\n");
        return 2;
    }
    const HDC dc = SpectrumBackBuffer.memoryDc;
    Direct2DCounts counts;
    CountingFactoryScope counting(&counts);
    if (!counting.ok()) {
        std::printf("no Direct2D factory\n");
        return 2;
    }

    // Warm up the target and Wine's first-use costs, then the style's first
    // frames (its buffers, its first gradient brush).
    for (int i = 0; i < 20; ++i) RenderSpectrumWith(dc, kW, kH, 0.0f, nullptr);
    for (int i = 0; i < 2; ++i) RenderSpectrumWith(dc, kW, kH, 1.0f + 0.016f * i, routine);

    // Rounds of background-only frames and of style frames in turn, so that
    // both see the process in the same state; the best round of each counts.
    // What the style frames ask of Direct2D and of the heap is counted on the way.
    const int backgroundFrames = FramesPerRound(dc, nullptr);
    const int styleFrames = FramesPerRound(dc, routine);
    double background = 1e9;
    double ms = 1e9;
    Direct2DCounts asked;
    long long allocations = 0;
    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        background = std::min(background, TimeFrames(dc, nullptr, backgroundFrames));
        const Direct2DCounts before = counts;
        const long long heapBefore = HeapAllocations.load();
        ms = std::min(ms, TimeFrames(dc, routine, styleFrames));
        allocations += HeapAllocations.load() - heapBefore;
        asked.draws += counts.draws - before.draws;
        asked.solidBrushes += counts.solidBrushes - before.solidBrushes;
        asked.otherBrushes += counts.otherBrushes - before.otherBrushes;
        asked.stopCollections += counts.stopCollections - before.stopCollections;
        asked.geometries += counts.geometries - before.geometries;
    }
    const double counted = static_cast<double>(kRounds * styleFrames);
    auto perFrame = [&](long long n) { return static_cast<double>(n) / counted; };
    FreeBackBuffer();
    ReleaseDC(nullptr, screen);

    std::printf(
        "{\"style\": %d, \"name\": \"%s\", \"draws\": %.1f, \"solid_brushes\": %.1f, "
        "\"other_brushes\": %.1f, \"stop_collections\": %.1f, \"geometries\": %.1f, "
        "\"allocations\": %.1f, \"background_ms\": %.4f, \"ms\": %.4f, \"frames\": %d}\n",
        style, Utf8(StyleName(style)).c_str(), perFrame(asked.draws), perFrame(asked.solidBrushes),
        perFrame(asked.otherBrushes), perFrame(asked.stopCollections), perFrame(asked.geometries),
        perFrame(allocations), background, ms, styleFrames);
    return 0;
}

int RunLeak(double leakSeconds) {
    const HDC screen = GetDC(nullptr);
    // A hidden window renders nothing: no back buffer is made.
    const HWND hidden = MakeWindow(false);
    const double hiddenStart = Now();
    for (int i = 0; i < 1000; ++i) PaintThrough(PaintSpectrumWindow, hidden);
    const double hiddenMs = (Now() - hiddenStart) * 1000.0 / 1000;
    const bool hiddenIdle = SpectrumBackBuffer.memoryDc == nullptr;
    std::printf("hidden window: %.4f ms per paint call, %s\n", hiddenMs,
                hiddenIdle ? "no frame rendered" : "A FRAME WAS RENDERED");
    DestroyWindow(hidden);

    // Many frames through the window road: every style in turn, two frames
    // each, the window a little larger on every other round, so that a round
    // of all styles takes seconds even where drawing is slow (Wine).
    const HWND window = MakeWindow(true);
    std::vector<int> styles;
    for (int style = 0; style < kStyleCount; ++style)
        if (StyleRoutineFor(style)) styles.push_back(style);
    const long round = 2 * static_cast<long>(styles.size());
    std::vector<Usage>* samples = nullptr;  // usage at the start of each round of the leak run
    // Paints until the count is reached or the time is up; returns the frames painted.
    auto paintFrames = [&](long count, long offset, double seconds) {
        const double end = Now() + seconds;
        long i = 0;
        for (; i < count && Now() < end; ++i) {
            const long frame = offset + i;
            GetSettings().styleId = styles[static_cast<std::size_t>(frame / 2) % styles.size()];
            if (frame % round == 0) {
                if (samples) samples->push_back(CurrentUsage());
                const bool larger = (frame / round) % 2 == 1;
                SetWindowPos(window, nullptr, 0, 0, kW + (larger ? 40 : 0), kH + (larger ? 20 : 0),
                             SWP_NOMOVE | SWP_NOZORDER);
            }
            PaintThrough(PaintSpectrumWindow, window);
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        }
        return i;
    };
    paintFrames(2 * round, 0, 1e9);  // settle: every style at both sizes
    const Usage before = CurrentUsage();
    const double leakStart = Now();
    std::vector<Usage> rounds;
    samples = &rounds;
    const long leakFrames = std::max(1L, paintFrames(1L << 30, 2 * round, leakSeconds));
    samples = nullptr;
    const double elapsed = Now() - leakStart;
    const Usage after = CurrentUsage();
    std::printf("\n%ld frames (%.1f rounds of all styles) in %.1f s (%.3f ms each, UpdateLayeredWindow included)\n",
                leakFrames, static_cast<double>(leakFrames) / round, elapsed, elapsed * 1000.0 / leakFrames);
    std::printf("GDI objects  %lu -> %lu\n", static_cast<unsigned long>(before.gdi),
                static_cast<unsigned long>(after.gdi));
    std::printf("USER objects %lu -> %lu\n", static_cast<unsigned long>(before.user),
                static_cast<unsigned long>(after.user));
    std::printf("GDI probe slot %u -> %u\n", before.gdiProbe, after.gdiProbe);
    // Growth over the second half of the run (the whole run when it is short).
    const Usage halfway = rounds.size() >= 4 ? rounds[rounds.size() / 2] : before;
    const char* measure = after.privateBytes ? "private bytes" : "working set (decides nothing)";
    std::printf("%s %.1f MB -> %.1f MB, second half %+.1f MB; each round:", measure, before.memoryMb, after.memoryMb,
                after.memoryMb - halfway.memoryMb);
    for (const Usage& u : rounds) std::printf(" %.0f", u.memoryMb);
    std::printf("\nC++ heap %.1f KB -> %.1f KB, second half %+.1f KB; each round:", before.heapKb, after.heapKb,
                after.heapKb - halfway.heapKb);
    for (const Usage& u : rounds) std::printf(" %.0f", u.heapKb);
    std::printf("\n");
    if (before.gdi == 0 && after.gdi == 0) std::printf("(GetGuiResources reports 0 here; the probe slot stands in)\n");

    DestroyWindow(window);
    FreeBackBuffer();
    ReleaseDC(nullptr, screen);

    const bool gdiGrew = after.gdi > before.gdi || after.gdiProbe > before.gdiProbe + 16;
    const bool memoryGrew =
        (after.privateBytes && after.memoryMb > halfway.memoryMb + 8.0) || after.heapKb > halfway.heapKb + 1024.0;
    if (gdiGrew || memoryGrew || !hiddenIdle) {
        std::printf("FAILED:%s%s%s\n", gdiGrew ? " GDI objects grew" : "", memoryGrew ? " memory grew" : "",
                    hiddenIdle ? "" : " hidden window rendered");
        return 1;
    }
    std::printf(after.privateBytes ? "flat: no GDI object or memory growth\n"
                                   : "flat: no GDI object or C++ heap growth (private bytes not reported here)\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int style = -1;
    bool list = false;
    bool leak = false;
    double leakSeconds = 600.0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--styles") == 0) list = true;
        if (std::strcmp(argv[i], "--style") == 0 && i + 1 < argc) style = std::atoi(argv[++i]);
        if (std::strcmp(argv[i], "--leak") == 0) leak = true;
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) leakSeconds = std::max(1.0, std::atof(argv[++i]));
    }

    LoadAppStrings(GetModuleHandleW(nullptr));
    LoadFixedSpectrum();
    GetSettings() = AppSettings();

    if (list) {
        for (int s = 0; s < kStyleCount; ++s)
            if (StyleRoutineFor(s)) std::printf("%d\n", s);
        return 0;
    }
    if (style >= 0) return RunStyle(style);
    if (leak) return RunLeak(leakSeconds);
    std::printf("usage: render_bench --styles | --style N | --leak [--seconds N]\n");
    return 2;
}
