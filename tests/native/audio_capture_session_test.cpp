#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "audio/capture_session.h"
#include "audio/spectrum_analyser.h"

namespace {

constexpr std::uint32_t kFrames = 480;  // 10 ms at 48 kHz
constexpr std::uint64_t kPeriodUs = 10000;

SampleFormat StereoFloat(std::uint32_t rate = 48000) {
    SampleFormat f;
    f.formatTag = kWaveFormatIeeeFloat;
    f.channels = 2;
    f.samplesPerSec = rate;
    f.bitsPerSample = 32;
    f.blockAlign = 8;
    return f;
}

// Stereo float packets of a 1 kHz tone, continuing phase across packets.
struct Tone {
    std::uint64_t frame = 0;
    std::vector<std::uint8_t> Next(float amplitude) {
        std::vector<float> v(kFrames * 2);
        for (std::uint32_t i = 0; i < kFrames; ++i, ++frame) {
            const float s = amplitude * static_cast<float>(std::sin(2.0 * 3.14159265358979 * 1000.0 * frame / 48000.0));
            v[2 * i] = s;
            v[2 * i + 1] = s;
        }
        std::vector<std::uint8_t> bytes(v.size() * 4);
        std::memcpy(bytes.data(), v.data(), bytes.size());
        return bytes;
    }
};

int MaxLevel() { return *std::max_element(BandLevels.begin(), BandLevels.end()); }

class CaptureSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        BandLevels.fill(0);
        WaveformSamples.clear();
        AnalyserSensitivity.store(70);
        AnalyserSmoothing.store(55);
        BeginCaptureSession(session, StereoFloat(), kPeriodUs, now);
    }
    // Plays the tone for a second of packets.
    void PlayTone() {
        for (int i = 0; i < 100; ++i) {
            const auto p = tone.Next(0.1f);
            now += kPeriodUs;
            CapturePacket(session, p.data(), kFrames, false, now);
        }
    }
    CaptureSession session;
    Tone tone;
    std::uint64_t now = 5000000;
};

TEST_F(CaptureSessionTest, AnalysesOnceMoreThan4096AreHeldAndKeepsTheLast4096) {
    for (int i = 0; i < 8; ++i) {
        const auto p = tone.Next(0.1f);
        CapturePacket(session, p.data(), kFrames, false, now);
    }
    EXPECT_EQ(8u * kFrames, session.samples.size());
    EXPECT_EQ(0, MaxLevel());
    EXPECT_TRUE(WaveformSamples.empty());

    const auto p = tone.Next(0.1f);
    CapturePacket(session, p.data(), kFrames, false, now);
    EXPECT_EQ(kAnalysisSize, session.samples.size());
    EXPECT_EQ(9u * kFrames, WaveformSamples.size());  // the whole buffer before the trim
    EXPECT_EQ(WaveformSamples.back(), session.samples.back());
    EXPECT_EQ(52, std::max_element(BandLevels.begin(), BandLevels.end()) - BandLevels.begin());
}

TEST_F(CaptureSessionTest, SilentPacketsCountAsZerosSoLevelsFall) {
    PlayTone();
    ASSERT_GT(BandLevels[52], 100);
    const std::vector<std::uint8_t> garbage(kFrames * 8, 0x3f);  // loud if it were read
    for (int i = 0; i < 60; ++i) {
        now += kPeriodUs;
        CapturePacket(session, garbage.data(), kFrames, true, now);
    }
    EXPECT_EQ(0, MaxLevel());
    EXPECT_EQ(kAnalysisSize, session.samples.size());
}

// A loopback stream that stops delivering: after the stall, silence is fed
// period by period, exactly as zero packets would have been.
TEST_F(CaptureSessionTest, StalledStreamIsFedSilenceLikeZeroPackets) {
    PlayTone();
    const BandBytes playing = BandLevels;
    const std::uint64_t last = now;

    // The same session fed true zero packets, for comparison.
    CaptureSession twin = session;
    const std::vector<std::uint8_t> zeros(kFrames * 8, 0);

    // Late packets are not a stall.
    for (std::uint64_t t = last + 1000; t < last + kMinStallUs; t += 1000) EXPECT_EQ(0u, CaptureIdle(session, t));
    EXPECT_EQ(playing, BandLevels);

    // At the stall, the whole 100 ms is owed at once, then one period per period.
    EXPECT_EQ(10u, CaptureIdle(session, last + kMinStallUs));
    BandBytes fed = BandLevels;
    BandLevels = playing;
    for (int i = 0; i < 10; ++i) CapturePacket(twin, zeros.data(), kFrames, false, 0);
    EXPECT_EQ(BandLevels, fed);
    BandLevels = fed;

    std::uint64_t fedCount = 0;
    for (std::uint64_t t = last + kMinStallUs + 1000; t <= last + 2000000; t += 1000)
        fedCount += CaptureIdle(session, t);
    EXPECT_EQ(190u, fedCount);
    EXPECT_EQ(0, MaxLevel());

    // A packet ends the stall: the next quiet spell waits for a full stall again.
    const auto p = tone.Next(0.1f);
    now = last + 2000000;
    CapturePacket(session, p.data(), kFrames, false, now);
    EXPECT_EQ(0u, CaptureIdle(session, now + kPeriodUs * 5));
}

