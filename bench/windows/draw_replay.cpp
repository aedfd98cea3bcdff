// The minimal drawing loop of scripts/bench-render's leak run, under Wine:
// plays the Direct2D calls that render_bench --record wrote (one frame of each
// style, tests/support/direct2d_tape.h) into a layered window through a DIB
// and a DC render target, with the window calls of the program's paint road
// around them and no program code: a frame on every tick of a 16 ms timer,
// the next style's frame once a second. Its resident-memory slope, beside the
// program's, shows what part of the growth is the graphics stack's own.
//
//   draw_replay --tape FILE [--seconds N]
#include <windows.h>

#include <d2d1.h>
#include <dwrite.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/windows/memory_trend.h"
#include "bench/windows/stepping_loop.h"
#include "core/com_ptr.h"
#include "tests/support/dib_canvas.h"
#include "tests/support/layered_window.h"

namespace {

// One line of the tape, its numbers read once.
struct Call {
    std::string name;
    std::vector<float> v;  // every number after the name
    std::wstring text;     // the text of "text" and the family of "format"
    std::wstring locale;   // "format" only
};

// Holds the calls in tape order, which is the order Paint plays them in. That order matters,
// because a call may use an object that an earlier one made.
struct Frame {
    int style = 0;
    std::vector<Call> calls;
};

// Turns a word of the tape back into text, four hex digits per UTF-16 unit: "00410062" gives "Ab",
// from 0041 and 0062. A lone "-" stands for empty text, since an empty word would vanish when the
// line is split at spaces. Fewer than four digits left at the end are dropped, and the loop test
// stops at the terminator, so nothing past it is read.
std::wstring FromHex(const char* hex) {
    std::wstring out;
    if (std::strcmp(hex, "-") == 0) return out;
    for (std::size_t i = 0; hex[i] && hex[i + 1] && hex[i + 2] && hex[i + 3]; i += 4) {
        const char unit[5] = {hex[i], hex[i + 1], hex[i + 2], hex[i + 3], 0};
        out += static_cast<wchar_t>(std::strtoul(unit, nullptr, 16));
    }
    return out;
}

// Splits every line into words: the first is the call's name, the rest its numbers and, for "text"
// and "format", hex strings at the end. A "frame" line opens a new frame, and later calls go to
// the last one opened. Blank, "skip" and "end" lines are passed over, as are calls before the
// first "frame". A file that cannot be opened gives an empty list, like one without frames.
std::vector<Frame> ReadTape(const char* path) {
    std::vector<Frame> frames;
    std::FILE* in = std::fopen(path, "r");
    if (!in) return frames;
    // A line has to fit in this buffer; fgets would return the rest of a longer one as a line of
    // its own.
    std::vector<char> line(1 << 20);
    while (std::fgets(line.data(), static_cast<int>(line.size()), in)) {
        std::vector<char*> words;
        // strtok cuts the line in place, so the words point into the buffer and hold only until
        // the next fgets. What is kept must be copied or converted before then.
        for (char* w = std::strtok(line.data(), " \r\n"); w; w = std::strtok(nullptr, " \r\n")) words.push_back(w);
        if (words.empty() || std::strcmp(words[0], "skip") == 0) continue;
        if (std::strcmp(words[0], "frame") == 0) {
            frames.push_back(Frame{words.size() > 1 ? std::atoi(words[1]) : 0, {}});
            continue;
        }
        if (frames.empty() || std::strcmp(words[0], "end") == 0) continue;
        Call call;
        call.name = words[0];
        // One past the last word to read as a number. A "format" line with five numbers has eight
        // words; taking off its two hex words leaves 6, so words 1 to 5 go into v, the five values
        // Play asks for.
        std::size_t numbers = words.size();
        if (call.name == "text") {
            call.text = FromHex(words.back());
            numbers -= 1;
        } else if (call.name == "format" && words.size() >= 2) {
            call.text = FromHex(words[words.size() - 2]);
            call.locale = FromHex(words.back());
            numbers -= 2;
        }
        for (std::size_t i = 1; i < numbers; ++i) call.v.push_back(std::strtof(words[i], nullptr));
        frames.back().calls.push_back(std::move(call));
    }
    std::fclose(in);
    return frames;
}

// The objects of the tape by number.
struct Slot {
    // The slot's one owning reference. The raw pointers below borrow from it and are valid only as
    // long as it is held, so they are set and cleared together with it.
    ComPtr<IUnknown> object;
    // Set when the object answers to that interface, else null. A solid brush fills brush and
    // solid, a gradient brush only brush, and a path geometry both geometry and path.
    ID2D1Brush* brush = nullptr;
    ID2D1SolidColorBrush* solid = nullptr;
    ID2D1GradientStopCollection* stops = nullptr;
    ID2D1Geometry* geometry = nullptr;
    ID2D1PathGeometry* path = nullptr;
    ID2D1GeometrySink* sink = nullptr;
    IDWriteTextFormat* format = nullptr;
};

// Plays recorded frames one after another. Target, back buffer and numbered objects outlive a
// frame, so a frame played again finds what it made before, unless the tape released it or the
// target was remade in between.
class Player {
public:
    // The window and both factories are borrowed and must outlive the player. The DirectWrite
    // factory may be null: "format" calls are then passed over and "text" calls count their format
    // as missing.
    Player(HWND window, ID2D1Factory* factory, IDWriteFactory* write) : window_(window), d2d_(factory), dw_(write) {}

