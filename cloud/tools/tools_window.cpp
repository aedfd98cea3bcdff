// The peripheral tools window: object, opening, the mouse, the workers and
// their result messages. The card is 560 x 450 at (10, 10) of a 580 x 470
// layered window; the margin holds its shadow and lets clicks through. The
// title bar and the card's free space drag the window. Painting is in
// tools_paint.cpp.
#include "cloud/tools/tools_window.h"

#include <windowsx.h>

#include <memory>
#include <new>
#include <utility>

#include "cloud/tools/tool_names.h"
#include "cloud/tools/tools_launch.h"
#include "cloud/tools/tools_layout.h"
#include "core/detached_thread.h"
#include "core/window_messages.h"
#include "ui/draw_geometry.h"
#include "ui/draw_helpers.h"
#include "ui/window_object.h"

// Set once creation has succeeded and cleared in WM_NCDESTROY; it stays set while the window is
// hidden, which is how a later open finds it again.
HWND ToolsWindowHandle = nullptr;
// Returns false when no worker could be started. The job then never runs and posts nothing, so
// both callers finish the work themselves with a failed result.
bool (*ToolsWorkerStarter)(std::function<void()> job) noexcept = StartDetachedJob;
const wchar_t kToolDownloadStartFailedText[] = L"下载任务启动失败";

