// The cloud API's wire format: ciphers, hex, text readers, request building
// and answer reading.
#include "cloud/cloud_protocol.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The cast to unsigned char comes before the shift because a negative char would index outside the
// digit table. Byte 0xe4 gives 14 and 4, hence "e4".
std::string Hex(const std::string& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (char c : bytes) {
        out += kHex[static_cast<unsigned char>(c) >> 4];
        out += kHex[static_cast<unsigned char>(c) & 15];
    }
    return out;
}

// Empty text passes too, so a caller that needs digits to be present has to check the length
// itself.
bool IsLowerHex(const std::string& text) {
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Stands in for the code page 936 conversion: marks what was converted.
std::string MarkConverted(const std::string& text) { return text.empty() ? text : "<" + text + ">"; }

// The values are filled in by position and must follow the field order of CloudKeys; "10030" is
// the one that appears as app= in the request path. Tests that need other keys change a copy.
const CloudKeys kKeys = {"http://127.0.0.1:8765", "10030", "5f2b8c1e9d4a7f306b1c8e2d4a9f7b3c",
                         "Tk7qR2mW9xZ4pL8vN3bC6hJ1sD5fG0aY"};

}  // namespace

TEST(Rc4, PublishedVectorsAndSymmetry) {
    struct Case {
        const char* key;
        const char* plain;
        const char* cipherHex;
    };
    const Case cases[] = {{"Key", "Plaintext", "bbf316e8d940af0ad3"},
                          {"Wiki", "pedia", "1021bf0420"},
                          {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"}};
    for (const Case& c : cases) {
        // Each vector is checked three ways: against the known cipher text, by enciphering twice,
        // and by deciphering the decoded hex. The last one ties HexDecode to the form that
        // Rc4CryptHex writes.
        EXPECT_EQ(Rc4CryptHex(c.plain, c.key), c.cipherHex) << c.key;
        EXPECT_EQ(Rc4Crypt(Rc4Crypt(c.plain, c.key), c.key), c.plain) << c.key;
        EXPECT_EQ(Rc4Crypt(HexDecode(c.cipherHex), c.key), c.plain) << c.key;
    }
    EXPECT_EQ(Rc4Crypt("data", ""), "data");
    EXPECT_EQ(Rc4Crypt("", "key"), "");
    // Bytes above 0x7F and zero bytes pass through the cipher intact.
    const std::string binary("\x00\xff\x80\x7f\xe4\xb8\xad", 7);
    EXPECT_EQ(Rc4Crypt(Rc4Crypt(binary, kKeys.cipherKey), kKeys.cipherKey), binary);
    // Seven bytes give fourteen digits, so the leading zero byte is enciphered like the others and
    // does not end the text.
    EXPECT_EQ(Rc4CryptHex(binary, kKeys.cipherKey).size(), 14u);
}

TEST(HexDecode, PairsAsStrtolReadsThem) {
    struct Case {
        const char* hex;
        std::string bytes;
    };
    // The expected bytes are std::string with explicit lengths because a C string would stop at
    // the zero byte. A pair with one digit keeps that digit's own value: "1z" is 0x01, not 0x10.
    const std::vector<Case> cases = {
        {"", ""},
        {"4142", "AB"},
        {"4a4B", "JK"},
        {"414", "A"},                     // a single last character is ignored
        {"zz41", std::string("\0A", 2)},  // no digits read as 0
        {"1z", "\x01"},                   // reading stops at the first non-digit
        {"ff00", std::string("\xff\0", 2)},
    };
    for (const Case& c : cases) EXPECT_EQ(HexDecode(c.hex), c.bytes) << c.hex;
}

TEST(RandomText, FormOfLettersAndDigits) {
    // A fixed start for the C library's generator. The checks look only at length and character
    // class, so they do not depend on which characters come out.
    std::srand(7);
    for (int round = 0; round < 50; ++round) {
        const std::string letters = RandomLetters(5);
        const std::string digits = RandomDigits(5);
        ASSERT_EQ(letters.size(), 5u);
        ASSERT_EQ(digits.size(), 5u);
        for (char c : letters) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) << c;
        for (char c : digits) EXPECT_TRUE(c >= '0' && c <= '9') << c;
    }
    EXPECT_EQ(RandomLetters(0), "");
}

TEST(JsonStringValue, Table) {
    struct Case {
        const char* json;
        const char* key;
        const char* value;
    };
    // The JSON column uses raw literals, the value column ordinary ones, so the expected "c:\\dir"
    // holds a single backslash. A doubled backslash is folded into one and \/ into a slash, while
    // \n stays as two characters. An absent key, a value that is not a string and an empty string
    // all give the same empty result, so a caller cannot tell them apart.
    const Case cases[] = {
        {R"({"a":"x","b":"yz"})", "b", "yz"},
        {R"({"a": "x"})", "a", ""},  // blank after the colon: no string value
        {R"({"a":1})", "a", ""},     // not a string
        {R"({"a":null})", "a", ""},
        {R"({"b":"x"})", "a", ""},         // absent
        {R"({"a":"ab\"cd"})", "a", "ab"},  // an escaped quote ends the value
        {R"({"u":"http:\/\/h\/p"})", "u", "http://h/p"},
        {R"({"p":"c:\\dir"})", "p", "c:\\dir"},
        {R"({"n":"a\nb"})", "n", "a\\nb"},  // other escapes stay as written
        {R"({"z":"\u4e2d\u6587"})", "z", "\xe4\xb8\xad\xe6\x96\x87"},
        {R"({"a":"open)", "a", "open"},  // no closing quote: to the end
        {R"({"a":"x\)", "a", "x\\"},     // a lone backslash at the end is kept
        {R"({"a":"")", "a", ""},
        // A JSON text kept inside a string: its escaped form is looked for first.
        {R"({"msg":"{\"a\":\"inner\"}","a":"outer"})", "a", "inner"},
    };
    for (const Case& c : cases) EXPECT_EQ(JsonStringValue(c.json, c.key), c.value) << c.json;
}

