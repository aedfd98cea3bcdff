// One routine per style id 0..31 and one per family for 32-36, 37-42 and
// 43-49 (those read frame.styleIndex). A style family adds its header below
// and its routines to BuildStyleTable.
#include "render/styles/style_table.h"

#include <array>

#include "core/catalogue.h"
#include "render/styles/led_styles.h"

namespace {

using StyleTable = std::array<StyleRoutine, kStyleCount>;

StyleTable BuildStyleTable() {
    StyleTable t{};
    t[0] = DrawBlockLedStyle;
    t[1] = DrawMirroredLedStyle;
    t[2] = DrawReflectedLedStyle;
    t[3] = DrawHorizontalLedStyle;
    return t;
}

const StyleTable kStyleTable = BuildStyleTable();

}  // namespace

StyleRoutine StyleRoutineFor(int styleIndex) {
    if (styleIndex < 0 || styleIndex >= kStyleCount) return nullptr;
    return kStyleTable[static_cast<std::size_t>(styleIndex)];
}
