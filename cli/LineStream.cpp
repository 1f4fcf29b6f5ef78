/*
 * Reads a file in 64 KiB chunks into one buffer, hands it out a line at a time with each line's
 * own end, and sends the reindented lines to a sink. A NUL byte ends the input as the end of the
 * file would. WriteFormattedLines batches output and can stop formatting early when the sink needs
 * no more.
 */
#include "LineStream.h"

#include "FileError.h"
#include "LineSplitter.h"
#include "StreamFormatter.h"
#include "SysUtils.h"

#include <cstring>

namespace {

constexpr size_t kChunk = 1 << 16;
constexpr size_t kFlushAt = 1 << 18;

} // namespace

// Appends one read to the buffer, cut at a NUL byte; false at the end.
bool LineReader::Fill() {
    if (end_) return false;
    // Dropping the handed-out bytes moves the current line to the buffer's start, which moves
    // every view Next gave out before.
    if (start_ > 0) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    const size_t size = buffer_.size();
    buffer_.resize(size + kChunk);
    const int64_t n = in_.Read(buffer_.data() + size, kChunk);
    if (n < 0) {
        buffer_.resize(size);
        ThrowSystemError("read error");
    }
    size_t got = static_cast<size_t>(n);
    // Only the newly read bytes are searched; what follows the NUL is dropped, and end_ stops any
    // further read.
    if (const void* nul = std::memchr(buffer_.data() + size, 0, got)) {
        got = static_cast<size_t>(static_cast<const char*>(nul) - (buffer_.data() + size));
        stopped_ = end_ = true;
    }
    if (n == 0) end_ = true;
    buffer_.resize(size + got);
    return got > 0;
}

bool LineReader::Next(SourceLine& line) {
    size_t scanned = start_;
    for (;;) {
        const char* begin = buffer_.data();
        const char* eol = linesplit_detail::FindLineEnd(begin + scanned, begin + buffer_.size());
        const size_t at = static_cast<size_t>(eol - begin);
        if (at < buffer_.size()) {
            // A CR at the end of what is read may be the first half of CR LF.
            if (*eol == '\r' && at + 1 == buffer_.size() && !end_) {
                // The CR's distance from start_ survives the erase in Fill, so the search resumes
                // on the CR itself; if Fill finds the end instead, the CR stands alone as a line
                // end.
                const size_t offset = at - start_;
                Fill();
                scanned = start_ + offset;
                continue;
            }
            const size_t endSize = *eol == '\r' && at + 1 < buffer_.size() && eol[1] == '\n' ? 2 : 1;
            line.text = std::string_view(begin + start_, at - start_);
            line.end = std::string_view(begin + at, endSize);
            start_ = at + endSize;
            return true;
        }
        // Keeps the search from starting over: with start_ at 10 and 100 bytes buffered, offset is
        // 90; Fill moves the line to 0 and scanning resumes at 90, on the new bytes.
        const size_t offset = buffer_.size() - start_;
        if (!Fill()) {
            if (start_ == buffer_.size()) return false;
            // A last line without a line end.
            line.text = std::string_view(buffer_).substr(start_);
            line.end = {};
            start_ = buffer_.size();
            return true;
        }
        scanned = start_ + offset;
    }
}

bool WriteFormattedLines(sys::File& in, const FileFormat& format, Sink& sink, std::optional<FormatTally>* tally,
                         bool toTheEnd) {
    LineReader reader(in);
    LineReindenter formatter(format.settings, format.eol, &format.lines, format.padBlankLines, format.keep);
    std::string out;
    SourceLine line;
    while (reader.Next(line)) {
        const std::string_view formatted = formatter.Format(line);
        if (formatted.size() >= kFlushAt) {
            // A long line goes out as it is, not copied once more.
            sink.Write(out);
            out.clear();
            sink.Write(formatted);
        } else {
            out.append(formatted);
        }
        // Also true right after a long line went out, so that case reaches the early stop too; the
        // tally is filled only when every line was formatted.
        if (out.size() >= kFlushAt || formatted.size() >= kFlushAt) {
            sink.Write(out);
            out.clear();
            if (!toTheEnd && sink.HasEnough()) {
                // Only a NUL byte further on still matters.
                while (reader.Next(line)) {
                }
                return !reader.StoppedAtNul();
            }
        }
    }
    sink.Write(out);
    if (tally) *tally = formatter.Tally();
    return !reader.StoppedAtNul();
}
