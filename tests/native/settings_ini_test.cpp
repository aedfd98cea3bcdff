/*
 * Checks how settings travel to and from INI form without touching a file: a map keyed by section
 * and key serves as the store. Loading pulls values through a reader callback built over that map,
 * while saving yields an ordered entry list that is either folded back into a map or merged into
 * existing text. The tests cover first-run values, clamping, gradient repair, write order, round
 * trips and the line rules of merging.
 */
#include "core/settings_ini.h"

#include <gtest/gtest.h>

#include <map>

#include "core/catalogue.h"

namespace {

using Ini = std::map<std::wstring, std::wstring>;  // "Section/Key" -> value

// The returned function keeps a reference to the map, not a copy, so the map has to outlive it.
// Load meets this by using the reader only within its own call.
IniReadFn ReaderOf(const Ini& ini) {
    return [&ini](const wchar_t* section, const wchar_t* key, std::wstring& value) {
        auto it = ini.find(std::wstring(section) + L"/" + key);
        // A missing key returns false and leaves value untouched, while a key with empty text
        // returns true. The loader tells them apart: with no SpectrumColorMode key the mode is 1,
        // with an empty one it is 0.
        if (it == ini.end()) return false;
        value = it->second;
        return true;
    };
}

// ResetToDefaults is not called first, so what FirstRun sees comes from construction and the load
// alone.
AppSettings Load(const Ini& ini) {
    AppSettings s;
    LoadSettingsFromIni(s, ReaderOf(ini));
    return s;
}

// Folding the entries into a map loses their order, and a repeated key would keep its last value.
// Tests of order therefore use SettingsIniEntries directly.
Ini Save(const AppSettings& s) {
    Ini ini;
    for (const IniEntry& e : SettingsIniEntries(s)) ini[std::wstring(e.section) + L"/" + e.key] = e.value;
    return ini;
}

TEST(SettingsIni, FirstRun) {
    const AppSettings s = Load({});
    EXPECT_EQ(s.windowWidth, 750);
    EXPECT_EQ(s.windowHeight, 350);
    EXPECT_EQ(s.windowX, -1);
    EXPECT_EQ(s.windowY, -1);
    EXPECT_EQ(s.sensitivity, 70);
    EXPECT_EQ(s.spectrumPalette, 10);
    // With no keys stored the gradient is not left empty: it is filled with the stops of the
    // default palette.
    EXPECT_TRUE(GradientEquals(s.spectrumGradient, FindStylePalette(10)->stops));
    EXPECT_EQ(s.spectrumColorMode, 1);
    EXPECT_TRUE(s.volumeColor);
    EXPECT_TRUE(s.sourceId.empty());
}

TEST(SettingsIni, ClampsOnLoad) {
    // The pointer to member lets one table check different int fields; each row names the key to
    // store and the field it has to reach.
    struct Case {
        const wchar_t* key;
        const wchar_t* value;
        int AppSettings::*field;
        int want;
    };
    // Text that is empty or not a number reads as 0 and then meets the same limits as a number. A
    // value too large for int stops at 2147483647 instead of wrapping. The window position is not
    // held to a screen range, so an X of -1920, as on a monitor left of the main one, is kept.
    const Case cases[] = {
        {L"Spectrum/StyleId", L"43", &AppSettings::styleId, 43},
        {L"Spectrum/StyleId", L"60", &AppSettings::styleId, 49},
        {L"Spectrum/StyleId", L"-5", &AppSettings::styleId, 0},
        {L"Spectrum/StyleId", L"junk", &AppSettings::styleId, 0},
        {L"Window/Width", L"5000", &AppSettings::windowWidth, 4096},
        {L"Window/Height", L"3000", &AppSettings::windowHeight, 2160},
        {L"Window/Width", L"200", &AppSettings::windowWidth, 360},
        {L"Window/Height", L"100", &AppSettings::windowHeight, 180},
        {L"Window/X", L"-1920", &AppSettings::windowX, -1920},
        {L"Window/Y", L"99999999999", &AppSettings::windowY, 2147483647},
        {L"Spectrum/BarBlockVerticalGap", L"25", &AppSettings::barBlockVerticalGap, 24},
        {L"Spectrum/BarBlockHorizontalGap", L"-1", &AppSettings::barBlockHorizontalGap, 0},
        {L"Spectrum/BarBlockHeight", L"1", &AppSettings::barBlockHeight, 2},
        {L"Spectrum/BarBlockWidth", L"181", &AppSettings::barBlockWidth, 180},
        {L"Spectrum/Sensitivity", L"2", &AppSettings::sensitivity, 3},
        {L"Spectrum/Sensitivity", L"201", &AppSettings::sensitivity, 200},
        {L"Spectrum/Smoothing", L"101", &AppSettings::smoothing, 100},
        {L"Appearance/Opacity", L"-7", &AppSettings::opacity, 0},
        {L"Appearance/SpectrumColorMode", L"3", &AppSettings::spectrumColorMode, 2},
        {L"Appearance/SpectrumColorMode", L"", &AppSettings::spectrumColorMode, 0},
    };
    for (const Case& c : cases) {
        const AppSettings s = Load({{c.key, c.value}});
        // The message narrows the key character by character, which loses nothing because the keys
        // are plain ASCII.
        EXPECT_EQ(s.*c.field, c.want) << std::string(c.key, c.key + wcslen(c.key));
    }
    // Flags are true for any nonzero number, negative ones included, and not just for 1.
    // VolumeColor is true when its key is missing, so its 0 shows that a stored value overrides
    // the default.
    EXPECT_TRUE(Load({{L"Behavior/AlwaysOnTop", L"7"}}).alwaysOnTop);
    EXPECT_FALSE(Load({{L"Spectrum/VolumeColor", L"0"}}).volumeColor);
    EXPECT_TRUE(Load({{L"Behavior/LockedSpectrumWindow", L"-1"}}).lockedSpectrumWindow);
}

TEST(SettingsIni, PaletteAndGradient) {
    // Own gradient with no stops: empty.
    AppSettings s = Load({{L"Appearance/SpectrumPalette", L"-1"}, {L"Appearance/SpectrumGradientCount", L"0"}});
    // Palette -1 selects the user's own gradient. A stored count of 0 is respected here and does
    // not bring back the stops of a palette.
    EXPECT_EQ(s.spectrumPalette, -1);
    EXPECT_TRUE(s.spectrumGradient.empty());

    // A palette id ignores the stored stops.
    s = Load({{L"Appearance/SpectrumPalette", L"3"},
              {L"Appearance/SpectrumGradientCount", L"2"},
              {L"Appearance/SpectrumGradientColor1", L"5"}});
    EXPECT_EQ(s.spectrumPalette, 3);
    EXPECT_TRUE(GradientEquals(s.spectrumGradient, GetBuiltinPalettes()[3].stops));

    // Out of range: the style's default (style 2: palette 11; style 9: none, 0).
    s = Load({{L"Spectrum/StyleId", L"2"}, {L"Appearance/SpectrumPalette", L"14"}});
    // 14 is one past the last palette id, 13, and the -2 below is one under the marker -1 for the
    // own gradient, so the two cases probe both edges of the valid range.
    EXPECT_EQ(s.spectrumPalette, 11);
    s = Load({{L"Spectrum/StyleId", L"9"}, {L"Appearance/SpectrumPalette", L"-2"}});
    EXPECT_EQ(s.spectrumPalette, 0);

    // Stops out of order load sorted, first at 0 and last at 1; 1500 clamps to 1000.
    s = Load({{L"Appearance/SpectrumPalette", L"-1"},
              {L"Appearance/SpectrumGradientCount", L"3"},
              {L"Appearance/SpectrumGradientPosition1", L"900"},
              {L"Appearance/SpectrumGradientColor1", L"1"},
              {L"Appearance/SpectrumGradientPosition2", L"100"},
              {L"Appearance/SpectrumGradientColor2", L"2"},
              {L"Appearance/SpectrumGradientPosition3", L"500"},
              {L"Appearance/SpectrumGradientColor3", L"3"}});
    ASSERT_EQ(s.spectrumGradient.size(), 3u);
    // Sorting the positions 900, 100, 500 carries the colours along, giving 2, 3, 1. Only the ends
    // are then moved, from 0.1 to 0 and from 0.9 to 1; the middle stop keeps 500 / 1000.
    EXPECT_EQ(s.spectrumGradient[0].color, 2u);
    EXPECT_EQ(s.spectrumGradient[0].position, 0.0f);
    EXPECT_EQ(s.spectrumGradient[1].color, 3u);
    EXPECT_FLOAT_EQ(s.spectrumGradient[1].position, 0.5f);
    EXPECT_EQ(s.spectrumGradient[2].color, 1u);
    EXPECT_EQ(s.spectrumGradient[2].position, 1.0f);

    s = Load({{L"Appearance/SpectrumPalette", L"-1"},
              {L"Appearance/SpectrumGradientCount", L"3"},
              {L"Appearance/SpectrumGradientPosition1", L"1500"},
              {L"Appearance/SpectrumGradientColor1", L"9"},
              {L"Appearance/SpectrumGradientPosition2", L"0"},
              {L"Appearance/SpectrumGradientPosition3", L"400"}});
    EXPECT_EQ(s.spectrumGradient.back().color, 9u);  // 1500 became 1000: sorted last

    // Missing stop keys: evenly spaced positions and palette 0's colours (the seventh beyond 7).
    s = Load({{L"Appearance/SpectrumPalette", L"-1"}, {L"Appearance/SpectrumGradientCount", L"9"}});
    ASSERT_EQ(s.spectrumGradient.size(), 9u);
    // Nine stops leave eight gaps, so the second sits at 1 / 8. Palette 0 has seven colours, which
    // is why the ninth stop repeats the seventh one.
    EXPECT_FLOAT_EQ(s.spectrumGradient[1].position, 0.125f);
    EXPECT_EQ(s.spectrumGradient[1].color, 0xFFAA00u);
    EXPECT_EQ(s.spectrumGradient[8].color, 0x00D2FFu);

    // A single stop ends at 1; huge counts clamp to 10.
    s = Load({{L"Appearance/SpectrumPalette", L"-1"}, {L"Appearance/SpectrumGradientCount", L"1"}});
    ASSERT_EQ(s.spectrumGradient.size(), 1u);
    // A lone stop is both first and last, and the rule for the last one decides its position.
    EXPECT_EQ(s.spectrumGradient[0].position, 1.0f);
    s = Load({{L"Appearance/SpectrumPalette", L"-1"}, {L"Appearance/SpectrumGradientCount", L"100000000"}});
    EXPECT_EQ(s.spectrumGradient.size(), 10u);
}

TEST(SettingsIni, WriteOrderAndValues) {
    AppSettings s;
    s.ResetToDefaults();
    s.spectrumPalette = -1;
    // The stops are out of order on purpose: saving writes them as they stand, so the third, at
    // 0.0004, still ends up under Position3. Sorting is left to the load.
    s.spectrumGradient = {{0.0f, 0x123456}, {0.3199999f, 0xFFFFFF}, {0.0004f, 7}, {1.0f, 1}};
    s.windowX = -1920;
    s.sourceId = L"{0.0.1.00000000}.{abc}";
    const std::vector<IniEntry> entries = SettingsIniEntries(s);
    std::vector<std::wstring> keys;
    for (const IniEntry& e : entries) keys.push_back(std::wstring(e.section) + L"/" + e.key);
    const std::vector<std::wstring> head = {L"Spectrum/StyleId",
                                            L"Spectrum/BarBlockVerticalGap",
                                            L"Spectrum/BarBlockHorizontalGap",
                                            L"Spectrum/BarBlockHeight",
                                            L"Spectrum/BarBlockWidth",
                                            L"Spectrum/Sensitivity",
                                            L"Spectrum/Smoothing",
                                            L"Spectrum/VolumeColor",
                                            L"Window/X",
                                            L"Window/Y",
                                            L"Window/Width",
                                            L"Window/Height",
                                            L"Appearance/Opacity",
                                            L"Appearance/SpectrumPalette",
                                            L"Appearance/SpectrumColorMode",
                                            L"Appearance/SpectrumGradientCount",
                                            L"Appearance/SpectrumGradientColor1",
                                            L"Appearance/SpectrumGradientPosition1",
                                            L"Appearance/SpectrumGradientColor2",
                                            L"Appearance/SpectrumGradientPosition2"};
    // The iterator begin() + head.size() below is valid only if there are at least that many keys,
    // hence an assertion that ends the test. Only the start is compared in full; the keys of the
    // third and fourth stops follow it.
    ASSERT_GE(keys.size(), head.size());
    EXPECT_EQ(std::vector<std::wstring>(keys.begin(), keys.begin() + head.size()), head);
    EXPECT_EQ(keys.back(), L"Audio/SourceId");
    // Counting from the end keeps this check independent of the number of stops: two more keys lie
    // between AlwaysOnTop and SourceId.
    EXPECT_EQ(keys[keys.size() - 4], L"Behavior/AlwaysOnTop");

    const Ini ini = Save(s);
    // Positions are stored in thousandths, rounded to the nearest: 0.3199999 gives 319.9999 and so
    // 320, where cutting the fraction would give 319. By the same rule 0.0004 gives 0.4 and so 0.
    EXPECT_EQ(ini.at(L"Appearance/SpectrumGradientPosition2"), L"320");
    EXPECT_EQ(ini.at(L"Appearance/SpectrumGradientPosition3"), L"0");
    // Colours are written in decimal: 0x123456 is 1193046.
    EXPECT_EQ(ini.at(L"Appearance/SpectrumGradientColor1"), L"1193046");
    EXPECT_EQ(ini.at(L"Window/X"), L"-1920");
    EXPECT_EQ(ini.at(L"Appearance/SpectrumGradientCount"), L"4");
    EXPECT_EQ(ini.at(L"Audio/SourceId"), s.sourceId);
    EXPECT_EQ(PositionToPerMille(0.3199999f), 320);
    EXPECT_EQ(PositionToPerMille(0.0004f), 0);
    EXPECT_EQ(PositionToPerMille(1.0f), 1000);
}

TEST(SettingsIni, RoundTrip) {
    AppSettings s;
    s.ResetToDefaults();
    s.styleId = 16;
    s.opacity = 40;
    s.sensitivity = 150;
    s.smoothing = 10;
    s.alwaysOnTop = true;
    s.startWithWindows = true;
    s.volumeColor = false;
    s.barBlockWidth = 12;
    s.windowX = 100;
    s.windowY = 50;
    s.windowWidth = 1000;
    s.windowHeight = 400;
    s.spectrumPalette = -1;
    // The stops are sorted and already end at 0 and 1, so the repair on load has nothing to
    // change, and 0.25 survives as 250 thousandths. The numbers set above likewise lie within the
    // load limits; one outside them would come back clamped and fail the comparison.
    s.spectrumGradient = {{0.0f, 0xFF}, {0.25f, 0xFF00}, {1.0f, 0xFF0000}};
    s.sourceId = L"device";
    const Ini ini = Save(s);
    const AppSettings back = Load(ini);
    EXPECT_EQ(back.styleId, 16);
    EXPECT_EQ(back.opacity, 40);
    EXPECT_EQ(back.sensitivity, 150);
    EXPECT_EQ(back.smoothing, 10);
    EXPECT_TRUE(back.alwaysOnTop);
    EXPECT_TRUE(back.startWithWindows);
    EXPECT_FALSE(back.volumeColor);
    EXPECT_EQ(back.barBlockWidth, 12);
    EXPECT_EQ(back.windowX, 100);
    EXPECT_EQ(back.windowHeight, 400);
    EXPECT_EQ(back.spectrumPalette, -1);
    EXPECT_TRUE(GradientEquals(back.spectrumGradient, s.spectrumGradient));
    EXPECT_EQ(back.sourceId, L"device");
}

TEST(SettingsIni, LongSourceIdIsCut) {
    const AppSettings s = Load({{L"Audio/SourceId", std::wstring(10000, L'x')}});
    // An overlong id is shortened to exactly the limit, not dropped in favour of an empty one.
    EXPECT_EQ(s.sourceId.size(), kMaxSourceIdLength);
}

// The file text as the profile functions would leave it after writing each
// entry in turn.
TEST(SettingsIni, MergeWritesEachKeyWhereTheProfileFunctionsWould) {
    // Two entries in different sections let each case show both where a key lands and where a
    // missing section is added.
    const std::vector<IniEntry> two = {{L"Spectrum", L"StyleId", L"7"}, {L"Audio", L"SourceId", L"dev"}};
    struct Case {
        const char* what;
        std::wstring text;
        std::wstring want;
    };
    // A replaced line takes the spelling of the entry, so "  styleid = 3" becomes "StyleId=7",
    // while a matched header keeps its own spelling. A header without its closing bracket is an
    // ordinary line: after "[Audio" the line SourceId=x still belongs to Spectrum, so StyleId goes
    // below it and a new Audio section is added at the end. Output lines end in CR LF even where
    // the input had bare line feeds.
    const Case cases[] = {
        {"no file: sections in the order of their first key", L"",
         L"[Spectrum]\r\nStyleId=7\r\n[Audio]\r\nSourceId=dev\r\n"},
        {"a key in place, other lines kept",
         L"; mine\r\n[Spectrum]\r\nOther=1\r\nStyleId=3\r\nMore=2\r\n[Audio]\r\nSourceId=x\r\n",
         L"; mine\r\n[Spectrum]\r\nOther=1\r\nStyleId=7\r\nMore=2\r\n[Audio]\r\nSourceId=dev\r\n"},
        {"a missing key after the last line of its section, before blank lines",
         L"[Spectrum]\r\nOther=1\r\n\r\n[Audio]\r\nSourceId=x\r\n",
         L"[Spectrum]\r\nOther=1\r\nStyleId=7\r\n\r\n[Audio]\r\nSourceId=dev\r\n"},
        {"an empty section gets the key under its header", L"[Audio]\r\n[Spectrum]\r\n",
         L"[Audio]\r\nSourceId=dev\r\n[Spectrum]\r\nStyleId=7\r\n"},
        {"names in any case, blanks around them", L"[ spectrum ]\r\n  styleid = 3\r\n[AUDIO]\r\nSOURCEID=x\r\n",
         L"[ spectrum ]\r\nStyleId=7\r\n[AUDIO]\r\nSourceId=dev\r\n"},
        {"a repeated section and a repeated key stay as they were",
         L"[Spectrum]\r\nStyleId=1\r\nStyleId=2\r\n[Audio]\r\nSourceId=x\r\n[Spectrum]\r\nStyleId=3\r\n",
         L"[Spectrum]\r\nStyleId=7\r\nStyleId=2\r\n[Audio]\r\nSourceId=dev\r\n[Spectrum]\r\nStyleId=3\r\n"},
        {"comments and keys before any section are not keys",
         L"StyleId=1\r\n[Spectrum]\r\n;StyleId=2\r\n[Audio\r\nSourceId=x\r\n",
         L"StyleId=1\r\n[Spectrum]\r\n;StyleId=2\r\n[Audio\r\nSourceId=x\r\nStyleId=7\r\n[Audio]\r\nSourceId=dev\r\n"},
        {"bare line feeds and no final line end", L"[Audio]\nSourceId=x\n[Spectrum]\nStyleId=3",
         L"[Audio]\r\nSourceId=dev\r\n[Spectrum]\r\nStyleId=7\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(MergeIniText(c.text, two), c.want) << c.what;
}

// A merged file reads back as the settings it was written from; keys of
// stops beyond the count stay from the earlier save; merging again changes
// nothing.
TEST(SettingsIni, MergedFileReadsBackAndKeepsOldStopKeys) {
    AppSettings s;
    s.ResetToDefaults();
    s.spectrumPalette = -1;
    // Starting with the longer gradient matters: the second save has three stops, so the keys of
    // stops 4 to 7 are left over in the text.
    s.spectrumGradient = GetBuiltinPalettes()[0].stops;  // 7 stops
    s.sourceId = L"{0.0.1.00000000}.{abc}";
    const std::wstring seven = MergeIniText(L"", SettingsIniEntries(s));
    s.spectrumGradient = {{0.0f, 1}, {0.5f, 2}, {1.0f, 3}};
    s.styleId = 16;
    const std::wstring three = MergeIniText(seven, SettingsIniEntries(s));
    // The leftover key does no harm on load, because the stored count of 3 decides how many stops
    // are read.
    EXPECT_NE(three.find(L"SpectrumGradientColor7="), std::wstring::npos);
    EXPECT_NE(three.find(L"SpectrumGradientCount=3\r\n"), std::wstring::npos);
    EXPECT_EQ(MergeIniText(three, SettingsIniEntries(s)), three);

    // Read with the rules of the profile functions: the first key of the first section.
    Ini ini;
    std::wstring section;
    size_t start = 0;
    // This small parser relies on the form of the merged text, which was built from nothing: every
    // line is nonempty and ends in CR LF. A blank line would make front() invalid, and without a
    // final line end the search would return npos and start would wrap round.
    while (start < three.size()) {
        const size_t end = three.find(L"\r\n", start);
        const std::wstring line = three.substr(start, end - start);
        start = end + 2;
        if (line.front() == L'[') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t eq = line.find(L'=');
        // emplace keeps the value already present, so the first of two equal keys wins; assigning
        // through operator[] would let the last one win.
        ini.emplace(section + L"/" + line.substr(0, eq), line.substr(eq + 1));
    }
    const AppSettings back = Load(ini);
    EXPECT_EQ(back.styleId, 16);
    EXPECT_EQ(back.spectrumPalette, -1);
    EXPECT_TRUE(GradientEquals(back.spectrumGradient, s.spectrumGradient));
    EXPECT_EQ(back.sourceId, s.sourceId);
    // Comparing the two saved maps covers every written setting, including those without a check
    // of their own. Leftover stop keys cannot disturb it, since Save emits only the stops in use.
    EXPECT_EQ(Save(back), Save(s));
}

}  // namespace
