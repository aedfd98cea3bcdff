// A record of the Direct2D calls of chosen frames as text, one call a line,
// for a program that makes the same calls with no program code around them
// (bench/windows/draw_replay.cpp). The counting factory and target of
// tests/support/counting_direct2d.h write to it between BeginFrame and
// EndFrame; path geometries made then are handed out wrapped, so that what is
// written into them and their combinations are on the tape too.
//
// Every object on the tape has a number; a creation line gives the new
// object's number first. An object made before the recording (the target's
// kept brushes, the banner's text format) is written as a creation where it is
// first used, so a frame played again makes only what it released again. A
// release is written before the next call once the object's last reference
// outside the tape has gone; a solid brush's colour is written where a
// drawing call finds it changed. Only for benchmarks: wrapped geometries must
// not be handed to Direct2D objects that are not on the tape.
//
//   frame STYLE ... end        the calls of one frame of style STYLE
//   bind W H | begin | enddraw | aa MODE | clear R G B A | transform M11 M12 M21 M22 DX DY
//   solid ID R G B A OPACITY M*6 | color ID R G B A
//   stops ID GAMMA EXTEND N (POSITION R G B A)*N
//   linear ID STOPS X0 Y0 X1 Y1 OPACITY M*6 | radial ID STOPS CX CY OX OY RX RY OPACITY M*6
//   path ID | rectgeom ID L T R B | format ID SIZE WEIGHT STYLE STRETCH FAMILY-HEX LOCALE-HEX
//   open PATH SINK | fillmode SINK M | figure SINK X Y BEGIN | line SINK X Y
//   bezier SINK X1 Y1 X2 Y2 X3 Y3 | arc SINK X Y RX RY ROTATION SWEEP SIZE | endfigure SINK END | close SINK
//   combine PATH INPUT MODE TOLERANCE SINK
//   drawline X0 Y0 X1 Y1 BRUSH WIDTH | fillrect L T R B BRUSH | fillround L T R B RX RY BRUSH
//   drawellipse X Y RX RY BRUSH WIDTH | fillellipse X Y RX RY BRUSH
//   drawgeom GEOMETRY BRUSH WIDTH | fillgeom GEOMETRY BRUSH
//   text FORMAT BRUSH L T R B OPTIONS MEASURING TEXT-HEX
//   release ID
// Texts are written as hexadecimal UTF-16 code units. Calls the renderer does
// not make are written as "skip NAME".
#pragma once

#include <windows.h>

#include <d2d1.h>
#include <dwrite.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/com_object.h"

// The wrapped geometries answer this interface id with themselves.
constexpr GUID kTapedGeometryId = {0x6f1d2b43, 0x8a0c, 0x4e55, {0x9b, 0x21, 0x3c, 0x7e, 0x50, 0x12, 0xa4, 0xd9}};

class Direct2DTape {
public:
    explicit Direct2DTape(std::FILE* out) : out_(out) {}
    ~Direct2DTape() {
        for (Held& h : held_) h.object->Release();
    }
    Direct2DTape(const Direct2DTape&) = delete;
    Direct2DTape& operator=(const Direct2DTape&) = delete;

    void BeginFrame(int style) {
        recording_ = true;
        Sync();
        std::fprintf(out_, "frame %d\n", style);
    }
    void EndFrame() {
        Sync();
        std::fprintf(out_, "end\n");
        recording_ = false;
    }
    bool recording() const { return recording_; }

    // Writes a release line for every object that only the tape still holds.
    void Sync() {
        std::size_t kept = 0;
        for (std::size_t i = held_.size(); i-- > 0;) {
            IUnknown* object = held_[i].object;
            object->AddRef();
            if (object->Release() == 1) {
                if (recording_) std::fprintf(out_, "release %d\n", held_[i].id);
                object->Release();
                held_[i].object = nullptr;
            }
        }
        for (Held& h : held_)
            if (h.object) held_[kept++] = h;
        held_.resize(kept);
    }

