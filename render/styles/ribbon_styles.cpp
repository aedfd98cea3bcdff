#include "render/styles/ribbon_styles.h"

#include "render/styles/area_scene_drawing.h"

namespace {

void DrawJaggedStyle(SpectrumFrame& frame) { DrawAreaScene(frame, LayoutFrameShapes(frame, 21).area); }
void DrawRibbonStyle(SpectrumFrame& frame) { DrawAreaScene(frame, LayoutFrameShapes(frame, 22).area); }

}  // namespace

void RegisterRibbonStyles(StyleTable& table) {
    table[21] = DrawJaggedStyle;
    table[22] = DrawRibbonStyle;
}
