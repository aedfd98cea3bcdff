/*
 * Builds the text of a signed request and turns the server's reply into a code, a message and a
 * result, with no network access of its own. Outgoing text passes through time stamp, signature,
 * cipher and form encoding in that order. A reply passes through the status checks, then its code
 * and msg are read, and msg is deciphered where needed before conversion to UTF-8. The JSON
 * readers search for key patterns instead of parsing, so they can match a key at any nesting
 * depth.
 */
#include "cloud/cloud_protocol.h"

#include <climits>
#include <cstdlib>

#include "core/ascii_text.h"

const char* const kCloudNotConfigured = "验证参数未配置";
const char* const kCloudNoResponse = "服务器无响应";
const char* const kCloudBadFormat = "服务器响应格式错误";
// Left open on purpose: WithErrorNumber appends the number and the closing bracket.
const char* const kCloudReadFailed = "读取响应失败(GetLastError=";

namespace {

const char kHexLower[] = "0123456789abcdef";
const char kHexUpper[] = "0123456789ABCDEF";

// The value of the four hex digits at pos, or -1 when they are not all there.
int FourHexDigits(const std::string& text, size_t pos) {
    if (pos + 4 > text.size()) return -1;
    int value = 0;
    for (size_t i = pos; i < pos + 4; ++i) {
        const int digit = HexDigitValue(text[i]);
        if (digit < 0) return -1;
        value = value << 4 | digit;
    }
    return value;
}

// The caller passes values of four hex digits, at most 0xFFFF, so three bytes are enough. For 0xE9
// the two-byte branch gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
void AppendUtf8(std::string& out, unsigned v) {
    if (v < 0x80) {
        out += static_cast<char>(v);
    } else if (v < 0x800) {
        out += static_cast<char>(0xC0 | (v >> 6));
        out += static_cast<char>(0x80 | (v & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (v >> 12));
        out += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (v & 0x3F));
    }
}

}  // namespace

std::string WithErrorNumber(const char* text, unsigned long number) {
    return std::string(text) + std::to_string(number) + ")";
}

// The key is first mixed into the table, repeating when shorter than 256 bytes; then each data
// byte is XORed with one key-stream byte. The stream depends on the key alone, so the same call
// enciphers and deciphers.
std::string Rc4Crypt(const std::string& data, const std::string& key) {
    // The test for an empty key also keeps the modulo by key.size() below from dividing by zero.
    if (data.empty() || key.empty()) return data;
    unsigned char s[256];
    for (int i = 0; i < 256; ++i) s[i] = static_cast<unsigned char>(i);
    unsigned j = 0;
    for (unsigned i = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 0xFF;
        const unsigned char t = s[i];
        s[i] = s[j];
        s[j] = t;
    }
    std::string out(data.size(), '\0');
    unsigned i = 0;
    // The key stream starts with both indexes at zero; only the mixed table carries over from the
    // key setup.
    j = 0;
    for (size_t n = 0; n < data.size(); ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        const unsigned char t = s[i];
        s[i] = s[j];
        s[j] = t;
        out[n] = static_cast<char>(static_cast<unsigned char>(data[n]) ^ s[(s[i] + s[j]) & 0xFF]);
    }
    return out;
}

std::string Rc4CryptHex(const std::string& data, const std::string& key) {
    const std::string bytes = Rc4Crypt(data, key);
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        // Without the unsigned cast a byte from 0x80 up could be negative and index before the
        // digit table.
        const unsigned char b = static_cast<unsigned char>(c);
        out += kHexLower[b >> 4];
        out += kHexLower[b & 0x0F];
    }
    return out;
}

std::string HexDecode(const std::string& hex) {
    std::string out;
    out.reserve(hex.size() / 2);
    // Written as i + 1 because size() - 1 would wrap around for empty text.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        const char pair[3] = {hex[i], hex[i + 1], '\0'};
        out += static_cast<char>(std::strtol(pair, nullptr, 16) & 0xFF);
    }
    return out;
}

std::string RandomLetters(int n) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string out;
    // 52 counts the letters without the array's terminating zero, which must not be drawn.
    for (int i = 0; i < n; ++i) out += kLetters[std::rand() % 52];
    return out;
}

std::string RandomDigits(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += static_cast<char>('0' + std::rand() % 10);
    return out;
}

// Both patterns include the value's opening quote, so a number, a literal or a space after the
// colon counts as absent. The escaped form is tried first and wins when both occur.
std::string JsonStringValue(const std::string& json, const std::string& key) {
    // A JSON text stored inside a JSON string shows its quotes escaped.
    const std::string escaped = "\\\"" + key + "\\\":\\\"";
    const std::string plain = "\"" + key + "\":\"";
    size_t pos = json.find(escaped);
    if (pos != std::string::npos) {
        pos += escaped.size();
    } else {
        pos = json.find(plain);
        if (pos == std::string::npos) return {};
        pos += plain.size();
    }
    std::string value;
    while (pos < json.size()) {
        const char c = json[pos];
        if (c == '"') break;
        if (c == '\\' && pos + 1 < json.size()) {
            const char next = json[pos + 1];
            // In the nested form the closing quote itself arrives as \", so it has to end the
            // value.
            if (next == '"') break;
            if (next == '/' || next == '\\') {
                value += next;
                pos += 2;
                continue;
            }
        }
        value += c;
        ++pos;
    }
    return UnescapeJsonUnicode(value);
}

