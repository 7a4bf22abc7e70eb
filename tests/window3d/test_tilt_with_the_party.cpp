// A tap of Page Down where players met it turning the view aside or losing the hero, walking with two
// companions hired by keys at Rowan's tent: at each place of the table, once the level view stands
// still, a tap of Page Down turns the picture down only. The view still faces the way the level view
// did (the camera may come nearer or rise), the hero is in the picture, and so is the floor he
// stands on. Then Home levels the view again. In the window the game opens at (1472 by 900, drawn
// small) and one of 942 by 540 (drawn small). The views are written to
// build/pictures/tilt_with_the_party_*.png.
// Run it alone with: GRAVINDOR_TEST_ALONE=1 build/test_window3d --gtest_filter='TiltWithTheParty*'
#include <SDL2/SDL_image.h>

#include <iostream>

#include "base/game_clock.h"
#include "hero/hero.h"
#include "tests/support/build_dirs.h"
#include "tests/window3d/hero_seen.h"
#include "tests/window3d/two_hired.h"
#include "view3d/camera.h"
#include "view3d/renderer.h"

namespace journeys {
namespace {

// A place of the table: the map, the tile and the way he faces, and the hour (none: as the game
// stands).
struct TiltPlace {
    std::string name;
    int map, x, y;
    std::string facing;
    int hour;
};

const std::vector<TiltPlace>& tilt_places() {
    static const std::vector<TiltPlace> table = {
        // His back to the way out, the level view on the wall ahead.
        {"cave_mouth_north", 5, 12, 1, "up", -1},
        {"south_gate_north", 2, 16, 1, "up", -1},
        {"palisade_night_north", 2, 20, 1, "up", 22},
        // On the long red carpet, Sir Bertil four paces behind him.
        {"throne_room_carpet_north", 0, 5, 8, "up", -1},
        // In a corridor one tile wide.
        {"crypt_corridor_south", 4, 10, 8, "down", -1},
    };
    return table;
}

template <int W, int H>
class TiltWithThePartyOf : public WithTwoHired<JourneyInWindow<W, H>> {
  protected:
    void tap_down_at_each(const std::string& size) {
        this->hire_two_at_rowans();
        struct Look {
            std::string name, line;
            double level = 0, tilted = 0;  // the view's heading before the tap and after
            bool underfoot = false;
            HeroView hero;
        };
        std::vector<Look> seen;
        for (const TiltPlace& p : tilt_places()) {
            const std::string name = "tilt_with_the_party_" + p.name + "_" + size;
            const int hour = p.hour;
            this->place("at " + p.name, p.map, p.x, p.y, p.facing, [hour] {
                if (hour >= 0) gravindor::player.time = {hour, 0};
                return true;
            });
            auto level = std::make_shared<double>(0);
            auto settling = std::make_shared<Settling>();
            auto since = std::make_shared<double>(-1);
            this->step("level at " + p.name,
                       [settling, since, level] {
                           if (window::menu_mode_depth > 0) return false;
                           if (*since < 0) {
                               *since = game_clock::now();
                               settling->reset();
                           }
                           if (game_clock::now() < *since + 3.0 ||
                               (!settling->settled() && game_clock::now() < *since + 6.0))
                               return false;
                           *level = view3d::engine->renderer->camera.hpr().x();
                           return true;
                       })
                .hold(SDLK_PAGEDOWN, 0.1);
            auto tapped = std::make_shared<double>(-1);
            auto still = std::make_shared<Settling>();
            this->step("looked down at " + p.name,
                       [this, &seen, name, level, tapped, still] {
                           if (*tapped < 0) {
                               *tapped = game_clock::now();
                               still->reset();
                           }
                           std::string said;
                           for (std::size_t i = this->marks.back().line; i < this->lines.size() && said.empty(); ++i)
                               if (this->lines[i].rfind("You look down.", 0) == 0) said = this->lines[i];
                           if (said.empty() && game_clock::now() < *tapped + 3.5) return false;
                           if (!still->settled() && game_clock::now() < *tapped + 3.0) return false;
                           view3d::Renderer3D& r = *view3d::engine->renderer;
                           Look l{name, said, *level, r.camera.hpr().x()};
                           l.underfoot = in_the_picture(
                               r, {double(gravindor::player.coords[0]), double(gravindor::player.coords[1]), 0.0});
                           l.hero = look_at_the_hero(name);
                           seen.push_back(std::move(l));
                           return true;
                       })
                .hold(SDLK_HOME, 2.0);
            this->keys->after(0.3);
        }
        this->keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
        EXPECT_EQ(this->play(120), 0);

        const fs::path dir = fs::path(test_support::binary_dir()) / "pictures";
        fs::create_directories(dir);
        ASSERT_EQ(seen.size(), tilt_places().size()) << "a tap was never reached";
        int held = 0;
        for (const Look& l : seen) {
            if (l.hero.picture) IMG_SavePNG(l.hero.picture.get(), (dir / (l.name + ".png")).c_str());
            const double turned = angle_apart(l.tilted, l.level);
            const bool hero_seen = l.hero.shown && l.hero.head && l.hero.share > 0.004;
            std::cout << "[tilt with the party] " << l.name << ": turned " << turned << " degrees, hero "
                      << (hero_seen ? "seen" : "not seen") << (l.underfoot ? ", underfoot seen" : ", underfoot not seen")
                      << "; said: " << l.line << "\n";
            held += turned <= 10.0 && hero_seen && l.underfoot;
            EXPECT_FALSE(l.line.empty()) << l.name << ": no look down was said";
            EXPECT_LE(turned, 10.0) << l.name << ": the tap turned the view aside";
            EXPECT_TRUE(hero_seen) << l.name << ":" << l.hero.why();
            EXPECT_TRUE(l.underfoot) << l.name << ": the floor underfoot is not in the picture";
        }
        std::cout << "[tilt with the party] " << size << ": " << held << " of " << seen.size() << " taps hold\n";
    }
};

class TiltWithTheParty942 : public TiltWithThePartyOf<314, 180> {};
class TiltWithTheParty1472 : public TiltWithThePartyOf<368, 225> {};

TEST_F(TiltWithTheParty942, a_tap_of_page_down_turns_the_view_down_only_and_keeps_the_hero) {
    tap_down_at_each("942x540");
}

TEST_F(TiltWithTheParty1472, a_tap_of_page_down_turns_the_view_down_only_and_keeps_the_hero) {
    tap_down_at_each("1472x900");
}

}  // namespace
}  // namespace journeys
