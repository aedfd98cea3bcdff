// The capture thread on a stream of this test's own (the stream opener, the
// thread's clock and wait, and the thread start are replaced): a simulated
// endpoint releases packets on a clock that only the thread's waits move, so
// the thread reads every packet only if it waits as long as its loop computes
// from the device period and buffer; and however the capture ends - the
// endpoint lost or failing after a tone, a set-up that fails, a thread that
// cannot start - the bars fall to zero, and the next selection captures again.
#include <gtest/gtest.h>

#include <windows.h>
#include <audioclient.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "audio/capture.h"
#include "audio/capture_session.h"
#include "audio/source_selection.h"
#include "audio/spectrum_analyser.h"
#include "core/app_settings.h"
#include "support/simulated_capture_stream.h"
#include "support/win_test_support.h"

namespace {

using testing_support::Fault;
using testing_support::kSignTimeoutMs;
using testing_support::Packets;
using testing_support::SimulatedStream;
using testing_support::StereoFloat;
using testing_support::TonePackets;
using testing_support::WaitFor;

constexpr int kToneBand = 52;  // holds 1 kHz
const wchar_t kSourceId[] = L"{0.0.1.00000000}.{scripted}";

BandBytes Levels() { return testing_support::PublishedLevels(); }

bool WaveformEmpty() {
    std::lock_guard<std::mutex> lock(WaveformMutex);
    return WaveformSamples.empty();
}

// The levels of every packet read once, in order, from silence.
BandBytes StraightLevels(const Packets& packets) {
    const BandBytes levels = testing_support::StraightCapture(packets).levels;
    ClearPublishedBands();
    return levels;
}

// A simulated stream as the capture thread reads it: a failed read is an
// endpoint that was unplugged.
class SimulatedCaptureClient final : public IAudioCaptureClient {
public:
    explicit SimulatedCaptureClient(SimulatedStream& stream) : stream_(stream) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (riid == __uuidof(IUnknown) || riid == __uuidof(IAudioCaptureClient)) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The test owns the object; the count only shows that the thread let it go.
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--references); }

    HRESULT STDMETHODCALLTYPE GetBuffer(BYTE** data, UINT32* frames, DWORD* flags, UINT64*, UINT64*) override {
        *frames = 0;
        *flags = 0;
        const std::uint8_t* packet = nullptr;
        std::uint32_t count = 0;
        bool silent = false;
        const PacketRead read = stream_.GetPacket(packet, count, silent);
        if (read == PacketRead::Failed) return AUDCLNT_E_DEVICE_INVALIDATED;
        if (read == PacketRead::None) return AUDCLNT_S_BUFFER_EMPTY;
        *data = const_cast<BYTE*>(packet);
        *frames = count;
        *flags = silent ? AUDCLNT_BUFFERFLAGS_SILENT : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReleaseBuffer(UINT32 frames) override {
        stream_.ReleasePacket(frames);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetNextPacketSize(UINT32* frames) override {
        std::uint32_t count = 0;
        if (!stream_.NextPacketSize(count)) return AUDCLNT_E_DEVICE_INVALIDATED;
        *frames = count;
        return S_OK;
    }

    std::atomic<long> references{0};

private:
    SimulatedStream& stream_;
};

// What the scripted opener hands the thread: the client, and the device
// period and buffer it reports.
struct ScriptedEndpoint {
    SimulatedStream* stream = nullptr;
    SimulatedCaptureClient* client = nullptr;
    std::uint64_t periodUs = 10000;
    std::uint64_t bufferUs = 30000;
};
ScriptedEndpoint Scripted;

bool OpenScriptedStream(const DeviceEntry&, CaptureStream& stream) {
    if (!Scripted.client) return false;
    Scripted.client->AddRef();
    stream.capture = ComPtr<IAudioCaptureClient>::Adopt(Scripted.client);
    stream.format = StereoFloat();
    stream.periodUs = Scripted.periodUs;
    stream.bufferUs = Scripted.bufferUs;
    return true;
}

// The thread's clock is the stream's; once the outcome is known the thread
// may spin on, so its waits then also take real time.
std::uint64_t StreamClockUs() { return Scripted.stream->NowUs(); }
void StreamWait(std::uint32_t ms) {
    Scripted.stream->Wait(ms);
    if (Scripted.stream->settled) Sleep(1);
}

bool FailSetUp(const DeviceEntry&, CaptureStream&) { return false; }
HANDLE NoThread(ThreadEntry, void*) { return nullptr; }

// A handle of the current capture thread that outlives its join.
HANDLE CaptureThreadHandle() {
    HANDLE copy = nullptr;
    if (!CaptureThreadObject.joinable() || !DuplicateHandle(GetCurrentProcess(), CaptureThreadObject.native_handle(),
                                                            GetCurrentProcess(), &copy, SYNCHRONIZE, FALSE, 0))
        return nullptr;
    return copy;
}

bool EndsWithin(HANDLE thread, DWORD ms) {
    const bool ended = thread && WaitForSingleObject(thread, ms) == WAIT_OBJECT_0;
    if (thread) CloseHandle(thread);
    return ended;
}

void StopCapture() {
    CaptureRunning = false;
    if (CaptureThreadObject.joinable()) CaptureThreadObject.join();
}

// Published levels and a waveform, as a capture that was playing leaves them.
void PublishTone() {
    std::vector<float> samples;
    for (const auto& p : TonePackets(10, 0.1f))
        AppendMonoFrames(samples, p.data(), testing_support::kPacketFrames, StereoFloat(), false);
    for (int i = 0; i < 20; ++i) AnalyseSpectrum(samples, 48000.0);
}

class CaptureThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        StopCapture();
        AudioDeviceList = {DeviceEntry{L"{0.0.0.00000000}.{speakers}", L"扬声器", true},
                           DeviceEntry{kSourceId, L"测试输入", false}};
        AnalyserSensitivity = 70;
        AnalyserSmoothing = 55;
        ClearPublishedBands();
        GetSettings().sourceId.clear();
        OpenCaptureStream = OpenScriptedStream;
        CaptureClockUs = StreamClockUs;
        CaptureWait = StreamWait;
    }
    void TearDown() override {
        StopCapture();
        Scripted = {};
        OpenCaptureStream = OpenEndpointStream;
        CaptureClockUs = savedClock;
        CaptureWait = savedWait;
        StartCaptureThreadFunction = savedStart;
    }
    // Selects the scripted source on this stream and waits until the thread
    // has ended by itself or, still running, the stream's outcome is known;
    // then stops the thread. Whether it ended by itself.
    bool CaptureUntilSettled(SimulatedStream& stream, SimulatedCaptureClient& client) {
        Scripted.stream = &stream;
        Scripted.client = &client;
        SelectCaptureDevice(kSourceId);
        EXPECT_EQ(kSourceId, GetSettings().sourceId);
        const HANDLE thread = CaptureThreadHandle();
        EXPECT_NE(nullptr, thread);
        if (!thread) return false;
        // A generous bound only against a hang: the thread reads on the
        // stream's clock, however slowly it runs.
        const auto ended = [thread] { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; };
        EXPECT_TRUE(WaitFor([&] { return ended() || stream.settled; }, kSignTimeoutMs));
        const bool endedByItself = ended();
        CloseHandle(thread);
        const bool stillRunning = CaptureRunning.load();
        StopCapture();
        EXPECT_TRUE(stillRunning);  // nothing else is told, and no one stopped it before
        EXPECT_EQ(BandBytes{}, Levels());
        EXPECT_TRUE(WaveformEmpty());
        EXPECT_EQ(0, client.references.load()) << "the stream was not let go";
        Scripted = {};
        return endedByItself;
    }
    const ThreadStartFunction savedStart = StartCaptureThreadFunction;
    const CaptureClockFunction savedClock = CaptureClockUs;
    const CaptureWaitFunction savedWait = CaptureWait;
};

