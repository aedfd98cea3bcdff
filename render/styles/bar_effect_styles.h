// Gradient and effect bars (styles 9, 15, 16, 18, 20).
#pragma once

#include "render/styles/style_table.h"

// Puts this family's routines into the table.
void RegisterBarEffectStyles(StyleTable& table);
