// ASCII rules of the text the program reads: letter case, white space, hex
// digits and decimal numbers, for wide and narrow text alike. Non-ASCII
// characters are left as they are. Pure.
#pragma once

#include <cstddef>
#include <string>

// 'A'..'Z' to 'a'..'z'; every other character unchanged.
wchar_t LowerAscii(wchar_t c);
char LowerAscii(char c);
std::wstring LowerAscii(std::wstring text);
std::string LowerAscii(std::string text);

// The text begins with prefix, ASCII letters compared without regard to case;
// prefix is written in lower case.
bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix);
bool StartsWithNoCase(const std::string& text, const char* prefix);

// Blank, tab, line feed, vertical tab, form feed or carriage return: the C
// library's white space.
bool IsAsciiSpace(char c);
bool IsAsciiSpace(wchar_t c);

// 0..15 for a hex digit of either case, else -1.
int HexDigitValue(char c);

// The decimal number at pos as _wtoi reads it: white space skipped, an
// optional sign, digits up to the first other character; 0 without digits. A
// value beyond the range of int saturates at INT_MIN or INT_MAX.
int ReadDecimal(const std::wstring& text, std::size_t pos = 0);
int ReadDecimal(const std::string& text, std::size_t pos = 0);
