// A float clamped to 0..1, for the fractions of the renderer and the settings
// window. NaN comes back as NaN, -0 as -0: a caller that must not pass NaN on
// checks for it itself. Pure.
#pragma once

#include <algorithm>

inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
