/*
 * Reads SVG text by substring search and turns path data into a flat list of sink operations,
 * without touching Direct2D. ParseSvgPathOps is a loop over a character cursor that remembers the
 * current point, the start of the figure and the last control point, since relative, closing and
 * smooth commands depend on them. The number readers move that cursor only on success, and bad
 * input ends the reading with the operations gathered so far. ComputeSvgFit separately works out
 * how a source rectangle is placed in a box.
 */
#include "ui/svg_path.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The cast matters: the character functions are undefined for negative values, which a plain char
// above 127 can have.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool IsAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

void SkipSeparators(const char*& cursor) {
    while (*cursor && (IsSpace(*cursor) || *cursor == ',')) ++cursor;
}

enum class Segment { None, Cubic, Smooth };

// Reads count numbers into out; all or nothing.
bool ReadNumbers(const char*& cursor, float* out, int count) {
    // Reads on a copy, so a failure part way leaves the caller's cursor in place, though out may
    // already hold the first numbers.
    const char* at = cursor;
    for (int i = 0; i < count; ++i)
        if (!ReadSvgNumber(at, out[i])) return false;
    cursor = at;
    return true;
}

SvgPoint Offset(SvgPoint base, float x, float y, bool relative) {
    return relative ? SvgPoint{base.x + x, base.y + y} : SvgPoint{x, y};
}

SvgPathOp MakeOp(SvgOpKind kind, SvgPoint p0 = {}, SvgPoint p1 = {}, SvgPoint p2 = {}) {
    SvgPathOp op;
    op.kind = kind;
    op.p[0] = p0;
    op.p[1] = p1;
    op.p[2] = p2;
    return op;
}

}  // namespace

bool ReadSvgNumber(const char*& cursor, float& out) {
    const char* at = cursor;
    SkipSeparators(at);
    char* end = nullptr;
    const float value = std::strtof(at, &end);
    // strtof leaves end at its start when it converts nothing. It also stops where a number can't
    // go on, so "10-5" gives 10 and then -5 without a separator.
    if (end == at) return false;
    out = value;
    cursor = end;
    return true;
}

bool ParseViewBoxSize(const char* svgText, float& width, float& height) {
    if (!svgText) return false;
    const char* attr = std::strstr(svgText, "viewBox=\"");
    if (!attr) return false;
    // Read into locals so that a partial match leaves the caller's size alone.
    float x = 0, y = 0, w = 0, h = 0;
    if (std::sscanf(attr + 9, "%f %f %f %f", &x, &y, &w, &h) != 4) return false;
    width = w;
    height = h;
    return true;
}

bool SvgWantsEvenOdd(const char* svgText) {
    if (!svgText) return false;
    return std::strstr(svgText, "fill-rule=\"evenodd\"") || std::strstr(svgText, "fill-rule='evenodd'");
}

std::vector<std::string> ExtractSvgPaths(const char* svgText) {
    std::vector<std::string> paths;
    if (!svgText) return paths;
    const char* p = svgText;
    for (;;) {
        const char* element = std::strstr(p, "<path");
        if (!element) break;
        // The leading space keeps the tail of id=" from matching.
        const char* attr = std::strstr(element, " d=\"");
        if (!attr) {
            p = element + 5;
            continue;
        }
        const char* value = attr + 4;
        const char* close = std::strchr(value, '"');
        // Without a closing quote the value has no end, and nothing after it can be told apart
        // from it.
        if (!close) break;
        paths.emplace_back(value, close);
        p = close + 1;
    }
    return paths;
}

