// What the game does with a disk that will not take its files and with saves and settings it must
// not trust, played from the keys: a save with the chronicler and an option changed on a full or a
// read-only disk, the leftovers of a save cut short at start-up, a settings file with values no
// menu sets, and the restore menu over saves no game could have written.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "base/pickle.h"
#include "base/pyrules.h"
#include "hero/bag.h"
#include "npcs/npc.h"
#include "party/party.h"
#include "sensing/sensing.h"
#include "tables/tables.h"
#include "tests/journeys/journey_fixture.h"
#include "tests/support/voice_engine.h"

namespace journeys {
namespace {

fs::path game_path(const std::string& file) {
    return window::rel_path(file);
}

// A folder read-only as a read-only mount makes it, which refuses root too (the tests run as root,
// and root writes through any file's mode). Needs the right to mount, in a mount namespace of the
// test's own; false when the machine gives no such right.
bool make_read_only(const fs::path& folder) {
    static const bool own_namespace =
        ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    if (!own_namespace) return false;
    if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
    if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0)
        return true;
    ::umount2(folder.c_str(), MNT_DETACH);
    return false;
}

void make_writable(const fs::path& folder) {
    ::umount2(folder.c_str(), MNT_DETACH);
}

// A disk that is full for one file: its folder on a small file system of its own, filled, holding a
// copy of the file and links to the folder's other files (seen through a second mount of the
// folder), so the write itself fails with "No space left on device". make_writable ends it. False
// where the machine gives no right to mount.
bool make_full(const fs::path& file) {
    static const bool own_namespace =
        ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    const fs::path folder = file.parent_path();
    const fs::path real = folder.string() + ".real";
    fs::create_directories(real);
    if (!own_namespace || ::mount(folder.c_str(), real.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
        return false;
    for (const auto& entry : fs::directory_iterator(real)) {
        if (entry.path().filename() == file.filename())
            fs::copy_file(entry.path(), file);
        else
            fs::create_symlink(entry.path(), folder / entry.path().filename());
    }
    std::ofstream filler(folder / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) {
    }
    return true;
}

// The words a read-only folder is told in, or, where the machine gives no right to mount, those of
// a folder where the temporary file cannot be made (a folder stands in its place).
std::string read_only_or_blocked(const fs::path& file, bool& mounted) {
    mounted = make_read_only(file.parent_path());
    if (mounted) return "the disk is read-only";
    fs::create_directory(file.string() + ".tmp");
    return "the file could not be written";
}

// Saves of the right kinds holding what no game reaches, each refused with the field it names.
struct Refused {
    const char* file;
    const char* key;
    PyValue value;
    const char* logged;
};

std::vector<Refused> refused_saves() {
    return {
        {"East", "player_coords", PyValue::list({99999, 9}),
         "\"player_coords\" holds 99999, 9, which is off the map"},
        {"South", "player_coords", PyValue::list({5, -99999}),
         "\"player_coords\" holds 5, -99999, which is off"},
        {"Minute", "gametime", PyValue::list({5, 999999}),
         "\"gametime\" holds 999999, which no game reaches"},
        {"Wounds", "hp", PyValue::list({static_cast<std::int64_t>(INT32_MIN), 14}),
         "\"hp\" holds -2147483648, which no game reaches"},
        {"Speed", "speed", std::nan(""), "\"speed\" holds nan, which no game reaches"},
        {"Loud", "music_volume", 1e308, "\"music_volume\" holds 1e+308, which no game reaches"},
        {"Level", "level", 0, "\"level\" holds 0, which no game reaches"},
        {"Summit", "level", 1000, "\"level\" holds 1000, which no game reaches"},
        {"Mighty", "hp", PyValue::list({999999, 999999}), "\"hp\" holds 999999, which no game reaches"},
        {"Hollow", "hp", PyValue::list({0, 0}), "\"hp\" holds 0, which no game reaches"},
        {"Strong", "strength", INT32_MAX, "\"strength\" holds 2147483647, which no game reaches"},
        {"Clumsy", "agility", -50, "\"agility\" holds -50, which no game reaches"},
        {"Sick", "poison", INT32_MAX, "\"poison\" holds 2147483647, which no game reaches"},
        {"Frog", "frog", -7, "\"frog\" holds -7, which no game reaches"},
        {"Damned", "cursed", 99, "\"cursed\" holds 99, which no game reaches"},
        {"Sleepy", "sleeping", -1, "\"sleeping\" holds -1, which no game reaches"},
        {"Nameless", "name", "", "\"name\" is empty"},
        {"Lengthy", "name", std::string(5000, 'o'), "\"name\" holds 5000 characters, more than a name takes"},
    };
}

std::vector<std::string> leftovers_in(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().ends_with(".tmp"))
            out.push_back(entry.path().filename().string());
    return out;
}

class SaveFaults : public Journey {
  protected:
    // The title menu's first entry, then the restore menu's entry `position` (0 the first).
    void restore_entry(const std::string& name, std::size_t position) {
        step_after("opening the list for " + name, "Please choose an option.").after(0.3).press(SDLK_RETURN);
        step_after("choosing " + name, "Whose adventure do you wish to resume?")
            .after(0.3)
            .press(SDLK_UNKNOWN);
        for (std::size_t i = 0; i < position; ++i) keys->after(0.2).press(SDLK_DOWN);
        keys->after(0.3).press(SDLK_RETURN);
    }
    // The greeting, "Continue" on the only save, then Alt+F4 once it is restored and played.
    void continue_the_only_save_then_close() {
        step("the greeting").at(22).press(SDLK_SPACE);
        step_after("continuing", "Please choose an option.").after(0.3).press(SDLK_RETURN);
        step("playing", [this] { return window::menu_mode_depth == 0 && heard_since_last("Restoring "); })
            .after(1.0)
            .chord(SDLK_LALT, SDLK_F4);
    }
    // In play (once `line` was heard, when one is given): Pause, "Start or Load a saved quest", "Load a saved game",
    // then the restore menu's entry `position`.
    void load_from_pause(const std::string& name, std::size_t position, const std::string& line) {
        step("pausing for " + name,
             [this, line] { return window::menu_mode_depth == 0 && (line.empty() || heard_since_last(line)); })
            .after(0.5)
            .press(SDLK_ESCAPE);
        press_after("starting or loading for " + name, "Pause Menu", SDLK_END);
        keys->after(0.3).press(SDLK_UP);
        keys->after(0.3).press(SDLK_RETURN);
        press_after("loading for " + name, "Load a saved game (1 of 3)");
        step_after("choosing " + name, "Whose adventure do you wish to resume?").after(0.3).press(SDLK_UNKNOWN);
        for (std::size_t i = 0; i < position; ++i) keys->after(0.2).press(SDLK_DOWN);
        keys->after(0.3).press(SDLK_RETURN);
    }
    // A new game's hero saved with Wend by the keys; once the game is back in play after it, with the save
    // written, `make` writes the saves made from it.
    void save_at_wend_then(std::function<void()> make) {
        new_game("aria");
        place("facing Wend", 2, 19, 11, "up",
              [this] { return window::menu_mode_depth == 0 && said_since("Throne room", marks.size() - 1); });
        keys->after(1.0).press(SDLK_RETURN);
        press_after("saving", "Save your game?");
        press_after("going on after saving", "Continue?");
        step("making the saves from Aria's", [this, make = std::move(make)] {
            if (window::menu_mode_depth != 0 || !heard_since_last("Go now and may fortune smile upon you."))
                return false;
            make();
            return true;
        }).press(SDLK_UNKNOWN);
    }
    // A copy of Aria's save under `name`, changed by `change`. Read afresh for each: a value shares what it
    // holds with its copies.
    static void write_from_arias(const std::string& name, const std::function<void(PyValue::Dict&)>& change) {
        const fs::path saves = game_path("/saves");
        PyValue save = pickle::read_file(saves / "Aria.mbs");
        save.as_dict().set("name", name);
        change(save.as_dict());
        pickle::write_file(saves / (name + ".mbs"), save);
    }
    // Where `name`'s save stands in the restore menu's list of the saves `names` (0 the first).
    static std::size_t listed_at(std::vector<std::string> names, const std::string& name) {
        std::sort(names.begin(), names.end());
        return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
    }
};

TEST_F(SaveFaults, a_save_with_wend_on_a_full_or_read_only_disk_is_told_the_old_save_stays_and_play_goes_on) {
    fs::path save;
    std::string before, after_full, after_read_only, read_only_words;
    bool mounted = false;
    new_game("aria");
    place("facing Wend", 2, 19, 11, "up",
          [this] { return window::menu_mode_depth == 0 && said_since("Throne room", marks.size() - 1); });
    keys->after(1.0).press(SDLK_RETURN);
    step("saving on a full disk",
         [&] {
             if (!said_since("Save your game?", marks.size() - 1)) return false;
             save = game_path(save_path_for(player.name));
             before = bytes_of(save);
             make_full(save);
             return true;
         })
        .after(0.3)
        .press(SDLK_RETURN);
    press_after("going on after the full disk", "Continue?");
    step("asking Wend again",
         [this] {
             return window::menu_mode_depth == 0 &&
                    heard_since_last("Go now and may fortune smile upon you.");
         })
        .after(0.5)
        .press(SDLK_RETURN);
    step("saving on a read-only disk",
         [&] {
             if (!said_since("Save your game?", marks.size() - 1)) return false;
             after_full = bytes_of(save);
             make_writable(save.parent_path());
             read_only_words = read_only_or_blocked(save, mounted);
             return true;
         })
        .after(0.3)
        .press(SDLK_RETURN);
    press_after("going on after the read-only disk", "Continue?");
    step("asking Wend a third time",
         [&] {
             if (window::menu_mode_depth != 0 || !heard_since_last("Go now and may fortune smile upon you."))
                 return false;
             if (mounted) make_writable(save.parent_path());
             fs::remove_all(save.string() + ".tmp");
             after_read_only = bytes_of(save);
             return true;
         })
        .after(0.5)
        .press(SDLK_RETURN);
    press_after("saving on a good disk", "Save your game?");
    press_after("going on after saving", "Continue?");
    step("leaving",
         [this] {
             return window::menu_mode_depth == 0 &&
                    heard_since_last("Go now and may fortune smile upon you.");
         })
        .after(0.5)
        .chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(120), 0) << "play went on to the end the player chose";
    expect_said("saving on a full disk", "The game could not be saved: the disk is full.");
    expect_said("saving on a read-only disk", "The game could not be saved: " + read_only_words + ".");
    EXPECT_FALSE(heard_in("saving on a full disk", "adventure has been saved"));
    EXPECT_FALSE(heard_in("saving on a read-only disk", "adventure has been saved"));
    expect_said("saving on a good disk", "Squire Aria's adventure has been saved.");
    ASSERT_FALSE(before.empty()) << "the new game wrote no save";
    EXPECT_EQ(after_full, before) << "the full disk left the old save whole";
    EXPECT_EQ(after_read_only, before) << "the read-only disk left the old save whole";
    EXPECT_NE(bytes_of(save), before) << "the save on a good disk was written";
    EXPECT_EQ(leftovers_in(save.parent_path()), std::vector<std::string>{});
    const std::string log = errors_log();
    EXPECT_NE(log.find("Aria.mbs was not written: cannot write"), std::string::npos) << log;
    EXPECT_NE(log.find("No space left on device"), std::string::npos) << log;
    if (mounted) {
        EXPECT_NE(log.find("Read-only file system"), std::string::npos) << log;
    } else {
        std::cout << "no right to mount here: the read-only disk was stood in for by a folder\n";
    }
}

TEST_F(SaveFaults,
       an_option_changed_on_a_full_or_read_only_disk_is_told_kept_for_the_run_and_the_file_stays) {
    const fs::path settings = game_path("/data/settings.mbs");
    std::string before, during, read_only_words;
    bool mounted = false;
    step("the greeting").at(22).press(SDLK_SPACE);
    // Options, the fourth entry of a title with no saves.
    step_after("the title menu", "Please choose an option.").after(0.3).press(SDLK_END);
    keys->after(0.2).press(SDLK_UP);
    keys->after(0.3).press(SDLK_RETURN);
    press_after("the music volume", "Options Menu");
    step("louder on a full disk",
         [&] {
             if (!heard_since_last("Use the up and down keys to adjust the music volume.")) return false;
             before = bytes_of(settings);
             make_full(settings);
             return true;
         })
        .after(0.3)
        .press(SDLK_UP);
    step("louder on a read-only disk",
         [&] {
             if (!heard_since_last("could not be saved")) return false;
             make_writable(settings.parent_path());
             read_only_words = read_only_or_blocked(settings, mounted);
             return true;
         })
        .after(0.3)
        .press(SDLK_UP);
    step("confirming", [this] { return heard_since_last("Your options could not be saved: "); })
        .after(0.5)
        .press(SDLK_RETURN);
    press_after("leaving the options", "Option set.", SDLK_ESCAPE);
    step("the options again on a good disk",
         [&] {
             if (!said_since("Please choose an option.", marks.size() - 1)) return false;
             during = bytes_of(settings);
             if (mounted) make_writable(settings.parent_path());
             fs::remove_all(settings.string() + ".tmp");
             return true;
         })
        .after(0.3)
        .press(SDLK_END);
    keys->after(0.2).press(SDLK_UP);
    keys->after(0.3).press(SDLK_RETURN);
    press_after("leaving them", "Options Menu", SDLK_ESCAPE);
    step_after("quitting", "Please choose an option.").after(0.3).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(90), 0);
    expect_said("louder on a full disk", "Your options could not be saved: the disk is full.");
    expect_said("louder on a read-only disk", "Your options could not be saved: " + read_only_words + ".");
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(during, before) << "the settings file stayed as it was";
    EXPECT_NEAR(setup.music_volume, 0.19, 1e-9) << "both steps louder stood for the run";
    const PyValue stored = window::unpack("/data/settings.mbs");
    EXPECT_NEAR(stored.as_dict().at("music_volume").as_float(), 0.19, 1e-9) << "the good disk took them";
    const std::string log = errors_log();
    EXPECT_NE(log.find("settings.mbs was not written: cannot write"), std::string::npos) << log;
    EXPECT_NE(log.find("No space left on device"), std::string::npos) << log;
    if (mounted) {
        EXPECT_NE(log.find("Read-only file system"), std::string::npos) << log;
    }
}

