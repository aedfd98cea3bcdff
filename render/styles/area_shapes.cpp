/*
 * Turns palettes, sample points and drawing requests into the plain data of an area scene, without
 * calling Direct2D. The order of use is Clear, then NewFigure and NewFill for lists to fill with
 * the curve, stop and stripe helpers, then AddFigure and the layer calls. Layers refer to figures
 * and fills by index, and the order in which layers are added is the drawing order. Clear moves
 * the emptied lists into spares, from which the next NewFigure and NewFill calls take them.
 */
#include "render/styles/area_shapes.h"

#include <algorithm>
#include <utility>

#include "core/clamp01.h"
#include "render/spectrum_colors.h"

namespace {

// Red comes from the lowest byte, green from the next and blue from the third: 0x000080FF gives r
// 1, g 0.502 and b 0.
ColorF StopColor(ColorRef color, float alpha) {
    return ColorF{static_cast<float>(color & 0xFFu) / 255.0f, static_cast<float>((color >> 8) & 0xFFu) / 255.0f,
                  static_cast<float>((color >> 16) & 0xFFu) / 255.0f, alpha};
}

}  // namespace

void AreaStopList(const GradientStops& gradient, float alpha, const ColorF& f0, const ColorF& f1, bool transparentEnd,
                  AreaStops& stops) {
    stops.clear();
    if (gradient.empty()) {
        stops.push_back(AreaStop{0.0f, f0});
        stops.push_back(AreaStop{1.0f, f1});
        return;
    }
    stops.reserve(gradient.size() + 2);
    for (const GradientStop& g : gradient) stops.push_back(AreaStop{Clamp01(g.position), StopColor(g.color, alpha)});
    // The first and last palette entries are taken as the lowest and highest, since nothing is
    // sorted here. Stops at 0.2 and 0.7 become 0, 0.2, 0.7 and 1.
    if (stops.front().position > 0.0f) stops.insert(stops.begin(), AreaStop{0.0f, stops.front().color});
    if (stops.back().position < 1.0f) stops.push_back(AreaStop{1.0f, stops.back().color});
    // Either the appended copy or a stop that already lay at 1: the last one.
    if (transparentEnd) stops.back().color.a = 0.0f;
}

AreaStops AreaStopList(const GradientStops& gradient, float alpha, const ColorF& f0, const ColorF& f1,
                       bool transparentEnd) {
    AreaStops stops;
    AreaStopList(gradient, alpha, f0, f1, transparentEnd, stops);
    return stops;
}

RectF AreaStripeRect(int i, float w, float h) {
    const float s = h / static_cast<float>(kAreaStripeCount);
    const float y0 = static_cast<float>(i) * s;
    // With h = 960 a stripe is 10 high: stripe 0 covers 0 to 11, stripe 1 covers 10 to 21, and the
    // last 950 to 960 without the overlap.
    const float y1 = i == kAreaStripeCount - 1 ? h : y0 + s + 1.0f;
    return RectF{0.0f, y0, w, y1};
}

float AreaStripePosition(int i) { return 1.0f - (static_cast<float>(i) + 0.5f) / static_cast<float>(kAreaStripeCount); }

void AreaStripeColors(float alpha, std::vector<ColorF>& colors) {
    colors.clear();
    colors.reserve(kAreaStripeCount);
    for (int i = 0; i < kAreaStripeCount; ++i)
        colors.push_back(WithAlpha(GradientColorAt(AreaStripePosition(i), 1.0f), alpha));
}

std::vector<ColorF> AreaStripeColors(float alpha) {
    std::vector<ColorF> colors;
    AreaStripeColors(alpha, colors);
    return colors;
}

bool AreaHorizontalMode() { return GetSettings().spectrumColorMode == 0; }

// The list still holds the points of its last use, so a layout has to empty it before adding its
// own.
std::vector<PointF>& AreaPointScratch() {
    thread_local std::vector<PointF> points;
    return points;
}

unsigned AreaSampleCount(int width, unsigned perPixel, unsigned least, unsigned most) {
    const unsigned w = width > 0 ? static_cast<unsigned>(width) : 0u;
    // The upper limit is applied last and wins: 2 samples per pixel at width 800 with limits 64
    // and 1024 give 1600, cut to 1024.
    return std::min(most, std::max(least, perPixel * w));
}

