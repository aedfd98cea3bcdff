// The download service's texts: percent coding, the answer readers and the
// update's key rules.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cloud/download_protocol.h"
#include "cloud/tools/tool_names.h"

namespace {

// Input is taken byte by byte: the two UTF-8 bytes of one letter become two escapes, written with
// capital hex digits. The slash is escaped like any other reserved character, so a key with
// folders still fits into one query parameter. The row with a zero byte gives its length of 2,
// because a string built from the bare literal would stop at the zero and be empty.
TEST(DownloadProtocol, UrlEncodeKeepsUnreservedAndEncodesTheRest) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"\xC3\xA9", "%C3%A9"},
        {"files/app v3.exe?x=1", "files%2Fapp%20v3.exe%3Fx%3D1"},
        {std::string("\0\xFF", 2), "%00%FF"},
        {"%+&", "%25%2B%26"},
    };
    for (const auto& c : cases) EXPECT_EQ(UrlEncode(c.in), c.out) << c.in;
}

// An escape counts only when two hex digits follow the percent sign; otherwise the sign stays as
// text and reading goes on with the next character. So in "%%41" the first sign is kept and "%41"
// still becomes "A". A plus sign reads as a space, and small hex digits are accepted.
TEST(DownloadProtocol, UrlDecodeTakesOnlyWholeEscapes) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"%41%4a", "AJ"},       {"a+b", "a b"}, {"%4", "%4"},
        {"x%zz", "x%zz"},       {"%", "%"},     {"%4g%41", "%4gA"},
        {"%C3%A9", "\xC3\xA9"}, {"%%41", "%A"}, {"%00", std::string(1, '\0')},
    };
    for (const auto& c : cases) EXPECT_EQ(UrlDecode(c.in), c.out) << c.in;
}

// A key may arrive with its escapes or without them; both spellings must end up the same. "%20"
// must not grow into "%2520", and encoding a finished key again must change nothing.
TEST(DownloadProtocol, ReencodeEncodesAKeyExactlyOnce) {
    EXPECT_EQ(ReencodeKey("files/app%20v3.exe?x=1"), "files%2Fapp%20v3.exe%3Fx%3D1");
    EXPECT_EQ(ReencodeKey("files/app v3.exe"), "files%2Fapp%20v3.exe");
    EXPECT_EQ(ReencodeKey(ReencodeKey("a b/c")), ReencodeKey("a b/c"));
}

