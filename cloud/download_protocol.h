// The download service as text: request paths, the readers of the service's
// answers and percent coding. Pure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cloud/download_service.h"

constexpr wchar_t kDownloadServicePath[] = L"/extend/api/download.php";

// ASCII letters, digits and "-._~" stay; every other byte becomes %XX (upper case).
std::string UrlEncode(const std::string& bytes);
// %XX with two hex digits (either case) gives that byte, "+" a blank; every
// other byte, a "%" without two digits after it included, is copied.
std::string UrlDecode(const std::string& bytes);

// The text between the two double quotes that follow the first colon after
// the quoted key, verbatim (no escape is decoded); empty when any is missing.
std::wstring JsonQuotedValue(const std::wstring& text, const std::wstring& key);

// Request paths; encodedKey is UrlEncode of the key's UTF-8 bytes.
std::wstring CatalogueRequestPath();
std::wstring SignedAddressRequestPath(const std::string& encodedKey);
std::wstring CompletionNoticePath(const std::string& encodedKey);

// Longer than ".exe", ends in ".exe" (any case), no "\", "/" or ":".
bool IsPlainExeName(const std::wstring& name);

// A tool streams into <target>.part beside its target and is renamed onto it
// once whole. The name ends in ".part", never in ".exe", so it is never
// taken for a tool.
constexpr wchar_t kPartialDownloadSuffix[] = L".part";
std::wstring PartialDownloadPath(const std::wstring& targetPath);
// Whether a file name is such a partial download (the suffix in any case).
bool IsPartialDownloadName(const std::wstring& name);

// Reads a catalogue answer: ok is false when its "code" reads non-zero;
// entries with an empty key or an unusable name are skipped.
std::vector<PeripheralTool> ParseToolCatalogue(const std::wstring& body, bool& ok);

enum class SignedUrlRead { Ok, Missing, Malformed };
// The signed_url value with every "\/" turned into "/".
SignedUrlRead ReadSignedUrl(const std::wstring& body, std::wstring& url);

// A Content-Length value: decimal digits, blanks or tabs around them allowed;
// false for anything else and for a value that does not fit 64 bits.
bool ParseContentLength(const std::wstring& text, std::uint64_t& value);

// "http://" or "https://" at the start, in any letter case (the one rule of
// SplitServerUrl).
bool HasHttpScheme(const std::wstring& url);

// The download-service key of an update package address: the path and query
// after the host of an http(s) URL (empty without a slash after the host), or
// the address less a leading "/".
std::wstring UpdatePackageKey(const std::wstring& address);
// A key that may already be percent-encoded, encoded exactly once.
std::string ReencodeKey(const std::string& keyUtf8);
