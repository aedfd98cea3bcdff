// The update window: a plain object bound through GWLP_USERDATA, one function
// per message, and a paint that draws the whole card into a DIB and pushes it
// with UpdateLayeredWindow. The download itself runs in update_worker.cpp;
// the window hears of it only through WM_UPDATE_PROGRESS and WM_UPDATE_FAILED.
#include "cloud/update_window.h"

#include <windowsx.h>

#include <memory>

#include "cloud/update_layout.h"
#include "cloud/update_worker.h"
#include "core/app_identity.h"
#include "core/window_messages.h"
#include "resources/resource_ids.h"
#include "ui/draw_helpers.h"
#include "ui/window_object.h"

namespace {

// Serves both as the window's caption and as the text of the drawn title bar.
constexpr wchar_t kTitle[] = L"软件更新";

// Card coordinates of a client-area mouse message.
float CardX(LPARAM lParam) { return static_cast<float>(GET_X_LPARAM(lParam) - kUpdateShadow); }
float CardY(LPARAM lParam) { return static_cast<float>(GET_Y_LPARAM(lParam) - kUpdateShadow); }

// Shared by the close button and WM_CLOSE. The timer goes first, so that no update starts by
// itself after the user asked to leave. The window is neither hidden nor destroyed here: what
// follows is up to onExit, and without one it stays open.
void CloseRequested(HWND window, SoftwareUpdateWindow& self) {
    KillTimer(window, kUpdateAutoStartTimer);
    if (self.onExit) self.onExit();
}

void DrawText(ID2D1RenderTarget* target, IDWriteTextFormat* format, ID2D1SolidColorBrush* brush,
              const std::wstring& text, const RectF& rect, const D2D1_COLOR_F& color) {
    // A format that couldn't be made costs only its own texts; the rest of the card is still
    // drawn.
    if (!format) return;
    brush->SetColor(color);
    target->DrawText(text.c_str(), static_cast<UINT32>(text.size()), format, ToD2D(rect), brush,
                     D2D1_DRAW_TEXT_OPTIONS_CLIP, DWRITE_MEASURING_MODE_NATURAL);
}

// The helpers share one brush and each sets its colour before drawing, so no caller may count on
// the colour left by an earlier call.
void FillRect(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush, const RectF& rect, const D2D1_COLOR_F& color) {
    brush->SetColor(color);
    target->FillRectangle(ToD2D(rect), brush);
}

// The stroke is centred on the edge. Callers pass half-pixel edges, so a line at 22.5 fills the
// pixel from 22 to 23 instead of blurring over two.
void OutlineRect(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush, const RectF& rect, const D2D1_COLOR_F& color) {
    brush->SetColor(color);
    target->DrawRectangle(ToD2D(rect), brush, 1.0f);
}

// Fills the button with a left-to-right gradient; both end points share one y. The brush is made
// anew for each frame, as its alpha follows the busy and hot state. If it can't be made the
// background is left out, and the caller still draws the label.
void DrawButton(SoftwareUpdateWindow& self, ID2D1RenderTarget* target) {
    const RectF button = UpdateButtonRect();
    const std::uint8_t alpha = UpdateButtonAlpha(self.busy, self.buttonHot);
    const D2D1_GRADIENT_STOP stops[2] = {{0.0f, ColorFromRef(AccentColor, alpha)},
                                         {1.0f, ColorFromRef(SecondAccentColor, alpha)}};
    ComPtr<ID2D1GradientStopCollection> collection;
    if (FAILED(
            target->CreateGradientStopCollection(stops, 2, D2D1_GAMMA_2_2, D2D1_EXTEND_MODE_CLAMP, collection.put())))
        return;
    ComPtr<ID2D1LinearGradientBrush> gradient;
    const D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES line = {D2D1::Point2F(button.left, button.top),
                                                        D2D1::Point2F(button.right, button.top)};
    if (FAILED(target->CreateLinearGradientBrush(line, collection.get(), gradient.put()))) return;
    target->FillRectangle(ToD2D(button), gradient.get());
}

// While busy the button is never hot, which keeps both the hand cursor and the bright gradient
// away from it. A repaint is asked for only when a hover value changes.
void OnMouseMove(HWND window, SoftwareUpdateWindow& self, LPARAM lParam) {
    const float x = CardX(lParam);
    const float y = CardY(lParam);
    const bool closeHot = RectContains(UpdateCloseRect(), x, y);
    const bool buttonHot = !self.busy && RectContains(UpdateButtonRect(), x, y);
    if (closeHot != self.closeHot || buttonHot != self.buttonHot) {
        self.closeHot = closeHot;
        self.buttonHot = buttonHot;
        InvalidateRect(window, nullptr, FALSE);
    }
    // Asks for WM_MOUSELEAVE; without it the highlight would stay when the pointer leaves the
    // window directly from a button.
    TrackMouseLeave(window, self.trackingMouse);
    SetCursor(LoadCursorW(nullptr, closeHot || buttonHot ? IDC_HAND : IDC_ARROW));
}

// Resets trackingMouse so that the next move asks for a leave message again, and repaints only if
// something was highlighted.
void OnMouseLeave(HWND window, SoftwareUpdateWindow& self) {
    self.trackingMouse = false;
    if (self.closeHot || self.buttonHot) {
        self.closeHot = false;
        self.buttonHot = false;
        InvalidateRect(window, nullptr, FALSE);
    }
}

// Both buttons act on the press, not the release. Closing works during a download too, while the
// update button is dead until busy is cleared. Presses elsewhere on the card don't come here, as
// OnHitTest reports them as caption.
void OnLeftButtonDown(HWND window, SoftwareUpdateWindow& self, LPARAM lParam) {
    const float x = CardX(lParam);
    const float y = CardY(lParam);
    if (RectContains(UpdateCloseRect(), x, y)) {
        CloseRequested(window, self);
    } else if (!self.busy && RectContains(UpdateButtonRect(), x, y)) {
        StartUpdate(window, self);
    }
}

LRESULT OnHitTest(HWND window, WPARAM wParam, LPARAM lParam) {
    const LRESULT hit = DefWindowProcW(window, WM_NCHITTEST, wParam, lParam);
    // Only points that Windows counts as client area are divided up further; other answers pass
    // unchanged.
    if (hit != HTCLIENT) return hit;
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // Hit-test messages carry screen coordinates; the layout functions want card coordinates, so
    // the shadow margin is taken off after this.
    ScreenToClient(window, &point);
    switch (UpdateHitTest(static_cast<float>(point.x - kUpdateShadow), static_cast<float>(point.y - kUpdateShadow))) {
        case UpdateHit::Transparent:
            return HTTRANSPARENT;
        case UpdateHit::Close:
        case UpdateHit::Button:
            return HTCLIENT;
        case UpdateHit::Caption:
            break;
    }
    // Caption makes DefWindowProcW drag the window from any free part of the card.
    return HTCAPTION;
}

// The message hands over a heap object; the unique_ptr frees it on every way out. Each report
// replaces the whole status text, so a lost or merged repaint does no harm.
void OnProgress(HWND window, SoftwareUpdateWindow& self, LPARAM lParam) {
    std::unique_ptr<DownloadProgress> progress(reinterpret_cast<DownloadProgress*>(lParam));
    if (!progress) return;
    self.statusText = FormatDownloadProgress(progress->received, progress->total);
    InvalidateRect(window, nullptr, FALSE);
}

// Owns its text as OnProgress does its numbers. Clearing busy brings the button back to life, so
// the user can try again, and the error stays in the status line until another text replaces it.
void OnFailed(HWND window, SoftwareUpdateWindow& self, LPARAM lParam) {
    std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(lParam));
    if (!text) return;
    self.statusText = *text;
    self.busy = false;
    InvalidateRect(window, nullptr, FALSE);
}