TEST_F(SaveFaults, leftovers_of_a_save_cut_short_are_cleared_at_start_up_and_a_whole_newer_one_is_kept) {
    const fs::path saves = game_path("/saves");
    fs::create_directories(saves);
    using Clock = fs::file_time_type::clock;
    const auto earlier = Clock::now() - std::chrono::hours(2), later = Clock::now() - std::chrono::hours(1);
    struct File {
        const char* name;
        int gold;  // 0: an empty file, as a kill before the first byte leaves it
        bool later;
    };
    const File files[] = {
        {"Aria.mbs", 3, false},    {"Aria.mbs.tmp", 0, true},    // cut short before a byte was written
        {"Bryn.mbs", 4, false},    {"Bryn.mbs.tmp", 44, true},   // cut short before the rename
        {"Dara.mbs", 6, true},     {"Dara.mbs.tmp", 66, false},  // older than the save it was to replace
        {"Cole.mbs.tmp", 5, true},  // the first save of a hero, cut short before the rename
    };
    for (const File& f : files) {
        const fs::path path = saves / f.name;
        std::string stem = f.name;
        stem = stem.substr(0, stem.find('.'));
        if (f.gold)
            pickle::write_file(path, save_of(stem, f.gold));
        else
            std::ofstream(path, std::ios::binary).flush();
        fs::last_write_time(path, f.later ? later : earlier);
    }
    const std::string aria = bytes_of(saves / "Aria.mbs");
    step("the greeting").at(22).press(SDLK_SPACE);
    restore_entry("Bryn", 1);
    step("playing", [this] { return window::menu_mode_depth == 0 && heard_since_last("Restoring "); })
        .after(1.0)
        .chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(90), 0);
    for (const char* entry : {"Aria (1 of 4)", "Bryn (2 of 4)"})
        EXPECT_TRUE(said_since(entry, npos)) << entry;
    for (const std::string& line : lines)
        EXPECT_EQ(line.find(" of 7)"), std::string::npos) << "a leftover was listed: " << line;
    EXPECT_EQ(bag.gold, 44) << "Bryn's whole newer save was kept";
    EXPECT_EQ(leftovers_in(saves), std::vector<std::string>{});
    EXPECT_EQ(bytes_of(saves / "Aria.mbs"), aria);
    EXPECT_EQ(window::unpack("/saves/Dara.mbs").as_dict().at("gold"), PyValue(6));
    EXPECT_EQ(window::unpack("/saves/Cole.mbs").as_dict().at("gold"), PyValue(5));
    const std::string log = errors_log();
    EXPECT_NE(log.find("Aria.mbs.tmp was left by a write cut short and was removed"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Bryn.mbs.tmp was a whole save left by a write cut short"), std::string::npos) << log;
}

// A leftover is this save's write cut short only when it holds the hero whose name makes its file:
// one of another hero (a copy written there, a hard link to another hero's save) or of no hero is
// never made the save, however new it is. It is kept whole under a name of its own, and logged.
TEST_F(SaveFaults, a_leftover_that_holds_another_hero_or_none_is_kept_aside_and_never_replaces_the_save) {
    const fs::path saves = game_path("/saves");
    fs::create_directories(saves);
    using Clock = fs::file_time_type::clock;
    const auto earlier = Clock::now() - std::chrono::hours(2), later = Clock::now() - std::chrono::hours(1);
    PyValue nameless = save_of("Dell", 9);
    nameless.as_dict().erase("name");
    PyValue numbered = save_of("Erin", 9);
    numbered.as_dict().set("name", 12);
    // A name a file cannot hold as it is: its save's file is made from it.
    const std::string odd = "Fen/Gale";
    const std::string odd_stem = save_file_stem(odd);
    struct Case {
        std::string hero;  // the file's hero: "<hero>.mbs.tmp", and "<hero>.mbs" when it has a save
        int saved_gold;    // the save's gold; 0: no save
        std::function<void(const fs::path&)> make;  // the leftover
        bool promoted;                              // made the save
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"Tess", 3, [](const fs::path& p) { pickle::write_file(p, save_of("Bob", 50)); }, false,
         "Tess.mbs.tmp is a whole save, but it holds the hero 'Bob', whose saves are Bob.mbs, not Tess.mbs; "
         "it is "
         "kept as Tess (whole copy).mbs, which the restore menu offers"},
        {"Cara", 0, [&](const fs::path& p) { fs::create_hard_link(saves / "Bob.mbs", p); }, false,
         "Cara.mbs.tmp is a whole save, but it holds the hero 'Bob', whose saves are Bob.mbs, not Cara.mbs"},
        {"Dell", 4, [&](const fs::path& p) { pickle::write_file(p, nameless); }, false,
         "Dell.mbs.tmp is a whole save, but it names no hero, not Dell.mbs; it is kept as Dell (whole "
         "copy).mbs"},
        {"Erin", 0, [&](const fs::path& p) { pickle::write_file(p, numbered); }, false,
         "Erin.mbs.tmp is a whole save, but it names no hero"},
        {odd_stem, 6, [&](const fs::path& p) { pickle::write_file(p, save_of(odd, 66)); }, true,
         odd_stem + ".mbs.tmp was a whole save left by a write cut short; it is now " + odd_stem + ".mbs"},
    };
    pickle::write_file(saves / "Bob.mbs", save_of("Bob", 7));
    fs::last_write_time(saves / "Bob.mbs", earlier);
    const std::string bob = bytes_of(saves / "Bob.mbs");
    std::map<std::string, std::string> saved;
    for (const Case& c : cases) {
        const fs::path save = saves / (c.hero + ".mbs");
        if (c.saved_gold) {
            pickle::write_file(save, save_of(c.hero == odd_stem ? odd : c.hero, c.saved_gold));
            fs::last_write_time(save, earlier);
            saved[c.hero] = bytes_of(save);
        }
        const fs::path temp = saves / (c.hero + ".mbs.tmp");
        c.make(temp);
        fs::last_write_time(temp, later);
    }
    step("the greeting").at(22).press(SDLK_SPACE);
    step_after("quitting", "Please choose an option.").after(0.3).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(60), 0);
    const std::string log = errors_log();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hero);
        const fs::path save = saves / (c.hero + ".mbs"), copy = saves / (c.hero + " (whole copy).mbs");
        EXPECT_FALSE(fs::exists(saves / (c.hero + ".mbs.tmp"))) << "the leftover is still in the save's way";
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        if (c.promoted) {
            EXPECT_EQ(window::unpack(save_path_for(odd)).as_dict().at("gold"), PyValue(66));
            continue;
        }
        if (c.saved_gold)
            EXPECT_EQ(bytes_of(save), saved[c.hero]) << "the hero's own save was replaced";
        else
            EXPECT_FALSE(fs::exists(save)) << "another hero's save was made this hero's";
        EXPECT_TRUE(fs::is_regular_file(copy)) << "the whole leftover was not kept";
    }
    EXPECT_EQ(bytes_of(saves / "Bob.mbs"), bob) << "the hard link's save was changed";
    EXPECT_EQ(bytes_of(saves / "Cara (whole copy).mbs"), bob);
    EXPECT_EQ(window::unpack("/saves/Tess (whole copy).mbs").as_dict().at("gold"), PyValue(50));
}

TEST_F(SaveFaults, settings_out_of_range_fall_back_one_by_one_and_the_rest_of_the_file_stands) {
    PyValue settings = PyValue::dict();
    auto& d = settings.as_dict();
    d.set("update_check", false);
    d.set("music_volume", 0.11);
    d.set("narrator_speed", 1e308);
    d.set("tts", PyValue::list({0, 285, -0.5}));
    d.set("blind_nav_cues", -9);
    d.set("auto_scroll", 0);
    d.set("readout_off", 5);
    d.set("camera_view", "first");
    d.set("sound_3d", "under water");
    d.set("idle_look", false);
    d.set("narrator_voice", PyValue::list({"/etc/passwd", "x", 0, "label"}));
    window::pack(settings, "/data/settings.mbs");
    step("the greeting").at(22).press(SDLK_SPACE);
    step_after("quitting", "Please choose an option.").after(0.3).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(60), 0);
    const setup_options defaults;
    EXPECT_EQ(setup.music_volume, 0.11);
    EXPECT_EQ(setup.auto_scroll, 0);
    EXPECT_EQ(setup.camera_view, "first");
    EXPECT_FALSE(setup.idle_look);
    EXPECT_EQ(setup.narrator_speed, defaults.narrator_speed);
    EXPECT_EQ(setup.tts.volume, defaults.tts.volume);
    EXPECT_EQ(setup.blind_nav_cues, defaults.blind_nav_cues);
    EXPECT_EQ(setup.readout_off, defaults.readout_off);
    EXPECT_EQ(setup.sound_3d, defaults.sound_3d);
    EXPECT_EQ(setup.narrator_voice, defaults.narrator_voice) << "the narrator took a voice the game has not";
    const std::string log = errors_log();
    EXPECT_NE(
        log.find("settings.mbs: narrator_voice = ['/etc/passwd', 'x', 0, 'label'] is no voice the game has; "
                 "the narrator keeps its voice"),
        std::string::npos)
        << log;
    for (const char* named : {"narrator_speed = 1e+308", "tts = [0, 285, -0.5]", "blind_nav_cues = -9",
                              "readout_off = 5", "sound_3d = 'under water'"})
        EXPECT_NE(log.find(std::string("settings.mbs: ") + named + " is not a value the options take"),
                  std::string::npos)
            << named << "\n"
            << log;
}

TEST_F(SaveFaults,
       the_restore_menu_refuses_saves_no_game_reaches_names_copies_by_file_and_lists_a_huge_file_unread) {
    const fs::path saves = game_path("/saves");
    fs::create_directories(saves);
    pickle::write_file(saves / "Ann.mbs", save_of("Ann", 9));
    pickle::write_file(saves / "Ann-backup.mbs", save_of("Ann", 5));
    const std::vector<Refused> cases = refused_saves();
    for (const Refused& c : cases) {
        PyValue save = save_of(c.file, 1);
        save.as_dict().set(c.key, c.value);
        pickle::write_file(saves / (std::string(c.file) + ".mbs"), save);
    }
    // A long game's save, megabytes of visited tiles: the list needs only its hero's name.
    {
        PyValue save = save_of("Long", 1);
        PyValue tiles = PyValue::list();
        for (int i = 0; i < 600000; ++i)
            tiles.as_list().push_back(PyValue::list({"Throne room", i % 700, i / 700}));
        save.as_dict().set("visited_coords", tiles);
        pickle::write_file(saves / "Long.mbs", save);
    }
    // Far larger than any save: listing it must not read it.
    {
        const int fd = ::open((saves / "Huge.mbs").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 50 << 20), 0);
        ::close(fd);
    }
    std::vector<std::string> listed;
    for (const auto& entry : fs::directory_iterator(saves))
        listed.push_back(entry.path().filename().string());
    std::sort(listed.begin(), listed.end());
    auto position = [&](const std::string& file) {
        return static_cast<std::size_t>(std::find(listed.begin(), listed.end(), file) - listed.begin());
    };
    const std::string of = " of " + std::to_string(listed.size()) + ")";

    bool measured = false;
    long peak_growth_kb = 0, resident_kb = 0;
    auto status_kb = [](const char* field) {
        std::ifstream in("/proc/self/status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
        return -1L;
    };
    step("the greeting").at(22).press(SDLK_SPACE);
    step("opening the list with the huge file",
         [&] {
             if (!said_since("Please choose an option.", marks.size() - 1)) return false;
             // The high-water mark starts again from what the game holds now.
             std::ofstream("/proc/self/clear_refs") << "5";
             resident_kb = status_kb("VmRSS:");
             return true;
         })
        .after(0.3)
        .press(SDLK_RETURN);
    step("choosing the huge file",
         [&] {
             if (!said_since("Whose adventure do you wish to resume?", marks.size() - 1)) return false;
             peak_growth_kb = status_kb("VmHWM:") - resident_kb;
             measured = true;
             return true;
         })
        .after(0.3)
        .press(SDLK_UNKNOWN);
    for (std::size_t i = 0; i < position("Huge.mbs"); ++i) keys->after(0.2).press(SDLK_DOWN);
    keys->after(0.3).press(SDLK_RETURN);
    for (const Refused& c : cases) restore_entry(c.file, position(std::string(c.file) + ".mbs"));
    restore_entry("Ann", position("Ann.mbs"));
    step("playing", [this] { return window::menu_mode_depth == 0 && heard_since_last("Restoring "); })
        .after(1.0)
        .chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(120), 0);
    const std::string refused = "That saved game could not be loaded. It may be damaged.";
    EXPECT_TRUE(said_since("Huge, damaged (" + std::to_string(position("Huge.mbs") + 1) + of, npos));
    expect_said("choosing the huge file", refused);
    // The kernel sums resident pages from counts each processor keeps in batches, so the two readings
    // can part by a megabyte or more either way on a machine with many processors: only a growth far
    // above that is a file read.
    EXPECT_TRUE(measured) << "the peak memory was never read";
    EXPECT_LT(peak_growth_kb, 6 * 1024) << "listing the saves took memory for what the list does not say";
    std::cout << "listing " << listed.size() << " saves, a " << fs::file_size(saves / "Long.mbs") / 1024
              << " kB one and a 50 MB file among them, took the peak memory up by " << peak_growth_kb
              << " kB\n";
    for (const Refused& c : cases) expect_said("choosing " + std::string(c.file), refused);
    // A name no hero can have is not read out: its file's name stands in the list.
    EXPECT_TRUE(said_since("Lengthy (" + std::to_string(position("Lengthy.mbs") + 1) + of, npos));
    // Two saves of one hero, told apart by their files.
    for (const std::string file : {"Ann-backup.mbs", "Ann.mbs"})
        EXPECT_TRUE(said_since("Ann, file " + file + " (" + std::to_string(position(file) + 1) + of, npos))
            << file;
    EXPECT_TRUE(heard_in("choosing Ann", "Restoring Ann's adventure.")) << said_in_step(marks.size() - 2);
    EXPECT_EQ(bag.gold, 9);
    const std::string log = errors_log();
    EXPECT_NE(log.find("Huge.mbs was refused: it is larger than any save the game writes"), std::string::npos)
        << log;
    for (const Refused& c : cases)
        EXPECT_NE(log.find(std::string(c.file) + ".mbs was refused: " + c.logged), std::string::npos)
            << c.file << "\n"
            << log;
}

