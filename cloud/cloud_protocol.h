// The signed cloud API on the wire: request building (RC4 body, MD5
// signature, form encoding), answer reading, and the small text readers the
// client needs. Everything works on byte strings (UTF-8 or raw bytes). Pure:
// MD5 (CryptoAPI) and the code page 936 conversion are passed in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// RC4 as published; the data unchanged when data or key is empty.
std::string Rc4Crypt(const std::string& data, const std::string& key);
// Rc4Crypt, then two lower-case hex digits per byte.
std::string Rc4CryptHex(const std::string& data, const std::string& key);
// Pairs of hex digits as strtol reads them (a pair stops at its first
// non-hex character); a single character left at the end is ignored.
std::string HexDecode(const std::string& hex);
// n characters from rand(): letters a-z A-Z, or digits 0-9.
std::string RandomLetters(int n);
std::string RandomDigits(int n);

// The key's JSON string value right after the colon, unescaped, with \u
// escapes turned into UTF-8; empty when absent or not a string.
std::string JsonStringValue(const std::string& json, const std::string& key);
// JsonStringValue, else the raw text after "key": up to the next "," or "}".
std::string JsonRawValue(const std::string& json, const std::string& key);
// Each \uXXXX (BMP value, surrogates converted one by one) into UTF-8.
std::string UnescapeJsonUnicode(const std::string& text);
// The visible text of an HTML page's body, white space collapsed; empty
// without a body element.
std::string HtmlBodyText(const std::string& html);

// Bytes kept: ASCII letters, digits and "=&._-"; every other byte as %XX.
std::string FormEncode(const std::string& bytes);

// The identity of a cloud client, as UTF-8.
struct CloudKeys {
    std::string baseUrl;
    std::string appId;
    std::string signKey;    // 32 lower-case hex characters, or empty
    std::string cipherKey;  // 32 letters and digits, or empty
};

struct CloudRequest {
    std::string path;        // "/api.php?act=...&app=...&" + suffix
    std::string signedBody;  // the text that was enciphered ("...t=T&sign=S")
    std::string signature;   // S, empty without a signing key
    std::string body;        // the form-encoded payload that is posted
};

using Md5Function = std::function<std::string(const std::string&)>;

// suffix: five random letters and five random digits.
CloudRequest BuildCloudRequest(const std::string& act, const std::string& params, const CloudKeys& keys,
                               std::int64_t unixSeconds, const std::string& suffix, const Md5Function& md5);

// What the transport produced: the status (0 when none was read), the body
// and the message of a failure (empty when none).
struct CloudTransport {
    unsigned long status = 0;
    std::string body;
    std::string message;
};

struct CloudAnswer {
    std::string result;
    int code = -1;        // 200 on success, else the server's code, the HTTP status or -1
    std::string message;  // UTF-8
};

using TextConverter = std::function<std::string(const std::string&)>;

// Turns a transport outcome into the API's answer. cp936ToUtf8 converts the
// server's messages.
CloudAnswer ReadCloudAnswer(const CloudTransport& transport, const std::string& cipherKey,
                            const TextConverter& cp936ToUtf8);

// Texts of the client.
extern const char* const kCloudNotConfigured;  // "验证参数未配置"
extern const char* const kCloudNoResponse;     // "服务器无响应"
extern const char* const kCloudBadFormat;      // "服务器响应格式错误"
extern const char* const kCloudReadFailed;     // "读取响应失败(GetLastError="

// Text + decimal number + ")".
std::string WithErrorNumber(const char* text, unsigned long number);
