// A stand-in for the desktop's web browser: Wine hands http addresses to
// winebrowser, which runs the first program of its "Browsers" setting
// (HKCU\Software\Wine\WineBrowser). The stand-in is a script that writes what
// it received to a file. Tests that use it name WineBrowser in their .cpp so
// that they take turns with the other tests changing that setting.
#pragma once

#include <windows.h>

#include <string>

#include "support/win_test_support.h"

namespace testing_support {

class FakeBrowser {
public:
    // The script lives in /tmp/tonfel-<tag>-<process id>.
    explicit FakeBrowser(const std::string& tag) {
        unixDir_ = "/tmp/tonfel-" + tag + "-" + std::to_string(GetCurrentProcessId());
        const std::wstring dir = WindowsPath(unixDir_);
        CreateDirectoryW(dir.c_str(), nullptr);
        const std::string script = "#!/bin/sh\nprintf '%s\\n' \"$1\" >> " + unixDir_ + "/opened.tmp\nmv " + unixDir_ +
                                   "/opened.tmp " + unixDir_ + "/opened.txt\n";
        HANDLE file = CreateFileW((dir + L"\\browser").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(file, script.data(), static_cast<DWORD>(script.size()), &written, nullptr);
        CloseHandle(file);
        // Wine starts a Linux program without waiting for it: the script can
        // run once the mark written after its chmod is there.
        RunUnix(L"sh -c \"chmod 755 " + Wide(unixDir_) + L"/browser && touch " + Wide(unixDir_) + L"/ready\"");
        WaitFor([&] { return FileExists(dir + L"\\ready"); }, kSignTimeoutMs);
        const std::wstring browser = Wide(unixDir_) + L"/browser";
        RegSetKeyValueW(HKEY_CURRENT_USER, kBrowserKey, L"Browsers", REG_SZ, browser.c_str(),
                        static_cast<DWORD>((browser.size() + 1) * sizeof(wchar_t)));
    }
    ~FakeBrowser() {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kBrowserKey, L"Browsers");
        DeleteTree(WindowsPath(unixDir_));
    }
    FakeBrowser(const FakeBrowser&) = delete;
    FakeBrowser& operator=(const FakeBrowser&) = delete;

    void Clear() { DeleteFileW((WindowsPath(unixDir_) + L"\\opened.txt").c_str()); }
    // What the opener received, one address a line; empty when nothing came.
    std::string Opened(DWORD waitMs) const {
        const std::wstring path = WindowsPath(unixDir_) + L"\\opened.txt";
        WaitFor([&] { return FileExists(path); }, waitMs);
        std::string text;
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return text;
        char buffer[4096];
        DWORD read = 0;
        if (ReadFile(file, buffer, sizeof buffer, &read, nullptr)) text.assign(buffer, read);
        CloseHandle(file);
        return text;
    }

private:
    static constexpr const wchar_t* kBrowserKey = L"Software\\Wine\\WineBrowser";
    static std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
    static std::wstring WindowsPath(const std::string& unixPath) {
        std::wstring out = L"Z:" + Wide(unixPath);
        for (wchar_t& c : out)
            if (c == L'/') c = L'\\';
        return out;
    }
    static void RunUnix(std::wstring commandLine) {
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (CreateProcessW(L"Z:\\bin\\sh", &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            CloseProcess(pi);
    }
    std::string unixDir_;
};

}  // namespace testing_support
