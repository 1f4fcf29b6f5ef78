// The streaming formatter against the line list path on the same bytes: any
// settings, any line end (the automatic one too), with or without the stamp,
// cut into chunks at random, with blank runs held in memory or on disk and the
// output drained at any size, through every line kernel this machine runs (its
// widest and each narrower one forced) on the same cuts; with bit 3 of the fourth
// byte set the chunks run to 4 KiB, so that the kernels take most lines. Input:
// four bytes of choices, then the text.
#include "CodePage.h"
#include "ReferenceFormat.h"
#include "Stamp.h"
#include "StreamFormatter.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

const TDateTime kWhen {2012, 2, 3, 14, 5, 9};
const int32_t kSettings[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, -1, -8, 1023, 2147483647, -2147483647 - 1};
constexpr std::string_view kAuto = "auto"; // LineEnd::Auto among the bytes
const std::string_view kEols[] = {"\r\n", "\n", "\r", kAuto};

// The line list path reads a file: one in memory, rewritten for every input.
int TextFile() {
    static const int fd = ::memfd_create("fuzz-text", 0);
    return fd;
}

std::string FirstEol(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    const size_t at = text.find_first_of("\r\n");
    if (at == std::string_view::npos || text[at] == '\n') return "\n";
    return text.substr(at, 2) == "\r\n" ? "\r\n" : "\r";
}

// The line list's CR LF text with another line end (no line holds CR or LF).
std::string WithEol(const std::string& text, std::string_view eol) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        out.append(text, at, end - at).append(eol);
        at = end + 2;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetSystemCodePage(CodePage::Utf8);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const IndentSettings settings {kSettings[data[0] % std::size(kSettings)], kSettings[data[1] % std::size(kSettings)]};
    const std::string_view eol = kEols[data[2] & 3];
    const bool stamp = data[2] & 4;
    uint32_t random = 0x9E3779B9u ^ data[3] ^ (static_cast<uint32_t>(size) << 8);
    const std::string_view text(reinterpret_cast<const char*>(data) + 4, size - 4);

    const int fd = TextFile();
    if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
        std::abort();
    std::string expected = ReferenceFormatFile("/proc/self/fd/" + std::to_string(fd), settings, [] { return kWhen; });
    if (!stamp) {
        size_t stampSize = 0;
        for (const AnsiString& line : StampLines(kWhen)) stampSize += line.size() + 2;
        expected.erase(0, stampSize);
    }
    if (eol != "\r\n") expected = WithEol(expected, eol == kAuto ? FirstEol(text) : std::string(eol));

    const bool large = data[3] & 8;
    const uint32_t seed = random;
    for (LineKernel kernel : AvailableLineKernels()) {
        random = seed; // the same cuts for every kernel
        auto next = [&] {
            random ^= random << 13;
            random ^= random >> 17;
            random ^= random << 5;
            return random;
        };
        std::optional<StreamFormatter> made;
        if (eol == kAuto) made.emplace(settings, LineEnd::Auto);
        else made.emplace(settings, eol);
        StreamFormatter& formatter = *made;
        formatter.UseKernel(kernel);
        formatter.HoldBlanksInMemory(data[3] & 7);
        std::string got;
        formatter.DrainTo([&](std::string_view bytes) { got.append(bytes); }, 1 + next() % 300);
        if (stamp) formatter.WriteStamp(kWhen);
        for (size_t at = 0; at < text.size();) {
            const size_t n = large ? 1 + next() % 4096 : (next() & 3) == 0 ? 1 + next() % 200 : 1 + next() % 9;
            if (!formatter.Feed(text.substr(at, n))) break;
            at += n;
        }
        formatter.Finish();
        got += formatter.Output();
        if (got != expected) std::abort();
    }
    return 0;
}