    // Calls played that found an object of theirs missing: 0 when the tape
    // and this player agree.
    long long missing() const { return missing_; }

    // One frame through the window road of the program's paint entry.
    void Paint(const Frame& frame) {
        if (!IsWindowVisible(window_)) return;
        RECT rect;
        if (!GetWindowRect(window_, &rect)) return;
        const int w = rect.right - rect.left;
        const int h = rect.bottom - rect.top;
        const HDC screen = GetDC(nullptr);
        if (!screen) return;
        // The back buffer follows the window's size and is kept while that stays the same. A new
        // one has another DC, which the target gets with the next "bind" of the tape.
        if (!buffer_ || buffer_->width() != w || buffer_->height() != h) buffer_ = std::make_unique<DibCanvas>(w, h);
        // Neither the position nor the test's result is used. The two calls belong to the window
        // calls that this loop repeats around the drawing.
        POINT cursor{};
        GetCursorPos(&cursor);
        PtInRect(&rect, cursor);
        // Binding, beginning and ending the drawing are calls of the tape too, so they have to be
        // played before the buffer is handed to the window below.
        for (const Call& c : frame.calls) Play(c);
        POINT destination{rect.left, rect.top};
        SIZE size{w, h};
        POINT source{0, 0};
        // Constant alpha 255 leaves the pixels' own alpha to decide. It is expected premultiplied,
        // which is the format MakeTarget asks for.
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        UpdateLayeredWindow(window_, screen, &destination, &size, buffer_->dc(), &source, 0, &blend, ULW_ALPHA);
        ReleaseDC(nullptr, screen);
    }

private:
    // Finds a slot by its tape number, growing the table on demand: number 7 with three slots
    // resizes it to 8. Numbers arrive as floats, exact for whole values up to 2^24, and negative
    // ones fall to slot 0. The reference is good only until the next call of At, which may move
    // the table; take a pointer out of the slot before looking up another.
    Slot& At(float id) {
        const std::size_t i = static_cast<std::size_t>(std::max(0.0f, id));
        if (i >= slots_.size()) slots_.resize(i + 1);
        return slots_[i];
    }
    // Returns null for a slot without a brush and counts it, so that callers skip the draw and the
    // run still reports it.
    ID2D1Brush* BrushAt(float id) {
        ID2D1Brush* brush = At(id).brush;
        if (!brush) ++missing_;
        return brush;
    }
    // This and the helpers below read from index i without a check; the size test in the caller's
    // branch must cover the last value they touch.
    static D2D1_COLOR_F Color(const std::vector<float>& v, std::size_t i) {
        return D2D1_COLOR_F{v[i], v[i + 1], v[i + 2], v[i + 3]};
    }
    static D2D1_POINT_2F Point(const std::vector<float>& v, std::size_t i) { return D2D1_POINT_2F{v[i], v[i + 1]}; }
    static D2D1_RECT_F Rect(const std::vector<float>& v, std::size_t i) {
        return D2D1_RECT_F{v[i], v[i + 1], v[i + 2], v[i + 3]};
    }
    // Takes seven numbers: the opacity, then the six of the transform. That explains the sizes
    // asked for in Play: "solid" starts at 5 and needs 12, "linear" at 6 needs 13, "radial" at 8
    // needs 15.
    static D2D1_BRUSH_PROPERTIES BrushProperties(const std::vector<float>& v, std::size_t i) {
        return D2D1_BRUSH_PROPERTIES{v[i],
                                     D2D1_MATRIX_3X2_F{v[i + 1], v[i + 2], v[i + 3], v[i + 4], v[i + 5], v[i + 6]}};
    }
    // Keeps a new object under its number, with its interfaces looked up once.
    template <typename T>
    void Keep(float id, T* made) {
        Slot& s = At(id);
        // Emptied first, so that no pointer of an earlier object under this number stays behind
        // where the new one lacks that interface.
        s = Slot{};
        s.object = ComPtr<IUnknown>::Adopt(made);
        void* p = nullptr;
        if (SUCCEEDED(made->QueryInterface(__uuidof(ID2D1Brush), &p))) s.brush = Held<ID2D1Brush>(p);
        if (SUCCEEDED(made->QueryInterface(__uuidof(ID2D1SolidColorBrush), &p)))
            s.solid = Held<ID2D1SolidColorBrush>(p);
        if (SUCCEEDED(made->QueryInterface(__uuidof(ID2D1GradientStopCollection), &p)))
            s.stops = Held<ID2D1GradientStopCollection>(p);
        if (SUCCEEDED(made->QueryInterface(__uuidof(ID2D1Geometry), &p))) s.geometry = Held<ID2D1Geometry>(p);
        if (SUCCEEDED(made->QueryInterface(__uuidof(ID2D1PathGeometry), &p))) s.path = Held<ID2D1PathGeometry>(p);
        if (SUCCEEDED(made->QueryInterface(__uuidof(ID2D1GeometrySink), &p))) s.sink = Held<ID2D1GeometrySink>(p);
        if (SUCCEEDED(made->QueryInterface(__uuidof(IDWriteTextFormat), &p))) s.format = Held<IDWriteTextFormat>(p);
    }
    // A looked-up interface of an object the slot already owns.
    template <typename T>
    static T* Held(void* p) {
        // QueryInterface added a reference, which is given back at once. The pointer stays valid
        // through the slot's own reference, and nobody may release it again.
        T* t = static_cast<T*>(p);
        t->Release();
        return t;
    }

