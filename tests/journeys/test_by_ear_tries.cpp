// The whole quest played by ear: a player who hears only what the game says, from a new game to the
// queen's last scene. The player knows the quest's goals as its lines and journal tell them (the
// chests of the throne room, Captain Rowan's companions at the mustering tent, Brother Arbourne in
// Glimmerdeep and the crevice he sends the hero to, the Hollowmere barrow, the Hollow Warden, the
// Earth Emerald, home to the queen), chooses each from the beacon menu by its words where the hero
// carries the place's map and walks by C's counts, and in the cave and the barrow, which no map
// shows, walks by what X names. Each key waits until the line before it has been read through at a
// screen reader's pace, and then the 0.7 s a player takes to answer it; a run of Ups is pressed a
// third of a second apart. Menus are read down to the entry wanted and fights are fought by
// Attack and the first target each round. Each try tells its keys, its fights and the minutes in
// them, the game's clock at each milestone, and every "N straight ahead" C gave and whether N Ups
// walked the hero there. A try is some minutes of the game's clock and much longer in the 3D
// window, so the tries run only when GRAVINDOR_BY_EAR_TRIES=1 is set.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <iomanip>
#include <map>
#include <numbers>
#include <regex>
#include <set>
#include <sstream>

#include "base/game_clock.h"
#include "tests/journeys/journey_fixture.h"
#include "world/world_objects.h"

namespace journeys {
namespace {
// The try's own names, apart from those of the journeys compiled beside it in one unit.
namespace by_ear_tries {

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool has(const std::string& line, const std::string& part) {
    return lower(line).find(lower(part)) != std::string::npos;
}

// One goal of the quest: how it is found (the beacon's menu entry or the start of X's line for it),
// what ends the walk there, and what is done on arriving.
struct Leg {
    std::string what;
    enum class By { beacon, look } by = By::beacon;
    std::string target;
    // A line that ends the walk (a way out's message); without it the walk ends before the target.
    std::string arrived;
    // Keys pressed there, and the menu entries then chosen in order.
    SDL_Keycode then = SDLK_UNKNOWN;
    std::vector<std::string> picks;
    // A line the leg waits for before the next begins ("" waits for quiet only).
    std::string until;
};

// One "N straight ahead" C said, and what N Ups did.
struct Straight {
    std::string where;
    int paces = 0;
    Tile from{}, aim{};
    Tile ended{};
    bool walked = false;
    // A fight began on the way, before the steps were all taken.
    bool fight = false;
    // Said facing one of the four diagonals; said on the open land of the Vale.
    bool diagonal = false, vale = false;
};

struct Fight {
    double began = 0, ended = -1;
    std::string foes;
};

class ByEarTry : public Journey {
  protected:
    void SetUp() override {
        if (std::getenv("GRAVINDOR_BY_EAR_TRIES") == nullptr ||
            std::string(std::getenv("GRAVINDOR_BY_EAR_TRIES")) != "1")
            GTEST_SKIP() << "the tries by ear run when GRAVINDOR_BY_EAR_TRIES=1 is set";
        Journey::SetUp();
        events::add_read_wrapper([this](const events::Read& read, const events::Reader& previous) {
            think();
            std::vector<events::Event> got = previous(read);
            for (const events::Event& e : got)
                if (e.type == events::Type::key_down && e.key != SDLK_UNKNOWN && moments.contains("a new game") &&
                    !moments.contains("the quest's end"))
                    ++all_keys;
            return got;
        });
    }

