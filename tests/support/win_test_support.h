// Helpers for tests that run under Wine: scratch folders, the program's path,
// starting and stopping processes.
#pragma once

#include <windows.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

namespace testing_support {

// The bound of a wait for a sign that a sound program does give (a window, a
// file, a process end): long enough for a machine with every core busy, so
// that only a broken program reaches it.
constexpr DWORD kSignTimeoutMs = 60000;

// A Linux path from the environment as a Windows program sees it (drive Z:).
inline std::wstring WindowsPathFromEnv(const wchar_t* name) {
    wchar_t buffer[4096];
    const DWORD n = GetEnvironmentVariableW(name, buffer, 4096);
    if (n == 0 || n >= 4096) return {};
    std::wstring path(buffer, n);
    if (!path.empty() && path[0] == L'/') {
        for (wchar_t& c : path)
            if (c == L'/') c = L'\\';
        path = L"Z:" + path;
    }
    return path;
}

// The real program, built beside the tests.
inline std::wstring ProgramPath() { return WindowsPathFromEnv(L"TONFEL_EXE"); }

inline void DeleteTree(const std::wstring& dir) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = dir + L"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                DeleteTree(path);
            else {
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(dir.c_str());
}

// A new empty folder under the temp folder, removed again by the destructor.
class ScratchDir {
public:
    explicit ScratchDir(const wchar_t* tag) {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        path_ = std::wstring(temp) + L"tonfel-" + tag + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(GetTickCount64());
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~ScratchDir() { DeleteTree(path_); }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::wstring& path() const { return path_; }

private:
    std::wstring path_;
};

inline bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Starts a program with one extra environment variable (APPDATA and the like
// are inherited from this process unless overridden here).
inline PROCESS_INFORMATION StartProcess(const std::wstring& exe, const std::wstring& args = L"") {
    std::wstring commandLine = L"\"" + exe + L"\"" + (args.empty() ? L"" : L" " + args);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) pi = {};
    return pi;
}

inline void CloseProcess(PROCESS_INFORMATION& pi) {
    if (pi.hThread) CloseHandle(pi.hThread);
    if (pi.hProcess) CloseHandle(pi.hProcess);
    pi = {};
}

// Waits until every process that this one started has ended: those that
// CreateProcess started before the call are all listed as its children.
// False when one still runs at the end of the time.
inline bool WaitForChildProcesses(DWORD timeoutMs) {
    std::vector<DWORD> children;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == GetCurrentProcessId()) children.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    bool ended = true;
    for (const DWORD id : children) {
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
        if (!process) continue;  // gone already
        const ULONGLONG now = GetTickCount64();
        if (WaitForSingleObject(process, now < end ? static_cast<DWORD>(end - now) : 0) != WAIT_OBJECT_0) ended = false;
        CloseHandle(process);
    }
    return ended;
}

// Puts the cursor back where it was, so that a test that moves it leaves
// no pointer over the windows of the tests that run after it.
class CursorRestorer {
public:
    CursorRestorer() { GetCursorPos(&saved_); }
    ~CursorRestorer() { SetCursorPos(saved_.x, saved_.y); }
    CursorRestorer(const CursorRestorer&) = delete;
    CursorRestorer& operator=(const CursorRestorer&) = delete;

private:
    POINT saved_{};
};

// Polls until the predicate holds or the time runs out, pumping this thread's
// messages. The predicate is checked after every message: a window whose paint
// takes longer than its timer's period keeps the queue from ever running dry.
template <typename Pred>
bool WaitFor(Pred pred, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        if (pred()) return true;
        if (GetTickCount64() >= end) return false;
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        } else {
            Sleep(20);
        }
    }
}

}  // namespace testing_support
