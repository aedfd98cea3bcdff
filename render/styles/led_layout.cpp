/*
 * Turns the bar levels of one frame into lists of blocks and lines for four styles. LayoutLedStyle
 * picks one layout; the stacked ones turn a level into a whole number of blocks, step upwards by
 * one pitch (block height plus vertical gap) and colour each block at its place. Styles 0 and 1
 * add their floating blocks in a second pass, so these come after the stacks in the list and are
 * drawn over them. The layouts append to the list without clearing it.
 */
#include "render/styles/led_layout.h"

#include <algorithm>
#include <cmath>

#include "core/app_settings.h"
#include "render/spectrum_colors.h"

namespace {

constexpr int kRadialMode = 2;

// The negated test also turns a NaN into 0. The limit is applied while the value is still a float,
// because casting a float beyond the range of int is undefined.
int TruncatedCount(float v, int maxCount) {
    if (!(v > 0.0f)) return 0;
    return static_cast<int>(std::min(v, static_cast<float>(maxCount)));
}

void AddBlock(std::vector<LedShape>& out, float left, float top, float width, float height, const ColorF& color) {
    LedShape s;
    s.box = RectF{left, top, left + width, top + height};
    s.color = color;
    out.push_back(s);
}

void AddLine(std::vector<LedShape>& out, float x0, float y0, float x1, float y1, float width, const ColorF& color) {
    LedShape s;
    s.line = true;
    s.box = RectF{x0, y0, x1, y1};
    s.strokeWidth = width;
    s.color = color;
    out.push_back(s);
}

// The floating block above a stack of styles 0 and 1: it starts one pitch above
// the top block and rises by up to 22 + 34 lv pixels per period while fading.
struct FloatingBlock {
    bool shown = false;
    float top = 0.0f;
    float alpha = 0.0f;
};

FloatingBlock FloatingBlockFor(const SpectrumFrameData& f, const LedBlocks& b, float lv, unsigned phaseIndex) {
    FloatingBlock fb;
    if (lv < 0.12f) return fb;
    const float h = static_cast<float>(f.height);
    const float pitch = b.height + b.verticalGap;
    const int m = TruncatedCount(h * std::pow(lv, 0.82f) / pitch, 32);
    if (m == 0) return fb;
    const float p = std::fmod(f.time * (0.34f + 0.26f * lv) + 0.071f * static_cast<float>(phaseIndex), 1.0f);
    fb.shown = true;
    fb.top = (h - static_cast<float>(m) * pitch) - b.height - b.verticalGap - p * (22.0f + 34.0f * lv);
    fb.alpha = 0.42f + 0.28f * (1.0f - p);
    return fb;
}

void LayoutBlockStacks(const SpectrumFrameData& f, const LedBlocks& b, std::vector<LedShape>& out) {
    const bool radial = GetSettings().spectrumColorMode == kRadialMode;
    const unsigned n = f.barCount;
    const float h = static_cast<float>(f.height);
    const float pitch = b.height + b.verticalGap;
    // The test keeps n - 1 from wrapping round when there are no bars.
    const float span = static_cast<float>(n) * f.barWidth + static_cast<float>(n > 0 ? n - 1 : 0) * f.barGap;
    for (unsigned i = 0; i < n; ++i) {
        const float x = static_cast<float>(i) * (f.barWidth + f.barGap);
        const float cx = x + 0.5f * f.barWidth;
        const float fx = BarFraction(i, n);
        const int m = LedStackCount(h, Level01(f, i), pitch);
        for (int j = 0; j < m; ++j) {
            // The gap lies below each block: with h 400 and pitch 11 the tops are 389, 378 and so
            // on.
            const float y = h - static_cast<float>(j + 1) * pitch;
            // From 0 at the bottom block to 1 at the top one; a single block takes 0, which avoids
            // dividing by zero.
            const float fy = m < 2 ? 0.0f : static_cast<float>(j) / static_cast<float>(m - 1);
            const ColorF c = radial ? ColorAtPoint(f, cx, y + 0.5f * b.height, 1.0f) : ColorByMode(fx, fy, 1.0f);
            AddBlock(out, x, y, f.barWidth, b.height, c);
        }
        if (m > 0) {
            const float yc = h - static_cast<float>(m) * pitch;
            const ColorF c = radial ? DiagonalColor(f, cx, yc, span, 0.9f) : ColorByMode(fx, 1.0f, 0.9f);
            AddLine(out, x, yc, x + f.barWidth, yc, 1.8f, c);
        }
    }
    for (unsigned i = 0; i < n; ++i) {
        const float x = static_cast<float>(i) * (f.barWidth + f.barGap);
        const float cx = x + 0.5f * f.barWidth;
        const FloatingBlock fb = FloatingBlockFor(f, b, Level01(f, i), i);
        if (!fb.shown) continue;
        const ColorF c =
            radial ? DiagonalColor(f, cx, h, span, fb.alpha) : ColorByMode(BarFraction(i, n), 0.0f, fb.alpha);
        AddBlock(out, x, fb.top, f.barWidth, b.height, c);
    }
}

void LayoutMirroredStacks(const SpectrumFrameData& f, const LedBlocks& b, std::vector<LedShape>& out) {
    const unsigned n = f.barCount;
    const float w = static_cast<float>(f.width);
    const float h = static_cast<float>(f.height);
    const float pitch = b.height + b.verticalGap;
    // Width of one half, with 96 px left free in the middle. At w = 800 it is 352, and 352 / 41
    // gives 8 slots if there are that many bars; at least one slot remains in a narrow window.
    const float half = (w - 96.0f) * 0.5f;
    const unsigned slots = static_cast<unsigned>(
        std::max(1.0f, std::min(static_cast<float>(n), std::floor(std::max(1.0f, half / 41.0f)))));
    const float bw = std::max(12.0f, (half - f.barGap * static_cast<float>(slots - 1)) / static_cast<float>(slots));

    // Slot k of 2 slots, left half first: its left edge and the bar it shows
    // (the left half mirrored, the lowest bars in the middle).
    struct Slot {
        float x;
        unsigned bar;
    };
    // With 32 bars and 8 slots, index 0 at the far left shows bar 28, and index 7 and index 8,
    // either side of the middle, both show bar 0. Both passes below use this, so a floating block
    // lines up with its stack.
    auto slotAt = [&](unsigned index) {
        const bool left = index < slots;
        const unsigned k = left ? index : index - slots;
        const unsigned j = left ? slots - 1 - k : k;
        const float x0 = left ? 0.0f : half + 96.0f;
        return Slot{x0 + static_cast<float>(k) * (bw + f.barGap), std::min(n - 1, j * n / slots)};
    };
    for (unsigned index = 0; index < 2 * slots; ++index) {
        const Slot s = slotAt(index);
        const float fx = BarFraction(s.bar, n);
        const int m = LedStackCount(h, Level01(f, s.bar), pitch);
        for (int q = 0; q < m; ++q) {
            const float fy = m < 2 ? 0.0f : static_cast<float>(q) / static_cast<float>(m - 1);
            AddBlock(out, s.x, h - static_cast<float>(q + 1) * pitch, bw, b.height, ColorByMode(fx, fy, 1.0f));
        }
    }
    for (unsigned index = 0; index < 2 * slots; ++index) {
        const Slot s = slotAt(index);
        const FloatingBlock fb = FloatingBlockFor(f, b, Level01(f, s.bar), s.bar);
        if (!fb.shown) continue;
        AddBlock(out, s.x, fb.top, bw, b.height, ColorByMode(BarFraction(s.bar, n), 0.0f, fb.alpha));
    }
}

void LayoutReflectedStacks(const SpectrumFrameData& f, const LedBlocks& b, std::vector<LedShape>& out) {
    const unsigned n = f.barCount;
    const float base = 0.72f * static_cast<float>(f.height);
    const float pitch = b.height + b.verticalGap;
    for (unsigned i = 0; i < n; ++i) {
        // Raises higher bars by up to 45 percent; the product is then capped at 1.
        const float boost = 1.0f + 0.45f * static_cast<float>(i) / static_cast<float>(std::max(1u, n - 1));
        const float v = std::min(1.0f, Level01(f, i) * boost);
        const int m = TruncatedCount((base - 12.0f) * v / pitch, 24);
        // The reflection is shorter than the stack: 24 blocks give 10 below the base.
        const int r = static_cast<int>(0.42f * static_cast<float>(m));
        const float x = static_cast<float>(i) * (f.barWidth + f.barGap);
        const float cx = x + 0.5f * f.barWidth;
        for (int j = 0; j < m; ++j) {
            const float d = static_cast<float>(j + 1) * pitch;
            AddBlock(out, x, base - d, f.barWidth, b.height, ColorAtPoint(f, cx, base - d + 0.5f * b.height, 1.0f));
            if (j < r) {
                // Fades downwards: with r = 10 the alpha is 0.40 for the nearest block and about
                // 0.065 for the last.
                const float depth = 1.0f - static_cast<float>(j) / static_cast<float>(std::max(1, r));
                const float a = 0.06f + 0.34f * std::pow(depth, 1.8f);
                AddBlock(out, x, base + d - b.height, f.barWidth, b.height,
                         ColorAtPoint(f, cx, base + d - 0.5f * b.height, a));
            }
        }
    }
}

void LayoutHorizontalRows(const SpectrumFrameData& f, const LedBlocks& b, std::vector<LedShape>& out) {
    const float w = static_cast<float>(f.width);
    const float h = static_cast<float>(f.height);
    const float rowGap = std::max(4.0f, 2.0f * b.verticalGap);
    // The pitch is held at 4 px or more, so zero block settings cannot divide by zero.
    const int count = std::max(1, TruncatedCount(0.78f * w / std::max(4.0f, b.width + b.horizontalGap), 1 << 20));
    const float e1 = std::clamp(2.5f * std::sqrt(f.rms), 0.0f, 1.0f);
    const float e2 = std::sqrt(std::max(Level01(f, 0), Level01(f, f.barCount / 2)));
    const float lit = std::clamp(0.76f * e1 + 0.24f * e2, 0.0f, 1.0f);
    const float litBlocks = lit * static_cast<float>(count);
    const float tops[2] = {0.5f * h - 0.5f * rowGap - b.height, 0.5f * h + 0.5f * rowGap};
    for (float top : tops) {
        for (int k = 0; k < count; ++k) {
            // A partly lit block is drawn whole: 5.3 lit blocks light k = 0 to 5.
            if (std::clamp(litBlocks - static_cast<float>(k), 0.0f, 1.0f) <= 0.01f) continue;
            const float x = static_cast<float>(k) * (b.width + b.horizontalGap);
            AddBlock(out, x, top, b.width, b.height, ColorAtPoint(f, x + 0.5f * b.width, top + 0.5f * b.height, 1.0f));
        }
    }
}

}  // namespace

// At h 400, level 0.5 and pitch 11 the height is about 227 px, which gives 20 blocks. The minimum
// of 1 px yields a block at silence just when the pitch is 1 px or less.
int LedStackCount(float height, float level, float pitch) {
    if (!(pitch > 0.0f)) return 0;
    return TruncatedCount(std::max(1.0f, height * std::pow(level, 0.82f)) / pitch, 32);
}

void LayoutLedStyle(int style, const SpectrumFrameData& frame, const LedBlocks& blocks, std::vector<LedShape>& out) {
    switch (style) {
        case 0:
            LayoutBlockStacks(frame, blocks, out);
            break;
        case 1:
            LayoutMirroredStacks(frame, blocks, out);
            break;
        case 2:
            LayoutReflectedStacks(frame, blocks, out);
            break;
        case 3:
            LayoutHorizontalRows(frame, blocks, out);
            break;
        default:
            break;
    }
}
