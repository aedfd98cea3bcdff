// What the capture thread does with each packet, and its loop, apart from
// talking to the endpoint. Pure: no Windows header; the time and the waits
// come from the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "audio/sample_mixing.h"

// A stall of this many device periods, and at least kMinStallUs, means the
// stream has stopped delivering (loopback of an endpoint that plays nothing)
// rather than that a packet is late.
constexpr std::uint64_t kStallPeriods = 4;
constexpr std::uint64_t kMinStallUs = 100000;
// At most this many periods of silence are fed per idle pass; older time is
// dropped (after a suspend there is no point replaying hours of silence).
constexpr std::uint64_t kMaxSilenceChunks = 16;

struct CaptureSession {
    SampleFormat format;
    std::vector<float> samples;      // mono; 0..4096 between packets
    std::uint64_t periodUs = 10000;  // the device period
    std::uint64_t fedUntilUs = 0;    // time up to which samples were appended
    bool stalled = false;            // feeding silence until the next packet
};

// Prepares a session for a stream that starts at nowUs. A period of 0 counts
// as 10 ms.
void BeginCaptureSession(CaptureSession& session, const SampleFormat& format, std::uint64_t periodUs,
                         std::uint64_t nowUs);

// Mixes one packet into the buffer (a silent packet as zeros).
void MixPacket(CaptureSession& session, const std::uint8_t* data, std::uint32_t frames, bool silent,
               std::uint64_t nowUs);

// After a packet: when more than 4096 samples are held, analyses the buffer at
// the format's rate and keeps its last 4096 samples.
void AnalyseHeldSamples(CaptureSession& session);

// MixPacket, then AnalyseHeldSamples.
void CapturePacket(CaptureSession& session, const std::uint8_t* data, std::uint32_t frames, bool silent,
                   std::uint64_t nowUs);

// For a pass that found no packet. Once nothing has arrived for a stall, feeds
// one period of zeros, each followed by AnalyseHeldSamples, for every period
// elapsed since the last samples (the stall itself included, then each period
// as it passes), so that the levels fall as in true silence. Returns the
// number of periods fed.
std::uint64_t CaptureIdle(CaptureSession& session, std::uint64_t nowUs);

// A pass that finds no packet waits this long before the next: half a device
// period (a period of 0 counts as 10 ms), at most a quarter of the endpoint's
// buffer (0 when unknown), so that the buffer never fills between two looks;
// whole milliseconds, at least 1 and at most 20 (a stop waits that long).
std::uint32_t IdleWaitMs(std::uint64_t periodUs, std::uint64_t bufferUs);

// What reading an announced packet gave.
enum class PacketRead {
    Packet,  // data, frames and silent are set; released after use
    None,    // none after all: announced but not delivered
    Failed,  // the stream is lost
};

// What the capture loop reads a started stream through, and its clock.
struct PacketSource {
    // The frames of the next packet, 0 when none is ready; false when the
    // stream is lost.
    std::function<bool(std::uint32_t& frames)> nextPacketSize;
    std::function<PacketRead(const std::uint8_t*& data, std::uint32_t& frames, bool& silent)> getPacket;
    std::function<void(std::uint32_t frames)> releasePacket;
    // Whether the loop may go on; asked before every packet.
    std::function<bool()> running;
    std::function<std::uint64_t()> nowUs;
    std::function<void(std::uint32_t ms)> wait;
};

// Passes while the source runs. A pass reads every ready packet (mixed, then
// analysed once more than 4096 samples are held) or, when none is ready or an
// announced one is not delivered, feeds a stalled stream's silence
// (CaptureIdle). Then it waits waitMs. Returns when the source stops running
// or a read fails (the stream is lost).
void RunCaptureLoop(CaptureSession& session, const PacketSource& source, std::uint32_t waitMs);
