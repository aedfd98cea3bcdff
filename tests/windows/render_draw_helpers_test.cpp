// The shared drawing pieces of the secondary windows, drawn into a DIB.
#include <windows.h>

#include <d2d1.h>

#include <gtest/gtest.h>

#include "core/com_ptr.h"
#include "render/graphics_factories.h"
#include "support/dib_render_target.h"
#include "ui/draw_helpers.h"

namespace {

constexpr int kW = 470;
constexpr int kH = 390;

class DrawHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureGraphicsFactories();
        ASSERT_TRUE(SharedD2DFactory);
        ASSERT_HRESULT_SUCCEEDED(BeginDibRenderTarget(SharedD2DFactory.get(), canvas_, target_));
        ASSERT_TRUE(SUCCEEDED(target_->CreateSolidColorBrush(D2D1_COLOR_F{0, 0, 0, 1}, brush_.put())));
    }
    void TearDown() override {
        brush_.Reset();
        target_.Reset();
    }
    void Finish() { ASSERT_TRUE(SUCCEEDED(target_->EndDraw())); }
    // 0xAARRGGBB, premultiplied.
    std::uint32_t At(int x, int y) const { return canvas_.Value(x, y); }
    static int Alpha(std::uint32_t v) { return static_cast<int>(v >> 24); }

    DibCanvas canvas_{kW, kH};
    ComPtr<ID2D1DCRenderTarget> target_;
    ComPtr<ID2D1SolidColorBrush> brush_;
};

TEST_F(DrawHelpers, ShadowPanelCardAndTransform) {
    DrawShadowPanel(target_.get(), brush_.get(), 450, 370, 10, ColorFromRef(0xFFFFFF, 255));
    // After the panel, card coordinates: (0, 0) lands on (10, 10).
    brush_->SetColor(ColorFromRef(0x0000FF, 255));
    target_->FillRectangle(D2D1_RECT_F{0, 0, 1, 1}, brush_.get());
    target_->SetTransform(D2D1::Matrix3x2F::Identity());
    Finish();
    EXPECT_EQ(At(10, 10), 0xFFFF0000u);    // the red dot
    EXPECT_EQ(At(200, 200), 0xFFFFFFFFu);  // white card
    EXPECT_GT(Alpha(At(5, 200)), 0);       // faint shadow left of the card
    EXPECT_LT(Alpha(At(5, 200)), 20);
    EXPECT_EQ(At(5, 200) & 0x00FFFFFFu, 0u);  // black
    EXPECT_GT(Alpha(At(200, 385)), 0);        // the shadow reaches lower than higher
    EXPECT_EQ(Alpha(At(200, 1)), 0);
}

TEST_F(DrawHelpers, NoShadowWithSizeZero) {
    DrawShadowPanel(target_.get(), brush_.get(), 100, 50, 0, ColorFromRef(0xFFFFFF, 255));
    target_->SetTransform(D2D1::Matrix3x2F::Identity());
    Finish();
    EXPECT_EQ(At(50, 25), 0xFFFFFFFFu);
    EXPECT_EQ(Alpha(At(50, 52)), 0);
    EXPECT_EQ(Alpha(At(102, 25)), 0);
}

TEST_F(DrawHelpers, CloseButtonTurnsRedWhenHot) {
    const D2D1_COLOR_F normal = ColorFromRef(kCloseButtonColor, 255);
    const D2D1_COLOR_F hot = ColorFromRef(kCloseButtonHotColor, 255);
    DrawCloseButton(target_.get(), brush_.get(), 450, false, normal, hot);
    target_->SetTransform(D2D1::Matrix3x2F::Translation(0, 100));
    DrawCloseButton(target_.get(), brush_.get(), 450, true, normal, hot);
    Finish();
    // The X's centre (422, 29): both strokes cross there.
    EXPECT_EQ(At(422, 29) & 0x00FFFFFFu, 0x006B7784u);
    EXPECT_EQ(At(422, 129) & 0x00FFFFFFu, 0x00DC2626u);
    EXPECT_EQ(Alpha(At(412, 29)), 0);  // inside the button box but off the strokes
}

TEST_F(DrawHelpers, ScrollbarTrackAndThumb) {
    DrawScrollbar(target_.get(), brush_.get(), D2D1_RECT_F{100, 50, 106, 350}, 120, 60, false);
    DrawScrollbar(target_.get(), brush_.get(), D2D1_RECT_F{200, 50, 206, 350}, 120, 60, true);
    Finish();
    EXPECT_EQ(At(103, 80), 0xFFE2E8F0u);   // track
    EXPECT_EQ(At(103, 150), 0xFF8C97A3u);  // thumb, normal
    EXPECT_EQ(At(203, 150), 0xFF1F97F7u);  // thumb, hot
    EXPECT_EQ(At(203, 300), 0xFFE2E8F0u);
}

TEST_F(DrawHelpers, TitleBarFillSeparatorAndClippedTitle) {
    ComPtr<IDWriteTextFormat> format;
    ASSERT_TRUE(SUCCEEDED(SharedDWriteFactory->CreateTextFormat(
        L"Microsoft YaHei UI", nullptr, DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL,
        16.0f, L"zh-cn", format.put())));
    DrawTitleBar(target_.get(), brush_.get(), format.get(),
                 L"软件更新 with a title far too long for its box so that it must be clipped", 450);
    Finish();
    EXPECT_EQ(format->GetParagraphAlignment(), DWRITE_PARAGRAPH_ALIGNMENT_CENTER);
    EXPECT_EQ(At(5, 30), 0xFFFFFFFFu);  // white bar
    // The 1-px separator centred on y 57 greys rows 56 and 57 (#E2E8F0 at full cover).
    EXPECT_LT((At(200, 56) & 0xFF) + (At(200, 57) & 0xFF), 2 * 255);
    EXPECT_GE(At(200, 56) & 0xFF, 0xF0u);
    EXPECT_GE(At(200, 57) & 0xFF, 0xF0u);
    EXPECT_EQ(At(200, 50), 0xFFFFFFFFu);
    EXPECT_EQ(Alpha(At(200, 62)), 255);  // rounded bar reaches y 63
    EXPECT_EQ(Alpha(At(200, 64)), 0);
    int darkLeft = 0, darkInRightMargin = 0;
    for (int y = 5; y < 58; ++y) {  // below the rounded corners
        for (int x = 22; x < 60; ++x)
            if ((At(x, y) & 0xFF) < 200) ++darkLeft;
        for (int x = 450 - 62 + 2; x < 450; ++x)  // 2 px for the edge's antialiasing
            if ((At(x, y) & 0xFF) < 200) ++darkInRightMargin;
    }
    EXPECT_GT(darkLeft, 10);          // the title starts at x 22
    EXPECT_EQ(darkInRightMargin, 0);  // and is clipped at w - 62
}

}  // namespace
