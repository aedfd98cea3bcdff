/*
 * Carries one update from the start request to the hand-over to the apply script. StartUpdate, on
 * the UI thread, packs what a run needs into an UpdateRun and passes it to a worker. There
 * UpdateThread downloads the package, checks its signature, writes the script and starts it, in
 * that order. A step that fails removes the files of the earlier steps and posts one failure text.
 * After a successful start nothing is posted; the exit callback is called instead.
 */
#include "cloud/update_worker.h"

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "cloud/cloud_api.h"
#include "cloud/download_protocol.h"
#include "cloud/file_trust.h"
#include "cloud/http_get.h"
#include "cloud/update_script.h"
#include "cloud/update_window.h"
#include "core/app_identity.h"
#include "core/detached_thread.h"
#include "core/settings_file.h"
#include "core/text_convert.h"
#include "core/window_messages.h"

namespace {

void PostFailure(HWND window, const wchar_t* text) {
    std::wstring* payload = new std::wstring(text);
    // A successful post hands the payload to the window, which frees it. When the post fails, for
    // example because the window is gone, it has to be freed here.
    if (!PostMessageW(window, WM_UPDATE_FAILED, 0, reinterpret_cast<LPARAM>(payload))) delete payload;
}

void PostProgress(HWND window, DWORD received, DWORD total) {
    DownloadProgress* payload = new DownloadProgress{received, total};
    if (!PostMessageW(window, WM_UPDATE_PROGRESS, 0, reinterpret_cast<LPARAM>(payload))) delete payload;
}

// The signed address of the package's key, or empty (also for an answer
// longer than any the cloud sends).
std::wstring SignedPackageAddress(const std::wstring& packageAddress) {
    const std::wstring key = UpdatePackageKey(packageAddress);
    if (key.empty() || CloudBaseUrl.empty()) return {};
    std::string body;
    const HttpOutcome outcome = HttpGet(
        CloudServer(), SignedAddressRequestPath(ReencodeKey(WideToUtf8(key))), DownloadUserAgent(), HttpBody::Read,
        [&body](const char* data, DWORD size) {
            body.append(data, size);
            return true;
        },
        nullptr, HttpTimeouts{}, kMaxCloudAnswerBytes);
    if (!outcome.ok) return {};
    std::wstring url;
    if (ReadSignedUrl(Utf8ToWide(body), url) != SignedUrlRead::Ok || !HasHttpScheme(url)) return {};
    return url;
}

unsigned __stdcall UpdateThreadEntry(void* argument) {
    std::unique_ptr<UpdateRun> run(static_cast<UpdateRun*>(argument));
    UpdateThread(std::move(*run));
    return 0;
}

std::wstring SystemFolder() {
    wchar_t buffer[MAX_PATH];
    const UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
    // The call returns 0 on failure and the size it needs when the buffer is too short, so 300
    // against a MAX_PATH of 260 gives an empty string too.
    return length > 0 && length < MAX_PATH ? std::wstring(buffer, length) : std::wstring();
}

// This process's environment as "name=value" entries.
std::vector<std::wstring> EnvironmentEntries() {
    std::vector<std::wstring> entries;
    wchar_t* block = GetEnvironmentStringsW();
    if (!block) return entries;
    // The block is a row of null-terminated strings closed by an empty one. For A=1 and BC=2 the
    // steps are 3 + 1 and 4 + 1 characters, and the second lands on the closing null.
    for (const wchar_t* entry = block; *entry; entry += entries.back().size() + 1) entries.emplace_back(entry);
    FreeEnvironmentStringsW(block);
    return entries;
}

}  // namespace

UpdateWorkerStarter StartUpdateWorker = StartUpdateThread;

bool StartUpdateThread(UpdateRun* run) { return StartDetachedThread(UpdateThreadEntry, run); }

void StartUpdate(HWND window, SoftwareUpdateWindow& self) {
    if (self.busy || self.info.updatePackageUrl.empty()) return;
    // A timer repeats until it is killed; left running, it could start another run without a click
    // once this one has failed and busy is false again.
    KillTimer(window, kUpdateAutoStartTimer);
    self.busy = true;
    self.statusText = L"正在连接更新服务器";
    // Only marks the window for painting. The paint comes after this function returns, so it also
    // shows the failure text when no worker starts.
    InvalidateRect(window, nullptr, FALSE);
    std::unique_ptr<UpdateRun> run(new (std::nothrow) UpdateRun);
    if (run) {
        run->window = window;
        run->packageAddress = self.info.updatePackageUrl;
        run->onExit = self.onExit;
        if (StartUpdateWorker(run.get())) {
            // The worker may already have freed the run, so the pointer is only let go of, not
            // used. On a refused start the unique_ptr frees it.
            run.release();
            return;
        }
    }
    // No worker: this run has failed, and a click starts the next one.
    self.busy = false;
    self.statusText = kUpdateDownloadFailed;
}

