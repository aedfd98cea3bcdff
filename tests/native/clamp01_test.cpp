// The one Clamp01 of the renderer and the settings window: values inside 0..1
// kept, the rest clamped; NaN and -0 pass through unchanged, as every caller
// expects (those that must not pass NaN on test for it before).
#include "core/clamp01.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(Clamp01, KeepsTheUnitIntervalAndClampsTheRest) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const struct {
        float in, out;
    } cases[] = {{-1.0f, 0.0f}, {-1e-7f, 0.0f},  {0.0f, 0.0f},  {0.25f, 0.25f}, {0.999999f, 0.999999f},
                 {1.0f, 1.0f},  {1.0001f, 1.0f}, {1e30f, 1.0f}, {kInf, 1.0f},   {-kInf, 0.0f}};
    for (const auto& c : cases) EXPECT_EQ(Clamp01(c.in), c.out) << c.in;
}

TEST(Clamp01, NaNAndNegativeZeroPassThrough) {
    EXPECT_TRUE(std::isnan(Clamp01(std::numeric_limits<float>::quiet_NaN())));
    const float negativeZero = Clamp01(-0.0f);
    EXPECT_EQ(negativeZero, 0.0f);
    EXPECT_TRUE(std::signbit(negativeZero));
}

}  // namespace
