#pragma once
// A unified diff from a file to its formatted text, for git apply and patch -p1.
//
// The formatter keeps the number of lines, so line i of the one text stands against
// line i of the other and no search for matches is needed. The tools that apply a
// diff cut lines at LF only, though: a line ending in a lone CR runs on into the next
// one for them. So lines are grouped until both sides have just ended at an LF, and a
// group that differs becomes one change.
//
// The writer takes the lines as they come and keeps only a few rows of context; a
// hunk's own lines wait (on disk past a few megabytes) until its header can be
// written, so a file of any size costs about its longest line.
#include "HeldBytes.h"

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class UnifiedDiffWriter {
    // Bytes that wait: appended in pieces of many lines, as a write per line would
    // cost a system call each once they are on disk.
    class Spool {
    public:
        void Append(std::string_view bytes) {
            piece_.append(bytes);
            if (piece_.size() >= kPiece) {
                held_.Append(piece_);
                piece_.clear();
            }
        }
        template <class Write>
        void Drain(Write&& write) {
            held_.Drain(write);
            if (!piece_.empty()) write(std::string_view(piece_));
            piece_.clear();
        }

    private:
        static constexpr size_t kPiece = 1 << 16;
        HeldBytes held_ {4 << 20};
        std::string piece_;
    };

public:
    using Output = std::function<void(std::string_view)>;
    // `path` names the file after "a/" and "b/".
    UnifiedDiffWriter(std::string_view path, Output output);

    // The next line of either side, each with its line end. Raises std::runtime_error
    // when held bytes cannot go to a temporary file.
    void Add(std::string_view before, std::string_view after);
    // After the last line.
    void Finish();
    // True once any hunk was written: the texts differ.
    bool Any() const { return headerWritten_; }

private:
    void Group(std::string_view before, std::string_view after);
    void ContextRow(std::string_view line);
    void ChangeLines(std::string_view before, std::string_view after);
    void EndChange();
    void CloseHunk(size_t trailing);
    void Put(Spool& to, char mark, std::string_view line);

    std::string path_;
    Output output_;
    bool headerWritten_ = false;
    // The group being gathered: lines until both sides have just ended at an LF.
    std::string before_, after_;
    // Context rows: the last few before any hunk, or those since the hunk's last change.
    std::deque<std::string> context_;
    bool inHunk_ = false;
    bool inChange_ = false;      // the last row was a change: its '+' lines still wait
    size_t oldLine_ = 1, newLine_ = 1;       // where the next row starts on either side
    size_t hunkOld_ = 0, hunkNew_ = 0;       // where the open hunk starts
    size_t oldCount_ = 0, newCount_ = 0;     // its lines so far
    Spool body_;                             // the open hunk's rows after its header
    Spool added_;                            // the '+' lines of the open change
};

// "a/NAME" as git writes it in a diff header: in double quotes with C escapes when
// it holds a control character, a quote or a backslash.
std::string QuotedDiffName(std::string_view name);

// Each element is one line with its line end; both sides have the same count.
// `path` names the file after "a/" and "b/". Empty when the texts are equal.
std::string UnifiedDiff(std::string_view path, const std::vector<std::string_view>& before,
                        const std::vector<std::string_view>& after);
