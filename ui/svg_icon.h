// Small monochrome icons kept as SVG text and drawn through Direct2D at any
// size. The text is scanned once at construction; the geometry is built on
// the first draw with the factory given then, and every later draw of the
// same icon must pass that same factory. UI thread only.
#pragma once

#include <d2d1.h>

#include <string>
#include <vector>

#include "core/com_ptr.h"

struct SvgIcon {
    // A null text, or one without path elements, gives an icon that draws nothing.
    explicit SvgIcon(const char* svgText = nullptr, bool useBounds = false);

    float width = 1024;  // view box size, icon units
    float height = 1024;
    std::vector<std::string> paths;      // d attribute of each path element
    ComPtr<ID2D1PathGeometry> geometry;  // null until built
    D2D1_FILL_MODE fillMode = D2D1_FILL_MODE_WINDING;
    bool stroke = false;       // outline instead of fill
    float strokeWidth = 1.6f;  // device pixels, with stroke
    bool useBounds = false;    // fit the geometry's bounds instead of the view box
    D2D1_RECT_F bounds{};      // geometry bounds in icon units, once built
};

// Reads the view box size into the icon; false (1024 x 1024 kept) when the
// attribute is missing or does not hold four numbers.
bool ParseViewBox(const char* svgText, SvgIcon& icon);

// Appends one path's figures to an open geometry sink.
void ParseSvgPathData(ID2D1GeometrySink* sink, const std::string& pathData);

// Builds the geometry when it is missing; a failure leaves it null for a
// retry on the next draw.
void EnsureIconGeometry(ID2D1Factory* factory, SvgIcon& icon);

// Fills the icon with the brush, scaled uniformly and centred in the box.
// The target's transform is the same afterwards.
void DrawSvgIcon(ID2D1RenderTarget* target, ID2D1Factory* factory, SvgIcon& icon, const D2D1_RECT_F& box,
                 ID2D1Brush* brush);
