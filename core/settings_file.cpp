#include "core/settings_file.h"

#include <cstring>
#include <vector>

#include "core/app_identity.h"
#include "core/settings_ini.h"
#include "core/text_convert.h"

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

// A file beyond this size is not merged into: the save then writes the keys alone.
constexpr LONGLONG kMaxMergedBytes = 32LL << 20;

// The whole file. True with no bytes when there is no file; false when it
// exists but cannot be read whole.
bool ReadWholeFile(const std::wstring& path, std::string& bytes) {
    bytes.clear();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart <= kMaxMergedBytes;
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        ok = bytes.empty() ||
             (ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size());
    }
    CloseHandle(file);
    if (!ok) bytes.clear();
    return ok;
}

// A profile file is UTF-16LE when it starts with that byte order mark, else
// text in the ANSI code page; the profile functions keep whichever it is.
bool IsUtf16Profile(const std::string& bytes) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xFE;
}

std::wstring DecodeProfile(const std::string& bytes, bool utf16) {
    if (!utf16) return AnsiToWide(bytes);
    std::wstring text((bytes.size() - 2) / 2, L'\0');
    if (!text.empty()) memcpy(&text[0], bytes.data() + 2, text.size() * 2);
    return text;
}

std::string EncodeProfile(const std::wstring& text, bool utf16) {
    if (!utf16) return WideToAnsi(text);
    std::string bytes("\xFF\xFE");
    bytes.resize(2 + text.size() * 2);
    if (!text.empty()) memcpy(&bytes[2], text.data(), text.size() * 2);
    return bytes;
}

// Creates or truncates the file and writes the bytes through to the disk.
bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = bytes.empty() || (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                                written == bytes.size());
    // On the disk before the rename, so that a power cut too leaves the old or
    // the new file; where the disk cannot be flushed, the rename still keeps a
    // reader or a killed process from seeing a part.
    FlushFileBuffers(file);
    return CloseHandle(file) && ok;
}

// A file that another process has open (a scanner, an editor, a reader of
// the profile) cannot be replaced until it is closed again, which is soon:
// the replace is tried again for this long before the save is given up.
constexpr ULONGLONG kReplaceRetryMs = 500;

bool ReplaceInOneStep(const std::wstring& from, const std::wstring& to) {
    const ULONGLONG deadline = GetTickCount64() + kReplaceRetryMs;
    for (;;) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        const DWORD error = GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || GetTickCount64() >= deadline)
            return false;
        Sleep(5);
    }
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
        const DWORD length =
            GetPrivateProfileStringW(section, key, kAbsent, buffer, kMaxSourceIdLength + 1, path.c_str());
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
    // The new file is written whole beside the old one and then takes its
    // place in one rename: a reader, a crash or a kill sees the old or the
    // new file, never a part. Lines the program does not write are kept.
    std::string old;
    const bool readable = ReadWholeFile(path, old);
    const bool utf16 = readable && IsUtf16Profile(old);
    const std::wstring text = readable ? DecodeProfile(old, utf16) : std::wstring();
    const std::string bytes = EncodeProfile(MergeIniText(text, SettingsIniEntries(settings)), utf16);
    const std::wstring temp = path + L".tmp";
    if (!WriteWholeFile(temp, bytes) || !ReplaceInOneStep(temp, path)) DeleteFileW(temp.c_str());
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
