// Round trips against Debian's 7zz, both ways.

#include "tests/sevenz/sevenz_support.h"

using namespace sevenz_test;

namespace {

// One run of 7zz to read back. `what` doubles as the test's name suffix through the lambda at the
// end of the instantiation, so it must be unique there and keep to letters, digits and
// underscores. `encrypted` comes last with a default, so a case that gives just a name and
// switches gets a password.
struct PeerCase {
    const char* what;
    std::vector<std::string> switches;
    bool encrypted = true;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PeerCase; without it a failing case would be printed as raw bytes.
void PrintTo(const PeerCase& c, std::ostream* os) {
    *os << c.what;
}

class ReadsWhat7zzMakes : public ::testing::TestWithParam<PeerCase> {};

// Packs one tree with 7zz under the case's switches, then compares what the reader returns with
// the tree on disk, so the expected side does not pass through any archive code.
TEST_P(ReadsWhat7zzMakes, byte_identical) {
    REQUIRE_7ZZ(seven);
    TempDir dir;
    make_tree(dir / "tree");
    const PeerCase& c = GetParam();
    std::vector<std::string> args = {seven, "a", "-bd"};
    if (c.encrypted) args.push_back("-p" + test_password);
    args.insert(args.end(), c.switches.begin(), c.switches.end());
    args.push_back((dir / "made.7z").string());
    // Packing "." from inside the tree gives member names relative to its root, the same names the
    // snapshot of the tree has. The archive itself lies beside the tree, not in it, so 7zz does
    // not meet its own output.
    args.push_back(".");
    ASSERT_EQ(run(args, dir / "tree"), 0) << c.what;

    sevenz::Reader archive = sevenz::Reader::open(dir / "made.7z", c.encrypted ? test_password : "");
    EXPECT_EQ(snapshot(archive), snapshot(dir / "tree")) << c.what;
}

// The cases vary coder chain, solid blocks and header encryption. The last one sets `encrypted` to
// false, so its command line is just `a -bd -ms=on <archive> .` and the reader is opened with an
// empty password.
INSTANTIATE_TEST_SUITE_P(
    Sevenz, ReadsWhat7zzMakes,
    ::testing::Values(PeerCase{"lzma2_solid_with_encrypted_names", {"-m0=LZMA2", "-mhe=on"}},
                      PeerCase{"lzma2_non_solid_with_clear_names", {"-m0=LZMA2", "-ms=off", "-mhe=off"}},
                      PeerCase{"lzma_solid", {"-m0=LZMA", "-mhe=on"}},
                      PeerCase{"bcj_over_lzma2", {"-m0=BCJ", "-m1=LZMA2", "-mhe=on"}},
                      PeerCase{"bcj_over_lzma", {"-m0=BCJ", "-m1=LZMA", "-ms=off"}},
                      PeerCase{"bcj_over_copy", {"-m0=BCJ", "-m1=Copy", "-mhe=off"}},
                      PeerCase{"delta_over_lzma_non_solid", {"-m0=Delta:4", "-m1=LZMA", "-ms=off"}},
                      PeerCase{"copy_with_encrypted_names", {"-m0=Copy", "-mhe=on"}},
                      PeerCase{"uncompressed_clear_header", {"-mhc=off", "-mhe=off"}},
                      PeerCase{"no_password_at_all", {"-ms=on"}, false}),
    [](const auto& info) { return std::string(info.param.what); });

// Gathers all paths before adding any, because directory iteration has no fixed order. Sorting
// makes the member order repeatable and puts a folder before what it holds: `sfx` comes before
// `sfx/noise.ogg`.
void write_tree(sevenz::Writer& writer, const fs::path& root) {
    std::vector<fs::path> items;
    for (const auto& item : fs::recursive_directory_iterator(root)) items.push_back(item.path());
    std::sort(items.begin(), items.end());
    for (const auto& item : items) {
        const std::string name = item.lexically_relative(root).generic_string();
        if (fs::is_directory(item))
            writer.add_dir(name);
        else
            writer.add_file(name, read_file(item), sevenz::default_method(name));
    }
}

// Checks the writer against two readers, 7zz and our own, so that a mistake shared by our writer
// and reader still shows up. Both header settings run, each in a fresh folder.
TEST(Sevenz, archives_we_write_pass_7zz_test_and_extract_identically) {
    REQUIRE_7ZZ(seven);
    for (bool encrypt_headers : {true, false}) {
        TempDir dir;
        make_tree(dir / "tree");
        sevenz::WriteOptions options;
        options.password = test_password;
        options.encrypt_headers = encrypt_headers;
        {
            // The inner scope destroys the writer before 7zz opens the archive.
            sevenz::Writer writer(dir / "ours.7z", options);
            write_tree(writer, dir / "tree");
            writer.commit();
        }
        const std::string password = "-p" + test_password;
        EXPECT_EQ(run({seven, "t", "-bd", password, (dir / "ours.7z").string()}), 0);
        // A failed extraction stops the test here, since comparing a partial `out` folder would
        // only bury the real error.
        ASSERT_EQ(
            run({seven, "x", "-bd", password, "-o" + (dir / "out").string(), (dir / "ours.7z").string()}), 0);
        EXPECT_EQ(snapshot(dir / "out"), snapshot(dir / "tree"));

        // Without the password 7zz cannot even list an archive whose names are encrypted.
        EXPECT_EQ(run({seven, "l", "-p", (dir / "ours.7z").string()}) == 0, !encrypt_headers);

        sevenz::Reader back = sevenz::Reader::open(dir / "ours.7z", test_password);
        EXPECT_EQ(snapshot(back), snapshot(dir / "tree"));
    }
}

TEST(Sevenz, members_are_stored_non_solid_so_one_is_read_alone) {
    TempDir dir;
    sevenz::WriteOptions options;
    options.password = test_password;
    const sevenz::Bytes first = random_bytes(5000, 7);
    const std::string second = wordy_text(20000, 8);
    {
        sevenz::Writer writer(dir / "two.7z", options);
        writer.add_file("a.ogg", first, sevenz::Method::copy);
        writer.add_file("b.txt", sevenz::Bytes(second.begin(), second.end()), sevenz::Method::lzma2);
        writer.commit();
    }
    // Damage the first member's packed bytes: the second still reads, the first reports its CRC.
    sevenz::Bytes archive = read_file(dir / "two.7z");
    // The start header takes bytes 0 to 31, so index 40 is the ninth packed byte of `a.ogg`, which
    // was added first. With `b.txt` in a block of its own, the damage cannot spread to it.
    archive[40] ^= 0xFF;
    sevenz::Reader reader = sevenz::Reader::from_memory(archive, "two.7z", test_password);
    EXPECT_EQ(reader.read(*reader.find("b.txt")), sevenz::Bytes(second.begin(), second.end()));
    EXPECT_THROW(reader.read(*reader.find("a.ogg")), sevenz::Error);
}

// Commits without adding anything: the result must still be an archive that 7zz accepts and that
// opens with an empty entry list.
TEST(Sevenz, an_archive_with_no_members_round_trips) {
    REQUIRE_7ZZ(seven);
    TempDir dir;
    sevenz::WriteOptions options;
    options.password = test_password;
    {
        sevenz::Writer writer(dir / "empty.7z", options);
        writer.commit();
    }
    EXPECT_EQ(run({seven, "t", "-p" + test_password, (dir / "empty.7z").string()}), 0);
    EXPECT_TRUE(sevenz::Reader::open(dir / "empty.7z", test_password).entries().empty());
}

TEST(Sevenz, reads_a_large_non_solid_archive_on_several_threads_identically) {
    REQUIRE_7ZZ(seven);
    TempDir dir;
    // Sizes on either side of where the reader changes its way: members from 128 KiB up are decoded
    // into their own buffer, output moves in 128 KiB slices, and dictionaries are whole 16 bytes.
    const std::size_t sizes[] = {
        1 << 20,        (1 << 20) - 1, (1 << 20) + 5,   (1 << 20) + 16, (3 << 20) + 77,
        (2 << 20) + 15, 128 << 10,     (128 << 10) + 1, (1 << 20) + 3,  5000};
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        const fs::path path = dir / "tree" / ("part" + std::to_string(i) + ".txt");
        // Index 8 is the size (1 << 20) + 3, so the stored chunks also end off a 16-byte boundary.
        if (i == 8)  // incompressible: LZMA2 stores it in uncompressed chunks
            write_file(path, random_bytes(sizes[i], 40));
        else
            write_file(path, wordy_text(sizes[i], 20 + static_cast<unsigned>(i)).substr(0, sizes[i]));
    }
    // Taken once, as both methods pack the same tree.
    const auto expected = snapshot(dir / "tree");
    // A dictionary as large as the members (7-Zip's fastest level would declare a smaller one).
    for (const char* method : {"-m0=LZMA2:d=4m", "-m0=LZMA:d=4m"}) {
        // Five characters from index 4 give "LZMA2" for the first method and "LZMA:" for the
        // second. The names must differ, because 7zz's `a` would update an archive that already
        // exists.
        const fs::path made = dir / (std::string(method).substr(4, 5) + ".7z");
        ASSERT_EQ(
            run({seven, "a", "-bd", "-p" + test_password, "-ms=off", "-mx=1", method, made.string(), "."},
                dir / "tree"),
            0);
        sevenz::Reader archive = sevenz::Reader::open(made, test_password);
        EXPECT_EQ(snapshot(archive), expected) << method;
        std::vector<std::size_t> all(archive.entries().size());
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
        EXPECT_NO_THROW(archive.test(all)) << method;

        // Fewer bytes than start threads: one thread's decoder goes from member to member, from
        // large ones to small ones, and an entry asked for twice comes back twice.
        const std::vector<std::string> names = {"part4.txt", "part0.txt", "part6.txt", "part0.txt",
                                                "part9.txt"};
        std::vector<std::size_t> wanted;
        // The dereference relies on each name being in the archive; the snapshot comparison above
        // has already reported any that is missing.
        for (const auto& name : names) wanted.push_back(*archive.find(name));
        const std::vector<sevenz::Bytes> got = archive.read_many(wanted);
        ASSERT_EQ(got.size(), names.size());
        // Results are matched by position, so read_many must answer in the order asked, with
        // `part0.txt` at both index 1 and index 3.
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(got[i], expected.at(names[i])) << method << " " << names[i];
    }
}

// The writer goes out of scope with a member added but no commit, which must count as giving up.
TEST(Sevenz, a_writer_that_is_not_committed_leaves_the_old_archive_alone) {
    TempDir dir;
    write_file(dir / "keep.7z", std::string("old archive"));
    {
        sevenz::Writer writer(dir / "keep.7z", {});
        writer.add_file("x.txt", sevenz::Bytes{1, 2, 3}, sevenz::Method::lzma2);
    }
    EXPECT_EQ(read_file(dir / "keep.7z"),
              sevenz::Bytes({'o', 'l', 'd', ' ', 'a', 'r', 'c', 'h', 'i', 'v', 'e'}));
    // A single directory entry means that no temporary file is left beside the old archive.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(Sevenz, writer_refuses_names_that_climb_out_or_are_absolute) {
    TempDir dir;
    sevenz::Writer writer(dir / "names.7z", {});
    // Depth is what counts, not the mere presence of "..": `a/../../x` goes down one level and up
    // two, ending above the root. Backslashes are tried as separators too, and the empty name is
    // refused.
    for (const char* name : {"../x", "a/../../x", "/etc/passwd", "\\x", "C:evil", "a\\..\\..\\x", ""})
        EXPECT_THROW(writer.add_file(name, sevenz::Bytes{1}, sevenz::Method::copy), sevenz::Error) << name;
    // Dots inside a longer component are ordinary characters; `..b` and `c..` climb nowhere.
    EXPECT_NO_THROW(writer.add_file("a/..b/c..", sevenz::Bytes{1}, sevenz::Method::copy));
}

}  // namespace
