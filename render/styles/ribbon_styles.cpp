/*
 * Puts the ribbon routine at index 22, which draws the area scene laid out for the frame.
 */
#include "render/styles/ribbon_styles.h"

#include "render/styles/area_shape_drawing.h"

namespace {

void DrawRibbonStyle(SpectrumFrame& frame) { DrawAreaScene(frame, LayoutFrameShapes(frame, 22).area); }

}  // namespace

void RegisterRibbonStyles(StyleTable& table) { table[22] = DrawRibbonStyle; }
