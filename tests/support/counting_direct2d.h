// A Direct2D factory and DC render target that forward every call to the real
// ones and count what a frame asks of Direct2D: draw calls, brushes, gradient
// stop collections and geometries. Installed in place of SharedD2DFactory, it
// hands out a counting target for every DC render target the renderer makes,
// so tests and benchmarks see the renderer's own calls without any hook in it.
// The objects handed back (brushes, geometries) are the real ones; with a
// Direct2DLiveSet, every object made is also watched until it is released,
// and with a Direct2DTape the calls are written while it records.
#pragma once

#include <windows.h>

#include <d2d1.h>

#include <cstdlib>
#include <utility>

#include "core/com_ptr.h"
#include "render/graphics_factories.h"
#include "render/spectrum_renderer.h"
#include "tests/support/com_object.h"
#include "tests/support/direct2d_tape.h"

// Stands between the renderer and Direct2D and measures what passes. CountingFactoryScope puts a
// CountingD2DFactory into SharedD2DFactory, and the DC render targets that factory makes come back
// as CountingDCRenderTarget objects sharing its three raw pointers: the counts, which must not be
// null, and the optional live set and tape. A typical call raises a count, writes a tape line,
// then goes to the real object, whose result is returned unchanged. Creation calls also pass their
// result to the live set through Watched. The pointers are borrowed and nothing is locked, so
// their owners must outlive the objects, and one thread at a time may use them.
struct Direct2DCounts {
    long long draws = 0;            // Draw* and Fill* calls, text included (Clear is not one)
    long long solidBrushes = 0;     // CreateSolidColorBrush
    long long otherBrushes = 0;     // linear, radial and bitmap brushes
    long long stopCollections = 0;  // CreateGradientStopCollection
    long long geometries = 0;       // geometries made through the factory
    long long renderTargets = 0;    // DC render targets made through the factory
};

// Every object the counting factory and its targets hand out (targets,
// brushes, stop collections, geometries, stroke styles and the rest), held
// once more here: an object whose only reference left is this set's has been
// released by everyone else. The list lives in malloc's memory, so that it
// adds nothing to the counts of tests/support/heap_count.h.
class Direct2DLiveSet {
public:
    Direct2DLiveSet() = default;
    // Gives back the set's own reference on each object still listed. An object that others hold
    // lives on after this. For a set that never held anything, held_ is null, which free accepts.
    ~Direct2DLiveSet() {
        for (std::size_t i = 0; i < size_; ++i) held_[i]->Release();
        std::free(held_);
    }
    // A copy would release the same references and free the same block a second time.
    Direct2DLiveSet(const Direct2DLiveSet&) = delete;
    Direct2DLiveSet& operator=(const Direct2DLiveSet&) = delete;

    // Add an object only once: two entries would hold two references, so the count could never
    // fall to the one that Prune looks for. A null object is ignored.
    void Add(IUnknown* object) {
        if (!object) return;
        if (size_ == capacity_) {
            Prune();  // grows only while half or more stays alive
            // A full list is pruned before it may grow. With room for 256, 127 survivors leave
            // enough free slots and the list stays as it is, while 128 double it to 512. The first
            // Add finds 0 >= 0 and so makes the first block. If Grow fails, the object is neither
            // held nor counted in made_.
            if (size_ >= capacity_ / 2 && !Grow()) return;
        }
        object->AddRef();
        held_[size_++] = object;
        // Each object added is either still in held_ or has been counted in released_, so made_
        // equals size_ + released_ between calls.
        ++made_;
    }
    // Objects made and not yet released by everyone else.
    long long Live() {
        // Nothing tells the set when others release an object, so the list has to be checked again
        // before its size means anything.
        Prune();
        return static_cast<long long>(size_);
    }
    // Needs no Prune, because made_ changes only in Add.
    long long Made() const { return made_; }
    // Like Live, this has a side effect: Prune destroys the objects that only the set was keeping
    // alive, and they are counted at that moment rather than when their last outside user let go.
    long long Released() {
        Prune();
        return released_;
    }

private:
    // Lets go of the objects that only this set still holds, the newest
    // first: an object made from another (a brush from its stop collection)
    // holds it until it goes itself.
    void Prune() {
        // The index is tested before it is lowered, so an empty list ends at once and the unsigned
        // index never wraps inside the loop. Example: a stop collection in slot 0 and its brush in
        // slot 1, both released by the renderer. Slot 1 goes first and drops the brush's hold on
        // the collection, so slot 0 then reads 1 and goes in the same pass. The other direction
        // would leave the collection for the next Prune.
        for (std::size_t i = size_; i-- > 0;) {
            IUnknown* object = held_[i];
            // COM has no call to read a reference count, so a balanced AddRef and Release is used,
            // and Release returns what is left. With one outside user the count goes 2, 3, 2 and
            // the object stays. With none it goes 1, 2, 1, and the second Release below destroys
            // it.
            object->AddRef();
            if (object->Release() == 1) {
                object->Release();
                // Only marks the slot, since the list must not shift while the loop walks it. The
                // gaps are closed afterwards.
                held_[i] = nullptr;
                ++released_;
            }
        }
        // Closes the gaps in place: kept never passes i, so no entry is overwritten before it is
        // read. If slots 1 and 3 of five were emptied, entries 0, 2 and 4 move to 0, 1 and 2.
        // Keeping the order matters, because the next pass again relies on later slots being
        // newer.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < size_; ++i)
            if (held_[i]) held_[kept++] = held_[i];
        size_ = kept;
    }
    bool Grow() {
        const std::size_t capacity = capacity_ ? 2 * capacity_ : 256;
        // With held_ still null, realloc acts as malloc. On failure it leaves the old block as it
        // was, so the result goes into a separate variable and held_ and capacity_ change only
        // after success.
        void* grown = std::realloc(held_, capacity * sizeof(IUnknown*));
        if (!grown) return false;
        held_ = static_cast<IUnknown**>(grown);
        capacity_ = capacity;
        return true;
    }

