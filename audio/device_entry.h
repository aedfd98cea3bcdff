// One audio endpoint as the capture side and the settings window see it.
#pragma once

#include <string>
#include <vector>

struct DeviceEntry {
    std::wstring id;        // IMMDevice::GetId
    std::wstring name;      // friendly name, "未命名设备" when it has none
    bool playback = false;  // render endpoint, captured in loopback
};

using DeviceList = std::vector<DeviceEntry>;

// Every active endpoint, playback endpoints first (EnumerateAudioDevices):
// read at start-up and again whenever the settings window opens. UI thread only.
extern DeviceList AudioDeviceList;
