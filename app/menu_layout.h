// The popup menu's geometry, rows and hit tests, and the product page
// address. Pure: no Windows header. Lengths are pixels; panel coordinates are
// window client coordinates minus the shadow margin.
#pragma once

#include <cstdint>
#include <string>

constexpr int kMenuRowCount = 7;
constexpr int kMenuPanelWidth = 180;
constexpr int kMenuHeaderHeight = 40;
constexpr int kMenuRowHeight = 40;
constexpr int kMenuShadowMargin = 10;
// The pointer must come this far inside the window (15 inside the panel's
// edge) before leaving the menu closes it.
constexpr int kMenuArmInset = 25;

constexpr int kMenuPanelHeight = kMenuHeaderHeight + kMenuRowHeight * kMenuRowCount;  // 320
constexpr int kMenuWindowWidth = kMenuPanelWidth + 2 * kMenuShadowMargin;             // 200
constexpr int kMenuWindowHeight = kMenuPanelHeight + 2 * kMenuShadowMargin;           // 340

enum MenuRowIndex {
    kMenuRowSettings = 0,
    kMenuRowLock = 1,
    kMenuRowTools = 2,
    kMenuRowHelp = 3,
    kMenuRowFeedback = 4,
    kMenuRowAbout = 5,
    kMenuRowExit = 6,
};

struct MenuRow {
    const wchar_t* label;  // the lock row's label depends on the lock state
    int iconSize;          // square, pixels
    bool separatorBelow;
};

// The row table, index = position from the top; null for other indices.
const MenuRow* GetMenuRow(int row);

// The label shown for a row; the lock row reads the current lock state.
const wchar_t* MenuRowLabel(int row, bool locked);

struct MenuRectF {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// Panel-coordinate rectangles of the header and of row r (0..6).
MenuRectF MenuHeaderHighlightRect();
MenuRectF MenuHeaderIconRect();
MenuRectF MenuHeaderTextRect();
float MenuRowTop(int row);
MenuRectF MenuRowHighlightRect(int row);
MenuRectF MenuRowIconRect(int row);
MenuRectF MenuRowTextRect(int row);
// The separator line below a row: y is the line's centre.
struct MenuLine {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
MenuLine MenuSeparatorLine(int row);

struct MenuPoint {
    int x = 0, y = 0;
};
struct MenuRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Top-left corner of the menu window for a click at point, keeping the
// panel inside the work area (the shadow margin may stick out).
MenuPoint MenuWindowOrigin(MenuPoint point, const MenuRect& workArea);

// Client point inside the panel (the margin lets the mouse through).
bool MenuPointInPanel(int x, int y, int clientWidth, int clientHeight);

// Client point far enough inside to arm closing on leave.
bool MenuPointArms(int x, int y, int clientWidth, int clientHeight);

// Row under a client point, -1 for none; a disabled tools row counts as none.
int MenuRowAt(int x, int y, bool toolsEnabled);

// Header link under a client point (its right edge is inclusive).
bool MenuHeaderAt(int x, int y);

// Alpha byte of shadow layer i (10 outermost .. 1 innermost).
std::uint8_t MenuShadowAlpha(int layer);

// base + "/" + id + ".html" with every trailing slash and backslash of base
// dropped; empty when either part is empty.
std::wstring MakeAppPageUrl(const std::wstring& base, const std::wstring& id);

// The product page from CloudBaseUrl and CloudAppId, or empty.
std::wstring AppPageUrl();