    // The quest's goals in order, with `hires` the words of each companion's entry chosen.
    void plan(const std::vector<std::string>& hires) {
        std::vector<std::string> hiring;
        for (const std::string& h : hires) hiring.insert(hiring.end(), {"Recruit a party member", h, "Yes"});
        hiring.push_back("Cancel");
        using B = Leg::By;
        legs = {
            {"the oak chest", B::beacon, "oak chest", "", SDLK_RETURN, {}, "You found"},
            {"the painted chest", B::beacon, "painted chest", "", SDLK_RETURN, {}, "red potion"},
            {"the iron-bound chest", B::beacon, "iron-bound chest", "", SDLK_RETURN, {}, "short sword"},
            {"taking up the sword", B::beacon, "", "", SDLK_e, {"Weapons", "a short sword", "Equip"}, ""},
            {"the great doors", B::beacon, "the great doors", "You push open the great doors", SDLK_UNKNOWN, {}, ""},
            {"the castle gate", B::beacon, "the castle gate", "You pass through the castle gate", SDLK_UNKNOWN, {}, ""},
            {"Captain Rowan", B::beacon, "Captain Rowan", "", SDLK_RETURN, hiring, "Safe travels"},
            {"the south gate", B::beacon, "the south gate", "You leave Emberwick by the south gate", SDLK_UNKNOWN, {}, ""},
            {"Glimmerdeep", B::beacon, "the mouth of Glimmerdeep", "You duck into the Glimmerdeep cave", SDLK_UNKNOWN, {}, ""},
            {"Brother Arbourne", B::look, "Brother Arbourne", "", SDLK_RETURN, {}, "foolish boy"},
            {"the crevice", B::look, "crevice in the rock", "", SDLK_RETURN, {}, "key"},
            {"out of the cave", B::look, "way out to the Vale", "You step out into the Thornwood", SDLK_UNKNOWN, {}, ""},
            {"the barrow", B::beacon, "the Hollowmere barrow", "You descend into the Hollowmere barrow", SDLK_UNKNOWN, {}, ""},
            {"the Hollow Warden", B::look, "Hollow Warden", "", SDLK_RETURN, {}, "The ghost of Sir Aldwin bows"},
            {"the iron door", B::look, "iron door", "The iron door swings open", SDLK_UNKNOWN, {}, ""},
            {"the sarcophagus", B::look, "sarcophagus", "", SDLK_RETURN, {}, "You gained the Earth Emerald!"},
            {"the emerald's light", B::look, "iron door", "Step into the light?", SDLK_UNKNOWN,
             {"Let the light"}, "The light closes around you"},
            {"Emberwick", B::beacon, "Emberwick", "You enter the town of Emberwick", SDLK_UNKNOWN, {}, ""},
            {"the castle", B::beacon, "the castle gate", "You climb the lane to Brandkeep Castle", SDLK_UNKNOWN, {}, ""},
            {"the throne room", B::beacon, "the stair to the throne room", "I name you a knight of Gravindor",
             SDLK_UNKNOWN, {}, ""},
        };
        // The moments told in the figures, each at the first line holding its words.
        milestones = {{"a new game", "What is your name?"},
                      {"the tent", "Looking to build out your party"},
                      {"three hired", ""},
                      {"Arbourne", "A letter from Oswin?"},
                      {"the barrow's door", "As you reach for the barrow door"},
                      {"the Warden beaten", "The green fire in the empty helm gutters"},
                      {"the emerald", "You gained the Earth Emerald!"},
                      {"back in Emberwick", "You enter the town of Emberwick"},
                      {"the quest's end", "I name you a knight of Gravindor"}};
    }

    // The try from a new game: the start-up and the opening by the fixture's keys, then the player.
    void play_the_try(const std::string& name, const std::vector<std::string>& hires) {
        window::reader_pace = window::kReaderCharactersPerSecond;
        plan(hires);
        new_game(name);
        step("the player takes over", [this] { return said_since("Throne room", npos); }).press(SDLK_UNKNOWN);
        step("the try ends", [this] { return over_ && quiet_for(1.0); }).after(0.5).chord(SDLK_LALT, SDLK_F4);
        started_ = true;
        play(300);
    }

