#include "Diff.h"

#include "Comparison.h"
#include "FileError.h"
#include "FormatInput.h"
#include "InputFile.h"
#include "UnifiedDiff.h"
#include "WholeText.h"

#include <memory>

namespace {

// The name after "a/" and "b/": as given, without a leading "./".
std::string Label(std::string_view name) {
    while (name.starts_with("./")) name.remove_prefix(2);
    return std::string(name);
}

// A regular file that streams equal to its formatted text has no diff; most files of
// a formatted tree end here, as fast as --check.
bool StreamsEqual(InputFile& file, const FormatSpec& spec) {
    if (!file.Info().IsRegular() || !spec.lines.Empty()) return false;
    Verdict verdict(file.File());
    const bool whole = FormatInput(file.File(), spec, false, verdict);
    const bool same = verdict.Finish() && whole;
    if (!file.File().Rewind()) ThrowSystemError("cannot read the file again");
    return same;
}

} // namespace

Result DiffFile(const std::string& path, const std::string& name, const FormatSpec& spec, Sink& out) {
    std::unique_ptr<InputFile> file;
    if (path != "-") file = std::make_unique<InputFile>(path);
    if (file && StreamsEqual(*file, spec)) return Result::Unchanged;
    sys::File input = file ? std::move(file->File()) : sys::File::Standard(0);
    const WholeText text(input, spec);
    if (text.StoppedAtNul()) throw FileError {"holds a NUL byte: no diff (the text would end there)"};
    if (text.Unchanged()) return Result::Unchanged;
    const auto& lines = text.Source().lines;
    std::vector<std::string_view> before, after;
    before.reserve(lines.size());
    after.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        before.emplace_back(lines[i].text.data(), lines[i].text.size() + lines[i].end.size());
        after.push_back(text.Formatted().Line(i));
    }
    out.Write(UnifiedDiff(Label(name), before, after));
    return Result::Diffed;
}
