// Endpoint enumeration, default lookups, source switching and the capture
// thread. Every Core Audio failure is silent: an unreadable endpoint is left
// out; a failed set-up, or any failed read of the stream (the endpoint lost),
// ends the thread. The thread polls:
// it reads every packet that is ready, then sleeps about half a device period
// (IdleWaitMs: 5 ms at the usual 10 ms period, where a 1 ms sleep woke it a
// thousand times a second), short enough that the endpoint's buffer never
// fills between two looks. CaptureRunning is read before every packet, so a
// stop takes at most one packet's analysis plus that wait.
#include "audio/capture.h"

#include <mmdeviceapi.h>
#include <propidl.h>
// PKEY_Device_FriendlyName is in no library: defined here, once.
#include <initguid.h>
#include <functiondiscoverykeys_devpkey.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "audio/capture_session.h"
#include "audio/source_selection.h"
#include "audio/spectrum_analyser.h"
#include "core/app_settings.h"

std::atomic<bool> CaptureRunning{false};
JoinableThread CaptureThreadObject;

namespace {

ComPtr<IMMDeviceEnumerator> CreateEnumerator() {
    ComPtr<IMMDeviceEnumerator> enumerator;
    if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                enumerator.put_void())))
        return {};
    return enumerator;
}

struct CoTaskFree {
    void operator()(void* p) const { CoTaskMemFree(p); }
};
using CoTaskText = std::unique_ptr<wchar_t, CoTaskFree>;
using CoTaskFormat = std::unique_ptr<WAVEFORMATEX, CoTaskFree>;

struct PropVariantValue {
    PROPVARIANT value;
    PropVariantValue() { PropVariantInit(&value); }
    ~PropVariantValue() { PropVariantClear(&value); }
    PropVariantValue(const PropVariantValue&) = delete;
    PropVariantValue& operator=(const PropVariantValue&) = delete;
};

// The endpoint's id, or empty.
std::wstring DeviceId(IMMDevice* device) {
    wchar_t* raw = nullptr;
    if (FAILED(device->GetId(&raw)) || !raw) return {};
    const CoTaskText id(raw);
    return id.get();
}

void AppendEndpoints(IMMDeviceEnumerator* enumerator, EDataFlow flow, bool playback, DeviceList& out) {
    ComPtr<IMMDeviceCollection> collection;
    if (FAILED(enumerator->EnumAudioEndpoints(flow, DEVICE_STATE_ACTIVE, collection.put()))) return;
    UINT count = 0;
    if (FAILED(collection->GetCount(&count))) return;
    for (UINT i = 0; i < count; ++i) {
        ComPtr<IMMDevice> device;
        if (FAILED(collection->Item(i, device.put()))) continue;
        const std::wstring id = DeviceId(device.get());
        if (id.empty()) continue;
        DWORD state = 0;
        if (FAILED(device->GetState(&state))) continue;
        ComPtr<IPropertyStore> properties;
        if (FAILED(device->OpenPropertyStore(STGM_READ, properties.put()))) continue;
        PropVariantValue name;
        if (FAILED(properties->GetValue(PKEY_Device_FriendlyName, &name.value))) continue;
        const wchar_t* text = name.value.vt == VT_LPWSTR ? name.value.pwszVal : nullptr;
        out.push_back({id, EndpointDisplayName(text), playback});
    }
}

std::uint64_t SteadyNowUs() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

void SleepMs(std::uint32_t ms) { Sleep(ms); }

