#include "render/styles/ripple_layout.h"

#include <algorithm>
#include <cmath>

#include "render/spectrum_colors.h"

namespace {

float Energy(const SpectrumFrameData& fr) {
    const unsigned n = std::max(1u, fr.barCount);
    return (Level01(fr, 0) + Level01(fr, n - 1) + Level01(fr, n / 2)) / 3.0f;
}

void LayoutRipples(const SpectrumFrameData& fr, RingShapes& out) {
    const float t = fr.time;
    const float R = fr.ringRadius;
    const unsigned n = std::max(1u, fr.barCount);
    const float e = Energy(fr);
    for (unsigned i = 0; i < n; i += 2) {
        const float lv = Level01(fr, i);
        if (lv < 0.08f) continue;
        const float r0 = 0.15f * R + 1.5f * static_cast<float>(i);
        for (int k = 0; k < 4; ++k) {
            const float d = RippleDistance(t, k, i);
            const float r = r0 + 1.3f * d;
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
        const float z = (1.6f + 2.8f * m + 2.4f * e) * 1.3f;
        AddDisc(out, P, 2.2f * z, GradientColorAt(u, 0.12f + 0.14f * m));
        AddDisc(out, P, z, GradientColorAt(u, 0.45f + 0.25f * m));
        if (k % 3 == 0) AddDisc(out, P, 0.35f * z, GradientColorAt(u, 0.95f));
    }
}

void LayoutNetwork(const SpectrumFrameData& fr, RingShapes& out) {
    constexpr int kNodes = 35;
    std::array<PointF, kNodes> place;
    std::array<float, kNodes> level;
    for (int k = 0; k < kNodes; ++k) {
        const float u = static_cast<float>(k) / 34.0f;
        place[k] = NodePlace(fr, k);
        level[k] = Level01(fr, NodeBar(fr, k));
        const float lv = level[k];
        const float s = 3.0f + 8.0f * lv;
        AddDisc(out, place[k], 2.8f * s, GradientColorAt(u, 0.2f * lv));
        AddDisc(out, place[k], 1.5f * s, GradientColorAt(u, 0.5f * lv));
        AddDisc(out, place[k], s, GradientColorAt(u, 0.5f + 0.5f * lv));
        if (lv > 0.4f) AddDisc(out, place[k], 0.4f * s, GradientColorAt(u, 0.95f));
    }
    const float reach = fr.ringRadius * 1.8f * 1.5f;
    for (int a = 0; a < kNodes; ++a) {
        for (int b = a + 1; b < std::min(a + 4, kNodes); ++b) {
            const float dist = std::hypot(place[a].x - place[b].x, place[a].y - place[b].y);
            if (!(dist <= reach)) continue;
            const float alpha = (1.0f - dist / reach) * (0.15f + 0.5f * level[a] * level[b]);
            if (alpha < 0.03f) continue;
            AddLine(out, place[a], place[b], 1.8f, GradientColorAt(static_cast<float>(a + b) / 68.0f, alpha));
        }
    }
}

void LayoutNebula(const SpectrumFrameData& fr, RingShapes& out) {
    const float t = fr.time;
    const PointF O{static_cast<float>(fr.width) / 2.0f, static_cast<float>(fr.height) / 2.0f};
    for (int k = 0; k < 250; ++k) {
        const float fk = static_cast<float>(k);
        const NebulaParticle q = NebulaParticleAt(fr, k);
        const float v = fk / 250.0f * 4.0f;
        const float theta = 6.2832f * v + 0.25f * t + 1.5708f * static_cast<float>(q.arm);
        const float lv = Level01(fr, q.bar);
        const float dx = 8.0f * std::sin(3.0f * t + 1.7f * fk) * (1.0f - q.f);
        const float dy = 8.0f * std::cos(2.5f * t + 2.3f * fk) * (1.0f - q.f);
        const PointF P{O.x + q.radius * std::cos(theta) + dx, O.y + q.radius * std::sin(theta) + dy};
        const float z = 1.0f + 4.0f * lv + 2.0f * (1.0f - q.f);
        const float a = (0.25f + 0.6f * lv) * (0.6f + 0.4f * q.f);
        AddDisc(out, P, 3.0f * z, ColorAtPoint(fr, P.x, P.y, 0.25f * a));
        AddDisc(out, P, 1.5f * z, ColorAtPoint(fr, P.x, P.y, 0.6f * a));
        AddDisc(out, P, 0.5f * z, ColorAtPoint(fr, P.x, P.y, a));
    }
    const float e = Energy(fr);
    AddDisc(out, O, 18.0f + 20.0f * e, ColorAtPoint(fr, O.x, O.y, 0.2f));
    AddDisc(out, O, 8.0f + 10.0f * e, ColorAtPoint(fr, O.x, O.y, 0.4f));
}

}  // namespace

float RippleDistance(float t, int k, unsigned i) {
    return std::fmod(80.0f * t + 40.0f * static_cast<float>(k) + 5.0f * static_cast<float>(i), 300.0f);
}

float SprayFactor(int k) { return 0.22f + 0.78f * SineHash(static_cast<float>(k + 1) * 83.17f); }

PointF NodePlace(const SpectrumFrameData& frame, int k) {
    const float fk = static_cast<float>(k);
    const float t = frame.time;
    // 3.14159 rather than the float pi: the node spacing is defined with it.
    const float theta = (fk / 35.0f) * 3.14159f * 2.0f + 0.3f * t + 0.3f * std::sin(t + fk);
    const float d = frame.ringRadius * (0.5f + std::fmod(0.73f * fk, 0.5f)) * 1.5f;
    return PointF{frame.ringCenter.x + d * std::cos(theta), frame.ringCenter.y + d * std::sin(theta)};
}

unsigned NodeBar(const SpectrumFrameData& frame, int k) {
    const unsigned n = std::max(1u, frame.barCount);
    const float place = static_cast<float>(k) / 35.0f * static_cast<float>(n);
    return std::min(static_cast<unsigned>(std::trunc(place)), n - 1);
}

NebulaParticle NebulaParticleAt(const SpectrumFrameData& frame, int k) {
    const unsigned n = std::max(1u, frame.barCount);
    const float v = static_cast<float>(k) / 250.0f * 4.0f;
    NebulaParticle q;
    q.arm = static_cast<int>(std::trunc(v));
    q.f = v - static_cast<float>(q.arm);
    q.radius = (0.1f + 0.9f * q.f) * static_cast<float>(std::min(frame.width, frame.height)) * 0.45f;
    q.bar = std::min(static_cast<unsigned>(std::trunc(q.f * static_cast<float>(n))), n - 1);
    return q;
}

void LayoutRippleStyle(int style, const SpectrumFrameData& frame, RingShapes& out) {
    switch (style) {
        case 13:
            LayoutRipples(frame, out);
            break;
        case 14:
            LayoutNetwork(frame, out);
            break;
        case 19:
            LayoutNebula(frame, out);
            break;
        default:
            break;
    }
}
