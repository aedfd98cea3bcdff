// The colour system shared by all spectrum styles: the palette gradient
// (AppSettings::spectrumGradient, or AccentColor to SecondAccentColor when it
// is empty) and the choice of a palette position by the colour mode
// (AppSettings::spectrumColorMode: 0 horizontal, 1 vertical, 2 radial). Pure;
// its Direct2D side, SetBrushColor and FillBarGradient, is in
// render/spectrum_brushes.h. Fractions passed in are clamped to 0..1; alphas
// are 0..1.
#pragma once

#include <cstdint>

#include "core/app_settings.h"
#include "render/spectrum_levels.h"
#include "ui/draw_geometry.h"

ColorF ColorFromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

// c with its alpha replaced.
inline ColorF WithAlpha(ColorF c, float alpha) {
    c.a = alpha;
    return c;
}

// Palette colour at t of the given stops; with no stops, the channel-wise
// blend (not rounded to bytes) from accentA to accentB.
ColorF GradientColorOf(const GradientStops& stops, ColorRef accentA, ColorRef accentB, float t, float alpha);
// The same for the current palette.
ColorF GradientColorAt(float t, float alpha);

// x, y or r as the current colour mode selects (any unknown mode: y), clamped.
float SelectByColorMode(float x, float y, float r);
float ModeFraction(float x, float y, float r);

// Palette colour of a pixel position by the colour mode: across the window,
// down from its top, or out from the ring centre to half the smaller side.
ColorF ColorAtPoint(const SpectrumFrameData& frame, float x, float y, float alpha);
// a in the horizontal mode, b in every other mode.
ColorF ColorByMode(float a, float b, float alpha);
ColorF BarColor(float a, float b, float alpha);
// The two stops (top, bottom) of a bar filled by FillBarGradient.
struct BarGradient {
    ColorF top;
    ColorF bottom;
};
BarGradient BarGradientColors(float x, float level, float alpha);
// Ignores the mode: 0 at the bottom-left corner of the span, 1 at the top right.
ColorF DiagonalColor(const SpectrumFrameData& frame, float x, float y, float span, float alpha);
// Vertical mode (and unknown modes): 1 - a; horizontal and radial: b.
ColorF PortalColor(float a, float b, float alpha);
// Vertical mode (and unknown modes): 1 - f; horizontal and radial: f.
ColorF DotColor(float f, float alpha, float unused);
