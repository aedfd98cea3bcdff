/*
 * Draws the spectrum window frame by frame and hands each finished picture to the window manager.
 * PaintSpectrumWindow starts a frame: it makes the back buffer fit, polls the pointer for the
 * hover state, has the frame rendered into the memory DC and pushes the result. Rendering binds
 * the Direct2D target to that DC before BeginDraw, then paints background, style and overlays, and
 * lets the EndDraw result decide whether the target survives. Back buffer, target and brushes are
 * globals reused between frames, so a steady window size creates none of them again.
 */
#include "render/spectrum_renderer.h"

#include <string>

#include "audio/spectrum_analyser.h"
#include "core/app_identity.h"
#include "core/app_settings.h"
#include "core/catalogue.h"
#include "render/graphics_factories.h"
#include "render/overlay_layout.h"
#include "render/spectrum_brushes.h"
#include "render/spectrum_frame.h"
#include "ui/draw_helpers.h"

bool MouseInside = false;
int HoveredArrow = 0;
std::uint64_t StyleBannerDeadline = 0;

BackBuffer SpectrumBackBuffer;
ComPtr<ID2D1DCRenderTarget> SpectrumRenderTarget;
TargetSize SpectrumTargetSize;
ComPtr<ID2D1SolidColorBrush> SpectrumFrameBrush;
ComPtr<ID2D1SolidColorBrush> SpectrumDefaultBrush;

namespace {

// The frame clock starts with the process, not with the system.
const std::uint64_t ProgramStartTick = GetTickCount64();

void DrawLine(SpectrumFrame& f, const OverlayLine& line, float width) {
    f.renderTarget->DrawLine(ToD2D(line.from), ToD2D(line.to), f.frameBrush.get(), width);
}

// The banner's text, formatted again only when the style changes, so that
// the frames in between allocate nothing.
const std::wstring& BannerText(int styleIndex) {
    // -1 equals no style index (0..49), so the first call always formats. The returned reference
    // shows the new text after a style change, so use it at once rather than keeping it.
    static int formattedStyle = -1;
    static std::wstring text;
    if (styleIndex != formattedStyle) {
        text = StyleBannerText(styleIndex);
        formattedStyle = styleIndex;
    }
    return text;
}

// Runs after the style so that the overlays lie on top, and recolours the same working brush. The
// arrows and grip need the pointer inside an unlocked window; the banner depends only on its
// deadline and text format.
void DrawOverlays(SpectrumFrame& f) {
    const float w = static_cast<float>(f.width);
    const float h = static_cast<float>(f.height);
    if (MouseInside && !GetSettings().lockedSpectrumWindow) {
        // Hovering either arrow highlights both, since one colour and stroke width serve all four
        // lines.
        const ArrowOverlay arrows = ArrowChevrons(w, h, HoveredArrow == 1 || HoveredArrow == 2);
        if (SetBrushColor(f, arrows.color))
            for (const OverlayLine& line : arrows.lines) DrawLine(f, line, arrows.strokeWidth);
        const GripOverlay grip = ResizeGrip(w, h);
        if (SetBrushColor(f, grip.color))
            for (const OverlayLine& line : grip.lines) DrawLine(f, line, grip.strokeWidth);
    }
    // The initial deadline of 0 keeps the banner hidden, as no unsigned tick count is below it.
    if (StyleBannerVisible(GetTickCount64(), StyleBannerDeadline) && BannerTextFormat) {
        const std::wstring& text = BannerText(f.styleIndex);
        if (SetBrushColor(f, StyleBannerColor()))
            f.renderTarget->DrawText(text.c_str(), static_cast<UINT32>(text.size()), BannerTextFormat.get(),
                                     ToD2D(StyleBannerBox(w)), f.frameBrush.get(), D2D1_DRAW_TEXT_OPTIONS_NONE,
                                     DWRITE_MEASURING_MODE_NATURAL);
    }
}

}  // namespace

// SpectrumTargetSize stays as it is: BindRenderTarget tests the target pointer first, so an old
// size cannot pass for a live target.
void DropRenderTarget() {
    SpectrumFrameBrush.Reset();
    SpectrumDefaultBrush.Reset();
    SpectrumRenderTarget.Reset();
}

