/*
 * Lists the lines and dots of five animated styles, chosen by id in LayoutNeonLineStyle. Style 10
 * computes two channel curves first and builds strands, passes and sticks; styles 23 to 25 stack
 * several curve layers across the width, and style 26 places separate meteors. Glows come from
 * appending a wide faint shape before a narrow strong one, so the order of appending is part of
 * the picture. A shape marked sameBrush has to follow directly the shape whose colour it shares.
 */
#include "render/styles/neon_line_layout.h"

#include <algorithm>
#include <cmath>

#include "render/spectrum_colors.h"

namespace {

// Fraction k / (count - 1) of a point list; 0 for a single point.
float PointFraction(int k, int count) { return static_cast<float>(k) / static_cast<float>(std::max(1, count - 1)); }

// The upper limit is applied first, then the lower: with 120 to 320, a width of 100 gives 200 and
// a width of 500 gives 320.
float TwiceWidthWithin(int width, int lo, int hi) { return static_cast<float>(std::max(lo, std::min(hi, 2 * width))); }

// Sizes the peak array of style 23 and caps its point count, so the two cannot drift apart.
constexpr int kMostPulseStepPoints = 320;

// ---- style 10 ----

constexpr float kCentreGlowWidths[3] = {8.0f, 5.5f, 3.5f};
constexpr float kCentreGlowAlphas[3] = {0.12f, 0.22f, 0.4f};
constexpr int kCentreSegments = 79;

// Stays within 11 px either way, the sum of the three amplitudes, and depends on u and t alone, so
// neighbouring segments meet at their shared end.
float CentreOffset(float u, float t) {
    return 6.0f * std::sin(10.0f * u + 1.2f * t) + 3.0f * std::sin(4.0f * u - 0.6f * t) +
           2.0f * std::sin(18.0f * u + 2.0f * t);
}

// The palette colour at u0 either way: the first half from the first channel's
// colours, the second from the second's.
ColorF CentreColor(float u0, float alpha) {
    return u0 < 0.5f ? ChannelColor(2.0f * u0, true, alpha) : ChannelColor(2.0f * u0 - 1.0f, false, alpha);
}

// Starts at 0.15 w and runs for span times w, so a span of 0.7 ends at 0.85 w. Colour is set per
// segment from its left end, which makes the gradient out of 79 plain lines.
void AddCentreStrand(const SpectrumFrameData& f, float span, float width, float alpha,
                     std::vector<LineStyleShape>& out) {
    const float w = static_cast<float>(f.width);
    const float h = static_cast<float>(f.height);
    for (int j = 1; j <= kCentreSegments; ++j) {
        const float u0 = static_cast<float>(j - 1) / kCentreSegments;
        const float u1 = static_cast<float>(j) / kCentreSegments;
        AddLine(out, PointF{0.15f * w + span * w * u0, 0.5f * h + CentreOffset(u0, f.time)},
                PointF{0.15f * w + span * w * u1, 0.5f * h + CentreOffset(u1, f.time)}, width, CentreColor(u0, alpha));
    }
}

// Segment i joins points i - 1 and i of both channels. The left one takes its opacity from the
// level at q, the right one from the upper half of the spectrum, so q = 0.5 reads the levels at
// 0.5 and 0.75.
void AddChannelPass(const SpectrumFrameData& f, const NeonChannels& ch, float alphaBase, float alphaPerLevel,
                    float width, std::vector<LineStyleShape>& out) {
    for (int i = 1; i < kNeonWaveformPoints; ++i) {
        const float q = PointFraction(i, kNeonWaveformPoints);
        const float lvL = InterpolatedLevel(f, q);
        const float lvR = InterpolatedLevel(f, 0.5f + 0.5f * q);
        AddLine(out, ch.left[i - 1], ch.left[i], width, ChannelColor(q, true, alphaBase + alphaPerLevel * lvL));
        AddLine(out, ch.right[i - 1], ch.right[i], width, ChannelColor(q, false, alphaBase + alphaPerLevel * lvR));
    }
}

// A stick through the point with its cross bar and five rising sparks.
void AddStick(const SpectrumFrameData& f, int i, PointF pt, float lv, bool first, std::vector<LineStyleShape>& out) {
    const float q = PointFraction(i, kNeonWaveformPoints);
    // At full level the stick reaches 12 px up and 7.2 px down; at silence 4 and 2.4.
    const float len = 4.0f + 8.0f * lv;
    const float sw = 2.5f + 2.5f * lv;
    const float x = pt.x;
    const float y = pt.y;
    const ColorF stick = ChannelColor(q, first, 0.7f + 0.3f * lv);
    AddLine(out, PointF{x, y}, PointF{x, y - len}, sw, stick);
    // Relies on the stick line just before it having set the colour.
    AddLine(out, PointF{x, y}, PointF{x, y + 0.6f * len}, 0.7f * sw, stick, true);
    AddLine(out, PointF{x - 0.3f * sw, y - 0.85f * len}, PointF{x + 0.3f * sw, y - 0.85f * len}, 1.0f,
            ChannelColor(q, first, 0.95f));
    // The 0.2 steps spread the five sparks evenly over one cycle; the term with i shifts
    // neighbouring sticks, eight points apart, by 0.08.
    for (int s = 0; s < 5; ++s) {
        const float fs = static_cast<float>(s);
        // A spark rises 25 px in 1.25 s, shrinking and fading, then starts again.
        const float ph = std::fmod(0.8f * f.time + 0.2f * fs + 0.01f * static_cast<float>(i), 1.0f);
        AddDot(out, PointF{x + 3.0f * std::sin(6.28f * ph + fs), y - len - 25.0f * ph}, 3.0f * (1.0f - ph) + 0.5f,
               ChannelColor(q, first, 0.8f * (1.0f - ph)));
    }
}

void LayoutNeonWaveform(const SpectrumFrameData& f, std::vector<LineStyleShape>& out) {
    const NeonChannels ch = NeonChannelPoints(f);
    for (int k = 0; k < 3; ++k) AddCentreStrand(f, 0.5f, kCentreGlowWidths[k], kCentreGlowAlphas[k], out);
    AddCentreStrand(f, 0.7f, 2.5f, 0.95f, out);
    AddChannelPass(f, ch, 0.15f, 0.1f, 7.0f, out);
    AddChannelPass(f, ch, 0.3f, 0.15f, 5.0f, out);
    AddChannelPass(f, ch, 0.9f, 0.1f, 3.0f, out);
    // The sticks come last and lie over the curves. The levels are taken as in AddChannelPass, so
    // a stick's strength goes with its curve.
    for (int i = 0; i < kNeonWaveformPoints; i += 8) {
        const float q = PointFraction(i, kNeonWaveformPoints);
        AddStick(f, i, ch.left[i], InterpolatedLevel(f, q), true, out);
        AddStick(f, i, ch.right[i], InterpolatedLevel(f, 0.5f + 0.5f * q), false, out);
    }
}

// ---- style 23 ----

void LayoutPulseSteps(const SpectrumFrameData& f, std::vector<LineStyleShape>& out) {
    const float w = static_cast<float>(f.width);
    const float h = static_cast<float>(f.height);
    const int count = PulseStepPointCount(f.width);
    std::array<float, kMostPulseStepPoints> peak;
    // Worked out once for the four layers. Elements from count onwards stay unset and are not
    // read.
    for (int i = 0; i < count; ++i)
        peak[i] = std::pow(PeakMax(f, static_cast<unsigned>(i), static_cast<unsigned>(count)), 0.64f);
    for (int layer = 0; layer < 4; ++layer) {
        // Layers go from the lowest base, 0.84 h, to the highest, 0.66 h, becoming flatter, faster
        // and fainter as lf rises from 0 to 1.
        const float lf = static_cast<float>(layer) / 3.0f;
        const float base = h - h * (0.16f + 0.18f * lf);
        const float m = h * (0.1f + 0.14f * (1.0f - lf));
        const float speed = 1.2f + lf;
        auto yAt = [&](int i) {
            const float u = PointFraction(i, count);
            // The wobble scales the lift between 0.72 and 1, so a silent point stays on the base.
            return base - peak[i] * m * (0.72f + 0.28f * std::fabs(std::sin(24.0f * u + speed * f.time)));
        };
        for (int j = 1; j < count; ++j) {
            const PointF a{PointFraction(j - 1, count) * w, yAt(j - 1)};
            const PointF c{PointFraction(j, count) * w, yAt(j)};
            const float mx = 0.5f * (a.x + c.x);
            const float my = 0.5f * (a.y + c.y);
            AddLine(out, a, c, 5.0f - lf, ColorAtPoint(f, mx, my, 0.12f + 0.1f * (1.0f - lf)));
            AddLine(out, a, c, 1.35f - 0.15f * lf, ColorAtPoint(f, mx, my, 0.86f - 0.12f * lf));
            if (j % 10 == 0 && PeakMax(f, static_cast<unsigned>(j), static_cast<unsigned>(count)) > 0.08f) {
                AddDot(out, c, 3.6f - 0.5f * lf, ColorAtPoint(f, c.x, c.y, 0.22f));
                AddDot(out, c, 1.0f, ColorAtPoint(f, c.x, c.y, 0.94f));
            }
        }
    }
}

// ---- style 24 ----

void LayoutWaterfall(const SpectrumFrameData& f, std::vector<LineStyleShape>& out) {
    const float w = static_cast<float>(f.width);
    const float h = static_cast<float>(f.height);
    const int count = WaterfallPointCount(f.width);
    for (int layer = 0; layer < 3; ++layer) {
        // The layers' bases lie at 0.2, 0.27 and 0.34 h, so later layers hang lower and cover the
        // earlier ones where they cross.
        const float lf = static_cast<float>(layer) / 2.0f;
        const float base = h * (0.2f + 0.14f * lf);
        const float phase = f.time * (1.1f + 0.45f * lf) + 1.8f * lf;
        const float amp = h * (0.14f + 0.06f * (1.0f - lf));
        const float dripPerLevel = 60.0f + 34.0f * lf;
        for (int j = 1; j < count; ++j) {
            const float a = PointFraction(j - 1, count);
            const float c = PointFraction(j, count);
            const float la = SpreadLevel(f, a);
            const float lc = SpreadLevel(f, c);
            const float ya = base - std::pow(la, 0.68f) * amp + std::sin(10.0f * a + phase) * (8.0f + 6.0f * lf);
            const float yc = base - std::pow(lc, 0.68f) * amp + std::sin(10.0f * c + phase) * (8.0f + 6.0f * lf);
            // The drip ends 24 px below the curve plus up to 60 px in the first layer and 94 px in
            // the last.
            const float da = ya + 24.0f + la * dripPerLevel;
            const float dc = yc + 24.0f + lc * dripPerLevel;
            const float xa = a * w;
            const float xc = c * w;
            const float mx = 0.5f * (xa + xc);
            AddLine(out, PointF{xa, ya}, PointF{xc, yc}, 6.8f - 1.2f * lf, ColorAtPoint(f, mx, 0.5f * (da + dc), 0.1f));
            AddLine(out, PointF{xa, ya}, PointF{xc, yc}, 1.7f,
                    ColorAtPoint(f, mx, 0.5f * (ya + yc), 0.86f - 0.12f * lf));
            AddLine(out, PointF{xc, yc}, PointF{xc, dc}, 2.4f - 0.3f * lf,
                    ColorAtPoint(f, xc, 0.5f * (yc + dc), 0.16f));
            // A wide faint dot and a small bright one mark the end of each fourteenth drip whose
            // level is above 0.1.
            if (j % 14 == 0 && lc > 0.1f) {
                AddDot(out, PointF{xc, dc}, 3.2f, ColorAtPoint(f, xc, dc, 0.2f));
                AddDot(out, PointF{xc, dc}, 0.95f, ColorAtPoint(f, xc, dc, 0.9f));
            }
        }
    }
}

// ---- style 25 ----

float LaserBase(float h, float lf) { return h - h * (0.14f + 0.15f * lf); }

// Draws five rippling curves, the lowest first, and joins them with vertical lines. With h 400 the
// first layer's base is 344 and its grid lines aim for the second base at 329, less the level's
// lift.
void LayoutLaserGrid(const SpectrumFrameData& f, std::vector<LineStyleShape>& out) {
    const float w = static_cast<float>(f.width);
    const float h = static_cast<float>(f.height);
    const int count = LaserGridPointCount(f.width);
    for (int layer = 0; layer < 5; ++layer) {
        const float lf = static_cast<float>(layer) / 4.0f;
        const float base = LaserBase(h, lf);
        const float phase = f.time * (1.4f + 0.25f * lf) + 2.6f * lf;
        const float amp = h * (0.18f + 0.08f * (1.0f - lf));
        const float ripple = h * (0.03f + 0.012f * lf);
        // The grid line ends on the next layer's base, lifted by this layer's
        // smaller amplitude and without the ripple.
        const float gridBase = LaserBase(h, lf + 0.25f);
        const float gridAmp = h * (0.14f + 0.06f * (1.0f - lf));
        for (int j = 1; j < count; ++j) {
            const float a = PointFraction(j - 1, count);
            const float c = PointFraction(j, count);
            const float la = SpreadLevel(f, a);
            const float lc = SpreadLevel(f, c);
            const float lcCurve = std::pow(lc, 0.66f);
            const PointF pa{a * w, base - std::pow(la, 0.66f) * amp + std::sin(12.0f * a + phase) * ripple};
            const PointF pc{c * w, base - lcCurve * amp + std::sin(12.0f * c + phase) * ripple};
            const float mx = 0.5f * (pa.x + pc.x);
            const float my = 0.5f * (pa.y + pc.y);
            AddLine(out, pa, pc, 4.6f - 0.5f * lf, ColorAtPoint(f, mx, my, 0.14f));
            AddLine(out, pa, pc, 1.1f, ColorAtPoint(f, mx, my, 0.9f - 0.1f * lf));
            // The last layer has no next one to reach.
            if (layer < 4 && j % 11 == 0) {
                const float g = gridBase - lcCurve * gridAmp;
                AddLine(out, pc, PointF{pc.x, g}, 1.0f, ColorAtPoint(f, pc.x, 0.5f * (pc.y + g), 0.12f));
            }
            if (j % 16 == 0 && lc > 0.12f) {
                AddDot(out, pc, 3.4f, ColorAtPoint(f, pc.x, pc.y, 0.22f));
                AddDot(out, pc, 1.0f, ColorAtPoint(f, pc.x, pc.y, 0.96f));
            }
        }
    }
}

// ---- style 26 ----

void LayoutMeteors(const SpectrumFrameData& f, std::vector<LineStyleShape>& out) {
    const float w = static_cast<float>(f.width);
    const float h = static_cast<float>(f.height);
    const int count = MeteorPositionCount(f.barCount);
    for (int j = 0; j < count; ++j) {
        const float u = PointFraction(j, count);
        const float lv = SpreadLevel(f, u);
        if (lv < 0.03f) continue;
        const PointF head{u * w, h - h * (0.12f + 0.76f * std::pow(lv, 0.64f))};
        // At full level the tail hangs 122 px below the head and sways up to 38 px to either side,
        // at a phase that changes with u.
        const PointF tail{head.x + std::sin(2.2f * f.time + 9.0f * u) * (10.0f + 28.0f * lv),
                          head.y + 26.0f + 96.0f * lv};
        AddLine(out, head, tail, 6.2f, ColorAtPoint(f, head.x, head.y, 0.16f));
        AddLine(out, head, tail, 1.55f, ColorAtPoint(f, head.x, head.y, 0.86f));
        const ColorF chevron = ColorAtPoint(f, head.x, head.y, 0.98f);
        AddLine(out, PointF{head.x - 5.0f, head.y + 2.0f}, head, 1.5f, chevron);
        // Shares the colour of the left half of the chevron, so nothing may be appended between
        // the two.
        AddLine(out, head, PointF{head.x + 5.0f, head.y + 2.0f}, 1.5f, chevron, true);
        // Sparks go to positions 0, 9, 18 and so on, the right one 8 px lower than the left before
        // the sway.
        if (j % 9 != 0) continue;
        for (int s = 0; s < 2; ++s) {
            const float side = s == 0 ? -1.0f : 1.0f;
            const float fs = static_cast<float>(s);
            const PointF spark{head.x + side * (4.0f + 8.0f * lv),
                               head.y + 8.0f + 8.0f * fs + 2.0f * std::sin(3.0f * f.time + static_cast<float>(j) + fs)};
            AddDot(out, spark, 2.8f, ColorAtPoint(f, spark.x, spark.y, 0.18f));
            AddDot(out, spark, 0.9f, ColorAtPoint(f, spark.x, spark.y, 0.82f));
        }
    }
}

}  // namespace

