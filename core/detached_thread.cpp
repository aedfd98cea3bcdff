/*
 * Starts threads and closes their handles at once, which leaves them running but impossible to
 * wait for.
 */
#include "core/detached_thread.h"

#include <memory>
#include <new>
#include <utility>

bool StartDetachedThread(ThreadEntry entry, void* argument) noexcept {
    const HANDLE thread = StartThread(entry, argument);
    if (!thread) return false;
    CloseHandle(thread);
    return true;
}

namespace {

unsigned __stdcall RunJob(void* parameter) {
    // Takes ownership, so the job is freed even when it throws.
    const std::unique_ptr<std::function<void()>> job(static_cast<std::function<void()>*>(parameter));
    (*job)();
    return 0;
}

}  // namespace

bool StartDetachedJob(std::function<void()> job) noexcept {
    auto* heap = new (std::nothrow) std::function<void()>(std::move(job));
    if (!heap) return false;
    if (StartDetachedThread(RunJob, heap)) return true;
    // No thread took the job over, so it is still owned here.
    delete heap;
    return false;
}
