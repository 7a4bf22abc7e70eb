// The demo world's main quest as a player plays it, from a new game to the queen's last scene: the
// three chests of the throne room and the sword, Oswin's letter and the journal, the chronicler's
// save restored from the pause menu, two companions from Captain Rowan, wolfsbane, holy water and
// an antidote at Odo's counter, a jerkin from Greta, the King's road and its wolf pack, Brother
// Arbourne and the key in Glimmerdeep, a night at the crossroads, the barrow, the Hollow Warden,
// the iron door, the emerald and its light, a second night at the crossroads, and home to the
// throne room. The hero walks by the arrow keys (turning, then holding the up arrow), reads down
// each menu to the entry wanted, fights every fight by keys and, between fights, cures poison and
// heals when hurt, as a player does. Beside it: the creatures of each step of the way, met by a party
// as the quest makes it, and the lantern-keeper's save at the crossroads, restored.
#include <cctype>
#include <cmath>
#include <deque>
#include <iomanip>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

#include "hero/bag.h"
#include "base/game_clock.h"
#include "combat/rewards.h"
#include "npcs/npc_detail.h"
#include "story/flags.h"
#include "world/world_objects.h"
#include "tables/tables.h"
#include "tests/journeys/journey_fixture.h"

namespace journeys {
namespace {

class DemoQuest : public Journey {
  protected:
    void SetUp() override {
        Journey::SetUp();
        events::add_read_wrapper([this](const events::Read& read, const events::Reader& previous) {
            drive();
            std::vector<events::Event> got = previous(read);
            for (const events::Event& e : got)
                if (e.type == events::Type::key_down && e.key != SDLK_UNKNOWN) ++key_presses;
            return got;
        });
    }

    // Walks to `tile` on `map` by the arrow keys, the step beginning at once; the next key waits
    // until the hero stands there. The way must be straight: along x first, then along y. (A
    // condition holds back the key that follows it, so each ends with a key the game ignores.)
    void walk(const std::string& name, int map, std::array<int, 2> tile) {
        step(name).press(SDLK_UNKNOWN);
        then_walk(map, tile);
    }
    void then_walk(int map, std::array<int, 2> tile) {
        keys->when([this, map, tile] {
            goal_ = Goal{map, tile};
            return player.map == map && player.coords == tile && !up_held_ && !player.moving && settled();
        }).press(SDLK_UNKNOWN);
    }
    // Walks a way of several straight legs.
    void walk(const std::string& name, int map, std::initializer_list<std::array<int, 2>> tiles) {
        step(name).press(SDLK_UNKNOWN);
        for (const auto& tile : tiles) then_walk(map, tile);
    }

    // The throne room as a new hero leaves it: the three chests opened, the sword taken up from the
    // last, and out through the great doors into the great hall.
    void out_of_the_throne_room() {
    walk("the oak chest", 0, {3, 9});
    keys->after(0.3).press(SDLK_RETURN);
    walk("the painted chest", 0, {7, 9});
    keys->after(0.3).press(SDLK_RETURN);
    walk("the iron-bound chest", 0, {3, 8});
    then_walk(0, {3, 2});
    keys->after(0.3).press(SDLK_RIGHT).after(0.3).press(SDLK_RIGHT).after(0.3).press(SDLK_RETURN);
    press_and_choose("taking up the sword", SDLK_e, {"Weapons", "a short sword", "Equip"});
    walk("to the great doors", 0, {5, 2});
    walk_through("out through the great doors", 0, {5, 0}, 1);
    }

    // Once the party has fallen and the game asks what to do, End and Return choose to quit, so
    // that the journey ends where it fell.
    void quit_when_fallen(bool fallen) {
        if (fallen && window::menu_mode_depth > 0 && quit_at_ < 0 &&
            std::find(lines.begin(), lines.end(), "What do you want to do?") != lines.end()) {
            quit_at_ = 0;
            events::post(events::Event::key_down(SDLK_END, KMOD_NONE, ""));
            events::post(events::Event::key_up(SDLK_END));
        } else if (quit_at_ >= 0 && ++quit_at_ == 3) {
            events::post(events::Event::key_down(SDLK_RETURN, KMOD_NONE, ""));
            events::post(events::Event::key_up(SDLK_RETURN));
        }
    }

    // Walks into the exit on `tile` until the hero has arrived on `to_map`.
    void walk_through(const std::string& name, int map, std::array<int, 2> tile, int to_map) {
        step(name).press(SDLK_UNKNOWN);
        keys->when([this, map, tile, to_map] {
            if (player.map == map) goal_ = Goal{map, tile};
            return player.map == to_map && !up_held_ && settled();
        }).press(SDLK_UNKNOWN);
    }

    // Presses Return at what the hero faces, then answers each menu that opens with the entry
    // holding the next of `choices`, as a player reads down a menu to the one wanted.
    void enter(const std::string& name, std::vector<std::string> choices = {}) {
        press_and_choose(name, SDLK_RETURN, std::move(choices));
    }
    void press_and_choose(const std::string& name, SDL_Keycode key, std::vector<std::string> choices) {
        step(name, [this, choices] {
            picks_.assign(choices.begin(), choices.end());
            return true;
        })
            .after(0.3)
            .press(key);
        keys->when([this] { return picks_.empty() && settled(); }).press(SDLK_UNKNOWN);
    }

    // Walks onto `tile`, whose trigger opens menus answered as `enter` answers them.
    void walk_and_choose(const std::string& name, int map, std::array<int, 2> tile,
                         std::vector<std::string> choices) {
        step(name, [this, choices] {
            picks_.assign(choices.begin(), choices.end());
            return true;
        }).press(SDLK_UNKNOWN);
        keys->when([this, map, tile] {
            if (player.map == map) goal_ = Goal{map, tile};
            return (player.map != map || player.coords == tile) && picks_.empty() && !up_held_ && settled();
        }).press(SDLK_UNKNOWN);
    }

    // Turns the hero where it stands to face `direction`.
    void face(const std::string& direction) {
        keys->when([this, direction] {
            facing_ = direction;
            if (player.facing != direction || !settled()) return false;
            facing_.reset();
            return true;
        }).press(SDLK_UNKNOWN);
    }

