// The update run: download of the package (preferring a signed address from
// the download service), its signature check, the apply script and the
// hand-over to cmd.exe. The worker talks to the update window only by
// posting WM_UPDATE_PROGRESS and WM_UPDATE_FAILED.
//
// The package is checked, its signer read and handed over through one handle
// that allows others to read it only, and that the program holds until it
// ends: the script copies it beside the executable while it is held, so what
// is put in place is the file object that was checked.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "cloud/http_timeouts.h"
#include "cloud/update_script.h"

struct SoftwareUpdateWindow;

constexpr wchar_t kUpdatePackageName[] = L"update-package.exe";
constexpr wchar_t kApplyScriptName[] = L"apply-update.bat";
// In the application-data folder: the apply script gave up. It makes the
// update window open in its failed state, without starting a run by itself.
// Removed when a run starts, when the script has replaced the program and
// when the cloud reports no newer version.
constexpr wchar_t kUpdateFailedMarkName[] = L"update-failed.mark";
constexpr wchar_t kUpdateDownloadFailed[] = L"下载失败，请点击立即更新重试";
constexpr wchar_t kUpdateScriptWriteFailed[] = L"更新脚本创建失败";
constexpr wchar_t kUpdateScriptStartFailed[] = L"更新脚本启动失败";
// How long the worker waits for the script to show that it runs.
constexpr DWORD kScriptStartWaitMs = 10000;

// UI thread: starts a run unless one is busy or there is no package address,
// removing the failure mark. When no worker can be started the run fails at
// once with kUpdateDownloadFailed, and the button offers a new one.
void StartUpdate(HWND window, SoftwareUpdateWindow& self);

// <application-data folder>\kUpdateFailedMarkName.
std::wstring UpdateFailedMarkPath();
// Whether the apply script gave up since the last run started.
bool UpdateFailedEarlier();
// Removes the failure mark.
void ForgetFailedUpdate();

// After a hand-over: the script's process, the package held since its check
// and the run file (kApplyRunFileName). A program leaves the last two open
// until it ends.
struct UpdateHandOver {
    HANDLE script = nullptr;
    HANDLE package = nullptr;
    HANDLE runFile = nullptr;
};

// Where the script of an application-data folder runs from: CmdUsableFolder.
using ScriptFolderRule = std::wstring (*)(const std::wstring& folder);

// What a run works with; copied into the worker.
struct UpdateRun {
    HWND window = nullptr;
    std::wstring packageAddress;  // http(s) URL or a download-service key
    // Called on the worker thread once the script has shown that it runs;
    // RequestExit only posts to the main window.
    std::function<void()> onExit;
    std::wstring folder;      // GetAppDataDir() when empty
    std::wstring executable;  // the running executable when empty
    // Of the signed-address request and the package download.
    HttpTimeouts timeouts;
    DWORD processId = 0;  // the process the script waits for; this one when 0
    // The script runs from this rule's folder, or from a fresh folder under
    // tempFolder (GetTempPathW when empty) when it gives none.
    ScriptFolderRule scriptFolder = CmdUsableFolder;
    std::wstring tempFolder;
    // When set, receives the hand-over's handles, which the caller then
    // closes (tests stand for the program's end so: package first).
    UpdateHandOver* handOver = nullptr;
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
bool DownloadUpdatePackage(HWND window, const std::wstring& packageAddress, const std::wstring& packagePath,
                           const HttpTimeouts& timeouts = HttpTimeouts{});

// Streams url into packagePath with a progress message per chunk; a failed
// transfer deletes packagePath. Non-http(s) URLs fail at once, touching nothing.
bool DownloadToFile(const std::wstring& url, const std::wstring& packagePath, HWND window,
                    const HttpTimeouts& timeouts = HttpTimeouts{});

// Writes ApplyScriptText() as a hidden file; a partial file is deleted.
bool WriteApplyScript(const std::wstring& path);

// Starts the script kApplyScriptName of folder through the system's cmd.exe,
// without a window, in that folder, with the inputs in its environment (the
// system folder is filled in here). Returns the script's process, which the
// caller closes, or null when cmd.exe cannot be started.
HANDLE StartApplyScript(const std::wstring& folder, ApplyScriptInputs inputs);

enum class ScriptStart {
    Shown,     // the script wrote its line into the run file
    Ended,     // its process ended without
    TimedOut,  // nothing within the time
};
// Waits for the script's line in runFile (open for reading), while the
// process runs and for at most timeoutMs.
ScriptStart WaitForScriptStart(HANDLE process, HANDLE runFile, DWORD timeoutMs);

// True when the package (open for reading as package) verifies and, if the
// executable carries a signature of its own, was signed with the same key.
// An executable whose signer cannot be read, for any other reason than that
// it carries no signature, takes no package.
bool PackageFromSamePublisher(HANDLE package, const std::wstring& packagePath, const std::wstring& executable);

// WinVerifyTrust, generic Authenticode action, no user interface. result gets
// its return value (0 when the signature verifies).
bool VerifyFileSignature(const std::wstring& path, LONG* result = nullptr);