    // A new number for an object just made (held until it is released).
    int Track(IUnknown* object) {
        object->AddRef();
        held_.push_back(Held{object, ++lastId_, ColorKey{}});
        return lastId_;
    }
    // The number of a known object, 0 for null or an unknown one.
    int Find(IUnknown* object) const {
        const Held* h = Lookup(object);
        return h ? h->id : 0;
    }
    void Write(const std::string& line) { std::fprintf(out_, "%s\n", line.c_str()); }

    // Numbers of the objects a call uses; an unknown one is written as a
    // creation first where it can be, and a solid brush's new colour as a
    // colour line.
    int Brush(ID2D1Brush* brush);
    int Stops(ID2D1GradientStopCollection* stops);
    int Geometry(ID2D1Geometry* geometry);
    int Format(IDWriteTextFormat* format);
    // Remembers a new solid brush's colour, so that only changes are written.
    void NoteColor(IUnknown* brush, const D2D1_COLOR_F& color) {
        if (Held* h = Lookup(brush)) h->color = ColorKey{color.r, color.g, color.b, color.a, true};
    }

private:
    struct ColorKey {
        float r = 0, g = 0, b = 0, a = 0;
        bool known = false;
        bool operator==(const ColorKey& o) const {
            return known == o.known && r == o.r && g == o.g && b == o.b && a == o.a;
        }
    };
    struct Held {
        IUnknown* object;
        int id;
        ColorKey color;  // solid brushes: the colour last written
    };
    const Held* Lookup(IUnknown* object) const {
        for (const Held& h : held_)
            if (h.object == object) return &h;
        return nullptr;
    }
    Held* Lookup(IUnknown* object) {
        for (Held& h : held_)
            if (h.object == object) return &h;
        return nullptr;
    }

    std::FILE* out_;
    bool recording_ = false;
    int lastId_ = 0;
    std::vector<Held> held_;
};

// One line of the tape, built argument by argument and written at the end, so
// that the lines its arguments write (creations, colours) come first.
class TapeLine {
public:
    // A call's line first writes the releases since the last call; a line
    // written while another is built (sync false) does not.
    TapeLine(Direct2DTape* tape, const char* name, bool sync = true)
        : tape_(tape && tape->recording() ? tape : nullptr) {
        if (!tape_) return;
        if (sync) tape_->Sync();
        line_ = name;
    }
    ~TapeLine() {
        if (tape_) tape_->Write(line_);
    }
    TapeLine(const TapeLine&) = delete;
    TapeLine& operator=(const TapeLine&) = delete;

    bool on() const { return tape_ != nullptr; }
    // Writes nothing after all (the call failed).
    void Drop() { tape_ = nullptr; }
    Direct2DTape* tape() const { return tape_; }
    TapeLine& Int(long long v) {
        if (tape_) line_ += " " + std::to_string(v);
        return *this;
    }
    TapeLine& Float(float v) {
        if (!tape_) return *this;
        char text[32];
        std::snprintf(text, sizeof text, " %.9g", static_cast<double>(v));
        line_ += text;
        return *this;
    }
    TapeLine& Point(D2D1_POINT_2F p) { return Float(p.x).Float(p.y); }
    TapeLine& Rect(const D2D1_RECT_F& r) { return Float(r.left).Float(r.top).Float(r.right).Float(r.bottom); }
    TapeLine& Color(const D2D1_COLOR_F& c) { return Float(c.r).Float(c.g).Float(c.b).Float(c.a); }
    TapeLine& Matrix(const D2D1_MATRIX_3X2_F& m) {
        return Float(m._11).Float(m._12).Float(m._21).Float(m._22).Float(m._31).Float(m._32);
    }
    // Opacity and transform; null is opacity 1 and the identity.
    TapeLine& BrushProperties(const D2D1_BRUSH_PROPERTIES* p) {
        const D2D1_BRUSH_PROPERTIES d{1.0f, D2D1_MATRIX_3X2_F{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}};
        return Float(p ? p->opacity : d.opacity).Matrix(p ? p->transform : d.transform);
    }
    TapeLine& Text(const WCHAR* text, std::size_t length) {
        if (!tape_) return *this;
        line_ += ' ';
        if (length == 0) line_ += '-';
        char unit[8];
        for (std::size_t i = 0; i < length; ++i) {
            std::snprintf(unit, sizeof unit, "%04x", static_cast<unsigned>(text[i]));
            line_ += unit;
        }
        return *this;
    }
    TapeLine& Brush(ID2D1Brush* b) { return Int(tape_ ? tape_->Brush(b) : 0); }
    TapeLine& Geometry(ID2D1Geometry* g) { return Int(tape_ ? tape_->Geometry(g) : 0); }

private:
    Direct2DTape* tape_;
    std::string line_;
};

