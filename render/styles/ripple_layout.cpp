/*
 * Builds the ripple picture as one list in drawing order: rings first, then two core discs, then
 * 34 spray particles on top. A bar's own level decides whether and how strongly its rings show,
 * while RingEnergy sizes the core and the spray. Movement comes from the frame time alone, so no
 * state is kept between frames.
 */
#include "render/styles/ripple_layout.h"

#include <algorithm>
#include <cmath>

#include "render/spectrum_colors.h"

namespace {

void LayoutRipples(const SpectrumFrameData& fr, RingShapes& out) {
    const float t = fr.time;
    const float R = fr.ringRadius;
    const unsigned n = std::max(1u, fr.barCount);
    const float e = RingEnergy(fr);
    for (unsigned i = 0; i < n; i += 2) {
        const float lv = Level01(fr, i);
        // A bar that passes can add up to 4 * 96 * 2 = 768 lines, so quiet bars are dropped early.
        if (lv < 0.08f) continue;
        const float r0 = 0.15f * R + 1.5f * static_cast<float>(i);
        for (int k = 0; k < 4; ++k) {
            const float d = RippleDistance(t, k, i);
            const float r = r0 + 1.3f * d;
            // Falls to 0 as d nears 300, which hides the jump when the ripple wraps back to the
            // centre. Example: d = 150 and lv = 0.8 give 0.5 * 0.8 * 0.7 = 0.28.
            const float a = (1.0f - d / 300.0f) * lv * 0.7f;
            if (a < 0.02f) continue;
            for (int s = 0; s < 96; ++s) {
                const float position = static_cast<float>(s) / 96.0f;
                PointF p0, p1;
                SegmentEnds(fr, s, r + 4.0f, p0, p1);
                AddLine(out, p0, p1, 3.0f, GradientColorAt(position, 0.6f * a));
                SegmentEnds(fr, s, r, p0, p1);
                AddLine(out, p0, p1, 1.5f, GradientColorAt(position, a));
            }
        }
    }
    const float c = R * (0.12f + 0.15f * e) * 1.3f;
    const PointF C = fr.ringCenter;
    AddDisc(out, C, 3.0f * c, GradientColorAt(0.18f, 0.08f));
    AddDisc(out, C, 1.9f * c, GradientColorAt(0.56f, 0.14f));
    for (int k = 0; k < 34; ++k) {
        const float fk = static_cast<float>(k);
        const float u = fk / 34.0f;
        const float theta = kRingTwoPi * u + t * (0.8f + std::fmod(0.37f * fk, 0.9f));
        const float m = SprayFactor(k);
        // m may be negative: the particle then sits across the centre.
        const float d = c * (0.25f + m * (1.15f + 0.95f * e));
        const PointF P{C.x + d * std::cos(theta), C.y + d * std::sin(theta)};
        // m stays above about -0.56, so the radius remains positive even at zero energy: 1.6 - 2.8
        // * 0.56 is about 0.03.
        const float z = (1.6f + 2.8f * m + 2.4f * e) * 1.3f;
        AddDisc(out, P, 2.2f * z, GradientColorAt(u, 0.12f + 0.14f * m));
        AddDisc(out, P, z, GradientColorAt(u, 0.45f + 0.25f * m));
        if (k % 3 == 0) AddDisc(out, P, 0.35f * z, GradientColorAt(u, 0.95f));
    }
}

}  // namespace

float RippleDistance(float t, int k, unsigned i) {
    // Example: t = 2, k = 1, i = 4 gives 160 + 40 + 20 = 220; one second later the sum is 300 and
    // wraps to 0.
    return std::fmod(80.0f * t + 40.0f * static_cast<float>(k) + 5.0f * static_cast<float>(i), 300.0f);
}

float SprayFactor(int k) { return 0.22f + 0.78f * SineHash(static_cast<float>(k + 1) * 83.17f); }

void LayoutRippleStyle(int style, const SpectrumFrameData& frame, RingShapes& out) {
    if (style == 13) LayoutRipples(frame, out);
}
