#include "StreamFormatter.h"

#include "Stamp.h"

void StreamFormatter::WriteStamp(const TDateTime& when) {
    for (const AnsiString& line : StampLines(when)) {
        out_ += line;
        out_ += eol_;
    }
}

void StreamFormatter::Line(std::string_view raw) {
    const std::string_view line = TrimView(raw);
    const int32_t count = IndentStep(state_, line, settings_);
    out_.append(static_cast<size_t>(count), ' ');
    out_ += line;
    out_ += eol_;
}

bool StreamFormatter::Feed(std::string_view chunk) {
    return splitter_.Feed(chunk, [this](std::string_view raw) { Line(raw); });
}

void StreamFormatter::Finish() {
    splitter_.Finish([this](std::string_view raw) { Line(raw); });
}
