// The reference count and QueryInterface of the forwarding COM objects that
// tests and benchmarks put in front of Direct2D. Derived is deleted by the
// last Release; it names this base a friend when its destructor is private.
#pragma once

#include <windows.h>

#include <initializer_list>

template <typename Derived, typename Interface>
class CountedComObject : public Interface {
public:
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete static_cast<Derived*>(this);
        return left;
    }

protected:
    CountedComObject() = default;
    ~CountedComObject() = default;

    // Answers the interface ids given with this object as Interface, with a reference.
    HRESULT Answer(REFIID riid, void** out, std::initializer_list<GUID> ids) {
        if (!out) return E_POINTER;
        for (const GUID& id : ids)
            if (IsEqualIID(riid, id)) {
                *out = static_cast<Interface*>(this);
                AddRef();
                return S_OK;
            }
        *out = nullptr;
        return E_NOINTERFACE;
    }

private:
    ULONG refs_ = 1;
};
