// The party makes way for the hero, played as players play: two companions hired by keys at Rowan's
// tent, the hero set down with them on the tiles behind him, then turned about by Shift+Down and
// walked back by Up through the alley by Odo's, the throne room and the tent's doorway; by the old
// oak after a bump into Bram's forge; and looking down by Page Down in the ford and the crypt. From
// the first key to two seconds after the last, every tenth of a second, no companion's figure
// stands inside the hero's tile (his own, or the one his figure is drawn on), and none is drawn
// see-through over him: left out or drawn whole. In windows of 942 by 540 and 1472 by 900 (drawn
// small). The views 0.3, 0.8 and 1.5 s after the last key are written to
// build/pictures/party_makes_way_*.png.
// Run it alone with: GRAVINDOR_TEST_ALONE=1 build/bin/test_window3d --gtest_filter='PartyMakesWay*'
#include <SDL2/SDL_image.h>

#include "tests/journeys/journey_fixture.h"
#include "tests/support/build_dirs.h"
#include "tests/window3d/hero_seen.h"
#include "tests/window3d/party_seen.h"
#include "tests/window3d/two_hired.h"
#include "view3d/camera.h"
#include "view3d/renderer.h"

namespace journeys {
namespace {

// A key a player presses: Up, Shift+Down, or Page Down held for a second.
enum class Key { up, turn_about, look_down };

struct WayRow {
    std::string name;
    int map, x, y;  // set down here, his party on the open tiles behind him
    std::string facing;
    std::vector<Key> keys;  // each half a second after the one before ends
    int to_x, to_y;         // where he stands after the last
    std::string said;       // a line the keys have him hear, or none
};

const std::vector<WayRow>& way_rows() {
    static const std::vector<WayRow> rows = {
        {"alley_by_odos", 2, 20, 17, "up", {Key::turn_about, Key::up}, 20, 16, ""},
        {"throne_room", 0, 5, 8, "up", {Key::turn_about, Key::up}, 5, 7, ""},
        {"old_oak_after_the_forge",
         2,
         22,
         21,
         "down",
         {Key::up, Key::turn_about, Key::up},
         22,
         22,
         "Bram's forge"},
        {"tent_doorway",
         2,
         27,
         23,
         "right",
         {Key::turn_about, Key::up},
         26,
         23,
         "Leaving the mustering tent"},
        {"ford_looking_down", 3, 12, 44, "up", {Key::look_down}, 12, 44, ""},
        {"crypt_looking_down", 4, 10, 8, "down", {Key::look_down}, 10, 8, ""},
    };
    return rows;
}

template <int W, int H>
class PartyMakesWayOf : public WithTwoHired<JourneyInWindow<W, H>> {
  protected:
    struct Moment {
        std::string row;
        double after;  // seconds since the first key
        PartySeen seen;
    };

