#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "audio/mixer.h"
#include "base/pyrules.h"
#include "menus/menus.h"
#include "tables/tables.h"
#include "sensing/sensing.h"

#include "tests/gamecore/gamecore_fixture.h"
#include "tests/support/build_dirs.h"

namespace gamecore_test {
namespace {

namespace fs = std::filesystem;

struct KeyCase {
    SDL_Keycode key;
    std::set<SDL_Keycode> held;  // the key state when the key-down is handled
    bool in_map = false;
    // What the player meets first: the first line said or shown, and the first sound; empty for
    // nothing.
    std::string said;
    std::string sound;  // a sound's name, or the music's new volume
    // Typed with Enter into the text box the key opens; other menus are left by Escape.
    std::string answer = {};
};

// Every key-down is handled with this key state.
void hold_only(const std::set<SDL_Keycode>& held) {
    events::replace_key_state([held] { return events::KeyState(held); });
}

std::string describe(const KeyCase& c) {
    std::string out = SDL_GetKeyName(c.key);
    for (SDL_Keycode k : c.held) out += std::string(" +") + SDL_GetKeyName(k);
    if (c.in_map) out += " (map mode)";
    return out;
}

// Alt+F4 never reaches the table: the event source makes it a close request (MainLoop's
// alt_f4_ends_the_game_with_the_farewell_of_a_named_hero_and_no_status_page).
const std::vector<KeyCase>& command_cases() {
    static const std::vector<KeyCase> cases = {
        {SDLK_ESCAPE, {}, false, "Pause Menu", "sfx/offscreen.ogg"},
        {SDLK_ESCAPE, {}, true, "You close the map.", "sfx/book_03.ogg"},
        {SDLK_F4, {}, false, "Aldo's status. Press ENTER on an item to get more information.", "sfx/book open.ogg"},
        {SDLK_TAB, {}, false, "", "sfx/error.ogg"},
        {SDLK_TAB, {}, true, "Enter your marking", "sfx/menu appear.ogg", "gate"},
        {SDLK_F8, {}, false, "", ""},
        {SDLK_F1, {}, false, "Help menu", "sfx/book open.ogg"},
        {SDLK_F2, {}, false, "Options Menu", "sfx/book open.ogg"},
        {SDLK_F3, {}, false,
         "Entering text review mode. Use the arrow keys to scroll through the game's output history, press "
         "ESC to cancel.",
         "sfx/book open.ogg"},
        {SDLK_F5, {}, false, "", "music at 0.13"},
        {SDLK_F5, {SDLK_RSHIFT}, false, "The TTS volume is now at 95%", ""},
        {SDLK_F6, {}, false, "", "music at 0.15"},
        {SDLK_F6, {SDLK_LSHIFT}, false, "The TTS volume is now at 100%", ""},
        {SDLK_F7, {}, false, "Narrator: your screen reader.", ""},
        {SDLK_F9, {}, false, "Enter your cheat code, you naughty cheater you! Type clear to clear your cheats.",
         "sfx/menu appear.ogg", "nothing"},
        {SDLK_F10, {}, false,
         "The change log could not be opened in a web browser. It is the file <root>/data/change log.html.",
         "sfx/error.ogg"},
        {SDLK_RETURN, {}, false, "You open an oak chest.", "sfx/open_chest.ogg"},
        {SDLK_RETURN, {SDLK_LALT}, false, "You open an oak chest.", "sfx/open_chest.ogg"},
        {SDLK_KP_ENTER, {}, false, "You open an oak chest.", "sfx/open_chest.ogg"},
        {SDLK_SPACE, {}, true, "You found 7 gold!", "sfx/cash.ogg"},
        {SDLK_p, {}, false, "Select an item.", "sfx/book open.ogg"},
        {SDLK_c, {}, false, "5, 9", ""},
        {SDLK_a, {}, false, "You have no one traveling with you.", "sfx/error.ogg"},
        {SDLK_k, {}, false, "You have no one traveling with you.", "sfx/error.ogg"},
        {SDLK_h, {}, false, "You have 13 HP out of 13", ""},
        {SDLK_j, {SDLK_LCTRL}, false, "Aldo's Journal", "sfx/book open.ogg"},
        {SDLK_w, {}, false, "You have nothing equipped.", "sfx/error.ogg"},
        {SDLK_e, {SDLK_LSHIFT}, false, "Select a category", "sfx/book open.ogg"},
        {SDLK_r, {}, false, "Location: Throne room", ""},
        {SDLK_g, {}, false, "You have 157 gold coins.", ""},
        {SDLK_i, {}, false, "Inventory Menu", "sfx/book open.ogg"},
        {SDLK_i, {}, true, "", ""},
        {SDLK_m, {}, false, "You consult the map of Throne room.", "sfx/book_03.ogg"},
        {SDLK_b, {}, false, "Choose where the beacon should lead you.", "sfx/book open.ogg"},
        {SDLK_b, {}, true, "", "sfx/error.ogg"},
        {SDLK_x, {}, false, "Location: Throne room.", ""},
        {SDLK_s, {}, false, "You don't know of any spells.", "sfx/error.ogg"},
        {SDLK_t, {}, false, "It is morning 6:00 A.M.", ""},
        {SDLK_l, {}, false, "", ""},
        {SDLK_1, {}, false, "", "sfx/error.ogg"},
        {SDLK_9, {}, false, "That isn't something you can use.", "sfx/error.ogg"},
        {SDLK_0, {}, false, "", "sfx/error.ogg"},
        {SDLK_KP_1, {}, false, "", "sfx/error.ogg"},
        {SDLK_KP_0, {}, false, "", "sfx/error.ogg"},
        {SDLK_v, {}, false, "", ""},
    };
    return cases;
}

class KeyTable : public GameCore {
  protected:
    void SetUp() override {
        GameCore::SetUp();
        // The modules' slots, as the game has them.
        install_all_hooks();
        player.name = "Aldo";
        player.coords = {5, 9};
        player.maps = {"Throne room"};
        // No network and no browser: a page is told where its file is.
        menu_hooks::active_net = [] { return false; };
        menu_hooks::open_url = [](const std::string&) { return false; };
        // A chest in front of the hero, and gold hidden where the hero stands.
        player.facing = "left";
        oak_chest({4, 9});
        hidden = tables::hidden_list;
        tables::hidden_list.push_back(
            make_record({{"map", 0}, {"coords", {5, 9}}, {"reward", {{"kind", "gold"}, {"amount", 7}}}}));
        // A key of no use on the 9's quick slot; the others hold nothing.
        bag_items = tables::bag_items_list;
        tables::bag_items_list.push_back(make_record({{"name", "a brass key"}, {"type", "quest"}}));
        bag.items = {"a brass key"};
        player.quick_items.fill("nothing");
        player.quick_items[8] = "a brass key";
    }
    void TearDown() override {
        tables::hidden_list = hidden;
        tables::bag_items_list = bag_items;
        GameCore::TearDown();
    }
    // One key-down through the table, with Escape pressed a frame later and again and again to close
    // whatever it opens: what the player met first.
    std::pair<std::string, std::string> press(const KeyCase& c) {
        player.in_map = c.in_map;
        hold_only(c.held);
        keys = &events::use_scripted_source();
        keys->fail_when_exhausted_after(2000);
        if (!c.answer.empty()) keys->after(0.3).type(c.answer).press(SDLK_RETURN);
        for (int i = 0; i < 8; ++i) keys->after(0.3).press(SDLK_ESCAPE);
        lines.clear();
        mixer::clear_recorded();
        MoveState move;
        try {
            key_table(events::Event::key_down(c.key), move);
        } catch (const window::ProgramExit&) {
        } catch (const events::ScriptExhausted&) {
            ADD_FAILURE() << describe(c) << ": what the key opened never closed";
        }
        std::string sound;
        for (const mixer::Action& a : mixer::recorded()) {
            if (a.kind == mixer::Action::Kind::play) sound = a.sound;
            if (a.kind == mixer::Action::Kind::music_volume) sound = "music at " + py::str(a.volume);
            if (!sound.empty()) break;
        }
        std::string said = lines.empty() ? "" : lines.front();
        // A file's place is told from the game's own folder.
        if (std::size_t at = said.find(root().string()); at != std::string::npos)
            said.replace(at, root().string().size(), "<root>");
        return {said, sound};
    }
    tables::Table hidden, bag_items;
};

TEST_F(KeyTable, every_command_key_is_met_by_what_its_action_says_or_sounds) {
    for (const KeyCase& c : command_cases()) {
        const auto [said, sound] = press(c);
        EXPECT_EQ(said, c.said) << describe(c);
        EXPECT_EQ(sound, c.sound) << describe(c);
    }
}

TEST_F(KeyTable, keys_that_depend_on_the_party_the_beacon_and_the_map_take_the_other_row) {
    player.party = {"Mira"};
    beacon.active = true;
    player.maps.clear();
    // With company the status pages open (a member the game cannot make a page for is passed over
    // to the hero's), the beacon tells its distance, and no map of the place is no beacon.
    const std::string status = "Aldo's status. Press ENTER on an item to get more information.";
    for (const KeyCase& c : {KeyCase{SDLK_a, {}, false, status, "sfx/book open.ogg"},
                             KeyCase{SDLK_k, {}, false, status, "sfx/book open.ogg"},
                             KeyCase{SDLK_c, {}, false, "137 ahead and to the right", ""},
                             KeyCase{SDLK_b, {}, false, "The beacon needs a map of this area, and you have none.",
                                     "sfx/error.ogg"}}) {
        const auto [said, sound] = press(c);
        EXPECT_EQ(said, c.said) << describe(c);
        EXPECT_EQ(sound, c.sound) << describe(c);
    }
}

TEST_F(KeyTable, c_speaks_the_map_cursor_in_map_mode) {
    player.coords = {12, -3};
    const auto [said, sound] = press(KeyCase{SDLK_c, {}, true});
    EXPECT_EQ(said, "12, -3");
}

struct MoveCase {
    SDL_Keycode key;
    std::set<SDL_Keycode> held;
    bool in_map = false;
    bool locked = false;
    std::string facing;  // the hero's facing after the key, from "up"
    std::string axis;
    int rate = 0;
    bool moving = false;
    bool sets_turn_time = false;
    std::string cursor_step;  // the one step a map-mode press takes at once
};

TEST_F(GameCore, arrow_keys_walk_turn_or_move_the_map_cursor) {
    const std::vector<MoveCase> cases = {
        {SDLK_UP, {}, false, false, "up", "walk", 1, true, false},
        {SDLK_UP, {SDLK_LSHIFT}, false, false, "up", "walk", 1, true, false},
        {SDLK_DOWN, {}, false, false, "up", "walk", -1, true, false},
        {SDLK_DOWN, {SDLK_RSHIFT}, false, false, "down", "", 7, false, false},
        {SDLK_LEFT, {}, false, false, "upleft", "x", 7, true, true},
        {SDLK_RIGHT, {}, false, false, "upright", "x", 7, true, true},
        {SDLK_LEFT, {SDLK_LSHIFT}, false, false, "up", "x", 7, true, false},
        {SDLK_RIGHT, {}, false, true, "up", "x", 7, true, false},
        // In map mode a press steps the cursor itself, once, and turns nobody.
        {SDLK_LEFT, {}, true, false, "up", "", 7, false, false, "x(-1)"},
        {SDLK_RIGHT, {SDLK_LSHIFT}, true, true, "up", "", 7, false, false, "x(1)"},
        {SDLK_DOWN, {SDLK_LSHIFT}, true, false, "up", "", 7, false, false, "y(-1)"},
        {SDLK_UP, {}, true, false, "up", "", 7, false, false, "y(1)"},
    };
    // Straight ahead of the hero, where a lock leaves the facing as it is.
    obstacle& stone = place<obstacle>(make_record({{"name", "a standing stone"},
                                                   {"world", 0},
                                                   {"coords", {5, 15}},
                                                   {"type", "rock"},
                                                   {"passable", 0},
                                                   {"msg", nullptr},
                                                   {"destroy_msg", nullptr}}));
    for (const MoveCase& c : cases) {
        player.in_map = false;
        player.coords = {5, 9};
        player.facing = "up";
        TARGET.reset();
        if (c.locked) target_lock(Thing(&stone));
        player.in_map = c.in_map;
        player.moving = true;
        hold_only(c.held);
        // A state the key must leave alone where its row does not say otherwise.
        MoveState move{"x", 7, 0};
        const double before = game_clock::wall_time();
        key_table(events::Event::key_down(c.key), move);
        const std::string what = std::string(SDL_GetKeyName(c.key)) + (c.in_map ? " in map mode" : "");
        EXPECT_EQ(player.facing, c.facing) << what;
        EXPECT_EQ(move.axis, c.axis) << what;
        EXPECT_EQ(move.rate, c.rate) << what;
        EXPECT_EQ(player.moving, c.moving) << what;
        EXPECT_EQ(move.turn_next, c.sets_turn_time ? before + TURN_FIRST_REPEAT : 0) << what;
        const Tile at = player.coords;
        if (c.in_map)
            EXPECT_EQ(step_name({5, 9}, at, player.facing, true), c.cursor_step) << what;
        else
            EXPECT_EQ(at, (Tile{5, 9})) << what << ": the step waits for the frame";
    }
    TARGET.reset();
}

TEST_F(KeyTable, free_look_takes_every_key_before_the_table) {
    struct FreeLooking : sensing_hooks::View3d {
        bool on = true;
        bool has_renderer() override { return true; }
        bool free_on() override { return on; }
        void free_look_stop() override { on = false; }
    } view;
    sensing_hooks::view3d_link.set(&view);
    for (SDL_Keycode k : {SDLK_ESCAPE, SDLK_UP, SDLK_LEFT, SDLK_F1, SDLK_x}) {
        view.on = true;
        KeyCase c{k, {}, false};
        MoveState move;
        lines.clear();
        key_table(events::Event::key_down(k), move);
        EXPECT_TRUE(move.axis.empty()) << describe(c);
        EXPECT_EQ(lines, k == SDLK_ESCAPE ? std::vector<std::string>{"Free look off."} : std::vector<std::string>{})
            << describe(c);
    }
    sensing_hooks::view3d_link.set(nullptr);
}

// The names of the keys in the first column of the "Keys on the map" table: "A or K, F4" is A, K
// and F4.
std::vector<std::string> key_names(const std::vector<std::string>& cells) {
    std::vector<std::string> out;
    static const std::regex apart(", | or ");
    for (const std::string& cell : cells)
        for (std::sregex_token_iterator it(cell.begin(), cell.end(), apart, -1), end; it != end; ++it)
            out.push_back(*it);
    return out;
}

// The first cells of the README's table of keys on the map, and of the manual's made from it.
std::vector<std::string> readme_key_cells() {
    std::ifstream in(std::string(GRAVINDOR_SOURCE_DIR) + "/README.md");
    std::vector<std::string> out;
    bool in_section = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("#")) in_section = line == "### Keys on the map";
        if (!in_section || !line.starts_with("| ") || line.starts_with("| Key |")) continue;
        out.push_back(line.substr(2, line.find(" |", 2) - 2));
    }
    return out;
}
std::vector<std::string> manual_key_cells() {
    std::ifstream in(fs::path(test_support::game_dir()) / "data" / "help.html");
    const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t from = html.find("<h2>Keys on the map</h2>");
    const std::size_t to = html.find("</table>", from);
    std::vector<std::string> out;
    if (from == std::string::npos || to == std::string::npos) return out;
    static const std::regex row(R"re(<th scope="row">([^<]*)</th>)re");
    const std::string table = html.substr(from, to - from);
    for (std::sregex_iterator it(table.begin(), table.end(), row), end; it != end; ++it) out.push_back((*it)[1]);
    return out;
}

