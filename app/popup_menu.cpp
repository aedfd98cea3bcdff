// The popup menu. A dark rounded panel with a soft shadow inside a
// transparent 10-pixel margin: a header (product icon and name, a link to the
// product page) and seven rows. The window never takes activation or focus;
// it closes on a click, on a right click, when the pointer leaves it after
// having been well inside, or when the main window closes it, and carries out
// the clicked row's action after it is gone. Nothing is cached between
// paints; the menu repaints when it opens and when the hover state changes.
#include "app/popup_menu.h"

#include <windowsx.h>
#include <dwrite.h>
#include <shellapi.h>

#include <cwchar>
#include <initializer_list>
#include <string>

#include "app/main_window.h"
#include "app/menu_layout.h"
#include "app/startup.h"
#include "cloud/cloud_info.h"
#include "core/app_identity.h"
#include "core/app_settings.h"
#include "core/com_ptr.h"
#include "core/web_address.h"
#include "render/graphics_factories.h"
#include "render/spectrum_colors.h"
#include "resources/icons/menu_icons.h"
#include "ui/draw_helpers.h"

// Non-null exactly while a menu is open, which is how the main window tests for one: OpenMenuAt
// sets it and WM_DESTROY clears it.
HWND MenuWindowHandle = nullptr;
int MenuHoverRow = -1;
bool MenuHeaderHot = false;
// Until this is set, WM_MOUSELEAVE does not close the menu, which may open with the pointer only
// at its edge.
bool MenuArmed = false;
// A window class outlives its windows, so it is registered for the first menu only.
bool MenuClassRegistered = false;

SvgIcon MenuHeaderIcon(kMenuHeaderIconSvg, true);
SvgIcon MenuSettingsIcon(kMenuSettingsIconSvg, true);
SvgIcon MenuLockIcon(kMenuLockIconSvg, true);
SvgIcon MenuToolsIcon(kMenuToolsIconSvg, true);
SvgIcon MenuHelpIcon(kMenuHelpIconSvg, true);
SvgIcon MenuFeedbackIcon(kMenuFeedbackIconSvg, true);
SvgIcon MenuAboutIcon(kMenuAboutIconSvg, true);
SvgIcon MenuExitIcon(kMenuExitIconSvg, true);

MenuWindowOpeners MenuOpeners;

// A new icon must be added here as well as to kRowIcons, or its geometry would stay held after
// this call.
void ReleaseMenuIconGeometries() {
    for (SvgIcon* icon : {&MenuHeaderIcon, &MenuSettingsIcon, &MenuLockIcon, &MenuToolsIcon, &MenuHelpIcon,
                          &MenuFeedbackIcon, &MenuAboutIcon, &MenuExitIcon})
        icon->geometry.Reset();
}

namespace {

// Indexed by row number, so the order must follow MenuRowIndex. The header icon is no row and is
// drawn separately.
SvgIcon* const kRowIcons[kMenuRowCount] = {&MenuSettingsIcon, &MenuLockIcon,  &MenuToolsIcon, &MenuHelpIcon,
                                           &MenuFeedbackIcon, &MenuAboutIcon, &MenuExitIcon};

enum class ItemState { Normal, Highlighted, Disabled };

// Read anew at each use, so a cloud answer that arrives between two paints or clicks takes effect
// without a reset.
bool ToolsOffered() { return GlobalCloudInfo.toolsEnabled; }

D2D1_COLOR_F Bytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return ToD2D(ColorFromBytes(r, g, b, a));
}

D2D1_COLOR_F IconColor(ItemState state) {
    switch (state) {
        case ItemState::Highlighted:
            return Bytes(255, 255, 255, 255);
        case ItemState::Disabled:
            return Bytes(115, 108, 119, 130);
        default:
            return Bytes(230, 196, 210, 228);
    }
}

