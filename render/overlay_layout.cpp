/*
 * Turns window sizes and state into shapes, colours and text for the overlay, leaving the drawing
 * to the caller. Each function depends on its arguments alone, apart from the style catalogue
 * behind the banner text.
 */
#include "render/overlay_layout.h"

#include <algorithm>
#include <cwchar>

#include "core/catalogue.h"
#include "render/spectrum_colors.h"

// Lower edges are inside and upper edges outside: for top 0 and bottom 300, c is 150 and rows 130
// to 169 count. In a window so narrow that the areas overlap, the left arrow wins.
int HitTestArrows(int left, int top, int right, int bottom, int x, int y) {
    const int c = (top + bottom) / 2;
    if (y < c - 20 || y >= c + 20) return 0;
    if (x >= left + 20 && x < left + 56) return 1;
    if (x >= right - 56 && x < right - 20) return 2;
    return 0;
}

BackgroundFill BackgroundFor(int opacity, bool locked, ColorRef backgroundColor) {
    BackgroundFill fill;
    if (opacity > 0) {
        // Whole-number division rounds down, so an opacity of 50 gives 127.
        const int alpha = std::clamp(opacity * 255 / 100, 0, 255);
        fill.draw = true;
        fill.color = RefToColor(backgroundColor, static_cast<std::uint8_t>(alpha));
    } else if (!locked) {
        fill.draw = true;
        fill.color = ColorF{0.0f, 0.0f, 0.0f, 1.0f / 255.0f};
    }
    return fill;
}

// The tips lie 32 pixels from the sides and the arms end at 43, inside the areas HitTestArrows
// accepts. Hovering makes them taller, thicker and more opaque.
ArrowOverlay ArrowChevrons(float w, float h, bool hot) {
    const float cy = h * 0.5f;
    const float s = hot ? 14.0f : 12.0f;
    ArrowOverlay a;
    a.lines = {OverlayLine{{32.0f, cy}, {43.0f, cy - s}}, OverlayLine{{32.0f, cy}, {43.0f, cy + s}},
               OverlayLine{{w - 32.0f, cy}, {w - 43.0f, cy - s}}, OverlayLine{{w - 32.0f, cy}, {w - 43.0f, cy + s}}};
    a.strokeWidth = hot ? 2.3f : 1.8f;
    a.color = ColorFromBytes(220, 235, 250, hot ? 245 : 190);
    return a;
}

// Two parallel diagonals across the bottom right corner, ending 6 pixels from its edges.
GripOverlay ResizeGrip(float w, float h) {
    GripOverlay g;
    g.lines = {OverlayLine{{w - 6.0f, h - 12.0f}, {w - 12.0f, h - 6.0f}},
               OverlayLine{{w - 6.0f, h - 18.0f}, {w - 18.0f, h - 6.0f}}};
    g.strokeWidth = 1.8f;
    g.color = ColorFromBytes(235, 242, 225, 235);
    return g;
}

std::wstring StyleBannerText(int styleIndex) {
    wchar_t text[128] = {};
    // Kept in a local so that its characters outlive the formatting call. Text that does not fit
    // the buffer makes that call fail and leaves the banner empty.
    const std::wstring name = StyleName(styleIndex);
    // %ls is the wide string in both the C library and msvcrt.
    if (std::swprintf(text, 128, L"%02d  \u00B7  %ls", StyleOrderIndex(styleIndex) + 1, name.c_str()) < 0)
        text[0] = L'\0';
    return text;
}

RectF StyleBannerBox(float w) { return RectF{0.5f * w - 145.0f, 12.0f, 0.5f * w + 145.0f, 52.0f}; }

ColorF StyleBannerColor() { return ColorFromBytes(235, 245, 220, 255); }
