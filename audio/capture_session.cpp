#include "audio/capture_session.h"

#include "audio/spectrum_analyser.h"

namespace {

std::uint64_t StallUs(const CaptureSession& s) {
    // With a 10 ms period four periods are only 40 ms, so the 100 ms floor decides; periods above
    // 25 ms exceed it.
    const std::uint64_t periods = s.periodUs * kStallPeriods;
    return periods > kMinStallUs ? periods : kMinStallUs;
}

// Frames of one period at the format's rate, 1..4096.
std::uint32_t PeriodFrames(const CaptureSession& s) {
    // Widened before multiplying, as rate times microseconds can pass 32 bits; 48000 Hz and 10000
    // us give 480 frames.
    const std::uint64_t frames = static_cast<std::uint64_t>(s.format.samplesPerSec) * s.periodUs / 1000000;
    if (frames < 1) return 1;
    if (frames > kAnalysisSize) return static_cast<std::uint32_t>(kAnalysisSize);
    return static_cast<std::uint32_t>(frames);
}

}  // namespace

void BeginCaptureSession(CaptureSession& session, const SampleFormat& format, std::uint64_t periodUs,
                         std::uint64_t nowUs) {
    session.format = format;
    session.samples.clear();
    session.samples.reserve(kAnalysisSize * 2);
    session.periodUs = periodUs ? periodUs : 10000;
    session.fedUntilUs = nowUs;
    session.stalled = false;
}

void MixPacket(CaptureSession& session, const std::uint8_t* data, std::uint32_t frames, bool silent,
               std::uint64_t nowUs) {
    AppendMonoFrames(session.samples, data, frames, session.format, silent);
    session.fedUntilUs = nowUs;
    session.stalled = false;
}

void AnalyseHeldSamples(CaptureSession& session) {
    std::vector<float>& s = session.samples;
    // Exactly 4096 samples still wait. With 480 more, all 4576 are analysed and the oldest 480
    // dropped, so successive blocks overlap.
    if (s.size() <= kAnalysisSize) return;
    AnalyseSpectrum(s, static_cast<double>(session.format.samplesPerSec));
    s.erase(s.begin(), s.end() - static_cast<std::ptrdiff_t>(kAnalysisSize));
}

void CapturePacket(CaptureSession& session, const std::uint8_t* data, std::uint32_t frames, bool silent,
                   std::uint64_t nowUs) {
    MixPacket(session, data, frames, silent, nowUs);
    AnalyseHeldSamples(session);
}

std::uint64_t CaptureIdle(CaptureSession& session, std::uint64_t nowUs) {
    // The times are unsigned, so an earlier nowUs would wrap to a huge gap below.
    if (nowUs < session.fedUntilUs) return 0;
    // Once stalled, every period is fed as it passes, not in bursts.
    if (!session.stalled) {
        if (nowUs - session.fedUntilUs < StallUs(session)) return 0;
        session.stalled = true;
    }
    // After 1 s at 10 ms, 100 periods are owed and 16 fed; fedUntilUs still advances by all 100,
    // which drops the other 84.
    const std::uint64_t owed = (nowUs - session.fedUntilUs) / session.periodUs;
    const std::uint64_t fed = owed < kMaxSilenceChunks ? owed : kMaxSilenceChunks;
    const std::uint32_t frames = PeriodFrames(session);
    for (std::uint64_t i = 0; i < fed; ++i) {
        session.samples.resize(session.samples.size() + frames, 0.0f);
        AnalyseHeldSamples(session);
    }
    // Whole periods only, so that the fraction left counts toward the next.
    session.fedUntilUs += owed * session.periodUs;
    return fed;
}

std::uint32_t IdleWaitMs(std::uint64_t periodUs, std::uint64_t bufferUs) {
    std::uint64_t waitUs = (periodUs ? periodUs : 10000) / 2;
    if (bufferUs && bufferUs / 4 < waitUs) waitUs = bufferUs / 4;
    const std::uint64_t ms = waitUs / 1000;
    if (ms < 1) return 1;
    return ms > 20 ? 20 : static_cast<std::uint32_t>(ms);
}

void RunCaptureLoop(CaptureSession& session, const PacketSource& source, std::uint32_t waitMs) {
    while (source.running()) {
        std::uint32_t packet = 0;
        if (!source.nextPacketSize(packet)) return;
        PacketRead read = PacketRead::None;
        while (packet != 0 && source.running()) {
            const std::uint8_t* data = nullptr;
            std::uint32_t frames = 0;
            bool silent = false;
            read = source.getPacket(data, frames, silent);
            if (read != PacketRead::Packet) break;
            MixPacket(session, data, frames, silent, source.nowUs());
            source.releasePacket(frames);
            AnalyseHeldSamples(session);
            if (!source.nextPacketSize(packet)) return;
        }
        if (read == PacketRead::Failed) return;
        // No packet this pass: time toward a stall.
        if (read == PacketRead::None) CaptureIdle(session, source.nowUs());
        source.wait(waitMs);
    }
}
