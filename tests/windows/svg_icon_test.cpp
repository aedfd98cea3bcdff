// Icons drawn into a DIB through a DC render target: the filled pixels are the
// ones the path and the fitting say.
#include <windows.h>
#include <d2d1.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/com_ptr.h"
#include "resources/icons/menu_icons.h"
#include "support/dib_render_target.h"
#include "ui/svg_icon.h"

namespace {

class IconCanvas : public ::testing::Test {
protected:
    static constexpr int kSize = 64;

    void SetUp() override {
        ASSERT_HRESULT_SUCCEEDED(
            D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), nullptr, factory.put_void()));
        ASSERT_NE(canvas.bits(), nullptr);
        ASSERT_HRESULT_SUCCEEDED(BeginDibRenderTarget(factory.get(), canvas, target));
        ASSERT_HRESULT_SUCCEEDED(target->CreateSolidColorBrush(D2D1::ColorF(1, 1, 1, 1), brush.put()));
    }

    void TearDown() override {
        brush.Reset();
        target.Reset();
    }

    // Ends drawing so the DIB holds the frame.
    void Finish() { ASSERT_HRESULT_SUCCEEDED(target->EndDraw()); }

    bool Covered(int x, int y) const { return (canvas.Value(x, y) >> 24) >= 250; }
    bool Empty(int x, int y) const { return (canvas.Value(x, y) >> 24) == 0; }

    // The bounding box of all pixels with any alpha; false when none.
    bool InkBounds(RECT& out) const {
        out = {kSize, kSize, -1, -1};
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (!Empty(x, y)) {
                    out.left = std::min<LONG>(out.left, x);
                    out.top = std::min<LONG>(out.top, y);
                    out.right = std::max<LONG>(out.right, x + 1);
                    out.bottom = std::max<LONG>(out.bottom, y + 1);
                }
        return out.right > 0;
    }

    DibCanvas canvas{kSize, kSize};
    ComPtr<ID2D1Factory> factory;
    ComPtr<ID2D1DCRenderTarget> target;
    ComPtr<ID2D1SolidColorBrush> brush;
};

TEST_F(IconCanvas, ViewBoxFitCentresAndScales) {
    // A 24 x 14 view box filled completely, into a 48 x 48 box at (8, 8):
    // scale 2, 48 x 28, 10 below the box's top.
    SvgIcon icon("<svg viewBox=\"0 0 24 14\"><path d=\"M0 0H24V14H0z\"/></svg>", false);
    DrawSvgIcon(target.get(), factory.get(), icon, D2D1::RectF(8, 8, 56, 56), brush.get());
    Finish();
    RECT ink;
    ASSERT_TRUE(InkBounds(ink));
    EXPECT_EQ(ink.left, 8);
    EXPECT_EQ(ink.right, 56);
    EXPECT_EQ(ink.top, 18);
    EXPECT_EQ(ink.bottom, 46);
    EXPECT_TRUE(Covered(8, 18));
    EXPECT_TRUE(Covered(55, 45));
    EXPECT_TRUE(Empty(30, 17));
    EXPECT_TRUE(Empty(30, 46));
}

TEST_F(IconCanvas, BoundsFitIgnoresTheViewBox) {
    // Paths spanning (100, 100)-(300, 200) into (0, 0)-(40, 40): scale 0.2,
    // covering (0, 10)-(40, 30), with the hole drawn in the other direction.
    SvgIcon icon("<svg viewBox=\"0 0 1024 1024\"><path d=\"M100 100H300V200H100z M150 125V175H250V125z\"/></svg>",
                 true);
    DrawSvgIcon(target.get(), factory.get(), icon, D2D1::RectF(0, 0, 40, 40), brush.get());
    Finish();
    EXPECT_TRUE(icon.useBounds);
    EXPECT_FLOAT_EQ(icon.bounds.left, 100);
    EXPECT_FLOAT_EQ(icon.bounds.bottom, 200);
    RECT ink;
    ASSERT_TRUE(InkBounds(ink));
    EXPECT_EQ(ink.left, 0);
    EXPECT_EQ(ink.top, 10);
    EXPECT_EQ(ink.right, 40);
    EXPECT_EQ(ink.bottom, 30);
    EXPECT_TRUE(Covered(2, 12));
    EXPECT_TRUE(Covered(37, 27));
    EXPECT_TRUE(Empty(20, 20));  // inside the hole: (150..250, 125..175) maps to (10..30, 15..25)
}

