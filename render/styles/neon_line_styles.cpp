#include "render/styles/neon_line_styles.h"

#include "render/spectrum_brushes.h"

namespace {

void DrawNeonLineStyle(SpectrumFrame& frame, int style) {
    DrawLineStyleShapes(frame, LayoutFrameShapes(frame, style).lines);
}

void DrawDualNeonWaveform(SpectrumFrame& frame) { DrawNeonLineStyle(frame, 10); }
void DrawPulseStepStyle(SpectrumFrame& frame) { DrawNeonLineStyle(frame, 23); }
void DrawWaterfallLineStyle(SpectrumFrame& frame) { DrawNeonLineStyle(frame, 24); }
void DrawLaserGridStyle(SpectrumFrame& frame) { DrawNeonLineStyle(frame, 25); }
void DrawMeteorTrailStyle(SpectrumFrame& frame) { DrawNeonLineStyle(frame, 26); }

}  // namespace

void DrawLineStyleShapes(SpectrumFrame& frame, const std::vector<LineStyleShape>& shapes) {
    for (const LineStyleShape& s : shapes) {
        // A colour without a brush stops the style rather than draw in a wrong colour.
        if (!s.sameBrush && !SetBrushColor(frame, s.color)) return;
        ID2D1SolidColorBrush* brush = frame.frameBrush.get();
        if (!brush) return;
        switch (s.kind) {
            case LineStyleShapeKind::Line:
                frame.renderTarget->DrawLine(ToD2D(s.p0), ToD2D(s.p1), brush, s.size);
                break;
            case LineStyleShapeKind::Ellipse:
                frame.renderTarget->FillEllipse(D2D1_ELLIPSE{ToD2D(s.p0), s.size, s.size}, brush);
                break;
            case LineStyleShapeKind::Rect:
                frame.renderTarget->FillRectangle(D2D1_RECT_F{s.p0.x, s.p0.y, s.p1.x, s.p1.y}, brush);
                break;
        }
    }
}

void RegisterNeonLineStyles(StyleTable& table) {
    table[10] = DrawDualNeonWaveform;
    table[23] = DrawPulseStepStyle;
    table[24] = DrawWaterfallLineStyle;
    table[25] = DrawLaserGridStyle;
    table[26] = DrawMeteorTrailStyle;
}
