#include "render/spectrum_levels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

SpectrumFrameData FrameWithBars(unsigned n) {
    SpectrumFrameData f;
    f.barCount = n;
    return f;
}

TEST(BarLayout, CountsAndWidths) {
    struct Case {
        int w, bw, gap;
        unsigned n;
        float width;
    } cases[] = {
        {800, 34, 7, 19, 34.0f},                             // 800 / 41 = 19.5; the row is 772 px, 28 px stay free
        {4000, 4, 0, 96, 4.0f},                              // capped at 96 bars
        {760, 34, 7, 18, 34.0f}, {360, 180, 32, 1, 180.0f},  // one bar wider than half the window
        {1, 34, 7, 1, 4.0f},                                 // at least one bar, at least 4 px wide
        {100, 2, 0, 12, 4.0f},                               // at least 8 px per bar (100 / 8), at least 4 px wide
    };
    for (const Case& c : cases) {
        const BarLayout layout = ComputeBarLayout(c.w, c.bw, c.gap);
        EXPECT_EQ(layout.count, c.n) << c.w << " " << c.bw << " " << c.gap;
        EXPECT_FLOAT_EQ(layout.width, c.width) << c.w << " " << c.bw << " " << c.gap;
        EXPECT_FLOAT_EQ(layout.gap, static_cast<float>(c.gap));
    }
    const BarLayout l = ComputeBarLayout(800, 34, 7);
    EXPECT_FLOAT_EQ(l.count * l.width + (l.count - 1) * l.gap, 772.0f);
}

TEST(BarLayout, WidthEqualsTheSettingWithinTheSettingsRanges) {
    for (int w = 360; w <= 4096; w += 37)
        for (int bw = 4; bw <= 180; bw += 11)
            for (int gap = 0; gap <= 32; gap += 4) {
                const BarLayout layout = ComputeBarLayout(w, bw, gap);
                ASSERT_FLOAT_EQ(layout.width, static_cast<float>(bw)) << w << " " << bw << " " << gap;
                ASSERT_LE(layout.count * layout.width + (layout.count - 1) * layout.gap, static_cast<float>(w));
                ASSERT_GE(layout.count, 1u);
                ASSERT_LE(layout.count, 96u);
            }
}

// One loud band lights exactly the bar whose band range holds it: the ranges
// of n bars tile the 96 bands without gap or overlap, for every n.
TEST(BarLevel, BandRangesTileTheBandsForEveryBarCount) {
    for (unsigned n = 1; n <= 96; ++n) {
        SpectrumFrameData f = FrameWithBars(n);
        for (unsigned k = 0; k < 96; ++k) {
            f.bands.fill(0);
            f.bands[k] = 255;
            unsigned lit = 0;
            unsigned litBar = 0;
            for (unsigned i = 0; i < n; ++i)
                if (BarLevel(f, i) > 0) {
                    ++lit;
                    litBar = i;
                }
            ASSERT_EQ(lit, 1u) << "n " << n << " band " << k;
            ASSERT_LE(96 * litBar / n, k);
            ASSERT_LT(k, 96 * (litBar + 1) / n);
        }
    }
}

TEST(BarLevel, AverageMaximumAndRipple) {
    SpectrumFrameData f = FrameWithBars(96);
    f.bands.fill(200);
    EXPECT_NEAR(BarLevel(f, 0), 200, 1);  // ripple of sin 0 is 1
    EXPECT_EQ(BarLevel(f, 1), static_cast<int>(200.0f * (1.0f + 0.09f * std::sin(2.17f))));
    EXPECT_NEAR(BarLevel(f, 95), 200, 1);  // above the lowest third: no ripple

    // Two bands per bar: 0 and 255, the maximum weighted 0.2 on the first bar, 0.32 on the last.
    SpectrumFrameData g = FrameWithBars(48);
    for (unsigned k = 0; k < 96; ++k) g.bands[k] = k % 2 ? 255 : 0;
    EXPECT_NEAR(BarLevel(g, 0), static_cast<int>(127.5f * 0.8f + 255.0f * 0.2f), 1);
    EXPECT_NEAR(BarLevel(g, 47), static_cast<int>(127.5f * 0.68f + 255.0f * 0.32f), 1);

    SpectrumFrameData two = FrameWithBars(2);  // n / 3 = 0: no bar has a ripple
    two.bands.fill(100);
    EXPECT_NEAR(BarLevel(two, 0), 100, 1);
    EXPECT_NEAR(BarLevel(two, 1), 100, 1);

    SpectrumFrameData loud = FrameWithBars(96);
    loud.bands.fill(255);
    for (unsigned i = 0; i < 96; ++i) EXPECT_LE(BarLevel(loud, i), 255);  // clamped after the ripple
    EXPECT_EQ(BarLevel(loud, 1), 255);
    EXPECT_FLOAT_EQ(Level01(loud, 1), 1.0f);
    EXPECT_EQ(BarLevel(loud, 500), 0);  // an index past the row reads no band
}