    // Once `ready` holds, uses `item` from the bag if `needed` holds, as a player does who notices
    // a curse.
    void use_if(const std::string& name, std::function<bool()> ready, std::function<bool()> needed,
                const std::string& item) {
        step(name, [this, ready, needed, item] {
            if (!ready() || !settled()) return false;
            if (needed()) {
                picks_ = {"Items", item, "Use"};
                post(SDLK_i);
            }
            return true;
        }).press(SDLK_UNKNOWN);
        keys->when([this] { return picks_.empty() && settled(); }).press(SDLK_UNKNOWN);
    }

    // From here on every "Press any key to continue." is answered.
    void read_on() {
        step("reading on", [this] { return continue_all_ = true; }).press(SDLK_UNKNOWN);
    }

    // Notes the two quests' journal stages as they stand when the steps before have ended.
    void journal_at(const std::string& moment) {
        step(moment, [this, moment] {
            auto stage = [](const std::string& quest) -> int {
                for (const QuestStage& q : player.quests)
                    if (q.name == quest) return q.stage;
                return 0;
            };
            journal[moment] = {stage("Chaos Rising"), stage("The Prince's Trail")};
            return true;
        }).press(SDLK_UNKNOWN);
    }

    // The gold the fights on the way give is the random source's, and any change in what draws
    // from it moves them: the lantern-keeper's room is paid for whatever they gave.
    void room_price_in_the_purse() {
        step("the room's price in the purse", [] {
            bag.gold = std::max<decltype(bag.gold)>(bag.gold, 30);
            return true;
        }).press(SDLK_UNKNOWN);
    }

    std::map<std::string, std::pair<int, int>> journal;
    int key_presses = 0;
    // Whether each key in menus and fights waits until the lines before it are heard.
    bool by_ear = false;
    int purse_at_the_gate = -1;

    static bool settled() { return window::menu_mode_depth == 0 && !player.in_cutscene && player.enemies.empty(); }

  private:
    struct Goal {
        int map;
        std::array<int, 2> tile;
    };

    void post(SDL_Keycode key) {
        events::post(events::Event::key_down(key, KMOD_NONE, ""));
        events::post(events::Event::key_up(key));
        last_key_at_ = game_clock::now();
    }
    void let_go_of_up() {
        if (!up_held_) return;
        events::post(events::Event::key_up(SDLK_UP));
        up_held_ = false;
    }

    // What a player does on the map, in menus and in a fight, once per read.
    void drive() {
        if (!settled()) {
            let_go_of_up();
            answer();
            return;
        }
        answer();
        if (!goal_) {
            if (facing_ && player.facing != *facing_) turn_towards(*facing_);
            return;
        }
        if (player.map != goal_->map || player.coords == goal_->tile) {
            let_go_of_up();
            goal_.reset();
            return;
        }
        if (tend()) return;
        const int dx = goal_->tile[0] - player.coords[0];
        const int dy = goal_->tile[1] - player.coords[1];
        const std::string want = dx > 0 ? "right" : dx < 0 ? "left" : dy > 0 ? "up" : "down";
        if (player.facing != want) {
            if (up_held_) return let_go_of_up();
            return turn_towards(want);
        }
        // A key pressed while a wait of the game reads the keys is lost too: press it again.
        if (!up_held_ || (!player.moving && game_clock::now() - up_at_ > 0.1)) {
            events::post(events::Event::key_down(SDLK_UP, KMOD_NONE, ""));
            up_held_ = true;
            up_at_ = game_clock::now();
        }
    }

    // One press of the left or right arrow, the shorter way round, once the last key has settled.
    void turn_towards(const std::string& want) {
        if (game_clock::now() - last_key_at_ < 0.25) return;
        int from = 0, to = 0;
        for (int i = 0; i < 8; ++i) {
            if (HEAD8[static_cast<std::size_t>(i)] == player.facing) from = i;
            if (HEAD8[static_cast<std::size_t>(i)] == want) to = i;
        }
        const int clockwise = ((to - from) % 8 + 8) % 8;
        post(clockwise <= 4 ? SDLK_RIGHT : SDLK_LEFT);
    }

    static bool holds(const std::string& item) {
        return std::find(bag.items.begin(), bag.items.end(), item) != bag.items.end();
    }
    static bool living_allies() {
        return std::any_of(player.party.begin(), player.party.end(), [](const std::string& name) {
            const ally_entry* entry = player.roster.find(name);
            return entry && entry->is_alive();
        });
    }

    // On the way between fights the hero sees to itself as a player does: an antidote for poison,
    // the heal spell or else a red potion below half health. True when it has opened a menu.
    bool tend() {
        if (!picks_.empty() || game_clock::now() - last_key_at_ < 0.25) return false;
        std::deque<std::string> care;
        SDL_Keycode key = SDLK_UNKNOWN;
        if (player.poison != 0 && holds("an antidote")) {
            care = {"Items", "an antidote", "Use"};
            key = SDLK_i;
        } else if (player.hp[0] * 2 < player.hp[1]) {
            const std::vector<std::string> castable = player.workout_spells();
            if (std::find(castable.begin(), castable.end(), "heal") != castable.end()) {
                care = {"heal"};
                key = SDLK_s;
            } else if (holds("a red potion")) {
                care = {"Items", "a red potion", "Use"};
                key = SDLK_i;
            }
            if (key != SDLK_UNKNOWN && living_allies()) care.push_back(player.name);
        }
        if (key == SDLK_UNKNOWN) return false;
        let_go_of_up();
        picks_ = std::move(care);
        post(key);
        return true;
    }

    // The hero's turn: attack, unless health is low and there is a way to heal. Allies fight on
    // their own; a target or a companion to help is the first offered.
    std::deque<std::string> plan_for_the_turn() const {
        if (player.hp[0] * 2 < player.hp[1]) {
            const std::vector<std::string> castable = player.workout_spells();
            if (std::find(castable.begin(), castable.end(), "heal") != castable.end() && player.stopped == 0)
                return {"Cast a spell", "heal"};
            if (std::find(bag.items.begin(), bag.items.end(), "a red potion") != bag.items.end())
                return {"Use an item", "a red potion"};
            if (!player.no_flee && player.hp[0] * 10 < player.hp[1] * 3) return {"Run away"};
        }
        return {"Attack"};
    }

    static std::string lower(std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }

