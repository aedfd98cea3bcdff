/*
 * Turns a tool count, a scroll offset and a pointer position into rectangles, hits and new
 * offsets. The offset is counted in rows, may be fractional and runs from 0 to the number of rows
 * beyond the three visible ones. Thumb position and drag are inverse mappings over the same
 * travel, so they must change together.
 */
#include "cloud/tools/tools_layout.h"

#include <algorithm>
#include <cmath>

// Rounds up: 13 tools make (13 + 3) / 4 = 4 rows, which leaves one row to scroll.
int ToolRowCount(int toolCount) { return toolCount <= 0 ? 0 : (toolCount + 3) / 4; }

float MaxToolScroll(int toolCount) { return static_cast<float>(std::max(0, ToolRowCount(toolCount) - 3)); }

RectF ToolTileRect(int index, float scrollRows) {
    // Steps are tile size plus gap, 130 across and 120 down. Unscrolled, the third row ends at 82
    // + 240 + 100 = 422, exactly the grid's bottom.
    const float left = kToolGridLeft + static_cast<float>(index % 4) * 130.0f;
    const float top = kToolGridTop + (static_cast<float>(index / 4) - scrollRows) * 120.0f;
    return RectF{left, top, left + 100.0f, top + 100.0f};
}

RectF ToolButtonRect(const RectF& tile) {
    return RectF{tile.left + 12.0f, tile.top + 37.0f, tile.right - 12.0f, tile.top + 63.0f};
}

RectF ToolIconRect(const RectF& tile) {
    return RectF{tile.left + 34.0f, tile.top + 20.0f, tile.right - 34.0f, tile.top + 52.0f};
}

RectF ToolNameRect(const RectF& tile) {
    return RectF{tile.left + 6.0f, tile.top + 62.0f, tile.right - 6.0f, tile.top + 84.0f};
}

bool ToolScrollbarActive(int toolCount) { return ToolRowCount(toolCount) > 3; }

bool InToolScrollStrip(int toolCount, float x, float y) {
    return ToolScrollbarActive(toolCount) && x >= 532.0f && x <= 546.0f && y >= kToolGridTop && y < kToolGridBottom;
}

float ToolThumbHeight(int toolCount) {
    const int rows = ToolRowCount(toolCount);
    // 1020 is three visible rows times the 340 track, so 4 rows give a thumb of 255. From 29 rows
    // on the minimum of 36 applies.
    return rows <= 0 ? kToolTrackHeight : std::max(36.0f, 1020.0f / static_cast<float>(rows));
}

float ToolThumbTop(int toolCount, float scrollRows) {
    const float maxScroll = MaxToolScroll(toolCount);
    if (maxScroll <= 0.0f) return kToolGridTop;
    return kToolGridTop + (kToolTrackHeight - ToolThumbHeight(toolCount)) * scrollRows / maxScroll;
}

int ToolTileAt(int toolCount, float scrollRows, float x, float y) {
    // Tiles scrolled out of view still have rectangles, so points outside the grid are refused
    // first.
    if (!RectContains(ToolGridRect(), x, y)) return -1;
    for (int i = 0; i < toolCount; ++i)
        if (RectContains(ToolTileRect(i, scrollRows), x, y)) return i;
    return -1;
}

float ClampToolScroll(int toolCount, float scrollRows) {
    // NaN (never produced here, but cheap to rule out) falls back to the top.
    if (!(scrollRows >= 0.0f)) return 0.0f;
    return std::min(scrollRows, MaxToolScroll(toolCount));
}

float ToolScrollForDrag(int toolCount, float pointerY, float grabOffset) {
    const float h = ToolThumbHeight(toolCount);
    const float travel = kToolTrackHeight - h;
    if (travel <= 0.0f) return 0.0f;
    const float top = std::clamp(pointerY - grabOffset, kToolGridTop, kToolGridBottom - h);
    // With 4 rows the travel is 340 - 255 = 85; a thumb top of 124.5 lies 42.5 down and gives half
    // a row.
    return (top - kToolGridTop) * MaxToolScroll(toolCount) / travel;
}

float ToolThumbGrabOffset(int toolCount, float scrollRows, float pointerY) {
    const float h = ToolThumbHeight(toolCount);
    const float top = ToolThumbTop(toolCount, scrollRows);
    return (pointerY >= top && pointerY <= top + h) ? pointerY - top : h / 2.0f;
}

float ToolScrollForWheel(int toolCount, float scrollRows, int wheelDelta) {
    // A positive delta scrolls towards the top.
    return std::clamp(scrollRows - static_cast<float>(wheelDelta) / 120.0f, 0.0f, MaxToolScroll(toolCount));
}

ToolsHit ToolsHitTest(float x, float y) {
    if (x < 0.0f || y < 0.0f || x >= kToolsCardWidth || y >= kToolsCardHeight) return ToolsHit::Outside;
    if (RectContains(CloseButtonBounds(kToolsCardWidth), x, y)) return ToolsHit::Close;
    if (x >= kToolGridLeft && x < 546.0f && y >= kToolGridTop && y < kToolGridBottom) return ToolsHit::Client;
    return ToolsHit::Caption;
}

float ToolSpinnerPillX(int step) {
    // Maps the sine to 0..1, so the centre swings between 224 and 336, starting at 280.
    const float p = (std::sin(6.2831855f * static_cast<float>(step) / 8.0f) + 1.0f) * 0.5f;
    return 280.0f + (p - 0.5f) * 112.0f;
}
