// The settings window's popup: one of five lists (device, category, style,
// palette, colour mode) or the block panel, drawn into a fresh back buffer
// on every render and placed under the box that opened it. It never takes
// activation.
#include <windowsx.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/app_identity.h"
#include "core/catalogue.h"
#include "settings_window/settings_layout.h"
#include "settings_window/settings_window.h"
#include "ui/draw_helpers.h"

namespace {

// Runs one popup window that serves five lists and the block panel, and turns its mouse messages
// into changes of the settings. The window object keeps open, hover, first-row and drag fields for
// each list; RefOf gathers pointers to them so that the same functions handle all five. Opening
// sets the flags, then RenderPopup draws, sizes and places the popup, and after that it is shown.
// HandlePopupMessage serves the block panel first, then a running thumb drag, then the open list.
// Choosing a row updates the settings, closes the list and has the page repainted.
enum class ListKind { kDevice, kCategory, kStyle, kPalette, kColorMode };

// One list's fields inside the window object.
struct ListRef {
    // The pointers lead into the SettingsWindow given to RefOf, so writing through a copy changes
    // the window itself, and a ListRef must not outlive it.
    ListKind kind;
    bool* open;
    int* hover;
    int* first;
    bool* drag;
    int* grab;
    int width;
};

// The default branch serves the device list, so a new ListKind without its own case would silently
// share the device fields.
ListRef RefOf(SettingsWindow& w, ListKind kind) {
    switch (kind) {
        case ListKind::kCategory:
            return {kind,
                    &w.categoryListOpen,
                    &w.categoryHoverRow,
                    &w.categoryFirstRow,
                    &w.categoryScrollDrag,
                    &w.categoryScrollGrab,
                    kComboListWidth};
        case ListKind::kStyle:
            return {kind,
                    &w.styleListOpen,
                    &w.styleHoverRow,
                    &w.styleFirstRow,
                    &w.styleScrollDrag,
                    &w.styleScrollGrab,
                    kComboListWidth};
        case ListKind::kPalette:
            return {kind,
                    &w.paletteListOpen,
                    &w.paletteHoverRow,
                    &w.paletteFirstRow,
                    &w.paletteScrollDrag,
                    &w.paletteScrollGrab,
                    kComboListWidth};
        case ListKind::kColorMode:
            return {kind,
                    &w.colorModeListOpen,
                    &w.colorModeHoverRow,
                    &w.colorModeFirstRow,
                    &w.colorModeScrollDrag,
                    &w.colorModeScrollGrab,
                    kComboListWidth};
        default:
            return {ListKind::kDevice,   &w.deviceListOpen,   &w.deviceHoverRow, &w.deviceFirstRow,
                    &w.deviceScrollDrag, &w.deviceScrollGrab, kDeviceListWidth};
    }
}

// The open list, the device list when none is open.
ListRef OpenList(SettingsWindow& w) {
    // The device list is not tested because it is also the fallback. The result can be used
    // without a check, but it does not tell whether a list is open; AnyListOpen does.
    for (ListKind k : {ListKind::kCategory, ListKind::kStyle, ListKind::kPalette, ListKind::kColorMode})
        if (*RefOf(w, k).open) return RefOf(w, k);
    return RefOf(w, ListKind::kDevice);
}

const StyleCategory& CurrentCategory(const SettingsWindow& w) {
    return FindCategory(CategoryOfStyle(w.settings->styleId));
}

// Counted afresh from the settings at each call, since the style and colour-mode lists depend on
// the current style. A count taken before a choice may no longer hold after it.
int RowCount(const SettingsWindow& w, ListKind kind) {
    switch (kind) {
        case ListKind::kCategory:
            return static_cast<int>(GetCategoryLabels().size());
        case ListKind::kStyle:
            return static_cast<int>(CurrentCategory(w).styleIds.size());
        case ListKind::kPalette:
            return PaletteCount();
        case ListKind::kColorMode:
            return static_cast<int>(ColorModesForStyle(w.settings->styleId).size());
        default:
            return static_cast<int>(w.settings->sources.size());
    }
}

// r must lie in 0 to RowCount - 1, as the vectors are indexed without a check. A style is numbered
// by its place in the category; its name falls back to the id plus one when no callback is set, so
// id 7 reads "8".
std::wstring RowText(const SettingsWindow& w, ListKind kind, int r) {
    const size_t i = static_cast<size_t>(r);
    switch (kind) {
        case ListKind::kCategory:
            return GetCategoryLabels()[i].name;
        case ListKind::kStyle: {
            const int id = CurrentCategory(w).styleIds[i];
            const std::wstring name = w.callbacks.styleName ? w.callbacks.styleName(id) : std::to_wstring(id + 1);
            return FormatNumberedName(r, StyleDisplayName(id, name));
        }
        case ListKind::kPalette:
            return PaletteLabel(r);
        case ListKind::kColorMode:
            return ColorModeName(ColorModesForStyle(w.settings->styleId)[i]);
        default:
            return DeviceRowText(w.settings->sources[i]);
    }
}

// One pass opens this list and closes the other four without hiding the popup in between. The
// flags have to be set before RenderPopup, which finds the list to draw through them. The block
// panel takes precedence there, so a list shows only while blockPanelOpen is false.
void OpenListOf(SettingsWindow& w, ListKind kind) {
    for (ListKind k :
         {ListKind::kDevice, ListKind::kCategory, ListKind::kStyle, ListKind::kPalette, ListKind::kColorMode})
        *RefOf(w, k).open = k == kind;
    const int n = RowCount(w, kind);
    const AppSettings& s = *w.settings;
    // Starts the list five rows above the current choice where possible: of 30 rows, choice 12
    // starts at row 7, choice 2 at row 0 and choice 28 at row 20, the last start that still fills
    // ten rows.
    switch (kind) {
        case ListKind::kDevice:
            w.deviceFirstRow = OpenFirstRow(n, s.selectedSourceIndex);
            break;
        case ListKind::kCategory:
            w.categoryFirstRow = OpenFirstRow(n, CategoryOfStyle(s.styleId));
            break;
        case ListKind::kStyle:
            w.styleFirstRow = OpenFirstRow(n, IndexInCategory(CurrentCategory(w), s.styleId));
            break;
        case ListKind::kColorMode:
            w.colorModeFirstRow = OpenFirstRow(n, IndexInModeList(ColorModesForStyle(s.styleId), s.spectrumColorMode));
            break;
        case ListKind::kPalette:
            break;  // opens where it was last scrolled
    }
    // Drawing comes first so that the popup appears with its new content, size and place; the call
    // below then just shows and raises it without activating it.
    w.RenderPopup();
    if (w.popupWindow)
        SetWindowPos(w.popupWindow, HWND_TOPMOST, 0, 0, 0, 0,
                     SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

// Hides the popup when no list is left open, so closing one list does not take away another. The
// first row is kept, which lets the palette list reopen where it was.
void CloseListOf(SettingsWindow& w, ListKind kind) {
    ListRef ref = RefOf(w, kind);
    *ref.open = false;
    *ref.hover = -1;
    w.scrollbarHover = false;
    if (!w.AnyListOpen() && w.popupWindow) ShowWindow(w.popupWindow, SW_HIDE);
}

// r must be a valid row; HandlePopupMessage checks it against the count. Closing the list and
// repainting the page are left to the caller.
void ChooseRow(SettingsWindow& w, ListKind kind, int r) {
    AppSettings& s = *w.settings;
    switch (kind) {
        case ListKind::kCategory:
            s.SetCategory(GetCategoryLabels()[static_cast<size_t>(r)].id, w.lastLinearMode);
            w.ScheduleFlush(w.window);
            break;
        case ListKind::kStyle: {
            const int before = s.styleId;
            s.SetStyle(CurrentCategory(w).styleIds[static_cast<size_t>(r)], w.lastLinearMode);
            // The callback is told about a real change only, while the flush below is scheduled
            // even when the same style was picked again.
            if (s.styleId != before && w.callbacks.setStyle) w.callbacks.setStyle(s.styleId);
            w.ScheduleFlush(w.window);
            break;
        }
        case ListKind::kPalette:
            // Picking the current palette again changes nothing and schedules no flush.
            if (r != s.spectrumPalette) {
                s.ApplyPalette(r);
                w.ScheduleFlush(w.window);
            }
            break;
        case ListKind::kColorMode:
            s.SetColorMode(ColorModesForStyle(s.styleId)[static_cast<size_t>(r)], w.lastLinearMode);
            w.ScheduleFlush(w.window);
            break;
        case ListKind::kDevice: {
            bool ok = true;
            // selectSource may refuse: on false the old index stays and no flush is scheduled.
            // Without a callback the choice counts as accepted.
            if (w.callbacks.selectSource) ok = w.callbacks.selectSource(s.sources[static_cast<size_t>(r)].id);
            if (ok) {
                s.selectedSourceIndex = r;
                w.ScheduleFlush(w.window);
            }
            break;
        }
    }
}

void DrawList(SettingsWindow& w, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush, IDWriteTextFormat* format,
              ListRef ref) {
    // The clamped first row is written back to the window, so the hit tests in HandlePopupMessage
    // count from the same row as the drawing, even after the list has shrunk.
    const int n = RowCount(w, ref.kind);
    const int visible = ListVisible(n);
    *ref.first = ClampFirstRow(n, *ref.first);
    const float cw = static_cast<float>(ListContentWidth(n, ref.width));
    for (int k = 0; k < visible; ++k) {
        const int r = *ref.first + k;
        if (r >= n) break;
        // The slot k sets the place and r the content: slot 3 is drawn from 15 + 32 * 3 = 111 to
        // 143 whichever row it shows.
        const float y = static_cast<float>(kListTopMargin + kListRowHeight * k);
        if (r == *ref.hover) {
            brush->SetColor(ColorFromRef(AccentColor, 42));
            target->FillRectangle(D2D1_RECT_F{1.0f, y, cw - 1.0f, y + 32.0f}, brush);
        }
        const std::wstring text = RowText(w, ref.kind, r);
        brush->SetColor(Rgb(48, 56, 64));
        target->DrawText(text.c_str(), static_cast<UINT32>(text.size()), format,
                         D2D1_RECT_F{14.0f, y, cw - 8.0f, y + 32.0f}, brush, D2D1_DRAW_TEXT_OPTIONS_CLIP,
                         DWRITE_MEASURING_MODE_NATURAL);
    }
    if (visible >= n) return;
    // Reached when there are more rows than fit. In a list 201 wide the bar runs from x 191 to
    // 197, inside the 12 units that ListContentWidth keeps free. It stays lit during a drag even
    // when the pointer has moved off it.
    const ListThumb thumb = ListThumbOf(n, *ref.first);
    const float wf = static_cast<float>(ref.width);
    DrawScrollbar(target, brush, D2D1_RECT_F{wf - 10.0f, 15.0f, wf - 4.0f, 15.0f + 32.0f * static_cast<float>(visible)},
                  static_cast<float>(thumb.top), static_cast<float>(thumb.height), w.scrollbarHover || *ref.drag);
}

void DrawBlockPanel(SettingsWindow& w, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush,
                    IDWriteTextFormat* listFormat) {
    // Made anew for each render; if that fails, the title is drawn in the list's format rather
    // than left out.
    ComPtr<IDWriteTextFormat> panelFormat =
        MakeTextFormat(w.dwriteFactory.get(), DWRITE_FONT_WEIGHT_SEMI_BOLD, 12.0f, TextPlacement::MiddleLeading);
    IDWriteTextFormat* titleFormat = panelFormat ? panelFormat.get() : listFormat;
    const std::wstring title = L"柱形块状设置";
    brush->SetColor(Rgb(48, 56, 64));
    target->DrawText(title.c_str(), static_cast<UINT32>(title.size()), titleFormat,
                     D2D1_RECT_F{16.0f, 13.0f, 394.0f, 34.0f}, brush, D2D1_DRAW_TEXT_OPTIONS_NONE,
                     DWRITE_MEASURING_MODE_NATURAL);
    for (int n = 0; n < 4; ++n) {
        const BlockRow& row = BlockRowAt(n);
        const RectF t = BlockTrackRect(n);
        const std::wstring label = row.label;
        brush->SetColor(Rgb(82, 93, 104));
        // The text boxes reach 12 units above and below the track, so text set in their middle
        // lines up with it.
        target->DrawText(label.c_str(), static_cast<UINT32>(label.size()), listFormat,
                         D2D1_RECT_F{16.0f, t.top - 12.0f, 154.0f, t.bottom + 12.0f}, brush,
                         D2D1_DRAW_TEXT_OPTIONS_NONE, DWRITE_MEASURING_MODE_NATURAL);
        brush->SetColor(Rgb(222, 227, 232));
        target->FillRectangle(D2D1_RECT_F{t.left, t.top, t.right, t.bottom}, brush);
        const int value = BlockField(*w.settings, n);
        // Maps minimum to maximum onto x 164 to 368; a value halfway gives 164 + 204 * 0.5 = 266.
        // A row's minimum and maximum must differ, or this divides by zero. At the right end the
        // knob's radius reaches 374, short of the number at 378.
        const float f = static_cast<float>(value - row.minimum) / static_cast<float>(row.maximum - row.minimum);
        const float knob = 164.0f + 204.0f * f;
        brush->SetColor(ColorFromRef(AccentColor, 255));
        target->FillRectangle(D2D1_RECT_F{164.0f, t.top, knob, t.bottom}, brush);
        const D2D1_ELLIPSE circle{D2D1_POINT_2F{knob, (t.top + t.bottom) / 2.0f}, 6.0f, 6.0f};
        brush->SetColor(Rgb(255, 255, 255));
        target->FillEllipse(circle, brush);
        brush->SetColor(ColorFromRef(AccentColor, 255));
        target->DrawEllipse(circle, brush, 1.2f);
        const std::wstring text = std::to_wstring(value);
        brush->SetColor(Rgb(48, 56, 64));
        target->DrawText(text.c_str(), static_cast<UINT32>(text.size()), listFormat,
                         D2D1_RECT_F{378.0f, t.top - 12.0f, 402.0f, t.bottom + 12.0f}, brush,
                         D2D1_DRAW_TEXT_OPTIONS_NONE, DWRITE_MEASURING_MODE_NATURAL);
    }
}

// One step of a slider drag: the value is stored, applyAnalysis is called at once and the panel is
// redrawn. The flush waits for the release or the loss of capture, so a long drag does not
// schedule one per move.
void SetBlockValue(SettingsWindow& w, int n, float x) {
    BlockField(*w.settings, n) = BlockValueAt(n, x);
    if (w.callbacks.applyAnalysis) w.callbacks.applyAnalysis();
    w.RenderPopup();
}

}  // namespace

// The block panel is not counted; code that cares about it looks at blockPanelOpen.
bool SettingsWindow::AnyListOpen() const {
    return deviceListOpen || categoryListOpen || styleListOpen || paletteListOpen || colorModeListOpen;
}

void SettingsWindow::OpenDeviceList() { OpenListOf(*this, ListKind::kDevice); }
void SettingsWindow::OpenCategoryList() { OpenListOf(*this, ListKind::kCategory); }
void SettingsWindow::OpenStyleList() { OpenListOf(*this, ListKind::kStyle); }
void SettingsWindow::OpenPaletteList() { OpenListOf(*this, ListKind::kPalette); }
void SettingsWindow::OpenColorModeList() { OpenListOf(*this, ListKind::kColorMode); }
void SettingsWindow::CloseDeviceList() { CloseListOf(*this, ListKind::kDevice); }
void SettingsWindow::CloseCategoryList() { CloseListOf(*this, ListKind::kCategory); }
void SettingsWindow::CloseStyleList() { CloseListOf(*this, ListKind::kStyle); }
void SettingsWindow::ClosePaletteList() { CloseListOf(*this, ListKind::kPalette); }
void SettingsWindow::CloseColorModeList() { CloseListOf(*this, ListKind::kColorMode); }

void SettingsWindow::CloseAllLists() {
    CloseDeviceList();
    CloseCategoryList();
    CloseStyleList();
    ClosePaletteList();
    CloseColorModeList();
}

// The lists are closed before the popup is shown, because closing the last list hides it; in the
// other order the panel would vanish again.
void SettingsWindow::OpenBlockPanel() {
    CloseAllLists();
    blockPanelOpen = true;
    RenderPopup();
    if (popupWindow)
        SetWindowPos(popupWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

void SettingsWindow::CloseBlockPanel() {
    blockPanelOpen = false;
    blockHover = -1;
    blockDragSlider = -1;
    // A list shown in the popup stays shown (an arrow step of another box leaves it open).
    if (popupWindow && !AnyListOpen()) ShowWindow(popupWindow, SW_HIDE);
}

// Serves the lists only, with the device list's height when none is open; for the panel
// RenderPopup takes a fixed height.
int SettingsWindow::PopupHeight() { return ListHeight(RowCount(*this, OpenList(*this).kind)); }

// Has to run between BeginDraw and EndDraw. On false RenderPopup does not push the bitmap, so the
// popup keeps its former picture. The brush belongs to the target, which lives for one render, and
// is therefore made per call.
bool SettingsWindow::DrawPopup(ID2D1RenderTarget* target, int width, int height) {
    target->Clear(D2D1_COLOR_F{0.0f, 0.0f, 0.0f, 0.0f});
    ComPtr<ID2D1SolidColorBrush> brush;
    if (!dwriteFactory || FAILED(target->CreateSolidColorBrush(Rgb(255, 255, 255), brush.put()))) return false;
    const float wf = static_cast<float>(width);
    const float hf = static_cast<float>(height);
    target->FillRectangle(D2D1_RECT_F{0.0f, 0.0f, wf, hf}, brush.get());
    brush->SetColor(Rgb(198, 207, 215));
    target->DrawRectangle(D2D1_RECT_F{0.5f, 0.5f, wf - 0.5f, hf - 0.5f}, brush.get(), 1.0f);
    const ComPtr<IDWriteTextFormat> listFormat =
        MakeTextFormat(dwriteFactory.get(), DWRITE_FONT_WEIGHT_NORMAL, 11.0f, TextPlacement::MiddleLeading);
    if (!listFormat) return false;
    if (blockPanelOpen)
        DrawBlockPanel(*this, target, brush.get(), listFormat.get());
    else
        DrawList(*this, target, brush.get(), listFormat.get(), OpenList(*this));
    return true;
}

// Builds the picture from nothing: DC, bitmap, Direct2D factory and target live for this one call.
// A changed size or a lost target thus needs no handling, but a render is costly enough to avoid
// where nothing changed. Without dwriteFactory, which EnsureGraphics sets up, nothing is drawn.
void SettingsWindow::RenderPopup() {
    if (!popupWindow) return;
    const ListRef list = OpenList(*this);
    const bool panel = blockPanelOpen;
    const int width = panel ? kBlockPanelWidth : list.width;
    const int height = panel ? kBlockPanelHeight : PopupHeight();

    HDC screen = GetDC(nullptr);
    HDC memory = screen ? CreateCompatibleDC(screen) : nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    if (memory) {
        void* bits = nullptr;
        bitmap = CreateTopDownDib(memory, width, height, &bits);
        if (bitmap) previous = SelectObject(memory, bitmap);
    }
    if (bitmap && dwriteFactory) {
        // Scoped to this block so that the target is released before the DC it is bound to is
        // deleted below.
        ComPtr<ID2D1Factory> factory;
        ComPtr<ID2D1DCRenderTarget> target;
        const RECT bounds{0, 0, width, height};
        const D2D1_RENDER_TARGET_PROPERTIES props =
            D2D1::RenderTargetProperties(D2D1_RENDER_TARGET_TYPE_SOFTWARE,
                                         D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED));
        if (SUCCEEDED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), nullptr,
                                        factory.put_void())) &&
            SUCCEEDED(factory->CreateDCRenderTarget(&props, target.put())) &&
            SUCCEEDED(target->BindDC(memory, &bounds))) {
            target->BeginDraw();
            const bool drawn = DrawPopup(target.get(), width, height);
            target->EndDraw();
            if (drawn && window) {
                // The colour-mode combo is the starting value and the branches replace it. The
                // panel is tested before the list kinds, since OpenList names the device list when
                // no list is open.
                RectF anchor = ComboRect(kComboColorMode);
                if (panel || list.kind == ListKind::kCategory)
                    anchor = ComboRect(kComboCategory);
                else if (list.kind == ListKind::kDevice)
                    anchor = DeviceBoxRect();
                else if (list.kind == ListKind::kStyle)
                    anchor = ComboRect(kComboStyle);
                else if (list.kind == ListKind::kPalette)
                    anchor = ComboRect(kComboPalette);
                // Turns page into client coordinates by adding (20, 10) in all. A box with left 20
                // and bottom 220 puts a list at (40, 230) and the panel, with its gap of 8, at
                // (40, 238).
                POINT at{static_cast<LONG>(std::lround(10.0f + anchor.left)) + 10,
                         static_cast<LONG>(std::lround(panel ? anchor.bottom + 8.0f : anchor.bottom)) + 10};
                ClientToScreen(window, &at);
                SIZE size{width, height};
                POINT source{0, 0};
                BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
                // Sets place, size and picture in one call. The per-pixel alpha mode expects
                // premultiplied colours, which is the format the target was created with.
                UpdateLayeredWindow(popupWindow, screen, &at, &size, memory, &source, 0, &blend, ULW_ALPHA);
            }
        }
    }
    // Success and failure share this cleanup, so each handle is tested. The bitmap has to leave
    // the DC before it is deleted, because GDI does not delete a selected bitmap.
    if (previous) SelectObject(memory, previous);
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    if (screen) ReleaseDC(nullptr, screen);
}

