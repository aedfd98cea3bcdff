// For tests of the pure layouts of the area styles (4, 5, 21, 22) and the
// pieces they share: the grey palette in the vertical mode, flat band levels,
// and the checks of points and colours. No Windows header: built natively.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "render/spectrum_levels.h"
#include "support/palette_layout_fixture.h"
#include "ui/draw_geometry.h"

namespace layout_test {

// Palette black (0) to white (1): a colour's red channel tells its palette position.
template <int Style>
class AreaSceneTest : public GreyPaletteTest<1> {
protected:
    // blockWidth + gap of 41 px per bar, as the default settings.
    static SpectrumFrameData Frame(int w, int h, std::uint8_t level, float t = 0.0f) {
        std::array<std::uint8_t, kBandCount> bands;
        bands.fill(level);
        return MakeFrameData(w, h, t, bands, 0.0f, Style, 34, 7);
    }
    static int Position(const ColorF& c) { return static_cast<int>(c.r * 255.0f + 0.5f); }
};

// Palette colours carry their alpha as a truncated byte.
inline float AlphaOf(float alpha) { return static_cast<float>(static_cast<int>(alpha * 255.0f)) / 255.0f; }

inline void ExpectColor(const ColorF& c, float r, float g, float b, float a, const char* what) {
    EXPECT_FLOAT_EQ(c.r, r) << what;
    EXPECT_FLOAT_EQ(c.g, g) << what;
    EXPECT_FLOAT_EQ(c.b, b) << what;
    EXPECT_FLOAT_EQ(c.a, a) << what;
}

inline void ExpectPoint(const PointF& p, float x, float y, const char* what) {
    EXPECT_NEAR(p.x, x, 1e-3) << what;
    EXPECT_NEAR(p.y, y, 1e-3) << what;
}

}  // namespace layout_test
