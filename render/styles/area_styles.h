// Area and curve styles (styles 4, 5).
#pragma once

#include "render/styles/style_table.h"

// Puts this family's routines into the table.
void RegisterAreaStyles(StyleTable& table);
