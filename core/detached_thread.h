// Starting a worker thread that nothing waits for, through StartThread.
#pragma once

#include <functional>

#include "core/thread_start.h"

// Runs entry(argument) on a new detached thread. False when no thread could
// be made; entry then never runs and argument is still the caller's.
bool StartDetachedThread(ThreadEntry entry, void* argument) noexcept;

// Runs job on a new detached thread. False when no thread could be made; the
// job is then dropped unrun.
bool StartDetachedJob(std::function<void()> job) noexcept;
