// Plain GET requests of the download service and the update, through the
// one request of http_request.h. Blocking: worker threads only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "cloud/http_request.h"
#include "cloud/http_timeouts.h"
#include "cloud/server_url.h"

// A GET of path, without headers or body, the wait for the headers bounded
// by the receive time-out too. body says what is done with the answer
// (HttpBody::Read: status 2xx, the whole body to sink); a body longer than
// maxBodyBytes (0: no bound) fails the request with tooLong.
HttpOutcome HttpGet(const ServerUrl& server, const std::wstring& path, const std::wstring& userAgent, HttpBody body,
                    const HttpChunkSink& sink, const HttpHeadersHook& onHeaders = nullptr,
                    const HttpTimeouts& timeouts = HttpTimeouts{}, std::uint64_t maxBodyBytes = 0);

// What a GET streamed into a file did.
struct FileFetchOutcome {
    HttpOutcome http;
    bool created = false;       // the file was made: the status was 2xx
    bool createFailed = false;  // the status was 2xx but the file could not be made
    bool writeFailed = false;   // a chunk could not be written
    std::uint64_t written = 0;  // bytes written to the file
};

// Called after each chunk written, with the bytes written so far and the
// announced Content-Length (0 when none).
using FileFetchProgress = std::function<void(std::uint64_t written, std::uint64_t total)>;

// A GET of url streamed into path as it arrives, never held whole: the file
// is made (replaced) only once the status is 2xx, so a refused download never
// touches it, and is closed at the end. What becomes of a file left by a
// failed or empty transfer is the caller's.
FileFetchOutcome HttpGetToFile(const std::wstring& url, const std::wstring& path, const std::wstring& userAgent,
                               const HttpTimeouts& timeouts, const FileFetchProgress& progress = nullptr);

// CloudBaseUrl split by the one rule; invalid when it is empty or unusable.
ServerUrl CloudServer();

// "TonfelSpectrum/" + AppVersion.
std::wstring DownloadUserAgent();