    IUnknown** held_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    long long made_ = 0;
    long long released_ = 0;
};

// Hands what a creation call made to the live set, when there is one.
template <typename T>
HRESULT Watched(HRESULT hr, T** made, Direct2DLiveSet* live) {
    // Callers write the creation call as the first argument and its out pointer as the second.
    // That works in any order of evaluation, because *made is read only in here, after the call
    // has returned. A failed call, a null out pointer or a missing live set adds nothing, and hr
    // is passed on in each case.
    if (SUCCEEDED(hr) && live && made && *made) live->Add(*made);
    return hr;
}

// Wraps one real DC render target. Tape lines whose name begins with "skip" mark calls that are
// not written in full. They are still forwarded, and the drawing calls among them are still
// counted.
class CountingDCRenderTarget final : public CountedComObject<CountingDCRenderTarget, ID2D1DCRenderTarget> {
public:
    CountingDCRenderTarget(ComPtr<ID2D1DCRenderTarget> inner, Direct2DCounts* counts, Direct2DLiveSet* live,
                           Direct2DTape* tape)
        : inner_(std::move(inner)), counts_(counts), live_(live), tape_(tape) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        // Any other interface id, such as that of ID2D1DeviceContext, gets E_NOINTERFACE even if
        // the real target supports it. The question is never passed to inner_, so a caller cannot
        // get past the counting this way.
        return Answer(
            riid, out,
            {__uuidof(IUnknown), __uuidof(ID2D1Resource), __uuidof(ID2D1RenderTarget), __uuidof(ID2D1DCRenderTarget)});
    }

    // ID2D1Resource
    void STDMETHODCALLTYPE GetFactory(ID2D1Factory** factory) const override { inner_->GetFactory(factory); }

    // ID2D1RenderTarget: resources
    HRESULT STDMETHODCALLTYPE CreateBitmap(D2D1_SIZE_U size, const void* data, UINT32 pitch,
                                           const D2D1_BITMAP_PROPERTIES* props, ID2D1Bitmap** bitmap) override {
        // Bitmaps, like layers and meshes below, have no field in Direct2DCounts. They show up
        // only as a tape line and in the live set.
        TapeLine(tape_, "skip CreateBitmap");
        return Watched(inner_->CreateBitmap(size, data, pitch, props, bitmap), bitmap, live_);
    }
    HRESULT STDMETHODCALLTYPE CreateBitmapFromWicBitmap(IWICBitmapSource* source, const D2D1_BITMAP_PROPERTIES* props,
                                                        ID2D1Bitmap** bitmap) override {
        TapeLine(tape_, "skip CreateBitmapFromWicBitmap");
        return Watched(inner_->CreateBitmapFromWicBitmap(source, props, bitmap), bitmap, live_);
    }
    HRESULT STDMETHODCALLTYPE CreateSharedBitmap(REFIID riid, void* data, const D2D1_BITMAP_PROPERTIES* props,
                                                 ID2D1Bitmap** bitmap) override {
        TapeLine(tape_, "skip CreateSharedBitmap");
        return Watched(inner_->CreateSharedBitmap(riid, data, props, bitmap), bitmap, live_);
    }
    HRESULT STDMETHODCALLTYPE CreateBitmapBrush(ID2D1Bitmap* bitmap, const D2D1_BITMAP_BRUSH_PROPERTIES* bitmapProps,
                                                const D2D1_BRUSH_PROPERTIES* brushProps,
                                                ID2D1BitmapBrush** brush) override {
        // Counted before the call, as in the other brush and stop collection methods, so the
        // figure is the number of requests, including those that fail.
        ++counts_->otherBrushes;
        TapeLine(tape_, "skip CreateBitmapBrush");
        return Watched(inner_->CreateBitmapBrush(bitmap, bitmapProps, brushProps, brush), brush, live_);
    }
    HRESULT STDMETHODCALLTYPE CreateSolidColorBrush(const D2D1_COLOR_F* color, const D2D1_BRUSH_PROPERTIES* props,
                                                    ID2D1SolidColorBrush** brush) override {
        ++counts_->solidBrushes;
        // The line is opened before the call but filled after it, because the number that Track
        // gives needs the finished brush.
        TapeLine line(tape_, "solid");
        const HRESULT hr = Watched(inner_->CreateSolidColorBrush(color, props, brush), brush, live_);
        // tape_ is null when no tape was given, so it may be used only behind on(). The hr check
        // matters too, since *brush cannot be relied on after a failure.
        if (line.on() && SUCCEEDED(hr)) {
            line.Int(tape_->Track(*brush)).Color(*color).BrushProperties(props);
            // The caller gets the real brush, so a later SetColor on it does not pass through this
            // class. The tape is therefore told here which colour the brush starts with.
            tape_->NoteColor(*brush, *color);
        } else {
            line.Drop();
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE CreateGradientStopCollection(const D2D1_GRADIENT_STOP* stops, UINT count,
                                                           D2D1_GAMMA gamma, D2D1_EXTEND_MODE extend,
                                                           ID2D1GradientStopCollection** collection) override {
        ++counts_->stopCollections;
        TapeLine line(tape_, "stops");
        const HRESULT hr =
            Watched(inner_->CreateGradientStopCollection(stops, count, gamma, extend, collection), collection, live_);
        if (line.on() && SUCCEEDED(hr)) {
            // The number of stops comes before the stops themselves, each written as a position
            // followed by its colour, so a reader of the line knows how many pairs follow.
            line.Int(tape_->Track(*collection)).Int(gamma).Int(extend).Int(count);
            for (UINT i = 0; i < count; ++i) line.Float(stops[i].position).Color(stops[i].color);
        } else {
            line.Drop();
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE CreateLinearGradientBrush(const D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES* line,
                                                        const D2D1_BRUSH_PROPERTIES* props,
                                                        ID2D1GradientStopCollection* stops,
                                                        ID2D1LinearGradientBrush** brush) override {
        ++counts_->otherBrushes;
        // The parameter called line is the gradient's own start and end point, so the tape line
        // goes by the name tape here.
        TapeLine tape(tape_, "linear");
        // The brush line refers to its stop collection by the tape's number for it. The 0 used
        // while the tape is off is never written, because the branch that writes stopsId checks
        // on() again.
        const int stopsId = tape.on() ? tape_->Stops(stops) : 0;
        const HRESULT hr = Watched(inner_->CreateLinearGradientBrush(line, props, stops, brush), brush, live_);
        if (tape.on() && SUCCEEDED(hr))
            tape.Int(tape_->Track(*brush))
                .Int(stopsId)
                .Point(line->startPoint)
                .Point(line->endPoint)
                .BrushProperties(props);
        else
            tape.Drop();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE CreateRadialGradientBrush(const D2D1_RADIAL_GRADIENT_BRUSH_PROPERTIES* radial,
                                                        const D2D1_BRUSH_PROPERTIES* props,
                                                        ID2D1GradientStopCollection* stops,
                                                        ID2D1RadialGradientBrush** brush) override {
        ++counts_->otherBrushes;
        TapeLine tape(tape_, "radial");
        // The same steps as for the linear brush. The line then holds the centre, the origin
        // offset and both radii.
        const int stopsId = tape.on() ? tape_->Stops(stops) : 0;
        const HRESULT hr = Watched(inner_->CreateRadialGradientBrush(radial, props, stops, brush), brush, live_);
        if (tape.on() && SUCCEEDED(hr))
            tape.Int(tape_->Track(*brush))
                .Int(stopsId)
                .Point(radial->center)
                .Point(radial->gradientOriginOffset)
                .Float(radial->radiusX)
                .Float(radial->radiusY)
                .BrushProperties(props);
        else
            tape.Drop();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE CreateCompatibleRenderTarget(const D2D1_SIZE_F* size, const D2D1_SIZE_U* pixelSize,
                                                           const D2D1_PIXEL_FORMAT* format,
                                                           D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS options,
                                                           ID2D1BitmapRenderTarget** target) override {
        TapeLine(tape_, "skip CreateCompatibleRenderTarget");
        // The new target is handed out as the real one, not wrapped, so what is drawn on it is not
        // in draws or on the tape. Only the target itself is watched.
        return Watched(inner_->CreateCompatibleRenderTarget(size, pixelSize, format, options, target), target, live_);
    }
    HRESULT STDMETHODCALLTYPE CreateLayer(const D2D1_SIZE_F* size, ID2D1Layer** layer) override {
        TapeLine(tape_, "skip CreateLayer");
        return Watched(inner_->CreateLayer(size, layer), layer, live_);
    }
    HRESULT STDMETHODCALLTYPE CreateMesh(ID2D1Mesh** mesh) override {
        TapeLine(tape_, "skip CreateMesh");
        return Watched(inner_->CreateMesh(mesh), mesh, live_);
    }

    // ID2D1RenderTarget: drawing
    void STDMETHODCALLTYPE DrawLine(D2D1_POINT_2F p0, D2D1_POINT_2F p1, ID2D1Brush* brush, FLOAT width,
                                    ID2D1StrokeStyle* style) override {
        ++counts_->draws;
        // A stroke style has no form on the tape, so a line drawn with one gets a "skip" name,
        // though its points, brush and width still follow. The ellipse and geometry outlines below
        // do the same.
        TapeLine(tape_, style ? "skip styled drawline" : "drawline").Point(p0).Point(p1).Brush(brush).Float(width);
        inner_->DrawLine(p0, p1, brush, width, style);
    }
    void STDMETHODCALLTYPE DrawRectangle(const D2D1_RECT_F* rect, ID2D1Brush* brush, FLOAT width,
                                         ID2D1StrokeStyle* style) override {
        ++counts_->draws;
        TapeLine(tape_, "skip DrawRectangle");
        inner_->DrawRectangle(rect, brush, width, style);
    }
    void STDMETHODCALLTYPE FillRectangle(const D2D1_RECT_F* rect, ID2D1Brush* brush) override {
        ++counts_->draws;
        // The rectangle is dereferenced here whether or not a tape is present, so it must not be
        // null. The same goes for the rounded rectangle, the ellipse and the transform in their
        // methods.
        TapeLine(tape_, "fillrect").Rect(*rect).Brush(brush);
        inner_->FillRectangle(rect, brush);
    }
    void STDMETHODCALLTYPE DrawRoundedRectangle(const D2D1_ROUNDED_RECT* rect, ID2D1Brush* brush, FLOAT width,
                                                ID2D1StrokeStyle* style) override {
        ++counts_->draws;
        TapeLine(tape_, "skip DrawRoundedRectangle");
        inner_->DrawRoundedRectangle(rect, brush, width, style);
    }
    void STDMETHODCALLTYPE FillRoundedRectangle(const D2D1_ROUNDED_RECT* rect, ID2D1Brush* brush) override {
        ++counts_->draws;
        TapeLine(tape_, "fillround").Rect(rect->rect).Float(rect->radiusX).Float(rect->radiusY).Brush(brush);
        inner_->FillRoundedRectangle(rect, brush);
    }
    void STDMETHODCALLTYPE DrawEllipse(const D2D1_ELLIPSE* ellipse, ID2D1Brush* brush, FLOAT width,
                                       ID2D1StrokeStyle* style) override {
        ++counts_->draws;
        TapeLine(tape_, style ? "skip styled drawellipse" : "drawellipse")
            .Point(ellipse->point)
            .Float(ellipse->radiusX)
            .Float(ellipse->radiusY)
            .Brush(brush)
            .Float(width);
        inner_->DrawEllipse(ellipse, brush, width, style);
    }
    void STDMETHODCALLTYPE FillEllipse(const D2D1_ELLIPSE* ellipse, ID2D1Brush* brush) override {
        ++counts_->draws;
        TapeLine(tape_, "fillellipse")
            .Point(ellipse->point)
            .Float(ellipse->radiusX)
            .Float(ellipse->radiusY)
            .Brush(brush);
        inner_->FillEllipse(ellipse, brush);
    }
    void STDMETHODCALLTYPE DrawGeometry(ID2D1Geometry* geometry, ID2D1Brush* brush, FLOAT width,
                                        ID2D1StrokeStyle* style) override {
        ++counts_->draws;
        // The test is for a tape being present, not for its recording at this moment: a path
        // geometry wrapped while the tape recorded may be drawn after it has stopped, and must
        // still be unwrapped. Without a tape no wrapper is ever made.
        if (tape_) {
            TapeLine(tape_, style ? "skip styled drawgeom" : "drawgeom").Geometry(geometry).Brush(brush).Float(width);
            // The tape line needs the geometry as the caller passed it, so unwrapping comes after
            // it. The real target must then get Direct2D's own geometry, not the wrapper.
            geometry = TapedPathGeometry::Real(geometry);
        }
        inner_->DrawGeometry(geometry, brush, width, style);
    }
    void STDMETHODCALLTYPE FillGeometry(ID2D1Geometry* geometry, ID2D1Brush* brush, ID2D1Brush* opacity) override {
        ++counts_->draws;
        if (tape_) {
            // As with a stroke style, an opacity brush is not written, so its presence changes the
            // name to a "skip" one. The brush itself is still passed on below.
            TapeLine(tape_, opacity ? "skip masked fillgeom" : "fillgeom").Geometry(geometry).Brush(brush);
            geometry = TapedPathGeometry::Real(geometry);
        }
        inner_->FillGeometry(geometry, brush, opacity);
    }
    void STDMETHODCALLTYPE FillMesh(ID2D1Mesh* mesh, ID2D1Brush* brush) override {
        ++counts_->draws;
        TapeLine(tape_, "skip FillMesh");
        inner_->FillMesh(mesh, brush);
    }
    void STDMETHODCALLTYPE FillOpacityMask(ID2D1Bitmap* mask, ID2D1Brush* brush, D2D1_OPACITY_MASK_CONTENT content,
                                           const D2D1_RECT_F* destination, const D2D1_RECT_F* source) override {
        ++counts_->draws;
        TapeLine(tape_, "skip FillOpacityMask");
        inner_->FillOpacityMask(mask, brush, content, destination, source);
    }
    void STDMETHODCALLTYPE DrawBitmap(ID2D1Bitmap* bitmap, const D2D1_RECT_F* destination, FLOAT opacity,
                                      D2D1_BITMAP_INTERPOLATION_MODE mode, const D2D1_RECT_F* source) override {
        ++counts_->draws;
        TapeLine(tape_, "skip DrawBitmap");
        inner_->DrawBitmap(bitmap, destination, opacity, mode, source);
    }
    void STDMETHODCALLTYPE DrawText(const WCHAR* text, UINT length, IDWriteTextFormat* format, const D2D1_RECT_F* box,
                                    ID2D1Brush* brush, D2D1_DRAW_TEXT_OPTIONS options,
                                    DWRITE_MEASURING_MODE measuring) override {
        ++counts_->draws;
        {
            // The inner braces end this line's life before the real DrawText is called, as happens
            // with the temporary TapeLine objects in the other drawing methods.
            TapeLine line(tape_, "text");
            // Format is called on tape_ directly and the box is dereferenced, so both stay behind
            // on(), unlike in the methods that chain their values without a test.
            if (line.on())
                line.Int(tape_->Format(format)).Brush(brush).Rect(*box).Int(options).Int(measuring).Text(text, length);
        }
        inner_->DrawText(text, length, format, box, brush, options, measuring);
    }
    void STDMETHODCALLTYPE DrawTextLayout(D2D1_POINT_2F origin, IDWriteTextLayout* layout, ID2D1Brush* brush,
                                          D2D1_DRAW_TEXT_OPTIONS options) override {
        ++counts_->draws;
        TapeLine(tape_, "skip DrawTextLayout");
        inner_->DrawTextLayout(origin, layout, brush, options);
    }
    void STDMETHODCALLTYPE DrawGlyphRun(D2D1_POINT_2F origin, const DWRITE_GLYPH_RUN* run, ID2D1Brush* brush,
                                        DWRITE_MEASURING_MODE measuring) override {
        ++counts_->draws;
        TapeLine(tape_, "skip DrawGlyphRun");
        inner_->DrawGlyphRun(origin, run, brush, measuring);
    }

    // ID2D1RenderTarget: state
    void STDMETHODCALLTYPE SetTransform(const D2D1_MATRIX_3X2_F* transform) override {
        TapeLine(tape_, "transform").Matrix(*transform);
        inner_->SetTransform(transform);
    }
    void STDMETHODCALLTYPE GetTransform(D2D1_MATRIX_3X2_F* transform) const override {
        inner_->GetTransform(transform);
    }
    void STDMETHODCALLTYPE SetAntialiasMode(D2D1_ANTIALIAS_MODE mode) override {
        TapeLine(tape_, "aa").Int(mode);
        inner_->SetAntialiasMode(mode);
    }
    D2D1_ANTIALIAS_MODE STDMETHODCALLTYPE GetAntialiasMode() const override { return inner_->GetAntialiasMode(); }
    void STDMETHODCALLTYPE SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE mode) override {
        TapeLine(tape_, "skip SetTextAntialiasMode");
        inner_->SetTextAntialiasMode(mode);
    }
    D2D1_TEXT_ANTIALIAS_MODE STDMETHODCALLTYPE GetTextAntialiasMode() const override {
        return inner_->GetTextAntialiasMode();
    }
    void STDMETHODCALLTYPE SetTextRenderingParams(IDWriteRenderingParams* params) override {
        inner_->SetTextRenderingParams(params);
    }
    void STDMETHODCALLTYPE GetTextRenderingParams(IDWriteRenderingParams** params) const override {
        inner_->GetTextRenderingParams(params);
    }
    void STDMETHODCALLTYPE SetTags(D2D1_TAG tag1, D2D1_TAG tag2) override { inner_->SetTags(tag1, tag2); }
    void STDMETHODCALLTYPE GetTags(D2D1_TAG* tag1, D2D1_TAG* tag2) const override { inner_->GetTags(tag1, tag2); }
    void STDMETHODCALLTYPE PushLayer(const D2D1_LAYER_PARAMETERS* params, ID2D1Layer* layer) override {
        TapeLine(tape_, "skip PushLayer");
        inner_->PushLayer(params, layer);
    }
    // Forwarded without a tape line. The PushLayer before it has left a "skip" line, and the clip
    // pair below works the same way.
    void STDMETHODCALLTYPE PopLayer() override { inner_->PopLayer(); }
    HRESULT STDMETHODCALLTYPE Flush(D2D1_TAG* tag1, D2D1_TAG* tag2) override { return inner_->Flush(tag1, tag2); }
    void STDMETHODCALLTYPE SaveDrawingState(ID2D1DrawingStateBlock* block) const override {
        inner_->SaveDrawingState(block);
    }
    void STDMETHODCALLTYPE RestoreDrawingState(ID2D1DrawingStateBlock* block) override {
        inner_->RestoreDrawingState(block);
    }
    void STDMETHODCALLTYPE PushAxisAlignedClip(const D2D1_RECT_F* clip, D2D1_ANTIALIAS_MODE mode) override {
        TapeLine(tape_, "skip PushAxisAlignedClip");
        inner_->PushAxisAlignedClip(clip, mode);
    }
    void STDMETHODCALLTYPE PopAxisAlignedClip() override { inner_->PopAxisAlignedClip(); }
    void STDMETHODCALLTYPE Clear(const D2D1_COLOR_F* color) override {
        // A null colour is allowed and is written as four zeros, transparent black, while the null
        // itself is passed on. Clear leaves draws unchanged.
        TapeLine(tape_, "clear").Color(color ? *color : D2D1_COLOR_F{0.0f, 0.0f, 0.0f, 0.0f});
        inner_->Clear(color);
    }
    void STDMETHODCALLTYPE BeginDraw() override {
        TapeLine(tape_, "begin");
        inner_->BeginDraw();
    }
    HRESULT STDMETHODCALLTYPE EndDraw(D2D1_TAG* tag1, D2D1_TAG* tag2) override {
        // The line is written before the call and does not hold its result. The result goes back
        // to the caller as it is, so an answer such as D2DERR_RECREATE_TARGET still reaches the
        // renderer.
        TapeLine(tape_, "enddraw");
        return inner_->EndDraw(tag1, tag2);
    }
    // mingw-w64 declares the struct-returning methods in their explicit form.
    D2D1_PIXEL_FORMAT* STDMETHODCALLTYPE GetPixelFormat(D2D1_PIXEL_FORMAT* out) const override {
        return inner_->GetPixelFormat(out);
    }
    void STDMETHODCALLTYPE SetDpi(FLOAT dpiX, FLOAT dpiY) override { inner_->SetDpi(dpiX, dpiY); }
    void STDMETHODCALLTYPE GetDpi(FLOAT* dpiX, FLOAT* dpiY) const override { inner_->GetDpi(dpiX, dpiY); }
    D2D1_SIZE_F* STDMETHODCALLTYPE GetSize(D2D1_SIZE_F* out) const override { return inner_->GetSize(out); }
    D2D1_SIZE_U* STDMETHODCALLTYPE GetPixelSize(D2D1_SIZE_U* out) const override { return inner_->GetPixelSize(out); }
    UINT32 STDMETHODCALLTYPE GetMaximumBitmapSize() const override { return inner_->GetMaximumBitmapSize(); }
    BOOL STDMETHODCALLTYPE IsSupported(const D2D1_RENDER_TARGET_PROPERTIES* props) const override {
        return inner_->IsSupported(props);
    }

    // ID2D1DCRenderTarget
    HRESULT STDMETHODCALLTYPE BindDC(const HDC dc, const RECT* rect) override {
        // Only the size goes on the tape, not the position or the DC: a rectangle from (10, 20) to
        // (810, 620) is written as 800 and 600. rect is read even without a tape, so it must not
        // be null.
        TapeLine(tape_, "bind").Int(rect->right - rect->left).Int(rect->bottom - rect->top);
        return inner_->BindDC(dc, rect);
    }

private:
    // Release in the base deletes the object through this type and needs access to the private
    // destructor. Keeping it private stops other code from deleting a target past its count or
    // putting one on the stack.
    friend class CountedComObject<CountingDCRenderTarget, ID2D1DCRenderTarget>;
    ~CountingDCRenderTarget() = default;

    // This reference is the wrapper's own, so the real target lives at least as long as the
    // wrapper.
    ComPtr<ID2D1DCRenderTarget> inner_;
    // Used without a null test in each drawing method. This pointer and the two below are not
    // owned, so a target kept after its CountingFactoryScope still needs what they point to.
    Direct2DCounts* counts_;
    Direct2DLiveSet* live_;
    Direct2DTape* tape_;
};

class CountingD2DFactory final : public CountedComObject<CountingD2DFactory, ID2D1Factory> {
public:
    CountingD2DFactory(ComPtr<ID2D1Factory> inner, Direct2DCounts* counts, Direct2DLiveSet* live, Direct2DTape* tape)
        : inner_(std::move(inner)), counts_(counts), live_(live), tape_(tape) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        // As with the target, the real factory is never asked, so a query for a newer one such as
        // ID2D1Factory1 fails with E_NOINTERFACE.
        return Answer(riid, out, {__uuidof(IUnknown), __uuidof(ID2D1Factory)});
    }

    HRESULT STDMETHODCALLTYPE ReloadSystemMetrics() override { return inner_->ReloadSystemMetrics(); }
    void STDMETHODCALLTYPE GetDesktopDpi(FLOAT* dpiX, FLOAT* dpiY) override { inner_->GetDesktopDpi(dpiX, dpiY); }
    HRESULT STDMETHODCALLTYPE CreateRectangleGeometry(const D2D1_RECT_F* rect,
                                                      ID2D1RectangleGeometry** geometry) override {
        // Counted on request, like brushes, so a failed creation is included. The other geometry
        // methods of the factory do the same.
        ++counts_->geometries;
        // A rectangle geometry is complete once made, so its one line holds all of it and the real
        // object can be handed out. A path is filled later and needs the wrapper in
        // CreatePathGeometry.
        TapeLine line(tape_, "rectgeom");
        const HRESULT hr = Watched(inner_->CreateRectangleGeometry(rect, geometry), geometry, live_);
        if (line.on() && SUCCEEDED(hr))
            line.Int(tape_->Track(*geometry)).Rect(*rect);
        else
            line.Drop();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE CreateRoundedRectangleGeometry(const D2D1_ROUNDED_RECT* rect,
                                                             ID2D1RoundedRectangleGeometry** geometry) override {
        ++counts_->geometries;
        TapeLine(tape_, "skip CreateRoundedRectangleGeometry");
        return Watched(inner_->CreateRoundedRectangleGeometry(rect, geometry), geometry, live_);
    }
    HRESULT STDMETHODCALLTYPE CreateEllipseGeometry(const D2D1_ELLIPSE* ellipse,
                                                    ID2D1EllipseGeometry** geometry) override {
        ++counts_->geometries;
        TapeLine(tape_, "skip CreateEllipseGeometry");
        return Watched(inner_->CreateEllipseGeometry(ellipse, geometry), geometry, live_);
    }
    HRESULT STDMETHODCALLTYPE CreateGeometryGroup(D2D1_FILL_MODE mode, ID2D1Geometry** geometries, UINT count,
                                                  ID2D1GeometryGroup** group) override {
        ++counts_->geometries;
        TapeLine(tape_, "skip CreateGeometryGroup");
        return Watched(inner_->CreateGeometryGroup(mode, geometries, count, group), group, live_);
    }
    HRESULT STDMETHODCALLTYPE CreateTransformedGeometry(ID2D1Geometry* source, const D2D1_MATRIX_3X2_F* transform,
                                                        ID2D1TransformedGeometry** geometry) override {
        ++counts_->geometries;
        TapeLine(tape_, "skip CreateTransformedGeometry");
        // The source may be a wrapped path, and Direct2D must be given the real geometry behind
        // it.
        if (tape_) source = TapedPathGeometry::Real(source);
        return Watched(inner_->CreateTransformedGeometry(source, transform, geometry), geometry, live_);
    }
    HRESULT STDMETHODCALLTYPE CreatePathGeometry(ID2D1PathGeometry** geometry) override {
        ++counts_->geometries;
        TapeLine line(tape_, "path");
        // Watched runs before the wrapping below, so the live set holds Direct2D's own geometry
        // and not the TapedPathGeometry.
        const HRESULT hr = Watched(inner_->CreatePathGeometry(geometry), geometry, live_);
        // With the tape off or the creation failed, the caller gets exactly what Direct2D
        // returned, with no wrapper around it.
        if (!line.on() || FAILED(hr)) {
            line.Drop();
            return hr;
        }
        // Handed out wrapped, so that what goes into it is on the tape.
        TapedPathGeometry* taped = new TapedPathGeometry(*geometry, tape_);
        // The number comes from the wrapper, which is also what the caller will pass to
        // DrawGeometry and FillGeometry, where Geometry writes it to the tape.
        line.Int(taped->id());
        *geometry = taped;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE CreateStrokeStyle(const D2D1_STROKE_STYLE_PROPERTIES* props, const FLOAT* dashes,
                                                UINT count, ID2D1StrokeStyle** style) override {
        TapeLine(tape_, "skip CreateStrokeStyle");
        return Watched(inner_->CreateStrokeStyle(props, dashes, count, style), style, live_);
    }
    HRESULT STDMETHODCALLTYPE CreateDrawingStateBlock(const D2D1_DRAWING_STATE_DESCRIPTION* description,
                                                      IDWriteRenderingParams* params,
                                                      ID2D1DrawingStateBlock** block) override {
        // Neither counted nor taped, only watched.
        return Watched(inner_->CreateDrawingStateBlock(description, params, block), block, live_);
    }
    HRESULT STDMETHODCALLTYPE CreateWicBitmapRenderTarget(IWICBitmap* bitmap,
                                                          const D2D1_RENDER_TARGET_PROPERTIES* props,
                                                          ID2D1RenderTarget** target) override {
        // This target and the window and DXGI ones below are handed out as the real objects. They
        // do not raise renderTargets, and what is drawn on them is not counted.
        return Watched(inner_->CreateWicBitmapRenderTarget(bitmap, props, target), target, live_);
    }
    HRESULT STDMETHODCALLTYPE CreateHwndRenderTarget(const D2D1_RENDER_TARGET_PROPERTIES* props,
                                                     const D2D1_HWND_RENDER_TARGET_PROPERTIES* hwndProps,
                                                     ID2D1HwndRenderTarget** target) override {
        return Watched(inner_->CreateHwndRenderTarget(props, hwndProps, target), target, live_);
    }
    HRESULT STDMETHODCALLTYPE CreateDxgiSurfaceRenderTarget(IDXGISurface* surface,
                                                            const D2D1_RENDER_TARGET_PROPERTIES* props,
                                                            ID2D1RenderTarget** target) override {
        return Watched(inner_->CreateDxgiSurfaceRenderTarget(surface, props, target), target, live_);
    }
    // The real target, wrapped in a counting one.
    HRESULT STDMETHODCALLTYPE CreateDCRenderTarget(const D2D1_RENDER_TARGET_PROPERTIES* props,
                                                   ID2D1DCRenderTarget** target) override {
        // Tested first because *target is cleared on the next line, which leaves the caller with
        // null if the real creation fails.
        if (!target) return E_POINTER;
        *target = nullptr;
        ComPtr<ID2D1DCRenderTarget> real;
        const HRESULT hr = inner_->CreateDCRenderTarget(props, real.put());
        if (FAILED(hr)) return hr;
        // Raised only after success, unlike the brush and geometry counts, so this is the number
        // of targets really made.
        ++counts_->renderTargets;
        *target = new CountingDCRenderTarget(std::move(real), counts_, live_, tape_);
        // Watched is not used here because the object to watch is the wrapper and not the real
        // target. The wrapper starts with the one reference that belongs to the caller, and Add
        // takes a second for the set. When only the set's is left, Prune deletes the wrapper,
        // which lets go of the real target.
        if (live_) live_->Add(*target);
        return S_OK;
    }

private:
    friend class CountedComObject<CountingD2DFactory, ID2D1Factory>;
    ~CountingD2DFactory() = default;

    ComPtr<ID2D1Factory> inner_;
    Direct2DCounts* counts_;
    Direct2DLiveSet* live_;
    Direct2DTape* tape_;
};

// While it lives, a counting factory stands in front of the renderer's
// Direct2D factory (made here when it is missing). The spectrum render target
// and its brushes are dropped on both ends, so that the next frame makes them
// through the factory then in place. ok() is false when there is no Direct2D
// factory. A live set or tape given must outlive the scope.
class CountingFactoryScope {
public:
    // counts must be a valid pointer that outlives the scope. Scopes may be nested but must end in
    // reverse order, because each puts back the factory it found. Ended the other way round, the
    // later one would put back a counting factory whose counts may be gone.
    explicit CountingFactoryScope(Direct2DCounts* counts, Direct2DLiveSet* live = nullptr,
                                  Direct2DTape* tape = nullptr) {
        EnsureGraphicsFactories();
        // real_ stays empty in this case, which is how ok() and the destructor know that nothing
        // was replaced.
        if (!SharedD2DFactory) return;
        real_ = SharedD2DFactory;
        // The new factory starts with one reference, the one passed to Adopt. real_ is passed on
        // without being moved from, so the scope still has the factory to put back.
        SharedD2DFactory = ComPtr<ID2D1Factory>::Adopt(new CountingD2DFactory(real_, counts, live, tape));
        // Comes after the swap: a target made before it would come from the real factory and its
        // calls would go uncounted.
        DropRenderTarget();
    }
    ~CountingFactoryScope() {
        // Without this test, a scope that replaced nothing would overwrite SharedD2DFactory with
        // null, even if a factory had been made in the meantime.
        if (!real_) return;
        // The renderer's target holds raw pointers to the counts, live set and tape, so it has to
        // go while they still exist. Once the real factory is back, the next target is a plain
        // one.
        DropRenderTarget();
        SharedD2DFactory = real_;
    }
    // A copy would drop the target and put the factory back a second time, possibly over one
    // installed since.
    CountingFactoryScope(const CountingFactoryScope&) = delete;
    CountingFactoryScope& operator=(const CountingFactoryScope&) = delete;

    bool ok() const { return static_cast<bool>(real_); }

private:
    ComPtr<ID2D1Factory> real_;
};