    // Picks the call by name and number count. A known name with too few numbers matches no branch
    // here, falls through PlaySink and PlayDraw, and does nothing unless it is a sink call, which
    // PlaySink takes.
    void Play(const Call& c) {
        const std::vector<float>& v = c.v;
        const std::string& n = c.name;
        if (n == "bind" && v.size() >= 2) {
            const int w = static_cast<int>(v[0]);
            const int h = static_cast<int>(v[1]);
            // The target is kept from frame to frame and remade only for another size, or when
            // there is none because the last attempt failed.
            if (!target_ || w != targetWidth_ || h != targetHeight_) MakeTarget(w, h);
            const RECT rect{0, 0, w, h};
            if (target_) target_->BindDC(buffer_->dc(), &rect);
            return;
        }
        // Without a target, calls are dropped until a later "bind" succeeds, and they are not
        // counted as missing.
        if (!target_) return;
        ID2D1DCRenderTarget* t = target_.get();
        if (n == "begin") {
            t->BeginDraw();
        } else if (n == "enddraw") {
            t->EndDraw();
        } else if (n == "aa" && v.size() >= 1) {
            t->SetAntialiasMode(static_cast<D2D1_ANTIALIAS_MODE>(v[0]));
        } else if (n == "clear" && v.size() >= 4) {
            const D2D1_COLOR_F color = Color(v, 0);
            t->Clear(&color);
        } else if (n == "transform" && v.size() >= 6) {
            const D2D1_MATRIX_3X2_F m{v[0], v[1], v[2], v[3], v[4], v[5]};
            t->SetTransform(&m);
        } else if (n == "release" && v.size() >= 1) {
            // Drops the reference and the borrowed pointers in one step. The next creating call
            // for this number then makes a new object instead of keeping the old one.
            At(v[0]) = Slot{};
        } else if (n == "solid" && v.size() >= 12) {
            const D2D1_COLOR_F color = Color(v, 1);
            if (ID2D1SolidColorBrush* kept = At(v[0]).solid) {
                kept->SetColor(&color);  // a brush the frame keeps: made the first time only
                return;
            }
            const D2D1_BRUSH_PROPERTIES props = BrushProperties(v, 5);
            ID2D1SolidColorBrush* brush = nullptr;
            if (SUCCEEDED(t->CreateSolidColorBrush(&color, &props, &brush))) Keep(v[0], brush);
        } else if (n == "color" && v.size() >= 5) {
            const D2D1_COLOR_F color = Color(v, 1);
            if (ID2D1SolidColorBrush* brush = At(v[0]).solid) brush->SetColor(&color);
        } else if (n == "stops" && v.size() >= 4) {
            // The number is still in use from an earlier playing of the frame, so that object is
            // kept. The creating branches below do the same.
            if (At(v[0]).object) return;
            const std::size_t count = static_cast<std::size_t>(v[3]);
            // After number, gamma, extend mode and count come five values per stop: position and
            // colour. Two stops need 14 numbers, the second having its position at v[9] and its
            // colour at v[10] to v[13].
            if (v.size() < 4 + 5 * count) return;
            std::vector<D2D1_GRADIENT_STOP> stops(count);
            for (std::size_t i = 0; i < count; ++i) stops[i] = D2D1_GRADIENT_STOP{v[4 + 5 * i], Color(v, 5 + 5 * i)};
            ID2D1GradientStopCollection* collection = nullptr;
            if (SUCCEEDED(t->CreateGradientStopCollection(stops.data(), static_cast<UINT32>(count),
                                                          static_cast<D2D1_GAMMA>(v[1]),
                                                          static_cast<D2D1_EXTEND_MODE>(v[2]), &collection)))
                Keep(v[0], collection);
        } else if (n == "linear" && v.size() >= 13) {
            ID2D1GradientStopCollection* stops = At(v[1]).stops;
            // A missing stop collection is not counted here; it shows when a draw finds no brush
            // under this number.
            if (At(v[0]).object || !stops) return;
            const D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES line{Point(v, 2), Point(v, 4)};
            const D2D1_BRUSH_PROPERTIES props = BrushProperties(v, 6);
            ID2D1LinearGradientBrush* brush = nullptr;
            if (SUCCEEDED(t->CreateLinearGradientBrush(&line, &props, stops, &brush))) Keep(v[0], brush);
        } else if (n == "radial" && v.size() >= 15) {
            ID2D1GradientStopCollection* stops = At(v[1]).stops;
            if (At(v[0]).object || !stops) return;
            // The second point is the gradient origin's offset from the centre, not a position of
            // its own. The two radii follow it.
            const D2D1_RADIAL_GRADIENT_BRUSH_PROPERTIES radial{Point(v, 2), Point(v, 4), v[6], v[7]};
            const D2D1_BRUSH_PROPERTIES props = BrushProperties(v, 8);
            ID2D1RadialGradientBrush* brush = nullptr;
            if (SUCCEEDED(t->CreateRadialGradientBrush(&radial, &props, stops, &brush))) Keep(v[0], brush);
        } else if (n == "path" && v.size() >= 1) {
            if (At(v[0]).object) return;
            ID2D1PathGeometry* path = nullptr;
            if (SUCCEEDED(d2d_->CreatePathGeometry(&path))) Keep(v[0], path);
        } else if (n == "rectgeom" && v.size() >= 5) {
            if (At(v[0]).object) return;
            const D2D1_RECT_F rect = Rect(v, 1);
            ID2D1RectangleGeometry* geometry = nullptr;
            if (SUCCEEDED(d2d_->CreateRectangleGeometry(&rect, &geometry))) Keep(v[0], geometry);
        } else if (n == "format" && v.size() >= 5) {
            if (At(v[0]).object || !dw_) return;
            IDWriteTextFormat* format = nullptr;
            // The tape has the font size right after the number, ahead of weight, style and
            // stretch, while CreateTextFormat takes it after them. The null collection means the
            // system's fonts.
            if (SUCCEEDED(dw_->CreateTextFormat(c.text.c_str(), nullptr, static_cast<DWRITE_FONT_WEIGHT>(v[2]),
                                                static_cast<DWRITE_FONT_STYLE>(v[3]),
                                                static_cast<DWRITE_FONT_STRETCH>(v[4]), v[1], c.locale.c_str(),
                                                &format)))
                Keep(v[0], format);
        } else if (n == "open" && v.size() >= 2) {
            // Direct2D lets a path geometry be opened once. Playing "open" again therefore needs a
            // path made anew after a "release"; otherwise Open fails and the call counts as
            // missing.
            ID2D1PathGeometry* path = At(v[0]).path;
            ID2D1GeometrySink* sink = nullptr;
            if (path && SUCCEEDED(path->Open(&sink)))
                Keep(v[1], sink);
            else
                ++missing_;
        } else if (n == "combine" && v.size() >= 5) {
            ID2D1Geometry* path = At(v[0]).geometry;
            ID2D1Geometry* input = At(v[1]).geometry;
            ID2D1GeometrySink* sink = At(v[4]).sink;
            // The result goes into the sink of another path. v[2] is the combine mode and v[3] the
            // flattening tolerance; the input geometry gets no transform.
            if (path && input && sink)
                path->CombineWithGeometry(input, static_cast<D2D1_COMBINE_MODE>(v[2]), nullptr, v[3], sink);
            else
                ++missing_;
        } else if (!PlaySink(n, v)) {
            PlayDraw(t, c);
        }
    }

