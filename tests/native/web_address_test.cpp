// The addresses from the cloud answer that may be opened in the browser.
#include "core/web_address.h"

#include <gtest/gtest.h>

namespace {

TEST(WebAddress, OnlyHttpAndHttpsWithAHost) {
    struct Case {
        const wchar_t* address;
        bool open;
    };
    // Blanks, quotes and control characters are refused at any position, even in the path, as in
    // the row where a quote would end the address and let " --args" follow.
    const Case cases[] = {
        {L"http://example.test", true},
        {L"https://example.test/help?v=1#t", true},
        {L"HTTPS://Example.test/a", true},
        {L"http://127.0.0.1:8000/x", true},
        {L"http://user@host/", true},
        {L"http://[::1]:80/", true},
        {L"", false},
        {L"http://", false},
        {L"https:///path", false},
        {L"http://:80/", false},
        {L"http://user@/", false},
        {L"http://[]/", false},
        {L"https:example.test", false},
        {L"file:///C:/Windows/System32/calc.exe", false},
        {L"C:\\Windows\\System32\\calc.exe", false},
        {L"calc.exe", false},
        {L"javascript:alert(1)", false},
        {L"ms-settings:", false},
        {L"ftp://example.test/", false},
        {L" http://example.test", false},
        {L"http://example.test/a b", false},
        {L"http://example.test/\" --args", false},
        {L"http://example.test/\n", false},
        {L"http:\\\\example.test", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsWebAddress(c.address), c.open) << c.address;
}

}  // namespace