// The notes (or their placeholder) cut so that they wrap inside the notes box
// and end in an ellipsis there when they are longer. Laid out here rather than
// left to the format's trimming, which not every DirectWrite applies to the
// last line of wrapped text.
std::wstring FitNotes(IDWriteFactory* factory, IDWriteTextFormat* format, const std::wstring& notes) {
    // The box measures 378 x 60: 414 - 36 wide and 267 - 207 high.
    const RectF box = UpdateNotesRect();
    const float width = box.right - box.left;
    const float height = box.bottom - box.top;
    // Each candidate is laid out in full and measured, since wrapping makes the height impossible
    // to tell from the length alone. FitWithEllipsis halves the range each time, so 1000
    // characters need about ten layouts after the first.
    return FitWithEllipsis(notes, [&](const std::wstring& text) {
        ComPtr<IDWriteTextLayout> layout;
        // A layout that can't be made or measured counts as fitting: the notes are then shown
        // uncut, and the clipping in DrawText keeps them inside the box.
        if (FAILED(factory->CreateTextLayout(text.c_str(), static_cast<UINT32>(text.size()), format, width, height,
                                             layout.put())))
            return true;
        DWRITE_TEXT_METRICS metrics{};
        if (FAILED(layout->GetMetrics(&metrics))) return true;
        // A word that could not be broken runs wider than the box.
        return metrics.height <= height + 0.01f && metrics.width <= width + 0.01f;
    });
}

}  // namespace

