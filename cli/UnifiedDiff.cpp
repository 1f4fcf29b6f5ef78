/*
 * Builds a unified diff from aligned pairs of before and after text, fed in order. Add gathers
 * pieces until both sides end a line, and each group then becomes either equal context rows or a
 * change. Up to three context rows wait in a queue before a hunk. Changed lines go to body_ as '-'
 * and to added_ as '+' until the change ends. A hunk closes after more than six equal rows, or at
 * Finish, writing the file header once, then the range line, the body and the trailing context.
 */
#include "UnifiedDiff.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr size_t kContext = 3;

// Lines as the diff tools see them: cut after every LF.
template <class Each>
void ForEachDiffLine(std::string_view text, Each&& each) {
    while (!text.empty()) {
        const size_t lf = text.find('\n');
        // The last line may lack a LF and is passed on as it is.
        const size_t size = lf == std::string_view::npos ? text.size() : lf + 1;
        each(text.substr(0, size));
        text.remove_prefix(size);
    }
}

template <class Write>
void PutLine(Write&& write, char mark, std::string_view line) {
    write(std::string_view(&mark, 1));
    write(line);
    // A line without a final LF is followed by the marker line diff tools print for that case.
    if (!line.ends_with('\n')) write("\n\\ No newline at end of file\n");
}

// Start 5 with 0 lines gives "4,0"; start 5 with 3 lines gives "5,3".
std::string Range(size_t start, size_t count) {
    // A side without lines names the line before the hunk.
    return std::to_string(count == 0 ? start - 1 : start) + "," + std::to_string(count);
}

} // namespace

std::string QuotedDiffName(std::string_view name) {
    const bool plain = std::none_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f || c == '"' || c == '\\';
    });
    // Names without control bytes, quotes or backslashes stay bare; others are quoted with C
    // escapes, and the remaining control bytes are written in octal, e.g. byte 0x01 as \001.
    if (plain) return std::string(name);
    std::string quoted = "\"";
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': quoted += "\\\""; break;
        case '\\': quoted += "\\\\"; break;
        case '\a': quoted += "\\a"; break;
        case '\b': quoted += "\\b"; break;
        case '\t': quoted += "\\t"; break;
        case '\n': quoted += "\\n"; break;
        case '\v': quoted += "\\v"; break;
        case '\f': quoted += "\\f"; break;
        case '\r': quoted += "\\r"; break;
        default:
            if (u < 0x20 || u == 0x7f) {
                char octal[5];
                // A backslash, three octal digits and the NUL fill the five bytes.
                std::snprintf(octal, sizeof octal, "\\%03o", u);
                quoted += octal;
            } else {
                quoted += c;
            }
        }
    }
    return quoted + "\"";
}

UnifiedDiffWriter::UnifiedDiffWriter(std::string_view path, Output output) : path_(path), output_(std::move(output)) {}

void UnifiedDiffWriter::Add(std::string_view before, std::string_view after) {
    const bool ends = before.ends_with('\n') && after.ends_with('\n');
    // With nothing pending and both sides ending a line, the pieces are grouped directly and never
    // copied.
    if (ends && before_.empty() && after_.empty()) {
        Group(before, after); // the usual group: one line
        return;
    }
    before_.append(before);
    after_.append(after);
    // Otherwise the pieces pile up until a pair in which both sides end with LF.
    if (!ends) return;
    Group(before_, after_);
    before_.clear();
    after_.clear();
}

void UnifiedDiffWriter::Finish() {
    // Text that never reached a LF on both sides is grouped as it stands; an open hunk then gets
    // up to three trailing rows.
    if (!before_.empty() || !after_.empty()) Group(before_, after_);
    before_.clear();
    after_.clear();
    if (inHunk_) CloseHunk(std::min(kContext, context_.size()));
}

void UnifiedDiffWriter::Group(std::string_view before, std::string_view after) {
    if (before == after) ForEachDiffLine(before, [this](std::string_view line) { ContextRow(line); });
    else ChangeLines(before, after);
}

