/*
 * Lays out the bar styles 27 to 36 as flat lists of bar shapes, appended in drawing order.
 * LayoutStageBarStyle derives one bar width and step from the block settings, then hands them to
 * the routine of the style; 32 to 36 share LayoutStage, which puts a glow and style-dependent
 * scenery behind the bars. Heights come from Level01, often through a power below 1 that lifts
 * quiet bars, and have a floor so that silent bars stay visible. The count helpers turn levels
 * into whole blocks within fixed limits.
 */
#include "render/styles/stage_bar_layout.h"

#include <algorithm>
#include <cmath>

#include "render/spectrum_colors.h"

namespace {

// Truncates v into lo..hi; NaN gives lo.
int TruncClamp(float v, int lo, int hi) {
    // Written as a negated comparison because any comparison with NaN is false. Both limits are
    // checked before the cast, since converting a float outside the int range is undefined.
    if (!(v > static_cast<float>(lo))) return lo;
    if (v >= static_cast<float>(hi)) return hi;
    return static_cast<int>(v);
}

struct Bars {
    float bw;
    float step;
};

// step is the distance between the left edges of neighbouring bars: width 12 with gap 3 puts bar 4
// at x = 60.
Bars BarsOf(const SpectrumFrameData& f, const LedBlocks& blocks, float minWidth) {
    const float bw =
        StageBarWidth(static_cast<float>(f.width), f.barCount, blocks.width, blocks.horizontalGap, minWidth);
    return Bars{bw, bw + blocks.horizontalGap};
}

void LayoutMirroredPeaks(const SpectrumFrameData& f, const Bars& bars, std::vector<BarShape>& out) {
    const float h = static_cast<float>(f.height);
    const float cy = f.centerY;
    for (unsigned i = 0; i < f.barCount; ++i) {
        const float x = static_cast<float>(i) * bars.step;
        const float xc = x + 0.5f * bars.bw;
        // At height 400 a full level gives 152 px each way. The floor of 2 exceeds the 1 px gap
        // kept on each side of the centre line, so a silent bar still shows a 1 px strip above and
        // below it.
        const float half = std::max(2.0f, std::pow(Level01(f, i), 0.68f) * h * 0.38f);
        out.push_back(
            FillRoundedShape(RectF{x, cy - half, x + bars.bw, cy - 1.0f}, 2.0f, ColorAtPoint(f, xc, cy - half, 0.9f)));
        out.push_back(
            FillRoundedShape(RectF{x, cy + 1.0f, x + bars.bw, cy + half}, 2.0f, ColorAtPoint(f, xc, cy + half, 0.68f)));
        // A cap 2 px thick that floats 2 px above the upper half; the lower half has none.
        out.push_back(FillRectShape(RectF{x, cy - half - 4.0f, x + bars.bw, cy - half - 2.0f},
                                    ColorAtPoint(f, xc, cy - half - 4.0f, 0.86f)));
    }
}

void LayoutCapsules(const SpectrumFrameData& f, const Bars& bars, std::vector<BarShape>& out) {
    const float h = static_cast<float>(f.height);
    for (unsigned i = 0; i < f.barCount; ++i) {
        const float x = static_cast<float>(i) * bars.step;
        const float xc = x + 0.5f * bars.bw;
        // The height is never less than the width, so the corner radius of half the width fits and
        // a silent bar becomes a full circle.
        const float hb = std::max(bars.bw, std::pow(Level01(f, i), 0.75f) * h * 0.78f);
        const float top = h - hb;
        // The halo is the capsule grown by 2 px on each side, radius included, and must come first
        // so that the solid capsule covers its middle.
        out.push_back(FillRoundedShape(RectF{x - 2.0f, top - 2.0f, x + bars.bw + 2.0f, h + 2.0f}, 0.5f * bars.bw + 2.0f,
                                       ColorAtPoint(f, xc, top, 0.25f)));
        out.push_back(FillRoundedShape(RectF{x, top, x + bars.bw, h}, 0.5f * bars.bw, ColorAtPoint(f, xc, top, 0.94f)));
    }
}

// Styles 29 and 31: rows of blockH at pitch blockH + vGap from the bottom edge.
void LayoutBlockColumns(const SpectrumFrameData& f, const Bars& bars, const LedBlocks& blocks, bool waterfall,
                        std::vector<BarShape>& out) {
    const float h = static_cast<float>(f.height);
    const float pitch = blocks.height + blocks.verticalGap;
    // The row limit comes from the window height: at 400 px and pitch 14, style 31 gets 288 / 14 =
    // 20 rows and style 29 gets 312 / 14 = 22.
    const int c = waterfall ? StageBlockCount(h, 0.78f, pitch, 28) : StageBlockCount(h, 0.72f, pitch, 24);
    for (unsigned i = 0; i < f.barCount; ++i) {
        const float x = static_cast<float>(i) * bars.step;
        const float xc = x + 0.5f * bars.bw;
        const float lv = Level01(f, i);
        const int lit = waterfall ? CeilLitCount(lv, c) : NearestLitCount(lv, c);
        // Style 29 emits lit rows only, while style 31 emits the whole column and shows the unlit
        // rows faintly.
        const int drawn = waterfall ? lit : c;
        for (int j = 0; j < drawn; ++j) {
            // Rows count upwards from 0. The top edge is a whole pitch above the row's floor, so
            // one vertical gap stays free under the lowest block.
            const float y = h - static_cast<float>(j + 1) * pitch;
            // In style 29 the alpha rises with the row whatever the level: of 20 rows the lowest
            // gets 0.43 and the top one 1.0.
            const float alpha =
                waterfall ? 0.4f + 0.6f * static_cast<float>(j + 1) / static_cast<float>(c) : (j < lit ? 0.92f : 0.1f);
            out.push_back(
                FillRoundedShape(RectF{x, y, x + bars.bw, y + blocks.height}, 1.5f, ColorAtPoint(f, xc, y, alpha)));
        }
    }
}

void LayoutPulseBars(const SpectrumFrameData& f, const Bars& bars, std::vector<BarShape>& out) {
    const float h = static_cast<float>(f.height);
    // Taken from the overall rms, not from low bands; it saturates at rms 0.25.
    const float bass = std::clamp(4.0f * f.rms, 0.0f, 1.0f);
    for (unsigned i = 0; i < f.barCount; ++i) {
        const float x = static_cast<float>(i) * bars.step;
        const float xc = x + 0.5f * bars.bw;
        // The shared part moves all bars together: at full bass even a silent bar gets p = 0.2.
        const float p = std::clamp(0.8f * Level01(f, i) + 0.2f * bass, 0.0f, 1.0f);
        // The factor swings between 0.34 and 0.74 of the height, and the 0.31 phase step per bar
        // makes the pulse run across the row instead of beating in unison.
        const float hb =
            std::max(3.0f, p * h * (0.54f + 0.2f * std::sin(7.0f * f.time + 0.31f * static_cast<float>(i))));
        const float top = h - hb;
        out.push_back(
            FillRectShape(RectF{x - 1.5f, top - 4.0f, x + bars.bw + 1.5f, h + 1.5f}, ColorAtPoint(f, xc, top, 0.18f)));
        out.push_back(FillRoundedShape(RectF{x, top, x + bars.bw, h}, 2.0f, ColorAtPoint(f, xc, top, 0.96f)));
    }
}

// The order of appending matters: glow, then motes, beams or circle, then the bars, so that the
// scenery stays behind them.
void LayoutStage(int style, const SpectrumFrameData& f, const Bars& bars, const LedBlocks& blocks,
                 std::vector<BarShape>& out) {
    const float w = static_cast<float>(f.width);
    const float h = static_cast<float>(f.height);
    const float bass = std::clamp(3.5f * f.rms, 0.0f, 1.0f);
    const PointF stage{0.5f * w, 0.54f * h};
    const float radius = std::max(w, h) * (0.36f + 0.28f * bass);

    BarShape glow;
    glow.kind = BarShapeKind::RadialEllipse;
    glow.center = stage;
    glow.radiusX = radius;
    glow.radiusY = radius;
    glow.stopCount = 2;
    const ColorF c0 = ColorAtPoint(f, stage.x, stage.y, 0.16f + 0.15f * bass);
    glow.stops[0] = BarGradientStop{0.0f, c0};
    // Keeps the red, green and blue of the centre and drops only alpha, so the glow fades out
    // without a change of hue.
    glow.stops[1] = BarGradientStop{1.0f, ColorF{c0.r, c0.g, c0.b, 0.0f}};
    out.push_back(glow);

    if (style == 32 || style == 36) {
        const float alpha = style == 32 ? 0.035f : 0.38f;
        for (int b = 0; b < 18; ++b) {
            const PointF m = StageMotePosition(b, f.time, w, h);
            // b % 5 gives five base radii from 5 to 17 px, and bass adds up to 9 more.
            const float r = 5.0f + 3.0f * static_cast<float>(b % 5) + 9.0f * bass;
            out.push_back(FillEllipseShape(m, r, r, ColorAtPoint(f, m.x, m.y, alpha)));
        }
    }
    if (style == 33 || style == 35) {
        for (int b = 0; b < 3; ++b) {
            // Three vertical beams at 0.22, 0.50 and 0.78 of the width.
            const float bx = w * (0.22f + 0.28f * static_cast<float>(b));
            out.push_back(
                FillRectShape(RectF{bx - 2.0f, 0.0f, bx + 2.0f, h}, ColorAtPoint(f, bx, 0.0f, 0.1f + 0.1f * bass)));
        }
    }
    if (style == 34)
        out.push_back(DrawEllipseShape(stage, 0.3f * h, 0.3f * h, 2.0f, ColorAtPoint(f, stage.x, stage.y, 0.42f)));

    // Segments of 35 and 36 are sized from the block settings, not from the window: block height
    // 10 and gap 4 give 5.2 and 2.2, so twelve segments reach 12 * 7.4 = 88.8 px.
    const float sh = std::max(3.0f, 0.52f * blocks.height);
    const float sg = std::max(2.0f, 0.55f * blocks.verticalGap);
    for (unsigned i = 0; i < f.barCount; ++i) {
        const float x = static_cast<float>(i) * bars.step;
        const float xc = x + 0.5f * bars.bw;
        const float lv = Level01(f, i);
        switch (style) {
            case 32: {
                const float hb = std::max(bars.bw, std::pow(lv, 0.74f) * h * 0.56f);
                out.push_back(FillRoundedShape(RectF{x, h - hb, x + bars.bw, h}, 0.5f * bars.bw,
                                               ColorAtPoint(f, xc, h - hb, 0.9f)));
                break;
            }
            case 33: {
                // The floor of 3 stays above the 2 px offset from the stage line, so neither
                // rectangle turns inside out at level 0.
                const float half = std::max(3.0f, std::pow(lv, 0.68f) * h * 0.31f);
                out.push_back(FillRoundedShape(RectF{x, stage.y - half, x + bars.bw, stage.y - 2.0f}, 2.0f,
                                               ColorAtPoint(f, xc, stage.y - half, 0.94f)));
                out.push_back(FillRoundedShape(RectF{x, stage.y + 2.0f, x + bars.bw, stage.y + half}, 2.0f,
                                               ColorAtPoint(f, xc, stage.y + half, 0.68f)));
                break;
            }
            case 34: {
                const float hb = std::max(4.0f, std::pow(lv, 0.72f) * h * 0.58f);
                // The bars of style 34 stand on a common line at 0.54 + 0.22 = 0.76 of the height,
                // since top + hb cancels hb again.
                const float top = stage.y + 0.22f * h - hb;
                out.push_back(
                    FillRoundedShape(RectF{x, top, x + bars.bw, top + hb}, 2.5f, ColorAtPoint(f, xc, top, 0.96f)));
                break;
            }
            default: {  // 35 and 36
                const int lit = StageSegmentCount(lv);
                for (int j = 0; j < lit; ++j) {
                    const float y = h - static_cast<float>(j + 1) * (sh + sg);
                    // Alpha depends on the segment's place among twelve, not on how many are lit:
                    // 0.72 at the bottom, 0.94 for the twelfth.
                    out.push_back(FillRectShape(RectF{x, y, x + bars.bw, y + sh},
                                                ColorAtPoint(f, xc, y, 0.72f + 0.24f * static_cast<float>(j) / 12.0f)));
                }
                break;
            }
        }
    }
}

}  // namespace