float SampleX(const SpectrumFrameData& frame, unsigned i, unsigned m) {
    // Five samples over a width of 800 lie 200 apart. The lower bound of 1 keeps a single sample
    // from dividing by zero.
    return static_cast<float>(i) * static_cast<float>(frame.width) / static_cast<float>(std::max(1u, m - 1));
}

// The first point is not emitted, so the figure must already stand there. From (0, 10) to (100,
// 50) the offset is 34, giving control points (34, 10) and (66, 50).
void AppendSmoothCurve(const std::vector<PointF>& points, std::vector<PathSegment>& out) {
    for (std::size_t k = 1; k < points.size(); ++k) {
        const PointF p = points[k - 1];
        const PointF q = points[k];
        const float d = 0.34f * (q.x - p.x);
        PathSegment s;
        s.bezier = true;
        s.c1 = PointF{p.x + d, p.y};
        s.c2 = PointF{q.x - d, q.y};
        s.end = q;
        out.push_back(s);
    }
}

void AppendLine(std::vector<PathSegment>& out, PointF to) {
    PathSegment s;
    s.end = to;
    out.push_back(s);
}

void AreaScene::Clear() {
    // Walking backwards leaves the first figure's list at the end of the spares, where NewFigure
    // takes it first. Each list then tends to meet a figure of similar size again.
    for (auto f = figures.rbegin(); f != figures.rend(); ++f) {
        f->segments.clear();
        spareSegments_.push_back(std::move(f->segments));
    }
    for (auto f = fills.rbegin(); f != fills.rend(); ++f) {
        f->stops.clear();
        f->stripeColors.clear();
        spareStops_.push_back(std::move(f->stops));
        spareStripeColors_.push_back(std::move(f->stripeColors));
    }
    // This has to follow the moves above, as clearing first would free the buffers that are being
    // kept.
    figures.clear();
    fills.clear();
    layers.clear();
}

PathFigure AreaScene::NewFigure() {
    PathFigure figure;
    if (!spareSegments_.empty()) {
        figure.segments = std::move(spareSegments_.back());
        spareSegments_.pop_back();
    }
    return figure;
}

AreaFill AreaScene::NewFill() {
    AreaFill fill;
    if (!spareStops_.empty()) {
        fill.stops = std::move(spareStops_.back());
        spareStops_.pop_back();
    }
    if (!spareStripeColors_.empty()) {
        fill.stripeColors = std::move(spareStripeColors_.back());
        spareStripeColors_.pop_back();
    }
    return fill;
}

// The returned index stays valid until Clear, because figures are only appended; a reference into
// the vector could be lost when it grows.
std::size_t AreaScene::AddFigure(PathFigure figure) {
    figures.push_back(std::move(figure));
    return figures.size() - 1;
}

void AreaScene::AddFillLayer(std::size_t figure, AreaFill fill) {
    fills.push_back(std::move(fill));
    AreaLayer layer;
    layer.kind = AreaLayer::kFill;
    layer.figure = figure;
    layer.fill = fills.size() - 1;
    layers.push_back(layer);
}

void AreaScene::AddStrokeLayer(std::size_t figure, const ColorF& color, float width) {
    AreaLayer layer;
    layer.kind = AreaLayer::kStroke;
    layer.figure = figure;
    layer.color = color;
    layer.width = width;
    layers.push_back(layer);
}

void AreaScene::AddLineLayer(PointF a, PointF b, const ColorF& color, float width, bool setColor) {
    AreaLayer layer;
    layer.kind = AreaLayer::kLine;
    layer.a = a;
    layer.b = b;
    layer.color = color;
    layer.setColor = setColor;
    layer.width = width;
    layers.push_back(layer);
}

void AreaScene::AddEllipseLayer(PointF centre, float radius, const ColorF& color) {
    AreaLayer layer;
    layer.kind = AreaLayer::kEllipse;
    layer.a = centre;
    layer.color = color;
    // The radius travels in the width field, which the drawing code uses for both radii of the
    // dot.
    layer.width = radius;
    layers.push_back(layer);
}
