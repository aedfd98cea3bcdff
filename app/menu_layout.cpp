/*
 * Computes where each part of the popup menu is drawn, what a point hits, and the product page
 * address. The parts of a row all start from MenuRowTop, so they move together. Drawing rectangles
 * are in panel coordinates, while the hit tests take client coordinates and allow for the shadow
 * margin themselves. No state is kept between calls.
 */
#include "app/menu_layout.h"

#include <algorithm>

#include "core/app_identity.h"

namespace {

// The order must match MenuRowIndex, by which the rows are looked up, and kRowIcons in the popup
// menu.
const MenuRow kRows[kMenuRowCount] = {
    {L"选项设置", 18, false}, {L"锁定频谱", 16, false}, {L"周边工具", 16, true}, {L"使用帮助", 16, false},
    {L"问题反馈", 16, false}, {L"关于我们", 16, true},  {L"退出", 14, false},
};

// Highlights leave 8 pixels at the sides and 3 above and below inside a band.
constexpr float kHighlightLeft = 8, kHighlightRight = 172, kHighlightInset = 3;
constexpr float kTextLeft = 52, kTextRight = 156;
constexpr float kIconCentreX = 30;

}  // namespace

const MenuRow* GetMenuRow(int row) { return row >= 0 && row < kMenuRowCount ? &kRows[row] : nullptr; }

const wchar_t* MenuRowLabel(int row, bool locked) {
    if (row == kMenuRowLock) return locked ? L"取消锁定" : L"锁定频谱";
    const MenuRow* entry = GetMenuRow(row);
    return entry ? entry->label : L"";
}

MenuRectF MenuHeaderHighlightRect() { return {kHighlightLeft, kHighlightInset, kHighlightRight, 37}; }
MenuRectF MenuHeaderIconRect() { return {22, 12, 38, 28}; }
MenuRectF MenuHeaderTextRect() { return {kTextLeft, 0, kTextRight, kMenuHeaderHeight}; }

// Row 2 starts at 40 + 40 * 2 = 120.
float MenuRowTop(int row) { return static_cast<float>(kMenuHeaderHeight + kMenuRowHeight * row); }

MenuRectF MenuRowHighlightRect(int row) {
    const float top = MenuRowTop(row);
    return {kHighlightLeft, top + kHighlightInset, kHighlightRight, top + kMenuRowHeight - kHighlightInset};
}

MenuRectF MenuRowIconRect(int row) {
    const MenuRow* entry = GetMenuRow(row);
    const float half = entry ? entry->iconSize * 0.5f : 0.0f;
    // For the settings row, an icon size of 18 gives half 9 and cy 60, so the icon spans 21 to 39
    // across and 51 to 69 down.
    const float cy = MenuRowTop(row) + kMenuRowHeight * 0.5f;
    return {kIconCentreX - half, cy - half, kIconCentreX + half, cy + half};
}

MenuRectF MenuRowTextRect(int row) {
    const float top = MenuRowTop(row);
    return {kTextLeft, top, kTextRight, top + kMenuRowHeight};
}

MenuLine MenuSeparatorLine(int row) {
    // Half a pixel off the grid, so that a 1-pixel line covers one pixel row.
    const float y = MenuRowTop(row) + 39.5f;
    return {16, y, 164, y};
}

MenuPoint MenuWindowOrigin(MenuPoint point, const MenuRect& workArea) {
    // The right and bottom bounds first, so that a work area smaller than
    // the panel keeps the panel's top-left corner visible.
    const int x = std::max(workArea.left, std::min(point.x, workArea.right - kMenuPanelWidth));
    const int y = std::max(workArea.top, std::min(point.y, workArea.bottom - kMenuPanelHeight));
    return {x - kMenuShadowMargin, y - kMenuShadowMargin};
}

bool MenuPointInPanel(int x, int y, int clientWidth, int clientHeight) {
    return x >= kMenuShadowMargin && x < clientWidth - kMenuShadowMargin && y >= kMenuShadowMargin &&
           y < clientHeight - kMenuShadowMargin;
}

bool MenuPointArms(int x, int y, int clientWidth, int clientHeight) {
    return x >= kMenuArmInset && x < clientWidth - kMenuArmInset && y >= kMenuArmInset &&
           y < clientHeight - kMenuArmInset;
}

int MenuRowAt(int x, int y, bool toolsEnabled) {
    const int px = x - kMenuShadowMargin;
    const int py = y - kMenuShadowMargin;
    // The side limits match the highlight. The lower limit keeps the division inside the table: py
    // 319 gives 279 / 40 = 6, and 320 is refused.
    if (px < 8 || px >= 172 || py < kMenuHeaderHeight || py >= kMenuPanelHeight) return -1;
    const int row = (py - kMenuHeaderHeight) / kMenuRowHeight;
    if (row == kMenuRowTools && !toolsEnabled) return -1;
    return row;
}

bool MenuHeaderAt(int x, int y) {
    const int px = x - kMenuShadowMargin;
    const int py = y - kMenuShadowMargin;
    return py >= 0 && py < kMenuHeaderHeight && px >= 12 && px <= 172;
}

std::uint8_t MenuShadowAlpha(int layer) {
    // Layer 10 gives 0.0048 * 255, cut to 1; layer 1 gives 0.012 * 255, cut to 3.
    const double alpha = 0.004 + 0.008 * (11 - layer) / 10.0;
    return static_cast<std::uint8_t>(alpha * 255);
}

std::wstring MakeAppPageUrl(const std::wstring& base, const std::wstring& id) {
    if (base.empty() || id.empty()) return {};
    // A base of "ab//" is cut to "ab". One made only of slashes gives npos and is cut to nothing.
    const size_t end = base.find_last_not_of(L"/\\");
    const std::wstring trimmed = end == std::wstring::npos ? std::wstring() : base.substr(0, end + 1);
    return trimmed + L"/" + id + L".html";
}

std::wstring AppPageUrl() { return MakeAppPageUrl(CloudBaseUrl, CloudAppId); }
