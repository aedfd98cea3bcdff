/*
 * Computes the circular styles 6, 7 and 17 as lists of lines, discs and gradient discs around the
 * ring centre. Styles 6 and 7 walk 96 bands scaled from 0..255 to 0..1, while style 17 walks the
 * frame's own bar count and scales its movement by the ring energy. The dispatcher calls one
 * layout per id, and each appends wide, faint shapes before the narrow, bright ones meant to lie
 * over them. Positions are worked out anew from the frame time, so pulses and orbits need no
 * stored state.
 */
#include "render/styles/radial_layout.h"

#include <algorithm>
#include <cmath>

#include "render/spectrum_colors.h"

namespace {

void AddGradientDisc(RingShapes& out, PointF centre, float radius) {
    RingShape s;
    s.kind = RingShapeKind::GradientDisc;
    s.p[0] = centre;
    s.radius = radius;
    out.push_back(s);
}

// Polar step from an arbitrary point, for filaments that start at a ray's tip and not at the ring
// centre.
PointF Offset(PointF p, float d, float angle) { return PointF{p.x + d * std::cos(angle), p.y + d * std::sin(angle)}; }

void LayoutRayParticles(const SpectrumFrameData& fr, RingShapes& out) {
    const float t = fr.time;
    const float R = fr.ringRadius;
    for (int i = 0; i < 96; ++i) {
        const float fi = static_cast<float>(i);
        // The palette divides by 95 so that the last ray reaches 1; the angle divides by 96 so
        // that the last ray stops one step short of the first.
        const float f = fi / 95.0f;
        const float lv = static_cast<float>(fr.bands[i]) / 255.0f;
        const float a = kRingTop + kRingTwoPi * fi / 96.0f + 0.12f * t;
        // A silent band still gives a ray of 0.24 R times its jitter, so the crown never vanishes.
        const float L = R * (0.24f + 0.92f * lv) * RayJitter(i);
        const PointF A = PolarPoint(fr, a, R);
        const PointF B = PolarPoint(fr, a, R + L);
        const ColorF ray = GradientColorAt(f, 1.0f);
        AddLine(out, A, B, 5.0f, ray, true);
        AddLine(out, A, B, 1.7f, ray);
        for (int k = 0; k < 3; ++k) {
            const float fk = static_cast<float>(k);
            const float s = 3.0f + 10.0f * lv;
            // Rate and offset depend on both the filament and the ray, which keeps the three
            // filaments of a tip, and neighbouring tips, from swaying in step.
            const float phi = t * (2.1f + 0.35f * fk) + fi * (0.61f + 0.19f * fk);
            const float theta = a + std::sin(phi) * (0.06f + 0.025f * fk);
            // Later filaments are shorter: at level 1, s is 13, so the first reaches at most 13
            // and the third 13 * 0.52 = 6.76.
            const float d = s * (1.0f - 0.24f * fk) * (0.85f + 0.15f * std::sin(1.7f * phi));
            const PointF E = Offset(B, d, theta);
            const ColorF trail = GradientColorAt(f, 0.24f - 0.05f * fk);
            AddLine(out, B, E, 3.8f - 0.7f * fk, trail, true);
            AddLine(out, B, E, 1.15f - 0.18f * fk, trail);
        }
        const float r = 1.8f + 2.1f * lv;
        AddDisc(out, B, 1.8f * r, GradientColorAt(f, 0.36f + 0.2f * lv));
        AddDisc(out, B, 0.55f * r, GradientColorAt(f, 0.92f));
    }
    for (int k = 0; k < 20; ++k) {
        const float u = static_cast<float>(k) / 19.0f;
        const float radius = 0.43f * R + 5.0f * std::sin(2.0f * t + 0.6f * static_cast<float>(k));
        AddDisc(out, PolarPoint(fr, 0.8f * t + kRingTwoPi * u, radius), 2.6f, GradientColorAt(u, 1.0f));
    }
    for (int k = 0; k < 12; ++k) {
        const float u = static_cast<float>(k) / 11.0f;
        AddDisc(out, PolarPoint(fr, -0.55f * t + kRingTwoPi * u, 0.68f * R), 2.0f, GradientColorAt(u, 1.0f));
    }
    for (int i = 0; i < 96; ++i) {
        const ColorF c = GradientColorAt(static_cast<float>(i) / 96.0f, 1.0f);
        // SegmentEnds writes its result into a and b, so each line must be added before the next
        // call overwrites them.
        PointF a, b;
        SegmentEnds(fr, i, R, a, b);
        AddLine(out, a, b, 1.6f, c);
        SegmentEnds(fr, i, 0.46f * R, a, b);
        AddLine(out, a, b, 2.0f, c);
    }
    AddGradientDisc(out, fr.ringCenter, 6.0f + 1.5f * std::sin(3.0f * t));
}

void LayoutRainbowBars(const SpectrumFrameData& fr, RingShapes& out) {
    const float t = fr.time;
    const float R = fr.ringRadius;
    const float r0 = 0.46f * R;
    const float beta = RainbowBass(fr);
    for (int i = 0; i < 96; ++i) {
        const float fi = static_cast<float>(i);
        const float f = fi / 95.0f;
        const float a = kRingTop + kRingTwoPi * fi / 96.0f;
        const float lv = static_cast<float>(fr.bands[i]) / 255.0f;
        const float L = R * (0.2f + 0.92f * lv);
        const float g = R * (0.06f + 0.12f * lv);
        AddLine(out, PolarPoint(fr, a, r0), PolarPoint(fr, a, r0 + L), 2.4f, GradientColorAt(f, 0.94f));
        // Five pieces laid end to end continue the bar over the length g. Squaring the fade makes
        // it drop quickly: 1, 0.64, 0.36, 0.16, 0.04.
        for (int k = 0; k < 5; ++k) {
            const float fk = static_cast<float>(k);
            const float fade = 1.0f - fk / 5.0f;
            AddLine(out, PolarPoint(fr, a, r0 + L + g * fk / 5.0f), PolarPoint(fr, a, r0 + L + g * (fk + 1.0f) / 5.0f),
                    2.8f + 2.0f * lv - 0.35f * fk, GradientColorAt(f, fade * fade * (0.42f + 0.3f * lv)));
        }
        // A spark per bar repeats with this phase, faster on loud bands and shifted by 0.173 per
        // bar. It shows for the first 68% of the cycle, moving from 1.02 g to about 1.25 g beyond
        // the bar while its size and alpha fall to 0, so its disappearance is not abrupt.
        const float phi = std::fmod(t * (1.35f + 1.8f * lv) + 0.173f * fi, 1.0f);
        if (phi < 0.68f) {
            const float fade = 1.0f - phi / 0.68f;
            const float d = g * (1.02f + 0.34f * phi);
            AddDisc(out, PolarPoint(fr, a, r0 + L + d), 1.9f * fade, GradientColorAt(f, fade * (0.24f + 0.18f * lv)));
        }
    }
    // One radius serves all three orbiters; they differ in angle, colour and size only.
    const float rho = RainbowOrbitRadius(t, beta, R);
    for (int k = 0; k < 3; ++k) {
        const float fk = static_cast<float>(k);
        const float f = (fk + 1.0f) / 4.0f;
        const float theta =
            kRingTop + kRingTwoPi * fk / 3.0f + std::sin(t * (0.55f + 0.17f * fk)) * (0.06f + 0.012f * fk);
        const float s = 5.0f + 7.0f * beta;
        const float z = 3.8f + 1.8f * fk + beta * (3.8f + 1.7f * fk);
        for (int j = 3; j >= 0; --j) {
            const float fj = static_cast<float>(j);
            // Tail discs sit behind the orbiter towards the centre, from a full s away at j = 3 to
            // a quarter at j = 0. The bound at 0 stops the tail from crossing to the opposite side
            // when the orbit is small.
            AddDisc(out, PolarPoint(fr, theta, std::max(0.0f, rho - s * (fj + 1.0f) / 4.0f)), z * (2.4f - 0.35f * fj),
                    GradientColorAt(f, (1.0f - fj / 4.0f) * (0.22f + 0.28f * beta)));
        }
        AddDisc(out, PolarPoint(fr, theta, rho), z, GradientColorAt(f, 0.95f));
    }
    AddDisc(out, fr.ringCenter, 5.0f + 9.0f * beta, GradientColorAt(0.5f, (130.0f + 125.0f * beta) / 255.0f));
    AddCircle(out, fr.ringCenter, r0, 1.2f, GradientColorAt(0.5f, 120.0f / 255.0f));
}

void LayoutRadialSpectrum(const SpectrumFrameData& fr, RingShapes& out) {
    const float t = fr.time;
    const float R = fr.ringRadius;
    const unsigned n = std::max(1u, fr.barCount);
    const float e = RingEnergy(fr);
    const float ri = 0.35f * R;
    const float ro = 2.8f * R;
    // Five evenly spaced guide rings at 0.84, 1.33, 1.82, 2.31 and 2.8 R; the loop starts at 1
    // because the inner edge has its own ring below.
    for (int k = 1; k <= 5; ++k) AddSegmentRing(fr, ri + (ro - ri) * static_cast<float>(k) / 5.0f, 0.95f, 1.0f, out);
    AddGradientDisc(out, fr.ringCenter, 0.8f * ri);
    AddSegmentRing(fr, 0.8f * ri, 0.95f, 1.5f, out);
    // A ring expands 1.2 times a second from 0.35 R to about 1.53 R. Its alpha reaches 0 as the
    // phase reaches 1, which hides the jump back.
    const float pulse = std::fmod(1.2f * t, 1.0f);
    const float p = (1.0f - pulse) * (0.55f + 0.75f * e);
    AddSegmentRing(fr, ri + pulse * (ro - ri) * 0.48f, 0.42f * p, 3.2f, out);

    for (unsigned i = 0; i < n; ++i) {
        const float fi = static_cast<float>(i);
        const float lv = Level01(fr, i);
        // A single bar would divide 0 by 0 here, so it takes position 0.
        const float f = n < 2 ? 0.0f : fi / static_cast<float>(n - 1);
        const float a = kRingTop + kRingTwoPi * f;
        // The constant 28 keeps a stub at silence: with level and energy 0 the length is 28 * 0.6
        // = 16.8.
        const float L = (28.0f + lv * (ro - ri) * 1.22f) * (0.6f + 0.95f * e);
        const float s1 = 1.0f + 0.14f * std::sin(2.4f * t + 0.55f * fi);
        const float s2 = 1.0f + 0.22f * std::sin(3.1f * t + 0.83f * fi) + 0.1f * std::cos(1.7f * t + 0.31f * fi);
        // The root sways by up to 14% of ri, and the tip is measured from the swayed root, so the
        // bar moves as a whole while s2 stretches it separately.
        const float rb = ri * s1;
        const float rt = rb + L * s2;
        const PointF B = PolarPoint(fr, a, rb);
        const PointF T = PolarPoint(fr, a, rt);
        AddLine(out, B, T, 10.0f, GradientColorAt(f, 0.22f * lv));
        AddLine(out, B, T, 5.2f, GradientColorAt(f, 0.48f * lv));
        AddLine(out, B, T, 1.8f, GradientColorAt(f, 0.76f + 0.24f * lv));
        if (lv > 0.1f) {
            const float q = 2.8f + 5.5f * lv;
            AddDisc(out, T, 3.4f * q, GradientColorAt(f, 0.28f * lv));
            AddDisc(out, T, 1.7f * q, GradientColorAt(f, 0.72f * lv));
            AddDisc(out, T, q, GradientColorAt(f, 1.0f));
        }
    }
    const float g = 0.5f + 0.8f * e;
    for (unsigned i = 0; i < n; ++i) {
        // The remainder closes the outline by linking the last bar to bar 0.
        const unsigned j = (i + 1) % n;
        const float l0 = Level01(fr, i);
        const float l1 = Level01(fr, j);
        // A link is dropped only when both ends are quiet, so a loud bar keeps its links to silent
        // neighbours.
        if (l0 < 0.1f && l1 < 0.1f) continue;
        // Dividing by n keeps the last corner short of a full turn; with n - 1 it would share bar
        // 0's direction and the closing link would lose its span.
        const float a0 = kRingTop + kRingTwoPi * static_cast<float>(i) / static_cast<float>(n);
        const float a1 = kRingTop + kRingTwoPi * static_cast<float>(j) / static_cast<float>(n);
        const float r0 = ri + (20.0f + l0 * (ro - ri)) * g;
        const float r1 = ri + (20.0f + l1 * (ro - ri)) * g;
        // Mean position of the two bars. With 64 bars the first link gets 1 / 126 and the last
        // ordinary one 125 / 126, while the closing link, 63 + 0, falls on 0.5.
        const float position = static_cast<float>(i + j) / (2.0f * static_cast<float>(std::max(1u, n - 1)));
        AddLine(out, PolarPoint(fr, a0, r0), PolarPoint(fr, a1, r1), 1.25f,
                GradientColorAt(position, 0.3f * (l0 + l1) * 1.15f));
    }
    for (int k = 0; k < 3; ++k) {
        const float fk = static_cast<float>(k);
        const float rk = ro * (0.82f + 0.08f * fk + 0.03f * std::sin(t * (1.4f + 0.3f * fk)));
        const float theta0 = t * (0.75f + 0.28f * fk) + 2.0f * fk;
        const float theta1 = theta0 + 1.9f + 0.25f * std::sin(1.2f * t + fk);
        const float alpha = 0.42f - 0.1f * fk;
        // The arc spans at most 2.15 rad (54 steps of 0.04); the cap keeps the
        // loop finite even where a huge angle no longer grows by 0.04.
        int steps = 0;
        for (float theta = theta0; theta < theta1 && steps < 64; theta += 0.04f, ++steps) {
            // Ties the colour to the direction, so an arc changes hue as it turns. fmod keeps the
            // sign of its argument, hence the added 1 for negative angles.
            float hue = std::fmod((theta + kRingPi / 2.0f) / kRingTwoPi, 1.0f);
            if (hue < 0.0f) hue += 1.0f;
            const float wobble = 1.0f + 0.18f * std::sin(3.0f * t + 2.5f * theta);
            AddDisc(out, Offset(fr.ringCenter, rk * wobble, theta), 3.0f, GradientColorAt(hue, alpha));
        }
    }
}

}  // namespace

