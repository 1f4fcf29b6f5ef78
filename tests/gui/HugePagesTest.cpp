// The window's restart onto huge pages: when it restarts, with what, and that
// the restarted program gives the environment back as it found it.
#include "HugePages.h"

#include <QByteArray>
#include <QtGlobal>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

constexpr const char* kUnset = nullptr;

TEST(HugePages, TunablesToRestartWith) {
    struct Case {
        const char* now;
        const char* kernel;
        std::optional<std::string> restartWith;
    };
    const Case cases[] = {
        {kUnset, "always [madvise] never\n", "glibc.malloc.hugetlb=1"},
        {"", "always [madvise] never", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.arena_max=2", "always [madvise] never", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=0", "always [madvise] never", std::nullopt}, // the user said no
        {"glibc.malloc.hugetlb=2", "always [madvise] never", std::nullopt}, // or chose otherwise
        {kUnset, "[always] madvise never", std::nullopt},                   // every large block has them
        {kUnset, "always madvise [never]", std::nullopt},                   // none can have them
        {kUnset, "", std::nullopt},                                         // no such kernel setting
        {kUnset, "madvise]", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.now ? c.now : "(unset)") + " / " + c.kernel);
        EXPECT_EQ(HugePageTunables(c.now, c.kernel), c.restartWith);
    }
}

TEST(HugePages, RestartedProgramPutsTheEnvironmentBack) {
    struct Case {
        const char* saved; // what the restart noted, unset: no restart
        const char* tunables; // GLIBC_TUNABLES in the restarted program
        bool restarted;
        const char* after; // GLIBC_TUNABLES for the programs it starts
    };
    const Case cases[] = {
        {"-", "glibc.malloc.hugetlb=1", true, kUnset},
        {"=", "glibc.malloc.hugetlb=1", true, ""},
        {"=glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1", true, "glibc.malloc.arena_max=2"},
        {kUnset, "glibc.malloc.hugetlb=1", false, "glibc.malloc.hugetlb=1"}, // the user's own, left alone
        {kUnset, kUnset, false, kUnset},
    };
    const QByteArray outer = qgetenv("GLIBC_TUNABLES");
    const bool outerSet = qEnvironmentVariableIsSet("GLIBC_TUNABLES");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved ? c.saved : "(no restart)");
        if (c.saved) qputenv("QUOLMAR_SAVED_TUNABLES", c.saved);
        else qunsetenv("QUOLMAR_SAVED_TUNABLES");
        if (c.tunables) qputenv("GLIBC_TUNABLES", c.tunables);
        else qunsetenv("GLIBC_TUNABLES");
        EXPECT_EQ(RestoreAfterRestart(), c.restarted);
        EXPECT_FALSE(qEnvironmentVariableIsSet("QUOLMAR_SAVED_TUNABLES"));
        EXPECT_EQ(qEnvironmentVariableIsSet("GLIBC_TUNABLES"), c.after != kUnset);
        if (c.after) {
            EXPECT_EQ(qgetenv("GLIBC_TUNABLES").toStdString(), c.after);
        }
    }
    if (outerSet) qputenv("GLIBC_TUNABLES", outer);
    else qunsetenv("GLIBC_TUNABLES");
}

TEST(HugePages, NoRestartOnceTheApplicationRuns) {
    // The tests run inside a QApplication: a restart now would start them again.
    qunsetenv("QUOLMAR_SAVED_TUNABLES");
    char program[] = "/nonexistent/gui_tests";
    char* argv[] = {program, nullptr};
    StartOnHugePages(argv);
    EXPECT_FALSE(qEnvironmentVariableIsSet("QUOLMAR_SAVED_TUNABLES"));
}

} // namespace