bool DownloadToFile(const std::wstring& url, const std::wstring& packagePath, HWND window) {
    if (!HasHttpScheme(url)) return false;
    // The progress message carries 32-bit counts.
    const FileFetchOutcome fetched =
        HttpGetToFile(url, packagePath, L"TonfelSpectrumUpdater/" + AppVersion, HttpTimeouts{},
                      [window](std::uint64_t written, std::uint64_t total) {
                          PostProgress(window, static_cast<DWORD>(written), static_cast<DWORD>(total));
                      });
    // Also when the file was never created: an older package of that name goes.
    if (!fetched.http.ok) DeleteFileW(packagePath.c_str());
    return fetched.http.ok;
}

bool DownloadUpdatePackage(HWND window, const std::wstring& packageAddress, const std::wstring& packagePath) {
    const std::wstring signedAddress = SignedPackageAddress(packageAddress);
    // Without a signed address the given one is used directly, and one equal to it is not tried
    // twice. If packageAddress is a bare key, the last call fails at once.
    if (!signedAddress.empty() && signedAddress != packageAddress && DownloadToFile(signedAddress, packagePath, window))
        return true;
    return DownloadToFile(packageAddress, packagePath, window);
}

bool WriteApplyScript(const std::wstring& path) {
    // CREATE_ALWAYS replaces a script left by an earlier run; Windows refuses that for a hidden
    // file unless the hidden attribute is passed again.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const std::string& text = ApplyScriptText();
    DWORD written = 0;
    const bool ok =
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
    CloseHandle(file);
    if (!ok) DeleteFileW(path.c_str());
    return ok;
}

bool StartApplyScript(const std::wstring& folder, DWORD processId, const std::wstring& package,
                      const std::wstring& executable) {
    const std::wstring system = SystemFolder();
    if (system.empty() || package.empty() || executable.empty()) return false;
    const std::wstring interpreter = system + L"\\cmd.exe";
    std::wstring commandLine = ApplyCommandLine(system, kApplyScriptName);
    std::wstring environment = ApplyScriptEnvironment(EnvironmentEntries(), processId, package, executable, system);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into the command line, hence the mutable string. The environment is
    // wide text and needs the Unicode flag. With folder as the working directory, the script can
    // be named without a path.
    if (!CreateProcessW(interpreter.c_str(), &commandLine[0], nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, &environment[0], folder.c_str(), &startup,
                        &process))
        return false;
    // Closing the handles does not end cmd.exe, which can run on after this program has exited.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool PackageFromSamePublisher(const std::wstring& package, const std::wstring& executable) {
    if (VerifyFileTrust(package) != ERROR_SUCCESS) return false;
    std::string publisher;
    const FileSigner running = ReadFileSigner(executable, publisher);
    // An unsigned executable has no signer to compare with, so the package's verified signature
    // decides alone.
    if (running == FileSigner::None) return true;
    // A signed program takes updates from its own signer only; one whose
    // signer cannot be read takes none.
    std::string signer;
    return running == FileSigner::Found && ReadFileSigner(package, signer) == FileSigner::Found && signer == publisher;
}

bool VerifyFileSignature(const std::wstring& path, LONG* result) {
    const LONG verdict = VerifyFileTrust(path);
    if (result) *result = verdict;
    return verdict == ERROR_SUCCESS;
}

void UpdateThread(UpdateRun run) {
    const std::wstring folder = run.folder.empty() ? GetAppDataDir() : run.folder;
    const std::wstring package = folder + L"\\" + kUpdatePackageName;
    const std::wstring script = folder + L"\\" + kApplyScriptName;
    const std::wstring executable = run.executable.empty() ? GetModulePath() : run.executable;
    if (!DownloadUpdatePackage(run.window, run.packageAddress, package)) {
        PostFailure(run.window, kUpdateDownloadFailed);
        return;
    }
    if (!PackageFromSamePublisher(package, executable)) {
        DeleteFileW(package.c_str());
        PostFailure(run.window, kUpdateDownloadFailed);
        return;
    }
    if (!WriteApplyScript(script)) {
        DeleteFileW(package.c_str());
        PostFailure(run.window, kUpdateScriptWriteFailed);
        return;
    }
    if (StartApplyScript(folder, GetCurrentProcessId(), package, executable)) {
        // Runs on the worker thread. Both files stay, since cmd.exe now reads the script and was
        // given the package's path.
        if (run.onExit) run.onExit();
        return;
    }
    DeleteFileW(script.c_str());
    DeleteFileW(package.c_str());
    PostFailure(run.window, kUpdateScriptStartFailed);
}