    std::string figures(const std::string& title) const {
        std::ostringstream out;
        out << std::fixed << std::setprecision(1);
        const auto named = moments.find("a new game");
        const double began = named != moments.end() ? named->second : 0;
        out << "By ear, " << title << " (the game's clock from \"What is your name?\"; each line read at "
            << window::kReaderCharactersPerSecond << " characters a second, each key 0.7 s after the line before "
            << "it was read through, a run of Ups a third of a second apart):\n";
        for (const auto& [moment, words] : milestones) {
            const auto at = moments.find(moment);
            out << "  " << moment << ": ";
            if (at == moments.end())
                out << "not reached\n";
            else
                out << (at->second - began) / 60 << " min\n";
        }
        double in_fights = 0;
        for (const Fight& f : fights) in_fights += (f.ended < 0 ? game_clock::now() : f.ended) - f.began;
        out << "  fights: " << fights.size() << ", " << in_fights / 60 << " min in them\n";
        for (const Fight& f : fights)
            out << "    " << (f.began - began) / 60 << " min, for " << ((f.ended < 0 ? game_clock::now() : f.ended) - f.began)
                << " s: " << f.foes << "\n";
        int total = 0;
        std::ostringstream by_key;
        for (const auto& [key, count] : key_count) {
            total += count;
            by_key << " " << key << " " << count;
        }
        out << "  keys from the title menu on: " << all_keys << "; the player's own from the throne room: " << total << " (" << by_key.str().substr(by_key.str().empty() ? 0 : 1) << ")\n";
        const auto walked = std::count_if(straights.begin(), straights.end(), [](const Straight& s) { return s.walked; });
        const auto fought = std::count_if(straights.begin(), straights.end(), [](const Straight& s) { return s.fight; });
        out << "  \"straight ahead\" heard " << straights.size() << ", walked as said " << walked
            << ", broken off by a fight " << fought << "\n";
        for (const bool vale : {false, true})
            for (const bool diagonal : {false, true}) {
                std::size_t heard = 0, as_said = 0;
                for (const Straight& s : straights)
                    if (s.vale == vale && s.diagonal == diagonal) {
                        ++heard;
                        as_said += s.walked ? 1 : 0;
                    }
                out << "    " << (vale ? "in the Vale" : "in the places") << ", " << (diagonal ? "diagonal" : "straight")
                    << ": heard " << heard << ", walked as said " << as_said << "\n";
            }
        for (const Straight& s : straights)
            if (!s.walked && !s.fight)
                out << "    not walked: " << s.where << ", " << s.paces << " straight ahead from " << s.from[0] << ","
                    << s.from[1] << " to " << s.aim[0] << "," << s.aim[1] << "; ended on " << s.ended[0] << ","
                    << s.ended[1] << "\n";
        for (const std::string& d : detour_count) out << "  turned back at a gate: " << d << "\n";
        for (const std::string& q : unasked) out << "  answered on the way: " << q << "\n";
        if (!stuck_.empty()) out << "  the player was lost: " << stuck_ << "\n";
        return out.str();
    }

    void expect_the_quests_end(const std::string& name) {
        EXPECT_TRUE(moments.contains("the quest's end"))
            << "the try by ear never heard the queen name the hero a knight; " << stuck_ << "\nthe game said last:\n"
            << text_of(lines.size() > 60 ? lines.size() - 60 : 0, lines.size());
        EXPECT_TRUE(said_since("You have done what none of my soldiers could. I name you a knight of Gravindor, "
                               "Knight " + name + ".",
                               npos));
        for (const Straight& s : straights)
            EXPECT_TRUE(s.walked || s.fight) << s.where << ": C said " << s.paces << " straight ahead from " << s.from[0] << ","
                                  << s.from[1] << " to " << s.aim[0] << "," << s.aim[1] << ", and " << s.paces
                                  << " Ups ended on " << s.ended[0] << "," << s.ended[1];
    }

    std::vector<Leg> legs;
    std::vector<std::pair<std::string, std::string>> milestones;
    std::map<std::string, double> moments;
    std::vector<Fight> fights;
    std::vector<Straight> straights;
    std::map<std::string, int> key_count;
    int all_keys = 0;
    std::vector<std::string> unasked;
    std::vector<std::string> detour_count;