// What a game can drift to is held within reach as the save is restored, and the errors log says
// what was changed: health above its most, gold and keys beyond the purse, a narrator speed beyond
// the speech menu's, a place no map has.
TEST_F(SaveFaults, a_restored_save_is_held_to_what_a_game_reaches_and_each_change_is_logged) {
    const fs::path saves = game_path("/saves");
    fs::create_directories(saves);
    PyValue save = save_of("Tess", 1);
    auto& d = save.as_dict();
    d.set("hp", PyValue::list({500, 13}));
    d.set("gold", INT32_MAX);
    d.set("keys", -100);
    d.set("narrator_speed", 10.0);
    d.set("location", "Nowhere at all");
    pickle::write_file(saves / "Tess.mbs", save);
    continue_the_only_save_then_close();

    EXPECT_EQ(play(60), 0);
    EXPECT_TRUE(heard_in("continuing", "Restoring Tess's adventure. Location: Throne room."));
    EXPECT_EQ(player.hp, (std::array<int, 2>{13, 13}));
    EXPECT_EQ(bag.gold, bag_item::kMostGold);
    EXPECT_EQ(bag.keys, 0);
    EXPECT_EQ(setup.narrator_speed, window::kSlowestNarrator);
    const std::string log = errors_log();
    for (const char* named : {"\"hp\" held 500; it is now 13", "\"gold\" held 2147483647; it is now 1000000",
                              "\"keys\" held -100; it is now 0", "\"narrator_speed\" held 10; it is now 2",
                              "the location \"Nowhere at all\" names no map"})
        EXPECT_NE(log.find(std::string("Tess.mbs: ") + named), std::string::npos) << named << "\n" << log;
}

// One save can hold a field's wrong entries by the hundred thousand: the errors log takes the first
// few of each field, then how many more, so one file makes it only a few lines longer, however it
// floods its marks, its tiles, its records or its fields no game writes.
TEST_F(SaveFaults, a_save_flooded_with_wrong_entries_makes_the_errors_log_only_a_few_lines_longer) {
    const fs::path saves = game_path("/saves");
    fs::create_directories(saves);
    constexpr int kFlood = 100000;
    PyValue save = save_of("Flood", 1);
    auto& d = save.as_dict();
    PyValue marks = PyValue::list(), tiles = PyValue::list(), records = PyValue::list();
    for (int i = 0; i < kFlood; ++i) {
        marks.as_list().push_back(PyValue::list({"Throne room", 5, 9, "m" + std::to_string(i % 500)}));
        tiles.as_list().push_back(PyValue::list({"Throne room", 5, 9}));
    }
    // A mark on a map of a name longer than any line should be.
    marks.as_list().push_back(PyValue::list({std::string(100000, 'A'), 1, 1, "x"}));
    for (int i = 0; i < kFlood / 5; ++i) {
        records.as_list().push_back(PyValue::list({"no_such_thing", PyValue::list({1, 1}), true}));
        d.set("junk" + std::to_string(i), i);
    }
    d.set("map_marks", marks);
    d.set("visited_coords", tiles);
    d.set("restore_items", records);
    pickle::write_file(saves / "Flood.mbs", save);
    continue_the_only_save_then_close();

    EXPECT_EQ(play(120), 0);
    EXPECT_TRUE(heard_in("continuing", "Restoring Flood's adventure."));
    EXPECT_EQ(player.map_marks.size(), 1u);
    EXPECT_EQ(player.visited_coords.size(), 1u);
    std::istringstream log(errors_log());
    std::size_t bytes = 0, longest = 0, of_marks = 0;
    std::vector<std::string> counted;
    for (std::string line; std::getline(log, line);) {
        if (line.find("/saves/Flood.mbs") == std::string::npos) continue;
        bytes += line.size() + 1;
        longest = std::max(longest, line.size());
        of_marks += line.find(": \"map_marks\" held") != std::string::npos;
        if (line.find(" above were left out of this log") != std::string::npos) counted.push_back(line);
    }
    std::cout << "the errors log of one flooded save: " << bytes << " bytes, its longest line " << longest << "\n";
    EXPECT_LT(bytes, 16384u);
    EXPECT_LT(longest, 512u);
    EXPECT_EQ(of_marks, 5u);
    // Of 100,001 marks one is kept; of 100,000 copies of a tile, one.
    const std::vector<std::string> more = {
        "99995 more like the 5 of \"map_marks\" above", "99994 more like the 5 of \"visited_coords\" above",
        "19995 more like the 5 of \"restore_items\" above", "19995 more like the 5 of the fields no game writes above"};
    for (const std::string& m : more)
        EXPECT_TRUE(std::any_of(counted.begin(), counted.end(), [&](const std::string& l) {
            return l.find(m) != std::string::npos;
        })) << m << "\n" << testing::PrintToString(counted);
}

// From the pause menu, a save is read into a new hero, never into the hero in play: a save without
// a name is refused (play goes on with the hero as she was, and her next save is hers), and a save
// that lacks the gold and the spells gives a new hero's.
TEST_F(SaveFaults, a_save_loaded_from_the_pause_menu_takes_nothing_from_the_hero_in_play) {
    const fs::path saves = game_path("/saves");
    fs::create_directories(saves);
    PyValue tess = save_of("Tess", 5);
    tess.as_dict().set("spells", PyValue::list({"heal"}));
    pickle::write_file(saves / "Tess.mbs", tess);
    PyValue backup = save_of("Tess", 777);
    backup.as_dict().erase("name");
    backup.as_dict().set("location", "Emberwick");
    backup.as_dict().set("map", 2);
    pickle::write_file(saves / "Backup.mbs", backup);
    PyValue fresh = PyValue::dict();
    fresh.as_dict().set("name", "Fresh");
    pickle::write_file(saves / "Fresh.mbs", fresh);

    std::string name_after_refusal;
    int gold_after_refusal = -1;
    step("the greeting").at(22).press(SDLK_SPACE);
    restore_entry("Tess", 2);
    load_from_pause("Backup", 0, "Restoring Tess's adventure.");
    place("facing Wend", 2, 19, 11, "up", [&] {
        if (window::menu_mode_depth != 0 || !heard_since_last("could not be loaded")) return false;
        name_after_refusal = player.name;
        gold_after_refusal = bag.gold;
        return true;
    });
    keys->after(1.0).press(SDLK_RETURN);
    press_after("saving", "Save your game?");
    press_after("going on after saving", "Continue?");
    load_from_pause("Fresh", 1, "Go now and may fortune smile upon you.");
    step("playing", [this] { return window::menu_mode_depth == 0 && heard_since_last("Restoring "); })
        .after(1.0)
        .chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(120), 0);
    expect_said("choosing Backup", "That saved game could not be loaded. It may be damaged.");
    EXPECT_FALSE(heard_in("choosing Backup", "Restoring Tess's adventure."));
    EXPECT_EQ(name_after_refusal, "Tess");
    EXPECT_EQ(gold_after_refusal, 5) << "play went on with Tess as she was";
    const PyValue saved = window::unpack("/saves/Tess.mbs");
    EXPECT_EQ(saved.as_dict().at("gold"), PyValue(5)) << "Tess's save holds her own gold";
    EXPECT_EQ(saved.as_dict().at("location"), PyValue("Emberwick"));
    EXPECT_TRUE(heard_in("choosing Fresh", "Restoring Fresh's adventure.")) << said_in_step(marks.size() - 2);
    EXPECT_EQ(bag.gold, 0) << "a save without gold is a new hero's purse, not Tess's";
    EXPECT_EQ(player.spells, std::vector<std::string>{});
    EXPECT_NE(errors_log().find("Backup.mbs was refused: it holds no \"name\""), std::string::npos)
        << errors_log();
}

// The one keeper of the chronicle must stay where the world has him, in a voice he has: a save
// that gives him a voice the engine cannot speak, puts him off the map or takes him away is
// restored with him in his place, he mutters on as play goes on, and the game is saved with him.
TEST_F(SaveFaults, a_save_that_takes_wend_away_or_gives_him_a_broken_voice_leaves_him_where_the_world_has_him) {
    struct Case {
        const char* file;
        PyValue place;
        PyValue removed;
        PyValue voice;
        const char* logged;
    };
    const PyValue at_home = PyValue::list({19, 12});
    PyValue broken_voice = PyValue::dict();
    broken_voice.as_dict().set("speaker", 3);
    const std::vector<Case> cases = {
        {"Voice", at_home, false, broken_voice, "the voice {'speaker': 3} for 'chronicler'"},
        {"Far", PyValue::list({static_cast<std::int64_t>(INT32_MAX), static_cast<std::int64_t>(INT32_MAX)}), false,
         PyValue(), "the place [2147483647, 2147483647] for 'chronicler'"},
        {"Below", PyValue::list({static_cast<std::int64_t>(INT32_MIN), static_cast<std::int64_t>(INT32_MIN)}), false,
         PyValue(), "the place [-2147483648, -2147483648] for 'chronicler'"},
        {"Gone", at_home, true, PyValue(), "the removal True for 'chronicler'"},
    };
    const fs::path saves = game_path("/saves");
    fs::create_directories(saves);
    for (const Case& c : cases) {
        PyValue save = save_of(c.file, 1);
        save.as_dict().set("location", "Emberwick");
        save.as_dict().set("map", 2);
        save.as_dict().set("player_coords", PyValue::list({19, 14}));
        // The neural voice speaks the people's lines, the mutterings among them.
        save.as_dict().set("tts", PyValue::list({0, 285, 1.0}));
        PyValue lines = PyValue::list({"I keep the chronicle of Emberwick. Tell me your deeds, and I will write them "
                                       "down for safekeeping."});
        save.as_dict().set("restore_items",
                           PyValue::list({PyValue::list({"chronicler", c.place, lines, c.removed, c.voice})}));
        pickle::write_file(saves / (std::string(c.file) + ".mbs"), save);
    }
    std::vector<std::string> listed;
    for (const auto& entry : fs::directory_iterator(saves)) listed.push_back(entry.path().filename().string());
    std::sort(listed.begin(), listed.end());
    auto position = [&](const Case& c) {
        return static_cast<std::size_t>(std::find(listed.begin(), listed.end(), std::string(c.file) + ".mbs") -
                                        listed.begin());
    };
    std::vector<std::string> wend_after(cases.size());
    step("the greeting").at(22).press(SDLK_SPACE);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        if (i == 0)
            restore_entry(c.file, position(c));
        else
            load_from_pause(c.file, position(c), "Go now and may fortune smile upon you.");
        // Play on near him long enough for his mutterings, then talk to him and save.
        step("playing on after " + std::string(c.file),
             [this] {
                 if (window::menu_mode_depth != 0 || !heard_since_last("Restoring ")) return false;
                 // The neural voice stands in here: it takes a voice as the engine does, by its model,
                 // and gives no sound.
                 window::speech_hooks.voice_on = [] { return true; };
                 window::speech_hooks.voice_busy = [] { return false; };
                 window::speech_hooks.voiced_line = [](const std::string&, const Json& voice) {
                     if (voice.is_object()) (void)voice.at("model");
                     return mixer::Sound();
                 };
                 return true;
             })
            .after(20.0)
            .press(SDLK_UNKNOWN);
        place("facing Wend after " + std::string(c.file), 2, 19, 11, "up", [this, &wend_after, i] {
            if (window::menu_mode_depth != 0) return false;
            for (npc* n : all_npcs)
                if (n->id == "chronicler")
                    wend_after[i] = std::string(item_list.contains(n) ? "present" : "absent") + " at " +
                                    std::to_string(n->coords()[0]) + ", " + std::to_string(n->coords()[1]) +
                                    (n->piper == n->get_piper() ? ", his own voice" : ", another voice");
            return true;
        });
        keys->after(1.0).press(SDLK_RETURN);
        press_after("saving " + std::string(c.file), "Save your game?");
        press_after("going on after saving " + std::string(c.file), "Continue?");
    }
    step("leaving",
         [this] { return window::menu_mode_depth == 0 && heard_since_last("Go now and may fortune smile upon you."); })
        .after(0.5)
        .chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(120), 0) << "play went on to the end the player chose";
    const std::string log = errors_log();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.file);
        EXPECT_EQ(wend_after[i], "present at 19, 12, his own voice");
        EXPECT_TRUE(heard_in("saving " + std::string(c.file), std::string(c.file) + "'s adventure has been saved."))
            << said_in_step(marks.size() - 1);
        EXPECT_NE(log.find("/saves/" + std::string(c.file) + ".mbs: \"restore_items\" held " + c.logged),
                  std::string::npos)
            << log;
    }
    EXPECT_EQ(log.find("has run into a problem"), std::string::npos) << log;
}