    void answer() {
        if (lines.empty() || lines.size() == answered_at_) return;
        // By ear, a key waits until what came before it has been heard.
        if (by_ear && !window::speech_said()) return;
        answered_at_ = lines.size();
        const std::string& last = lines.back();
        if (last == "Press any key to continue." && (continue_all_ || !player.enemies.empty() || fought_)) {
            fought_ = !player.enemies.empty();
            return post(SDLK_SPACE);
        }
        // "#2" answers a question of how many by typing the number.
        if (player.enemies.empty() && !picks_.empty() && picks_.front().starts_with("#") &&
            last.starts_with("How many")) {
            for (char digit : picks_.front().substr(1)) {
                events::post(events::Event::key_down(SDLK_0 + (digit - '0'), KMOD_NONE, std::string(1, digit)));
                events::post(events::Event::key_up(SDLK_0 + (digit - '0')));
            }
            picks_.pop_front();
            return post(SDLK_RETURN);
        }
        static const std::regex entry_line(R"(^(.*) \((\d+) of (\d+)\)$)");
        std::smatch m;
        if (!std::regex_match(last, m, entry_line)) return;
        const std::string entry = m[1];
        std::deque<std::string>& wanted = player.enemies.empty() ? picks_ : plan_;
        if (!player.enemies.empty()) {
            fought_ = true;
            if (entry == "Attack" && m[2] == "1" && plan_.empty()) plan_ = plan_for_the_turn();
            if (wanted.empty()) return post(SDLK_RETURN);
        }
        if (wanted.empty()) return;
        if (wanted.front().starts_with("#")) return;
        if (lower(entry).find(lower(wanted.front())) != std::string::npos) {
            wanted.pop_front();
            return post(SDLK_RETURN);
        }
        post(SDLK_DOWN);
    }

