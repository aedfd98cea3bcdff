/*
 * Replays a list of ring shapes onto the render target in list order, so later shapes cover
 * earlier ones. Solid shapes share the frame's one brush, which is recoloured when the colour
 * changes, while a gradient disc builds its own brush and leaves the remembered colour alone.
 * Gradients and path geometries are made anew for the shape at hand and released by ComPtr on
 * return.
 */
#include "render/styles/ring_shape_drawing.h"

#include "render/graphics_factories.h"
#include "render/spectrum_brushes.h"

namespace {

// Exact comparison is enough here: a tiny difference merely costs one more recolouring, and a NaN
// channel compares unequal and so recolours too.
bool SameColor(const ColorF& a, const ColorF& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

void FillCentreDisk(SpectrumFrame& frame, const RingShape& s) {
    const std::array<CentreStop, 6> stops = CentreDiskStops();
    D2D1_GRADIENT_STOP d2dStops[6];
    for (int i = 0; i < 6; ++i) d2dStops[i] = D2D1_GRADIENT_STOP{stops[i].position, ToD2D(stops[i].color)};
    ComPtr<ID2D1GradientStopCollection> collection;
    if (FAILED(frame.renderTarget->CreateGradientStopCollection(d2dStops, 6, D2D1_GAMMA_2_2, D2D1_EXTEND_MODE_CLAMP,
                                                                collection.put())))
        return;
    // The gradient's centre and radii equal those of the ellipse filled below, so stop position 1
    // falls exactly on the rim.
    const D2D1_RADIAL_GRADIENT_BRUSH_PROPERTIES props{ToD2D(s.p[0]), D2D1_POINT_2F{0.0f, 0.0f}, s.radius, s.radius};
    const D2D1_BRUSH_PROPERTIES brushProps{1.0f, D2D1_MATRIX_3X2_F{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}};
    ComPtr<ID2D1RadialGradientBrush> brush;
    if (FAILED(frame.renderTarget->CreateRadialGradientBrush(props, brushProps, collection.get(), brush.put()))) return;
    frame.renderTarget->FillEllipse(D2D1_ELLIPSE{ToD2D(s.p[0]), s.radius, s.radius}, brush.get());
}

void FillQuad(SpectrumFrame& frame, const RingShape& s, ID2D1Brush* brush) {
    if (!SharedD2DFactory) return;
    ComPtr<ID2D1PathGeometry> path;
    if (FAILED(SharedD2DFactory->CreatePathGeometry(path.put()))) return;
    ComPtr<ID2D1GeometrySink> sink;
    if (FAILED(path->Open(sink.put()))) return;
    sink->BeginFigure(ToD2D(s.p[0]), D2D1_FIGURE_BEGIN_FILLED);
    for (int i = 1; i < 4; ++i) sink->AddLine(ToD2D(s.p[i]));
    sink->EndFigure(D2D1_FIGURE_END_CLOSED);
    // Direct2D reports errors from the figure calls at Close, and the geometry can be filled only
    // after Close has succeeded.
    if (FAILED(sink->Close())) return;
    frame.renderTarget->FillGeometry(path.get(), brush);
}

}  // namespace

void DrawRingShapes(SpectrumFrame& frame, const RingShapes& shapes) {
    ID2D1RenderTarget* target = frame.renderTarget;
    bool haveColor = false;
    bool brushOk = false;
    ColorF current;
    for (const RingShape& s : shapes) {
        if (s.kind == RingShapeKind::GradientDisc) {
            FillCentreDisk(frame, s);
            continue;
        }
        // The brush is recoloured at each change of colour; without a brush nothing is drawn.
        if (!haveColor || !SameColor(s.color, current)) {
            // The outcome is kept along with the colour, so after a failure the following shapes
            // of the same colour are skipped without another attempt, until a different colour
            // comes.
            brushOk = SetBrushColor(frame, s.color);
            current = s.color;
            haveColor = true;
        }
        // Tested before brushOk because such a line needs only the default brush and is drawn even
        // if recolouring the frame brush failed.
        if (s.kind == RingShapeKind::Line && s.defaultBrush) {
            if (frame.defaultBrush) target->DrawLine(ToD2D(s.p[0]), ToD2D(s.p[1]), frame.defaultBrush.get(), s.width);
            continue;
        }
        if (!brushOk) continue;
        ID2D1Brush* brush = frame.frameBrush.get();
        switch (s.kind) {
            case RingShapeKind::Line:
                target->DrawLine(ToD2D(s.p[0]), ToD2D(s.p[1]), brush, s.width);
                break;
            case RingShapeKind::Disc:
                target->FillEllipse(D2D1_ELLIPSE{ToD2D(s.p[0]), s.radius, s.radius}, brush);
                break;
            case RingShapeKind::Circle:
                target->DrawEllipse(D2D1_ELLIPSE{ToD2D(s.p[0]), s.radius, s.radius}, brush, s.width);
                break;
            case RingShapeKind::Quad:
                FillQuad(frame, s, brush);
                break;
            // Already handled at the top of the loop; the case keeps the switch complete.
            case RingShapeKind::GradientDisc:
                break;
        }
    }
}
