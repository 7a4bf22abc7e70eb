// The data archive reader: name resolution, its error texts, and the folder replacement.

#include "audio/assets.h"
#include "base/build_settings.h"
#include "base/json_read.h"
#include "tests/sevenz/sevenz_support.h"

using namespace sevenz_test;

namespace {

// A scratch game folder as the working directory, with data/assets.7z built from `members`
// (a name ending in "/" is a folder).
class GameFolder {
  public:
    // The current folder is saved in old_ before the move, and data/ is made first because
    // sevenz::Writer is given a path inside it. The reader under test takes no folder, so changing
    // the working directory is what makes it look here.
    GameFolder() : old_(fs::current_path()) {
        fs::create_directories(dir_ / "data");
        fs::current_path(dir_.path());
    }
    // The body runs before the members are destroyed, so the process has already left the scratch
    // folder when dir_ goes.
    ~GameFolder() { fs::current_path(old_); }
    const TempDir& dir() const { return dir_; }

    // Members are added in the order given, duplicates included, and the listing tests rely on
    // that order. The default password is the build's own, the one the reader expects; a test
    // passes another to make opening fail.
    void make_archive(const std::vector<std::pair<std::string, std::string>>& members,
                      const std::string& password = build_settings::archive_password(),
                      bool encrypt_headers = true) {
        sevenz::WriteOptions options;
        options.password = password;
        options.encrypt_headers = encrypt_headers;
        sevenz::Writer writer("data/assets.7z", options);
        for (const auto& [name, text] : members) {
            // The slash only tells a folder from a file here, and a folder's text is ignored.
            // Listings show the name without it: "assets/" comes back as "assets".
            if (name.ends_with("/"))
                writer.add_dir(name);
            else
                writer.add_file(name, sevenz::Bytes(text.begin(), text.end()), sevenz::default_method(name));
        }
        writer.commit();
    }

