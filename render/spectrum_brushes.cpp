/*
 * Puts computed colours onto the frame's render target: plain colours through one brush kept in
 * the frame, bar gradients through objects made for each call. Direct2D failures end the step
 * quietly and leave that shape undrawn.
 */
#include "render/spectrum_brushes.h"

#include <utility>

#include "core/com_ptr.h"
#include "render/spectrum_colors.h"

bool SetBrushColor(SpectrumFrame& frame, const D2D1_COLOR_F& color) {
    // Recolouring affects only what is drawn afterwards, so one brush can serve many colours
    // within a frame.
    if (frame.frameBrush) {
        frame.frameBrush->SetColor(&color);
        return true;
    }
    ComPtr<ID2D1SolidColorBrush> brush;
    if (FAILED(frame.renderTarget->CreateSolidColorBrush(color, brush.put())) || !brush) return false;
    frame.frameBrush = std::move(brush);
    return true;
}

bool SetBrushColor(SpectrumFrame& frame, const ColorF& color) { return SetBrushColor(frame, ToD2D(color)); }

// Makes two Direct2D objects per bar, which costs far more than recolouring the frame brush.
void FillBarGradient(SpectrumFrame& frame, const D2D1_RECT_F& rect, float x, float level, float alpha) {
    const BarGradient colors = BarGradientColors(x, level, alpha);
    const D2D1_GRADIENT_STOP stops[2] = {{0.0f, ToD2D(colors.top)}, {1.0f, ToD2D(colors.bottom)}};
    ComPtr<ID2D1GradientStopCollection> collection;
    if (FAILED(frame.renderTarget->CreateGradientStopCollection(stops, 2, D2D1_GAMMA_2_2, D2D1_EXTEND_MODE_CLAMP,
                                                                collection.put())))
        return;
    ComPtr<ID2D1LinearGradientBrush> brush;
    // The axis runs straight down the left edge; colour varies only along it, so each row of the
    // bar has one colour.
    const D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES line{D2D1_POINT_2F{rect.left, rect.top},
                                                     D2D1_POINT_2F{rect.left, rect.bottom}};
    if (FAILED(frame.renderTarget->CreateLinearGradientBrush(line, collection.get(), brush.put()))) return;
    frame.renderTarget->FillRectangle(rect, brush.get());
}
