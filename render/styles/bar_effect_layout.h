// Where the gradient and effect bar styles (ids 9, 15, 16, 18, 20) put their
// shapes and in which colours, as a list in drawing order. Pure: the Direct2D
// routines in bar_effect_styles.cpp only draw the list (bar_shapes.h).
#pragma once

#include <vector>

#include "render/spectrum_levels.h"
#include "render/styles/bar_shapes.h"

// Appends the shapes of style 9, 15, 16, 18 or 20 (other ids append nothing).
// Only style 20 reads the blocks (height and vertical gap).
void LayoutBarEffectStyle(int style, const SpectrumFrameData& frame, const LedBlocks& blocks,
                          std::vector<BarShape>& out);

// Style 20: slots per column, clamp(trunc(0.78 h / pitch), 3, 32), with the
// pitch max(2, blockHeight + verticalGap).
int ParticleSlotCount(float height, float blockHeight, float verticalGap);
// Style 20: particles of a column, lv S rounded to the nearest, 0..S.
int ParticleCount(float level, int slots);
