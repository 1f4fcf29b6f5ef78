#include "Interrupt.h"

#include "FileError.h"

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <mutex>
#include <pthread.h>
#include <set>
#include <thread>
#include <unistd.h>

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

sigset_t Signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, sig);
    return set;
}

[[noreturn]] void Wait() {
    const sigset_t set = Signals();
    int sig = 0;
    while (sigwait(&set, &sig) != 0) {}
    State& state = Shared();
    std::unique_lock unbroken(state.unbroken);
    std::lock_guard lock(state.mutex);
    state.ending = true;
    for (const std::string& path : state.temporaries) ::unlink(path.c_str());
    std::signal(sig, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    ::raise(sig);
    std::_Exit(128 + sig); // not reached
}

} // namespace

void Guard() {
    const sigset_t set = Signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread(Wait).detach();
}

int CreateTemporary(std::string& pattern) {
    State& state = Shared();
    std::lock_guard lock(state.mutex);
    if (state.ending) throw FileError {"interrupted"};
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) state.temporaries.insert(pattern);
    return fd;
}

void Forget(const std::string& path) {
    State& state = Shared();
    std::lock_guard lock(state.mutex);
    state.temporaries.erase(path);
}

Unbroken::Unbroken() { Shared().unbroken.lock_shared(); }
Unbroken::~Unbroken() { Shared().unbroken.unlock_shared(); }

} // namespace Interrupt
