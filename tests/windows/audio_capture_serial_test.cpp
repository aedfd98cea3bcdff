// Capture against the real endpoints of the test machine (under Wine:
// PulseAudio with a null sink whose monitor is the default recording
// endpoint). The tone is rendered by the test itself, through WASAPI shared
// mode on the default playback endpoint, while the capture thread reads the
// recording endpoint. Serial: the tone goes into the one shared sink.
#include <gtest/gtest.h>

#include <windows.h>
#include <audioclient.h>
#include <mmdeviceapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "app/startup.h"
#include "audio/capture.h"
#include "audio/source_selection.h"
#include "audio/spectrum_analyser.h"
#include "core/app_settings.h"
#include "core/com_ptr.h"
#include "support/tone_renderer.h"
#include "support/win_test_support.h"

namespace {

using testing_support::kSignTimeoutMs;
using testing_support::WaitFor;

// The 1000 Hz test tone lies just under this band's upper edge, so changing the tone or the band
// edges by a few hertz would move the peak into band 53.
constexpr int kToneBand = 52;  // 25 * 800^(52/96) = 934 Hz .. 1002 Hz

// gtest takes ownership of the environment and runs it once around the whole program, so COM stays
// initialised on the main thread while the tests enumerate endpoints and render the tone.
class ComEnvironment : public ::testing::Environment {
public:
    void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void TearDown() override {
        // The last test may leave a joinable thread behind, so it is joined while COM is still
        // initialised here.
        StopCapture();
        CoUninitialize();
    }
    static void StopCapture() {
        // The flag must be cleared before the join, since a working capture does not end by itself
        // and the join would wait forever. The joinable check makes repeated calls harmless.
        CaptureRunning = false;
        if (CaptureThreadObject.joinable()) CaptureThreadObject.join();
    }
};
::testing::Environment* const kComEnvironment = ::testing::AddGlobalTestEnvironment(new ComEnvironment);

using testing_support::ToneRenderer;

BandBytes Levels() {
    // The return value is copied before the guard is released, so callers compare bands of one
    // published set without blocking the capture thread.
    std::lock_guard<std::mutex> lock(BandMutex);
    return BandLevels;
}

// A tie counts as not leading: with the tone band at 120, a neighbour at 119 passes and one at 120
// fails. Silence fails at band 0 already, because 0 >= 0.
bool ToneBandLeads() {
    const BandBytes levels = Levels();
    for (int b = 0; b < kBandCount; ++b)
        if (b != kToneBand && levels[b] >= levels[kToneBand]) return false;
    return levels[kToneBand] > 40;
}

// Whether the capture started last has analysed a block: a capture leaves
// the waveform empty when it ends, and the next one fills it.
bool Analysed() {
    std::lock_guard<std::mutex> lock(WaveformMutex);
    return !WaveformSamples.empty();
}

double WaveformRms() {
    std::lock_guard<std::mutex> lock(WaveformMutex);
    if (WaveformSamples.size() <= kAnalysisSize) return -1.0;
    double sum = 0.0;
    for (float v : WaveformSamples) sum += static_cast<double>(v) * v;
    return std::sqrt(sum / WaveformSamples.size());
}

int MaxLevel() {
    const BandBytes levels = Levels();
    return *std::max_element(levels.begin(), levels.end());
}

// A handle of the current capture thread that outlives its join.
HANDLE CaptureThreadHandle() {
    if (!CaptureThreadObject.joinable()) return nullptr;
    HANDLE source = CaptureThreadObject.native_handle();
    HANDLE copy = nullptr;
    // SYNCHRONIZE is the only right a wait needs. The caller owns the copy and must close it.
    if (!source || !DuplicateHandle(GetCurrentProcess(), source, GetCurrentProcess(), &copy, SYNCHRONIZE, FALSE, 0))
        return nullptr;
    return copy;
}

// With the default of 0 ms this only polls. A time-out and a failed wait both read as not ended.
bool Ended(HANDLE thread, DWORD waitMs = 0) { return WaitForSingleObject(thread, waitMs) == WAIT_OBJECT_0; }

std::set<DWORD> ProcessThreads() {
    std::set<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return ids;
    THREADENTRY32 entry{};
    // Thread32First fails unless dwSize is filled in beforehand.
    entry.dwSize = sizeof entry;
    // The snapshot covers the threads of the whole system, whatever process id was passed, so the
    // owner has to be filtered here.
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ids.insert(entry.th32ThreadID);
    CloseHandle(snapshot);
    return ids;
}

class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old thread has to be gone first: the lines below reset state it publishes to, and
        // BandLevels is filled without taking BandMutex.
        ComEnvironment::StopCapture();
        AudioDeviceList = EnumerateAudioDevices();
        // The argument picks the flow: 1 is recording, 0 is playback. Other values give an empty
        // id.
        recordingId = GetDefaultDeviceId(1);
        playbackId = GetDefaultDeviceId(0);
        BandLevels.fill(0);
        // The level thresholds in the tests (40 and 100) depend on these two values, so they are
        // fixed for each test.
        AnalyserSensitivity = 70;
        AnalyserSmoothing = 55;
        GetSettings().sourceId.clear();
        GetSettings().selectedSourceIndex = -1;
    }
    void TearDown() override { ComEnvironment::StopCapture(); }
    std::wstring recordingId;
    std::wstring playbackId;
};