D2D1_COLOR_F TextColor(ItemState state) {
    switch (state) {
        case ItemState::Highlighted:
            return Bytes(255, 255, 255, 255);
        case ItemState::Disabled:
            return Bytes(115, 108, 119, 130);
        default:
            return Bytes(230, 215, 229, 242);
    }
}

D2D1_RECT_F ToRect(const MenuRectF& r) { return D2D1::RectF(r.left, r.top, r.right, r.bottom); }

// ShellExecuteW with no owner and no parameters; the outcome is not reported.
void OpenAddress(const std::wstring& address) {
    ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void OpenHelp() {
    // The link comes from the cloud answer: only a web address is handed to
    // the shell, which would otherwise also start programs or other protocols.
    const std::wstring& link = GlobalCloudInfo.helpVideoUrl;
    if (IsWebAddress(link)) {
        OpenAddress(link);
        return;
    }
    MessageBoxW(MainWindowHandle, L"暂未配置使用教程链接。", L"使用帮助", MB_OK | MB_ICONINFORMATION);
}

// Runs after the menu window is gone, so an action may open another window or destroy the main
// one. Row -1, a click on no row, falls to the default case and does nothing.
void RunRowAction(int row) {
    switch (row) {
        case kMenuRowSettings:
            if (MenuOpeners.openSettings) MenuOpeners.openSettings();
            break;
        case kMenuRowLock:
            SetLockMode(!GetSettings().lockedSpectrumWindow);
            break;
        case kMenuRowTools:
            // Tested again although MenuRowAt refuses a disabled row, since the row was found at
            // the last mouse move and the cloud setting is read afresh here.
            if (ToolsOffered() && MenuOpeners.openTools) MenuOpeners.openTools();
            break;
        case kMenuRowHelp:
            OpenHelp();
            break;
        case kMenuRowFeedback: {
            const std::wstring page = AppPageUrl();
            if (!page.empty()) OpenAddress(page + L"#comment-form");
            break;
        }
        case kMenuRowAbout:
            if (MenuOpeners.openAbout) MenuOpeners.openAbout();
            break;
        case kMenuRowExit:
            // The main window's WM_DESTROY shuts the program down once the flag is set.
            ExitRequested = true;
            // DestroyWindow delivers WM_DESTROY before it returns, so the flag has to be set by
            // this point.
            DestroyWindow(MainWindowHandle);
            break;
        default:
            break;
    }
}

// --- painting ---------------------------------------------------------------

void DrawShadowAndPanel(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush, float w, float h) {
    // Draws the widest layer first; the layers overlap, so the shadow darkens towards the panel.
    // At a width of 200, layer 10 spans 0 to 200 and layer 1 spans 9 to 191. The vertical edges
    // sit two pixels lower than the horizontal pattern would give, which drops the shadow
    // downwards.
    for (int i = 10; i >= 1; --i) {
        const float k = static_cast<float>(i);
        brush->SetColor(Bytes(0, 0, 0, MenuShadowAlpha(i)));
        target->FillRoundedRectangle(D2D1::RoundedRect(D2D1::RectF(10 - k, 12 - k, w + k - 10, h + k - 8), k, k),
                                     brush);
    }
    brush->SetColor(Bytes(17, 22, 26, 245));
    target->FillRoundedRectangle(D2D1::RoundedRect(D2D1::RectF(10, 10, w - 10, h - 10), 3, 3), brush);
}

void FillHighlight(ID2D1RenderTarget* target, ID2D1LinearGradientBrush* gradient, const MenuRectF& rect) {
    // Null when the gradient could not be made; the item then keeps its highlighted colours but
    // gets no bar.
    if (!gradient) return;
    // Start and end are moved to each rectangle, so one brush serves the header and the rows.
    gradient->SetStartPoint(D2D1::Point2F(rect.left, rect.top));
    gradient->SetEndPoint(D2D1::Point2F(rect.right, rect.top));
    target->FillRoundedRectangle(D2D1::RoundedRect(ToRect(rect), 5, 5), gradient);
}

void DrawItem(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush, IDWriteTextFormat* format, SvgIcon& icon,
              const MenuRectF& iconRect, const wchar_t* label, const MenuRectF& textRect, ItemState state) {
    // One brush draws both the icon and the text, so each colour is set just before its use.
    brush->SetColor(IconColor(state));
    DrawSvgIcon(target, SharedD2DFactory.get(), icon, ToRect(iconRect), brush);
    brush->SetColor(TextColor(state));
    target->DrawText(label, static_cast<UINT32>(std::wcslen(label)), format, ToRect(textRect), brush,
                     D2D1_DRAW_TEXT_OPTIONS_NONE, DWRITE_MEASURING_MODE_NATURAL);
}

ComPtr<ID2D1LinearGradientBrush> MakeAccentGradient(ID2D1RenderTarget* target) {
    const D2D1_GRADIENT_STOP stops[2] = {{0.0f, ColorFromRef(AccentColor, 255)},
                                         {1.0f, ColorFromRef(SecondAccentColor, 255)}};
    ComPtr<ID2D1GradientStopCollection> collection;
    ComPtr<ID2D1LinearGradientBrush> gradient;
    // A failure returns an empty pointer, which FillHighlight accepts.
    if (FAILED(
            target->CreateGradientStopCollection(stops, 2, D2D1_GAMMA_2_2, D2D1_EXTEND_MODE_CLAMP, collection.put())))
        return gradient;
    target->CreateLinearGradientBrush(D2D1::LinearGradientBrushProperties(D2D1::Point2F(8, 3), D2D1::Point2F(172, 3)),
                                      collection.get(), gradient.put());
    return gradient;
}

void DrawHeaderAndRows(ID2D1RenderTarget* target) {
    // If DirectWrite, the brush or the text format is missing, the items are left out, but the
    // panel and its shadow are already drawn.
    if (!SharedDWriteFactory) return;
    ComPtr<ID2D1SolidColorBrush> brush;
    if (FAILED(target->CreateSolidColorBrush(Bytes(255, 255, 255, 255), brush.put()))) return;
    const ComPtr<IDWriteTextFormat> format =
        MakeTextFormat(SharedDWriteFactory.get(), DWRITE_FONT_WEIGHT_NORMAL, 12.0f, TextPlacement::MiddleLeading);
    if (!format) return;

    // Made only when something is highlighted; without it nothing is.
    ComPtr<ID2D1LinearGradientBrush> gradient;
    // Read once, so the gradient decision and the state of the tools row agree within this paint.
    const bool toolsOffered = ToolsOffered();
    const bool rowHot =
        MenuHoverRow >= 0 && MenuHoverRow < kMenuRowCount && (MenuHoverRow != kMenuRowTools || toolsOffered);
    if (MenuHeaderHot || rowHot) gradient = MakeAccentGradient(target);

    if (MenuHeaderHot) FillHighlight(target, gradient.get(), MenuHeaderHighlightRect());
    DrawItem(target, brush.get(), format.get(), MenuHeaderIcon, MenuHeaderIconRect(), AppName.c_str(),
             MenuHeaderTextRect(), MenuHeaderHot ? ItemState::Highlighted : ItemState::Normal);

    const bool locked = GetSettings().lockedSpectrumWindow;
    for (int r = 0; r < kMenuRowCount; ++r) {
        ItemState state = ItemState::Normal;
        // Disabled is tested before hover, so a tools row that is not offered stays grey under the
        // pointer. rowHot follows the same rule; otherwise a gradient would be made for nothing.
        if (r == kMenuRowTools && !toolsOffered)
            state = ItemState::Disabled;
        else if (r == MenuHoverRow)
            state = ItemState::Highlighted;
        if (state == ItemState::Highlighted) FillHighlight(target, gradient.get(), MenuRowHighlightRect(r));
        DrawItem(target, brush.get(), format.get(), *kRowIcons[r], MenuRowIconRect(r), MenuRowLabel(r, locked),
                 MenuRowTextRect(r), state);
        // GetMenuRow cannot return null here, because r stays below kMenuRowCount.
        if (GetMenuRow(r)->separatorBelow) {
            const MenuLine line = MenuSeparatorLine(r);
            brush->SetColor(Bytes(112, 103, 115, 100));
            target->DrawLine(D2D1::Point2F(line.x1, line.y1), D2D1::Point2F(line.x2, line.y2), brush.get(), 1.0f);
        }
    }
}

void PaintMenu(HWND window) {
    PAINTSTRUCT ps;
    // The paint DC itself is not drawn on. BeginPaint and EndPaint mark the window as painted,
    // without which Windows would keep sending WM_PAINT; the picture goes through a memory bitmap
    // to PushLayeredFrame.
    BeginPaint(window, &ps);
    RECT client{};
    GetClientRect(window, &client);
    const int w = client.right - client.left;
    const int h = client.bottom - client.top;

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = CreateTopDownDib(screen, w, h, &bits);
    HGDIOBJ previous = bitmap && memory ? SelectObject(memory, bitmap) : nullptr;

    if (SharedD2DFactory && bitmap && memory) {
        // Premultiplied alpha is the pixel form layered windows blend with, which gives the soft
        // shadow and the see-through margin.
        const D2D1_RENDER_TARGET_PROPERTIES props =
            D2D1::RenderTargetProperties(D2D1_RENDER_TARGET_TYPE_DEFAULT,
                                         D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED));
        ComPtr<ID2D1DCRenderTarget> target;
        if (SUCCEEDED(SharedD2DFactory->CreateDCRenderTarget(&props, target.put())) &&
            SUCCEEDED(target->BindDC(memory, &client))) {
            target->BeginDraw();
            // Starts from full transparency, so whatever the shadow and panel do not cover stays
            // invisible.
            target->Clear(D2D1::ColorF(0, 0, 0, 0));
            DrawMenu(target.get(), w, h);
            target->EndDraw();
        }
    }

    PushLayeredFrame(window, screen, memory, w, h);

    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    if (previous) SelectObject(memory, previous);
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    EndPaint(window, &ps);
}

