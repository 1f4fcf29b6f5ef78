// This process and the machine on POSIX systems.
#include "Process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <thread>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "File.h"

namespace sys {

// Asked once: every temporary file's name holds it, and neither changes while we run.
uint64_t ProcessId() {
    static const uint64_t id = static_cast<uint64_t>(::getpid());
    return id;
}

bool ProcessAlive(uint64_t id) {
    // An id of 0 would address the whole process group, and ids past INT32_MAX do not fit pid_t,
    // so both count as not alive.
    if (id == 0 || id > static_cast<uint64_t>(INT32_MAX)) return false;
    // Signal 0 only checks. EPERM (a process of another user) counts as alive, and only ESRCH as
    // gone.
    return ::kill(static_cast<pid_t>(id), 0) == 0 || errno != ESRCH;
}

uint32_t EffectiveUser() {
    static const uint32_t user = ::geteuid();
    return user;
}
bool IsAdministrator() { return EffectiveUser() == 0; }

unsigned CoreCount() {
    cpu_set_t set;
    // Counts the CPUs in this process's affinity mask; otherwise hardware_concurrency, raised to 1
    // when it says 0.
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

size_t AvailableMemory() {
    size_t memory = 0;
    // MemAvailable from /proc/meminfo, else all physical memory.
    if (std::FILE* f = std::fopen("/proc/meminfo", "re")) {
        char line[256];
        unsigned long long kb = 0;
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) break;
        std::fclose(f);
        memory = static_cast<size_t>(kb) * 1024;
    }
    if (!memory) {
        const long pages = ::sysconf(_SC_PHYS_PAGES), size = ::sysconf(_SC_PAGESIZE);
        // Physical pages times page size, or 1 GiB (1 << 30) when sysconf cannot tell.
        memory = pages > 0 && size > 0 ? static_cast<size_t>(pages) * static_cast<size_t>(size) : size_t(1) << 30;
    }
    rlimit address {};
    // A finite RLIMIT_AS caps the result: 8 GiB available under a 2 GiB limit gives 2 GiB.
    if (::getrlimit(RLIMIT_AS, &address) == 0 && address.rlim_cur != RLIM_INFINITY)
        memory = std::min(memory, static_cast<size_t>(address.rlim_cur));
    return memory;
}

namespace {

sigset_t InterruptSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, sig);
    return set;
}

} // namespace

void OnInterrupt(std::function<void()> cleanUp) {
    const sigset_t set = InterruptSignals();
    // Threads started later inherit this mask, so these signals reach the process only through the
    // sigwait below; this is why the call must come before other threads.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([cleanUp = std::move(cleanUp)] {
        const sigset_t signals = InterruptSignals();
        int sig = 0;
        // sigwait returns nonzero only on an error, so it is asked again until a signal is taken.
        while (sigwait(&signals, &sig) != 0) {}
        cleanUp();
        // Restoring the default action, unblocking and raising the signal ends the process by that
        // signal, so its parent sees the signal's status.
        std::signal(sig, SIG_DFL);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, sig);
        pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        ::raise(sig);
        // 128 plus the signal is a shell's status for it: 130 for SIGINT (2).
        std::_Exit(128 + sig); // not reached
    }).detach();
}

bool RunProgram(const std::vector<std::string>& argv, const std::string& folder, std::string& output) {
    int pipeEnds[2];
    // Both ends are close-on-exec; the child gets the write end only as descriptor 1, through
    // dup2, which clears that flag on the copy.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t child = 0;
    // posix_spawnp searches PATH for args[0] and returns an error number instead of setting errno.
    const int started = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    File out(pipeEnds[0]);
    if (started != 0) return false;
    output.clear();
    char buffer[1 << 16];
    // Reads until 0 (the end) or -1 (a failure).
    for (int64_t n; (n = out.Read(buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<size_t>(n));
    int status = 0;
    // Retried on EINTR, so that the child is reaped and its status known.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    // Only a normal exit with status 0 is success; death by a signal is failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// With SIGPIPE ignored, a write to a closed pipe fails with EPIPE.
void IgnoreBrokenPipe() { std::signal(SIGPIPE, SIG_IGN); }

void BinaryStandardStreams() {}

// /proc/self/exe names this program's own executable; execv returns only on failure.
void RestartProgram(char** argv) { ::execv("/proc/self/exe", argv); }

const char* Environment(const char* name) { return std::getenv(name); }

std::string_view CharacterSetLocale() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        // The first variable that is set and not empty wins, in this order.
        if (value && *value) return value;
    }
    return "C";
}

CalendarTime LocalNow() {
    const std::time_t t = std::time(nullptr);
    std::tm local {};
    localtime_r(&t, &local);
    // tm counts years from 1900 and months from 0.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

bool UtcTime(int64_t seconds, CalendarTime& out) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc {};
    // gmtime_r gives null when the year does not fit the tm fields.
    if (!gmtime_r(&t, &utc)) return false;
    out = {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec};
    return true;
}

void* MapBlock(size_t size) {
    void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure as MAP_FAILED, not null; it is turned into bad_alloc like a failed new.
    if (block == MAP_FAILED) throw std::bad_alloc();
    return block;
}

// `size` must be the size given to MapBlock for this block.
void UnmapBlock(void* block, size_t size) { ::munmap(block, size); }

} // namespace sys
