/*
 * Finds endpoints in a device list by id and records the chosen source in the settings. The
 * lookups all go through FindDeviceIndex, since a position is valid only for the list it was found
 * in.
 */
#include "audio/source_selection.h"

#include "core/app_settings.h"

DeviceList AudioDeviceList;

std::wstring EndpointDisplayName(const wchar_t* friendlyName) {
    if (!friendlyName || !friendlyName[0]) return L"\u672A\u547D\u540D\u8BBE\u5907";  // "未命名设备"
    return friendlyName;
}

int FindDeviceIndex(const DeviceList& list, const std::wstring& id) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].id == id) return static_cast<int>(i);
    return -1;
}

int DefaultDeviceIndex(const DeviceList& list, const std::wstring& playbackId, const std::wstring& recordingId) {
    return FindDeviceIndex(list, playbackId.empty() ? recordingId : playbackId);
}

int FollowSourceIndex(const DeviceList& old, const DeviceList& fresh, int index) {
    // Checked before old is indexed, so -1 for no selection passes through as -1.
    if (index < 0 || index >= static_cast<int>(old.size())) return -1;
    return FindDeviceIndex(fresh, old[static_cast<std::size_t>(index)].id);
}

int ApplySourceSelection(AppSettings& settings, const DeviceList& list, const std::wstring& id) {
    const int index = FindDeviceIndex(list, id);
    if (index >= 0) settings.sourceId = id;
    return index;
}

int ApplyDefaultSource(AppSettings& settings, const DeviceList& list, const std::wstring& playbackId,
                       const std::wstring& recordingId) {
    // Cleared even when the default is not listed; the settings then hold an empty id and index
    // -1.
    settings.sourceId.clear();
    settings.selectedSourceIndex = DefaultDeviceIndex(list, playbackId, recordingId);
    return settings.selectedSourceIndex;
}