    std::optional<Goal> goal_;
    std::optional<std::string> facing_;
    std::deque<std::string> picks_;
    // Counts the reads after End was pressed at the fallen party's question; -1 before it.
    int quit_at_ = -1;
    std::deque<std::string> plan_;
    bool up_held_ = false;
    bool fought_ = false;
    bool continue_all_ = false;
    std::size_t answered_at_ = 0;
    double last_key_at_ = -1;
    double up_at_ = -1;
};

int journal_stage(const std::string& quest) {
    for (const QuestStage& q : player.quests)
        if (q.name == quest) return q.stage;
    return 0;
}

TEST_F(DemoQuest, a_new_hero_plays_the_main_quest_by_the_keys_from_the_throne_room_to_the_queens_last_scene) {
    new_game("aria");
    // Walking there leaves the hero facing each of the first two chests.
    out_of_the_throne_room();

    step("Oswin's letter in the journal").after(0.5).press(SDLK_j);
    press_after("the quests", "Quest information (1 of 3)");
    press_after("the quest the letter began", "The Prince's Trail (2 of 2)");
    press_after("closing the journal", "Press any key to continue.", SDLK_SPACE);
    keys->after(0.5).press(SDLK_ESCAPE);
    walk_through("down the great hall and out of the castle gate", 1, {10, 0}, 2);
    walk("to the chronicler", 2, {20, 25});
    then_walk(2, {20, 11});
    then_walk(2, {19, 11});
    keys->after(0.3).press(SDLK_RIGHT).after(0.3).press(SDLK_RIGHT).after(1.0).press(SDLK_RETURN);
    press_after("saving", "Save your game?");
    press_after("going on", "Continue?");
    step_after("the pause menu",
               "Of course, of course, the life of the adventurer calls you. Go now and may fortune smile "
               "upon you.")
        .after(0.5)
        .press(SDLK_ESCAPE);
    step_after("loading from the pause menu", "Pause Menu").after(0.3);
    for (int i = 0; i < 7; ++i) keys->press(SDLK_DOWN).after(0.3);
    keys->press(SDLK_RETURN);
    press_after("the save to load", "Load a saved game (1 of 3)");
    step_after("back in Emberwick",
               "Restoring Aria's adventure. Location: Emberwick. Time: morning 6:00 A.M.")
        .after(1.0)
        .press(SDLK_UNKNOWN);
    read_on();

    walk("to Captain Rowan", 2, {{20, 11}, {20, 13}, {20, 24}, {25, 24}, {25, 23}, {27, 23}});
    enter("hiring two companions", {"Recruit a party member", " fighter (", "Yes", "Recruit a party member",
                                    " healer (", "Yes", "Cancel"});
    walk("to Odo's counter", 2, {{25, 23}, {25, 24}, {20, 24}, {20, 13}, {16, 13}, {16, 16}});
    enter("wolfsbane, holy water and an antidote for the road",
          {"Buy", "wolfsbane", "#2", "Yes", "Buy", "holy water", "#1", "Yes", "Buy", "antidote", "#1", "Yes", "Cancel"});
    walk("to Greta's counter", 2, {{16, 13}, {24, 13}, {24, 9}});
    enter("a leather jerkin", {"Buy", "leather jerkin", "#1", "Yes", "Cancel"});
    press_and_choose("wearing the jerkin", SDLK_e, {"Armor", "a leather jerkin", "Equip"});
    walk("to the south gate", 2, {{24, 13}, {12, 13}, {12, 4}, {16, 4}});
    walk_through("out into the Vale", 2, {16, 0}, 3);
    step("counting the purse", [this] {
        purse_at_the_gate = bag.gold;
        return true;
    }).press(SDLK_UNKNOWN);
    walk("down the King's road", 3, {30, 30});
    walk_through("west to Glimmerdeep", 3, {6, 30}, 5);
    walk("to Brother Arbourne", 5, {{5, 1}, {5, 3}});
    enter("the letter for Arbourne");
    journal_at("the letter read");
    walk("to the crevice", 5, {{1, 3}, {1, 5}});
    enter("the crevice");
    walk("to the cave mouth", 5, {12, 5});
    walk_through("out of the cave", 5, {12, 0}, 3);
    walk("to the lantern-keeper", 3, {28, 30});
    face("up");
    room_price_in_the_purse();
    enter("a night at the crossroads", {"Yes", "Yes", "Yes"});
    walk("down to the Ashen hills", 3, {30, 8});
    walk_through("to the barrow door", 3, {45, 8}, 4);
    walk("to the Hollow Warden", 4, {10, 15});
    enter("the Hollow Warden");
    use_if(
        "lifting the Warden's curse", [] { return has_flag("warden_defeated"); },
        [] { return is_cursed(fighter(player)) != 0; }, "holy water");
    journal_at("the Warden fallen");
    walk_through("through the iron door", 4, {10, 21}, 6);
    walk("to the sarcophagus", 6, {5, 6});
    enter("the sarcophagus");
    journal_at("the emerald taken");
    walk_and_choose("into the emerald's light", 6, {5, 3}, {"Let the light"});
    press_and_choose("wolfsbane for the way home", SDLK_i, {"Items", "wolfsbane", "Use"});
    walk("back to the lantern-keeper", 3, {{45, 11}, {30, 11}, {30, 30}, {28, 30}});
    face("up");
    room_price_in_the_purse();
    enter("a second night at the crossroads", {"Yes", "Yes", "Yes"});
    walk_through("up the King's road to Emberwick", 3, {30, 56}, 2);
    walk("up through the town", 2, {{16, 4}, {12, 4}, {12, 13}, {16, 13}, {20, 13}, {20, 25}, {16, 25}});
    walk_through("up to the castle", 2, {16, 26}, 1);
    walk_through("up the stair to the throne room", 1, {10, 14}, 0);
    step("quitting in the throne room", [] { return has_flag("emerald_returned"); })
        .after(1.0)
        .chord(SDLK_LALT, SDLK_F4);

    // The longest step, the King's road with its fights, takes some 140 s of the game's clock.
    EXPECT_EQ(play(600), 0);
    RecordProperty("key_presses", key_presses);
    expect_said("the oak chest", "You found 150 gold!");
    expect_said("the painted chest", "You gained a red potion! (3)");
    expect_said("the iron-bound chest", "You gained a short sword!");
    expect_said("taking up the sword", "Aria equipped a short sword.");
    expect_said("out through the great doors",
                "Ah, Squire Aria! Her Majesty said you would come down. I am Oswin, the Lord Chamberlain.");
    expect_said("out through the great doors", "You gained a sealed letter!");
    expect_said("the quests", "The Prince's Trail (2 of 2)");
    expect_said("down the great hall and out of the castle gate", "Entering the gatehouse");
    expect_said("saving", "Squire Aria's adventure has been saved.");
    expect_said("the save to load",
                "Restoring Aria's adventure. Location: Emberwick. Time: morning 6:00 A.M.");
    for (const char* line : {"You paid 30 gold.", "You gained a sprig of wolfsbane! (2)", "You paid 40 gold.",
                             "You gained a bottle of holy water!", "You paid 12 gold."})
        expect_said("wolfsbane, holy water and an antidote for the road", line);
    expect_said("a leather jerkin", "You paid 45 gold.");
    expect_said("out into the Vale",
                "You leave Emberwick by the south gate and come out into the Vale of Gravindor.");
    expect_said("down the King's road",
                "Yellow eyes glint between the trees on both sides of the road. The pack has found you!");
    expect_said("down the King's road",
                "You reach the crossroads in the heart of the Thornwood. A lantern creaks on its post.");
    expect_said("the letter for Arbourne", "A letter from Oswin? Let me see. Oh. Oh, that foolish boy.");
    for (const char* night : {"a night at the crossroads", "a second night at the crossroads"})
        expect_said(night, "You head down the hall and find your room.");
    expect_said("to the barrow door",
                "As you reach for the barrow door, the ground heaves. Bony hands claw up through the grave dirt!");
    expect_said("the Hollow Warden", "Another child of Corwin. The last one begged.");
    expect_said("the Hollow Warden",
                "The green fire in the empty helm gutters and goes out. Somewhere to the east, iron bars groan and "
                "bend.");
    expect_said("through the iron door",
                "The iron door swings open on silent hinges, and you enter the Vault of the Emerald.");
    expect_said("the sarcophagus", "You gained the Earth Emerald!");
    expect_said("into the emerald's light", "The light closes around you, warm as a hearth.");
    expect_said("up the stair to the throne room", "You have found it. The Earth Emerald, after three hundred years.");
    expect_said("up the stair to the throne room",
                "You have done what none of my soldiers could. I name you a knight of Gravindor, Knight Aria.");

    EXPECT_EQ(purse_at_the_gate, 3) << "150 gold from the oak chest; 20 for the companions, 82 at Odo's, 45 at Greta's";
    using Stages = std::pair<int, int>;  // Chaos Rising, The Prince's Trail
    EXPECT_EQ(journal["the letter read"], Stages(1, 2));
    EXPECT_EQ(journal["the Warden fallen"], Stages(1, 3));
    EXPECT_EQ(journal["the emerald taken"], Stages(2, 3));
    EXPECT_EQ(Stages(journal_stage("Chaos Rising"), journal_stage("The Prince's Trail")), Stages(3, 3));
    for (const char* flag : {"wolf_pack_routed", "read_oswins_letter", "warden_defeated", "emerald_returned"})
        EXPECT_TRUE(has_flag(flag)) << flag;
    EXPECT_EQ(player.rank, std::optional<std::string>("Knight"));
    EXPECT_GE(player.level, 5);
    EXPECT_EQ(player.weapon, "a short sword");
    EXPECT_EQ(player.armor, "a leather jerkin");
    EXPECT_GE(player.party.size(), 1u) << "a companion came home";
    EXPECT_NE(std::find(bag.treasures.begin(), bag.treasures.end(), "the Earth Emerald"), bag.treasures.end());
    EXPECT_EQ(player.map, 0);
}

// A hero the Hollow Warden curses: the fight's end tells him that the curse stays and who lifts it,
// the castle gate turns him away as its guard does, Sister Ilse lifts it in the chapel, and the gate
// then lets him through to the queen. The Warden here casts its curse and nothing else, and the hero
// is strong enough to outlast it alone.
TEST_F(DemoQuest, a_hero_the_warden_curses_hears_who_lifts_it_has_it_lifted_at_the_chapel_and_reaches_the_queen) {
    new_game("aria");
    read_on();
    bool cursed_after_the_fight = false;
    place("before the Hollow Warden", 4, 10, 15, "up", [this] {
        if (!said_since("Throne room", npos)) return false;
        Json& warden = *tables::monsters_by_id.at("unholy2");
        warden["spells"] = Json::array({"curse"});
        warden["abilities"] = Json::array();
        warden["ap"] = 4;
        player.strength = 14;
        player.agility = 12;
        player.hp = {400, 400};
        player.weapon = "a short sword";
        bag.keys = 1;  // Arbourne's key to the iron door
        return true;
    });
    enter("the Hollow Warden");
    step("after the fight", [&cursed_after_the_fight] {
        if (!has_flag("warden_defeated") || !settled()) return false;
        cursed_after_the_fight = is_cursed(fighter(player)) != 0;
        return true;
    }).press(SDLK_UNKNOWN);
    walk_through("through the iron door", 4, {10, 21}, 6);
    walk("to the sarcophagus", 6, {5, 6});
    enter("the sarcophagus");
    walk_and_choose("into the emerald's light", 6, {5, 3}, {"Let the light"});
    place("before the castle gate", 2, 16, 25, "up", [] { return settled(); });
    step("turned away at the castle gate", [] { return settled(); }).after(1.0).press(SDLK_UP);
    place("in the chapel yard", 2, 5, 4, "up", [this] {
        return said_since("Press any key to continue.", marks.size() - 1) && settled();
    });
    walk("to Sister Ilse", 2, {5, 8});
    face("up");
    enter("Sister Ilse");
    place("before the castle gate again", 2, 16, 25, "up", [] { return settled(); });
    walk_through("up to the castle", 2, {16, 26}, 1);
    walk_through("up the stair to the throne room", 1, {10, 14}, 0);
    step("quitting in the throne room", [] { return has_flag("emerald_returned") && settled(); })
        .after(1.0)
        .chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(600), 0);
    EXPECT_TRUE(cursed_after_the_fight) << "the Warden's curse held after the fight";
    expect_said("the Hollow Warden",
                "And heed me: the Warden's curse outlives the Warden. If it lies on you, the castle guards will turn "
                "you from the gate. Holy water, Sister Ilse at the chapel in Emberwick, or Brother Arbourne will "
                "lift it.");
    expect_said("turned away at the castle gate",
                "A town guard: \"Begone with you Aria and take that wretched curse  with you!\"");
    expect_said("Sister Ilse", "By the divine! I sense a curse among you. Let me pray for your souls.");
    EXPECT_EQ(is_cursed(fighter(player)), 0);
    expect_said("up the stair to the throne room", "You have found it. The Earth Emerald, after three hundred years.");
    EXPECT_TRUE(has_flag("emerald_returned"));
    EXPECT_EQ(player.map, 0);
}

// A step of the quest's way, where the party is met by what roams there: a party as the quest makes
// it (the hero with the throne room's sword and three red potions, Greta's jerkin, the fighter and
// the healer Captain Rowan hires) grown to the level the steps before give, walking three tiles. The
// first brings a practice fight whose spoils make up the experience the quest's earlier fights give,
// the next two a fight each with the world's own creatures, by day and by night.
struct QuestStep {
    std::string name;
    int map;
    std::array<int, 2> from;
    std::string facing;
    int xp;                    // the hero's experience by then
    int least_tier, most_tier; // the strongest creature roaming there, by day or by night
};

const std::vector<QuestStep>& quest_steps() {
    static const std::vector<QuestStep> steps = {
        {"the Emberwick fields", 3, {34, 52}, "down", 7, 1, 1},
        {"the Thornwood", 3, {34, 36}, "down", 23, 1, 2},
        {"the Thornwood's edge", 3, {5, 28}, "down", 23, 1, 2},
        {"Glimmerdeep", 5, {7, 5}, "right", 23, 1, 2},
        {"the Ashen hills", 3, {34, 17}, "down", 47, 2, 2},
        {"the Hollowmere barrow", 4, {12, 5}, "right", 47, 2, 2},
    };
    return steps;
}

std::array<int, 2> ahead(const QuestStep& s, int n) {
    const int dx = s.facing == "right" ? 1 : s.facing == "left" ? -1 : 0;
    const int dy = s.facing == "up" ? 1 : s.facing == "down" ? -1 : 0;
    return {s.from[0] + dx * n, s.from[1] + dy * n};
}

class QuestFights : public DemoQuest {
  protected:
    struct Fight {
        std::string step;
        std::size_t foes = 0, rounds = 0, lines = 0;
        bool training = false;
    };

