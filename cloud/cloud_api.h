// The signed cloud API client over WinHTTP, and MD5 through CryptoAPI.
// Blocking: call only on worker threads.
#pragma once

#include <string>

#include "cloud/http_timeouts.h"

// An answer larger than this is not a start-up answer; reading stops and the
// call fails instead of growing without bound.
constexpr size_t kMaxCloudAnswerBytes = 4u * 1024u * 1024u;

// The client's time-outs: 5 s for name resolution, connecting, sending and
// each wait for received bytes.
inline constexpr HttpTimeouts kCloudApiTimeouts{5000, 5000, 5000, 5000};

// Posts act with the form parameters (name=value pairs, already encoded) to
// the server in CloudBaseUrl. Success for the caller when code is 200; the
// result text is then the answer's payload. On failure code is -1, the HTTP
// status or the server's code, and message (UTF-8) says what failed.
std::string CallCloudApi(const std::string& act, const std::string& params, int& code, std::string& message,
                         const HttpTimeouts& timeouts = kCloudApiTimeouts);

// 32 lower-case hex digits of the MD5 digest; empty when CryptoAPI fails.
std::string Md5Hex(const std::string& bytes);