  private:
    enum class Phase {
        begin,     // the leg's first key
        menu,      // reading down the beacon menu
        ask,       // C (or X) to be pressed
        heard,     // waiting for C's count
        reading,   // X's readout being heard
        turning,   // turn keys to press, then ask again
        walking,   // Ups to press
        walked,    // the last Up pressed: waiting for the steps to end
        act,       // the key on arriving
        picking,   // menus answered
        waiting,   // the leg's last line
    };

    bool quiet_for(double seconds) const { return !events::in_spoken_wait() && game_clock::now() - quiet_since_ >= seconds; }

    void press(SDL_Keycode key, const std::string& name, SDL_Keycode held = SDLK_UNKNOWN) {
        if (held != SDLK_UNKNOWN) events::post(events::Event::key_down(held, KMOD_NONE, ""));
        events::post(events::Event::key_down(key, KMOD_NONE, ""));
        events::post(events::Event::key_up(key));
        if (held != SDLK_UNKNOWN) events::post(events::Event::key_up(held));
        ++key_count[name];
        pressed_at_ = game_clock::now();
    }

    // The turn keys for what a bearing says: one press an eighth of a turn.
    static std::vector<SDL_Keycode> turns_for(const std::string& bearing) {
        const SDL_Keycode side = bearing.ends_with("right") ? SDLK_RIGHT : SDLK_LEFT;
        if (bearing.starts_with("ahead and to the")) return {side};
        if (bearing.starts_with("to your")) return {side, side};
        if (bearing.starts_with("behind you and to the")) return {side, side, side};
        if (bearing == "directly behind you") return {SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT};
        return {};
    }

    void note_moments() {
        static std::ofstream* const trace = [] {
            const char* path = std::getenv("GRAVINDOR_BY_EAR_TRACE");
            return path ? new std::ofstream(path) : nullptr;
        }();
        for (; noted_ < lines.size(); ++noted_) {
            const std::string& line = lines[noted_];
            if (trace)
                *trace << std::fixed << std::setprecision(1) << game_clock::now() << " [" << at_ << ":"
                       << static_cast<int>(phase_) << "] " << line << std::endl;
            for (const auto& [moment, words] : milestones)
                if (!words.empty() && !moments.contains(moment) && has(line, words)) moments[moment] = game_clock::now();
            if (has(line, "will be traveling with you now") && ++hired_ == 3) moments["three hired"] = game_clock::now();
            if (line.ends_with(" draws near!") || line.ends_with(" draw near!") ||
                has(line, "Bony hands claw up") || has(line, "Another child of Corwin")) {
                if (fights.empty() || fights.back().ended >= 0) fights.push_back({game_clock::now(), -1, line});
            }
            if (line == "Game Over!") fallen_ = true;
        }
        if (!fights.empty() && fights.back().ended < 0 && player.enemies.empty() && window::menu_mode_depth == 0 &&
            !player.in_cutscene && game_clock::now() - fights.back().began > 1.0)
            fights.back().ended = game_clock::now();
    }

    void lost(const std::string& why) {
        if (stuck_.empty()) stuck_ = "at " + (at_ < legs.size() ? legs[at_].what : std::string("the end")) + ": " + why;
        over_ = true;
    }

    void next_leg() {
        ++at_;
        last_turn_ = SDLK_UNKNOWN;
        explored_ = 0;
        phase_ = Phase::begin;
        leg_from_ = lines.size();
        if (at_ >= legs.size()) over_ = true;
    }

    bool heard_since(std::size_t from, const std::string& part) const {
        for (std::size_t i = from; i < lines.size(); ++i)
            if (has(lines[i], part)) return true;
        return false;
    }

