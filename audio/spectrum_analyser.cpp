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
#include <cstring>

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
    // Twiddles of the stage with half-length h at [h, 2h - 1] (aligned pairs).
    alignas(16) double twiddleRe[kN];
    alignas(16) double twiddleIm[kN];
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
            t.twiddleRe[half + k] = w.real();
            t.twiddleIm[half + k] = w.imag();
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

// One radix-2 stage: X[b+k] = u + w X[b+k+h], X[b+k+h] = u - w X[b+k+h].
void SingleStage(double* re, double* im, int half, const TransformTables& t) {
    const double* wr = t.twiddleRe + half;
    const double* wi = t.twiddleIm + half;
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

// Two doubles per operation; element-wise IEEE arithmetic, so the results
// are those of the scalar code.
typedef double Pair __attribute__((vector_size(16)));

inline Pair Load(const double* p) {
    Pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void Store(double* p, Pair v) { std::memcpy(p, &v, sizeof v); }

// The stages of half-length h and 2h (h >= 2) in one pass: each group of four
// points goes through both butterflies in registers, halving the memory
// traffic; the products and sums are those of two single stages.
void FusedStages(double* re, double* im, int half, const TransformTables& t) {
    const double* w1r = t.twiddleRe + half;
    const double* w1i = t.twiddleIm + half;
    const double* w2r = t.twiddleRe + 2 * half;
    const double* w2i = t.twiddleIm + 2 * half;
    for (int b = 0; b < kN; b += 4 * half) {
        double* r0 = re + b;
        double* i0 = im + b;
        double* r1 = r0 + half;
        double* i1 = i0 + half;
        double* r2 = r1 + half;
        double* i2 = i1 + half;
        double* r3 = r2 + half;
        double* i3 = i2 + half;
        for (int k = 0; k < half; k += 2) {
            // Stage h: (0, 1) and (2, 3) with twiddle w1[k].
            const Pair wr = Load(w1r + k), wi = Load(w1i + k);
            const Pair ar = Load(r0 + k), ai = Load(i0 + k);
            const Pair cr = Load(r1 + k), ci = Load(i1 + k);
            const Pair er = Load(r2 + k), ei = Load(i2 + k);
            const Pair gr = Load(r3 + k), gi = Load(i3 + k);
            const Pair t1r = wr * cr - wi * ci;
            const Pair t1i = wr * ci + wi * cr;
            const Pair t2r = wr * gr - wi * gi;
            const Pair t2i = wr * gi + wi * gr;
            const Pair a1r = ar + t1r, a1i = ai + t1i;
            const Pair c1r = ar - t1r, c1i = ai - t1i;
            const Pair e1r = er + t2r, e1i = ei + t2i;
            const Pair g1r = er - t2r, g1i = ei - t2i;
            // Stage 2h: (0, 2) with w2[k], (1, 3) with w2[k + h].
            const Pair vr = Load(w2r + k), vi = Load(w2i + k);
            const Pair xr = Load(w2r + k + half), xi = Load(w2i + k + half);
            const Pair t3r = vr * e1r - vi * e1i;
            const Pair t3i = vr * e1i + vi * e1r;
            const Pair t4r = xr * g1r - xi * g1i;
            const Pair t4i = xr * g1i + xi * g1r;
            Store(r0 + k, a1r + t3r);
            Store(i0 + k, a1i + t3i);
            Store(r2 + k, a1r - t3r);
            Store(i2 + k, a1i - t3i);
            Store(r1 + k, c1r + t4r);
            Store(i1 + k, c1i + t4i);
            Store(r3 + k, c1r - t4r);
            Store(i3 + k, c1i - t4i);
        }
    }
}

std::uint8_t ClampToByte(double v) {
    if (!(v > 0.0)) return 0;  // also NaN
    if (v > 255.0) return 255;
    return static_cast<std::uint8_t>(v);
}

}  // namespace

bool ComputeRawBands(const float* samples, std::size_t count, double sampleRate, int sensitivity, BandBytes& raw) {
    if (count < kMinAnalysisSamples || !(sampleRate > 0.0)) return false;
    const TransformTables& t = Tables();
    const BandBins& bins = BinsFor(sampleRate);

    const std::size_t used = count < kAnalysisSize ? count : kAnalysisSize;
    const float* block = samples + (count - used);

    // Windowed input in time order; a finite s gives s - s == 0, NaN and
    // infinities do not (a branch-free test the compiler vectorises).
    alignas(16) double windowed[kN];
    for (std::size_t i = 0; i < used; ++i) {
        const double s = block[i];
        windowed[i] = (s - s == 0.0 ? s : 0.0) * t.window[i];
    }
    for (std::size_t i = used; i < kAnalysisSize; ++i) windowed[i] = 0.0;

    // The first two stages on real input, fused with the bit-reversal
    // gather. With imaginary parts +0 the first stage's twiddle (1, 0)
    // passes values through unchanged, and the second stage's products
    // reduce to wr * x and wi * x; the results equal the general butterfly's
    // up to the sign of zeros, which no later step can tell apart.
    alignas(16) double re[kN];
    alignas(16) double im[kN];
    {
        const double wr = t.twiddleRe[3];
        const double wi = t.twiddleIm[3];
        for (int b = 0; b < kN; b += 4) {
            const double x0 = windowed[t.source[b]];
            const double x1 = windowed[t.source[b + 1]];
            const double x2 = windowed[t.source[b + 2]];
            const double x3 = windowed[t.source[b + 3]];
            const double p0 = x0 + x1;
            const double p1 = x0 - x1;
            const double p2 = x2 + x3;
            const double p3 = x2 - x3;
            const double tr = wr * p3;
            const double ti = wi * p3;
            re[b] = p0 + p2;
            im[b] = 0.0;
            re[b + 2] = p0 - p2;
            im[b + 2] = 0.0;
            re[b + 1] = p1 + tr;
            im[b + 1] = ti;
            re[b + 3] = p1 - tr;
            im[b + 3] = -ti;
        }
    }
    // Stages of half-length 4 up to 512 two at a time (the same butterflies,
    // one pass over the data instead of two), then 1024; the last follows.
    for (int half = 4; half < 1024; half <<= 2) FusedStages(re, im, half, t);
    SingleStage(re, im, 1024, t);
    // Last stage: only bins 1..top are read, so the upper half is needed
    // for bin 2048 alone.
    {
        const double* wr = t.twiddleRe + kHalfN;
        const double* wi = t.twiddleIm + kHalfN;
        const int end = bins.top < kHalfN ? bins.top + 1 : kHalfN;
        for (int k = 1; k < end; ++k) {
            const double tr = wr[k] * re[kHalfN + k] - wi[k] * im[kHalfN + k];
            const double ti = wr[k] * im[kHalfN + k] + wi[k] * re[kHalfN + k];
            re[k] += tr;
            im[k] += ti;
        }
        if (bins.top >= kHalfN) {
            const double tr = wr[0] * re[kHalfN] - wi[0] * im[kHalfN];
            const double ti = wr[0] * im[kHalfN] + wi[0] * re[kHalfN];
            re[kHalfN] = re[0] - tr;
            im[kHalfN] = im[0] - ti;
        }
    }

    double magnitude[kHalfN + 1];
    // |X| as sqrt(re^2 + im^2): the spectrum never comes near overflow (at
    // most 4096 * FLT_MAX before squaring), and unlike hypot() the cost does
    // not depend on the data.
    for (int k = 1; k <= bins.top; ++k) magnitude[k] = std::sqrt(re[k] * re[k] + im[k] * im[k]);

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
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const float v = samples[i];
        spare[i] = v - v == 0.0f ? v : 0.0f;  // NaN and infinities as 0, vectorised
    }

    std::lock_guard<std::mutex> bands(BandMutex);
    SmoothBands(BandLevels, raw, smoothing);
    std::lock_guard<std::mutex> waveform(WaveformMutex);
    WaveformSamples.swap(spare);
}

void ClearPublishedBands() {
    std::lock_guard<std::mutex> bands(BandMutex);
    BandLevels.fill(0);
    std::lock_guard<std::mutex> waveform(WaveformMutex);
    WaveformSamples.clear();
}