// Every field the save writer writes has its reach here: a value past it is refused, or held
// within it, or left out, and each is logged with the field and the value; a field any value of its
// kind is a game's says why. The walk takes the fields from the writer, so a field added there
// without a reach fails this test.
TEST_F(SaveFaults, every_field_the_writer_writes_is_held_to_its_reach_on_restore_and_each_change_is_logged) {
    enum class Outcome { refused, held, taken };
    struct Row {
        const char* file;
        const char* key;
        PyValue value;      // the value past reach; none for a field with no reach
        Outcome expected;   // what the restore does with it
        PyValue written;    // held: what the writer writes back after the restore (none: not the value)
        std::string logged;  // the errors log's words, or why a field has no reach
        std::vector<std::pair<const char*, PyValue>> also = {};  // the save's other fields
    };
    const PyValue none;
    const auto strings = [](std::initializer_list<const char*> v) {
        PyValue out = PyValue::list();
        for (const char* x : v) out.as_list().push_back(x);
        return out;
    };
    const auto unknown_in = [&](const char* file, const char* key, const char* known) {
        return Row{file, key, strings({known, "the Moon Lance"}), Outcome::held, strings({known}),
                   "\"" + std::string(key) + "\" held 'the Moon Lance', which no game holds; it is left out"};
    };
    const auto dict_of = [](std::initializer_list<std::pair<const char*, PyValue>> entries) {
        PyValue out = PyValue::dict();
        for (const auto& [key, value] : entries) out.as_dict().set(key, value);
        return out;
    };
    const auto slots_with = [](const char* last) {
        PyValue out = PyValue::list();
        for (int i = 0; i < 9; ++i) out.as_list().push_back("nothing");
        out.as_list().push_back(last);
        return out;
    };
    const PyValue wend_lines = strings({"I keep the chronicle of Emberwick. Tell me your deeds, and I will write "
                                        "them down for safekeeping."});
    const auto wend_with = [](const PyValue& lines, const PyValue& voice) {
        return PyValue::list({"chronicler", PyValue::list({19, 12}), lines, false, voice});
    };
    const std::vector<Row> rows = {
        {"Unnamed", "name", none, Outcome::refused, none, "it holds no \"name\""},
        {"Newline", "name", "Tess\nGold", Outcome::refused, none,
         "\"name\" holds 'Tess\\nGold', with a character no name is typed with"},
        {"Bell", "name", "Te\x07ss", Outcome::refused, none, "\"name\" holds 'Te\\x07ss', with a character"},
        {"Mirror", "name", "\u202eTess", Outcome::refused, none, "\"name\" holds '\\u202eTess', with a character"},
        {"Magic", "mp", PyValue::list({0, 999}), Outcome::refused, none, "\"mp\" holds 999, which no game reaches"},
        // Level 30 with a new hero's health: the level-ups to it give more at their lowest rolls.
        {"Frail", "hp", PyValue::list({14, 14}), Outcome::refused, none, "\"hp\" holds 14, which no game reaches",
         {{"level", 30}, {"xp", 70000}}},
        {"Repel", "repelling", 51, Outcome::refused, none, "\"repelling\" holds 51, which no game reaches"},
        {"Scroll", "auto_scroll", 5, Outcome::refused, none, "\"auto_scroll\" holds 5, which no game reaches"},
        {"Cues", "blind_nav_cues", 7, Outcome::refused, none, "\"blind_nav_cues\" holds 7, which no game"},
        {"Pace", "speed", 100, Outcome::held, 1, "\"speed\" held 100; it is now 1"},
        {"Faint", "hp", PyValue::list({0, 15}), Outcome::held, PyValue::list({1, 15}), "\"hp\" held 0; it is now 1"},
        {"Under", "map", -1, Outcome::held, 0, "\"map\" held -1, which is not Throne room; it is now 0"},
        {"Over", "map", INT32_MAX, Outcome::held, 0, "\"map\" held 2147483647, which is not Throne room"},
        {"Astray", "map", 0, Outcome::held, 3, "\"map\" held 0, which is not The Vale of Gravindor; it is now 3",
         {{"location", "The Vale of Gravindor"}, {"player_coords", PyValue::list({55, 58})}}},
        {"Nowhere", "location", "Nowhere at all", Outcome::held, "Throne room",
         "the location \"Nowhere at all\" names no map"},
        {"Exit", "last_exit", PyValue::list({INT32_MAX, PyValue::list({5, 4})}), Outcome::held,
         PyValue::list({2, PyValue::list({5, 4})}), "\"last_exit\" held the map 2147483647; it is now a new hero's"},
        {"Saved", "last_save", PyValue::list({"Throne room", -1, PyValue::list({5, 9})}), Outcome::held,
         PyValue::list({"Throne room", 0, PyValue::list({5, 9})}),
         "\"last_save\" held 'Throne room' and the map -1; it is now a new hero's"},
        {"Search", "searchables", PyValue::list({PyValue::list({INT32_MAX, PyValue::list({1, 1})})}), Outcome::held,
         PyValue::list(), "\"searchables\" held the map 2147483647, which no game holds"},
        {"Visit", "visited_coords", PyValue::list({PyValue::list({"Atlantis", 1, 1})}), Outcome::held,
         PyValue::list(), "\"visited_coords\" held the map 'Atlantis', which no game holds"},
        {"Atlas", "maps", strings({"Throne room", "Atlantis"}), Outcome::held, strings({"Throne room"}),
         "\"maps\" held 'Atlantis', which no game holds"},
        {"Marks", "map_marks", PyValue::list({PyValue::list({"Atlantis", 1, 1, "x"})}), Outcome::held,
         PyValue::list(), "\"map_marks\" held the map 'Atlantis', which no game holds"},
        {"Voice", "tts", PyValue::list({-1, 285, 1.0}), Outcome::held, PyValue::list({0, 285, 1.0}),
         "\"tts\" held the voice engine -1; it is now 0"},
        {"Voices", "tts", PyValue::list({INT32_MAX, 285, 1.0}), Outcome::held, PyValue::list({0, 285, 1.0}),
         "\"tts\" held the voice engine 2147483647; it is now 0"},
        {"Learned", "xp", INT32_MAX, Outcome::held, none, "\"xp\" held 2147483647; it is now "},
        {"Rich", "gold", INT32_MAX, Outcome::held, bag_item::kMostGold, "\"gold\" held 2147483647; it is now"},
        {"Keyring", "keys", -100, Outcome::held, 0, "\"keys\" held -100; it is now 0"},
        {"Armed", "weapon", "a laser sword", Outcome::held, "nothing", "\"weapon\" held 'a laser sword'"},
        {"Guard", "shield", "a laser shield", Outcome::held, "nothing", "\"shield\" held 'a laser shield'"},
        {"Coat", "armor", "a laser coat", Outcome::held, "nothing", "\"armor\" held 'a laser coat'"},
        {"Charm", "trinket", "a laser ring", Outcome::held, "nothing", "\"trinket\" held 'a laser ring'"},
        unknown_in("Blades", "bag_weapons", "a short sword"),
        unknown_in("Mail", "bag_armor", "a padded tunic"),
        unknown_in("Bucklers", "bag_shields", "a wooden buckler"),
        unknown_in("Potions", "items", "a red potion"),
        unknown_in("Hoard", "treasures", "the Fire Ruby"),
        unknown_in("Rings", "trinkets", "a silver ring"),
        unknown_in("Arms", "party_weapons", "a militia sword"),
        unknown_in("Gear", "party_armor", "a quilted gambeson"),
        unknown_in("Shields", "party_shields", "a tower shield"),
        unknown_in("Baubles", "party_trinkets", "a lucky coin"),
        {"Spells", "spells", strings({"heal", "warp"}), Outcome::held, strings({"heal"}),
         "\"spells\" held 'warp', which no game holds"},
        {"Company", "party", strings({"Nobody"}), Outcome::held, PyValue::list(),
         "\"party\" held 'Nobody', which no game holds"},
        {"Robot", "gender", "robot", Outcome::held, "male", "\"gender\" held 'robot'; it is now 'male'"},
        {"Wizard", "classtype", "Wizard", Outcome::held, "Hero", "\"classtype\" held 'Wizard'; it is now 'Hero'"},
        // Inside the containers: an entry no game writes is left out, or its slot goes back.
        {"Quest", "quests", PyValue::list({PyValue::list({"The Moon Quest", 1}), PyValue::list({"Chaos Rising", 1})}),
         Outcome::held, PyValue::list({PyValue::list({"Chaos Rising", 1})}),
         "\"quests\" held 'The Moon Quest', which no game holds; it is left out"},
        {"Stage", "quests", PyValue::list({PyValue::list({"Chaos Rising", 99})}), Outcome::held, PyValue::list(),
         "\"quests\" held 'Chaos Rising' at the stage 99, which no game holds"},
        {"Side", "side_quests", dict_of({{"Nobody", dict_of({{"state", "active"}, {"base", 0}})}}), Outcome::held,
         PyValue::dict(), "\"side_quests\" held 'Nobody' with"},
        {"Task", "side_quests", dict_of({{"chatty10", dict_of({{"state", "won"}, {"base", 0}})}}), Outcome::held,
         PyValue::dict(), "\"side_quests\" held 'chatty10' with"},
        {"Based", "side_quests", dict_of({{"chatty10", dict_of({{"state", "active"}, {"base", INT32_MAX}})}}),
         Outcome::held, PyValue::dict(), "\"side_quests\" held 'chatty10' with"},
        {"Return", "last_exit", PyValue::list({2, PyValue::list({9999, 9999})}), Outcome::held,
         PyValue::list({2, PyValue::list({5, 4})}), "\"last_exit\" held the map 2; it is now a new hero's"},
        {"Renamed", "roster", dict_of({{"Mira", dict_of({{"name", ""}, {"level", 2}})}}), Outcome::held, none,
         "\"roster\" held 'Mira' named nothing; it is now 'Mira'"},
        {"Slain", "kills", dict_of({{"Green Slime", -5}}), Outcome::held, PyValue::dict(),
         "\"kills\" held 'Green Slime' with -5, which no game holds"},
        {"Beasts", "kills", dict_of({{"a glass dragon", 1}, {"Green Slime", 2}}), Outcome::held,
         dict_of({{"Green Slime", 2}}), "\"kills\" held 'a glass dragon' with 1, which no game holds"},
        {"Flags", "flags", strings({"no such flag"}), Outcome::held, PyValue::list(),
         "\"flags\" held 'no such flag', which no game holds"},
        // A season's present claimed in the throne room is kept; one on a map the world has not is not.
        {"Presents", "flags", strings({"gift:2026:Throne room:9,9,1,1", "gift:2026:Atlantis:1,1"}), Outcome::held,
         strings({"gift:2026:Throne room:9,9,1,1"}), "\"flags\" held 'gift:2026:Atlantis:1,1', which no game holds"},
        {"Scenes", "seen_scenes", strings({"no_such_scene"}), Outcome::held, PyValue::list(),
         "\"seen_scenes\" held 'no_such_scene', which no game holds"},
        {"Chests", "open_chests", strings({"no_such_chest"}), Outcome::held, PyValue::list(),
         "\"open_chests\" held 'no_such_chest', which no game holds"},
        {"Quick", "quick_items", slots_with("a laser potion"), Outcome::held, slots_with("nothing"),
         "\"quick_items\" held 'a laser potion', which no game holds"},
        {"Roster", "roster", dict_of({{"Mira", dict_of({{"name", "Mira"}, {"level", -5}})}}), Outcome::held, none,
         "\"roster\" held 'Mira' at the level -5; it is now 1"},
        {"Middle", "tts", PyValue::list({0, dict_of({{"a", 1}}), 1.0}), Outcome::held, PyValue::list({0, 285, 1.0}),
         "\"tts\" held {'a': 1} in its middle; it is now 285"},
        {"Rank", "rank", "", Outcome::held, "Squire", "\"rank\" held nothing, which no scene gives; it is now 'Squire'"},
        {"Ranked", "rank", std::string(10000, 'k'), Outcome::held, none, "\"rank\" held 10000 characters"},
        {"Zone", "last_zone", "", Outcome::held, "zone0", "\"last_zone\" held nothing, which no map has"},
        {"Zoned", "last_zone", std::string(10000, 'z'), Outcome::held, "zone0",
         "\"last_zone\" held 10000 characters, which no map has"},
        {"Code", "id_code", "", Outcome::held, none, "\"id_code\" held nothing, which is no hero's code"},
        {"Coded", "id_code", std::string(10000, 'c'), Outcome::held, none,
         "\"id_code\" held 10000 characters, which is no hero's code"},
        {"Marked", "map_marks", PyValue::list({PyValue::list({"Throne room", 9999, 9999, "x"})}), Outcome::held,
         PyValue::list(), "\"map_marks\" held the mark 'x' at 9999, 9999 of 'Throne room'"},
        {"Walked", "visited_coords", PyValue::list({PyValue::list({"Throne room", 9999, 1})}), Outcome::held,
         PyValue::list(), "\"visited_coords\" held the tile 9999, 1 of 'Throne room'"},
        {"Check", "update_check", -5, Outcome::refused, none, "\"update_check\" holds -5, which no game reaches"},
        {"Voicing", "enhanced_voicing", INT32_MAX, Outcome::refused, none,
         "\"enhanced_voicing\" holds 2147483647, which no game reaches"},
        {"Look", "idle_look", -5, Outcome::refused, none, "\"idle_look\" holds -5, which no game reaches"},
        {"Narrator", "narrator_voice", PyValue::list({"/etc/passwd", "x", 0, "label"}), Outcome::held, none,
         "\"narrator_voice\" held ['/etc/passwd', 'x', 0, 'label'], which is no voice the game has"},
        {"Records", "restore_items", PyValue::list({PyValue::list({"no_such_thing", PyValue::list({1, 1}), true})}),
         Outcome::held, PyValue::list(),
         "\"restore_items\" held ['no_such_thing', [1, 1], True], which no game writes; it is left out"},
        {"Voiced", "restore_items", PyValue::list({wend_with(wend_lines, dict_of({{"speaker", 3}}))}), Outcome::held,
         none, "\"restore_items\" held the voice {'speaker': 3} for 'chronicler'"},
        {"Lines", "restore_items", PyValue::list({wend_with(strings({"I am a teapot."}), PyValue())}), Outcome::held,
         none, "\"restore_items\" held the lines ['I am a teapot.'] for 'chronicler'"},
        {"Door", "restore_items", PyValue::list({PyValue::list({"castle_gate", true, "", false})}), Outcome::held,
         PyValue::list({PyValue::list({"castle_gate", false, "", false})}),
         "\"restore_items\" held the lock True for 'castle_gate'"},
        {"Well", "restore_items", PyValue::list({PyValue::list({"town_well", PyValue::list({9999, 9999}), false})}),
         Outcome::held, none,
         "\"restore_items\" held the place [9999, 9999] for 'town_well'"},
        // A field the save lacks is a new hero's, and the log says what it became; an item a quest's
        // stage needs that the save lacks is told when the save is restored.
        {"Purse", "gold", none, Outcome::held, 0, "\"gold\" was missing; it is now 0"},
        {"Potless", "items", none, Outcome::held, none, "\"items\" was missing; it is now []"},
        {"Letterless", "items", strings({"a red potion"}), Outcome::held, strings({"a red potion"}),
         "it holds no 'a sealed letter', which the quest \"The Prince's Trail\" needs at its stage 1",
         {{"quests", PyValue::list({PyValue::list({"The Prince's Trail", 1})})}}},
    };

    const fs::path saves = game_path("/saves");
    fs::create_directories(saves);
    std::vector<const Row*> tried;
    for (const Row& r : rows) {
        if (r.expected == Outcome::taken) continue;
        PyValue save = save_of(r.file, 1);
        for (const auto& [key, value] : r.also) save.as_dict().set(key, value);
        if (r.value.is_none())
            save.as_dict().erase(r.key);
        else
            save.as_dict().set(r.key, r.value);
        pickle::write_file(saves / (std::string(r.file) + ".mbs"), save);
        tried.push_back(&r);
    }
    std::vector<std::string> listed;
    for (const auto& entry : fs::directory_iterator(saves)) listed.push_back(entry.path().filename().string());
    std::sort(listed.begin(), listed.end());
    auto position = [&](const Row& r) {
        return static_cast<std::size_t>(std::find(listed.begin(), listed.end(), std::string(r.file) + ".mbs") -
                                        listed.begin());
    };

    std::vector<std::string> written_keys;
    std::vector<std::optional<PyValue>> after(tried.size());
    step("the greeting").at(22).press(SDLK_SPACE);
    bool in_play = false;
    std::string last_line = "Please choose an option.";
    for (std::size_t i = 0; i < tried.size(); ++i) {
        const Row& r = *tried[i];
        if (!in_play) {
            restore_entry(r.file, position(r));
        } else {
            load_from_pause(r.file, position(r), last_line);
        }
        if (r.expected == Outcome::refused) {
            last_line = "could not be loaded";
            continue;
        }
        // Back in play: what the writer would write now.
        step("back in play after " + std::string(r.file),
             [this, &after, &written_keys, i, &r] {
                 if (window::menu_mode_depth != 0 || !heard_since_last("Restoring ")) return false;
                 const PyValue now = save_dict();
                 if (written_keys.empty())
                     for (const auto& entry : now.as_dict()) written_keys.push_back(entry.key.as_text());
                 const PyValue* written = now.as_dict().find(r.key);
                 after[i] = written ? *written : setup.settings_dict().as_dict().at(r.key);
                 return true;
             })
            .press(SDLK_UNKNOWN);
        in_play = true;
        last_line.clear();
    }
    step("leaving", [this] { return window::menu_mode_depth == 0; }).after(1.0).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(120), 0);
    const std::string log = errors_log();
    const std::string refused_line = "That saved game could not be loaded. It may be damaged.";
    std::size_t refused = 0, held = 0, taken = 0;
    for (std::size_t i = 0; i < tried.size(); ++i) {
        const Row& r = *tried[i];
        SCOPED_TRACE(r.file);
        const std::string file = "/saves/" + std::string(r.file) + ".mbs";
        const bool was_refused = heard_in("choosing " + std::string(r.file), refused_line);
        const bool noted = log.find(file + ": ") != std::string::npos;
        const bool was_logged =
            log.find(file + (r.expected == Outcome::refused ? " was refused: " : ": ") + r.logged) !=
            std::string::npos;
        const Outcome seen = was_refused ? Outcome::refused : noted ? Outcome::held : Outcome::taken;
        refused += seen == Outcome::refused;
        held += seen == Outcome::held;
        taken += seen == Outcome::taken;
        EXPECT_EQ(static_cast<int>(seen), static_cast<int>(r.expected)) << r.key << "\n" << log;
        EXPECT_TRUE(was_logged) << r.logged;
        // The restore menu speaks the file's name for a name no entry types.
        if (std::string(r.key) == "name" && r.value.is_text()) {
            for (const std::string& line : lines)
                EXPECT_EQ(line.find(r.value.as_text()), std::string::npos) << "the list said " << line;
        }
        if (r.expected != Outcome::held) continue;
        ASSERT_TRUE(after[i]) << "the restore was not played back";
        if (r.written.is_none())
            EXPECT_NE(*after[i], r.value) << r.key;
        else
            EXPECT_EQ(*after[i], r.written) << r.key << ": " << after[i]->repr();
    }
    std::cout << "saves tried " << tried.size() << ": refused " << refused << ", held or left out " << held
              << ", taken as they stand " << taken << "\n";
    EXPECT_TRUE(heard_in("choosing Letterless", "This saved game has lost a sealed letter, which The Prince's Trail needs."))
        << said_in_step(marks.size() - 1);

    // The walk: every field the writer writes has its row here or in the refused saves' table, and
    // every field it writes as a list or a dictionary has a row that puts a wrong entry inside it.
    ASSERT_FALSE(written_keys.empty());
    std::set<std::string> reached, reached_inside;
    for (const Row& r : rows) {
        reached.insert(r.key);
        if (r.value.is_list() || r.value.is_dict()) reached_inside.insert(r.key);
    }
    for (const Refused& c : refused_saves()) {
        reached.insert(c.key);
        if (c.value.is_list() || c.value.is_dict()) reached_inside.insert(c.key);
    }
    const PyValue written_now = save_dict();
    for (const std::string& key : written_keys) {
        EXPECT_TRUE(reached.count(key)) << "the writer writes \"" << key << "\", which has no reach here";
        const PyValue& v = written_now.as_dict().at(key);
        if (v.is_list() || v.is_dict()) {
            EXPECT_TRUE(reached_inside.count(key))
                << "the writer writes \"" << key << "\" as a container, and no row reaches inside it";
        }
    }
    // Each kind of thing that writes a record of its own has a row whose record is of that kind.
    const auto kind_of = [](const item* x) -> std::string {
        if (dynamic_cast<const npc*>(x)) return "a person";
        if (dynamic_cast<const gravindor::exit*>(x)) return "an exit";
        if (dynamic_cast<const obstacle*>(x)) return "an obstacle";
        return typeid(*x).name();
    };
    std::set<std::string> record_kinds, rows_kinds;
    for (item* x : item_list) {
        player.restore_items = Json::array();
        x->do_save();
        if (!player.restore_items.empty()) record_kinds.insert(kind_of(x));
    }
    ASSERT_FALSE(record_kinds.empty());
    for (const Row& r : rows) {
        if (std::string(r.key) != "restore_items") continue;
        for (const PyValue& record : r.value.items())
            for (item* x : item_list) {
                const npc* n = dynamic_cast<const npc*>(x);
                const gravindor::exit* e = dynamic_cast<const gravindor::exit*>(x);
                const obstacle* o = dynamic_cast<const obstacle*>(x);
                const std::string id = n ? n->id : e ? e->id : o ? o->id : "";
                if (!id.empty() && record.items()[0] == PyValue(id)) rows_kinds.insert(kind_of(x));
            }
    }
    for (const std::string& kind : record_kinds)
        EXPECT_TRUE(rows_kinds.count(kind)) << kind << " writes a record no row reaches inside";
}

