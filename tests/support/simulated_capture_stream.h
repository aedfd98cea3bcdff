// An endpoint's capture stream on a clock of its own, for the capture loop's
// tests and the capture thread's: packets of a 1 kHz tone arrive one a
// period into a buffer of a few packets whose oldest is overwritten when the
// reader is late (as a shared-mode capture buffer does). Only the reader's
// waits move the clock, so what the reader sees does not depend on how fast
// the machine runs. Pure: no Windows header.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "audio/capture_session.h"
#include "audio/sample_mixing.h"
#include "audio/spectrum_analyser.h"

namespace testing_support {

constexpr std::uint32_t kPacketFrames = 480;  // 10 ms at 48 kHz

using Packets = std::vector<std::vector<std::uint8_t>>;

inline SampleFormat StereoFloat(std::uint32_t rate = 48000) {
    SampleFormat f;
    f.formatTag = kWaveFormatIeeeFloat;
    f.channels = 2;
    f.samplesPerSec = rate;
    f.bitsPerSample = 32;
    f.blockAlign = 8;
    return f;
}

// Stereo float packets of a 1 kHz tone at 48 kHz, continuing phase across packets.
struct Tone {
    std::uint64_t frame = 0;
    std::vector<std::uint8_t> Next(float amplitude) {
        std::vector<float> v(kPacketFrames * 2);
        for (std::uint32_t i = 0; i < kPacketFrames; ++i, ++frame) {
            const float s = amplitude * static_cast<float>(std::sin(2.0 * 3.14159265358979 * 1000.0 * frame / 48000.0));
            v[2 * i] = s;
            v[2 * i + 1] = s;
        }
        std::vector<std::uint8_t> bytes(v.size() * 4);
        std::memcpy(bytes.data(), v.data(), bytes.size());
        return bytes;
    }
};

inline Packets TonePackets(int count, float amplitude) {
    Tone tone;
    Packets packets;
    for (int i = 0; i < count; ++i) packets.push_back(tone.Next(amplitude));
    return packets;
}

inline BandBytes PublishedLevels() {
    std::lock_guard<std::mutex> lock(BandMutex);
    return BandLevels;
}

// How the stream fails once faultAfter packets were read, or all it had
// arrived and were read or overwritten.
enum class Fault {
    None,
    SizeFails,       // GetNextPacketSize fails
    ReadFails,       // packets are announced, GetBuffer fails
    NeverDelivered,  // packets are announced, GetBuffer has none
};

class SimulatedStream {
public:
    SimulatedStream(std::uint64_t periodUs, std::uint32_t bufferPackets, Packets packets)
        : periodUs_(periodUs), bufferPackets_(bufferPackets), packets_(std::move(packets)) {}

    bool NextPacketSize(std::uint32_t& frames) {
        Arrive();
        if (Faulty()) {
            frames = kPacketFrames;
            return fault != Fault::SizeFails;
        }
        frames = pending_.empty() ? 0 : kPacketFrames;
        return true;
    }
    PacketRead GetPacket(const std::uint8_t*& data, std::uint32_t& frames, bool& silent) {
        Arrive();
        if (Faulty()) return fault == Fault::ReadFails ? PacketRead::Failed : PacketRead::None;
        if (pending_.empty()) return PacketRead::None;
        data = packets_[pending_.front()].data();
        frames = kPacketFrames;
        silent = false;
        return PacketRead::Packet;
    }
    void ReleasePacket(std::uint32_t frames) {
        EXPECT_EQ(kPacketFrames, frames);
        read.push_back(pending_.front());
        pending_.pop_front();
    }
    bool Running() const { return nowUs < endUs; }
    std::uint64_t NowUs() const { return nowUs; }
    void Wait(std::uint32_t ms) {
        Arrive();
        if (!pending_.empty() && !Faulty()) ++waitsWithPacketReady;
        if (faultUs && !levelsZeroUs && PublishedLevels() == BandBytes{}) levelsZeroUs = nowUs;
        waits.push_back(ms);
        nowUs += std::uint64_t{ms} * 1000;
        if (faultUs && (levelsZeroUs || nowUs >= endUs)) settled = true;
    }

    // The capture loop's view of this stream, running until endUs.
    PacketSource Source() {
        PacketSource source;
        source.nextPacketSize = [this](std::uint32_t& frames) { return NextPacketSize(frames); };
        source.getPacket = [this](const std::uint8_t*& data, std::uint32_t& frames, bool& silent) {
            return GetPacket(data, frames, silent);
        };
        source.releasePacket = [this](std::uint32_t frames) { ReleasePacket(frames); };
        source.running = [this] { return Running(); };
        source.nowUs = [this] { return NowUs(); };
        source.wait = [this](std::uint32_t ms) { Wait(ms); };
        return source;
    }

    Fault fault = Fault::None;
    std::size_t faultAfter = 0;
    std::uint64_t faultUs = 0;  // when the fault was first met
    BandBytes levelsAtFault{};

    std::uint64_t nowUs = 5000000;
    std::uint64_t endUs = 0;
    std::vector<std::size_t> read;  // indices of the packets read, in order
    std::vector<std::uint32_t> waits;
    int waitsWithPacketReady = 0;
    int overwritten = 0;
    std::uint64_t levelsZeroUs = 0;  // the first wait after the fault with every band at 0
    // After the fault: the levels reached 0 or the clock passed endUs.
    std::atomic<bool> settled{false};

private:
    bool Faulty() {
        const bool spent = next_ == packets_.size() && pending_.empty();
        if (fault == Fault::None || (read.size() < faultAfter && !spent)) return false;
        if (!faultUs) {
            faultUs = nowUs;
            levelsAtFault = PublishedLevels();
        }
        return true;
    }
    void Arrive() {
        while (next_ < packets_.size() && startUs_ + (next_ + 1) * periodUs_ <= nowUs) {
            pending_.push_back(next_++);
            if (pending_.size() > bufferPackets_) {
                pending_.pop_front();
                ++overwritten;
            }
        }
    }
    std::uint64_t periodUs_;
    std::uint32_t bufferPackets_;
    Packets packets_;
    std::uint64_t startUs_ = 5000000;
    std::size_t next_ = 0;
    std::deque<std::size_t> pending_;
};

// The levels and waveform the analyser publishes when every packet is read
// once, in order, from silence.
struct Capture {
    BandBytes levels;
    std::vector<float> waveform;
};

inline Capture StraightCapture(const Packets& packets) {
    ClearPublishedBands();
    CaptureSession session;
    BeginCaptureSession(session, StereoFloat(), 10000, 0);
    for (const auto& p : packets) CapturePacket(session, p.data(), kPacketFrames, false, 0);
    std::lock_guard<std::mutex> bands(BandMutex);
    std::lock_guard<std::mutex> waveform(WaveformMutex);
    return {BandLevels, WaveformSamples};
}

// How long true silence after these packets takes to bring every band to 0.
inline std::uint64_t SilenceFallUs(const Packets& packets, std::uint64_t periodUs) {
    Packets falling = packets;
    while (StraightCapture(falling).levels != BandBytes{}) falling.emplace_back(kPacketFrames * 8, 0);
    return (falling.size() - packets.size()) * periodUs;
}

}  // namespace testing_support
