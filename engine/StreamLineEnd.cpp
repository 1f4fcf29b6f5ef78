// The line end and the stamp: which line end "auto" means, and the stamp lines
// held until it is known, still ahead of every line.
#include "StreamFormatter.h"

#include "LineSplitter.h"
#include "Stamp.h"

#include <cstring>

StreamFormatter::StreamFormatter(IndentSettings settings, LineEnd eol)
    : settings_(settings), eol_ {'\0', '\0'}, eolSize_(0) {
    if (eol == LineEnd::Auto) eolKnown_ = false;
    else Decide(LineEndBytes(eol));
}

StreamFormatter::StreamFormatter(IndentSettings settings, std::string_view eolBytes)
    : settings_(settings), eol_ {'\0', '\0'}, eolSize_(0) {
    Decide(eolBytes);
}

void StreamFormatter::Decide(std::string_view eol) {
    eol_[0] = eol.empty() ? '\0' : eol[0];
    eol_[1] = eol.size() > 1 ? eol[1] : '\0';
    eolSize_ = std::min<size_t>(eol.size(), 2);
    eolKnown_ = true;
    if (stampHeld_) {
        // The stamp goes ahead of what the first line has written so far.
        stampHeld_ = false;
        std::string after(out_.Ready());
        out_.Take();
        WriteStamp(stampWhen_);
        if (!early_.Empty()) early_.Drain([this](std::string_view bytes) { Append(bytes); });
        Append(after);
    }
}

void StreamFormatter::DrainTo(std::function<void(std::string_view)> drain, size_t bytes) {
    drain_ = std::move(drain);
    // While the stamp waits for the first line end, what the first line wrote waits too.
    out_.DrainTo([this](std::string_view ready) {
        if (stampHeld_) early_.Append(ready);
        else drain_(ready);
    }, bytes);
}

void StreamFormatter::WriteStamp(const TDateTime& when) {
    if (!eolKnown_) {
        stampHeld_ = true;
        stampWhen_ = when;
        return;
    }
    for (const AnsiString& line : StampLines(when)) {
        Append(line);
        Append(std::string_view(eol_, eolSize_));
    }
}

// Until the first line end is seen no line is complete, so nothing is written yet
// and the chunk may go on as it is, but for a CR at its very end.
bool StreamFormatter::FeedUndecided(std::string_view chunk) {
    if (chunk.empty() || stopped_) return Split(chunk);
    if (heldCR_) {
        heldCR_ = false;
        Decide(chunk[0] == '\n' ? "\r\n" : "\r");
        Split("\r");
        return Split(chunk);
    }
    const void* nul = std::memchr(chunk.data(), 0, chunk.size());
    const char* end = nul ? static_cast<const char*>(nul) : chunk.data() + chunk.size();
    const char* eol = linesplit_detail::FindLineEnd(chunk.data(), end);
    if (eol == end) return Split(chunk);
    if (*eol == '\n') Decide("\n");
    else if (eol + 1 != chunk.data() + chunk.size()) Decide(eol[1] == '\n' ? "\r\n" : "\r");
    else {
        heldCR_ = true;
        return Split(chunk.substr(0, chunk.size() - 1));
    }
    return Split(chunk);
}

bool StreamFormatter::Feed(std::string_view chunk) {
    if (!eolKnown_) [[unlikely]]
        return FeedUndecided(chunk);
    return Split(chunk);
}

void StreamFormatter::Finish() {
    if (!eolKnown_) {
        const bool cr = heldCR_;
        heldCR_ = false;
        Decide(cr ? "\r" : "\n");
        if (cr) Split("\r");
    }
    if (phase_ != Phase::None) EndOpenLine();
}