float StageBarWidth(float width, unsigned count, float blockWidth, float gap, float minWidth) {
    const float n = static_cast<float>(count);
    // The fitted width leaves room for count - 1 gaps: width 800, 50 bars and gap 4 give 604 / 50
    // = 12.08, used unless blockWidth is smaller. minWidth is applied last and wins over fitting,
    // so a long row may be wider than the area.
    return std::max(minWidth, std::min(blockWidth, (width - gap * (n - 1.0f)) / std::max(1.0f, n)));
}

int StageBlockCount(float height, float share, float pitch, int maxCount) {
    // The pitch is held at 3 or more, which also rules out division by zero, and the result has at
    // least 4 rows even in a very low window.
    return TruncClamp(share * height / std::max(3.0f, pitch), 4, maxCount);
}

// Rounding up lights a block for the slightest level: 0.01 of 20 gives 1, where NearestLitCount
// gives 0.
int CeilLitCount(float level, int count) { return TruncClamp(std::ceil(level * static_cast<float>(count)), 0, count); }

int NearestLitCount(float level, int count) { return TruncClamp(level * static_cast<float>(count) + 0.5f, 0, count); }

int StageSegmentCount(float level) { return TruncClamp(12.0f * level + 0.5f, 1, 12); }

PointF StageMotePosition(int b, float t, float width, float height) {
    const float fb = static_cast<float>(b);
    // b % 4 picks one of four speeds and 1.73 * b shifts the start, so neighbouring motes do not
    // drift in step.
    const float phase = t * (0.35f + 0.09f * static_cast<float>(b % 4)) + 1.73f * fb;
    const float w = std::max(1.0f, width);
    // Motes start 83 px apart and drift 55 px either way; adding w before fmod keeps the sum
    // positive for mote 0 when it drifts left.
    float x = std::fmod(83.0f * fb + 55.0f * std::sin(phase) + w, w);
    // Below 55 px of width the drift can reach left of 0, where fmod keeps the sign.
    if (x < 0.0f) x += w;
    // Seven resting heights from 0.18 to 0.80 of the height, with a bob of 18 px around each.
    const float y = height * (0.18f + 0.62f * static_cast<float>(b % 7) / 6.0f) + 18.0f * std::cos(1.4f * phase);
    return PointF{x, y};
}

void LayoutStageBarStyle(int style, const SpectrumFrameData& frame, const LedBlocks& blocks,
                         std::vector<BarShape>& out) {
    // With no bars the styles append nothing at all, not even the glow of 32 to 36. Shapes already
    // in out are kept.
    if (frame.barCount == 0 || style < 27 || style > 36) return;
    const Bars bars = BarsOf(frame, blocks, style == 28 ? 5.0f : 4.0f);
    switch (style) {
        case 27:
            LayoutMirroredPeaks(frame, bars, out);
            break;
        case 28:
            LayoutCapsules(frame, bars, out);
            break;
        case 29:
            LayoutBlockColumns(frame, bars, blocks, true, out);
            break;
        case 30:
            LayoutPulseBars(frame, bars, out);
            break;
        case 31:
            LayoutBlockColumns(frame, bars, blocks, false, out);
            break;
        default:
            LayoutStage(style, frame, bars, blocks, out);
            break;
    }
}
