// Frames of the area styles rendered into a DIB: a 760 x 360 canvas over an
// opaque black background, palette red (position 0) to blue (1).
#pragma once

#include <windows.h>

#include <d2d1.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "audio/spectrum_analyser.h"
#include "core/app_identity.h"
#include "core/app_settings.h"
#include "render/graphics_factories.h"
#include "render/spectrum_renderer.h"
#include "support/render_fixture.h"

namespace area_test {

constexpr int kW = 760;
constexpr int kH = 360;
constexpr ColorRef kRed = 0x0000FF;
constexpr ColorRef kBlue = 0xFF0000;

using Pixel = CanvasPixel;
using Canvas = DibCanvas;
using render_test::SetBands;

// Whether this Direct2D intersects geometries (Wine 8 does not; the striped
// fill then skips every stripe, as it does on any combine failure).
inline bool GeometryCombineWorks() {
    EnsureGraphicsFactories();
    if (!SharedD2DFactory) return false;
    ComPtr<ID2D1RectangleGeometry> a, b;
    ComPtr<ID2D1PathGeometry> out;
    ComPtr<ID2D1GeometrySink> sink;
    SharedD2DFactory->CreateRectangleGeometry(D2D1_RECT_F{0, 0, 10, 10}, a.put());
    SharedD2DFactory->CreateRectangleGeometry(D2D1_RECT_F{5, 5, 20, 20}, b.put());
    SharedD2DFactory->CreatePathGeometry(out.put());
    if (!a || !b || !out || FAILED(out->Open(sink.put()))) return false;
    const bool ok = SUCCEEDED(a->CombineWithGeometry(b.get(), D2D1_COMBINE_MODE_INTERSECT, nullptr,
                                                     D2D1_DEFAULT_FLATTENING_TOLERANCE, sink.get()));
    sink->Close();
    return ok;
}

class AreaRender : public ::testing::Test {
protected:
    void SetUp() override {
        render_test::StartFrameSettings(0);
        SetBands(0);
    }
    void TearDown() override {
        GetSettings() = AppSettings();
        SetBands(0);
    }
    void Render(int style, int mode, float t = 0.0f) {
        GetSettings().styleId = style;
        GetSettings().spectrumColorMode = mode;
        RenderSpectrum(canvas.dc(), kW, kH, t);
    }
    Canvas canvas{kW, kH};
};

}  // namespace area_test
