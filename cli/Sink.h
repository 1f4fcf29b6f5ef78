#pragma once
// Where formatted bytes go: standard output, a comparison with the file, a temporary file.
#include <string_view>

class Sink {
public:
    virtual ~Sink() = default;
    virtual void Write(std::string_view bytes) = 0;
    // True once the sink has learnt all it needs (a check found a difference):
    // the rest of the input is then only scanned for a NUL byte.
    virtual bool HasEnough() const { return false; }
};
