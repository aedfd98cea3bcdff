/*
 * Pins the lookup tables for visual styles, palettes, categories and colour modes, together with
 * the rules for ids that are not in them. Palette ids form one range: the built-in ones come first
 * and the style palettes continue from 10 to 13. Styles have both an id and a place in a display
 * order, and the tests check that the two mappings are inverse to each other. Unknown input mostly
 * falls back to a usable entry, while palette matching reports -1.
 */
#include "core/catalogue.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Returns a copy, so a test can alter the stops without touching the tables. For ids past the
// built-in range the lookup result is dereferenced directly, so the id must belong to an existing
// style palette.
GradientStops StopsOf(int id) {
    if (id < kBuiltinPaletteCount) return GetBuiltinPalettes()[id].stops;
    return FindStylePalette(id)->stops;
}

TEST(Catalogue, TablesAreComplete) {
    EXPECT_EQ(GetBuiltinPalettes().size(), 10u);
    EXPECT_EQ(GetStylePalettes().size(), 4u);
    EXPECT_EQ(PaletteCount(), 14);
    // A set drops duplicates, so a size of 50 means that no style is repeated in the order.
    std::set<int> order;
    for (int i = 0; i < kStyleCount; ++i) order.insert(StyleAtOrderIndex(i));
    EXPECT_EQ(order.size(), 50u);  // every style exactly once
    for (int style = 0; style < kStyleCount; ++style) {
        // The round trip fails if the two directions of the mapping ever disagree, for instance
        // after an edit to one of them.
        EXPECT_EQ(StyleAtOrderIndex(StyleOrderIndex(style)), style);
        EXPECT_FALSE(StyleName(style).empty());
    }
    EXPECT_EQ(StyleName(0), L"块状LED");
    EXPECT_EQ(StyleName(49), L"液态光谱云");
    EXPECT_EQ(StyleName(43), L"镜像瀑布线");
    for (const ColorPalette& p : GetBuiltinPalettes()) {
        EXPECT_EQ(p.stops.front().position, 0.0f);
        EXPECT_EQ(p.stops.back().position, 1.0f);
    }
}

TEST(Catalogue, MatchPalette) {
    EXPECT_EQ(MatchPalette(StopsOf(12)), 2);  // same stops as built-in 2, which comes first
    EXPECT_EQ(MatchPalette(StopsOf(13)), 4);
    EXPECT_EQ(MatchPalette(StopsOf(10)), 10);
    EXPECT_EQ(MatchPalette(StopsOf(11)), 11);
    GradientStops nudged = StopsOf(0);
    // Positions are compared with a tolerance: 0.00005 off still matches. The next change adds to
    // this one, for a total of 0.00105, which no longer does.
    nudged[3].position += 0.00005f;
    EXPECT_EQ(MatchPalette(nudged), 0);
    nudged[3].position += 0.001f;
    EXPECT_EQ(MatchPalette(nudged), -1);
    GradientStops recoloured = StopsOf(0);
    // Flips the lowest bit of one colour. Colours have no tolerance, so the smallest possible
    // change breaks the match.
    recoloured[1].color ^= 1;
    EXPECT_EQ(MatchPalette(recoloured), -1);
    EXPECT_EQ(MatchPalette({}), -1);
}

TEST(Catalogue, StyleDefaultPalette) {
    struct Case {
        int style;
        int id;
    };  // id -1: none
    const Case cases[] = {{0, 10},  {1, 10},  {2, 11},  {3, 12},  {15, 12}, {16, 13}, {4, 10},
                          {5, 10},  {49, 10}, {9, -1},  {18, -1}, {20, -1}, {27, -1}, {33, -1},
                          {36, -1}, {6, -1},  {19, -1}, {10, -1}, {43, -1}};
    for (const Case& c : cases) {
        // A style without its own palette yields a null pointer here, whereas the id variant below
        // answers 0, a valid built-in palette. Callers that must tell the two situations apart
        // need the pointer.
        const StylePalette* p = StyleDefaultPalette(c.style);
        EXPECT_EQ(p ? p->id : -1, c.id) << "style " << c.style;
        EXPECT_EQ(StyleDefaultPaletteId(c.style), c.id < 0 ? 0 : c.id) << "style " << c.style;
    }
}

TEST(Catalogue, WrapAndOrder) {
    struct Case {
        int x;
        int wrapped;
    };
    // Wrapping must work for negatives too, where the % operator of C++ keeps the sign: -51 % 50
    // is -1, which has to end as 49.
    for (const Case& c : {Case{-1, 49}, Case{-51, 49}, Case{50, 0}, Case{0, 0}, Case{99, 49}, Case{-50, 0}})
        EXPECT_EQ(WrapStyleIndex(c.x), c.wrapped) << c.x;
    EXPECT_EQ(StyleOrderIndex(7), 20);
    // 57 wraps to style 7 before the lookup, hence the same place, 20.
    EXPECT_EQ(StyleOrderIndex(57), 20);
    EXPECT_EQ(StyleAtOrderIndex(StyleOrderIndex(0) - 1), 49);  // left from style 0
    EXPECT_EQ(StyleAtOrderIndex(StyleOrderIndex(49) + 1), 0);  // right from style 49
    EXPECT_EQ(StyleOrderIndex(49), 49);
}

