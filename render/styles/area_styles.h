// Area and curve styles: 4, one smooth hill over the whole width, and 5, a
// smooth curve above a baseline with its faint reflection below.
#pragma once

#include "render/styles/style_table.h"

// Puts this family's routines into the table.
void RegisterAreaStyles(StyleTable& table);
