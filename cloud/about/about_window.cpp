// The about window. A white card with a soft shadow inside a transparent
// 10-pixel margin; everything but the close button, the service button and
// the company link drags the window. The whole frame is drawn again on every
// WM_PAINT into a 420 x 370 DIB and pushed with UpdateLayeredWindow; the
// program icon is drawn by GDI over the finished Direct2D frame.
#include "cloud/about/about_window.h"

#include <windowsx.h>
#include <shellapi.h>

#include "cloud/about/about_layout.h"
#include "core/app_identity.h"
#include "resources/resource_ids.h"
#include "ui/draw_helpers.h"
#include "ui/window_object.h"

// Set by OpenAboutWindow and cleared in WM_NCDESTROY. Closing merely hides the window, so a
// non-null handle may belong to a hidden one.
HWND AboutWindowHandle = nullptr;

namespace {

const D2D1_COLOR_F kNameColor{0.10f, 0.14f, 0.18f, 1.0f};
const D2D1_COLOR_F kFooterColor{0.42f, 0.47f, 0.51f, 1.0f};
const D2D1_COLOR_F kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const D2D1_COLOR_F kBadgeEdge{1.0f, 1.0f, 1.0f, 0.18f};

// Worked out afresh at each mouse message rather than stored, so info replaced by OpenAboutWindow
// counts from the next message on.
bool ServiceLive(const AboutWindow& about) { return AboutLinkUsable(about.info.serviceUrl); }
bool WebsiteLive(const AboutWindow& about) { return AboutLinkUsable(about.info.websiteUrl); }

// Card coordinates of a mouse message's position.
void CardPoint(LPARAM lParam, float& x, float& y) {
    // The macros keep the sign of the coordinates. Client (5, 5) lies in the shadow margin and
    // becomes card (-5, -5), which AboutHitTest reports as Outside.
    x = static_cast<float>(GET_X_LPARAM(lParam) - kAboutShadow);
    y = static_cast<float>(GET_Y_LPARAM(lParam) - kAboutShadow);
}

// Builds the geometry anew for each call. If a step fails the triangle is left out and the rest of
// the frame goes on.
void FillTriangle(ID2D1Factory* factory, ID2D1RenderTarget* target, ID2D1Brush* brush, D2D1_POINT_2F a, D2D1_POINT_2F b,
                  D2D1_POINT_2F c) {
    ComPtr<ID2D1PathGeometry> path;
    if (FAILED(factory->CreatePathGeometry(path.put()))) return;
    ComPtr<ID2D1GeometrySink> sink;
    if (FAILED(path->Open(sink.put()))) return;
    sink->BeginFigure(a, D2D1_FIGURE_BEGIN_FILLED);
    sink->AddLine(b);
    sink->AddLine(c);
    sink->EndFigure(D2D1_FIGURE_END_CLOSED);
    // The path can be filled only after its sink has been closed without error.
    if (FAILED(sink->Close())) return;
    target->FillGeometry(path.get(), brush);
}

// A box with a small tail under its left end: for the box (250, 139)-(292, 161) the tail's corners
// are (250, 161), (258, 161) and (250, 169). The outline goes on after both fills, or the tail's
// fill would cover part of it.
void DrawBadge(AboutWindow& about, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush) {
    const D2D1_RECT_F badge = ToD2D(VersionBadgeRect());
    brush->SetColor(ColorFromRef(AccentColor, 255));
    target->FillRectangle(badge, brush);
    const D2D1_POINT_2F corner{badge.left, badge.bottom};
    const D2D1_POINT_2F right{badge.left + 8.0f, badge.bottom};
    const D2D1_POINT_2F tip{badge.left, badge.bottom + 8.0f};
    FillTriangle(about.d2dFactory.get(), target, brush, corner, right, tip);
    brush->SetColor(kBadgeEdge);
    target->DrawRectangle(badge, brush, 1.0f);
    target->DrawLine(corner, tip, brush, 1.0f);
    target->DrawLine(right, tip, brush, 1.0f);
    DrawTextInRect(target, brush, L"V" + AppVersion, badge, kWhite, about.badgeFormat.get());
}

// The gradient runs from left to right, since both its end points share the top edge. Hovering
// raises the alpha from 220 to 255. The radius is half the height, 36 / 2 = 18, which makes the
// ends round. Without a gradient brush the label is still drawn.
void DrawServiceButton(AboutWindow& about, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush) {
    const D2D1_RECT_F button = ToD2D(ServiceButtonRect());
    const std::uint8_t alpha = about.serviceHot ? 255 : 220;
    const D2D1_GRADIENT_STOP stops[2] = {{0.0f, ColorFromRef(AccentColor, alpha)},
                                         {1.0f, ColorFromRef(SecondAccentColor, alpha)}};
    ComPtr<ID2D1GradientStopCollection> collection;
    ComPtr<ID2D1LinearGradientBrush> gradient;
    if (SUCCEEDED(target->CreateGradientStopCollection(stops, 2, collection.put())) &&
        SUCCEEDED(target->CreateLinearGradientBrush(
            D2D1::LinearGradientBrushProperties(D2D1::Point2F(button.left, button.top),
                                                D2D1::Point2F(button.right, button.top)),
            collection.get(), gradient.put()))) {
        const float radius = (button.bottom - button.top) * 0.5f;
        target->FillRoundedRectangle(D2D1::RoundedRect(button, radius, radius), gradient.get());
    }
    DrawTextInRect(target, brush, L"在线客服", button, kWhite, about.buttonFormat.get());
}

void DrawFooter(AboutWindow& about, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush) {
    const std::wstring notice = kAboutNotice;
    const std::wstring company = AboutCompanyText(about.info.companyName, AppName);
    IDWriteTextFormat* format = about.footerFormat.get();
    // Measured with the same format that draws the text, so the two boxes meet where the notice
    // ends. The notice's trailing space is part of w1 and keeps the name apart from it.
    const float w1 = MeasureTextWidth(about.dwriteFactory.get(), notice, format);
    const float w2 = MeasureTextWidth(about.dwriteFactory.get(), company, format);
    const float x = AboutFooterX(w1, w2);
    // The 4 extra pixels keep a slightly low measurement from clipping the notice's last glyph.
    DrawTextInRect(target, brush, notice, D2D1::RectF(x, 302.0f, x + w1 + 4.0f, 322.0f), kFooterColor, format);
    DrawTextInRect(target, brush, company, ToD2D(AboutCompanyBox(w1, w2)),
                   about.websiteHot ? ColorFromRef(AccentColor, 255) : kFooterColor, format);
}

// Takes window pixels, not card coordinates: 176 less the margin of 10 is 166, which centres 68
// pixels on the 400 wide card.
void DrawProgramIcon(HWND window, HDC dc) {
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE));
    HICON icon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_APP_ICON), IMAGE_ICON, kAboutIconSize,
                                               kAboutIconSize, LR_DEFAULTCOLOR));
    if (!icon) return;
    DrawIconEx(dc, kAboutIconX, kAboutIconY, icon, kAboutIconSize, kAboutIconSize, 0, nullptr, DI_NORMAL);
    // The icon was loaded without LR_SHARED, so it belongs to this call; leaving it would leak one
    // handle per paint.
    DestroyIcon(icon);
}

