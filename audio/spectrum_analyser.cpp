#include "audio/spectrum_analyser.h"

std::array<std::uint8_t, kBandCount> BandLevels{};
std::mutex BandMutex;
std::vector<float> WaveformSamples;
std::mutex WaveformMutex;

std::atomic<int> AnalyserSensitivity{70};
std::atomic<int> AnalyserSmoothing{55};
