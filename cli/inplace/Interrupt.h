#pragma once
// SIGINT, SIGTERM and SIGHUP during -i leave no temporary file behind: every
// temporary file is registered here, and a thread that waits for those signals
// removes them all, then ends the process by the same signal, so the caller sees
// the signal's status. SIGKILL cannot be caught: the pid in each temporary name
// lets a later run remove what a killed one left (see TempFile).
#include "sys/File.h"

#include <shared_mutex>
#include <string>

namespace Interrupt {

// Once, before any other thread starts: blocks the signals in every thread and
// starts the one that waits for them.
void Guard();

// Creates a file from a pattern ending in XXXXXX (changed in place) and registers
// it. Not open on failure. Raises FileError once a signal came.
sys::File CreateTemporary(std::string& pattern);
// The file is renamed or removed: nothing left to clean.
void Forget(const std::string& path);

// Held while a file is rewritten in place, which cannot be undone half-way: a
// signal waits until that rewrite is complete.
class Unbroken {
public:
    Unbroken();
    ~Unbroken();
    Unbroken(const Unbroken&) = delete;
    Unbroken& operator=(const Unbroken&) = delete;
};

} // namespace Interrupt
