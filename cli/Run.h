#pragma once
// A whole run of quolmar-indent over its files.
#include "Options.h"

// Every target of the walk, on the jobs asked for, output and outcomes in the
// order of the arguments. Returns the exit status.
int Run(const Options& options);
