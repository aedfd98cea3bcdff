/*
 * Checks the icon helpers on 32-bit pixels with alpha in the top byte: finding whether an icon has
 * alpha at all, recovering a mask from drawings over black and white, and premultiplying in place.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cloud/tools/tool_icon_pixels.h"

namespace {

TEST(ToolIconPixels, AnIconWithoutAlphaIsToldApart) {
    const std::vector<std::uint32_t> none = {0x00FF0000u, 0x00000000u, 0x00FFFFFFu};
    const std::vector<std::uint32_t> some = {0x00FF0000u, 0x01000000u, 0x00FFFFFFu};
    EXPECT_FALSE(AnyIconAlpha(none.data(), none.size()));
    EXPECT_TRUE(AnyIconAlpha(some.data(), some.size()));
    EXPECT_FALSE(AnyIconAlpha(nullptr, 0));
}

TEST(ToolIconPixels, TheMaskComesFromTwoBackgrounds) {
    // red and black inside the mask, a transparent pixel, an inverting one
    std::vector<std::uint32_t> overBlack = {0x00FF0000u, 0x00000000u, 0x00000000u, 0x00123456u};
    // A pixel equal in both drawings hides the background and becomes opaque. The last one
    // differs, being 0x123456 over black and its complement over white, so it is cleared like the
    // transparent one.
    const std::vector<std::uint32_t> overWhite = {0x00FF0000u, 0x00000000u, 0x00FFFFFFu, 0x00EDCBA9u};
    EXPECT_TRUE(AlphaFromBackgrounds(overBlack.data(), overWhite.data(), overBlack.size()));
    EXPECT_EQ(overBlack, (std::vector<std::uint32_t>{0xFFFF0000u, 0xFF000000u, 0, 0}));

    std::vector<std::uint32_t> empty = {0x00000000u, 0x00000000u};
    const std::vector<std::uint32_t> white = {0x00FFFFFFu, 0x00FFFFFFu};
    // False means that no pixel came out opaque.
    EXPECT_FALSE(AlphaFromBackgrounds(empty.data(), white.data(), empty.size()));
    EXPECT_EQ(empty, (std::vector<std::uint32_t>{0, 0}));
}

TEST(ToolIconPixels, PremultiplyRoundsEachChannel) {
    std::vector<std::uint32_t> pixels = {0xFFFF8001u, 0x80FF8001u, 0x00FFFFFFu};
    PremultiplyIconPixels(pixels.data(), pixels.size());
    // 255*128 -> 128, 128*128 -> 64, 1*128 -> 1 ((128 + 127) / 255)
    EXPECT_EQ(pixels, (std::vector<std::uint32_t>{0xFFFF8001u, 0x80804001u, 0x00000000u}));
}

}  // namespace
