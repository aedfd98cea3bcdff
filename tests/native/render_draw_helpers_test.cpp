/*
 * Checks drawing geometry by comparing the numbers that plain functions return: the close button's
 * place, a point test, colour unpacking and the layers of a card's shadow.
 */
#include "ui/draw_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(DrawGeometry, CloseButtonAndHitTest) {
    // A 24 unit square whose right edge stays 16 inside the given width: 450 - 16 - 24 = 410.
    const RectF a = CloseButtonBounds(450.0f);
    EXPECT_FLOAT_EQ(a.left, 410.0f);
    EXPECT_FLOAT_EQ(a.top, 17.0f);
    EXPECT_FLOAT_EQ(a.right, 434.0f);
    EXPECT_FLOAT_EQ(a.bottom, 41.0f);
    const RectF b = CloseButtonBounds(400.0f);
    EXPECT_FLOAT_EQ(b.left, 360.0f);
    EXPECT_FLOAT_EQ(b.right, 384.0f);

    const RectF r{10, 10, 20, 20};
    // Left and top edges are inside, right and bottom outside; NaN fails the comparisons, so it
    // counts as outside.
    struct Case {
        float x, y;
        bool inside;
    } cases[] = {{10, 10, true},     {19.99f, 19.99f, true}, {20, 15, false}, {15, 20, false},
                 {9.99f, 15, false}, {NAN, 15, false},       {15, NAN, false}};
    for (const Case& c : cases) EXPECT_EQ(RectContains(r, c.x, c.y), c.inside) << c.x << " " << c.y;
}

TEST(DrawGeometry, RefToColorIgnoresTheHighByte) {
    // Red is the lowest byte, 0x1F = 31; opacity comes from the second argument.
    const ColorF c = RefToColor(0xAAF7971Fu, 255);
    EXPECT_FLOAT_EQ(c.r, 31 / 255.0f);
    EXPECT_FLOAT_EQ(c.g, 151 / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 247 / 255.0f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    EXPECT_FLOAT_EQ(RefToColor(0, 234).a, 234 / 255.0f);
}

TEST(DrawGeometry, ShadowLayers) {
    // n = 10 on a 450 x 370 card: the outermost layer spans (0, 2)-(470, 392).
    const ShadowLayer outer = ShadowLayerAt(450, 370, 10, 10);
    EXPECT_FLOAT_EQ(outer.rect.left, 0.0f);
    EXPECT_FLOAT_EQ(outer.rect.top, 2.0f);
    EXPECT_FLOAT_EQ(outer.rect.right, 470.0f);
    EXPECT_FLOAT_EQ(outer.rect.bottom, 392.0f);
    EXPECT_FLOAT_EQ(outer.radius, 15.0f);
    EXPECT_FLOAT_EQ(outer.alpha, 0.004f + 0.008f * 1 / 10);  // faintest
    // Layer 1 lies closest to the card: radius 5 + 1 = 6, alpha 0.004 + 0.008 * 10 / 10 = 0.012.
    const ShadowLayer inner = ShadowLayerAt(450, 370, 10, 1);
    EXPECT_FLOAT_EQ(inner.rect.left, 9.0f);
    EXPECT_FLOAT_EQ(inner.rect.top, 11.0f);
    EXPECT_FLOAT_EQ(inner.radius, 6.0f);
    EXPECT_FLOAT_EQ(inner.alpha, 0.012f);
}

}  // namespace
