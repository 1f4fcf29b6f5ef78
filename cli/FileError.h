#pragma once
// A failure with one file: raised where it happens, caught by the file's task and
// reported with the others, in the order of the arguments. The file is left as it was.
#include "Errors.h"
