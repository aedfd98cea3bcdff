// The analysis runs after every captured packet, so everything that does not
// depend on the samples is computed once: the window weights, the
// bit-reversal permutation, the twiddle factors of each stage (taken from the
// same w = w * wlen recurrence a plain transform runs, so every bit matches)
// and the bin range of each band for the last sample rate. The transform works
// on separate real and imaginary arrays, which the compiler vectorises; the
// products and sums are the same ones std::complex would form.
#include "audio/spectrum_analyser.h"

#include <cmath>
#include <complex>

std::array<std::uint8_t, kBandCount> BandLevels{};
std::mutex BandMutex;
std::vector<float> WaveformSamples;
std::mutex WaveformMutex;

std::atomic<int> AnalyserSensitivity{70};
std::atomic<int> AnalyserSmoothing{55};

namespace {

constexpr int kN = static_cast<int>(kAnalysisSize);
constexpr int kHalfN = kN / 2;  // highest bin used
constexpr double kPi = 3.14159265358979323846;

struct TransformTables {
    double window[kN];
    std::uint16_t source[kN];  // after the bit-reversal swaps, X[i] holds input[source[i]]
    // Twiddles of the stage with half-length h at [h - 1, 2h - 2].
    double twiddleRe[kN];
    double twiddleIm[kN];
};

TransformTables BuildTables() {
    TransformTables t{};
    for (int i = 0; i < kN; ++i) t.window[i] = 0.5 - 0.5 * std::cos(2.0 * kPi * i / 4095.0);

    for (int i = 0; i < kN; ++i) t.source[i] = static_cast<std::uint16_t>(i);
    for (int i = 1, j = 0; i < kN; ++i) {
        int bit = kN >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(t.source[i], t.source[j]);
    }

    for (int len = 2; len <= kN; len <<= 1) {
        const double angle = -2.0 * kPi / len;
        const std::complex<double> wlen(std::cos(angle), std::sin(angle));
        std::complex<double> w(1.0, 0.0);
        const int half = len / 2;
        for (int k = 0; k < half; ++k) {
            t.twiddleRe[half - 1 + k] = w.real();
            t.twiddleIm[half - 1 + k] = w.imag();
            w *= wlen;
        }
    }
    return t;
}

const TransformTables& Tables() {
    static const TransformTables tables = BuildTables();
    return tables;
}

// Bin index of a frequency edge, as an unsigned conversion of the floor.
// Values past the spectrum are cut at kN first: they give an empty range
// either way, and the conversion of a huge double would be undefined.
std::uint64_t EdgeBin(double x) { return x < static_cast<double>(kN) ? static_cast<std::uint64_t>(x) : kN; }

struct BandBins {
    double rate = 0.0;
    int lo[kBandCount];
    int hi[kBandCount];  // lo > hi: the band lies above half the rate
    int top;             // highest bin any band reads
};

const BandBins& BinsFor(double rate) {
    thread_local BandBins bins;
    if (bins.rate == rate) return bins;
    bins.rate = rate;
    bins.top = 0;
    for (int i = 0; i < kBandCount; ++i) {
        const double fLo = 25.0 * std::pow(800.0, i / 96.0);
        const double fHi = 25.0 * std::pow(800.0, (i + 1) / 96.0);
        std::uint64_t lo = EdgeBin(fLo * 4096.0 / rate);
        if (lo < 1) lo = 1;
        std::uint64_t hi = EdgeBin(fHi * 4096.0 / rate) + 1;
        if (hi > static_cast<std::uint64_t>(kHalfN)) hi = kHalfN;
        bins.lo[i] = static_cast<int>(lo);
        bins.hi[i] = static_cast<int>(hi);
        if (lo <= hi && bins.hi[i] > bins.top) bins.top = bins.hi[i];
    }
    return bins;
}

std::uint8_t ClampToByte(double v) {
    if (!(v > 0.0)) return 0;  // also NaN
    if (v > 255.0) return 255;
    return static_cast<std::uint8_t>(v);
}

double CleanSample(float s) { return std::isfinite(s) ? static_cast<double>(s) : 0.0; }

}  // namespace

