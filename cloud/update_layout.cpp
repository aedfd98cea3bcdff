/*
 * Turns byte counts into the short texts of the status line, in whole units.
 */
#include "cloud/update_layout.h"

std::wstring FormatByteSize(std::uint32_t bytes) {
    if (bytes >= 1048576u) return std::to_wstring(bytes >> 20) + L" MB";
    if (bytes < 1024u) return std::to_wstring(bytes) + L" B";
    return std::to_wstring(bytes >> 10) + L" KB";
}

std::wstring FormatDownloadProgress(std::uint32_t received, std::uint32_t total) {
    std::wstring text = L"正在下载 " + FormatByteSize(received);
    if (total != 0) {
        // Widened first: received * 100 no longer fits 32 bits from 42,949,673 bytes, about 41 MB.
        const std::uint64_t percent = static_cast<std::uint64_t>(received) * 100u / total;
        text += L" / " + FormatByteSize(total) + L"  (" + std::to_wstring(percent) + L"%)";
    }
    return text;
}
