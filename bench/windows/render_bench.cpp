// The Windows side of scripts/bench-render, under Wine. Five modes:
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
//     checks that a hidden window renders nothing, paints every style at two
//     sizes and 40 frames at a new size each, then paints through the real
//     window road as the program does while the user steps a style a second
//     (default 600 s), watching the GDI objects, the C++ heap and the resident
//     memory, whose slope per minute ends the output as a JSON line. Exit
//     code 1 when handles, the heap or private bytes (where reported) grow.
//   render_bench --program EXE [--seconds N]
//     starts the program itself (EXE) with the default recording endpoint as
//     its source, steps it a style a second by the arrow key and reports its
//     resident-memory slope the same way.
//   render_bench --record FILE
//     writes the Direct2D calls of one frame of every style, stepped to
//     through the window road, for draw_replay (tests/support/direct2d_tape.h).
//
// The resident memory also holds what the graphics stack keeps for itself:
// draw_replay, making the same Direct2D calls with no program code around
// them, shows how much of its slope is the graphics stack's own.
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

#include <objbase.h>

#include "app/startup.h"
#include "audio/capture.h"
#include "bench/common/fixed_spectrum.h"
#include "bench/windows/bench_clock.h"
#include "bench/windows/memory_trend.h"
#include "bench/windows/stepping_loop.h"
#include "core/app_settings.h"
#include "core/app_strings.h"
#include "core/catalogue.h"
#include "core/settings_file.h"
#include "core/window_messages.h"
#include "render/spectrum_renderer.h"
#include "tests/support/counting_direct2d.h"
#include "tests/support/layered_window.h"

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
    unsigned gdiProbe = 0;      // GDI objects alive, as GdiProbe reads them
    double memoryMb = 0.0;      // private bytes, else the working set
    bool privateBytes = false;  // memoryMb holds private bytes
    double heapKb = 0.0;        // live bytes of the C++ heap
};

// Where GetGuiResources answers 0 (Wine), the GDI handle table tells: it
// hands out every free slot before a new one, so the highest slot of many
// fresh objects lies as far above their number as there are objects alive
// (plus a fixed offset).
unsigned GdiProbe() {
    constexpr int kProbes = 4096;
    static HGDIOBJ pens[kProbes];
    unsigned highest = 0;
    for (HGDIOBJ& pen : pens) {
        pen = CreatePen(PS_SOLID, 1, 0);
        highest = std::max(highest, static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pen) & 0xFFFF));
    }
    for (HGDIOBJ pen : pens) DeleteObject(pen);
    return highest > kProbes ? highest - kProbes : 0;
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

HWND MakeWindow(bool visible) { return MakeLayeredWindow(L"TonfelRenderBenchWindow", 20, 20, kW, kH, visible); }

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

// What StepStyle does to the frames: the next style with its palette, and
// its name in the banner for 1.8 s.
void StepTo(int style) {
    GetSettings().styleId = style;
    GetSettings().ApplyStyleDefaultPalette(style);
    StyleBannerDeadline = GetTickCount64() + 1800;
}

// The styles that have a routine, in the order of the arrow keys.
std::vector<int> StylesInArrowOrder() {
    std::vector<int> styles;
    for (int position = 0; position < kStyleCount; ++position)
        if (StyleRoutineFor(StyleAtOrderIndex(position))) styles.push_back(StyleAtOrderIndex(position));
    return styles;
}

void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// Writes the Direct2D calls of one frame of every style, stepped to in the
// arrow order through the window road, as draw_replay plays them.
int RunRecord(const char* path) {
    std::FILE* out = std::fopen(path, "wb");
    if (!out) {
        std::printf("cannot write %s\n", path);
        return 2;
    }
    const HWND window = MakeWindow(true);
    int frames = 0;
    {
        Direct2DCounts counts;
        Direct2DTape tape(out);
        CountingFactoryScope counting(&counts, nullptr, &tape);
        if (!counting.ok()) {
            std::printf("no Direct2D factory\n");
            std::fclose(out);
            return 2;
        }
        for (int style : StylesInArrowOrder()) {
            StepTo(style);
            PaintThrough(PaintSpectrumWindow, window);  // the step's own frame makes the style's buffers
            // Stepping a style a second, the banner shows on every frame, however slow this one is.
            StyleBannerDeadline = GetTickCount64() + 60000;
            tape.BeginFrame(style);
            PaintThrough(PaintSpectrumWindow, window);
            tape.EndFrame();
            ++frames;
            PumpMessages();
        }
    }
    DestroyWindow(window);
    FreeBackBuffer();
    std::fclose(out);
    std::printf("recorded one frame of each of %d styles\n", frames);
    return 0;
}