// Called at each paint and makes only what is missing. A format or target that failed is thus
// tried again at the next paint, and a target dropped after a device loss is replaced.
void EnsureUpdateResources(SoftwareUpdateWindow& self) {
    EnsureWindowFactories(self.d2dFactory, self.dwriteFactory);
    if (IDWriteFactory* dw = self.dwriteFactory.get()) {
        if (!self.titleFormat) {
            // A version stays on one line and ends in an ellipsis inside its
            // box when it is longer; the format holds the sign.
            self.titleFormat = MakeTextFormat(dw, DWRITE_FONT_WEIGHT_SEMI_BOLD, 15.0f);
            CutWithEllipsis(dw, self.titleFormat.get());
        }
        if (!self.bodyFormat) self.bodyFormat = MakeTextFormat(dw, DWRITE_FONT_WEIGHT_NORMAL, 12.0f);
        if (!self.buttonFormat)
            self.buttonFormat = MakeTextFormat(dw, DWRITE_FONT_WEIGHT_SEMI_BOLD, 12.0f, TextPlacement::Centred);
    }
    EnsureLayeredBuffer(kUpdateWindowWidth, kUpdateWindowHeight, self.memoryDc, self.dib, self.previousBitmap,
                        self.bits);
    // Made last, as it needs the Direct2D factory, which may be missing; PaintUpdateWindow checks
    // for the target before it draws.
    if (self.d2dFactory && !self.target) MakeLayeredTarget(self.d2dFactory.get(), self.target);
}

// Drops the target before the memory DC it was bound to. Factories and text formats stay with the
// object and go when it is deleted.
void ReleaseUpdateSurface(SoftwareUpdateWindow& self) {
    self.target = ComPtr<ID2D1DCRenderTarget>();
    ReleaseLayeredBuffer(self.memoryDc, self.dib, self.previousBitmap, self.bits);
}