    void SetUp() override {
        DemoQuest::SetUp();
        events::add_read_wrapper([this](const events::Read& read, const events::Reader& previous) {
            watch();
            return previous(read);
        });
    }

    // What roams where the hero stands: the encounter settings the map itself asks for, whichever
    // dictionary (the zone or the map) they come from.
    Json& roaming_here() {
        if (const Json* zone = player.location->encounter_zone()) return const_cast<Json&>(*zone);
        return *player.location->info;
    }
    std::string where_here() {
        const Json* zone = player.location->encounter_zone();
        return std::to_string(player.map) + (zone ? " " + zone->value("name", "") : "");
    }
    // The strongest creature the map draws from where the hero stands, by day and by night.
    int strongest_here() {
        int most = 0;
        const std::array<int, 2> time = player.time;
        for (int hour : {12, 22}) {
            player.time = {hour, 0};
            for (const std::string& id : player.location->current_encounters().monsters)
                most = std::max(most, static_cast<int>(tables::monsters_by_id.at(id)->value("tier", 0.0)));
        }
        player.time = time;
        return most;
    }

    // The steps of one stretch of the way.
    void fight_through(const QuestStep& s) {
        step(s.name, [this, s] {
            player.map = s.map;
            player.location = &world_list[static_cast<std::size_t>(s.map)];
            player.coords = s.from;
            player.facing = s.facing;
            return_to_main();
            // A night's rest between stretches, as at an inn.
            player.hp[0] = player.hp[1];
            player.mp[0] = player.mp[1];
            player.poison = 0;
            npc_detail::roster_recover_all(player.roster);
            player.time = {12, 0};
            stood_in.insert(where_here());
            strongest[s.name] = strongest_here();
            worlds_own = roaming_here();
            // The practice fight: a group of one-blow creatures whose spoils bring the party up to
            // the step's experience.
            Json& here = roaming_here();
            const int needed = s.xp - player.xp;
            if (needed > 0) {
                Json dummy = test_support::one_blow_creature("Practice Dummy");
                dummy["xp"] = (needed + 2) / 3;  // a group is at least three, with two companions
                tables::monsters_by_id["practice_dummy"] = std::make_shared<Json>(dummy);
                here["monsters"] = here["night_monsters"] = Json::array({"practice_dummy"});
            } else {
                here["monsters"] = here["night_monsters"] = Json::array();
            }
            here["monster_chance"] = here["night_monster_chance"] = 0;
            training = true;
            return true;
        }).press(SDLK_UNKNOWN);
        then_walk(s.map, ahead(s, 1));
        for (int hour : {12, 22}) {
            const std::string when = hour == 12 ? " by day" : " by night";
            step(s.name + when, [this, hour] {
                // The world's own creatures, met on every step.
                Json& here = roaming_here();
                here = worlds_own;
                here["monster_chance"] = here["night_monster_chance"] = 0;
                player.time = {hour, 0};
                training = false;
                return true;
            }).press(SDLK_UNKNOWN);
            then_walk(s.map, ahead(s, hour == 12 ? 2 : 3));
        }
        step(s.name + ", done", [this] {
            roaming_here() = worlds_own;
            return true;
        }).press(SDLK_UNKNOWN);
    }

