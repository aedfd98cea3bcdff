// Ripple style 13: ripple rings running out from the centre, a glowing core
// and a spray of particles.
#pragma once

#include "render/styles/style_table.h"

// Puts this family's routines into the table.
void RegisterRippleStyles(StyleTable& table);