TEST_F(CaptureTest, EnumeratesNamedEndpointsPlaybackFirst) {
    const DeviceList& list = AudioDeviceList;
    ASSERT_FALSE(list.empty());
    const auto firstRecording =
        std::find_if(list.begin(), list.end(), [](const DeviceEntry& e) { return !e.playback; });
    // If the first recording entry is not the first entry, at least one playback endpoint stands
    // before it.
    ASSERT_NE(list.begin(), firstRecording) << "no playback endpoint";
    ASSERT_NE(list.end(), firstRecording) << "no recording endpoint";
    EXPECT_TRUE(std::none_of(firstRecording, list.end(), [](const DeviceEntry& e) { return e.playback; }));
    std::set<std::wstring> ids;
    for (const DeviceEntry& e : list) {
        EXPECT_FALSE(e.id.empty());
        EXPECT_FALSE(e.name.empty());
        ids.insert(e.id);
    }
    // The set drops duplicates, so equal sizes mean that no id is listed twice.
    EXPECT_EQ(list.size(), ids.size());

    // The defaults are listed, each in its own flow.
    const int playback = FindDeviceIndex(list, playbackId);
    const int recording = FindDeviceIndex(list, recordingId);
    ASSERT_GE(playback, 0);
    ASSERT_GE(recording, 0);
    EXPECT_TRUE(list[playback].playback);
    EXPECT_FALSE(list[recording].playback);
    EXPECT_EQ(L"", GetDefaultDeviceId(2));
    EXPECT_EQ(L"", GetDefaultDeviceId(-1));
}

TEST_F(CaptureTest, RecordingEndpointFollowsToneAndFallsBackAfterIt) {
    ASSERT_GE(FindDeviceIndex(AudioDeviceList, recordingId), 0);
    ToneRenderer tone;
    ASSERT_TRUE(tone.Start(playbackId, 1000.0, 0.1f));

    SelectCaptureDevice(recordingId);
    EXPECT_EQ(recordingId, GetSettings().sourceId);
    EXPECT_TRUE(CaptureRunning.load());
    ASSERT_TRUE(WaitFor([] { return ToneBandLeads() && Levels()[kToneBand] > 100; }, kSignTimeoutMs))
        << "band " << kToneBand << " level " << int(Levels()[kToneBand]);
    // Stays in front while the tone lasts.
    Sleep(300);
    EXPECT_GT(Levels()[kToneBand], 100);
    EXPECT_TRUE(ToneBandLeads());
    // The mono mix of the two equal channels keeps the tone's amplitude.
    const double rms = 0.1 / std::sqrt(2.0);
    EXPECT_TRUE(WaitFor([&] { return std::abs(WaveformRms() - rms) <= 0.02; }, kSignTimeoutMs))
        << "waveform RMS " << WaveformRms();

    tone.Stop();
    EXPECT_TRUE(WaitFor([] { return MaxLevel() == 0; }, kSignTimeoutMs)) << "max level " << MaxLevel();
}

