// "Save and export": the loose files, the rebuilt archive, and the records as the export shapes them.
// python3's json module and 7zz are the peers that read what the export wrote.
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <sstream>

#include "audio/assets.h"
#include "base/build_settings.h"
#include "builder_fixture.h"
#include "combat/combat.h"
#include "game/game.h"
#include "menus/menus.h"
#include "core/game_reset.h"
#include "sensing/sensing.h"
#include "sevenz/sevenz.h"
#include "tables/tables.h"
#include "window/window.h"

namespace builder_test {
namespace {

namespace fs = std::filesystem;

// The same list builds the archives the tests start from and names the files checked afterwards,
// so a newly exported file has to be added here before any test compares it.
const std::vector<std::string> kExported = {
    "worlds.json",        "chests.json",       "exits.json",         "npcs.json",          "obstacles.json",
    "scenes.json",        "monsters.json",     "quests.json",        "hidden.json",        "weapons.json",
    "armor.json",         "shields.json",      "trinkets.json",      "bag_items.json",     "treasures.json",
    "party_weapons.json", "party_armor.json",  "party_shields.json", "party_trinkets.json"};

// Binary mode keeps the bytes exact for the comparisons. A file that can't be opened reads as an
// empty string, so a test that needs the file to exist checks that separately.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// data/assets.7z with these members (a name ending in "/" is a folder).
void make_archive(const std::vector<std::pair<std::string, std::string>>& members) {
    // The archive is written with the game's own password, because the export has to open it as it
    // would the real one. The path is relative to the working directory, as are the other data
    // paths in these tests.
    sevenz::WriteOptions options;
    options.password = build_settings::archive_password();
    sevenz::Writer w("data/assets.7z", options);
    for (const auto& [name, text] : members) {
        if (name.ends_with('/'))
            w.add_dir(name.substr(0, name.size() - 1));
        else
            w.add_file(name, std::vector<std::uint8_t>(text.begin(), text.end()), sevenz::Method::lzma2);
    }
    w.commit();
}

// Every exported file under assets/, except those named in `leave_out`, and `extra` after them.
std::vector<std::pair<std::string, std::string>> world_members(const std::vector<std::string>& leave_out = {},
                                                               std::vector<std::pair<std::string, std::string>> extra = {}) {
    // Each file starts out empty but valid: monsters.json is an object, the others are lists.
    // Because `extra` is appended without checking, a test can add a second worlds.json outside
    // assets/, or the same picture in two folders.
    std::vector<std::pair<std::string, std::string>> out = {{"assets/", ""}};
    for (const std::string& name : kExported)
        if (std::find(leave_out.begin(), leave_out.end(), name) == leave_out.end())
            out.emplace_back("assets/" + name, name == "monsters.json" ? "{}" : "[]");
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

// Name to content of every file member of an archive, and its member names in order.
struct Contents {
    // The list keeps the archive's order and marks folders with a trailing "/". The map is sorted
    // by name and holds files only, so a check on order or on folders has to use the list.
    std::vector<std::string> names;
    std::map<std::string, std::string> files;
};
Contents contents_of(const fs::path& path) {
    sevenz::Reader r = sevenz::Reader::open(path, build_settings::archive_password());
    Contents c;
    for (std::size_t i = 0; i < r.entries().size(); ++i) {
        c.names.push_back(r.entries()[i].name + (r.entries()[i].is_dir ? "/" : ""));
        if (!r.entries()[i].is_dir) {
            const auto bytes = r.read(i);
            c.files[r.entries()[i].name] = std::string(bytes.begin(), bytes.end());
        }
    }
    return c;
}

// Runs through the shell with both output streams sent to one file, so a failing check can print
// what the tool said. The result is the tool's exit code, or -1 if it was ended by a signal or
// could not be started by system(). Arguments inside `command` must already be quoted.
int run_command(const std::string& command, const fs::path& output) {
    const int status = std::system((command + " > '" + output.string() + "' 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Shares the world-building helpers among the export tests. The tests of what outlives a load call
// place_one_of_each() first, load, and then count with kinds_standing().
class Export : public Builder {
  protected:
    // One of each kind from the place menu, each on a tile of its own on map 0 (the exit leading to
    // map 2), the manager opened through the game's door each time.
    void place_one_of_each() {
        // Each menu chooses the entry that begins with the next pick; typed questions read the keys.
        std::deque<std::string>& picks = picks_;
        // A copy of the kit already in use with just its menu function replaced, so typed
        // questions go on reading the queued keys.
        BuilderKit kit = builder::handed();
        // Matching on the beginning of an entry lets a pick such as "Destination" find a line that
        // also shows its present value. The answer counts from 1, so a match on l[0] returns 1.
        kit.scroll_menu = [&picks](const std::vector<std::string>& l, bool, const std::optional<std::string>&,
                                   SDL_Surface*) -> std::optional<int> {
            // A menu with no pick left ends the test with an exception rather than waiting for an
            // answer.
            if (picks.empty()) throw NoMoreAnswers{};
            const std::string next = picks.front();
            picks.pop_front();
            for (std::size_t i = 0; i < l.size(); ++i)
                if (l[i].starts_with(next)) return static_cast<int>(i + 1);
            // Records the failure and backs out of the menu, so the report shows both the pick and
            // the entries it was looked for in.
            ADD_FAILURE() << "no entry begins with \"" << next << "\" in " << ::testing::PrintToString(l);
            return std::nullopt;
        };
        // The manager closes as "Go to coordinates" moves the designer on.
        struct Placing {
            std::vector<std::string> page;  // the kind's page, from its first line to Done
            std::vector<std::string> typed;
        };
        // Rows go with ASSET_KINDS by position, so a new kind needs a row here at the same place.
        // The exit is the one with a longer page, since its Done is refused until it has a
        // destination; "2" and "1" are its typed coordinates.
        const std::vector<Placing> placings = {
            {{"Done"}, {}},
            {{"Destination", "Type the map and the coordinates", "Emberwick", "Done"}, {"2", "1"}},
            {{"Done"}, {}},
            {{"Done"}, {}},
        };
        for (std::size_t i = 0; i < builder::ASSET_KINDS.size(); ++i) {
            const builder::AssetKind& kind = builder::ASSET_KINDS[i];
            // The picks run in the order the menus open: the place menu, the kind, that kind's own
            // page, then the travel menu that moves the hero and closes the manager.
            picks = {"Place something new", std::string(kind.place_line)};
            picks.insert(picks.end(), placings[i].page.begin(), placings[i].page.end());
            picks.insert(picks.end(), {"Maps and travel", "Go to coordinates"});
            // The page's typed answers are queued before the travel coordinates, because keys are
            // read in the order they were pressed.
            for (const std::string& t : placings[i].typed) keys->type(t).press(SDLK_RETURN);
            // The hero moves on to 3, 3, then 5, 5, 7, 7 and 9, 9, so the next kind is placed on a
            // fresh tile. The first kind goes where the calling test stood him.
            const std::string next = std::to_string(3 + 2 * static_cast<int>(i));
            keys->type(next).press(SDLK_RETURN).type(next).press(SDLK_RETURN);
            hooks::run_builder(kit);
            // A failed assertion here leaves this helper alone, not the test that called it.
            ASSERT_TRUE(said(std::string(kind.singular) + " placed.")) << kind.key;
        }
    }
    // The kinds of which the thing placed by place_one_of_each() stands in the world now; the others
    // are added to `lost`.
    static int kinds_standing(std::string& lost) {
        // A thing is recognised by the name its kind starts with, which holds because
        // place_one_of_each() never renames anything. Keys are appended to `lost`, so a caller
        // that counts twice has to clear it in between.
        int kept = 0;
        for (const builder::AssetKind& kind : builder::ASSET_KINDS) {
            const std::vector<item*> live = kind.live();
            if (std::any_of(live.begin(), live.end(), [&](const item* x) { return x->name == kind.first_name; }))
                ++kept;
            else
                lost += " " + std::string(kind.key);
        }
        return kept;
    }
    // A member rather than a local, so the queue that the menu function refers to outlives the
    // call that filled it.
    std::deque<std::string> picks_;

    // Small, but chosen for what is hard to write: accented letters, a symbol, and a dragon that
    // lies above U+FFFF, along with a fraction and a whole number held as a float.
    void small_world() {
        add_map("Caf\xc3\xa9 \xe2\x98\x95", {{"speed_offset", 0.5}, {"dim", 1.0}, {"_cache", 3}});
        make_chest("A wooden chest", 0, {3, 4}, "chest_MBSabc");
        tables::scenes_list = {make_record({{"id", "opening_1"}, {"name", "\xf0\x9f\x90\x89 dragon"}, {"steps", Json::array()}})};
    }
};

TEST_F(Export, writes_every_file_as_python_would_and_an_archive_7zz_accepts_with_the_password) {
    small_world();
    // Members outside the export, a folder, a picture and a json file of another name, are there
    // to show that they are carried over.
    make_archive(world_members({}, {{"portraits/", ""}, {"portraits/a.png", "PNG"}, {"voices.json", "{\"a\": 1}"}}));
    const std::string before = read_file("data/assets.7z");
    builder::save_world_data();

    EXPECT_TRUE(said("The changed files have been saved, and new_assets.7z has been built in your data folder. Loose "
                     "copies of the json files are in data, builder_export. Review new_assets.7z, then swap it in for "
                     "assets.7z whenever you're ready. You'll need to relaunch the game afterward to see the change."));
    EXPECT_EQ(read_file("data/assets.7z"), before) << "the data archive is only read";
    const Contents archive = contents_of("data/new_assets.7z");
    for (const std::string& name : kExported) {
        const fs::path loose = fs::path("data/builder_export") / name;
        ASSERT_TRUE(fs::exists(loose)) << name;
        const std::string text = read_file(loose);
        EXPECT_EQ(archive.files.at("assets/" + name), text) << name;
        // Python loads the file and writes it again with its own formatting; the result must match
        // byte for byte, including indentation, key order and escapes. sys.stdout.write adds no
        // line end, so the exported file must not have one either.
        const int status = run_command("/usr/bin/python3 -c 'import json,sys; sys.stdout.write(json.dumps(json.load("
                                       "open(sys.argv[1], encoding=\"utf-8\")), indent=4))' '" + loose.string() + "'",
                                       "python.txt");
        ASSERT_EQ(status, 0) << read_file("python.txt");
        EXPECT_EQ(read_file("python.txt"), text) << name;
    }
    EXPECT_NE(read_file("data/builder_export/worlds.json").find("\"name\": \"Caf\\u00e9 \\u2615\""), std::string::npos);
    EXPECT_NE(read_file("data/builder_export/scenes.json").find("\\ud83d\\udc09 dragon"), std::string::npos);
    EXPECT_EQ(archive.files.at("voices.json"), "{\"a\": 1}") << "members outside the export come over unchanged";
    EXPECT_EQ(archive.files.at("portraits/a.png"), "PNG");

    // An independent reader checks the archive, so a mistake shared by the project's own writer
    // and reader would still show.
    const int tested = run_command("7zz t -p'" + build_settings::archive_password() + "' data/new_assets.7z", "7zz.txt");
    EXPECT_EQ(tested, 0) << read_file("7zz.txt");
    EXPECT_NE(run_command("7zz l data/new_assets.7z -p", "7zz-list.txt"), 0)
        << "the member names are encrypted too:\n" << read_file("7zz-list.txt");

    // A second export of the same world gives the same members in the same order.
    builder::save_world_data();
    // Names are compared as well as files, because the file map is sorted and would hide a change
    // of order.
    const Contents again = contents_of("data/new_assets.7z");
    EXPECT_EQ(again.names, archive.names);
    EXPECT_EQ(again.files, archive.files);
}

TEST_F(Export, a_new_game_after_an_export_starts_from_the_exported_world) {
    add_map("Hall");
    stand(0, {1, 1});
    make_archive(world_members());
    // The start-up data: two people, as npcs.json had them.
    const Json mira = {{"name", "Mira"},   {"world", 0},          {"coords", {3, 4}},
                       {"id", "npc_mira"}, {"types", {"chatty"}}, {"talk", Json::array()}};
    const Json olav = {{"name", "Olav"},   {"world", 0},          {"coords", {5, 4}},
                       {"id", "npc_olav"}, {"types", {"chatty"}}, {"talk", Json::array()}};
    // A new game builds its people from these records, so a deletion that only removed the living
    // person would be undone by the next new game.
    tables::npc_dicts = {make_record(mira), make_record(olav)};
    pop_game();  // the archive's chests.json holds none
    // Looks the person up by name each time instead of keeping a pointer, because the new game
    // builds the people again.
    const auto person = [](const std::string& name) -> item* {
        for (npc* n : npc_list)
            if (n->name == name) return n;
        return nullptr;
    };
    // Olav deleted on his page, a chest placed; then exported.
    answer({4});
    answer_yes({true});
    // Checked before the dereference below, and it also proves that Olav was there to be deleted.
    ASSERT_NE(person("Olav"), nullptr);
    builder::asset_actions(*person("Olav"));
    make_chest("A new chest", 0, {7, 7}, "chest_new");
    builder::save_world_data();
    ASSERT_TRUE(said(kSavedAndExported));

    // "Start a new game" from the pause menu builds the world again.
    game_reset::new_game();
    // Mira is the control: without her, a new game that lost everybody would pass the check on
    // Olav.
    EXPECT_NE(person("Mira"), nullptr);
    EXPECT_EQ(person("Olav"), nullptr) << "the deleted person came back";
    EXPECT_TRUE(std::any_of(chest_list.begin(), chest_list.end(), [](const chest* c) {
        return c->id == "chest_new";
    })) << "the placed chest vanished";
    // And the next export writes that world.
    builder::save_world_data();
    // The first export could have been right while the start-up records were not. Exporting the
    // rebuilt world shows that the deletion and the chest reached those records too.
    const std::string npcs = read_file("data/builder_export/npcs.json");
    EXPECT_EQ(npcs.find("Olav"), std::string::npos);
    EXPECT_NE(npcs.find("Mira"), std::string::npos);
    EXPECT_NE(read_file("data/builder_export/chests.json").find("chest_new"), std::string::npos);
}

// Nothing is exported between placing and the new game, so the placed things must survive without
// help from files written by "Save and export". The second map is needed as the destination of the
// placed exit.
TEST_F(Export, what_the_builder_placed_outlives_a_load_in_the_same_game_every_kind_alike) {
    add_map("Cinderhollow");
    add_map("Emberwick");
    make_archive(world_members());
    pop_game();  // the archive's files hold nothing
    stand(0, {1, 1});
    place_one_of_each();

    // "Load a saved game" restores into a new game's world.
    game_reset::new_game();
    std::string lost;
    const int kept = kinds_standing(lost);
    EXPECT_TRUE(lost.empty()) << "gone after the load:" << lost;
    // Puts the count in the test report, where it can be read even when the test passes.
    RecordProperty("kinds_kept", kept);
    std::cout << "kinds of built thing kept across a load " << kept << " / tried " << builder::ASSET_KINDS.size()
              << "\n";
}

// A real save written before the building, then loaded as the player loads it: from the pause menu's
// "Start or Load a saved quest", and after the hero falls and the game says "Game Over!".
TEST_F(Export, what_the_builder_placed_outlives_loading_a_real_save_from_the_pause_menu_and_after_game_over) {
    add_map("Cinderhollow");
    add_map("Emberwick");
    make_archive(world_members());
    pop_game();
    stand(0, {1, 1});
    // The player's last save was written before the designer built anything.
    player.name = "Aria";
    // Music requests do nothing here, so restoring a game can ask for music without playing any.
    hooks::background_music = [](const std::optional<std::string>&, int) {};
    fs::create_directories(window::rel_path("/saves"));
    // Saved before anything is placed, so the save file can't be what brings the placed things
    // back.
    ASSERT_TRUE(save_game());
    place_one_of_each();

    // "Load a saved game", the first entry; the only save is restored without a list.
    keys->press(SDLK_RETURN);
    resume_restart(true);
    std::string lost;
    const int kept_from_pause = kinds_standing(lost);
    // Counts the spoken lines since the test began, which is why the total is 1 after the first
    // load and 2 after the second.
    const auto restored = [this] {
        return std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("Restoring "); });
    };
    // Without this check the test could pass for the wrong reason: if no save were loaded, the
    // placed things would simply still be standing.
    EXPECT_EQ(restored(), 1) << "the save was not loaded";
    EXPECT_TRUE(lost.empty()) << "gone after the load from the pause menu:" << lost;

    // The hero falls; a key after "Game Over!", then the first entry again.
    lost.clear();
    player.hp[0] = 0;
    keys->after(2.0).press(SDLK_SPACE);
    test_support::in_menu(*keys, SDLK_RETURN);
    // game_over() leaves by throwing even when the load went well, so the restored world is
    // examined after the exception has been caught.
    EXPECT_THROW(game_over(), GameOverAbort);
    EXPECT_TRUE(said("Game Over!"));
    EXPECT_EQ(restored(), 2) << "the save was not loaded";
    const int kept_after_game_over = kinds_standing(lost);
    EXPECT_TRUE(lost.empty()) << "gone after the load after Game Over:" << lost;
    std::cout << "kinds of built thing kept across a load from the pause menu " << kept_from_pause
              << ", after Game Over " << kept_after_game_over << " / tried " << builder::ASSET_KINDS.size() << "\n";
}

// hidden.json is the exception among the exported files: if the archive lacks it, it is added
// under assets/ and the new archive is still built. The small world has no hidden finds, so its
// content is an empty list.
TEST_F(Export, an_archive_without_the_hidden_finds_gets_them_inside_assets_without_a_word) {
    small_world();
    make_archive(world_members({"hidden.json"}));
    builder::save_world_data();
    EXPECT_EQ(contents_of("data/new_assets.7z").files.at("assets/hidden.json"), "[]");
    EXPECT_FALSE(said("Your assets.7z doesn't contain hidden.json, so new_assets.7z was not created. That usually means "
                      "assets.7z is older than the game's code -- make sure assets.7z and stuff come from the same "
                      "version. Your changes were still saved as loose json files in the game folder."));
}

TEST_F(Export, an_archive_missing_required_files_keeps_the_earlier_new_archive_and_says_which) {
    small_world();
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // export runs. It needn't be a real archive, since the test only asks whether its bytes stay
    // the same.
    std::ofstream("data/new_assets.7z") << "earlier";
    // Two files are left out so that the message has to join their names with "and", in the order
    // of the export.
    make_archive(world_members({"worlds.json", "npcs.json"}));
    builder::save_world_data();
    EXPECT_TRUE(said("Your assets.7z doesn't contain worlds.json and npcs.json, so new_assets.7z was not created. That "
                     "usually means assets.7z is older than the game's code -- make sure assets.7z and stuff come from "
                     "the same version. Your changes were still saved as loose json files in the game folder."));
    EXPECT_EQ(read_file("data/new_assets.7z"), "earlier");
    // The loose copies are written even when the archive is refused, which is what the spoken
    // message promises.
    EXPECT_TRUE(fs::exists("data/builder_export/worlds.json"));
}

// Covers both cases at once: portraits stand only inside assets and are moved out, while sprites
// stand in both places and are merged. For both.png the outer copy is kept; inner.png has no outer
// copy, so it is carried over.
TEST_F(Export, picture_folders_end_up_beside_assets_with_the_outer_copy_winning) {
    small_world();
    make_archive(world_members({}, {{"assets/portraits/", ""},
                                    {"assets/portraits/p.png", "P"},
                                    {"sprites/", ""},
                                    {"sprites/both.png", "outer"},
                                    {"assets/sprites/", ""},
                                    {"assets/sprites/both.png", "inner"},
                                    {"assets/sprites/inner.png", "only inside"},
                                    {"worlds.json", "[]"}}));
    builder::save_world_data();
    const Contents c = contents_of("data/new_assets.7z");
    EXPECT_EQ(c.files.at("portraits/p.png"), "P");
    EXPECT_EQ(c.files.at("sprites/both.png"), "outer");
    EXPECT_EQ(c.files.at("sprites/inner.png"), "only inside");
    for (const std::string& name : c.names) {
        // rfind with position 0 can match only at the start, so it returns 0 exactly when the name
        // begins with that folder. Folder entries are in the list too, so an empty folder left
        // behind would also fail.
        EXPECT_NE(name.rfind("assets/portraits", 0), 0u) << name;
        EXPECT_NE(name.rfind("assets/sprites", 0), 0u) << name;
    }
    // Only sprites are named, since portraits were never in two places.
    EXPECT_TRUE(said("Your assets.7z kept sprites in two places, one inside assets and one beside it. The extra copies "
                     "were left out of new_assets.7z."));
    // worlds.json stands at the top too: only that copy gets the new content.
    EXPECT_EQ(c.files.at("worlds.json"), read_file("data/builder_export/worlds.json"));
    EXPECT_EQ(c.files.at("assets/worlds.json"), "[]");
}

TEST_F(Export, an_archive_holding_a_link_is_refused_and_nothing_new_is_written) {
    small_world();
    fs::create_directories("src/assets");
    for (const std::string& name : kExported) std::ofstream("src/assets/" + name) << "[]";
    // The link is stored as a link and its target is not packed, so what matters to the test is
    // the kind of member, not what it points to.
    fs::create_symlink("/etc/passwd", "src/assets/passwd");
    // 7zz makes this archive because make_archive() adds only folders and plain files. -snl keeps
    // the link as a link and -mhe=on encrypts the member names. Running from src makes the member
    // names begin with assets/, as the export expects.
    ASSERT_EQ(run_command("cd src && 7zz a -snl -mhe=on -p'" + build_settings::archive_password() +
                              "' ../data/assets.7z assets",
                          "7zz.txt"),
              0)
        << read_file("7zz.txt");
    // Unlike missing files, which are reported in speech, a link ends the export with an exception
    // that reaches the caller.
    EXPECT_THROW(builder::save_world_data(), sevenz::Error);
    EXPECT_FALSE(fs::exists("data/new_assets.7z"));
}

TEST_F(Export, a_map_record_holds_its_own_settings_its_walls_without_fixtures_and_each_hole_once) {
    // The zone covers 0 to 5 both ways, so the hero at 1, 1 stands inside it and its footsteps
    // replace the map's own while he is there.
    Json zones = Json::parse(R"([{"name": "Bog", "coords": [0, 5, 0, 5], "foot_sounds": ["sfx/bog.ogg"]}])");
    grid_map& outside = add_map("Outside", {{"overworld", 1},
                                            {"zone_dicts", zones},
                                            {"foot_sounds", {"sfx/grass.ogg"}},
                                            {"monster_chance", 90},
                                            {"wall_holes", Json::parse("[[3, 4], [5, 5], [3, 4]]")},
                                            {"walls", Json::parse(R"([["hedge", [1, 1, 1, 1]]])")}});
    // Added to the built map's walls in the way a piece of furniture is: the third element marks
    // it as a fixture, and the exported walls must leave it out while keeping the hedge.
    outside.field("walls").push_back(Json::parse(R"(["table", [2, 2, 2, 2], {"fixture": true}])"));
    outside.field("night_monsters") = {"bat0"};
    stand(0, {1, 1});
    // The cast works because the "overworld" setting made add_map build that type; on a reference,
    // a wrong type would throw. The update is what puts the zone's settings into the live record.
    dynamic_cast<overworld&>(outside).update();
    // A precondition for the check on grass below: if the zone's sound had not taken over, finding
    // the map's own sound in the export would prove nothing.
    ASSERT_EQ(outside.info->at("foot_sounds"), Json({"sfx/bog.ogg"})) << "the zone's footsteps are underfoot";
    outside.field("_zone_music") = "x";

    const Json record = builder::world_for_export(outside);
    EXPECT_EQ(record.at("foot_sounds"), Json({"sfx/grass.ogg"}));
    EXPECT_EQ(record.at("monster_chance"), 90);
    // Neither list was given to add_map here, yet the record carries both, as empty lists.
    EXPECT_EQ(record.at("monsters"), Json::array());
    EXPECT_EQ(record.at("combat_music"), Json::array());
    EXPECT_FALSE(record.contains("night_monsters")) << "only what the map itself held when it was built";
    EXPECT_EQ(record.at("walls"), Json::parse(R"([["hedge", [1, 1, 1, 1]]])"));
    // The repeated 3, 4 is dropped and the first one keeps its place, so the order of the holes
    // doesn't change.
    EXPECT_EQ(record.at("wall_holes"), Json::parse("[[3, 4], [5, 5]]"));
    EXPECT_FALSE(record.contains("_zone_music"));
    EXPECT_FALSE(record.contains("zone_base"));
    // Also shows that the first export left the map in a state that gives the same record again.
    EXPECT_EQ(builder::world_for_export(outside), record) << "exporting twice gives the same record";
}

TEST_F(Export, exits_always_carry_their_hours_and_obstacles_lead_with_their_id) {
    add_map("Hall");
    const auto& door = make<gravindor::exit>({{"name", "door"}, {"id", "d"},  {"world", 0},       {"coords", {1, 1}},
                                              {"dest", 0},      {"dx", 1},    {"dy", 1},          {"msg", ""},
                                              {"lock_msg", ""}, {"small_key", false}, {"type", Json::array()}});
    // The door was made without any hours, so the export has to supply the three keys: null for
    // both times and an empty message.
    const Json e = builder::exit_for_export(door);
    EXPECT_TRUE(e.at("open_time").is_null());
    EXPECT_TRUE(e.at("close_time").is_null());
    EXPECT_EQ(e.at("close_msg"), "");
    EXPECT_FALSE(door.dict->contains("open_time")) << "the exit's own record is not changed";

    // This one has no id and the next has an empty one. It is there so that the sign is the second
    // obstacle, which is where the 2 in its exported id comes from.
    make<obstacle>({{"name", "rock"}, {"world", 0}, {"coords", {2, 2}}, {"passable", 0}, {"type", "cave"}});
    const auto& second = make<obstacle>(
        {{"name", "sign"}, {"world", 0}, {"coords", {3, 3}}, {"passable", 0}, {"type", "sign"}, {"id", ""}});
    const Json o = builder::obstacle_for_export(second);
    // Key order matters in the written file: id was the last key given for the sign but has to
    // come out first.
    EXPECT_EQ(o.begin().key(), "id");
    EXPECT_EQ(o.at("id"), "obstacle2");
    // The sign was made without destroy_key; the export adds it as null.
    EXPECT_TRUE(o.at("destroy_key").is_null());
}

}  // namespace
}  // namespace builder_test
