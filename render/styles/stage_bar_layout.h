// Where the simple bar styles (ids 27-31) and the stage bar family (ids
// 32-36) put their shapes and in which colours, as a list in drawing order
// (the shape records of bar_shapes.h). Pure: stage_bar_styles.cpp only
// draws the list.
#pragma once

#include <vector>

#include "render/spectrum_levels.h"
#include "render/styles/bar_shapes.h"

// Appends the shapes of style 27..36 (other ids append nothing). Reads the
// block settings as floats (width, gap, height, vertical gap).
void LayoutStageBarStyle(int style, const SpectrumFrameData& frame, const LedBlocks& blocks,
                         std::vector<BarShape>& out);

// Bar width of these styles: max(minWidth, min(blockWidth, (w - gap (n - 1)) / max(1, n))).
float StageBarWidth(float width, unsigned count, float blockWidth, float gap, float minWidth);

// Block rows of a column: clamp(trunc(share h / max(3, pitch)), 4, maxCount);
// style 29 uses share 0.78 and at most 28, style 31 share 0.72 and at most 24.
int StageBlockCount(float height, float share, float pitch, int maxCount);

// Lit blocks: style 29 rounds lv c up, style 31 to the nearest (0..c);
// styles 35 and 36 light 12 lv rounded to the nearest, 1..12.
int CeilLitCount(float level, int count);
int NearestLitCount(float level, int count);
int StageSegmentCount(float level);

// Centre of mote b (0..17) of styles 32 and 36 at time t, its x wrapped into
// 0..w even where the drift reaches left of 0.
PointF StageMotePosition(int b, float t, float width, float height);
