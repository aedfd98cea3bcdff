// Jagged style: 21, a jagged filled outline with a tooth on every sample.
#pragma once

#include "render/styles/style_table.h"

// Puts this family's routines into the table.
void RegisterJaggedStyles(StyleTable& table);
