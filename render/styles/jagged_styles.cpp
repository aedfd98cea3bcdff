/*
 * Puts the routine for style 21 in the table; it draws the frame's area scene.
 */
#include "render/styles/jagged_styles.h"

#include "render/styles/area_shape_drawing.h"

namespace {

void DrawJaggedStyle(SpectrumFrame& frame) { DrawAreaScene(frame, LayoutFrameShapes(frame, 21).area); }

}  // namespace

void RegisterJaggedStyles(StyleTable& table) { table[21] = DrawJaggedStyle; }