int HitTestArrowButtons(const RECT& client, int x, int y) {
    return HitTestArrows(client.left, client.top, client.right, client.bottom, x, y);
}

float CurrentFrameTime() { return FrameTimeSeconds(GetTickCount64(), ProgramStartTick); }

bool BindRenderTarget(HDC dc, int width, int height) {
    EnsureGraphicsFactories();
    if (!SharedD2DFactory) return false;
    // A new size replaces the target, and its brushes go with it because they cannot be used on
    // another one.
    if (!SpectrumRenderTarget || width != SpectrumTargetSize.width || height != SpectrumTargetSize.height) {
        DropRenderTarget();
        // Premultiplied BGRA is the layout that the AC_SRC_ALPHA blend in PaintSpectrumWindow
        // reads from the DIB.
        const D2D1_RENDER_TARGET_PROPERTIES props =
            D2D1::RenderTargetProperties(D2D1_RENDER_TARGET_TYPE_DEFAULT,
                                         D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED),
                                         0.0f, 0.0f, D2D1_RENDER_TARGET_USAGE_NONE, D2D1_FEATURE_LEVEL_DEFAULT);
        if (FAILED(SharedD2DFactory->CreateDCRenderTarget(&props, SpectrumRenderTarget.put()))) {
            DropRenderTarget();
            return false;
        }
        SpectrumTargetSize = TargetSize{width, height};
    }
    // Bound again on every frame, not just for a new target, because EnsureBackBuffer may have
    // replaced the memory DC in between.
    const RECT rect{0, 0, width, height};
    return SUCCEEDED(SpectrumRenderTarget->BindDC(dc, &rect));
}

// Other failure codes keep the target, and the next frame simply draws with it again.
void NoteEndDrawResult(HRESULT result) {
    if (result == static_cast<HRESULT>(D2DERR_RECREATE_TARGET)) {
        DropRenderTarget();
        SpectrumTargetSize = TargetSize{};
    }
}

void RenderSpectrumWith(HDC memoryDc, int width, int height, float time, StyleRoutine routine) {
    if (width <= 0 || height <= 0) return;
    if (!BindRenderTarget(memoryDc, width, height)) return;

    const AppSettings& settings = GetSettings();
    SpectrumFrame frame;
    // Fills only the base part of the frame; the target and brushes are set separately below.
    static_cast<SpectrumFrameData&>(frame) = PublishedFrameData(width, height, time, settings.styleId,
                                                                settings.barBlockWidth, settings.barBlockHorizontalGap);
    frame.renderTarget = SpectrumRenderTarget.get();
    // Null on a new target's first frame; SetBrushColor then makes the brush in the frame's own
    // member, which is why it is stored back at the end.
    frame.frameBrush = SpectrumFrameBrush;
    ID2D1DCRenderTarget* target = frame.renderTarget;

    target->BeginDraw();
    target->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
    // The DIB still holds the previous frame; clearing to full transparency keeps it from showing
    // through wherever nothing is painted.
    target->Clear(D2D1_COLOR_F{0.0f, 0.0f, 0.0f, 0.0f});

    const BackgroundFill background = BackgroundFor(settings.opacity, settings.lockedSpectrumWindow, BackgroundColor);
    if (background.draw) {
        if (SetBrushColor(frame, background.color))
            target->FillRectangle(D2D1_RECT_F{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)},
                                  frame.frameBrush.get());
    }
    // Worked out anew for each frame so that a changed palette shows at once; the brush itself is
    // created only once per target.
    const D2D1_COLOR_F defaultColor = ToD2D(GradientColorAt(0.5f, 135.0f / 255.0f));
    if (SpectrumDefaultBrush)
        SpectrumDefaultBrush->SetColor(&defaultColor);
    else
        target->CreateSolidColorBrush(defaultColor, SpectrumDefaultBrush.put());
    frame.defaultBrush = SpectrumDefaultBrush;

    if (routine) routine(frame);
    DrawOverlays(frame);

    // Must come before NoteEndDrawResult: that call may drop the target, and storing the brush
    // afterwards would carry one from the dropped target into the next.
    SpectrumFrameBrush = frame.frameBrush;  // kept for the target's next frame
    NoteEndDrawResult(target->EndDraw());
}

