// Plays a sine into a playback endpoint through WASAPI shared mode, for tests
// that capture what the null sink carries.
#pragma once

#include <windows.h>
#include <audioclient.h>
#include <mmdeviceapi.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "audio/capture.h"
#include "core/com_ptr.h"
#include "support/win_test_support.h"

namespace testing_support {

// Plays a sine into one playback endpoint until stopped.
class ToneRenderer {
public:
    ~ToneRenderer() { Stop(); }
    bool Start(const std::wstring& endpointId, double frequency, float amplitude) {
        running_ = true;
        started_ = false;
        failed_ = false;
        thread_ = std::thread([=] { Run(endpointId, frequency, amplitude); });
        WaitFor([&] { return started_.load() || failed_.load(); }, kSignTimeoutMs);
        return started_.load();
    }
    void Stop() {
        running_ = false;
        if (thread_.joinable()) thread_.join();
    }

private:
    void Run(const std::wstring& endpointId, double frequency, float amplitude) {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        // Play is a separate function so that its COM pointers are released before CoUninitialize
        // runs.
        Play(endpointId, frequency, amplitude);
        // Each early return in Play leaves started_ false, which becomes the failure that Start is
        // waiting for.
        failed_ = !started_;
        CoUninitialize();
    }
    void Play(const std::wstring& endpointId, double frequency, float amplitude) {
        ComPtr<IMMDeviceEnumerator> enumerator;
        if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                    enumerator.put_void())))
            return;
        ComPtr<IMMDevice> device;
        if (FAILED(enumerator->GetDevice(endpointId.c_str(), device.put()))) return;
        ComPtr<IAudioClient> client;
        if (FAILED(device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, client.put_void()))) return;
        WAVEFORMATEX* mix = nullptr;
        if (FAILED(client->GetMixFormat(&mix))) return;
        const SampleFormat format = SampleFormatFromWave(mix);
        // The duration counts 100 ns units: 1000000 is 100 ms.
        const HRESULT init = client->Initialize(AUDCLNT_SHAREMODE_SHARED, 0, 1000000, 0, mix, nullptr);
        CoTaskMemFree(mix);
        if (FAILED(init)) return;
        if (!IsFloatFormat(format) && format.bitsPerSample != 16) return;
        UINT32 bufferFrames = 0;
        if (FAILED(client->GetBufferSize(&bufferFrames))) return;
        ComPtr<IAudioRenderClient> render;
        if (FAILED(client->GetService(__uuidof(IAudioRenderClient), render.put_void()))) return;

        // Runs on across fills, so the sine's phase has no jump between buffers.
        std::uint64_t frame = 0;
        auto fill = [&](UINT32 frames) {
            BYTE* data = nullptr;
            if (frames == 0 || FAILED(render->GetBuffer(frames, &data))) return;
            for (UINT32 f = 0; f < frames; ++f, ++frame) {
                const double s = amplitude * std::sin(2.0 * 3.14159265358979323846 * frequency *
                                                      static_cast<double>(frame) / format.samplesPerSec);
                for (unsigned c = 0; c < format.channels; ++c) {
                    // Samples are interleaved: in stereo, frame 2, channel 1 is sample 5, at byte
                    // 20 for floats or 10 for 16-bit.
                    const std::size_t at = (static_cast<std::size_t>(f) * format.channels + c);
                    if (IsFloatFormat(format)) {
                        const float v = static_cast<float>(s);
                        std::memcpy(data + at * 4, &v, 4);
                    } else {
                        // An s of 0.5 becomes 16383; amplitude must stay within 1 to fit the type.
                        const auto v = static_cast<std::int16_t>(s * 32767.0);
                        std::memcpy(data + at * 2, &v, 2);
                    }
                }
            }
            render->ReleaseBuffer(frames, 0);
        };
        // Queues a full buffer before the stream starts, so playback begins with the tone.
        fill(bufferFrames);
        if (FAILED(client->Start())) return;
        started_ = true;
        while (running_) {
            UINT32 padding = 0;
            if (FAILED(client->GetCurrentPadding(&padding))) break;
            // Padding is what is still queued: with 4800 frames and 3840 waiting, 960 are written.
            fill(bufferFrames - padding);
            Sleep(5);
        }
        client->Stop();
    }

    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> started_{false};
    std::atomic<bool> failed_{false};
};

}  // namespace testing_support
