// Cost of the band analysis per call and of the capture path per packet, each
// beside a plain step-by-step form measured in the same run. Before timing,
// the program checks that both forms give the same bytes on a spread of
// inputs and stops with status 1 when they do not.
//
// Benchmark names: <what>/<form>, form "fast" (the program's code) or
// "straight" (ComputeRawBandsStraight, std::complex and a cos() per sample).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "audio/capture_session.h"
#include "audio/sample_mixing.h"
#include "audio/spectrum_analyser.h"
#include "audio/spectrum_straight.h"

namespace {

constexpr double kRate = 48000.0;
constexpr std::uint32_t kPacketFrames = 480;  // 10 ms, stereo float: what shared mode delivers

// AnalyseSpectrum with the plain transform: same publishing steps.
void AnalyseSpectrumStraight(const std::vector<float>& samples, double rate) {
    BandBytes raw;
    if (!ComputeRawBandsStraight(samples.data(), samples.size(), rate,
                                 AnalyserSensitivity.load(std::memory_order_relaxed), raw))
        return;
    const int smoothing = AnalyserSmoothing.load(std::memory_order_relaxed);
    std::lock_guard<std::mutex> bands(BandMutex);
    SmoothBands(BandLevels, raw, smoothing);
    std::lock_guard<std::mutex> waveform(WaveformMutex);
    WaveformSamples = samples;
    for (float& v : WaveformSamples)
        if (!std::isfinite(v)) v = 0.0f;
}

// Music-like test signal: a few tones over noise.
std::vector<float> Signal(std::size_t count, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        out[i] = static_cast<float>(0.3 * std::sin(2 * 3.14159265358979 * 110.0 * t) +
                                    0.1 * std::sin(2 * 3.14159265358979 * 1234.5 * t) +
                                    0.05 * std::sin(2 * 3.14159265358979 * 7000.0 * t)) +
                 noise(rng);
    }
    return out;
}

SampleFormat StereoFloat() {
    SampleFormat f;
    f.formatTag = kWaveFormatIeeeFloat;
    f.channels = 2;
    f.samplesPerSec = static_cast<std::uint32_t>(kRate);
    f.blockAlign = 8;
    f.bitsPerSample = 32;
    return f;
}

std::vector<std::uint8_t> StereoPacket(const std::vector<float>& mono, std::size_t from) {
    std::vector<float> frames(kPacketFrames * 2);
    for (std::uint32_t i = 0; i < kPacketFrames; ++i) frames[2 * i] = frames[2 * i + 1] = mono[(from + i) % mono.size()];
    std::vector<std::uint8_t> bytes(frames.size() * 4);
    std::memcpy(bytes.data(), frames.data(), bytes.size());
    return bytes;
}

// Same bytes from both forms: raw bands over lengths, rates, sensitivities and
// awkward samples; then smoothed levels and waveform over a stream of calls.
bool FormsAgree(int& cases) {
    std::mt19937 rng(42);
    const double rates[] = {1.0, 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0};
    const std::size_t lengths[] = {1024, 2000, 4096, 4576, 8192};
    for (int round = 0; round < 8; ++round) {
        for (double rate : rates) {
            for (std::size_t length : lengths) {
                std::vector<float> s = Signal(length, static_cast<unsigned>(rng()));
                for (std::size_t i = 0; i < s.size(); ++i) {
                    if (round == 1 && i % 7 == 0) s[i] = 0.0f;
                    if (round == 2 && i % 5 == 0) s[i] = std::numeric_limits<float>::denorm_min();
                    if (round == 3 && i % 101 == 0) s[i] = std::numeric_limits<float>::quiet_NaN();
                    if (round == 4 && i % 13 == 0) s[i] = std::numeric_limits<float>::max();
                    if (round == 5) s[i] *= 1e-30f;
                }
                for (int sensitivity : {3, 70, 137, 200}) {
                    BandBytes fast{}, straight{};
                    ComputeRawBands(s.data(), s.size(), rate, sensitivity, fast);
                    ComputeRawBandsStraight(s.data(), s.size(), rate, sensitivity, straight);
                    ++cases;
                    if (std::memcmp(fast.data(), straight.data(), fast.size()) != 0) {
                        std::fprintf(stderr, "MISMATCH rate %g length %zu round %d sensitivity %d\n", rate, length,
                                     round, sensitivity);
                        return false;
                    }
                }
            }
        }
    }
    // Published state over a stream of calls.
    const std::vector<float> music = Signal(48000, 9);
    BandBytes levelsFast{}, levelsStraight{};
    std::vector<float> waveFast, waveStraight;
    std::vector<float> block;
    for (std::size_t at = 0; at + 4576 <= music.size(); at += 480) {
        block.assign(music.begin() + static_cast<std::ptrdiff_t>(at), music.begin() + static_cast<std::ptrdiff_t>(at + 4576));
        BandLevels = levelsFast;
        AnalyseSpectrum(block, kRate);
        levelsFast = BandLevels;
        waveFast = WaveformSamples;
        BandLevels = levelsStraight;
        AnalyseSpectrumStraight(block, kRate);
        levelsStraight = BandLevels;
        waveStraight = WaveformSamples;
        ++cases;
        if (levelsFast != levelsStraight || waveFast != waveStraight) {
            std::fprintf(stderr, "MISMATCH in published levels at sample %zu\n", at);
            return false;
        }
    }
    BandLevels.fill(0);
    return true;
}

