/*
 * Packs three hex pairs into one number with red in the low byte: "#102030" gives 0x302010.
 */
#include "core/hex_color.h"

#include <cwchar>

ColorRef ParseHexColor(const std::wstring& text, ColorRef fallback) {
    if (text.size() != 7 || text[0] != L'#') return fallback;
    auto pair = [&text](size_t at) -> ColorRef {
        // Copied out because wcstol needs a terminator after the pair.
        const wchar_t digits[3] = {text[at], text[at + 1], 0};
        return static_cast<ColorRef>(std::wcstol(digits, nullptr, 16)) & 0xFF;
    };
    return pair(1) | pair(3) << 8 | pair(5) << 16;
}