    // The calls into a geometry sink; false for any other call.
    bool PlaySink(const std::string& n, const std::vector<float>& v) {
        // Every sink name is claimed here, even with too few numbers or no sink, so that such a
        // call never goes on to PlayDraw. In each, v[0] is the sink's number and the values start
        // at v[1].
        const bool sinkCall = n == "fillmode" || n == "segflags" || n == "figure" || n == "line" || n == "bezier" ||
                              n == "arc" || n == "endfigure" || n == "close";
        if (!sinkCall) return false;
        if (v.empty()) return true;
        ID2D1GeometrySink* sink = At(v[0]).sink;
        if (!sink) {
            ++missing_;
            return true;
        }
        if (n == "fillmode" && v.size() >= 2) {
            sink->SetFillMode(static_cast<D2D1_FILL_MODE>(v[1]));
        } else if (n == "segflags" && v.size() >= 2) {
            sink->SetSegmentFlags(static_cast<D2D1_PATH_SEGMENT>(v[1]));
        } else if (n == "figure" && v.size() >= 4) {
            sink->BeginFigure(Point(v, 1), static_cast<D2D1_FIGURE_BEGIN>(v[3]));
        } else if (n == "line" && v.size() >= 3) {
            sink->AddLine(Point(v, 1));
        } else if (n == "bezier" && v.size() >= 7) {
            const D2D1_BEZIER_SEGMENT b{Point(v, 1), Point(v, 3), Point(v, 5)};
            sink->AddBezier(&b);
        } else if (n == "arc" && v.size() >= 8) {
            // End point, the two radii, rotation in degrees, then sweep direction and arc size.
            const D2D1_ARC_SEGMENT a{Point(v, 1), D2D1_SIZE_F{v[3], v[4]}, v[5],
                                     static_cast<D2D1_SWEEP_DIRECTION>(v[6]), static_cast<D2D1_ARC_SIZE>(v[7])};
            sink->AddArc(&a);
        } else if (n == "endfigure" && v.size() >= 2) {
            sink->EndFigure(static_cast<D2D1_FIGURE_END>(v[1]));
        } else if (n == "close") {
            // The path can be drawn or combined only after its sink is closed. The slot holds the
            // sink until its number is released or reused, or the target is remade.
            sink->Close();
        }
        return true;
    }