void OnMouseMove(HWND window, AboutWindow& about, LPARAM lParam) {
    float x = 0.0f, y = 0.0f;
    CardPoint(lParam, x, y);
    const AboutHover hover = AboutHoverAt(x, y, ServiceLive(about), WebsiteLive(about));
    // A repaint draws the whole frame, so it is asked for only when a flag has changed and not at
    // every mouse move.
    if (hover.closeHot != about.closeHot || hover.serviceHot != about.serviceHot ||
        hover.websiteHot != about.websiteHot) {
        about.closeHot = hover.closeHot;
        about.serviceHot = hover.serviceHot;
        about.websiteHot = hover.websiteHot;
        InvalidateRect(window, nullptr, FALSE);
    }
    TrackMouseLeave(window, about.trackingMouse);
    const bool hand = hover.closeHot || hover.serviceHot || hover.websiteHot;
    SetCursor(LoadCursorW(nullptr, hand ? IDC_HAND : IDC_ARROW));
}

// Also runs when the pointer goes from a button to the draggable part of the card, because that
// part is non-client area. The leave request is used up by then, so clearing trackingMouse lets
// the next move ask again.
void OnMouseLeave(HWND window, AboutWindow& about) {
    about.closeHot = about.serviceHot = about.websiteHot = false;
    about.trackingMouse = false;
    InvalidateRect(window, nullptr, FALSE);
}