TEST(JsonRawValue, Table) {
    struct Case {
        const char* json;
        const char* key;
        const char* value;
    };
    // The value is the slice from the colon to the next comma or closing brace, taken as it
    // stands. An empty string therefore comes back as two quote characters, which sets it apart
    // from an absent key.
    const Case cases[] = {
        {R"({"a":"x"})", "a", "x"},       {R"({"a": "x","b":2})", "a", " \"x\""},  // not trimmed, quotes kept
        {R"({"a":12,"b":2})", "a", "12"}, {R"({"b":2,"a":true})", "a", "true"},   {R"({"a":"","b":2})", "a", "\"\""},
        {R"("a":tail)", "a", "tail"},  // to the end of the text
        {R"({"b":1})", "a", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(JsonRawValue(c.json, c.key), c.value) << c.json;
}

TEST(UnescapeJsonUnicode, Table) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"\\u4e2d", "\xe4\xb8\xad"},
        {"\\u4E2D", "\xe4\xb8\xad"},
        {"\\u0041", "A"},
        {"\\u00e9", "\xc3\xa9"},
        {"\\u07ff", "\xdf\xbf"},
        {"\\u0800", "\xe0\xa0\x80"},
        {"a\\u12", "a\\u12"},                            // fewer than four digits at the end
        {"\\u12G4x", "\\u12G4x"},                        // not four hex digits
        {"\\\\u0041", "\\A"},                            // the second backslash starts the escape
        {"\\ud83d\\ude00", "\xed\xa0\xbd\xed\xb8\x80"},  // surrogate halves one by one
        {"plain", "plain"},
        {"\\u0000", std::string("\0", 1)},
    };
    for (const Case& c : cases) EXPECT_EQ(UnescapeJsonUnicode(c.in), c.out) << c.in;
}

TEST(HtmlBodyText, Table) {
    struct Case {
        const char* html;
        const char* text;
    };
    // Tags are removed, each run of white space shrinks to one blank and the ends are trimmed. In
    // the second case the line breaks and indents between the paragraphs leave just the blank
    // between "Found" and "here". Entities such as &amp; are not decoded, and a tag that never
    // closes swallows the rest of the text.
    const Case cases[] = {
        {"<html><body><h1>Internal error</h1></body></html>", "Internal error"},
        {"<HTML><BODY class=x>\n  <p>Not\tFound</p>\n  <p>here</p>\n</BODY></HTML>", "Not Found here"},
        {"<body>  lead and trail  ", "lead and trail"},  // no closing tag: to the end
        {"<html><head><title>t</title></head></html>", ""},
        {"<body", ""},
        {"<body><b>A</b>&amp;<i>B</i></body>", "A&amp;B"},
        {"<body>x<unclosed tag", "x"},
        {"<body>\xe5\x87\xba\xe9\x94\x99 \xe4\xba\x86</body>", "\xe5\x87\xba\xe9\x94\x99 \xe4\xba\x86"},
    };
    for (const Case& c : cases) EXPECT_EQ(HtmlBodyText(c.html), c.text) << c.html;
}

TEST(FormEncode, KeepsTheSafeSetAndEscapesTheRest) {
    // The equals sign and the ampersand are kept because a whole body is encoded at once, not
    // value by value. A parameter value containing either must be escaped before it gets here.
    EXPECT_EQ(FormEncode("data=ab09&sign=Z.x_y-z"), "data=ab09&sign=Z.x_y-z");
    // A blank becomes %20 rather than a plus sign, and the tilde is escaped, unlike in UrlEncode.
    EXPECT_EQ(FormEncode("a b+c/~*"), "a%20b%2Bc%2F%7E%2A");
    EXPECT_EQ(FormEncode("\xe4\xb8\xad"), "%E4%B8%AD");
    EXPECT_EQ(FormEncode(std::string("\0", 1)), "%00");
}