    void play_rows(const std::string& size) {
        this->hire_two_at_rowans();
        this->step("no fights",
                   [] {
                       no_fights_and_scenes_seen();
                       return true;
                   })
            .press(SDLK_UNKNOWN);
        std::vector<Moment> moments;
        std::vector<std::string> ended;  // where each row left him
        std::vector<bool> heard;
        const fs::path dir = fs::path(test_support::binary_dir()) / "pictures";
        fs::create_directories(dir);
        for (const WayRow& row : way_rows()) {
            this->step("set down for " + row.name,
                       [row] {
                           player.time = {12, 0};
                           set_down_with_the_party(row.map, row.x, row.y, row.facing, step_of(row.facing));
                           return true;
                       })
                .press(SDLK_UNKNOWN);
            auto since = std::make_shared<double>(-1);
            auto first = std::make_shared<double>(-1);
            auto settling = std::make_shared<Settling>();
            this->step("settled at " + row.name, [since, settling, first] {
                if (*since < 0) {
                    *since = game_clock::now();
                    settling->reset();
                }
                const bool settled = settling->settled() && companions_on_their_tiles();
                if (game_clock::now() < *since + 1.5 || (!settled && game_clock::now() < *since + 6.0))
                    return false;
                *first = game_clock::now();
                return true;
            });
            // Judged every tenth of a second from `from` seconds after the first key to `to`.
            const auto judging = [&moments, row, first](double from, double to) {
                auto next = std::make_shared<double>(from);
                return [&moments, row, first, next, to] {
                    const double t = game_clock::now() - *first;
                    if (t + 1e-9 >= *next && *next <= to + 1e-9) {
                        moments.push_back({row.name, t, party_as_drawn()});
                        while (*next <= t + 1e-9) *next += 0.1;
                    }
                    return t >= to;
                };
            };
            const std::size_t line_before = this->lines.size();
            double t = 0;
            for (std::size_t k = 0; k < row.keys.size(); ++k) {
                events::ScriptedSource& keys =
                    k == 0 ? *this->keys
                           : this->step(row.name + " key " + std::to_string(k), judging(t - 0.5, t));
                if (k == 0) keys.after(0.0);
                switch (row.keys[k]) {
                    case Key::up:
                        keys.press(SDLK_UP);
                        break;
                    case Key::turn_about:
                        keys.chord(SDLK_LSHIFT, SDLK_DOWN);
                        break;
                    case Key::look_down:
                        keys.hold(SDLK_PAGEDOWN, 1.0);
                        t += 1.0;
                        break;
                }
                t += 0.5;
            }
            // The last key's end.
            const double last = t - 0.5;
            this->step(
                    row.name + " two seconds on",
                    [last, row, dir, size, first, &ended, &heard, line_before, this,
                     judge = judging(last, last + 2.0), shots = std::make_shared<std::size_t>(0)]() mutable {
                        static constexpr std::array<double, 3> SHOTS{0.3, 0.8, 1.5};
                        const double t = game_clock::now() - *first;
                        while (*shots < SHOTS.size() && t >= last + SHOTS[*shots]) {
                            IMG_SavePNG(
                                view3d::engine->grab_frame().get(),
                                (dir / ("party_makes_way_" + row.name + "_" + size + "_" +
                                        std::to_string(static_cast<int>(SHOTS[*shots] * 1000)) + "ms.png"))
                                    .c_str());
                            ++*shots;
                        }
                        if (!judge()) return false;
                        ended.push_back(std::to_string(player.coords[0]) + "," +
                                        std::to_string(player.coords[1]));
                        bool said = row.said.empty();
                        for (std::size_t i = line_before; i < this->lines.size() && !said; ++i)
                            said = this->lines[i].find(row.said) != std::string::npos;
                        heard.push_back(said);
                        return true;
                    })
                .press(SDLK_UNKNOWN);
        }
        this->keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
        EXPECT_EQ(this->play(240), 0);

        ASSERT_EQ(ended.size(), way_rows().size()) << "a row was never played to its end";
        for (std::size_t i = 0; i < way_rows().size(); ++i) {
            const WayRow& row = way_rows()[i];
            SCOPED_TRACE(row.name + " at " + size);
            EXPECT_EQ(ended[i], std::to_string(row.to_x) + "," + std::to_string(row.to_y))
                << "the keys took him elsewhere";
            EXPECT_TRUE(heard[i]) << "never heard \"" << row.said << "\"";
            int judged = 0, in_tile = 0, faint = 0;
            for (const Moment& m : moments) {
                if (m.row != row.name) continue;
                ++judged;
                for (const std::string& who : m.seen.in_his_tile) {
                    ++in_tile;
                    ADD_FAILURE() << who << " stands inside the hero's tile " << m.after
                                  << " s after the first key";
                }
                for (const std::string& who : m.seen.faint_over) {
                    ++faint;
                    ADD_FAILURE() << who << " is drawn see-through over the hero " << m.after
                                  << " s after the first key";
                }
            }
            std::cout << "[party makes way] " << row.name << " at " << size << ": " << judged << " moments, "
                      << in_tile << " with a companion in his tile, " << faint
                      << " drawn see-through over him\n";
            EXPECT_GE(judged, 20) << "the moments were not judged every tenth of a second";
        }
    }
};

class PartyMakesWay942 : public PartyMakesWayOf<314, 180> {};
class PartyMakesWay1472 : public PartyMakesWayOf<368, 225> {};

TEST_F(PartyMakesWay942,
       turned_about_bumped_or_looking_down_no_companion_stands_in_his_tile_or_fades_over_him) {
    play_rows("942x540");
}

TEST_F(PartyMakesWay1472,
       turned_about_bumped_or_looking_down_no_companion_stands_in_his_tile_or_fades_over_him) {
    play_rows("1472x900");
}

}  // namespace
}  // namespace journeys
