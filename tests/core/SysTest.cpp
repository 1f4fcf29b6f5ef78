// The operating-system seam where the system itself gets in the way: calls cut
// short by a signal, a temporary folder without unnamed files.
#include "Errors.h"
#include "HeldBytes.h"
#include "TempDir.h"
#include "Environment.h"
#include "sys/File.h"
#include "sys/FileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#ifndef _WIN32 // Windows has no signals that cut a call short
#include <atomic>
#include <chrono>
#include <csignal>
#include <sys/time.h>
#include <thread>
#include <unistd.h>
#endif

namespace {

#ifndef _WIN32

// A timer signal every half millisecond whose handler does not restart calls:
// every blocking read or write in its time returns EINTR again and again.
class Interruptions {
public:
    Interruptions() {
        struct sigaction action {};
        action.sa_handler = [](int) { ++count; };
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0; // no SA_RESTART
        sigaction(SIGALRM, &action, &old_);
        const itimerval every {{0, 500}, {0, 500}};
        setitimer(ITIMER_REAL, &every, nullptr);
    }
    ~Interruptions() {
        const itimerval off {};
        setitimer(ITIMER_REAL, &off, nullptr);
        sigaction(SIGALRM, &old_, nullptr);
    }
    static inline std::atomic<int> count {0};

private:
    struct sigaction old_ {};
};

TEST(Sys, ReadAndWriteGoOnThroughInterruptions) {
    int ends[2];
    ASSERT_EQ(0, ::pipe(ends));
    sys::File reader(ends[0]), writer(ends[1]);
    const std::string text(1 << 20, 'q'); // far more than the pipe holds: the writer blocks
    std::string got;
    {
        Interruptions interruptions;
        std::thread drain([&] {
            char buffer[4096];
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // both ends wait meanwhile
            for (int64_t n; (n = reader.Read(buffer, sizeof buffer)) != 0;) {
                ASSERT_GT(n, 0) << sys::ErrorText(sys::LastError());
                got.append(buffer, static_cast<size_t>(n));
            }
        });
        EXPECT_TRUE(writer.WriteAll(text)) << sys::ErrorText(sys::LastError());
        writer.Close();
        drain.join();
    }
    EXPECT_GT(Interruptions::count.load(), 5);
    EXPECT_EQ(text, got);
}
#endif

TEST(Sys, UnnamedTemporaryFallsBackOnANamedOneLeavingNothing) {
    TempDir dir;
    TemporaryFolderAs there(dir.Root());
    sys::ForgoUnnamedFilesForTesting(true);
    {
        HeldBytes held(4); // past four bytes the run goes to the temporary file
        held.Append(std::string(100000, ' '));
#ifndef _WIN32 // Windows keeps an open file's name until it is closed (delete on close)
        EXPECT_TRUE(std::filesystem::is_empty(dir.Root())) << "the named file was not removed";
#endif
        std::string out;
        held.Drain([&](std::string_view bytes) { out.append(bytes); });
        EXPECT_EQ(std::string(100000, ' '), out);
    }
    sys::ForgoUnnamedFilesForTesting(false);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Root())) << "the named file was left behind";
}

TEST(Sys, UnnamedTemporaryFailureNamesTheReason) {
    TemporaryFolderAs nowhere("/nonexistent-folder");
    HeldBytes held(4);
    try {
        held.Append(std::string(10, ' '));
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_STREQ("cannot hold back bytes in a temporary file: create: No such file or directory", error.what());
    }
}

// The hook the window's tests use to make one create fail: once, for that path
// only, and only where the open may create.
TEST(Sys, ACreateMadeToFailFailsOnceForItsPathOnly) {
    TempDir dir;
    const std::string path = dir.Write("a.c", "x");
    const std::string other = dir.Path("b.c");
    sys::FailCreatingForTesting(path, EMFILE);
    EXPECT_TRUE(sys::File::Open(path, sys::kRead)) << "an open that cannot create is not the one";
    EXPECT_TRUE(sys::File::Open(other, sys::kWrite | sys::kCreate)) << "another path is not the one";
    EXPECT_FALSE(sys::File::Open(path, sys::kWrite | sys::kCreate | sys::kTruncate));
    EXPECT_EQ(sys::LastError(), EMFILE);
    EXPECT_EQ(dir.Read("a.c"), "x");
    EXPECT_TRUE(sys::File::Open(path, sys::kWrite | sys::kCreate | sys::kTruncate)) << "only once";
}

} // namespace
