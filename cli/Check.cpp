#include "Check.h"

#include "Comparison.h"
#include "FileError.h"
#include "FormatInput.h"
#include "InputFile.h"
#include "LineStream.h"
#include "ReadBuffer.h"

#include <cstring>
#include <memory>

namespace {

const char* const kNulReason = "holds a NUL byte: not checked (the text would end there)";

// A pipe or a device cannot be read twice: its bytes go to an unnamed file first,
// which both the formatter and the comparison then read.
sys::File Spool(sys::File& in) {
    sys::File copy = sys::UnnamedTemporary();
    if (!copy) ThrowSystemError("cannot make a temporary file in " + sys::TemporaryFolder());
    constexpr size_t kPiece = 1 << 16;
    const ReadBuffer buffer = MakeReadBuffer(kPiece);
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

void Compare(sys::File& file, const FileFormat& format, bool tally, Outcome& outcome) {
    Verdict verdict(file);
    if (!FormatInput(file, format, false, verdict, &outcome.tally, tally)) throw FileError(kNulReason);
    outcome.result = verdict.Finish() ? Result::Unchanged : Result::Differs;
}

// Line by line, each formatted line against the line it came from: one read, so a
// pipe needs no copy.
void CompareLines(sys::File& file, const FileFormat& format, Outcome& outcome) {
    LineReader reader(file);
    LineReindenter formatter(format.settings, format.eol, &format.lines, format.padBlankLines, format.keep);
    SourceLine line;
    for (uint64_t number = 1; reader.Next(line); ++number) {
        const std::string_view before(line.text.data(), line.text.size() + line.end.size());
        if (formatter.Format(line) == before) continue;
        if (!outcome.changed.empty() && outcome.changed.back().last + 1 == number) outcome.changed.back().last = number;
        else outcome.changed.push_back({number, number});
    }
    if (reader.StoppedAtNul()) throw FileError(kNulReason);
    outcome.tally = formatter.Tally();
    outcome.result = outcome.changed.empty() ? Result::Unchanged : Result::Differs;
}

} // namespace

Outcome CheckFile(const std::string& path, const FileFormat& format, CheckDetail detail) {
    Outcome outcome;
    std::unique_ptr<InputFile> in;
    if (path != "-") in = std::make_unique<InputFile>(path);
    sys::File input = in ? std::move(in->File()) : sys::File::Standard(0);
    if (detail.lines) {
        CompareLines(input, format, outcome);
        return outcome;
    }
    // The comparison reads the file from its start: standard input, which may be
    // a pipe or a file read partly already, is copied first.
    if (in && in->Info().IsRegular()) {
        Compare(input, format, detail.tally, outcome);
        return outcome;
    }
    sys::File copy = Spool(input);
    Compare(copy, format, detail.tally, outcome);
    return outcome;
}
