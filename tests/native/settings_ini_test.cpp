/*
 * Pins down how settings travel between AppSettings and the text of an ini file, and which path
 * forms and temporary file names go with that. For loading, a map stands in for the file:
 * LoadSettingsFromIni pulls keys through a callback, and SettingsIniEntries gives the ordered list
 * that a save writes. The merge tests hand such a list to MergeIniFile together with a file's old
 * bytes and compare the whole result. One test joins both halves: it merges, parses the merged
 * text and loads it again. The tests open no file themselves and build their own inputs.
 */
#include "core/settings_ini.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>

#include "core/catalogue.h"
#include "core/settings_paths.h"

using namespace std::string_literals;

namespace {

using Ini = std::map<std::wstring, std::wstring>;  // "Section/Key" -> value

// The lambda keeps a reference to the map, so the map must outlive the reader. A missing key
// returns false and leaves value alone, while a key stored with empty text returns true: the load
// can tell the two apart.
IniReadFn ReaderOf(const Ini& ini) {
    return [&ini](const wchar_t* section, const wchar_t* key, std::wstring& value) {
        auto it = ini.find(std::wstring(section) + L"/" + key);
        if (it == ini.end()) return false;
        value = it->second;
        return true;
    };
}

// A map written inline in the call lives until the call is over, so the reader's reference holds
// for the whole load.
AppSettings Load(const Ini& ini) {
    AppSettings s;
    LoadSettingsFromIni(s, ReaderOf(ini));
    return s;
}

// The map sorts its keys, so the order of the entries is lost here; WriteOrderAndValues looks at
// the list itself for that.
Ini Save(const AppSettings& s) {
    Ini ini;
    for (const IniEntry& e : SettingsIniEntries(s)) ini[std::wstring(e.section) + L"/" + e.key] = e.value;
    return ini;
}

TEST(SettingsIni, FirstRun) {
    const AppSettings s = Load({});
    EXPECT_EQ(s.windowWidth, 750);
    EXPECT_EQ(s.windowHeight, 350);
    // -1 is the value that ChooseWindowOrigin takes as unset: either coordinate at -1 centres the
    // window.
    EXPECT_EQ(s.windowX, -1);
    EXPECT_EQ(s.windowY, -1);
    EXPECT_EQ(s.sensitivity, 70);
    EXPECT_EQ(s.spectrumPalette, 10);
    // No stop key was read, so the stops come from the palette id alone.
    EXPECT_TRUE(GradientEquals(s.spectrumGradient, FindStylePalette(10)->stops));
    EXPECT_EQ(s.spectrumColorMode, 1);
    EXPECT_TRUE(s.volumeColor);
    EXPECT_TRUE(s.sourceId.empty());
}

// Each row loads one key by itself. A number beyond a limit becomes the nearest limit (style 60
// gives 49, width 200 gives 360), and one too big for an int stops at 2147483647 instead of
// wrapping. Text without a number counts as 0: an empty SpectrumColorMode gives 0, not the 1 that
// a missing key gives in FirstRun.
TEST(SettingsIni, ClampsOnLoad) {
    struct Case {
        const wchar_t* key;
        const wchar_t* value;
        // A pointer to member lets one table check many fields. It fits int fields only, so the
        // bool settings are checked after the loop.
        int AppSettings::*field;
        int want;
    };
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
        // The key is narrowed character by character for the failure message, which is enough for
        // ASCII names.
        EXPECT_EQ(s.*c.field, c.want) << std::string(c.key, c.key + wcslen(c.key));
    }
    // Any number but 0 is true, negative ones too. VolumeColor is true by default, so its row
    // proves that a stored 0 is really read.
    EXPECT_TRUE(Load({{L"Behavior/AlwaysOnTop", L"7"}}).alwaysOnTop);
    EXPECT_FALSE(Load({{L"Spectrum/VolumeColor", L"0"}}).volumeColor);
    EXPECT_TRUE(Load({{L"Behavior/LockedSpectrumWindow", L"-1"}}).lockedSpectrumWindow);
}

