// The update's tests. A copy of a test program stands in for the program the
// apply script starts: started with TONFEL_TEST_NEW_PROGRAM naming a file, it writes its
// current folder and its environment there, one per line, and ends. The file
// appears whole: it is written under another name and renamed when closed.
#pragma once

#include <windows.h>

#include <string>

#include "support/file_bytes.h"

namespace testing_support {

constexpr wchar_t kNewProgramVariable[] = L"TONFEL_TEST_NEW_PROGRAM";

// Call first in the test program (a namespace-scope initialiser): when this
// run is the stand-in, it writes its record and ends the process.
inline bool ActAsNewProgram() {
    wchar_t record[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(kNewProgramVariable, record, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    wchar_t folder[MAX_PATH] = {};
    std::wstring text(folder, GetCurrentDirectoryW(MAX_PATH, folder));
    text += L"\n";
    if (wchar_t* block = GetEnvironmentStringsW()) {
        for (const wchar_t* entry = block; *entry; entry += lstrlenW(entry) + 1) text += std::wstring(entry) + L"\n";
        FreeEnvironmentStringsW(block);
    }
    const std::wstring path(record, n);
    const std::wstring part = path + L".part";
    WriteFileBytes(part, std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)));
    MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
    ExitProcess(0);
}

// The id of a process that has already ended: the apply script waits for none.
inline DWORD EndedProcessId() {
    wchar_t line[] = L"cmd.exe /c exit 0";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) return 0;
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return pi.dwProcessId;
}

// The stand-in's record: its current folder first, then its environment.
inline std::wstring NewProgramRecord(const std::wstring& path) {
    const std::string bytes = ReadFileBytes(path);
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

}  // namespace testing_support
