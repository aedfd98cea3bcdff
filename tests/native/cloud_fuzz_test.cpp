// Bounded random inputs for the cloud readers: they must end, stay within
// their inputs and never fault (the sanitizers watch the native build).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "cloud/cloud_info.h"
#include "cloud/cloud_protocol.h"
#include "cloud/server_url.h"

namespace {

// Random text built mostly from the characters the readers look for.
std::string RandomText(std::mt19937& rng, size_t maxLength) {
    // The "\0" entry must stay last. Added as a C string it would contribute nothing, so the loop
    // recognises its index and appends a real zero byte instead.
    static const char* const kPieces[] = {
        "\"",   "\\",      "\\\"",     ":",   "{",         "}",        ",",          "[",        "\\u",
        "4e2d", "00",      "code",     "msg", "\"code\":", "\"msg\":", "\"msg\":\"", "<body",    "</body>",
        "<",    ">",       " ",        "\n",  "ff",        "zz",       "\xe4",       "\xb8\xad", "\x80",
        "\xff", "http://", "https://", "/",   "[::1]",     ":8080",    "%",          "\0"};
    const size_t pieceCount = sizeof kPieces / sizeof kPieces[0];
    std::uniform_int_distribution<size_t> lengthDist(0, maxLength);
    // Both bounds are inclusive: with 35 pieces the draw runs from 0 to 39, and the five indices
    // past the table (one draw in eight) give a raw random byte.
    std::uniform_int_distribution<size_t> pieceDist(0, pieceCount + 4);
    std::uniform_int_distribution<int> byteDist(0, 255);
    const size_t length = lengthDist(rng);
    std::string out;
    // The drawn length is a floor, not a cap: the last piece can overshoot it by up to seven
    // characters, so a length of 200 may yield 207.
    while (out.size() < length) {
        const size_t p = pieceDist(rng);
        if (p >= pieceCount)
            out += static_cast<char>(byteDist(rng));
        else if (p == pieceCount - 1)
            out += '\0';
        else
            out += kPieces[p];
    }
    return out;
}

std::string Passthrough(const std::string& text) { return text; }

}  // namespace

TEST(CloudReadersFuzz, RandomInputsEndAndStayBounded) {
    std::mt19937 rng(20261221u);
    const std::string key = "Tk7qR2mW9xZ4pL8vN3bC6hJ1sD5fG0aY";
    for (int round = 0; round < 20000; ++round) {
        const std::string text = RandomText(rng, 200);
        const std::string value = JsonStringValue(text, "msg");
        EXPECT_LE(value.size(), text.size());
        EXPECT_LE(JsonRawValue(text, "code").size(), text.size());
        EXPECT_LE(UnescapeJsonUnicode(text).size(), text.size());
        EXPECT_LE(HtmlBodyText(text).size(), text.size());
        // An exact size, because each pair gives one byte even when it holds no hex digits, and an
        // odd last character gives none.
        EXPECT_EQ(HexDecode(text).size(), text.size() / 2);
        EXPECT_EQ(Rc4Crypt(Rc4Crypt(text, key), key), text);
        // Worst case: each byte turns into a three-character %XX escape.
        EXPECT_LE(FormEncode(text).size(), text.size() * 3);
        JsonBool(text, "duoji_storage_state");

        const ServerUrl url = SplitServerUrl(text);
        // Host and port are promised only for a valid address, but the path must start with a
        // slash even for a refused one.
        if (url.valid) {
            EXPECT_FALSE(url.host.empty());
            EXPECT_GE(url.port, 1u);
            EXPECT_LE(url.port, 65535u);
        }
        EXPECT_EQ(url.path[0], '/');

        CloudTransport transport;
        transport.status = static_cast<unsigned long>(rng() % 3 == 0 ? 500 : (rng() % 2 ? 200 : 404));
        transport.body = text;
        // Odd rounds decipher with the key, even rounds take the path without one.
        const CloudAnswer answer = ReadCloudAnswer(transport, round % 2 ? key : std::string(), Passthrough);
        if (answer.code != 200) {
            EXPECT_FALSE(answer.message.empty());
        }

        std::wstring a, b;
        // The step through unsigned char keeps bytes above 0x7F in 0x80 to 0xFF where char is
        // signed.
        for (char c : RandomText(rng, 12)) a += static_cast<wchar_t>(static_cast<unsigned char>(c));
        for (char c : RandomText(rng, 12)) b += static_cast<wchar_t>(static_cast<unsigned char>(c));
        const int ab = CompareVersions(a, b);
        EXPECT_EQ(CompareVersions(b, a), -ab);
    }
}

TEST(CloudReadersFuzz, HugeAndUnterminatedInputs) {
    // Several megabytes without a closing quote, an unfinished escape at the
    // very end, odd hex: each reader ends with a bounded result.
    const std::string open = "{\"code\":200,\"msg\":\"" + std::string(6u << 20, 'a') + "\\";
    EXPECT_EQ(JsonStringValue(open, "msg").size(), (6u << 20) + 1);
    EXPECT_EQ(HexDecode(std::string(3000001, 'f')).size(), 1500000u);
    const std::string escapes = std::string(1u << 20, '\\') + "u12";
    EXPECT_EQ(UnescapeJsonUnicode(escapes), escapes);
    EXPECT_EQ(HtmlBodyText("<body>" + std::string(1u << 20, '<')), "");
    CloudTransport transport;
    transport.status = 200;
    transport.body = open;
    const CloudAnswer answer = ReadCloudAnswer(transport, "Tk7qR2mW9xZ4pL8vN3bC6hJ1sD5fG0aY", Passthrough);
    EXPECT_EQ(answer.code, 200);
    // The 6291456 letters are read as hex pairs and give 3145728 bytes. The trailing backslash is
    // an unpaired last character and drops out.
    EXPECT_EQ(answer.message.size(), (6u << 20) / 2);
}
