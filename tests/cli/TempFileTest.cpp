// A temporary file published under a second name: with hard links, and on a file
// system without them (FAT and exFAT drives), never over a name already there.
#include "TempFile.h"

#include "../core/TempDir.h"
#include "sys/FileSystem.h"

#include <gtest/gtest.h>

namespace {

TEST(TempFile, LinkAsNeverReplacesWithOrWithoutHardLinks) {
    for (bool links : {true, false}) {
        SCOPED_TRACE(links ? "hard links" : "no hard links");
        TempDir dir;
        sys::ForgoHardLinksForTesting(!links);
        {
            TempFile first(dir.Path("a.c"), "the backup copy");
            first.Write("first");
            first.Close();
            EXPECT_TRUE(first.LinkAs(dir.Path("kept.c")));
            TempFile second(dir.Path("a.c"), "the backup copy");
            second.Write("second");
            second.Close();
            EXPECT_FALSE(second.LinkAs(dir.Path("kept.c")));
        }
        sys::ForgoHardLinksForTesting(false);
        EXPECT_EQ("first", dir.Read("kept.c"));
        // Both temporary names gone with their objects, whichever way the first was published.
        size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Root())) files += entry.is_regular_file();
        EXPECT_EQ(1u, files);
    }
}

} // namespace
