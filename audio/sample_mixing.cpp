#include "audio/sample_mixing.h"

#include <cstring>

bool IsFloatFormat(const SampleFormat& format) {
    if (format.bitsPerSample != 32) return false;
    return format.formatTag == kWaveFormatIeeeFloat ||
           (format.formatTag == kWaveFormatExtensible && format.subFormat == kSubtypeIeeeFloat);
}

unsigned SampleBytes(const SampleFormat& format) {
    switch (format.bitsPerSample) {
        case 16:
            return 2;
        case 24:
            return 3;
        case 32:
            return 4;
        default:
            return 0;
    }
}

namespace {

// The decoders of the sample encodings, each reading the sample at p.
struct Float32Sample {
    float operator()(const std::uint8_t* p) const {
        float v;
        std::memcpy(&v, p, 4);
        return v - v == 0.0f ? v : 0.0f;  // NaN and infinities as 0
    }
};
struct Int16Sample {
    float operator()(const std::uint8_t* p) const {
        std::int16_t v;
        std::memcpy(&v, p, 2);
        return static_cast<float>(v) / 32768.0f;
    }
};
struct Int24Sample {
    float operator()(const std::uint8_t* p) const {
        std::int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
        if (v & 0x800000) v -= 0x1000000;
        return static_cast<float>(v) / 8388608.0f;
    }
};
struct Int32Sample {
    float operator()(const std::uint8_t* p) const {
        std::int32_t v;
        std::memcpy(&v, p, 4);
        return static_cast<float>(v) / 2147483648.0f;
    }
};

// Calls use with the decoder of the format's samples, SampleBytes(format)
// bytes each; not at all for a format that reads none.
template <typename Use>
void WithSampleDecoder(const SampleFormat& format, Use use) {
    if (IsFloatFormat(format)) {
        use(Float32Sample{});
        return;
    }
    switch (format.bitsPerSample) {
        case 16:
            use(Int16Sample{});
            break;
        case 24:
            use(Int24Sample{});
            break;
        case 32:
            use(Int32Sample{});
            break;
        default:
            break;
    }
}

}  // namespace

float ReadSample(const std::uint8_t* data, std::size_t frame, unsigned channel, const SampleFormat& format) {
    const std::uint8_t* at = data + (frame * format.channels + channel) * SampleBytes(format);
    float value = 0.0f;
    WithSampleDecoder(format, [&](auto decode) { value = decode(at); });
    return value;
}

void AppendMonoFrames(std::vector<float>& out, const std::uint8_t* data, std::uint32_t frames,
                      const SampleFormat& format, bool silent) {
    const unsigned channels = format.channels;
    const unsigned bytes = SampleBytes(format);
    // ReadSample steps channels * bytes per frame: it must stay within the
    // packet of frames * blockAlign bytes.
    const bool readable =
        !silent && data && channels > 0 && bytes > 0 && static_cast<std::size_t>(channels) * bytes <= format.blockAlign;
    if (!readable) {
        out.resize(out.size() + frames, 0.0f);
        return;
    }
    const std::size_t first = out.size();
    out.resize(first + frames);
    float* dest = out.data() + first;
    // The format is resolved once per packet, not per sample. Summing from 0
    // channel by channel keeps ReadSample's order and bits.
    const float count = static_cast<float>(channels);
    const std::size_t step = static_cast<std::size_t>(channels) * bytes;
    WithSampleDecoder(format, [&](auto decode) {
        const std::uint8_t* frame = data;
        for (std::uint32_t f = 0; f < frames; ++f, frame += step) {
            float sum = 0.0f;
            for (unsigned c = 0; c < channels; ++c) sum += decode(frame + c * bytes);
            dest[f] = sum / count;
        }
    });
}
