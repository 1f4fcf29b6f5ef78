#include "StringList.h"

#include "Exceptions.h"
#include "LineSplitter.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor on every way out.
struct Fd {
    int fd;
    explicit Fd(int f) : fd(f) {}
    ~Fd() { if (fd >= 0) ::close(fd); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

} // namespace

const AnsiString& TStringList::Get(int index) const {
    CheckIndex(index, Count() - 1);
    return items_[static_cast<size_t>(index)];
}

void TStringList::Put(int index, AnsiString line) {
    CheckIndex(index, Count() - 1);
    items_[static_cast<size_t>(index)] = std::move(line);
}

void TStringList::Insert(int index, AnsiString line) {
    CheckIndex(index, Count());
    items_.insert(items_.begin() + index, std::move(line));
}

void TStringList::Delete(int index) {
    CheckIndex(index, Count() - 1);
    items_.erase(items_.begin() + index);
}

int TStringList::Add(AnsiString line) {
    items_.push_back(std::move(line));
    return Count() - 1;
}

void TStringList::CheckIndex(int index, int limit) const {
    if (index < 0 || index > limit)
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
}

void TStringList::LoadFromFile(const AnsiString& path) {
    Fd in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0) throw EFOpenError(path, errno);
    struct stat info {};
    if (::fstat(in.fd, &info) == 0 && S_ISDIR(info.st_mode)) throw EFOpenError(path, EISDIR);
    std::vector<AnsiString> lines;
    LineSplitter splitter;
    auto keep = [&lines](std::string_view line) { lines.emplace_back(line); };
    std::string buffer(1 << 16, '\0');
    for (;;) {
        ssize_t n = ::read(in.fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw EReadError(errno);
        }
        if (n == 0) break;
        if (!splitter.Feed(std::string_view(buffer.data(), static_cast<size_t>(n)), keep)) break;
    }
    splitter.Finish(keep);
    items_ = std::move(lines);
}

AnsiString TStringList::GetTextStr() const {
    size_t size = 0;
    for (const auto& line : items_) size += line.size() + 2;
    AnsiString text;
    text.reserve(size);
    for (const auto& line : items_) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void TStringList::SaveToFile(const AnsiString& path) const {
    WriteWholeFile(path, GetTextStr());
}

void WriteWholeFile(const AnsiString& path, std::string_view data) {
    // Without waiting: a FIFO nobody reads would block in open for good; it fails
    // to be created instead.
    Fd out(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666));
    if (out.fd < 0) throw EFCreateError(path, errno);
    if (const int flags = ::fcntl(out.fd, F_GETFL); flags >= 0) ::fcntl(out.fd, F_SETFL, flags & ~O_NONBLOCK);
    while (!data.empty()) {
        ssize_t n = ::write(out.fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw EWriteError(errno);
        }
        if (n == 0) throw EWriteError(ENOSPC);
        data.remove_prefix(static_cast<size_t>(n));
    }
    int fd = out.fd;
    out.fd = -1;
    if (::close(fd) != 0) throw EWriteError(errno);
}
