#pragma once
// Splits bytes into lines: a line ends at CR LF, a lone CR or a lone LF (LF CR is
// two line ends); the text stops at the first NUL byte; a last line without a line
// end counts, a line end at the very end adds no empty line.
//
// The same splitter serves the line list loading a whole file and the command line
// streaming one chunk at a time, so the two can never split differently.
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

class LineSplitter {
public:
    // Feeds the next chunk. Calls onLine(std::string_view) for every complete line.
    // Returns false once a NUL byte was seen: the rest of the input is ignored.
    template <class OnLine>
    bool Feed(std::string_view chunk, OnLine&& onLine);

    // Ends the input: a last line without a line end is emitted.
    template <class OnLine>
    void Finish(OnLine&& onLine);

    bool Stopped() const { return stopped_; }

private:
    std::string partial_;     // bytes of a line that continues in the next chunk
    bool afterCR_ = false;    // the previous chunk ended with CR: a leading LF belongs to it
    bool stopped_ = false;
};

namespace linesplit_detail {
inline const char* Find(const char* from, const char* end, char c) {
    const void* hit = std::memchr(from, c, static_cast<std::size_t>(end - from));
    return hit ? static_cast<const char*>(hit) : end;
}
} // namespace linesplit_detail

template <class OnLine>
bool LineSplitter::Feed(std::string_view chunk, OnLine&& onLine) {
    using linesplit_detail::Find;
    if (stopped_) return false;
    if (const void* nul = std::memchr(chunk.data(), 0, chunk.size())) {
        chunk = chunk.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - chunk.data()));
        stopped_ = true;
    }
    const char* p = chunk.data();
    const char* const end = p + chunk.size();
    if (afterCR_ && p != end) {
        if (*p == '\n') ++p;
        afterCR_ = false;
    }
    // Next CR and next LF are each looked up with memchr only once they are passed,
    // so a file is scanned at memchr speed whatever its line-end style.
    const char* nextLF = Find(p, end, '\n');
    const char* nextCR = Find(p, end, '\r');
    while (p != end) {
        if (nextLF < p) nextLF = Find(p, end, '\n');
        if (nextCR < p) nextCR = Find(p, end, '\r');
        const char* eol = nextLF < nextCR ? nextLF : nextCR;
        if (eol == end) {
            partial_.append(p, static_cast<std::size_t>(end - p));
            break;
        }
        if (!partial_.empty()) {
            partial_.append(p, static_cast<std::size_t>(eol - p));
            onLine(std::string_view(partial_));
            partial_.clear();
        } else {
            onLine(std::string_view(p, static_cast<std::size_t>(eol - p)));
        }
        p = eol + 1;
        if (*eol == '\r') {
            if (p == end) afterCR_ = true;
            else if (*p == '\n') ++p;
        }
    }
    return !stopped_;
}

template <class OnLine>
void LineSplitter::Finish(OnLine&& onLine) {
    if (!partial_.empty()) onLine(std::string_view(partial_));
    partial_.clear();
}