    std::vector<Fight> fights;
    std::map<std::string, int> strongest;
    std::set<std::string> stood_in;
    std::string fell_in;

  private:
    // Each fight's length, told by what it said; a lost fight's game over is answered by Quit.
    void watch() {
        if (!player.enemies.empty() && !in_fight) {
            in_fight = true;
            fights.push_back({marks.empty() ? "" : marks.back().step, player.enemies.size(), 0, 0, training});
            fight_from = lines.size();
        }
        if (in_fight) {
            Fight& f = fights.back();
            for (std::size_t i = fight_from + f.lines; i < lines.size(); ++i)
                if (lines[i].rfind("Attack (1 of ", 0) == 0) ++f.rounds;
            f.lines = lines.size() - fight_from;
            if (player.enemies.empty()) in_fight = false;
        }

        for (; scanned < lines.size(); ++scanned)
            if (lines[scanned] == "Game Over!" && fell_in.empty()) fell_in = fights.empty() ? "?" : fights.back().step;
        quit_when_fallen(!fell_in.empty());
    }

    Json worlds_own;
    bool training = false;
    bool in_fight = false;
    std::size_t fight_from = 0, scanned = 0;
};

TEST_F(QuestFights, the_creatures_grow_with_the_quests_steps_and_a_party_as_the_quest_makes_it_wins_there) {
    new_game("aria");
    read_on();
    step("the throne room's chests and Greta's jerkin", [this] {
        if (!said_since("Throne room", npos)) return false;
        bag.gold = 100;
        for (int i = 0; i < 3; ++i) bag.items.push_back("a red potion");
        player.weapon = "a short sword";
        player.armor = "a leather jerkin";
        return true;
    }).press(SDLK_UNKNOWN);
    place("before Captain Rowan", 2, 27, 23, "right");
    enter("hiring two companions", {"Recruit a party member", " fighter (", "Yes", "Recruit a party member",
                                    " healer (", "Yes", "Cancel"});
    for (const QuestStep& s : quest_steps()) fight_through(s);
    step("leaving", [this] { return settled(); }).after(1.0).chord(SDLK_LALT, SDLK_F4);

    play(600);
    std::ostringstream told;
    for (const Fight& f : fights)
        if (!f.training)
            told << f.step << ": " << f.foes << " foes, " << f.rounds << " rounds, " << f.lines << " lines\n";
    std::cout << told.str();
    RecordProperty("fights", told.str());

    EXPECT_EQ(fell_in, "") << "the party fell; the fights:\n" << told.str();
    EXPECT_EQ(player.party.size(), 2u) << "both companions came through";
    for (const QuestStep& s : quest_steps()) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(strongest.contains(s.name)) << "never reached";
        EXPECT_GE(strongest.at(s.name), s.least_tier);
        EXPECT_LE(strongest.at(s.name), s.most_tier);
        const std::size_t met = std::count_if(fights.begin(), fights.end(), [&](const Fight& f) {
            return !f.training && f.step.starts_with(s.name + " by ");
        });
        EXPECT_EQ(met, 2u) << "a fight by day and one by night";
    }
    // Every place where creatures roam is a step of the way.
    for (std::size_t m = 0; m < world_list.size(); ++m) {
        const Json& info = *world_list[m].info;
        auto roams = [](const Json& d) {
            for (const char* key : {"monsters", "night_monsters"})
                if (d.contains(key) && d[key].is_array() && !d[key].empty()) return true;
            return false;
        };
        if (info.contains("zone_dicts")) {
            for (const Json& zone : info["zone_dicts"])
                if (roams(zone))
                    EXPECT_TRUE(stood_in.contains(std::to_string(m) + " " + zone.value("name", "")))
                        << zone.value("name", "") << " is on no step of the way";
        } else if (roams(info)) {
            EXPECT_TRUE(stood_in.contains(std::to_string(m))) << info.value("name", "") << " is on no step of the way";
        }
    }
}

// The road from Emberwick's south gate to the Hollowmere barrow's door as a newcomer takes it from a
// new game: the throne room's chests and sword, one or two of Captain Rowan's companions at level 1,
// out by the south gate, down the King's road to Brother Arbourne in Glimmerdeep and on through the
// Ashen hills to the barrow. Every fight is fought by the keys, and every key in a menu or a fight
// waits until the lines before it have been read at a screen reader's pace, as a player's ear takes
// them, so the game's clock holds the time each line takes. Each seed tells its fights, the minutes
// spent in them and the whole time; the road brings about five, none lost and none with a creature
// the world's notes keep off the road.
class TheRoad : public DemoQuest, public ::testing::WithParamInterface<std::tuple<int, int>> {
  protected:
    struct Fight {
        double began = 0, ended = -1;
        std::string foes;  // the line that says who draws near
        bool won = false;
    };

    void SetUp() override {
        DemoQuest::SetUp();
        window::reader_pace = window::kReaderCharactersPerSecond;
        by_ear = true;
        rng::seed(static_cast<std::uint64_t>(std::get<0>(GetParam())));
        events::add_read_wrapper([this](const events::Read& read, const events::Reader& previous) {
            watch();
            return previous(read);
        });
    }