// Splits the palette between the channels: x = 0.5 gives 0.25 for the first and 0.75 for the
// second.
ColorF ChannelColor(float x, bool first, float alpha) {
    return GradientColorAt(first ? 0.5f * x : 0.5f + 0.5f * x, alpha);
}

// The left curve fills 0 to 0.46 w and the right one 0.54 w to w, leaving a gap in the middle.
// Both use the level at q and the same mid and bass levels; they differ in their wave frequencies
// and phases.
NeonChannels NeonChannelPoints(const SpectrumFrameData& f) {
    const float w = static_cast<float>(f.width);
    const float h = static_cast<float>(f.height);
    const float t = f.time;
    const float amplitude = std::max(20.0f, 0.4f * h);
    const float bass = InterpolatedLevel(f, 0.14f);
    const float mid = InterpolatedLevel(f, 0.5f);
    NeonChannels ch;
    for (int i = 0; i < kNeonWaveformPoints; ++i) {
        const float q = PointFraction(i, kNeonWaveformPoints);
        const float lv = InterpolatedLevel(f, q);
        // At full levels the factor is 1.1, which is why the offsets below are clamped to the
        // amplitude.
        const float e = amplitude * (0.05f + 0.5f * lv + 0.35f * mid + 0.2f * bass);
        const float sL = 0.6f * std::sin(90.0f * q + 2.0f * t) + 0.25f * std::sin(180.0f * q - 3.0f * t) +
                         0.15f * std::sin(280.0f * q + 5.0f * t);
        const float sR = 0.6f * std::sin(80.0f * q + 1.8f * t + 1.0f) + 0.25f * std::sin(170.0f * q - 2.5f * t) +
                         0.15f * std::sin(260.0f * q + 4.5f * t);
        const float shape = 0.5f + 0.5f * lv;
        const float dL = std::clamp(e * sL * shape, -amplitude, amplitude);
        const float dR = std::clamp(e * sR * shape, -amplitude, amplitude);
        const float base = 0.5f * h + 4.0f * std::sin(6.0f * q + 0.8f * t);
        ch.left[i] = PointF{0.46f * w * q, base - dL};
        ch.right[i] = PointF{0.54f * w + (w - 0.54f * w) * q, base - dR};
    }
    return ch;
}

