// Which endpoint start-up captures. Pure.
#pragma once

#include <string>

#include "core/device_entry.h"

// The index of the configured source (sourceId not empty), else of the default
// playback endpoint, or of the default recording endpoint only when there is no
// default playback endpoint; -1 when none matches (a configured source that is
// gone starts nothing).
int FindStartupSource(const DeviceList& devices, const std::wstring& sourceId, const std::wstring& playbackId,
                      const std::wstring& recordingId);
