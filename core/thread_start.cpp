/*
 * Starts threads through the C runtime and lets JoinableThread own the handle, which it closes
 * once.
 */
#include "core/thread_start.h"

#include <process.h>

#include <utility>

HANDLE StartThread(ThreadEntry entry, void* argument) noexcept {
    return reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, entry, argument, 0, nullptr));
}

JoinableThread::~JoinableThread() {
    if (handle_) CloseHandle(handle_);
}

void JoinableThread::join() {
    if (!handle_) return;
    WaitForSingleObject(handle_, INFINITE);
    // Clears the member while closing, so a second join or the destructor finds nothing left.
    CloseHandle(std::exchange(handle_, nullptr));
}

void JoinableThread::Adopt(HANDLE thread) {
    if (handle_) CloseHandle(handle_);
    handle_ = thread;
}