    // What the player does at this read: one key at most, once what came before it is heard.
    void think() {
        const double now = game_clock::now();
        if (lines.size() != lines_seen_ || !window::speech_said()) {
            lines_seen_ = lines.size();
            quiet_since_ = now;
        }
        if (player.coords != stood_ || player.map != stood_map_) {
            stood_ = player.coords;
            stood_map_ = player.map;
            moved_at_ = now;
        }
        note_moments();
        if (!started_ || over_) return;
        if (begun_at_ < 0) {
            if (marks.empty() || marks.back().step != "the player takes over") return;
            begun_at_ = now;
            leg_from_ = lines.size();
            detoured_ = lines.size();
        }
        if (fallen_) return lost("the party fell");
        detours();
        const Leg& leg = legs[at_];
        // A run of Ups goes in without waiting for quiet: footsteps say nothing.
        if (phase_ == Phase::walking) {
            if (!leg.arrived.empty() && heard_since(leg_from_, leg.arrived)) return arrive();
            if (!player.enemies.empty()) return broken_off();
            if (now - pressed_at_ < 0.33) return;
            press(SDLK_UP, "Up");
            if (--ups_left_ == 0) phase_ = Phase::walked;
            return;
        }
        if (!quiet_for(0.7) || now - pressed_at_ < 0.3) return;
        const std::string& last = lines.empty() ? std::string() : lines.back();
        static const std::regex entry_line(R"(^(.*) \((\d+) of (\d+)\)$)");
        std::smatch m;
        const bool entry = std::regex_match(last, m, entry_line);
        if (last == "Press any key to continue." && answered_ != lines.size() && phase_ != Phase::reading) {
            answered_ = lines.size();
            return press(SDLK_SPACE, "Space");
        }
        // A fight: Attack, and the first target, every round.
        if (!player.enemies.empty()) {
            if (entry && answered_ != lines.size()) {
                answered_ = lines.size();
                press(SDLK_RETURN, "Return");
            }
            if (phase_ != Phase::picking && phase_ != Phase::waiting && phase_ != Phase::act) broken_off();
            return;
        }
        if (!leg.arrived.empty() && phase_ != Phase::picking && phase_ != Phase::waiting && phase_ != Phase::act &&
            heard_since(leg_from_, leg.arrived))
            return arrive();
        // Half a minute of quiet with nothing pressed: the player is lost.
        if (now - pressed_at_ > 30 && quiet_for(30)) return lost("nothing heard to go on after \"" + last + "\"");
        // A question met on the way, not one of the leg's: its first answer.
        if (entry && answered_ != lines.size() && phase_ != Phase::menu && phase_ != Phase::picking &&
            phase_ != Phase::waiting && phase_ != Phase::act) {
            answered_ = lines.size();
            unasked.push_back(last);
            return press(SDLK_RETURN, "Return");
        }
        switch (phase_) {
            case Phase::begin:
                if (leg.target.empty()) {
                    phase_ = Phase::act;
                    return;
                }
                if (leg.by == Leg::By::look) {
                    phase_ = Phase::ask;
                    return;
                }
                // The beacon still set on the last goal is switched off first.
                if (beacon.active) return press(SDLK_b, "B");
                asked_from_ = lines.size();
                press(SDLK_b, "B");
                phase_ = Phase::menu;
                return;
            case Phase::menu: {
                for (std::size_t i = asked_from_; i < lines.size(); ++i)
                    if (has(lines[i], "needs a map") || has(lines[i], "no beacons")) return lost(lines[i]);
                if (!entry || answered_ == lines.size()) return;
                answered_ = lines.size();
                if (has(m[1], leg.target)) {
                    press(SDLK_RETURN, "Return");
                    phase_ = Phase::ask;
                    return;
                }
                if (m[2] == m[3]) {
                    press(SDLK_ESCAPE, "Escape");
                    return lost("the beacon menu offers no \"" + leg.target + "\"");
                }
                return press(SDLK_DOWN, "Down");
            }
            case Phase::ask:
                asked_from_ = lines.size();
                if (leg.by == Leg::By::look || !beacon.active) {
                    press(SDLK_x, "X");
                    phase_ = Phase::reading;
                } else {
                    press(SDLK_c, "C");
                    phase_ = Phase::heard;
                }
                return;
            case Phase::heard: return hear_the_count();
            case Phase::reading: return hear_the_readout();
            case Phase::turning:
                if (turns_.empty()) {
                    if (step_after_turn_) {
                        step_after_turn_ = false;
                        walk(1);
                        return;
                    }
                    phase_ = Phase::ask;
                    return;
                }
                press(turns_.front(), turns_.front() == SDLK_RIGHT ? "Right" : "Left");
                turns_.pop_front();
                return;
            case Phase::walked: {
                // The footsteps heard to their end.
                if (player.moving || now - pressed_at_ < 0.6 || now - moved_at_ < 0.5) return;
                way_on_.clear();
                if (counted_) {
                    Straight& s = straights.back();
                    s.ended = player.coords;
                    // A thing is walked to by standing before it, facing it.
                    const Tile off{s.aim[0] - player.coords[0], s.aim[1] - player.coords[1]};
                    const bool before = legs[at_].arrived.empty() && std::max(std::abs(off[0]), std::abs(off[1])) == 1 &&
                                        head_vec(player.facing) == std::optional<Tile>(off);
                    s.walked = s.walked || player.map != walked_map_ || player.coords == s.aim || before ||
                               heard_since(walk_from_, "You are there.");
                    counted_ = false;
                }
                // A corner in the way says which way to turn to pass it: a turn and a step.
                for (const char* side : {"left", "right"})
                    if (heard_since(walk_from_, std::string("turn ") + side + " to pass it")) {
                        turns_ = {side == std::string("left") ? SDLK_LEFT : SDLK_RIGHT};
                        step_after_turn_ = true;
                        phase_ = Phase::turning;
                        return;
                    }
                phase_ = Phase::ask;
                return;
            }
            case Phase::act:
                picks_.assign(leg.picks.begin(), leg.picks.end());
                if (leg.then != SDLK_UNKNOWN) press(leg.then, leg.then == SDLK_RETURN ? "Return" : "E");
                phase_ = Phase::picking;
                return;
            case Phase::picking:
                if (picks_.empty()) {
                    phase_ = Phase::waiting;
                    return;
                }
                if (!entry || answered_ == lines.size()) return;
                answered_ = lines.size();
                if (has(m[1], picks_.front())) {
                    picks_.pop_front();
                    return press(SDLK_RETURN, "Return");
                }
                if (m[2] == m[3]) return lost("no entry \"" + picks_.front() + "\" in the menu");
                return press(SDLK_DOWN, "Down");
            case Phase::waiting:
                if (leg.until.empty() || heard_since(leg_from_, leg.until)) {
                    if (!quiet_for(1.0)) return;
                    return next_leg();
                }
                if (entry && answered_ != lines.size()) {
                    answered_ = lines.size();
                    press(SDLK_RETURN, "Return");
                }
                if (now - quiet_since_ > 20) lost("waited for \"" + leg.until + "\"");
                return;
            default: return;
        }
    }