TEST_F(CaptureSessionTest, LongGapFeedsBoundedSilence) {
    PlayTone();
    EXPECT_EQ(kMaxSilenceChunks, CaptureIdle(session, now + 3600ull * 1000000));
    EXPECT_EQ(kAnalysisSize, session.samples.size());
    // The hour is written off, not owed.
    EXPECT_EQ(0u, CaptureIdle(session, now + 3600ull * 1000000 + 500));
    EXPECT_EQ(1u, CaptureIdle(session, now + 3600ull * 1000000 + kPeriodUs));
    // A clock that goes backwards feeds nothing.
    EXPECT_EQ(0u, CaptureIdle(session, 0));
}

TEST_F(CaptureSessionTest, DeviceLongPeriodStretchesTheStall) {
    BeginCaptureSession(session, StereoFloat(), 50000, now);
    EXPECT_EQ(0u, CaptureIdle(session, now + 150000));
    EXPECT_EQ(4u, CaptureIdle(session, now + 200000));
}

TEST_F(CaptureSessionTest, BadFormatsStayBounded) {
    struct Case {
        std::uint32_t rate;
        std::uint16_t bits;
    };
    for (const Case c : {Case{0, 32}, Case{1, 32}, Case{384000, 32}, Case{48000, 8}, Case{48000, 64}}) {
        SampleFormat f = StereoFloat(c.rate);
        f.bitsPerSample = c.bits;
        BeginCaptureSession(session, f, 0, now);
        const std::vector<std::uint8_t> noise(kFrames * 2 * 8 * 4, 0x5a);
        for (int i = 0; i < 30; ++i) {
            CapturePacket(session, noise.data(), kFrames * 4, false, now);
            EXPECT_LE(session.samples.size(), kAnalysisSize);
        }
        for (std::uint64_t t = now; t < now + 1000000; t += 1000) CaptureIdle(session, t);
        EXPECT_LE(session.samples.size(), kAnalysisSize + kAnalysisSize);
    }
}

// An endpoint on a clock of its own: a packet of kFrames every period, held
// in a buffer of a few periods whose oldest packet is overwritten when the
// reader is late (as a shared-mode capture buffer does). Waits move the clock.
class SimulatedStream {
public:
    SimulatedStream(std::uint64_t periodUs, std::uint32_t bufferPackets, std::vector<std::vector<std::uint8_t>> packets)
        : periodUs_(periodUs), bufferPackets_(bufferPackets), packets_(std::move(packets)) {}

    bool NextPacketSize(std::uint32_t& frames) {
        Arrive();
        if (lostAfter_ >= 0 && static_cast<int>(read.size()) >= lostAfter_) return false;
        frames = pending_.empty() ? 0 : kFrames;
        return true;
    }
    bool GetPacket(const std::uint8_t*& data, std::uint32_t& frames, bool& silent) {
        Arrive();
        if (failReads_ > 0) {
            --failReads_;
            return false;
        }
        if (pending_.empty()) return false;
        data = packets_[pending_.front()].data();
        frames = kFrames;
        silent = false;
        return true;
    }
    void ReleasePacket(std::uint32_t frames) {
        EXPECT_EQ(kFrames, frames);
        read.push_back(pending_.front());
        pending_.pop_front();
    }
    bool Running() { return nowUs < endUs; }
    std::uint64_t NowUs() { return nowUs; }
    void Wait(std::uint32_t ms) {
        Arrive();
        if (!pending_.empty()) ++waitsWithPacketReady;
        waits.push_back(ms);
        nowUs += std::uint64_t{ms} * 1000;
    }

    // The capture loop's view of this stream.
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

    // Options: the stream is lost once this many packets were read; the next
    // reads fail.
    int lostAfter_ = -1;
    int failReads_ = 0;

    std::uint64_t nowUs = 5000000;
    std::uint64_t endUs = 0;
    std::vector<std::size_t> read;  // indices of the packets read, in order
    std::vector<std::uint32_t> waits;
    int waitsWithPacketReady = 0;
    int overwritten = 0;

private:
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
    std::vector<std::vector<std::uint8_t>> packets_;
    std::uint64_t startUs_ = 5000000;
    std::size_t next_ = 0;
    std::deque<std::size_t> pending_;
};

struct Capture {
    BandBytes levels;
    std::vector<float> waveform;
};

Capture Published() { return {BandLevels, WaveformSamples}; }

// The levels and waveform the analyser publishes when every packet is read once, in order.
Capture Straight(const std::vector<std::vector<std::uint8_t>>& packets) {
    BandLevels.fill(0);
    WaveformSamples.clear();
    CaptureSession session;
    BeginCaptureSession(session, StereoFloat(), kPeriodUs, 0);
    for (const auto& p : packets) CapturePacket(session, p.data(), kFrames, false, 0);
    return Published();
}

