#include "InPlace.h"

#include "Comparison.h"
#include "FileError.h"
#include "InputFile.h"
#include "Pump.h"
#include "TempFile.h"

#include <climits>
#include <cstdlib>
#include <memory>

namespace {

// The formatted text goes to a temporary file only once it differs from the file:
// the equal prefix is copied from the file then, and an equal file costs no write.
class Rewrite : public Comparison {
public:
    Rewrite(const InputFile& in, std::string target)
        : Comparison(in.Fd(), in.Info().st_size), target_(std::move(target)) {}

    TempFile& Temp() { return *temp_; }

protected:
    void Diverged(off_t prefix) override {
        temp_ = std::make_unique<TempFile>(target_);
        temp_->CopyFrom(original_, prefix);
    }
    void Rest(std::string_view bytes) override { temp_->Write(bytes); }

private:
    std::string target_;
    std::unique_ptr<TempFile> temp_;
};

// A symbolic link stays a link: the file it points to is the one rewritten.
std::string RealTarget(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) ThrowSystemError("");
    return resolved;
}

} // namespace

Result RewriteInPlace(const std::string& path, const Options& options, BackupFolder& backups) {
    InputFile in(path);
    if (!S_ISREG(in.Info().st_mode)) throw FileError {"not a regular file"};
    // The window's rule: a file without any write permission bit is read-only, whoever runs.
    if ((in.Info().st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) throw FileError {"read-only file: left untouched"};

    Rewrite rewrite(in, RealTarget(path));
    if (!PumpFormatted(in.Fd(), options, options.stamp, rewrite))
        throw FileError {"holds a NUL byte: left untouched (the text would end there and the rest be lost)"};
    if (rewrite.Finish()) return Result::Unchanged;

    backups.Backup(path);
    rewrite.Temp().Commit(in.Info());
    return Result::Rewritten;
}
