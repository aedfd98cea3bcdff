#include "core/detached_thread.h"

#include <windows.h>
#include <process.h>

#include <memory>
#include <new>
#include <utility>

bool StartDetachedThread(unsigned (*entry)(void* argument), void* argument) noexcept {
    const uintptr_t thread = _beginthreadex(nullptr, 0, entry, argument, 0, nullptr);
    if (thread == 0) return false;
    CloseHandle(reinterpret_cast<HANDLE>(thread));
    return true;
}

namespace {

unsigned __stdcall RunJob(void* parameter) {
    const std::unique_ptr<std::function<void()>> job(static_cast<std::function<void()>*>(parameter));
    (*job)();
    return 0;
}

}  // namespace

bool StartDetachedJob(std::function<void()> job) noexcept {
    auto* heap = new (std::nothrow) std::function<void()>(std::move(job));
    if (!heap) return false;
    if (StartDetachedThread(RunJob, heap)) return true;
    delete heap;
    return false;
}
