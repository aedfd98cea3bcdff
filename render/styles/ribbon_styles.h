// Jagged and ribbon styles: 21, a jagged filled outline with a tooth on every
// sample, and 22, three translucent ribbons with waving, knotted edges.
#pragma once

#include "render/styles/style_table.h"

// Puts this family's routines into the table.
void RegisterRibbonStyles(StyleTable& table);