std::vector<std::vector<std::uint8_t>> TonePackets(int count, float amplitude) {
    Tone tone;
    std::vector<std::vector<std::uint8_t>> packets;
    for (int i = 0; i < count; ++i) packets.push_back(tone.Next(amplitude));
    return packets;
}

// The loop waits between looks, as long as it can without the buffer
// overflowing, and so reads every packet: the bands come out as they would
// from every packet read straight.
TEST_F(CaptureSessionTest, LoopWaitsBetweenLooksAndKeepsEveryPacket) {
    struct Case {
        std::uint64_t periodUs;
        std::uint32_t bufferPackets;
    };
    const std::vector<std::vector<std::uint8_t>> packets = TonePackets(150, 0.1f);
    const Capture straight = Straight(packets);
    ASSERT_GT(straight.levels[52], 100);
    for (const Case c : {Case{10000, 3}, Case{10000, 2}, Case{10000, 1}, Case{3000, 3}, Case{20000, 2}}) {
        SCOPED_TRACE(testing::Message() << "period " << c.periodUs << " us, buffer of " << c.bufferPackets);
        BandLevels.fill(0);
        WaveformSamples.clear();
        SimulatedStream stream(c.periodUs, c.bufferPackets, packets);
        stream.endUs = stream.nowUs + (packets.size() + 1) * c.periodUs;
        BeginCaptureSession(session, StereoFloat(), c.periodUs, stream.nowUs);
        const std::uint64_t bufferUs = c.bufferPackets * c.periodUs;
        RunCaptureLoop(session, stream.Source(), IdleWaitMs(c.periodUs, bufferUs));

        EXPECT_EQ(0, stream.overwritten);
        ASSERT_EQ(packets.size(), stream.read.size());
        for (std::size_t i = 0; i < stream.read.size(); ++i) ASSERT_EQ(i, stream.read[i]);
        const Capture looped = Published();
        EXPECT_EQ(straight.levels, looped.levels);
        EXPECT_EQ(straight.waveform, looped.waveform);

        // About half a period, never so long that the buffer could fill, and
        // only after every ready packet was read.
        EXPECT_EQ(0, stream.waitsWithPacketReady);
        const std::uint64_t longest = std::min(c.periodUs / 2, bufferUs / 4);
        for (const std::uint32_t ms : stream.waits) {
            EXPECT_LE(std::uint64_t{ms} * 1000, longest);
            EXPECT_GE(std::uint64_t{ms} * 1000 + 1000, longest);
            EXPECT_GE(ms, 1u);
        }
    }
}

TEST_F(CaptureSessionTest, LoopEndsWhenTheStreamIsLostAndSkipsOnlyAPassOnAFailedRead) {
    const std::vector<std::vector<std::uint8_t>> packets = TonePackets(60, 0.1f);
    SimulatedStream lost(kPeriodUs, 3, packets);
    const std::uint64_t start = lost.nowUs;
    lost.endUs = start + 10000000;
    lost.lostAfter_ = 20;
    RunCaptureLoop(session, lost.Source(), IdleWaitMs(kPeriodUs, 3 * kPeriodUs));
    EXPECT_EQ(20u, lost.read.size());
    EXPECT_LE(lost.nowUs, start + 21 * kPeriodUs) << "the loop went on after the stream was lost";

    const Capture straight = Straight(packets);
    BandLevels.fill(0);
    WaveformSamples.clear();
    SimulatedStream failing(kPeriodUs, 3, packets);
    failing.endUs = failing.nowUs + (packets.size() + 1) * kPeriodUs;
    failing.failReads_ = 2;
    BeginCaptureSession(session, StereoFloat(), kPeriodUs, failing.nowUs);
    RunCaptureLoop(session, failing.Source(), IdleWaitMs(kPeriodUs, 3 * kPeriodUs));
    EXPECT_EQ(packets.size(), failing.read.size());
    EXPECT_EQ(0, failing.overwritten);
    EXPECT_EQ(straight.levels, Published().levels);
}

// A stream that goes quiet (a loopback of an endpoint that stops playing):
// the loop feeds its silence, so the levels fall.
TEST_F(CaptureSessionTest, LoopLetsTheLevelsFallWhenTheStreamGoesQuiet) {
    SimulatedStream stream(kPeriodUs, 3, TonePackets(100, 0.1f));
    stream.endUs = stream.nowUs + 101 * kPeriodUs;
    BeginCaptureSession(session, StereoFloat(), kPeriodUs, stream.nowUs);
    RunCaptureLoop(session, stream.Source(), IdleWaitMs(kPeriodUs, 3 * kPeriodUs));
    ASSERT_GT(BandLevels[52], 100);
    stream.endUs += 2000000;
    RunCaptureLoop(session, stream.Source(), IdleWaitMs(kPeriodUs, 3 * kPeriodUs));
    EXPECT_EQ(0, MaxLevel());
}

}  // namespace
