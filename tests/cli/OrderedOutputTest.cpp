// The ordered output under many threads: bytes and reports in task order, with
// tasks far larger than what may be held and more finished tasks than may wait.
#include "OrderedOutput.h"
#include "Parallel.h"

#include "sys/File.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>
#ifdef _WIN32
#include <io.h> // _get_osfhandle: sys::File holds a system handle there
#endif

namespace {

// task(i) for every i below count, taken in order by `threads` threads.
void ForEachOnThreads(size_t count, unsigned threads, const std::function<void(size_t)>& task) {
    std::atomic<size_t> next {0};
    RunOnThreads(threads, [&] {
        for (size_t i; (i = next++) < count;) task(i);
    });
}

// Task i's bytes, in pieces of a size that varies with i.
std::string Bytes(size_t i) {
    const size_t size = i % 997 == 3 ? (12u << 20) + i : i % 13;
    std::string bytes(size, static_cast<char>('a' + i % 26));
    if (!bytes.empty()) bytes.back() = '\n';
    return bytes;
}

TEST(OrderedOutput, ManyThreadsGiveTheSerialOrder) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(nullptr, file);
    const size_t tasks = 9000;
    std::vector<size_t> reported;
    std::string expected;
    for (size_t i = 0; i < tasks; ++i) expected += Bytes(i);
    {
#ifdef _WIN32
        sys::File target(_get_osfhandle(fileno(file)), false);
#else
        sys::File target(fileno(file), false);
#endif
        OrderedOutput out(std::move(target), [&](size_t task, const Outcome&) { reported.push_back(task); });
        ForEachOnThreads(tasks, 24, [&](size_t i) {
            OrderedOutput::Slot slot(out, i);
            const std::string bytes = Bytes(i);
            const size_t piece = 1 + (i * 7919) % 70000;
            for (size_t at = 0; at < bytes.size(); at += piece) slot.Write(std::string_view(bytes).substr(at, piece));
            out.Finish(i, {Result::Done, {}});
        });
    }
    ASSERT_EQ(tasks, reported.size());
    for (size_t i = 0; i < tasks; ++i) ASSERT_EQ(i, reported[i]);
    std::string got(expected.size() + 1, '\0');
    // The writes went to the descriptor, past the stream's buffer: read from the start.
    ASSERT_EQ(0, std::fseek(file, 0, SEEK_SET));
    got.resize(std::fread(got.data(), 1, got.size(), file));
    std::fclose(file);
    ASSERT_EQ(expected.size(), got.size());
    EXPECT_TRUE(expected == got);
}

// A full disk ends the run: every task, waiting or not, gets OutputError, none hangs.
TEST(OrderedOutput, AFailedWriteEndsEveryTask) {
    sys::File full = sys::File::Open("/dev/full", sys::kWrite);
    ASSERT_TRUE(full);
    OrderedOutput out(std::move(full), [](size_t, const Outcome&) {});
    try {
        ForEachOnThreads(5000, 24, [&](size_t i) {
            OrderedOutput::Slot slot(out, i);
            slot.Write(Bytes(i + 1));
            out.Finish(i, {Result::Done, {}});
        });
        ADD_FAILURE() << "no OutputError";
    } catch (const OutputError& failure) {
        EXPECT_EQ(ENOSPC, failure.Code());
    }
}

} // namespace
