/*
 * Paints a list of bar shapes in list order, so later shapes cover earlier ones. DrawBarShapes
 * sends palette gradients to FillBarGradient, gives shapes with their own stops a brush made for
 * that one call, and leaves the rest to DrawSolid, which recolours the frame's shared brush. A
 * shape whose stops or brush cannot be made is skipped and the loop goes on.
 */
#include "render/styles/bar_shape_drawing.h"

#include "render/spectrum_brushes.h"

namespace {

D2D1_ELLIPSE EllipseOf(const BarShape& s) { return D2D1_ELLIPSE{ToD2D(s.center), s.radiusX, s.radiusY}; }

D2D1_ROUNDED_RECT RoundedOf(const BarShape& s) { return D2D1_ROUNDED_RECT{ToD2D(s.box), s.radiusX, s.radiusY}; }

bool MakeStops(SpectrumFrame& frame, const BarShape& s, ComPtr<ID2D1GradientStopCollection>& collection) {
    D2D1_GRADIENT_STOP stops[3];
    // The count is held to 0 to 3 so that the copy stays within the local array.
    const int count = s.stopCount < 0 ? 0 : (s.stopCount > 3 ? 3 : s.stopCount);
    for (int k = 0; k < count; ++k) stops[k] = D2D1_GRADIENT_STOP{s.stops[k].position, ToD2D(s.stops[k].color)};
    // With no stops the call to Direct2D is not made at all, and the caller sees the same false as
    // for a failed creation.
    return count > 0 &&
           SUCCEEDED(frame.renderTarget->CreateGradientStopCollection(stops, static_cast<UINT32>(count), D2D1_GAMMA_2_2,
                                                                      D2D1_EXTEND_MODE_CLAMP, collection.put()));
}

void FillLinearRounded(SpectrumFrame& frame, const BarShape& s) {
    ComPtr<ID2D1GradientStopCollection> collection;
    if (!MakeStops(frame, s, collection)) return;
    // Both ends share x = 0, so the colour changes with y only. The values are window coordinates
    // like the box, not offsets inside it.
    const D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES line{D2D1_POINT_2F{0.0f, s.gradientStart},
                                                     D2D1_POINT_2F{0.0f, s.gradientEnd}};
    ComPtr<ID2D1LinearGradientBrush> brush;
    if (FAILED(frame.renderTarget->CreateLinearGradientBrush(line, collection.get(), brush.put()))) return;
    frame.renderTarget->FillRoundedRectangle(RoundedOf(s), brush.get());
}

void FillRadial(SpectrumFrame& frame, const BarShape& s) {
    ComPtr<ID2D1GradientStopCollection> collection;
    if (!MakeStops(frame, s, collection)) return;
    // A zero origin offset keeps the gradient centred, and its radii are those of the filled
    // ellipse: the first stop belongs to the middle, the last to the rim.
    const D2D1_RADIAL_GRADIENT_BRUSH_PROPERTIES radial{ToD2D(s.center), D2D1_POINT_2F{0.0f, 0.0f}, s.radiusX,
                                                       s.radiusY};
    ComPtr<ID2D1RadialGradientBrush> brush;
    if (FAILED(frame.renderTarget->CreateRadialGradientBrush(radial, collection.get(), brush.put()))) return;
    frame.renderTarget->FillEllipse(EllipseOf(s), brush.get());
}

void DrawSolid(SpectrumFrame& frame, const BarShape& s) {
    // Each shape sets the colour anew, because the brush is shared and still holds whatever was
    // drawn before.
    if (!SetBrushColor(frame, s.color)) return;
    ID2D1SolidColorBrush* brush = frame.frameBrush.get();
    ID2D1DCRenderTarget* target = frame.renderTarget;
    switch (s.kind) {
        case BarShapeKind::FillRect:
            target->FillRectangle(ToD2D(s.box), brush);
            break;
        case BarShapeKind::FillRoundedRect:
            target->FillRoundedRectangle(RoundedOf(s), brush);
            break;
        case BarShapeKind::FillEllipse:
            target->FillEllipse(EllipseOf(s), brush);
            break;
        case BarShapeKind::DrawEllipse:
            target->DrawEllipse(EllipseOf(s), brush, s.strokeWidth);
            break;
        case BarShapeKind::DrawLine:
            target->DrawLine(ToD2D(s.center), ToD2D(s.end), brush, s.strokeWidth);
            break;
        default:
            break;
    }
}

}  // namespace

void DrawBarShapes(SpectrumFrame& frame, const std::vector<BarShape>& shapes) {
    for (const BarShape& s : shapes) {
        switch (s.kind) {
            case BarShapeKind::BarGradientRect:
                // Only the alpha of the shape's colour is used here; the hue depends on the bar's
                // place and level.
                FillBarGradient(frame, ToD2D(s.box), s.barX, s.barLevel, s.color.a);
                break;
            case BarShapeKind::LinearRoundedRect:
                FillLinearRounded(frame, s);
                break;
            case BarShapeKind::RadialEllipse:
                FillRadial(frame, s);
                break;
            default:
                DrawSolid(frame, s);
                break;
        }
    }
}
