/*
 * Answers lookups over constant tables of styles, palettes and categories, and compares and tidies
 * gradients. Styles are numbered from 0, and a style's place in its category's list decides its
 * default palette, while its category decides most of its colour modes. Tables are function-local
 * statics, so one table can be built from another whatever the order of first use. Lookups mostly
 * fall back to 0 or the first entry, so a caller can't always tell a fallback from a real match.
 */
#include "core/catalogue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>

namespace {

// The colour and name tables keep their hand-made columns.
// clang-format off
const GradientStops& Palette0Stops() {
    static const GradientStops stops = {
        {0.0f, 0xFFEE00}, {0.16f, 0xFFAA00}, {0.32f, 0xFF5A23}, {0.48f, 0xFF327A},
        {0.64f, 0xDC23E6}, {0.82f, 0x6941FF}, {1.0f, 0x00D2FF}};
    return stops;
}

// Must hold each style from 0 to 49 exactly once: StyleOrderIndex searches it by value and
// StyleAtOrderIndex indexes it, and the two are inverse only for a permutation.
const std::vector<int>& StyleOrderTable() {
    static const std::vector<int> table = {
        0,  1,  2,  3,  9,  15, 16, 18, 20, 27, 28, 29, 30, 31, 32, 33, 34,
        35, 36, 6,  7,  8,  11, 12, 13, 14, 17, 19, 4,  5,  10, 21, 22, 23,
        24, 25, 26, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49};
    return table;
}

// Indexed by style number. The array size is fixed, so a name left out would not fail to compile
// but leave a null pointer at the end, which StyleName would turn into a string.
const wchar_t* const kStyleNameTable[kStyleCount] = {
    L"块状LED",         L"左右镜像双声道LED", L"上下镜像LED",     L"左右横向LED柱块",
    L"炫彩山丘频谱",    L"双曲线倒影频谱",    L"圆环射线粒子",    L"彩虹圆形柱频谱",
    L"随机不规则圆点",  L"彩虹柱倒影频谱",    L"双通道霓虹波形",  L"爆发粒子传送门",
    L"分形花瓣",        L"声波涟漪",          L"粒子网络",        L"分层柱",
    L"弹跳柱",          L"径向频谱",          L"极光频谱",        L"星云粒子",
    L"粒子网络柱形",    L"锯齿填充频谱",      L"丝带编织频谱",    L"脉冲阶梯频谱",
    L"瀑布流线频谱",    L"激光网格频谱",      L"流星尾迹频谱",    L"对称峰值柱",
    L"渐变胶囊柱",      L"均衡器瀑布柱",      L"节拍脉冲柱",      L"分段能量柱",
    L"舞台烟雾柱",      L"聚光灯柱",          L"霓虹光晕柱",      L"激光舞台柱",
    L"星尘背景柱",      L"流光丝带",          L"脉冲节点波",      L"镜面心电图",
    L"霓虹面积波",      L"粒子轨迹线",        L"双层声波云",      L"镜像瀑布线",
    L"跳点轨道线",      L"网格地形线",        L"流体填充线",      L"峰值粒子线",
    L"火焰声浪",        L"液态光谱云"};

}  // namespace

// A palette's place in this list is its id, and PaletteLabel indexes it up to
// kBuiltinPaletteCount, so the list and that constant must change together.
const std::vector<ColorPalette>& GetBuiltinPalettes() {
    static const std::vector<ColorPalette> palettes = {
        {L"赛博霓虹", Palette0Stops()},
        {L"极光星云",
         {{0.0f, 0xD6FF00}, {0.18f, 0xFFC600}, {0.4f, 0xFF7E2C},
          {0.6f, 0xFF4A85}, {0.8f, 0xCD4CE9}, {1.0f, 0x4E84FF}}},
        {L"海盐极光",
         {{0.0f, 0xFF7C00}, {0.22f, 0xFFC600}, {0.44f, 0xC0F600},
          {0.66f, 0x76FF72}, {0.84f, 0x48D6FF}, {1.0f, 0x4274FF}}},
        {L"热浪流火",
         {{0.0f, 0xFF1070}, {0.2f, 0xFF22DC}, {0.4f, 0xA634FF},
          {0.62f, 0x5C5AFF}, {0.82f, 0x349AFF}, {1.0f, 0x54E4FF}}},
        {L"电音糖彩",
         {{0.0f, 0xB458FF}, {0.2f, 0xD895FF}, {0.4f, 0x6CD6FF},
          {0.6f, 0x78EF77}, {0.8f, 0xFFDB5A}, {1.0f, 0xFF689B}}},
        {L"深海极光",
         {{0.0f, 0x983E00}, {0.22f, 0xFF8100}, {0.46f, 0xF4DE00},
          {0.68f, 0xB1FF4A}, {0.86f, 0x7CFFD0}, {1.0f, 0xB4F6FF}}},
        {L"流光极昼",
         {{0.0f, 0x7852FF}, {0.18f, 0x4880FF}, {0.38f, 0x3ACCFF},
          {0.6f, 0x8AF259}, {0.8f, 0xFFCB2A}, {1.0f, 0xFF7078}}},
        {L"梦境薄雾",
         {{0.0f, 0xFF586E}, {0.2f, 0xFF78AF}, {0.4f, 0xD884FF},
          {0.62f, 0x8AC4FF}, {0.82f, 0xCEFFA0}, {1.0f, 0xFFE276}}},
        {L"鎏金余烬",
         {{0.0f, 0x2E1896}, {0.18f, 0x2A44E4}, {0.4f, 0x228EFF},
          {0.62f, 0x42D0FF}, {0.82f, 0x96F5FF}, {1.0f, 0xE4FCFF}}},
        {L"冰川电流",
         {{0.0f, 0xFF5C1C}, {0.2f, 0xFF9A2A}, {0.42f, 0xFFE02A},
          {0.64f, 0xD6FF5E}, {0.84f, 0xA4FFCA}, {1.0f, 0xD6FFF6}}},
    };
    return palettes;
}
// clang-format on

