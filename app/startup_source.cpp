#include "app/startup_source.h"

int FindStartupSource(const DeviceList& devices, const std::wstring& sourceId, const std::wstring& playbackId,
                      const std::wstring& recordingId) {
    const std::wstring& wanted = !sourceId.empty() ? sourceId : !playbackId.empty() ? playbackId : recordingId;
    if (wanted.empty()) return -1;
    for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i].id == wanted) return static_cast<int>(i);
    return -1;
}
