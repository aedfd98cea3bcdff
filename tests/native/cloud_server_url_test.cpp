// Splitting server addresses into host, port, secure flag and path.
#include "cloud/server_url.h"

#include <gtest/gtest.h>

TEST(SplitServerUrl, Table) {
    struct Case {
        const char* url;
        bool valid;
        bool hasScheme;
        bool secure;
        const char* host;
        unsigned port;
        const char* path;
    };
    // The scheme is matched in either case while the host keeps its spelling. Without a port,
    // https gives 443 and everything else 80, including an address with no scheme. Colons inside
    // square brackets belong to the host, which keeps its brackets; after the closing one only a
    // port, a path or the end may follow. A port must be all digits from 1 to 65535, so "80a", 0
    // and 65536 are refused.
    const Case cases[] = {
        {"https://cloud.example.com", true, true, true, "cloud.example.com", 443, "/"},
        {"http://cloud.example.com", true, true, false, "cloud.example.com", 80, "/"},
        {"HTTPS://Cloud.Example.com", true, true, true, "Cloud.Example.com", 443, "/"},
        {"Http://h", true, true, false, "h", 80, "/"},
        {"http://127.0.0.1:8765", true, true, false, "127.0.0.1", 8765, "/"},
        {"https://h:8443/a/b?x=1", true, true, true, "h", 8443, "/a/b?x=1"},
        {"http://h/file.exe", true, true, false, "h", 80, "/file.exe"},
        {"cloud.example.com", true, false, false, "cloud.example.com", 80, "/"},
        {"cloud.example.com:81", true, false, false, "cloud.example.com", 81, "/"},
        // "https" elsewhere than at the start does not make a connection secure.
        {"http://https.example.com", true, true, false, "https.example.com", 80, "/"},
        {"http://[::1]:8080/p", true, true, false, "[::1]", 8080, "/p"},
        {"http://[::1]", true, true, false, "[::1]", 80, "/"},
        {"http://h:", false, true, false, "", 0, "/"},
        {"http://h:0", false, true, false, "", 0, "/"},
        {"http://h:65536", false, true, false, "", 0, "/"},
        {"http://h:80a", false, true, false, "", 0, "/"},
        {"http://h:65535", true, true, false, "h", 65535, "/"},
        {"http://", false, true, false, "", 80, "/"},
        {"http:///path", false, true, false, "", 80, "/path"},
        {"", false, false, false, "", 80, "/"},
        {"http://[::1", false, true, false, "", 80, "/"},
        {"http://[::1]x", false, true, false, "", 80, "/"},
    };
    for (const Case& c : cases) {
        const ServerUrl u = SplitServerUrl(c.url);
        EXPECT_EQ(u.valid, c.valid) << c.url;
        EXPECT_EQ(u.hasScheme, c.hasScheme) << c.url;
        EXPECT_EQ(u.secure, c.secure) << c.url;
        EXPECT_EQ(u.path, c.path) << c.url;
        // Host and port are compared only for accepted addresses, so those columns in the refused
        // rows are not checked. The scheme, secure flag and path are filled in and compared for
        // refused addresses as well.
        if (c.valid) {
            EXPECT_EQ(u.host, c.host) << c.url;
            EXPECT_EQ(u.port, c.port) << c.url;
        }
    }
}
