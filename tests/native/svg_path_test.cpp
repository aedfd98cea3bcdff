#include "ui/svg_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

SvgPathOps Parse(const std::string& data) {
    SvgPathOps ops;
    ParseSvgPathOps(data, ops);
    return ops;
}

// A compact picture of an operation list: B(x,y) L(x,y) C(..) A(..) E(open) Z(closed).
std::string Describe(const SvgPathOps& ops) {
    std::string out;
    auto num = [](float v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v);
        return std::string(buf);
    };
    auto pt = [&](SvgPoint p) { return num(p.x) + "," + num(p.y); };
    for (const SvgPathOp& op : ops) {
        if (!out.empty()) out += ' ';
        switch (op.kind) {
            case SvgOpKind::BeginFigure:
                out += "B" + pt(op.p[0]);
                break;
            case SvgOpKind::EndFigureOpen:
                out += "E";
                break;
            case SvgOpKind::EndFigureClosed:
                out += "Z";
                break;
            case SvgOpKind::Line:
                out += "L" + pt(op.p[0]);
                break;
            case SvgOpKind::Bezier:
                out += "C" + pt(op.p[0]) + ";" + pt(op.p[1]) + ";" + pt(op.p[2]);
                break;
            case SvgOpKind::Arc:
                out += "A" + pt(op.p[0]) + ";" + num(op.radiusX) + "," + num(op.radiusY) + "," + num(op.rotation) +
                       (op.largeArc ? ",large" : ",small") + (op.clockwise ? ",cw" : ",ccw");
                break;
        }
    }
    return out;
}

struct PathCase {
    const char* data;
    const char* expected;
};

TEST(SvgPathData, CommandsAbsoluteRelativeAndRepeats) {
    const PathCase cases[] = {
        // implicit lines after a move, absolute and relative
        {"M10 10 20 20 30 10", "B10,10 L20,20 L30,10 E"},
        {"m10 10 5 5", "B10,10 L15,15 E"},
        {"M1,2L3,4l1,1", "B1,2 L3,4 L4,5 E"},
        // H and V, both forms, with implicit repeats
        {"M0 0H10V5h-4v2", "B0,0 L10,0 L10,5 L6,5 L6,7 E"},
        {"M0 0 H1 2 3", "B0,0 L1,0 L2,0 L3,0 E"},
        // closing returns to the figure start; a relative move continues from it
        {"M10 10 L20 10 L20 20 Z m5 0 l1 1", "B10,10 L20,10 L20,20 Z B15,10 L16,11 E"},
        {"M0 0 L5 5 z M7 7 L8 8 z", "B0,0 L5,5 Z B7,7 L8,8 Z"},
        // a second move ends the open figure open
        {"M0 0 L1 1 M5 5 L6 6", "B0,0 L1,1 E B5,5 L6,6 E"},
        // cubic: relative points are taken from the segment's start point
        {"M10 10 C20 0 30 0 40 10", "B10,10 C20,0;30,0;40,10 E"},
        {"M10 10 c10 -10 20 -10 30 0 10 10 20 10 30 0", "B10,10 C20,0;30,0;40,10 C50,20;60,20;70,10 E"},
        // smooth: reflects the previous C's second control point, else uses the current point
        {"M0 0 C0 10 10 10 10 0 S20 -10 20 0", "B0,0 C0,10;10,10;10,0 C10,-10;20,-10;20,0 E"},
        {"M0 0 L10 0 S20 10 30 0", "B0,0 L10,0 C10,0;20,10;30,0 E"},
        {"M0 0 C0 10 10 10 10 0 s10 -10 10 0 s10 10 10 0",
         "B0,0 C0,10;10,10;10,0 C10,-10;20,-10;20,0 C20,10;30,10;30,0 E"},
        // arcs: flags pick size and direction; relative end point
        {"M0 0 A5 5 0 1 0 10 0", "B0,0 A10,0;5,5,0,large,ccw E"},
        {"M0 0 A5 5 0 1 1 10 0", "B0,0 A10,0;5,5,0,large,cw E"},
        {"M2 2 a3 4 30 0,1 4 0", "B2,2 A6,2;3,4,30,small,cw E"},
        // flags written together read as one number: the arguments shift by one
        {"M0 0 A5 5 0 10 10 0 7", "B0,0 A0,7;5,5,0,large,cw E"},
        // numbers in compact forms
        {"M.5.5L-1-1 1e1 2E0", "B0.5,0.5 L-1,-1 L10,2 E"},
    };
    for (const PathCase& c : cases) EXPECT_EQ(Describe(Parse(c.data)), c.expected) << c.data;
}

