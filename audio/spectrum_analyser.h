// Band analysis of the captured sound. Pure: no Windows header.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

constexpr int kBandCount = 96;

// Published by the capture thread, read by the renderer. Lock order when both
// are held: BandMutex, then WaveformMutex.
extern std::array<std::uint8_t, kBandCount> BandLevels;  // guarded by BandMutex; 0..255, band 0 lowest
extern std::mutex BandMutex;
extern std::vector<float> WaveformSamples;  // guarded by WaveformMutex: the latest analysed block
extern std::mutex WaveformMutex;

// Copies of AppSettings::sensitivity and ::smoothing, written by the UI thread
// and read by the capture thread (relaxed: a change applies at the next block).
extern std::atomic<int> AnalyserSensitivity;
extern std::atomic<int> AnalyserSmoothing;
