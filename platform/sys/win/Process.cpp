// This process and the machine on Windows.
#include "Process.h"

#include "File.h"
#include "Native.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <map>
#include <memory>
#include <mutex>
#include <new>

namespace sys {

uint64_t ProcessId() { return GetCurrentProcessId(); }

bool ProcessAlive(uint64_t id) {
    if (id == 0 || id > UINT32_MAX) return false;
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED; // there, but not ours to look at
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

// Files have no numeric owner here (File::Info gives 0), so every file is "ours".
uint32_t EffectiveUser() { return 0; }
// The read-only attribute binds administrators as well.
bool IsAdministrator() { return false; }

unsigned CoreCount() {
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process)
        return static_cast<unsigned>(std::popcount(static_cast<uint64_t>(process)));
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return std::max<unsigned>(1, info.dwNumberOfProcessors);
}

size_t AvailableMemory() {
    MEMORYSTATUSEX status {};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return size_t(1) << 30;
    return static_cast<size_t>(std::min(status.ullAvailPhys, status.ullAvailVirtual));
}

namespace {

std::function<void()>* interruptCleanUp = nullptr;

// Runs on a thread the system starts for the event; the process ends here with
// the status a shell gives a program ended by Ctrl+C (130), or by a hang-up (129).
BOOL WINAPI OnConsoleEvent(DWORD event) {
    static std::once_flag once;
    std::call_once(once, [] {
        if (interruptCleanUp) (*interruptCleanUp)();
    });
    ExitProcess(event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? 130 : 129);
    return TRUE;
}

// Quotes an argument so that the C library of the program started splits it back
// out as it was (backslashes count only before a quote).
std::wstring Quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring quoted = L"\"";
    for (size_t i = 0;; ++i) {
        size_t slashes = 0;
        while (i < arg.size() && arg[i] == L'\\') {
            ++slashes;
            ++i;
        }
        if (i == arg.size()) {
            quoted.append(slashes * 2, L'\\');
            break;
        }
        if (arg[i] == L'"') quoted.append(slashes * 2 + 1, L'\\');
        else quoted.append(slashes, L'\\');
        quoted += arg[i];
    }
    return quoted + L"\"";
}

struct Handle {
    HANDLE handle = nullptr;
    ~Handle() {
        if (handle && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};

} // namespace

void OnInterrupt(std::function<void()> cleanUp) {
    interruptCleanUp = new std::function<void()>(std::move(cleanUp)); // lives as long as the process
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

// No signal ends a writer here: a closed pipe fails the write (ERROR_NO_DATA).
void IgnoreBrokenPipe() {}

// The window does not run here; nothing calls this.
void RestartProgram(char**) { errno = ENOSYS; }

void BinaryStandardStreams() {
    for (int stream : {0, 1, 2}) _setmode(stream, _O_BINARY);
}

std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) arguments.push_back(Utf8(argv[i]));
    return arguments;
}

namespace {

// The program's full path from PATH alone. CreateProcess would look in the current
// folder first, where a project could hold a program of that name.
std::wstring FindOnPath(const std::string& name) {
    const wchar_t* path = _wgetenv(L"PATH");
    if (!path) return {};
    std::wstring_view rest = path;
    while (!rest.empty()) {
        const size_t end = rest.find(L';');
        std::wstring folder(rest.substr(0, end));
        rest.remove_prefix(end == std::wstring_view::npos ? rest.size() : end + 1);
        if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"') folder = folder.substr(1, folder.size() - 2);
        const bool full = (folder.size() > 2 && folder[1] == L':' && (folder[2] == L'\\' || folder[2] == L'/')) ||
                          folder.starts_with(L"\\\\");
        if (!full) continue; // "." or a relative folder: the current folder again
        std::wstring candidate = folder + (folder.ends_with(L'\\') ? L"" : L"\\") + Wide(name) + L".exe";
        const DWORD attributes = GetFileAttributesW(candidate.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return candidate;
    }
    return {};
}

} // namespace

bool RunProgram(const std::vector<std::string>& argv, const std::string& folder, std::string& output) {
    if (argv.empty()) return false;
    const std::wstring program = FindOnPath(argv[0]);
    if (program.empty()) {
        errno = ENOENT;
        return false;
    }
    SECURITY_ATTRIBUTES inherit {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle readEnd, writeEnd, none;
    if (!CreatePipe(&readEnd.handle, &writeEnd.handle, &inherit, 0)) return false;
    SetHandleInformation(readEnd.handle, HANDLE_FLAG_INHERIT, 0);
    none.handle = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              OPEN_EXISTING, 0, nullptr);
    if (none.handle == INVALID_HANDLE_VALUE) return false;

    // Only these two handles go to the child, whatever other threads have open.
    HANDLE handed[] = {none.handle, writeEnd.handle};
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    auto storage = std::make_unique<char[]>(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.get());
    if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return false;
    const bool listed = UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handed, sizeof handed,
                                                  nullptr, nullptr);

    STARTUPINFOEXW start {};
    start.StartupInfo.cb = sizeof start;
    start.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    start.StartupInfo.hStdInput = none.handle;
    start.StartupInfo.hStdOutput = writeEnd.handle;
    start.StartupInfo.hStdError = none.handle;
    start.lpAttributeList = listed ? attributes : nullptr;
    std::wstring command;
    for (const std::string& arg : argv) command += (command.empty() ? L"" : L" ") + Quoted(Wide(arg));
    const std::wstring where = NativePath(folder);
    PROCESS_INFORMATION child {};
    const BOOL started = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW | (listed ? EXTENDED_STARTUPINFO_PRESENT : 0), nullptr,
                                        where.c_str(), &start.StartupInfo, &child);
    DeleteProcThreadAttributeList(attributes);
    CloseHandle(writeEnd.handle);
    writeEnd.handle = nullptr;
    if (!started) return false;
    CloseHandle(child.hThread);
    output.clear();
    File out(reinterpret_cast<intptr_t>(readEnd.handle));
    readEnd.handle = nullptr;
    char buffer[1 << 16];
    for (int64_t n; (n = out.Read(buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<size_t>(n));
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hProcess);
    return status == 0;
}

const char* Environment(const char* name) {
    // Read in UTF-16 and kept, so that the text handed out stays valid.
    static std::mutex mutex;
    static std::map<std::string, std::string, std::less<>> values;
    const wchar_t* value = _wgetenv(Wide(name).c_str());
    if (!value) return nullptr;
    std::lock_guard lock(mutex);
    std::string& kept = values[name];
    const std::string now = Utf8(value);
    if (kept != now) kept = now; // the old text of a changed variable is given up
    return kept.c_str();
}

std::string_view CharacterSetLocale() {
    // The system's ANSI code page rules what its programs read and write.
    return GetACP() == 936 ? "zh_CN.CP936" : "C.UTF-8";
}

CalendarTime LocalNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

bool UtcTime(int64_t seconds, CalendarTime& out) {
    // The civil calendar from days since 1970, for every year the stamp can show
    // (the C library's gmtime stops at 3000).
    int64_t days = seconds / 86400, rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yearOfEra + era * 400 + (month <= 2);
    if (year > INT32_MAX || year < INT32_MIN + 1900) {
        errno = EOVERFLOW;
        return false;
    }
    out = {static_cast<int>(year), static_cast<int>(month), static_cast<int>(day), static_cast<int>(rest / 3600),
           static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60)};
    return true;
}

void* MapBlock(size_t size) {
    void* block = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!block) throw std::bad_alloc();
    return block;
}

void UnmapBlock(void* block, size_t) { VirtualFree(block, 0, MEM_RELEASE); }

} // namespace sys
