// Painting of the peripheral tools window and the cache of tool icons. The
// whole frame is drawn on every WM_PAINT into a 580 x 470 DIB and pushed with
// UpdateLayeredWindow. Tool icons are read from the tools' own files once and
// kept as 48 x 48 bitmaps of the current render target; they are dropped with
// it.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "cloud/tools/tool_icon_pixels.h"
#include "cloud/tools/tool_names.h"
#include "cloud/tools/tools_layout.h"
#include "cloud/tools/tools_window.h"
#include "core/app_identity.h"
#include "resources/icons/menu_icons.h"
#include "ui/draw_helpers.h"

namespace {

const D2D1_COLOR_F kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const D2D1_COLOR_F kStatusColor{0.82f, 0.25f, 0.16f, 1.0f};
const D2D1_COLOR_F kSpinnerTrack{0.88f, 0.90f, 0.94f, 1.0f};
const D2D1_COLOR_F kMessageColor{0.38f, 0.41f, 0.48f, 1.0f};
const D2D1_COLOR_F kTileFill{0.972f, 0.968f, 0.984f, 1.0f};
const D2D1_COLOR_F kTileBorder{0.878f, 0.863f, 0.91f, 1.0f};
const D2D1_COLOR_F kDefaultIconColor{0.35f, 0.35f, 0.35f, 0.92f};
const D2D1_COLOR_F kNameColor{0.302f, 0.267f, 0.357f, 1.0f};
// Larger than the 32 x 32 rectangle of ToolIconRect, so cached icons are scaled down when drawn.
constexpr int kIconPixels = 48;

void DrawText(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush, const std::wstring& text,
              IDWriteTextFormat* format, const D2D1_RECT_F& rect, const D2D1_COLOR_F& color, bool clip) {
    // One brush is shared by the whole frame and keeps its last colour, so each drawing step has
    // to set its own before use.
    brush->SetColor(color);
    // Without the clip option, text that does not fit is drawn past the rectangle's edge.
    target->DrawText(text.c_str(), static_cast<UINT32>(text.size()), format, rect, brush,
                     clip ? D2D1_DRAW_TEXT_OPTIONS_CLIP : D2D1_DRAW_TEXT_OPTIONS_NONE);
}

D2D1_ROUNDED_RECT Rounded(const D2D1_RECT_F& r, float radius) { return D2D1::RoundedRect(r, radius, radius); }

void DrawStateView(PeripheralToolsWindow& tools, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush) {
    // Loading wins over an earlier failure, and the empty-list text is what remains when neither
    // flag is set.
    const wchar_t* message = tools.loading      ? L"正在读取云端工具..."
                             : tools.loadFailed ? L"云端工具读取失败"
                                                : L"暂无可用工具";
    if (tools.loading) {
        brush->SetColor(kSpinnerTrack);
        target->FillRoundedRectangle(Rounded(D2D1::RectF(200, 214, 360, 236), 11.0f), brush);
        // The pill is 48 wide and its centre moves from 224 to 336, so its ends just reach the
        // track's edges at 200 and 360.
        const float x = ToolSpinnerPillX(tools.spinnerStep);
        brush->SetColor(ColorFromRef(AccentColor, 255));
        target->FillRoundedRectangle(Rounded(D2D1::RectF(x - 24.0f, 218, x + 24.0f, 232), 7.0f), brush);
    }
    DrawText(target, brush, message, tools.textFormat.get(), D2D1::RectF(24, 245, 536, 280), kMessageColor, false);
}

// Draws the icon at 48 x 48 over a background of one colour.
void DrawIconOver(HDC memory, std::uint32_t* pixels, HICON icon, std::uint32_t background) {
    // Both backgrounds in use, black and white, have a zero top byte, so any alpha found after
    // drawing came from the icon.
    std::fill(pixels, pixels + kIconPixels * kIconPixels, background);
    DrawIconEx(memory, 0, 0, icon, kIconPixels, kIconPixels, 0, nullptr, DI_NORMAL);
    // GDI may batch its calls; without the flush the pixels could be read through the pointer
    // before the icon has reached them.
    GdiFlush();
}

// Null when the icon draws nothing visible: the default icon is drawn then.
ComPtr<ID2D1Bitmap> BitmapFromIcon(ID2D1RenderTarget* target, HICON icon) {
    // Draws the icon into a temporary DIB, repairs or keeps its alpha, premultiplies it and
    // uploads the result. A failure at any stage leaves the returned pointer null, while the GDI
    // objects made so far are still released at the end.
    constexpr std::size_t kCount = kIconPixels * kIconPixels;
    ComPtr<ID2D1Bitmap> bitmap;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP dib = memory ? CreateTopDownDib(screen, kIconPixels, kIconPixels, &bits) : nullptr;
    if (dib && bits) {
        HGDIOBJ previous = SelectObject(memory, dib);
        auto* pixels = static_cast<std::uint32_t*>(bits);
        DrawIconOver(memory, pixels, icon, 0);
        bool visible = true;
        if (!AnyIconAlpha(pixels, kCount)) {
            // No alpha channel (a 24-bit icon): its mask says what is icon.
            std::vector<std::uint32_t> overBlack(pixels, pixels + kCount);
            // The second drawing overwrites the same DIB, which is why the first was copied out.
            // The combined pixels are then copied back, so that both kinds of icon go through the
            // same steps below.
            DrawIconOver(memory, pixels, icon, 0x00FFFFFFu);
            visible = AlphaFromBackgrounds(overBlack.data(), pixels, kCount);
            std::copy(overBlack.begin(), overBlack.end(), pixels);
        }
        // Needs the final alpha, so it comes after the mask has been worked out; the bitmap format
        // below declares the colours as premultiplied.
        PremultiplyIconPixels(pixels, kCount);
        const D2D1_BITMAP_PROPERTIES props = D2D1::BitmapProperties(
            D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96.0f, 96.0f);
        // A row is 48 x 4 = 192 bytes. CreateBitmap copies the pixels, so the DIB can be deleted
        // afterwards.
        if (!visible || FAILED(target->CreateBitmap(D2D1::SizeU(kIconPixels, kIconPixels), bits, kIconPixels * 4, props,
                                                    bitmap.put())))
            bitmap.Reset();
        // A bitmap still selected into a device context cannot be deleted, so the old one goes
        // back in before DeleteObject.
        SelectObject(memory, previous);
    }
    if (dib) DeleteObject(dib);
    if (memory) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

// Tries the file's own first icon at 256 x 256, then whatever icon the shell shows for the file.
// Either way the caller owns the handle and must call DestroyIcon; null means that neither source
// had one.
HICON LoadFileIcon(const std::wstring& path) {
    HICON icon = nullptr;
    UINT id = 0;
    const UINT count = PrivateExtractIconsW(path.c_str(), 0, 256, 256, &icon, &id, 1, 0);
    // 0xFFFFFFFF is how PrivateExtractIconsW reports a file it did not find, so testing for at
    // least 1 is not enough.
    if (count >= 1 && count != 0xFFFFFFFFu && icon) return icon;
    if (icon) DestroyIcon(icon);
    SHFILEINFOW info{};
    if (SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, SHGFI_ICON) && info.hIcon) return info.hIcon;
    return nullptr;
}

// Paints from back to front: tile, icon, name, then an overlay that covers them almost fully. The
// index must be valid for tools.tools.
void DrawTile(PeripheralToolsWindow& tools, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush, int i) {
    const D2D1_RECT_F tile = ToD2D(ToolTileRect(i, tools.scrollRows));
    const PeripheralTool& tool = tools.tools[static_cast<size_t>(i)];
    const std::wstring path = ToolFilePath(tool.softwareName);
    // Asked anew on every paint, so the button's text follows the file as it appears or vanishes.
    // An empty path counts as not present.
    const bool present = !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    const bool downloadingThis = tools.downloading && i == tools.downloadingTile;
    const bool hovered = i == tools.hotTile;
    const bool buttonHot = i == tools.hotButtonTile && !downloadingThis;

    brush->SetColor(kTileFill);
    target->FillRoundedRectangle(Rounded(tile, 12.0f), brush);
    brush->SetColor(kTileBorder);
    target->DrawRoundedRectangle(Rounded(tile, 12.0f), brush, 1.0f);

    const D2D1_RECT_F iconRect = ToD2D(ToolIconRect(ToolTileRect(i, tools.scrollRows)));
    // An empty path never reaches the cache. For a missing file, present is false and no icon is
    // read.
    ID2D1Bitmap* bitmap = path.empty() ? nullptr : GetToolIconBitmap(tools, path, present);
    if (bitmap)
        target->DrawBitmap(bitmap, iconRect, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR);
    else
        DrawDefaultToolIcon(tools, target, brush, iconRect);

    DrawText(target, brush, StripExtension(tool.softwareName), tools.nameFormat.get(),
             ToD2D(ToolNameRect(ToolTileRect(i, tools.scrollRows))), kNameColor, true);

    const D2D1_COLOR_F overlay = ColorFromRef(AccentColor, 230);
    const D2D1_COLOR_F accent = ColorFromRef(AccentColor, 255);
    // The download view takes precedence over hovering, so a tile being downloaded shows no button
    // under the pointer.
    if (downloadingThis) {
        brush->SetColor(overlay);
        target->FillRoundedRectangle(Rounded(tile, 12.0f), brush);
        DrawText(target, brush, L"下载中…", tools.buttonFormat.get(),
                 D2D1::RectF(tile.left, tile.top + 34.0f, tile.right, tile.top + 60.0f), kWhite, false);
    } else if (hovered) {
        brush->SetColor(overlay);
        target->FillRoundedRectangle(Rounded(tile, 12.0f), brush);
        const D2D1_RECT_F button = ToD2D(ToolButtonRect(ToolTileRect(i, tools.scrollRows)));
        brush->SetColor(kWhite);
        target->FillRectangle(button, brush);
        if (buttonHot) {
            brush->SetColor(accent);
            target->DrawRectangle(button, brush, 1.0f);
        }
        DrawText(target, brush, present ? L"立即打开" : L"立即下载", tools.buttonFormat.get(), button, accent, false);
    }
}

void DrawGridView(PeripheralToolsWindow& tools, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush) {
    const int n = static_cast<int>(tools.tools.size());
    // The corrected offset is stored, not just used here, because the list may have become shorter
    // since the last scroll; hit tests then work with the same value.
    tools.scrollRows = ClampToolScroll(n, tools.scrollRows);
    // Rows may be scrolled by a fraction, so tiles at the upper and lower edge have to be cut off
    // at the grid.
    target->PushAxisAlignedClip(ToD2D(ToolGridRect()), D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
    for (int i = 0; i < n; ++i) {
        const RectF tile = ToolTileRect(i, tools.scrollRows);
        // Skips tiles wholly out of view, which also puts off reading their icons until they are
        // scrolled in. At offset 1 the first row ends at 62, above the grid's top of 82.
        if (tile.bottom > kToolGridTop && tile.top < kToolGridBottom) DrawTile(tools, target, brush, i);
    }
    // Each pushed clip must be popped before EndDraw. The scroll bar comes after it, since its
    // track begins at x 536 and the clip ends at 530.
    target->PopAxisAlignedClip();
    if (ToolScrollbarActive(n))
        DrawScrollbar(target, brush, ToD2D(ToolTrackRect()), ToolThumbTop(n, tools.scrollRows), ToolThumbHeight(n),
                      tools.draggingThumb || tools.thumbHot);
}

}  // namespace

// Creates what is missing and leaves the rest alone, so it can run before every paint and also
// recovers after a lost target or an earlier failure. The factories come first because the target,
// text formats and icon depend on them.
void EnsureToolsResources(PeripheralToolsWindow& tools) {
    EnsureWindowFactories(tools.d2dFactory, tools.dwriteFactory);
    EnsureLayeredBuffer(kToolsWindowWidth, kToolsWindowHeight, tools.memoryDc, tools.dib, tools.previousBitmap,
                        tools.dibBits);
    if (tools.d2dFactory && !tools.target) MakeLayeredTarget(tools.d2dFactory.get(), tools.target);
    // The title format stands for the whole set here, which works only because the formats are
    // stored together or not at all.
    if (IDWriteFactory* dw = tools.dwriteFactory.get(); dw && !tools.titleFormat) {
        ComPtr<IDWriteTextFormat> title = MakeTextFormat(dw, DWRITE_FONT_WEIGHT_SEMI_BOLD, 15.0f);
        ComPtr<IDWriteTextFormat> text = MakeTextFormat(dw, DWRITE_FONT_WEIGHT_NORMAL, 13.0f, TextPlacement::Centred);
        ComPtr<IDWriteTextFormat> button =
            MakeTextFormat(dw, DWRITE_FONT_WEIGHT_SEMI_BOLD, 12.0f, TextPlacement::Centred);
        ComPtr<IDWriteTextFormat> name = MakeTextFormat(dw, DWRITE_FONT_WEIGHT_NORMAL, 13.0f, TextPlacement::Centred);
        ComPtr<IDWriteInlineObject> sign = CutWithEllipsis(dw, name.get());
        // If one creation failed, the others are dropped with their local pointers and the next
        // call tries the full set again.
        if (title && text && button && name && sign) {
            tools.titleFormat = title;
            tools.textFormat = text;
            tools.buttonFormat = button;
            tools.nameFormat = name;
            tools.ellipsisSign = sign;
        }
    }
    // Parsed once: paths or a geometry already present mean that the icon has been set up.
    if (tools.d2dFactory && tools.defaultToolIcon.paths.empty() && !tools.defaultToolIcon.geometry)
        tools.defaultToolIcon = SvgIcon(kDefaultToolIconSvg, true);
}

// Drops what is tied to the drawing surface but keeps factories and text formats, so a later
// EnsureToolsResources has only the surface to rebuild. The cached bitmaps go before the target
// they were created from.
void ReleaseToolsSurface(PeripheralToolsWindow& tools) {
    tools.iconCache.clear();
    tools.target.Reset();
    ReleaseLayeredBuffer(tools.memoryDc, tools.dib, tools.previousBitmap, tools.dibBits);
}

// Releases dependent objects before the factories that made them. The render target and the cached
// bitmaps are not touched here; ReleaseToolsSurface handles those.
void ReleaseToolsFactories(PeripheralToolsWindow& tools) {
    tools.ellipsisSign.Reset();
    tools.titleFormat.Reset();
    tools.textFormat.Reset();
    tools.buttonFormat.Reset();
    tools.nameFormat.Reset();
    // The icon's geometry belongs to this factory: drop it first.
    tools.defaultToolIcon = SvgIcon();
    tools.dwriteFactory.Reset();
    tools.d2dFactory.Reset();
}

// Returns a borrowed pointer that the cache entry keeps alive; it must not be used after the cache
// is cleared. Null tells the caller to draw the default icon.
ID2D1Bitmap* GetToolIconBitmap(PeripheralToolsWindow& tools, const std::wstring& path, bool load) {
    for (const ToolIconCacheEntry& entry : tools.iconCache)
        if (entry.path == path) return entry.bitmap.get();
    ToolIconCacheEntry entry;
    entry.path = path;
    if (load && tools.target) {
        if (HICON icon = LoadFileIcon(path)) {
            entry.bitmap = BitmapFromIcon(tools.target.get(), icon);
            // The bitmap has its own copy of the pixels, so the icon handle is no longer needed.
            DestroyIcon(icon);
        }
    }
    // Null results are stored as well, so a file without a usable icon is not opened again on each
    // paint. Such an entry keeps answering null, whatever load says, until it is removed from the
    // cache.
    tools.iconCache.push_back(entry);
    return tools.iconCache.back().bitmap.get();
}

void DrawDefaultToolIcon(PeripheralToolsWindow& tools, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush,
                         const D2D1_RECT_F& rect) {
    brush->SetColor(kDefaultIconColor);
    DrawSvgIcon(target, tools.d2dFactory.get(), tools.defaultToolIcon, rect, brush);
}

void PaintToolsWindow(HWND window, PeripheralToolsWindow& tools) {
    PAINTSTRUCT ps;
    // Every path from here has to reach EndPaint, which marks the window as painted; otherwise
    // Windows would keep sending WM_PAINT.
    HDC paintDc = BeginPaint(window, &ps);
    EnsureToolsResources(tools);
    const RECT bounds{0, 0, kToolsWindowWidth, kToolsWindowHeight};
    // The target is bound to the memory DC anew for each frame. If a resource is missing or
    // binding fails, nothing is pushed and the window keeps its previous picture.
    if (!tools.target || !tools.memoryDc || !tools.dib || !tools.titleFormat || !tools.textFormat ||
        !tools.buttonFormat || !tools.nameFormat || FAILED(tools.target->BindDC(tools.memoryDc, &bounds))) {
        EndPaint(window, &ps);
        return;
    }
    ID2D1DCRenderTarget* target = tools.target.get();
    target->BeginDraw();
    // The DIB still holds the previous frame, so it is first made fully transparent; what is not
    // drawn over stays see-through.
    target->Clear(D2D1::ColorF(0, 0, 0, 0));
    ComPtr<ID2D1SolidColorBrush> brush;
    if (SUCCEEDED(target->CreateSolidColorBrush(kWhite, brush.put()))) {
        DrawShadowPanel(target, brush.get(), kToolsCardWidth, kToolsCardHeight, kToolsShadow, kWhite);
        DrawTitleBar(target, brush.get(), tools.titleFormat.get(), L"周边工具", kToolsCardWidth);
        if (!tools.statusText.empty())
            DrawText(target, brush.get(), tools.statusText, tools.textFormat.get(), ToD2D(ToolStatusRect()),
                     kStatusColor, true);
        DrawCloseButton(target, brush.get(), kToolsCardWidth, tools.closeHot, ColorFromRef(kCloseButtonColor, 255),
                        ColorFromRef(kCloseButtonHotColor, 255));
        // The grid is drawn only with a finished, non-empty list, so tiles left from before are
        // hidden while loading or after a failure.
        if (tools.loading || tools.loadFailed || tools.tools.empty())
            DrawStateView(tools, target, brush.get());
        else
            DrawGridView(tools, target, brush.get());
    }
    // A transform stays set on the target after EndDraw, and the next paint reuses the same
    // target.
    target->SetTransform(D2D1::Matrix3x2F::Identity());
    if (target->EndDraw() == static_cast<HRESULT>(D2DERR_RECREATE_TARGET)) {
        // Both are rebuilt on the next paint; the cached bitmaps belong to the lost target.
        tools.iconCache.clear();
        tools.target.Reset();
    }
    // Comes after EndDraw, because only then is the drawing complete in the memory DC that is
    // pushed to the screen.
    PushLayeredFrame(window, paintDc, tools.memoryDc, kToolsWindowWidth, kToolsWindowHeight);
    EndPaint(window, &ps);
}
