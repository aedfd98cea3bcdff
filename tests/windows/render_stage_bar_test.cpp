// The simple and stage bar styles rendered with fixed levels: bar 17 of 18
// (34 + 7 px at 760 px) spans x 697..731 with its centre at 714. Colours are
// the point colours of the vertical mode (palette red at y 0, blue at y h).
#include "bar_render_fixture.h"

#include "render/styles/stage_bar_layout.h"

namespace {

using StageBarRender = BarRender;

TEST_F(StageBarRender, Style27MirrorsAboutTheCentreLine) {
    SetBands(255);  // half 136.8: upper 43.2..179, lower 181..316.8, cap 39.2..41.2
    Render(27);
    ExpectPixel(canvas.At(714, 100), 201, 0, 27, 3, "upper bar, colour of y 43.2 at 0.9");
    ExpectPixel(canvas.At(714, 250), 20, 0, 152, 3, "lower bar, colour of y 316.8 at 0.68");
    ExpectPixel(canvas.At(714, 40), 195, 0, 23, 3, "cap");
    ExpectBlack(714, 42, "between cap and bar");
    ExpectBlack(714, 179, "centre gap");
    ExpectBlack(714, 180, "centre gap");
    ExpectBlack(714, 320, "below the lower bar");
}

TEST_F(StageBarRender, Style28CapsuleOverItsHalo) {
    SetBands(255);  // top 79.2, halo 2 px wider
    Render(28);
    ExpectPixel(canvas.At(714, 200), 188, 0, 53, 3, "capsule over halo");
    ExpectPixel(canvas.At(695, 200), 48, 0, 13, 3, "halo beside the capsule");
    ExpectBlack(714, 70, "above the halo");
}

TEST_F(StageBarRender, Style29LightsBlocksFromTheBottom) {
    SetBands(255);  // 25 blocks of 7 at pitch 11, lowest 349..356 at alpha 0.424
    Render(29);
    ExpectPixel(canvas.At(714, 352), 3, 0, 104, 3, "lowest block");
    ExpectBlack(714, 347, "gap between blocks");
    ExpectBlack(714, 358, "below the lowest block");
    ExpectBlack(714, 80, "above the 25th block");
    SetBands(0);
    Render(29);
    ExpectBlack(714, 352, "silence lights nothing");
}

TEST_F(StageBarRender, Style30PulsesWithTimeAndBass) {
    SetBands(255);  // t 0, bar 17: p 0.8, height 106.6, top 253.4
    Render(30, 0.0f);
    ExpectPixel(canvas.At(714, 300), 72, 0, 172, 3, "bar over its glow");
    ExpectPixel(canvas.At(714, 251), 13, 0, 31, 3, "glow above the bar");
    ExpectBlack(714, 240, "above the glow");

    SetBands(0);
    Render(30, 0.0f);
    ExpectBlack(714, 345, "silence: 3 px bars");
    SetRms(0.25f);  // full bass: p 0.2, height 26.6
    Render(30, 0.0f);
    const BarPixel bass = canvas.At(714, 345);
    EXPECT_GT(bass.r + bass.b, 100) << "the bass raises every bar";
}

TEST_F(StageBarRender, Style31ShowsUnlitSegmentsFaint) {
    SetBands(0);  // 23 segments, all at alpha 0.1
    Render(31);
    ExpectPixel(canvas.At(714, 352), 0, 0, 24, 2, "faint lowest segment");
    ExpectPixel(canvas.At(714, 110), 17, 0, 7, 2, "faint top segment");
    ExpectBlack(714, 100, "above the top segment");
    SetBands(255);
    Render(31);
    ExpectPixel(canvas.At(714, 110), 164, 0, 68, 3, "lit top segment");
}

// Wine's gradient brushes write straight colour where Windows writes
// premultiplied colour, so the stage glow is checked by its alpha on a clear
// background only.
TEST_F(StageBarRender, StageGlowFollowsTheBass) {
    ClearBackground();
    Render(35);  // glow centre (380, 194.4), radius 273.6, alpha 0.16 at the centre
    EXPECT_NEAR(canvas.At(400, 150).a, 33, 7);
    EXPECT_EQ(canvas.At(5, 5).a, 0) << "corner outside the glow";
    EXPECT_NEAR(canvas.At(167, 5).a, 25, 2) << "beam at 0.22 w outside the glow";
    EXPECT_EQ(canvas.At(175, 5).a, 0);
    SetRms(0.3f);  // full bass: radius 486.4, alpha 0.31 at the centre
    Render(35);
    EXPECT_NEAR(canvas.At(400, 150).a, 71, 8);
    EXPECT_GT(canvas.At(5, 5).a, 0) << "the glow reaches the corner";
}

TEST_F(StageBarRender, Style33And34BarsOutsideTheGlow) {
    SetBands(255);
    Render(33);  // upper 82.8..192.4, lower 196.4..306 about y 194.4
    ExpectPixel(canvas.At(714, 150), 183, 0, 54, 3, "upper bar");
    ExpectPixel(canvas.At(714, 250), 25, 0, 146, 3, "lower bar");
    ExpectBlack(714, 194, "gap at the stage line");
    Render(34);  // bars stand on 273.6, top 64.8
    ExpectPixel(canvas.At(714, 150), 200, 0, 43, 3, "floating bar");
    ExpectBlack(714, 280, "below the stage line");
    ExpectBlack(714, 60, "above the highest bar");

    // The halo ring, radius 108 round the stage point, over the glow.
    SetBands(0);
    ClearBackground();
    Render(34);
    EXPECT_GT(canvas.At(271, 194).a - canvas.At(262, 194).a, 60);
}

TEST_F(StageBarRender, Style36StardustOverSmoke) {
    // Same motes in both styles: 0.38 against 0.035.
    const PointF mote = StageMotePosition(1, 0.0f, 760.0f, 360.0f);
    ClearBackground();
    Render(32);
    const int smoke = canvas.At(static_cast<int>(mote.x), static_cast<int>(mote.y)).a;
    Render(36);
    const int stardust = canvas.At(static_cast<int>(mote.x), static_cast<int>(mote.y)).a;
    EXPECT_GT(stardust - smoke, 60);
    // One segment per bar even in silence: 354.16..357.8 at alpha 0.72.
    GetSettings().opacity = 100;
    GetSettings().lockedSpectrumWindow = false;
    Render(36);
    ExpectPixel(canvas.At(714, 355), 2, 0, 179, 3, "the one lit segment");
    ExpectBlack(714, 352, "above the segment");
}

}  // namespace
