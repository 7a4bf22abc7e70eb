#include <set>

#include "sensing/sensing.h"
#include "tests/gamecore/gamecore_fixture.h"

namespace gamecore_test {
namespace {

struct KeyCase {
    SDL_Keycode key;
    std::set<SDL_Keycode> held;  // the key state when the key-down is handled
    bool in_map = false;
    std::vector<std::string> expected;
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

const std::vector<KeyCase>& command_cases() {
    static const std::vector<KeyCase> cases = {
        {SDLK_ESCAPE, {}, false, {"pause_game"}},
        {SDLK_ESCAPE, {}, true, {"view_map"}},
        {SDLK_F4, {SDLK_LALT}, false, {"game_exit(0)"}},
        {SDLK_F4, {SDLK_RALT}, false, {"game_exit(0)"}},
        {SDLK_F4, {}, false, {"party_status_menu(0)"}},
        {SDLK_TAB, {}, false, {"error(None)"}},
        {SDLK_TAB, {}, true, {"mark_map"}},
        {SDLK_F8, {}, false, {}},
        {SDLK_F1, {}, false, {"get_help(1)"}},
        {SDLK_F2, {}, false, {"options(1)"}},
        {SDLK_F3, {}, false, {"tts_review"}},
        {SDLK_F5, {}, false, {"set_music_volume(1)"}},
        {SDLK_F5, {SDLK_RSHIFT}, false, {"set_tts_volume(1)"}},
        {SDLK_F6, {}, false, {"set_music_volume(2)"}},
        {SDLK_F6, {SDLK_LSHIFT}, false, {"set_tts_volume(2)"}},
        {SDLK_F7, {}, false, {"toggle_voice"}},
        {SDLK_F9, {}, false, {"cheat_menu"}},
        {SDLK_F10, {}, false, {"open_page(changes,1)"}},
        {SDLK_RETURN, {}, false, {"map_enter"}},
        {SDLK_RETURN, {SDLK_LALT}, false, {"map_enter"}},
        {SDLK_KP_ENTER, {}, false, {"map_enter"}},
        {SDLK_SPACE, {}, true, {"do_search"}},
        {SDLK_p, {}, false, {"items_menu"}},
        {SDLK_c, {}, false, {"5, 9"}},
        {SDLK_a, {}, false, {"error(You have no one traveling with you.)"}},
        {SDLK_k, {}, false, {"error(You have no one traveling with you.)"}},
        {SDLK_h, {}, false, {"quick_show(status)"}},
        {SDLK_j, {SDLK_LCTRL}, false, {"journal_menu"}},
        {SDLK_w, {}, false, {"wearing_menu"}},
        {SDLK_e, {SDLK_LSHIFT}, false, {"eq_menu"}},
        {SDLK_r, {}, false, {"Location: Throne room", "Stone"}},
        {SDLK_g, {}, false, {"quick_show(gold)"}},
        {SDLK_i, {}, false, {"inv_menu"}},
        {SDLK_i, {}, true, {}},
        {SDLK_m, {}, false, {"view_map"}},
        {SDLK_b, {}, false, {"beacon_menu"}},
        {SDLK_b, {}, true, {"error(None)"}},
        {SDLK_x, {}, false, {"text_map"}},
        {SDLK_s, {}, false, {"spell_menu"}},
        {SDLK_t, {}, false, {"It is morning 6:00 A.M."}},
        {SDLK_l, {}, false, {}},
        {SDLK_1, {}, false, {"quick_use(0)"}},
        {SDLK_9, {}, false, {"quick_use(8)"}},
        {SDLK_0, {}, false, {"quick_use(9)"}},
        {SDLK_KP_1, {}, false, {"quick_use(0)"}},
        {SDLK_KP_0, {}, false, {"quick_use(9)"}},
        {SDLK_v, {}, false, {}},
    };
    return cases;
}

TEST_F(GameCore, every_command_key_reaches_its_action_once) {
    for (const KeyCase& c : command_cases()) {
        calls.clear();
        lines.clear();
        player.in_map = c.in_map;
        hold_only(c.held);
        MoveState move;
        key_table(events::Event::key_down(c.key), move);
        // The actions reached, then what the key itself said.
        std::vector<std::string> heard = commands();
        heard.insert(heard.end(), lines.begin(), lines.end());
        EXPECT_EQ(heard, c.expected) << describe(c);
    }
}

TEST_F(GameCore, keys_that_depend_on_the_party_the_beacon_and_the_map_take_the_other_row) {
    player.party = {"Mira"};
    beacon.active = true;
    carries_map = false;
    struct Row {
        SDL_Keycode key;
        std::string expected;
    };
    for (const Row& r : {Row{SDLK_a, "party_status_menu(1)"}, Row{SDLK_k, "party_status_menu(1)"},
                         Row{SDLK_c, "beacon_distance"},
                         Row{SDLK_b, "error(The beacon needs a map of this area, and you have none.)"}}) {
        calls.clear();
        MoveState move;
        key_table(events::Event::key_down(r.key), move);
        EXPECT_EQ(commands(), std::vector<std::string>{r.expected}) << SDL_GetKeyName(r.key);
    }
}

TEST_F(GameCore, c_speaks_the_map_cursor_in_map_mode) {
    player.in_map = true;
    player.coords = {12, -3};
    MoveState move;
    key_table(events::Event::key_down(SDLK_c), move);
    EXPECT_EQ(lines, std::vector<std::string>{"12, -3"});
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

TEST_F(GameCore, free_look_takes_every_key_before_the_table) {
    free_look = true;
    for (SDL_Keycode k : {SDLK_ESCAPE, SDLK_UP, SDLK_LEFT, SDLK_F1, SDLK_x}) {
        MoveState move;
        key_table(events::Event::key_down(k), move);
        EXPECT_TRUE(move.axis.empty()) << SDL_GetKeyName(k);
    }
    EXPECT_TRUE(commands().empty());
}

}  // namespace
}  // namespace gamecore_test