    // What a gate's guards say sends the player to whoever can help, and back to the gate: the
    // chapel for a curse, a bed at the inn for a gate barred for the night.
    void detours() {
        for (; detoured_ < lines.size(); ++detoured_) {
            const std::string& line = lines[detoured_];
            std::vector<Leg> detour;
            if (has(line, "take that wretched curse"))
                detour = {{"the curse lifted at the chapel", Leg::By::beacon, "Sister Ilse", "", SDLK_RETURN, {},
                           "Lift this curse"}};
            else if (has(line, "is barred for the night"))
                detour = {{"a bed at the inn", Leg::By::beacon, "Marta the innkeeper", "", SDLK_RETURN, {},
                           "find your room"}};
            if (detour.empty() || at_ >= legs.size()) continue;
            detour_count.push_back(detour.front().what);
            legs.insert(legs.begin() + static_cast<std::ptrdiff_t>(at_), detour.begin(), detour.end());
            phase_ = Phase::begin;
            leg_from_ = detoured_ + 1;
            // The steps reached the gate its guards keep.
            if (counted_) {
                straights.back().walked = true;
                straights.back().ended = player.coords;
                counted_ = false;
            }
        }
    }

    // A fight on the way breaks off the walk: C is asked again after it.
    void broken_off() {
        // A way walked toward and not come to is still to be taken.
        if (!way_on_.empty()) ways_taken_.erase(way_on_);
        way_on_.clear();
        if (counted_) {
            straights.back().fight = true;
            straights.back().ended = player.coords;
            counted_ = false;
        }
        phase_ = Phase::ask;
    }