TEST(SvgPathData, BadInputStopsCleanly) {
    const PathCase cases[] = {
        {"", ""},
        {"   ,, ", ""},
        // no move first: nothing is drawn for the path
        {"L10 10 20 20", ""},
        {"10 10", ""},
        // unsupported command: what came before stays, the figure ends open
        {"M0 0 L5 5 Q1 1 2 2 L9 9", "B0,0 L5,5 E"},
        {"M1 1 T5 5", "B1,1 E"},
        // a number missing where one is expected
        {"M0 0 L5", "B0,0 E"},
        {"M0 0 C1 1 2 2 3", "B0,0 E"},
        {"M0", ""},
        {"M0 0 L1 1 #", "B0,0 L1,1 E"},
        // numbers after a close without a new command stop the reading
        {"M0 0 L1 1 Z 5 5", "B0,0 L1,1 Z"},
        // a close with no open figure changes nothing
        {"Z M1 1", "B1,1 E"},
        // a letter where a command may stand is a command
        {"M0 0 L1 1 e5", "B0,0 L1,1 E"},
    };
    for (const PathCase& c : cases) EXPECT_EQ(Describe(Parse(c.data)), c.expected) << c.data;
}

TEST(SvgPathData, AppendsToExistingOperations) {
    SvgPathOps ops;
    ParseSvgPathOps("M0 0 L1 1 Q", ops);
    ParseSvgPathOps("M5 5 L6 6", ops);
    EXPECT_EQ(Describe(ops), "B0,0 L1,1 E B5,5 L6,6 E");
}

TEST(SvgPathData, NanArcFlagCountsAsSet) {
    const SvgPathOps ops = Parse("M0 0 A5 5 0 nan nan 10 0");
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_TRUE(ops[1].largeArc);
    EXPECT_TRUE(ops[1].clockwise);
}

// Whatever the input, the operations form whole figures: a begin, segments,
// one end; nothing outside a figure.
TEST(SvgPathData, RandomInputGivesWellFormedFigures) {
    const char alphabet[] = "MmLlHhVvCcSsAaZzQqTt0123456789..--+eE,,    \t\nxn#";
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int round = 0; round < 3000; ++round) {
        std::string data;
        const int length = static_cast<int>(next() % 60);
        for (int i = 0; i < length; ++i) data += alphabet[next() % (sizeof alphabet - 1)];
        const SvgPathOps ops = Parse(data);
        bool open = false;
        for (const SvgPathOp& op : ops) {
            if (op.kind == SvgOpKind::BeginFigure) {
                ASSERT_FALSE(open) << data;
                open = true;
            } else if (op.kind == SvgOpKind::EndFigureOpen || op.kind == SvgOpKind::EndFigureClosed) {
                ASSERT_TRUE(open) << data;
                open = false;
            } else {
                ASSERT_TRUE(open) << data;
            }
        }
        EXPECT_FALSE(open) << data;
        // the document readers take the same text without trouble
        float w = 0, h = 0;
        ParseViewBoxSize(("viewBox=\"" + data).c_str(), w, h);
        ExtractSvgPaths(("<path d=\"" + data).c_str());
    }
}

TEST(SvgNumber, ReadsAndAdvancesOnlyOnSuccess) {
    const char* text = " ,12.5,-3";
    const char* cursor = text;
    float v = 0;
    ASSERT_TRUE(ReadSvgNumber(cursor, v));
    EXPECT_FLOAT_EQ(v, 12.5f);
    ASSERT_TRUE(ReadSvgNumber(cursor, v));
    EXPECT_FLOAT_EQ(v, -3.0f);
    EXPECT_EQ(*cursor, '\0');
    const char* bad = "  x1";
    cursor = bad;
    v = 7;
    EXPECT_FALSE(ReadSvgNumber(cursor, v));
    EXPECT_EQ(cursor, bad);
    EXPECT_EQ(v, 7);
}