// Depends on the index alone, so a ray keeps its length factor from frame to frame.
float RayJitter(int i) { return 0.72f + 0.56f * SineHash(static_cast<float>(i + 1) * 91.731f); }

// Mean of bands 1 to 4 as a fraction: four bands at 255 sum to 1020 and give 1. Band 0 is not
// read.
float RainbowBass(const SpectrumFrameData& frame) {
    const int sum = frame.bands[1] + frame.bands[2] + frame.bands[3] + frame.bands[4];
    return std::min(1.0f, static_cast<float>(sum) / 1020.0f);
}

float RainbowOrbitRadius(float t, float bass, float ringRadius) {
    // The phase is a sawtooth, so orbiters drift outwards and then snap back to 0.1 of the radius;
    // stronger bass makes this faster and reach further.
    const float phi = std::fmod(t * (1.15f + 2.8f * bass), 1.0f);
    const float r0 = 0.46f * ringRadius;
    // In a small window r0 - 15 turns negative, which would throw the
    // orbiters to the far side of the centre; they stay at the centre instead.
    return std::max(0.0f, std::min(r0 - 15.0f, ringRadius * (0.1f + phi * (0.3f + 0.36f * bass))));
}

void LayoutRadialStyle(int style, const SpectrumFrameData& frame, RingShapes& out) {
    switch (style) {
        case 6:
            LayoutRayParticles(frame, out);
            break;
        case 7:
            LayoutRainbowBars(frame, out);
            break;
        case 17:
            LayoutRadialSpectrum(frame, out);
            break;
        default:
            break;
    }
}
