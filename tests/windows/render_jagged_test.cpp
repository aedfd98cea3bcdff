// Style 21 (jagged area with teeth) rendered into a DIB with fixed band levels
// and a fixed time.
#include "tests/windows/area_render_fixture.h"

namespace {

using namespace area_test;

using JaggedRender = AreaRender;

TEST_F(JaggedRender, SilenceFillsBelowTheOutlineWithShortTeeth) {
    Render(21, 0, 1.5f);  // outline between 316.8 and 329.0, teeth 2 px long
    EXPECT_EQ(canvas.MaxChannel(100, 0, 660, 312), 0) << "nothing above the teeth";
    const Pixel left = canvas.At(20, 350);
    const Pixel right = canvas.At(740, 350);
    EXPECT_GT(left.r, 150);
    EXPECT_LT(left.b, 40);
    EXPECT_GT(right.b, 150);
    EXPECT_LT(right.r, 40);
    EXPECT_EQ(left.a, 255);
}

TEST_F(JaggedRender, FullLevelsReachTheTopThird) {
    SetBands(255);  // points between 28.8 and 121.5, teeth 22 to 32 px above them
    Render(21, 0, 0.0f);
    const Pixel inside = canvas.At(380, 200);
    EXPECT_NEAR(inside.r, 128, 16);
    EXPECT_NEAR(inside.b, 128, 16);
    EXPECT_EQ(canvas.MaxChannel(0, 130, kW, 135) > 100, true);
    // Every column is covered from 122 down; teeth rise above the points.
    for (int x : {5, 190, 380, 570, 755}) EXPECT_GT(canvas.MaxChannel(x, 122, x + 1, 360), 100) << x;
    EXPECT_GT(canvas.MaxChannel(0, 0, kW, 28), 50) << "tooth tips above the highest points";
}

TEST_F(JaggedRender, OtherModesStripeTheAreaAndColourTeethByHeight) {
    for (int mode : {1, 2}) {
        Render(21, mode, 1.5f);
        // Teeth are drawn whatever the fill does.
        EXPECT_GT(canvas.MaxChannel(300, 312, 460, 330), 60) << mode;
        const Pixel low = canvas.At(380, 352);
        if (!GeometryCombineWorks()) {
            EXPECT_EQ(low.r + low.g + low.b, 0) << "every stripe skipped";
            continue;
        }
        EXPECT_GT(low.r, 180) << mode;  // stripe 93: palette position 0.026, alpha 232/255
        EXPECT_LT(low.b, 30) << mode;
    }
}

}  // namespace