TEST(BuildCloudRequest, BothKeysSignedAndEnciphered) {
    std::vector<std::string> hashed;
    const auto md5 = [&](const std::string& text) {
        hashed.push_back(text);
        return std::string("0123456789abcdef0123456789abcdef");
    };
    const CloudRequest r = BuildCloudRequest("ini", "", kKeys, 1700000000, "abcDE01234", md5);
    EXPECT_EQ(r.path, "/api.php?act=ini&app=10030&abcDE01234");
    ASSERT_EQ(hashed.size(), 1u);
    // The signing key is appended only to the text that is hashed. The deciphered body checked
    // below carries the hash but not the key.
    EXPECT_EQ(hashed[0], "t=1700000000&" + kKeys.signKey);

    // data=<even number of lower-case hex digits>&sign=<32 hex digits>
    const std::string head = "data=";
    const std::string tail = "&sign=0123456789abcdef0123456789abcdef";
    ASSERT_EQ(r.body.compare(0, head.size(), head), 0) << r.body;
    // This must stop the test when it fails: the subtraction for the data length below would
    // otherwise wrap around.
    ASSERT_GT(r.body.size(), head.size() + tail.size());
    ASSERT_EQ(r.body.substr(r.body.size() - tail.size()), tail);
    // What is left between head and tail is the cipher text. The inner body has 12 characters of
    // time stamp, 6 of "&sign=" and 32 of hash, so 50 bytes become 100 hex digits.
    const std::string data = r.body.substr(head.size(), r.body.size() - head.size() - tail.size());
    EXPECT_EQ(data.size() % 2, 0u);
    EXPECT_TRUE(IsLowerHex(data)) << data;
    // The signature travels twice, once inside the enciphered text and once in the clear after it.
    EXPECT_EQ(Rc4Crypt(HexDecode(data), kKeys.cipherKey), "t=1700000000&sign=0123456789abcdef0123456789abcdef");
}

TEST(BuildCloudRequest, KeyVariantsAndParameters) {
    // Returns the hex of the first 16 bytes of its input, so the signature follows from the text
    // being signed. Shorter input gives fewer than 32 digits: "t=1700000000&k" has 14 bytes and
    // gives 28.
    const auto md5 = [](const std::string& text) { return Hex(text).substr(0, 32); };
    struct Case {
        const char* params;
        const char* signKey;
        const char* cipherKey;
        std::string signedBody;
        std::string postedBody;  // empty: enciphered, checked by deciphering
    };
    const std::string t = "1700000000";
    // The caller's parameters come first, then the time stamp, then the key, all in the form they
    // have before FormEncode.
    const std::string sign = md5("a=1&b=%20&t=" + t + "&k");
    // In the third case the parameters already hold %20. The signature covers that form, while the
    // posted body escapes the percent sign again and carries %2520.
    const std::vector<Case> cases = {
        // No signing key: the inner body is the time stamp alone, and the
        // posted body still ends in "&sign=".
        {"", "", "KEY", "t=" + t, ""},
        // No RC4 key: posted in the clear.
        {"", "k", "", "t=" + t + "&sign=" + md5("t=" + t + "&k"), "t=" + t + "&sign=" + md5("t=" + t + "&k")},
        {"a=1&b=%20", "k", "", "a=1&b=%20&t=" + t + "&sign=" + sign, "a=1&b=%2520&t=" + t + "&sign=" + sign},
        {"", "", "", "t=" + t, "t=" + t},
    };
    for (const Case& c : cases) {
        CloudKeys keys = kKeys;
        keys.signKey = c.signKey;
        keys.cipherKey = c.cipherKey;
        const CloudRequest r = BuildCloudRequest("ini", c.params, keys, 1700000000, "aaaaa00000", md5);
        // signedBody is the inner text before enciphering and form encoding, so it is comparable
        // in every case, whatever form is posted.
        EXPECT_EQ(r.signedBody, c.signedBody);
        if (!c.postedBody.empty()) {
            EXPECT_EQ(r.body, c.postedBody);
        } else {
            ASSERT_EQ(r.body.substr(0, 5), "data=");
            ASSERT_EQ(r.body.substr(r.body.size() - 6), "&sign=");
            // The 11 is the 5 characters of "data=" plus the 6 of "&sign=". For the time stamp
            // alone, 12 bytes give 24 digits in a body of 35.
            EXPECT_EQ(Rc4Crypt(HexDecode(r.body.substr(5, r.body.size() - 11)), keys.cipherKey), c.signedBody);
        }
    }
    // A hash provider that fails leaves the request unsigned.
    const CloudRequest unsigned_ =
        BuildCloudRequest("ini", "", kKeys, 5, "aaaaa00000", [](const std::string&) { return std::string(); });
    // An empty hash drops the whole "&sign=" part from the inner body instead of leaving it there
    // without a value.
    EXPECT_EQ(unsigned_.signedBody, "t=5");
    EXPECT_EQ(unsigned_.signature, "");
}

