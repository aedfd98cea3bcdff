/*
 * Turns measured text widths and mouse points into the footer's placement and a hit or hover
 * result, keeping no state between calls; AboutCompanyBox starts from AboutFooterX, so both parts
 * of the line shift together.
 */
#include "cloud/about/about_layout.h"

#include <algorithm>

#include "core/web_address.h"

const wchar_t kAboutNotice[] = L"Copyright © ";

// Widths 70 and 130 give (400 - 200) / 2 = 100; widths 70 and 400 would give -35, so the line
// starts at 18 instead.
float AboutFooterX(float noticeWidth, float companyWidth) {
    return std::max(18.0f, (kAboutCardWidth - (noticeWidth + companyWidth)) * 0.5f);
}

RectF AboutCompanyBox(float noticeWidth, float companyWidth) {
    const float left = AboutFooterX(noticeWidth, companyWidth) + noticeWidth;
    return RectF{left, 302.0f, std::min(left + companyWidth + 4.0f, kAboutFooterRight), 322.0f};
}

std::wstring AboutCompanyText(const std::wstring& companyName, const std::wstring& appName) {
    return companyName.empty() ? appName : companyName;
}

bool AboutLinkUsable(const std::wstring& url) { return IsWebAddress(url); }

// A link that is not live falls through to Caption, so its spot drags the window. Card x 400
// already counts as outside.
AboutHit AboutHitTest(float x, float y, bool serviceLive, bool websiteLive) {
    if (x < 0.0f || y < 0.0f || x >= kAboutCardWidth || y >= kAboutCardHeight) return AboutHit::Outside;
    if (RectContains(CloseButtonBounds(kAboutCardWidth), x, y)) return AboutHit::Close;
    if (serviceLive && RectContains(ServiceButtonRect(), x, y)) return AboutHit::Service;
    if (websiteLive && RectContains(CompanyLinkRect(), x, y)) return AboutHit::Website;
    return AboutHit::Caption;
}

AboutHover AboutHoverAt(float x, float y, bool serviceLive, bool websiteLive) {
    AboutHover hover;
    hover.closeHot = RectContains(CloseButtonBounds(kAboutCardWidth), x, y);
    hover.serviceHot = serviceLive && RectContains(ServiceButtonRect(), x, y);
    hover.websiteHot = websiteLive && RectContains(CompanyLinkRect(), x, y);
    return hover;
}
