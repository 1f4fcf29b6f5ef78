#pragma once
// The formatter fed in chunks: the same splitting, trimming and indentation step as
// the line list path, written into a buffer the caller drains. No line is ever held
// whole: a line's first bytes decide its lead, its bytes go out as they come, and
// only a run of blanks that may turn out trailing is held back (a long one on disk).
// With a drain set, memory stays bounded whatever the input.
#include "HeldBytes.h"
#include "FormatTally.h"
#include "Indent.h"
#include "LineEnd.h"
#include "LineKernel.h"
#include "OutputBuffer.h"
#include "SysUtils.h"

#include <functional>
#include <memory>
#include <string>

class StreamFormatter {
public:
    // LineEnd::Auto ends every line as the input's first line does (CR LF, LF or
    // CR, as the splitter sees it; LF when the input has none).
    StreamFormatter(IndentSettings settings, LineEnd eol);
    // Every line ends with these bytes (at most two).
    StreamFormatter(IndentSettings settings, std::string_view eolBytes);

    // The four stamp lines, each followed by the line end. With LineEnd::Auto they are
    // held until the first line end is known, still ahead of every line.
    void WriteStamp(const TDateTime& when);
    // Returns false once a NUL byte ended the text: the rest is ignored.
    bool Feed(std::string_view chunk);
    void Finish();

    // Hands the output on whenever about `bytes` of it are ready, inside Feed and
    // Finish too; without a drain the buffer grows until taken.
    void DrainTo(std::function<void(std::string_view)> drain, size_t bytes = 1 << 18);

    // Formatted bytes not yet taken; Take() after writing them out.
    std::string_view Ready() const { return out_.Ready(); }
    void Take() { out_.Take(); }
    // The same bytes as a string the caller reads and clears (handy in tests).
    std::string& Output();

    bool StoppedAtNul() const { return stopped_; }
    // After Finish: the depth left and the lines held at the cap.
    FormatTally Tally() const { return {state_.BraceDepth, capped_}; }
    // The line end in use; empty while LineEnd::Auto has not seen one yet.
    std::string_view Eol() const { return eolKnown_ ? std::string_view(eol_, eolSize_) : std::string_view(); }
    // An empty line gets the indent of its place (true, the window's text) or stays
    // empty (false: no trailing blanks).
    void PadBlankLines(bool pad) { padBlank_ = pad; }
    // How many bytes of a held blank run stay in memory before it goes to a file.
    void HoldBlanksInMemory(size_t bytes) { blanks_.SetMemory(bytes); }
    // The line loop's instruction set (DefaultLineKernel() unless told); tests try each.
    void UseKernel(LineKernel kernel) { loop_ = LoopOf(kernel); }

private:
    // Where the current line stands when a chunk ends inside it.
    enum class Phase : uint8_t {
        None,    // no byte of the line seen yet
        Leading, // only blanks so far: dropped
        Head,    // the first bytes after them, until kHead are in: they decide the lead
        Body,    // the spaces are out; bytes follow as they come
    };
    // The longest lead token ("default") has seven bytes.
    static constexpr size_t kHead = 7;

    bool FeedUndecided(std::string_view chunk);
    bool Split(std::string_view chunk);
    void Decide(std::string_view eol);
    void Lines(const char* p, const char* end);
    // The whole lines of [p, end) up to 128 bytes before its end, 64 bytes at a time;
    // gives where the first line not yet written starts. One per LineKernel.
    const char* BlocksSse2(const char* p, const char* end);
    const char* BlocksAvx2(const char* p, const char* end);
    const char* BlocksAvx512(const char* p, const char* end);
    using Loop = const char* (StreamFormatter::*)(const char*, const char*);
    // [first, last) without its blanks at either end, as the line list trims.
    static std::string_view TrimmedLine(const char* first, const char* last);
    static Loop LoopOf(LineKernel kernel);
    const char* OneLine(const char* p, const char* end);
    void Emit(const char* first, const char* last, const char* end);
    void EmitLong(std::string_view line);
    void Absorb(const char* p, const char* end);
    void OpenBody();
    void Content(const char* p, const char* end);
    void EndOpenLine();
    // One line's count from its lead, counting the lines held at the cap.
    QUOLMAR_HOT_INLINE size_t Step(indent_detail::Lead lead) {
        const int32_t count = IndentStepLead(state_, lead, settings_);
        capped_ += count == kIndentCap;
        return static_cast<size_t>(count);
    }
    size_t Step(std::string_view line) { return Step(indent_detail::LeadOf(line)); }

    char* Reserve(size_t more) { return out_.Reserve(more); }
    void Append(std::string_view bytes) { out_.Append(bytes); }
    void PutEol(char* to) {
        to[0] = eol_[0];
        to[1] = eol_[1];
        out_.Advance(eolSize_);
    }

    IndentSettings settings_;
    char eol_[2];
    size_t eolSize_;
    bool eolKnown_ = true;
    // LineEnd::Auto: the chunk ended in a CR not yet handed on, as CR LF or CR alone is open.
    bool heldCR_ = false;
    bool stampHeld_ = false;
    TDateTime stampWhen_ {};
    IndentState state_;

    bool padBlank_ = true;
    uint64_t capped_ = 0;
    bool crSeen_ = false; // the line loops met a CR: they stop looking for text without any
    bool stopped_ = false;
    bool afterCR_ = false; // the last chunk ended with CR: a leading LF belongs to it
    Phase phase_ = Phase::None;
    size_t headSize_ = 0;
    char head_[kHead];
    HeldBytes blanks_;
    // LineEnd::Auto with a stamp: a first line too long for the buffer, while its line end is unknown.
    HeldBytes early_ {0};

    Loop loop_ = LoopOf(DefaultLineKernel());
    OutputBuffer out_;
    std::function<void(std::string_view)> drain_;
    std::string text_; // what Output() gathered
};