// A packet every device period into a buffer of a few: the thread waits
// what its loop computes from the period and the buffer, so no packet is
// overwritten and the bands come out as from every packet read straight.
TEST_F(CaptureThreadTest, ThreadWaitsWhatTheDevicePeriodAndBufferAllowAndKeepsEveryPacket) {
    struct Case {
        std::uint64_t periodUs;
        std::uint32_t bufferPackets;
    };
    const Packets packets = TonePackets(150, 0.1f);
    const BandBytes straight = StraightLevels(packets);
    ASSERT_GT(straight[kToneBand], 100);
    for (const Case c : {Case{10000, 3}, Case{10000, 1}, Case{3000, 3}, Case{20000, 2}}) {
        SCOPED_TRACE(testing::Message() << "period " << c.periodUs << " us, buffer of " << c.bufferPackets);
        SimulatedStream stream(c.periodUs, c.bufferPackets, packets);
        stream.fault = Fault::SizeFails;  // lost after the last packet, which ends the thread
        stream.faultAfter = packets.size();
        stream.endUs = stream.nowUs + 10000000;
        SimulatedCaptureClient client(stream);
        Scripted.periodUs = c.periodUs;
        Scripted.bufferUs = c.periodUs * c.bufferPackets;
        const std::uint32_t expectedWait = IdleWaitMs(Scripted.periodUs, Scripted.bufferUs);
        EXPECT_TRUE(CaptureUntilSettled(stream, client));

        EXPECT_EQ(0, stream.overwritten);
        EXPECT_EQ(packets.size(), stream.read.size());
        EXPECT_TRUE(std::is_sorted(stream.read.begin(), stream.read.end()));
        EXPECT_EQ(straight, stream.levelsAtFault);
        EXPECT_EQ(0, stream.waitsWithPacketReady);
        ASSERT_FALSE(stream.waits.empty());
        for (const std::uint32_t ms : stream.waits) ASSERT_EQ(expectedWait, ms);
    }
}

