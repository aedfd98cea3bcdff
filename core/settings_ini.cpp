/*
 * Settings travel both ways between an AppSettings record and ini text here. Loading asks the
 * caller's read function for one key at a time, puts a default in for an absent key and limits
 * most numbers to a range; its order matters, because the style read first decides the palette
 * default used later. Saving turns the record into a flat list of entries, and MergeIniText lays
 * that list over the old text: it first indexes the existing lines, then places each entry, then
 * writes everything out. No file is touched and no state is kept between calls.
 */
#include "core/settings_ini.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <unordered_map>

#include "core/ascii_text.h"
#include "core/catalogue.h"

namespace {

// The upper bound is applied last, so it wins if the two bounds ever cross.
int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

// The longest 64-bit value, with its minus sign, takes 20 characters and a terminator, so 32 are
// enough.
std::wstring ToText(long long v) {
    wchar_t buf[32];
    std::swprintf(buf, sizeof buf / sizeof buf[0], L"%lld", v);
    return buf;
}

// Puts the number straight after the prefix: "SpectrumGradientColor" and 3 give
// "SpectrumGradientColor3".
std::wstring Numbered(const wchar_t* prefix, size_t n) { return prefix + ToText(static_cast<long long>(n)); }

// Holds only a reference to the read function, so it must not outlive it. An empty function acts
// as if every key were absent.
struct Reader {
    const IniReadFn& read;

    // The fallback stands in for an absent key only. A key that is present goes through
    // ReadDecimal whatever its text is, so a malformed value does not bring the fallback back.
    int Int(const wchar_t* section, const wchar_t* key, int fallback) const {
        std::wstring value;
        if (!read || !read(section, key, value)) return fallback;
        return ReadDecimal(value);
    }
    // The fallback is clamped as well, so the result lies within lo and hi whether or not the key
    // exists.
    int Clamped(const wchar_t* section, const wchar_t* key, int fallback, int lo, int hi) const {
        return Clamp(Int(section, key, fallback), lo, hi);
    }
    // Any number other than 0 counts as true, negative ones included.
    bool Flag(const wchar_t* section, const wchar_t* key, bool fallback) const {
        return Int(section, key, fallback ? 1 : 0) != 0;
    }
};

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The text from begin to end without blanks at either end.
std::wstring Trimmed(const std::wstring& text, size_t begin, size_t end) {
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    // A range of nothing but blanks shrinks to begin == end and gives an empty string.
    return text.substr(begin, end - begin);
}

// Splits at LF and drops one CR before it. "a\r\n\r\nb\r\n" gives "a", "" and "b": blank lines
// inside are kept, while the final line end adds no extra empty line.
std::vector<std::wstring> SplitLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        // The test end > start comes first so that an empty first line does not look at the
        // character before the text.
        const size_t stop = end > start && text[end - 1] == L'\r' ? end - 1 : end;
        lines.push_back(text.substr(start, stop - start));
        // After a last line without LF this passes the end of the text, which ends the loop.
        start = end + 1;
    }
    return lines;
}

// "[name]" gives true and the name.
bool SectionHeader(const std::wstring& line, std::wstring& name) {
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size() || line[i] != L'[') return false;
    // Text after the bracket is ignored. A line with no closing bracket is no header and is
    // treated as an ordinary line of the section it stands in.
    const size_t close = line.find(L']', i + 1);
    if (close == std::wstring::npos) return false;
    name = Trimmed(line, i + 1, close);
    return true;
}

// "key=value" gives true and the key (a comment's key starts with ';', which
// no key of the program does).
bool KeyLine(const std::wstring& line, std::wstring& key) {
    // The first equals sign splits the line, so a value may contain more of them: "a=b=c" has the
    // key "a".
    const size_t equals = line.find(L'=');
    if (equals == std::wstring::npos) return false;
    key = Trimmed(line, 0, equals);
    return !key.empty();
}

}  // namespace

