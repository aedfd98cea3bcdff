// The gradient and effect bar styles rendered with fixed levels: bar 17 of 18
// (34 + 7 px at 760 px) spans x 697..731 with its centre at 714, bar 16 at 673.
#include "bar_render_fixture.h"

namespace {

using BarEffectRender = BarRender;

TEST_F(BarEffectRender, Style9FadesUpwardsWithAFloatingCap) {
    SetBands(255);  // base line 331.2, top 50.4, cap 45.4..47.9
    Render(9);
    // Cap in the point colour at y 45.4 (vertical mode) at alpha 0.88.
    ExpectPixel(canvas.At(714, 46), 196, 0, 27, 3, "cap");
    ExpectBlack(714, 49, "between cap and bar");
    ExpectBlack(714, 340, "below the base line");
    ExpectBlack(734, 300, "gap between bars");

    // The body's alpha on a clear background: 0.18 at the top, 1 at the base
    // line. (Wine's gradient brushes write straight colour, Windows
    // premultiplied, so only the alpha and the hue are compared.)
    ClearBackground();
    Render(9);
    const BarPixel top = canvas.At(714, 52);
    const BarPixel middle = canvas.At(714, 168);  // the 0.42 stop
    const BarPixel base = canvas.At(714, 327);
    EXPECT_NEAR(top.a, 48, 8);
    EXPECT_NEAR(middle.a, 153, 8);
    EXPECT_GT(base.a, 240);
    EXPECT_EQ(top.r + top.g + base.r + base.g,
              0);  // the last bar is blue, palette end
    EXPECT_GT(base.b, 230);
}

TEST_F(BarEffectRender, Style15TopLayerCap) {
    SetBands(255);  // layer 2: top 108, cap 108..111 at palette 0.78, opaque
    Render(15);
    ExpectPixel(canvas.At(714, 109), 56, 0, 198, 3, "cap of the top layer");
    const BarPixel body = canvas.At(714, 150);
    EXPECT_GT(body.r + body.b, 60) << "translucent body of the top layer";
    EXPECT_LT(std::max(body.r, body.b), 200);
    ExpectBlack(714, 80, "above the glow");
}

TEST_F(BarEffectRender, Style16BallAboveTheHighBar) {
    SetBands(255);
    Render(16, 0.0f);  // bar 16 at phase 0 (top 97.2, ball at 92.2), bar 17 at
                       // phase 0.5 (top 185.4)
    ExpectPixel(canvas.At(673, 92), 44, 0, 210, 3, "ball");
    const BarPixel body = canvas.At(673, 300);
    EXPECT_GT(body.r, 150);
    EXPECT_GT(body.r, body.b);
    ExpectBlack(714, 140, "above the sunk bar and its ball");
    Render(16, 0.25f);  // half a period on: the bars swap
    ExpectBlack(673, 140, "bar 16 has sunk");
}

TEST_F(BarEffectRender, Style18HighlightReflectionAndGlow) {
    SetBands(255);  // base 240, top 103.2; reflection to 297.5
    Render(18);
    ExpectPixel(canvas.At(714, 200), 0, 0, 255, 2, "highlight");
    const BarPixel mirror = canvas.At(714, 245);
    EXPECT_GT(mirror.r + mirror.b, 20) << "reflection below the base line";
    const BarPixel glow = canvas.At(725, 110);
    EXPECT_GT(glow.r + glow.b, 20) << "glow beside the core";
    ExpectBlack(714, 305, "below the reflection");
    ExpectBlack(729, 200, "beyond the glow");
}

TEST_F(BarEffectRender, Style20ParticlesUpToTheTopSlot) {
    SetBands(255);  // 25 slots of 11 px; top particle at (714, 85), palette 1
    Render(20);
    ExpectPixel(canvas.At(711, 84), 0, 0, 255, 2, "core of the top particle");
    ExpectBlack(714, 40, "above the column");
    SetBands(0);
    Render(20);
    ExpectBlack(714, 349, "silence draws no particle");
}

}  // namespace
