#include "core/settings_file.h"

#include <algorithm>
#include <vector>

#include "core/app_identity.h"
#include "core/ascii_text.h"
#include "core/settings_ini.h"
#include "core/settings_paths.h"
#include "core/text_convert.h"

namespace {

const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kRunValue[] = L"TonfelSpectrum";

// Marks a key that is absent: profile reads give the default for those only.
const wchar_t kAbsent[] = L"\x01\x02";

bool ChangePending = false;  // UI thread

std::wstring TextBeforeLastSeparator(const std::wstring& path) {
    const size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

std::wstring FullPath(const std::wstring& path) {
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
    if (length == 0 || length >= size) return path;
    full.resize(length);
    return full;
}

// The path as the file functions take it, however long.
std::wstring FileCall(const std::wstring& path) { return FileCallPath(FullPath(path)); }

bool FileExists(const std::wstring& path) {
    return GetFileAttributesW(FileCall(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring EnvironmentValue(const wchar_t* name) {
    std::wstring value(GetEnvironmentVariableW(name, nullptr, 0), L'\0');
    if (value.empty()) return value;
    const DWORD length = GetEnvironmentVariableW(name, &value[0], static_cast<DWORD>(value.size()));
    value.resize(length < value.size() ? length : 0);
    return value;
}

// config.ini's folder, as the file functions and as the profile functions
// take it: what a save writes, the next load reads by the same road.
struct ConfigFolder {
    std::wstring full;     // full path, no prefix
    std::wstring profile;  // see ProfileFolder

    std::wstring FileCallTo(const std::wstring& name) const { return FileCallPath(full + L"\\" + name); }
    std::wstring ProfileTo(const std::wstring& name) const { return profile + L"\\" + name; }
};

size_t LongestNameInConfigFolder() {
    return std::max(ConfigFileName.size(), SaveTempName(ConfigFileName, 0xFFFFFFFFul, kSaveTempTries - 1).size());
}

ConfigFolder ConfigFolderOf(const std::wstring& configPath) {
    ConfigFolder folder;
    folder.full = PlainPath(FullPath(TextBeforeLastSeparator(configPath)));
    std::wstring shortForm;
    if (folder.full.size() + 1 + LongestNameInConfigFolder() > kMaxProfilePath) {
        const std::wstring longForm = FileCallPath(folder.full);
        const DWORD size = GetShortPathNameW(longForm.c_str(), nullptr, 0);
        if (size > 0) {
            shortForm.assign(size, L'\0');
            const DWORD length = GetShortPathNameW(longForm.c_str(), &shortForm[0], size);
            shortForm.resize(length < size ? length : 0);
        }
    }
    folder.profile = ProfileFolder(folder.full, shortForm, LongestNameInConfigFolder());
    return folder;
}

// One key through the profile functions, as LoadSettings reads it; false when absent.
bool ReadProfileValue(const std::wstring& file, const wchar_t* section, const wchar_t* key, size_t capacity,
                      std::wstring& value) {
    std::wstring buffer(capacity, L'\0');
    const DWORD length =
        GetPrivateProfileStringW(section, key, kAbsent, &buffer[0], static_cast<DWORD>(capacity), file.c_str());
    value.assign(buffer.data(), length);
    return value != kAbsent;
}

bool ReadsAsWritten(const std::wstring& file, const IniEntry& entry) {
    std::wstring value;
    // Room for one character more: a longer value does not read as equal.
    return ReadProfileValue(file, entry.section, entry.key.c_str(), entry.value.size() + 2, value) &&
           value == entry.value;
}

// The old road: one profile write for each key that does not read as it
// should. It keeps every line in every form the profile functions read.
bool WriteThroughProfile(const std::wstring& file, const std::vector<IniEntry>& entries) {
    bool ok = true;
    for (const IniEntry& entry : entries)
        if (!ReadsAsWritten(file, entry))
            ok = WritePrivateProfileStringW(entry.section, entry.key.c_str(), entry.value.c_str(), file.c_str()) && ok;
    return ok;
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

// A file beyond this size is not merged into: its keys go through the profile functions.
constexpr LONGLONG kMaxMergedBytes = 32LL << 20;

enum class FileRead { Whole, Missing, TooLarge, Failed };

// The whole file. It is opened for deleting too: a file that another program
// holds without letting it be deleted cannot be replaced, and the save ends
// here at once.
FileRead ReadWholeFile(const std::wstring& path, std::string& bytes) {
    bytes.clear();
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileRead::Missing : FileRead::Failed;
    }
    LARGE_INTEGER size{};
    FileRead result = FileRead::Failed;
    if (GetFileSizeEx(file, &size)) {
        if (size.QuadPart > kMaxMergedBytes) {
            result = FileRead::TooLarge;
        } else {
            bytes.resize(static_cast<size_t>(size.QuadPart));
            DWORD read = 0;
            if (bytes.empty() ||
                (ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size()))
                result = FileRead::Whole;
        }
    }
    CloseHandle(file);
    if (result != FileRead::Whole) bytes.clear();
    return result;
}

// A new file of its own beside config.ini, holding the bytes, on the disk.
// A leftover or a folder under a name is passed over. False when none could
// be written (and nothing is left behind).
bool WriteSaveTemp(const ConfigFolder& folder, const std::string& bytes, std::wstring& name) {
    for (unsigned n = 0; n < kSaveTempTries; ++n) {
        name = SaveTempName(ConfigFileName, GetCurrentProcessId(), n);
        const std::wstring path = folder.FileCallTo(name);
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED) continue;
            return false;
        }
        DWORD written = 0;
        bool ok =
            bytes.empty() || (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                              written == bytes.size());
        // On the disk before the rename, so that a power cut too leaves the
        // old or the new file; where the disk cannot be flushed, the rename
        // still keeps a reader or a killed process from seeing a part.
        FlushFileBuffers(file);
        ok = CloseHandle(file) && ok;
        if (ok) return true;
        DeleteFileW(path.c_str());
        return false;
    }
    return false;
}

// Every key into config.ini; true when it holds them.
bool WriteSettingsFile(const ConfigFolder& folder, const std::vector<IniEntry>& entries) {
    const std::wstring config = folder.FileCallTo(ConfigFileName);
    const std::wstring configProfile = folder.ProfileTo(ConfigFileName);
    // Windows refuses to replace a read-only file; the change waits until the user allows it.
    const DWORD attributes = GetFileAttributesW(config.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return false;
    std::string old;
    switch (ReadWholeFile(config, old)) {
        case FileRead::Whole:
        case FileRead::Missing:
            break;
        case FileRead::TooLarge:
            return WriteThroughProfile(configProfile, entries);
        case FileRead::Failed:
            return false;
    }
    // The new file is written whole beside the old one and takes its place in
    // one rename: a reader, a crash or a kill sees the old or the new file.
    std::wstring temp;
    if (!WriteSaveTemp(folder, MergeIniFile(old, entries, WideToAnsi), temp)) return false;
    const std::wstring tempPath = folder.FileCallTo(temp);
    // What the next load will read, read now from the new file by the same road.
    const std::wstring tempProfile = folder.ProfileTo(temp);
    const bool readsBack = std::all_of(entries.begin(), entries.end(),
                                       [&](const IniEntry& entry) { return ReadsAsWritten(tempProfile, entry); });
    if (readsBack && MoveFileExW(tempPath.c_str(), config.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileW(tempPath.c_str());
    // Replaced only by a file that reads as meant; a file read otherwise takes the keys one by one.
    return !readsBack && WriteThroughProfile(configProfile, entries);
}

// Temporary files of saves that never finished, and the single name that
// earlier versions used ("config.ini.tmp", a file or an empty folder).
void RemoveSaveLeftovers(const ConfigFolder& folder) {
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(folder.FileCallTo(ConfigFileName + L".*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    const std::wstring oldTemp = LowerAscii(ConfigFileName + L".tmp");
    do {
        const std::wstring name = found.cFileName;
        if (!IsSaveTempName(name, ConfigFileName) && LowerAscii(name) != oldTemp) continue;
        const std::wstring path = folder.FileCallTo(name);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            RemoveDirectoryW(path.c_str());
        else
            DeleteFileW(path.c_str());
    } while (FindNextFileW(find, &found));
    FindClose(find);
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
    const std::wstring appData = EnvironmentValue(L"APPDATA");
    const std::wstring base = appData.empty() ? GetExeDir() : appData;
    const std::wstring makerDir = base + L"\\" + MakerShortName;
    const std::wstring appDir = makerDir + L"\\" + AppName;
    CreateDirectoryW(FileCall(makerDir).c_str(), nullptr);
    CreateDirectoryW(FileCall(appDir).c_str(), nullptr);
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
        if (source != path && FileExists(source))
            MoveFileExW(FileCall(source).c_str(), FileCall(path).c_str(), MOVEFILE_COPY_ALLOWED);
    }
    return path;
}

void LoadSettings() {
    const std::wstring path = GetConfigPath();
    const ConfigFolder folder = ConfigFolderOf(path);
    RemoveSaveLeftovers(folder);
    ChangePending = false;
    const std::wstring file = folder.ProfileTo(ConfigFileName);
    LoadSettingsFromIni(GetSettings(), [&file](const wchar_t* section, const wchar_t* key, std::wstring& value) {
        // 512 characters hold the longest value that is kept (SourceId, 511).
        return ReadProfileValue(file, section, key, kMaxSourceIdLength + 1, value);
    });
}

bool SaveSettings(HWND mainWindow) {
    const std::wstring path = GetConfigPath();
    AppSettings& settings = GetSettings();
    if (mainWindow) {
        const RECT rect = RestoredWindowRect(mainWindow);
        settings.windowX = rect.left;
        settings.windowY = rect.top;
        settings.windowWidth = rect.right - rect.left;
        settings.windowHeight = rect.bottom - rect.top;
    }
    ChangePending = !WriteSettingsFile(ConfigFolderOf(path), SettingsIniEntries(settings));
    return !ChangePending;
}

bool SettingsChangePending() { return ChangePending; }

void NoteSettingsChange() { ChangePending = true; }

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
