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
std::wstring SignedPackageAddress(const std::wstring& packageAddress, const HttpTimeouts& timeouts) {
    const std::wstring key = UpdatePackageKey(packageAddress);
    if (key.empty() || CloudBaseUrl.empty()) return {};
    std::string body;
    const HttpOutcome outcome = HttpGet(
        CloudServer(), SignedAddressRequestPath(ReencodeKey(WideToUtf8(key))), DownloadUserAgent(), HttpBody::Read,
        [&body](const char* data, DWORD size) {
            body.append(data, size);
            return true;
        },
        nullptr, timeouts, kMaxCloudAnswerBytes);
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

// Readable by others, never written, renamed or deleted while held.
HANDLE OpenHeld(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// The run file: made anew, held with read and write sharing, so that the
// script can append its line, but without delete sharing, so that the
// script's deletion of it waits for the end of the program.
HANDLE MakeRunFile(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A new empty folder under root, or empty when none could be made.
std::wstring MakeFreshFolder(std::wstring root) {
    if (root.empty()) {
        wchar_t buffer[MAX_PATH + 1];
        const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
        if (length == 0 || length > MAX_PATH) return {};
        root.assign(buffer, length);
    }
    if (root.back() != L'\\') root += L'\\';
    const std::wstring stem = root + L"TonfelUpdate-" + std::to_wstring(GetCurrentProcessId()) + L"-";
    for (unsigned n = 0; n < 100; ++n) {
        const std::wstring folder = stem + std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(n);
        if (CreateDirectoryW(folder.c_str(), nullptr)) return folder;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
    }
    return {};
}

}  // namespace

UpdateWorkerStarter StartUpdateWorker = StartUpdateThread;

bool StartUpdateThread(UpdateRun* run) { return StartDetachedThread(UpdateThreadEntry, run); }

std::wstring UpdateFailedMarkPath() { return GetAppDataDir() + L"\\" + kUpdateFailedMarkName; }

bool UpdateFailedEarlier() { return GetFileAttributesW(UpdateFailedMarkPath().c_str()) != INVALID_FILE_ATTRIBUTES; }

void ForgetFailedUpdate() { DeleteFileW(UpdateFailedMarkPath().c_str()); }

void StartUpdate(HWND window, SoftwareUpdateWindow& self) {
    if (self.busy || self.info.updatePackageUrl.empty()) return;
    KillTimer(window, kUpdateAutoStartTimer);
    ForgetFailedUpdate();
    self.busy = true;
    self.statusText = L"正在连接更新服务器";
    InvalidateRect(window, nullptr, FALSE);
    std::unique_ptr<UpdateRun> run(new (std::nothrow) UpdateRun);
    if (run) {
        run->window = window;
        run->packageAddress = self.info.updatePackageUrl;
        run->onExit = self.onExit;
        if (StartUpdateWorker(run.get())) {
            run.release();
            return;
        }
    }
    // No worker: this run has failed, and a click starts the next one.
    self.busy = false;
    self.statusText = kUpdateDownloadFailed;
}

bool DownloadToFile(const std::wstring& url, const std::wstring& packagePath, HWND window,
                    const HttpTimeouts& timeouts) {
    if (!HasHttpScheme(url)) return false;
    // The progress message carries 32-bit counts.
    const FileFetchOutcome fetched =
        HttpGetToFile(url, packagePath, L"TonfelSpectrumUpdater/" + AppVersion, timeouts,
                      [window](std::uint64_t written, std::uint64_t total) {
                          PostProgress(window, static_cast<DWORD>(written), static_cast<DWORD>(total));
                      });
    // Also when the file was never created: an older package of that name goes.
    if (!fetched.http.ok) DeleteFileW(packagePath.c_str());
    return fetched.http.ok;
}

bool DownloadUpdatePackage(HWND window, const std::wstring& packageAddress, const std::wstring& packagePath,
                           const HttpTimeouts& timeouts) {
    const std::wstring signedAddress = SignedPackageAddress(packageAddress, timeouts);
    if (!signedAddress.empty() && signedAddress != packageAddress &&
        DownloadToFile(signedAddress, packagePath, window, timeouts))
        return true;
    return DownloadToFile(packageAddress, packagePath, window, timeouts);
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

HANDLE StartApplyScript(const std::wstring& folder, ApplyScriptInputs inputs) {
    inputs.systemFolder = SystemFolder();
    if (inputs.systemFolder.empty() || inputs.package.empty() || inputs.executable.empty()) return nullptr;
    const std::wstring interpreter = inputs.systemFolder + L"\\cmd.exe";
    std::wstring commandLine = ApplyCommandLine(inputs.systemFolder, kApplyScriptName);
    std::wstring environment = ApplyScriptEnvironment(EnvironmentEntries(), inputs);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(interpreter.c_str(), &commandLine[0], nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, &environment[0], folder.c_str(), &startup,
                        &process))
        return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

ScriptStart WaitForScriptStart(HANDLE process, HANDLE runFile, DWORD timeoutMs) {
    const auto shown = [runFile] {
        LARGE_INTEGER size{};
        return GetFileSizeEx(runFile, &size) && size.QuadPart > 0;
    };
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        if (shown()) return ScriptStart::Shown;
        const ULONGLONG now = GetTickCount64();
        if (now >= end) return ScriptStart::TimedOut;
        const DWORD slice = static_cast<DWORD>(end - now < 50 ? end - now : 50);
        if (WaitForSingleObject(process, slice) != WAIT_TIMEOUT)
            return shown() ? ScriptStart::Shown : ScriptStart::Ended;
    }
}

bool PackageFromSamePublisher(HANDLE package, const std::wstring& packagePath, const std::wstring& executable) {
    if (VerifyFileTrust(packagePath, package) != ERROR_SUCCESS) return false;
    std::string publisher;
    const FileSigner running = ReadFileSigner(executable, publisher);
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
    const std::wstring executable = run.executable.empty() ? GetModulePath() : run.executable;
    if (!DownloadUpdatePackage(run.window, run.packageAddress, package, run.timeouts)) {
        PostFailure(run.window, kUpdateDownloadFailed);
        return;
    }
    HANDLE held = OpenHeld(package);
    if (held == INVALID_HANDLE_VALUE || !PackageFromSamePublisher(held, package, executable)) {
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        DeleteFileW(package.c_str());
        PostFailure(run.window, kUpdateDownloadFailed);
        return;
    }
    // cmd.exe refuses a share as its current folder: there the script runs
    // from a fresh local folder.
    std::wstring scriptFolder = run.scriptFolder ? run.scriptFolder(folder) : folder;
    std::wstring scratch;
    if (scriptFolder.empty()) scriptFolder = scratch = MakeFreshFolder(run.tempFolder);
    const std::wstring script = scriptFolder + L"\\" + kApplyScriptName;
    const std::wstring runPath = scriptFolder + L"\\" + kApplyRunFileName;
    HANDLE runFile = INVALID_HANDLE_VALUE;
    if (scriptFolder.empty() || (runFile = MakeRunFile(runPath)) == INVALID_HANDLE_VALUE || !WriteApplyScript(script)) {
        if (runFile != INVALID_HANDLE_VALUE) {
            CloseHandle(runFile);
            DeleteFileW(runPath.c_str());
        }
        if (!scratch.empty()) RemoveDirectoryW(scratch.c_str());
        CloseHandle(held);
        DeleteFileW(package.c_str());
        PostFailure(run.window, kUpdateScriptWriteFailed);
        return;
    }
    ApplyScriptInputs inputs;
    inputs.processId = run.processId ? run.processId : GetCurrentProcessId();
    inputs.package = package;
    inputs.executable = executable;
    inputs.failureMark = folder + L"\\" + kUpdateFailedMarkName;
    inputs.scratchFolder = scratch;
    HANDLE process = StartApplyScript(scriptFolder, inputs);
    if (process && WaitForScriptStart(process, runFile, kScriptStartWaitMs) == ScriptStart::Shown) {
        if (run.handOver) {
            run.handOver->script = process;
            run.handOver->package = held;
            run.handOver->runFile = runFile;
        } else {
            // The package and the run file stay open until the program ends.
            CloseHandle(process);
        }
        if (run.onExit) run.onExit();
        return;
    }
    // A script that did not show itself must not act later.
    if (process) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, kScriptStartWaitMs);
        CloseHandle(process);
    }
    CloseHandle(runFile);
    DeleteFileW(runPath.c_str());
    DeleteFileW(script.c_str());
    if (!scratch.empty()) RemoveDirectoryW(scratch.c_str());
    CloseHandle(held);
    DeleteFileW(package.c_str());
    PostFailure(run.window, kUpdateScriptStartFailed);
}
