/*
 * Computes the shapes of five bar styles from the frame's levels, size and time, and appends them
 * to the caller's list. LayoutBarEffectStyle turns away a frame without bars and picks one layout;
 * most of these take each bar's position and level from PlaceOf. Shapes are painted in the order
 * they are appended, so halos come before the bodies they surround. No state is kept between
 * frames: motion comes from the frame time alone.
 */
#include "render/styles/bar_effect_layout.h"

#include <algorithm>
#include <cmath>

#include "core/clamp01.h"
#include "render/spectrum_colors.h"

namespace {

// Bar i of the frame's layout: left edge, centre and place across the row.
struct BarPlace {
    float x;
    float cx;
    float fx;
    float lv;
};

// With bars 10 wide and gaps of 2, bar 3 starts at 36 and has its centre at 41.
BarPlace PlaceOf(const SpectrumFrameData& f, unsigned i) {
    const float x = static_cast<float>(i) * (f.barWidth + f.barGap);
    return BarPlace{x, x + 0.5f * f.barWidth, BarFraction(i, f.barCount), Level01(f, i)};
}

// Height of a point over the bottom edge as a fraction of the window.
float HeightFraction(float h, float y) { return Clamp01((h - y) / std::max(1.0f, h)); }

// The stops are left for the caller, who must set all three because the count is already fixed
// here. Start and end are y coordinates in the window, not fractions of the box.
BarShape LinearRounded(const RectF& box, float radius, float start, float end) {
    BarShape s;
    s.kind = BarShapeKind::LinearRoundedRect;
    s.box = box;
    s.radiusX = radius;
    s.radiusY = radius;
    s.gradientStart = start;
    s.gradientEnd = end;
    s.stopCount = 3;
    return s;
}

const ColorF kClearWhite{1.0f, 1.0f, 1.0f, 0.0f};

void LayoutReflectionBars(const SpectrumFrameData& f, std::vector<BarShape>& out) {
    const float h = static_cast<float>(f.height);
    // The bars stand 8 percent of the height above the bottom edge.
    const float base = h - 0.08f * h;
    const unsigned n = f.barCount;
    for (unsigned i = 0; i < n; ++i) {
        BarPlace p = PlaceOf(f, i);
        // Replaces the place from PlaceOf so that the first bar gets 0 and the last 1. The lower
        // bound on the divisor gives a lone bar 0 instead of a division by zero.
        p.fx = static_cast<float>(i) / static_cast<float>(std::max(1u, n - 1));
        // The exponent lifts quiet bars: level 0.25 becomes about 0.37. In a window 500 high that
        // bar is about 144 tall and reaches from 460 up to about 316.
        const float e = std::pow(p.lv, 0.72f);
        const float bh = std::max(3.0f, 0.78f * h * e);
        const float top = base - bh;
        const ColorF c = GradientColorAt(p.fx, 0.96f);
        BarShape body = LinearRounded(RectF{p.x, top, p.x + f.barWidth, base}, 2.5f, top, base);
        body.stops = {BarGradientStop{0.0f, WithAlpha(c, 0.18f)}, BarGradientStop{0.42f, WithAlpha(c, 0.6f)},
                      BarGradientStop{1.0f, WithAlpha(c, 1.0f)}};
        out.push_back(body);
        // The cap floats 5 above a full bar and 13 above a silent one, but stays at least 4 below
        // the window's top, which matters only in low windows.
        const float capY = std::max(4.0f, top - 5.0f - 8.0f * (1.0f - e));
        out.push_back(FillRoundedShape(RectF{p.x, capY, p.x + f.barWidth, capY + 2.5f}, 1.2f,
                                       ColorAtPoint(f, p.cx, capY, 0.88f)));
    }
}

void LayoutLayeredBars(const SpectrumFrameData& f, std::vector<BarShape>& out) {
    const float h = static_cast<float>(f.height);
    const unsigned n = f.barCount;
    // Three bars, the first, the last and the middle one, stand in for the overall loudness. They
    // set one opacity for all bodies, from 0.15 in silence to 0.5 at full level.
    const float m3 = (Level01(f, 0) + Level01(f, n - 1) + Level01(f, n / 2)) / 3.0f;
    const float a = 0.15f + 0.35f * m3;
    // The layer loop is the outer one, so a whole row is painted before the next row goes over it.
    for (int k = 0; k < 3; ++k) {
        const float layer = h * (0.2f + 0.15f * static_cast<float>(k));
        for (unsigned i = 0; i < n; ++i) {
            const BarPlace p = PlaceOf(f, i);
            const float bh = std::max(2.0f, layer * (0.3f + 0.7f * p.lv));
            // Each further layer is taller and also raised by a tenth of the height. At h = 500
            // and full level, layer 2 is 250 tall and spans 150 to 400, clear of the bottom edge.
            const float top = h - bh - 0.1f * static_cast<float>(k) * h;
            const float b = HeightFraction(h, top);
            out.push_back(FillEllipseShape(PointF{p.cx, top}, 1.2f * f.barWidth, 6.0f + 12.0f * p.lv,
                                           BarColor(p.fx, b, 0.4f * a)));
            out.push_back(BarGradientShape(RectF{p.x, top, p.x + f.barWidth, top + bh}, p.fx, b, a));
            out.push_back(FillRectShape(RectF{p.x, top, p.x + f.barWidth, top + 3.0f},
                                        BarColor(p.fx, Clamp01(b + 0.08f), 0.7f + 0.3f * p.lv)));
        }
    }
}

void LayoutBouncingBars(const SpectrumFrameData& f, std::vector<BarShape>& out) {
    const float h = static_cast<float>(f.height);
    const unsigned n = f.barCount;
    const float lastLevel = Level01(f, n - 1);
    for (unsigned i = 0; i < n; ++i) {
        const BarPlace p = PlaceOf(f, i);
        // The phase runs through 0 to 1 twice per unit of frame time. Neighbours are half a cycle
        // apart, so even and odd bars alternate.
        float phase = std::fmod(2.0f * f.time + 0.5f * static_cast<float>(i), 1.0f);
        if (phase < 0.0f) phase += 1.0f;  // frame time is never negative; kept in 0..1 all the same
        // A bar is tallest at phase 0 and sinks towards 30 percent of its level before jumping
        // back. Level 0.8 at phase 0.5 gives 0.52, about 197 pixels in a window 500 high.
        const float b = p.lv * (0.3f + 0.7f * (1.0f - phase));
        const float bh = std::max(2.0f, h * (0.03f + 0.7f * b));
        const float top = h - bh;
        const float fh = HeightFraction(h, top);
        out.push_back(FillEllipseShape(PointF{p.cx, top}, 1.2f * f.barWidth, 8.0f + 15.0f * b,
                                       BarColor(p.fx, fh, 0.25f + 0.25f * b)));
        out.push_back(BarGradientShape(RectF{p.x, top, p.x + f.barWidth, h}, p.fx, fh, 0.6f + 0.4f * b));
        out.push_back(
            FillRectShape(RectF{p.x, top, p.x + f.barWidth, top + 2.0f}, BarColor(p.fx, Clamp01(fh + 0.1f), 0.9f)));
        if (p.lv > 0.3f) {
            // The ball rises from 5 above the bar by up to 12.5 to 25 pixels, depending on the
            // last bar's level. Both its discs fade out as the phase nears 1, which hides the jump
            // back to the start.
            const float ballY = top - 5.0f - 25.0f * phase * (0.5f + 0.5f * lastLevel);
            const float r = 2.0f + 5.0f * p.lv;
            const float fb = HeightFraction(h, ballY);
            out.push_back(
                FillEllipseShape(PointF{p.cx, ballY}, 2.0f * r, 2.0f * r, BarColor(p.fx, fb, 0.8f * (1.0f - phase))));
            out.push_back(
                FillEllipseShape(PointF{p.cx, ballY}, r, r, BarColor(p.fx, Clamp01(fb + 0.08f), 1.0f - phase)));
        }
    }
}

void LayoutAuroraColumns(const SpectrumFrameData& f, std::vector<BarShape>& out) {
    const float h = static_cast<float>(f.height);
    const float maxHeight = 0.38f * h;
    const float base = 0.5f * h + 60.0f;
    for (unsigned i = 0; i < f.barCount; ++i) {
        const BarPlace p = PlaceOf(f, i);
        // The factor 1.2 makes a column reach full height at a level of about 0.83. At h = 500 the
        // limit is 190, so level 0.5 gives 114, from the base at 310 up to 196.
        const float ch = std::min(maxHeight, 1.2f * p.lv * maxHeight);
        const float top = base - ch;
        const float fc = Clamp01(ch / std::max(1.0f, maxHeight));
        const float wc = std::max(6.0f, 0.3f * f.barWidth);
        const float wh = std::max(2.0f, 0.12f * f.barWidth);
        // The glow stays at least 2.2 times as wide as the core, so it still shows around the core
        // when bars are narrow.
        const float wg = std::max(2.2f * wc, 0.78f * f.barWidth);

        BarShape glow = LinearRounded(RectF{p.cx - 0.5f * wg, top, p.cx + 0.5f * wg, base}, 0.46f * wg, top, base);
        glow.stops = {BarGradientStop{0.0f, BarColor(p.fx, fc, 0.55f + 0.18f * p.lv)},
                      BarGradientStop{0.55f, BarColor(p.fx, 0.55f * fc, 0.18f + 0.1f * p.lv)},
                      BarGradientStop{1.0f, kClearWhite}};
        out.push_back(glow);
        out.push_back(BarGradientShape(RectF{p.cx - 0.5f * wc, top, p.cx + 0.5f * wc, base}, p.fx, fc, 0.88f));
        out.push_back(FillRoundedShape(RectF{p.cx - 0.5f * wh, top, p.cx + 0.5f * wh, base}, wh,
                                       BarColor(p.fx, fc, std::min(1.0f, 0.96f + 0.04f * p.lv))));

        const float rl = 0.42f * ch;
        // The reflection hangs below the base at 42 percent of the column's height; one of a pixel
        // or less is left out.
        if (rl > 1.0f) {
            BarShape mirror =
                LinearRounded(RectF{p.cx - 0.75f * wc, base, p.cx + 0.75f * wc, base + rl}, 0.5f * wc, base, base + rl);
            mirror.stops = {BarGradientStop{0.0f, BarColor(p.fx, 0.45f * fc, 0.2f + 0.08f * p.lv)},
                            BarGradientStop{0.35f, BarColor(p.fx, 0.12f * fc, 0.08f + 0.04f * p.lv)},
                            BarGradientStop{1.0f, kClearWhite}};
            out.push_back(mirror);
        }

        if (p.lv > 0.24f) {
            // The sparks fade in instead of popping up: strength is 0 at level 0.24, about 0.81 at
            // 0.5, and full from about 0.56.
            const float s = std::min(1.0f, 3.1f * (p.lv - 0.24f));
            const float sy = top - 3.0f;
            out.push_back(FillEllipseShape(PointF{p.cx, sy}, 1.8f, 1.8f, BarColor(p.fx, fc, s)));
            out.push_back(FillEllipseShape(PointF{p.cx, sy}, 4.6f, 4.6f, BarColor(p.fx, fc, 0.35f * s)));
            for (int d = -1; d <= 1; d += 2) {
                for (int k = 1; k <= 3; ++k) {
                    // Steps outwards on each side. The dots shrink and swing wider with distance,
                    // while their opacity falls to 0 at the third step.
                    const float u = static_cast<float>(k) / 3.0f;
                    const float fd = static_cast<float>(d);
                    const PointF q{p.cx + 0.9f * fd * u * wc,
                                   sy + std::sin(3.4f * f.time + 3.0f * u + fd) * (0.8f + 0.8f * u)};
                    const float r = 1.0f + 0.5f * (1.0f - u);
                    out.push_back(FillEllipseShape(q, r, r, BarColor(p.fx, fc, 0.55f * s * (1.0f - u))));
                }
            }
        }
    }
}

void LayoutParticleColumns(const SpectrumFrameData& f, const LedBlocks& blocks, std::vector<BarShape>& out) {
    const float h = static_cast<float>(f.height);
    const float pitch = std::max(2.0f, blocks.height + blocks.verticalGap);
    const int slots = ParticleSlotCount(h, blocks.height, blocks.verticalGap);
    const float fs = static_cast<float>(slots);
    for (unsigned i = 0; i < f.barCount; ++i) {
        const BarPlace p = PlaceOf(f, i);
        // The column never grows past the room its slots take up, which matters once the slot
        // count has hit its upper limit.
        const float ch = std::min(h * (0.1f + 0.78f * std::pow(p.lv, 0.72f)), fs * pitch);
        const int c = ParticleCount(p.lv, slots);
        const float r = 2.0f + 4.5f * p.lv;
        PointF previous;
        for (int j = 0; j < c; ++j) {
            // The divisor is the number of slots, not of visible particles, so spacing and colour
            // follow the whole column. With 10 slots and a column height of 400, the fifth
            // particle gets 0.5 and sits 200 above the bottom.
            const float u = static_cast<float>(j + 1) / fs;
            const PointF pj{p.cx, h - ch * u};
            out.push_back(FillEllipseShape(pj, 3.0f * r, 3.0f * r, BarColor(p.fx, u, 0.12f + 0.2f * p.lv)));
            out.push_back(FillEllipseShape(pj, 1.5f * r, 1.5f * r, BarColor(p.fx, u, 0.35f + 0.35f * p.lv)));
            out.push_back(FillEllipseShape(pj, 0.62f * r, 0.62f * r, BarColor(p.fx, u, 0.7f + 0.3f * p.lv)));
            if (j > 0) out.push_back(LineShape(previous, pj, 1.4f, BarColor(p.fx, u, 0.16f + 0.34f * p.lv)));
            previous = pj;
        }
        // After the loop the last stored point is the topmost particle; with no particles it was
        // never set, hence the count check.
        if (c > 0 && p.lv > 0.22f) {
            const PointF top = previous;
            const float ft = ch <= 0.0f ? 1.0f : Clamp01((h - top.y) / std::max(1.0f, ch));
            for (int k = 0; k < 3; ++k) {
                // Offsets of 2.1 radians spread the three satellites almost evenly around the
                // circle. The bar index shifts each group, and louder bars turn faster.
                const float a = f.time * (0.8f + p.lv) + 0.63f * static_cast<float>(i) + 2.1f * static_cast<float>(k);
                const float q = 6.0f + 13.0f * p.lv;
                const PointF sat{top.x + q * std::cos(a), top.y + q * std::sin(a)};
                const ColorF color =
                    BarColor(p.fx, Clamp01(ft + 0.05f * static_cast<float>(k + 1)), 0.28f + 0.42f * p.lv);
                out.push_back(LineShape(top, sat, 1.0f, color));
                const float rs = 1.8f + 2.2f * p.lv;
                out.push_back(FillEllipseShape(sat, rs, rs, color));
            }
        }
    }
}

}  // namespace

