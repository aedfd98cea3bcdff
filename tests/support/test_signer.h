// Authenticode-signed copies of PE files for tests under Wine: osslsigncode
// with a self-signed certificate, both run on the Linux side in a folder that
// the two sides can name (Wine accepts any well-formed signature). Wine starts
// Linux programs without waiting for them, so every step moves its result
// into place last and the helper waits for it.
#pragma once

#include <windows.h>

#include <string>

#include "support/win_test_support.h"

namespace testing_support {

class TestSigner {
public:
    // Makes the folder and the certificate (CN=name).
    explicit TestSigner(const char* name) {
        unixDir_ = std::string("/tmp/tonfel-sign-") + name + "-" + std::to_string(GetCurrentProcessId());
        dir_ = L"Z:" + Wide(unixDir_);
        for (wchar_t& c : dir_)
            if (c == L'/') c = L'\\';
        CreateDirectoryW(dir_.c_str(), nullptr);
        RunShell("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=" + std::string(name) +
                 " -keyout key.pem -out cert.tmp 2>/dev/null && mv cert.tmp cert.pem");
        ready_ = WaitFor([&] { return FileExists(dir_ + L"\\cert.pem"); }, kSignTimeoutMs);
    }
    ~TestSigner() { DeleteTree(dir_); }
    TestSigner(const TestSigner&) = delete;
    TestSigner& operator=(const TestSigner&) = delete;

    bool ready() const { return ready_; }
    // The folder, as a Windows path.
    const std::wstring& folder() const { return dir_; }

    // Writes a signed copy of source to target; false when signing failed.
    bool Sign(const std::wstring& source, const std::wstring& target) {
        if (!ready_) return false;
        const std::string n = std::to_string(++count_);
        const std::wstring in = dir_ + L"\\in" + Wide(n) + L".exe";
        if (!CopyFileW(source.c_str(), in.c_str(), FALSE)) return false;
        RunShell("(osslsigncode sign -certs cert.pem -key key.pem -in in" + n + ".exe -out out" + n +
                 ".tmp >/dev/null 2>&1 && mv out" + n + ".tmp out" + n + ".exe) || touch failed" + n);
        const std::wstring out = dir_ + L"\\out" + Wide(n) + L".exe";
        const std::wstring failed = dir_ + L"\\failed" + Wide(n);
        WaitFor([&] { return FileExists(out) || FileExists(failed); }, kSignTimeoutMs);
        return FileExists(out) && CopyFileW(out.c_str(), target.c_str(), FALSE);
    }

private:
    static std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
    void RunShell(const std::string& command) {
        std::wstring line = L"sh -c \"cd " + Wide(unixDir_) + L" && " + Wide(command) + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (CreateProcessW(L"Z:\\bin\\sh", &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            CloseProcess(pi);
    }

    std::string unixDir_;
    std::wstring dir_;
    bool ready_ = false;
    int count_ = 0;
};

}  // namespace testing_support
