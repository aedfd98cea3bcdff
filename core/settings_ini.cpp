/*
 * Turns the text values of config.ini into a settings record and back, and merges such values into
 * the bytes of an existing file. Loading goes through Reader, which asks the handed-in function
 * for a key and falls back or clamps. SettingsIniEntries makes the list that MergeIniFile takes;
 * that function picks the code unit by the byte order mark and leaves the work to
 * MergeProfileText. There the lines are indexed first, the entries are then sorted into replaced,
 * inserted and added lines, and one last pass builds the output. No state is kept between calls.
 */
#include "core/settings_ini.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cwchar>
#include <type_traits>
#include <unordered_map>

#include "core/ascii_text.h"
#include "core/catalogue.h"

namespace {

int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

// The longest value, the lowest long long, takes 20 characters and the null, so 32 are enough.
std::wstring ToText(long long v) {
    wchar_t buf[32];
    std::swprintf(buf, sizeof buf / sizeof buf[0], L"%lld", v);
    return buf;
}

// Loading and saving both form the gradient keys here and count from 1, so the two must keep the
// same prefixes.
std::wstring Numbered(const wchar_t* prefix, size_t n) { return prefix + ToText(static_cast<long long>(n)); }

// Holds a reference to the read function, so a Reader must not outlive the function it was made
// from.
struct Reader {
    const IniReadFn& read;