  private:
    TempDir dir_;
    fs::path old_;
};

std::string text_of(const assets::Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Turns the expected exception into text, so a test can compare the whole message. Any other
// exception type passes through and fails the test, and a call that throws nothing gives a
// sentence that matches no expected message.
template <typename F>
std::string missing_message(F&& call) {
    try {
        call();
    } catch (const assets::MemberNotFound& e) {
        return e.what();
    }
    return "(no MemberNotFound thrown)";
}

TEST(Assets, a_bare_name_finds_the_table_inside_a_folder) {
    GameFolder game;
    // No member is called plain exits.json, so the load can succeed only by matching the last part
    // of assets/exits.json.
    game.make_archive({{"assets/", ""}, {"assets/exits.json", R"({"exits": [1, 2]})"}});
    const Json exits = assets::load_json("exits.json");
    EXPECT_EQ(exits, Json::parse(R"({"exits": [1, 2]})"));
}

TEST(Assets, an_exact_name_wins_over_a_member_of_that_base_name) {
    GameFolder game;
    // Asking for exits.json fits both members by base name. The full-name match has to be tried
    // first, otherwise this would be reported as ambiguous.
    game.make_archive({{"exits.json", "[1]"}, {"assets/exits.json", "[2]"}});
    EXPECT_EQ(assets::load_json("exits.json"), Json::parse("[1]"));
    EXPECT_EQ(assets::load_json("assets/exits.json"), Json::parse("[2]"));
}

TEST(Assets, names_that_match_no_member_or_several_give_the_exact_messages) {
    GameFolder game;
    // The members set up three cases: x.json exists in two folders, hero.png in just one, and
    // Exits.json differs from exits.json only by its capital, which must not count as a match.
    game.make_archive({{"assets/", ""},
                       {"assets/x.json", "1"},
                       {"more/x.json", "2"},
                       {"assets/portraits/hero.png", "png"},
                       {"Exits.json", "3"}});
    EXPECT_EQ(missing_message([] { assets::load_bytes("x.json"); }),
              "'x.json' is ambiguous in archive -- multiple entries share that name: ['assets/x.json', "
              "'more/x.json']");
    // Both not-found messages end with this list. It follows archive order and includes folders,
    // so a change in either shows up here.
    const std::string available =
        " not found in archive. Available files: ['assets', 'assets/x.json', 'more/x.json', "
        "'assets/portraits/hero.png', 'Exits.json']";
    EXPECT_EQ(missing_message([] { assets::load_bytes("exits.json"); }), "'exits.json'" + available);
    // A name with a folder part matches exactly or not at all.
    EXPECT_EQ(missing_message([] { assets::load_bytes("portraits/hero.png"); }),
              "'portraits/hero.png'" + available);
    EXPECT_EQ(text_of(assets::load_bytes("hero.png")), "png");

    // The try form folds an ambiguous name and an absent one into the same empty result; a caller
    // who needs to know which must use load_bytes and read the message.
    EXPECT_FALSE(assets::try_load_bytes("x.json"));
    EXPECT_FALSE(assets::try_load_bytes("exits.json"));
    EXPECT_EQ(text_of(*assets::try_load_bytes("assets/x.json")), "1");
}

TEST(Assets, a_missing_archive_is_reported_with_its_absolute_path) {
    GameFolder game;
    // Without an archive the calls differ: the try form gives nothing, load_json throws
    // ArchiveNotFound, and list_archive throws something that can be caught as sevenz::Error.
    EXPECT_FALSE(assets::try_load_bytes("exits.json"));
    try {
        assets::load_json("exits.json");
        FAIL() << "loaded from a missing archive";
    } catch (const assets::ArchiveNotFound& e) {
        // The expected path is built from the scratch folder, so the reader must turn its relative
        // data/assets.7z into an absolute one before reporting it.
        EXPECT_EQ(std::string(e.what()),
                  "Archive not found: " + (game.dir() / "data" / "assets.7z").string());
    }
    EXPECT_THROW(assets::list_archive(), sevenz::Error);
}

TEST(Assets, a_wrong_password_or_damage_is_not_taken_for_a_missing_member) {
    GameFolder game;
    // The headers are encrypted too, so under the wrong password even the member names are out of
    // reach. An empty result here would hide that as "no such file", hence the demand for an
    // exception.
    game.make_archive({{"assets/exits.json", "[]"}}, "some other password");
    EXPECT_THROW(assets::try_load_bytes("exits.json"), sevenz::Error);
    write_file("data/assets.7z", random_bytes(300, 5));
    EXPECT_THROW(assets::try_load_bytes("exits.json"), sevenz::Error);
}

TEST(Assets, bad_json_and_bad_utf8_fail_the_load) {
    GameFolder game;
    // The first text stops after the colon, which breaks the JSON. The second is well formed
    // except for the lone byte E9, which in UTF-8 must be followed by continuation bytes. Both
    // must surface as the parser's own error type.
    game.make_archive({{"broken.json", "{\"a\": "}, {"latin1.json", "[\"caf\xE9\"]"}});
    EXPECT_THROW(assets::load_json("broken.json"), Json::parse_error);
    EXPECT_THROW(assets::load_json("latin1.json"), Json::parse_error);
}

// A world file nested a hundred thousand deep is refused, naming it, before the parser (which
// recurses) sees it; nesting as deep as any world file goes is read.
TEST(Assets, a_world_file_nested_too_deep_is_refused_by_name_and_ordinary_nesting_is_read) {
    // Puts `depth` openers before a 1 and as many closers after it: nested("[", "]", 2) gives
    // [[1]].
    auto nested = [](const char* open, const char* close, int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += open;
        text += "1";
        for (int i = 0; i < depth; ++i) text += close;
        return text;
    };
    GameFolder game;
    game.make_archive({{"assets/worlds.json", nested("[", "]", 100000)},
                       {"assets/scenes.json", nested("{\"a\":", "}", 100000)},
                       {"assets/quests.json", "[{\"steps\": " + nested("[", "]", 40) + "}]"}});
    // Arrays and objects are both tried, since a depth count that watched only one kind of bracket
    // would let the other through. ADD_FAILURE, unlike FAIL, lets the loop go on to the second
    // name.
    for (const char* name : {"worlds.json", "scenes.json"}) {
        try {
            assets::load_json(name);
            ADD_FAILURE() << name << " was read";
        } catch (const json_read::TooDeep& e) {
            // The message carries the name as the caller asked for it, without the assets/ folder
            // the member was found in.
            EXPECT_EQ(std::string(e.what()), "'" + std::string(name) + "' is nested deeper than 128 levels");
        }
    }
    // The outer array and object add two levels to the 40, giving 42, well under the limit of 128.
    // dump() writes no spaces, so the expected text lacks the one after the colon.
    EXPECT_EQ(assets::load_json("quests.json").dump(), "[{\"steps\":" + nested("[", "]", 40) + "}]");
}

TEST(Assets, text_must_be_utf8_and_csv_rows_become_records_by_the_header) {
    GameFolder game;
    // Each table row tests something different: a comma inside quotes, doubled quotes with one
    // field too few, and a line break inside quotes with one field too many. Line ends are mixed,
    // CRLF and LF, on purpose of the same parse.
    game.make_archive({{"latin1.txt", "caf\xE9"},
                       {"table.csv", "name,price,note\r\n"
                                     "a red potion,10,\"heals, a little\"\r\n"
                                     "\"a \"\"lucky\"\" coin\",5\n"
                                     "a lantern,12,\"two\nlines\",extra\n"}});
    EXPECT_THROW(assets::load_text("latin1.txt"), std::runtime_error);
    const Json rows = assets::load_csv("table.csv");
    // Values stay strings, so 10 is "10". A missing field becomes null, and surplus fields are
    // gathered in a list under the empty key.
    const Json expected = Json::parse(R"([
        {"name": "a red potion", "price": "10", "note": "heals, a little"},
        {"name": "a \"lucky\" coin", "price": "5", "note": null},
        {"name": "a lantern", "price": "12", "note": "two\nlines", "": ["extra"]}])");
    EXPECT_EQ(rows, expected);
    // The header holds no semicolon, so it stays one column whose name is the whole line.
    EXPECT_EQ(assets::load_csv("table.csv", ';').front().begin().key(), "name,price,note");
}

TEST(Assets, list_archive_gives_folders_and_files_in_archive_order_with_either_header) {
    // The second pass stores the names unencrypted; the listing must not depend on that. Each pass
    // has its own scratch folder.
    for (bool encrypt_headers : {true, false}) {
        GameFolder game;
        game.make_archive(
            {{"sprites/", ""}, {"sprites/a.png", "a"}, {"assets/", ""}, {"assets/t.json", "{}"}},
            build_settings::archive_password(), encrypt_headers);
        EXPECT_EQ(assets::list_archive(),
                  (std::vector<std::string>{"sprites", "sprites/a.png", "assets", "assets/t.json"}));
    }
}

TEST(Assets, read_members_gives_every_file_or_the_named_ones) {
    GameFolder game;
    game.make_archive({{"sfx/", ""}, {"sfx/a.ogg", "A"}, {"sfx/music/b.ogg", "B"}, {"sfx/c.wav", ""}});
    sevenz::Reader archive = assets::open_archive(assets::archive_location());
    // Without names the two-argument form's filter is absent: the folder entry is left out and the
    // three files come in archive order. The empty c.wav still counts as a file.
    const auto all = assets::read_members(archive);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].name, "sfx/a.ogg");
    EXPECT_EQ(text_of(all[1].bytes), "B");
    EXPECT_TRUE(all[2].bytes.empty());

    // With names, the results follow the order of the request, not of the archive, so b.ogg comes
    // first.
    const std::vector<std::string> targets = {"sfx/music/b.ogg", "sfx/a.ogg"};
    const auto some = assets::read_members(archive, targets);
    ASSERT_EQ(some.size(), 2u);
    EXPECT_EQ(some[0].name, "sfx/music/b.ogg");
    EXPECT_EQ(text_of(some[1].bytes), "A");

    // Only the case of one letter differs, and that is enough to throw.
    const std::vector<std::string> missing = {"sfx/A.ogg"};
    EXPECT_THROW(assets::read_members(archive, missing), assets::MemberNotFound);
}

