#include "Check.h"

#include "Comparison.h"
#include "FileError.h"
#include "InputFile.h"
#include "Pump.h"

namespace {

// Stops formatting at the first difference.
class Verdict : public Comparison {
public:
    using Comparison::Comparison;
    bool Satisfied() const override { return Differs(); }
};

} // namespace

Result CheckFile(const std::string& path, const Options& options) {
    InputFile in(path);
    Verdict verdict(in.Fd(), in.Info().st_size);
    if (!PumpFormatted(in.Fd(), options, false, verdict))
        throw FileError {"holds a NUL byte: not checked (the text would end there)"};
    return verdict.Finish() ? Result::Unchanged : Result::Differs;
}
