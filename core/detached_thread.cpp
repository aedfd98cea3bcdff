#include "core/detached_thread.h"

#include <windows.h>
#include <process.h>

bool StartDetachedThread(unsigned (*entry)(void* argument), void* argument) noexcept {
    const uintptr_t thread = _beginthreadex(nullptr, 0, entry, argument, 0, nullptr);
    if (thread == 0) return false;
    CloseHandle(reinterpret_cast<HANDLE>(thread));
    return true;
}
