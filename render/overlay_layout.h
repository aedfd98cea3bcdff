// Arithmetic of the spectrum window's frame around the style: the background
// rule, the style-step arrows with their hit areas, the resize grip and the
// style-name banner. Pure: no Windows header.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/app_settings.h"
#include "ui/draw_geometry.h"

// Which style arrow lies under a client point: 0 none, 1 left, 2 right. The
// two hit areas are 36 x 40 pixels, 20 pixels in from the sides, centred on
// the middle line c = (top + bottom) / 2.
int HitTestArrows(int left, int top, int right, int bottom, int x, int y);

// The background fill: opacity > 0 fills with the background colour at
// opacity * 255 / 100; opacity 0 unlocked with black at 1/255 so that the
// whole window keeps taking the mouse; opacity 0 locked draws nothing.
struct BackgroundFill {
    bool draw = false;
    ColorF color;
};
BackgroundFill BackgroundFor(int opacity, bool locked, ColorRef backgroundColor);

struct OverlayLine {
    PointF from;
    PointF to;
};

// The two chevrons (left first), each as two lines, in one hover state.
struct ArrowOverlay {
    std::array<OverlayLine, 4> lines;
    float strokeWidth = 0.0f;
    ColorF color;
};
ArrowOverlay ArrowChevrons(float w, float h, bool hot);

struct GripOverlay {
    std::array<OverlayLine, 2> lines;
    float strokeWidth = 0.0f;
    ColorF color;
};
GripOverlay ResizeGrip(float w, float h);

// "NN  ·  name": the style's place in the arrow order (from 01) and its name.
std::wstring StyleBannerText(int styleIndex);
// The 290 x 40 text box centred horizontally, 12 pixels from the top.
RectF StyleBannerBox(float w);
ColorF StyleBannerColor();
// Drawn while now < deadline (GetTickCount64 milliseconds).
inline bool StyleBannerVisible(std::uint64_t nowMs, std::uint64_t deadlineMs) { return nowMs < deadlineMs; }
