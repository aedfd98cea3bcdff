// Band analysis of the captured sound. Pure: no Windows header.
//
// The capture thread hands over its mono sample buffer after every packet once
// more than 4096 samples are held; the last 4096 go through a Hann window and a
// 4096-point radix-2 FFT and become 96 band bytes from 25 Hz to 20 kHz, which
// are smoothed into BandLevels.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

constexpr int kBandCount = 96;
constexpr std::size_t kAnalysisSize = 4096;        // FFT length; also what the capture buffer keeps
constexpr std::size_t kMinAnalysisSamples = 1024;  // shorter blocks are ignored

using BandBytes = std::array<std::uint8_t, kBandCount>;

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

// Unsmoothed levels of the last min(count, 4096) samples (zero-padded at the
// end), sampleRate in Hz, sensitivity in percent (3..200 in practice). NaN and
// infinite samples count as 0. Returns false and leaves raw alone when count
// is below 1024 or sampleRate is not above 0. Keeps per-thread tables for the
// last sample rate; otherwise no state.
bool ComputeRawBands(const float* samples, std::size_t count, double sampleRate, int sensitivity, BandBytes& raw);

// One step of the levels toward raw: level += (raw - level) * (0.08 + smoothing * 0.009)
// in single precision, truncated toward zero (smoothing 0..100 in practice).
void SmoothBands(BandBytes& levels, const BandBytes& raw, int smoothing);

// Analyses samples and publishes the smoothed levels and a copy of all samples
// (non-finite ones as 0). Does nothing for fewer than 1024 samples or a rate
// not above 0. Takes no lock during the transform.
void AnalyseSpectrum(const std::vector<float>& samples, double sampleRate);

// Sets every level to 0 and empties the waveform, as silence would: for the
// end of a capture, so that no picture stays frozen. Takes the locks in order.
void ClearPublishedBands();