// The cast cuts off the fraction, so the added half does the rounding: a product a hair under 333
// is stored as 333, not 332. This holds for positions that are not negative.
int PositionToPerMille(float position) { return static_cast<int>(position * 1000.0f + 0.5f); }

void LoadSettingsFromIni(AppSettings& s, const IniReadFn& read) {
    const Reader r{read};
    // Must come first: many reads below pass the record's present value as their fallback.
    s.ResetToDefaults();

    // Read before the palette, whose default depends on it. An id that is too large becomes the
    // last style, not style 0.
    s.styleId = r.Clamped(L"Spectrum", L"StyleId", 0, 0, kStyleCount - 1);
    s.barBlockVerticalGap = r.Clamped(L"Spectrum", L"BarBlockVerticalGap", s.barBlockVerticalGap, 0, 24);
    s.barBlockHorizontalGap = r.Clamped(L"Spectrum", L"BarBlockHorizontalGap", s.barBlockHorizontalGap, 0, 32);
    s.barBlockHeight = r.Clamped(L"Spectrum", L"BarBlockHeight", s.barBlockHeight, 2, 80);
    s.barBlockWidth = r.Clamped(L"Spectrum", L"BarBlockWidth", s.barBlockWidth, 4, 180);

    // The position is not clamped, since monitors left of or above the primary one have negative
    // coordinates.
    s.windowX = r.Int(L"Window", L"X", -1);
    s.windowY = r.Int(L"Window", L"Y", -1);
    s.windowWidth = r.Clamped(L"Window", L"Width", 750, 360, 4096);
    s.windowHeight = r.Clamped(L"Window", L"Height", 350, 180, 2160);

    s.opacity = r.Clamped(L"Appearance", L"Opacity", s.opacity, 0, 100);

    // Supplies the default colours below, so the first built-in palette must have at least one
    // stop.
    const GradientStops& palette0 = GetBuiltinPalettes()[0].stops;
    // A count of 0 skips the loop and hands NormalizeGradient an empty list.
    const int count = r.Clamped(L"Appearance", L"SpectrumGradientCount", 7, 0, kMaxGradientStops);
    s.spectrumGradient.clear();
    for (int n = 1; n <= count; ++n) {
        // Spreads the stops evenly in whole per mille: with 7 stops, the second defaults to 1000 /
        // 6 = 166, the fourth to 500 and the seventh to 1000. A single stop is handled apart
        // because count - 1 would divide by zero.
        const int defaultPerMille = count == 1 ? 0 : (n - 1) * 1000 / (count - 1);
        // Stops beyond the end of the built-in palette repeat its last colour.
        const ColorRef defaultColor = palette0[std::min<size_t>(n, palette0.size()) - 1].color;
        GradientStop stop;
        stop.position =
            Clamp(r.Int(L"Appearance", Numbered(L"SpectrumGradientPosition", n).c_str(), defaultPerMille), 0, 1000) /
            1000.0f;
        stop.color = static_cast<ColorRef>(
            r.Int(L"Appearance", Numbered(L"SpectrumGradientColor", n).c_str(), static_cast<int>(defaultColor)));
        s.spectrumGradient.push_back(stop);
    }
    NormalizeGradient(s.spectrumGradient);

    s.spectrumColorMode = r.Clamped(L"Appearance", L"SpectrumColorMode", s.spectrumColorMode, 0, 2);

    // Uses the style id after clamping, so it is within the range of styles.
    const int styleDefault = StyleDefaultPaletteId(s.styleId);
    int palette = r.Int(L"Appearance", L"SpectrumPalette", styleDefault);
    // -1 is a valid stored value and means that no palette is applied. Anything lower, or past the
    // last palette, falls back to the style's default.
    if (palette < -1 || palette >= PaletteCount()) palette = styleDefault;
    if (palette >= 0) {
        // A style may have no palette of its own, hence the null test. When the stored id is the
        // style's own palette, it is applied through the style rather than by its number.
        const StylePalette* own = StyleDefaultPalette(s.styleId);
        if (own && own->id == palette)
            s.ApplyStyleDefaultPalette(s.styleId);
        else
            s.ApplyPalette(palette);
    } else {
        // The stops read from the numbered keys above stay in force.
        s.spectrumPalette = -1;
    }

    s.sensitivity = r.Clamped(L"Spectrum", L"Sensitivity", s.sensitivity, 3, 200);
    s.smoothing = r.Clamped(L"Spectrum", L"Smoothing", s.smoothing, 0, 100);
    s.volumeColor = r.Flag(L"Spectrum", L"VolumeColor", s.volumeColor);

    s.alwaysOnTop = r.Flag(L"Behavior", L"AlwaysOnTop", s.alwaysOnTop);
    s.lockedSpectrumWindow = r.Flag(L"Behavior", L"LockedSpectrumWindow", s.lockedSpectrumWindow);
    s.startWithWindows = r.Flag(L"Behavior", L"StartWithWindows", s.startWithWindows);

    std::wstring source;
    if (read && read(L"Audio", L"SourceId", source)) {
        // Cuts an overlong id to the limit instead of rejecting it.
        if (source.size() > kMaxSourceIdLength) source.resize(kMaxSourceIdLength);
        s.sourceId = source;
    } else {
        s.sourceId.clear();
    }
}

