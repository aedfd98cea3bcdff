// The Windows build's analyser (mingw-w64 code generation and C library) gives
// the same bytes as the plain form, as the native build does.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "audio/spectrum_analyser.h"
#include "audio/spectrum_straight.h"

namespace {

TEST(AnalyserIdentity, SameBytesAsStraightForm) {
    // The fixed seed repeats the same samples on every run, so a mismatch can be reproduced.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    int compared = 0;
    for (double rate : {8000.0, 44100.0, 48000.0, 192000.0, 384000.0}) {
        for (std::size_t length : {1024u, 3000u, 4096u, 4576u}) {
            std::vector<float> s(length);
            for (float& v : s) v = dist(rng);
            // One NaN among the samples makes both forms show that they treat invalid input alike.
            if (length == 3000) s[17] = std::numeric_limits<float>::quiet_NaN();
            for (int sensitivity : {3, 70, 200}) {
                BandBytes fast{}, straight{};
                ASSERT_TRUE(ComputeRawBands(s.data(), s.size(), rate, sensitivity, fast));
                ASSERT_TRUE(ComputeRawBandsStraight(s.data(), s.size(), rate, sensitivity, straight));
                // Compares exact bytes with no tolerance, so a rounding difference that changes
                // even one band fails.
                EXPECT_EQ(0, std::memcmp(fast.data(), straight.data(), fast.size()))
                    << "rate " << rate << " length " << length << " sensitivity " << sensitivity;
                ++compared;
            }
        }
    }
    // Five rates, four lengths and three sensitivities make 60 comparisons; the count fails if a
    // loop list changes without it.
    EXPECT_EQ(60, compared);
}

}  // namespace