// Saves that pass every check of kind and range and still hold what no play makes, each made from
// the save a real game wrote at Wend and loaded from the pause menu: the hero in a wall, in a thing
// or on a person, gear in another slot's place, spells no level or cheat teaches, companions past
// their roster and catalogues, the story at two stages at once, and lists grown past their maps.
// Each is held to the world's own tables and maps, and logged.
TEST_F(SaveFaults,
       saves_a_game_never_writes_are_held_to_the_worlds_maps_and_tables_and_each_change_is_logged) {
    struct Row {
        std::string name;                          // the hero, and the save's file
        std::function<void(PyValue::Dict&)> make;  // from the real save
        std::function<std::string()> wrong;        // after the restore: what still stands, or ""
        std::function<std::string()> logged;       // read once the world is up
        int level_ups = 0;                         // the level-ups the restore gives, each a key
    };
    const auto first_named = [](const tables::Table& t) {
        for (const Record& r : t)
            if (r && r->is_object() && r->value("name", std::string()) != "nothing")
                return r->value("name", std::string());
        return std::string();
    };
    // A walker's tile as the maps and the world's things have it.
    const auto open_ground = [](const grid_map& m, Tile t) {
        if (tile_is_wall(m, t) && !is_wall_hole(m, t)) return false;
        for (item* x : item_list)
            if (x->location == &m && x->passable == 0 && x->covers(t[0], t[1])) return false;
        return true;
    };
    // What the world has, looked up once it is loaded: the town's wall tiles (from its own walls), the
    // well's and Wend's tiles, a treasure, every spell and a companion as play hires one.
    struct World {
        std::vector<Tile> walls;
        Tile well{}, wend{};
        std::string treasure;
        std::vector<std::string> every_spell;
        std::optional<ally_entry> hired;
    } w;
    const auto look_up_the_world = [&] {
        const grid_map& town = world_list[2];
        const Json& c = *town.find("coords");
        for (int y = c[2].get<int>(); y <= c[3].get<int>(); ++y)
            for (int x = c[0].get<int>(); x <= c[1].get<int>(); ++x)
                if (tile_is_wall(town, {x, y}) && !is_wall_hole(town, {x, y})) w.walls.push_back({x, y});
        for (item* x : item_list) {
            if (auto* o = dynamic_cast<obstacle*>(x); o && o->id == "town_well") w.well = o->coords();
            if (auto* n = dynamic_cast<npc*>(x); n && n->id == "chronicler") w.wend = n->home;
        }
        w.treasure = first_named(tables::treasures_dicts);
        for (const Record& r : tables::spell_list) w.every_spell.push_back(r->value("name", std::string()));
        w.hired = generate_recruit(1, std::string("fighter"), std::string("female"));
        w.hired->name = "Mira";
    };
    const auto in_town = [](PyValue::Dict& d, Tile at) {
        d.set("location", "Emberwick");
        d.set("map", 2);
        d.set("player_coords", PyValue::list({at[0], at[1]}));
    };
    const auto texts = [](const std::vector<std::string>& v) {
        PyValue out = PyValue::list();
        for (const std::string& x : v) out.as_list().push_back(x);
        return out;
    };
    const auto hero_stands = [&] {
        return player.location && open_ground(*player.location, player.coords)
                   ? std::string()
                   : "the hero stands at " + std::to_string(player.coords[0]) + ", " +
                         std::to_string(player.coords[1]);
    };
    // A companion as play hires one, and the roster and party that hold it.
    const auto with_mira = [&](const std::function<void(PyValue::Dict&)>& change, int count = 1) {
        return [&, change, count](PyValue::Dict& d) {
            PyValue roster = PyValue::dict(), party = PyValue::list();
            for (int i = 0; i < count; ++i) {
                ally_entry e = *w.hired;
                if (i) e.name += std::string(1, static_cast<char>('a' + i));
                PyValue v = e.to_pyvalue();
                if (!i) change(v.as_dict());
                roster.as_dict().set(e.name, v);
                party.as_list().push_back(e.name);
            }
            d.set("roster", roster);
            d.set("party", party);
        };
    };
    const auto mira = [] { return player.roster.find("Mira"); };
    const auto about_mira = [&](const std::function<bool(const ally_entry&)> ok, const std::string& what) {
        return [&, ok, what] { return mira() && ok(*mira()) ? std::string() : what; };
    };
    const std::vector<Row> rows = {
        {"Walled", [&](PyValue::Dict& d) { in_town(d, w.walls.at(w.walls.size() / 2)); }, hero_stands,
         [&] {
             return std::string("\"player_coords\" held " +
                                std::to_string(w.walls.at(w.walls.size() / 2)[0]) + ", " +
                                std::to_string(w.walls.at(w.walls.size() / 2)[1]) +
                                ", where no one can stand on Emberwick; it is now");
         }},
        {"Palisade", [&](PyValue::Dict& d) { in_town(d, w.walls.front()); }, hero_stands,
         [&] { return std::string("where no one can stand on Emberwick"); }},
        {"Welled", [&](PyValue::Dict& d) { in_town(d, w.well); }, hero_stands,
         [&] { return std::string("where no one can stand on Emberwick"); }},
        {"Onwend", [&](PyValue::Dict& d) { in_town(d, w.wend); }, hero_stands,
         [&] { return std::string("where no one can stand on Emberwick"); }},
        {"Crowded",
         [&](PyValue::Dict& d) {
             in_town(d, {w.wend[0], w.wend[1] + 2});
             PyValue records = d.find("restore_items") ? *d.find("restore_items") : PyValue::list();
             for (PyValue& r : records.as_list())
                 if (r.items()[0] == PyValue("chronicler"))
                     r.as_list()[1] = PyValue::list({w.wend[0], w.wend[1] + 2});
             d.set("restore_items", records);
         },
         [&] {
             for (npc* n : all_npcs)
                 if (n->id == "chronicler" && n->coords() == player.coords)
                     return std::string("Wend stands on the hero");
             return std::string();
         },
         [&] { return std::string("where no one can stand, for 'chronicler'"); }},
        {"Exited",
         [&](PyValue::Dict& d) {
             d.set("last_exit", PyValue::list({2, PyValue::list({w.walls.front()[0], w.walls.front()[1]})}));
         },
         [&] {
             return player.last_exit.map == 2 && player.last_exit.coords == w.walls.front()
                        ? "the last exit is a wall"
                        : "";
         },
         [&] {
             return std::string("\"last_exit\" held " + std::to_string(w.walls.front()[0]) + ", " +
                                std::to_string(w.walls.front()[1]) + " of the map 2, where no one can stand");
         }},
        {"Mirrored", [&](PyValue::Dict& d) { d.set("weapon", first_named(tables::shield_list)); },
         [] { return player.weapon == "nothing" ? "" : "the weapon is " + player.weapon; },
         [&] { return std::string("\"weapon\" held"); }},
        {"Swordsuit", [&](PyValue::Dict& d) { d.set("armor", first_named(tables::weapon_list)); },
         [] { return player.armor == "nothing" ? "" : "the armour is " + player.armor; },
         [&] { return std::string("\"armor\" held"); }},
        {"Potted", [&](PyValue::Dict& d) { d.set("shield", first_named(tables::bag_items_list)); },
         [] { return player.shield == "nothing" ? "" : "the shield is " + player.shield; },
         [&] { return std::string("\"shield\" held"); }},
        {"Borrowed", [&](PyValue::Dict& d) { d.set("weapon", first_named(tables::party_weapons_list)); },
         [] { return player.weapon == "nothing" ? "" : "the weapon is " + player.weapon; },
         [&] { return std::string("\"weapon\" held"); }},
        {"Gemmed", [&](PyValue::Dict& d) { d.set("bag_weapons", texts({w.treasure})); },
         [] { return bag.weapons.empty() ? "" : "the bag's weapons hold " + bag.weapons.front(); },
         [&] {
             return std::string("\"bag_weapons\" held " + py::repr_text(w.treasure) +
                                ", which no game holds");
         }},
        {"Twinned",
         [&](PyValue::Dict& d) {
             d.set("treasures", texts({w.treasure, w.treasure}));
         },
         [] { return bag.treasures.size() == 1 ? "" : std::to_string(bag.treasures.size()) + " treasures"; },
         [&] { return std::string("\"treasures\" held " + py::repr_text(w.treasure) + " once more"); }},
        {"Scholar", [&](PyValue::Dict& d) { d.set("spells", texts(w.every_spell)); },
         [] {
             return std::find(player.spells.begin(), player.spells.end(), "firebreath") == player.spells.end()
                        ? ""
                        : "firebreath is known";
         },
         [&] { return std::string("\"spells\" held 'firebreath' at the level 1, which no game holds"); }},
        {"Thrice",
         [&](PyValue::Dict& d) {
             d.set("spells", texts({"heal", "heal", "heal"}));
         },
         [] {
             return player.spells == std::vector<std::string>{"heal"} ? "" : "the spells are not heal once";
         },
         [&] { return std::string("\"spells\" held 'heal' once more"); }},
        {"Hale", with_mira([](PyValue::Dict& e) { e.set("hp", 999999); }),
         about_mira([](const ally_entry& e) { return e.hp->value() <= e.max_hp->value(); }, "Mira's health"),
         [&] { return std::string("\"roster\" 'Mira' held the health 999999"); }},
        {"Wounded", with_mira([](PyValue::Dict& e) { e.set("hp", -50); }),
         about_mira([](const ally_entry& e) { return e.hp->value() == 0; }, "Mira's health"),
         [&] { return std::string("\"roster\" 'Mira' held the health -50; it is now 0"); }},
        {"Learned", with_mira([](PyValue::Dict& e) { e.set("xp", INT32_MAX); }),
         about_mira([](const ally_entry& e) { return e.xp->value() < tables::xp_chart[0].xp; },
                    "Mira's experience"),
         [&] { return std::string("\"roster\" 'Mira' held the experience 2147483647 at the level 1"); }},
        {"Bladed", with_mira([](PyValue::Dict& e) { e.set("weapon", "the Moon Lance"); }),
         about_mira([](const ally_entry& e) { return e.slot("weapon") == "nothing"; }, "Mira's weapon"),
         [&] {
             return std::string("\"roster\" 'Mira' held the weapon 'the Moon Lance', which no catalogue has");
         }},
        {"Plated", with_mira([](PyValue::Dict& e) { e.set("armor", std::string(5000, 'a')); }),
         about_mira([](const ally_entry& e) { return e.slot("armor") == "nothing"; }, "Mira's armour"),
         [&] { return std::string("\"roster\" 'Mira' held the armor 5000 characters"); }},
        {"Voiced", with_mira([](PyValue::Dict& e) {
             e.set("piper", PyValue::list({"/etc/passwd", "x", 0, "label"}));
         }),
         about_mira([](const ally_entry& e) { return !e.piper || e.piper->is_none(); }, "Mira's voice"),
         [&] {
             return std::string(
                 "\"roster\" 'Mira' held the voice ['/etc/passwd', 'x', 0, 'label'], which no one of the "
                 "cast has");
         }},
        // A companion's gear is of its class, as the hero's is of its slot.
        {"Healer",
         with_mira([](PyValue::Dict& e) {
             e.set("class", "healer");
             e.set("weapon", "a militia sword");
         }),
         about_mira([](const ally_entry& e) { return e.slot("weapon") == "nothing"; }, "the healer's weapon"),
         [&] {
             return std::string("\"roster\" 'Mira' held the weapon 'a militia sword', gear of the class 'fighter', "
                                "not of 'healer'; it is now 'nothing'");
         }},
        {"Dragon", with_mira([](PyValue::Dict& e) { e.set("class", "dragon"); }),
         [&] { return mira() || !player.party.empty() ? "Mira the dragon travels" : ""; },
         [&] { return std::string("\"roster\" 'Mira' held the class 'dragon', which no companion has"); }},
        {"Crowd", with_mira([](PyValue::Dict&) {}, 6),
         [] {
             return player.party.size() == MAX_REGULAR_PARTY
                        ? ""
                        : std::to_string(player.party.size()) + " travel";
         },
         [&] { return std::string("\"party\" held 'Mirad', one more than a party takes"); }},
        {"Doubled",
         [&](PyValue::Dict& d) {
             with_mira([](PyValue::Dict&) {})(d);
             d.set("party", texts({"Mira", "Mira"}));
         },
         [] { return player.party == std::vector<std::string>{"Mira"} ? "" : "Mira travels twice"; },
         [&] { return std::string("\"party\" held 'Mira' once more"); }},
        {"Staged",
         [](PyValue::Dict& d) {
             d.set("quests",
                   PyValue::list({PyValue::list({"Chaos Rising", 1}), PyValue::list({"Chaos Rising", 3})}));
         },
         [] { return player.quests.size() == 1 ? "" : std::to_string(player.quests.size()) + " stages"; },
         [&] { return std::string("\"quests\" held 'Chaos Rising' once more, at the stage 3"); }},
        {"Knighted",
         [](PyValue::Dict& d) {
             d.set("quests", PyValue::list({PyValue::list({"Chaos Rising", 1})}));
             d.set("rank", "Knight");
         },
         [] {
             return player.rank == std::optional<std::string>("Squire") ? ""
                                                                        : "the rank is " + player.rank.value_or("None");
         },
         [&] {
             return std::string(
                 "\"rank\" held 'Knight', which the story gives only at 'Chaos Rising''s stage 3; it is now 'Squire'");
         }},
        // What a stage implies comes with it: the knighthood, the flag and the experience of the
        // homecoming that sets the third stage.
        {"Homecoming",
         [](PyValue::Dict& d) {
             d.set("quests", PyValue::list({PyValue::list({"Chaos Rising", 3})}));
             d.set("rank", "Squire");
             d.set("xp", 0);
         },
         [] {
             const auto& f = player.flags;
             const auto& seen = player.seen_scenes;
             if (player.rank != std::optional<std::string>("Knight")) return "the rank is " + player.rank.value_or("None");
             if (std::find(f.begin(), f.end(), "emerald_returned") == f.end()) return std::string("the emerald is not returned");
             if (std::find(seen.begin(), seen.end(), "emerald_homecoming") == seen.end())
                 return std::string("the homecoming is unseen");
             return player.xp >= 150 ? std::string() : "the experience is " + std::to_string(player.xp);
         },
         [&] {
             return std::string("\"rank\" held 'Squire', not the 'Knight' 'Chaos Rising' at the stage 3 gives; it is now 'Knight'");
         },
         4},  // 150 experience from none: the levels 2 to 5
        // A treasure is in the bag or in its chest, never both; taking the emerald moves the quest on.
        {"Harpist", [&](PyValue::Dict& d) { d.set("treasures", texts({"the Silver Harp"})); },
         [] {
             const auto& open = player.open_chests;
             return std::find(open.begin(), open.end(), "cave_harp_chest") != open.end() ? "" : "the harp's chest is shut";
         },
         [&] {
             return std::string("\"open_chests\" lacked 'cave_harp_chest', whose 'the Silver Harp' is in the bag; it is now opened");
         }},
        {"Emerald", [&](PyValue::Dict& d) { d.set("treasures", texts({"the Earth Emerald"})); },
         [] {
             const auto& open = player.open_chests;
             if (std::find(open.begin(), open.end(), "vault_sarcophagus") == open.end()) return std::string("the sarcophagus is shut");
             return player.quests.front().stage == Json(2) ? std::string() : "the quest is at " + player.quests.front().stage.dump();
         },
         [&] {
             return std::string("\"quests\" held 'Chaos Rising' at the stage 1 with 'the Earth Emerald' in the bag; it is now 2");
         }},
        {"Summit",
         [](PyValue::Dict& d) {
             d.set("level", 30);
             d.set("xp", 0);
             // What the level-ups to level 30 give at their lowest rolls.
             const tables::XpRow least = tables::gained_by(30, tables::Rolls::lowest);
             const int hp = kStartHealth + 1 + least.hp;
             d.set("hp", PyValue::list({hp, hp}));
             d.set("mp", PyValue::list({least.mp, least.mp}));
             d.set("strength", kStartStat + 1 + least.str);
             d.set("agility", kStartStat + 1 + least.agi);
         },
         [] {
             return player.xp >= tables::xp_chart[28].xp ? "" : "level 30 with " + std::to_string(player.xp);
         },
         [&] { return std::string("\"xp\" held 0; it is now"); }},
        {"Faraway",
         [](PyValue::Dict& d) {
             d.set("searchables", PyValue::list({PyValue::list({2, PyValue::list({500, -500})})}));
         },
         [] { return player.searchables.empty() ? "" : "a searchable off its map"; },
         [&] {
             return std::string("\"searchables\" held the tile 500, -500 of the map 2, which no game holds");
         }},
        {"Marker",
         [](PyValue::Dict& d) {
             PyValue marks = PyValue::list();
             for (int i = 0; i < 20000; ++i)
                 marks.as_list().push_back(PyValue::list({"Throne room", 5, 9, "x"}));
             d.set("map_marks", marks);
         },
         [] {
             return player.map_marks.size() == 1 ? "" : std::to_string(player.map_marks.size()) + " marks";
         },
         [&] { return std::string("\"map_marks\" held the mark 'x' at 5, 9 of 'Throne room'"); }},
        {"Wanderer",
         [](PyValue::Dict& d) {
             PyValue tiles = PyValue::list();
             for (int i = 0; i < 200000; ++i)
                 tiles.as_list().push_back(PyValue::list({"Throne room", 5 + i % 3, 9}));
             d.set("visited_coords", tiles);
         },
         [] {
             return player.visited_coords.size() <= 4
                        ? ""
                        : std::to_string(player.visited_coords.size()) + " tiles";
         },
         [&] { return std::string("\"visited_coords\" held the tile 5, 9 of 'Throne room'"); }},
        {"Stranger", [](PyValue::Dict& d) { d.set("cheats", PyValue::list({"max_gold"})); },
         [] { return std::string(); },
         [&] { return std::string("'cheats' is no field a game writes; it is left out"); }},
    };

    std::vector<std::string> listed = {"Aria"};
    for (const Row& r : rows) listed.push_back(r.name);
    std::vector<std::string> still(rows.size(), "not restored");
    save_at_wend_then([&] {
        look_up_the_world();
        for (const Row& r : rows) write_from_arias(r.name, r.make);
    });
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        load_from_pause(r.name, listed_at(listed, r.name), "");
        std::string last_up;
        for (int up = 0; up < r.level_ups; ++up) {
            last_up = "a level-up of " + r.name + " " + std::to_string(up + 1);
            press_after(last_up, "Press any key to continue.", SDLK_SPACE);
        }
        step("back in play after " + r.name, [this, &still, &r, i, last_up] {
            if (window::menu_mode_depth != 0) return false;
            if (last_up.empty() ? !heard_since_last("Restoring ") : marks.back().step != last_up) return false;
            still[i] = r.wrong();
            return true;
        }).press(SDLK_UNKNOWN);
    }
    step("leaving", [this] { return window::menu_mode_depth == 0; }).after(1.0).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(600), 0);
    const std::string log = errors_log();
    std::size_t held = 0, taken = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.name);
        bool logged = false;
        std::istringstream lines_of_log(log);
        for (std::string line; std::getline(lines_of_log, line);)
            logged = logged || (line.find("/saves/" + r.name + ".mbs: ") != std::string::npos &&
                                line.find(r.logged()) != std::string::npos);
        EXPECT_EQ(still[i], "") << "taken as it stands";
        EXPECT_TRUE(logged) << r.logged() << "\n" << log;
        (still[i].empty() && logged ? held : taken) += 1;
    }
    std::cout << "saves made from a real game's tried " << rows.size() << ": held or left out " << held
              << ", taken as they stand " << taken << "\n";
    EXPECT_EQ(log.find("has run into a problem"), std::string::npos) << log;
}