// --- messages ---------------------------------------------------------------

LRESULT OnHitTest(HWND window, LPARAM lParam) {
    // WM_NCHITTEST carries screen coordinates, which can be negative on a monitor left of or above
    // the primary one, hence the signed macros and the conversion.
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(window, &p);
    RECT client{};
    GetClientRect(window, &client);
    return MenuPointInPanel(p.x, p.y, client.right, client.bottom) ? HTCLIENT : HTTRANSPARENT;
}

void OnMouseMove(HWND window, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    RECT client{};
    GetClientRect(window, &client);
    // Only ever set here: moving back towards the edge does not disarm the menu, and the next
    // leave closes it.
    if (MenuPointArms(x, y, client.right, client.bottom)) MenuArmed = true;
    // Leave messages are not requested before the menu is armed. Asking again on later moves just
    // renews the request.
    if (MenuArmed) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
        TrackMouseEvent(&track);
    }
    const int row = MenuRowAt(x, y, ToolsOffered());
    const bool headerHot = MenuHeaderAt(x, y);
    // Each paint builds the whole picture anew, so moves within the same item ask for none.
    if (row != MenuHoverRow || headerHot != MenuHeaderHot) {
        MenuHoverRow = row;
        MenuHeaderHot = headerHot;
        InvalidateRect(window, nullptr, FALSE);
    }
}

