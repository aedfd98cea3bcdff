// Ripple, network and nebula styles (styles 13, 14, 19).
#pragma once

#include "render/styles/style_table.h"

// Puts this family's routines into the table.
void RegisterRippleStyles(StyleTable& table);