std::string JsonRawValue(const std::string& json, const std::string& key) {
    std::string value = JsonStringValue(json, key);
    // An empty string value also falls through to the raw search, which then returns its two quote
    // characters.
    if (!value.empty()) return value;
    const std::string pattern = "\"" + key + "\":";
    const size_t pos = json.find(pattern);
    if (pos == std::string::npos) return {};
    const size_t start = pos + pattern.size();
    const size_t end = json.find_first_of(",}", start);
    return json.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string UnescapeJsonUnicode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const int v = text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'u' ? FourHexDigits(text, i + 2) : -1;
        if (v >= 0) {
            AppendUtf8(out, static_cast<unsigned>(v));
            i += 6;
        } else {
            out += text[i];
            ++i;
        }
    }
    return out;
}

std::string HtmlBodyText(const std::string& html) {
    // Tags are found in the lower-case copy but text is taken from html, so the copy must keep
    // every position.
    const std::string lower = LowerAscii(html);
    const size_t bodyTag = lower.find("<body");
    if (bodyTag == std::string::npos) return {};
    const size_t open = lower.find('>', bodyTag);
    if (open == std::string::npos) return {};
    const size_t start = open + 1;
    size_t end = lower.find("</body>", start);
    // A page without a closing tag is read to its end.
    if (end == std::string::npos) end = html.size();

    std::string out;
    bool inTag = false;
    for (size_t i = start; i < end; ++i) {
        const char c = html[i];
        if (c == '<') {
            inTag = true;
        } else if (c == '>') {
            inTag = false;
        } else if (inTag) {
            continue;
        } else if (IsAsciiSpace(c)) {
            // Leading white space is dropped and a run becomes one space, even across tags: "<b>
            // a</b>", a line break and " b" give "a b".
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string FormEncode(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size() * 3);
    for (char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        // "=" and "&" stay because the whole payload is encoded at once and they separate its
        // fields. A space (0x20) becomes %20.
        const bool keep = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '=' ||
                          b == '&' || b == '.' || b == '_' || b == '-';
        if (keep) {
            out += c;
        } else {
            out += '%';
            out += kHexUpper[b >> 4];
            out += kHexUpper[b & 0x0F];
        }
    }
    return out;
}

CloudRequest BuildCloudRequest(const std::string& act, const std::string& params, const CloudKeys& keys,
                               std::int64_t unixSeconds, const std::string& suffix, const Md5Function& md5) {
    CloudRequest request;
    const std::string stamp = std::to_string(unixSeconds);
    std::string body = params.empty() ? "t=" + stamp : params + "&t=" + stamp;
    // The signing key is only hashed, never added to the body. With no parameters and time 100,
    // the hashed text is "t=100&" followed by the key.
    if (!keys.signKey.empty() && md5) request.signature = md5(body + "&" + keys.signKey);
    if (!request.signature.empty()) body += "&sign=" + request.signature;
    request.signedBody = body;
    // With a cipher key the signature goes out twice: inside the enciphered text and in clear
    // beside it.
    const std::string payload =
        keys.cipherKey.empty() ? body : "data=" + Rc4CryptHex(body, keys.cipherKey) + "&sign=" + request.signature;
    request.body = FormEncode(payload);
    request.path = "/api.php?act=" + act + "&app=" + keys.appId + "&" + suffix;
    return request;
}

CloudAnswer ReadCloudAnswer(const CloudTransport& transport, const std::string& cipherKey,
                            const TextConverter& cp936ToUtf8) {
    CloudAnswer answer;
    answer.message = transport.message;
    // A failure before the status was read: nothing more to read.
    if (transport.status == 0) return answer;

    const unsigned long status = transport.status;
    const std::string& body = transport.body;
    const bool success = status >= 200 && status <= 299;
    if (answer.message.empty()) {
        if (status == 500) {
            answer.message = HtmlBodyText(body);
            if (answer.message.empty()) answer.message = "HTTP状态 500";
        } else if (!success) {
            answer.message = "HTTP状态 " + std::to_string(status);
        } else if (body.empty()) {
            answer.message = kCloudNoResponse;
        }
    }
    // The status is only a provisional code: a "code" field in the body replaces it below.
    if (!success) answer.code = status > static_cast<unsigned long>(INT_MAX) ? INT_MAX : static_cast<int>(status);
    // A body discarded by the transport ends here, with its message and code -1 even if the status
    // was 200. A 404 with a body goes on, so the server's own code and msg can replace the status
    // text.
    if (!answer.message.empty() && (body.empty() || answer.code == 500)) return answer;

    const std::string codeKey = "\"code\":";
    const size_t codePos = body.find(codeKey);
    if (codePos != std::string::npos) answer.code = ReadDecimal(body, codePos + codeKey.size());
    // An object or array in msg is not a single text, so the whole body becomes the result and the
    // caller picks its fields from it.
    const bool structured = body.find("\"msg\":{") != std::string::npos || body.find("\"msg\":[") != std::string::npos;
    std::string message = JsonStringValue(body, "msg");
    const auto convert = [&](const std::string& text) { return cp936ToUtf8 ? cp936ToUtf8(text) : text; };
    // Conversion must follow deciphering, because only the deciphered bytes are text in the
    // server's code page.
    if (structured || cipherKey.empty() || message.empty())
        message = convert(message);
    else
        message = convert(Rc4Crypt(HexDecode(message), cipherKey));
    // Code -1 is also the starting value, kept when a 2xx body has no code field, hence the format
    // message.
    if (answer.code != 200 && message.empty())
        message = answer.code == -1 ? std::string(kCloudBadFormat)
                                    : "服务器返回错误(代码" + std::to_string(answer.code) + ")";
    answer.message = message;
    // For a string msg the same converted text serves as message and result.
    answer.result = structured ? body : message;
    return answer;
}