// The keys a name of the README spells: "T" is T, "1 to 9" is 1 up to 9; none for a name that is no key.
std::pair<SDL_Keycode, SDL_Keycode> keys_named(const std::string& key_name) {
    const std::size_t to = key_name.find(" to ");
    if (to == std::string::npos) {
        const SDL_Keycode k = SDL_GetKeyFromName(key_name.c_str());
        return {k, k};
    }
    return {SDL_GetKeyFromName(key_name.substr(0, to).c_str()), SDL_GetKeyFromName(key_name.substr(to + 4).c_str())};
}

bool is_developers(const MapKey& k) {
    return k.when == KeyWhen::developer || k.when == KeyWhen::builder_door;
}

// What the README's keys (`readme`) and a table of keys (`rows`) disagree on: a key the README
// names that no row of a player binds to that key (by its name, its key and its Shift) and that the
// event source and the window shell do not answer; a key it names that the table keeps for the
// developer; and a player's row it does not name.
std::vector<std::string> readme_faults(const std::vector<std::string>& readme, const std::vector<MapKey>& rows) {
    std::vector<std::string> out;
    for (const std::string& name : readme) {
        const bool shift = name.starts_with("Shift+"), alt = name.starts_with("Alt+");
        const std::string key_name = name.substr(name.find('+') + 1);
        const auto [first, last] = keys_named(key_name);
        const auto bound = [&](const MapKey& k) {
            const bool named = k.name == name || (k.name == key_name && (k.shift == KeyShift::held) == shift && !alt);
            return named && k.key == first && k.last == last;
        };
        const auto row = std::find_if(rows.begin(), rows.end(), bound);
        if (row != rows.end()) {
            if (std::all_of(rows.begin(), rows.end(), [&](const MapKey& k) { return !bound(k) || is_developers(k); }))
                out.push_back(name + ": the README names it for the player, but the table keeps it for the developer");
            continue;
        }
        // Not the table's: the event source and the window shell must answer it.
        if (first == SDLK_UNKNOWN) {
            out.push_back(name + " names no key");
            continue;
        }
        events::use_scripted_source().press(first, alt ? KMOD_LALT : shift ? KMOD_LSHIFT : KMOD_NONE);
        bool answered = false;
        for (const events::Event& e : events::get()) {
            if (e.type == events::Type::quit) answered = true;  // a close request, which ends the game
            if (e.type != events::Type::key_down) continue;
            const bool before = window::fullscreen_active;
            window_shell(e);
            answered = answered || window::fullscreen_active != before;
        }
        if (!answered) out.push_back(name + ": the README names it, but neither the key table nor the shell answers it");
    }
    for (const MapKey& k : rows) {
        if (is_developers(k)) continue;
        if (std::find(readme.begin(), readme.end(), k.name) == readme.end())
            out.push_back(std::string(k.name) + " is a key of the map the README's table does not name");
    }
    return out;
}