int PulseStepPointCount(int width) { return static_cast<int>(TwiceWidthWithin(width, 120, kMostPulseStepPoints)); }
int WaterfallPointCount(int width) { return static_cast<int>(TwiceWidthWithin(width, 150, 360)); }
int LaserGridPointCount(int width) { return static_cast<int>(TwiceWidthWithin(width, 120, 340)); }
// Two positions per bar, but at least 96: 64 bars give 128.
int MeteorPositionCount(unsigned barCount) { return std::max(96, 2 * static_cast<int>(barCount)); }

float SpreadLevel(const SpectrumFrameData& frame, float u) {
    // Raising the count to 1 keeps the subtraction from wrapping when there are no bars.
    const unsigned last = std::max(1u, frame.barCount) - 1;
    const float p = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(last);
    // Truncates to a bar without blending: with 64 bars, u = 0.5 gives 31.5 and so bar 31, and u =
    // 1 gives bar 63.
    return Level01(frame, std::min(last, static_cast<unsigned>(p)));
}

void LayoutNeonLineStyle(int style, const SpectrumFrameData& frame, std::vector<LineStyleShape>& out) {
    switch (style) {
        case 10:
            LayoutNeonWaveform(frame, out);
            break;
        case 23:
            LayoutPulseSteps(frame, out);
            break;
        case 24:
            LayoutWaterfall(frame, out);
            break;
        case 25:
            LayoutLaserGrid(frame, out);
            break;
        case 26:
            LayoutMeteors(frame, out);
            break;
        default:
            break;
    }
}