TEST(ReadCloudAnswer, StatusAndEnvelopeTable) {
    const std::string key = kKeys.cipherKey;
    const std::string payload = "{\"app_bb\":\"3.2\"}";
    const std::string hexMsg = Rc4CryptHex(payload, key);
    // The code is for decisions; message and result are two separate texts. They differ when msg
    // is an object, where message is empty and result is the whole body, and on failures without
    // an envelope, where message explains the failure and result may be empty.
    struct Case {
        const char* name;
        unsigned long status;
        std::string body;
        std::string transportMessage;
        std::string cipherKey;
        int code;
        std::string message;
        std::string result;
    };
    const std::string notFoundPage = "<html><body><h1>404 Not Found</h1></body></html>";
    const std::string objectBody = "{\"code\":200,\"msg\":{\"app_bb\":\"3.3\"}}";
    // A code found in the body outranks the HTTP status, so a 403 carrying code 200 is a success.
    // Without one, an error status becomes the code, and a 200 or a missing status gives -1. A
    // transport message takes the place of the generic texts. The angle brackets show what went
    // through the converter: the deciphered or plain msg does, while the built-in texts, the text
    // of an error page and the raw body do not.
    const std::vector<Case> cases = {
        {"success", 200, "{\"code\":200,\"msg\":\"" + hexMsg + "\"}", "", key, 200, "<" + payload + ">",
         "<" + payload + ">"},
        {"code with blanks and sign", 200, "{\"code\": +200,\"msg\":\"" + hexMsg + "\"}", "", key, 200,
         "<" + payload + ">", "<" + payload + ">"},
        {"msg object", 200, objectBody, "", key, 200, "", objectBody},
        {"plain msg without key", 200, "{\"code\":200,\"msg\":\"hello\"}", "", "", 200, "<hello>", "<hello>"},
        {"server error code", 200, "{\"code\":500,\"msg\":\"" + Rc4CryptHex("stopped", key) + "\"}", "", key, 500,
         "<stopped>", "<stopped>"},
        {"error code without msg", 200, "{\"code\":201}", "", key, 201, "服务器返回错误(代码201)",
         "服务器返回错误(代码201)"},
        {"no code digits", 200, "{\"code\":\"x\"}", "", key, 0, "服务器返回错误(代码0)", "服务器返回错误(代码0)"},
        {"404 page", 404, notFoundPage, "", key, 404, "服务器返回错误(代码404)", "服务器返回错误(代码404)"},
        {"404 empty", 404, "", "", key, 404, "HTTP状态 404", ""},
        {"403 envelope success", 403, "{\"code\":200,\"msg\":\"" + hexMsg + "\"}", "", key, 200, "<" + payload + ">",
         "<" + payload + ">"},
        {"500 page", 500, "<html><body>Internal error</body></html>", "", key, 500, "Internal error", ""},
        {"500 without body element", 500, "oops", "", key, 500, "HTTP状态 500", ""},
        {"500 empty", 500, "", "", key, 500, "HTTP状态 500", ""},
        {"200 empty", 200, "", "", key, -1, "服务器无响应", ""},
        {"200 without envelope", 200, "hello", "", key, -1, "服务器响应格式错误", "服务器响应格式错误"},
        {"transport failure", 0, "", "发送请求失败(GetLastError=12029)", key, -1, "发送请求失败(GetLastError=12029)",
         ""},
        {"cut body on 200", 200, "", "读取响应失败(GetLastError=12030)", key, -1, "读取响应失败(GetLastError=12030)",
         ""},
        {"cut body on 404", 404, "", "读取响应失败(GetLastError=12030)", key, 404, "读取响应失败(GetLastError=12030)",
         ""},
        {"huge code saturates", 200, "{\"code\":99999999999999999999}", "", key, 2147483647,
         "服务器返回错误(代码2147483647)", "服务器返回错误(代码2147483647)"},
    };
    for (const Case& c : cases) {
        CloudTransport transport;
        transport.status = c.status;
        transport.body = c.body;
        transport.message = c.transportMessage;
        // MarkConverted leaves empty text alone, so a missing msg stays empty and does not turn up
        // as a pair of brackets.
        const CloudAnswer a = ReadCloudAnswer(transport, c.cipherKey, MarkConverted);
        EXPECT_EQ(a.code, c.code) << c.name;
        EXPECT_EQ(a.message, c.message) << c.name;
        EXPECT_EQ(a.result, c.result) << c.name;
    }
}