// The player's guide and the in-game manual name the keys of the map as the game's own table of
// them: every key they name is a row of a player's with that key (and the Shift the name says) or a
// key the event source and the window shell answer before the table; every row a player has (not
// the developer's) is named there.
TEST_F(KeyTable, the_players_guide_and_the_manual_name_the_keys_of_the_table_the_game_reads) {
    const std::vector<std::string> readme = key_names(readme_key_cells());
    ASSERT_GT(readme.size(), 20u) << "no table under \"### Keys on the map\" in README.md";
    EXPECT_EQ(key_names(manual_key_cells()), readme) << "the manual's keys are not the README's";

    window::use_3d = true;
    window_3d.set_fullscreen = [](bool) {};
    EXPECT_EQ(readme_faults(readme, map_keys()), std::vector<std::string>{});
}

// The game's table with one row changed at a time, against the README as it is: the time of day's
// row bound to another key, the health's kept for the developer, the beacon's two rows on another
// key, the quick items' range cut short, and the developer's quick save named by the README.
TEST_F(KeyTable, a_row_changed_against_the_readme_is_caught_by_its_key_and_its_player) {
    const std::vector<std::string> readme = key_names(readme_key_cells());
    window::use_3d = true;
    window_3d.set_fullscreen = [](bool) {};
    struct Case {
        const char* what;
        std::function<void(std::vector<MapKey>&, std::vector<std::string>&)> change;
        const char* fault;
    };
    const auto each = [](std::vector<MapKey>& rows, const std::string& name, auto change) {
        for (MapKey& k : rows)
            if (name == k.name) change(k);
    };
    const std::vector<Case> cases = {
        {"T bound to Y",
         [&](std::vector<MapKey>& rows, std::vector<std::string>&) {
             each(rows, "T", [](MapKey& k) { k.key = k.last = SDLK_y; });
         },
         "T: the README names it, but neither the key table nor the shell answers it"},
        {"H kept for the developer",
         [&](std::vector<MapKey>& rows, std::vector<std::string>&) {
             each(rows, "H", [](MapKey& k) { k.when = KeyWhen::developer; });
         },
         "H: the README names it for the player, but the table keeps it for the developer"},
        {"B bound to N",
         [&](std::vector<MapKey>& rows, std::vector<std::string>&) {
             each(rows, "B", [](MapKey& k) { k.key = k.last = SDLK_n; });
         },
         "B: the README names it, but neither the key table nor the shell answers it"},
        {"1 to 9 ending at 8",
         [&](std::vector<MapKey>& rows, std::vector<std::string>&) {
             each(rows, "1 to 9", [](MapKey& k) { k.last = k.key == SDLK_1 ? SDLK_8 : SDLK_KP_8; });
         },
         "1 to 9: the README names it, but neither"},
        {"the README naming F8",
         [&](std::vector<MapKey>&, std::vector<std::string>& names) { names.push_back("F8"); },
         "F8: the README names it for the player, but the table keeps it for the developer"},
    };
    for (const Case& c : cases) {
        std::vector<MapKey> rows = map_keys();
        std::vector<std::string> names = readme;
        c.change(rows, names);
        const std::vector<std::string> faults = readme_faults(names, rows);
        EXPECT_TRUE(std::any_of(faults.begin(), faults.end(), [&](const std::string& f) { return f.starts_with(c.fault); }))
            << c.what << ": " << testing::PrintToString(faults);
    }
}

}  // namespace
}  // namespace gamecore_test