// The counterpart of LoadSettingsFromIni: a key added to one needs the same section and name in
// the other. Section names are string literals, so the pointers in the list stay valid after the
// call.
std::vector<IniEntry> SettingsIniEntries(const AppSettings& s) {
    std::vector<IniEntry> out;
    auto add = [&out](const wchar_t* section, std::wstring key, long long value) {
        out.push_back({section, std::move(key), ToText(value)});
    };
    add(L"Spectrum", L"StyleId", s.styleId);
    add(L"Spectrum", L"BarBlockVerticalGap", s.barBlockVerticalGap);
    add(L"Spectrum", L"BarBlockHorizontalGap", s.barBlockHorizontalGap);
    add(L"Spectrum", L"BarBlockHeight", s.barBlockHeight);
    add(L"Spectrum", L"BarBlockWidth", s.barBlockWidth);
    add(L"Spectrum", L"Sensitivity", s.sensitivity);
    add(L"Spectrum", L"Smoothing", s.smoothing);
    add(L"Spectrum", L"VolumeColor", s.volumeColor ? 1 : 0);
    add(L"Window", L"X", s.windowX);
    add(L"Window", L"Y", s.windowY);
    add(L"Window", L"Width", s.windowWidth);
    add(L"Window", L"Height", s.windowHeight);
    add(L"Appearance", L"Opacity", s.opacity);
    add(L"Appearance", L"SpectrumPalette", s.spectrumPalette);
    add(L"Appearance", L"SpectrumColorMode", s.spectrumColorMode);
    // The loader reads only as many numbered stops as this count says, which makes leftover keys
    // of a longer gradient harmless.
    add(L"Appearance", L"SpectrumGradientCount", static_cast<long long>(s.spectrumGradient.size()));
    // Keys are numbered from 1, as the loader counts them, so index 0 becomes
    // "SpectrumGradientColor1".
    for (size_t i = 0; i < s.spectrumGradient.size(); ++i) {
        // Colours are written as the signed number that reads back to the same bits.
        add(L"Appearance", Numbered(L"SpectrumGradientColor", i + 1), static_cast<int>(s.spectrumGradient[i].color));
        add(L"Appearance", Numbered(L"SpectrumGradientPosition", i + 1),
            PositionToPerMille(s.spectrumGradient[i].position));
    }
    add(L"Behavior", L"AlwaysOnTop", s.alwaysOnTop ? 1 : 0);
    add(L"Behavior", L"LockedSpectrumWindow", s.lockedSpectrumWindow ? 1 : 0);
    add(L"Behavior", L"StartWithWindows", s.startWithWindows ? 1 : 0);
    out.push_back({L"Audio", L"SourceId", s.sourceId});
    return out;
}

