// What a style routine gets: one frame's values (render/spectrum_levels.h),
// the render target bound to the back buffer, and the frame's brushes. The
// colour and level functions of render/spectrum_colors.h and
// render/spectrum_levels.h read the same record. Nothing of it survives the frame.
#pragma once

#include <d2d1.h>

#include "core/com_ptr.h"
#include "render/spectrum_colors.h"
#include "render/spectrum_levels.h"
#include "ui/draw_helpers.h"

struct SpectrumFrame : SpectrumFrameData {
    ID2D1DCRenderTarget* renderTarget = nullptr;  // between BeginDraw and EndDraw
    // The working brush, one per render target: SetBrushColor recolours it
    // (null until the target's first colour).
    ComPtr<ID2D1SolidColorBrush> frameBrush;
    // GradientColorAt(0.5, 135/255), recoloured every frame; also one per target.
    ComPtr<ID2D1SolidColorBrush> defaultBrush;
};

// Gives frame.frameBrush that colour and returns true. The brush is made on
// the first call for a render target and recoloured after; when it cannot be
// made it returns false, so nothing is drawn in that colour.
bool SetBrushColor(SpectrumFrame& frame, const ColorF& color);
bool SetBrushColor(SpectrumFrame& frame, const D2D1_COLOR_F& color);

// Fills rect with a vertical two-stop gradient: BarColor(x, level) at the top,
// BarColor(x, 0) at the bottom (gamma 2.2, clamp). Brush and stops live for
// this call only.
void FillBarGradient(SpectrumFrame& frame, const D2D1_RECT_F& rect, float x, float level, float alpha);