TEST(LevelFunctions, InterpolatedLevelAndPeakMax) {
    SpectrumFrameData f = FrameWithBars(3);
    for (unsigned k = 0; k < 32; ++k) f.bands[k] = 0;
    for (unsigned k = 32; k < 64; ++k) f.bands[k] = 100;
    for (unsigned k = 64; k < 96; ++k) f.bands[k] = 200;
    EXPECT_FLOAT_EQ(InterpolatedLevel(f, 0.0f), BarLevel(f, 0) / 255.0f);
    EXPECT_FLOAT_EQ(InterpolatedLevel(f, 1.0f), BarLevel(f, 2) / 255.0f);
    EXPECT_FLOAT_EQ(InterpolatedLevel(f, 2.0f), BarLevel(f, 2) / 255.0f);
    EXPECT_NEAR(InterpolatedLevel(f, 0.25f), 0.5f * (BarLevel(f, 0) + BarLevel(f, 1)) / 255.0f, 1e-6);

    SpectrumFrameData p;
    p.bands[1] = 255;
    EXPECT_FLOAT_EQ(PeakMax(p, 0, 96), 1.0f);  // bands 0..1: shares its border band
    EXPECT_FLOAT_EQ(PeakMax(p, 1, 96), 1.0f);  // bands 1..2
    EXPECT_FLOAT_EQ(PeakMax(p, 2, 96), 0.0f);
    p.bands[95] = 51;
    EXPECT_FLOAT_EQ(PeakMax(p, 95, 96), 0.2f);  // the last point stops at band 95
    EXPECT_FLOAT_EQ(PeakMax(p, 11, 12), 0.2f);
}

TEST(FrameData, DerivedValues) {
    std::array<std::uint8_t, kBandCount> bands{};
    const SpectrumFrameData f = MakeFrameData(760, 360, 1.5f, bands, 0.25f, 50, 34, 7);
    EXPECT_EQ(f.styleIndex, 0);
    EXPECT_EQ(MakeFrameData(760, 360, 0, bands, 0, -1, 34, 7).styleIndex, 49);
    EXPECT_EQ(f.barCount, 18u);
    EXPECT_FLOAT_EQ(f.centerY, 180.0f);
    EXPECT_FLOAT_EQ(f.ringCenter.x, 380.0f);
    EXPECT_FLOAT_EQ(f.ringCenter.y, 0.48f * 360.0f);
    EXPECT_FLOAT_EQ(f.ringRadius, 0.22f * 360.0f);

    const PointF right = PolarPoint(f, 0.0f, 10.0f);
    EXPECT_FLOAT_EQ(right.x, 390.0f);
    EXPECT_FLOAT_EQ(right.y, f.ringCenter.y);
    const PointF up = PolarPoint(f, -1.5707964f, 10.0f);
    EXPECT_NEAR(up.x, 380.0f, 1e-4);
    EXPECT_NEAR(up.y, f.ringCenter.y - 10.0f, 1e-4);
}

TEST(FrameData, WaveformRms) {
    EXPECT_EQ(WaveformRms({}), 0.0f);
    EXPECT_FLOAT_EQ(WaveformRms({0.5f, -0.5f, 0.5f}), 0.5f);
    EXPECT_FLOAT_EQ(WaveformRms({3.0f, 4.0f}), std::sqrt(12.5f));
}

// The frame clock counts from the program's start and wraps after a few hours,
// so consecutive milliseconds stay distinct even after weeks of system uptime.
TEST(FrameTime, KeepsMillisecondStepsAtAnyUptime) {
    const std::uint64_t start = 40ull * 24 * 3600 * 1000;  // system up for 40 days
    EXPECT_EQ(FrameTimeSeconds(start, start), 0.0f);
    EXPECT_NEAR(FrameTimeSeconds(start + 1500, start), 1.5f, 1e-6);
    EXPECT_EQ(FrameTimeSeconds(start - 10, start), 0.0f);
    for (std::uint64_t at : {start, start + kFrameTimePeriodMs - 3, start + 9 * kFrameTimePeriodMs + 12345}) {
        const float a = FrameTimeSeconds(at, start);
        const float b = FrameTimeSeconds(at + 1, start);
        EXPECT_GT(b, a);
        EXPECT_NEAR(b - a, 0.001f, 0.0005f);
    }
    EXPECT_EQ(FrameTimeSeconds(start + kFrameTimePeriodMs, start), 0.0f);   // one jump per period
    EXPECT_GE(kFrameTimePeriodMs, 3600ull * 1000);                          // a few hours
    EXPECT_LT(static_cast<float>(kFrameTimePeriodMs) / 1000.0f, 16384.0f);  // float ulp below 1 ms
}

}  // namespace
