#include "render/styles/area_shape_drawing.h"

#include <vector>

#include "render/graphics_factories.h"
#include "render/spectrum_brushes.h"

namespace {

// One figure as a path geometry; null when the geometry, its sink or the
// sink's Close fails.
ComPtr<ID2D1PathGeometry> BuildFigure(const PathFigure& figure) {
    if (!SharedD2DFactory) return {};
    ComPtr<ID2D1PathGeometry> path;
    if (FAILED(SharedD2DFactory->CreatePathGeometry(path.put()))) return {};
    ComPtr<ID2D1GeometrySink> sink;
    if (FAILED(path->Open(sink.put()))) return {};
    sink->BeginFigure(ToD2D(figure.start), figure.filled ? D2D1_FIGURE_BEGIN_FILLED : D2D1_FIGURE_BEGIN_HOLLOW);
    for (const PathSegment& s : figure.segments) {
        if (s.bezier)
            sink->AddBezier(D2D1_BEZIER_SEGMENT{ToD2D(s.c1), ToD2D(s.c2), ToD2D(s.end)});
        else
            sink->AddLine(ToD2D(s.end));
    }
    sink->EndFigure(figure.closed ? D2D1_FIGURE_END_CLOSED : D2D1_FIGURE_END_OPEN);
    if (FAILED(sink->Close())) return {};
    return path;
}

void FillWithGradient(SpectrumFrame& frame, ID2D1Geometry* area, const AreaFill& fill) {
    static std::vector<D2D1_GRADIENT_STOP> stops;  // kept for its buffer (UI thread only)
    stops.clear();
    for (const AreaStop& s : fill.stops) stops.push_back(D2D1_GRADIENT_STOP{s.position, ToD2D(s.color)});
    ComPtr<ID2D1GradientStopCollection> collection;
    if (FAILED(frame.renderTarget->CreateGradientStopCollection(
            stops.data(), static_cast<UINT32>(stops.size()), D2D1_GAMMA_2_2, D2D1_EXTEND_MODE_CLAMP, collection.put())))
        return;
    const D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES line{ToD2D(fill.start), ToD2D(fill.end)};
    const D2D1_BRUSH_PROPERTIES properties{1.0f, D2D1_MATRIX_3X2_F{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}};
    ComPtr<ID2D1LinearGradientBrush> brush;
    if (FAILED(frame.renderTarget->CreateLinearGradientBrush(line, properties, collection.get(), brush.put()))) return;
    frame.renderTarget->FillGeometry(area, brush.get(), nullptr);
}

// 96 horizontal stripes, each the intersection of the area with its band; a
// stripe whose pieces cannot be made or combined is skipped.
void FillWithStripes(SpectrumFrame& frame, ID2D1Geometry* area, const AreaFill& fill) {
    const float w = static_cast<float>(frame.width);
    const float h = static_cast<float>(frame.height);
    for (int i = 0; i < kAreaStripeCount && static_cast<std::size_t>(i) < fill.stripeColors.size(); ++i) {
        ComPtr<ID2D1RectangleGeometry> band;
        SharedD2DFactory->CreateRectangleGeometry(ToD2D(AreaStripeRect(i, w, h)), band.put());
        ComPtr<ID2D1PathGeometry> stripe;
        SharedD2DFactory->CreatePathGeometry(stripe.put());
        ComPtr<ID2D1GeometrySink> sink;
        if (stripe) stripe->Open(sink.put());
        if (!band || !stripe || !sink) continue;
        if (FAILED(area->CombineWithGeometry(band.get(), D2D1_COMBINE_MODE_INTERSECT, nullptr,
                                             D2D1_DEFAULT_FLATTENING_TOLERANCE, sink.get())))
            continue;
        sink->Close();
        if (SetBrushColor(frame, fill.stripeColors[static_cast<std::size_t>(i)]))
            frame.renderTarget->FillGeometry(stripe.get(), frame.frameBrush.get(), nullptr);
    }
}

}  // namespace

void DrawAreaScene(SpectrumFrame& frame, const AreaScene& scene) {
    ID2D1RenderTarget* target = frame.renderTarget;
    // The list keeps its buffer; the geometries go when the scene is drawn.
    static std::vector<ComPtr<ID2D1PathGeometry>> geometries;
    geometries.clear();
    for (const PathFigure& figure : scene.figures) geometries.push_back(BuildFigure(figure));

    bool brushOk = false;  // the frame brush holds the colour of the last layer that set one
    for (const AreaLayer& layer : scene.layers) {
        if (layer.kind == AreaLayer::kFill) {
            ID2D1PathGeometry* area = geometries[layer.figure].get();
            if (!area) continue;
            const AreaFill& fill = scene.fills[layer.fill];
            if (fill.striped)
                FillWithStripes(frame, area, fill);
            else
                FillWithGradient(frame, area, fill);
            continue;
        }
        // The colour is taken even when the stroke's geometry is missing: later
        // layers that keep the brush still draw in it.
        if (layer.setColor) brushOk = SetBrushColor(frame, layer.color);
        if (!brushOk) continue;
        if (layer.kind == AreaLayer::kStroke && !geometries[layer.figure]) continue;
        switch (layer.kind) {
            case AreaLayer::kStroke:
                target->DrawGeometry(geometries[layer.figure].get(), frame.frameBrush.get(), layer.width, nullptr);
                break;
            case AreaLayer::kLine:
                target->DrawLine(ToD2D(layer.a), ToD2D(layer.b), frame.frameBrush.get(), layer.width, nullptr);
                break;
            case AreaLayer::kEllipse:
                target->FillEllipse(D2D1_ELLIPSE{ToD2D(layer.a), layer.width, layer.width}, frame.frameBrush.get());
                break;
            case AreaLayer::kFill:
                break;
        }
    }
    geometries.clear();
}
