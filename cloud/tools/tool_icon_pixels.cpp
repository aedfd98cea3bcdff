/*
 * Works in place on arrays of count pixels. For an icon drawn without alpha, the mask has to be
 * rebuilt from two drawings before the colours are premultiplied, since premultiplying with alpha
 * 0 turns every pixel black.
 */
#include "cloud/tools/tool_icon_pixels.h"

bool AnyIconAlpha(const std::uint32_t* pixels, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (pixels[i] >> 24) return true;
    return false;
}

bool AlphaFromBackgrounds(std::uint32_t* overBlack, const std::uint32_t* overWhite, std::size_t count) {
    bool any = false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t colour = overBlack[i] & 0x00FFFFFFu;
        if (colour == (overWhite[i] & 0x00FFFFFFu)) {
            overBlack[i] = 0xFF000000u | colour;
            any = true;
        } else {
            overBlack[i] = 0;
        }
    }
    return any;
}

void PremultiplyIconPixels(std::uint32_t* pixels, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t p = pixels[i];
        const std::uint32_t alpha = p >> 24;
        std::uint32_t out = p & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            // Channel 200 at alpha 128 gives (25600 + 127) / 255 = 100; alpha 255 leaves the
            // channel unchanged.
            const std::uint32_t channel = (p >> shift) & 0xFFu;
            out |= ((channel * alpha + 127u) / 255u) << shift;
        }
        pixels[i] = out;
    }
}