// Saves made from the save a real game wrote at Wend, each with one field changed, loaded from the
// pause menu: every number a companion carries is held to its reach as the hero's are, and the
// story's flags and opened chests to the story's steps and the world's chests; what a player can
// make (the real save itself, a recruit grown by its own level-ups, a second sword bought while
// one is worn, a purse's worth of potions bought at once) is taken as it stands, with nothing logged.
TEST_F(SaveFaults, a_companions_numbers_and_the_storys_flags_and_chests_are_held_and_what_play_makes_is_taken) {
    struct Row {
        std::string name;                          // the hero, and the save's file
        std::function<void(PyValue::Dict&)> make;  // from the real save
        std::string logged;                        // the errors log's line, or "" for a save taken unchanged
        std::function<std::string()> wrong;        // after the restore: what still stands, or ""
    };
    // A mage of level 4 as the hiring board draws one, and a thief hired at level 4 who rose to 5 by
    // its own level-up, whose most health is the half its growth leaves (29.5).
    std::optional<ally_entry> mage, thief;
    const auto with = [&](std::optional<ally_entry>& who, const std::function<void(PyValue::Dict&)>& change) {
        return [&who, change](PyValue::Dict& d) {
            PyValue v = who->to_pyvalue();
            change(v.as_dict());
            PyValue roster = PyValue::dict();
            roster.as_dict().set(who->name, v);
            d.set("roster", roster);
            d.set("party", PyValue::list({who->name}));
        };
    };
    const auto mira = [] { return player.roster.find("Mira"); };
    const auto mira_has = [&](std::optional<Number> ally_entry::*field, double value, const std::string& what) {
        return [mira, field, value, what] {
            const ally_entry* e = mira();
            if (!e || !(e->*field)) return what + " is gone";
            return (e->*field)->value() == value ? std::string() : what + " is " + py::repr((e->*field)->value());
        };
    };
    const auto quests_at = [](int main, int trail) {
        return PyValue::list({PyValue::list({"Chaos Rising", main}), PyValue::list({"The Prince's Trail", trail})});
    };
    const auto has_flag = [](const char* flag) {
        return std::find(player.flags.begin(), player.flags.end(), flag) != player.flags.end();
    };
    const auto opened = [](const char* id) {
        return std::find(player.open_chests.begin(), player.open_chests.end(), id) != player.open_chests.end();
    };
    const auto in_town = [](PyValue::Dict& d) {
        d.set("location", "Emberwick");
        d.set("map", 2);
        d.set("player_coords", PyValue::list({19, 10}));
        d.set("visited_coords", PyValue::list({PyValue::list({"Throne room", 5, 2}), PyValue::list({"Emberwick", 19, 10})}));
    };
    const std::vector<Row> rows = {
        {"Sapped", with(mage, [](PyValue::Dict& e) { e.set("mp", -5); }), "\"roster\" 'Mira' held the magic -5; it is now 0",
         mira_has(&ally_entry::mp, 0, "Mira's magic")},
        {"Penniless", with(mage, [](PyValue::Dict& e) { e.set("gold", std::nan("")); }),
         "\"roster\" 'Mira' held the gold nan; it is now 0", mira_has(&ally_entry::gold, 0, "Mira's gold")},
        {"Hoarder", with(mage, [](PyValue::Dict& e) { e.set("gold", 5e9); }),
         "\"roster\" 'Mira' held the gold 5000000000; it is now 1000000",
         mira_has(&ally_entry::gold, bag_item::kMostGold, "Mira's gold")},
        {"Brimming", with(mage, [](PyValue::Dict& e) { e.set("max_mp", 999); }),
         "\"roster\" 'Mira' held the most magic 999 at the level 4; it is now 21",
         mira_has(&ally_entry::max_mp, 21, "Mira's most magic")},
        {"Feeble", with(mage, [](PyValue::Dict& e) { e.set("max_ap", -3); }),
         "\"roster\" 'Mira' held the most attack -3 at the level 4; it is now 7",
         mira_has(&ally_entry::max_ap, 7, "Mira's most attack")},
        {"Swift", with(mage, [](PyValue::Dict& e) { e.set("max_as", INFINITY); }),
         "\"roster\" 'Mira' held the most speed inf at the level 4; it is now 9",
         mira_has(&ally_entry::max_as, 9, "Mira's most speed")},
        {"Armoured", with(mage, [](PyValue::Dict& e) { e.set("max_def", 1000); }),
         "\"roster\" 'Mira' held the most defence 1000 at the level 4; it is now 4",
         mira_has(&ally_entry::max_def, 4, "Mira's most defence")},
        {"Sorcerous", with(mage, [](PyValue::Dict& e) { e.set("spell_power", 1e9); }),
         "\"roster\" 'Mira' held the spell power 1000000000 at the level 4; it is now 5",
         mira_has(&ally_entry::spell_power, 5, "Mira's spell power")},
        {"Venomous", with(mage, [](PyValue::Dict& e) { e.set("poison", 7); }),
         "\"roster\" 'Mira' held the poison 7; it is now 1", mira_has(&ally_entry::poison, 1, "Mira's poison")},
        {"Hexed", with(mage, [](PyValue::Dict& e) { e.set("cursed", -2); }),
         "\"roster\" 'Mira' held the curse -2; it is now 0", mira_has(&ally_entry::cursed, 0, "Mira's curse")},
        // The late story's flags with both quests at their first stage.
        {"Wardenless", [&](PyValue::Dict& d) {
             d.set("quests", quests_at(1, 1));
             d.set("flags", PyValue::list({"warden_defeated"}));
         },
         "\"flags\" held 'warden_defeated', which the story sets only at \"The Prince's Trail\"'s stage 3; it is left out",
         [&] { return has_flag("warden_defeated") ? "the Warden is defeated" : ""; }},
        {"Returned", [&](PyValue::Dict& d) {
             d.set("quests", quests_at(1, 1));
             d.set("flags", PyValue::list({"emerald_returned"}));
         },
         "\"flags\" held 'emerald_returned', which the story sets only at 'Chaos Rising''s stage 3; it is left out",
         [&] { return has_flag("emerald_returned") ? "the emerald is returned" : ""; }},
        // Chests the story has not reached, for a hero who has walked only the throne room and the town.
        {"Crypted", [&](PyValue::Dict& d) {
             in_town(d);
             d.set("open_chests", PyValue::list({"crypt_chest"}));
         },
         "\"open_chests\" held 'crypt_chest', on Hollowmere Crypt, where the hero has never set foot; it is now shut",
         [&] { return opened("crypt_chest") ? "the crypt's chest is open" : ""; }},
        {"Vaulted", [&](PyValue::Dict& d) {
             in_town(d);
             d.set("open_chests", PyValue::list({"vault_sarcophagus"}));
         },
         "\"open_chests\" held 'vault_sarcophagus', whose 'the Earth Emerald' is not in the bag; it is now shut",
         [&] { return opened("vault_sarcophagus") ? "the sarcophagus is open" : ""; }},
        // What play makes, taken as it stands.
        {"Aria", [](PyValue::Dict&) {}, "", [] { return std::string(); }},
        {"Risen", with(thief, [](PyValue::Dict&) {}), "", mira_has(&ally_entry::max_hp, 29.5, "the thief's most health")},
        // The Prince's Trail set back to its second stage by Arbourne reading the letter after the Warden fell.
        {"Late", [&](PyValue::Dict& d) {
             d.set("quests", quests_at(1, 2));
             d.set("flags", PyValue::list({"read_oswins_letter", "warden_defeated"}));
             PyValue seen = d.find("seen_scenes") ? *d.find("seen_scenes") : PyValue::list();
             seen.as_list().push_back("arbourne_letter");
             d.set("seen_scenes", seen);
         },
         "", [&] { return has_flag("warden_defeated") ? "" : "the Warden stands again"; }},
        // Bram the smith sells a short sword to a hero who wears one.
        {"Spare", [](PyValue::Dict& d) {
             d.set("weapon", "a short sword");
             d.set("bag_weapons", PyValue::list({"a short sword"}));
         },
         "", [] { return bag.weapons.size() == 1 && player.weapon == "a short sword" ? "" : "the swords changed"; }},
        // The fullest purse buys Odo's red potions, 10 gold each, by the hundred thousand at once.
        {"Stocked", [](PyValue::Dict& d) {
             PyValue potions = PyValue::list();
             for (int i = 0; i < bag_item::kMostGold / 10; ++i) potions.as_list().push_back("a red potion");
             d.set("items", potions);
         },
         "", [] { return bag.items.size() == 100000u ? "" : std::to_string(bag.items.size()) + " items"; }},
    };

    std::vector<std::string> listed;
    for (const Row& r : rows) listed.push_back(r.name);
    std::vector<std::string> still(rows.size(), "not restored");
    save_at_wend_then([&] {
        mage = generate_recruit(4, std::string("mage"), std::string("female"));
        mage->name = "Mira";
        thief = generate_recruit(4, std::string("thief"), std::string("female"));
        thief->name = "Mira";
        // Its level-up as the battle's rewards give it: each most grows by its class's growth.
        const Json& growth = tables::party_classes["thief"];
        thief->level = Number::whole(5);
        thief->xp = Number::whole(tables::xp_chart[3].xp);
        for (auto [most, key] : {std::pair{&ally_entry::max_hp, "hp_growth"}, {&ally_entry::max_ap, "ap_growth"},
                                 {&ally_entry::max_as, "as_growth"}, {&ally_entry::max_def, "def_growth"},
                                 {&ally_entry::max_mp, "mp_growth"}}) {
            const Json g = growth.value(key, Json(0));
            std::optional<Number>& field = (*thief).*most;
            field = *field + (g.is_number_integer() ? Number::whole(g.get<std::int64_t>()) : Number(g.get<double>()));
        }
        thief->hp = thief->max_hp;
        thief->mp = thief->max_mp;
        for (const Row& r : rows) {
            if (r.name != "Aria") write_from_arias(r.name, r.make);
        }
    });
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        load_from_pause(r.name, listed_at(listed, r.name), "");
        step("back in play after " + r.name, [this, &still, &r, i] {
            if (window::menu_mode_depth != 0 || !heard_since_last("Restoring ")) return false;
            still[i] = r.wrong();
            return true;
        }).press(SDLK_UNKNOWN);
    }
    step("leaving", [this] { return window::menu_mode_depth == 0; }).after(1.0).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(300), 0);
    EXPECT_EQ(thief->level_or_1(), 5);
    EXPECT_EQ(thief->max_hp->value(), 29.5) << "the thief rose by a growth of a half";
    const std::string log = errors_log();
    std::size_t held = 0, taken = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.name);
        const std::string file = "/saves/" + r.name + ".mbs: ";
        EXPECT_EQ(still[i], "");
        if (r.logged.empty()) {
            EXPECT_EQ(log.find(file), std::string::npos) << "a save play makes was mended\n" << log;
        } else {
            EXPECT_NE(log.find(file + r.logged), std::string::npos) << r.logged << "\n" << log;
        }
        (log.find(file) == std::string::npos ? taken : held) += 1;
    }
    std::cout << "saves tried " << rows.size() << ": held " << held << ", taken as they stand " << taken << "\n";
}