void ParseSvgPathOps(const std::string& pathData, SvgPathOps& ops) {
    const char* c = pathData.c_str();
    SvgPoint current, figureStart, lastControl;
    char command = 0;
    Segment previous = Segment::None;
    bool figureOpen = false;

    for (;;) {
        SkipSeparators(c);
        if (!*c) break;
        // A number in place of a letter repeats the last command, so "L 1 2 3 4" gives two lines.
        // Data that starts with a number, or has one right after Z, has no command to repeat and
        // ends the reading.
        if (IsAlpha(*c))
            command = *c++;
        else if (!command)
            break;

        const bool relative = std::islower(static_cast<unsigned char>(command)) != 0;
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
        // Relative coordinates and control points all count from where the segment starts, so this
        // copy stays fixed while current moves on.
        const SvgPoint start = current;
        Segment kind = Segment::None;

        if (upper == 'Z') {
            if (figureOpen) {
                ops.push_back(MakeOp(SvgOpKind::EndFigureClosed));
                // A relative command after Z counts from the start of the closed figure: "M10 10
                // l5 0 z m2 0" begins its second figure at (12, 10).
                current = figureStart;
                figureOpen = false;
            }
            command = 0;
            previous = Segment::None;
            continue;
        }
        if (upper == 'M') {
            float v[2];
            if (!ReadNumbers(c, v, 2)) break;
            current = Offset(start, v[0], v[1], relative);
            // A new M without a Z before it leaves the earlier figure open, and the sink must see
            // that end before the next begin.
            if (figureOpen) ops.push_back(MakeOp(SvgOpKind::EndFigureOpen));
            ops.push_back(MakeOp(SvgOpKind::BeginFigure, current));
            figureStart = current;
            figureOpen = true;
            // Further pairs after M are lines, not moves: "m5 5 10 0" begins at (5, 5) and draws a
            // line to (15, 5).
            command = relative ? 'l' : 'L';
            previous = Segment::None;
            continue;
        }
        // Drawing needs a figure begun by M, also after a Z; without one the sink would get a
        // segment outside any figure.
        if (!figureOpen) break;

        if (upper == 'L') {
            float v[2];
            if (!ReadNumbers(c, v, 2)) break;
            current = Offset(start, v[0], v[1], relative);
            ops.push_back(MakeOp(SvgOpKind::Line, current));
        } else if (upper == 'H' || upper == 'V') {
            float v;
            if (!ReadSvgNumber(c, v)) break;
            // Only one coordinate changes; the other keeps its value from the current point.
            float& axis = upper == 'H' ? current.x : current.y;
            axis = relative ? axis + v : v;
            ops.push_back(MakeOp(SvgOpKind::Line, current));
        } else if (upper == 'C') {
            float v[6];
            if (!ReadNumbers(c, v, 6)) break;
            const SvgPoint c1 = Offset(start, v[0], v[1], relative);
            const SvgPoint c2 = Offset(start, v[2], v[3], relative);
            current = Offset(start, v[4], v[5], relative);
            ops.push_back(MakeOp(SvgOpKind::Bezier, c1, c2, current));
            lastControl = c2;
            kind = Segment::Cubic;
        } else if (upper == 'S') {
            float v[4];
            if (!ReadNumbers(c, v, 4)) break;
            // The first control point mirrors the previous curve's second one about the start:
            // with (2, 8) and a start of (10, 10) it is (18, 12). After anything but C or S there
            // is nothing to mirror, and the start itself serves.
            const SvgPoint c1 =
                previous == Segment::None ? start : SvgPoint{2 * start.x - lastControl.x, 2 * start.y - lastControl.y};
            const SvgPoint c2 = Offset(start, v[0], v[1], relative);
            current = Offset(start, v[2], v[3], relative);
            ops.push_back(MakeOp(SvgOpKind::Bezier, c1, c2, current));
            lastControl = c2;
            kind = Segment::Smooth;
        } else if (upper == 'A') {
            float v[7];
            if (!ReadNumbers(c, v, 7)) break;
            current = Offset(start, v[5], v[6], relative);
            SvgPathOp op = MakeOp(SvgOpKind::Arc, current);
            op.radiusX = v[0];
            op.radiusY = v[1];
            op.rotation = v[2];
            op.largeArc = v[3] != 0.0f;  // NaN counts as set
            op.clockwise = v[4] != 0.0f;
            ops.push_back(op);
        } else {
            break;  // Q, T and anything else: unsupported
        }
        // Lines and arcs leave kind at None, so an S after them does not mirror a stale control
        // point.
        previous = kind;
    }
    // Every way out of the loop passes here, so a begun figure is always ended.
    if (figureOpen) ops.push_back(MakeOp(SvgOpKind::EndFigureOpen));
}

bool ComputeSvgFit(float boxLeft, float boxTop, float boxRight, float boxBottom, float sourceLeft, float sourceTop,
                   float sourceWidth, float sourceHeight, SvgFit& fit) {
    // Written as negated comparisons so that NaN is rejected along with zero and negative sizes.
    if (!(sourceWidth > 0.0f) || !(sourceHeight > 0.0f)) return false;
    const float boxWidth = boxRight - boxLeft;
    const float boxHeight = boxBottom - boxTop;
    // The smaller ratio makes both sides fit. A 100 x 50 source with its left at 10 and top at 0,
    // in a 20 x 20 box at the origin, gets scale 0.2, offsetX -2 and offsetY 5, filling the width
    // and centred in height.
    const float scale = std::min(boxWidth / sourceWidth, boxHeight / sourceHeight);
    fit.scale = scale;
    fit.offsetX = boxLeft + (boxWidth - sourceWidth * scale) * 0.5f - sourceLeft * scale;
    fit.offsetY = boxTop + (boxHeight - sourceHeight * scale) * 0.5f - sourceTop * scale;
    return true;
}
