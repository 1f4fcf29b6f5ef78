#pragma once
// What the Windows implementation of the seam shares: UTF-8 to UTF-16 and back,
// paths in the form the system takes, and the system's error codes as errno values
// (so that callers and messages are the same on every system).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace sys {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);
// The path for a system call: '\' separators, and the long-path prefix where a
// full path is too long for the plain form.
std::wstring NativePath(const std::string& path);
// A path the system gave, in the form used above the seam ('/' separators, no prefix).
std::string PathFromSystem(std::wstring_view path);

// Sets errno from GetLastError() and gives it.
int FailWithSystemError();
int ErrnoOf(DWORD error);

inline HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

} // namespace sys