const std::vector<StylePalette>& GetStylePalettes() {
    // Ids continue after the built-in ones. Keys 1, 3, 4 and 7 mean list positions 0, 2, 3 and 6
    // of the bar category, which are styles 0, 2, 3 and 16. The last two entries copy the stops of
    // built-in palettes 2 and 4.
    static const std::vector<StylePalette> palettes = {
        {1, 10, L"青柠冰光", {{0.0f, 0x008000}, {0.317f, 0x00FF80}, {0.644f, 0xFFFFFF}, {1.0f, 0x00FFFF}}},
        {3, 11, L"冰霜极昼", {{0.0f, 0xFFFFFF}, {0.317f, 0x00FFFF}, {0.644f, 0x8000FF}, {1.0f, 0x00FFFF}}},
        {4, 12, L"鎏金海岸", GetBuiltinPalettes()[2].stops},
        {7, 13, L"幻夜霓彩", GetBuiltinPalettes()[4].stops},
    };
    return palettes;
}

const std::vector<StyleCategory>& GetStyleCategories() {
    // Reordering or inserting in the first list moves the default palettes, since
    // StyleDefaultPalette works by position. Some styles, such as 4 and 34, are in no list.
    static const std::vector<StyleCategory> categories = {
        {0, L"柱形频谱", {0, 1, 2, 3, 9, 15, 16, 18, 20, 27, 28, 29, 30, 31, 32, 33, 36}},
        {1, L"环形频谱", {6, 7, 8, 11, 12, 13, 14, 17, 19}},
        {2, L"线条频谱", {10, 21, 22, 43}},
    };
    return categories;
}

const std::vector<CategoryLabel>& GetCategoryLabels() {
    static const std::vector<CategoryLabel> labels = [] {
        std::vector<CategoryLabel> out;
        for (const StyleCategory& c : GetStyleCategories()) out.push_back({c.id, c.name});
        return out;
    }();
    return labels;
}

int PaletteCount() { return kBuiltinPaletteCount + static_cast<int>(GetStylePalettes().size()); }

const StylePalette* FindStylePalette(int id) {
    for (const StylePalette& p : GetStylePalettes())
        if (p.id == id) return &p;
    return nullptr;
}

// Works on the position in the bar list, not on the style number: style 16 is at position 6, so
// key 7 gives palette 13. A style in no category also passes the first test and counts as position
// 0, so style 4 gets palette 10.
const StylePalette* StyleDefaultPalette(int style) {
    if (CategoryOfStyle(style) != 0) return nullptr;
    const int p = IndexInCategory(FindCategory(0), style);
    for (const StylePalette& sp : GetStylePalettes())
        if (sp.key == p + 1) return &sp;
    // Positions 1 and 5, styles 1 and 15, have no key of their own and share the palettes of
    // others.
    if (p == 1) return FindStylePalette(10);
    if (p == 5) return FindStylePalette(12);
    return nullptr;
}

int StyleDefaultPaletteId(int style) {
    const StylePalette* p = StyleDefaultPalette(style);
    // 0 is also the id of the first built-in palette.
    return p ? p->id : 0;
}

int CategoryOfStyle(int style) {
    for (const StyleCategory& c : GetStyleCategories())
        if (std::find(c.styleIds.begin(), c.styleIds.end(), style) != c.styleIds.end()) return c.id;
    return 0;
}

