#include "audio/spectrum_analyser.h"

std::atomic<int> AnalyserSensitivity{70};
std::atomic<int> AnalyserSmoothing{55};