// The endpoint's capture client as the capture loop reads it.
PacketSource EndpointPackets(IAudioCaptureClient* capture) {
    PacketSource source;
    source.nextPacketSize = [capture](std::uint32_t& frames) {
        UINT32 packet = 0;
        if (FAILED(capture->GetNextPacketSize(&packet))) return false;
        frames = packet;
        return true;
    };
    source.getPacket = [capture](const std::uint8_t*& data, std::uint32_t& frames, bool& silent) {
        BYTE* buffer = nullptr;
        UINT32 count = 0;
        DWORD flags = 0;
        const HRESULT got = capture->GetBuffer(&buffer, &count, &flags, nullptr, nullptr);
        if (FAILED(got)) return PacketRead::Failed;
        if (got == AUDCLNT_S_BUFFER_EMPTY) return PacketRead::None;
        data = buffer;
        frames = count;
        silent = (flags & AUDCLNT_BUFFERFLAGS_SILENT) != 0;
        return PacketRead::Packet;
    };
    source.releasePacket = [capture](std::uint32_t frames) { capture->ReleaseBuffer(frames); };
    source.running = [] { return CaptureRunning.load(); };
    source.nowUs = CaptureClockUs;
    source.wait = CaptureWait;
    return source;
}

void RunCapture(const DeviceEntry& entry) {
    CaptureStream stream;
    const CaptureStreamOpener open = OpenCaptureStream;
    if (!open || !open(entry, stream) || !stream.capture) return;
    CaptureSession session;
    BeginCaptureSession(session, stream.format, stream.periodUs, CaptureClockUs());
    RunCaptureLoop(session, EndpointPackets(stream.capture.get()), IdleWaitMs(stream.periodUs, stream.bufferUs));
}

unsigned __stdcall CaptureThreadEntry(void* argument) {
    const std::unique_ptr<DeviceEntry> entry(static_cast<DeviceEntry*>(argument));
    CaptureThread(std::move(*entry));
    return 0;
}

// Starts the capture thread on a copy of the entry; false when it cannot start.
bool StartCaptureThread(const DeviceEntry& entry) {
    std::unique_ptr<DeviceEntry> copy(new (std::nothrow) DeviceEntry(entry));
    const ThreadStartFunction start = StartCaptureThreadFunction;
    if (!copy || !start) return false;
    const HANDLE thread = start(CaptureThreadEntry, copy.get());
    if (!thread) return false;
    copy.release();  // the thread owns it now
    CaptureThreadObject.Adopt(thread);
    return true;
}

}  // namespace

ThreadStartFunction StartCaptureThreadFunction = StartThread;
CaptureStreamOpener OpenCaptureStream = OpenEndpointStream;
CaptureClockFunction CaptureClockUs = SteadyNowUs;
CaptureWaitFunction CaptureWait = SleepMs;

CaptureStream::~CaptureStream() {
    if (client) client->Stop();
}

bool OpenEndpointStream(const DeviceEntry& entry, CaptureStream& stream) {
    ComPtr<IMMDeviceEnumerator> enumerator = CreateEnumerator();
    if (!enumerator) return false;
    ComPtr<IMMDevice> device;
    if (FAILED(enumerator->GetDevice(entry.id.c_str(), device.put()))) return false;
    if (FAILED(device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, stream.client.put_void()))) {
        stream.client.Reset();
        return false;
    }
    IAudioClient* client = stream.client.get();

    WAVEFORMATEX* rawFormat = nullptr;
    if (FAILED(client->GetMixFormat(&rawFormat)) || !rawFormat) return false;
    const CoTaskFormat mixFormat(rawFormat);
    const DWORD streamFlags = entry.playback ? AUDCLNT_STREAMFLAGS_LOOPBACK : AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM;
    if (FAILED(client->Initialize(AUDCLNT_SHAREMODE_SHARED, streamFlags, 0, 0, mixFormat.get(), nullptr))) return false;
    if (FAILED(client->GetService(__uuidof(IAudioCaptureClient), stream.capture.put_void()))) return false;
    if (FAILED(client->Start())) return false;
    stream.format = SampleFormatFromWave(mixFormat.get());

    // The device period (100-ns units) sets the wait between looks and tells
    // a stopped loopback stream from a late packet; the buffer bounds the wait.
    REFERENCE_TIME period = 0;
    REFERENCE_TIME minimumPeriod = 0;
    if (SUCCEEDED(client->GetDevicePeriod(&period, &minimumPeriod)) && period > 0)
        stream.periodUs = static_cast<std::uint64_t>(period) / 10;
    UINT32 bufferFrames = 0;
    if (SUCCEEDED(client->GetBufferSize(&bufferFrames)) && stream.format.samplesPerSec > 0)
        stream.bufferUs = static_cast<std::uint64_t>(bufferFrames) * 1000000 / stream.format.samplesPerSec;
    return true;
}

