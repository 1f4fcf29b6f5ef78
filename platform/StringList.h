#pragma once
// An ordered, unsorted list of byte-string lines.
#include "AnsiString.h"

#include <vector>

class TStringList {
public:
    virtual ~TStringList() = default;

    int Count() const { return static_cast<int>(items_.size()); }
    const AnsiString& Get(int index) const;
    void Put(int index, AnsiString line);
    void Insert(int index, AnsiString line);
    void Delete(int index);
    // Adds the text as one line, even when it holds line breaks.
    int Add(AnsiString line);
    void Append(AnsiString line) { Add(std::move(line)); }
    void Clear() { items_.clear(); }

    // Replaces the list by the file's lines; raises EFOpenError or EReadError.
    void LoadFromFile(const AnsiString& path);
    // Creates or empties the file and writes every line followed by CR LF;
    // raises EFCreateError or EWriteError.
    void SaveToFile(const AnsiString& path) const;
    // Every line followed by CR LF, the last one included.
    AnsiString GetTextStr() const;

private:
    void CheckIndex(int index, int limit) const;
    std::vector<AnsiString> items_;
};

// Only its plain list operations are used, so it is a plain list here.
class THashedStringList : public TStringList {};

// Writes all of data to path, creating or emptying the file: the file stream the
// lists and the editor pane save through.
void WriteWholeFile(const AnsiString& path, std::string_view data);
