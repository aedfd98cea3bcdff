/*
 * Builds the shapes of style 14 in two passes over 35 nodes. The first pass works out each node's
 * place and level, keeps them in local arrays and appends its discs; the second reads those arrays
 * to link nearby nodes. Places are functions of time and node number alone, so no motion is
 * carried from frame to frame.
 */
#include "render/styles/network_layout.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "render/spectrum_colors.h"

namespace {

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
        // Node a is tried against the next three only, so a pair comes up once and the chain does
        // not close from 34 back to 0.
        for (int b = a + 1; b < std::min(a + 4, kNodes); ++b) {
            const float dist = std::hypot(place[a].x - place[b].x, place[a].y - place[b].y);
            if (!(dist <= reach)) continue;
            // Links fade with distance and brighten with the product of both levels: at half reach
            // with both levels 1, alpha is 0.5 * 0.65 = 0.325.
            const float alpha = (1.0f - dist / reach) * (0.15f + 0.5f * level[a] * level[b]);
            if (alpha < 0.03f) continue;
            AddLine(out, place[a], place[b], 1.8f, GradientColorAt(static_cast<float>(a + b) / 68.0f, alpha));
        }
    }
}

}  // namespace

PointF NodePlace(const SpectrumFrameData& frame, int k) {
    const float fk = static_cast<float>(k);
    const float t = frame.time;
    // 3.14159 rather than the float pi: the node spacing is defined with it.
    const float theta = (fk / 35.0f) * 3.14159f * 2.0f + 0.3f * t + 0.3f * std::sin(t + fk);
    // The remainder spreads nodes between 0.75 and 1.5 ring radii: node 1 gets (0.5 + 0.23) * 1.5
    // = 1.095.
    const float d = frame.ringRadius * (0.5f + std::fmod(0.73f * fk, 0.5f)) * 1.5f;
    return PointF{frame.ringCenter.x + d * std::cos(theta), frame.ringCenter.y + d * std::sin(theta)};
}

unsigned NodeBar(const SpectrumFrameData& frame, int k) {
    const unsigned n = std::max(1u, frame.barCount);
    const float place = static_cast<float>(k) / 35.0f * static_cast<float>(n);
    return std::min(static_cast<unsigned>(std::trunc(place)), n - 1);
}

void LayoutNetworkStyle(int style, const SpectrumFrameData& frame, RingShapes& out) {
    if (style == 14) LayoutNetwork(frame, out);
}
