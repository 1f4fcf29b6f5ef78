/*
 * Keeps a mutex-guarded set of registered temporary paths, plus a shared mutex that each Unbroken
 * holds shared. The interrupt callback takes that mutex exclusively, so it runs only after every
 * Unbroken has ended, then marks the state ending and removes each registered path.
 */
#include "Interrupt.h"

#include "FileError.h"
#include "sys/FileSystem.h"
#include "sys/Process.h"

#include <mutex>
#include <set>

namespace Interrupt {

namespace {

struct State {
    std::mutex mutex;
    std::set<std::string> temporaries;
    bool ending = false;
    std::shared_mutex unbroken;
};

State& Shared() {
    static State* state = new State; // never destroyed: the waiting thread may use it at exit
    return *state;
}

} // namespace

void Guard() {
    sys::OnInterrupt([] {
        State& state = Shared();
        std::unique_lock unbroken(state.unbroken);
        std::lock_guard lock(state.mutex);
        // Set under the same mutex that CreateTemporary checks, so no temporary file can be
        // created, and missed by the loop below, after this point.
        state.ending = true;
        for (const std::string& path : state.temporaries) sys::Remove(path);
    });
}

sys::File CreateTemporary(std::string& pattern) {
    State& state = Shared();
    std::lock_guard lock(state.mutex);
    if (state.ending) throw FileError("interrupted");
    sys::File file = sys::CreateUnique(pattern);
    // Registered only on success, under the name CreateUnique wrote into the pattern.
    if (file) state.temporaries.insert(pattern);
    return file;
}

void Forget(const std::string& path) {
    State& state = Shared();
    std::lock_guard lock(state.mutex);
    state.temporaries.erase(path);
}

Unbroken::Unbroken() { Shared().unbroken.lock_shared(); }
Unbroken::~Unbroken() { Shared().unbroken.unlock_shared(); }

} // namespace Interrupt