    // Draws on the target with objects made earlier. Each branch skips its draw when a lookup
    // gives null, and a name that matches none is ignored without being counted.
    void PlayDraw(ID2D1DCRenderTarget* t, const Call& c) {
        const std::vector<float>& v = c.v;
        const std::string& n = c.name;
        if (n == "drawline" && v.size() >= 6) {
            if (ID2D1Brush* b = BrushAt(v[4])) t->DrawLine(Point(v, 0), Point(v, 2), b, v[5], nullptr);
        } else if (n == "fillrect" && v.size() >= 5) {
            const D2D1_RECT_F rect = Rect(v, 0);
            if (ID2D1Brush* b = BrushAt(v[4])) t->FillRectangle(&rect, b);
        } else if (n == "fillround" && v.size() >= 7) {
            const D2D1_ROUNDED_RECT rect{Rect(v, 0), v[4], v[5]};
            if (ID2D1Brush* b = BrushAt(v[6])) t->FillRoundedRectangle(&rect, b);
        } else if (n == "drawellipse" && v.size() >= 6) {
            const D2D1_ELLIPSE e{Point(v, 0), v[2], v[3]};
            if (ID2D1Brush* b = BrushAt(v[4])) t->DrawEllipse(&e, b, v[5], nullptr);
        } else if (n == "fillellipse" && v.size() >= 5) {
            const D2D1_ELLIPSE e{Point(v, 0), v[2], v[3]};
            if (ID2D1Brush* b = BrushAt(v[4])) t->FillEllipse(&e, b);
        } else if (n == "drawgeom" && v.size() >= 3) {
            // Both lookups run before the test, so a call lacking geometry and brush adds 2 to
            // missing_. The "text" branch counts its format and brush the same way.
            ID2D1Geometry* g = GeometryAt(v[0]);
            ID2D1Brush* b = BrushAt(v[1]);
            if (g && b) t->DrawGeometry(g, b, v[2], nullptr);
        } else if (n == "fillgeom" && v.size() >= 2) {
            ID2D1Geometry* g = GeometryAt(v[0]);
            ID2D1Brush* b = BrushAt(v[1]);
            if (g && b) t->FillGeometry(g, b, nullptr);
        } else if (n == "text" && v.size() >= 8) {
            IDWriteTextFormat* format = At(v[0]).format;
            if (!format) ++missing_;
            ID2D1Brush* b = BrushAt(v[1]);
            const D2D1_RECT_F box = Rect(v, 2);
            if (format && b)
                t->DrawText(c.text.c_str(), static_cast<UINT32>(c.text.size()), format, &box, b,
                            static_cast<D2D1_DRAW_TEXT_OPTIONS>(v[6]), static_cast<DWRITE_MEASURING_MODE>(v[7]));
        }
    }