// However the endpoint fails after a tone, the bars fall: a failed read ends
// the thread at once (it empties the bands), and packets announced but never
// delivered are fed as silence from one stall after the last packet. Each
// case selects the source again after the last one's capture ended.
TEST_F(CaptureThreadTest, EveryEndpointFaultAfterAToneLetsTheBarsFallAndTheNextSelectionCaptures) {
    struct Case {
        const char* what;
        Fault fault;
        bool threadEnds;
    };
    const Case cases[] = {
        {"GetNextPacketSize fails", Fault::SizeFails, true},
        {"GetBuffer fails", Fault::ReadFails, true},
        {"packets announced, never delivered", Fault::NeverDelivered, false},
        {"GetNextPacketSize fails, selected again", Fault::SizeFails, true},
    };
    const Packets packets = TonePackets(60, 0.1f);
    const BandBytes straight = StraightLevels(packets);
    ASSERT_GT(straight[kToneBand], 100);
    const std::uint64_t fallUs = testing_support::SilenceFallUs(packets, 10000);
    ClearPublishedBands();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedStream stream(10000, 3, packets);
        stream.fault = c.fault;
        stream.faultAfter = packets.size();
        stream.endUs = stream.nowUs + 10000000;
        SimulatedCaptureClient client(stream);
        EXPECT_EQ(c.threadEnds, CaptureUntilSettled(stream, client));

        EXPECT_EQ(straight, stream.levelsAtFault);
        ASSERT_NE(0u, stream.faultUs);
        if (c.threadEnds) {
            EXPECT_EQ(stream.faultUs, stream.nowUs) << "the thread waited on after the endpoint failed";
        } else {
            ASSERT_NE(0u, stream.levelsZeroUs) << "the bars froze";
            EXPECT_LE(stream.levelsZeroUs, stream.faultUs + kMinStallUs + fallUs + 10000);
        }
    }
}

// A start that captures nothing leaves the bars as silence, never frozen.
TEST_F(CaptureThreadTest, StartThatCapturesNothingLeavesTheBarsAtZero) {
    struct Case {
        const char* what;
        CaptureStreamOpener open;
        ThreadStartFunction start;
        bool threadRuns;
    };
    const Case cases[] = {
        {"the stream cannot be set up", FailSetUp, savedStart, true},
        {"no thread can be made", OpenScriptedStream, NoThread, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StopCapture();
        PublishTone();
        ASSERT_GT(Levels()[kToneBand], 0);
        ASSERT_FALSE(WaveformEmpty());
        OpenCaptureStream = c.open;
        StartCaptureThreadFunction = c.start;

        SelectCaptureDevice(kSourceId);
        EXPECT_EQ(kSourceId, GetSettings().sourceId);
        if (c.threadRuns) {
            EXPECT_TRUE(EndsWithin(CaptureThreadHandle(), kSignTimeoutMs));
            EXPECT_TRUE(CaptureRunning.load());  // ended by itself
        } else {
            EXPECT_FALSE(CaptureThreadObject.joinable());
            EXPECT_FALSE(CaptureRunning.load());  // counts as stopped
        }
        EXPECT_EQ(BandBytes{}, Levels());
        EXPECT_TRUE(WaveformEmpty());
        StartCaptureThreadFunction = savedStart;
    }
}

}  // namespace
