// Editing rules of the user's own gradient on the settings page: handle hit
// tests, inserting a stop with the colour the bar shows, dragging, removal by
// dragging down, erasing, and closing the ends. Page coordinates; the bar is
// (20,300)-(430,324) and position p lies at x = 20 + 410 p. Pure.
#pragma once

#include "core/app_settings.h"
#include "ui/draw_geometry.h"

// Page x to a gradient position, clamped to 0..1.
float GradientPositionAt(float px);
RectF StopHandleRect(float position);  // (x - 9, 324)-(x + 9, 338)
// First stop whose handle holds the point, -1 none.
int StopHandleAt(const GradientStops& stops, float px, float py);
// The bar or any handle holds the point.
bool GradientHitTest(const GradientStops& stops, float px, float py);

// First stop with this colour and a position within 0.0001, -1 none.
int FindStop(const GradientStops& stops, float position, ColorRef color);

// First position 0, last position 1.
void CloseGradientEnds(GradientStops& stops);

// Inserts a stop at page x with the colour the bar shows there and sorts;
// returns its index. An empty gradient first takes the two accent stops
// (accentA at 0, accentB at 1) that the bar shows for it.
int InsertStopAt(GradientStops& stops, float px, ColorRef accentA, ColorRef accentB);

// One mouse move of a stop drag. Removed: an inner stop dragged more than 17
// pixels down (and more down than sideways by 8) is erased; else the stop
// follows x, the list is sorted, the ends are closed and draggedStop follows
// the stop. moved is or-ed with a movement beyond 2 pixels.
enum class StopDragResult { kMoved, kRemoved };
StopDragResult DragStop(GradientStops& stops, int& draggedStop, float dx, float dy, float px, bool& moved);

// Right click: erases the stop under the point when more than 2 remain and
// closes the ends; false when nothing was erased.
bool EraseStopAt(GradientStops& stops, float px, float py);
