#pragma once
// A stand-in: the entry under test never restarts the test program.
inline void StartOnHugePages(char**) {}
