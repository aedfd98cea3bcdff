// What the cloud server's start-up answer tells the program, and the result
// record that the start-up query posts to the main window. Pure.
#pragma once

#include <string>

struct CloudInitInfo {
    std::wstring latestVersion;     // app_bb
    std::wstring updateNotes;       // app_nshow
    std::wstring updatePackageUrl;  // app_nurl: http(s) URL or a download-service key
    std::wstring helpVideoUrl;      // app_video_url
    std::wstring companyName;       // company_name
    std::wstring websiteUrl;        // website_url
    std::wstring serviceUrl;        // service_url
    bool toolsEnabled = false;      // duoji_storage_state
};

// Payload of WM_CLOUD_INIT_DONE: allocated by the query thread, owned by the
// receiver from the moment the message is posted.
struct CloudInitResult {
    bool ok = false;               // API code 200
    bool updateAvailable = false;  // ok, a latest version, and it is newer than AppVersion
    CloudInitInfo info;            // default when the query failed
    std::string error;             // UTF-8; meaningful only when ok is false
};

// The one instance, written only by the main window on the UI thread when a
// successful answer arrives in time; default until then. Never destroyed, so
// a worker still running at exit reads it safely.
extern CloudInitInfo& GlobalCloudInfo;

// -1 when a is older than b, +1 when newer, 0 when equal. Parts split at "."
// read like _wtoi (so "2a" counts 2 and "v3" counts 0); missing parts count 0.
int CompareVersions(const std::wstring& a, const std::wstring& b);

// True exactly when JsonRawValue of the key is y, Y, 1, true, True or TRUE.
bool JsonBool(const std::string& json, const std::string& key);
