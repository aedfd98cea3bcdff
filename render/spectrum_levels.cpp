/*
 * Turns the analyser's band bytes and the window settings into one plain frame record and answers
 * level queries on it. PublishedFrameData copies the shared data under its locks and hands it to
 * MakeFrameData; from then on the level functions read only the record, so they need no lock and
 * agree with each other for the whole frame. Single and interpolated bar levels go through
 * BarLevel, while PeakMax reads the bands directly.
 */
#include "render/spectrum_levels.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/catalogue.h"

BarLayout ComputeBarLayout(int windowWidth, int blockWidth, int horizontalGap) {
    const float w = static_cast<float>(windowWidth);
    const float bw = static_cast<float>(blockWidth);
    const float gap = static_cast<float>(horizontalGap);
    // The floor of 8 also keeps the divisor positive for zero settings. A 1920 pixel window with
    // block 10 and gap 2 gives 160, capped to 96 bars; they span 96 * 12 - 2 = 1150 pixels and the
    // rest of the row stays empty.
    const float perBar = std::max(1.0f, w / std::max(8.0f, bw + gap));
    BarLayout layout;
    layout.count = static_cast<unsigned>(std::min(96.0f, std::max(1.0f, std::floor(perBar))));
    const float n = static_cast<float>(layout.count);
    // With a gap of zero or more, the window's share limits the width only when one block is wider
    // than the window: width 40 and block 60 give a single bar of 40.
    layout.width = std::max(4.0f, std::min(bw, (w - gap * (n - 1.0f)) / n));
    layout.gap = gap;
    return layout;
}

SpectrumFrameData MakeFrameData(int width, int height, float time, const std::array<std::uint8_t, kBandCount>& bands,
                                float rms, int styleId, int blockWidth, int horizontalGap) {
    SpectrumFrameData f;
    f.width = width;
    f.height = height;
    f.time = time;
    f.bands = bands;
    f.rms = rms;
    const BarLayout layout = ComputeBarLayout(width, blockWidth, horizontalGap);
    f.barCount = layout.count;
    f.barWidth = layout.width;
    f.barGap = layout.gap;
    f.styleIndex = WrapStyleIndex(styleId);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    f.centerY = 0.5f * h;
    f.ringCenter = PointF{0.5f * w, 0.48f * h};
    f.ringRadius = 0.22f * static_cast<float>(std::min(width, height));
    return f;
}

float WaveformRms(const std::vector<float>& samples) {
    if (samples.empty()) return 0.0f;
    double sum = 0.0;
    for (float x : samples) sum += static_cast<double>(x * x);
    return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
}

SpectrumFrameData PublishedFrameData(int width, int height, float time, int styleId, int blockWidth,
                                     int horizontalGap) {
    std::array<std::uint8_t, kBandCount> bands;
    {
        std::lock_guard<std::mutex> lock(BandMutex);
        bands = BandLevels;
    }
    float rms = 0.0f;
    {
        // Taken after BandMutex is released, so no lock order arises; bands and RMS may therefore
        // stem from different updates.
        std::lock_guard<std::mutex> lock(WaveformMutex);
        rms = WaveformRms(WaveformSamples);
    }
    return MakeFrameData(width, height, time, bands, rms, styleId, blockWidth, horizontalGap);
}

float FrameTimeSeconds(std::uint64_t nowMs, std::uint64_t startMs) {
    const std::uint64_t elapsed = nowMs >= startMs ? nowMs - startMs : 0;
    return static_cast<float>(elapsed % kFrameTimePeriodMs) / 1000.0f;
}

int BarLevel(const SpectrumFrameData& frame, unsigned i) {
    const unsigned n = std::max(1u, frame.barCount);
    const unsigned bands = static_cast<unsigned>(kBandCount);
    // Integer bounds share out the bands without holes: with 64 bars, bar 0 reads band 0 and bar 1
    // reads bands 1 and 2. An i at or past n gives an empty range and level 0.
    const unsigned lo = std::min(bands, bands * i / n);
    const unsigned hi = std::min(bands, bands * (i + 1) / n);
    unsigned sum = 0;
    unsigned mx = 0;
    for (unsigned k = lo; k < hi; ++k) {
        sum += frame.bands[k];
        mx = std::max(mx, static_cast<unsigned>(frame.bands[k]));
    }
    const float avg = static_cast<float>(sum) / static_cast<float>(std::max(1u, hi > lo ? hi - lo : 0u));
    const float wgt = 0.2f + 0.12f * static_cast<float>(i) / static_cast<float>(std::max(1u, n - 1));
    const float ripple = i < n / 3 ? 1.0f + 0.09f * std::sin(2.17f * static_cast<float>(i)) : 1.0f;
    const float v = (avg * (1.0f - wgt) + static_cast<float>(mx) * wgt) * ripple;
    return static_cast<int>(std::clamp(v, 0.0f, 255.0f));
}

float Level01(const SpectrumFrameData& frame, unsigned i) { return static_cast<float>(BarLevel(frame, i)) / 255.0f; }

float InterpolatedLevel(const SpectrumFrameData& frame, float f) {
    const unsigned n = std::max(1u, frame.barCount);
    const float p = std::clamp(f, 0.0f, 1.0f) * static_cast<float>(std::max(1u, n - 1));
    // At f = 1 k is the last bar, and the right neighbour below is capped to that same bar.
    const unsigned k = std::min(static_cast<unsigned>(p), n - 1);
    const float frac = p - static_cast<float>(k);
    const float a = static_cast<float>(BarLevel(frame, k));
    const float b = static_cast<float>(BarLevel(frame, std::min(k + 1, n - 1)));
    return (a + (b - a) * frac) / 255.0f;
}

float PeakMax(const SpectrumFrameData& frame, unsigned i, unsigned c) {
    const unsigned bands = static_cast<unsigned>(kBandCount);
    c = std::max(1u, c);
    const unsigned lo = bands * i / c;
    // The extra band keeps the range from being empty when c exceeds the band count: c = 192, i =
    // 1 reads bands 0 and 1.
    const unsigned hi = std::min(bands, bands * (i + 1) / c + 1);
    float mx = 0.0f;
    for (unsigned k = lo; k < hi; ++k) mx = std::max(mx, static_cast<float>(frame.bands[k]) / 255.0f);
    return mx;
}

PointF PolarPoint(const SpectrumFrameData& frame, float angle, float radius) {
    return PointF{frame.ringCenter.x + std::cos(angle) * radius, frame.ringCenter.y + std::sin(angle) * radius};
}
