/*
 * Places 250 particles on four rotating spiral arms, draws each as three discs, and ends with a
 * two-disc core over them. NebulaParticleAt gives a particle's steady place and bar; LayoutNebula
 * adds rotation, wander, and size and opacity from the bar's level.
 */
#include "render/styles/nebula_layout.h"

#include <algorithm>
#include <cmath>

#include "render/spectrum_colors.h"

namespace {

void LayoutNebula(const SpectrumFrameData& fr, RingShapes& out) {
    const float t = fr.time;
    const PointF O{static_cast<float>(fr.width) / 2.0f, static_cast<float>(fr.height) / 2.0f};
    for (int k = 0; k < 250; ++k) {
        const float fk = static_cast<float>(k);
        const NebulaParticle q = NebulaParticleAt(fr, k);
        const float v = fk / 250.0f * 4.0f;
        // v gains 1 along an arm, so an arm makes one full turn; 1.5708 per arm sets the four a
        // quarter turn apart.
        const float theta = 6.2832f * v + 0.25f * t + 1.5708f * static_cast<float>(q.arm);
        const float lv = Level01(fr, q.bar);
        const float dx = 8.0f * std::sin(3.0f * t + 1.7f * fk) * (1.0f - q.f);
        const float dy = 8.0f * std::cos(2.5f * t + 2.3f * fk) * (1.0f - q.f);
        const PointF P{O.x + q.radius * std::cos(theta) + dx, O.y + q.radius * std::sin(theta) + dy};
        const float z = 1.0f + 4.0f * lv + 2.0f * (1.0f - q.f);
        const float a = (0.25f + 0.6f * lv) * (0.6f + 0.4f * q.f);
        // Wide and faint first, small and strong last, so the discs build a glow round a bright
        // point.
        AddDisc(out, P, 3.0f * z, ColorAtPoint(fr, P.x, P.y, 0.25f * a));
        AddDisc(out, P, 1.5f * z, ColorAtPoint(fr, P.x, P.y, 0.6f * a));
        AddDisc(out, P, 0.5f * z, ColorAtPoint(fr, P.x, P.y, a));
    }
    const float e = RingEnergy(fr);
    AddDisc(out, O, 18.0f + 20.0f * e, ColorAtPoint(fr, O.x, O.y, 0.2f));
    AddDisc(out, O, 8.0f + 10.0f * e, ColorAtPoint(fr, O.x, O.y, 0.4f));
}

}  // namespace

NebulaParticle NebulaParticleAt(const SpectrumFrameData& frame, int k) {
    const unsigned n = std::max(1u, frame.barCount);
    const float v = static_cast<float>(k) / 250.0f * 4.0f;
    NebulaParticle q;
    // Particle 100 has v = 1.6, so arm 1 and f = 0.6; with 64 bars it follows bar 38.
    q.arm = static_cast<int>(std::trunc(v));
    q.f = v - static_cast<float>(q.arm);
    q.radius = (0.1f + 0.9f * q.f) * static_cast<float>(std::min(frame.width, frame.height)) * 0.45f;
    q.bar = std::min(static_cast<unsigned>(std::trunc(q.f * static_cast<float>(n))), n - 1);
    return q;
}

void LayoutNebulaStyle(int style, const SpectrumFrameData& frame, RingShapes& out) {
    if (style == 19) LayoutNebula(frame, out);
}
