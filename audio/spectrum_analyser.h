// Band analysis of the captured sound. Pure: no Windows header.
#pragma once

#include <atomic>

// Copies of AppSettings::sensitivity and ::smoothing, written by the UI thread
// and read by the capture thread (relaxed: a change applies at the next block).
extern std::atomic<int> AnalyserSensitivity;
extern std::atomic<int> AnalyserSmoothing;
