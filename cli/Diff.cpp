#include "Diff.h"

#include "Comparison.h"
#include "FileError.h"
#include "HeldBytes.h"
#include "InputFile.h"
#include "LineStream.h"
#include "Pump.h"
#include "UnifiedDiff.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

constexpr size_t kFlushAt = 1 << 18;

// The name after "a/" and "b/": relative to the current folder, as git apply and
// patch -p1 take it there. Neither takes a path that leaves the folder, so such a
// file is refused rather than given a diff nobody can apply.
std::string Label(const std::string& path, const Options& options) {
    if (path == "-" && options.assumeFilename.empty()) return "-";
    std::filesystem::path name(path == "-" ? options.assumeFilename : path);
    if (name.is_absolute()) {
        std::error_code error;
        const std::filesystem::path here = std::filesystem::current_path(error);
        if (error) throw FileError {"no diff: the current folder is unknown: " + error.message()};
        name = name.lexically_normal().lexically_relative(here);
    }
    name = name.lexically_normal();
    std::string label = name.string();
    while (label.ends_with('/')) label.pop_back();
    if (label.empty() || label == "." || label == ".." || label.starts_with("../"))
        throw FileError {"no diff: the file lies outside the current folder, where git apply and patch -p1 "
                         "cannot reach it (run from a folder above it)"};
    return label;
}

// Stops formatting at the first difference.
class Verdict : public Comparison {
public:
    using Comparison::Comparison;
    bool Satisfied() const override { return Differs(); }
};

struct FirstLook {
    bool same = false;
    bool nul = false;
};

// A regular file is read once before any diff is written: one that streams equal to
// its formatted text has none (most files of a formatted tree end here, as fast as
// --check), and a NUL byte is known before a line of the diff is out.
FirstLook Look(const InputFile& file, const Options& options) {
    FirstLook look;
    if (options.lines.Empty()) {
        Verdict verdict(file.Fd());
        look.nul = !PumpFormatted(file.Fd(), options, false, verdict);
        look.same = verdict.Finish() && !look.nul;
    } else {
        thread_local std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(1 << 16);
        for (ssize_t n; !look.nul && (n = ::read(file.Fd(), buffer.get(), 1 << 16)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) ThrowSystemError("read error");
            look.nul = std::memchr(buffer.get(), 0, static_cast<size_t>(n)) != nullptr;
        }
    }
    if (::lseek(file.Fd(), 0, SEEK_SET) != 0) ThrowSystemError("cannot read the file again");
    return look;
}

} // namespace

Result DiffFile(const std::string& path, const Options& options, Sink& out) {
    const std::string label = Label(path, options);
    std::unique_ptr<InputFile> file;
    if (path != "-") file = std::make_unique<InputFile>(path);
    const bool regular = file && S_ISREG(file->Info().st_mode);
    const char* const nulError = "holds a NUL byte: no diff (the text would end there)";
    if (regular) {
        const FirstLook look = Look(*file, options);
        if (look.nul) throw FileError {nulError};
        if (look.same) return Result::Unchanged;
    }
    // A pipe is read once: its diff waits (on disk past a megabyte) until the text
    // proved free of NUL bytes, so that a failing file writes nothing.
    HeldBytes held(1 << 20);
    std::string buffer;
    const auto flush = [&] {
        if (regular) out.Write(buffer);
        else held.Append(buffer);
        buffer.clear();
    };
    UnifiedDiffWriter writer(label, [&](std::string_view bytes) {
        buffer.append(bytes);
        if (buffer.size() >= kFlushAt) flush();
    });
    LineReader reader(file ? file->Fd() : STDIN_FILENO);
    LineFormatter formatter(options);
    SourceLine line;
    while (reader.Next(line)) {
        const std::string_view after = formatter.Format(line);
        // The line end follows the line in the reader's buffer.
        writer.Add(std::string_view(line.text.data(), line.text.size() + line.end.size()), after);
    }
    writer.Finish();
    flush();
    if (reader.StoppedAtNul()) throw FileError {nulError};
    if (!regular) held.Drain([&out](std::string_view bytes) { out.Write(bytes); });
    return writer.Any() ? Result::Diffed : Result::Unchanged;
}
