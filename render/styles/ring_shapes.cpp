/*
 * Supplies the maths shared by the ring-centred styles: centre gradient stops, rings made of 96
 * straight chords, a repeatable pseudo-random value and a three-bar energy average.
 */
#include "render/styles/ring_shapes.h"

#include <algorithm>
#include <cmath>

#include "render/spectrum_colors.h"

std::array<CentreStop, 6> CentreDiskStops() {
    std::array<CentreStop, 6> stops;
    for (int i = 0; i < 6; ++i) {
        const float position = static_cast<float>(i) * 0.2f;
        stops[i] = CentreStop{position, GradientColorAt(position, 1.0f)};
    }
    // Pins the last stop to exactly 1 instead of relying on how 5 * 0.2f rounds.
    stops[5].position = 1.0f;
    stops[5].color = GradientColorAt(1.0f, 1.0f);
    return stops;
}

void SegmentEnds(const SpectrumFrameData& frame, int i, float r, PointF& a, PointF& b) {
    a = PolarPoint(frame, kRingTop + kRingTwoPi * static_cast<float>(i) / 96.0f, r);
    b = PolarPoint(frame, kRingTop + kRingTwoPi * static_cast<float>(i + 1) / 96.0f, r);
}

void AddSegmentRing(const SpectrumFrameData& frame, float r, float alpha, float width, RingShapes& out) {
    for (int i = 0; i < 96; ++i) {
        PointF a, b;
        SegmentEnds(frame, i, r, a, b);
        AddLine(out, a, b, width, GradientColorAt(static_cast<float>(i) / 96.0f, alpha));
    }
}

float SineHash(float x) { return std::fmod(std::sin(x) * 43758.547f, 1.0f); }

float RingEnergy(const SpectrumFrameData& frame) {
    // With no bars n becomes 1, so n - 1 is 0 rather than wrapping to a huge unsigned index, and
    // the three reads all ask for bar 0.
    const unsigned n = std::max(1u, frame.barCount);
    return (Level01(frame, 0) + Level01(frame, n - 1) + Level01(frame, n / 2)) / 3.0f;
}
