#include "Diff.h"

#include "Comparison.h"
#include "FileError.h"
#include "FormatInput.h"
#include "HeldBytes.h"
#include "InputFile.h"
#include "LineStream.h"
#include "ReadBuffer.h"
#include "UnifiedDiff.h"

#include <cstring>
#include <filesystem>

#include "sys/FileSystem.h"
#include "sys/Path.h"
#include <memory>
#include <optional>

namespace {

constexpr size_t kFlushAt = 1 << 18;

// The name after "a/" and "b/": relative to the current folder, as git apply and
// patch -p1 take it there. Neither takes a path that leaves the folder, so such a
// file is refused rather than given a diff nobody can apply.
std::string Label(const std::string& given) {
    if (given == "-") return "-";
    std::filesystem::path name = sys::PathOf(given);
    if (name.has_root_directory()) {
        const std::string here = sys::CurrentFolder();
        if (here.empty()) throw FileError("no diff: the current folder is unknown: " + sys::ErrorText(sys::LastError()));
        // "/x" on Windows is on the current drive: joined to the folder, it gets its drive.
        name = (sys::PathOf(here) / name).lexically_normal().lexically_relative(sys::PathOf(here));
    }
    name = name.lexically_normal();
    std::string label = sys::Utf8Of(name);
    while (label.ends_with('/')) label.pop_back();
    if (label.empty() || label == "." || label == ".." || label.starts_with("../"))
        throw FileError("no diff: the file lies outside the current folder, where git apply and patch -p1 "
                        "cannot reach it (run from a folder above it)");
    return label;
}

struct FirstLook {
    bool same = false;
    bool nul = false;
    std::optional<FormatTally> tally;
};

// A diff for a terminal: headers bold, hunk lines cyan, removed lines red, added
// ones green. Each call of DiffFile writes one file's diff, headers first.
class ColoredDiff : public Sink {
public:
    explicit ColoredDiff(Sink& out) : out_(out) {}
    void Write(std::string_view bytes) override {
        std::string colored;
        while (!bytes.empty()) {
            const size_t end = bytes.find('\n');
            const std::string_view piece = bytes.substr(0, end == std::string_view::npos ? bytes.size() : end + 1);
            bytes.remove_prefix(piece.size());
            line_.append(piece);
            if (line_.back() != '\n') break;
            Color(colored);
            line_.clear();
        }
        out_.Write(colored);
    }
    void Finish() {
        if (line_.empty()) return;
        std::string colored;
        Color(colored);
        out_.Write(colored);
    }

private:
    void Color(std::string& to) {
        const char* color = lines_ < 2 ? "\033[1m" : line_[0] == '@' ? "\033[36m" : line_[0] == '-' ? "\033[31m"
                          : line_[0] == '+' ? "\033[32m" : nullptr;
        ++lines_;
        if (!color) {
            to += line_;
            return;
        }
        std::string_view text = line_;
        size_t endSize = 0;
        if (text.ends_with("\r\n")) endSize = 2;
        else if (text.ends_with('\n')) endSize = 1;
        to.append(color).append(text.substr(0, text.size() - endSize)).append("\033[m").append(text.substr(text.size() - endSize));
    }

    Sink& out_;
    std::string line_;
    size_t lines_ = 0;
};

// A regular file is read once before any diff is written: one that streams equal to
// its formatted text has none (most files of a formatted tree end here, as fast as
// --check), and a NUL byte is known before a line of the diff is out.
FirstLook Look(InputFile& file, const FileFormat& format) {
    FirstLook look;
    if (format.lines.Empty()) {
        Verdict verdict(file.File());
        look.nul = !FormatInput(file.File(), format, false, verdict, &look.tally);
        look.same = verdict.Finish() && !look.nul;
    } else {
        constexpr size_t kPiece = 1 << 16;
        char* const buffer = ThreadReadBlock(ReadUse::Look, kPiece);
        for (int64_t n; !look.nul && (n = file.File().Read(buffer, kPiece)) != 0;) {
            if (n < 0) ThrowSystemError("read error");
            look.nul = std::memchr(buffer, 0, static_cast<size_t>(n)) != nullptr;
        }
    }
    if (!file.File().Rewind()) ThrowSystemError("cannot read the file again");
    return look;
}

} // namespace

Outcome DiffFile(const std::string& path, const std::string& name, const FileFormat& format, bool color, Sink& plain) {
    ColoredDiff colored(plain);
    Sink& out = color ? static_cast<Sink&>(colored) : plain;
    const std::string label = Label(name);
    std::unique_ptr<InputFile> file;
    if (path != "-") file = std::make_unique<InputFile>(path);
    const bool regular = file && file->Info().IsRegular();
    const char* const nulError = "holds a NUL byte: no diff (the text would end there)";
    if (regular) {
        const FirstLook look = Look(*file, format);
        if (look.nul) throw FileError(nulError);
        if (look.same) return Outcome {Result::Unchanged, {}, look.tally};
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
    sys::File input = file ? std::move(file->File()) : sys::File::Standard(0);
    LineReader reader(input);
    LineReindenter formatter(format.settings, format.eol, &format.lines, format.padBlankLines, format.keep);
    SourceLine line;
    while (reader.Next(line)) {
        const std::string_view after = formatter.Format(line);
        // The line end follows the line in the reader's buffer.
        writer.Add(std::string_view(line.text.data(), line.text.size() + line.end.size()), after);
    }
    writer.Finish();
    flush();
    if (reader.StoppedAtNul()) throw FileError(nulError);
    if (!regular) held.Drain([&out](std::string_view bytes) { out.Write(bytes); });
    if (color) colored.Finish();
    return Outcome {writer.Any() ? Result::Diffed : Result::Unchanged, {}, formatter.Tally()};
}