// The palette value decides where the stops come from: -1 takes the stored ones, a known id takes
// that palette's, and anything else falls back to the style's default. Every case that reads
// stored stops therefore has to set -1 first.
TEST(SettingsIni, PaletteAndGradient) {
    // Own gradient with no stops: empty.
    AppSettings s = Load({{L"Appearance/SpectrumPalette", L"-1"}, {L"Appearance/SpectrumGradientCount", L"0"}});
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
    // ASSERT ends the test here if the count is wrong, before the lines below index past the end.
    ASSERT_EQ(s.spectrumGradient.size(), 3u);
    EXPECT_EQ(s.spectrumGradient[0].color, 2u);
    // The stored 100 alone would give 0.1, and the 900 below 0.9; exact 0 and 1 show that the ends
    // are moved after sorting. The middle stop keeps its 500 thousandths, 0.5.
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
    // Nine stops leave eight gaps, so the second stands at 1/8 = 0.125.
    EXPECT_FLOAT_EQ(s.spectrumGradient[1].position, 0.125f);
    EXPECT_EQ(s.spectrumGradient[1].color, 0xFFAA00u);
    EXPECT_EQ(s.spectrumGradient[8].color, 0x00D2FFu);

    // A single stop ends at 1; huge counts clamp to 10.
    s = Load({{L"Appearance/SpectrumPalette", L"-1"}, {L"Appearance/SpectrumGradientCount", L"1"}});
    ASSERT_EQ(s.spectrumGradient.size(), 1u);
    // A lone stop is first and last at once, and the rule for the last one wins.
    EXPECT_EQ(s.spectrumGradient[0].position, 1.0f);
    s = Load({{L"Appearance/SpectrumPalette", L"-1"}, {L"Appearance/SpectrumGradientCount", L"100000000"}});
    EXPECT_EQ(s.spectrumGradient.size(), 10u);
}

// The order of the entries matters beyond this list: a merge into an empty file creates sections
// and keys in the order in which they come.
TEST(SettingsIni, WriteOrderAndValues) {
    AppSettings s;
    s.ResetToDefaults();
    s.spectrumPalette = -1;
    // The third stop lies before the second on purpose. Saving does not sort: Position2 is 320 and
    // Position3 is 0 below, and only a load puts stops in order.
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
    // Without this check, a list shorter than head would make keys.begin() + head.size() run past
    // the end.
    ASSERT_GE(keys.size(), head.size());
    EXPECT_EQ(std::vector<std::wstring>(keys.begin(), keys.begin() + head.size()), head);
    EXPECT_EQ(keys.back(), L"Audio/SourceId");
    // Counted from the end, because the number of gradient keys before it changes with the number
    // of stops.
    EXPECT_EQ(keys[keys.size() - 4], L"Behavior/AlwaysOnTop");

    const Ini ini = Save(s);
    EXPECT_EQ(ini.at(L"Appearance/SpectrumGradientPosition2"), L"320");
    EXPECT_EQ(ini.at(L"Appearance/SpectrumGradientPosition3"), L"0");
    // Colours are written in decimal: 0x123456 is 1193046.
    EXPECT_EQ(ini.at(L"Appearance/SpectrumGradientColor1"), L"1193046");
    EXPECT_EQ(ini.at(L"Window/X"), L"-1920");
    EXPECT_EQ(ini.at(L"Appearance/SpectrumGradientCount"), L"4");
    EXPECT_EQ(ini.at(L"Audio/SourceId"), s.sourceId);
    // Positions are rounded, not truncated: 0.3199999 * 1000 is 319.9999 and gives 320, where
    // cutting would give 319. 0.0004 gives 0.4 and so 0.
    EXPECT_EQ(PositionToPerMille(0.3199999f), 320);
    EXPECT_EQ(PositionToPerMille(0.0004f), 0);
    EXPECT_EQ(PositionToPerMille(1.0f), 1000);
}

