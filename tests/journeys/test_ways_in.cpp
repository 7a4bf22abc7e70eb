// The ways in and out as a newcomer finds them by ear in the demo world: the beacon set on someone
// inside a building, followed by what it says from the castle gate to the mustering tent's doorway
// and on to Captain Rowan; what X names of the doorways and ways out near the hero, the nearest
// first; and the cave's way out as X names it from inside.
#include <algorithm>
#include <cctype>

#include "base/game_clock.h"
#include "menus/menus.h"
#include "tests/journeys/journey_fixture.h"
#include "world/world_objects.h"

namespace journeys {
namespace {

class WaysIn : public Journey {
  protected:
    // Eighths of a turn to the right (negative: to the left) that the bearing words of C's answer
    // ("12 ahead and to the left") ask for; nothing for a line that is no bearing.
    static std::optional<int> eighths(const std::string& words) {
        static const std::pair<const char*, int> table[] = {
            {"straight ahead", 0},          {"ahead and to the right", 1},         {"to your right", 2},
            {"behind you and to the right", 3}, {"directly behind you", 4},        {"ahead and to the left", -1},
            {"to your left", -2},           {"behind you and to the left", -3},
        };
        for (const auto& [w, n] : table)
            if (words == w) return n;
        return std::nullopt;
    }
    static void post_press(SDL_Keycode key) {
        events::post(events::Event::key_down(key, KMOD_NONE, ""));
        events::post(events::Event::key_up(key));
    }
    std::size_t menu_answered_ = 0;
};

TEST_F(WaysIn, a_beacon_on_captain_rowan_followed_from_the_castle_gate_leads_through_the_tents_doorway_to_him) {
    new_game("aria");
    place("in the castle's gatehouse", 1, 10, 2, "down", [this] { return said_since("Throne room", npos); });
    keys->after(0.5).hold(SDLK_UP, 0.5);
    step_after("at the castle gate", "You pass through the castle gate into Emberwick. The guards bar it at ten at night and "
               "open it again at dawn.").after(1.0).press(SDLK_b);
    // Down the beacon's menu to Captain Rowan, as a player reads it.
    events::add_read_wrapper([this](const events::Read& read, const events::Reader& previous) {
        if (window::menu_mode_depth > 0 && !marks.empty() && marks.back().step == "at the castle gate" &&
            !lines.empty() && lines.size() != menu_answered_ && lines.back().find(" of ") != std::string::npos &&
            said_since("Choose where the beacon should lead you.", npos) && !beacon.active) {
            menu_answered_ = lines.size();
            post_press(lines.back().rfind("Captain Rowan", 0) == 0 ? SDLK_RETURN : SDLK_DOWN);
        }
        return previous(read);
    });

    // Then step by step as the game tells it: C for the beacon's distance and bearing, a turn that
    // way, a step forward. A step that goes nowhere (no footstep heard) is tried again an eighth
    // further to the right each time, the way a hand along a wall finds its way round.
    enum class Phase { off, ask, answer, walk, talk, done };
    struct Follower {
        Phase phase = Phase::off;
        std::size_t asked_at = 0, sounds_at = 0;
        double wait_until = 0;
        int steps = 0, refused = 0;
        bool heard_rowan = false;
        std::vector<std::string> answers;
        std::vector<Tile> walked;
    };
    auto f = std::make_shared<Follower>();
    constexpr int kMostSteps = 80;
    events::add_read_wrapper([this, f](const events::Read& read, const events::Reader& previous) {
        const double now = game_clock::now();
        if (f->phase == Phase::off && beacon.active && window::menu_mode_depth == 0 &&
            said_since("Beacon activated.", npos)) {
            f->phase = Phase::ask;
            f->wait_until = now + 1.0;
        }
        if (f->phase == Phase::off || f->phase == Phase::done || now < f->wait_until) return previous(read);
        if (f->phase == Phase::talk) {
            // Out of Rowan's menu once he has offered it.
            for (std::size_t i = f->asked_at; i < lines.size(); ++i)
                if (lines[i] == "Recruit a party member (1 of 5)") {
                    f->heard_rowan = true;
                    f->phase = Phase::done;
                    post_press(SDLK_ESCAPE);
                }
        } else if (f->phase == Phase::walk) {
            // Up held for a moment is one step.
            events::post(events::Event::key_up(SDLK_UP));
            f->phase = Phase::ask;
            f->wait_until = now + 0.5;
        } else if (events::in_spoken_wait() || window::menu_mode_depth > 0 || player.moving) {
            return previous(read);
        } else if (f->phase == Phase::ask) {
            f->walked.push_back(player.coords);
            // The beacon ends, saying so, once the hero stands before Rowan: Return talks to him.
            if (!beacon.active && said_since("The beacon leads on to Captain Rowan.", npos) &&
                std::find(lines.begin() + static_cast<std::ptrdiff_t>(f->asked_at), lines.end(), "You are there.") !=
                    lines.end()) {
                f->phase = Phase::talk;
                f->asked_at = lines.size();
                post_press(SDLK_RETURN);
                return previous(read);
            }
            if (f->steps > 0) {
                bool stepped = false;
                const auto& sounds = mixer::recorded();
                for (std::size_t i = f->sounds_at; i < sounds.size(); ++i)
                    stepped = stepped || sounds[i].sound.find("footsteps") != std::string::npos;
                f->refused = stepped ? 0 : f->refused + 1;
            }
            f->asked_at = lines.size();
            post_press(SDLK_c);
            f->phase = Phase::answer;
            f->wait_until = now + 0.3;
        } else if (f->phase == Phase::answer) {
            std::optional<std::string> answer;
            for (std::size_t i = f->asked_at; i < lines.size(); ++i)
                if (lines[i] == "You are there." || std::isdigit(static_cast<unsigned char>(lines[i][0])))
                    answer = lines[i];
            if (!answer) return previous(read);
            f->answers.push_back(*answer);
            const std::size_t blank = answer->find(' ');
            const std::optional<int> turn = blank == std::string::npos ? std::nullopt : eighths(answer->substr(blank + 1));
            if (!turn || ++f->steps > kMostSteps) {
                f->phase = Phase::done;
                return previous(read);
            }
            const int eighth = *turn + f->refused;
            const int n = ((eighth % 8) + 8) % 8;
            for (int i = 0; i < (n <= 4 ? n : 8 - n); ++i) post_press(n <= 4 ? SDLK_RIGHT : SDLK_LEFT);
            f->sounds_at = mixer::recorded().size();
            events::post(events::Event::key_down(SDLK_UP, KMOD_NONE, ""));
            f->phase = Phase::walk;
            f->wait_until = now + 0.15;
        }
        return previous(read);
    });
    step("the end", [f] { return f->phase == Phase::done && window::menu_mode_depth == 0; })
        .after(1.0)
        .chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(240), 0);
    std::string answers;
    for (const std::string& a : f->answers) answers += "  " + a + "\n";
    EXPECT_LE(f->steps, kMostSteps) << "the beacon never brought the hero to Rowan; C said:\n" << answers;
    EXPECT_TRUE(said_since("Captain Rowan is in the mustering tent; the beacon leads first to its doorway, "
                           "10 paces to your left, on the west side.",
                           npos))
        << text_of(0, lines.size());
    EXPECT_TRUE(std::find(f->walked.begin(), f->walked.end(), Tile{26, 23}) != f->walked.end())
        << "the hero never stood in the tent's doorway; C said:\n" << answers;
    EXPECT_TRUE(said_since("The beacon leads on to Captain Rowan.", npos));
    EXPECT_TRUE(f->heard_rowan) << "Rowan never offered his company";
}

TEST_F(WaysIn, x_names_the_doorways_and_ways_out_near_the_hero_the_nearest_first_and_where_an_unseen_one_opens) {
    struct Case {
        const char* what;
        int map, x, y;
        const char* facing;
        std::vector<std::string> lines;  // said in this order
    };
    const std::vector<Case> cases = {
        // On the street beside the tent: its doorway, then Rowan seen through it, before the gate
        // farther off.
        {"beside the tent", 2, 25, 22, "right",
         {"Captain Rowan is 3 paces ahead and to the left.", "The doorway of the mustering tent is 1 pace ahead and to the left.",
          "The castle gate is 9 paces behind you and to the left."}},
        // Round the corner of the forge from its doorway.
        {"east of the forge", 2, 28, 17, "up",
         {"The doorway of Bram's forge is 5 paces behind you and to the left, round on the south side."}},
        // Two Ups: the second ends before the doors and walks through them.
        {"before the great doors", 0, 5, 3, "down", {"The great doors are 2 paces straight ahead."}},
    };
    new_game("aria");
    std::string before = "Throne room";
    for (const Case& c : cases) {
        place(c.what, c.map, c.x, c.y, c.facing, [this, before] { return said_since(before, npos); });
        keys->after(1.0).press(SDLK_x);
        step_after(std::string("after ") + c.what, "Press any key to continue.").after(0.3).press(SDLK_SPACE);
        before = "Press any key to continue.";
    }
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(60), 0);
    for (const Case& c : cases) {
        const auto [from, to] = range_of(c.what);
        std::vector<std::string> heard;
        for (std::size_t i = from; from != npos && i < to; ++i)
            if (std::find(c.lines.begin(), c.lines.end(), lines[i]) != c.lines.end()) heard.push_back(lines[i]);
        EXPECT_EQ(heard, c.lines) << c.what << "; it said:\n" << text_of(from, to);
    }
}

TEST_F(WaysIn, x_inside_the_cave_names_its_way_out_by_where_it_leads) {
    new_game("aria");
    // In through the Vale's way into Glimmerdeep, then four steps north into the cave.
    place("at the mouth of Glimmerdeep", 3, 7, 30, "left", [this] { return said_since("Throne room", npos); });
    keys->after(1.0).hold(SDLK_UP, 0.2);
    step_after("in the cave", "You duck into the Glimmerdeep cave.").after(1.0).press(SDLK_RIGHT);
    keys->after(0.5).press(SDLK_RIGHT);
    for (int i = 0; i < 4; ++i) keys->after(0.8).press(SDLK_UP);
    keys->after(1.0).press(SDLK_x);
    step_after("the readout", "Press any key to continue.").after(0.3).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(60), 0);
    EXPECT_EQ(player.coords, (Tile{12, 5}));
    expect_said("in the cave", "The way out to the Vale is 5 paces directly behind you.");
    const auto [from, to] = range_of("in the cave");
    for (std::size_t i = from; from != npos && i < to; ++i)
        EXPECT_NE(lines[i].rfind("The cave mouth is", 0), 0u) << lines[i];
}

}  // namespace
}  // namespace journeys