// Modes outside the known ones get the name of mode 1, and palette ids outside 0 to 13, here 14
// and -1, get the label for custom colours. Numbers shown to the user start at one and have two
// digits, so id 3 appears as 04.
TEST(Catalogue, Labels) {
    EXPECT_EQ(ColorModeName(0), L"左右");
    EXPECT_EQ(ColorModeName(1), L"上下");
    EXPECT_EQ(ColorModeName(2), L"环形");
    EXPECT_EQ(ColorModeName(5), L"上下");
    EXPECT_EQ(ColorModeName(-1), L"上下");
    EXPECT_EQ(PaletteLabel(3), L"配色：04  热浪流火");
    EXPECT_EQ(PaletteLabel(0), L"配色：01  赛博霓虹");
    EXPECT_EQ(PaletteLabel(12), L"配色：13  鎏金海岸");
    EXPECT_EQ(PaletteLabel(14), L"配色：自定义");
    EXPECT_EQ(PaletteLabel(-1), L"配色：自定义");
    EXPECT_EQ(FormatNumberedName(9, L"x"), L"10  x");
    EXPECT_EQ(StyleDisplayName(1, StyleName(1)), L"镜像双声道");
    EXPECT_EQ(StyleDisplayName(3, StyleName(3)), L"横向LED柱");
    EXPECT_EQ(StyleDisplayName(9, StyleName(9)), L"彩虹柱倒影");
    EXPECT_EQ(StyleDisplayName(2, StyleName(2)), L"上下镜像LED");
}

TEST(Catalogue, CategoriesAndModes) {
    EXPECT_EQ(CategoryOfStyle(6), 1);
    EXPECT_EQ(CategoryOfStyle(43), 2);
    EXPECT_EQ(CategoryOfStyle(4), 0);  // in no category: treated as a bar style
    // An unknown category id gives the category with id 0, not an error. Likewise a style that is
    // missing from its category gets index 0.
    EXPECT_EQ(FindCategory(7).id, 0);
    EXPECT_EQ(IndexInCategory(FindCategory(0), 16), 6);
    EXPECT_EQ(IndexInCategory(FindCategory(0), 4), 0);
    EXPECT_EQ(CategoryLabelIndex(2), 2);
    EXPECT_EQ(CategoryLabelIndex(9), 0);
    EXPECT_EQ(ColorModesForStyle(3), (std::vector<int>{0}));
    EXPECT_EQ(ColorModesForStyle(9), (std::vector<int>{1}));
    EXPECT_EQ(ColorModesForStyle(10), (std::vector<int>{0}));
    EXPECT_EQ(ColorModesForStyle(7), (std::vector<int>{2}));
    // The order within a mode list matters as well as its content, because positions in it are
    // used as indices.
    EXPECT_EQ(ColorModesForStyle(21), (std::vector<int>{1, 0}));
    EXPECT_EQ(ColorModesForStyle(0), (std::vector<int>{1, 0}));
    EXPECT_EQ(ColorModesForCategory(5), (std::vector<int>{1}));
    EXPECT_EQ(IndexInModeList({1, 0}, 0), 1);
    // Mode 2 is not in the list, so the first entry is chosen. The index is therefore valid for a
    // list that is not empty.
    EXPECT_EQ(IndexInModeList({1, 0}, 2), 0);
}

TEST(Catalogue, StopHelpers) {
    // Sorting gives 0.1, 0.5, 0.5, 0.9, and then the ends are moved to 0 and 1 so that the
    // gradient covers the full range. The two stops at 0.5 show that the sort is stable.
    GradientStops stops = {{0.9f, 1}, {0.1f, 2}, {0.5f, 3}, {0.5f, 4}};
    NormalizeGradient(stops);
    ASSERT_EQ(stops.size(), 4u);
    EXPECT_EQ(stops[0].color, 2u);
    EXPECT_EQ(stops[0].position, 0.0f);
    EXPECT_EQ(stops[1].color, 3u);  // equal positions keep their order
    EXPECT_EQ(stops[2].color, 4u);
    EXPECT_EQ(stops[3].position, 1.0f);
    // The bound is inclusive: a stop at 0.5 counts for 0.5 but not for 0.6.
    EXPECT_TRUE(StopAtOrAfter{0.5f}(stops[1]));
    EXPECT_FALSE(StopAtOrAfter{0.6f}(stops[1]));
}

}  // namespace
