/*
 * Works out the 96 band bytes in a single pass, with no tables or state kept between calls. The
 * newest samples are windowed into a complex array, which is reordered and transformed in place;
 * the bin magnitudes are then averaged per band, scaled and clamped. Nothing is written to raw
 * before the input checks pass.
 */
#include "audio/spectrum_straight.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <utility>
#include <vector>

bool ComputeRawBandsStraight(const float* samples, std::size_t count, double sampleRate, int sensitivity,
                             BandBytes& raw) {
    // The negated comparison also turns away a NaN rate.
    if (count < 1024 || !(sampleRate > 0.0)) return false;
    constexpr int n = 4096;
    const double pi = 3.14159265358979323846;

    const std::size_t used = count < 4096 ? count : 4096;
    const std::size_t start = count - used;
    std::vector<std::complex<double>> x(n);
    for (int i = 0; i < n; ++i) {
        double s = 0.0;
        if (static_cast<std::size_t>(i) < used) {
            const float v = samples[start + i];
            s = std::isfinite(v) ? static_cast<double>(v) : 0.0;
        }
        // The window spans all 4096 slots even for a shorter block, so 1024 samples meet only its
        // rising part, up to a weight of about 0.5.
        x[i] = std::complex<double>(s * (0.5 - 0.5 * std::cos(2.0 * pi * i / 4095.0)), 0.0);
    }

    // j counts in bit-reversed order beside i: 1, 2, 3 give 2048, 1024, 3072. Swapping only when i
    // < j keeps a pair from being swapped back.
    for (int i = 1, j = 0; i < n; ++i) {
        int bit = 2048;
        while (j & bit) {
            j ^= bit;
            bit /= 2;
        }
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }

    for (int len = 2; len <= n; len *= 2) {
        const double angle = -2.0 * pi / len;
        const std::complex<double> wlen(std::cos(angle), std::sin(angle));
        for (int b = 0; b < n; b += len) {
            std::complex<double> w(1.0, 0.0);
            for (int k = 0; k < len / 2; ++k) {
                const std::complex<double> u = x[b + k];
                const std::complex<double> t = w * x[b + k + len / 2];
                x[b + k] = u + t;
                x[b + k + len / 2] = u - t;
                w = w * wlen;
            }
        }
    }

    for (int i = 0; i < 96; ++i) {
        const double fLo = 25.0 * std::pow(800.0, i / 96.0);
        const double fHi = 25.0 * std::pow(800.0, (i + 1) / 96.0);
        // Edges past the spectrum are cut before the conversion (undefined otherwise).
        const double loBin = fLo * 4096.0 / sampleRate;
        const double hiBin = fHi * 4096.0 / sampleRate;
        // At 48000 Hz band 0 runs from bin 2.13 to 2.29, so lo is 2 and hi is 3; the added 1 makes
        // narrow bands share bins with their neighbours.
        std::uint64_t lo = loBin < 4096.0 ? static_cast<std::uint64_t>(loBin) : 4096;
        std::uint64_t hi = (hiBin < 4096.0 ? static_cast<std::uint64_t>(hiBin) : 4096) + 1;
        if (lo < 1) lo = 1;
        if (hi > 2048) hi = 2048;
        double avg = 0.0;
        // A band wholly above half the sample rate has lo > hi and stays at 0.
        if (lo <= hi) {
            double sum = 0.0;
            for (std::uint64_t k = lo; k <= hi; ++k) sum += std::sqrt(std::norm(x[k]));
            avg = sum / static_cast<double>(hi - lo + 1) / 4096.0;
        }
        double value = 255.0 * std::pow(avg * 128.0 * sensitivity / 100.0, 0.7);
        // Written so that NaN becomes 0 too, since converting it to a byte is undefined.
        if (!(value > 0.0)) value = 0.0;
        if (value > 255.0) value = 255.0;
        raw[i] = static_cast<std::uint8_t>(value);
    }
    return true;
}
