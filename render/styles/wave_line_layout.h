// Geometry and colours of the two wave-line families: the plain wave (ids
// 37-42) and the glowing wave (ids 43-49), one polyline point per bar, as
// lists of shapes in drawing order. Pure: wave_line_styles.cpp draws them.
#pragma once

#include <vector>

#include "render/spectrum_levels.h"
#include "render/styles/line_shapes.h"

// Point i of the plain wave: x across the whole width, a silent bar 0.39 h
// below the centre line, a full one 0.39 h above it.
std::vector<PointF> PlainWavePoints(const SpectrumFrameData& frame);
// Point i of the glowing wave: the level curve ^0.72 over 0.76 h plus a
// travelling ripple of 0.035 h.
std::vector<PointF> GlowingWavePoints(const SpectrumFrameData& frame);

// clamp(4 rms, 0, 1); 0 for a NaN rms.
float WaveBass(float rms);

// Appends the shapes of style 37 to 49 (other ids append nothing).
void LayoutWaveLineStyle(int style, const SpectrumFrameData& frame, std::vector<LineStyleShape>& out);