TEST_F(IconCanvas, EvenOddAndCallersTransform) {
    // The same direction for both contours: a hole only with the even-odd rule.
    const char* text = "<svg viewBox=\"0 0 32 32\"><path fill-rule='evenodd' d=\"M0 0H32V32H0z M8 8H24V24H8z\"/></svg>";
    SvgIcon icon(text, false);
    EXPECT_EQ(icon.fillMode, D2D1_FILL_MODE_ALTERNATE);
    const D2D1::Matrix3x2F shift = D2D1::Matrix3x2F::Translation(16, 16);
    target->SetTransform(shift);
    DrawSvgIcon(target.get(), factory.get(), icon, D2D1::RectF(0, 0, 32, 32), brush.get());
    D2D1_MATRIX_3X2_F after;
    target->GetTransform(&after);
    EXPECT_FLOAT_EQ(after._31, 16);
    EXPECT_FLOAT_EQ(after._32, 16);
    EXPECT_FLOAT_EQ(after._11, 1);
    target->SetTransform(D2D1::Matrix3x2F::Identity());
    Finish();
    EXPECT_TRUE(Covered(17, 17));
    EXPECT_TRUE(Empty(32, 32));  // the hole, shifted
    EXPECT_TRUE(Covered(46, 46));
    EXPECT_TRUE(Empty(15, 15));
    EXPECT_TRUE(Empty(48, 48));
}

TEST_F(IconCanvas, NothingToDrawMakesNoGeometry) {
    SvgIcon none(nullptr, true);
    SvgIcon noPath("<svg viewBox=\"0 0 10 10\"><rect/></svg>", true);
    SvgIcon badStart("<svg><path d=\"L10 10 20 20\"/></svg>", true);
    DrawSvgIcon(target.get(), factory.get(), none, D2D1::RectF(0, 0, 64, 64), brush.get());
    DrawSvgIcon(target.get(), factory.get(), noPath, D2D1::RectF(0, 0, 64, 64), brush.get());
    DrawSvgIcon(target.get(), factory.get(), badStart, D2D1::RectF(0, 0, 64, 64), brush.get());
    Finish();
    EXPECT_FALSE(none.geometry);
    EXPECT_FALSE(noPath.geometry);
    EXPECT_FLOAT_EQ(noPath.width, 10);
    // A geometry with no figures has empty bounds: fitting falls back to the view box.
    EXPECT_FALSE(badStart.useBounds);
    RECT ink;
    EXPECT_FALSE(InkBounds(ink));
}

TEST_F(IconCanvas, UnsupportedCommandKeepsWhatCameBefore) {
    // The triangle is read; the quadratic curve stops the path, and the figure
    // is ended open, which still fills.
    SvgIcon icon("<svg viewBox=\"0 0 64 64\"><path d=\"M0 0L64 0L0 64Q10 10 20 20L64 64\"/></svg>", false);
    DrawSvgIcon(target.get(), factory.get(), icon, D2D1::RectF(0, 0, 64, 64), brush.get());
    Finish();
    ASSERT_TRUE(icon.geometry);
    EXPECT_TRUE(Covered(5, 5));
    EXPECT_TRUE(Empty(60, 60));
}

TEST_F(IconCanvas, CopiesShareTheGeometry) {
    SvgIcon built("<svg><path d=\"M0 0H10V10H0z\"/></svg>", true);
    DrawSvgIcon(target.get(), factory.get(), built, D2D1::RectF(0, 0, 10, 10), brush.get());
    SvgIcon copy;
    copy = built;
    EXPECT_EQ(copy.geometry.get(), built.geometry.get());
    EXPECT_EQ(copy.paths, built.paths);
    EXPECT_TRUE(copy.useBounds);
    EXPECT_FLOAT_EQ(copy.bounds.right, 10);
    Finish();
}

TEST_F(IconCanvas, EveryMenuIconDrawsInsideItsBox) {
    const char* texts[] = {kMenuHeaderIconSvg, kMenuSettingsIconSvg, kMenuLockIconSvg,
                           kMenuToolsIconSvg,  kMenuHelpIconSvg,     kMenuFeedbackIconSvg,
                           kMenuAboutIconSvg,  kMenuExitIconSvg,     kDefaultToolIconSvg};
    Finish();
    for (const char* text : texts) {
        SvgIcon icon(text, true);
        EXPECT_FALSE(icon.paths.empty());
        target->BeginDraw();
        target->Clear(D2D1::ColorF(0, 0, 0, 0));
        DrawSvgIcon(target.get(), factory.get(), icon, D2D1::RectF(16, 16, 48, 48), brush.get());
        ASSERT_HRESULT_SUCCEEDED(target->EndDraw());
        ASSERT_TRUE(icon.geometry);
        EXPECT_TRUE(icon.useBounds);
        RECT ink;
        ASSERT_TRUE(InkBounds(ink)) << text;
        EXPECT_GE(ink.left, 16);
        EXPECT_GE(ink.top, 16);
        EXPECT_LE(ink.right, 48);
        EXPECT_LE(ink.bottom, 48);
        // fitted to its bounds: the drawing touches two opposite sides of the box
        EXPECT_TRUE((ink.left <= 17 && ink.right >= 47) || (ink.top <= 17 && ink.bottom >= 47)) << text;
        int covered = 0;
        for (int y = 16; y < 48; ++y)
            for (int x = 16; x < 48; ++x) covered += Covered(x, y);
        // an outline icon, neither empty nor a solid block
        EXPECT_GT(covered, 32 * 32 / 8) << text;
        EXPECT_LT(covered, 32 * 32 * 7 / 8) << text;
    }
}

}  // namespace
