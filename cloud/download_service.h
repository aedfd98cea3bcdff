// Client of the cloud server's download service ("/extend/api/download.php"):
// the peripheral tools catalogue, signed download addresses, completion
// notices, and downloads of the tools themselves. The network operations
// block: call them only on worker threads. The record types are pure.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cloud/http_timeouts.h"

// One catalogue entry; softwareName is a plain file name ending in ".exe".
struct PeripheralTool {
    std::wstring key;           // the service's file key, sent percent-encoded as "file="
    std::wstring softwareName;  // stored under this name; caption without the extension
};

// The tools window's two network operations. An empty function object means
// the operation is not configured.
struct PeripheralToolCallbacks {
    std::function<std::vector<PeripheralTool>(bool& ok)> listTools;
    // Returns a wide error text, empty on success.
    std::function<std::wstring(const PeripheralTool& tool, const std::wstring& targetPath)> downloadTool;
};

// What the service's requests take from the program, copied when the
// callbacks are made, so that a worker reads none of the program's globals.
struct DownloadServiceSettings {
    std::wstring baseUrl;       // CloudBaseUrl
    std::wstring userAgent;     // "TonfelSpectrum/" + AppVersion
    bool toolsEnabled = false;  // the cloud answer offers the catalogue
    HttpTimeouts timeouts;
};

// From CloudBaseUrl, AppVersion and GlobalCloudInfo, as they are now.
DownloadServiceSettings CurrentDownloadServiceSettings();

// GET of an http:// or https:// URL into bytes; true with a 2xx status and the
// whole body (possibly empty). On failure bytes is empty and error says why.
bool DownloadUrl(const std::wstring& url, std::string& bytes, std::wstring& error);

// The catalogue; ok is false (and the list empty) when it could not be read,
// also when the answer is longer than kMaxCloudAnswerBytes. Not requested at
// all while the cloud does not offer the catalogue.
std::vector<PeripheralTool> ListPeripheralTools(const DownloadServiceSettings& settings, bool& ok);
std::vector<PeripheralTool> ListPeripheralTools(bool& ok);

// Fetches the tool's signed address, streams the file into its partial file
// beside targetPath, renames that onto targetPath (replaced) and sends the
// completion notice. Returns an error text, empty on success; a file is left
// at targetPath only on success, never a cut one, also when the program ends
// part-way. Partial files left in that folder by earlier runs are deleted
// first. The file is not run here.
std::wstring DownloadPeripheralTool(const DownloadServiceSettings& settings, const PeripheralTool& tool,
                                    const std::wstring& targetPath);
std::wstring DownloadPeripheralTool(const PeripheralTool& tool, const std::wstring& targetPath);

// Bound to ListPeripheralTools and DownloadPeripheralTool with the settings
// (by default the current ones) copied into them.
PeripheralToolCallbacks MakePeripheralToolCallbacks(const DownloadServiceSettings& settings);
PeripheralToolCallbacks MakePeripheralToolCallbacks();
