// Plain WinHTTP GET requests of the download service and the update: one
// session, connection and request per call, closed in that order whatever
// happens. Explicit time-outs (HttpTimeouts); server certificates are checked
// as WinHTTP does by default. Blocking: worker threads only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "cloud/http_timeouts.h"
#include "cloud/server_url.h"

struct HttpGetOutcome {
    bool ok = false;          // every step succeeded (and the status was 2xx when checked)
    DWORD status = 0;         // 0 when none was read
    DWORD error = 0;          // Windows error number of the failing step
    std::uint64_t contentLength = 0;  // 0 when the answer announced none
};

// Receives each chunk of the body; returns false to fail the request (error
// is then taken from GetLastError, or ERROR_WRITE_FAULT when that is 0).
using HttpChunkSink = std::function<bool(const char* data, DWORD size)>;

// Called once the status is known to be 2xx, before the body is read, with
// the announced Content-Length (0 when none); returns false to fail.
using HttpHeadersHook = std::function<bool(std::uint64_t contentLength)>;

enum class HttpBody {
    Ignore,  // send and receive only; status and body are not read
    Read,    // status must be 2xx; the whole body goes to the sink
};

// server supplies host, port and the secure flag; path is sent as it is.
// A body that ends before its announced Content-Length, or whose reading
// fails at any call, fails the request; so does a wait for the answer or for
// the next bytes longer than the receive time-out.
HttpGetOutcome HttpGet(const ServerUrl& server, const std::wstring& path, const std::wstring& userAgent,
                       HttpBody body, const HttpChunkSink& sink, const HttpHeadersHook& onHeaders = nullptr,
                       const HttpTimeouts& timeouts = HttpTimeouts{});

// CloudBaseUrl split by the one rule; invalid when it is empty or unusable.
ServerUrl CloudServer();

// "TonfelSpectrum/" + AppVersion.
std::wstring DownloadUserAgent();
