// The demo world's main quest as a player sets out on it, from a new game: the three chests of the
// throne room opened and the sword taken up, out through the great doors, Oswin's letter, the
// journal read, down the great hall and out of the castle gate into Emberwick, across the town to
// the chronicler to save, the save restored from the pause menu, two companions hired from Captain
// Rowan, wolfsbane bought at Odo's counter, out of the south gate into the Vale and down the King's
// road through the wolf pack to the Thornwood crossroads. The hero walks by the arrow keys as a
// player does (turning, then holding the up arrow) and reads down each menu to the entry wanted;
// every fight is fought by keys, healing or running when health runs low.
#include <cctype>
#include <cmath>
#include <deque>
#include <regex>

#include "core/bag.h"
#include "core/clock.h"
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

    // From here on every "Press any key to continue." is answered.
    void read_on() {
        step("reading on", [this] { return continue_all_ = true; }).press(SDLK_UNKNOWN);
    }

    int key_presses = 0;
    int purse_at_the_gate = -1;

  private:
    struct Goal {
        int map;
        std::array<int, 2> tile;
    };

    static bool settled() { return myloader::menu_mode_depth == 0 && !player.in_cutscene && player.enemies.empty(); }

    void post(SDL_Keycode key) {
        events::post(events::Event::key_down(key, KMOD_NONE, ""));
        events::post(events::Event::key_up(key));
        last_key_at_ = gameclock::now();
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
        // A key let go while a wait of the game reads the keys is lost to the walk, which goes on.
        if (!up_held_ && player.moving) events::post(events::Event::key_up(SDLK_UP));
        if (!goal_) return;
        if (player.map != goal_->map || player.coords == goal_->tile) {
            let_go_of_up();
            goal_.reset();
            return;
        }
        const int dx = goal_->tile[0] - player.coords[0];
        const int dy = goal_->tile[1] - player.coords[1];
        const std::string want = dx > 0 ? "right" : dx < 0 ? "left" : dy > 0 ? "up" : "down";
        if (player.facing != want) {
            if (up_held_) return let_go_of_up();
            if (gameclock::now() - last_key_at_ < 0.25) return;
            int from = 0, to = 0;
            for (int i = 0; i < 8; ++i) {
                if (HEAD8[static_cast<std::size_t>(i)] == player.facing) from = i;
                if (HEAD8[static_cast<std::size_t>(i)] == want) to = i;
            }
            const int clockwise = ((to - from) % 8 + 8) % 8;
            post(clockwise <= 4 ? SDLK_RIGHT : SDLK_LEFT);
            return;
        }
        // A key pressed while a wait of the game reads the keys is lost too: press it again.
        if (!up_held_ || (!player.moving && gameclock::now() - up_at_ > 0.1)) {
            events::post(events::Event::key_down(SDLK_UP, KMOD_NONE, ""));
            up_held_ = true;
            up_at_ = gameclock::now();
        }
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
    std::deque<std::string> picks_;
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

TEST_F(DemoQuest, a_new_hero_sets_out_on_the_quest_by_the_keys_saves_and_restores_hires_help_and_beats_the_wolf_pack_on_the_kings_road) {
    new_game("aria");
    // Walking there leaves the hero facing each of the first two chests.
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

    step("Oswin's letter in the journal").after(0.5).press(SDLK_j);
    press_after("the quests", "Quest information (1 of 3)");
    press_after("the main quest", "Chaos rising (1 of 2)");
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
    step_after("back in Emberwick", "Restoring aria's adventure. location: emberwick. time: morning 6:00 a.m.")
        .after(1.0)
        .press(SDLK_UNKNOWN);
    read_on();

    walk("to Captain Rowan", 2, {{20, 11}, {20, 13}, {28, 13}, {28, 22}});
    enter("hiring two companions", {"Recruit a party member", " fighter (", "Yes", "Recruit a party member",
                                    " healer (", "Yes", "Cancel"});
    walk("to Odo's counter", 2, {{28, 13}, {16, 13}, {16, 16}});
    enter("wolfsbane for the road", {"Buy", "wolfsbane", "#2", "Yes", "Cancel"});
    walk("to the south gate", 2, {{16, 13}, {12, 13}, {12, 4}, {16, 4}});
    walk_through("out into the Vale", 2, {16, 0}, 3);
    step("counting the purse", [this] {
        purse_at_the_gate = bag.gold;
        return true;
    }).press(SDLK_UNKNOWN);
    walk("down the King's road", 3, {30, 30});
    step_after("quitting at the crossroads",
               "You reach the crossroads in the heart of the Thornwood. A lantern creaks on its post.")
        .after(1.0)
        .chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(120), 0);
    RecordProperty("key_presses", key_presses);
    expect_said("the oak chest", "You found 50 gold!");
    expect_said("the painted chest", "You gained a red potion! (3)");
    expect_said("the iron-bound chest", "You gained a short sword!");
    expect_said("taking up the sword", "Aria equipped a short sword.");
    expect_said("out through the great doors",
                "Ah, Squire Aria! Her Majesty said you would come down. I am Oswin, the Lord Chamberlain.");
    expect_said("out through the great doors", "You gained a sealed letter!");
    expect_said("the quests", "Chaos rising (1 of 2)");
    expect_said("down the great hall and out of the castle gate", "Entering the gatehouse");
    expect_said("saving", "Squire aria's adventure has been saved.");
    expect_said("the save to load", "Restoring aria's adventure. location: emberwick. time: morning 6:00 a.m.");
    expect_said("wolfsbane for the road", "You paid 30 gold.");
    expect_said("wolfsbane for the road", "You gained a sprig of wolfsbane! (2)");
    expect_said("out into the Vale", "You leave emberwick by the south gate and come out into the vale of gravindor.");
    expect_said("down the King's road",
                "Yellow eyes glint between the trees on both sides of the road. the pack has found you!");
    EXPECT_NE(std::find(player.flags.begin(), player.flags.end(), "wolf_pack_routed"), player.flags.end())
        << "the hero and two companions beat the wolf pack";
    EXPECT_GT(player.level, 1);
    EXPECT_EQ(journal_stage("Chaos Rising"), 1);
    EXPECT_EQ(journal_stage("The Prince's Trail"), 1);
    EXPECT_EQ(player.weapon, "a short sword");
    EXPECT_EQ(player.party.size(), 2u) << "a fighter and a healer hired";
    EXPECT_EQ(purse_at_the_gate, 0) << "50 gold from the oak chest, 20 for the companions and 30 for the wolfsbane";
    EXPECT_EQ(player.map, 3);
}

}  // namespace
}  // namespace journeys