    // Each fight from the line that says who draws near (a fight may be over before the game next
    // reads a key) to the key that answers its last line, pressed once its lines have been heard.
    void watch() {
        if (player.map == 3 && gate_at < 0) gate_at = game_clock::now();
        for (; heard < lines.size(); ++heard) {
            const std::string& line = lines[heard];
            if (gate_at < 0 || !(line.ends_with(" draws near!") || line.ends_with(" draw near!"))) continue;
            if (!fights.empty() && fights.back().ended < 0) fights.back().ended = game_clock::now();
            fights.push_back({game_clock::now(), -1, line, false});
            for (const auto& [id, record] : tables::monsters_by_id) {
                if (!record || line.find(record->value("name", "?")) == std::string::npos) continue;
                const Json spells = record->value("spells", Json::array());
                const bool prays = std::find(spells.begin(), spells.end(), Json("pray")) != spells.end();
                if (record->value("tier", 0.0) >= 3 || record->value("name", "") == "Dire Wolf" || prays)
                    left_out.push_back(record->value("name", ""));
            }
        }
        if (!fights.empty() && fights.back().ended < 0 && player.enemies.empty() && settled() &&
            lines.back() != "Press any key to continue.") {
            fights.back().ended = game_clock::now();
            fights.back().won = player.last_battle_won;
        }
        for (; scanned < lines.size(); ++scanned)
            if (lines[scanned] == "Game Over!") fell = true;
        quit_when_fallen(fell);
    }

    // From a new game to the barrow's door with `hires` of Rowan's companions.
    void the_road_to_the_barrow(int hires) {
        new_game("aria");
        read_on();
        out_of_the_throne_room();
        walk_through("down the great hall and out of the castle gate", 1, {10, 0}, 2);
        walk("to Captain Rowan", 2, {{20, 25}, {20, 24}, {25, 24}, {25, 23}, {27, 23}});
        std::vector<std::string> hiring = {"Recruit a party member", " fighter (", "Yes"};
        if (hires == 2) hiring.insert(hiring.end(), {"Recruit a party member", " healer (", "Yes"});
        hiring.push_back("Cancel");
        enter("hiring companions", hiring);
        walk("to the south gate", 2, {{25, 23}, {25, 24}, {20, 24}, {20, 13}, {12, 13}, {12, 4}, {16, 4}});
        walk_through("out into the Vale", 2, {16, 0}, 3);
        walk("down the King's road", 3, {30, 30});
        walk_through("west to Glimmerdeep", 3, {6, 30}, 5);
        walk("to Brother Arbourne", 5, {{5, 1}, {5, 3}});
        enter("the letter for Arbourne");
        walk("back to the cave mouth", 5, {{5, 1}, {12, 1}});
        walk_through("out of the cave", 5, {12, 0}, 3);
        walk("to the Ashen hills", 3, {{30, 30}, {30, 8}});
        walk_through("to the barrow door", 3, {45, 8}, 4);
    }

    std::vector<Fight> fights;
    std::vector<std::string> left_out;
    double gate_at = -1, barrow_at = -1;
    bool fell = false;

  private:
    std::size_t scanned = 0, heard = 0;
};

TEST_P(TheRoad, a_newcomer_with_one_or_two_companions_meets_about_five_fights_from_the_south_gate_to_the_barrow) {
    const auto [seed, hires] = GetParam();
    the_road_to_the_barrow(hires);
    step("at the barrow's door", [this] {
        if (!settled() || !window::speech_said()) return false;
        barrow_at = game_clock::now();
        return true;
    })
        .after(1.0)
        .chord(SDLK_LALT, SDLK_F4);

    play(3600);
    double in_fights = 0;
    std::ostringstream told;
    for (const Fight& f : fights) {
        const double took = (f.ended < 0 ? game_clock::now() : f.ended) - f.began;
        in_fights += took;
        const char* how = f.won ? "won" : fell && &f == &fights.back() ? "lost" : "fled";
        told << "  " << std::fixed << std::setprecision(1) << took / 60 << " min, " << how << ": " << f.foes << "\n";
    }
    std::ostringstream figures;
    figures << std::fixed << std::setprecision(1) << "seed " << seed << ", " << hires
            << (hires == 1 ? " companion: " : " companions: ") << fights.size()
            << " fights, " << in_fights / 60 << " min in fights; the south gate at " << gate_at / 60
            << " min, the barrow's door at " << barrow_at / 60 << " min of the game's clock";
    std::cout << figures.str() << "\n" << told.str();
    RecordProperty("figures", figures.str());
    RecordProperty("fights", told.str());

    EXPECT_GT(barrow_at, 0) << "the barrow's door was never reached";
    EXPECT_FALSE(fell) << "a fight was lost:\n" << told.str();
    EXPECT_GE(fights.size(), 3u) << told.str();
    EXPECT_LE(fights.size(), 7u) << told.str();
    EXPECT_EQ(left_out, std::vector<std::string>{}) << "creatures the world's notes keep off the road";
    if (HasFailure())
        std::cout << "from the south gate on, the game said:\n"
                  << text_of(range_of("out into the Vale").first, lines.size());
}

INSTANTIATE_TEST_SUITE_P(FiveSeeds, TheRoad,
                         ::testing::Combine(::testing::Values(1, 2, 3, 4, 5), ::testing::Values(1, 2)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& i) {
                             return "seed_" + std::to_string(std::get<0>(i.param)) + "_with_" +
                                    std::to_string(std::get<1>(i.param));
                         });

// The Hollow Warden as a newcomer meets it: the road to the barrow's door as above, then down the
// entrance hall to the Warden with the party as the road leaves it, its levels and gear, its wounds
// tended between fights as a player tends them, and the fight fought by the keys at the voice's
// pace. With one companion or two, every seed's party wins, in more than a minute and a half and
// at most eight; the figures tell the heals it took.
class TheWarden : public TheRoad {
  protected:
    void SetUp() override {
        TheRoad::SetUp();
        events::add_read_wrapper([this](const events::Read& read, const events::Reader& previous) {
            if (std::any_of(player.enemies.begin(), player.enemies.end(),
                            [](const auto& e) { return e && e->name == "The Hollow Warden"; })) {
                if (began < 0) {
                    began = game_clock::now();
                    from = lines.size();
                }
                last_seen = game_clock::now();
                to = lines.size();
            }
            return previous(read);
        });
    }