TEST(Assets, replacing_a_folder_keeps_everything_else_and_leaves_names_in_clear) {
    GameFolder game;
    // portraits2 is the trap: it begins with "portraits" but is another folder, so a replacement
    // that compared bare prefixes would drop it.
    game.make_archive({{"assets/", ""},
                       {"assets/exits.json", "[7]"},
                       {"portraits/", ""},
                       {"portraits/old.png", "old"},
                       {"portraits2/keep.png", "keep"},
                       {"sprites/s.png", "sprite"},
                       {"top.txt", "top"}});
    write_file(game.dir() / "new" / "hero.png", std::string("hero"));
    write_file(game.dir() / "new" / "sub" / "deep.png", std::string("deep"));

    assets::update_folder_in_archive("portraits", game.dir() / "new");

    // The survivors keep their order, and the new folder goes to the end with entries for itself
    // and its subfolder. old.png is gone, since the folder is replaced and not merged.
    EXPECT_EQ(assets::list_archive(),
              (std::vector<std::string>{"assets", "assets/exits.json", "portraits2/keep.png", "sprites/s.png",
                                        "top.txt", "portraits", "portraits/hero.png", "portraits/sub",
                                        "portraits/sub/deep.png"}));
    EXPECT_EQ(assets::load_json("exits.json"), Json::parse("[7]"));
    EXPECT_EQ(text_of(assets::load_bytes("portraits/hero.png")), "hero");
    EXPECT_EQ(text_of(assets::load_bytes("portraits/sub/deep.png")), "deep");
    EXPECT_EQ(text_of(assets::load_bytes("top.txt")), "top");
    // The names can be listed without the password; the contents still need it.
    sevenz::Reader clear = sevenz::Reader::open("data/assets.7z", "");
    // Five members survive and four are new.
    EXPECT_EQ(clear.entries().size(), 9u);
    EXPECT_THROW(clear.read(*clear.find("top.txt")), sevenz::Error);
    // One entry in data/ means the rewrite left no working file beside the archive.
    EXPECT_EQ(std::distance(fs::directory_iterator(game.dir() / "data"), fs::directory_iterator()), 1);
}

