// Audio endpoints and the capture thread: WASAPI in shared mode, loopback for
// playback endpoints, every frame mixed to mono and handed to the analyser.
// Everything here except CaptureThread runs on the UI thread.
#pragma once

#include <windows.h>
#include <audioclient.h>
#include <mmreg.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "audio/sample_mixing.h"
#include "audio/source_selection.h"
#include "core/com_ptr.h"
#include "core/thread_start.h"

// Set while the capture thread may run; cleared to stop it (sequentially consistent).
extern std::atomic<bool> CaptureRunning;
// The one capture thread; joined before another starts and at exit.
extern JoinableThread CaptureThreadObject;

// How the capture thread is started: StartThread, its handle or null when no
// thread can be made. Tests replace it.
using ThreadStartFunction = HANDLE (*)(ThreadEntry entry, void* argument);
extern ThreadStartFunction StartCaptureThreadFunction;

// A started stream as the capture loop reads it.
struct CaptureStream {
    ComPtr<IAudioClient> client;  // stopped before it is released; may be empty
    ComPtr<IAudioCaptureClient> capture;
    SampleFormat format;
    std::uint64_t periodUs = 0;  // device period, 0 when unknown
    std::uint64_t bufferUs = 0;  // endpoint buffer, 0 when unknown

    CaptureStream() = default;
    ~CaptureStream();
    CaptureStream(const CaptureStream&) = delete;
    CaptureStream& operator=(const CaptureStream&) = delete;
};

// Opens the endpoint of an entry in shared mode (loopback for a playback
// entry) and starts it; false when a set-up step fails.
bool OpenEndpointStream(const DeviceEntry& entry, CaptureStream& stream);
// How the capture thread opens its stream: OpenEndpointStream; tests replace
// it to hand the thread packets of their own.
using CaptureStreamOpener = bool (*)(const DeviceEntry& entry, CaptureStream& stream);
extern CaptureStreamOpener OpenCaptureStream;
// The capture thread's clock in microseconds and its wait between looks: the
// steady clock and Sleep; tests replace both with a clock of their own.
using CaptureClockFunction = std::uint64_t (*)();
using CaptureWaitFunction = void (*)(std::uint32_t ms);
extern CaptureClockFunction CaptureClockUs;
extern CaptureWaitFunction CaptureWait;

// Active playback endpoints, then active recording endpoints; unreadable
// ones are left out. Empty when the enumerator cannot be created.
DeviceList EnumerateAudioDevices();

// Id of the default endpoint of a flow (0 playback, 1 recording) for the
// multimedia role; empty when there is none or a call fails.
std::wstring GetDefaultDeviceId(int flow);

// Reads AudioDeviceList again; AppSettings::selectedSourceIndex follows its
// endpoint (-1 when that is gone). UI thread; the capture is left running.
void RefreshAudioDeviceList();

// Stops and joins the running capture, then starts one on the listed endpoint
// with that id and stores the id into AppSettings::sourceId. An id that is not
// in AudioDeviceList leaves nothing captured and the settings unchanged. A
// thread that cannot be started leaves capture stopped (CaptureRunning
// cleared, the published bands emptied).
void SelectCaptureDevice(const std::wstring& id);

// Switches to the default source (see ApplyDefaultSource). When there is no
// default endpoint in the list, the running capture keeps running.
void UseDefaultDevice();

// The capture thread's body, in a multithreaded COM apartment of its own.
// Ends by itself when the endpoint cannot be opened or a read of it fails
// (the endpoint is lost). However it ends, it leaves the published bands and
// waveform empty, as in silence.
void CaptureThread(DeviceEntry entry);

// The reading fields of a WAVEFORMATEX (with its extensible subformat when
// cbSize covers it).
SampleFormat SampleFormatFromWave(const WAVEFORMATEX* format);

// One sample of a captured buffer, as the pure ReadSample reads it.
float ReadSample(const BYTE* data, UINT32 frame, UINT32 channel, const WAVEFORMATEX* format);
