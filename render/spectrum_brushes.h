// The colour system's Direct2D side (render/spectrum_colors.h holds its pure
// maths): the frame brush switch that every style draws its colours with, and
// the vertical two-stop fill of the gradient bars. UI thread, during a frame.
#pragma once

#include <d2d1.h>

#include "render/spectrum_frame.h"

// Gives frame.frameBrush that colour and returns true. The brush is made on
// the first call for a render target and recoloured after; when it cannot be
// made it returns false, so nothing is drawn in that colour.
bool SetBrushColor(SpectrumFrame& frame, const ColorF& color);
bool SetBrushColor(SpectrumFrame& frame, const D2D1_COLOR_F& color);

// Fills rect with a vertical two-stop gradient: BarColor(x, level) at the top,
// BarColor(x, 0) at the bottom (gamma 2.2, clamp). Brush and stops live for
// this call only.
void FillBarGradient(SpectrumFrame& frame, const D2D1_RECT_F& rect, float x, float level, float alpha);
