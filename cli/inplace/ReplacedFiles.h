#pragma once
// -i replaces a file by renaming its new text over it, which gives the name a new
// identity. The walk goes on meanwhile and tells a second name of a file rewritten
// already (a hard link, a FILE also reached by -r) by its identity: it asks here
// for the identity the file had when this run first read it.
#include "sys/File.h"

namespace ReplacedFiles {

// The file once known as `before` is now `after`.
void Record(sys::FileId after, sys::FileId before);
// The identity a file had before this run replaced it (itself when it did not).
sys::FileId Original(sys::FileId id);

} // namespace ReplacedFiles