namespace {

int ToolCount(const PeripheralToolsWindow& tools) { return static_cast<int>(tools.tools.size()); }

// Client to card coordinates: client (10, 10) is card (0, 0). The GET_ macros keep the sign, which
// matters during a captured drag, when the pointer may be left of or above the window.
void CardPoint(LPARAM lParam, float& x, float& y) {
    x = static_cast<float>(GET_X_LPARAM(lParam) - kToolsShadow);
    y = static_cast<float>(GET_Y_LPARAM(lParam) - kToolsShadow);
}

// The text may be tools.statusText itself, as OnTileClick passes it; the self-assignment then
// leaves it as it is and only the timer and the repaint matter.
void ShowStatus(HWND window, PeripheralToolsWindow& tools, const std::wstring& text) {
    tools.statusText = text;
    SetTimer(window, ToolsStatusTimer, kToolsStatusMs, nullptr);  // restarts the 2 seconds
    InvalidateRect(window, nullptr, FALSE);
}

void OnMouseMove(HWND window, PeripheralToolsWindow& tools, LPARAM lParam) {
    float x = 0.0f, y = 0.0f;
    CardPoint(lParam, x, y);
    const int n = ToolCount(tools);
    // During a drag only the vertical position counts. The hover state stays as it was until the
    // first move after the drag.
    if (tools.draggingThumb) {
        tools.scrollRows = ToolScrollForDrag(n, y, tools.thumbGrabOffset);
        InvalidateRect(window, nullptr, FALSE);
        return;
    }
    const int hotTile = ToolTileAt(n, tools.scrollRows, x, y);
    // Hot only inside the tile under the pointer, and never while a download runs, so the button
    // doesn't offer a click that OnTileClick would refuse.
    const int hotButton = (hotTile >= 0 && !tools.downloading &&
                           RectContains(ToolButtonRect(ToolTileRect(hotTile, tools.scrollRows)), x, y))
                              ? hotTile
                              : -1;
    const bool closeHot = RectContains(CloseButtonBounds(kToolsCardWidth), x, y);
    const bool thumbHot = InToolScrollStrip(n, x, y);
    // Mouse moves come in quick succession; a repaint is asked for only when one of the four hover
    // values really changes.
    if (hotTile != tools.hotTile || hotButton != tools.hotButtonTile || closeHot != tools.closeHot ||
        thumbHot != tools.thumbHot) {
        tools.hotTile = hotTile;
        tools.hotButtonTile = hotButton;
        tools.closeHot = closeHot;
        tools.thumbHot = thumbHot;
        InvalidateRect(window, nullptr, FALSE);
    }
    TrackMouseLeave(window, tools.trackingMouse);
    const bool hand = closeHot || hotButton >= 0 || thumbHot;
    SetCursor(LoadCursorW(nullptr, hand ? IDC_HAND : IDC_ARROW));
}

// Clearing trackingMouse lets the next OnMouseMove ask for a leave message again, since Windows
// ends the tracking once it has delivered one.
void OnMouseLeave(HWND window, PeripheralToolsWindow& tools) {
    tools.trackingMouse = false;
    if (tools.hotTile >= 0 || tools.hotButtonTile >= 0 || tools.closeHot || tools.thumbHot) {
        tools.hotTile = tools.hotButtonTile = -1;
        tools.closeHot = tools.thumbHot = false;
        InvalidateRect(window, nullptr, FALSE);
    }
}

// Takes only presses on the scroll strip. False sends the rest to DefWindowProcW; tiles and the
// close button act on the release, in OnButtonUp.
bool OnButtonDown(HWND window, PeripheralToolsWindow& tools, LPARAM lParam) {
    float x = 0.0f, y = 0.0f;
    CardPoint(lParam, x, y);
    const int n = ToolCount(tools);
    if (!InToolScrollStrip(n, x, y)) return false;
    // Where on the thumb it was gripped, worked out from the scroll position before the drag
    // changes it; OnMouseMove needs it for each later position.
    tools.thumbGrabOffset = ToolThumbGrabOffset(n, tools.scrollRows, y);
    // Must be set before the WM_MOUSEMOVE sent below, or OnMouseMove would treat that as plain
    // hovering and not scroll.
    tools.draggingThumb = true;
    // With the capture, moves and the button-up keep arriving when the pointer leaves the window.
    SetCapture(window);
    // A press on the track moves the thumb's middle to the pointer at once.
    SendMessageW(window, WM_MOUSEMOVE, 0, lParam);
    return true;
}

// Ends the loading state for success and failure alike. The list is moved out of the result but
// the result itself stays the caller's: WM_TOOLS_LOADED deletes its heap payload, while
// OpenPeripheralToolsWindow passes one from its stack.
void OnToolsLoaded(HWND window, PeripheralToolsWindow& tools, ToolListResult* result) {
    tools.loading = false;
    KillTimer(window, ToolsSpinnerTimer);
    tools.loadFailed = !result->ok;
    tools.tools = std::move(result->tools);
    tools.scrollRows = 0.0f;
    InvalidateRect(window, nullptr, FALSE);
}

// Ends a download, whether reported by the worker or made up by StartDownload. An error goes to
// the status line; a success leaves that line empty and starts the tool at once.
void OnToolDownloaded(HWND window, PeripheralToolsWindow& tools, const ToolDownloadResult& result) {
    tools.downloading = false;
    tools.downloadingTile = -1;
    tools.statusText = result.message;
    // The index has travelled through a worker and a message, so it is checked against the present
    // list before it is used.
    if (result.ok && result.index >= 0 && result.index < ToolCount(tools)) {
        tools.iconCache.clear();  // the new file's icon is read on the next paint
        const std::wstring& name = tools.tools[static_cast<size_t>(result.index)].softwareName;
        const std::wstring path = ToolFilePath(name);
        // LaunchTool gets the status text by reference, so the test below sees whatever it left
        // there as well as a download error.
        if (!path.empty()) LaunchTool(path, name, tools.statusText);
    }
    if (!tools.statusText.empty()) SetTimer(window, ToolsStatusTimer, kToolsStatusMs, nullptr);
    InvalidateRect(window, nullptr, FALSE);
}

// The busy state is set before the worker is started, because the path without a thread calls
// OnToolDownloaded, which clears it again; set afterwards, it would stay on and block further
// clicks.
void StartDownload(HWND window, PeripheralToolsWindow& tools, int index, const std::wstring& path) {
    tools.downloading = true;
    tools.downloadingTile = index;
    tools.statusText.clear();
    // A timer left from an earlier status would otherwise go off in the middle of the next message
    // and cut it short.
    KillTimer(window, ToolsStatusTimer);
    InvalidateRect(window, nullptr, FALSE);
    auto download = tools.callbacks.downloadTool;
    // Callback, tool and path are copied for the worker, which therefore never reads the window
    // object; that may be deleted while the download still runs.
    const PeripheralTool tool = tools.tools[static_cast<size_t>(index)];
    if (ToolsWorkerStarter(
            [window, download, tool, path, index] { DownloadToolThread(window, download, tool, path, index); }))
        return;
    // No thread: the download ends here as a failed one.
    ToolDownloadResult failed;
    failed.index = index;
    failed.message = kToolDownloadStartFailedText;
    OnToolDownloaded(window, tools, failed);
}

// One download at a time. A name without a usable path is refused before the disk is touched; then
// a missing file is downloaded and a present one started.
void OnTileClick(HWND window, PeripheralToolsWindow& tools, int index) {
    if (tools.downloading) {
        ShowStatus(window, tools, L"已有下载任务，请稍候");
        return;
    }
    const PeripheralTool& tool = tools.tools[static_cast<size_t>(index)];
    const std::wstring path = ToolFilePath(tool.softwareName);
    if (path.empty()) {
        ShowStatus(window, tools, L"仅支持 EXE 工具");
        return;
    }
    // A failed query for whatever reason counts as absent and leads to a download.
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        StartDownload(window, tools, index, path);
        return;
    }
    if (!LaunchTool(path, tool.softwareName, tools.statusText)) ShowStatus(window, tools, tools.statusText);
}

