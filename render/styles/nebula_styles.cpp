/*
 * Puts the routine for style 19 in the table; it draws the frame's ring shapes.
 */
#include "render/styles/nebula_styles.h"

#include "render/styles/ring_shape_drawing.h"

namespace {

void DrawNebulaStyle(SpectrumFrame& frame) { DrawRingShapes(frame, LayoutFrameShapes(frame, 19).rings); }

}  // namespace

void RegisterNebulaStyles(StyleTable& table) { table[19] = DrawNebulaStyle; }
