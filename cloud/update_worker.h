// The update run: download of the package (preferring a signed address from
// the download service), its signature check, the apply script and the
// hand-over to cmd.exe. The worker talks to the update window only by
// posting WM_UPDATE_PROGRESS and WM_UPDATE_FAILED.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

struct SoftwareUpdateWindow;

constexpr wchar_t kUpdatePackageName[] = L"update-package.exe";
constexpr wchar_t kApplyScriptName[] = L"apply-update.bat";
constexpr wchar_t kUpdateDownloadFailed[] = L"下载失败，请点击立即更新重试";
constexpr wchar_t kUpdateScriptWriteFailed[] = L"更新脚本创建失败";
constexpr wchar_t kUpdateScriptStartFailed[] = L"更新脚本启动失败";

// UI thread: starts a run unless one is busy or there is no package address.
// When no worker can be started the run fails at once with
// kUpdateDownloadFailed, and the button offers a new one.
void StartUpdate(HWND window, SoftwareUpdateWindow& self);

// What a run works with; copied into the worker.
struct UpdateRun {
    HWND window = nullptr;
    std::wstring packageAddress;   // http(s) URL or a download-service key
    std::function<void()> onExit;  // called after the script has started
    std::wstring folder;           // GetAppDataDir() when empty
    std::wstring executable;       // the running executable when empty
};

// The worker's body (blocking).
void UpdateThread(UpdateRun run);

// Starts UpdateThread for *run on a detached thread, which then owns and
// frees it. False when no thread could be made; run is then still the caller's.
bool StartUpdateThread(UpdateRun* run);
// What StartUpdate starts its worker with: StartUpdateThread (tests count or
// refuse the starts through it).
using UpdateWorkerStarter = bool (*)(UpdateRun* run);
extern UpdateWorkerStarter StartUpdateWorker;

// True when the package was written completely to packagePath.
bool DownloadUpdatePackage(HWND window, const std::wstring& packageAddress, const std::wstring& packagePath);

// Streams url into packagePath with a progress message per chunk; a failed
// transfer deletes packagePath. Non-http(s) URLs fail at once, touching nothing.
bool DownloadToFile(const std::wstring& url, const std::wstring& packagePath, HWND window);

// Writes ApplyScriptText() as a hidden file; a partial file is deleted.
bool WriteApplyScript(const std::wstring& path);

// Starts the script kApplyScriptName of folder through the system's cmd.exe,
// without a window, in that folder, with the process id and the two paths
// in its environment. False when cmd.exe cannot be started.
bool StartApplyScript(const std::wstring& folder, DWORD processId, const std::wstring& package,
                      const std::wstring& executable);

// True when the package's signature verifies and, if the executable carries
// a signature of its own, the package was signed with the same key.
bool PackageFromSamePublisher(const std::wstring& package, const std::wstring& executable);

// WinVerifyTrust, generic Authenticode action, no user interface. result gets
// its return value (0 when the signature verifies).
bool VerifyFileSignature(const std::wstring& path, LONG* result = nullptr);
