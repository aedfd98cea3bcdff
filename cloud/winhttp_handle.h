// Owner of one WinHTTP handle: closed exactly once, copies refused.
#pragma once

#include <windows.h>
#include <winhttp.h>

class HttpHandle {
public:
    HttpHandle() = default;
    ~HttpHandle() { reset(nullptr); }
    HttpHandle(const HttpHandle&) = delete;
    HttpHandle& operator=(const HttpHandle&) = delete;
    // Closes the held handle before storing the new one, so one object can serve several handles
    // in turn. Never pass the handle already held: it would be kept closed.
    void reset(HINTERNET handle) {
        if (handle_) WinHttpCloseHandle(handle_);
        handle_ = handle;
    }
    HINTERNET get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    HINTERNET handle_ = nullptr;
};