void OnClick(LPARAM lParam) {
    const bool header = MenuHeaderAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    // Copied before CloseMenu, whose WM_DESTROY resets MenuHoverRow to -1. The header is tested at
    // the click point, while the row is the one found by the last mouse move.
    const int row = MenuHoverRow;
    CloseMenu();  // the window is gone from here on
    if (header) {
        const std::wstring page = AppPageUrl();
        if (!page.empty()) OpenAddress(page);
        return;
    }
    RunRowAction(row);
}

}  // namespace

void DrawMenu(ID2D1RenderTarget* target, int width, int height) {
    ComPtr<ID2D1SolidColorBrush> brush;
    if (SUCCEEDED(target->CreateSolidColorBrush(Bytes(0, 0, 0, 0), brush.put())))
        DrawShadowAndPanel(target, brush.get(), static_cast<float>(width), static_cast<float>(height));
    // The shadow and panel above use window coordinates; the items use panel coordinates and need
    // the shift. An icon at panel x 21 lands at window x 31. The transform is reset afterwards, so
    // the caller gets the target back unshifted.
    target->SetTransform(D2D1::Matrix3x2F::Translation(kMenuShadowMargin, kMenuShadowMargin));
    DrawHeaderAndRows(target);
    target->SetTransform(D2D1::Matrix3x2F::Identity());
}

