/*
 * Draws the shape list laid out for the frame, in its order, with the one frame brush recoloured
 * before each shape. The four public routines differ just in the style id they pass on.
 */
#include "render/styles/led_styles.h"

#include "render/spectrum_brushes.h"
#include "render/styles/led_layout.h"
#include "render/styles/style_table.h"

namespace {

void DrawLedShapes(SpectrumFrame& frame, int style) {
    for (const LedShape& s : LayoutFrameShapes(frame, style).led) {
        // A failed colour leaves out this shape alone and the loop goes on with the next.
        if (!SetBrushColor(frame, s.color)) continue;
        if (s.line) {
            frame.renderTarget->DrawLine(D2D1_POINT_2F{s.box.left, s.box.top}, D2D1_POINT_2F{s.box.right, s.box.bottom},
                                         frame.frameBrush.get(), s.strokeWidth);
        } else {
            frame.renderTarget->FillRoundedRectangle(
                D2D1_ROUNDED_RECT{ToD2D(s.box), kLedCornerRadius, kLedCornerRadius}, frame.frameBrush.get());
        }
    }
}

}  // namespace

void DrawBlockLedStyle(SpectrumFrame& frame) { DrawLedShapes(frame, 0); }
void DrawMirroredLedStyle(SpectrumFrame& frame) { DrawLedShapes(frame, 1); }
void DrawReflectedLedStyle(SpectrumFrame& frame) { DrawLedShapes(frame, 2); }
void DrawHorizontalLedStyle(SpectrumFrame& frame) { DrawLedShapes(frame, 3); }