const StyleCategory& FindCategory(int id) {
    for (const StyleCategory& c : GetStyleCategories())
        if (c.id == id) return c;
    return GetStyleCategories().front();
}

int IndexInCategory(const StyleCategory& category, int style) {
    auto it = std::find(category.styleIds.begin(), category.styleIds.end(), style);
    return it == category.styleIds.end() ? 0 : static_cast<int>(it - category.styleIds.begin());
}

int CategoryLabelIndex(int categoryId) {
    const auto& labels = GetCategoryLabels();
    for (size_t i = 0; i < labels.size(); ++i)
        if (labels[i].id == categoryId) return static_cast<int>(i);
    return 0;
}

// The order matters: IndexInModeList gives 0 for a mode that is not in the list, which then points
// at the first mode here.
std::vector<int> ColorModesForCategory(int category) {
    switch (category) {
        case 0:
            return {1, 0};
        case 1:
            return {2};
        case 2:
            return {1, 0};
        default:
            return {1};
    }
}

std::vector<int> ColorModesForStyle(int style) {
    // These styles are narrower than their categories, which would allow both modes 1 and 0, so
    // they are tested first.
    if (style == 3) return {0};
    if (style == 9) return {1};
    if (style == 10) return {0};
    return ColorModesForCategory(CategoryOfStyle(style));
}

int IndexInModeList(const std::vector<int>& modes, int mode) {
    auto it = std::find(modes.begin(), modes.end(), mode);
    return it == modes.end() ? 0 : static_cast<int>(it - modes.begin());
}

std::wstring ColorModeName(int mode) {
    if (mode == 0) return L"左右";
    if (mode == 2) return L"环形";
    return L"上下";
}

std::wstring FormatNumberedName(int index, const std::wstring& name) {
    wchar_t number[16];
    std::swprintf(number, sizeof number / sizeof number[0], L"%02d", index + 1);
    return std::wstring(number) + L"  " + name;
}

std::wstring StyleDisplayName(int style, const std::wstring& name) {
    if (style == 1) return L"镜像双声道";
    if (style == 3) return L"横向LED柱";
    if (style == 9) return L"彩虹柱倒影";
    return name;
}

// The number shown is the id plus 1, so id 10 is labelled with 11. An id in neither table,
// kCustomPaletteId included, gets the custom label.
std::wstring PaletteLabel(int id) {
    const std::wstring prefix = L"配色：";
    if (id >= 0 && id < kBuiltinPaletteCount) return prefix + FormatNumberedName(id, GetBuiltinPalettes()[id].name);
    if (const StylePalette* p = FindStylePalette(id)) return prefix + FormatNumberedName(id, p->name);
    return prefix + L"自定义";
}

bool GradientEquals(const GradientStops& a, const GradientStops& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Positions may differ by a small rounding error, but colours must be equal. Stops are
        // compared pairwise, so the same stops in another order do not match.
        if (std::fabs(a[i].position - b[i].position) > 0.0001f) return false;
        if (a[i].color != b[i].color) return false;
    }
    return true;
}

int MatchPalette(const GradientStops& stops) {
    // Built-in palettes are searched first, so the stops shared by palettes 2 and 12 give 2, and
    // those shared by 4 and 13 give 4.
    const auto& builtin = GetBuiltinPalettes();
    for (size_t i = 0; i < builtin.size(); ++i)
        if (GradientEquals(builtin[i].stops, stops)) return static_cast<int>(i);
    for (const StylePalette& p : GetStylePalettes())
        if (GradientEquals(p.stops, stops)) return p.id;
    return -1;
}

void NormalizeGradient(GradientStops& stops) {
    // Stops at the same position keep their order, which preserves a hard colour edge. Positions
    // 0.7 and 0.2 become 0 and 1 with their colours swapped round; a single stop ends at 1, as the
    // last assignment wins.
    std::stable_sort(stops.begin(), stops.end(), StopPositionLess);
    if (!stops.empty()) {
        stops.front().position = 0.0f;
        stops.back().position = 1.0f;
    }
}

// The remainder of a negative number is negative or zero in C++, hence the added count: -1 gives
// 49, and 50 gives 0.
int WrapStyleIndex(int x) { return ((x % kStyleCount) + kStyleCount) % kStyleCount; }

int StyleOrderIndex(int style) {
    const auto& table = StyleOrderTable();
    const int wrapped = WrapStyleIndex(style);
    return static_cast<int>(std::find(table.begin(), table.end(), wrapped) - table.begin());
}

// Stepping past either end wraps round. Style 9 is at position 4, so the next position gives style
// 15.
int StyleAtOrderIndex(int position) { return StyleOrderTable()[WrapStyleIndex(position)]; }

std::wstring StyleName(int style) { return kStyleNameTable[WrapStyleIndex(style)]; }
