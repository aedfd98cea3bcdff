// Painting of the settings page: graphics objects, the back buffer, and one
// full redraw of card, title bar and controls per WM_PAINT, pushed to the
// layered window with UpdateLayeredWindow.
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "core/app_identity.h"
#include "core/catalogue.h"
#include "settings_window/settings_layout.h"
#include "settings_window/settings_window.h"
#include "ui/draw_helpers.h"

namespace {

// Draws the settings page anew for one WM_PAINT and hands the finished picture to the layered
// window. Paint makes sure the graphics objects exist, binds the render target to the memory DC,
// clears it, lets DrawPage draw and then pushes the frame. DrawPage creates one solid brush and
// lends it to a PagePainter, whose helpers work in page coordinates. The picture comes from the
// settings and the window's hover, drag and panel fields, so a change to these shows at the next
// paint.
const D2D1_COLOR_F kText = Rgb(48, 56, 64);
const D2D1_COLOR_F kLabel = Rgb(92, 102, 112);
const D2D1_COLOR_F kBorder = Rgb(198, 207, 215);
const D2D1_COLOR_F kIdle = Rgb(151, 163, 173);
const D2D1_COLOR_F kTrack = Rgb(222, 227, 232);
const D2D1_COLOR_F kWhite = Rgb(255, 255, 255);

// The drawing operations of one paint, sharing its one solid brush.
struct PagePainter {
    // Target and brush are borrowed from DrawPage, which outlives the painter. The brush keeps the
    // colour that was set last, so an operation has to set its own colour right before it draws.
    ID2D1RenderTarget* target;
    ID2D1SolidColorBrush* brush;
    SettingsWindow& w;

    void FillPageRect(const D2D1_COLOR_F& c, const D2D1_RECT_F& r) {
        brush->SetColor(c);
        target->FillRectangle(r, brush);
    }
    void DrawPageLine(const D2D1_COLOR_F& c, float x0, float y0, float x1, float y1, float width) {
        brush->SetColor(c);
        target->DrawLine(D2D1_POINT_2F{x0, y0}, D2D1_POINT_2F{x1, y1}, brush, width);
    }
    void DrawPageText(const std::wstring& text, float x, float y, float width, float height, const D2D1_COLOR_F& c,
                      bool bold, bool centred) {
        // Centred wins over bold. A format that could not be created leaves the text out while the
        // rest of the page is still drawn.
        IDWriteTextFormat* format = centred ? w.buttonFormat.get() : (bold ? w.titleFormat.get() : w.bodyFormat.get());
        if (!format) return;
        brush->SetColor(c);
        target->DrawText(text.c_str(), static_cast<UINT32>(text.size()), format,
                         D2D1_RECT_F{x, y, x + width, y + height}, brush, D2D1_DRAW_TEXT_OPTIONS_NONE,
                         DWRITE_MEASURING_MODE_NATURAL);
    }
    // The gradient runs from the top edge down when vertical, else from left to right, with the
    // two accent colours on the ends of r. The result is empty when Direct2D fails; callers test
    // it and skip that fill.
    ComPtr<ID2D1LinearGradientBrush> MakeAccentGradientBrush(const D2D1_RECT_F& r, bool vertical) {
        ComPtr<ID2D1LinearGradientBrush> out;
        D2D1_GRADIENT_STOP stops[2] = {{0.0f, ColorFromRef(AccentColor, 255)},
                                       {1.0f, ColorFromRef(SecondAccentColor, 255)}};
        ComPtr<ID2D1GradientStopCollection> collection;
        if (FAILED(target->CreateGradientStopCollection(stops, 2, D2D1_GAMMA_2_2, D2D1_EXTEND_MODE_CLAMP,
                                                        collection.put())))
            return out;
        const D2D1_POINT_2F end = vertical ? D2D1_POINT_2F{r.left, r.bottom} : D2D1_POINT_2F{r.right, r.top};
        target->CreateLinearGradientBrush(D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES{D2D1_POINT_2F{r.left, r.top}, end},
                                          collection.get(), out.put());
        return out;
    }
    void FillCircle(const D2D1_COLOR_F& c, float cx, float cy, float radius) {
        brush->SetColor(c);
        target->FillEllipse(D2D1_ELLIPSE{D2D1_POINT_2F{cx, cy}, radius, radius}, brush);
    }

