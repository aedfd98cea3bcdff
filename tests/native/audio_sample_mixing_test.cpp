/*
 * Checks how raw audio bytes become float samples and how the channels of a frame become one mono
 * value. Small builders make formats and byte buffers in memory, so no audio device is involved.
 * ReadSample is pinned first, with exact values per sample width, and then serves as the reference
 * for AppendMonoFrames in the last test. Formats that cannot be read must give zeros and keep the
 * frame count, so the mono stream does not lose time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "audio/sample_mixing.h"

namespace {

// Builds a tightly packed format: blockAlign is the byte size of one frame, so 2 channels of 24
// bits give 2 * 24 / 8 = 6. The division truncates for odd widths, and tests that need padding or
// a frame that is too small overwrite blockAlign afterwards.
SampleFormat Format(std::uint16_t tag, std::uint16_t channels, std::uint16_t bits) {
    SampleFormat f;
    f.formatTag = tag;
    f.channels = channels;
    f.samplesPerSec = 48000;
    f.bitsPerSample = bits;
    f.blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    return f;
}

// With the extensible tag the sample type is decided by subFormat, not by formatTag. The integer
// variant starts from the float subtype and changes its first byte, since the two identifiers
// differ in that byte alone.
SampleFormat Extensible(std::uint16_t channels, std::uint16_t bits, bool floatSubtype) {
    SampleFormat f = Format(kWaveFormatExtensible, channels, bits);
    if (floatSubtype) {
        f.subFormat = kSubtypeIeeeFloat;
    } else {
        f.subFormat = kSubtypeIeeeFloat;
        f.subFormat[0] = 0x01;  // KSDATAFORMAT_SUBTYPE_PCM
    }
    return f;
}

// Copies the values in the byte order of the host, so the buffer matches Pack24 on a little-endian
// machine. The result is a temporary when used inline: a pointer from data() is valid until the
// end of that full expression, which covers the ReadSample call.
template <typename T>
std::vector<std::uint8_t> Bytes(const std::vector<T>& values) {
    std::vector<std::uint8_t> out(values.size() * sizeof(T));
    std::memcpy(out.data(), values.data(), out.size());
    return out;
}

// Stores the low three bytes of each value, lowest first, because no 24-bit integer type exists
// for Bytes to copy. Masking keeps the two's complement pattern: -1 becomes ff ff ff and -0x800000
// becomes 00 00 80.
std::vector<std::uint8_t> Pack24(const std::vector<std::int32_t>& values) {
    std::vector<std::uint8_t> out;
    for (std::int32_t v : values) {
        out.push_back(static_cast<std::uint8_t>(v & 0xff));
        out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
        out.push_back(static_cast<std::uint8_t>((v >> 16) & 0xff));
    }
    return out;
}

// Integer samples are divided by 2 to the power of (bits - 1), so the most negative value gives
// exactly -1 and the largest positive one stays just below 1. The divisors are powers of two and
// the chosen values fit a float, which is why exact equality is used. Float samples are passed on
// without clamping, as -1.5 and 2.0 show.
TEST(ReadSample, IntegerWidthsScaleToUnitRange) {
    struct Case {
        const char* what;
        SampleFormat format;
        std::vector<std::uint8_t> data;
        std::vector<float> expected;  // frame-major, channel-minor
    };
    const Case cases[] = {
        {"16-bit",
         Format(kWaveFormatPcm, 2, 16),
         Bytes<std::int16_t>({32767, -32768, 16384, 0}),
         {32767.0f / 32768.0f, -1.0f, 0.5f, 0.0f}},
        {"16-bit extensible", Extensible(1, 16, false), Bytes<std::int16_t>({-16384, 1}), {-0.5f, 1.0f / 32768.0f}},
        {"32-bit",
         Format(kWaveFormatPcm, 1, 32),
         Bytes<std::int32_t>({std::numeric_limits<std::int32_t>::min(), 1 << 30, -(1 << 29)}),
         {-1.0f, 0.5f, -0.25f}},
        {"24-bit",
         Format(kWaveFormatPcm, 2, 24),
         Pack24({0x7fffff, -0x800000, 0x400000, -1}),
         {8388607.0f / 8388608.0f, -1.0f, 0.5f, -1.0f / 8388608.0f}},
        {"float",
         Format(kWaveFormatIeeeFloat, 2, 32),
         Bytes<float>({0.25f, -1.5f, 2.0f, -0.0f}),
         {0.25f, -1.5f, 2.0f, 0.0f}},
        {"float extensible", Extensible(1, 32, true), Bytes<float>({-0.75f, 3.0f}), {-0.75f, 3.0f}},
        // Extensible PCM with 32 bits is an integer stream, not float.
        {"extensible pcm 32", Extensible(1, 32, false), Bytes<std::int32_t>({1 << 30}), {0.5f}},
    };
    for (const Case& c : cases) {
        const unsigned channels = c.format.channels;
        // The flat index is split into frame and channel: with 2 channels, index 3 is frame 1,
        // channel 1. This catches a reader that mixes up the two or steps by the wrong stride.
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(c.expected[i],
                      ReadSample(c.data.data(), i / channels, static_cast<unsigned>(i % channels), c.format))
                << c.what << " sample " << i;
    }
}

TEST(ReadSample, FloatNeedsThirtyTwoBitsAndNonFiniteIsZero) {
    // A float tag with 16 bits reads as 16-bit integers.
    EXPECT_EQ(0.5f, ReadSample(Bytes<std::int16_t>({16384}).data(), 0, 0, Format(kWaveFormatIeeeFloat, 1, 16)));
    // The filter is about finiteness, not size: NaN and both infinities read as 0, while the
    // smallest denormal must come back unchanged.
    const SampleFormat f = Format(kWaveFormatIeeeFloat, 1, 32);
    const auto data = Bytes<float>({std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min()});
    EXPECT_EQ(0.0f, ReadSample(data.data(), 0, 0, f));
    EXPECT_EQ(0.0f, ReadSample(data.data(), 1, 0, f));
    EXPECT_EQ(0.0f, ReadSample(data.data(), 2, 0, f));
    EXPECT_EQ(std::numeric_limits<float>::denorm_min(), ReadSample(data.data(), 3, 0, f));
}

TEST(ReadSample, OtherWidthsGiveZero) {
    // Each byte is non-zero, so a reader that decoded one of these widths by mistake would return
    // something other than 0. Frame 1 of the widest format, two 64-bit samples, ends at byte 32
    // and stays inside the 64 bytes.
    const std::vector<std::uint8_t> loud(64, 0x7f);
    for (std::uint16_t bits : {8, 64, 0, 12, 20}) {
        EXPECT_EQ(0.0f, ReadSample(loud.data(), 1, 0, Format(kWaveFormatPcm, 2, bits))) << bits;
        EXPECT_EQ(0.0f, ReadSample(loud.data(), 1, 0, Format(kWaveFormatIeeeFloat, 2, bits))) << bits;
    }
}

TEST(AppendMonoFrames, AveragesEveryChannel) {
    // Six float channels: the mean of all six.
    const SampleFormat six = Format(kWaveFormatIeeeFloat, 6, 32);
    // One row per frame. The means are 0.6 / 6 = 0.1, then 3 - 3 = 0, then 2.1 / 6 = 0.35. The
    // first row would give another result if just the front pair of channels were mixed.
    const auto data = Bytes<float>({0.6f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,     //
                                    1.0f, 1.0f, 1.0f, -1.0f, -1.0f, -1.0f,  //
                                    0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f});
    // The value already in the vector must survive, because the function appends and does not
    // replace.
    std::vector<float> out = {9.0f};
    AppendMonoFrames(out, data.data(), 3, six, false);
    ASSERT_EQ(4u, out.size());
    EXPECT_EQ(9.0f, out[0]);
    EXPECT_FLOAT_EQ(0.1f, out[1]);
    EXPECT_EQ(0.0f, out[2]);
    EXPECT_FLOAT_EQ(0.35f, out[3]);

    // Stereo 16-bit full scale of opposite signs: about 0.
    out.clear();
    // The mean is (32767 - 32768) / 32768 / 2, about -0.000015, so the check needs a tolerance
    // instead of equality with 0.
    const auto pair = Bytes<std::int16_t>({32767, -32768});
    AppendMonoFrames(out, pair.data(), 1, Format(kWaveFormatPcm, 2, 16), false);
    ASSERT_EQ(1u, out.size());
    EXPECT_NEAR(0.0f, out[0], 1e-4f);

    // 24-bit stereo.
    out.clear();
    // The samples read as 0.5 and 0.25, whose mean 0.375 is exact in float.
    const auto p24 = Pack24({0x400000, 0x200000});
    AppendMonoFrames(out, p24.data(), 1, Format(kWaveFormatPcm, 2, 24), false);
    EXPECT_EQ((std::vector<float>{0.375f}), out);
}

TEST(AppendMonoFrames, SilenceAndUnreadableFormatsAppendZeros) {
    // Non-zero bytes make an accidental read visible. The buffer also covers 100 frames of the
    // largest format in the table, 16 bytes each.
    const std::vector<std::uint8_t> loud(4096, 0x40);
    SampleFormat padded = Format(kWaveFormatPcm, 2, 16);
    SampleFormat tooSmall = Format(kWaveFormatPcm, 2, 32);
    tooSmall.blockAlign = 4;  // claims 4 bytes per frame for two 32-bit samples
    struct Case {
        const char* what;
        SampleFormat format;
        const std::uint8_t* data;
        bool silent;
    };
    // Each row has a different reason to yield zeros: the silent flag wins over readable data, the
    // width is unsupported, there are no channels or no buffer, or the samples of a frame (2 * 4
    // bytes) do not fit its blockAlign of 4.
    const Case cases[] = {
        {"silent flag", Format(kWaveFormatIeeeFloat, 2, 32), loud.data(), true},
        {"8-bit", Format(kWaveFormatPcm, 2, 8), loud.data(), false},
        {"64-bit float", Format(kWaveFormatIeeeFloat, 2, 64), loud.data(), false},
        {"no channels", Format(kWaveFormatPcm, 0, 16), loud.data(), false},
        {"no buffer", Format(kWaveFormatPcm, 2, 16), nullptr, false},
        {"frame larger than blockAlign", tooSmall, loud.data(), false},
    };
    for (const Case& c : cases) {
        std::vector<float> out = {0.5f};
        AppendMonoFrames(out, c.data, 100, c.format, c.silent);
        // The size check must stop the test on failure. 100 zeros have to follow the existing 0.5,
        // so unreadable input still takes up its full duration.
        ASSERT_EQ(101u, out.size()) << c.what;
        EXPECT_EQ(0.5f, out[0]);
        for (std::size_t i = 1; i < out.size(); ++i) ASSERT_EQ(0.0f, out[i]) << c.what;
    }
    // A frame with padding beyond its samples is still read.
    padded.blockAlign = 8;
    // Each frame now spans 8 bytes but holds 4 bytes of samples. The bytes 40 40 read as 16448 /
    // 32768, about 0.5, so the mean cannot be 0 unless the padded format was rejected.
    std::vector<float> out;
    AppendMonoFrames(out, loud.data(), 2, padded, false);
    EXPECT_NE(0.0f, out[0]);
}

// The mix must be exactly the mean of ReadSample over the channels, for every
// readable format, on arbitrary bytes (NaN and infinity patterns included).
TEST(AppendMonoFrames, EqualsMeanOfReadSample) {
    // The fixed seed gives the same bytes on each run, so a failing frame can be reproduced.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> data(8 * 6 * 4 * 64);
    for (std::uint8_t& b : data) b = static_cast<std::uint8_t>(byte(rng));
    // A few exact NaN and infinity floats among the random ones.
    const float special[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    // Byte 4 is channel 1 of frame 0 in the stereo float formats, and byte 40 is channel 0 of
    // frame 5. In the six-channel float format the same bytes fall in frames 0 and 1.
    std::memcpy(data.data() + 4, &special[0], 4);
    std::memcpy(data.data() + 40, &special[1], 4);
    const SampleFormat formats[] = {Format(kWaveFormatPcm, 1, 16),
                                    Format(kWaveFormatPcm, 2, 16),
                                    Format(kWaveFormatPcm, 6, 24),
                                    Format(kWaveFormatPcm, 2, 32),
                                    Format(kWaveFormatIeeeFloat, 2, 32),
                                    Format(kWaveFormatIeeeFloat, 6, 32),
                                    Extensible(2, 32, true),
                                    Extensible(3, 24, false)};
    for (const SampleFormat& f : formats) {
        // Rounds down to whole frames: 12288 bytes hold 682 frames of 18 bytes, and the 12 bytes
        // left over are not read.
        const std::uint32_t frames = static_cast<std::uint32_t>(data.size() / f.blockAlign);
        std::vector<float> out;
        AppendMonoFrames(out, data.data(), frames, f, false);
        ASSERT_EQ(frames, out.size());
        for (std::uint32_t i = 0; i < frames; ++i) {
            // The sum is built in float and in channel order. Float addition depends on order and
            // precision, so another order or a double sum could differ in the last bit.
            float sum = 0.0f;
            for (unsigned c = 0; c < f.channels; ++c) sum += ReadSample(data.data(), i, c, f);
            const float mean = sum / static_cast<float>(f.channels);
            // Compares bit patterns, which also tells -0 from 0, unlike a comparison with ==.
            ASSERT_EQ(0, std::memcmp(&mean, &out[i], 4))
                << "tag " << f.formatTag << " bits " << f.bitsPerSample << " channels " << f.channels << " frame " << i;
            // Restricts float formats alone: a finite mean shows that NaN and infinity patterns
            // were taken as 0 before summing.
            ASSERT_TRUE(std::isfinite(out[i]) || !IsFloatFormat(f));
        }
    }
}

}  // namespace
