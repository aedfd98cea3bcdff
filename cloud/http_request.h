// One WinHTTP request from its session to the end of its answer, for the
// cloud API client and the downloads alike: one session, connection and
// request per call, closed in that order whatever happens, with explicit
// time-outs; server certificates are checked as WinHTTP does by default.
// What makes an answer whole is decided here: a body that ends before its
// announced Content-Length, or whose reading fails at any call, is cut, and
// one longer than the request's bound is refused. Blocking: worker threads
// only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "cloud/http_timeouts.h"
#include "cloud/server_url.h"

// The steps of a request in their order; a failed request names the first
// one that failed.
enum class HttpStep {
    Open,         // the session and its time-outs
    Connect,      // also an invalid server
    OpenRequest,  // the request and its header time-out
    Send,
    Receive,
    Status,   // the status could not be read, or was not the 2xx that HttpBody::Read needs
    Headers,  // the headers hook refused
    Body,     // a cut or refused body, or the sink refused a chunk
    Done,     // nothing failed
};

// What is done with the answer.
enum class HttpBody {
    Ignore,   // send and receive only; status and body are not read
    Read,     // status must be 2xx; the whole body goes to the sink
    ReadAny,  // the whole body goes to the sink whatever the status
};

struct HttpRequest {
    const wchar_t* verb = L"GET";
    std::wstring path;  // sent as it is
    std::wstring userAgent;
    const wchar_t* headers = nullptr;  // extra header lines, each ending in CR LF; null for none
    std::string body;                  // the request's body; empty for none
    HttpBody answer = HttpBody::Read;
    HttpTimeouts timeouts;
    // The wait for the whole header block gets timeouts.receiveMs as well
    // (WinHTTP's own bound is 90 s); otherwise only the receive time-out
    // between bytes applies to it.
    bool boundHeaderWait = true;
    // A body longer than this fails the request with ERROR_NOT_ENOUGH_MEMORY
    // (tooLong); 0 for no bound.
    std::uint64_t maxBodyBytes = 0;
};

struct HttpOutcome {
    bool ok = false;                   // every step succeeded
    HttpStep failed = HttpStep::Done;  // the first step that failed
    DWORD status = 0;                  // 0 when none was read
    DWORD error = 0;                   // Windows error number of the failing step; 0 for a status refused
    std::uint64_t contentLength = 0;   // 0 when the answer announced none
    bool tooLong = false;              // the body passed maxBodyBytes
};

// Receives each chunk of the body; returns false to fail the request (error
// is then taken from GetLastError, or ERROR_WRITE_FAULT when that is 0).
using HttpChunkSink = std::function<bool(const char* data, DWORD size)>;

// Called once the status is known to be acceptable, before the body is read,
// with the announced Content-Length (0 when none); returns false to fail the
// request, its error taken as a sink's is.
using HttpHeadersHook = std::function<bool(std::uint64_t contentLength)>;

// server supplies host, port and the secure flag. A wait for the answer or
// for the next bytes longer than the receive time-out fails the request.
HttpOutcome SendHttpRequest(const ServerUrl& server, const HttpRequest& request, const HttpChunkSink& sink,
                            const HttpHeadersHook& onHeaders = nullptr);
