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
