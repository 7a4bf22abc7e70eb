// The archive tool as the content builds use it: create, then list, cat and test.

#include "tests/sevenz/sevenz_support.h"
#include "tests/support/build_dirs.h"

using namespace sevenz_test;

namespace {

const fs::path tool = fs::path(test_support::tools_dir()) / "gravindor-7z";

TEST(Sevenz, the_archive_tool_packs_a_folder_that_reads_back_and_lists) {
    ASSERT_TRUE(fs::exists(tool)) << tool << " is not built (target gravindor-7z)";
    TempDir dir;
    make_tree(dir / "tree");
    ::setenv("GRAVINDOR_ARCHIVE_PASSWORD", test_password.c_str(), 1);
    // The tool inherits the password through the environment set above, so no command line carries
    // it.
    ASSERT_EQ(run({tool.string(), "create", (dir / "made.7z").string(), (dir / "tree").string()}), 0);
    EXPECT_EQ(run({tool.string(), "test", (dir / "made.7z").string()}), 0);

    sevenz::Reader archive = sevenz::Reader::open(dir / "made.7z", test_password);
    EXPECT_EQ(snapshot(archive), snapshot(dir / "tree"));
    // The expected first place fits byte order: 'Z' is 0x5A, below the lower-case letters that
    // begin `nothing here` and `sfx`.
    EXPECT_EQ(archive.entries().front().name, "Zauberwürfel");

    ASSERT_EQ(run({tool.string(), "cat", (dir / "made.7z").string(), "sfx/noise.ogg"}, {}, dir / "cat.out"),
              0);
    EXPECT_EQ(read_file(dir / "cat.out"), read_file(dir / "tree" / "sfx" / "noise.ogg"));
    ASSERT_EQ(run({tool.string(), "list", (dir / "made.7z").string()}, {}, dir / "list.out"), 0);
    const sevenz::Bytes listing = read_file(dir / "list.out");
    // The newlines on both sides demand a whole line, with the slash that marks a folder.
    EXPECT_NE(std::string(listing.begin(), listing.end()).find("\nnothing here/\n"), std::string::npos);

    // Exit codes are part of what is checked: 1 when the request fails, as for an absent member or
    // a wrong password, and 2 for an unknown command.
    EXPECT_EQ(run({tool.string(), "cat", (dir / "made.7z").string(), "no/such/member"}), 1);
    ::setenv("GRAVINDOR_ARCHIVE_PASSWORD", "wrong", 1);
    EXPECT_EQ(run({tool.string(), "test", (dir / "made.7z").string()}), 1);
    EXPECT_EQ(run({tool.string(), "frobnicate"}), 2);
}

}  // namespace
