// Particle and field styles (styles 8, 11, 12).
#pragma once

#include "render/styles/style_table.h"

// Puts this family's routines into the table.
void RegisterParticleStyles(StyleTable& table);
