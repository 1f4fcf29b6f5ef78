#pragma once
// How big a text the window may take on: the memory the system can still give
// this process over the most the window holds per byte of text (measured: the
// pane's document and its line index, about 1.4 bytes per byte, when a file is
// opened; the document and two copies of its text, 3, while it is rewritten).
// Checked before a file is read, so a huge file is refused with a message
// instead of the kernel ending the program.
#include <cstddef>

size_t TextSizeLimit();
// For tests: a fixed limit; 0 goes back to the one derived from memory.
void SetTextSizeLimit(size_t bytes);