TEST(SvgDocument, ViewBox) {
    float w = 1024, h = 1024;
    EXPECT_TRUE(ParseViewBoxSize("<svg viewBox=\"0 0 24 14\">", w, h));
    EXPECT_EQ(w, 24);
    EXPECT_EQ(h, 14);
    const char* bad[] = {"<svg>", "<svg viewBox=\"0 0 24\">", "<svg viewBox='0 0 24 14'>", nullptr,
                         "<svg viewBox=\"a b c d\">"};
    for (const char* text : bad) {
        w = h = 1024;
        EXPECT_FALSE(ParseViewBoxSize(text, w, h)) << (text ? text : "null");
        EXPECT_EQ(w, 1024);
        EXPECT_EQ(h, 1024);
    }
}

TEST(SvgDocument, FillRule) {
    EXPECT_TRUE(SvgWantsEvenOdd("<path fill-rule='evenodd' d=\"M0 0\"/>"));
    EXPECT_TRUE(SvgWantsEvenOdd("<svg><path fill-rule=\"evenodd\"/></svg>"));
    EXPECT_FALSE(SvgWantsEvenOdd("<path fill-rule=\"nonzero\" d=\"M0 0\"/>"));
    EXPECT_FALSE(SvgWantsEvenOdd(nullptr));
}

TEST(SvgDocument, PathExtraction) {
    using Paths = std::vector<std::string>;
    EXPECT_EQ(ExtractSvgPaths("<svg><path d=\"M0 0\"/><path fill=\"x\" d=\"M1 1\"/></svg>"), (Paths{"M0 0", "M1 1"}));
    // a path element without a d attribute is skipped
    EXPECT_EQ(ExtractSvgPaths("<path fill=\"red\"/>"), Paths{});
    // an unterminated value ends the extraction, keeping the earlier paths
    EXPECT_EQ(ExtractSvgPaths("<path d=\"M0 0\"/><path d=\"M1 1"), (Paths{"M0 0"}));
    // d must be preceded by a blank
    EXPECT_EQ(ExtractSvgPaths("<path id=\"a\"d=\"M0 0\"/><path d=\"M2 2\"/>"), (Paths{"M2 2"}));
    EXPECT_EQ(ExtractSvgPaths(nullptr), Paths{});
    EXPECT_EQ(ExtractSvgPaths("<svg viewBox=\"0 0 1 1\"></svg>"), Paths{});
}

TEST(SvgFitting, ScalesUniformlyAndCentres) {
    SvgFit fit;
    // view box 24 x 14 into a 48 x 48 box: scale 2, drawn 48 x 28, 10 below the top
    ASSERT_TRUE(ComputeSvgFit(0, 0, 48, 48, 0, 0, 24, 14, fit));
    EXPECT_FLOAT_EQ(fit.scale, 2);
    EXPECT_FLOAT_EQ(fit.offsetX, 0);
    EXPECT_FLOAT_EQ(fit.offsetY, 10);
    // bounds (100, 100)-(300, 200) into (0, 0)-(40, 40): scale 0.2, covers (0, 10)-(40, 30)
    ASSERT_TRUE(ComputeSvgFit(0, 0, 40, 40, 100, 100, 200, 100, fit));
    EXPECT_FLOAT_EQ(fit.scale, 0.2f);
    EXPECT_FLOAT_EQ(100 * fit.scale + fit.offsetX, 0);
    EXPECT_FLOAT_EQ(300 * fit.scale + fit.offsetX, 40);
    EXPECT_FLOAT_EQ(100 * fit.scale + fit.offsetY, 10);
    EXPECT_FLOAT_EQ(200 * fit.scale + fit.offsetY, 30);
    // a box away from the origin
    ASSERT_TRUE(ComputeSvgFit(22, 52, 38, 68, 0, 0, 1024, 1024, fit));
    EXPECT_FLOAT_EQ(fit.scale, 16.0f / 1024);
    EXPECT_FLOAT_EQ(fit.offsetX, 22);
    EXPECT_FLOAT_EQ(fit.offsetY, 52);
    // no area, or NaN: nothing to draw
    EXPECT_FALSE(ComputeSvgFit(0, 0, 10, 10, 0, 0, 0, 5, fit));
    EXPECT_FALSE(ComputeSvgFit(0, 0, 10, 10, 0, 0, 5, -1, fit));
    EXPECT_FALSE(ComputeSvgFit(0, 0, 10, 10, 0, 0, std::nanf(""), 5, fit));
}

}  // namespace