// A sink of a taped path geometry: writes what goes into it.
class TapedGeometrySink final : public CountedComObject<TapedGeometrySink, ID2D1GeometrySink> {
public:
    TapedGeometrySink(ID2D1GeometrySink* inner, Direct2DTape* tape) : inner_(inner), tape_(tape) {
        id_ = tape_->Track(this);
    }
    int id() const { return id_; }
    ID2D1GeometrySink* inner() const { return inner_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        return Answer(
            riid, out,
            {__uuidof(IUnknown), __uuidof(ID2D1SimplifiedGeometrySink), __uuidof(ID2D1GeometrySink), kTapedGeometryId});
    }

    void STDMETHODCALLTYPE SetFillMode(D2D1_FILL_MODE mode) override {
        Line("fillmode").Int(mode);
        inner_->SetFillMode(mode);
    }
    void STDMETHODCALLTYPE SetSegmentFlags(D2D1_PATH_SEGMENT flags) override {
        Line("segflags").Int(flags);
        inner_->SetSegmentFlags(flags);
    }
    void STDMETHODCALLTYPE BeginFigure(D2D1_POINT_2F start, D2D1_FIGURE_BEGIN begin) override {
        Line("figure").Point(start).Int(begin);
        inner_->BeginFigure(start, begin);
    }
    void STDMETHODCALLTYPE AddLines(const D2D1_POINT_2F* points, UINT count) override {
        for (UINT i = 0; i < count; ++i) Line("line").Point(points[i]);
        inner_->AddLines(points, count);
    }
    void STDMETHODCALLTYPE AddBeziers(const D2D1_BEZIER_SEGMENT* beziers, UINT count) override {
        for (UINT i = 0; i < count; ++i) WriteBezier(beziers[i]);
        inner_->AddBeziers(beziers, count);
    }
    void STDMETHODCALLTYPE EndFigure(D2D1_FIGURE_END end) override {
        Line("endfigure").Int(end);
        inner_->EndFigure(end);
    }
    HRESULT STDMETHODCALLTYPE Close() override {
        Line("close");
        return inner_->Close();
    }
    void STDMETHODCALLTYPE AddLine(D2D1_POINT_2F point) override {
        Line("line").Point(point);
        inner_->AddLine(point);
    }
    void STDMETHODCALLTYPE AddBezier(const D2D1_BEZIER_SEGMENT* bezier) override {
        WriteBezier(*bezier);
        inner_->AddBezier(bezier);
    }
    void STDMETHODCALLTYPE AddQuadraticBezier(const D2D1_QUADRATIC_BEZIER_SEGMENT* bezier) override {
        TapeLine(tape_, "skip qbezier");
        inner_->AddQuadraticBezier(bezier);
    }
    void STDMETHODCALLTYPE AddQuadraticBeziers(const D2D1_QUADRATIC_BEZIER_SEGMENT* beziers, UINT count) override {
        TapeLine(tape_, "skip qbeziers");
        inner_->AddQuadraticBeziers(beziers, count);
    }
    void STDMETHODCALLTYPE AddArc(const D2D1_ARC_SEGMENT* arc) override {
        Line("arc")
            .Point(arc->point)
            .Float(arc->size.width)
            .Float(arc->size.height)
            .Float(arc->rotationAngle)
            .Int(arc->sweepDirection)
            .Int(arc->arcSize);
        inner_->AddArc(arc);
    }

private:
    friend class CountedComObject<TapedGeometrySink, ID2D1GeometrySink>;
    ~TapedGeometrySink() { inner_->Release(); }
    // The call's line with this sink's number after the name.
    struct SinkLine : TapeLine {
        SinkLine(Direct2DTape* tape, const char* name, int id) : TapeLine(tape, name) { Int(id); }
    };
    SinkLine Line(const char* name) { return SinkLine(tape_, name, id_); }
    void WriteBezier(const D2D1_BEZIER_SEGMENT& b) { Line("bezier").Point(b.point1).Point(b.point2).Point(b.point3); }

