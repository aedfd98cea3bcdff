// The only text conversions of the system: UTF-16 <-> UTF-8 for the network,
// code page 936 (the cloud API's messages) to UTF-8, and UTF-16 to the ANSI
// code page for the values written into config.ini, as the profile functions
// convert them. Thread-safe.
#pragma once

#include <string>

std::string WideToUtf8(const std::wstring& text);  // empty when Windows refuses it
std::wstring Utf8ToWide(const std::string& text);  // empty when Windows refuses it
std::string Cp936ToUtf8(const std::string& text);  // unchanged when it does not convert
std::string WideToAnsi(const std::wstring& text);  // what the code page lacks becomes its default character