    void MakeTarget(int w, int h) {
        // Geometries and text formats go as well, though the factories made them, so the whole
        // numbering starts empty with the new target.
        slots_.clear();  // brushes belong to the target that made them
        target_.Reset();
        // The pixel format fits a 32-bit DIB and the premultiplied alpha that UpdateLayeredWindow
        // blends with. The zero DPI values mean the default.
        const D2D1_RENDER_TARGET_PROPERTIES props =
            D2D1::RenderTargetProperties(D2D1_RENDER_TARGET_TYPE_DEFAULT,
                                         D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED),
                                         0.0f, 0.0f, D2D1_RENDER_TARGET_USAGE_NONE, D2D1_FEATURE_LEVEL_DEFAULT);
        if (FAILED(d2d_->CreateDCRenderTarget(&props, target_.put()))) target_.Reset();
        targetWidth_ = w;
        targetHeight_ = h;
    }

    ID2D1Geometry* GeometryAt(float id) {
        ID2D1Geometry* geometry = At(id).geometry;
        if (!geometry) ++missing_;
        return geometry;
    }

    HWND window_;
    ID2D1Factory* d2d_;
    IDWriteFactory* dw_;
    std::unique_ptr<DibCanvas> buffer_;  // the back buffer
    ComPtr<ID2D1DCRenderTarget> target_;
    // The size last asked for, even if making the target failed. Play compares it with each
    // "bind".
    int targetWidth_ = 0;
    int targetHeight_ = 0;
    // Indexed by the tape's object numbers.
    std::vector<Slot> slots_;
    long long missing_ = 0;
};