void OnButtonUp(HWND window, PeripheralToolsWindow& tools, LPARAM lParam) {
    if (tools.draggingThumb) {
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED before it returns; that
        // handler then finds the drag already over.
        tools.draggingThumb = false;
        ReleaseCapture();
        return;
    }
    float x = 0.0f, y = 0.0f;
    CardPoint(lParam, x, y);
    if (RectContains(CloseButtonBounds(kToolsCardWidth), x, y)) {
        // Hiding keeps the object, the loaded list and a running download; the next open shows the
        // same window.
        ShowWindow(window, SW_HIDE);
        return;
    }
    // Anywhere on a tile, not only on its button. The grid shows only in the
    // grid state, so no tile is hit while loading or after a failure.
    if (tools.loading || tools.loadFailed) return;
    const int index = ToolTileAt(ToolCount(tools), tools.scrollRows, x, y);
    if (index >= 0) OnTileClick(window, tools, index);
}

LRESULT OnHitTest(HWND window, LPARAM lParam) {
    // WM_NCHITTEST carries screen coordinates, unlike the client mouse messages that CardPoint
    // converts.
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(window, &point);
    switch (ToolsHitTest(static_cast<float>(point.x - kToolsShadow), static_cast<float>(point.y - kToolsShadow))) {
        case ToolsHit::Outside:
            return HTTRANSPARENT;
        case ToolsHit::Caption:
            // DefWindowProcW moves a window pressed on its caption, so dragging needs no code
            // here.
            return HTCAPTION;
        default:
            return HTCLIENT;
    }
}

}  // namespace

// Callers take an empty result as a refusal, so no path is built from a name that fails the check.
std::wstring ToolFilePath(const std::wstring& softwareName) {
    if (!IsPlainExeFileName(softwareName)) return {};
    return GetToolsFolder() + L"\\" + softwareName;
}

// The result belongs to the message once it is posted. If posting fails, for instance because the
// window is gone, nobody else will free it, so it is deleted here. Without a callback ok stays
// false and the window shows a failure.
void LoadToolsThread(HWND window, std::function<std::vector<PeripheralTool>(bool&)> listTools) {
    auto* result = new ToolListResult;
    if (listTools) result->tools = listTools(result->ok);
    if (!PostMessageW(window, WM_TOOLS_LOADED, 0, reinterpret_cast<LPARAM>(result))) delete result;
}

void DownloadToolThread(HWND window,
                        std::function<std::wstring(const PeripheralTool&, const std::wstring&)> downloadTool,
                        PeripheralTool tool, std::wstring targetPath, int index) {
    // An empty string means success, so a missing callback has to supply a text of its own to
    // count as a failure.
    const std::wstring error = downloadTool ? downloadTool(tool, targetPath) : std::wstring(L"下载功能未配置");
    auto* result = new ToolDownloadResult;
    result->index = index;
    result->ok = error.empty();
    result->message = error;
    if (!PostMessageW(window, WM_TOOL_DOWNLOADED, 0, reinterpret_cast<LPARAM>(result))) delete result;
}

