/*
 * Keeps the lines in a vector. Get, Put, Insert and Delete check the index first and throw
 * Exception when it is out of range. LoadFromFile reads the file in 64 KiB pieces through
 * LineSplitter into a local vector, which replaces the list only once reading ends. SaveToFile
 * joins the lines with CR LF and writes them through WriteWholeFile.
 */
#include "StringList.h"

#include "Exceptions.h"
#include "LineSplitter.h"
#include "ReadBuffer.h"

#include "sys/File.h"

#include <cerrno>

const AnsiString& TStringList::Get(int index) const {
    // The limit is inclusive, so an empty list refuses every index here, because its limit is -1.
    CheckIndex(index, Count() - 1);
    return items_[static_cast<size_t>(index)];
}

void TStringList::Put(int index, AnsiString line) {
    CheckIndex(index, Count() - 1);
    items_[static_cast<size_t>(index)] = std::move(line);
}

void TStringList::Insert(int index, AnsiString line) {
    // The limit is Count(), so an index equal to Count appends at the end.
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
    sys::File in = sys::File::Open(path, sys::kRead);
    if (!in) throw EFOpenError(path, sys::LastError());
    sys::FileInfo info;
    // A failed Info call does not stop the load; only a file known to be a folder is refused, with
    // EISDIR.
    if (in.Info(info) && info.IsFolder()) throw EFOpenError(path, EISDIR);
    std::vector<AnsiString> lines;
    LineSplitter splitter;
    auto keep = [&lines](std::string_view line) { lines.emplace_back(line); };
    constexpr size_t kPiece = 1 << 16;
    const ReadBuffer buffer = MakeReadBuffer(kPiece);
    for (;;) {
        const int64_t n = in.Read(buffer.get(), kPiece);
        if (n < 0) throw EReadError(sys::LastError());
        if (n == 0) break;
        // When Feed returns false the reading stops, and Finish still runs on what was fed.
        if (!splitter.Feed(std::string_view(buffer.get(), static_cast<size_t>(n)), keep)) break;
    }
    splitter.Finish(keep);
    // The list is assigned only here, so an error thrown while reading leaves it as it was.
    items_ = std::move(lines);
}

AnsiString TStringList::GetTextStr() const {
    size_t size = 0;
    // Two bytes per line for CR LF let one reserve cover the whole text: the lines "ab" and ""
    // need 6 bytes.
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
    sys::File out = sys::File::Open(path, sys::kWrite | sys::kCreate | sys::kTruncate | sys::kNonBlocking);
    if (!out) throw EFCreateError(path, sys::LastError());
    out.SetBlocking();
    // The result of Close is checked too, so an error reported only when the file is closed still
    // raises EWriteError.
    if (!out.WriteAll(data) || !out.Close()) throw EWriteError(sys::LastError());
}
