// The capture thread on a stream of this test's own (the stream opener and
// the thread start are replaced): every packet reaches the analyser as it
// would read straight, and however the capture ends - the endpoint lost after
// a tone, a set-up that fails, a thread that cannot start - the bars fall to
// zero, and the next selection captures again.
#include <gtest/gtest.h>

#include <windows.h>
#include <audioclient.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "audio/capture.h"
#include "audio/capture_session.h"
#include "audio/source_selection.h"
#include "audio/spectrum_analyser.h"
#include "core/app_settings.h"
#include "support/win_test_support.h"

namespace {

using testing_support::WaitFor;

constexpr UINT32 kFrames = 480;  // 10 ms at 48 kHz
constexpr int kToneBand = 52;    // holds 1 kHz
const wchar_t kSourceId[] = L"{0.0.1.00000000}.{scripted}";

SampleFormat StereoFloat() {
    SampleFormat f;
    f.formatTag = kWaveFormatIeeeFloat;
    f.channels = 2;
    f.samplesPerSec = 48000;
    f.bitsPerSample = 32;
    f.blockAlign = 8;
    return f;
}

using Packets = std::vector<std::vector<BYTE>>;

// Stereo float packets of a 1 kHz tone.
Packets TonePackets(int count) {
    Packets packets;
    std::uint64_t frame = 0;
    for (int p = 0; p < count; ++p) {
        std::vector<float> v(kFrames * 2);
        for (UINT32 i = 0; i < kFrames; ++i, ++frame)
            v[2 * i] = v[2 * i + 1] =
                0.1f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * 1000.0 * frame / 48000.0));
        std::vector<BYTE> bytes(v.size() * 4);
        std::memcpy(bytes.data(), v.data(), bytes.size());
        packets.push_back(std::move(bytes));
    }
    return packets;
}

BandBytes Levels() {
    std::lock_guard<std::mutex> lock(BandMutex);
    return BandLevels;
}

bool WaveformEmpty() {
    std::lock_guard<std::mutex> lock(WaveformMutex);
    return WaveformSamples.empty();
}

// The levels of every packet read once, in order, from silence.
BandBytes StraightLevels(const Packets& packets) {
    ClearPublishedBands();
    CaptureSession session;
    BeginCaptureSession(session, StereoFloat(), 10000, 0);
    for (const auto& p : packets) CapturePacket(session, p.data(), kFrames, false, 0);
    const BandBytes levels = Levels();
    ClearPublishedBands();
    return levels;
}

// Hands out its packets as fast as they are asked for; once all are read, it
// notes the published levels and fails from then on as an endpoint that was
// unplugged does.
class ScriptedCaptureClient final : public IAudioCaptureClient {
public:
    explicit ScriptedCaptureClient(Packets packets) : packets_(std::move(packets)) {}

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
        if (next_ >= packets_.size()) return AUDCLNT_S_BUFFER_EMPTY;
        *data = packets_[next_].data();
        *frames = kFrames;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReleaseBuffer(UINT32) override {
        ++next_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetNextPacketSize(UINT32* frames) override {
        if (next_ < packets_.size()) {
            *frames = kFrames;
            return S_OK;
        }
        if (!allRead) {
            levelsWhenAllRead = Levels();
            allRead = true;
        }
        return AUDCLNT_E_DEVICE_INVALIDATED;
    }

    std::atomic<long> references{0};
    std::atomic<bool> allRead{false};
    BandBytes levelsWhenAllRead{};

private:
    Packets packets_;
    std::size_t next_ = 0;
};

ScriptedCaptureClient* Scripted = nullptr;

bool OpenScriptedStream(const DeviceEntry&, CaptureStream& stream) {
    if (!Scripted) return false;
    Scripted->AddRef();
    stream.capture = ComPtr<IAudioCaptureClient>::Adopt(Scripted);
    stream.format = StereoFloat();
    stream.periodUs = 10000;
    stream.bufferUs = 30000;
    return true;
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
    for (const auto& p : TonePackets(10)) AppendMonoFrames(samples, p.data(), kFrames, StereoFloat(), false);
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
    }
    void TearDown() override {
        StopCapture();
        Scripted = nullptr;
        OpenCaptureStream = OpenEndpointStream;
        StartCaptureThreadFunction = savedStart;
    }
    const ThreadStartFunction savedStart = StartCaptureThreadFunction;
};

TEST_F(CaptureThreadTest, EndpointLostAfterAToneLeavesEveryBandAtZeroAndTheNextSelectionCaptures) {
    const Packets packets = TonePackets(150);
    const BandBytes straight = StraightLevels(packets);
    ASSERT_GT(straight[kToneBand], 100);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first selection" : "selected again after the loss");
        ScriptedCaptureClient client(packets);
        Scripted = &client;
        SelectCaptureDevice(kSourceId);
        EXPECT_EQ(kSourceId, GetSettings().sourceId);
        HANDLE thread = CaptureThreadHandle();
        ASSERT_NE(nullptr, thread);

        // Every packet reached the analyser, in order, as read straight.
        EXPECT_TRUE(WaitFor([&] { return client.allRead.load(); }, 10000));
        EXPECT_EQ(straight, client.levelsWhenAllRead);

        // The stream is lost: the thread ends by itself and the bars fall.
        EXPECT_TRUE(EndsWithin(thread, 10000));
        EXPECT_TRUE(CaptureRunning.load());  // nothing else is told
        EXPECT_EQ(BandBytes{}, Levels());
        EXPECT_TRUE(WaveformEmpty());
        EXPECT_EQ(0, client.references.load()) << "the stream was not let go";
        Scripted = nullptr;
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
            EXPECT_TRUE(EndsWithin(CaptureThreadHandle(), 10000));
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
