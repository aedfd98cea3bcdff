// The fixed input of the render benches and the gallery: a spectrum with a
// strong bass hump, a mid peak and a falling top, and a moderate loudness.
#pragma once

#include <cmath>
#include <mutex>

#include "audio/spectrum_analyser.h"

inline void LoadFixedSpectrum() {
    {
        std::lock_guard<std::mutex> lock(BandMutex);
        for (int k = 0; k < kBandCount; ++k) {
            const double x = k;
            const double bass = 0.55 * std::exp(-((x - 10) / 9) * ((x - 10) / 9));
            const double mid = 0.35 * std::exp(-((x - 46) / 7) * ((x - 46) / 7));
            const double floor = 0.38 * (1.0 - x / 120.0) + 0.06 * std::sin(x * 0.9);
            const double v = std::fmin(1.0, bass + mid + floor);
            BandLevels[k] = static_cast<std::uint8_t>(255.0 * std::fmax(0.0, v));
        }
    }
    std::lock_guard<std::mutex> lock(WaveformMutex);
    WaveformSamples.resize(4096);
    for (std::size_t i = 0; i < WaveformSamples.size(); ++i)
        WaveformSamples[i] = static_cast<float>(0.17 * std::sin(static_cast<double>(i) * 0.07));
}