LRESULT SettingsWindow::HandlePopupMessage(HWND popup, UINT message, WPARAM wParam, LPARAM lParam) {
    // The signed macros matter: with capture held, the pointer can be left of or above the popup
    // and give negative values. For WM_CAPTURECHANGED lParam is a window handle, so x and y mean
    // nothing there.
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    if (message == WM_CAPTURECHANGED) {
        // Capture taken away mid-drag: a block slider keeps its value and is
        // saved as on release; a scroll thumb stays where it got to.
        if (reinterpret_cast<HWND>(lParam) == popup) return 0;
        if (blockDragSlider >= 0) {
            blockDragSlider = -1;
            ScheduleFlush(window);
        }
        bool dragged = false;
        for (ListKind k :
             {ListKind::kDevice, ListKind::kCategory, ListKind::kStyle, ListKind::kPalette, ListKind::kColorMode}) {
            // The flag is noted before it is cleared; the redraw below is needed only if a drag
            // was running, to show the thumb in its idle colour.
            bool& drag = *RefOf(*this, k).drag;
            dragged = dragged || drag;
            drag = false;
        }
        if (dragged) RenderPopup();
        return 0;
    }
    if (blockPanelOpen) {
        switch (message) {
            case WM_MOUSEMOVE:
                if (blockDragSlider >= 0) SetBlockValue(*this, blockDragSlider, static_cast<float>(x));
                return 0;
            case WM_LBUTTONDOWN: {
                const int n = BlockHitRow(static_cast<float>(x), static_cast<float>(y));
                // A press on a slider sets its value at once and takes the capture, so the drag
                // goes on outside the popup. A press elsewhere closes the panel and repaints the
                // page, where the block button was lit.
                if (n >= 0) {
                    blockDragSlider = n;
                    SetBlockValue(*this, n, static_cast<float>(x));
                    SetCapture(popupWindow);
                } else {
                    CloseBlockPanel();
                    if (window) InvalidateRect(window, nullptr, FALSE);
                }
                return 0;
            }
            case WM_LBUTTONUP:
                if (blockDragSlider >= 0) {
                    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED right away:
                    // that branch then finds no drag and does not schedule a second flush.
                    blockDragSlider = -1;
                    ReleaseCapture();
                    ScheduleFlush(window);
                    return 0;
                }
                break;
            case WM_MOUSELEAVE:
                return 0;
            default:
                break;
        }
    }
    ListRef list = OpenList(*this);
    const int n = RowCount(*this, list.kind);
    ListRef dragging{};
    bool anyDrag = false;
    for (ListKind k :
         {ListKind::kDevice, ListKind::kCategory, ListKind::kStyle, ListKind::kPalette, ListKind::kColorMode}) {
        ListRef r = RefOf(*this, k);
        if (*r.drag && !anyDrag) {
            dragging = r;
            anyDrag = true;
        }
    }
    // A running drag takes the move before any hover test. The grab offset stored at the press
    // goes in with y, so the thumb is placed by the point where it was caught.
    if (message == WM_MOUSEMOVE && anyDrag) {
        *dragging.first = ListDragFirst(RowCount(*this, dragging.kind), *dragging.grab, y);
        RenderPopup();
        return 0;
    }
    if (message == WM_LBUTTONUP && anyDrag) {
        // Cleared before ReleaseCapture, as with the block sliders, so that WM_CAPTURECHANGED
        // finds no drag and skips its own redraw.
        for (ListKind k :
             {ListKind::kDevice, ListKind::kCategory, ListKind::kStyle, ListKind::kPalette, ListKind::kColorMode})
            *RefOf(*this, k).drag = false;
        ReleaseCapture();
        RenderPopup();
        return 0;
    }
    switch (message) {
        case WM_MOUSEWHEEL:
            *list.first = ListWheelFirst(n, *list.first, GET_WHEEL_DELTA_WPARAM(wParam));
            RenderPopup();
            return 0;
        case WM_MOUSEMOVE: {
            // Windows sends one WM_MOUSELEAVE per request, so the request is renewed at each move;
            // without it the hovered row would stay lit after the pointer has gone.
            TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, popup, 0};
            TrackMouseEvent(&track);
            const ListHover h = ListHoverAt(n, list.width, *list.first, x, y);
            // Redraws only when the row or the bar's state changes, since a render rebuilds the
            // whole picture.
            if (h.row != *list.hover || h.onBar != scrollbarHover) {
                *list.hover = h.row;
                scrollbarHover = h.onBar;
                RenderPopup();
            }
            return 0;
        }
        case WM_LBUTTONDOWN: {
            int grab = 0;
            // The scroll bar is tested before the rows: a press on it starts a drag and leaves the
            // list open. Another press closes the list, even one that hits no row and so chooses
            // nothing, and the page is repainted to show the result.
            if (ListScrollbarPress(n, list.width, *list.first, x, y, grab)) {
                *list.drag = true;
                *list.grab = grab;
                SetCapture(popupWindow);
                return 0;
            }
            const int r = ListRowAt(n, list.width, *list.first, x, y);
            // Rows past the end (a list that shrank) choose nothing.
            if (r >= 0 && r < n) ChooseRow(*this, list.kind, r);
            CloseListOf(*this, list.kind);
            if (window) InvalidateRect(window, nullptr, FALSE);
            return 0;
        }
        case WM_MOUSELEAVE:
            *list.hover = -1;
            scrollbarHover = false;
            RenderPopup();
            return 0;
        default:
            break;
    }
    return DefWindowProcW(popup, message, wParam, lParam);
}
