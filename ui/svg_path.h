// Reading the small subset of SVG that the program's icons use: the view box,
// the fill rule, the d attribute of each path element, and path data with the
// commands M L H V C S A Z (absolute and relative). Pure: no Windows header.
// The path reader produces a list of figure operations that the Direct2D side
// (ui/svg_icon.h) replays into a geometry sink.
#pragma once

#include <string>
#include <vector>

struct SvgPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// One operation of a geometry sink, in the order the sink receives them.
enum class SvgOpKind {
    BeginFigure,  // p[0]: start point (the figure is filled)
    EndFigureOpen,
    EndFigureClosed,
    Line,    // p[0]: end point
    Bezier,  // p[0], p[1]: control points, p[2]: end point
    Arc,     // p[0]: end point; radii, rotation (degrees), flags below
};

struct SvgPathOp {
    SvgOpKind kind = SvgOpKind::Line;
    SvgPoint p[3];
    float radiusX = 0.0f;
    float radiusY = 0.0f;
    float rotation = 0.0f;  // degrees
    bool largeArc = false;
    bool clockwise = false;  // sweep flag set
};

using SvgPathOps = std::vector<SvgPathOp>;

// Skips white space and commas, then converts one number with strtof.
// On success stores it, moves the cursor past it and returns true; otherwise
// the cursor stays where it was.
bool ReadSvgNumber(const char*& cursor, float& out);

// The size (third and fourth numbers) of the first viewBox="..." attribute.
// False, with width and height untouched, when it is missing or does not
// hold four numbers.
bool ParseViewBoxSize(const char* svgText, float& width, float& height);

// True when the text asks for the even-odd fill rule (double or single quotes).
bool SvgWantsEvenOdd(const char* svgText);

// The d attribute values of the path elements in document order, by plain
// substring search. A value without a closing quote ends the extraction.
std::vector<std::string> ExtractSvgPaths(const char* svgText);

// Appends the operations of one path's data to ops. Reading stops at the
// first unsupported command or unreadable number; an open figure is then
// ended open, and what was read before stays.
void ParseSvgPathOps(const std::string& pathData, SvgPathOps& ops);

// Uniform fit of a source rectangle into a box, centred: device point =
// source point * scale + offset.
struct SvgFit {
    float scale = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
};

// False when the source has no area (nothing is drawn then).
bool ComputeSvgFit(float boxLeft, float boxTop, float boxRight, float boxBottom, float sourceLeft, float sourceTop,
                   float sourceWidth, float sourceHeight, SvgFit& fit);
