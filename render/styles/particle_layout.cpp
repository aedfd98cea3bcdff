/*
 * Turns the band levels and the time of one frame into discs, circles and quads for styles 8, 11
 * and 12. The dispatcher at the end picks one layout by id, and that layout appends to the
 * caller's list from back to front, glows before the cores they surround. Styles 11 and 12 both
 * begin with the star field. Scatter comes from remainders of multiples of the item number, so
 * stars and dots hold their places without stored state, and movement follows from the frame time.
 */
#include "render/styles/particle_layout.h"

#include <algorithm>
#include <cmath>

#include "render/spectrum_colors.h"

namespace {

// Averages the first, middle and last bar as a cheap measure of overall loudness. With two bars
// the second counts twice, because n / 2 and n - 1 are both 1.
float Energy(const SpectrumFrameData& fr) {
    const unsigned n = std::max(1u, fr.barCount);
    return (Level01(fr, 0) + Level01(fr, n / 2) + Level01(fr, n - 1)) / 3.0f;
}

// The star field: N stars of scale S; palette colours (style 12) or colours by
// place (style 11).
void AddStarField(const SpectrumFrameData& fr, int count, float scale, bool byPlace, RingShapes& out) {
    const float t = fr.time;
    for (int k = 0; k < count; ++k) {
        const float v = 137.719f * static_cast<float>(k);
        const PointF p = StarPlace(fr, k);
        // The sine is cut off below zero, so a star rests at 0.3 for half of its cycle and swells
        // to 1 in the other half. The rate, 3 to 8 radians per second, differs from star to star.
        const float tw = 0.3f + 0.7f * std::max(0.0f, std::sin(t * (3.0f + std::fmod(v, 5.0f)) + 2.0f * v));
        const float s = (1.0f + 2.0f * std::fmod(0.31f * v, 1.0f)) * scale;
        // Style 12 asks for 25 stars, so k / 24 covers the palette from 0 to 1; a caller with more
        // stars would run past 1.
        const float position = static_cast<float>(k) / 24.0f;
        auto color = [&](float a) { return byPlace ? ColorAtPoint(fr, p.x, p.y, a) : GradientColorAt(position, a); };
        AddDisc(out, p, 2.5f * s, color(0.12f * tw));
        AddDisc(out, p, s, color(0.4f * tw));
    }
}

void AddQuad(RingShapes& out, PointF a, PointF b, PointF c, PointF d, const ColorF& color) {
    RingShape s;
    s.kind = RingShapeKind::Quad;
    s.p = {a, b, c, d};
    s.color = color;
    out.push_back(s);
}

void LayoutRandomDots(const SpectrumFrameData& fr, RingShapes& out) {
    const float t = fr.time;
    for (int k = 0; k < 48; ++k) {
        const float v = 37.719f * static_cast<float>(k);
        const PointF p = DotPlace(fr, k);
        // 19 shares no factor with 96, so the 48 dots read 48 different bands and neighbours in k
        // lie far apart in the spectrum: 7, 26, 45, 64, 83, then 102 - 96 = 6.
        const int i = (19 * k + 7) % 96;
        const float lv = static_cast<float>(fr.bands[i]) / 255.0f;
        const float s0 = 1.5f + 11.5f * std::fmod(0.173f * v, 1.0f);
        const float m = 0.72f + 0.28f * std::max(0.0f, std::sin(t * (7.0f + std::fmod(v, 5.0f)) + v));
        const float r = s0 * (0.35f + 2.3f * lv) * m;
        const ColorF c = DotColor(static_cast<float>(i) / 95.0f, 0.36f + 0.64f * lv, 0.5f);
        // Counts down so that the widest and faintest halo, 5.35 r, is appended first and the
        // smaller ones, then the dot itself, lie over it.
        for (int j = 3; j >= 1; --j) {
            const float fj = static_cast<float>(j);
            AddDisc(out, p, r * (1.0f + 1.45f * fj), WithAlpha(c, (0.025f + 0.13f * lv) * m / fj));
        }
        AddDisc(out, p, r, c);
    }
}

void LayoutPortal(const SpectrumFrameData& fr, RingShapes& out) {
    const float t = fr.time;
    const float R = fr.ringRadius;
    const unsigned n = std::max(1u, fr.barCount);
    const float l0 = Level01(fr, 0);
    const float e = Energy(fr);
    AddStarField(fr, 20, 1.4f, true, out);
    for (unsigned i = 0; i < n; ++i) {
        const float fi = static_cast<float>(i);
        const float lv = Level01(fr, i);
        const float theta =
            kRingTwoPi * fi / static_cast<float>(n) + 0.15f * std::sin(2.0f * t + 0.5f * fi) + 0.08f * t;
        const float rho = R * (0.15f + 1.8f * lv + 0.1f * std::sin(3.0f * t + fi));
        const PointF P = PolarPoint(fr, theta, rho);
        // Sine hash: the large factor leaves a fraction that looks random from bar to bar, giving
        // a base size of 2 to 7. As time is part of the angle, the sizes also flicker.
        const float q = std::fabs(std::sin(12.9898f * fi + 0.1f * t)) * 43758.547f;
        const float frac = q - std::trunc(q);
        const float s = (2.0f + 5.0f * frac) * (0.5f + 1.5f * lv) * 1.4f;
        for (int j = 3; j >= 1; --j) {
            const float fj = static_cast<float>(j);
            // The tail lags in angle and lies further in; step 3 is the smallest and faintest, at
            // 0.4 of the size and 0.25 of the alpha.
            const PointF Pj = PolarPoint(fr, theta - 0.02f * fj, rho - 8.0f * fj);
            AddDisc(out, Pj, s * (1.0f - 0.2f * fj),
                    ColorAtPoint(fr, Pj.x, Pj.y, (0.3f + 0.5f * lv) * (1.0f - 0.25f * fj)));
        }
        AddDisc(out, P, 2.0f * s, ColorAtPoint(fr, P.x, P.y, 0.15f + 0.2f * lv));
        AddDisc(out, P, s, ColorAtPoint(fr, P.x, P.y, 0.6f + 0.4f * lv));
        if (lv > 0.3f) AddDisc(out, P, 0.4f * s, ColorAtPoint(fr, P.x, P.y, 0.95f));
    }
    for (int k = 0; k < 3; ++k) {
        const float fk = static_cast<float>(k);
        const float rk = R * (0.28f + 0.14f * fk + 0.06f * l0) * 1.4f;
        const float dk = k == 1 ? -0.3f : 0.4f;
        const float phi = t * dk * (1.0f + 0.3f * e);
        // Palette place of the ring relative to 1.54 R: the inner ring at bass level 0 gives 0.28
        // / 1.1 = 0.25, the outer one at level 1 gives 0.62 / 1.1 = 0.56. The lower bound of 1
        // avoids a division by zero when the radius is 0.
        const float pk = std::clamp(rk / std::max(1.0f, R * 1.4f * 1.1f), 0.0f, 1.0f);
        AddCircle(out, fr.ringCenter, rk + 3.0f, 2.0f, PortalColor(pk, 0.5f, 0.08f + 0.05f * e));
        AddCircle(out, fr.ringCenter, rk, 1.0f, PortalColor(pk, 0.5f, 0.6f + 0.2f * e));
        for (int m = 0; m < 6; ++m) {
            const float a = kRingTwoPi * static_cast<float>(m) / 6.0f + phi;
            const PointF Q{fr.ringCenter.x + rk * std::cos(a), fr.ringCenter.y + rk * std::sin(a)};
            AddDisc(out, Q, (1.5f + 3.0f * e) * 1.4f, ColorAtPoint(fr, Q.x, Q.y, 0.9f));
        }
    }
}

void LayoutPetals(const SpectrumFrameData& fr, RingShapes& out) {
    const float t = fr.time;
    const float R = fr.ringRadius;
    const unsigned n = std::max(1u, fr.barCount);
    const float l0 = Level01(fr, 0);
    const float lm = Level01(fr, n / 2);
    const float e = (l0 + lm + Level01(fr, n - 1)) / 3.0f;
    AddStarField(fr, 25, 1.5f, false, out);
    for (int k = 0; k < 3; ++k) {
        const float fk = static_cast<float>(k);
        // Ring radii are 0.42, 0.825 and 1.23 R, holding 8, 10 and 12 petals; the middle ring
        // turns against the other two.
        const float rk = R * (0.28f + 0.27f * fk) * 1.5f;
        const float V = (8.0f + 4.0f * (2.0f - fk) + 10.0f * lm) * 1.5f;
        const float dk = k == 1 ? -0.42f : 0.55f;
        const float phi = t * dk * (1.0f + e);
        const int m = 8 + 2 * k;
        const int spark = SparkingPetal(t, m);
        for (int p = 0; p < m; ++p) {
            const float fp = static_cast<float>(p);
            const float u = fp / static_cast<float>(std::max(1, m - 1));
            const float a = kRingTwoPi * fp / static_cast<float>(m) + phi;
            // Breathing factor from 0.4 to 1, applied along the radius only, so petals shorten but
            // keep their width. The fp and fk terms make it travel round the ring.
            const float psi = 0.7f + 0.3f * std::sin(t * (2.4f + 3.0f * lm) - 0.66f * fp - fk);
            const PointF B = PolarPoint(fr, a, rk);
            // Unit vector along the ring at angle a, at right angles to the radius.
            const PointF T{-std::sin(a), std::cos(a)};
            for (float scale : {1.3f, 1.0f}) {
                const float across = scale * V;
                // The corners go round the petal: outer tip, one side, inner tip, other side.
                // Swapping two neighbours would make the outline cross itself.
                AddQuad(out, PolarPoint(fr, a, rk + scale * V * psi), PointF{B.x + across * T.x, B.y + across * T.y},
                        PolarPoint(fr, a, rk - scale * V * psi), PointF{B.x - across * T.x, B.y - across * T.y},
                        scale > 1.0f ? GradientColorAt(u, 0.1f + 0.08f * e) : GradientColorAt(u, 0.35f + 0.45f * e));
            }
            if (p == spark) AddDisc(out, B, (2.0f + 4.0f * l0) * 1.5f, GradientColorAt(u, 0.95f));
        }
    }
    const float c = R * (0.1f + 0.06f * l0 + 0.04f * e) * 1.5f;
    const PointF C = fr.ringCenter;
    AddDisc(out, C, 4.0f * c, GradientColorAt(0.08f, 0.08f));
    AddDisc(out, C, 2.5f * c, GradientColorAt(0.35f, 0.18f));
    AddDisc(out, C, 1.5f * c, GradientColorAt(0.65f, 0.35f));
    AddDisc(out, C, c, GradientColorAt(0.92f, 0.85f + 0.15f * e));
    AddDisc(out, PointF{C.x - 0.3f * c, C.y - 0.3f * c}, 0.35f * c, GradientColorAt(0.98f, 0.5f));
    for (int k = 0; k < 16; ++k) {
        const float fk = static_cast<float>(k);
        const float angle = kRingTwoPi * fk / 16.0f + 0.6f * t;
        const float d = R * (0.35f + 0.1f * std::sin(2.0f * t + fk)) * 1.5f;
        AddDisc(out, PolarPoint(fr, angle, d), (1.5f + 3.0f * e) * 1.5f, GradientColorAt(fk / 15.0f, 0.7f));
    }
}

}  // namespace

