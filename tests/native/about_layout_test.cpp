/*
 * Pins the geometry and mouse rules of a 400 by 350 card with literal coordinates. The first tests
 * fix the rectangles and the arithmetic of the centred footer line; the later ones feed points on
 * and just past those rectangles to the hit test and the hover function. Moving an element
 * therefore means changing its rectangle here and the edge points further down.
 */
#include <gtest/gtest.h>

#include "cloud/about/about_layout.h"
#include "support/rect_expect.h"

namespace {

using testing_support::ExpectRect;

TEST(AboutLayout, ElementRectangles) {
    ExpectRect(ProductNameRect(), 80, 157, 320, 197);
    ExpectRect(VersionBadgeRect(), 250, 139, 292, 161);
    ExpectRect(ServiceButtonRect(), 122, 227, 278, 263);
    ExpectRect(CompanyLinkRect(), 180, 302, 368, 322);
    ExpectRect(CloseButtonBounds(kAboutCardWidth), 360, 17, 384, 41);
}

TEST(AboutLayout, FooterCentredUnlessWiderThanTheCardAllows) {
    // Half of what the two widths leave free: (400 - 60 - 40) / 2 = 150. Once the sum passes 364
    // the result stays at the margin of 18 and no longer shrinks.
    EXPECT_FLOAT_EQ(AboutFooterX(60, 40), 150);
    EXPECT_FLOAT_EQ(AboutFooterX(200, 164), 18);  // exactly 364 wide
    EXPECT_FLOAT_EQ(AboutFooterX(300, 200), 18);
    EXPECT_FLOAT_EQ(AboutFooterX(0, 0), 200);
}

TEST(AboutLayout, CompanyBoxEndsInsideTheCard) {
    // The left edge is the footer's x plus the first width, 150 + 60 = 210. The right edge adds
    // the second width and 4 more, 210 + 40 + 4 = 254, and is capped at 386.
    ExpectRect(AboutCompanyBox(60, 40), 210, 302, 254, 322);
    ExpectRect(AboutCompanyBox(200, 164), 218, 302, 386, 322);  // the widest line that fits
    ExpectRect(AboutCompanyBox(70, 700), 88, 302, 386, 322);    // cut at the card's margin
    ExpectRect(AboutCompanyBox(70, 100000), 88, 302, 386, 322);
}

TEST(AboutLayout, CompanyFallsBackToTheProductName) {
    EXPECT_EQ(AboutCompanyText(L"", L"Tonfel频谱"), L"Tonfel频谱");
    EXPECT_EQ(AboutCompanyText(L"奥维克", L"Tonfel频谱"), L"奥维克");
}

TEST(AboutLayout, OnlyWebAddressesAreLiveLinks) {
    struct Case {
        const wchar_t* url;
        bool live;
    } cases[] = {
        {L"https://example.com/service", true},
        {L"http://a", true},
        {L"", false},
        {L"file:///C:/Windows/notepad.exe", false},
        {L"C:\\tool.exe", false},
        {L"https://", false},
        {L"mailto:x@example.com", false},
        {L"javascript:alert(1)", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AboutLinkUsable(c.url), c.live) << testing::PrintToString(std::wstring(c.url));
}

// Left and top edges belong to an element, right and bottom edges do not: x = 360 is Close, x =
// 384 is Caption. An element whose flag is false falls through to Caption, so the card can be
// dragged there.
TEST(AboutLayout, HitTestSortsCardPoints) {
    struct Case {
        float x, y;
        // Close ignores both flags, so it is hit even when they are false.
        bool service, website;
        AboutHit hit;
    } cases[] = {
        {-1, 5, true, true, AboutHit::Outside},       {5, -0.5f, true, true, AboutHit::Outside},
        {400, 5, true, true, AboutHit::Outside},      {5, 350, true, true, AboutHit::Outside},
        {399, 349, true, true, AboutHit::Caption},    {0, 0, true, true, AboutHit::Caption},
        {360, 17, false, false, AboutHit::Close},     {383.9f, 40.9f, false, false, AboutHit::Close},
        {384, 30, false, false, AboutHit::Caption},   {122, 227, true, false, AboutHit::Service},
        {200, 262.5f, true, true, AboutHit::Service}, {278, 240, true, true, AboutHit::Caption},
        {200, 240, false, true, AboutHit::Caption},   {180, 302, false, true, AboutHit::Website},
        {367, 321, true, true, AboutHit::Website},    {368, 310, true, true, AboutHit::Caption},
        {200, 310, true, false, AboutHit::Caption},
    };
    for (const Case& c : cases) EXPECT_EQ(AboutHitTest(c.x, c.y, c.service, c.website), c.hit) << c.x << "," << c.y;
}

TEST(AboutLayout, HoverFollowsLiveElementsOnly) {
    AboutHover h = AboutHoverAt(370, 20, false, false);
    EXPECT_TRUE(h.closeHot);
    EXPECT_FALSE(h.serviceHot || h.websiteHot);
    // The point lies inside the service button, but its flag is false, so nothing lights up.
    h = AboutHoverAt(200, 240, false, true);
    EXPECT_FALSE(h.closeHot || h.serviceHot || h.websiteHot);
    h = AboutHoverAt(200, 240, true, false);
    EXPECT_TRUE(h.serviceHot);
    h = AboutHoverAt(190, 310, true, true);
    EXPECT_TRUE(h.websiteHot);
    EXPECT_FALSE(h.serviceHot || h.closeHot);
}

}  // namespace