// Escapes inside the value are left as they stand; ReadSignedUrl is what turns "\/" into "/". An
// unclosed string, a key without a value and an absent key all give an empty result, so a caller
// can't tell them apart from this alone.
TEST(DownloadProtocol, JsonQuotedValueIsVerbatim) {
    const struct {
        std::wstring text, key, out;
    } cases[] = {
        {L"{\"signed_url\":\"http:\\/\\/h\\/f\"}", L"signed_url", L"http:\\/\\/h\\/f"},
        {L"{\"a\" : \"x\"}", L"a", L"x"},
        {L"{\"a\":1,\"b\":\"y\"}", L"a", L"b"},  // not a string: the next quoted text
        {L"{\"a\":\"x}", L"a", L""},
        {L"{\"a\"}", L"a", L""},
        {L"{\"b\":\"x\"}", L"a", L""},
        {L"", L"a", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(JsonQuotedValue(c.text, c.key), c.out) << c.text;
}

// The paths insert the key unchanged, so it has to be percent-encoded beforehand.
TEST(DownloadProtocol, RequestPaths) {
    EXPECT_EQ(CatalogueRequestPath(), L"/extend/api/download.php?action=list");
    EXPECT_EQ(SignedAddressRequestPath("a%20b"), L"/extend/api/download.php?file=a%20b");
    EXPECT_EQ(CompletionNoticePath("k1"), L"/extend/api/download.php?action=complete&file=k1");
}

TEST(DownloadProtocol, CatalogueKeepsPlainExeNamesInOrder) {
    bool ok = false;
    auto tools = ParseToolCatalogue(
        L"{\"code\":0,\"data\":[{\"key\":\"a1\",\"software_name\":\"Tool.EXE\"},"
        L"{\"key\":\"b2\",\"software_name\":\"readme.txt\"},{\"key\":\"c3\",\"software_name\":\"a.exe\"}]}",
        ok);
    EXPECT_TRUE(ok);
    // Stops the test here on a wrong count, since the lines below index both entries.
    ASSERT_EQ(tools.size(), 2u);
    EXPECT_EQ(tools[0].key, L"a1");
    EXPECT_EQ(tools[0].softwareName, L"Tool.EXE");
    EXPECT_EQ(tools[1].key, L"c3");
    EXPECT_EQ(tools[1].softwareName, L"a.exe");
}

// Only a code that reads as a number other than 0 rejects the catalogue, and then its entries are
// dropped too. A quoted "1" reads as 0, as does a missing or cut-off code, so those bodies pass.
TEST(DownloadProtocol, CatalogueCode) {
    const struct {
        std::wstring body;
        bool ok;
        size_t count;
    } cases[] = {
        {L"{\"code\":200,\"data\":[{\"key\":\"a\",\"software_name\":\"t.exe\"}]}", false, 0},
        {L"{\"code\": -1,\"data\":[]}", false, 0},
        {L"{\"code\":\"1\",\"data\":[{\"key\":\"a\",\"software_name\":\"t.exe\"}]}", true, 1},
        {L"{\"data\":[{\"key\":\"a\",\"software_name\":\"t.exe\"}]}", true, 1},
        {L"{\"code\":0}", true, 0},
        {L"", true, 0},
        {L"{\"code\"", true, 0},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected result, so a parser that left the flag untouched
        // would fail.
        bool ok = !c.ok;
        EXPECT_EQ(ParseToolCatalogue(c.body, ok).size(), c.count) << c.body;
        EXPECT_EQ(ok, c.ok) << c.body;
    }
}

TEST(DownloadProtocol, CatalogueEntriesThatAreLost) {
    bool ok = false;
    // Name before key; an empty key; a nested object cutting the entry; no closing brace.
    EXPECT_TRUE(ParseToolCatalogue(L"[{\"software_name\":\"t.exe\",\"key\":\"a\"}]", ok).empty());
    // A lost entry is skipped silently; it doesn't turn the whole catalogue into a failure.
    EXPECT_TRUE(ok);
    EXPECT_TRUE(ParseToolCatalogue(L"[{\"key\":\"\",\"software_name\":\"t.exe\"}]", ok).empty());
    EXPECT_TRUE(ParseToolCatalogue(L"[{\"key\":\"a\",\"x\":{\"y\":1},\"software_name\":\"t.exe\"}]", ok).empty());
    EXPECT_TRUE(ParseToolCatalogue(L"[{\"key\":\"a\",\"software_name\":\"t.exe\"", ok).empty());
    EXPECT_TRUE(ok);
}

// The extension matches in either letter case and needs a name in front of it. Slashes,
// backslashes and colons are refused, so an accepted name can't carry a folder or a drive.
TEST(DownloadProtocol, PlainExeNames) {
    const struct {
        std::wstring name;
        bool ok;
    } cases[] = {
        {L"a.exe", true},      {L"Tool.EXE", true},   {L"工具.Exe", true}, {L".exe", false}, {L"a.exe.txt", false},
        {L"..\\a.exe", false}, {L"sub/a.exe", false}, {L"C:a.exe", false}, {L"a.ex", false}, {L"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsPlainExeName(c.name), c.ok) << c.name;
}

// The suffix goes after the complete name, giving "a.exe.part", so the checks for a finished tool
// fail on a file that is still being downloaded.
TEST(DownloadProtocol, APartialDownloadIsNeverATool) {
    for (const std::wstring name : {L"a.exe", L"Tool.EXE", L"工具.Exe", L"a.b.exe"}) {
        const std::wstring partial = PartialDownloadPath(name);
        EXPECT_TRUE(IsPlainExeName(name) && IsPlainExeFileName(name)) << name;
        EXPECT_FALSE(IsPlainExeName(partial) || IsPlainExeFileName(partial) || HasExeExtension(partial)) << partial;
        EXPECT_TRUE(IsPartialDownloadName(partial)) << partial;
        EXPECT_FALSE(IsPartialDownloadName(name)) << name;
    }
    EXPECT_EQ(PartialDownloadPath(L"C:\\t\\a.exe"), L"C:\\t\\a.exe.part");
    EXPECT_TRUE(IsPartialDownloadName(L"A.EXE.PART"));
    EXPECT_FALSE(IsPartialDownloadName(L"a.partial") || IsPartialDownloadName(L"a.exe.par"));
}

TEST(DownloadProtocol, SignedUrl) {
    std::wstring url;
    EXPECT_EQ(ReadSignedUrl(L"{\"signed_url\":\"https:\\/\\/h\\/f?a=1\"}", url), SignedUrlRead::Ok);
    EXPECT_EQ(url, L"https://h/f?a=1");
    // The value holds two backslashes before the slash. The first is kept, the second pairs with
    // the slash, and the "\/" this leaves in the result isn't replaced again.
    EXPECT_EQ(ReadSignedUrl(L"{\"signed_url\":\"a\\\\/b\\n\"}", url), SignedUrlRead::Ok);
    EXPECT_EQ(url, L"a\\/b\\n");  // only "\/" pairs, left to right
    EXPECT_EQ(ReadSignedUrl(L"{\"url\":\"x\"}", url), SignedUrlRead::Missing);
    EXPECT_EQ(ReadSignedUrl(L"{\"signed_url\":null}", url), SignedUrlRead::Malformed);
    EXPECT_EQ(ReadSignedUrl(L"{\"signed_url\":\"abc", url), SignedUrlRead::Malformed);
    // The successful read above left text in the variable, so this shows that a failed read clears
    // it.
    EXPECT_TRUE(url.empty());
}

TEST(DownloadProtocol, ContentLengthReadsSixtyFourBits) {
    const struct {
        std::wstring text;
        bool ok;
        std::uint64_t value;
    } cases[] = {
        {L"0", true, 0},
        {L" 1234 ", true, 1234},
        {L"5000000000", true, 5000000000ull},  // above 4 GB, not cut to 32 bits
        {L"18446744073709551615", true, UINT64_MAX},
        {L"18446744073709551616", false, 0},
        {L"", false, 0},
        {L"  ", false, 0},
        {L"-1", false, 0},
        {L"12a", false, 0},
        {L"1 2", false, 0},
    };
    for (const auto& c : cases) {
        // A value no row expects: the rejected rows must see it overwritten with 0.
        std::uint64_t value = 99;
        EXPECT_EQ(ParseContentLength(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

// For http and https the key is what follows the first slash after the host, with escapes and
// query kept. Other schemes come back whole, and a plain path loses only its leading slash.
TEST(DownloadProtocol, UpdatePackageKey) {
    const struct {
        std::wstring address, key;
    } cases[] = {
        {L"https://cdn.example.com/files/app%20v3.exe?x=1", L"files/app%20v3.exe?x=1"},
        {L"HTTP://h:8080/a.exe", L"a.exe"},
        {L"https://cdn.example.com", L""},
        {L"https://cdn.example.com/", L""},
        {L"/updates/new.exe", L"updates/new.exe"},
        {L"updates/new.exe", L"updates/new.exe"},
        {L"ftp://h/x.exe", L"ftp://h/x.exe"},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(UpdatePackageKey(c.address), c.key) << c.address;
    EXPECT_TRUE(HasHttpScheme(L"HTTPS://x"));
    EXPECT_TRUE(HasHttpScheme(L"http://x"));
    EXPECT_FALSE(HasHttpScheme(L"file://x"));
    EXPECT_FALSE(HasHttpScheme(L"http:/x"));
}

// Random JSON-like text through every reader: no out-of-range access (the
// native build runs with ASan), and the invariants the callers rely on.
TEST(DownloadProtocol, RandomTextThroughTheReaders) {
    // The fixed seed repeats the same texts on each run, so a failing round can be reproduced.
    std::mt19937 random(1234);
    const wchar_t alphabet[] = L"{}[]:,\"\\/ akeycodesoftware_namesigned_url.exE0-19%+\u00e9";
    // Leaves out the terminating zero of the literal.
    const size_t letters = sizeof alphabet / sizeof alphabet[0] - 1;
    for (int round = 0; round < 20000; ++round) {
        std::wstring text;
        const size_t length = random() % 80;
        for (size_t i = 0; i < length; ++i) text += alphabet[random() % letters];
        // Purely random text hardly ever forms an entry, so every third round wraps it in a
        // catalogue frame to reach the entry checks.
        if (round % 3 == 0) text = L"{\"code\":0,[{\"key\":\"" + text + L"\",\"software_name\":\"" + text + L".exe\"}]";
        bool ok = false;
        for (const PeripheralTool& tool : ParseToolCatalogue(text, ok)) {
            EXPECT_FALSE(tool.key.empty());
            EXPECT_TRUE(IsPlainExeName(tool.softwareName)) << tool.softwareName;
        }
        std::wstring url;
        if (ReadSignedUrl(text, url) != SignedUrlRead::Ok) {
            EXPECT_TRUE(url.empty());
        }
        UpdatePackageKey(text);
        JsonQuotedValue(text, L"key");

        std::string bytes;
        for (size_t i = 0, n = random() % 40; i < n; ++i) bytes += static_cast<char>(random() % 256);
        // Holds for all byte values because encoding escapes "%" and "+", the two characters that
        // decoding treats specially.
        EXPECT_EQ(UrlDecode(UrlEncode(bytes)), bytes);
        // Raw bytes can end in the middle of an escape, which encoded text never does.
        UrlDecode(bytes);
    }
}

}  // namespace
