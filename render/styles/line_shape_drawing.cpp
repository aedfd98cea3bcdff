/*
 * Replays the line shapes with the shared frame brush. List order matters beyond overlap: a shape
 * marked sameBrush skips the recolouring and takes whatever colour the shape before it set.
 */
#include "render/styles/line_shape_drawing.h"

#include "render/spectrum_brushes.h"

void DrawLineStyleShapes(SpectrumFrame& frame, const std::vector<LineStyleShape>& shapes) {
    for (const LineStyleShape& s : shapes) {
        // A colour without a brush stops the style rather than draw in a wrong colour.
        if (!s.sameBrush && !SetBrushColor(frame, s.color)) return;
        ID2D1SolidColorBrush* brush = frame.frameBrush.get();
        // A sameBrush shape has passed no SetBrushColor check, so the brush is tested here before
        // use.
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
