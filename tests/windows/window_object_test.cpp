// A window that owns its object: bound on WM_NCCREATE and freed by the window
// on WM_NCDESTROY, or by the creation when no window took it. Whichever way
// creation goes, the object is freed exactly once.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "resources/resource_ids.h"
#include "ui/window_object.h"

namespace {

// Counts its own destruction.
struct Probe {
    // The counter belongs to the test and must outlive the probe, because the destructor writes
    // through this pointer.
    explicit Probe(int* freed) : freed(freed) {}
    ~Probe() { ++*freed; }
    int* freed;
};

// The enumerators differ in who holds the Probe when creation ends: a living window, the creation
// call because nothing was bound, or a window that is torn down after binding.
enum class Creation { Succeeds, RefusedBeforeBinding, FailsAfterBinding };

// The proc of a window that owns its Probe; WM_CREATE fails in the failing class.
LRESULT OwningProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool failCreate) {
    Probe* probe = BindWindowObject<Probe>(window, message, lParam);
    // Nothing is bound before WM_NCCREATE or after the slot is cleared below, so such messages
    // take the default path without touching a probe.
    if (!probe) return DefWindowProcW(window, message, wParam, lParam);
    // Answering -1 makes Windows destroy the half-made window and return a null handle. The probe
    // is already bound by then, so the WM_NCDESTROY branch below frees it.
    if (message == WM_CREATE && failCreate) return -1;
    if (message == WM_NCDESTROY) {
        // The slot is emptied before the delete, so a later lookup finds null and not a dangling
        // pointer.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete probe;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK SucceedingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return OwningProc(window, message, wParam, lParam, false);
}
LRESULT CALLBACK FailingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return OwningProc(window, message, wParam, lParam, true);
}
// Another class of the same kind of name, whose windows never bind: creation
// ends before any window takes the object.
LRESULT CALLBACK RefusingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) return FALSE;
    return DefWindowProcW(window, message, wParam, lParam);
}

// Each outcome needs a class name of its own, since a registered class keeps its first procedure.
// Repeated calls for the same outcome are harmless for the same reason.
const wchar_t* ClassOf(Creation creation) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    switch (creation) {
        case Creation::Succeeds:
            RegisterWindowClassOnce(instance, L"TonfelTestOwning", SucceedingProc);
            return L"TonfelTestOwning";
        case Creation::RefusedBeforeBinding:
            RegisterWindowClassOnce(instance, L"TonfelTestRefusing", RefusingProc);
            return L"TonfelTestRefusing";
        case Creation::FailsAfterBinding:
            RegisterWindowClassOnce(instance, L"TonfelTestFailing", FailingProc);
            return L"TonfelTestFailing";
    }
    return nullptr;
}

HWND Create(Creation creation, int* freed, Probe** made) {
    // The raw address has to be taken before the move empties the unique_ptr. After a failed
    // creation it points to a freed probe, so it may be compared only when a window came back.
    auto probe = std::make_unique<Probe>(freed);
    *made = probe.get();
    return CreateOwningWindow(std::move(probe), 0, ClassOf(creation), L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                              GetModuleHandleW(nullptr));
}

TEST(WindowObject, AWindowOwnsItsObjectFromCreationUntilItIsDestroyed) {
    int freed = 0;
    Probe* made = nullptr;
    HWND window = Create(Creation::Succeeds, &freed, &made);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(BoundWindowObject<Probe>(window), made);
    EXPECT_EQ(freed, 0);
    DestroyWindow(window);
    // DestroyWindow delivers WM_NCDESTROY before it returns, so the count can be read without
    // pumping messages.
    EXPECT_EQ(freed, 1);
}

TEST(WindowObject, ACreationThatFailsFreesTheObjectOnce) {
    const struct {
        const char* name;
        Creation creation;
    } cases[] = {
        {"refused before WM_NCCREATE bound it: freed by the creation", Creation::RefusedBeforeBinding},
        {"failed after binding: freed by the window's WM_NCDESTROY alone", Creation::FailsAfterBinding},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int freed = 0;
        Probe* made = nullptr;
        EXPECT_EQ(Create(c.creation, &freed, &made), nullptr);
        // 0 would mean a leaked probe, 2 a probe freed by both the window and the creation.
        EXPECT_EQ(freed, 1);
    }
}

TEST(WindowObject, AClassIsRegisteredAsAskedAndAClassOfTheNameAlreadyThereStays) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterWindowClassOnce(instance, L"TonfelTestOnce", RefusingProc, IDI_APP_ICON, CS_DBLCLKS, IDC_HAND);
    // This call differs in procedure, style, icon and cursor. The checks below expect the first
    // call's values, which shows that the second changed nothing.
    RegisterWindowClassOnce(instance, L"TonfelTestOnce", SucceedingProc);
    WNDCLASSEXW registered{};
    registered.cbSize = sizeof registered;
    ASSERT_TRUE(GetClassInfoExW(instance, L"TonfelTestOnce", &registered));
    EXPECT_EQ(registered.lpfnWndProc, RefusingProc);
    EXPECT_EQ(registered.style, static_cast<UINT>(CS_DBLCLKS));
    // LoadIconW hands out a shared handle for the same resource, so comparing handles is enough.
    EXPECT_EQ(registered.hIcon, LoadIconW(instance, MAKEINTRESOURCEW(IDI_APP_ICON)));
    EXPECT_EQ(registered.hCursor, LoadCursorW(nullptr, IDC_HAND));
    EXPECT_EQ(registered.hbrBackground, nullptr);
}

}  // namespace