// Saves made from the save a real game wrote at Wend, each with a value no play makes, loaded from
// the pause menu: a hero's name is held as the name entry makes one (a name it never takes refuses
// the save), and a companion as play makes one: none fallen in the party, none called by the hero's
// name, no more than the game has names for, a health of the wrong kind left out, a level no higher
// than its experience reaches. Each is logged.
TEST_F(SaveFaults, values_a_save_carries_that_play_never_makes_are_held_to_play_and_logged) {
    struct Row {
        std::string name;                          // the save's file
        std::function<void(PyValue::Dict&)> make;  // from the real save
        std::string logged;                        // the errors log's line
        std::function<std::string()> wrong;        // after the restore: what still stands, or ""
        bool refused = false;
    };
    std::optional<ally_entry> mage;
    const auto with_mage = [&](const std::function<void(PyValue::Dict&)>& change) {
        return [&mage, change](PyValue::Dict& d) {
            PyValue v = mage->to_pyvalue();
            change(v.as_dict());
            PyValue roster = PyValue::dict();
            roster.as_dict().set(v.as_dict().at("name"), v);
            d.set("roster", roster);
            d.set("party", PyValue::list({v.as_dict().at("name")}));
        };
    };
    const auto named = [](const std::string& name) { return [name](PyValue::Dict& d) { d.set("name", name); }; };
    const auto mira = [] { return player.roster.find("Mira"); };
    const auto nothing_stands = [] { return std::string(); };
    const auto health_of_play = [mira] {
        const ally_entry* e = mira();
        if (!e) return std::string("Mira is gone");
        if (e->extras.as_dict().find("hp")) return "Mira's health is " + e->extras.as_dict().find("hp")->repr();
        return std::string();
    };
    const std::vector<Row> rows = {
        {"Surrogate", named("A\xed\xa0\x80" "A"), "Surrogate.mbs was refused: \"name\" holds", nothing_stands, true},
        {"Blanks", named("   "), "Blanks.mbs was refused: \"name\" holds '   ', which no name entry takes: Names must be at least 3 characters.",
         nothing_stands, true},
        {"Short", named("Al"), "Short.mbs was refused: \"name\" holds 'Al', which no name entry takes: Names must be at least 3 characters.",
         nothing_stands, true},
        {"Padded", named("  tess "), "Padded.mbs: \"name\" held '  tess '; it is now 'Tess'",
         [] { return player.name == "Tess" ? "" : "the hero is " + player.name; }},
        {"Fallen", with_mage([](PyValue::Dict& e) {
             e.set("alive", false);
             e.set("hp", 0);
         }),
         "Fallen.mbs: \"party\" held 'Mira', who has fallen; it is left out",
         [mira] { return !player.party.empty() ? "Mira travels" : mira() ? "" : "Mira left the roster"; }},
        {"Namesake", with_mage([](PyValue::Dict& e) { e.set("name", "Namesake"); }),
         "Namesake.mbs: \"roster\" held 'Namesake', the hero's own name; the companion is left out",
         [] { return player.roster.contains("Namesake") || !player.party.empty() ? "the namesake travels" : ""; }},
        // The first of those the game has no names for is the first left out.
        {"Crowded",
         [&](PyValue::Dict& d) {
             PyValue roster = PyValue::dict();
             for (int i = 1; i <= 20000; ++i) {
                 PyValue v = mage->to_pyvalue();
                 v.as_dict().set("name", "Mira " + std::to_string(i));
                 roster.as_dict().set("Mira " + std::to_string(i), v);
             }
             d.set("roster", roster);
             d.set("party", PyValue::list({"Mira 1"}));
         },
         "Crowded.mbs: \"roster\" held 'Mira ",
         [] {
             const std::string first_left = "held 'Mira " + std::to_string(player.roster.size() + 1) +
                                            "', one more than the game has companions; it is left out";
             if (player.roster.size() >= 1000 || player.party != std::vector<std::string>{"Mira 1"})
                 return std::to_string(player.roster.size()) + " companions";
             return errors_log().find(first_left) == std::string::npos ? "nothing logged " + first_left : "";
         }},
        {"Listed", with_mage([](PyValue::Dict& e) { e.set("hp", PyValue::list({1, 2})); }),
         "Listed.mbs: \"roster\" held 'Mira' with the 'hp' [1, 2], which is no hp a companion has; it is left out",
         health_of_play},
        {"Worded", with_mage([](PyValue::Dict& e) { e.set("hp", "lots"); }),
         "Worded.mbs: \"roster\" held 'Mira' with the 'hp' 'lots', which is no hp a companion has; it is left out",
         health_of_play},
        {"Summit", with_mage([](PyValue::Dict& e) {
             e.set("level", 99);
             e.set("xp", -1);
         }),
         "Summit.mbs: \"roster\" 'Mira' held the level 30 with the experience -1; it is now 1",
         [mira] {
             const ally_entry* e = mira();
             if (!e) return std::string("Mira is gone");
             return e->level_or_1() == 1 && e->xp && e->xp->value() == 0
                        ? std::string()
                        : "Mira is at the level " + std::to_string(e->level_or_1());
         }},
    };

    // Aria's own save is listed among them.
    std::vector<std::string> listed = {"Aria"};
    for (const Row& r : rows) listed.push_back(r.name);
    std::vector<std::string> still(rows.size(), "not restored");
    save_at_wend_then([&] {
        mage = generate_recruit(4, std::string("mage"), std::string("female"));
        mage->name = "Mira";
        for (const Row& r : rows) write_from_arias(r.name, r.make);
    });
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        load_from_pause(r.name, listed_at(listed, r.name), "");
        step("back in play after " + r.name, [this, &still, &r, i] {
            if (window::menu_mode_depth != 0 || !heard_since_last(r.refused ? "could not be loaded" : "Restoring "))
                return false;
            still[i] = r.wrong();
            return true;
        }).press(SDLK_UNKNOWN);
    }
    step("leaving", [this] { return window::menu_mode_depth == 0; }).after(1.0).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(300), 0);
    const std::string log = errors_log();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(still[i], "");
        EXPECT_NE(log.find("/saves/" + r.logged), std::string::npos) << r.logged << "\n" << log;
    }
}

