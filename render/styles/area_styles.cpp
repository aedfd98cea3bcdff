#include "render/styles/area_styles.h"

#include "render/styles/area_fill_styles.h"
#include "render/styles/area_layout.h"

namespace {

void DrawHillStyle(SpectrumFrame& frame) { DrawAreaScene(frame, LayoutHillStyle(frame)); }
void DrawCurveStyle(SpectrumFrame& frame) { DrawAreaScene(frame, LayoutCurveStyle(frame)); }

}  // namespace

void RegisterAreaStyles(StyleTable& table) {
    table[4] = DrawHillStyle;
    table[5] = DrawCurveStyle;
}
