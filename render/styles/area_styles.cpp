/*
 * Registers styles 4 and 5, whose routines take the area scene from LayoutFrameShapes and pass it
 * to DrawAreaScene.
 */
#include "render/styles/area_styles.h"

#include "render/styles/area_shape_drawing.h"

namespace {

void DrawHillStyle(SpectrumFrame& frame) { DrawAreaScene(frame, LayoutFrameShapes(frame, 4).area); }
void DrawCurveStyle(SpectrumFrame& frame) { DrawAreaScene(frame, LayoutFrameShapes(frame, 5).area); }

}  // namespace

void RegisterAreaStyles(StyleTable& table) {
    table[4] = DrawHillStyle;
    table[5] = DrawCurveStyle;
}