    // The tick is two strokes that meet at (x + 8, y + 13): for the box at (20, 92) they run from
    // (24, 101) to (28, 105) and on to (34, 97).
    void DrawCheckbox(const std::wstring& label, float x, float y, bool checked) {
        const D2D1_ROUNDED_RECT box{D2D1_RECT_F{x, y, x + 18.0f, y + 18.0f}, 3.0f, 3.0f};
        if (checked) {
            ComPtr<ID2D1LinearGradientBrush> g = MakeAccentGradientBrush(box.rect, true);
            if (g) target->FillRoundedRectangle(box, g.get());
            DrawPageLine(kWhite, x + 4.0f, y + 9.0f, x + 8.0f, y + 13.0f, 1.8f);
            DrawPageLine(kWhite, x + 8.0f, y + 13.0f, x + 14.0f, y + 5.0f, 1.8f);
        } else {
            brush->SetColor(kWhite);
            target->FillRoundedRectangle(box, brush);
            brush->SetColor(Rgb(190, 198, 206));
            // A stroke lies half on either side of its path, so the half-unit inset keeps the
            // 1-unit outline inside the box and on whole pixels.
            target->DrawRoundedRectangle(
                D2D1_ROUNDED_RECT{D2D1_RECT_F{x + 0.5f, y + 0.5f, x + 17.5f, y + 17.5f}, 3.0f, 3.0f}, brush, 1.0f);
        }
        DrawPageText(label, x + 26.0f, y + 1.0f, 122.0f, 18.0f, kText, false, false);
    }

    // The right-hand 40 units hold two arrow zones of 20. With x 20 and width 201 the right edge
    // is 221, the divider stands at 181 and the zones span 181 to 201 and 201 to 221; the text
    // gets 201 - 54 = 147 units.
    void DrawComboBox(float x, float y, float width, const std::wstring& text, int n, bool disabled) {
        const float r = x + width;
        FillPageRect(disabled ? Rgb(247, 249, 251) : kWhite, D2D1_RECT_F{x, y, r, y + 34.0f});
        brush->SetColor(disabled ? Rgb(220, 226, 232) : kBorder);
        target->DrawRectangle(D2D1_RECT_F{x + 0.5f, y + 0.5f, r - 0.5f, y + 33.5f}, brush, 1.0f);
        DrawPageLine(Rgb(216, 223, 229), r - 40.0f, y + 1.0f, r - 40.0f, y + 33.0f, 1.0f);
        DrawPageText(text, x + 14.0f, y + 9.0f, width - 54.0f, 24.0f, disabled ? Rgb(151, 160, 169) : kText, false,
                     false);
        const D2D1_COLOR_F accent = ColorFromRef(AccentColor, 255);
        // Combo n owns the arrow zones 2n and 2n + 1, so the style combo (2) has 4 and 5; zone 1
        // is the device box's arrow. A disabled combo ignores the hover.
        const bool prevHot = !disabled && w.hoveredArrowZone == 2 * n;
        const bool nextHot = !disabled && w.hoveredArrowZone == 2 * n + 1;
        if (prevHot) FillPageRect(ColorFromRef(AccentColor, 28), D2D1_RECT_F{r - 40.0f, y, r - 20.0f, y + 34.0f});
        if (nextHot) FillPageRect(ColorFromRef(AccentColor, 28), D2D1_RECT_F{r - 20.0f, y, r, y + 34.0f});
        const D2D1_COLOR_F off = disabled ? Rgb(184, 193, 201) : kIdle;
        const D2D1_COLOR_F left = prevHot ? accent : off;
        const D2D1_COLOR_F right = nextHot ? accent : off;
        DrawPageLine(left, r - 33.0f, y + 17.0f, r - 27.0f, y + 11.0f, 1.6f);
        DrawPageLine(left, r - 33.0f, y + 17.0f, r - 27.0f, y + 23.0f, 1.6f);
        DrawPageLine(right, r - 13.0f, y + 11.0f, r - 7.0f, y + 17.0f, 1.6f);
        DrawPageLine(right, r - 7.0f, y + 17.0f, r - 13.0f, y + 23.0f, 1.6f);
    }

