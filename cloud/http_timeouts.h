// Time-outs of one HTTP request, in milliseconds, as WinHttpSetTimeouts takes
// them. Pure.
#pragma once

// The download service's and the downloads': those of the cloud API client
// for name resolution, connecting and sending, and at most 30 s between
// received bytes, so that a server that stops answering ends the request.
struct HttpTimeouts {
    int resolveMs = 5000;
    int connectMs = 5000;
    int sendMs = 5000;
    int receiveMs = 30000;
};
