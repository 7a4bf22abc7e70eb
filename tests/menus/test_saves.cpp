/*
 * Saves a hero, reads the file back and restores it, and does the same with damaged, older and
 * oddly named saves. State moves from player, bag and setup through save_dict into a pickle file,
 * and restore_game brings it back or refuses the file as a whole. The fixture builds a small world
 * first, because a save names the hero's map and a restore looks that name up in world_list. The
 * last test kills a child process while it writes, to show that a whole save is on disk at
 * whatever moment the write stops.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <random>

#include "tests/menus/menus_fixture.h"
#include "world/maps.h"
#include "world/world_lists.h"

using namespace gravindor;
using menus_test::Menus;
namespace fs = std::filesystem;

namespace {

// A save file of hand-made pickle bytes.
void write_bytes(const fs::path& path, const std::string& bytes) {
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file when the caller goes on to read it.
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

// Gives the tests a world of three maps: Throne room at index 0, Castle at 1 and Forest at 2. The
// hero starts in the Castle, so a restore that falls back to the throne room can be told from one
// that finds the right map. The tests use these indexes directly, so the order of the maps must
// stay.
class Saves : public Menus {
  protected:
    void SetUp() override {
        Menus::SetUp();
        for (const char* name : {"Throne room", "Castle", "Forest"})
            place<grid_map>(std::make_shared<Json>(Json{{"name", name}, {"bg_music", "sfx/music/town.ogg"}}));
        // The pointer and the number describe the same place and are set together; a save stores
        // the map's name and its number.
        player.location = &world_list[1];
        player.map = 1;
    }
    void TearDown() override {
        clear_world();
        Menus::TearDown();
    }

    // A hero well into a game, so every kind of field holds something.
    static void play_a_while() {
        player.name = "Anna";
        player.coords = {7, 3};
        player.level = 4;
        player.hp = {12, 30};
        player.mp = {0, 5};
        player.maps = {"Castle"};
        player.visited_coords = {{"Castle", 1, 2}};
        player.map_marks = {{"Castle", 4, 4, "well"}};
        player.restore_items = Json::array({Json::array({"gate", Json::array({3, 4}), true})});
        player.kills = Json{{"rat", 3}, {"bat", 1}};
        player.spells = {"heal"};
        player.flags = {"met:king", "unlocked:gate"};
        player.quests = {{"start", 2}};
        player.side_quests = Json{{"npc7", {{"state", 1}, {"base", "x"}}}};
        player.searchables = {{1, {2, 2}}};
        player.quick_items[9] = "potion";
        player.rank = "Sir";
        player.roster.set("Bryn", ally_entry::from_json(Json{{"name", "Bryn"}, {"level", 2}}));
        player.party = {"Bryn"};
        // Five past six in the evening: the restore test expects hour 18 to be spoken as 6:05 P.M.
        player.time = {18, 5};
        player.id_code = "MBSabc0123456789abcdefghijklmnopqrstuvw";
        bag.gold = 40;
        bag.items = {"potion", "potion"};
        bag.party_armor = {"cap"};
        setup.narrator_voice = Json::array({"model.onnx", "amy", "0", "Amy"});
    }
};

TEST_F(Saves, a_save_holds_every_key_in_order_and_python_reads_the_same_values) {
    play_a_while();
    save_game();
    ASSERT_TRUE(fs::exists(save_file("Anna")));
    PyValue saved = window::unpack("/saves/Anna.mbs");
    // The count and the first and last keys pin the layout of the file; a field added to the save
    // has to be counted here too.
    ASSERT_EQ(saved.as_dict().size(), 61u);
    EXPECT_EQ(saved.as_dict().begin()->key, PyValue("name"));
    EXPECT_EQ((saved.as_dict().end() - 1)->key, PyValue("enhanced_voicing"));
    // The file holds the map's name, since a pointer would mean nothing in a later run. Saving
    // must put the name into the file without touching the hero's own location, as the next check
    // shows.
    EXPECT_EQ(saved.as_dict().at("location"), PyValue("Castle"));
    EXPECT_EQ(player.location, &world_list[1]);
    // Compared as JSON text, so a different order of keys fails as well as a different value.
    EXPECT_EQ(python_reads(save_file("Anna")), pickle::to_json_text(saved));
}

TEST_F(Saves, saving_in_map_mode_writes_nothing_and_plays_the_error_cue) {
    player.name = "Anna";
    // Map mode blocks the save before a file is created.
    player.in_map = true;
    save_game();
    EXPECT_FALSE(fs::exists(save_file("Anna")));
    EXPECT_EQ(plays_of("sfx/error.ogg"), 1u);
}

TEST_F(Saves, a_restored_save_gives_back_the_game_that_was_saved) {
    play_a_while();
    save_game();
    const std::string before = pickle::to_json_text(save_dict());
    reset_game_state();
    // Moves the hero off the Castle, so the location checked below can only have come from the
    // save.
    player.location = &world_list[0];
    ASSERT_TRUE(restore_game("/saves/Anna.mbs"));
    // A second save made from the restored game must match the first, which covers the fields of
    // the save in one comparison.
    EXPECT_EQ(pickle::to_json_text(save_dict()), before);
    EXPECT_EQ(player.location, &world_list[1]);
    EXPECT_TRUE(said(narrator_case("Restoring Anna's adventure. Location: Castle. Time: evening 6:05 P.M.")));
}

TEST_F(Saves, the_settings_patch_rewrites_the_per_save_options_and_nothing_else) {
    play_a_while();
    save_game();
    PyValue save = window::unpack("/saves/Anna.mbs");
    save.as_dict().erase("enhanced_voicing");  // an older save, to see a missing key join at the end
    window::pack(save, "/saves/Anna.mbs");
    setup.music_volume = 0.4;
    setup.idle_look = false;
    // One call writes the settings file and also patches the hero's existing save.
    save_settings();
    PyValue patched = window::unpack("/saves/Anna.mbs");
    const auto& d = patched.as_dict();
    EXPECT_EQ(d.at("music_volume"), PyValue(0.4));
    EXPECT_EQ(d.at("idle_look"), PyValue(false));
    std::vector<std::string> tail;
    // A key already in the save keeps its place and a new one joins at the end. With
    // enhanced_voicing erased the save ends at narrator_speed, and the patch then adds three keys
    // behind it, the last two of which save_game had not written.
    for (auto it = d.end() - 5; it != d.end(); ++it) tail.push_back(it->key.as_text());
    EXPECT_EQ(tail, (std::vector<std::string>{"narrator_voice", "narrator_speed", "enhanced_voicing",
                                              "ally_chatter", "idle_look"}));
    EXPECT_EQ(d.at("gold"), PyValue(40));
    EXPECT_EQ(setting("music_volume"), PyValue(0.4));

    // Both settings are moved away from the patched values, so the restore has to bring 0.4 and
    // false back itself.
    setup.music_volume = 0.9;
    setup.idle_look = true;
    ASSERT_TRUE(restore_game("/saves/Anna.mbs"));
    EXPECT_DOUBLE_EQ(setup.music_volume, 0.4);
    EXPECT_FALSE(setup.idle_look);
}

TEST_F(Saves, a_hostile_or_damaged_save_is_refused_runs_nothing_and_changes_nothing) {
    // Each row is refused for a different reason: what its pickle asks for, an early end, no
    // content, or a value that is not a dictionary.
    const std::vector<std::pair<const char*, std::string>> files = {
        {"call", "cposix\nsystem\n(S'touch pwned'\ntR."},
        {"class", "\x80\x05\x8c\x08__main__\x94\x8c\x04hero\x94\x93\x94)\x81\x94."},
        {"truncated", "\x80\x05}\x94(\x8c\x04name"},
        {"empty", ""},
        {"not a dict", "\x80\x05K\x07."},
    };
    play_a_while();
    // A text picture of the whole game. Comparing it after each refusal shows that restore_game
    // changes nothing it saves before it knows the file is good.
    const std::string before = pickle::to_json_text(save_dict());
    testing::internal::CaptureStderr();
    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        write_bytes(root() / "saves" / "Bad.mbs", bytes);
        EXPECT_FALSE(restore_game("/saves/Bad.mbs"));
        EXPECT_EQ(pickle::to_json_text(save_dict()), before);
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[save] /saves/Bad.mbs could not be read: "), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(root() / "pwned"));
    EXPECT_TRUE(said(narrator_case("That saved game could not be loaded. It may be damaged.")));
}

TEST_F(Saves, a_save_with_a_value_of_the_wrong_kind_is_refused_whole) {
    const std::vector<std::pair<const char*, PyValue>> faults = {
        {"hp", "lots"},
        {"quick_items", PyValue::list({"a"})},
        {"gold", 2.5},
        {"flags", PyValue::list({1})},
        {"tts", PyValue::list({0, 285})},
        {"kills", PyValue::list()},
    };
    for (const auto& [key, value] : faults) {
        SCOPED_TRACE(key);
        PyValue save = PyValue::dict();
        save.as_dict().set("name", "Mallory");
        // The name and the volume are valid and stand before the faulty value. A restore that
        // applied the keys one by one would have changed both by the time it met the fault, so the
        // two checks below show that the save is tested in full first.
        save.as_dict().set("music_volume", 0.8);
        save.as_dict().set(key, value);
        window::pack(save, "/saves/Mallory.mbs");
        EXPECT_FALSE(restore_game("/saves/Mallory.mbs"));
        EXPECT_NE(player.name, "Mallory");
        EXPECT_NE(setup.music_volume, 0.8);
    }
}

TEST_F(Saves, a_location_naming_no_map_falls_back_to_the_map_number_then_the_throne_room) {
    PyValue save = PyValue::dict();
    save.as_dict().set("name", "Ann");
    save.as_dict().set("location", "Nowhere");
    save.as_dict().set("map", 2);
    window::pack(save, "/saves/A.mbs");
    ASSERT_TRUE(restore_game("/saves/A.mbs"));
    EXPECT_EQ(player.location, &world_list[2]);

    // Only three maps exist, so 17 helps no more than the unknown name does: the hero lands on map
    // 0, and the number is corrected along with the location.
    save.as_dict().set("map", 17);
    window::pack(save, "/saves/A.mbs");
    ASSERT_TRUE(restore_game("/saves/A.mbs"));
    EXPECT_EQ(player.location, &world_list[0]);
    EXPECT_EQ(player.map, 0);

    // The number 1 would be a valid map, but it is used only when a location is given and cannot
    // be found.
    save.as_dict().erase("location");
    save.as_dict().set("map", 1);
    window::pack(save, "/saves/A.mbs");
    ASSERT_TRUE(restore_game("/saves/A.mbs"));
    EXPECT_EQ(player.location, &world_list[0]);  // a missing location is the throne room
}

TEST_F(Saves, older_saves_bring_their_navigation_cue_setting_and_empty_story_lists) {
    const std::vector<std::tuple<const char*, PyValue, int>> cases = {
        {"nav_assist", 0, 0}, {"speak_walls", false, 0}, {"nav_assist", 1, 1}, {"other", 0, 1}};
    for (const auto& [key, value, cues] : cases) {
        SCOPED_TRACE(key);
        // Starting from 1 shows that a 0 really came from the older key; the row with an unrelated
        // key must leave the cues on.
        setup.blind_nav_cues = 1;
        // The save holds neither list, and the restore must empty them rather than let the
        // previous hero's story carry over.
        player.flags = {"old"};
        player.seen_scenes = {"old"};
        PyValue save = PyValue::dict();
        save.as_dict().set("name", "Old");
        save.as_dict().set(key, value);
        window::pack(save, "/saves/Old.mbs");
        ASSERT_TRUE(restore_game("/saves/Old.mbs"));
        EXPECT_EQ(setup.blind_nav_cues, cues);
        EXPECT_TRUE(player.flags.empty());
        EXPECT_TRUE(player.seen_scenes.empty());
    }
}

TEST_F(Saves, save_file_names_are_safe_and_distinct_while_the_name_stays_as_typed) {
    // Chosen to collide under simple rules. Turning slashes into underscores would give "a/b",
    // "a_b" and "a\b" one stem, and cutting at 64 characters would do the same to the two long
    // names. "settings" must not land on the settings file, and the empty name still needs a stem.
    const std::vector<std::string> names = {
        "../../etc/passwd",    "a/b",      "a_b", "a\\b", ".hidden", "Tab\there", std::string(300, 'x'),
        std::string(301, 'x'), "settings", ""};
    std::set<std::string> stems;
    for (const std::string& name : names) {
        const std::string stem = save_file_stem(name);
        SCOPED_TRACE(name);
        EXPECT_EQ(stem.find('/'), std::string::npos);
        EXPECT_EQ(stem.find('\\'), std::string::npos);
        EXPECT_NE(stem.front(), '.');
        EXPECT_LE(stem.size(), 64u);
        for (char c : stem) EXPECT_GE(static_cast<unsigned char>(c), 0x20);
        stems.insert(stem);
    }
    // A set drops duplicates, so equal sizes mean that no two heroes share a file.
    EXPECT_EQ(stems.size(), names.size());
    EXPECT_EQ(save_file_stem("Anna"), "Anna");
    EXPECT_EQ(save_file_stem("Jean-Luc d'Arc"), "Jean-Luc d'Arc");

    player.name = "../escape";
    save_game();
    // This is where the name would lead if it were joined to the saves folder as typed. The
    // restore below shows that the full name still travels inside the file.
    EXPECT_FALSE(fs::exists(root() / "escape.mbs"));
    const std::vector<std::string> files = find_restore_files();
    ASSERT_EQ(files.size(), 1u);
    ASSERT_TRUE(restore_game("/saves/" + files[0]));
    EXPECT_EQ(player.name, "../escape");
}

TEST_F(Saves, the_saves_folder_is_listed_sorted_without_the_settings_file) {
    for (const char* f : {"Zed.mbs", "Anna.mbs", "settings.mbs", "Copy.mbs.bak", "Upper.MBS", "notes.txt"})
        write_bytes(root() / "saves" / f, "");
    // The extension is matched by exact case and may be followed by more: "Copy.mbs.bak" is
    // listed, "Upper.MBS" is not.
    EXPECT_EQ(find_restore_files(), (std::vector<std::string>{"Anna.mbs", "Copy.mbs.bak", "Zed.mbs"}));
    // Listing a folder that is gone gives an empty list and creates the folder again.
    fs::remove_all(root() / "saves");
    EXPECT_TRUE(find_restore_files().empty());
    EXPECT_TRUE(fs::is_directory(root() / "saves"));
}

TEST_F(Saves, restore_menu_reports_no_saves_and_refuses_a_single_damaged_one) {
    // No keys are scripted, so neither call may wait for a choice: one finds nothing to list, and
    // the other has a single save and tries it directly.
    EXPECT_FALSE(restore_menu());
    EXPECT_TRUE(said("There are no saved games on file."));
    write_bytes(root() / "saves" / "Broken.mbs", "garbage");
    EXPECT_FALSE(restore_menu());
    EXPECT_NE(player.name, "Broken");
}

TEST_F(Saves, restore_menu_lists_the_heroes_and_restores_the_one_chosen) {
    for (const char* name : {"Anna", "Bryn"}) {
        player.name = name;
        save_game();
    }
    // The hero is still called Bryn after the loop, so the name is changed to make sure that the
    // restore sets it.
    player.name = "Someone";
    choose(1);
    EXPECT_TRUE(restore_menu());
    EXPECT_EQ(player.name, "Bryn");
    EXPECT_TRUE(said("Bryn (2 of 2)"));
}

TEST_F(Saves, restore_menu_speaks_the_heroes_names_not_their_safe_file_names) {
    for (const char* name : {"Zed/", "Ava"}) {
        player.name = name;
        save_game();
    }
    write_bytes(root() / "saves" / "Broken.mbs", "garbage");
    player.name = "Someone";
    // The list shows the name stored in a save, slash included, or the file's own name if the save
    // cannot be read. That puts "Zed/" third, behind Ava and Broken.
    choose(2);  // down twice: the third entry
    EXPECT_TRUE(restore_menu());
    EXPECT_EQ(player.name, "Zed/");
    EXPECT_TRUE(said("Ava (1 of 3)"));
    EXPECT_TRUE(said("Broken (2 of 3)")) << "a save that cannot be read shows its file name";
    EXPECT_TRUE(said("Zed/ (3 of 3)"));
}

TEST_F(Saves, save_all_records_where_the_hero_stands_and_plays_the_save_sound) {
    player.name = "Anna";
    player.coords = {2, 6};
    save_all();
    // The save point holds the map's name, its number and the hero's position. It has to be set
    // before the file is written, because the same three values are expected inside the save just
    // made.
    EXPECT_EQ(player.last_save, (SavePoint{"Castle", 1, {2, 6}}));
    EXPECT_EQ(plays_of("sfx/save.ogg"), 1u);
    EXPECT_EQ(window::unpack("/saves/Anna.mbs").as_dict().at("last_save"),
              PyValue::list({"Castle", 1, PyValue::list({2, 6})}));
}

// A kill -9 at any moment of a save's write: the save reads whole every time (the old one or the
// new one), and what the write left beside it is cleared as the next start-up clears it.
TEST_F(Saves, a_save_killed_at_any_moment_of_its_write_leaves_one_whole_save_and_nothing_listed_beside_it) {
    play_a_while();
    // A long game's worth of visited tiles, so the write lasts long enough to be cut into.
    for (int i = 0; i < 60000; ++i) player.visited_coords.push_back({"Castle", i % 500, i / 500});
    const std::string path = save_path_for(player.name);
    const auto began = std::chrono::steady_clock::now();
    // Times one full write and also puts the first whole save in place, so even a kill in the
    // first round has an old save to fall back on.
    window::pack(save_dict(), path);
    // The length sets the range of the random delays, from zero to one and a half times the write.
    // A write of 20000 us gives delays up to 30000 us, so kills can fall before, during and after
    // it.
    const auto write_us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began)
            .count();
    const fs::path file = window::rel_path(path), temp = file.string() + ".tmp";
    // The fixed seed repeats the same draws, though where a kill lands still depends on how the
    // system schedules the child.
    std::mt19937 dice(7);
    int kills = 0, old_save = 0, new_save = 0, no_temp = 0, empty_temp = 0, part_temp = 0, whole_temp = 0;
    PyValue next = save_dict();
    for (int round = 0; round < 60; ++round) {
        // Marks the save with its round: in round 7 a gold of 1007 means the new save, and another
        // value means the one that was there before.
        next.as_dict().set("gold", 1000 + round);
        const pid_t child = ::fork();
        // A failed fork returns -1, and kill with -1 would signal every process this user may
        // signal, so the test must stop here.
        ASSERT_GE(child, 0);
        // The child ends with _exit, so it neither carries on with the test run nor flushes output
        // buffers copied from the parent.
        if (child == 0) {
            window::pack(next, path);
            ::_exit(0);
        }
        ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<long>(0, write_us * 3 / 2)(dice)));
        ::kill(child, SIGKILL);
        // Waiting makes sure that the child is gone before its files are examined. Until then its
        // process number cannot be reused, so the kill reaches the right process even if the child
        // had already finished.
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child that finished its write before the signal came counts as exited, not as killed.
        kills += WIFSIGNALED(status) ? 1 : 0;
        PyValue save;
        ASSERT_NO_THROW(save = pickle::read_file(file)) << "round " << round;
        const std::int64_t gold = save.as_dict().at("gold").as_int();
        (gold == 1000 + round ? new_save : old_save) += 1;
        std::error_code ec;
        // Sorts what the write left beside the save: nothing, an empty file, one that does not
        // read as a pickle, or a complete one. These counts are only reported, since they depend
        // on timing.
        if (!fs::exists(temp, ec)) {
            ++no_temp;
        } else if (fs::file_size(temp, ec) == 0) {
            ++empty_temp;
        } else {
            try {
                pickle::read_file(temp);
                ++whole_temp;
            } catch (const std::exception&) {
                ++part_temp;
            }
        }
        // The temporary file may still be there at this point, and it must not be offered as a
        // save even though ".mbs" is part of its name.
        EXPECT_EQ(find_restore_files(), std::vector<std::string>{"Anna.mbs"}) << "round " << round;
        testing::internal::CaptureStderr();
        clear_unfinished_saves();
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(fs::exists(temp, ec)) << "round " << round;
        // Clearing the leftovers must not touch the save itself.
        ASSERT_NO_THROW(pickle::read_file(file)) << "round " << round;
    }
    std::cout << "a write of " << write_us << " us killed " << kills << " times: the save was the old one "
              << old_save << " times, the new one " << new_save << "; beside it no temporary file " << no_temp
              << ", an empty one " << empty_temp << ", a part-written one " << part_temp << ", a whole one "
              << whole_temp << "\n";
    // Without at least one real kill the rounds would have shown nothing about interrupted writes.
    EXPECT_GT(kills, 0);
}
