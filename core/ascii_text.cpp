/*
 * Classifies and converts ASCII characters by comparing ranges, so the C locale has no influence.
 * Each rule is written once as a template in the unnamed namespace, and the exported overloads
 * pick the wide or narrow version.
 */
#include "core/ascii_text.h"

#include <climits>

namespace {

template <typename Char>
Char Lower(Char c) {
    return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

template <typename Char>
bool StartsWith(const std::basic_string<Char>& text, const Char* prefix) {
    // Only the text is lowered, so a capital letter in prefix never matches. A text shorter than
    // the prefix fails, and an empty prefix always matches.
    for (std::size_t i = 0; prefix[i] != Char(0); ++i)
        if (i >= text.size() || Lower(text[i]) != prefix[i]) return false;
    return true;
}

template <typename Char>
bool IsSpace(Char c) {
    return c == Char(' ') || c == Char('\t') || c == Char('\n') || c == Char('\v') || c == Char('\f') ||
           c == Char('\r');
}

template <typename Char>
int Decimal(const std::basic_string<Char>& text, std::size_t pos) {
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    bool negative = false;
    // One sign at most is consumed: "+-5" stops at the second sign and gives 0.
    if (pos < text.size() && (text[pos] == Char('+') || text[pos] == Char('-'))) negative = text[pos++] == Char('-');
    // Stops growing just past INT_MAX + 1, the largest magnitude that still matters.
    long long value = 0;
    for (; pos < text.size() && text[pos] >= Char('0') && text[pos] <= Char('9'); ++pos)
        if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (text[pos] - Char('0'));
    // The sign is applied before the limits, so "-2147483648" comes out exactly while "2147483648"
    // becomes INT_MAX.
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

wchar_t LowerAscii(wchar_t c) { return Lower(c); }
char LowerAscii(char c) { return Lower(c); }

std::wstring LowerAscii(std::wstring text) {
    for (wchar_t& c : text) c = Lower(c);
    return text;
}

std::string LowerAscii(std::string text) {
    for (char& c : text) c = Lower(c);
    return text;
}

bool IsAsciiSpace(char c) { return IsSpace(c); }
bool IsAsciiSpace(wchar_t c) { return IsSpace(c); }

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) { return StartsWith(text, prefix); }
bool StartsWithNoCase(const std::string& text, const char* prefix) { return StartsWith(text, prefix); }

int ReadDecimal(const std::wstring& text, std::size_t pos) { return Decimal(text, pos); }
int ReadDecimal(const std::string& text, std::size_t pos) { return Decimal(text, pos); }
