// Plain GET requests of the download service and the update, through the
// one request of http_request.h. Blocking: worker threads only.
#pragma once

#include <cstdint>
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

// CloudBaseUrl split by the one rule; invalid when it is empty or unusable.
ServerUrl CloudServer();

// "TonfelSpectrum/" + AppVersion.
std::wstring DownloadUserAgent();