    // Maps 0 to maximum onto the track from x 112 to 396: a sensitivity of 50 out of 200 gives t =
    // 0.25 and a knob at 112 + 284 * 0.25 = 183. The value is not clamped here; one outside the
    // range puts the knob off the track.
    void DrawSliderRow(const std::wstring& label, int value, int maximum, int id) {
        const float y = static_cast<float>(SliderY(id));
        DrawPageText(label, 20.0f, y - 2.0f, 86.0f, 24.0f, kLabel, false, false);
        const float t = static_cast<float>(value) / static_cast<float>(maximum);
        const float knobX = 112.0f + 284.0f * t;
        FillPageRect(kTrack, D2D1_RECT_F{112.0f, y + 4.0f, 396.0f, y + 8.0f});
        const D2D1_RECT_F filled{112.0f, y + 4.0f, knobX, y + 8.0f};
        ComPtr<ID2D1LinearGradientBrush> g = MakeAccentGradientBrush(filled, false);
        if (g) target->FillRectangle(filled, g.get());
        // The active slider keeps its halo even when the pointer is not over it. The halo goes
        // before the knob so that the white disc stays on top.
        if (id == w.hoveredSlider || id == w.activeSlider) {
            FillCircle(ColorFromRef(AccentColor, 42), knobX, y + 6.0f, 15.0f);
            FillCircle(ColorFromRef(AccentColor, 72), knobX, y + 6.0f, 11.0f);
        }
        FillCircle(kWhite, knobX, y + 6.0f, 7.0f);
        brush->SetColor(Rgb(160, 172, 182));
        target->DrawEllipse(D2D1_ELLIPSE{D2D1_POINT_2F{knobX, y + 6.0f}, 7.0f, 7.0f}, brush, 1.0f);
        const std::wstring text = std::to_wstring(value) + (maximum == 100 ? L"%" : L"");
        DrawPageText(text, 406.0f, y - 6.0f, 42.0f, 24.0f, kText, false, false);
    }

