// One file through the streaming formatter to standard output with a chosen line
// end, so whole-process timings can set one line end against another; TIMES runs
// it over again (a fresh formatter each time) for a figure well above the noise:
//   stream-file auto|crlf|lf|cr FILE [TIMES]
#include "StreamFormatter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

void WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n <= 0) std::exit(2);
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: stream-file auto|crlf|lf|cr FILE [TIMES]\n");
        return 2;
    }
    const std::string name = argv[1];
    const LineEnd eol = LineEndNamed(name).value_or(LineEnd::Cr);
    const int times = argc == 4 ? std::atoi(argv[3]) : 1;
    std::string buffer(1 << 17, '\0');
    for (int time = 0; time < times; ++time) {
        const int in = ::open(argv[2], O_RDONLY);
        if (in < 0) {
            std::perror(argv[2]);
            return 2;
        }
        StreamFormatter formatter({4, 4}, eol);
        formatter.DrainTo(WriteAll);
        for (;;) {
            const ssize_t n = ::read(in, buffer.data(), buffer.size());
            if (n <= 0) break;
            formatter.Feed(std::string_view(buffer.data(), static_cast<size_t>(n)));
        }
        formatter.Finish();
        WriteAll(formatter.Ready());
        ::close(in);
    }
    return 0;
}
