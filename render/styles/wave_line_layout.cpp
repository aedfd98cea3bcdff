/*
 * Turns the bar levels of a frame into a polyline and builds the wave styles from it as lines,
 * rectangles and dots. LayoutWaveLineStyle picks one of two families by id; each fetches its
 * points once, then appends backdrop, curve and the extras of the variant. The order of appending
 * is the drawing order, so what comes later covers what came before. The points live in a buffer
 * per thread that the next request on that thread overwrites.
 */
#include "render/styles/wave_line_layout.h"

#include <algorithm>
#include <cmath>

#include "render/spectrum_colors.h"

namespace {

void AddRect(std::vector<LineStyleShape>& out, PointF topLeft, PointF bottomRight, const ColorF& color) {
    LineStyleShape s;
    s.kind = LineStyleShapeKind::Rect;
    s.p0 = topLeft;
    s.p1 = bottomRight;
    s.color = color;
    out.push_back(s);
}

void WavePoints(const SpectrumFrameData& f, bool glowing, std::vector<PointF>& points) {
    // At least one point is made even without bars. A single point lies at x = 0 and gives no
    // segment, because the loops over the points start at 1 or 2.
    const unsigned n = std::max(1u, f.barCount);
    const float w = static_cast<float>(f.width);
    const float h = static_cast<float>(f.height);
    points.clear();
    for (unsigned i = 0; i < n; ++i) {
        // Dividing by n - 1 puts the last point exactly on the right edge: 5 bars over 400 pixels
        // give 0, 100, 200, 300, 400. The inner max avoids 0 / 0 for one bar.
        const float x = static_cast<float>(i) / static_cast<float>(std::max(1u, n - 1)) * w;
        const float lv = Level01(f, i);
        // The exponent below 1 lifts quiet bars: level 0.25 counts as about 0.37. The ripple's
        // phase grows by 0.34 per bar, so neighbours swing slightly out of step.
        const float y = glowing ? f.centerY - (std::pow(lv, 0.72f) - 0.5f) * 0.76f * h +
                                      0.035f * h * std::sin(2.2f * f.time + 0.34f * static_cast<float>(i))
                                : f.centerY - (lv - 0.5f) * 0.78f * h;
        points.push_back(PointF{x, y});
    }
}

// The points of a frame's wave, kept for their buffer.
const std::vector<PointF>& WavePointsOf(const SpectrumFrameData& f, bool glowing) {
    // The returned reference holds only until the next call on this thread, with either value of
    // glowing, so a caller must not keep two waves at once.
    thread_local std::vector<PointF> points;
    WavePoints(f, glowing, points);
    return points;
}

void AddGuide(const SpectrumFrameData& f, float y, float alpha, std::vector<LineStyleShape>& out) {
    const float w = static_cast<float>(f.width);
    AddLine(out, PointF{0.0f, y}, PointF{w, y}, 1.0f, ColorAtPoint(f, 0.5f * w, y, alpha));
}

struct PlainLook {
    float alpha;
    float width;
    float dotRadius;  // 0: no dots
};

// Styles 39, 40 and 42 take the default look; what sets them apart is added in LayoutPlainWave.
PlainLook PlainLookOf(int style) {
    switch (style) {
        case 37:
            return PlainLook{0.92f, 4.0f, 0.0f};
        case 38:
            return PlainLook{0.92f, 2.5f, 3.8f};
        case 41:
            return PlainLook{0.3f, 2.5f, 2.2f};
        default:
            return PlainLook{0.92f, 2.5f, 0.0f};
    }
}

void LayoutPlainWave(int style, const SpectrumFrameData& f, std::vector<LineStyleShape>& out) {
    const float w = static_cast<float>(f.width);
    const float h = static_cast<float>(f.height);
    const float y0 = f.centerY;
    if (style == 37) {
        AddRect(out, PointF{0.0f, 0.18f * h}, PointF{w, h - 0.08f * h}, ColorAtPoint(f, 0.5f * w, y0, 0.1f));
        // Guides at 0.28, 0.46 and 0.64 of the height, inside the panel that spans 0.18 to 0.92.
        for (int k = 0; k < 3; ++k) AddGuide(f, h * (0.28f + 0.18f * static_cast<float>(k)), 0.16f, out);
    }
    const std::vector<PointF>& p = WavePointsOf(f, false);
    // Appended before the curve so that the fill lies beneath it.
    if (style == 40 || style == 42) AddRect(out, PointF{0.0f, y0}, PointF{w, h}, ColorAtPoint(f, 0.5f * w, y0, 0.11f));
    const PlainLook look = PlainLookOf(style);
    // Each segment takes the colour at its right end. The first point therefore gets no dot.
    for (std::size_t g = 1; g < p.size(); ++g) {
        AddLine(out, p[g - 1], p[g], look.width, ColorAtPoint(f, p[g].x, p[g].y, look.alpha));
        if (look.dotRadius > 0.0f) {
            // A copy, not a reference: growing the list may move its elements.
            const ColorF same = out.back().color;
            AddDot(out, p[g], look.dotRadius, same, true);
        }
    }
    if (style == 39)
        for (std::size_t g = 1; g < p.size(); ++g)
            AddLine(out, PointF{p[g].x, y0}, p[g], 1.6f, ColorAtPoint(f, p[g].x, p[g].y, 0.62f));
    // The foot of each line is measured from the bottom edge: with h 400 and y0 200, a point at y
    // 300 gets its foot at 400 - 45 = 355.
    if (style == 42)
        for (std::size_t g = 1; g < p.size(); ++g)
            AddLine(out, PointF{p[g].x, h - (p[g].y - y0) * 0.45f}, p[g], 1.4f, ColorAtPoint(f, p[g].x, p[g].y, 0.35f));
}

void LayoutGlowingWave(int style, const SpectrumFrameData& f, std::vector<LineStyleShape>& out) {
    const float w = static_cast<float>(f.width);
    const float h = static_cast<float>(f.height);
    const float y0 = f.centerY;
    const std::vector<PointF>& p = WavePointsOf(f, true);
    const float bass = WaveBass(f.rms);
    // The panel's alpha rises with the bass value from 0.08 to 0.20.
    AddRect(out, PointF{0.0f, 0.12f * h}, PointF{w, h - 0.07f * h},
            ColorAtPoint(f, 0.5f * w, y0, 0.08f + 0.12f * bass));
    for (int j = 1; j <= 4; ++j) AddGuide(f, h * (0.12f + 0.17f * static_cast<float>(j)), 0.12f, out);
    // Three wide bands under the sharp curve, shifted by -0.075 h, 0 and +0.075 h. They get
    // narrower (8, 6, 4) and stronger (0.18, 0.32, 0.46) from the first to the last.
    for (int k = 0; k < 3; ++k) {
        const float fk = static_cast<float>(k);
        const float o = (fk - 1.0f) * 0.075f * h;
        const float alpha = 0.18f + 0.14f * fk;
        for (std::size_t g = 1; g < p.size(); ++g)
            AddLine(out, PointF{p[g - 1].x, p[g - 1].y + o}, PointF{p[g].x, p[g].y + o}, 8.0f - 2.0f * fk,
                    ColorAtPoint(f, p[g].x, p[g].y + o, alpha));
    }
    const bool dots = style == 44 || style == 46 || style == 47 || style == 49;
    for (std::size_t g = 1; g < p.size(); ++g) {
        AddLine(out, p[g - 1], p[g], 2.5f, ColorAtPoint(f, p[g].x, p[g].y, 0.98f));
        if (dots && g % 2 == 0) {
            const ColorF same = out.back().color;
            AddDot(out, p[g], 3.2f + 2.0f * bass, same, true);
        }
    }
    switch (style) {
        case 43:
        case 48: {
            const float alpha = style == 43 ? 0.23f : 0.42f;
            for (std::size_t g = 1; g < p.size(); ++g)
                AddLine(out, PointF{p[g].x, h - 0.08f * h}, p[g], 1.7f, ColorAtPoint(f, p[g].x, p[g].y, alpha));
            break;
        }
        case 45:
            // Uses every second point: from the previous one to the centre line below or above
            // this one, then straight to this one. With points 0 to 5, point 5 is left out.
            for (std::size_t g = 2; g < p.size(); g += 2) {
                const PointF foot{p[g].x, y0};
                const ColorF c = ColorAtPoint(f, p[g].x, p[g].y, 0.34f);
                AddLine(out, p[g - 2], foot, 1.6f, c);
                AddLine(out, foot, p[g], 1.6f, c, true);
            }
            break;
        case 46:
        case 47:
            // Drift right at 12, 17, 22 or 27 px/s and wrap at the right edge.
            for (int q = 0; q < 18; ++q) {
                const float fq = static_cast<float>(q);
                // With w 800, dot 5 at time 40 is at 295 + 40 * 17 = 975, wrapped to 175. fmod
                // keeps the sign of its first operand, so a negative time needs the correction
                // below.
                float x = std::fmod(59.0f * fq + f.time * (12.0f + 5.0f * static_cast<float>(q % 4)), w);
                if (x < 0.0f) x += w;
                const float y = h * (0.16f + 0.64f * static_cast<float>(q % 7) / 6.0f) + 10.0f * std::sin(f.time + fq);
                AddDot(out, PointF{x, y}, 1.5f + static_cast<float>(q % 3), ColorAtPoint(f, x, y, 0.34f), false);
            }
            break;
        case 49: {
            // The curve flipped about the centre line at 45 percent and moved down by 0.16 h: with
            // h 400 and y0 200, y 100 becomes 200 + 45 + 64 = 309.
            auto echo = [&](std::size_t g) { return y0 + (y0 - p[g].y) * 0.45f + 0.16f * h; };
            for (std::size_t g = 1; g < p.size(); ++g) {
                const PointF b{p[g].x, echo(g)};
                AddLine(out, PointF{p[g - 1].x, echo(g - 1)}, b, 5.0f, ColorAtPoint(f, b.x, b.y, 0.35f));
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace

std::vector<PointF> PlainWavePoints(const SpectrumFrameData& frame) { return WavePointsOf(frame, false); }
std::vector<PointF> GlowingWavePoints(const SpectrumFrameData& frame) { return WavePointsOf(frame, true); }

// NaN is tested first because std::clamp would pass it through. The value is already full at an
// rms of 0.25.
float WaveBass(float rms) { return std::isnan(rms) ? 0.0f : std::clamp(4.0f * rms, 0.0f, 1.0f); }

void LayoutWaveLineStyle(int style, const SpectrumFrameData& frame, std::vector<LineStyleShape>& out) {
    if (style >= 37 && style <= 42) LayoutPlainWave(style, frame, out);
    if (style >= 43 && style <= 49) LayoutGlowingWave(style, frame, out);
}
