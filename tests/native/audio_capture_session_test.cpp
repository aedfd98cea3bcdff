#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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

}  // namespace