    void DrawGradient(ID2D1Factory* factory) {
        const GradientStops& stops = w.settings->spectrumGradient;
        std::vector<D2D1_GRADIENT_STOP> d2dStops;
        for (const GradientStop& s : stops) d2dStops.push_back({s.position, ColorFromRef(s.color, 255)});
        // Without stops the bar falls back to the two accent colours. The settings stay empty, so
        // the marker loop below, which reads them, draws no triangle.
        if (d2dStops.empty()) {
            d2dStops.push_back({0.0f, ColorFromRef(AccentColor, 255)});
            d2dStops.push_back({1.0f, ColorFromRef(SecondAccentColor, 255)});
        }
        ComPtr<ID2D1GradientStopCollection> collection;
        ComPtr<ID2D1LinearGradientBrush> bar;
        // The gradient line covers x 20 to 430, the same span that places the markers, so a colour
        // lines up with its triangle.
        if (SUCCEEDED(target->CreateGradientStopCollection(d2dStops.data(), static_cast<UINT32>(d2dStops.size()),
                                                           D2D1_GAMMA_2_2, D2D1_EXTEND_MODE_CLAMP, collection.put())) &&
            SUCCEEDED(target->CreateLinearGradientBrush(
                D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES{D2D1_POINT_2F{20.0f, 300.0f}, D2D1_POINT_2F{430.0f, 300.0f}},
                collection.get(), bar.put())))
            target->FillRoundedRectangle(D2D1_ROUNDED_RECT{ToD2D(GradientBarRect()), 3.0f, 3.0f}, bar.get());

        // A stop at position 0.5 lands at 20 + 410 * 0.5 = 225, with the tip of its triangle at y
        // 324. If a geometry step fails, that marker alone is skipped.
        for (const GradientStop& s : stops) {
            const float x = 20.0f + 410.0f * s.position;
            ComPtr<ID2D1PathGeometry> path;
            if (!factory || FAILED(factory->CreatePathGeometry(path.put()))) continue;
            ComPtr<ID2D1GeometrySink> sink;
            if (FAILED(path->Open(sink.put()))) continue;
            sink->BeginFigure(D2D1_POINT_2F{x - 7.0f, 337.0f}, D2D1_FIGURE_BEGIN_FILLED);
            sink->AddLine(D2D1_POINT_2F{x + 7.0f, 337.0f});
            sink->AddLine(D2D1_POINT_2F{x, 324.0f});
            sink->EndFigure(D2D1_FIGURE_END_CLOSED);
            if (FAILED(sink->Close())) continue;
            // The white patch wipes the ground under the marker, so where two stops are close the
            // later one in the list covers the earlier.
            FillPageRect(kWhite, D2D1_RECT_F{x - 9.0f, 324.0f, x + 9.0f, 338.0f});
            brush->SetColor(ColorFromRef(s.color, 255));
            target->FillGeometry(path.get(), brush);
            brush->SetColor(kLabel);
            target->DrawGeometry(path.get(), brush, 1.0f);
        }
        // The deadline is tested during a paint, so an expired hint stays on screen until the next
        // one.
        if (GetTickCount64() < w.hintDeadline)
            DrawPageText(L"最多添加10种颜色", 320.0f, 304.0f, 110.0f, 16.0f, kIdle, false, false);
    }
};

}  // namespace

// Paint calls this each time. Formats and target are made only when missing, so a failed one is
// tried again at the next paint, and a target that Paint has dropped is rebuilt. The factories
// come first because the others are made from them.
void SettingsWindow::EnsureGraphics(HWND) {
    EnsureWindowFactories(d2dFactory, dwriteFactory);
    if (IDWriteFactory* dw = dwriteFactory.get()) {
        if (!bodyFormat) bodyFormat = MakeTextFormat(dw, DWRITE_FONT_WEIGHT_NORMAL, 12.0f);
        if (!titleFormat) titleFormat = MakeTextFormat(dw, DWRITE_FONT_WEIGHT_SEMI_BOLD, 15.0f);
        if (!buttonFormat)
            buttonFormat = MakeTextFormat(dw, DWRITE_FONT_WEIGHT_SEMI_BOLD, 12.0f, TextPlacement::Centred);
    }
    EnsureLayeredBuffer(kSettingsWindowWidth, kSettingsWindowHeight, memoryDC, dib, oldBitmap, dibBits);
    if (!renderTarget && d2dFactory) MakeLayeredTarget(d2dFactory.get(), renderTarget);
}

// Drops the target before the memory DC it was bound to. Factories and text formats are kept for a
// later EnsureGraphics.
void SettingsWindow::ReleaseGraphics() {
    renderTarget.Reset();
    ReleaseLayeredBuffer(memoryDC, dib, oldBitmap, dibBits);
}

