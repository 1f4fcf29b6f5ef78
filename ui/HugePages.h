#pragma once
// Large blocks of the window on huge pages. A file's text lives in a few large
// blocks (the pane's document and its line index): here each fresh 4 KiB page
// costs about 16 us at its first touch, which made up half of opening 100 MB,
// against 0.5 us a page on 2 MiB pages. The C library puts its large blocks on
// huge pages only when told so at start (glibc.malloc.hugetlb=1 in
// GLIBC_TUNABLES), and the widget allocates its own blocks, so the program
// restarts itself once with that set, at the very start.
#include <optional>
#include <string>
#include <string_view>

// The GLIBC_TUNABLES value to restart with, from its value now (null: unset)
// and the kernel's transparent huge page setting ("always [madvise] never");
// nothing when a restart would not help: the user chose hugetlb already, or the
// kernel gives huge pages to every large block, or to none.
std::optional<std::string> HugePageTunables(const char* current, std::string_view kernelSetting);

// In the restarted program: puts GLIBC_TUNABLES back as it was before the
// restart, so that programs this one starts do not inherit the tunable. False
// when this program was not restarted (the environment is left as it is).
bool RestoreAfterRestart();

// Restarts this program (argv as given) with the tunable when that helps,
// before anything else has started, and once restarted, restores the
// environment. Does nothing once the application has started, or when the
// restart cannot be made.
void StartOnHugePages(char** argv);