// Blocks of a second of sound, one packet apart, taken in turn: the data
// changes from call to call as it does in capture.
std::vector<std::vector<float>> Blocks() {
    const std::vector<float> music = Signal(48000 + kAnalysisSize + kPacketFrames, 1);
    std::vector<std::vector<float>> blocks;
    for (std::size_t at = 0; at + kAnalysisSize + kPacketFrames <= music.size(); at += kPacketFrames)
        blocks.emplace_back(music.begin() + static_cast<std::ptrdiff_t>(at),
                            music.begin() + static_cast<std::ptrdiff_t>(at + kAnalysisSize + kPacketFrames));
    return blocks;
}

void AnalyseFast(benchmark::State& state) {
    const std::vector<std::vector<float>> blocks = Blocks();
    std::size_t next = 0;
    for (auto _ : state) {
        AnalyseSpectrum(blocks[next], kRate);
        next = (next + 1) % blocks.size();
        benchmark::ClobberMemory();
    }
}

void AnalyseStraight(benchmark::State& state) {
    const std::vector<std::vector<float>> blocks = Blocks();
    std::size_t next = 0;
    for (auto _ : state) {
        AnalyseSpectrumStraight(blocks[next], kRate);
        next = (next + 1) % blocks.size();
        benchmark::ClobberMemory();
    }
}

// One 10 ms stereo float packet into a full buffer: mix, analyse, trim.
void PacketFast(benchmark::State& state) {
    const std::vector<float> music = Signal(48000, 2);
    std::vector<std::vector<std::uint8_t>> packets;
    for (std::size_t at = 0; at + kPacketFrames <= music.size(); at += kPacketFrames)
        packets.push_back(StereoPacket(music, at));
    CaptureSession session;
    BeginCaptureSession(session, StereoFloat(), 10000, 0);
    std::size_t next = 0;
    for (int i = 0; i < 10; ++i) CapturePacket(session, packets[next++].data(), kPacketFrames, false, 0);
    for (auto _ : state) {
        CapturePacket(session, packets[next].data(), kPacketFrames, false, 0);
        next = (next + 1) % packets.size();
        benchmark::ClobberMemory();
    }
}

// The same path read plainly: ReadSample per channel, push_back, the plain
// analysis, erase.
void PacketStraight(benchmark::State& state) {
    const std::vector<float> music = Signal(48000, 2);
    std::vector<std::vector<std::uint8_t>> packets;
    for (std::size_t at = 0; at + kPacketFrames <= music.size(); at += kPacketFrames)
        packets.push_back(StereoPacket(music, at));
    const SampleFormat format = StereoFloat();
    std::vector<float> buffer;
    std::size_t next = 0;
    auto packet = [&](const std::uint8_t* data) {
        for (std::uint32_t f = 0; f < kPacketFrames; ++f) {
            float sum = 0.0f;
            for (unsigned c = 0; c < format.channels; ++c) sum += ReadSample(data, f, c, format);
            buffer.push_back(sum / static_cast<float>(format.channels));
        }
        if (buffer.size() > kAnalysisSize) {
            AnalyseSpectrumStraight(buffer, kRate);
            buffer.erase(buffer.begin(), buffer.end() - static_cast<std::ptrdiff_t>(kAnalysisSize));
        }
    };
    for (int i = 0; i < 10; ++i) packet(packets[next++].data());
    for (auto _ : state) {
        packet(packets[next].data());
        next = (next + 1) % packets.size();
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(AnalyseFast)->Name("AnalyseSpectrum/fast")->Unit(benchmark::kMicrosecond);
BENCHMARK(AnalyseStraight)->Name("AnalyseSpectrum/straight")->Unit(benchmark::kMicrosecond);
BENCHMARK(PacketFast)->Name("CapturePacket/fast")->Unit(benchmark::kMicrosecond);
BENCHMARK(PacketStraight)->Name("CapturePacket/straight")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    int cases = 0;
    if (!FormsAgree(cases)) return 1;
    std::printf("identical output bytes: %d cases\n", cases);
    std::fflush(stdout);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
