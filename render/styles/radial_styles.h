// Radial styles (styles 6, 7, 17).
#pragma once

#include "render/styles/style_table.h"

// Puts this family's routines into the table.
void RegisterRadialStyles(StyleTable& table);