    // The fallback stands in only for an absent key or an empty read function; a value that is
    // present goes to ReadDecimal whatever it holds.
    int Int(const wchar_t* section, const wchar_t* key, int fallback) const {
        std::wstring value;
        if (!read || !read(section, key, value)) return fallback;
        return ReadDecimal(value);
    }
    // The fallback is clamped like a value from the file.
    int Clamped(const wchar_t* section, const wchar_t* key, int fallback, int lo, int hi) const {
        return Clamp(Int(section, key, fallback), lo, hi);
    }
    bool Flag(const wchar_t* section, const wchar_t* key, bool fallback) const {
        return Int(section, key, fallback ? 1 : 0) != 0;
    }
};

// What the profile functions take for white space at the ends of a line or a name.
template <class Char>
bool IsProfileBlank(Char c) {
    const auto u = static_cast<std::make_unsigned_t<Char>>(c);
    return (u >= 0x09 && u <= 0x0D) || u == 0x1A || u == 0x20;
}

// One line of a file: its text [begin, end) and its line end [end, next).
struct TextLine {
    size_t begin;
    size_t end;
    size_t next;
};

// The lines cover the text from start on without a gap, so copying each [begin, next) gives it
// back unchanged. "a\r\n\nb" yields {0,1,3}, {3,3,4} and {4,5,5}: next equals end only for a last
// line without a line end.
template <class Char>
std::vector<TextLine> SplitProfileLines(const std::basic_string<Char>& text, size_t start) {
    std::vector<TextLine> lines;
    size_t begin = start;
    while (begin < text.size()) {
        size_t end = begin;
        while (end < text.size() && text[end] != Char('\r') && text[end] != Char('\n')) ++end;
        size_t next = end;
        if (next < text.size())
            next += text[next] == Char('\r') && next + 1 < text.size() && text[next + 1] == Char('\n') ? 2 : 1;
        lines.push_back({begin, end, next});
        begin = next;
    }
    return lines;
}

// The name as a lower-case wide key (code units kept; only ASCII letters fold).
template <class Char>
std::wstring FoldedName(const std::basic_string<Char>& text, size_t begin, size_t end) {
    while (begin < end && IsProfileBlank(text[begin])) ++begin;
    while (end > begin && IsProfileBlank(text[end - 1])) --end;
    std::wstring name;
    // Widened through the unsigned type, so byte 0xC4 becomes 0x00C4 and not a sign-extended
    // value. The result serves only for lookup; bytes are not decoded, which is enough for the
    // ASCII names SettingsIniEntries makes.
    for (size_t i = begin; i < end; ++i)
        name += LowerAscii(static_cast<wchar_t>(static_cast<std::make_unsigned_t<Char>>(text[i])));
    return name;
}

template <class Char>
using TextEncodeFn = std::function<std::basic_string<Char>(const std::wstring&)>;

// Entries are matched to line numbers and the text itself is not edited, so the offsets in lines
// stay valid until the output is built.
template <class Char>
std::basic_string<Char> MergeProfileText(const std::basic_string<Char>& text, size_t start,
                                         const std::vector<IniEntry>& entries, const TextEncodeFn<Char>& encode) {
    const std::vector<TextLine> lines = SplitProfileLines(text, start);

    // The first section of each name with its last line that is not blank, and its keys.
    std::unordered_map<std::wstring, size_t> sectionLast;
    // A line feed can join the two names without ambiguity, because lines are split at it and no
    // name can contain one.
    std::unordered_map<std::wstring, size_t> keys;  // "section\nkey" -> line
    // Points at a key inside sectionLast. Elements of an unordered_map keep their address when it
    // rehashes, so the pointer survives the sections added later.
    const std::wstring* current = nullptr;
    for (size_t i = 0; i < lines.size(); ++i) {
        size_t begin = lines[i].begin;
        size_t end = lines[i].end;
        while (begin < end && IsProfileBlank(text[begin])) ++begin;
        while (end > begin && IsProfileBlank(text[end - 1])) --end;
        // Blank lines do not move the section's last line, so a new key lands above the blank
        // lines that part two sections.
        if (begin == end) continue;
        if (text[begin] == Char('[')) {
            // Searched from the end: "[a]b] x" names the section "a]b". A "[" line without any "]"
            // falls through and is indexed as a key line.
            size_t close = end - 1;
            while (close > begin && text[close] != Char(']')) --close;
            if (close > begin) {
                const auto added = sectionLast.emplace(FoldedName(text, begin + 1, close), i);
                // A repeated section is never read: its lines stay untouched.
                current = added.second ? &added.first->first : nullptr;
                continue;
            }
        }
        if (!current) continue;  // before the first section, or in a repeated one
        // Any line that is not blank counts here, one without "=" too, so new keys go below it.
        sectionLast[*current] = i;
        size_t equals = begin;
        while (equals < end && text[equals] != Char('=')) ++equals;
        // emplace keeps the first line of a repeated key; later ones are neither indexed nor
        // changed.
        keys.emplace(*current + L"\n" + FoldedName(text, begin, equals), i);
    }

    // New lines end as the file's first line does.
    std::basic_string<Char> newline = encode(L"\r\n");
    if (!lines.empty() && lines.front().next > lines.front().end)
        newline = text.substr(lines.front().end, lines.front().next - lines.front().end);

    // Keys in place, new keys of existing sections by the line they follow, new sections in order.
    std::unordered_map<size_t, std::basic_string<Char>> replaced;
    // Keyed by the line they go after; the vector keeps several new keys in entry order.
    std::unordered_map<size_t, std::vector<std::basic_string<Char>>> inserted;
    std::vector<std::pair<std::wstring, std::vector<std::basic_string<Char>>>> added;
    for (const IniEntry& entry : entries) {
        const std::wstring section = LowerAscii(std::wstring(entry.section));
        std::basic_string<Char> line = encode(entry.key + L"=" + entry.value);
        const auto key = keys.find(section + L"\n" + LowerAscii(entry.key));
        if (key != keys.end()) {
            // Should two entries name the same key, emplace keeps the first.
            replaced.emplace(key->second, std::move(line));
            continue;
        }
        const auto last = sectionLast.find(section);
        if (last != sectionLast.end()) {
            inserted[last->second].push_back(std::move(line));
            continue;
        }
        // Compared without case, so the entries of a new section gather under one header, spelled
        // as the first of them has it.
        auto target =
            std::find_if(added.begin(), added.end(), [&](const auto& s) { return LowerAscii(s.first) == section; });
        if (target == added.end()) {
            added.emplace_back(entry.section, std::vector<std::basic_string<Char>>());
            // emplace_back may move the elements, so the iterator is taken anew.
            target = added.end() - 1;
        }
        target->second.push_back(std::move(line));
    }

    // Whatever stands before start, such as a UTF-8 mark, is copied first and takes no part in the
    // matching.
    std::basic_string<Char> out = text.substr(0, std::min(start, text.size()));
    out.reserve(text.size() + 64 * entries.size());
    // A last line without its line end gets one when something follows it.
    auto endLine = [&out, &newline](bool ended) {
        if (!ended) out += newline;
    };
    // True at the start, so an empty file gets no blank first line. With "[A]\nx=1" and a new key
    // y=2 in A, the last line leaves this false, a line feed is put in, and the result is
    // "[A]\nx=1\ny=2\n".
    bool ended = true;
    for (size_t i = 0; i < lines.size(); ++i) {
        const TextLine& line = lines[i];
        const auto own = replaced.find(i);
        if (own != replaced.end())
            out += own->second;
        else
            out.append(text, line.begin, line.end - line.begin);
        // The line end is copied apart from the text, so a replaced line keeps its own even where
        // the file mixes them.
        out.append(text, line.end, line.next - line.end);
        ended = line.next > line.end;
        const auto after = inserted.find(i);
        if (after == inserted.end()) continue;
        endLine(ended);
        for (const auto& extra : after->second) out += extra + newline;
        ended = true;
    }
    for (const auto& section : added) {
        endLine(ended);
        out += encode(L"[" + section.first + L"]") + newline;
        for (const auto& extra : section.second) out += extra + newline;
        ended = true;
    }
    return out;
}

// With a 16-bit wchar_t the units pass through one by one, surrogates included. A 32-bit one needs
// the split: 0x1F600 less 0x10000 is 0xF600, which gives 0xD83D and 0xDE00.
std::u16string ToUtf16(const std::wstring& text) {
    std::u16string out;
    for (const wchar_t c : text) {
        const auto u = static_cast<std::uint32_t>(c);
        if (u <= 0xFFFF) {
            out += static_cast<char16_t>(u);
        } else {  // beyond the BMP where wchar_t holds whole code points
            out += static_cast<char16_t>(0xD800 + ((u - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((u - 0x10000) & 0x3FF));
        }
    }
    return out;
}

// The casts matter where char is signed, as 0xFF would then compare as -1.
bool IsUtf16LeFile(const std::string& bytes) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xFE;
}

// compare stops at the end of a shorter string, so a file of under three bytes is simply unequal.
bool StartsWithUtf8Mark(const std::string& bytes) { return bytes.compare(0, 3, "\xEF\xBB\xBF") == 0; }

}  // namespace

// Loading divides by 1000.0f, and the product here may fall just below the whole number; adding a
// half before the cut brings a stored 333 back as 333.
int PositionToPerMille(float position) { return static_cast<int>(position * 1000.0f + 0.5f); }

// The order counts: the reset comes first because many fallbacks are the record's own values, and
// the style is read before the palette, whose default depends on it.
void LoadSettingsFromIni(AppSettings& s, const IniReadFn& read) {
    const Reader r{read};
    s.ResetToDefaults();

    s.styleId = r.Clamped(L"Spectrum", L"StyleId", 0, 0, kStyleCount - 1);
    s.barBlockVerticalGap = r.Clamped(L"Spectrum", L"BarBlockVerticalGap", s.barBlockVerticalGap, 0, 24);
    s.barBlockHorizontalGap = r.Clamped(L"Spectrum", L"BarBlockHorizontalGap", s.barBlockHorizontalGap, 0, 32);
    s.barBlockHeight = r.Clamped(L"Spectrum", L"BarBlockHeight", s.barBlockHeight, 2, 80);
    s.barBlockWidth = r.Clamped(L"Spectrum", L"BarBlockWidth", s.barBlockWidth, 4, 180);

    // The position is not clamped, so negative coordinates come through as stored.
    s.windowX = r.Int(L"Window", L"X", -1);
    s.windowY = r.Int(L"Window", L"Y", -1);
    s.windowWidth = r.Clamped(L"Window", L"Width", 750, 360, 4096);
    s.windowHeight = r.Clamped(L"Window", L"Height", 350, 180, 2160);

    s.opacity = r.Clamped(L"Appearance", L"Opacity", s.opacity, 0, 100);

    const GradientStops& palette0 = GetBuiltinPalettes()[0].stops;
    const int count = r.Clamped(L"Appearance", L"SpectrumGradientCount", 7, 0, kMaxGradientStops);
    s.spectrumGradient.clear();
    for (int n = 1; n <= count; ++n) {
        // Missing positions are spread evenly: with 7 stops the second gets 1000 / 6 = 166 and the
        // last 1000. A single stop is set apart to avoid dividing by zero.
        const int defaultPerMille = count == 1 ? 0 : (n - 1) * 1000 / (count - 1);
        // Stops beyond the end of palette 0 repeat its last colour. This needs at least one stop
        // in that palette.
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

    const int styleDefault = StyleDefaultPaletteId(s.styleId);
    int palette = r.Int(L"Appearance", L"SpectrumPalette", styleDefault);
    // -1 is a valid choice and keeps the stops read above; any other number outside the catalogue
    // gives way to the style's default.
    if (palette < -1 || palette >= PaletteCount()) palette = styleDefault;
    if (palette >= 0) {
        const StylePalette* own = StyleDefaultPalette(s.styleId);
        if (own && own->id == palette)
            s.ApplyStyleDefaultPalette(s.styleId);
        else
            s.ApplyPalette(palette);
    } else {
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
        // Cut to 511 code units, so the record never takes a longer identifier from the file.
        if (source.size() > kMaxSourceIdLength) source.resize(kMaxSourceIdLength);
        s.sourceId = source;
    } else {
        s.sourceId.clear();
    }
}

// The order shows only where the merge adds lines; keys already in the file stay where they are.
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
    // A merge deletes no lines. After a save of 5 stops over 7, the keys numbered 6 and 7 remain
    // in the file, and this count keeps loading from reading them.
    add(L"Appearance", L"SpectrumGradientCount", static_cast<long long>(s.spectrumGradient.size()));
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

std::string MergeIniFile(const std::string& bytes, const std::vector<IniEntry>& entries, const IniEncodeFn& encode) {
    if (!IsUtf16LeFile(bytes)) {
        const size_t start = StartsWithUtf8Mark(bytes) ? 3 : 0;
        return MergeProfileText<char>(bytes, start, entries, encode);
    }
    // Little-endian code units after the mark; an odd last byte stays last.
    std::u16string text((bytes.size() - 2) / 2, u'\0');
    // Each unit is put together from two bytes, low one first, whatever the byte order of the
    // machine. A file of 7 bytes gives two units and leaves one byte over.
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                        static_cast<unsigned char>(bytes[3 + 2 * i]) << 8);
    // The mark is already left out of text, so start is 0; encode is not used on this path.
    const std::u16string merged = MergeProfileText<char16_t>(text, 0, entries, ToUtf16);
    std::string out("\xFF\xFE");
    out.reserve(2 + merged.size() * 2 + 1);
    for (const char16_t c : merged) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    // The mark takes two bytes, so an odd file size means exactly one byte was left over.
    if (bytes.size() % 2) out += bytes.back();
    return out;
}