// Makes the window, shows its loading state and only then starts the list worker, whose answer
// comes back as WM_TOOLS_LOADED.
void OpenPeripheralToolsWindow(HINSTANCE instance, HWND owner, PeripheralToolCallbacks callbacks) {
    if (ToolsWindowHandle && !IsWindow(ToolsWindowHandle)) ToolsWindowHandle = nullptr;
    if (ToolsWindowHandle) {
        ShowAgainOnTop(ToolsWindowHandle);
        return;
    }
    RegisterWindowClassOnce(instance, kToolsWindowClass, PeripheralToolsWindowProc);

    auto object = std::make_unique<PeripheralToolsWindow>();
    object->instance = instance;
    object->callbacks = std::move(callbacks);
    object->loading = true;
    // The unique_ptr is moved into the window below; this plain pointer is for use only after
    // creation has succeeded.
    PeripheralToolsWindow* tools = object.get();

    const POINT place = CentredOnWorkArea(owner, kToolsWindowWidth, kToolsWindowHeight);
    const int x = place.x;
    const int y = place.y;

    HWND window =
        CreateOwningWindow(std::move(object), WS_EX_LAYERED | WS_EX_APPWINDOW | WS_EX_TOOLWINDOW, kToolsWindowClass,
                           L"周边工具", WS_POPUP, x, y, kToolsWindowWidth, kToolsWindowHeight, owner, instance);
    if (!window) return;  // the object is gone with it

    ToolsWindowHandle = window;
    SetWindowPos(window, HWND_TOPMOST, x, y, kToolsWindowWidth, kToolsWindowHeight, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    SetTimer(window, ToolsSpinnerTimer, kToolsSpinnerMs, nullptr);
    // A layered window is not invalidated by being shown: ask for the first
    // paint, which shows the loading state.
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    // Copied from the object, as the parameter was moved into it above; the worker keeps its own
    // copy.
    auto listTools = tools->callbacks.listTools;
    if (ToolsWorkerStarter([window, listTools] { LoadToolsThread(window, listTools); })) return;
    // No thread: the catalogue ends here as a failed request.
    if (PeripheralToolsWindow* object = BoundWindowObject<PeripheralToolsWindow>(window)) {
        ToolListResult failed;
        OnToolsLoaded(window, *object, &failed);
    }
}

LRESULT CALLBACK PeripheralToolsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    PeripheralToolsWindow* tools = BindWindowObject<PeripheralToolsWindow>(window, message, lParam);
    // Messages that arrive without an object bound get default handling.
    if (!tools) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_NCHITTEST:
            return OnHitTest(window, lParam);
        case WM_MOUSEMOVE:
            OnMouseMove(window, *tools, lParam);
            return 0;
        case WM_MOUSELEAVE:
            OnMouseLeave(window, *tools);
            return 0;
        case WM_LBUTTONDOWN:
            if (OnButtonDown(window, *tools, lParam)) return 0;
            return DefWindowProcW(window, message, wParam, lParam);
        case WM_LBUTTONUP:
            OnButtonUp(window, *tools, lParam);
            return 0;
        case WM_CAPTURECHANGED:
            // Capture taken away mid-drag (another window, a message box): the
            // drag ends, as the button-up that would end it never comes.
            if (reinterpret_cast<HWND>(lParam) != window) tools->draggingThumb = false;
            return 0;
        case WM_MOUSEWHEEL:
            tools->scrollRows =
                ToolScrollForWheel(ToolCount(*tools), tools->scrollRows, GET_WHEEL_DELTA_WPARAM(wParam));
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        case WM_TIMER:
            if (wParam == ToolsSpinnerTimer) {
                // KillTimer doesn't remove a tick already in the queue, so a late one may still
                // come after loading has ended; it is ignored.
                if (tools->loading) {
                    // Steps 0 to 7 and back to 0: at 80 ms a step, one turn takes about 640 ms.
                    tools->spinnerStep = (tools->spinnerStep + 1) % 8;
                    InvalidateRect(window, nullptr, FALSE);
                }
            } else if (wParam == ToolsStatusTimer) {
                tools->statusText.clear();
                // Windows timers repeat; killing this one makes it fire once per status.
                KillTimer(window, ToolsStatusTimer);
                InvalidateRect(window, nullptr, FALSE);
            }
            return 0;
        case WM_TOOLS_LOADED: {
            auto* result = reinterpret_cast<ToolListResult*>(lParam);
            if (result) OnToolsLoaded(window, *tools, result);
            // The message owns its payload, so it is freed here after use; deleting null does
            // nothing.
            delete result;
            return 0;
        }
        case WM_TOOL_DOWNLOADED: {
            auto* result = reinterpret_cast<ToolDownloadResult*>(lParam);
            if (result) OnToolDownloaded(window, *tools, *result);
            delete result;
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            PaintToolsWindow(window, *tools);
            return 0;
        case WM_CLOSE:
            // The default handling would destroy the window.
            ShowWindow(window, SW_HIDE);
            return 0;
        case WM_DESTROY:
            KillTimer(window, ToolsSpinnerTimer);
            KillTimer(window, ToolsStatusTimer);
            ReleaseToolsSurface(*tools);
            return 0;
        case WM_NCDESTROY:
            ReleaseToolsSurface(*tools);  // nothing left when WM_DESTROY ran
            ReleaseToolsFactories(*tools);
            if (ToolsWindowHandle == window) ToolsWindowHandle = nullptr;
            // Cleared before the delete, so that a later message can't find a pointer to the freed
            // object.
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            delete tools;
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}
