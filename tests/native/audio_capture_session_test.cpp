#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "audio/capture_session.h"
#include "audio/spectrum_analyser.h"
#include "support/simulated_capture_stream.h"

namespace {

using testing_support::Capture;
using testing_support::Fault;
using testing_support::Packets;
using testing_support::SimulatedStream;
using testing_support::StereoFloat;
using testing_support::Tone;
using testing_support::TonePackets;

constexpr std::uint32_t kFrames = testing_support::kPacketFrames;  // 10 ms at 48 kHz
constexpr std::uint64_t kPeriodUs = 10000;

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

Capture Published() { return {BandLevels, WaveformSamples}; }

Capture Straight(const Packets& packets) { return testing_support::StraightCapture(packets); }

// The loop waits between looks, as long as it can without the buffer
// overflowing, and so reads every packet: the bands come out as they would
// from every packet read straight.
TEST_F(CaptureSessionTest, LoopWaitsBetweenLooksAndKeepsEveryPacket) {
    struct Case {
        std::uint64_t periodUs;
        std::uint32_t bufferPackets;
    };
    const Packets packets = TonePackets(150, 0.1f);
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

// However the stream fails while a tone plays, the levels cannot freeze: a
// failed read ends the loop at once (the capture thread then empties the
// bands), and packets announced but never delivered count as a quiet stream
// whose silence is fed from one stall after the last packet.
TEST_F(CaptureSessionTest, EveryStreamFaultEndsTheLoopOrFeedsSilence) {
    struct Case {
        const char* what;
        Fault fault;
    };
    const Case cases[] = {
        {"GetNextPacketSize fails", Fault::SizeFails},
        {"GetBuffer fails", Fault::ReadFails},
        {"packets announced, never delivered", Fault::NeverDelivered},
    };
    const std::size_t played = 40;
    const Packets packets = TonePackets(60, 0.1f);

    const std::uint64_t fallUs = testing_support::SilenceFallUs({packets.begin(), packets.begin() + played}, kPeriodUs);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BandLevels.fill(0);
        WaveformSamples.clear();
        SimulatedStream stream(kPeriodUs, 3, packets);
        stream.fault = c.fault;
        stream.faultAfter = played;
        stream.endUs = stream.nowUs + 10000000;
        BeginCaptureSession(session, StereoFloat(), kPeriodUs, stream.nowUs);
        RunCaptureLoop(session, stream.Source(), IdleWaitMs(kPeriodUs, 3 * kPeriodUs));

        EXPECT_EQ(played, stream.read.size());
        ASSERT_NE(0u, stream.faultUs);
        EXPECT_GT(stream.levelsAtFault[52], 100);
        if (c.fault == Fault::NeverDelivered) {
            EXPECT_GE(stream.nowUs, stream.endUs);
            ASSERT_NE(0u, stream.levelsZeroUs) << "the levels froze";
            EXPECT_LE(stream.levelsZeroUs, stream.faultUs + kMinStallUs + fallUs + kPeriodUs);
        } else {
            EXPECT_EQ(stream.faultUs, stream.nowUs) << "the loop went on after the stream was lost";
        }
    }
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
