// Constant knowledge about the 50 styles and 14 palettes: categories, the
// arrow-key order, style names, palette stops, each style's own palette and
// the colour modes it allows. Tables are built on first use. Pure.
#pragma once

#include <string>
#include <vector>

#include "core/app_settings.h"

struct ColorPalette {
    const wchar_t* name;
    GradientStops stops;
};

struct StylePalette {
    int key;  // position of its style in the bar category's list, plus 1
    int id;   // 10..13
    const wchar_t* name;
    GradientStops stops;
};

struct StyleCategory {
    int id;
    const wchar_t* name;
    std::vector<int> styleIds;  // display order
};

struct CategoryLabel {
    int id;
    const wchar_t* name;
};

constexpr int kStyleCount = 50;
constexpr int kBuiltinPaletteCount = 10;
constexpr int kCustomPaletteId = -1;

const std::vector<ColorPalette>& GetBuiltinPalettes();
const std::vector<StylePalette>& GetStylePalettes();
const std::vector<StyleCategory>& GetStyleCategories();
const std::vector<CategoryLabel>& GetCategoryLabels();
int PaletteCount();  // 14

const StylePalette* FindStylePalette(int id);                   // nullptr when none
const StylePalette* StyleDefaultPalette(int style);             // nullptr when none
int StyleDefaultPaletteId(int style);                           // 0 when none
int CategoryOfStyle(int style);                                 // 0 when in no category
const StyleCategory& FindCategory(int id);                      // the bars when none
int IndexInCategory(const StyleCategory& category, int style);  // 0 when absent
int CategoryLabelIndex(int categoryId);                         // 0 when absent

std::vector<int> ColorModesForCategory(int category);
std::vector<int> ColorModesForStyle(int style);
int IndexInModeList(const std::vector<int>& modes, int mode);  // 0 when absent
std::wstring ColorModeName(int mode);

std::wstring FormatNumberedName(int index, const std::wstring& name);  // "%02d  %s", index + 1
std::wstring StyleDisplayName(int style, const std::wstring& name);
std::wstring PaletteLabel(int id);

bool GradientEquals(const GradientStops& a, const GradientStops& b);
int MatchPalette(const GradientStops& stops);  // -1 when none

struct StopAtOrAfter {
    float x;
    bool operator()(const GradientStop& s) const { return s.position >= x; }
};
inline bool StopPositionLess(const GradientStop& a, const GradientStop& b) { return a.position < b.position; }

// Stable sort by position, then the first stop at 0 and the last at 1.
void NormalizeGradient(GradientStops& stops);

int WrapStyleIndex(int x);
int StyleOrderIndex(int style);
int StyleAtOrderIndex(int position);
std::wstring StyleName(int style);