SampleFormat SampleFormatFromWave(const WAVEFORMATEX* format) {
    SampleFormat out;
    if (!format) return out;
    out.formatTag = format->wFormatTag;
    out.channels = format->nChannels;
    out.samplesPerSec = format->nSamplesPerSec;
    out.blockAlign = format->nBlockAlign;
    out.bitsPerSample = format->wBitsPerSample;
    // The subformat is there only when cbSize says the extension follows.
    if (format->wFormatTag == WAVE_FORMAT_EXTENSIBLE &&
        format->cbSize >= sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX)) {
        const auto* extensible = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(format);
        static_assert(sizeof(extensible->SubFormat) == sizeof(out.subFormat), "GUID size");
        std::memcpy(out.subFormat.data(), &extensible->SubFormat, out.subFormat.size());
    }
    return out;
}

float ReadSample(const BYTE* data, UINT32 frame, UINT32 channel, const WAVEFORMATEX* format) {
    if (!data || !format) return 0.0f;
    return ReadSample(data, frame, static_cast<unsigned>(channel), SampleFormatFromWave(format));
}

DeviceList EnumerateAudioDevices() {
    DeviceList list;
    ComPtr<IMMDeviceEnumerator> enumerator = CreateEnumerator();
    if (!enumerator) return list;
    AppendEndpoints(enumerator.get(), eRender, true, list);
    AppendEndpoints(enumerator.get(), eCapture, false, list);
    return list;
}

std::wstring GetDefaultDeviceId(int flow) {
    if (flow != 0 && flow != 1) return {};
    ComPtr<IMMDeviceEnumerator> enumerator = CreateEnumerator();
    if (!enumerator) return {};
    ComPtr<IMMDevice> device;
    if (FAILED(enumerator->GetDefaultAudioEndpoint(flow == 0 ? eRender : eCapture, eMultimedia, device.put())))
        return {};
    return DeviceId(device.get());
}

void RefreshAudioDeviceList() {
    DeviceList fresh = EnumerateAudioDevices();
    AppSettings& settings = GetSettings();
    settings.selectedSourceIndex = FollowSourceIndex(AudioDeviceList, fresh, settings.selectedSourceIndex);
    AudioDeviceList = std::move(fresh);
}

void SelectCaptureDevice(const std::wstring& id) {
    CaptureRunning = false;
    if (CaptureThreadObject.joinable()) CaptureThreadObject.join();
    const int index = ApplySourceSelection(GetSettings(), AudioDeviceList, id);
    if (index < 0) return;
    CaptureRunning = true;
    if (StartCaptureThread(AudioDeviceList[static_cast<std::size_t>(index)])) return;
    // No thread: capture has stopped, as if it had ended at once.
    CaptureRunning = false;
    ClearPublishedBands();
}

void UseDefaultDevice() {
    const std::wstring playbackId = GetDefaultDeviceId(0);
    const std::wstring recordingId = GetDefaultDeviceId(1);
    const int index = ApplyDefaultSource(GetSettings(), AudioDeviceList, playbackId, recordingId);
    if (index < 0) return;
    const std::wstring id = AudioDeviceList[static_cast<std::size_t>(index)].id;
    SelectCaptureDevice(id);
}

void CaptureThread(DeviceEntry entry) {
    const HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (SUCCEEDED(init) || init == RPC_E_CHANGED_MODE) RunCapture(entry);
    // Whatever ended the capture, the bars fall instead of freezing.
    ClearPublishedBands();
    if (SUCCEEDED(init)) CoUninitialize();
}
