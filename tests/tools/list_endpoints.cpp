// Prints the audio endpoints as the program sees them, one per line:
// "playback|recording <TAB> default|- <TAB> id <TAB> name" (UTF-8).
// Used by scripts/run to point a first run at the recording endpoint.
#include <windows.h>
#include <objbase.h>

#include <cstdio>

#include "audio/capture.h"
#include "core/text_convert.h"

int main() {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const std::wstring defaults[2] = {GetDefaultDeviceId(0), GetDefaultDeviceId(1)};
    for (const DeviceEntry& d : EnumerateAudioDevices()) {
        const bool isDefault = d.id == defaults[d.playback ? 0 : 1];
        std::printf("%s\t%s\t%s\t%s\n", d.playback ? "playback" : "recording", isDefault ? "default" : "-",
                    WideToUtf8(d.id).c_str(), WideToUtf8(d.name).c_str());
    }
    CoUninitialize();
    return 0;
}
