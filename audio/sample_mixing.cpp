#include "audio/sample_mixing.h"

#include <cmath>
#include <cstring>

bool IsFloatFormat(const SampleFormat& format) {
    if (format.bitsPerSample != 32) return false;
    return format.formatTag == kWaveFormatIeeeFloat ||
           (format.formatTag == kWaveFormatExtensible && format.subFormat == kSubtypeIeeeFloat);
}

unsigned SampleBytes(const SampleFormat& format) {
    switch (format.bitsPerSample) {
        case 16: return 2;
        case 24: return 3;
        case 32: return 4;
        default: return 0;
    }
}

float ReadSample(const std::uint8_t* data, std::size_t frame, unsigned channel, const SampleFormat& format) {
    const std::size_t index = frame * format.channels + channel;
    if (IsFloatFormat(format)) {
        float v;
        std::memcpy(&v, data + index * 4, 4);
        return std::isfinite(v) ? v : 0.0f;
    }
    switch (format.bitsPerSample) {
        case 16: {
            std::int16_t v;
            std::memcpy(&v, data + index * 2, 2);
            return static_cast<float>(v) / 32768.0f;
        }
        case 32: {
            std::int32_t v;
            std::memcpy(&v, data + index * 4, 4);
            return static_cast<float>(v) / 2147483648.0f;
        }
        case 24: {
            const std::uint8_t* p = data + index * 24 / 8;
            std::int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
            if (v & 0x800000) v -= 0x1000000;
            return static_cast<float>(v) / 8388608.0f;
        }
        default: return 0.0f;
    }
}

void AppendMonoFrames(std::vector<float>& out, const std::uint8_t* data, std::uint32_t frames,
                      const SampleFormat& format, bool silent) {
    const unsigned channels = format.channels;
    const unsigned bytes = SampleBytes(format);
    // ReadSample steps channels * bytes per frame: it must stay within the
    // packet of frames * blockAlign bytes.
    const bool readable = !silent && data && channels > 0 && bytes > 0 &&
                          static_cast<std::size_t>(channels) * bytes <= format.blockAlign;
    if (!readable) {
        out.resize(out.size() + frames, 0.0f);
        return;
    }
    const std::size_t first = out.size();
    out.resize(first + frames);
    float* dest = out.data() + first;
    // The format is resolved once; each reader returns what ReadSample does.
    // Summing from 0 channel by channel keeps ReadSample's order and bits.
    const float count = static_cast<float>(channels);
    const std::size_t step = static_cast<std::size_t>(channels) * bytes;
    auto mix = [&](auto read) {
        const std::uint8_t* frame = data;
        for (std::uint32_t f = 0; f < frames; ++f, frame += step) {
            float sum = 0.0f;
            for (unsigned c = 0; c < channels; ++c) sum += read(frame + c * bytes);
            dest[f] = sum / count;
        }
    };
    if (IsFloatFormat(format)) {
        mix([](const std::uint8_t* p) {
            float v;
            std::memcpy(&v, p, 4);
            return v - v == 0.0f ? v : 0.0f;  // NaN and infinities as 0
        });
    } else if (bytes == 2) {
        mix([](const std::uint8_t* p) {
            std::int16_t v;
            std::memcpy(&v, p, 2);
            return static_cast<float>(v) / 32768.0f;
        });
    } else if (bytes == 4) {
        mix([](const std::uint8_t* p) {
            std::int32_t v;
            std::memcpy(&v, p, 4);
            return static_cast<float>(v) / 2147483648.0f;
        });
    } else {
        mix([](const std::uint8_t* p) {
            std::int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
            if (v & 0x800000) v -= 0x1000000;
            return static_cast<float>(v) / 8388608.0f;
        });
    }
}
