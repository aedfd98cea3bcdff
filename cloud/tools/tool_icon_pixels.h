// The pixels of a tool icon drawn into a 32-bit DIB, made into those of a
// premultiplied bitmap. Pixels are 0xAARRGGBB words (BGRA bytes). Pure.
#pragma once

#include <cstddef>
#include <cstdint>

// Whether any pixel has a non-zero alpha. An icon without an alpha channel
// (24 bits and fewer) draws with every alpha left at 0.
bool AnyIconAlpha(const std::uint32_t* pixels, std::size_t count);

// Alpha for an icon without one, from two drawings of it: over black
// (overBlack, changed in place) and over white. A pixel that comes out the
// same over both is the icon's own and becomes opaque; one that follows the
// background is outside the icon's mask and becomes 0. Returns whether any
// pixel is opaque.
bool AlphaFromBackgrounds(std::uint32_t* overBlack, const std::uint32_t* overWhite, std::size_t count);

// Each colour channel becomes (value x alpha + 127) / 255; alpha is kept.
void PremultiplyIconPixels(std::uint32_t* pixels, std::size_t count);
