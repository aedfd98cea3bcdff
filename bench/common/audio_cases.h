// The cases of the audio benchmarks, shared by the native build (Google
// Benchmark, bench/native/audio_bench.cpp) and the Windows build run under
// Wine (bench/windows/audio_bench.cpp): the band analysis per call and the
// capture path per packet, each in the program's form ("fast") and in a plain
// step-by-step form ("straight", ComputeRawBandsStraight, std::complex and a
// cos() per sample), and the check that both forms give the same bytes.
// Pure: no Windows header.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <random>
#include <vector>

#include "audio/capture_session.h"
#include "audio/sample_mixing.h"
#include "audio/spectrum_analyser.h"
#include "audio/spectrum_straight.h"

namespace audio_bench {

constexpr double kRate = 48000.0;
constexpr std::uint32_t kPacketFrames = 480;  // 10 ms, stereo float: what shared mode delivers

// AnalyseSpectrum with the plain transform: same publishing steps.
inline void AnalyseSpectrumStraight(const std::vector<float>& samples, double rate) {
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
inline std::vector<float> Signal(std::size_t count, unsigned seed) {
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

inline SampleFormat StereoFloat() {
    SampleFormat f;
    f.formatTag = kWaveFormatIeeeFloat;
    f.channels = 2;
    f.samplesPerSec = static_cast<std::uint32_t>(kRate);
    f.blockAlign = 8;
    f.bitsPerSample = 32;
    return f;
}

inline std::vector<std::uint8_t> StereoPacket(const std::vector<float>& mono, std::size_t from) {
    std::vector<float> frames(kPacketFrames * 2);
    for (std::uint32_t i = 0; i < kPacketFrames; ++i)
        frames[2 * i] = frames[2 * i + 1] = mono[(from + i) % mono.size()];
    std::vector<std::uint8_t> bytes(frames.size() * 4);
    std::memcpy(bytes.data(), frames.data(), bytes.size());
    return bytes;
}

// Same bytes from both forms: raw bands over lengths, rates, sensitivities and
// awkward samples; then smoothed levels and waveform over a stream of calls.
inline bool FormsAgree(int& cases) {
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
        block.assign(music.begin() + static_cast<std::ptrdiff_t>(at),
                     music.begin() + static_cast<std::ptrdiff_t>(at + 4576));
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
inline std::vector<std::vector<float>> Blocks() {
    const std::vector<float> music = Signal(48000 + kAnalysisSize + kPacketFrames, 1);
    std::vector<std::vector<float>> blocks;
    for (std::size_t at = 0; at + kAnalysisSize + kPacketFrames <= music.size(); at += kPacketFrames)
        blocks.emplace_back(music.begin() + static_cast<std::ptrdiff_t>(at),
                            music.begin() + static_cast<std::ptrdiff_t>(at + kAnalysisSize + kPacketFrames));
    return blocks;
}

// One call of AnalyseSpectrum, or of its straight form, per step: blocks of a
// second of sound, one packet apart, taken in turn.
class AnalyseCase {
public:
    explicit AnalyseCase(bool fast) : fast_(fast), blocks_(Blocks()) {}
    void Step() {
        if (fast_)
            AnalyseSpectrum(blocks_[next_], kRate);
        else
            AnalyseSpectrumStraight(blocks_[next_], kRate);
        next_ = (next_ + 1) % blocks_.size();
    }

private:
    bool fast_;
    std::vector<std::vector<float>> blocks_;
    std::size_t next_ = 0;
};

// One 10 ms stereo float packet into a full buffer per step: mix, analyse,
// trim. The fast form is the program's CapturePacket; the straight one reads
// the same path plainly: ReadSample per channel, push_back, the plain
// analysis, erase.
class PacketCase {
public:
    explicit PacketCase(bool fast) : fast_(fast) {
        const std::vector<float> music = Signal(48000, 2);
        for (std::size_t at = 0; at + kPacketFrames <= music.size(); at += kPacketFrames)
            packets_.push_back(StereoPacket(music, at));
        if (fast_) BeginCaptureSession(session_, StereoFloat(), 10000, 0);
        for (int i = 0; i < 10; ++i) Step();
    }
    void Step() {
        const std::uint8_t* data = packets_[next_].data();
        if (fast_)
            CapturePacket(session_, data, kPacketFrames, false, 0);
        else
            StraightPacket(data);
        next_ = (next_ + 1) % packets_.size();
    }

private:
    void StraightPacket(const std::uint8_t* data) {
        for (std::uint32_t f = 0; f < kPacketFrames; ++f) {
            float sum = 0.0f;
            for (unsigned c = 0; c < format_.channels; ++c) sum += ReadSample(data, f, c, format_);
            buffer_.push_back(sum / static_cast<float>(format_.channels));
        }
        if (buffer_.size() > kAnalysisSize) {
            AnalyseSpectrumStraight(buffer_, kRate);
            buffer_.erase(buffer_.begin(), buffer_.end() - static_cast<std::ptrdiff_t>(kAnalysisSize));
        }
    }

    bool fast_;
    std::vector<std::vector<std::uint8_t>> packets_;
    CaptureSession session_;
    const SampleFormat format_ = StereoFloat();
    std::vector<float> buffer_;
    std::size_t next_ = 0;
};

}  // namespace audio_bench