PointF StarPlace(const SpectrumFrameData& frame, int k) {
    // Must stay the same multiple as in AddStarField, which derives a star's size and twinkle from
    // it. Star 1 has v = 137.719, so x is 0.05 + fmod(85.115, 0.9) = 0.565 of the width.
    const float v = 137.719f * static_cast<float>(k);
    return PointF{static_cast<float>(frame.width) * (0.05f + std::fmod(0.618034f * v, 0.9f)),
                  static_cast<float>(frame.height) * (0.05f + std::fmod(0.414214f * v, 0.9f))};
}

PointF DotPlace(const SpectrumFrameData& frame, int k) {
    const float v = 37.719f * static_cast<float>(k);
    return PointF{static_cast<float>(frame.width) * (0.08f + std::fmod(0.618034f * v, 0.84f)),
                  static_cast<float>(frame.height) * (0.1f + std::fmod(0.414214f * v, 0.78f))};
}

int SparkingPetal(float t, int m) {
    // -1 equals no petal index, so an empty ring sparks nowhere.
    if (m <= 0) return -1;
    // (trunc(3 t) + p) mod m = 0; frame time is never negative.
    const long long step = static_cast<long long>(std::trunc(3.0f * std::max(0.0f, t)));
    // The spark steps back one petal three times a second: at t = 1.5 and m = 8 the step is 4 and
    // petal 4 sparks, then petal 3. The outer remainder turns m into 0 when step is a multiple of
    // m.
    return static_cast<int>((m - step % m) % m);
}

void LayoutParticleStyle(int style, const SpectrumFrameData& frame, RingShapes& out) {
    switch (style) {
        case 8:
            LayoutRandomDots(frame, out);
            break;
        case 11:
            LayoutPortal(frame, out);
            break;
        case 12:
            LayoutPetals(frame, out);
            break;
        default:
            break;
    }
}
