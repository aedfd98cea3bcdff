// Client of the cloud server's download service ("/extend/api/download.php"):
// the peripheral tools catalogue, signed download addresses, completion
// notices, and whole-URL downloads into memory. The network operations block:
// call them only on worker threads. The record types are pure.
#pragma once

#include <functional>
#include <string>
#include <vector>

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

// GET of an http:// or https:// URL into bytes; true with a 2xx status and the
// whole body (possibly empty). On failure bytes is empty and error says why.
bool DownloadUrl(const std::wstring& url, std::string& bytes, std::wstring& error);

// The catalogue; ok is false (and the list empty) when it could not be read.
// Not requested at all while the cloud does not offer the catalogue.
std::vector<PeripheralTool> ListPeripheralTools(bool& ok);

// Fetches the tool's signed address, downloads it into targetPath (replaced)
// and sends the completion notice. Returns an error text, empty on success;
// a file is left at targetPath only on success. The file is not run here.
std::wstring DownloadPeripheralTool(const PeripheralTool& tool, const std::wstring& targetPath);

// Bound to ListPeripheralTools and DownloadPeripheralTool.
PeripheralToolCallbacks MakePeripheralToolCallbacks();
