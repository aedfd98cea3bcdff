// ASCII rules of the text the program reads: letter case and decimal
// numbers, for wide and narrow text alike. Non-ASCII characters are left as
// they are. Pure.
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

// The decimal number at pos as _wtoi reads it: white space (blank, tab, line
// feed, vertical tab, form feed, carriage return) skipped, an optional sign,
// digits up to the first other character; 0 without digits. A value beyond
// the range of int saturates at INT_MIN or INT_MAX.
int ReadDecimal(const std::wstring& text, std::size_t pos = 0);
int ReadDecimal(const std::string& text, std::size_t pos = 0);