    void arrive() {
        if (counted_) {
            straights.back().walked = true;
            straights.back().ended = player.coords;
            counted_ = false;
        }
        phase_ = Phase::act;
    }

    // The way the hero faces, as last heard: a turn names it ("North west"), and so does X's
    // "You are facing north west.".
    bool facing_diagonally() const {
        for (std::size_t i = lines.size(); i-- > 0;) {
            std::string l = lower(lines[i]);
            if (l.starts_with("you are facing ")) l = l.substr(15, l.size() - 16);
            if (l == "north east" || l == "north west" || l == "south east" || l == "south west") return true;
            if (l == "north" || l == "south" || l == "east" || l == "west") return false;
        }
        return false;
    }

    // C's answer: "You are there.", or a count and a bearing.
    void hear_the_count() {
        static const std::regex count(R"(^(\d+) (.+)$)");
        for (std::size_t i = asked_from_; i < lines.size(); ++i) {
            if (lines[i] == "You are there.") {
                ++there_;
                phase_ = legs[at_].arrived.empty() ? Phase::reading : Phase::ask;
                // Before a thing, X tells which way it is to face it.
                if (legs[at_].arrived.empty()) {
                    press(SDLK_x, "X");
                    asked_from_ = lines.size();
                }
                return;
            }
            std::smatch m;
            if (!std::regex_match(lines[i], m, count)) continue;
            const int n = std::stoi(m[1]);
            const std::string bearing = m[2];
            if (bearing == "straight ahead") {
                last_turn_ = SDLK_UNKNOWN;
                straights.push_back({legs[at_].what, n, player.coords, beacon.aim(), {}, false});
                straights.back().diagonal = facing_diagonally();
                straights.back().vale = player.location && player.location->flag("overworld");
                counted_ = true;
                // "N straight ahead" is N presses of Up.
                walk(n);
            } else {
                turn_or_step(bearing);
            }
            return;
        }
        if (game_clock::now() - pressed_at_ > 5) phase_ = Phase::ask;
    }

    // Turns as the bearing says; but an eighth of a turn back the way the last one came, which
    // would only swing between the two, becomes a step on, to hear it again from there.
    void turn_or_step(const std::string& bearing) {
        const std::vector<SDL_Keycode> t = turns_for(bearing);
        if (t.size() == 1 && last_turn_ != SDLK_UNKNOWN && t[0] != last_turn_) {
            last_turn_ = SDLK_UNKNOWN;
            return walk(1);
        }
        last_turn_ = t.size() == 1 ? t[0] : SDLK_UNKNOWN;
        turns_.assign(t.begin(), t.end());
        phase_ = Phase::turning;
    }

    void walk(int n) {
        walk_from_ = lines.size();
        walked_map_ = player.map;
        ups_left_ = n;
        phase_ = n > 0 ? Phase::walking : Phase::ask;
        pressed_at_ = -1;
    }