    ID2D1GeometrySink* inner_;
    Direct2DTape* tape_;
    int id_ = 0;
};

// A path geometry on the tape: forwards everything to the real one.
class TapedPathGeometry final : public CountedComObject<TapedPathGeometry, ID2D1PathGeometry> {
public:
    TapedPathGeometry(ID2D1PathGeometry* inner, Direct2DTape* tape) : inner_(inner), tape_(tape) {
        id_ = tape_->Track(this);
    }
    int id() const { return id_; }
    ID2D1PathGeometry* inner() const { return inner_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        return Answer(riid, out,
                      {__uuidof(IUnknown), __uuidof(ID2D1Resource), __uuidof(ID2D1Geometry),
                       __uuidof(ID2D1PathGeometry), kTapedGeometryId});
    }
    void STDMETHODCALLTYPE GetFactory(ID2D1Factory** factory) const override { inner_->GetFactory(factory); }

    HRESULT STDMETHODCALLTYPE GetBounds(const D2D1_MATRIX_3X2_F* transform, D2D1_RECT_F* bounds) const override {
        return inner_->GetBounds(transform, bounds);
    }
    HRESULT STDMETHODCALLTYPE GetWidenedBounds(FLOAT width, ID2D1StrokeStyle* style, const D2D1_MATRIX_3X2_F* transform,
                                               FLOAT tolerance, D2D1_RECT_F* bounds) const override {
        return inner_->GetWidenedBounds(width, style, transform, tolerance, bounds);
    }
    HRESULT STDMETHODCALLTYPE StrokeContainsPoint(D2D1_POINT_2F point, FLOAT width, ID2D1StrokeStyle* style,
                                                  const D2D1_MATRIX_3X2_F* transform, FLOAT tolerance,
                                                  BOOL* contains) const override {
        return inner_->StrokeContainsPoint(point, width, style, transform, tolerance, contains);
    }
    HRESULT STDMETHODCALLTYPE FillContainsPoint(D2D1_POINT_2F point, const D2D1_MATRIX_3X2_F* transform,
                                                FLOAT tolerance, BOOL* contains) const override {
        return inner_->FillContainsPoint(point, transform, tolerance, contains);
    }
    HRESULT STDMETHODCALLTYPE CompareWithGeometry(ID2D1Geometry* input, const D2D1_MATRIX_3X2_F* transform,
                                                  FLOAT tolerance, D2D1_GEOMETRY_RELATION* relation) const override {
        return inner_->CompareWithGeometry(Real(input), transform, tolerance, relation);
    }
    HRESULT STDMETHODCALLTYPE Simplify(D2D1_GEOMETRY_SIMPLIFICATION_OPTION option, const D2D1_MATRIX_3X2_F* transform,
                                       FLOAT tolerance, ID2D1SimplifiedGeometrySink* sink) const override {
        TapeLine(tape_, "skip simplify");
        return inner_->Simplify(option, transform, tolerance, RealSink(sink));
    }
    HRESULT STDMETHODCALLTYPE Tessellate(const D2D1_MATRIX_3X2_F* transform, FLOAT tolerance,
                                         ID2D1TessellationSink* sink) const override {
        return inner_->Tessellate(transform, tolerance, sink);
    }
    HRESULT STDMETHODCALLTYPE CombineWithGeometry(ID2D1Geometry* input, D2D1_COMBINE_MODE mode,
                                                  const D2D1_MATRIX_3X2_F* transform, FLOAT tolerance,
                                                  ID2D1SimplifiedGeometrySink* sink) const override {
        {
            TapeLine line(tape_, transform ? "skip combine" : "combine");
            line.Int(id_).Geometry(input).Int(mode).Float(tolerance).Int(tape_->Find(sink));
        }
        return inner_->CombineWithGeometry(Real(input), mode, transform, tolerance, RealSink(sink));
    }
    HRESULT STDMETHODCALLTYPE Outline(const D2D1_MATRIX_3X2_F* transform, FLOAT tolerance,
                                      ID2D1SimplifiedGeometrySink* sink) const override {
        TapeLine(tape_, "skip outline");
        return inner_->Outline(transform, tolerance, RealSink(sink));
    }
    HRESULT STDMETHODCALLTYPE ComputeArea(const D2D1_MATRIX_3X2_F* transform, FLOAT tolerance,
                                          FLOAT* area) const override {
        return inner_->ComputeArea(transform, tolerance, area);
    }
    HRESULT STDMETHODCALLTYPE ComputeLength(const D2D1_MATRIX_3X2_F* transform, FLOAT tolerance,
                                            FLOAT* length) const override {
        return inner_->ComputeLength(transform, tolerance, length);
    }
    HRESULT STDMETHODCALLTYPE ComputePointAtLength(FLOAT length, const D2D1_MATRIX_3X2_F* transform, FLOAT tolerance,
                                                   D2D1_POINT_2F* point, D2D1_POINT_2F* tangent) const override {
        return inner_->ComputePointAtLength(length, transform, tolerance, point, tangent);
    }
    HRESULT STDMETHODCALLTYPE Widen(FLOAT width, ID2D1StrokeStyle* style, const D2D1_MATRIX_3X2_F* transform,
                                    FLOAT tolerance, ID2D1SimplifiedGeometrySink* sink) const override {
        TapeLine(tape_, "skip widen");
        return inner_->Widen(width, style, transform, tolerance, RealSink(sink));
    }

