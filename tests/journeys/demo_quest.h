// The demo world's quest as the journeys play it: a player who walks by the arrow keys, reads down
// each menu to the entry wanted, fights every fight by keys and tends the party between fights, and
// the road from a new game to the Hollowmere barrow's door that the road's, the Warden's and the
// barrow's journeys share.
#pragma once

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

    // From a new game to the barrow's door with `hires` of Rowan's companions; with `crevice`, by the
    // crevice Arbourne sends the hero to, for the iron door's key.
    void the_road_to_the_barrow(int hires, bool crevice = false) {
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
        if (crevice) {
            walk("to the crevice", 5, {{1, 3}, {1, 5}});
            enter("the crevice");
            walk("back to the cave mouth", 5, {12, 5});
        } else {
            walk("back to the cave mouth", 5, {{5, 1}, {12, 1}});
        }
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

}  // namespace
}  // namespace journeys
