/*
 * Maps positions and levels to colours of the current gradient. The public helpers first reduce
 * their inputs to a fraction from 0 to 1, mostly chosen by the colour mode, and GradientColorAt
 * then looks that fraction up in the settings' stops. Settings are read anew on each call, so a
 * change shows at the next colour asked for.
 */
#include "render/spectrum_colors.h"

#include <algorithm>
#include <cmath>

#include "core/app_identity.h"
#include "core/clamp01.h"

namespace {

// NaN would slip through Clamp01; treat it as 0.
float Fraction(float v) { return std::isnan(v) ? 0.0f : Clamp01(v); }

// A ColorRef keeps red in the lowest byte, so shifts of 0, 8 and 16 give red, green and blue.
int Channel(ColorRef c, int shift) { return static_cast<int>((c >> shift) & 0xFFu); }

}  // namespace

ColorF ColorFromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return ColorF{static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
                  static_cast<float>(a) / 255.0f};
}

ColorF GradientColorOf(const GradientStops& stops, ColorRef accentA, ColorRef accentB, float t, float alpha) {
    t = Fraction(t);
    alpha = Fraction(alpha);
    // Cuts off the fraction: an alpha of 0.5 becomes 127.
    const auto alphaByte = static_cast<std::uint8_t>(alpha * 255.0f);
    // Without stops the two accent colours form the gradient, blended evenly by t.
    if (stops.empty()) {
        const ColorF a = RefToColor(accentA, alphaByte);
        const ColorF b = RefToColor(accentB, alphaByte);
        return ColorF{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
    // Stops must be in ascending order. With stops at 0, 0.5 and 1, t = 0.75 picks the last two
    // and f = 0.25 / 0.5 = 0.5, midway between them. Past the last stop the loop finds nothing,
    // and front and back give f = 1, the last colour; before the first stop f is clamped to 0.
    const GradientStop* lo = &stops.front();
    const GradientStop* hi = &stops.back();
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (stops[i].position >= t) {
            lo = &stops[i - 1];
            hi = &stops[i];
            break;
        }
    }
    // The small minimum avoids a division by zero when two stops share a position or there is only
    // one.
    const float f = Clamp01((t - lo->position) / std::max(0.0001f, hi->position - lo->position));
    auto mix = [&](int shift) {
        const float a = static_cast<float>(Channel(lo->color, shift));
        const float b = static_cast<float>(Channel(hi->color, shift));
        return static_cast<std::uint8_t>(std::clamp(a + (b - a) * f, 0.0f, 255.0f));
    };
    return ColorFromBytes(mix(0), mix(8), mix(16), alphaByte);
}

ColorF GradientColorAt(float t, float alpha) {
    return GradientColorOf(GetSettings().spectrumGradient, AccentColor, SecondAccentColor, t, alpha);
}

// Mode 0 takes the first value and mode 2 the third; every other mode takes the second.
float SelectByColorMode(float x, float y, float r) {
    switch (GetSettings().spectrumColorMode) {
        case 0:
            return Fraction(x);
        case 2:
            return Fraction(r);
        default:
            return Fraction(y);
    }
}

float ModeFraction(float x, float y, float r) { return SelectByColorMode(Fraction(x), Fraction(y), Fraction(r)); }

ColorF ColorAtPoint(const SpectrumFrameData& frame, float x, float y, float alpha) {
    const float w = static_cast<float>(frame.width);
    const float h = static_cast<float>(frame.height);
    const float fx = frame.width < 2 ? 0.5f : Clamp01(x / std::max(1.0f, w));
    const float fy = frame.height < 2 ? 0.5f : Clamp01(y / std::max(1.0f, h));
    const float dx = x - frame.ringCenter.x;
    const float dy = y - frame.ringCenter.y;
    // The radius is measured against half the shorter side: in an 800 x 400 frame, a point 100
    // pixels from the ring centre gives 0.5.
    const float reach = std::max(1.0f, 0.5f * static_cast<float>(std::min(frame.width, frame.height)));
    const float fr = Clamp01(std::sqrt(dx * dx + dy * dy) / reach);
    return GradientColorAt(ModeFraction(fx, fy, fr), alpha);
}

// Passes b as both height and radius, so only mode 0 looks at a.
ColorF ColorByMode(float a, float b, float alpha) { return GradientColorAt(ModeFraction(a, b, b), alpha); }

ColorF BarColor(float a, float b, float alpha) { return ColorByMode(Fraction(a), Fraction(b), alpha); }

// In mode 0 both ends depend on x alone and come out equal, so the bar has a single colour.
BarGradient BarGradientColors(float x, float level, float alpha) {
    return BarGradient{BarColor(x, level, alpha), BarColor(x, 0.0f, alpha)};
}

// Ignores the colour mode. Height is measured from the bottom, so the gradient runs from the
// bottom left to the top right; dividing by the root of 2 brings the far corner, where both parts
// are 1, to exactly 1.
ColorF DiagonalColor(const SpectrumFrameData& frame, float x, float y, float span, float alpha) {
    const float h = static_cast<float>(frame.height);
    const float fx = span <= 1.0f ? 0.5f : Clamp01(x / span);
    const float fy = h <= 1.0f ? 0.5f : Clamp01((h - y) / h);
    return GradientColorAt(Clamp01(std::sqrt(fx * fx + fy * fy) / std::sqrt(2.0f)), alpha);
}

// Modes 0 and 2 follow b upwards; the others run backwards along a, so a = 0 takes the gradient's
// last colour.
ColorF PortalColor(float a, float b, float alpha) {
    const int mode = GetSettings().spectrumColorMode;
    if (mode == 0 || mode == 2) return GradientColorAt(Fraction(b), alpha);
    return GradientColorAt(1.0f - Fraction(a), alpha);
}

ColorF DotColor(float f, float alpha, float) {
    const int mode = GetSettings().spectrumColorMode;
    if (mode == 0 || mode == 2) return GradientColorAt(Fraction(f), alpha);
    return GradientColorAt(1.0f - Fraction(f), alpha);
}
