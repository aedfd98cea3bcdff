/*
 * Maps mouse positions to gradient stops and changes the caller's stop list in place. Inserting
 * and dragging set a position, sort the list again and then look the stop up by position and
 * colour, since sorting may change its index. Dragging and erasing also pin the outer stops to 0
 * and 1.
 */
#include "settings_window/gradient_editor.h"

#include <algorithm>
#include <cmath>

#include "core/catalogue.h"
#include "core/clamp01.h"

namespace {

ColorRef BlendChannels(ColorRef a, ColorRef b, float f) {
    ColorRef out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float ca = static_cast<float>((a >> shift) & 0xFFu);
        const float cb = static_cast<float>((b >> shift) & 0xFFu);
        // With f in 0..1 the result stays between both channels and is cut, not rounded: 10 and 21
        // at 0.5 give 15. The top byte of the result stays 0.
        const int v = static_cast<int>(std::trunc(ca + (cb - ca) * f));
        out |= (static_cast<ColorRef>(v) & 0xFFu) << shift;
    }
    return out;
}

}  // namespace

float GradientPositionAt(float px) { return Clamp01((px - 20.0f) / 410.0f); }

RectF StopHandleRect(float position) {
    const float x = 20.0f + 410.0f * position;
    return RectF{x - 9.0f, 324.0f, x + 9.0f, 338.0f};
}

// Where handles overlap, the one earlier in the list wins.
int StopHandleAt(const GradientStops& stops, float px, float py) {
    for (size_t i = 0; i < stops.size(); ++i)
        if (RectContains(StopHandleRect(stops[i].position), px, py)) return static_cast<int>(i);
    return -1;
}

bool GradientHitTest(const GradientStops& stops, float px, float py) {
    return RectContains(RectF{20.0f, 300.0f, 430.0f, 324.0f}, px, py) || StopHandleAt(stops, px, py) >= 0;
}

int FindStop(const GradientStops& stops, float position, ColorRef color) {
    for (size_t i = 0; i < stops.size(); ++i)
        if (stops[i].color == color && std::fabs(stops[i].position - position) < 0.0001f) return static_cast<int>(i);
    return -1;
}

void CloseGradientEnds(GradientStops& stops) {
    if (stops.empty()) return;
    stops.front().position = 0.0f;
    stops.back().position = 1.0f;
}

int InsertStopAt(GradientStops& stops, float px, ColorRef accentA, ColorRef accentB) {
    if (stops.empty()) stops = {GradientStop{0.0f, accentA}, GradientStop{1.0f, accentB}};
    const float t = GradientPositionAt(px);
    auto nextIt = std::find_if(stops.begin(), stops.end(), StopAtOrAfter{t});
    // Beyond the last stop (only when the ends are open) the last stop's colour continues.
    if (nextIt == stops.end()) --nextIt;
    const GradientStop next = *nextIt;
    // At the first stop there is no left neighbour, so both sides are the same stop and its colour
    // is kept.
    const GradientStop prev = nextIt == stops.begin() ? next : *(nextIt - 1);
    // The lower bound avoids a division by zero when two stops share a position.
    const float f = Clamp01((t - prev.position) / std::max(next.position - prev.position, 0.0001f));
    const ColorRef color = BlendChannels(prev.color, next.color, f);
    stops.push_back(GradientStop{t, color});
    std::stable_sort(stops.begin(), stops.end(), StopPositionLess);
    return FindStop(stops, t, color);
}

StopDragResult DragStop(GradientStops& stops, int& draggedStop, float dx, float dy, float px, bool& moved) {
    const int last = static_cast<int>(stops.size()) - 1;
    // The end stops cannot be pulled off, so at least two remain. With dx 12, dy 19 is not enough
    // (20 < 19 fails), but 21 is.
    if (dy > 17.0f && std::fabs(dx) + 8.0f < dy && draggedStop > 0 && draggedStop < last) {
        stops.erase(stops.begin() + draggedStop);
        draggedStop = -1;
        return StopDragResult::kRemoved;
    }
    // draggedStop must be a valid index here. After kRemoved it is -1, so the caller must end the
    // drag.
    GradientStop& s = stops[static_cast<size_t>(draggedStop)];
    s.position = GradientPositionAt(px);
    // A copy, because sorting may put another stop into the slot that s refers to.
    const GradientStop kept = s;
    std::stable_sort(stops.begin(), stops.end(), StopPositionLess);
    // Must come before the ends are closed: closing may move this very stop to 0 or 1, and the
    // search by its kept position would miss it.
    draggedStop = FindStop(stops, kept.position, kept.color);
    CloseGradientEnds(stops);
    moved = moved || std::fabs(dx) > 2.0f || std::fabs(dy) > 2.0f;
    return StopDragResult::kMoved;
}

bool EraseStopAt(GradientStops& stops, float px, float py) {
    if (stops.size() <= 2) return false;
    const int i = StopHandleAt(stops, px, py);
    if (i < 0) return false;
    stops.erase(stops.begin() + i);
    // Erasing an end promotes its neighbour: from 0, 0.4, 1 without the first, the stop at 0.4
    // moves to 0.
    CloseGradientEnds(stops);
    return true;
}
