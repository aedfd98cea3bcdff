// Styles 4 (hill) and 5 (curve with reflection) rendered into a DIB with
// fixed band levels: fill colours along the palette, outline, edges, and the
// empty space above the curves.
#include "tests/windows/area_render_fixture.h"

namespace {

using namespace area_test;

using HillRender = AreaRender;
using CurveRender = AreaRender;

TEST_F(HillRender, HorizontalFillRunsThePaletteAcrossTheWindow) {
    SetBands(255);  // 18 bars; the middle ones reach 0.10 h = 36
    Render(4, 0);
    const Pixel left = canvas.At(20, 340);
    const Pixel right = canvas.At(740, 340);
    EXPECT_EQ(left.a, 255);
    EXPECT_GT(left.r, 230);
    EXPECT_LT(left.b, 25);
    EXPECT_GT(right.b, 230);
    EXPECT_LT(right.r, 25);
    const Pixel middle = canvas.At(380, 200);
    EXPECT_NEAR(middle.r, 128, 12);
    EXPECT_NEAR(middle.b, 128, 12);
    EXPECT_EQ(canvas.MaxChannel(300, 0, 460, 25), 0) << "above the hill: background";
}

TEST_F(HillRender, SilenceIsAValleyWithItsOutline) {
    Render(4, 0);  // ends at 0.72 h = 259.2, inner points at 0.92 h = 331.2
    EXPECT_EQ(canvas.MaxChannel(200, 0, 560, 320), 0) << "above the valley";
    const Pixel fill = canvas.At(100, 352);
    EXPECT_GT(fill.r, 180);
    EXPECT_LT(fill.b, 60);
    // The outline GradientColorAt(0.5) over the nearly red fill: much bluer.
    const Pixel outline = canvas.At(100, 331);
    EXPECT_GT(outline.b, 90);
    // Towards the ends the hill rises back to the baseline: filled at x = 4, y = 280.
    EXPECT_GT(canvas.At(4, 280).r, 150);
    // Left side edge at x = 0 from the baseline down, in the outline's colour.
    const Pixel edge = canvas.At(0, 300);
    EXPECT_GT(edge.b, 80);
    EXPECT_EQ(canvas.MaxChannel(0, 200, 2, 250), 0) << "nothing above the baseline at the edge";
}

TEST_F(HillRender, OtherModesFillInStripesTopToBottom) {
    SetBands(255);
    for (int mode : {1, 2}) {
        Render(4, mode);
        if (!GeometryCombineWorks()) {
            // Every stripe is skipped; the outline is still drawn.
            EXPECT_EQ(canvas.MaxChannel(300, 300, 460, 350), 0) << mode;
            EXPECT_GT(canvas.MaxChannel(370, 25, 390, 50), 60) << mode;
            continue;
        }
        const Pixel low = canvas.At(380, 340);   // stripe 90: palette position 0.057
        const Pixel high = canvas.At(380, 100);  // stripe 26: palette position 0.724
        EXPECT_GT(low.r, 220) << mode;
        EXPECT_LT(low.b, 30) << mode;
        EXPECT_GT(high.b, 160) << mode;
        EXPECT_LT(high.r, 90) << mode;
        EXPECT_EQ(canvas.MaxChannel(300, 0, 460, 25), 0) << mode;
    }
}

TEST_F(CurveRender, UpperAreaFadesFromTheBaselineUpwards) {
    SetBands(255);  // middle bars capped at 0.92 h: upper curve at 105.7, reflection at 281.2
    Render(5, 1);
    // Gradient (0, yB = 244.8) to (0, 0), stops at alpha 168/255 over black:
    // red 158 on Windows; Wine 8 does not premultiply gradient colours and
    // gives 240, so only the palette's direction is checked.
    const Pixel nearBase = canvas.At(380, 230);
    const Pixel higher = canvas.At(380, 130);
    EXPECT_EQ(nearBase.a, 255);
    EXPECT_GT(nearBase.r, 140);
    EXPECT_LT(nearBase.b, 25);
    EXPECT_GT(higher.b, nearBase.b + 40);
    EXPECT_LT(higher.r, nearBase.r - 40);
    EXPECT_EQ(canvas.MaxChannel(340, 0, 420, 80), 0) << "above the curve";
    // Reflection: drawn between the baseline and its curve, nothing below (its
    // fade-out is not checked, for the same reason).
    EXPECT_GT(canvas.At(380, 255).r, 15);
    EXPECT_EQ(canvas.MaxChannel(340, 292, 420, 360), 0) << "below the reflection";
    // Side edges from the bottom up to the baseline: ColorAtPoint(0, yB) is position 0.68.
    const Pixel edge = canvas.At(0, 320);
    EXPECT_GT(edge.b, edge.r);
    EXPECT_GT(edge.b, 120);
    EXPECT_GT(canvas.At(kW - 1, 320).b, 120);
    EXPECT_EQ(canvas.MaxChannel(0, 300, 1, 301) > 0, true);
}

TEST_F(CurveRender, HorizontalModeAndSilence) {
    SetBands(255);
    Render(5, 0);
    const Pixel left = canvas.At(60, 230);
    const Pixel right = canvas.At(700, 230);
    EXPECT_GT(left.r, right.r + 60);
    EXPECT_GT(right.b, left.b + 60);

    SetBands(0);  // both curves lie on the baseline: only outlines and side edges
    Render(5, 1);
    EXPECT_EQ(canvas.MaxChannel(100, 0, 660, 238), 0);
    EXPECT_EQ(canvas.MaxChannel(100, 252, 660, 360), 0);
    EXPECT_GT(canvas.MaxChannel(370, 242, 390, 248), 80) << "outline on the baseline";
    EXPECT_GT(canvas.At(0, 320).b, 120);
}

}  // namespace
