#pragma once
// Bytes held back until it is known where they go: a run of blanks inside a line,
// until the next byte tells whether it is trailing (dropped) or not (written); the
// first line's text, until its line end picks the stamp's. The first bytes stay in
// memory; more go to an unnamed temporary file, so even gigabytes of blanks in any
// mix of tabs, spaces and control codes cost no memory.
#include "ReadBuffer.h"
#include "sys/File.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class HeldBytes {
public:
    static constexpr size_t kDefaultMemory = 1 << 16;

    explicit HeldBytes(size_t memory = kDefaultMemory) : memory_(memory) {}
    ~HeldBytes();
    HeldBytes(const HeldBytes&) = delete;
    HeldBytes& operator=(const HeldBytes&) = delete;

    bool Empty() const { return held_.empty() && spilled_ == 0; }
    void SetMemory(size_t bytes) { memory_ = bytes; }

    // Raises FileError when the temporary file cannot be made or written.
    void Append(std::string_view bytes);
    // Hands every byte on, in order and a piece at a time, then empties the run.
    void Drain(const std::function<void(std::string_view)>& write);
    void Clear();

private:
    void Spill(std::string_view bytes);

    size_t memory_;
    std::string held_;
    sys::File file_;
    uint64_t spilled_ = 0;
    ReadBuffer piece_;
};
