#pragma once
// Compares formatted bytes with the file's own bytes as they stream by, so that
// neither text is ever held whole. Once they part, the formatted bytes go on to
// Diverged/Rest (the in-place rewrite writes them to its temporary file).
// Only the bytes count, never the size the file reports: a file that grows or
// shrinks meanwhile, or one whose size says nothing, is still compared right.
#include "Sink.h"
#include "sys/File.h"

#include <cstdint>
#include <string>

class Comparison : public Sink {
public:
    // `original` must allow positioned reads.
    explicit Comparison(const sys::File& original) : original_(original) {}

    void Write(std::string_view bytes) override;
    // After the last Write: true when the formatted text is the file's content.
    bool Finish();
    bool Differs() const { return differs_; }

protected:
    // The first difference: the formatted text so far equals the file's first
    // `prefix` bytes, which are not handed on. Raises FileError.
    virtual void Diverged(uint64_t /*prefix*/) {}
    // Formatted bytes from the first difference on. Raises FileError.
    virtual void Rest(std::string_view /*bytes*/) {}

    const sys::File& original_;

private:
    bool Same(std::string_view bytes);

    uint64_t offset_ = 0;
    int64_t end_ = -1; // where a read found the file's end
    bool differs_ = false;
};

// Only whether the file equals its formatted text: formatting stops at the first
// difference.
class Verdict : public Comparison {
public:
    using Comparison::Comparison;
    bool HasEnough() const override { return Differs(); }
};
