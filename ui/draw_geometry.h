// Plain rectangles, points and colours shared by the custom windows and the
// spectrum renderer, and the arithmetic of the shared drawing pieces (close
// button, shadow layers, colour conversion, hit test). Pure: no Windows
// header; ui/draw_helpers.h gives the Direct2D faces of these.
#pragma once

#include <cstdint>

#include "core/app_settings.h"

// Same member order as D2D1_RECT_F, D2D1_POINT_2F and D2D1_COLOR_F.
struct RectF {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

struct PointF {
    float x = 0.0f;
    float y = 0.0f;
};

// Straight (not premultiplied) channels 0..1.
struct ColorF {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

// COLORREF 0x00BBGGRR and an alpha byte to a colour; the high byte is ignored.
inline ColorF RefToColor(ColorRef color, std::uint8_t alpha) {
    return ColorF{static_cast<float>(color & 0xFFu) / 255.0f, static_cast<float>((color >> 8) & 0xFFu) / 255.0f,
                  static_cast<float>((color >> 16) & 0xFFu) / 255.0f, static_cast<float>(alpha) / 255.0f};
}

// The 24 x 24 close button in the card's top right corner, card coordinates.
inline RectF CloseButtonBounds(float cardWidth) { return RectF{cardWidth - 40.0f, 17.0f, cardWidth - 16.0f, 41.0f}; }

// Half-open: left <= x < right and top <= y < bottom; NaN is outside. Works
// for RectF and D2D1_RECT_F alike.
template <typename Rect>
bool RectContains(const Rect& r, float x, float y) {
    return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

// One layer of the soft shadow under a card of w x h whose top-left corner sits
// at (n, n). Layer k (n down to 1) reaches k pixels beyond the card on every
// side, 2 pixels lower, black at the given alpha.
struct ShadowLayer {
    RectF rect;
    float radius = 0.0f;
    float alpha = 0.0f;
};

inline ShadowLayer ShadowLayerAt(float w, float h, int n, int k) {
    const float fn = static_cast<float>(n);
    const float fk = static_cast<float>(k);
    ShadowLayer layer;
    layer.rect = RectF{fn - fk, fn - fk + 2.0f, fn + w + fk, fn + h + fk + 2.0f};
    layer.radius = 5.0f + fk;
    layer.alpha = 0.004f + 0.008f * static_cast<float>(n - k + 1) / fn;
    return layer;
}

// Title bar of the secondary windows: fill heights and the title's box.
constexpr float kTitleBarHeight = 63.0f;
constexpr float kTitleBarSeparatorY = 57.0f;
inline RectF TitleTextBox(float cardWidth) { return RectF{22.0f, 0.0f, cardWidth - 62.0f, 58.0f}; }