void OnClick(HWND window, AboutWindow& about, LPARAM lParam) {
    float x = 0.0f, y = 0.0f;
    CardPoint(lParam, x, y);
    // Only http(s) addresses reach the shell: the links come from the network,
    // and the shell would also start programs or other protocols.
    const std::wstring* link = nullptr;
    // The same test that OnHitTest uses, so a click and the hit area agree. Each case that does
    // not return sets link, so it is never null at ShellExecuteW.
    switch (AboutHitTest(x, y, ServiceLive(about), WebsiteLive(about))) {
        case AboutHit::Close:
            ShowWindow(window, SW_HIDE);
            return;
        case AboutHit::Service:
            link = &about.info.serviceUrl;
            break;
        case AboutHit::Website:
            link = &about.info.websiteUrl;
            break;
        default:
            return;
    }
    ShellExecuteW(window, L"open", link->c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// Makes the card behave like a title bar. Caption points return HTCAPTION, and the system then
// does the dragging; live elements stay HTCLIENT, so that their moves and clicks reach OnMouseMove
// and OnClick. Client x 410 is card x 400, hence Outside, and HTTRANSPARENT offers the point to
// windows of the same thread underneath.
LRESULT OnHitTest(HWND window, AboutWindow& about, WPARAM wParam, LPARAM lParam) {
    const LRESULT standard = DefWindowProcW(window, WM_NCHITTEST, wParam, lParam);
    if (standard != HTCLIENT) return standard;
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // WM_NCHITTEST carries screen coordinates, unlike the client ones CardPoint expects, so they
    // are converted before the margin is taken off.
    ScreenToClient(window, &point);
    const float x = static_cast<float>(point.x - kAboutShadow);
    const float y = static_cast<float>(point.y - kAboutShadow);
    switch (AboutHitTest(x, y, ServiceLive(about), WebsiteLive(about))) {
        case AboutHit::Outside:
            return HTTRANSPARENT;
        case AboutHit::Caption:
            return HTCAPTION;
        default:
            return HTCLIENT;
    }
}

}  // namespace

// Leaves the shared brush in the given colour, so a caller must set its own before drawing shapes
// again. Text outside the rectangle is clipped.
void DrawTextInRect(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush, const std::wstring& text,
                    const D2D1_RECT_F& rect, const D2D1_COLOR_F& color, IDWriteTextFormat* format) {
    if (!format) return;
    brush->SetColor(color);
    target->DrawText(text.c_str(), static_cast<UINT32>(text.size()), format, rect, brush, D2D1_DRAW_TEXT_OPTIONS_CLIP);
}

// Returns 0 for empty text, a missing format or factory, or a failed layout, so DrawFooter can go
// on with the result.
float MeasureTextWidth(IDWriteFactory* factory, const std::wstring& text, IDWriteTextFormat* format) {
    if (text.empty() || !format || !factory) return 0.0f;
    ComPtr<IDWriteTextLayout> layout;
    if (FAILED(factory->CreateTextLayout(text.c_str(), static_cast<UINT32>(text.size()), format, 1000.0f, 32.0f,
                                         layout.put())))
        return 0.0f;
    DWRITE_TEXT_METRICS metrics{};
    if (FAILED(layout->GetMetrics(&metrics))) return 0.0f;
    // The plain width would leave out trailing spaces, and the company name would then start too
    // close to the notice.
    return metrics.widthIncludingTrailingWhitespace;
}

// Runs at every paint and creates what is missing, so a step that failed once is tried again at
// the next paint. The factories come first because the formats and the target are made from them.
void EnsureAboutResources(AboutWindow& about) {
    EnsureWindowFactories(about.d2dFactory, about.dwriteFactory);
    if (IDWriteFactory* dw = about.dwriteFactory.get()) {
        if (!about.footerFormat) {
            // The company name comes from the server: it stays on its line
            // and ends with an ellipsis where its box ends.
            ComPtr<IDWriteTextFormat> footer = MakeTextFormat(dw, DWRITE_FONT_WEIGHT_NORMAL, 12.0f);
            ComPtr<IDWriteInlineObject> sign = CutWithEllipsis(dw, footer.get());
            // Stored only as a pair: while the sign is missing footerFormat stays empty, which
            // stops PaintAboutWindow from drawing and makes the next call try again.
            if (sign) {
                about.footerFormat = footer;
                about.footerEllipsis = sign;
            }
        }
        if (!about.nameFormat)
            about.nameFormat = MakeTextFormat(dw, DWRITE_FONT_WEIGHT_SEMI_BOLD, 20.0f, TextPlacement::Centred);
        if (!about.buttonFormat)
            about.buttonFormat = MakeTextFormat(dw, DWRITE_FONT_WEIGHT_SEMI_BOLD, 13.0f, TextPlacement::Centred);
        if (!about.badgeFormat)
            about.badgeFormat = MakeTextFormat(dw, DWRITE_FONT_WEIGHT_SEMI_BOLD, 10.0f, TextPlacement::Centred);
    }
    EnsureLayeredBuffer(kAboutWindowWidth, kAboutWindowHeight, about.memoryDc, about.dib, about.previousBitmap,
                        about.dibBits);
    if (about.d2dFactory && !about.target) MakeLayeredTarget(about.d2dFactory.get(), about.target);
}

// The target goes first, as it is bound to the memory DC released after it. Factories and text
// formats stay, since they do not depend on the device.
void ReleaseAboutSurface(AboutWindow& about) {
    about.target.Reset();
    ReleaseLayeredBuffer(about.memoryDc, about.dib, about.previousBitmap, about.dibBits);
}

void PaintAboutWindow(HWND window, AboutWindow& about) {
    PAINTSTRUCT ps;
    HDC paintDc = BeginPaint(window, &ps);
    EnsureAboutResources(about);
    const RECT bounds{0, 0, kAboutWindowWidth, kAboutWindowHeight};
    // Nothing is drawn unless each resource is there and the target is bound to the DIB's DC.
    // Every way out after BeginPaint has to pass EndPaint.
    if (!about.target || !about.memoryDc || !about.dib || !about.footerFormat || !about.nameFormat ||
        !about.buttonFormat || !about.badgeFormat || FAILED(about.target->BindDC(about.memoryDc, &bounds))) {
        EndPaint(window, &ps);
        return;
    }
    ID2D1DCRenderTarget* target = about.target.get();
    target->BeginDraw();
    // Alpha 0 throughout, so that whatever the panel and its shadow do not cover stays transparent
    // on the desktop.
    target->Clear(D2D1::ColorF(0, 0, 0, 0));
    ComPtr<ID2D1SolidColorBrush> brush;
    if (SUCCEEDED(target->CreateSolidColorBrush(kWhite, brush.put()))) {
        DrawShadowPanel(target, brush.get(), kAboutCardWidth, kAboutCardHeight, kAboutShadow, kWhite);
        DrawCloseButton(target, brush.get(), kAboutCardWidth, about.closeHot, ColorFromRef(kCloseButtonColor, 255),
                        ColorFromRef(kCloseButtonHotColor, 255));
        DrawTextInRect(target, brush.get(), AppName, ToD2D(ProductNameRect()), kNameColor, about.nameFormat.get());
        DrawBadge(about, target, brush.get());
        DrawServiceButton(about, target, brush.get());
        DrawFooter(about, target, brush.get());
    }
    target->SetTransform(D2D1::Matrix3x2F::Identity());
    if (target->EndDraw() == static_cast<HRESULT>(D2DERR_RECREATE_TARGET)) {
        // The frame is dropped; the window keeps its last picture until the next paint.
        ReleaseAboutSurface(about);
        // Builds a fresh surface at once; the brush needs no such care, being created from the
        // target in each frame.
        EnsureAboutResources(about);
        EndPaint(window, &ps);
        return;
    }
    // Direct2D may hold its drawing back until EndDraw, so an icon drawn earlier could be painted
    // over by the card.
    DrawProgramIcon(window, about.memoryDc);

    PushLayeredFrame(window, paintDc, about.memoryDc, kAboutWindowWidth, kAboutWindowHeight);
    EndPaint(window, &ps);
}

// Shows the one about window, creating it at the first call. Later calls hand the new info to the
// existing object and bring the window back, whether it was hidden or still open.
void OpenAboutWindow(HINSTANCE instance, HWND owner, const CloudInitInfo& info) {
    const CloudInitInfo copy = info;
    // A handle whose window no longer exists would otherwise block the creation of a new one.
    if (AboutWindowHandle && !IsWindow(AboutWindowHandle)) AboutWindowHandle = nullptr;
    if (AboutWindowHandle) {
        if (AboutWindow* about = BoundWindowObject<AboutWindow>(AboutWindowHandle)) about->info = copy;
        ShowAgainOnTop(AboutWindowHandle);
        return;
    }
    RegisterWindowClassOnce(instance, kAboutWindowClass, AboutWindowProc, IDI_APP_ICON);

    const POINT place = CentredOnWorkArea(owner, kAboutWindowWidth, kAboutWindowHeight);
    const int x = place.x;
    const int y = place.y;

    auto about = std::make_unique<AboutWindow>();
    // Filled in before the move below, after which this pointer is empty. Once the window exists
    // it owns the object, and WM_NCDESTROY deletes it.
    about->info = copy;
    HWND window =
        CreateOwningWindow(std::move(about), WS_EX_LAYERED | WS_EX_APPWINDOW | WS_EX_TOOLWINDOW, kAboutWindowClass,
                           L"关于我们", WS_POPUP, x, y, kAboutWindowWidth, kAboutWindowHeight, owner, instance);
    if (!window) return;  // the object is gone with it
    AboutWindowHandle = window;
    SetWindowPos(window, HWND_TOPMOST, x, y, kAboutWindowWidth, kAboutWindowHeight, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    InvalidateRect(window, nullptr, TRUE);
    // Paints now instead of when the queue is idle: a layered window shows nothing until its first
    // frame has been pushed.
    UpdateWindow(window);
    SetForegroundWindow(window);
}

// Without a bound object the message gets default handling, which covers messages from before the
// binding and after WM_NCDESTROY has cleared it.
LRESULT CALLBACK AboutWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    AboutWindow* about = BindWindowObject<AboutWindow>(window, message, lParam);
    if (!about) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_NCHITTEST:
            return OnHitTest(window, *about, wParam, lParam);
        case WM_MOUSEMOVE:
            OnMouseMove(window, *about, lParam);
            return 0;
        case WM_MOUSELEAVE:
            OnMouseLeave(window, *about);
            return 0;
        case WM_LBUTTONUP:
            OnClick(window, *about, lParam);
            return 0;
        case WM_PAINT:
            PaintAboutWindow(window, *about);
            return 0;
        // Claims the background as erased, because each paint replaces the whole picture.
        case WM_ERASEBKGND:
            return 1;
        // Default handling would destroy the window; hiding it, as the close button does, keeps
        // the object and its resources for the next OpenAboutWindow.
        case WM_CLOSE:
            ShowWindow(window, SW_HIDE);
            return 0;
        case WM_DESTROY:
            ReleaseAboutSurface(*about);
            return 0;
        // The last message a window gets, so the object can go here. The ellipsis and the formats
        // are released before the factories, and the user data is cleared before the delete so
        // that no stale pointer stays on the window. Nothing may touch about after that.
        case WM_NCDESTROY:
            ReleaseAboutSurface(*about);  // nothing left when WM_DESTROY ran
            about->footerEllipsis.Reset();
            about->footerFormat.Reset();
            about->nameFormat.Reset();
            about->buttonFormat.Reset();
            about->badgeFormat.Reset();
            about->dwriteFactory.Reset();
            about->d2dFactory.Reset();
            if (AboutWindowHandle == window) AboutWindowHandle = nullptr;
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            delete about;
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}