    // The fight from the hero's first turn against the Warden to the last read of the keys in it.
    double began = -1, last_seen = -1;
    std::size_t from = 0, to = 0;
};

TEST_P(TheWarden, a_newcomers_party_with_one_or_two_companions_beats_it_in_a_few_minutes_of_the_voice) {
    const auto [seed, hires] = GetParam();
    the_road_to_the_barrow(hires);
    walk("to the Hollow Warden", 4, {10, 15});
    enter("the Hollow Warden");
    step("after the Warden", [] { return has_flag("warden_defeated") && settled(); })
        .after(1.0)
        .chord(SDLK_LALT, SDLK_F4);

    play(3600);
    const double took = (last_seen - began) / 60;
    int heals = 0;
    for (std::size_t i = from; i < to; ++i)
        if (lines[i].find(" casts heal") != std::string::npos || lines[i].find(" drinks a red potion") != std::string::npos)
            ++heals;
    std::string levels = std::to_string(player.level);
    for (const std::string& name : player.party)
        if (const ally_entry* entry = player.roster.find(name)) levels += "/" + std::to_string(entry->level_or_1());
    std::ostringstream figures;
    figures << std::fixed << std::setprecision(1) << "seed " << seed << ", " << hires
            << (hires == 1 ? " companion" : " companions") << " (levels " << levels << " after): the Warden "
            << (has_flag("warden_defeated") ? "beaten" : "not beaten") << " in " << took << " min, " << heals
            << " heals";
    std::cout << figures.str() << "\n";
    RecordProperty("figures", figures.str());

    ASSERT_GE(began, 0) << "the Warden was never met";
    EXPECT_TRUE(has_flag("warden_defeated")) << figures.str();
    EXPECT_FALSE(fell) << figures.str();
    EXPECT_LE(took, 8.0) << figures.str();
    EXPECT_GE(took, 1.0) << "a boss that falls at once: " << figures.str();
    if (HasFailure())
        std::cout << "the Warden's fight:\n" << text_of(from, lines.size());
}

INSTANTIATE_TEST_SUITE_P(FiveSeeds, TheWarden,
                         ::testing::Combine(::testing::Values(1, 2, 3, 4, 5), ::testing::Values(1, 2)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& i) {
                             return "seed_" + std::to_string(std::get<0>(i.param)) + "_with_" +
                                    std::to_string(std::get<1>(i.param));
                         });

// The world's notes of what roams hold for every fight the world starts of itself, not only for the
// roaming lists: what each map and zone sends by day and by night, a step's trigger on the road and a
// scene's battle. None brings a creature of the third kind, a dire wolf or one that prays its kin
// whole; the quest's one creature of the third kind is the guardian it is sent to.
TEST_F(DemoQuest, no_fight_the_world_starts_of_itself_brings_a_creature_the_notes_leave_out_of_the_road) {
    std::vector<std::string> found;
    new_game("aria");
    step("the world as the game loaded it", [this, &found] {
        if (!said_since("Throne room", npos)) return false;
        // Every list of creatures a map's records or a scene's steps hold, wherever it sits.
        std::function<void(const Json&, const std::string&)> look = [&](const Json& j, const std::string& at) {
            if (j.is_object()) {
                const std::string where = at + (j.contains("id") && j["id"].is_string() ? " " + j.value("id", "") : "");
                for (const char* key : {"monsters", "night_monsters"})
                    if (j.contains(key) && j[key].is_array())
                        for (const Json& id : j[key]) {
                            const std::string name = id.is_string() ? id.get<std::string>() : id.dump();
                            auto it = tables::monsters_by_id.find(name);
                            const Json& m = it != tables::monsters_by_id.end() && it->second ? *it->second : Json();
                            const Json spells = m.value("spells", Json::array());
                            const bool prays = std::find(spells.begin(), spells.end(), Json("pray")) != spells.end();
                            if (m.is_null() || m.value("tier", 0.0) >= 3 || m.value("name", "") == "Dire Wolf" || prays)
                                found.push_back(where + ": " + name + " (" + m.value("name", "?") + ")");
                        }
                for (const auto& [key, value] : j.items()) look(value, where);
            } else if (j.is_array()) {
                for (const Json& value : j) look(value, at);
            }
        };
        for (std::size_t m = 0; m < world_list.size(); ++m) look(*world_list[m].info, world_list[m].name());
        for (const Record& scene : tables::scenes_list) look(*scene, "scene");
        return true;
    }).after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    EXPECT_EQ(found, std::vector<std::string>{});
}

TEST_F(DemoQuest, the_lantern_keeper_at_the_crossroads_keeps_the_game_on_the_way_to_the_barrow_and_it_restores_there) {
    new_game("aria");
    place("before the lantern-keeper", 3, 28, 30, "up", [this] { return said_since("Throne room", npos); });
    keys->after(1.0).press(SDLK_RETURN);
    press_after("saving", "Save your game?");
    press_after("going on", "Continue?");
    press_after("no bed tonight", "Will you be needing a bed?", SDLK_ESCAPE);
    place("back in Emberwick", 2, 5, 4, "up",
          [this] { return said_since("Squire Aria, we're always open for you!", npos); });
    keys->after(0.5).press(SDLK_ESCAPE);
    step_after("loading from the pause menu", "Pause Menu").after(0.3);
    for (int i = 0; i < 7; ++i) keys->press(SDLK_DOWN).after(0.3);
    keys->press(SDLK_RETURN);
    press_after("the save to load", "Load a saved game (1 of 3)");
    step("back at the crossroads", [this] {
        return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.starts_with("Restoring Aria's adventure. Location: The Vale of Gravindor.");
        });
    })
        .after(1.0)
        .chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    expect_said("before the lantern-keeper",
                "I keep the crossroads lantern, a cot and a hot supper for anyone bound for the barrow, and the book "
                "where they leave their deeds, in case the hills keep them. Nobody should walk the Ashen hills by "
                "night.");
    expect_said("saving", "Squire Aria's adventure has been saved.");
    EXPECT_EQ(player.map, 3);
    EXPECT_EQ(player.coords, (std::array<int, 2>{28, 30}));
}

}  // namespace
}  // namespace journeys
