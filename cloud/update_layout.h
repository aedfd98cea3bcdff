// Geometry of the update window: a 450 x 370 card at (10, 10) in a 470 x 390
// layered window. Card coordinates throughout. Pure.
#pragma once

#include <cstdint>

#include "ui/draw_geometry.h"

constexpr int kUpdateWindowWidth = 470;
constexpr int kUpdateWindowHeight = 390;
constexpr float kUpdateCardWidth = 450.0f;
constexpr float kUpdateCardHeight = 370.0f;
constexpr int kUpdateShadow = 10;

inline RectF UpdateCloseRect() { return CloseButtonBounds(kUpdateCardWidth); }
inline RectF UpdateButtonRect() { return RectF{22.0f, 315.0f, 428.0f, 351.0f}; }

enum class UpdateHit { Transparent, Close, Button, Caption };

// Outside the card the window is click-through; the card drags the window
// except on its two buttons.
inline UpdateHit UpdateHitTest(float x, float y) {
    if (x < 0.0f || y < 0.0f || x >= kUpdateCardWidth || y >= kUpdateCardHeight) return UpdateHit::Transparent;
    if (RectContains(UpdateCloseRect(), x, y)) return UpdateHit::Close;
    if (RectContains(UpdateButtonRect(), x, y)) return UpdateHit::Button;
    return UpdateHit::Caption;
}

// Alpha of the button's gradient: dim while a run is busy, full under the pointer.
inline std::uint8_t UpdateButtonAlpha(bool busy, bool hot) { return busy ? 95 : hot ? 255 : 220; }
