// Theme colours of the string table: "#RRGGBB" to a COLORREF. Pure.
#pragma once

#include <string>

#include "core/app_settings.h"

// Exactly 7 characters starting with '#', else the fallback. Each pair is read
// with wcstol in base 16, which stops at the first non-hex digit.
ColorRef ParseHexColor(const std::wstring& text, ColorRef fallback);