bool ComputeRawBands(const float* samples, std::size_t count, double sampleRate, int sensitivity, BandBytes& raw) {
    if (count < kMinAnalysisSamples || !(sampleRate > 0.0)) return false;
    const TransformTables& t = Tables();
    const BandBins& bins = BinsFor(sampleRate);

    const std::size_t used = count < kAnalysisSize ? count : kAnalysisSize;
    const float* block = samples + (count - used);

    alignas(16) double re[kN];
    alignas(16) double im[kN];
    for (int i = 0; i < kN; ++i) {
        const int from = t.source[i];
        const double s = static_cast<std::size_t>(from) < used ? CleanSample(block[from]) : 0.0;
        re[i] = s * t.window[from];
        im[i] = 0.0;
    }

    // First stage: the twiddle is exactly (1, 0) and the imaginary parts are
    // +0, so the product is the input itself and the sums stay real.
    for (int b = 0; b < kN; b += 2) {
        const double u = re[b];
        const double v = re[b + 1];
        re[b] = u + v;
        re[b + 1] = u - v;
    }
    for (int half = 2; half < kN; half <<= 1) {
        const double* wr = t.twiddleRe + half - 1;
        const double* wi = t.twiddleIm + half - 1;
        for (int b = 0; b < kN; b += 2 * half) {
            double* __restrict ar = re + b;
            double* __restrict ai = im + b;
            double* __restrict br = re + b + half;
            double* __restrict bi = im + b + half;
            for (int k = 0; k < half; ++k) {
                const double tr = wr[k] * br[k] - wi[k] * bi[k];
                const double ti = wr[k] * bi[k] + wi[k] * br[k];
                const double ur = ar[k];
                const double ui = ai[k];
                ar[k] = ur + tr;
                ai[k] = ui + ti;
                br[k] = ur - tr;
                bi[k] = ui - ti;
            }
        }
    }

    double magnitude[kHalfN + 1];
    for (int k = 1; k <= bins.top; ++k) magnitude[k] = std::abs(std::complex<double>(re[k], im[k]));

    for (int i = 0; i < kBandCount; ++i) {
        const int lo = bins.lo[i];
        const int hi = bins.hi[i];
        double avg = 0.0;
        if (lo <= hi) {
            double sum = 0.0;
            for (int k = lo; k <= hi; ++k) sum += magnitude[k];
            avg = sum / static_cast<double>(hi - lo + 1) / 4096.0;
        }
        raw[i] = ClampToByte(255.0 * std::pow(avg * 128.0 * sensitivity / 100.0, 0.7));
    }
    return true;
}

void SmoothBands(BandBytes& levels, const BandBytes& raw, int smoothing) {
    const float factor = 0.08f + static_cast<float>(smoothing) * 0.009f;
    for (int i = 0; i < kBandCount; ++i) {
        const float level = static_cast<float>(levels[i]);
        const float next = level + (static_cast<float>(raw[i]) - level) * factor;
        levels[i] = next > 0.0f ? (next < 255.0f ? static_cast<std::uint8_t>(next) : 255) : 0;
    }
}

void AnalyseSpectrum(const std::vector<float>& samples, double sampleRate) {
    BandBytes raw;
    if (!ComputeRawBands(samples.data(), samples.size(), sampleRate,
                         AnalyserSensitivity.load(std::memory_order_relaxed), raw))
        return;
    const int smoothing = AnalyserSmoothing.load(std::memory_order_relaxed);

    // The copy is made before locking and swapped in; the spare keeps the
    // previous block's storage so that a steady stream allocates nothing.
    thread_local std::vector<float> spare;
    spare.resize(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) spare[i] = std::isfinite(samples[i]) ? samples[i] : 0.0f;

    std::lock_guard<std::mutex> bands(BandMutex);
    SmoothBands(BandLevels, raw, smoothing);
    std::lock_guard<std::mutex> waveform(WaveformMutex);
    WaveformSamples.swap(spare);
}
