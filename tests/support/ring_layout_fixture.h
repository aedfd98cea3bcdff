// For tests of the pure layouts of the ring-centred styles: the grey palette,
// flat band levels and a count of shapes by kind. No Windows header: built
// natively.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "render/spectrum_levels.h"
#include "render/styles/ring_shapes.h"
#include "support/palette_layout_fixture.h"

namespace layout_test {

// Palette black (0) to white (1) in the horizontal mode: a shape's red channel
// is its palette position. Style is the style under test, LayoutStyle the
// layout that appends its shapes.
template <int Style, void (*LayoutStyle)(int, const SpectrumFrameData&, RingShapes&)>
class RingLayoutTest : public GreyPaletteTest<0> {
protected:
    static RingShapes Layout(int style, const SpectrumFrameData& f) {
        RingShapes out;
        LayoutStyle(style, f, out);
        return out;
    }
    static SpectrumFrameData Frame(std::uint8_t level, float t = 0.0f, int w = 760, int h = 360) {
        std::array<std::uint8_t, kBandCount> bands;
        bands.fill(level);
        return MakeFrameData(w, h, t, bands, 0.0f, Style, 34, 7);
    }
    // Silence but for the bands of one bar of the 760-pixel row (18 bars).
    static SpectrumFrameData LoudBarFrame(unsigned bar, std::uint8_t level, float t = 0.0f) {
        std::array<std::uint8_t, kBandCount> bands{};
        const SpectrumFrameData row = Frame(0, t);
        for (unsigned k = kBandCount * bar / row.barCount; k < kBandCount * (bar + 1) / row.barCount; ++k)
            bands[k] = level;
        return MakeFrameData(760, 360, t, bands, 0.0f, Style, 34, 7);
    }
    static std::size_t Count(const RingShapes& s, RingShapeKind kind) {
        return static_cast<std::size_t>(
            std::count_if(s.begin(), s.end(), [&](const RingShape& x) { return x.kind == kind; }));
    }
};

}  // namespace layout_test
