// Reading captured sample frames and mixing them to mono. Pure: no Windows
// header; the capture side fills SampleFormat from the endpoint's mix format.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr std::uint16_t kWaveFormatPcm = 0x0001;         // WAVE_FORMAT_PCM
constexpr std::uint16_t kWaveFormatIeeeFloat = 0x0003;   // WAVE_FORMAT_IEEE_FLOAT
constexpr std::uint16_t kWaveFormatExtensible = 0xFFFE;  // WAVE_FORMAT_EXTENSIBLE

// KSDATAFORMAT_SUBTYPE_IEEE_FLOAT, {00000003-0000-0010-8000-00aa00389b71},
// as its bytes lie in memory.
constexpr std::array<std::uint8_t, 16> kSubtypeIeeeFloat = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                                            0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};

// The fields of WAVEFORMATEX / WAVEFORMATEXTENSIBLE that reading needs.
struct SampleFormat {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint16_t blockAlign = 0;  // bytes per frame
    std::uint16_t bitsPerSample = 0;
    std::array<std::uint8_t, 16> subFormat{};  // zero unless extensible
};

// 32-bit float, plain or extensible.
bool IsFloatFormat(const SampleFormat& format);

// Bytes one sample occupies as ReadSample reads it; 0 for widths it does not
// read (8, 64 and any other), which give silence.
unsigned SampleBytes(const SampleFormat& format);

// Sample (frame, channel) of an interleaved buffer: float passed through (NaN
// and infinities as 0), 16/24/32-bit signed integers scaled to -1..1, other
// widths 0. The caller keeps frame and channel inside the buffer.
float ReadSample(const std::uint8_t* data, std::size_t frame, unsigned channel, const SampleFormat& format);

// Appends one sample per frame, the mean of its channels in single
// precision. A packet flagged silent, a missing buffer, a format that reads
// no samples, or one whose samples would not fit in blockAlign bytes per frame
// appends zeros.
void AppendMonoFrames(std::vector<float>& out, const std::uint8_t* data, std::uint32_t frames,
                      const SampleFormat& format, bool silent);
