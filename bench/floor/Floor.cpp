// The yardstick for the formatter as a whole process: what any line-by-line filter
// must do at least. It reads a file as quolmar-indent does (128 KiB at a time), finds
// every line start with memchr, copies the input into a 256 KiB output buffer and
// writes that to standard output; the lines it counts go to standard error.
//   bench-floor FILE [OFFSET]
// OFFSET (default 0) puts each read that many bytes past the start of its page-aligned
// block: `bench-floor FILE 16` reads where a plain heap block would start.
// bench/floor-compare times quolmar-indent against it and wc -l.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

alignas(4096) char input[(1 << 17) + 64];
char output[1 << 18];
size_t used = 0;

void Flush() {
    for (size_t at = 0; at < used;) {
        const ssize_t n = ::write(STDOUT_FILENO, output + at, used - at);
        if (n <= 0) _exit(2);
        at += static_cast<size_t>(n);
    }
    used = 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: bench-floor FILE [OFFSET]\n");
        return 2;
    }
    const size_t offset = argc == 3 ? static_cast<size_t>(std::strtoul(argv[2], nullptr, 10)) % 64 : 0;
    char* const to = input + offset;
    const int in = ::open(argv[1], O_RDONLY);
    if (in < 0) {
        std::perror(argv[1]);
        return 2;
    }
    unsigned long long lines = 0;
    for (;;) {
        const ssize_t n = ::read(in, to, 1 << 17);
        if (n < 0) {
            std::perror(argv[1]);
            return 2;
        }
        if (n == 0) break;
        const char* p = to;
        const char* const end = to + n;
        while (const void* eol = std::memchr(p, '\n', static_cast<size_t>(end - p))) {
            p = static_cast<const char*>(eol) + 1;
            ++lines;
        }
        if (used + static_cast<size_t>(n) > sizeof output) Flush();
        std::memcpy(output + used, to, static_cast<size_t>(n));
        used += static_cast<size_t>(n);
    }
    Flush();
    ::close(in);
    std::fprintf(stderr, "%llu lines\n", lines);
    return 0;
}
