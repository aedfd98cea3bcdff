// The one way the program starts a thread: the C runtime's thread start,
// which reports a failure instead of throwing, for the joined capture thread
// and the detached workers alike.
#pragma once

#include <windows.h>

// A thread body as the C runtime's thread start takes it.
using ThreadEntry = unsigned(__stdcall*)(void* argument);

// Starts entry(argument) on a new thread and returns its handle, or null when
// no thread could be made; entry then never runs and argument is still the
// caller's.
HANDLE StartThread(ThreadEntry entry, void* argument) noexcept;

// A thread that is joined, not detached. Made from the handle of a started
// thread, so that starting one can fail without an exception.
class JoinableThread {
public:
    JoinableThread() = default;
    ~JoinableThread();  // lets the handle go; the thread should have been joined
    JoinableThread(const JoinableThread&) = delete;
    JoinableThread& operator=(const JoinableThread&) = delete;

    bool joinable() const { return handle_ != nullptr; }
    // Waits for the thread to end, then lets its handle go.
    void join();
    HANDLE native_handle() const { return handle_; }
    // Takes over the handle of a thread just started; only while not joinable.
    void Adopt(HANDLE thread);

private:
    HANDLE handle_ = nullptr;
};