// Draws the whole card from the object's present state into the memory bitmap, then hands it to
// the screen in one step. Nothing reaches the window before EndDraw has succeeded, so a failed
// frame leaves the last good one showing.
void PaintUpdateWindow(HWND window, SoftwareUpdateWindow& self) {
    EnsureUpdateResources(self);
    if (!self.target || !self.memoryDc || !self.dib) return;
    const RECT bounds = {0, 0, kUpdateWindowWidth, kUpdateWindowHeight};
    ID2D1DCRenderTarget* target = self.target.get();
    // A DC render target has to be bound to its DC before drawing begins.
    if (FAILED(target->BindDC(self.memoryDc, &bounds))) return;
    target->BeginDraw();
    // Fully transparent, so the margin around the card shows only the shadow and nothing of the
    // previous frame shines through.
    target->Clear(D2D1_COLOR_F{0.0f, 0.0f, 0.0f, 0.0f});
    ComPtr<ID2D1SolidColorBrush> brush;
    if (SUCCEEDED(target->CreateSolidColorBrush(Rgb(255, 255, 255), brush.put()))) {
        ID2D1SolidColorBrush* b = brush.get();
        const D2D1_COLOR_F grey = Rgb(107, 119, 132);
        const D2D1_COLOR_F line = Rgb(226, 232, 240);
        const D2D1_COLOR_F white = Rgb(255, 255, 255);
        const D2D1_COLOR_F ink = Rgb(24, 32, 40);
        const D2D1_COLOR_F accent = ColorFromRef(AccentColor, 255);
        DrawShadowPanel(target, b, kUpdateCardWidth, kUpdateCardHeight, kUpdateShadow, white);
        if (self.titleFormat) DrawTitleBar(target, b, self.titleFormat.get(), kTitle, kUpdateCardWidth);
        DrawCloseButton(target, b, kUpdateCardWidth, self.closeHot, ColorFromRef(kCloseButtonColor, 255),
                        ColorFromRef(kCloseButtonHotColor, 255));

        FillRect(target, b, RectF{22, 78, 428, 144}, white);
        OutlineRect(target, b, RectF{22.5f, 78.5f, 427.5f, 143.5f}, line);
        // Drawn after the outline, so the four-pixel accent stripe covers the box's left edge.
        FillRect(target, b, RectF{22, 78, 26, 144}, ColorFromRef(AccentColor, 220));
        DrawText(target, self.bodyFormat.get(), b, L"当前本地版本", RectF{42, 89, 160, 106}, grey);
        DrawText(target, self.titleFormat.get(), b, self.localVersion, RectF{42, 108, 205, 133}, ink);
        b->SetColor(line);
        target->DrawLine(D2D1::Point2F(232, 90), D2D1::Point2F(232, 132), b, 1.0f);
        DrawText(target, self.bodyFormat.get(), b, L"云端版本", RectF{254, 89, 380, 106}, grey);
        DrawText(target, self.titleFormat.get(), b, self.info.latestVersion, RectF{254, 108, 400, 133}, accent);
        DrawText(target, self.titleFormat.get(), b, L"更新内容", RectF{22, 164, 115, 184}, ink);
        if (!self.statusText.empty())
            DrawText(target, self.bodyFormat.get(), b, self.statusText, RectF{108, 167, 420, 184}, accent);
        FillRect(target, b, RectF{22, 194, 428, 281}, white);
        OutlineRect(target, b, RectF{22.5f, 194.5f, 427.5f, 280.5f}, line);
        // Fitting is costly and the notes don't change while the window lives, so it is done once
        // and the result kept. Without a body format the flag stays false and a later paint tries
        // again.
        if (!self.notesFitted && self.bodyFormat) {
            self.shownNotes = FitNotes(self.dwriteFactory.get(), self.bodyFormat.get(),
                                       self.info.updateNotes.empty() ? L"暂无更新说明。" : self.info.updateNotes);
            self.notesFitted = true;
        }
        DrawText(target, self.bodyFormat.get(), b, self.shownNotes, UpdateNotesRect(), Rgb(71, 85, 105));
        // The background goes first, as the label is drawn over it.
        DrawButton(self, target);
        DrawText(target, self.buttonFormat.get(), b, self.busy ? L"正在下载更新" : L"立即更新", UpdateButtonRect(),
                 Rgb(247, 250, 252));
    }
    target->SetTransform(D2D1::Matrix3x2F::Identity());
    // Direct2D collects errors while drawing and reports them here, which is why the calls above
    // aren't checked one by one.
    const HRESULT drawn = target->EndDraw();
    if (drawn == static_cast<HRESULT>(D2DERR_RECREATE_TARGET)) {
        // The frame is lost; the next paint draws with a new target.
        self.target = ComPtr<ID2D1DCRenderTarget>();
        return;
    }
    if (FAILED(drawn)) return;
    // A layered window of this kind takes its picture and its per-pixel alpha from the pushed
    // bitmap, not from the paint DC.
    PushLayeredFrame(window, nullptr, self.memoryDc, kUpdateWindowWidth, kUpdateWindowHeight);
}