// Needs a live renderTarget between BeginDraw and EndDraw, which Paint provides. Later drawing
// covers earlier, so the card comes before the controls. If the brush cannot be created, the frame
// stays transparent.
void SettingsWindow::DrawPage() {
    ID2D1RenderTarget* target = renderTarget.get();
    ComPtr<ID2D1SolidColorBrush> brush;
    if (FAILED(target->CreateSolidColorBrush(Rgb(229, 234, 238), brush.put()))) return;
    PagePainter p{target, brush.get(), *this};
    const AppSettings& s = *settings;

    DrawShadowPanel(target, brush.get(), static_cast<float>(kSettingsCardWidth),
                    static_cast<float>(kSettingsCardHeight), kSettingsShadow, kWhite);
    DrawTitleBar(target, brush.get(), titleFormat.get(), L"选项设置", static_cast<float>(kSettingsCardWidth));
    DrawCloseButton(target, brush.get(), static_cast<float>(kSettingsCardWidth), closeHover,
                    ColorFromRef(kCloseButtonColor, 255), ColorFromRef(kCloseButtonHotColor, 255));
    // Pushed before the translation is set, so these numbers are not shifted by (20, 10): in page
    // terms the clip starts at y 48. It keeps the controls out of the title bar.
    target->PushAxisAlignedClip(D2D1_RECT_F{0.0f, 58.0f, 480.0f, 560.0f}, D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
    target->SetTransform(
        D2D1::Matrix3x2F::Translation(static_cast<float>(kPageOffsetX), static_cast<float>(kPageOffsetY)));

    p.DrawCheckbox(L"主界面总在最前", 20.0f, 92.0f, s.alwaysOnTop);
    p.DrawCheckbox(L"锁定频谱窗口", 165.0f, 92.0f, s.lockedSpectrumWindow);
    p.DrawCheckbox(L"随Windows启动", 300.0f, 92.0f, s.startWithWindows);

    const D2D1_COLOR_F accent = ColorFromRef(AccentColor, 255);
    p.FillPageRect(kWhite, ToD2D(DeviceBoxRect()));
    brush->SetColor(kBorder);
    target->DrawRectangle(D2D1_RECT_F{20.5f, 130.5f, 429.5f, 163.5f}, brush.get(), 1.0f);
    p.DrawPageText(L"采集源：" + DeviceBoxSourceName(s), 34.0f, 139.0f, 366.0f, 24.0f, kText, false, false);
    if (hoveredArrowZone == 1) p.FillPageRect(ColorFromRef(AccentColor, 28), ToD2D(DeviceArrowRect()));
    const D2D1_COLOR_F arrow = hoveredArrowZone == 1 ? accent : kIdle;
    p.DrawPageLine(arrow, 407.0f, 143.0f, 413.0f, 149.0f, 1.7f);
    p.DrawPageLine(arrow, 413.0f, 149.0f, 419.0f, 143.0f, 1.7f);

    const int categoryId = CategoryOfStyle(s.styleId);
    const StyleCategory& category = FindCategory(categoryId);
    p.DrawComboBox(20.0f, 186.0f, 201.0f, std::wstring(L"类型：") + category.name, kComboCategory, false);
    // Without a name callback the style's id plus one stands in, so id 0 reads "1". The number
    // that FormatNumberedName gets is the position within the category, not the id.
    const std::wstring rawName = callbacks.styleName ? callbacks.styleName(s.styleId) : std::to_wstring(s.styleId + 1);
    p.DrawComboBox(
        229.0f, 186.0f, 201.0f,
        L"样式：" + FormatNumberedName(IndexInCategory(category, s.styleId), StyleDisplayName(s.styleId, rawName)),
        kComboStyle, false);
    p.DrawComboBox(20.0f, 242.0f, 201.0f, PaletteLabel(s.spectrumPalette), kComboPalette, false);

    if (categoryId == 0) {
        const bool lit = blockPanelOpen || blockHover == 0;
        const RectF b = BlockButtonRect();
        p.FillPageRect(lit ? ColorFromRef(AccentColor, 28) : kWhite, ToD2D(b));
        brush->SetColor(kBorder);
        target->DrawRectangle(D2D1_RECT_F{b.left + 0.5f, b.top + 0.5f, b.right - 0.5f, b.bottom - 0.5f}, brush.get(),
                              1.0f);
        const D2D1_COLOR_F icon = lit ? accent : Rgb(112, 126, 138);
        // The icon is three small sliders: lines at y 196, 203 and 210, with dots at x 166, 162
        // and 169.
        const float dots[3] = {166.0f, 162.0f, 169.0f};
        for (int i = 0; i < 3; ++i) {
            const float y = 196.0f + 7.0f * static_cast<float>(i);
            p.DrawPageLine(icon, 159.0f, y, 175.0f, y, 1.2f);
            p.FillCircle(icon, dots[i], y, 2.0f);
        }
    }

    const std::vector<int> modes = ColorModesForStyle(s.styleId);
    const bool single = modes.size() <= 1;
    // A style with exactly one mode shows that mode whatever the settings hold, and the stored
    // value is not touched here. An empty list also disables the combo but shows the stored mode.
    const int mode = modes.size() == 1 ? modes.front() : s.spectrumColorMode;
    p.DrawComboBox(229.0f, 242.0f, 201.0f, L"配色方向：" + ColorModeName(mode), kComboColorMode, single);

    p.DrawGradient(d2dFactory.get());

    p.DrawSliderRow(L"频谱灵敏度", s.sensitivity, 200, kSliderSensitivity);
    p.DrawSliderRow(L"响应速度", s.smoothing, 100, kSliderSmoothing);
    p.DrawSliderRow(L"窗口透明度", s.opacity, 100, kSliderOpacity);

    const D2D1_RECT_F restore = ToD2D(RestoreButtonRect());
    ComPtr<ID2D1LinearGradientBrush> g = p.MakeAccentGradientBrush(restore, false);
    if (g) target->FillRectangle(restore, g.get());
    if (restoreHover) {
        p.FillPageRect(Rgb(255, 255, 255, 36), restore);
        brush->SetColor(ColorFromRef(AccentColor, 128));
        target->DrawRectangle(
            D2D1_RECT_F{restore.left + 0.5f, restore.top + 0.5f, restore.right - 0.5f, restore.bottom - 0.5f},
            brush.get(), 1.0f);
    }
    p.DrawPageText(L"恢复默认", restore.left, restore.top, restore.right - restore.left, restore.bottom - restore.top,
                   Rgb(239, 244, 247), false, true);

    // Transform and clip are state of the target, which the next paint uses again: a translation
    // left in place would shift the card, and an unpopped clip makes EndDraw fail.
    target->SetTransform(D2D1::Matrix3x2F::Identity());
    target->PopAxisAlignedClip();
}

// BeginPaint validates the update region, so each way out pairs it with EndPaint, also when
// nothing could be drawn. The early returns push no frame, and the window keeps its former
// picture.
void SettingsWindow::Paint(HWND target) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(target, &ps);
    EnsureGraphics(target);
    if (!renderTarget || !memoryDC || !dib) {
        EndPaint(target, &ps);
        return;
    }
    const RECT bounds{0, 0, kSettingsWindowWidth, kSettingsWindowHeight};
    if (FAILED(renderTarget->BindDC(memoryDC, &bounds))) {
        EndPaint(target, &ps);
        return;
    }
    renderTarget->BeginDraw();
    renderTarget->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
    renderTarget->Clear(D2D1_COLOR_F{0.0f, 0.0f, 0.0f, 0.0f});
    DrawPage();
    // A target that Direct2D reports as lost is dropped here, and EnsureGraphics makes a new one
    // at the next paint. The push has to follow EndDraw, as the drawing is sure to be in the
    // memory DC only then.
    if (renderTarget->EndDraw() == static_cast<HRESULT>(D2DERR_RECREATE_TARGET)) renderTarget.Reset();
    PushLayeredFrame(target, dc, memoryDC, kSettingsWindowWidth, kSettingsWindowHeight);
    EndPaint(target, &ps);
}
