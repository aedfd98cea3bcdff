/*
 * Looks up the configured id if there is one, and asks for the default endpoints only without it.
 */
#include "app/startup_source.h"

#include "audio/source_selection.h"

int FindStartupSource(const DeviceList& devices, const std::wstring& sourceId, const std::wstring& playbackId,
                      const std::wstring& recordingId) {
    if (!sourceId.empty()) return FindDeviceIndex(devices, sourceId);
    return DefaultDeviceIndex(devices, playbackId, recordingId);
}