// The size of the window the tape was drawn for: its first bind.
bool TapeSize(const std::vector<Frame>& frames, int& w, int& h) {
    for (const Frame& f : frames)
        for (const Call& c : f.calls)
            if (c.name == "bind" && c.v.size() >= 2) {
                w = static_cast<int>(c.v[0]);
                h = static_cast<int>(c.v[1]);
                // The first complete "bind" decides: with a width or height of zero or less the
                // tape is refused, and later ones are not looked at.
                return w > 0 && h > 0;
            }
    return false;
}

}  // namespace

// Exit code 2 means that nothing was played: no tape named, no usable frame, no Direct2D factory
// or no window. Missing objects are only printed and leave the code at 0.
int main(int argc, char** argv) {
    const char* tapePath = nullptr;
    double seconds = 600.0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tape") == 0 && i + 1 < argc) tapePath = argv[++i];
        // atof gives 0 for a word that is no number, which the lower bound turns into a run of one
        // second.
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::max(1.0, std::atof(argv[++i]));
    }
    if (!tapePath) {
        std::printf("usage: draw_replay --tape FILE [--seconds N]\n");
        return 2;
    }
    const std::vector<Frame> frames = ReadTape(tapePath);
    int w = 0;
    int h = 0;
    // An unreadable file ends here too, since ReadTape returns no frames for it.
    if (frames.empty() || !TapeSize(frames, w, h)) {
        std::printf("no frames in %s\n", tapePath);
        return 2;
    }

    ComPtr<ID2D1Factory> d2d;
    ComPtr<IDWriteFactory> dw;
    D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), nullptr, d2d.put_void());
    DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory), reinterpret_cast<IUnknown**>(dw.put()));
    // Only Direct2D is required; the player copes with a null DirectWrite factory by leaving out
    // the text.
    if (!d2d) {
        std::printf("no Direct2D factory\n");
        return 2;
    }
    // Made at the size of the first "bind", so that the back buffer, which takes its size from the
    // window, matches the target. It must be visible, or Paint would return at once.
    const HWND window = MakeLayeredWindow(L"TonfelDrawReplayWindow", 20, 20, w, h, true);
    if (!window) return 2;

    {
        Player player(window, d2d.get(), dw.get());
        // Settle as the program's leak run does: every frame twice.
        for (const Frame& f : frames)
            for (int i = 0; i < 2; ++i) player.Paint(f);
        // Its clock starts here, after the settling frames, so the memory they took is already in
        // the first sample and does not count as growth.
        MemoryTrend trend;
        std::size_t next = 0;
        // One callback paints the current frame, the other moves on to the next. The index only
        // grows and is wrapped when used: with three frames, step 4 shows frame 1.
        const long long count = RunSteppingLoop(
            window, seconds, [&] { player.Paint(frames[next % frames.size()]); }, [&] { ++next; }, trend);
        std::printf("%zu recorded frames, %lld played; %lld calls found an object of theirs missing\n", frames.size(),
                    count, player.missing());
        trend.Report("minimal loop");
    }
    // The player's block has ended, so its target, objects and back buffer are gone before the
    // window is.
    DestroyWindow(window);
    return 0;
}
