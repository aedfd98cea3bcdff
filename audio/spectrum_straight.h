// A plain, step-by-step form of the band analysis: std::complex arithmetic,
// the window weight computed per sample, the twiddle advanced per butterfly,
// |X| as sqrt(norm(X)).
// Kept to check ComputeRawBands against (tests) and to measure it by (bench),
// and built only into those (tonfel_straight), never into the program. Pure:
// no Windows header.
#pragma once

#include <cstddef>

#include "audio/spectrum_analyser.h"

// Same contract and the same bytes as ComputeRawBands.
bool ComputeRawBandsStraight(const float* samples, std::size_t count, double sampleRate, int sensitivity,
                             BandBytes& raw);
