// Geometry, hit tests and scrolling of the peripheral tools window: a grid of
// 100 x 100 tiles, four to a row, three rows visible, and a scroll bar when
// there are more. Card coordinates (client coordinates less the 10-pixel
// shadow margin), floats. Pure.
#pragma once

#include "ui/draw_geometry.h"

constexpr int kToolsWindowWidth = 580;
constexpr int kToolsWindowHeight = 470;
constexpr float kToolsCardWidth = 560.0f;
constexpr float kToolsCardHeight = 450.0f;
constexpr int kToolsShadow = 10;

constexpr float kToolGridLeft = 30.0f;
constexpr float kToolGridTop = 82.0f;
constexpr float kToolGridRight = 530.0f;
constexpr float kToolGridBottom = 422.0f;
constexpr float kToolTrackHeight = 340.0f;

int ToolRowCount(int toolCount);
float MaxToolScroll(int toolCount);
RectF ToolTileRect(int index, float scrollRows);
RectF ToolButtonRect(const RectF& tile);
RectF ToolIconRect(const RectF& tile);
RectF ToolNameRect(const RectF& tile);
inline RectF ToolGridRect() { return RectF{kToolGridLeft, kToolGridTop, kToolGridRight, kToolGridBottom}; }
inline RectF ToolTrackRect() { return RectF{536.0f, kToolGridTop, 542.0f, kToolGridBottom}; }
// Box of the status line in the title bar.
inline RectF ToolStatusRect() { return RectF{108.0f, 24.0f, 506.0f, 50.0f}; }

// The scroll bar exists only with more than three rows.
bool ToolScrollbarActive(int toolCount);
// x 532 to 546 inclusive, y 82 to below 422, and only while active.
bool InToolScrollStrip(int toolCount, float x, float y);
float ToolThumbHeight(int toolCount);
float ToolThumbTop(int toolCount, float scrollRows);

// The tile under a point of the grid area, -1 outside it or between tiles.
int ToolTileAt(int toolCount, float scrollRows, float x, float y);

// Scroll offset that puts the thumb's top at pointerY - grabOffset, clamped.
float ToolScrollForDrag(int toolCount, float pointerY, float grabOffset);
// Where in the thumb a press grabs it: the offset inside it, or its middle
// when the press is on the track outside the thumb.
float ToolThumbGrabOffset(int toolCount, float scrollRows, float pointerY);
// One notch (120) scrolls one row; the result is clamped to 0..MaxToolScroll.
float ToolScrollForWheel(int toolCount, float scrollRows, int wheelDelta);
float ClampToolScroll(int toolCount, float scrollRows);

enum class ToolsHit { Outside, Close, Client, Caption };
// Outside the card transparent, the close button, grid and scroll strip the
// client area, the rest of the card drags the window.
ToolsHit ToolsHitTest(float x, float y);

// Centre x of the loading spinner's pill at a step 0..7.
float ToolSpinnerPillX(int step);
