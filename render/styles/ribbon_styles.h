// Jagged and ribbon styles (styles 21, 22).
#pragma once

#include "render/styles/style_table.h"

// Puts this family's routines into the table.
void RegisterRibbonStyles(StyleTable& table);
