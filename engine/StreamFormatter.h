#pragma once
// The formatter fed in chunks: the same splitting, trimming and indentation step as
// the line list path, written line by line into a buffer the caller drains. Memory
// stays bounded by the longest line, whatever the input size.
#include "Indent.h"
#include "LineSplitter.h"
#include "SysUtils.h"

#include <memory>
#include <string>

class StreamFormatter {
public:
    // Pass this as the line end to end every line as the input's first line does
    // (CR LF, LF or CR, as the splitter sees it; LF when the input has none).
    static constexpr std::string_view kAutoEol = "auto";

    StreamFormatter(IndentSettings settings, std::string_view eol);

    // The four stamp lines, each followed by the line end. With kAutoEol they are
    // held until the first line end is known, still ahead of every line.
    void WriteStamp(const TDateTime& when);
    // Returns false once a NUL byte ended the text: the rest is ignored.
    bool Feed(std::string_view chunk);
    void Finish();

    // Formatted bytes not yet taken; Take() after writing them out.
    std::string_view Ready() const { return {buffer_.get(), size_}; }
    void Take() { size_ = 0; }
    // The same bytes as a string the caller reads and clears (handy in tests).
    std::string& Output();

    bool StoppedAtNul() const { return splitter_.Stopped(); }
    // The line end in use; empty while kAutoEol has not seen one yet.
    std::string_view Eol() const { return eolKnown_ ? std::string_view(eol_, eolSize_) : std::string_view(); }

private:
    QUOLMAR_HOT_INLINE void Line(std::string_view raw);
    void Append(std::string_view bytes);
    void Reserve(size_t more) {
        if (capacity_ - size_ < more + kSlack) Grow(more);
    }
    void Grow(size_t more);
    bool FeedUndecided(std::string_view chunk);
    bool Split(std::string_view chunk);
    void Decide(std::string_view eol);

    // Room past the end of every line, so spaces can be stored sixteen at a time.
    static constexpr size_t kSlack = 64;

    IndentSettings settings_;
    char eol_[2];
    size_t eolSize_;
    bool eolKnown_ = true;
    // kAutoEol: the chunk ended in a CR not yet handed on, as CR LF or CR alone is open.
    bool heldCR_ = false;
    bool stampHeld_ = false;
    TDateTime stampWhen_ {};
    IndentState state_;
    LineSplitter splitter_;
    // Filled through a pointer: a std::string would zero every byte it grows by.
    std::unique_ptr<char[]> buffer_;
    size_t size_ = 0;
    size_t capacity_ = 0;
    std::string out_;
    // The chunk being fed: a line inside it may be read a little past its end.
    const char* chunkBegin_ = nullptr;
    const char* chunkEnd_ = nullptr;
};
