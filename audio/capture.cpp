// Endpoint enumeration, default lookups, source switching and the capture
// thread. Every Core Audio failure is silent: an unreadable endpoint is left
// out, a failed set-up or a lost endpoint ends the thread. The thread polls
// (GetNextPacketSize, then Sleep(1)); CaptureRunning is read before every
// packet, so a stop takes at most one packet's analysis plus 1 ms.
#include "audio/capture.h"

#include <audioclient.h>
#include <mmdeviceapi.h>
#include <propidl.h>
// PKEY_Device_FriendlyName is in no library: defined here, once.
#include <initguid.h>
#include <functiondiscoverykeys_devpkey.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "app/startup.h"
#include "audio/capture_session.h"
#include "audio/source_selection.h"
#include "core/app_settings.h"
#include "core/com_ptr.h"

std::atomic<bool> CaptureRunning{false};
std::thread CaptureThreadObject;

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

std::uint64_t NowUs() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

// Stops the stream when the owner leaves its scope, before the client is released.
struct StreamStopper {
    IAudioClient* client;
    ~StreamStopper() { client->Stop(); }
};

void RunCapture(const DeviceEntry& entry) {
    ComPtr<IMMDeviceEnumerator> enumerator = CreateEnumerator();
    if (!enumerator) return;
    ComPtr<IMMDevice> device;
    if (FAILED(enumerator->GetDevice(entry.id.c_str(), device.put()))) return;
    ComPtr<IAudioClient> client;
    if (FAILED(device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, client.put_void()))) return;
    const StreamStopper stopper{client.get()};

    WAVEFORMATEX* rawFormat = nullptr;
    if (FAILED(client->GetMixFormat(&rawFormat)) || !rawFormat) return;
    const CoTaskFormat mixFormat(rawFormat);
    const DWORD streamFlags = entry.playback ? AUDCLNT_STREAMFLAGS_LOOPBACK : AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM;
    if (FAILED(client->Initialize(AUDCLNT_SHAREMODE_SHARED, streamFlags, 0, 0, mixFormat.get(), nullptr))) return;
    ComPtr<IAudioCaptureClient> capture;
    if (FAILED(client->GetService(__uuidof(IAudioCaptureClient), capture.put_void()))) return;
    if (FAILED(client->Start())) return;

    // The device period (100-ns units) tells a stopped loopback stream from a late packet.
    REFERENCE_TIME period = 0;
    REFERENCE_TIME minimumPeriod = 0;
    if (FAILED(client->GetDevicePeriod(&period, &minimumPeriod)) || period <= 0) period = 0;
    CaptureSession session;
    BeginCaptureSession(session, SampleFormatFromWave(mixFormat.get()), static_cast<std::uint64_t>(period) / 10,
                        NowUs());

    while (CaptureRunning.load()) {
        UINT32 packet = 0;
        if (FAILED(capture->GetNextPacketSize(&packet))) break;  // endpoint lost
        if (packet == 0) CaptureIdle(session, NowUs());
        while (packet != 0 && CaptureRunning.load()) {
            BYTE* data = nullptr;
            UINT32 frames = 0;
            DWORD flags = 0;
            const HRESULT got = capture->GetBuffer(&data, &frames, &flags, nullptr, nullptr);
            if (FAILED(got) || got == AUDCLNT_S_BUFFER_EMPTY) break;
            MixPacket(session, data, frames, (flags & AUDCLNT_BUFFERFLAGS_SILENT) != 0, NowUs());
            capture->ReleaseBuffer(frames);
            AnalyseHeldSamples(session);
            if (FAILED(capture->GetNextPacketSize(&packet))) break;
        }
        Sleep(1);
    }
}

}  // namespace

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

void SelectCaptureDevice(const std::wstring& id) {
    CaptureRunning = false;
    if (CaptureThreadObject.joinable()) CaptureThreadObject.join();
    const int index = ApplySourceSelection(GetSettings(), AudioDeviceList, id);
    if (index < 0) return;
    CaptureRunning = true;
    CaptureThreadObject = std::thread(CaptureThread, AudioDeviceList[static_cast<std::size_t>(index)]);
}

void UseDefaultDevice() {
    const std::wstring playbackId = GetDefaultDeviceId(0);
    const std::wstring recordingId = GetDefaultDeviceId(1);
    const int index = ApplyDefaultSource(GetSettings(), AudioDeviceList, playbackId, recordingId);
    if (index < 0) return;
    const std::wstring id = AudioDeviceList[static_cast<std::size_t>(index)].id;
    SelectCaptureDevice(id);
}

void HideAndStopCapture(HWND mainWindow) {
    KillTimer(mainWindow, kRenderTimer);
    CaptureRunning = false;
    ShowWindow(mainWindow, SW_HIDE);
}

void CaptureThread(DeviceEntry entry) {
    const HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (FAILED(init) && init != RPC_E_CHANGED_MODE) return;
    RunCapture(entry);
    if (SUCCEEDED(init)) CoUninitialize();
}
