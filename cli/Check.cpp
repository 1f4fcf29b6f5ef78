#include "Check.h"

#include "Comparison.h"
#include "FileError.h"
#include "InputFile.h"
#include "FormatInput.h"

#include <cstring>
#include <memory>

namespace {

// A pipe or a device cannot be read twice: its bytes go to an unnamed file first,
// which both the formatter and the comparison then read.
sys::File Spool(sys::File& in) {
    sys::File copy = sys::UnnamedTemporary();
    if (!copy) ThrowSystemError("cannot make a temporary file in " + sys::TemporaryFolder());
    constexpr size_t kPiece = 1 << 16;
    auto buffer = std::make_unique_for_overwrite<char[]>(kPiece);
    for (;;) {
        const int64_t n = in.Read(buffer.get(), kPiece);
        if (n < 0) ThrowSystemError("read error");
        if (n == 0) break;
        // The text ends at a NUL byte: copied with it, so that the check reports it,
        // and nothing after it is read (a device may never end).
        const void* nul = std::memchr(buffer.get(), 0, static_cast<size_t>(n));
        const size_t size = nul ? static_cast<size_t>(static_cast<const char*>(nul) - buffer.get() + 1) : static_cast<size_t>(n);
        if (!copy.WriteAll({buffer.get(), size}))
            ThrowSystemError("cannot write a temporary file in " + sys::TemporaryFolder());
        if (nul) break;
    }
    if (!copy.Rewind()) ThrowSystemError("cannot read a temporary file in " + sys::TemporaryFolder());
    return copy;
}

Result Compare(sys::File& file, const FormatSpec& spec) {
    Verdict verdict(file);
    if (!FormatInput(file, spec, false, verdict))
        throw FileError("holds a NUL byte: not checked (the text would end there)");
    return verdict.Finish() ? Result::Unchanged : Result::Differs;
}

} // namespace

Result CheckFile(const std::string& path, const FormatSpec& spec) {
    InputFile in(path);
    if (in.Info().IsRegular()) return Compare(in.File(), spec);
    sys::File copy = Spool(in.File());
    return Compare(copy, spec);
}
