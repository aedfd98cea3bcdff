// Starting a worker thread that nothing waits for.
#pragma once

#include <functional>

// Runs entry(argument) on a new detached thread. False when no thread could
// be made; entry then never runs and argument is still the caller's. Made
// with the C runtime's thread start, so it cannot throw.
bool StartDetachedThread(unsigned (*entry)(void* argument), void* argument) noexcept;

// Runs job on a new detached thread. False when no thread could be made; the
// job is then dropped unrun.
bool StartDetachedJob(std::function<void()> job) noexcept;
