// Geometry and colours of the neon waveform and layered line styles (ids 10
// and 23-26) as lists of shapes in drawing order. Pure: neon_line_styles.cpp
// only draws the list.
#pragma once

#include <array>
#include <vector>

#include "render/spectrum_levels.h"
#include "render/styles/line_shapes.h"

constexpr int kNeonWaveformPoints = 200;

// Style 10's palette halves: the first channel reads 0..0.5 of the palette,
// the second 0.5..1, whatever the colour mode.
ColorF ChannelColor(float x, bool first, float alpha);

// The two channels of style 10: the left one spans x 0..0.46 w, the right one
// 0.54 w..w, each point at most max(20, 0.4 h) from its wavy base line.
struct NeonChannels {
    std::array<PointF, kNeonWaveformPoints> left;
    std::array<PointF, kNeonWaveformPoints> right;
};
NeonChannels NeonChannelPoints(const SpectrumFrameData& frame);

// Point counts of styles 23, 24 and 25: twice the width within their bounds.
int PulseStepPointCount(int width);
int WaterfallPointCount(int width);
int LaserGridPointCount(int width);
// Positions of style 26: max(96, 2 n).
int MeteorPositionCount(unsigned barCount);

// The bar level at a position fraction u of the whole width: bar trunc(u (n - 1)).
float SpreadLevel(const SpectrumFrameData& frame, float u);

// Appends the shapes of style 10, 23, 24, 25 or 26 (other ids append nothing).
void LayoutNeonLineStyle(int style, const SpectrumFrameData& frame, std::vector<LineStyleShape>& out);