// The program itself, started with the default recording endpoint as its
// source (Wine captures no playback endpoint) and stepped a style a second by
// the arrow key; its memory is sampled from here. Ended by its exit request.
int RunProgram(const char* exe, double seconds) {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    LoadSettings();
    const std::wstring source = GetDefaultDeviceId(1);
    if (!source.empty()) GetSettings().sourceId = source;
    SaveSettings(nullptr);
    CoUninitialize();

    std::wstring command = L"\"";
    for (const char* c = exe; *c; ++c) command += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    command += L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        std::printf("cannot start %s\n", exe);
        return 2;
    }
    HWND window = nullptr;
    const double shownBy = Now() + 120.0;
    while (Now() < shownBy && WaitForSingleObject(process.hProcess, 100) == WAIT_TIMEOUT)
        if ((window = FindWindowW(L"TonfelSpectrumWindow", nullptr)) && IsWindowVisible(window)) break;
    int result = 0;
    if (window && IsWindowVisible(window)) {
        std::printf("the program shows its window; stepping a style a second for %.0f s\n", seconds);
        MemoryTrend trend(process.hProcess);
        const double end = Now() + seconds;
        double nextStep = Now();
        while (Now() < end && WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT) {
            if (Now() >= nextStep) {
                PostMessageW(window, WM_KEYDOWN, VK_RIGHT, 0);
                nextStep += 1.0;
            }
            trend.Tick(0);
        }
        trend.Finish(0);
        trend.Report("program itself");
    } else {
        std::printf("the program did not show its window\n");
        result = 1;
    }
    if (window) PostMessageW(window, WM_EXIT_REQUEST, 0, 0);
    if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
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

    // Settle: two frames of every style at two sizes (a new back buffer and
    // target at each change).
    const HWND window = MakeWindow(true);
    const std::vector<int> styles = StylesInArrowOrder();
    for (int larger = 1; larger >= 0; --larger) {
        SetWindowPos(window, nullptr, 0, 0, kW + 40 * larger, kH + 20 * larger, SWP_NOMOVE | SWP_NOZORDER);
        for (int style : styles) {
            StepTo(style);
            for (int i = 0; i < 2; ++i) PaintThrough(PaintSpectrumWindow, window);
            PumpMessages();
        }
    }
    // Resizes: a new back buffer and target for each of 40 frames, which
    // leave the GDI objects as they were.
    const Usage beforeResizes = CurrentUsage();
    StepTo(styles.front());
    for (int i = 0; i < 40; ++i) {
        SetWindowPos(window, nullptr, 0, 0, kW + 40 * (i % 2), kH + 20 * (i % 2), SWP_NOMOVE | SWP_NOZORDER);
        PaintThrough(PaintSpectrumWindow, window);
        PumpMessages();
    }
    const Usage before = CurrentUsage();
    std::printf("40 resizes: GDI objects %lu -> %lu, GDI probe %u -> %u\n",
                static_cast<unsigned long>(beforeResizes.gdi), static_cast<unsigned long>(before.gdi),
                beforeResizes.gdiProbe, before.gdiProbe);

    // Then as the program while the user steps a style a second.
    // The C++ heap is compared at the same place of every cycle through the
    // styles: at the step away from each style, with that style's buffers.
    MemoryTrend trend;
    std::size_t next = 0;
    std::vector<double> firstCycleHeapKb(styles.size(), -1.0);
    double heapGrowthKb = 0.0;
    const double start = Now();
    const long long frames = RunSteppingLoop(
        window, leakSeconds, [&] { PaintThrough(PaintSpectrumWindow, window); },
        [&] {
            if (next > 0) {
                const double heapKb = LiveHeapBytes.load() / 1024.0;
                double& first = firstCycleHeapKb[(next - 1) % styles.size()];
                if (first < 0)
                    first = heapKb;
                else
                    heapGrowthKb = std::max(heapGrowthKb, heapKb - first);
            }
            StepTo(styles[next++ % styles.size()]);
        },
        trend);
    const double elapsed = Now() - start;
    const Usage after = CurrentUsage();

    std::printf("stepping a style a second: %lld frames in %.1f s (%.3f ms each, UpdateLayeredWindow included)\n",
                frames, elapsed, elapsed * 1000.0 / static_cast<double>(std::max(1LL, frames)));
    std::printf("GDI objects  %lu -> %lu\n", static_cast<unsigned long>(before.gdi),
                static_cast<unsigned long>(after.gdi));
    std::printf("USER objects %lu -> %lu\n", static_cast<unsigned long>(before.user),
                static_cast<unsigned long>(after.user));
    std::printf("GDI probe %u -> %u\n", before.gdiProbe, after.gdiProbe);
    if (before.gdi == 0 && after.gdi == 0) std::printf("(GetGuiResources reports 0 here; the GDI probe stands in)\n");
    std::printf(
        "C++ heap %.1f KB -> %.1f KB; %zu steps, at most %+.1f KB more than at the same step of the first cycle\n",
        before.heapKb, after.heapKb, next, heapGrowthKb);
    if (after.privateBytes) std::printf("private bytes %.1f MB -> %.1f MB\n", before.memoryMb, after.memoryMb);
    trend.Report("program drawing road");

    DestroyWindow(window);
    FreeBackBuffer();
    ReleaseDC(nullptr, screen);

    const bool gdiGrew = after.gdi > before.gdi || after.gdiProbe > before.gdiProbe + 8 ||
                         before.gdi > beforeResizes.gdi || before.gdiProbe > beforeResizes.gdiProbe + 8;
    const bool memoryGrew = (after.privateBytes && after.memoryMb > before.memoryMb + 8.0) || heapGrowthKb > 1024.0;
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
    const char* record = nullptr;
    const char* program = nullptr;
    double leakSeconds = 600.0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--styles") == 0) list = true;
        if (std::strcmp(argv[i], "--style") == 0 && i + 1 < argc) style = std::atoi(argv[++i]);
        if (std::strcmp(argv[i], "--leak") == 0) leak = true;
        if (std::strcmp(argv[i], "--record") == 0 && i + 1 < argc) record = argv[++i];
        if (std::strcmp(argv[i], "--program") == 0 && i + 1 < argc) program = argv[++i];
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
    if (record) return RunRecord(record);
    if (program) return RunProgram(program, leakSeconds);
    std::printf(
        "usage: render_bench --styles | --style N | --leak [--seconds N] | --record FILE | --program EXE [--seconds "
        "N]\n");
    return 2;
}