void UnifiedDiffWriter::Put(Spool& to, char mark, std::string_view line) {
    PutLine([&to](std::string_view bytes) { to.Append(bytes); }, mark, line);
}

void UnifiedDiffWriter::ContextRow(std::string_view line) {
    if (inChange_) EndChange();
    context_.emplace_back(line);
    ++oldLine_;
    ++newLine_;
    if (!inHunk_) {
        // Outside a hunk only the last three equal rows are kept, as the leading context of a next
        // change.
        if (context_.size() > kContext) context_.pop_front();
        return;
    }
    // A change within 2 * kContext rows joins this hunk; past that it is over.
    if (context_.size() > 2 * kContext) {
        CloseHunk(kContext);
        while (context_.size() > kContext) context_.pop_front();
    }
}

void UnifiedDiffWriter::ChangeLines(std::string_view before, std::string_view after) {
    if (!inHunk_) {
        inHunk_ = true;
        // The hunk starts at the first queued row: with oldLine_ at 10 and three rows queued it
        // starts at 7.
        hunkOld_ = oldLine_ - context_.size();
        hunkNew_ = newLine_ - context_.size();
        oldCount_ = newCount_ = 0;
    }
    if (!inChange_) {
        // At the start of each change, the equal rows queued since the last one become ' ' rows of
        // the hunk.
        for (const std::string& row : context_) Put(body_, ' ', row);
        oldCount_ += context_.size();
        newCount_ += context_.size();
        context_.clear();
    }
    // Changed lines next to each other make one change: all '-' lines, then all '+'.
    inChange_ = true;
    ForEachDiffLine(before, [this](std::string_view line) {
        Put(body_, '-', line);
        ++oldCount_;
        ++oldLine_;
    });
    ForEachDiffLine(after, [this](std::string_view line) {
        // '+' lines are held in added_ while '-' lines go straight to body_, so EndChange can put
        // every addition after every removal.
        Put(added_, '+', line);
        ++newCount_;
        ++newLine_;
    });
}

void UnifiedDiffWriter::EndChange() {
    // Moves the held '+' lines after the change's '-' lines in body_.
    added_.Drain([this](std::string_view bytes) { body_.Append(bytes); });
    inChange_ = false;
}

void UnifiedDiffWriter::CloseHunk(size_t trailing) {
    if (inChange_) EndChange();
    if (!headerWritten_) {
        // A path containing a space gets a tab after it in both header lines.
        const std::string tab = path_.find(' ') != std::string::npos ? "\t" : "";
        output_("--- " + QuotedDiffName("a/" + path_) + tab + "\n+++ " + QuotedDiffName("b/" + path_) + tab + "\n");
        headerWritten_ = true;
    }
    // The counts include leading and trailing context: hunkOld_ 7 with oldCount_ 5 (three context
    // rows, two removed) plus three trailing rows gives "-7,8".
    output_("@@ -" + Range(hunkOld_, oldCount_ + trailing) + " +" + Range(hunkNew_, newCount_ + trailing) + " @@\n");
    body_.Drain(output_);
    for (size_t i = 0; i < trailing; ++i) {
        // Trailing rows come from the front of the queue, so the rows after them stay queued as
        // the next hunk's leading context.
        PutLine(output_, ' ', context_.front());
        context_.pop_front();
    }
    inHunk_ = false;
}

std::string UnifiedDiff(std::string_view path, const std::vector<std::string_view>& before,
                        const std::vector<std::string_view>& after) {
    std::string out;
    UnifiedDiffWriter writer(path, [&out](std::string_view bytes) { out.append(bytes); });
    // after is indexed by before's positions, so it must hold at least as many entries.
    for (size_t i = 0; i < before.size(); ++i) writer.Add(before[i], after[i]);
    writer.Finish();
    return out;
}
