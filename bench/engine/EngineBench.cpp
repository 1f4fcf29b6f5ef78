// The engine alone, without files: the per-line step, the streaming formatter and
// the line-list path over an in-memory C source of realistic shape.
#include "ReferenceFormat.h"
#include "SampleSource.h"
#include "StreamFormatter.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

// Times the streaming formatter alone on 1 MiB and 16 MiB of sample source with CRLF line ends.
// The source is built before the timed loop.
void BM_StreamFormatter(benchmark::State& state) {
    const std::string source = SampleSource(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        StreamFormatter formatter({4, 4}, "\r\n");
        // Feeds 256 KiB pieces; substr clamps the last one to whatever lies past the final
        // boundary.
        for (size_t at = 0; at < source.size(); at += 1 << 18) {
            formatter.Feed(std::string_view(source).substr(at, 1 << 18));
            // Clearing after each piece keeps the output from growing with the source, so one
            // ever-larger string is not what gets timed.
            formatter.Output().clear();
        }
        formatter.Finish();
        // Only what Finish produced is left in Output; using its data keeps the work from being
        // optimized away.
        benchmark::DoNotOptimize(formatter.Output().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_StreamFormatter)->Arg(1 << 20)->Arg(16 << 20);

// The corpora of bench/make-corpus in memory, fed in the chunks quolmar-indent reads
// (128 KiB) and drained as it drains, once with each line kernel this machine runs:
//   engine_bench --benchmark_filter=Corpus
void BM_Corpus(benchmark::State& state, const char* name, LineKernel kernel) {
    // The corpus is read whole before timing. A missing or empty file skips the case with a hint
    // rather than timing nothing.
    const std::string path = std::string(QUOLMAR_CORPUS_DIR "/") + name;
    std::ifstream in(path, std::ios::binary);
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (source.empty()) {
        state.SkipWithError(("no " + path + ": run bench/make-corpus").c_str());
        return;
    }
    size_t written = 0;
    for (auto _ : state) {
        StreamFormatter formatter({4, 4}, LineEnd::Auto);
        formatter.UseKernel(kernel);
        formatter.DrainTo([&](std::string_view bytes) { written += bytes.size(); });
        for (size_t at = 0; at < source.size(); at += 1 << 17) formatter.Feed(std::string_view(source).substr(at, 1 << 17));
        formatter.Finish();
        // What Finish leaves in Ready is counted alongside what the drain already received.
        written += formatter.Ready().size();
        formatter.Take();
    }
    benchmark::DoNotOptimize(written);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}

// Runs during static initialization, before BENCHMARK_MAIN's main. It registers one case per
// corpus and per kernel that AvailableLineKernels lists, named Corpus/, then the file, a slash and
// the kernel's name.
const bool kCorpora = [] {
    for (const char* name : {"big.h", "nested.h"})
        for (LineKernel kernel : AvailableLineKernels())
            benchmark::RegisterBenchmark(("Corpus/" + std::string(name) + "/" + std::string(LineKernelName(kernel))).c_str(),
                                         BM_Corpus, name, kernel)
                ->Unit(benchmark::kMillisecond);
    return true;
}();

// The same IndentState is passed to all 1024 steps, cycling the eight samples with i & 7, so
// nesting carries from line to line.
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

// Times the reference path on a 10 MiB file written once through mkstemp. Only the formatting call
// is timed, and the file is removed afterwards.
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
