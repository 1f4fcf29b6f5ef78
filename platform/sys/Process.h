#pragma once
// This process and the machine it runs on.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sys {

uint64_t ProcessId();
// True while a process of that id exists (as far as this one can tell).
bool ProcessAlive(uint64_t id);
uint32_t EffectiveUser();
bool IsAdministrator();

// The cores this process may run on.
unsigned CoreCount();
// Memory the system can still give this process, within its address-space limit.
size_t AvailableMemory();

// Interrupt (Ctrl+C), termination and hang-up. From the first call on, those are
// taken by one thread of their own: it runs `cleanUp` once, then ends the process
// as that signal would have, so the caller sees the signal's status. Call before
// any other thread starts.
void OnInterrupt(std::function<void()> cleanUp);
// Standard input, output and error carry bytes as they are (on Windows the C
// library would turn LF into CR LF and stop reading at 0x1A).
void BinaryStandardStreams();
// The arguments Windows gives wmain, in UTF-8.
std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv);

// Replaces this process by a fresh start of the same program with these
// arguments (its id, parent and open files kept); returns only when it cannot.
void RestartProgram(char** argv);

// A reader that went away (a closed pipe) makes writes fail instead of ending the process.
void IgnoreBrokenPipe();

// Runs a program found on PATH with these arguments (argv[0] its name) in `folder`,
// its input empty and its errors dropped, and gives what it wrote to standard
// output. False when it cannot be started or does not end with status 0.
bool RunProgram(const std::vector<std::string>& argv, const std::string& folder, std::string& output);

// An environment variable; nothing when unset.
const char* Environment(const char* name);

// The locale's name that rules the character set (LC_ALL, LC_CTYPE, LANG), "C"
// when none is set.
std::string_view CharacterSetLocale();

struct CalendarTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
// Now, in the local time zone.
CalendarTime LocalNow();
// Seconds since 1970 in UTC; false when the system cannot say (out of range).
bool UtcTime(int64_t seconds, CalendarTime& out);

// Large blocks straight from the system, given back to it when freed.
void* MapBlock(size_t size);
void UnmapBlock(void* block, size_t size);

} // namespace sys
