#include "render/styles/ribbon_styles.h"

#include "render/styles/area_fill_styles.h"
#include "render/styles/ribbon_layout.h"

namespace {

void DrawJaggedStyle(SpectrumFrame& frame) { DrawAreaScene(frame, LayoutJaggedStyle(frame)); }
void DrawRibbonStyle(SpectrumFrame& frame) { DrawAreaScene(frame, LayoutRibbonStyle(frame)); }

}  // namespace

void RegisterRibbonStyles(StyleTable& table) {
    table[21] = DrawJaggedStyle;
    table[22] = DrawRibbonStyle;
}