    // X's readout, heard to its end: the line for the leg's target, or, where X names none, a few
    // steps on the way the hero faces to look again from there.
    void hear_the_readout() {
        // The readout is heard through (this runs only once it is quiet).
        if (lines.size() == asked_from_) {
            if (game_clock::now() - pressed_at_ > 8) phase_ = Phase::ask;
            return;
        }
        const Leg& leg = legs[at_];
        static const std::regex where(
            R"(^(.+?) (?:is|are) (\d+) paces? (straight ahead|ahead and to the (?:left|right)|to your (?:left|right)|behind you and to the (?:left|right)|directly behind you)\b.*$)");
        std::optional<std::pair<int, std::string>> found, way;
        std::string way_words;
        // Stood before it already.
        for (std::size_t i = asked_from_; i < lines.size(); ++i)
            if (has(lines[i], leg.target) && lines[i].ends_with(" right in front of you.")) found.emplace(0, "straight ahead");
        for (std::size_t i = asked_from_; i < lines.size(); ++i) {
            std::smatch m;
            if (!std::regex_match(lines[i], m, where)) continue;
            // Straight ahead beyond someone: the Ups would walk into him, so the player goes round.
            const bool beyond = m[3] == "straight ahead" && has(lines[i], ", beyond ");
            if (has(m[1], leg.target)) found.emplace(std::stoi(m[2]), beyond ? "ahead and to the right" : m[3].str());
            // A way into a part of the place not yet walked to leads on where the target may be.
            if (!way && lower(m[1]).starts_with("the way into") && !ways_taken_.contains(lower(m[1]))) {
                way.emplace(std::stoi(m[2]), m[3].str());
                way_words = lower(m[1]);
            }
        }
        bool heading_for_way = false;
        if (!found && way) {
            heading_for_way = true;
            if (way->second == "straight ahead") {
                ways_taken_.insert(way_words);
                way_on_ = way_words;
            }
            found = way;
        }
        if (lines.back() == "Press any key to continue.") {
            answered_ = lines.size();
            press(SDLK_SPACE, "Space");
        }
        ++looks_;
        if (looks_ > 400) return lost("looked round 400 times");
        if (!found) {
            // Nothing of it within sight: on a few steps, or round where they were refused.
            if (explored_ > 0 && lines.size() > explore_lines_ + 1) {
                turns_ = {SDLK_RIGHT, SDLK_RIGHT};
                phase_ = Phase::turning;
                explored_ = 0;
                return;
            }
            ++explored_;
            explore_lines_ = lines.size();
            walk(3);
            return;
        }
        explored_ = 0;
        const auto [n, bearing] = *found;
        if (bearing != "straight ahead") return turn_or_step(bearing);
        last_turn_ = SDLK_UNKNOWN;
        // "N paces straight ahead" is N presses of Up: onto a way, through a way out, or to the tile
        // before whoever or whatever is gone to.
        if (n == 0 && leg.arrived.empty() && !heading_for_way) {
            phase_ = Phase::act;
            return;
        }
        walk(std::max(n, 1));
    }

    bool started_ = false, over_ = false, fallen_ = false, counted_ = false;
    double begun_at_ = -1, quiet_since_ = 0, pressed_at_ = -1;
    std::size_t lines_seen_ = 0, noted_ = 0, at_ = 0, leg_from_ = 0, asked_from_ = 0, answered_ = 0, walk_from_ = 0;
    std::size_t explore_lines_ = 0, detoured_ = 0;
    int ups_left_ = 0, hired_ = 0, there_ = 0, looks_ = 0, explored_ = 0, walked_map_ = 0;
    Phase phase_ = Phase::begin;
    std::deque<SDL_Keycode> turns_;
    std::set<std::string> ways_taken_;
    // The way the Ups under way walk toward.
    std::string way_on_;
    SDL_Keycode last_turn_ = SDLK_UNKNOWN;
    bool step_after_turn_ = false;
    // Where the footsteps last ended, and when: a player hears them stop.
    Tile stood_{};
    int stood_map_ = -1;
    double moved_at_ = 0;
    std::deque<std::string> picks_;
    std::string stuck_;
};

// Flat, the default companions of a careful player: two fighters and a healer. In the 3D window,
// a fighter, a healer and a second fighter.
TEST_F(ByEarTry, a_player_who_hears_only_the_game_plays_from_a_new_game_to_the_quests_end) {
    const std::vector<std::string> hires = in_3d() ? std::vector<std::string>{" fighter (", " healer (", " fighter ("}
                                                   : std::vector<std::string>{" fighter (", " fighter (", " healer ("};
    play_the_try("aria", hires);
    const std::string title = in_3d() ? "in the 3D window, a fighter, a healer and a second fighter"
                                      : "flat, two fighters and a healer";
    std::cout << figures(title) << std::flush;
    RecordProperty("figures", figures(title));
    expect_the_quests_end("Aria");
}

}  // namespace by_ear_tries
}  // namespace
}  // namespace journeys
