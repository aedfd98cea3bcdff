// Geometry and hit tests of the about window, in card coordinates (client
// coordinates less the 10-pixel shadow margin). Pure.
#pragma once

#include <string>

#include "ui/draw_geometry.h"

constexpr int kAboutWindowWidth = 420;
constexpr int kAboutWindowHeight = 370;
constexpr float kAboutCardWidth = 400.0f;
constexpr float kAboutCardHeight = 350.0f;
constexpr int kAboutShadow = 10;

// The program icon: 68 x 68 at (176, 82) of the window's pixel buffer.
constexpr int kAboutIconX = 176;
constexpr int kAboutIconY = 82;
constexpr int kAboutIconSize = 68;

inline RectF ProductNameRect() { return RectF{80.0f, 157.0f, 320.0f, 197.0f}; }
// Hangs off the name's top right: (250, 139)-(292, 161).
inline RectF VersionBadgeRect() {
    const RectF name = ProductNameRect();
    return RectF{name.right - 70.0f, name.top - 18.0f, name.right - 28.0f, name.top + 4.0f};
}
inline RectF ServiceButtonRect() { return RectF{122.0f, 227.0f, 278.0f, 263.0f}; }
// Fixed, whatever the company name's width.
inline RectF CompanyLinkRect() { return RectF{180.0f, 302.0f, 368.0f, 322.0f}; }

// Left end of the bottom line of notice and company name: centred on the
// card, or at 18 when the line is wider than 364.
float AboutFooterX(float noticeWidth, float companyWidth);
// The company name's box on that line: after the notice, 4 pixels wider than
// the name, but never past x 386, so that a name too long for the card is cut
// (with an ellipsis) inside it.
constexpr float kAboutFooterRight = 386.0f;
RectF AboutCompanyBox(float noticeWidth, float companyWidth);

// The bottom line: a fixed notice and the company name, the product name
// standing in when the cloud gave none.
extern const wchar_t kAboutNotice[];
std::wstring AboutCompanyText(const std::wstring& companyName, const std::wstring& appName);

// A link from the cloud answer is live (hover, click, hit as client area)
// only when it is a web address; anything else is treated as missing.
bool AboutLinkUsable(const std::wstring& url);

enum class AboutHit { Outside, Close, Service, Website, Caption };

// What a card point is: outside the card, one of the live elements, or the
// rest of the card (which drags the window).
AboutHit AboutHitTest(float x, float y, bool serviceLive, bool websiteLive);

struct AboutHover {
    bool closeHot = false;
    bool serviceHot = false;
    bool websiteHot = false;
};
AboutHover AboutHoverAt(float x, float y, bool serviceLive, bool websiteLive);
