// The values of one spectrum frame that every style reads, the bar layout and
// the level functions that turn the 96 band bytes into bar levels. Pure: no
// Windows header. Levels are fractions 0..1 unless a byte 0..255 is said.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "audio/spectrum_analyser.h"
#include "ui/draw_geometry.h"

// One bar per barBlockWidth + gap pixels (at least 8), 1..96 bars starting at
// the left edge; bar i spans x = i (width + gap) to that plus width.
struct BarLayout {
    unsigned count = 1;
    float width = 4.0f;
    float gap = 0.0f;
};

BarLayout ComputeBarLayout(int windowWidth, int blockWidth, int horizontalGap);

// Everything of a frame but its Direct2D objects (see render/spectrum_frame.h).
struct SpectrumFrameData {
    int width = 1;                                 // w, pixels, > 0
    int height = 1;                                // h
    float time = 0.0f;                             // t, seconds (FrameTimeSeconds)
    std::array<std::uint8_t, kBandCount> bands{};  // b[k], 0..255
    float rms = 0.0f;
    unsigned barCount = 1;  // n, 1..96
    float barWidth = 4.0f;
    float barGap = 0.0f;
    float centerY = 0.5f;      // 0.5 h
    PointF ringCenter;         // (0.5 w, 0.48 h)
    float ringRadius = 0.22f;  // 0.22 min(w, h)
    int styleIndex = 0;        // 0..49
};

// Fills the derived fields (layout, centre line, ring, style index) from the
// size, the block settings and the style id.
SpectrumFrameData MakeFrameData(int width, int height, float time, const std::array<std::uint8_t, kBandCount>& bands,
                                float rms, int styleId, int blockWidth, int horizontalGap);

// Root mean square: squares in single, sum and root in double; 0 when empty.
float WaveformRms(const std::vector<float>& samples);

// MakeFrameData of what the analyser has published: BandLevels copied under
// BandMutex and the RMS of WaveformSamples under WaveformMutex, each lock
// taken alone.
SpectrumFrameData PublishedFrameData(int width, int height, float time, int styleId, int blockWidth, int horizontalGap);

// Period after which the frame time starts again at 0: below 2^14 s a float
// still resolves 1 ms, so animations keep millisecond steps for ever.
constexpr std::uint64_t kFrameTimePeriodMs = 4ull * 3600ull * 1000ull;
// Seconds since the program's start (both in GetTickCount64 milliseconds),
// wrapped every kFrameTimePeriodMs.
float FrameTimeSeconds(std::uint64_t nowMs, std::uint64_t startMs);

// Level byte 0..255 of bar i: average and maximum of its bands, the maximum
// weighted 0.2 for the first bar up to 0.32 for the last, and a fixed ripple
// over the lowest third of the bars.
int BarLevel(const SpectrumFrameData& frame, unsigned i);
float Level01(const SpectrumFrameData& frame, unsigned i);
// The bar level at a fractional place 0..1 of the bar row, interpolated.
float InterpolatedLevel(const SpectrumFrameData& frame, float f);
// Maximum of b[k] / 255 over point i's share of c points plus one border band.
float PeakMax(const SpectrumFrameData& frame, unsigned i, unsigned c);
// ringCenter + radius (cos, sin) of angle; y points down.
PointF PolarPoint(const SpectrumFrameData& frame, float angle, float radius);