int ParticleSlotCount(float height, float blockHeight, float verticalGap) {
    const float pitch = std::max(2.0f, blockHeight + verticalGap);
    const float v = 0.78f * height / pitch;
    // Written as a negated comparison so that NaN also ends at 3. Limiting before the cast keeps
    // the value in integer range: height 300 with pitch 10 gives 23.4, so 23 slots.
    if (!(v > 3.0f)) return 3;
    return static_cast<int>(std::min(v, 32.0f));
}

int ParticleCount(float level, int slots) {
    // Adding a half before truncation rounds: level 0.5 of 23 slots gives 12, while 0.02 gives
    // none. NaN and negative results also give none, and levels above 1 stop at the slot count.
    const float v = level * static_cast<float>(slots) + 0.5f;
    if (!(v > 0.0f)) return 0;
    return std::min(static_cast<int>(std::min(v, static_cast<float>(slots))), slots);
}

void LayoutBarEffectStyle(int style, const SpectrumFrameData& frame, const LedBlocks& blocks,
                          std::vector<BarShape>& out) {
    // The layouts rely on this: with no bars, the index of the last bar would wrap round to the
    // largest unsigned value.
    if (frame.barCount == 0) return;
    switch (style) {
        case 9:
            LayoutReflectionBars(frame, out);
            break;
        case 15:
            LayoutLayeredBars(frame, out);
            break;
        case 16:
            LayoutBouncingBars(frame, out);
            break;
        case 18:
            LayoutAuroraColumns(frame, out);
            break;
        case 20:
            LayoutParticleColumns(frame, blocks, out);
            break;
        default:
            break;
    }
}
