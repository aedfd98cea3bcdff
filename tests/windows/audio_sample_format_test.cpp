// The mix format as Windows describes it, read into SampleFormat.
#include <gtest/gtest.h>

#include <windows.h>
#include <ks.h>
#include <ksmedia.h>
#include <mmreg.h>

#include <cstring>

#include "audio/capture.h"

namespace {

// Builds a 48 kHz extensible format whose derived fields agree with each other, so a test varies
// just the subtype, sample width and channel count.
WAVEFORMATEXTENSIBLE Extensible(const GUID& subFormat, WORD bits, WORD channels) {
    WAVEFORMATEXTENSIBLE f{};
    f.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    f.Format.nChannels = channels;
    f.Format.nSamplesPerSec = 48000;
    f.Format.wBitsPerSample = bits;
    // Bytes per frame: 6 channels of 32 bits give 6 * 32 / 8 = 24, the value expected below.
    f.Format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.Format.nAvgBytesPerSec = f.Format.nSamplesPerSec * f.Format.nBlockAlign;
    // cbSize counts only the bytes that follow the WAVEFORMATEX part, not the whole structure.
    f.Format.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
    f.Samples.wValidBitsPerSample = bits;
    f.SubFormat = subFormat;
    return f;
}

TEST(SampleFormatFromWave, ReadsPlainAndExtensibleFormats) {
    // The float subtype constant matches the system's GUID byte for byte.
    ASSERT_EQ(0, std::memcmp(&KSDATAFORMAT_SUBTYPE_IEEE_FLOAT, kSubtypeIeeeFloat.data(), 16));

    const WAVEFORMATEXTENSIBLE floatExt = Extensible(KSDATAFORMAT_SUBTYPE_IEEE_FLOAT, 32, 6);
    const SampleFormat f = SampleFormatFromWave(&floatExt.Format);
    EXPECT_EQ(WAVE_FORMAT_EXTENSIBLE, f.formatTag);
    EXPECT_EQ(6, f.channels);
    EXPECT_EQ(48000u, f.samplesPerSec);
    EXPECT_EQ(24, f.blockAlign);
    EXPECT_EQ(32, f.bitsPerSample);
    EXPECT_TRUE(IsFloatFormat(f));

    // Same width as the float format, so only the subtype can tell the two apart.
    const WAVEFORMATEXTENSIBLE pcmExt = Extensible(KSDATAFORMAT_SUBTYPE_PCM, 32, 2);
    EXPECT_FALSE(IsFloatFormat(SampleFormatFromWave(&pcmExt.Format)));

    // An extensible tag whose cbSize does not cover the extension: the bytes
    // after it are not read as a subformat.
    WAVEFORMATEXTENSIBLE shortExt = floatExt;
    // The float GUID is still in memory behind the header, so a reader that ignored cbSize would
    // report float here.
    shortExt.Format.cbSize = 0;
    EXPECT_FALSE(IsFloatFormat(SampleFormatFromWave(&shortExt.Format)));

    // Without an extension there is no subtype, and the tag alone decides.
    WAVEFORMATEX plain{};
    plain.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    plain.nChannels = 2;
    plain.nSamplesPerSec = 44100;
    plain.wBitsPerSample = 32;
    plain.nBlockAlign = 8;
    EXPECT_TRUE(IsFloatFormat(SampleFormatFromWave(&plain)));

    // A null format is accepted and gives a format with zero channels.
    EXPECT_EQ(0, SampleFormatFromWave(nullptr).channels);
}

TEST(SampleFormatFromWave, ReadSampleThroughTheWaveFormat) {
    const WAVEFORMATEXTENSIBLE floatExt = Extensible(KSDATAFORMAT_SUBTYPE_IEEE_FLOAT, 32, 2);
    const float samples[] = {0.25f, -0.5f, 1.0f, 0.0f};
    BYTE bytes[sizeof samples];
    std::memcpy(bytes, samples, sizeof samples);
    // Arguments are frame, then channel: frame 0, channel 1 is the second float, and frame 1,
    // channel 0 starts at byte 8, the third.
    EXPECT_EQ(-0.5f, ReadSample(bytes, 0, 1, &floatExt.Format));
    EXPECT_EQ(1.0f, ReadSample(bytes, 1, 0, &floatExt.Format));

    const WAVEFORMATEXTENSIBLE pcm16 = Extensible(KSDATAFORMAT_SUBTYPE_PCM, 16, 2);
    const std::int16_t ints[] = {16384, -32768};
    // Only the first 4 bytes are replaced, which is exactly one stereo frame of 16-bit samples.
    std::memcpy(bytes, ints, sizeof ints);
    // 16-bit samples are scaled by 32768: 16384 becomes 0.5 and -32768 becomes exactly -1.
    EXPECT_EQ(0.5f, ReadSample(bytes, 0, 0, &pcm16.Format));
    EXPECT_EQ(-1.0f, ReadSample(bytes, 0, 1, &pcm16.Format));
    EXPECT_EQ(0.0f, ReadSample(bytes, 0, 0, nullptr));
}

}  // namespace
