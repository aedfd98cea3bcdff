// Ribbon style: 22, three translucent ribbons with waving, knotted edges.
#pragma once

#include "render/styles/style_table.h"

// Puts this family's routines into the table.
void RegisterRibbonStyles(StyleTable& table);