TEST(Assets, replacing_with_an_empty_folder_or_adding_a_new_one) {
    GameFolder game;
    game.make_archive({{"sprites/a.png", "a"}, {"assets/t.json", "{}"}});
    fs::create_directories(game.dir() / "empty");
    assets::update_folder_in_archive("sprites", game.dir() / "empty");
    // sprites had no folder entry before. Replaced by an empty folder, it loses a.png and remains
    // as a bare entry, now behind assets/t.json.
    EXPECT_EQ(assets::list_archive(), (std::vector<std::string>{"assets/t.json", "sprites"}));
    write_file(game.dir() / "faces" / "f.png", std::string("f"));
    assets::update_folder_in_archive("portraits", game.dir() / "faces");
    EXPECT_EQ(assets::list_archive(),
              (std::vector<std::string>{"assets/t.json", "sprites", "portraits", "portraits/f.png"}));
}

TEST(Assets, a_failed_replacement_leaves_the_old_archive_as_it_was) {
    GameFolder game;
    // Neither the archive nor src exists yet, and the missing archive is the one reported.
    EXPECT_THROW(assets::update_folder_in_archive("sprites", game.dir() / "src"), assets::ArchiveNotFound);
    EXPECT_FALSE(fs::exists("data/assets.7z"));

    game.make_archive({{"sprites/a.png", "a"}});
    // Taken as raw bytes, so even a rewrite with the same members would be noticed.
    const sevenz::Bytes before = read_file("data/assets.7z");
    EXPECT_THROW(assets::update_folder_in_archive("sprites", game.dir() / "no such folder"),
                 fs::filesystem_error);
    // The source folder exists this time, so the refusal can only come from the ".." in the target
    // name.
    EXPECT_THROW(assets::update_folder_in_archive("../sprites", game.dir().path()), std::invalid_argument);
    EXPECT_EQ(read_file("data/assets.7z"), before);

    fs::copy_file(fs::path(GRAVINDOR_SOURCE_DIR) / "tests" / "fixtures" / "sevenz" / "climbing_name.7z",
                  "data/assets.7z", fs::copy_options::overwrite_existing);
    const sevenz::Bytes hostile = read_file("data/assets.7z");
    // With a valid source folder in place, the member name inside the archive is the only thing
    // left to refuse.
    fs::create_directories(game.dir() / "src");
    try {
        assets::update_folder_in_archive("sprites", game.dir() / "src");
        FAIL() << "repacked an archive with a climbing member name";
    } catch (const sevenz::Error& e) {
        EXPECT_NE(std::string(e.what()).find("refused member name '../evil.txt'"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(read_file("data/assets.7z"), hostile);
    // Unpacking ../evil.txt from data/ would have put it here.
    EXPECT_FALSE(fs::exists(game.dir() / "evil.txt"));
}

}  // namespace
