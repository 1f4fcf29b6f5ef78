#include "InputFile.h"

#include "FileError.h"

#include <cerrno>

InputFile::InputFile(const std::string& path, bool regularOnly) {
    // Opening a FIFO without a writer, or some devices, blocks: learn the type first.
    file_ = sys::File::Open(path, sys::kRead | sys::kNonBlocking);
    if (!file_) ThrowSystemError("");
    if (!file_.Info(info_)) ThrowSystemError("");
    // -r walks folders; any other way here a folder is a slip.
    if (info_.IsFolder()) throw FileError("is a folder (use -r)", EISDIR);
    if (regularOnly && !info_.IsRegular()) throw FileError("not a regular file: left untouched");
    if (info_.type == sys::FileType::Fifo) {
        // Read a FIFO as cat does: wait for its writer. A non-blocking handle would
        // see the end at once while nobody has opened it for writing yet.
        sys::File blocking = sys::File::Open(path, sys::kRead);
        if (!blocking) ThrowSystemError("");
        file_ = std::move(blocking);
        if (!file_.Info(info_)) ThrowSystemError("");
        if (info_.type != sys::FileType::Fifo) throw FileError("the file changed while it was opened");
    } else if (!info_.IsRegular()) {
        // A regular file reads the same either way; a device must block again.
        if (!file_.SetBlocking()) ThrowSystemError("");
    }
}
