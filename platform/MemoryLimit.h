#pragma once
// How big a text the window may take on: a quarter of the memory the system can
// still give this process (loading holds the formatted text and the pane's copy
// of it at once, saving may copy it twice more). Checked before a file is read,
// so a huge file is refused with a message instead of the kernel ending the
// program.
#include <cstddef>

size_t TextSizeLimit();
// For tests: a fixed limit; 0 goes back to the one derived from memory.
void SetTextSizeLimit(size_t bytes);
