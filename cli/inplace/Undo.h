#pragma once
// --undo: the files the last -i run rewrote get their backups' text back, where
// they still hold what that run wrote; a file changed since is named and left
// as it is. A run is undone once: the top marker records it.
#include "Options.h"

// 0 every file restored, 1 nothing to undo, 2 a file left or a failure.
int Undo(const Options& options);
