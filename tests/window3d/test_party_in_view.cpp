// The hero in view with two companions following, as a player saw him: two companions hired at
// Rowan's tent by keys, then set down where players met the camera jumping about, a step taken by
// keys, and the hero looked at at rest before it and half a second, a second, a second and a half
// and three seconds after it. At each look he is whole from his head to his knees, nothing in front
// of him (no companion drawn over him, even faint), his feet clear of the picture's lower edge, and
// the view looks his way; a companion is no wall the camera must flee. In the window
// the game opens at (1472 by 900, drawn small) and one of 942 by 540 (drawn small).
// The views are written to build/pictures/party_in_view_*.png.
// Run it alone with: GRAVINDOR_TEST_ALONE=1 build/bin/test_window3d --gtest_filter='PartyInView*'
#include <SDL2/SDL_image.h>

#include <iostream>

#include "base/game_clock.h"
#include "hero/hero.h"
#include "tests/journeys/journey_fixture.h"
#include "tests/support/build_dirs.h"
#include "tests/window3d/hero_seen.h"
#include "view3d/camera.h"
#include "view3d/renderer.h"
#include "world/world_objects.h"

namespace journeys {
namespace {

// Where a player stood with the party behind him, come there by steps Up, and the key of the step he
// then took.
struct PartyStep {
    std::string name;
    int map, x, y;
    std::string facing;
    SDL_Keycode key;
    int to_x, to_y;  // where the step ends
    int walked;      // the steps Up by which he came there, set down so far behind, so the party follows
};

// The seconds after the step at which the hero is looked at.
constexpr std::array<double, 4> AFTER{0.5, 1.0, 1.5, 3.0};

template <int W, int H>
class PartyInViewOf : public JourneyInWindow<W, H> {
  protected:
    // Two companions hired at Rowan's tent by keys, then each of `table` played: set down, let
    // settle, looked at, the key pressed, and looked at at each of AFTER.
    void hire_two_and_step(const std::vector<PartyStep>& table, const std::string& size) {
        this->new_game("tess");
        this->step("in the throne room", [this] { return this->said_since("Throne room", Journey::npos); })
            .after(1.0)
            .press(SDLK_UNKNOWN);
        this->place("into the mustering tent", 2, 29, 23, "left");
        this->step("asking Rowan for company",
                   [] {
                       bag.gold = std::max(bag.gold, 100);
                       no_fights_and_scenes_seen();
                       return true;
                   })
            .after(1.0)
            .press(SDLK_RETURN);
        for (const char* n : {"first", "second"}) {
            this->press_after(std::string("recruiting the ") + n, "Recruit a party member (1 of 5)");
            this->press_after(std::string("choosing the ") + n, "Who would you like to recruit?");
            this->press_after(std::string("hiring the ") + n, "Yes (1 of 2)");
        }
        this->press_after("leaving the tent", "Recruit a party member (1 of 5)", SDLK_ESCAPE);
        this->step("hired", [] { return player.party.size() == 2 && window::menu_mode_depth == 0; })
            .press(SDLK_UNKNOWN);

        struct Look {
            std::string name;
            HeroView view;
            int followers = 0;
            std::string at;
            bool feet = false;  // his soles inside the picture, clear of its lower edge
            int over_him = 0;   // companions drawn, faint or not, between the camera and him
            osg::Vec3d eye;
        };
        std::vector<Look> seen;
        const auto look = [&seen](const std::string& name) {
            view3d::Renderer3D& r = *view3d::engine->renderer;
            Look l{name, look_at_the_hero(name), static_cast<int>(r.followers.size()),
                   std::to_string(player.coords[0]) + "," + std::to_string(player.coords[1])};
            l.eye = r.camera.pos();
            // A companion on the line from the camera to him, past where the near plane cuts, is
            // drawn over him.
            const double hx = player.coords[0], hy = player.coords[1];
            const double vx = hx - l.eye.x(), vy = hy - l.eye.y(), len = std::hypot(vx, vy);
            for (const auto& [who, rec] : r.followers) {
                if (rec.node.is_hidden() || len < 1e-6) continue;
                const double px = rec.pos[0] - l.eye.x(), py = rec.pos[1] - l.eye.y();
                const double along = (px * vx + py * vy) / len, aside = std::abs(px * vy - py * vx) / len;
                if (along > 0 && along < len - 0.3 && aside < 0.6 && along + 0.35 > r.near_cut) ++l.over_him;
            }
            l.feet = true;
            if (view3d::ViewState& vs = view3d::view_state(r); vs.hero)
                for (const osg::Vec3d& knee : knees_of(vs.hero->fig->root.osg()))
                    l.feet = l.feet && above_the_lower_edge(r, {knee.x(), knee.y(), 0.02}, 0.5);
            seen.push_back(std::move(l));
        };
        for (const PartyStep& s : table) {
            const std::string base = s.name + "_" + size;
            const int back = s.walked;
            const int bx = s.facing == "left" ? back : s.facing == "right" ? -back : 0;
            const int by = s.facing == "down" ? back : s.facing == "up" ? -back : 0;
            this->place("before " + s.name, s.map, s.x + bx, s.y + by, s.facing);
            for (int i = 0; i < back; ++i) this->keys->after(0.6).press(SDLK_UP);
            auto settling = std::make_shared<Settling>();
            auto since = std::make_shared<double>(-1);
            this->step("at rest at " + s.name,
                       [look, base, settling, since] {
                           if (*since < 0) {
                               *since = game_clock::now();
                               settling->reset();
                           }
                           if (game_clock::now() < *since + 3.0 ||
                               (!settling->settled() && game_clock::now() < *since + 6.0))
                               return false;
                           look(base + "_at_rest");
                           return true;
                       })
                .press(SDLK_UNKNOWN);
            auto pressed = std::make_shared<double>(-1);
            this->step("stepping at " + s.name,
                       [pressed] {
                           *pressed = game_clock::now();
                           return true;
                       })
                .press(s.key);
            for (double t : AFTER) {
                const std::string name = base + "_" + std::to_string(static_cast<int>(t * 1000)) + "ms";
                this->step("looking " + name,
                           [look, name, pressed, t] {
                               if (game_clock::now() < *pressed + t) return false;
                               look(name);
                               return true;
                           })
                    .press(SDLK_UNKNOWN);
            }
        }
        this->keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
        EXPECT_EQ(this->play(90), 0);

        const fs::path dir = fs::path(test_support::binary_dir()) / "pictures";
        fs::create_directories(dir);
        ASSERT_EQ(seen.size(), table.size() * (1 + AFTER.size())) << "a look was never reached";
        int held = 0;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const Look& l = seen[i];
            const PartyStep& s = table[i / (1 + AFTER.size())];
            if (l.view.picture)
                IMG_SavePNG(l.view.picture.get(), (dir / ("party_in_view_" + l.name + ".png")).c_str());
            EXPECT_EQ(l.followers, 2) << l.name << ": the companions walk with the hero";
            const bool after = i % (1 + AFTER.size()) != 0;
            EXPECT_EQ(l.at, after ? std::to_string(s.to_x) + "," + std::to_string(s.to_y)
                                  : std::to_string(s.x) + "," + std::to_string(s.y))
                << l.name;
            std::cout << "[party in view] " << l.name << ": " << (l.view.holds() ? "whole" : "not whole")
                      << (l.feet ? ", feet in" : ", feet cut") << ", " << l.over_him << " companions over him"
                      << ", camera at " << l.eye.x() << "," << l.eye.y() << "," << l.eye.z() << "\n";
            held += l.view.holds() && l.feet && l.over_him == 0;
            EXPECT_TRUE(l.view.holds()) << l.name << ":" << l.view.why();
            EXPECT_EQ(l.over_him, 0) << l.name << ": a companion is drawn over the hero";
            EXPECT_TRUE(l.feet) << l.name << ": his feet are cut by the picture's lower edge, the camera at "
                                << l.eye.x() << "," << l.eye.y() << "," << l.eye.z();
        }
        std::cout << "[party in view] " << size << ": " << held << " of " << seen.size() << " looks hold\n";
    }
};

// The places players met it: the castle hall stepping south from [10,8].
const std::vector<PartyStep>& party_steps() {
    static const std::vector<PartyStep> table = {
        {"castle_hall_south", 1, 10, 8, "down", SDLK_UP, 10, 7, 2},
    };
    return table;
}

class PartyInView942 : public PartyInViewOf<314, 180> {};
class PartyInView1472 : public PartyInViewOf<368, 225> {};

TEST_F(PartyInView942, with_two_companions_behind_the_hero_is_whole_at_rest_and_in_the_seconds_after_a_step) {
    hire_two_and_step(party_steps(), "942x540");
}

TEST_F(PartyInView1472,
       with_two_companions_behind_the_hero_is_whole_at_rest_and_in_the_seconds_after_a_step) {
    hire_two_and_step(party_steps(), "1472x900");
}

}  // namespace
}  // namespace journeys
