// One audio endpoint as the capture side and the settings window see it: a
// plain record, filled by the capture side. Pure.
#pragma once

#include <string>
#include <vector>

struct DeviceEntry {
    std::wstring id;        // IMMDevice::GetId
    std::wstring name;      // friendly name, "未命名设备" when it has none
    bool playback = false;  // render endpoint, captured in loopback
};

using DeviceList = std::vector<DeviceEntry>;
