#include "core/settings_file.h"

#include <vector>

#include "core/app_identity.h"
#include "core/settings_ini.h"

namespace {

const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kRunValue[] = L"TonfelSpectrum";

// Marks a key that is absent: profile reads give the default for those only.
const wchar_t kAbsent[] = L"\x01\x02";

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring TextBeforeLastSeparator(const std::wstring& path) {
    const size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

// The rectangle the user gave the window: for a minimised or maximised window
// that is its restored place, not the icon's position or the maximised size.
RECT RestoredWindowRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if ((IsIconic(window) || IsZoomed(window)) && GetWindowPlacement(window, &placement)) {
        rect = placement.rcNormalPosition;
        // rcNormalPosition is in work-area coordinates of the window's monitor.
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &monitor))
            OffsetRect(&rect, monitor.rcWork.left - monitor.rcMonitor.left, monitor.rcWork.top - monitor.rcMonitor.top);
    }
    return rect;
}

}  // namespace

std::wstring GetModulePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
        if (length == 0) return {};
        if (length < size) return std::wstring(buffer.data(), length);
        // Cut to fit: Windows paths end at 32767 characters.
        if (size >= 32768) return {};
        buffer.resize(size * 2);
    }
}

std::wstring GetExeDir() {
    const std::wstring path = GetModulePath();
    const size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring(L".") : path.substr(0, cut);
}

std::wstring GetAppDataDir() {
    wchar_t buffer[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"APPDATA", buffer, MAX_PATH);
    const std::wstring base = (length >= 1 && length <= 259) ? std::wstring(buffer, length) : GetExeDir();
    const std::wstring makerDir = base + L"\\" + MakerShortName;
    const std::wstring appDir = makerDir + L"\\" + AppName;
    CreateDirectoryW(makerDir.c_str(), nullptr);
    CreateDirectoryW(appDir.c_str(), nullptr);
    return appDir;
}

std::wstring GetConfigPath() {
    const std::wstring appDir = GetAppDataDir();
    const std::wstring path = appDir + L"\\" + ConfigFileName;
    if (!FileExists(path)) {
        const std::wstring makerFolder = TextBeforeLastSeparator(appDir);
        const std::wstring makerFile = makerFolder.empty() ? path : makerFolder + L"\\" + ConfigFileName;
        const std::wstring exeFile = GetExeDir() + L"\\" + ConfigFileName;
        const std::wstring& source = FileExists(makerFile) ? makerFile : exeFile;
        if (source != path && FileExists(source)) MoveFileExW(source.c_str(), path.c_str(), MOVEFILE_COPY_ALLOWED);
    }
    return path;
}

void WriteIniInt(const std::wstring& path, const wchar_t* section, const wchar_t* key, int value) {
    wchar_t text[16];
    wsprintfW(text, L"%d", value);
    WritePrivateProfileStringW(section, key, text, path.c_str());
}

void LoadSettings() {
    const std::wstring path = GetConfigPath();
    LoadSettingsFromIni(GetSettings(), [&path](const wchar_t* section, const wchar_t* key, std::wstring& value) {
        // 512 characters hold the longest value that is kept (SourceId, 511).
        wchar_t buffer[kMaxSourceIdLength + 1];
        const DWORD length = GetPrivateProfileStringW(section, key, kAbsent, buffer, kMaxSourceIdLength + 1, path.c_str());
        value.assign(buffer, length);
        return value != kAbsent;
    });
}

void SaveSettings(HWND mainWindow) {
    const std::wstring path = GetConfigPath();
    AppSettings& settings = GetSettings();
    if (mainWindow) {
        const RECT rect = RestoredWindowRect(mainWindow);
        settings.windowX = rect.left;
        settings.windowY = rect.top;
        settings.windowWidth = rect.right - rect.left;
        settings.windowHeight = rect.bottom - rect.top;
    }
    for (const IniEntry& entry : SettingsIniEntries(settings))
        WritePrivateProfileStringW(entry.section, entry.key.c_str(), entry.value.c_str(), path.c_str());
}

void SetStartWithWindows(bool enable) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    if (enable) {
        const std::wstring value = L"\"" + GetModulePath() + L"\"";
        RegSetValueExW(key, kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    } else {
        RegDeleteValueW(key, kRunValue);
    }
    RegCloseKey(key);
}