// With "[Window]", "X=1", a blank line and "[Other]" as the text, the entries X=5 and Y=7 turn the
// second line into "X=5" and put "Y=7" right below it, above the blank line. Line numbers serve as
// positions throughout, so nothing is inserted into the list of lines itself until the output is
// built.
std::wstring MergeIniText(const std::wstring& text, const std::vector<IniEntry>& entries) {
    std::vector<std::wstring> lines = SplitLines(text);

    // The first section of each name, its last line that is not blank, and its keys.
    struct Section {
        size_t last;
    };
    std::unordered_map<std::wstring, Section> sections;
    // A line feed cannot occur in a name taken from a split line, so two different pairs cannot
    // form the same index key.
    std::unordered_map<std::wstring, size_t> keys;  // "section\nkey" -> first line
    // Null before the first header and inside a repeated section. The pointer survives later
    // insertions because an unordered_map does not move its elements.
    Section* current = nullptr;
    std::wstring currentName;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::wstring& line = lines[i];
        std::wstring name;
        if (SectionHeader(line, name)) {
            currentName = LowerAscii(name);
            // The header counts as the section's last line at first, so an empty section gets its
            // new keys directly below it.
            const auto added = sections.emplace(currentName, Section{i});
            // A repeated section is never read: it keeps its lines untouched.
            current = added.second ? &added.first->second : nullptr;
            continue;
        }
        if (!current) continue;
        if (Trimmed(line, 0, line.size()).empty()) continue;
        // Blank lines do not move this mark, which keeps new keys above the gap before the next
        // section.
        current->last = i;
        // emplace keeps the first line of a repeated key; later duplicates are neither indexed nor
        // changed.
        if (KeyLine(line, name)) keys.emplace(currentName + L"\n" + LowerAscii(name), i);
    }

    // New keys of existing sections, by the line they follow; new sections in order.
    std::unordered_map<size_t, std::vector<std::wstring>> insertions;
    // A vector rather than a map, so that new sections come out in the order of the entries.
    std::vector<std::pair<std::wstring, std::vector<std::wstring>>> newSections;
    for (const IniEntry& entry : entries) {
        const std::wstring sectionName = LowerAscii(entry.section);
        std::wstring line = entry.key + L"=" + entry.value;
        const auto key = keys.find(sectionName + L"\n" + LowerAscii(entry.key));
        if (key != keys.end()) {
            // The whole line is replaced, including the old spelling and spacing: "x = 1" becomes
            // "X=5".
            lines[key->second] = std::move(line);
            continue;
        }
        const auto section = sections.find(sectionName);
        if (section != sections.end()) {
            // Several new keys may follow the same line; they keep the order of the entries.
            insertions[section->second.last].push_back(std::move(line));
            continue;
        }
        auto added = std::find_if(newSections.begin(), newSections.end(),
                                  [&](const auto& s) { return LowerAscii(s.first) == sectionName; });
        if (added == newSections.end()) {
            newSections.emplace_back(entry.section, std::vector<std::wstring>());
            // Adding an element may move the vector's storage, so the iterator is taken afresh.
            added = newSections.end() - 1;
        }
        added->second.push_back(std::move(line));
    }

    std::wstring out;
    // Only an estimate to spare reallocations; longer entries still fit.
    out.reserve(text.size() + 64 * entries.size());
    auto emit = [&out](const std::wstring& line) {
        out += line;
        out += L"\r\n";
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        emit(lines[i]);
        const auto inserted = insertions.find(i);
        if (inserted != insertions.end())
            for (const std::wstring& line : inserted->second) emit(line);
    }
    for (const auto& section : newSections) {
        emit(L"[" + section.first + L"]");
        for (const std::wstring& line : section.second) emit(line);
    }
    return out;
}
