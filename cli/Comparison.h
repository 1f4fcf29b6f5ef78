#pragma once
// Compares formatted bytes with the file's own bytes as they stream by, so that
// neither text is ever held whole. Once they part, the formatted bytes go on to
// Diverged/Rest (the in-place rewrite writes them to its temporary file).
#include "Sink.h"

#include <string>
#include <sys/types.h>

class Comparison : public Sink {
public:
    Comparison(int original, off_t size) : original_(original), size_(size) {}

    void Write(std::string_view bytes) override;
    // After the last Write: true when the formatted text is the file's content.
    bool Finish();
    bool Differs() const { return differs_; }

protected:
    // The first difference: the formatted text so far equals the file's first
    // `prefix` bytes, which are not handed on. Raises FileError.
    virtual void Diverged(off_t /*prefix*/) {}
    // Formatted bytes from the first difference on. Raises FileError.
    virtual void Rest(std::string_view /*bytes*/) {}

    int original_;

private:
    bool Same(std::string_view bytes);

    off_t size_;
    off_t offset_ = 0;
    bool differs_ = false;
    std::string buffer_;
};
