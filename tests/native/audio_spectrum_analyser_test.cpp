/*
 * Checks the path from a block of samples to 96 display bytes: windowing, transform, averaging of
 * bins into bands, gain, and smoothing over time. ComputeRawBands is tested as a function of its
 * arguments, against a slow DFT and against a step-by-step form. AnalyseSpectrum works on shared
 * globals instead: it takes sensitivity and smoothing from atomics and publishes to BandLevels and
 * WaveformSamples. Since smoothing builds on the previous levels, the fixture resets those globals
 * around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "audio/spectrum_analyser.h"
#include "audio/spectrum_straight.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The phase is computed from the sample index and not accumulated, so rounding errors do not add
// up over long blocks.
std::vector<float> Sine(double freq, double rate, double amplitude, std::size_t count) {
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<float>(amplitude * std::sin(2.0 * kPi * freq * static_cast<double>(i) / rate));
    return out;
}

std::vector<float> Noise(std::size_t count, float amplitude, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-amplitude, amplitude);
    std::vector<float> out(count);
    for (float& v : out) v = dist(rng);
    return out;
}

// Uses EXPECT because an ASSERT needs a function that returns void. If the computation is refused,
// the zeroed bands are returned and the failure is still recorded. The default sensitivity equals
// the one the fixture stores, so results can be compared with those of AnalyseSpectrum.
BandBytes Raw(const std::vector<float>& s, double rate, int sensitivity = 70) {
    BandBytes raw{};
    EXPECT_TRUE(ComputeRawBands(s.data(), s.size(), rate, sensitivity, raw));
    return raw;
}

// On a tie this returns the lowest band, so callers that need a clear winner must avoid saturated
// bands.
int LoudestBand(const BandBytes& b) { return static_cast<int>(std::max_element(b.begin(), b.end()) - b.begin()); }

// Bin range of a band, as the analyser defines it.
void BandBins(int band, double rate, int& lo, int& hi) {
    // Band edges run from 25 Hz to 20000 Hz in equal ratios, and a bin is rate / 4096 wide. Bin 0,
    // the constant part, is skipped. Band 0 at 48000 Hz starts at 25 * 4096 / 48000 = 2.13, so lo
    // is 2.
    lo = std::max(1, static_cast<int>(25.0 * std::pow(800.0, band / 96.0) * 4096.0 / rate));
    // The upper bin is inclusive and lies one past the truncated edge, so a band is not empty at
    // low frequencies and neighbours may share bins. The cap at 2048 is half the rate; a band that
    // starts above it ends up with lo > hi.
    hi = std::min(2048, static_cast<int>(25.0 * std::pow(800.0, (band + 1) / 96.0) * 4096.0 / rate) + 1);
}

class AnalyserTest : public ::testing::Test {
protected:
    // Resetting before and after keeps levels and settings from leaking into or out of a test that
    // fails early.
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        BandLevels.fill(0);
        WaveformSamples.clear();
        AnalyserSensitivity.store(70);
        AnalyserSmoothing.store(55);
    }
};

// A direct DFT of the same windowed block, band averages and gain formula in
// double: the fast transform may differ from it only by rounding.
TEST_F(AnalyserTest, MatchesNaiveDftOfWindowedBlock) {
    for (unsigned seed : {1u, 2u}) {
        const double rate = seed == 1 ? 48000.0 : 22050.0;
        const std::vector<float> s = Noise(4096, 0.3f, seed);
        std::vector<double> windowed(4096);
        // Hann window over 4095 intervals, so the first and the last sample are both weighted with
        // 0.
        for (int i = 0; i < 4096; ++i) windowed[i] = s[i] * (0.5 - 0.5 * std::cos(2.0 * kPi * i / 4095.0));

        BandBytes expected{};
        for (int band = 0; band < kBandCount; ++band) {
            int lo, hi;
            BandBins(band, rate, lo, hi);
            double sum = 0.0;
            for (int k = lo; k <= hi; ++k) {
                double re = 0.0, im = 0.0;
                for (int n = 0; n < 4096; ++n) {
                    // Reducing k * n modulo 4096 in integers is exact and keeps the angle within
                    // one turn, where sin and cos lose no precision to a large argument.
                    const double a = -2.0 * kPi * static_cast<double>((static_cast<long>(k) * n) % 4096) / 4096.0;
                    re += windowed[n] * std::cos(a);
                    im += windowed[n] * std::sin(a);
                }
                sum += std::hypot(re, im);
            }
            // Magnitudes are averaged, not powers. A band above half the rate has no bins, and the
            // guard avoids dividing by zero or a negative count.
            const double avg = lo <= hi ? sum / (hi - lo + 1) / 4096.0 : 0.0;
            // With sensitivity 70 the factor is 89.6, so a band saturates at 255 once avg reaches
            // about 0.0112. The exponent 0.7 lifts quiet bands relative to loud ones.
            const double v = std::clamp(255.0 * std::pow(avg * 128.0 * 70 / 100.0, 0.7), 0.0, 255.0);
            expected[band] = static_cast<std::uint8_t>(v);
        }
        const BandBytes raw = Raw(s, rate);
        int nonzero = 0;
        for (int band = 0; band < kBandCount; ++band) {
            // The byte is truncated, so a tiny rounding difference near a whole number can move it
            // by one.
            EXPECT_NEAR(raw[band], expected[band], 1) << "band " << band << " seed " << seed;
            nonzero += raw[band] != 0;
        }
        // Guards against a pass in which both sides are almost entirely zero.
        EXPECT_GT(nonzero, 80);
    }
}

// Every byte equals the step-by-step form, over lengths, rates, sensitivities
// and awkward samples (zeros, denormals, NaN, infinities, huge values).
TEST_F(AnalyserTest, SameBytesAsStraightForm) {
    std::mt19937 rng(7);
    const double rates[] = {
        1.0, 8000.0, 44100.0, 48000.0, 96000.0, 384000.0, 1e-300, 1e300, std::numeric_limits<double>::infinity()};
    // Covers the shortest accepted length, padded blocks, the exact transform size and blocks of
    // which just the end is analysed.
    const std::size_t lengths[] = {1024, 1500, 4095, 4096, 4097, 9000};
    int cases = 0;
    for (double rate : rates) {
        for (std::size_t length : lengths) {
            std::vector<float> s = Noise(length, 1.0f, static_cast<unsigned>(rng()));
            // Six lengths against five kinds shift the pairing by one per rate: length 1024 gets
            // kind 0 at the first rate and kind 1 at the second. Kind 0 leaves the noise as it is.
            const int kind = cases % 5;
            for (std::size_t i = 0; i < s.size(); ++i) {
                if (kind == 1 && i % 3 == 0) s[i] = 0.0f;
                if (kind == 2 && i % 5 == 0) s[i] = std::numeric_limits<float>::denorm_min() * (i % 7);
                if (kind == 3 && i % 97 == 0) s[i] = std::numeric_limits<float>::quiet_NaN();
                if (kind == 3 && i % 89 == 0) s[i] = -std::numeric_limits<float>::infinity();
                if (kind == 4 && i % 11 == 0) s[i] = std::numeric_limits<float>::max();
            }
            for (int sensitivity : {3, 70, 200}) {
                BandBytes fast{}, straight{};
                ASSERT_TRUE(ComputeRawBands(s.data(), s.size(), rate, sensitivity, fast));
                ASSERT_TRUE(ComputeRawBandsStraight(s.data(), s.size(), rate, sensitivity, straight));
                // No tolerance here: reordering float operations in the fast form can change a
                // byte and fail this.
                ASSERT_EQ(0, std::memcmp(fast.data(), straight.data(), fast.size()))
                    << "rate " << rate << " length " << length << " kind " << kind << " sensitivity " << sensitivity;
            }
            ++cases;
        }
    }
}

TEST_F(AnalyserTest, SineInMiddleOfBandRaisesThatBandMost) {
    struct Case {
        double rate;
        int band;
    };
    const Case cases[] = {{48000, 40}, {48000, 52}, {48000, 64}, {48000, 80}, {48000, 90},
                          {8000, 20},  {8000, 30},  {8000, 52},  {8000, 64},  {384000, 88}};
    for (const Case& c : cases) {
        int lo, hi;
        BandBins(c.band, c.rate, lo, hi);
        // The centre of the inclusive bin range, turned back into Hz. Band 40 at 48000 Hz covers
        // bins 34 to 38, so the tone sits on bin 36, which is 421.875 Hz.
        const double freq = (lo + hi) / 2.0 * c.rate / 4096.0;
        // The low amplitude keeps the peak under 255. A saturated band could tie with its
        // neighbours and hide which one is loudest.
        const BandBytes raw = Raw(Sine(freq, c.rate, 0.02, 4096), c.rate);
        EXPECT_EQ(c.band, LoudestBand(raw)) << "rate " << c.rate << " band " << c.band;
        EXPECT_LT(raw[c.band], 255);
        for (int b = 0; b < kBandCount; ++b) {
            if (b == c.band) continue;
            EXPECT_LT(raw[b], raw[c.band]) << "band " << b;
        }
    }
}

TEST_F(AnalyserTest, SilenceGivesZero) {
    const BandBytes raw = Raw(std::vector<float>(4096, 0.0f), 48000);
    for (std::uint8_t v : raw) EXPECT_EQ(0, v);
}

TEST_F(AnalyserTest, TooShortOrBadRateChangesNothing) {
    // Marker values that the analyser would overwrite if it accepted one of the blocks below.
    BandLevels.fill(9);
    WaveformSamples = {1.0f, 2.0f};
    const std::vector<float> loud = Noise(5000, 1.0f, 3);
    // One sample short of 1024, the length other tests here use successfully.
    const std::vector<float> short1023(loud.begin(), loud.begin() + 1023);
    AnalyseSpectrum(short1023, 48000);
    AnalyseSpectrum(loud, 0.0);
    AnalyseSpectrum(loud, -48000.0);
    // NaN compares false with everything, so a plain check for rate <= 0 would let it through.
    AnalyseSpectrum(loud, std::numeric_limits<double>::quiet_NaN());
    AnalyseSpectrum({}, 48000);
    for (std::uint8_t v : BandLevels) EXPECT_EQ(9, v);
    EXPECT_EQ((std::vector<float>{1.0f, 2.0f}), WaveformSamples);
}

TEST_F(AnalyserTest, ShortBlockIsPaddedWithZerosAtItsEnd) {
    const std::vector<float> s = Noise(1024, 0.5f, 4);
    std::vector<float> padded = s;
    padded.resize(4096, 0.0f);
    EXPECT_EQ(Raw(padded, 48000), Raw(s, 48000));
    // Padding at the end, not the start.
    std::vector<float> front(3072, 0.0f);
    // The same samples moved to the last quarter meet different window weights, so the bands must
    // change.
    front.insert(front.end(), s.begin(), s.end());
    EXPECT_NE(Raw(front, 48000), Raw(s, 48000));
}

TEST_F(AnalyserTest, LongBlockAnalysesLast4096ButPublishesAll) {
    // 904 + 4096 gives a block of 5000. The head is much louder than the tail, so analysing any
    // part of it would alter the bands.
    const std::vector<float> head = Sine(1000, 48000, 0.9, 904);
    const std::vector<float> tail = Noise(4096, 0.2f, 5);
    std::vector<float> all = head;
    all.insert(all.end(), tail.begin(), tail.end());
    EXPECT_EQ(Raw(tail, 48000), Raw(all, 48000));

    AnalyserSmoothing.store(100);
    AnalyseSpectrum(all, 48000);
    EXPECT_EQ(all, WaveformSamples);
    BandBytes expected{};
    // Smoothing starts from zeros on both sides, because the fixture cleared BandLevels; otherwise
    // the two could not be equal.
    SmoothBands(expected, Raw(tail, 48000), 100);
    EXPECT_EQ(expected, BandLevels);
}

TEST_F(AnalyserTest, BandsAboveHalfOfLowRateStayZero) {
    // Band 73 starts near 4032 Hz, which is bin 2064 at this rate and beyond the last bin, 2048.
    // Full-scale noise at high sensitivity keeps the lower bands checked here clearly above 0.
    const BandBytes raw = Raw(Noise(4096, 1.0f, 6), 8000, 200);
    // Lower edge above 4000 Hz from band 73 on.
    for (int b = 73; b < kBandCount; ++b) EXPECT_EQ(0, raw[b]) << b;
    for (int b = 30; b < 73; ++b) EXPECT_GT(raw[b], 0) << b;
}

// Levels are stored as bytes, so a rise of less than one is cut off and the level stalls below its
// target. At smoothing 0 the gap is 12 (200 gives 188, 13 gives 1, 12 gives 0), at 100 it is 1.
// Falling values are cut in the direction of travel and do reach 0.
TEST_F(AnalyserTest, SmoothingTruncationPlateaus) {
    struct Case {
        int smoothing;
        int raw;
        int settles;
    };
    const Case cases[] = {{0, 200, 188},   {0, 13, 1},  {0, 12, 0},      {0, 5, 0},
                          {100, 200, 199}, {100, 1, 0}, {100, 255, 254}, {55, 100, 99}};
    for (const Case& c : cases) {
        BandBytes levels{}, raw{};
        raw.fill(static_cast<std::uint8_t>(c.raw));
        for (int i = 0; i < 500; ++i) SmoothBands(levels, raw, c.smoothing);
        EXPECT_EQ(c.settles, levels[0]) << "smoothing " << c.smoothing << " raw " << c.raw;
        // Falling levels reach the raw value, 0 in silence.
        raw.fill(0);
        for (int i = 0; i < 500; ++i) SmoothBands(levels, raw, c.smoothing);
        EXPECT_EQ(0, levels[0]);
    }
    // Out-of-range smoothing still leaves bytes.
    BandBytes levels{}, raw{};
    raw.fill(200);
    for (int smoothing : {-1000, 1000, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        SmoothBands(levels, raw, smoothing);
        for (std::uint8_t v : levels) EXPECT_LE(v, 255);
    }
}

TEST_F(AnalyserTest, SensitivityAtomicScalesGainAndSaturatesAt200) {
    // 1000 Hz lies in band 52, which runs from about 934 to 1002 Hz.
    const std::vector<float> moderate = Sine(1000, 48000, 0.1, 4096);
    AnalyserSmoothing.store(100);
    AnalyserSensitivity.store(200);
    // Repeated so that the smoothed level reaches its plateau and not some value on the way there.
    for (int i = 0; i < 20; ++i) AnalyseSpectrum(moderate, 48000);
    EXPECT_EQ(254, BandLevels[52]);  // 255 raw, one below by truncation
    EXPECT_EQ(255, Raw(moderate, 48000, 200)[52]);
    const BandBytes low = Raw(moderate, 48000, 3);
    EXPECT_GT(low[52], 0);
    EXPECT_LT(low[52], 100);
}

TEST_F(AnalyserTest, NonFiniteSamplesCountAsZero) {
    std::vector<float> clean = Noise(4096, 0.5f, 8);
    std::vector<float> dirty = clean;
    for (std::size_t i = 0; i < dirty.size(); i += 50) {
        clean[i] = 0.0f;
        // Alternates by position: infinity at 0, NaN at 50, infinity at 100. The clean copy holds
        // 0 at the same places, so both blocks must give the same bands and the same published
        // waveform.
        dirty[i] = (i / 50) % 2 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
    }
    EXPECT_EQ(Raw(clean, 48000), Raw(dirty, 48000));
    AnalyseSpectrum(dirty, 48000);
    ASSERT_EQ(dirty.size(), WaveformSamples.size());
    for (float v : WaveformSamples) EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(clean, WaveformSamples);
}

}  // namespace
