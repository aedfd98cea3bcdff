/*
 * Turns the SVG text of an icon into one Direct2D geometry and draws it into a box. The
 * constructor keeps the view box size, fill rule and path strings, so it needs no factory.
 * DrawSvgIcon has the geometry built on first use, asks ComputeSvgFit for a scale and offset, and
 * draws under a temporary transform. The icon caches the geometry, and its bounds when these are
 * wanted, for later draws.
 */
#include "ui/svg_icon.h"

#include <algorithm>

#include "ui/svg_path.h"

SvgIcon::SvgIcon(const char* svgText, bool fitBounds) : useBounds(fitBounds) {
    if (!svgText) return;
    ParseViewBox(svgText, *this);
    // One match anywhere in the text sets the rule for the whole icon, because its paths share a
    // single geometry.
    if (SvgWantsEvenOdd(svgText)) fillMode = D2D1_FILL_MODE_ALTERNATE;
    paths = ExtractSvgPaths(svgText);
}

bool ParseViewBox(const char* svgText, SvgIcon& icon) { return ParseViewBoxSize(svgText, icon.width, icon.height); }

// The sink needs each segment inside a begun figure and each figure ended. ParseSvgPathOps
// produces its list in that form even for broken data, so the operations are replayed without
// checks.
void ParseSvgPathData(ID2D1GeometrySink* sink, const std::string& pathData) {
    SvgPathOps ops;
    ParseSvgPathOps(pathData, ops);
    auto point = [](SvgPoint p) { return D2D1::Point2F(p.x, p.y); };
    for (const SvgPathOp& op : ops) {
        switch (op.kind) {
            case SvgOpKind::BeginFigure:
                sink->BeginFigure(point(op.p[0]), D2D1_FIGURE_BEGIN_FILLED);
                break;
            case SvgOpKind::EndFigureOpen:
                sink->EndFigure(D2D1_FIGURE_END_OPEN);
                break;
            case SvgOpKind::EndFigureClosed:
                sink->EndFigure(D2D1_FIGURE_END_CLOSED);
                break;
            case SvgOpKind::Line:
                sink->AddLine(point(op.p[0]));
                break;
            case SvgOpKind::Bezier:
                sink->AddBezier(D2D1::BezierSegment(point(op.p[0]), point(op.p[1]), point(op.p[2])));
                break;
            case SvgOpKind::Arc:
                sink->AddArc(D2D1::ArcSegment(
                    point(op.p[0]), D2D1::SizeF(op.radiusX, op.radiusY), op.rotation,
                    op.clockwise ? D2D1_SWEEP_DIRECTION_CLOCKWISE : D2D1_SWEEP_DIRECTION_COUNTER_CLOCKWISE,
                    op.largeArc ? D2D1_ARC_SIZE_LARGE : D2D1_ARC_SIZE_SMALL));
                break;
        }
    }
}

void EnsureIconGeometry(ID2D1Factory* factory, SvgIcon& icon) {
    if (icon.geometry || !factory || icon.paths.empty()) return;
    ComPtr<ID2D1PathGeometry> geometry;
    if (FAILED(factory->CreatePathGeometry(geometry.put()))) return;
    ComPtr<ID2D1GeometrySink> sink;
    if (FAILED(geometry->Open(sink.put()))) return;
    // Direct2D accepts the fill mode only before the first figure begins.
    sink->SetFillMode(icon.fillMode);
    for (const std::string& path : icon.paths) ParseSvgPathData(sink.get(), path);
    if (FAILED(sink->Close())) return;
    // Stored only after Close has succeeded, so a half-built geometry is never drawn and a null
    // one means the next draw builds again.
    icon.geometry = geometry;
    if (icon.useBounds) {
        D2D1_RECT_F bounds{};
        // A shape without width or height, such as a single straight line, cannot be scaled by its
        // bounds; the icon then falls back to its view box for good.
        if (SUCCEEDED(geometry->GetBounds(nullptr, &bounds)) && bounds.right > bounds.left &&
            bounds.bottom > bounds.top)
            icon.bounds = bounds;
        else
            icon.useBounds = false;
    }
}

void DrawSvgIcon(ID2D1RenderTarget* target, ID2D1Factory* factory, SvgIcon& icon, const D2D1_RECT_F& box,
                 ID2D1Brush* brush) {
    if (!target || !brush) return;
    EnsureIconGeometry(factory, icon);
    if (!icon.geometry) return;
    const float sourceWidth = icon.useBounds ? icon.bounds.right - icon.bounds.left : icon.width;
    const float sourceHeight = icon.useBounds ? icon.bounds.bottom - icon.bounds.top : icon.height;
    const float originX = icon.useBounds ? icon.bounds.left : 0.0f;
    const float originY = icon.useBounds ? icon.bounds.top : 0.0f;
    SvgFit fit;
    if (!ComputeSvgFit(box.left, box.top, box.right, box.bottom, originX, originY, sourceWidth, sourceHeight, fit))
        return;

    D2D1_MATRIX_3X2_F saved;
    target->GetTransform(&saved);
    const D2D1::Matrix3x2F mapping(fit.scale, 0, 0, fit.scale, fit.offsetX, fit.offsetY);
    // Direct2D multiplies row vectors, so the left matrix applies first: icon units go to box
    // coordinates, then through the caller's transform. A translation already set, like the one
    // DrawShadowPanel leaves, thus still holds.
    target->SetTransform(mapping * *D2D1::Matrix3x2F::ReinterpretBaseType(&saved));
    // The transform scales the pen too, so the width is divided by the scale: 1.6 at scale 0.02
    // becomes 80 icon units, drawn 1.6 wide. The floor of 1 is in icon units and takes over once
    // the scale exceeds the stroke width.
    if (icon.stroke)
        target->DrawGeometry(icon.geometry.get(), brush, std::max(1.0f, icon.strokeWidth / fit.scale), nullptr);
    else
        target->FillGeometry(icon.geometry.get(), brush, nullptr);
    target->SetTransform(saved);
}