// A save can hold 400,000 made-up entries in a list or a table of its own (8 MB, half the largest
// save the game reads): continued from the title menu, it is restored within seconds, the entries
// no game holds left out and counted in the errors log.
struct Flooded {
    const char* name;
    const char* key;
    std::function<PyValue()> entries;  // 400,000 of them
    std::function<std::string()> wrong;  // after the restore: what still stands, or ""
    int close = SIGTERM;                 // the close signal sent during its restore
};

PyValue table_of(const std::function<PyValue(int)>& entry) {
    PyValue t = PyValue::dict();
    for (int i = 0; i < 400000; ++i) t.as_dict().set("e" + std::to_string(i), entry(i));
    return t;
}

PyValue list_of(const std::function<PyValue(int)>& entry) {
    PyValue l = PyValue::list();
    for (int i = 0; i < 400000; ++i) l.as_list().push_back(entry(i));
    return l;
}

class FloodedSave : public SaveFaults, public ::testing::WithParamInterface<Flooded> {
  protected:
    using Wall = std::chrono::steady_clock;
    // Continued from the title menu; `pressed` when the Return that restores it is read.
    void write_flooded(const std::string& name) {
        const fs::path saves = game_path("/saves");
        fs::create_directories(saves);
        PyValue save = save_of(name, 1);
        save.as_dict().set(GetParam().key, GetParam().entries());
        pickle::write_file(saves / (name + ".mbs"), save);
        EXPECT_GT(fs::file_size(saves / (name + ".mbs")), 3u << 20) << "a save of some megabytes";
    }
};

TEST_P(FloodedSave, is_restored_from_the_title_menu_within_seconds) {
    write_flooded("Flood");
    continue_the_only_save_then_close();
    const auto begun = Wall::now();
    EXPECT_EQ(play(120), 0);
    const double seconds = std::chrono::duration<double>(Wall::now() - begun).count();
    std::cout << GetParam().key << ": the game started, restored 400,000 entries and closed in " << seconds << " s\n";
    EXPECT_LT(seconds, 60);
    EXPECT_TRUE(heard_in("continuing", "Restoring Flood's adventure."));
    EXPECT_EQ(GetParam().wrong(), "");
    EXPECT_NE(errors_log().find("more like the 5 of \"" + std::string(GetParam().key) + "\" above"), std::string::npos)
        << errors_log();
}

// A close signal (TERM, INT or HUP) sent a moment after the Return that starts the restore ends the
// game within seconds, as it does at every other moment.
TEST_P(FloodedSave, ends_within_seconds_on_a_close_signal_sent_during_its_restore) {
    write_flooded("Flood");
    std::optional<Wall::time_point> sent;
    std::thread signaller;
    events::add_read_wrapper([&](const events::Read& read, const events::Reader& previous) {
        std::vector<events::Event> got = previous(read);
        const bool restoring = std::any_of(got.begin(), got.end(), [](const events::Event& e) {
            return e.type == events::Type::key_down && e.key == SDLK_RETURN;
        });
        if (restoring && !sent) {
            sent = Wall::now() + std::chrono::milliseconds(100);
            signaller = std::thread([at = *sent, close = GetParam().close] {
                std::this_thread::sleep_until(at);
                ::kill(::getpid(), close);
            });
        }
        return got;
    });
    step("the greeting").at(22).press(SDLK_SPACE);
    step_after("continuing", "Please choose an option.").after(0.3).press(SDLK_RETURN);

    EXPECT_EQ(play(120), 0);
    const auto ended = Wall::now();
    if (signaller.joinable()) signaller.join();
    ASSERT_TRUE(sent) << "the restore was never asked for";
    const double seconds = std::chrono::duration<double>(ended - *sent).count();
    std::cout << GetParam().key << ": the game ended " << seconds << " s after the signal " << GetParam().close << "\n";
    EXPECT_LT(seconds, 10);
    EXPECT_TRUE(heard_in("continuing", "Farewell")) << said_in_step(marks.size() - 1);
}

INSTANTIATE_TEST_SUITE_P(
    FourHundredThousand, FloodedSave,
    ::testing::Values(
        Flooded{"kills", "kills", [] { return table_of([](int) { return PyValue(1); }); },
                [] { return player.kills.size() <= tables::monster_list.size() ? "" : "the kills stand"; }},
        Flooded{"side_quests", "side_quests",
                [] {
                    return table_of([](int) {
                        PyValue task = PyValue::dict();
                        task.as_dict().set("state", "active");
                        task.as_dict().set("base", 0);
                        return task;
                    });
                },
                [] { return player.side_quests.size() < 100 ? "" : "the tasks stand"; }, SIGINT},
        Flooded{"flags", "flags", [] { return list_of([](int i) { return PyValue("f" + std::to_string(i)); }); },
                [] { return player.flags.size() < 100 ? "" : "the flags stand"; }, SIGHUP},
        Flooded{"open_chests", "open_chests", [] { return list_of([](int) { return PyValue("throne_chest"); }); },
                [] { return player.open_chests.size() <= 1 ? "" : "the chests stand"; }},
        Flooded{"restore_items", "restore_items",
                [] {
                    return list_of([](int i) {
                        return PyValue::list({"t" + std::to_string(i), PyValue::list({1, 1}), true});
                    });
                },
                [] { return player.restore_items.size() < 1000 ? "" : "the records stand"; }}),
    [](const ::testing::TestParamInfo<Flooded>& i) { return std::string(i.param.name); });

// A save the player asked Wend for is written, whole, before the game ends on a close request that
// comes with the Return of the Yes (in the same read of events) or as Wend says he will record it:
// a TERM, HUP or INT signal or the window's close button, at the start of his line and a moment into
// it. The player hears it saved, then the farewell.
struct CloseDuringTheRecord {
    const char* name;
    int signal;    // the signal sent, or 0 for the window's close button
    double after;  // seconds of the game's clock after the line begins; below 0, with the Yes
};

class SaveAskedFor : public SaveFaults, public ::testing::WithParamInterface<CloseDuringTheRecord> {};

TEST_P(SaveAskedFor, is_written_before_a_close_request_during_wends_reply_ends_the_game) {
    const CloseDuringTheRecord moment = GetParam();
    fs::path save;
    std::string before;
    double heard_at = -1;
    bool sent = false;
    // Wend's reply takes a second to say, in the voice; the rest is read by the screen reader.
    std::unique_ptr<voice::PiperSpeech> voice;
    const std::string reply = "Very well, I shall record your deeds in the Royal book of honor!";
    events::add_read_wrapper([&](const events::Read& read, const events::Reader& previous) {
        if (!sent && heard_at < 0 && window::speech && window::speech->busy()) heard_at = game_clock::now();
        if (!sent && moment.after >= 0 && heard_at >= 0 && game_clock::now() >= heard_at + moment.after) {
            sent = true;
            window::piper_on = [] { return false; };
            if (moment.signal)
                ::kill(::getpid(), moment.signal);
            else
                events::post(events::Event::quit());
        }
        return previous(read);
    });
    new_game("aria");
    place("facing Wend", 2, 19, 11, "up",
          [this] { return window::menu_mode_depth == 0 && said_since("Throne room", marks.size() - 1); });
    keys->after(1.0).press(SDLK_RETURN);
    step("saving",
         [&] {
             if (!said_since("Save your game?", marks.size() - 1)) return false;
             save = game_path(save_path_for(player.name));
             before = bytes_of(save);
             voice = voice_test::fake_narrator(fs::current_path());
             voice_test::cache_line(*voice, reply, 1.0);
             setup.enhanced_voicing = false;
             window::speech = voice.get();
             window::piper_on = [] { return true; };
             return true;
         })
        .after(0.3)
        .press(SDLK_RETURN);
    if (moment.after < 0) {
        // Due at once, so it goes out in the read that takes the Return.
        keys->after_reads(0).when([&] {
            sent = true;
            window::piper_on = [] { return false; };
            if (moment.signal) ::kill(::getpid(), moment.signal);
            return true;
        });
        if (moment.signal)
            keys->press(SDLK_UNKNOWN);
        else
            keys->quit();
    }

    EXPECT_EQ(play(60), 0);
    window::speech = nullptr;
    ASSERT_TRUE(sent) << "Wend's reply was never heard";
    ASSERT_FALSE(before.empty()) << "the new game wrote no save";
    std::size_t saved = npos, farewell = npos;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == "Squire Aria's adventure has been saved.") saved = i;
        if (lines[i] == "Farewell, Squire Aria, see you next time!") farewell = i;
    }
    ASSERT_NE(farewell, npos) << said_in_step(marks.size() - 1);
    EXPECT_NE(saved, npos) << said_in_step(marks.size() - 1);
    EXPECT_LT(saved, farewell) << "the save is told before the farewell";
    EXPECT_NE(bytes_of(save), before) << "the save asked for was written";
    const PyValue written = pickle::read_file(save);
    EXPECT_EQ(written.as_dict().at("location"), PyValue("Emberwick"));
    EXPECT_EQ(written.as_dict().at("last_save").items()[0], PyValue("Emberwick"));
    EXPECT_EQ(leftovers_in(save.parent_path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(AtWend, SaveAskedFor,
                         ::testing::Values(CloseDuringTheRecord{"a_signal_as_it_begins", SIGTERM, 0.0},
                                           CloseDuringTheRecord{"a_signal_a_moment_in", SIGTERM, 0.03},
                                           CloseDuringTheRecord{"a_signal_with_the_yes", SIGTERM, -1},
                                           CloseDuringTheRecord{"a_hang_up_as_it_begins", SIGHUP, 0.0},
                                           CloseDuringTheRecord{"a_hang_up_with_the_yes", SIGHUP, -1},
                                           CloseDuringTheRecord{"an_interrupt_with_the_yes", SIGINT, -1},
                                           CloseDuringTheRecord{"the_close_button_as_it_begins", 0, 0.0},
                                           CloseDuringTheRecord{"the_close_button_a_moment_in", 0, 0.03},
                                           CloseDuringTheRecord{"the_close_button_with_the_yes", 0, -1}),
                         [](const ::testing::TestParamInfo<CloseDuringTheRecord>& i) { return std::string(i.param.name); });

TEST_F(SaveFaults, quit_in_the_start_or_load_menu_asks_first_and_no_goes_back_to_play) {
    new_game("aria");
    step_after("pausing", "Throne room").after(0.5).press(SDLK_ESCAPE);
    // The last entry but one: "Start or Load a saved quest".
    press_after("starting or loading", "Pause Menu", SDLK_END);
    keys->after(0.3).press(SDLK_UP);
    keys->after(0.3).press(SDLK_RETURN);
    press_after("quitting", "Load a saved game (1 of 3)", SDLK_END);
    keys->after(0.3).press(SDLK_RETURN);
    // No.
    press_after("declining", QUIT_QUESTION, SDLK_DOWN);
    keys->after(0.3).press(SDLK_RETURN);
    press_after("back to play", "What do you want to do?", SDLK_ESCAPE);
    step("playing on", [this] { return window::menu_mode_depth == 0; }).after(0.5).press(SDLK_t);
    step("closing the window", [this] { return heard_since_last("It is "); })
        .after(0.5)
        .chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(90), 0);
    expect_said("quitting", QUIT_QUESTION);
    EXPECT_TRUE(heard_in("playing on", "It is ")) << "play went on after No";
}

}  // namespace
}  // namespace journeys
