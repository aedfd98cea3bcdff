// Which endpoint a source selection captures and what it leaves in the
// settings. Pure: no Windows header. UI thread only.
#pragma once

#include <string>

#include "core/device_entry.h"

struct AppSettings;

// Every active endpoint, playback endpoints first (EnumerateAudioDevices):
// read at start-up and again whenever the settings window opens. UI thread only.
extern DeviceList AudioDeviceList;

// The name an endpoint is listed under: its friendly name, or "未命名设备"
// when the property has no text (null or empty).
std::wstring EndpointDisplayName(const wchar_t* friendlyName);

// Index of the first entry whose id equals id exactly, -1 when there is none.
int FindDeviceIndex(const DeviceList& list, const std::wstring& id);

// The default source: the entry of the default playback endpoint, or, only
// when there is no default playback endpoint (empty id), the entry of the
// default recording endpoint; -1 when that entry is not listed.
int DefaultDeviceIndex(const DeviceList& list, const std::wstring& playbackId, const std::wstring& recordingId);

// Where the entry that index names in old (by its id) stands in fresh, -1
// when it is gone or index names no entry: a selected source stays on its
// endpoint when the list is read again.
int FollowSourceIndex(const DeviceList& old, const DeviceList& fresh, int index);

// The settings side of SelectCaptureDevice: stores id into
// AppSettings::sourceId when it is listed. Returns its index, or -1 and leaves
// the settings alone. AppSettings::selectedSourceIndex is the caller's.
int ApplySourceSelection(AppSettings& settings, const DeviceList& list, const std::wstring& id);

// The settings side of UseDefaultDevice: empties AppSettings::sourceId and sets
// AppSettings::selectedSourceIndex to the default source's index (-1 when there
// is none), which it returns.
int ApplyDefaultSource(AppSettings& settings, const DeviceList& list, const std::wstring& playbackId,
                       const std::wstring& recordingId);
