// The developer tools: exporting every placeholder as a PNG under its lookup name, and packing a
// folder of pictures into the data archive in place of its old folder.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>

#include "art2d/portraits.h"
#include "art2d/sprites.h"
#include "art2d_support.h"
#include "audio/assets.h"
#include "tests/support/build_dirs.h"

// Declared by hand because POSIX does not promise that a header does it; run_art_tool passes it on
// so that the child gets this process's environment.
extern char** environ;

namespace {

using namespace art2d_test;

std::vector<std::string> files_in(const fs::path& dir) {
    std::vector<std::string> names;
    // Lists one level only and includes folders as well as files. The iteration order is
    // unspecified, hence the sort.
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

raster::Surface load(const fs::path& path) {
    std::string error;
    auto picture = sprites::load_picture_file(path, error);
    if (!picture) throw std::runtime_error(path.string() + ": " + error);
    // The surface is moved out of the local result, so the caller becomes its owner.
    return std::move(*picture);
}

TEST(SpriteExport, writes_every_placeholder_under_its_lookup_name) {
    // Must come before any relative path is used: it makes a scratch folder the working directory,
    // and its destructor restores the old one and deletes the scratch folder.
    GameFolder game;
    // Two files stand in the folder beforehand. The text file has a name the export does not use
    // and must survive; the other has a placeholder's name and is overwritten.
    write_file("out/deep/artist.txt", text_bytes("kept"));
    write_file("out/deep/terrain_sand.png", text_bytes("an artist's picture"));
    sprites::export_all("out/deep");
    const auto names = files_in("out/deep");
    // 34 pictures and artist.txt. The sand picture was replaced, so it does not add to the count.
    EXPECT_EQ(names.size(), 35u);
    for (const char* expected : {"terrain_floor.png", "terrain_the_trees_move_to_block_your_path.png",
                                 "terrain_sand.png", "entity_circle_tan.png", "entity_hexagon_royalblue.png",
                                 "follower_monster_caller.png", "follower_companion.png", "artist.txt"})
        EXPECT_TRUE(std::find(names.begin(), names.end(), expected) != names.end()) << expected;

    // The picture read back is the drawing, the tiles opaque and the icons clear round the shape.
    const auto sand = load("out/deep/terrain_sand.png");
    // Compares pixels, not PNG bytes. The file held plain text before the export, so merely
    // loading it as a picture shows that it was rewritten.
    EXPECT_EQ(checksum(sand.get()), checksum(sprites::generate_terrain_tile("sand", "244.164.96").get()));
    const auto tan = load("out/deep/entity_circle_tan.png");
    EXPECT_EQ(checksum(tan.get()), checksum(sprites::generate_entity_sprite("circle", "210.180.140").get()));
    // The circle does not reach the corner, so the pixel there must be fully transparent.
    EXPECT_EQ(raster::get_pixel(tan.get(), 0, 0).a, 0);

    // A second export must give the same bytes and add no names, so the drawing may not depend on
    // chance or on what an earlier run left.
    const Bytes before = read_file("out/deep/terrain_forest.png");
    sprites::export_all("out/deep");
    EXPECT_EQ(read_file("out/deep/terrain_forest.png"), before);
    EXPECT_EQ(files_in("out/deep").size(), 35u);
}

TEST(SpriteExport, an_exported_picture_is_what_the_game_then_shows) {
    GameFolder game;
    // Without an argument the export goes to "sprites" under the working directory, as the last
    // check of this test confirms.
    sprites::export_all();
    EXPECT_EQ(checksum(sprites::get_terrain_sprite("bay", 64)),
              checksum(sprites::generate_terrain_tile("bay", "0.191.255").get()));
    EXPECT_TRUE(fs::exists("sprites/terrain_bay.png"));
}

TEST(PortraitExport, writes_every_monster_and_the_ordinary_ally_and_hero_of_each_gender) {
    GameFolder game;
    portraits::export_all("faces");
    const auto names = files_in("faces");
    // The folder did not exist before, so all 29 files come from the export.
    EXPECT_EQ(names.size(), 29u);
    for (const char* expected :
         {"portrait_monster_sea_serpent.png", "portrait_monster_vizoveviv.png", "portrait_ally_male.png",
          "portrait_ally_female.png", "portrait_hero_female.png"})
        EXPECT_TRUE(std::find(names.begin(), names.end(), expected) != names.end()) << expected;
    EXPECT_EQ(checksum(load("faces/portrait_hero_female.png").get()),
              checksum(portraits::generate_person_portrait("goldenrod", true).get()));
}

TEST(Packing, replaces_only_its_own_folder_of_the_archive) {
    GameFolder game;
    // One member lies in the folder to be replaced, "sprites/old.png"; the items and the portrait
    // lie outside it and must still be there afterwards.
    game.make_archive({{"assets/", {}},
                       {"assets/items.json", text_bytes("[]")},
                       {"portraits/portrait_hero_male.png", png_of(4, 4, {0, 0, 255, 255})},
                       {"sprites/old.png", png_of(4, 4, {0, 0, 255, 255})}});
    // Red, where the archived pictures are blue, so the colour read at the end tells which picture
    // was used.
    write_file("sprites/terrain_sand.png", png_of(4, 4, {255, 0, 0, 255}));
    // Neither a picture nor at the top level: packing takes subfolders and other files along too.
    write_file("sprites/extra/readme.txt", text_bytes("notes"));
    sprites::pack_archive();

    auto names = assets::list_archive();
    std::sort(names.begin(), names.end());
    for (const char* expected : {"assets/items.json", "portraits/portrait_hero_male.png",
                                 "sprites/terrain_sand.png", "sprites/extra/readme.txt"})
        EXPECT_TRUE(std::find(names.begin(), names.end(), expected) != names.end()) << expected;
    EXPECT_TRUE(std::find(names.begin(), names.end(), "sprites/old.png") == names.end());

    // The packed picture reaches the game once no loose file stands in front of it.
    fs::remove_all("sprites");
    // The sand tile is first asked for here, after the loose folder is gone. The picture is one
    // solid colour, so any pixel will do.
    EXPECT_TRUE(
        same_colour(raster::get_pixel(sprites::get_terrain_sprite("sand", 4), 1, 1), {255, 0, 0, 255}));
}

TEST(Packing, an_empty_folder_empties_the_archives_folder) {
    GameFolder game;
    game.make_archive({{"portraits/portrait_hero_male.png", png_of(4, 4, {0, 0, 255, 255})},
                       {"sprites/terrain_sand.png", png_of(4, 4, {0, 0, 255, 255})}});
    fs::create_directories("empty");
    // The source folder's name plays no part: its contents, here none, replace the "portraits/"
    // members, and "sprites/" is left alone.
    portraits::pack_archive("empty");
    const auto names = assets::list_archive();
    EXPECT_TRUE(std::find(names.begin(), names.end(), "portraits/portrait_hero_male.png") == names.end());
    EXPECT_TRUE(std::find(names.begin(), names.end(), "sprites/terrain_sand.png") != names.end());
}

TEST(Packing, a_failure_leaves_the_old_archive_as_it_was) {
    GameFolder game;
    game.make_archive({{"sprites/terrain_sand.png", png_of(4, 4, {0, 0, 255, 255})}});
    // The whole file is kept, so the later comparison would notice even a rewrite with equal
    // contents but different bytes.
    const Bytes before = read_file("data/assets.7z");
    EXPECT_ANY_THROW(sprites::pack_archive("no such folder"));
    EXPECT_EQ(read_file("data/assets.7z"), before);
    // The archive must also be alone in its folder, with no half-written file beside it.
    for (const auto& entry : fs::directory_iterator("data"))
        EXPECT_EQ(entry.path().filename(), "assets.7z") << "left behind: " << entry.path();
}

TEST(Packing, without_an_archive_says_where_it_looked) {
    GameFolder game;
    // The source folder exists and the data folder is there too, which leaves the archive as the
    // only thing missing.
    fs::create_directories("sprites");
    try {
        sprites::pack_archive();
        FAIL() << "no error";
    } catch (const assets::ArchiveNotFound& e) {
        // The message carries the absolute path, which depends on the scratch folder, so the
        // expected text is worked out at run time.
        EXPECT_EQ(std::string(e.what()), "Archive not found: " + fs::absolute("data/assets.7z").string());
    }
    // The failed packing must not create an archive either.
    EXPECT_FALSE(fs::exists("data/assets.7z"));
}

}  // namespace

namespace {

// The art tool run in the current folder; its exit status.
int run_art_tool(std::vector<std::string> args) {
    // The full path is needed because posix_spawn, unlike posix_spawnp, does not search PATH. The
    // vector is a copy, so the caller's arguments stay unchanged.
    args.insert(args.begin(), test_support::tools_dir() + "/gravindor-art");
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must not change from here until the
    // spawn. The closing null marks the end of the list.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sends the child's standard output to /dev/null; its standard error still shows up in the
    // test's output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number instead of setting errno. When it is not zero there is
    // no child to wait for.
    if (failed) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status and gives -1, which matches neither the 0 nor
    // the 2 expected below.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ArtTool, exports_the_drawn_pictures_beside_the_game_then_packs_them_into_the_archive) {
    GameFolder game;
    game.make_archive({{"assets/items.json", text_bytes("[]")}});
    // The child inherits the scratch folder as its working directory, so its files land there. The
    // later steps need them, hence a check that stops the test.
    ASSERT_EQ(run_art_tool({"export"}), 0);
    EXPECT_TRUE(fs::exists("portraits/portrait_hero_female.png"));
    EXPECT_FALSE(files_in("sprites").empty());
    ASSERT_EQ(run_art_tool({"pack", "portraits"}), 0);
    const auto names = assets::list_archive();
    EXPECT_TRUE(std::find(names.begin(), names.end(), "portraits/portrait_hero_female.png") != names.end());
    EXPECT_TRUE(std::find(names.begin(), names.end(), "assets/items.json") != names.end());
    // The export filled the sprites folder on disk as well, so packing more than the named folder
    // would show up here. rfind with position 0 tests only the start of the name.
    EXPECT_TRUE(std::none_of(names.begin(), names.end(), [](const std::string& n) { return n.rfind("sprites/", 0) == 0; }))
        << "only the portraits were asked for";
    EXPECT_EQ(run_art_tool({"paint"}), 2) << "an unknown command is refused";
}

}  // namespace