void RenderSpectrum(HDC memoryDc, int width, int height, float time) {
    RenderSpectrumWith(memoryDc, width, height, time, StyleRoutineFor(WrapStyleIndex(GetSettings().styleId)));
}

// Returns true with a DIB of exactly this size selected into the memory DC. The size is recorded
// only after every step has succeeded, so a half-built buffer never passes the reuse test.
bool EnsureBackBuffer(HDC screenDc, int width, int height) {
    if (SpectrumBackBuffer.memoryDc && SpectrumBackBuffer.bitmap && SpectrumBackBuffer.width == width &&
        SpectrumBackBuffer.height == height)
        return true;
    FreeBackBuffer();
    SpectrumBackBuffer.memoryDc = CreateCompatibleDC(screenDc);
    if (!SpectrumBackBuffer.memoryDc) return false;

    void* pixels = nullptr;
    SpectrumBackBuffer.bitmap = CreateTopDownDib(screenDc, width, height, &pixels);
    if (SpectrumBackBuffer.bitmap) {
        SpectrumBackBuffer.previousBitmap = SelectObject(SpectrumBackBuffer.memoryDc, SpectrumBackBuffer.bitmap);
        if (SpectrumBackBuffer.previousBitmap && SpectrumBackBuffer.previousBitmap != HGDI_ERROR) {
            SpectrumBackBuffer.width = width;
            SpectrumBackBuffer.height = height;
            return true;
        }
        // Cleared so that FreeBackBuffer does not try to select a failed result, possibly
        // HGDI_ERROR, back into the DC.
        SpectrumBackBuffer.previousBitmap = nullptr;
    }
    FreeBackBuffer();
    return false;
}

// The old bitmap is selected back first because GDI does not delete a bitmap that is still
// selected into a DC. Each handle is tested and the record is emptied at the end, so partly built
// buffers and repeated calls are fine.
void FreeBackBuffer() {
    if (SpectrumBackBuffer.memoryDc && SpectrumBackBuffer.previousBitmap)
        SelectObject(SpectrumBackBuffer.memoryDc, SpectrumBackBuffer.previousBitmap);
    if (SpectrumBackBuffer.bitmap) DeleteObject(SpectrumBackBuffer.bitmap);
    if (SpectrumBackBuffer.memoryDc) DeleteDC(SpectrumBackBuffer.memoryDc);
    SpectrumBackBuffer = BackBuffer{};
}

void PaintSpectrumWindow(HWND window) {
    if (!window || !IsWindowVisible(window)) return;
    RECT rect;
    if (!GetWindowRect(window, &rect)) return;
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0) return;
    const HDC screen = GetDC(nullptr);
    if (!screen) return;
    if (!EnsureBackBuffer(screen, w, h)) {
        ReleaseDC(nullptr, screen);
        return;
    }

    POINT cursor{};
    // The pointer is polled in screen coordinates before rendering, because DrawOverlays reads
    // both results. A failed GetCursorPos counts as outside.
    MouseInside = GetCursorPos(&cursor) && PtInRect(&rect, cursor);
    if (!MouseInside || GetSettings().lockedSpectrumWindow)
        HoveredArrow = 0;
    else
        HoveredArrow = HitTestArrowButtons(RECT{0, 0, w, h}, cursor.x - rect.left, cursor.y - rect.top);

    RenderSpectrum(SpectrumBackBuffer.memoryDc, w, h, CurrentFrameTime());

    // The window's present position is passed back, so the push changes its picture without moving
    // it.
    POINT destination{rect.left, rect.top};
    SIZE size{w, h};
    POINT source{0, 0};
    // A constant alpha of 255 leaves transparency to the pixels alone; the opacity setting is
    // already in the background fill.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(window, screen, &destination, &size, SpectrumBackBuffer.memoryDc, &source, 0, &blend,
                        ULW_ALPHA);
    ReleaseDC(nullptr, screen);
}
