// The demo world's main quest as a player starts it, from a new game: the three chests of the
// throne room opened, out through the great doors, Oswin's letter, the journal read, down the
// great hall and out of the castle gate into Emberwick, across the town to the chronicler to save,
// and the save restored from the pause menu. The hero walks by the arrow keys as a player does
// (turning, then holding the up arrow), and a fight on the way is fought by keys.
#include <cmath>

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
            return player.map == map && player.coords == tile && !up_held_;
        }).press(SDLK_UNKNOWN);
    }

    // Walks into the exit on `tile` until the hero has arrived on `to_map`.
    void walk_through(const std::string& name, int map, std::array<int, 2> tile, int to_map) {
        step(name).press(SDLK_UNKNOWN);
        keys->when([this, map, tile, to_map] {
            if (player.map == map) goal_ = Goal{map, tile};
            return player.map == to_map && !up_held_ && myloader::menu_mode_depth == 0 && !player.in_cutscene;
        }).press(SDLK_UNKNOWN);
    }

    int key_presses = 0;

  private:
    struct Goal {
        int map;
        std::array<int, 2> tile;
    };

    void post(SDL_Keycode key) {
        events::post(events::Event::key_down(key, KMOD_NONE, ""));
        events::post(events::Event::key_up(key));
        last_key_at_ = gameclock::now();
    }

    // What a player does on the map and in a fight, once per read.
    void drive() {
        const bool in_fight = !player.enemies.empty();
        if (in_fight) fought_ = true;
        if (myloader::menu_mode_depth > 0 || in_fight || player.in_cutscene) {
            if (up_held_) {
                events::post(events::Event::key_up(SDLK_UP));
                up_held_ = false;
            }
            answer_fight();
            return;
        }
        if (!goal_) return;
        if (player.map != goal_->map || player.coords == goal_->tile) {
            if (up_held_) {
                events::post(events::Event::key_up(SDLK_UP));
                up_held_ = false;
            }
            goal_.reset();
            return;
        }
        const int dx = goal_->tile[0] - player.coords[0];
        const int dy = goal_->tile[1] - player.coords[1];
        const std::string want = dx > 0 ? "right" : dx < 0 ? "left" : dy > 0 ? "up" : "down";
        if (player.facing != want) {
            if (up_held_) {
                events::post(events::Event::key_up(SDLK_UP));
                up_held_ = false;
                return;
            }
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
        if (!up_held_) {
            events::post(events::Event::key_down(SDLK_UP, KMOD_NONE, ""));
            up_held_ = true;
        }
    }

    // Every round: Attack, then the first target; the summaries after a fight are read through.
    void answer_fight() {
        if (lines.empty() || lines.size() == answered_at_) return;
        const std::string& last = lines.back();
        const bool attack = last == "Attack (1 of 5)";
        const bool target = attack_chosen_ && last.find(" (1 of ") != std::string::npos;
        const bool summary = fought_ && last == "Press any key to continue.";
        if (!attack && !target && !summary) return;
        answered_at_ = lines.size();
        attack_chosen_ = attack;
        if (summary) {
            fought_ = !player.enemies.empty();
            post(SDLK_SPACE);
        } else {
            post(SDLK_RETURN);
        }
    }

    std::optional<Goal> goal_;
    bool up_held_ = false;
    bool fought_ = false;
    bool attack_chosen_ = false;
    std::size_t answered_at_ = 0;
    double last_key_at_ = -1;
};

int journal_stage(const std::string& quest) {
    for (const QuestStage& q : player.quests)
        if (q.name == quest) return q.stage;
    return 0;
}

TEST_F(DemoQuest, a_new_hero_sets_out_on_the_quest_by_the_arrow_keys_saves_in_emberwick_and_restores) {
    new_game("aria");
    // Walking there leaves the hero facing each of the first two chests.
    walk("the oak chest", 0, {3, 9});
    keys->after(0.3).press(SDLK_RETURN);
    walk("the painted chest", 0, {7, 9});
    keys->after(0.3).press(SDLK_RETURN);
    walk("the iron-bound chest", 0, {3, 8});
    then_walk(0, {3, 2});
    keys->after(0.3).press(SDLK_RIGHT).after(0.3).press(SDLK_RIGHT).after(0.3).press(SDLK_RETURN);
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
    step_after("quitting in Emberwick", "Restoring aria's adventure. location: emberwick. time: morning 6:00 a.m.")
        .after(1.0)
        .chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(120), 0);
    RecordProperty("key_presses", key_presses);
    expect_said("the oak chest", "You found 50 gold!");
    expect_said("the painted chest", "You gained a red potion! (3)");
    expect_said("the iron-bound chest", "You gained a short sword!");
    expect_said("out through the great doors",
                "Ah, Squire Aria! Her Majesty said you would come down. I am Oswin, the Lord Chamberlain.");
    expect_said("out through the great doors", "You gained a sealed letter!");
    expect_said("the quests", "Chaos rising (1 of 2)");
    expect_said("down the great hall and out of the castle gate", "Entering the gatehouse");
    EXPECT_EQ(journal_stage("Chaos Rising"), 1);
    EXPECT_EQ(journal_stage("The Prince's Trail"), 1);
    EXPECT_EQ(player.map, 2);
    expect_said("saving", "Squire aria's adventure has been saved.");
    expect_said("the save to load", "Restoring aria's adventure. location: emberwick. time: morning 6:00 a.m.");
    EXPECT_EQ(player.coords, (std::array<int, 2>{19, 11}));
    EXPECT_EQ(bag.gold, 50);
}

}  // namespace
}  // namespace journeys