void CloseMenu() {
    // WM_DESTROY is handled before DestroyWindow returns and clears the handle and the hover
    // state. After this call no menu counts as open, and a second call does nothing.
    if (MenuWindowHandle) DestroyWindow(MenuWindowHandle);
}

void OpenMenuAt(POINT point) {
    // There is one handle and one hover state, so an earlier menu must be gone before a new one is
    // made.
    CloseMenu();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!MenuClassRegistered) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = MenuWindowProc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kMenuWindowClass;
        RegisterClassExW(&wc);
        MenuClassRegistered = true;
    }

    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // Uses the monitor under the point, so a menu opened on a second screen is fitted to that
    // screen.
    GetMonitorInfoW(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    const MenuPoint origin = MenuWindowOrigin({point.x, point.y}, {work.left, work.top, work.right, work.bottom});

    // WS_EX_NOACTIVATE keeps a click from activating the menu. Having the main window as owner
    // means Windows destroys the menu along with it.
    MenuWindowHandle = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                                       kMenuWindowClass, L"", WS_POPUP, origin.x, origin.y, kMenuWindowWidth,
                                       kMenuWindowHeight, MainWindowHandle, nullptr, instance, nullptr);
    if (!MenuWindowHandle) return;
    // The window was created without WS_VISIBLE; this shows it without making it active.
    SetWindowPos(MenuWindowHandle, HWND_TOPMOST, origin.x, origin.y, kMenuWindowWidth, kMenuWindowHeight,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    MenuArmed = false;
    // A layered window has nothing to show until its first frame is pushed, so it is painted at
    // once instead of waiting for a queued WM_PAINT.
    RedrawWindow(MenuWindowHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

LRESULT CALLBACK MenuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCHITTEST:
            return OnHitTest(window, lParam);
        case WM_SETCURSOR:
            SetCursor(LoadCursorW(nullptr, IDC_ARROW));
            return TRUE;
        case WM_MOUSEMOVE:
            OnMouseMove(window, lParam);
            return 0;
        case WM_MOUSELEAVE:
            if (MenuArmed) CloseMenu();
            return 0;
        case WM_LBUTTONUP:
            OnClick(lParam);
            return 0;
        case WM_RBUTTONUP:
        case WM_CONTEXTMENU:
            CloseMenu();
            return 0;
        case WM_PAINT:
            PaintMenu(window);
            return 0;
        case WM_DESTROY:
            // Compared first, so that destroying one menu window cannot clear the handle of
            // another.
            if (MenuWindowHandle == window) MenuWindowHandle = nullptr;
            // Reset here so that whichever way the menu closed, the next one opens with nothing
            // highlighted and not armed.
            MenuHoverRow = -1;
            MenuArmed = false;
            MenuHeaderHot = false;
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}