// The values lie within the load's limits and the stop positions are whole thousandths (0.25 is
// stored as 250), so neither clamping nor rounding may change them. Values unlike the defaults,
// such as sensitivity 150 against 70, expose a key lost on either way.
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

// An overlong id is shortened to the limit, not dropped.
TEST(SettingsIni, LongSourceIdIsCut) {
    const AppSettings s = Load({{L"Audio/SourceId", std::wstring(10000, L'x')}});
    EXPECT_EQ(s.sourceId.size(), kMaxSourceIdLength);
}

// ASCII in, ASCII out: what the tests write beyond ASCII is in the files, never in a value.
std::string Ascii(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Ascii is the encode callback, which turns a value into the bytes of a file that is not UTF-16.
std::string Merge(const std::string& file, const std::vector<IniEntry>& entries) {
    return MergeIniFile(file, entries, Ascii);
}

// A file before and after a merge of kTwo.
struct MergeCase {
    // Printed when a row fails. The two texts are std::string and not pointers, because one row
    // further down holds a zero byte.
    const char* what;
    std::string text;
    std::string want;
};

// Two sections, so that one file can show a replaced key and an added one together. The values 7
// and dev occur in none of the old texts, which makes each written line easy to spot.
const std::vector<IniEntry> kTwo = {{L"Spectrum", L"StyleId", L"7"}, {L"Audio", L"SourceId", L"dev"}};

// Each key goes where the profile functions read it, in the forms a desktop
// leaves as config.ini.
TEST(SettingsIni, MergeWritesEachKeyWhereTheProfileFunctionsReadIt) {
    // A key that is found has its whole line rewritten, so odd case and blanks go, while its
    // header stays as typed. Two rows need tracing. "[Audio" has no ], so it is a key line within
    // Spectrum; SourceId=x then belongs to Spectrum too, StyleId goes after it, and a new [Audio]
    // follows. "[Spectrum]]" names a section "Spectrum]", so its StyleId=3 is not ours and a new
    // [Spectrum] goes to the end, whereas "[Audio] old" still matches.
    const MergeCase cases[] = {
        {"no file: sections in the order of their first key", "",
         "[Spectrum]\r\nStyleId=7\r\n[Audio]\r\nSourceId=dev\r\n"},
        {"a key in place, other lines kept",
         "; mine\r\n[Spectrum]\r\nOther=1\r\nStyleId=3\r\nMore=2\r\n[Audio]\r\nSourceId=x\r\n",
         "; mine\r\n[Spectrum]\r\nOther=1\r\nStyleId=7\r\nMore=2\r\n[Audio]\r\nSourceId=dev\r\n"},
        {"a missing key after the last line of its section, before blank lines",
         "[Spectrum]\r\nOther=1\r\n\r\n[Audio]\r\nSourceId=x\r\n",
         "[Spectrum]\r\nOther=1\r\nStyleId=7\r\n\r\n[Audio]\r\nSourceId=dev\r\n"},
        {"an empty section gets the key under its header", "[Audio]\r\n[Spectrum]\r\n",
         "[Audio]\r\nSourceId=dev\r\n[Spectrum]\r\nStyleId=7\r\n"},
        {"names in any case, blanks around them and around =",
         "[ spectrum ]\r\n \t styleid \t= 3 \r\n[AUDIO]\r\nSOURCEID=x\r\n",
         "[ spectrum ]\r\nStyleId=7\r\n[AUDIO]\r\nSourceId=dev\r\n"},
        {"a vertical tab, a form feed and ^Z are blanks",
         "[Spectrum]\r\n\vStyleId=3\r\n\f[Audio]\x1a\r\nSourceId=x\r\n",
         "[Spectrum]\r\nStyleId=7\r\n\f[Audio]\x1a\r\nSourceId=dev\r\n"},
        {"a repeated section and a repeated key stay as they were",
         "[Spectrum]\r\nStyleId=1\r\nStyleId=2\r\n[Audio]\r\nSourceId=x\r\n[Spectrum]\r\nStyleId=3\r\n",
         "[Spectrum]\r\nStyleId=7\r\nStyleId=2\r\n[Audio]\r\nSourceId=dev\r\n[Spectrum]\r\nStyleId=3\r\n"},
        {"comments and keys before any section are not keys; \"[Audio\" is a key line",
         "StyleId=1\r\n[Spectrum]\r\n;StyleId=2\r\n[Audio\r\nSourceId=x\r\n",
         "StyleId=1\r\n[Spectrum]\r\n;StyleId=2\r\n[Audio\r\nSourceId=x\r\nStyleId=7\r\n[Audio]\r\nSourceId=dev\r\n"},
        {"a bare key line is the key", "[Spectrum]\r\nStyleId\r\nStyleId=8\r\n[Audio]\r\nSourceId\r\n",
         "[Spectrum]\r\nStyleId=7\r\nStyleId=8\r\n[Audio]\r\nSourceId=dev\r\n"},
        {"a header runs to the last ] of its line", "[Spectrum]]\r\nStyleId=3\r\n[Audio] old\r\nSourceId=x\r\n",
         "[Spectrum]]\r\nStyleId=3\r\n[Audio] old\r\nSourceId=dev\r\n[Spectrum]\r\nStyleId=7\r\n"},
        {"line feeds stay line feeds; no last line end", "[Audio]\nSourceId=x\n[Spectrum]\nStyleId=3",
         "[Audio]\nSourceId=dev\n[Spectrum]\nStyleId=7"},
        {"carriage returns alone end lines", "[Spectrum]\rOther=1\r[Audio]\rSourceId=x\r",
         "[Spectrum]\rOther=1\rStyleId=7\r[Audio]\rSourceId=dev\r"},
        {"a new key after a last line without its line end", "[Spectrum]\nOther=1",
         "[Spectrum]\nOther=1\nStyleId=7\n[Audio]\nSourceId=dev\n"},
        {"a UTF-8 byte order mark before the first section", "\xEF\xBB\xBF[Spectrum]\r\nStyleId=3\r\n",
         "\xEF\xBB\xBF[Spectrum]\r\nStyleId=7\r\n[Audio]\r\nSourceId=dev\r\n"},
    };
    // New lines take the line end that the file already uses, and \r\n if the file is empty. A key
    // replaced on an unfinished last line leaves it unfinished, but a key added after such a line
    // ends it first. EXPECT lets the remaining rows run after a failure.
    for (const MergeCase& c : cases) EXPECT_EQ(Merge(c.text, kTwo), c.want) << c.what;
}

// The program writes ASCII keys into the file's bytes: text in UTF-8 (with
// and without a byte order mark), in code page 936 or in 1252, in comments,
// unknown keys and values, stays byte for byte, whatever code page the
// system has.
TEST(SettingsIni, MergeKeepsEveryByteItDoesNotWrite) {
    // Take care when editing these literals: a hex escape swallows every hex digit after it, so
    // the next character must not be one, or the literal must be split there. The row with the
    // zero byte needs the s suffix on both texts; as plain literals they would end at the zero,
    // and the rest would go unchecked.
    const MergeCase cases[] = {
        {"UTF-8",
         "; \xE7\x94\xA8\xE6\x88\xB7\xE7\x9A\x84\xE6\xB3\xA8\xE9\x87\x8A\r\n[Spectrum]\r\n"
         "\xE5\x90\x8D\xE5\xAD\x97=\xE5\x80\xBC\r\nStyleId=3\r\nNote=caf\xC3\xA9 \xE6\x96\x87\r\n",
         "; \xE7\x94\xA8\xE6\x88\xB7\xE7\x9A\x84\xE6\xB3\xA8\xE9\x87\x8A\r\n[Spectrum]\r\n"
         "\xE5\x90\x8D\xE5\xAD\x97=\xE5\x80\xBC\r\nStyleId=7\r\nNote=caf\xC3\xA9 \xE6\x96\x87\r\n"
         "[Audio]\r\nSourceId=dev\r\n"},
        {"UTF-8 with its byte order mark, line feeds",
         "\xEF\xBB\xBF; \xE6\xB3\xA8\xE9\x87\x8A\n[Audio]\nSourceId=\xE9\xBA\xA6\n[\xE6\x88\x91\xE7\x9A\x84]\n"
         "\xE9\x94\xAE=\xE5\x80\xBC\n",
         "\xEF\xBB\xBF; \xE6\xB3\xA8\xE9\x87\x8A\n[Audio]\nSourceId=dev\n[\xE6\x88\x91\xE7\x9A\x84]\n"
         "\xE9\x94\xAE=\xE5\x80\xBC\n[Spectrum]\nStyleId=7\n"},
        {"code page 936", "; \xD6\xD0\xCE\xC4\r\n[Spectrum]\r\n\xC3\xFB=\xD6\xB5\r\n[Audio]\r\nSourceId=x\r\n",
         "; \xD6\xD0\xCE\xC4\r\n[Spectrum]\r\n\xC3\xFB=\xD6\xB5\r\nStyleId=7\r\n[Audio]\r\nSourceId=dev\r\n"},
        {"code page 1252, carriage returns alone", "; caf\xE9 \x80\r[Spectrum]\rStyleId=3\r\xE9t\xE9=\xFC\r",
         "; caf\xE9 \x80\r[Spectrum]\rStyleId=7\r\xE9t\xE9=\xFC\r[Audio]\rSourceId=dev\r"},
        {"bytes no code page has, and a zero", "[Spectrum]\r\nX=\x81\x8D\x8F\x90\x9D\xFF\x00!\r\nStyleId=3\r\n"s,
         "[Spectrum]\r\nX=\x81\x8D\x8F\x90\x9D\xFF\x00!\r\nStyleId=7\r\n[Audio]\r\nSourceId=dev\r\n"s},
    };
    for (const MergeCase& c : cases) EXPECT_EQ(Merge(c.text, kTwo), c.want) << c.what;
}

// Writes the mark FF FE and then each unit with its low byte first: 0x7528 becomes 28 75, and '['
// becomes 5B 00.
std::string Utf16Le(const std::u16string& text) {
    std::string bytes("\xFF\xFE");
    for (const char16_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    return bytes;
}

// A UTF-16LE file stays UTF-16LE, with every character it held, an odd last
// byte too; values beyond ASCII go in as UTF-16 and never through encode.
TEST(SettingsIni, MergeKeepsAUtf16File) {
    const std::vector<IniEntry> entries = {{L"Audio", L"SourceId", L"\x9EA6\x514B\x98CE"},
                                           {L"Spectrum", L"StyleId", L"7"}};
    // The extra byte makes the length odd, so it cannot be half of a character. It must stay the
    // very last byte, behind the section that the merge appends, or all text after it would be
    // shifted by one byte.
    const std::string file = Utf16Le(u"; \x7528\x6237\n[Audio]\nSourceId=x\n[\x6211]\n\x952E=\x503C\n") + "\x01";
    const std::string want =
        Utf16Le(
            u"; \x7528\x6237\n[Audio]\nSourceId=\x9EA6\x514B\x98CE\n[\x6211]\n\x952E=\x503C\n[Spectrum]\nStyleId=7\n") +
        "\x01";
    // This encode answers "?" to everything, so a single call whose result was used would show up
    // in the file.
    EXPECT_EQ(MergeIniFile(file, entries, [](const std::wstring&) { return std::string("?"); }), want);
    // In a file of bytes the same value goes in as encode gives it.
    const auto hashes = [](const std::wstring& t) {
        std::string out;
        // One # for each wide character beyond ASCII, so the three-character id becomes ###, while
        // the 7 passes unchanged.
        for (const wchar_t c : t) out += c < 0x80 ? static_cast<char>(c) : '#';
        return out;
    };
    EXPECT_EQ(MergeIniFile("[Audio]\r\n", entries, hashes), "[Audio]\r\nSourceId=###\r\n[Spectrum]\r\nStyleId=7\r\n");
}

// A merged file reads back as the settings it was written from; keys of
// stops beyond the count stay from the earlier save; merging again changes
// nothing.
TEST(SettingsIni, MergedFileReadsBackAndKeepsOldStopKeys) {
    // Two saves into the same text, first with seven stops and then with three. A merge replaces
    // and adds keys but removes none, so the colours and positions of stops 4 to 7 survive the
    // second save.
    AppSettings s;
    s.ResetToDefaults();
    s.spectrumPalette = -1;
    s.spectrumGradient = GetBuiltinPalettes()[0].stops;  // 7 stops
    s.sourceId = L"{0.0.1.00000000}.{abc}";
    const std::string seven = Merge("", SettingsIniEntries(s));
    s.spectrumGradient = {{0.0f, 1}, {0.5f, 2}, {1.0f, 3}};
    s.styleId = 16;
    const std::string three = Merge(seven, SettingsIniEntries(s));
    EXPECT_NE(three.find("SpectrumGradientColor7="), std::string::npos);
    // The count is what makes the leftover stop keys harmless: a load reads three stops and
    // ignores the others.
    EXPECT_NE(three.find("SpectrumGradientCount=3\r\n"), std::string::npos);
    // Each key is found where the last merge put it and gets the same text again, so repeated
    // saves do not make the file grow.
    EXPECT_EQ(Merge(three, SettingsIniEntries(s)), three);

    // Read with the rules of the profile functions: the first key of the first section.
    Ini ini;
    std::wstring section;
    size_t start = 0;
    // This small parser relies on the text having been built from an empty file: every line ends
    // in \r\n, so find succeeds, and no line is empty, so front() is valid. Blank lines or a
    // missing last line end would break it.
    while (start < three.size()) {
        const size_t end = three.find("\r\n", start);
        const std::wstring line(three.begin() + static_cast<std::ptrdiff_t>(start),
                                three.begin() + static_cast<std::ptrdiff_t>(end));
        start = end + 2;
        if (line.front() == L'[') {
            // Drops both brackets: "[Audio]" has 7 characters, and the 5 from index 1 are the
            // name.
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t eq = line.find(L'=');
        // emplace leaves a key that is already there alone, so the first one wins; assigning
        // through [] would keep the last. Only the first = splits the line, so a value may contain
        // others.
        ini.emplace(section + L"/" + line.substr(0, eq), line.substr(eq + 1));
    }
    const AppSettings back = Load(ini);
    EXPECT_EQ(back.styleId, 16);
    EXPECT_EQ(back.spectrumPalette, -1);
    EXPECT_TRUE(GradientEquals(back.spectrumGradient, s.spectrumGradient));
    EXPECT_EQ(back.sourceId, s.sourceId);
    // Compares every key that is written, including the settings not checked one by one above.
    EXPECT_EQ(Save(back), Save(s));
}

// "C:\" and then names, so that the whole path has the given length.
std::wstring PathOfLength(size_t length) {
    // Each pass adds a backslash and a name of up to 50 characters. With 51 left, a full name
    // would leave room for a backslash only, and the path would end in an empty name; 40 is taken
    // instead. For length 258, four full names reach 206 and 51 are left: 40 brings it to 247, and
    // a name of 10 ends at 258.
    std::wstring path = L"C:";
    while (path.size() < length) {
        const size_t left = length - path.size() - 1;
        path += L"\\" + std::wstring(left > 50 && left < 52 ? 40 : std::min<size_t>(50, left), L'a');
    }
    return path;
}

// Around MAX_PATH: which paths the file functions get in their long form,
// and by which form of config.ini's folder the profile functions read and
// write it (the same for the load and the save).
TEST(SettingsPaths, FormsOfALongPath) {
    // The switch lies between 247, still plain, and 248, which gets the prefix. Going through
    // PlainPath must give the first path back on both sides of it.
    for (size_t length = 240; length <= 262; ++length) {
        const std::wstring path = PathOfLength(length);
        ASSERT_EQ(path.size(), length);
        EXPECT_EQ(FileCallPath(path), length <= 247 ? path : L"\\\\?\\" + path) << length;
        EXPECT_EQ(PlainPath(FileCallPath(path)), path) << length;
    }
    const std::wstring unc = L"\\\\server\\share\\" + std::wstring(250, L'u');
    EXPECT_EQ(FileCallPath(unc), L"\\\\?\\UNC\\server\\share\\" + std::wstring(250, L'u'));
    EXPECT_EQ(PlainPath(FileCallPath(unc)), unc);
    // A path that already has the prefix comes back unchanged, without a second one.
    EXPECT_EQ(FileCallPath(L"\\\\?\\" + unc.substr(2)), L"\\\\?\\" + unc.substr(2));

    // A folder whose files, with names of up to 26 characters, have paths of 240 to 262 characters.
    const std::wstring shortForm = L"C:\\AAAAAA~1\\ORVEK\\TONFEL~1";
    // 27 is the longest name, 26, plus the backslash before it. At 259 the folder has 232
    // characters and is used as it is; at 260 the full path no longer fits in MAX_PATH, which
    // counts the closing zero, and the short form takes over.
    for (size_t pathLength = 240; pathLength <= 262; ++pathLength) {
        const std::wstring folder = PathOfLength(pathLength - 27);
        const bool fits = pathLength <= 259;
        EXPECT_EQ(ProfileFolder(folder, shortForm, 26), fits ? folder : shortForm) << pathLength;
        // Prefixed input gives the same answer without the prefix, as long as one of the two forms
        // fits.
        EXPECT_EQ(ProfileFolder(L"\\\\?\\" + folder, L"\\\\?\\" + shortForm, 26), fits ? folder : shortForm)
            << pathLength;
        // No short form: only the long form is left, which never reaches another file.
        EXPECT_EQ(ProfileFolder(folder, L"", 26), fits ? folder : L"\\\\?\\" + folder) << pathLength;
        // A short form of 240 characters is no help: with 27 more, the path has 267, so it is
        // treated like a missing one.
        EXPECT_EQ(ProfileFolder(folder, PathOfLength(240), 26), fits ? folder : L"\\\\?\\" + folder) << pathLength;
    }
}

TEST(SettingsPaths, TemporaryNames) {
    EXPECT_EQ(SaveTempName(L"config.ini", 0x1a2b, 3), L"config.ini.1a2b-3.tmp");
    // The longest name: 10 for config.ini, a dot, 8 hex digits, a dash, 2 digits for the last try
    // and 4 for .tmp make 26. FormsOfALongPath passes the same 26, so a longer name or more digits
    // for the tries must be changed in both places.
    EXPECT_EQ(SaveTempName(L"config.ini", 0xFFFFFFFFul, kSaveTempTries - 1).size(), 26u);
    struct Case {
        const wchar_t* name;
        bool leftover;
    };
    // Accepted in any case, but only as a whole: the file's name, hex digits, a dash, decimal
    // digits and .tmp, with no part empty and nothing after it. config.ini itself is refused.
    const Case cases[] = {
        {L"config.ini.1a2b-3.tmp", true}, {L"CONFIG.INI.FFFF-15.TMP", true}, {L"config.ini.tmp", false},
        {L"config.ini", false},           {L"config.ini.-3.tmp", false},     {L"config.ini.1a2b-.tmp", false},
        {L"config.ini.1a2b3.tmp", false}, {L"config.ini.xyz-1.tmp", false},  {L"config.ini.1-1.tmp.bak", false},
        {L"other.ini.1-1.tmp", false},    {L"config.ini.1-1x.tmp", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSaveTempName(c.name, L"config.ini"), c.leftover) << c.name;
}

}  // namespace