    HRESULT STDMETHODCALLTYPE Open(ID2D1GeometrySink** sink) override {
        if (!sink) return E_POINTER;
        ID2D1GeometrySink* real = nullptr;
        const HRESULT hr = inner_->Open(&real);
        *sink = nullptr;
        if (FAILED(hr)) return hr;
        TapeLine line(tape_, "open");
        TapedGeometrySink* taped = new TapedGeometrySink(real, tape_);
        line.Int(id_).Int(taped->id());
        *sink = taped;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE Stream(ID2D1GeometrySink* sink) const override {
        TapeLine(tape_, "skip stream");
        return inner_->Stream(static_cast<ID2D1GeometrySink*>(RealSink(sink)));
    }
    HRESULT STDMETHODCALLTYPE GetSegmentCount(UINT32* count) const override { return inner_->GetSegmentCount(count); }
    HRESULT STDMETHODCALLTYPE GetFigureCount(UINT32* count) const override { return inner_->GetFigureCount(count); }

    // The real geometry or sink behind a taped one; others as they are.
    static ID2D1Geometry* Real(ID2D1Geometry* geometry) {
        void* taped = nullptr;
        if (!geometry || FAILED(geometry->QueryInterface(kTapedGeometryId, &taped))) return geometry;
        TapedPathGeometry* path = static_cast<TapedPathGeometry*>(static_cast<ID2D1PathGeometry*>(taped));
        path->Release();
        return path->inner();
    }
    static ID2D1SimplifiedGeometrySink* RealSink(ID2D1SimplifiedGeometrySink* sink) {
        void* taped = nullptr;
        if (!sink || FAILED(sink->QueryInterface(kTapedGeometryId, &taped))) return sink;
        TapedGeometrySink* s = static_cast<TapedGeometrySink*>(static_cast<ID2D1GeometrySink*>(taped));
        s->Release();
        return s->inner();
    }

private:
    friend class CountedComObject<TapedPathGeometry, ID2D1PathGeometry>;
    ~TapedPathGeometry() { inner_->Release(); }

    ID2D1PathGeometry* inner_;
    Direct2DTape* tape_;
    int id_ = 0;
};

inline int Direct2DTape::Brush(ID2D1Brush* brush) {
    if (!brush) return 0;
    ID2D1SolidColorBrush* solid = nullptr;
    if (FAILED(brush->QueryInterface(__uuidof(ID2D1SolidColorBrush), reinterpret_cast<void**>(&solid))))
        return Find(brush);
    solid->Release();
    D2D1_COLOR_F color;
    solid->GetColor(&color);
    const ColorKey now{color.r, color.g, color.b, color.a, true};
    Held* h = Lookup(brush);
    if (!h) {
        // Made before the recording: written as made now.
        const int id = Track(brush);
        held_.back().color = now;
        D2D1_MATRIX_3X2_F m;
        brush->GetTransform(&m);
        TapeLine(this, "solid", false).Int(id).Color(color).Float(brush->GetOpacity()).Matrix(m);
        return id;
    }
    if (!(h->color == now)) {
        h->color = now;
        TapeLine(this, "color", false).Int(h->id).Color(color);
    }
    return h->id;
}

inline int Direct2DTape::Stops(ID2D1GradientStopCollection* stops) {
    if (!stops) return 0;
    if (const int id = Find(stops)) return id;
    const UINT32 count = stops->GetGradientStopCount();
    std::vector<D2D1_GRADIENT_STOP> list(count);
    stops->GetGradientStops(list.data(), count);
    const int id = Track(stops);
    TapeLine line(this, "stops", false);
    line.Int(id).Int(stops->GetColorInterpolationGamma()).Int(stops->GetExtendMode()).Int(count);
    for (const D2D1_GRADIENT_STOP& s : list) line.Float(s.position).Color(s.color);
    return id;
}

inline int Direct2DTape::Geometry(ID2D1Geometry* geometry) {
    if (!geometry) return 0;
    if (const int id = Find(geometry)) return id;
    ID2D1RectangleGeometry* rect = nullptr;
    if (FAILED(geometry->QueryInterface(__uuidof(ID2D1RectangleGeometry), reinterpret_cast<void**>(&rect)))) return 0;
    rect->Release();
    D2D1_RECT_F r;
    rect->GetRect(&r);
    const int id = Track(geometry);
    TapeLine(this, "rectgeom", false).Int(id).Rect(r);
    return id;
}

inline int Direct2DTape::Format(IDWriteTextFormat* format) {
    if (!format) return 0;
    if (const int id = Find(format)) return id;
    std::vector<WCHAR> family(format->GetFontFamilyNameLength() + 1);
    format->GetFontFamilyName(family.data(), static_cast<UINT32>(family.size()));
    std::vector<WCHAR> locale(format->GetLocaleNameLength() + 1);
    format->GetLocaleName(locale.data(), static_cast<UINT32>(locale.size()));
    const int id = Track(format);
    TapeLine(this, "format", false)
        .Int(id)
        .Float(format->GetFontSize())
        .Int(format->GetFontWeight())
        .Int(format->GetFontStyle())
        .Int(format->GetFontStretch())
        .Text(family.data(), family.size() - 1)
        .Text(locale.data(), locale.size() - 1);
    return id;
}
