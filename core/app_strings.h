// Loading the identity strings and theme colours from the string table.
#pragma once

#include <windows.h>

#include <string>

// LoadStringW into 256 characters (so at most 255 are kept); an empty or
// missing string gives the fallback.
std::wstring LoadResourceString(HINSTANCE instance, UINT id, const std::wstring& fallback);

// Fills the globals of core/app_identity.h.
void LoadAppStrings(HINSTANCE instance);
