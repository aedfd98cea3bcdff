#include "cloud/cloud_init.h"

#include <utility>

#include "cloud/cloud_api.h"
#include "cloud/cloud_protocol.h"
#include "core/app_identity.h"
#include "core/detached_thread.h"
#include "core/text_convert.h"
#include "core/window_messages.h"

namespace {

unsigned __stdcall CloudInitThreadEntry(void* window) {
    CloudInitThread(static_cast<HWND>(window));
    return 0;
}

}  // namespace

std::wstring JsonWideString(const std::string& json, const std::string& key) {
    return Utf8ToWide(JsonStringValue(json, key));
}

bool FetchCloudInit(CloudInitInfo& info, std::string& error, const HttpTimeouts& timeouts) {
    int code = -1;
    const std::string result = CallCloudApi("ini", "", code, error, timeouts);
    if (code != 200) {
        if (error.empty()) error = "初始化接口返回失败";
        return false;
    }
    info.latestVersion = JsonWideString(result, "app_bb");
    info.updateNotes = JsonWideString(result, "app_nshow");
    info.updatePackageUrl = JsonWideString(result, "app_nurl");
    info.helpVideoUrl = JsonWideString(result, "app_video_url");
    info.companyName = JsonWideString(result, "company_name");
    info.websiteUrl = JsonWideString(result, "website_url");
    info.serviceUrl = JsonWideString(result, "service_url");
    info.toolsEnabled = JsonBool(result, "duoji_storage_state");
    return true;
}

void CloudInitThread(HWND mainWindow, const HttpTimeouts& timeouts) {
    CloudInitResult result;
    result.ok = FetchCloudInit(result.info, result.error, timeouts);
    result.updateAvailable = result.ok && !result.info.latestVersion.empty() &&
                             CompareVersions(GetAppVersion(), result.info.latestVersion) < 0;
    CloudInitResult* posted = new CloudInitResult(std::move(result));
    // A null window would post into this thread's own queue, which dies with it.
    if (!mainWindow || !PostMessageW(mainWindow, WM_CLOUD_INIT_DONE, 0, reinterpret_cast<LPARAM>(posted)))
        delete posted;
}

void StartCloudInit(HWND mainWindow) { StartDetachedThread(CloudInitThreadEntry, mainWindow); }
