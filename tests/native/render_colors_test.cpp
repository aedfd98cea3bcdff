#include "render/spectrum_colors.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/app_identity.h"

namespace {

constexpr ColorRef kRed = 0x0000FF;
constexpr ColorRef kBlue = 0xFF0000;
constexpr ColorRef kWhite = 0xFFFFFF;

// Black at 0 to white at 1: the red channel * 255 is the palette position
// (truncated), which makes the colour-mode choices easy to read.
class RenderColors : public ::testing::Test {
protected:
    void SetUp() override {
        GetSettings() = AppSettings();
        GetSettings().spectrumGradient = {{0.0f, 0x000000}, {1.0f, kWhite}};
        AccentColor = kRed;
        SecondAccentColor = kBlue;
    }
    void TearDown() override {
        GetSettings() = AppSettings();
        AccentColor = SecondAccentColor = 0;
    }
    static int Position(const ColorF& c) { return static_cast<int>(c.r * 255.0f + 0.5f); }
};

void ExpectColor(const ColorF& c, float r, float g, float b, float a) {
    EXPECT_FLOAT_EQ(c.r, r);
    EXPECT_FLOAT_EQ(c.g, g);
    EXPECT_FLOAT_EQ(c.b, b);
    EXPECT_FLOAT_EQ(c.a, a);
}

TEST_F(RenderColors, EmptyPaletteRunsBetweenTheAccentColours) {
    GetSettings().spectrumGradient.clear();
    ExpectColor(GradientColorAt(0.0f, 1.0f), 1, 0, 0, 1);
    ExpectColor(GradientColorAt(1.0f, 1.0f), 0, 0, 1, 1);
    ExpectColor(GradientColorAt(0.5f, 1.0f), 0.5f, 0, 0.5f, 1);  // not rounded to bytes
}

TEST_F(RenderColors, GradientEdgeCases) {
    ExpectColor(GradientColorAt(0.5f, 1.0f), 127 / 255.0f, 127 / 255.0f, 127 / 255.0f, 1);  // 127.5 truncated
    ExpectColor(GradientColorAt(-3.0f, 1.5f), 0, 0, 0, 1);                                  // both clamped
    ExpectColor(GradientColorAt(7.0f, -1.0f), 1, 1, 1, 0);
    EXPECT_FLOAT_EQ(GradientColorAt(0.2f, 0.5f).a, 127 / 255.0f);  // alpha byte truncated

    const GradientStops single = {{0.3f, kRed}};
    for (float t : {0.0f, 0.3f, 1.0f}) ExpectColor(GradientColorOf(single, 0, 0, t, 1.0f), 1, 0, 0, 1);

    // Equal positions make a hard edge, with no division by zero.
    const GradientStops edge = {{0.0f, kRed}, {0.5f, kRed}, {0.5f, kBlue}, {1.0f, kBlue}};
    ExpectColor(GradientColorOf(edge, 0, 0, 0.5f, 1.0f), 1, 0, 0, 1);
    ExpectColor(GradientColorOf(edge, 0, 0, 0.5001f, 1.0f), 0, 0, 1, 1);

    // NaN gives the first colour rather than undefined arithmetic.
    ExpectColor(GradientColorAt(NAN, NAN), 0, 0, 0, 0);
}

TEST_F(RenderColors, ModeSelection) {
    struct Case {
        int mode;
        float expected;
    } cases[] = {{0, 0.1f}, {1, 0.2f}, {2, 0.3f}, {7, 0.2f}, {-1, 0.2f}};
    for (const Case& c : cases) {
        GetSettings().spectrumColorMode = c.mode;
        EXPECT_FLOAT_EQ(SelectByColorMode(0.1f, 0.2f, 0.3f), c.expected) << c.mode;
        EXPECT_FLOAT_EQ(ModeFraction(0.1f, 0.2f, 0.3f), c.expected) << c.mode;
    }
    GetSettings().spectrumColorMode = 0;
    EXPECT_FLOAT_EQ(ModeFraction(-5.0f, 0.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(SelectByColorMode(5.0f, 0.0f, 0.0f), 1.0f);
}

TEST_F(RenderColors, ColorAtPointInTheThreeModes) {
    std::array<std::uint8_t, kBandCount> bands{};
    const SpectrumFrameData f = MakeFrameData(800, 400, 0, bands, 0, 0, 34, 7);

    GetSettings().spectrumColorMode = 0;  // across the window
    EXPECT_EQ(Position(ColorAtPoint(f, 0, 100, 1)), 0);
    EXPECT_EQ(Position(ColorAtPoint(f, 400, 100, 1)), 127);
    EXPECT_EQ(Position(ColorAtPoint(f, 900, 100, 1)), 255);

    GetSettings().spectrumColorMode = 1;  // from the top (0) down to the bottom (1)
    EXPECT_EQ(Position(ColorAtPoint(f, 300, 0, 1)), 0);
    EXPECT_EQ(Position(ColorAtPoint(f, 300, 100, 1)), 63);
    EXPECT_EQ(Position(ColorAtPoint(f, 300, 400, 1)), 255);

    GetSettings().spectrumColorMode = 2;  // from the ring centre (400, 192) to 200 px away
    EXPECT_EQ(Position(ColorAtPoint(f, 400, 192, 1)), 0);
    EXPECT_EQ(Position(ColorAtPoint(f, 500, 192, 1)), 127);
    EXPECT_EQ(Position(ColorAtPoint(f, 400, 392, 1)), 255);
    EXPECT_EQ(Position(ColorAtPoint(f, 0, 0, 1)), 255);
    EXPECT_FLOAT_EQ(ColorAtPoint(f, 0, 0, 0.5f).a, 127 / 255.0f);

    GetSettings().spectrumColorMode = 0;
    const SpectrumFrameData thin = MakeFrameData(1, 400, 0, bands, 0, 0, 34, 7);
    EXPECT_EQ(Position(ColorAtPoint(thin, 0, 0, 1)), 127);  // one pixel wide: position 0.5
}

TEST_F(RenderColors, ModeAwareColours) {
    std::array<std::uint8_t, kBandCount> bands{};
    const SpectrumFrameData f = MakeFrameData(800, 400, 0, bands, 0, 0, 34, 7);

    GetSettings().spectrumColorMode = 0;
    EXPECT_EQ(Position(ColorByMode(0.25f, 0.75f, 1)), 63);
    EXPECT_EQ(Position(PortalColor(0.25f, 0.75f, 1)), 191);
    EXPECT_EQ(Position(DotColor(0.25f, 1, 0.9f)), 63);
    BarGradient flat = BarGradientColors(0.25f, 0.9f, 1);  // horizontal: a solid bar
    EXPECT_EQ(Position(flat.top), 63);
    EXPECT_EQ(Position(flat.bottom), 63);

    GetSettings().spectrumColorMode = 2;  // the radial mode takes b
    EXPECT_EQ(Position(ColorByMode(0.25f, 0.75f, 1)), 191);
    EXPECT_EQ(Position(BarColor(0.25f, 3.0f, 1)), 255);

    GetSettings().spectrumColorMode = 1;
    EXPECT_EQ(Position(PortalColor(0.25f, 0.75f, 1)), 191);  // 1 - a
    EXPECT_EQ(Position(DotColor(0.25f, 1, 0.0f)), 191);      // 1 - f; the third argument does nothing
    BarGradient bar = BarGradientColors(0.25f, 0.5f, 1);     // from the level's colour down to 0
    EXPECT_EQ(Position(bar.top), 127);
    EXPECT_EQ(Position(bar.bottom), 0);

    // The diagonal ignores the mode: bottom-left of the span 0, top-right 1.
    EXPECT_EQ(Position(DiagonalColor(f, 0, 400, 600, 1)), 0);
    EXPECT_EQ(Position(DiagonalColor(f, 600, 0, 600, 1)), 255);
    EXPECT_EQ(Position(DiagonalColor(f, 0, 0, 1, 1)), static_cast<int>(std::sqrt(1.25f) / std::sqrt(2.0f) * 255));
}

TEST(ColorFromBytes, Channels) {
    const ColorF c = ColorFromBytes(220, 235, 250, 190);
    EXPECT_FLOAT_EQ(c.r, 220 / 255.0f);
    EXPECT_FLOAT_EQ(c.g, 235 / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 250 / 255.0f);
    EXPECT_FLOAT_EQ(c.a, 190 / 255.0f);
}

}  // namespace
