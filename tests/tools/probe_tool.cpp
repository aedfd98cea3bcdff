// A stand-in for a downloaded tool: started with TONFEL_TOOL_PROBE set, it
// writes its current directory (UTF-16) into that file and ends. It carries
// the program's icon 101, so that the tools window has an icon to read.
#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    wchar_t out[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"TONFEL_TOOL_PROBE", out, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 0;
    wchar_t cwd[MAX_PATH] = {};
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, cwd);
    // Written under another name and moved into place: a reader never sees half of it.
    const std::wstring partial = std::wstring(out) + L".part";
    HANDLE file =
        CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    WriteFile(file, cwd, length * sizeof(wchar_t), &written, nullptr);
    CloseHandle(file);
    MoveFileExW(partial.c_str(), out, MOVEFILE_REPLACE_EXISTING);
    return 0;
}
