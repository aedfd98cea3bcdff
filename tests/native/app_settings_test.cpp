/*
 * Checks how AppSettings keeps palette, gradient, style and colour mode consistent when one of
 * them changes. The palette index and the gradient stops are separate fields, and index -1 marks
 * stops of the user's own. The caller owns lastLinear and passes it by reference, so a colour mode
 * can be restored after a style that replaced it; sequences of calls must hand the same variable
 * on.
 */
#include "core/app_settings.h"

#include <gtest/gtest.h>

#include "core/catalogue.h"

namespace {

// A negative id is assigned directly because ApplyPalette ignores ids it does not know. The stops
// then remain those of the reset until a test sets its own.
AppSettings WithPalette(int id) {
    AppSettings s;
    s.ResetToDefaults();
    if (id >= 0)
        s.ApplyPalette(id);
    else
        s.spectrumPalette = -1;
    return s;
}

// A fresh object and a reset one differ: palette 10 against 0, sensitivity 100 against 70. The
// reset also leaves window placement and the chosen source alone.
TEST(AppSettings, InitialAndReset) {
    AppSettings s;
    EXPECT_EQ(s.opacity, 92);
    EXPECT_EQ(s.spectrumPalette, 10);
    EXPECT_TRUE(GradientEquals(s.spectrumGradient, GetBuiltinPalettes()[0].stops));
    EXPECT_EQ(s.sensitivity, 100);
    EXPECT_EQ(s.windowWidth, 760);
    EXPECT_EQ(s.windowHeight, 360);
    EXPECT_EQ(s.selectedSourceIndex, -1);

    s.opacity = 3;
    s.sensitivity = 150;
    s.styleId = 20;
    s.barBlockWidth = 100;
    s.alwaysOnTop = true;
    s.windowX = 10;
    s.windowWidth = 900;
    s.sourceId = L"dev";
    s.selectedSourceIndex = 2;
    s.ResetToDefaults();
    EXPECT_EQ(s.opacity, 92);
    EXPECT_EQ(s.spectrumPalette, 0);
    EXPECT_EQ(s.sensitivity, 70);
    EXPECT_EQ(s.styleId, 0);
    EXPECT_EQ(s.barBlockWidth, 34);
    EXPECT_FALSE(s.alwaysOnTop);
    EXPECT_EQ(s.windowX, 10);  // kept
    EXPECT_EQ(s.windowWidth, 900);
    EXPECT_EQ(s.sourceId, L"dev");
    EXPECT_EQ(s.selectedSourceIndex, 2);
}

TEST(AppSettings, ApplyPalette) {
    AppSettings s = WithPalette(0);
    s.ApplyPalette(11);
    EXPECT_EQ(s.spectrumPalette, 11);
    EXPECT_TRUE(GradientEquals(s.spectrumGradient, FindStylePalette(11)->stops));
    const GradientStops before = s.spectrumGradient;
    // 14 is the first id past the accepted ones tested here (13 is reached through style 16). A
    // rejected id must change neither the index nor the stops.
    for (int bad : {-1, 14, 100}) {
        s.ApplyPalette(bad);
        EXPECT_EQ(s.spectrumPalette, 11) << bad;
        EXPECT_TRUE(GradientEquals(s.spectrumGradient, before));
    }
}

// Unlike SetStyle, this call replaces the user's own gradient too: it starts from -1 and ends on
// 13.
TEST(AppSettings, ApplyStyleDefaultPalette) {
    AppSettings s = WithPalette(-1);
    s.spectrumGradient = {{0.0f, 1}, {1.0f, 2}};
    s.ApplyStyleDefaultPalette(16);
    EXPECT_EQ(s.spectrumPalette, 13);
    s.ApplyStyleDefaultPalette(9);  // none: palette 0
    EXPECT_EQ(s.spectrumPalette, 0);
    EXPECT_TRUE(GradientEquals(s.spectrumGradient, GetBuiltinPalettes()[0].stops));
    s.ApplyStyleDefaultPalette(6);
    EXPECT_EQ(s.spectrumPalette, 0);
}

// A palette of -1 survives the style change; otherwise the new style's default is applied, or
// palette 0 if it has none. A mode forced by the style does not reach lastLinear: style 9 turns
// mode 0 into 1 and lastLinear stays 0.
TEST(AppSettings, SetStyle) {
    struct Case {
        const char* what;
        int palette;     // before
        int mode;        // before
        int lastLinear;  // before
        int style;
        int wantPalette;
        int wantMode;
        int wantLastLinear;
    };
    const Case cases[] = {
        {"own gradient kept, style 10 forces mode 0", -1, 1, 1, 10, -1, 0, 1},
        {"style 10 has no default palette", 7, 1, 1, 10, 0, 0, 1},
        {"ring sets mode 2, lastLinear kept", 0, 0, 0, 6, 0, 2, 0},
        {"back from ring to bars", 0, 2, 0, 0, 10, 0, 0},
        {"style 3 forces mode 0", 0, 1, 1, 3, 12, 0, 1},
        {"bars keep vertical and remember it", 0, 1, 0, 2, 11, 1, 1},
        {"line style from ring mode", 0, 2, 1, 21, 0, 1, 1},
        {"style 9 forces mode 1", 3, 0, 0, 9, 0, 1, 0},
    };
    for (const Case& c : cases) {
        AppSettings s = WithPalette(c.palette);
        const GradientStops own = {{0.0f, 5}, {1.0f, 6}};
        if (c.palette < 0) s.spectrumGradient = own;
        s.spectrumColorMode = c.mode;
        // A fresh copy for each case, since SetStyle may write to it: style 2 with mode 1 turns 0
        // into 1.
        int lastLinear = c.lastLinear;
        s.SetStyle(c.style, lastLinear);
        EXPECT_EQ(s.styleId, c.style) << c.what;
        EXPECT_EQ(s.spectrumPalette, c.wantPalette) << c.what;
        EXPECT_EQ(s.spectrumColorMode, c.wantMode) << c.what;
        EXPECT_EQ(lastLinear, c.wantLastLinear) << c.what;
        if (c.palette < 0) {
            EXPECT_TRUE(GradientEquals(s.spectrumGradient, own)) << c.what;
        }
    }
}

// Mode 2 must not be stored in lastLinear on the way in, or the return to style 0 would have no
// linear mode to restore.
TEST(AppSettings, RingAndBackSequence) {
    AppSettings s = WithPalette(0);
    s.spectrumColorMode = 0;
    int lastLinear = 0;
    s.SetStyle(6, lastLinear);
    EXPECT_EQ(s.spectrumColorMode, 2);
    EXPECT_EQ(lastLinear, 0);
    s.SetStyle(0, lastLinear);
    EXPECT_EQ(s.spectrumColorMode, 0);
}

// A category selects its first style through the same rules as SetStyle, so lastLinear is carried
// through the whole chain. Choosing mode 2 leaves 0 there, while choosing mode 1 is remembered.
TEST(AppSettings, SetCategoryAndColorMode) {
    AppSettings s = WithPalette(0);
    int lastLinear = 1;
    s.SetCategory(1, lastLinear);
    EXPECT_EQ(s.styleId, 6);
    s.SetCategory(2, lastLinear);
    EXPECT_EQ(s.styleId, 10);
    s.SetCategory(42, lastLinear);  // unknown: the bars
    EXPECT_EQ(s.styleId, 0);
    s.SetColorMode(2, lastLinear);
    EXPECT_EQ(s.spectrumColorMode, 2);
    EXPECT_EQ(lastLinear, 0);
    s.SetColorMode(1, lastLinear);
    EXPECT_EQ(lastLinear, 1);
}

}  // namespace
