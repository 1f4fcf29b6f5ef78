// The engine alone, without files: the per-line step, the streaming formatter and
// the line-list path over an in-memory C source of realistic shape.
#include "ReferenceFormat.h"
#include "SampleSource.h"
#include "StreamFormatter.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

void BM_StreamFormatter(benchmark::State& state) {
    const std::string source = SampleSource(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        StreamFormatter formatter({4, 4}, "\r\n");
        for (size_t at = 0; at < source.size(); at += 1 << 18) {
            formatter.Feed(std::string_view(source).substr(at, 1 << 18));
            formatter.Output().clear();
        }
        formatter.Finish();
        benchmark::DoNotOptimize(formatter.Output().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_StreamFormatter)->Arg(1 << 20)->Arg(16 << 20);

void BM_IndentStep(benchmark::State& state) {
    const char* lines[] = {"{", "if (x)", "y = 1;", "case 2:", "}", "for (;;)", "return 0;", ""};
    for (auto _ : state) {
        IndentState s;
        int64_t sum = 0;
        for (int i = 0; i < 1024; ++i) sum += IndentStep(s, lines[i & 7], {4, 4});
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_IndentStep);

void BM_ReferenceFormatFile(benchmark::State& state) {
    const std::string source = SampleSource(static_cast<size_t>(state.range(0)));
    char path[] = "/tmp/quolmar-bench-XXXXXX";
    int fd = ::mkstemp(path);
    if (fd < 0 || ::write(fd, source.data(), source.size()) != static_cast<ssize_t>(source.size())) {
        state.SkipWithError("cannot write the sample file");
        return;
    }
    ::close(fd);
    for (auto _ : state) benchmark::DoNotOptimize(ReferenceFormatFile(path, {4, 4}).size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
    std::remove(path);
}
BENCHMARK(BM_ReferenceFormatFile)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
