// Starting a worker thread that nothing waits for.
#pragma once

// Runs entry(argument) on a new detached thread. False when no thread could
// be made; entry then never runs and argument is still the caller's. Made
// with the C runtime's thread start, so it cannot throw.
bool StartDetachedThread(unsigned (*entry)(void* argument), void* argument) noexcept;