LRESULT CALLBACK UpdateWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    SoftwareUpdateWindow* self = BindWindowObject<SoftwareUpdateWindow>(window, message, lParam);
    // Without a bound object, before it is attached or after WM_NCDESTROY cleared it, messages get
    // default handling.
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_NCHITTEST:
            return OnHitTest(window, wParam, lParam);
        case WM_MOUSEMOVE:
            OnMouseMove(window, *self, lParam);
            return 0;
        case WM_MOUSELEAVE:
            OnMouseLeave(window, *self);
            return 0;
        case WM_LBUTTONDOWN:
            OnLeftButtonDown(window, *self, lParam);
            return 0;
        case WM_TIMER:
            // Ticks of other timers leave the switch and go to DefWindowProcW. The update timer
            // starts the same run as a click on the button.
            if (wParam != kUpdateAutoStartTimer) break;
            StartUpdate(window, *self);
            return 0;
        case WM_UPDATE_PROGRESS:
            OnProgress(window, *self, lParam);
            return 0;
        case WM_UPDATE_FAILED:
            OnFailed(window, *self, lParam);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            // The DC is not drawn to, but BeginPaint marks the window as painted; without it
            // Windows would send WM_PAINT over and over.
            BeginPaint(window, &paint);
            PaintUpdateWindow(window, *self);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_ERASEBKGND:
            // Claims the background as erased, since each frame covers the whole window.
            return 1;
        case WM_CLOSE:
            // Not passed on, because the default handling would destroy the window without asking
            // onExit.
            CloseRequested(window, *self);
            return 0;
        case WM_DESTROY:
            KillTimer(window, kUpdateAutoStartTimer);
            // The drawing surface goes while the window still exists; the object itself must last
            // until WM_NCDESTROY, the last message a window gets.
            ReleaseUpdateSurface(*self);
            return 0;
        case WM_NCDESTROY:
            // The pointer is cleared before the delete, so that no later message can reach the
            // freed object.
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            delete self;
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND ShowSoftwareUpdateWindow(HINSTANCE instance, const CloudInitInfo& info, const std::wstring& localVersion,
                              std::function<void()> onExit) {
    RegisterWindowClassOnce(instance, kUpdateWindowClass, UpdateWindowProc, IDI_APP_ICON);
    const int x = (GetSystemMetrics(SM_CXSCREEN) - kUpdateWindowWidth) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - kUpdateWindowHeight) / 2;
    // After the apply script gave up the window opens failed: a run starts
    // only from the button, and a program that cannot be updated stays usable.
    const bool failedEarlier = UpdateFailedEarlier();
    auto object = std::make_unique<SoftwareUpdateWindow>();
    object->info = info;
    object->localVersion = localVersion;
    object->onExit = std::move(onExit);
    if (failedEarlier) object->statusText = kUpdateDownloadFailed;
    SoftwareUpdateWindow* self = object.get();
    HWND window = CreateOwningWindow(std::move(object), WS_EX_LAYERED | WS_EX_TOOLWINDOW, kUpdateWindowClass, kTitle,
                                     WS_POPUP, x, y, kUpdateWindowWidth, kUpdateWindowHeight, nullptr, instance);
    if (!window) return nullptr;  // the object is gone with it
    SetWindowPos(window, HWND_TOPMOST, x, y, kUpdateWindowWidth, kUpdateWindowHeight, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    PaintUpdateWindow(window, *self);
    SetForegroundWindow(window);
    if (!failedEarlier) SetTimer(window, kUpdateAutoStartTimer, kUpdateAutoStartMs, nullptr);
    return window;
}

// Adapter for callers with a plain function pointer. Null becomes an empty std::function, which
// CloseRequested skips; the result only tells whether a window was made.
bool OpenSoftwareUpdateWindow(HINSTANCE instance, const CloudInitInfo& info, const std::wstring& localVersion,
                              void (*exitRequest)()) {
    return ShowSoftwareUpdateWindow(instance, info, localVersion,
                                    exitRequest ? std::function<void()>(exitRequest) : std::function<void()>()) !=
           nullptr;
}