TEST_F(CaptureTest, SwitchingSourceJoinsTheOldThread) {
    const std::set<DWORD> before = ProcessThreads();
    SelectCaptureDevice(recordingId);
    HANDLE first = CaptureThreadHandle();
    ASSERT_NE(nullptr, first);
    ASSERT_TRUE(WaitFor(Analysed, kSignTimeoutMs)) << "the capture read nothing";
    EXPECT_FALSE(Ended(first, 200)) << "capture of the recording endpoint ended by itself";

    // Settle: Core Audio may start helper threads of its own on first use,
    // and a stream's own ones run once it delivers.
    SelectCaptureDevice(recordingId);
    EXPECT_TRUE(Ended(first)) << "old thread still running after the switch";
    CloseHandle(first);
    ASSERT_TRUE(WaitFor(Analysed, kSignTimeoutMs));
    const std::size_t settled = ProcessThreads().size();

    for (int i = 0; i < 10; ++i) {
        HANDLE old = CaptureThreadHandle();
        ASSERT_NE(nullptr, old);
        SelectCaptureDevice(recordingId);
        EXPECT_TRUE(Ended(old)) << "switch " << i;
        CloseHandle(old);
        EXPECT_TRUE(CaptureThreadObject.joinable());
    }
    // The threads of the streams before wind down on their own.
    ASSERT_TRUE(WaitFor(Analysed, kSignTimeoutMs));
    EXPECT_TRUE(WaitFor([&] { return ProcessThreads().size() <= settled; }, kSignTimeoutMs))
        << ProcessThreads().size() << " threads, " << settled << " before: left behind by switching";
    EXPECT_GE(settled, before.size() + 1);

    // An id that is not listed stops the capture and changes no setting.
    HANDLE last = CaptureThreadHandle();
    GetSettings().selectedSourceIndex = 4;
    SelectCaptureDevice(L"{0.0.1.00000000}.{missing}");
    EXPECT_TRUE(Ended(last));
    CloseHandle(last);
    EXPECT_FALSE(CaptureThreadObject.joinable());
    EXPECT_FALSE(CaptureRunning.load());
    EXPECT_EQ(recordingId, GetSettings().sourceId);
    EXPECT_EQ(4, GetSettings().selectedSourceIndex);
}

// Wine opens loopback streams but gives them no capture client, so the
// thread's set-up fails: it must end by itself, with CaptureRunning still set,
// and the next selection must still work.
TEST_F(CaptureTest, DefaultSourceIsThePlaybackEndpoint) {
    const int expected = FindDeviceIndex(AudioDeviceList, playbackId);
    ASSERT_GE(expected, 0);
    GetSettings().sourceId = L"{something}";
    UseDefaultDevice();
    EXPECT_EQ(expected, GetSettings().selectedSourceIndex);
    EXPECT_EQ(playbackId, GetSettings().sourceId);
    HANDLE loopback = CaptureThreadHandle();
    ASSERT_NE(nullptr, loopback);
    // Where loopback works the thread reads on instead.
    WaitFor([&] { return Ended(loopback) || Analysed(); }, kSignTimeoutMs);
    if (Ended(loopback)) {
        EXPECT_TRUE(CaptureRunning.load());
    }
    CloseHandle(loopback);

    SelectCaptureDevice(recordingId);
    EXPECT_EQ(recordingId, GetSettings().sourceId);
    HANDLE recording = CaptureThreadHandle();
    ASSERT_TRUE(WaitFor(Analysed, kSignTimeoutMs)) << "the capture read nothing";
    EXPECT_FALSE(Ended(recording, 200));
    CloseHandle(recording);
}

TEST_F(CaptureTest, HideAndStopCaptureStopsTimerAndThread) {
    HWND window = CreateWindowExW(0, L"STATIC", L"main", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, window);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    ASSERT_NE(0u, SetTimer(window, kRenderTimer, kRenderTimerMs, nullptr));
    SelectCaptureDevice(recordingId);
    HANDLE thread = CaptureThreadHandle();

    HideAndStopCapture(window);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_FALSE(KillTimer(window, kRenderTimer)) << "timer still set";
    EXPECT_FALSE(CaptureRunning.load());
    EXPECT_TRUE(Ended(thread, kSignTimeoutMs));
    CloseHandle(thread);
    EXPECT_TRUE(CaptureThreadObject.joinable());  // joined at exit, not here
    CaptureThreadObject.join();
    DestroyWindow(window);
}

}  // namespace
