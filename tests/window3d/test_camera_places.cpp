// Where players met the chase camera outside the place the hero is in, or his head cut or covered,
// walking with two companions hired by keys at Rowan's tent: each place of the table is come to by
// steps Up, the party following, and looked at at rest and, where the table asks, half a second
// after a step. At each look the camera stands on the hero's map inside its edge, the picture
// beginning off its walls, and he is whole from his head to his knees with nothing over him, the view looking his
// way. In the window the game opens at (1472 by 900, drawn small) and one of 942 by 540 (drawn
// small). The views are written to build/pictures/camera_places_*.png.
// Run it alone with: GRAVINDOR_TEST_ALONE=1 build/test_window3d --gtest_filter='CameraPlaces*'
#include <SDL2/SDL_image.h>

#include <iostream>

#include "base/game_clock.h"
#include "hero/hero.h"
#include "tests/support/build_dirs.h"
#include "tests/window3d/hero_seen.h"
#include "tests/window3d/two_hired.h"
#include "view3d/camera.h"
#include "view3d/map_info.h"
#include "view3d/renderer.h"
#include "world/world_objects.h"

namespace journeys {
namespace {

// A place of the table: the map and tile, the way he faces, the steps Up by which he comes there
// (set down that far behind), and the key of a step taken after the look at rest, looked at half a
// second later (none: only at rest).
struct CameraPlace {
    std::string name;
    int map, x, y;
    std::string facing;
    int walked;
    SDL_Keycode then;
};

const std::vector<CameraPlace>& camera_places() {
    static const std::vector<CameraPlace> table = {
        {"vale_south_edge_west", 3, 30, 1, "left", 2, SDLK_UNKNOWN},
        {"vale_east_edge_west", 3, 58, 41, "left", 2, SDLK_UNKNOWN},
        {"tent_doorway_east", 2, 26, 23, "right", 2, SDLK_UNKNOWN},
        {"old_oak_street_east", 2, 25, 23, "right", 2, SDLK_UNKNOWN},
        {"singing_kettle_onto_5_18", 2, 5, 17, "up", 2, SDLK_UP},
    };
    return table;
}

// Whether the camera stands on the hero's map, inside its edge (past which stands the ring the map
// is drawn with: a rock's spires, a wood), and its picture begins off the map's walls: where the
// middle of the view starts, past the near plane's cut or the wall it is cut along.
bool camera_in_place(view3d::Renderer3D& r) {
    if (!r.cur || !r.cur->info) return true;
    const view3d::MapInfo& info = *r.cur->info;
    const auto on_map = [&info](const osg::Vec3d& at) {
        return at.x() >= info.x1 - 0.5 && at.x() <= info.x2 + 0.5 && at.y() >= info.y1 - 0.5 && at.y() <= info.y2 + 0.5;
    };
    const osg::Vec3d eye = r.camera.pos(), hpr = r.camera.hpr();
    const osg::Matrixd inverse = osg::Matrixd::inverse(view3d::view_matrix(eye, hpr.x(), hpr.y(), hpr.z()) *
                                                       r.eng.camera()->getProjectionMatrix());
    const osg::Vec3d on = osg::Vec3d(0.0, 0.0, -1.0) * inverse;
    osg::Vec3d way = on - eye;
    way.normalize();
    const osg::Vec3d start = on + way * 0.05;
    const view3d::Tile t{static_cast<int>(std::lround(start.x())), static_cast<int>(std::lround(start.y()))};
    return on_map(eye) && on_map(start) && !(info.solid.contains(t) && !info.holes.contains(t));
}

template <int W, int H>
class CameraPlacesOf : public WithTwoHired<JourneyInWindow<W, H>> {
  protected:
    void walk_the_table(const std::string& size) {
        this->hire_two_at_rowans();
        struct Look {
            std::string name;
            HeroView view;
            bool in_place = false;
            osg::Vec3d eye;
        };
        std::vector<Look> seen;
        const auto look = [&seen](const std::string& name) {
            view3d::Renderer3D& r = *view3d::engine->renderer;
            seen.push_back({name, look_at_the_hero(name), camera_in_place(r), r.camera.pos()});
        };
        std::size_t looks = 0;
        for (const CameraPlace& p : camera_places()) {
            const std::string base = "camera_places_" + p.name + "_" + size;
            const auto [dx, dy] = step_of(p.facing);
            this->place("before " + p.name, p.map, p.x - dx * p.walked, p.y - dy * p.walked, p.facing);
            for (int i = 0; i < p.walked; ++i) this->keys->after(0.6).press(SDLK_UP);
            auto settling = std::make_shared<Settling>();
            auto since = std::make_shared<double>(-1);
            this->step("at rest at " + p.name,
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
            ++looks;
            if (p.then == SDLK_UNKNOWN) continue;
            auto pressed = std::make_shared<double>(-1);
            this->step("stepping at " + p.name,
                       [pressed] {
                           *pressed = game_clock::now();
                           return true;
                       })
                .press(p.then);
            this->step("half a second after the step at " + p.name,
                       [look, base, pressed] {
                           if (game_clock::now() < *pressed + 0.5) return false;
                           look(base + "_500ms");
                           return true;
                       })
                .press(SDLK_UNKNOWN);
            ++looks;
        }
        this->keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
        EXPECT_EQ(this->play(120), 0);

        const fs::path dir = fs::path(test_support::binary_dir()) / "pictures";
        fs::create_directories(dir);
        ASSERT_EQ(seen.size(), looks) << "a look was never reached";
        int held = 0;
        for (const Look& l : seen) {
            if (l.view.picture) IMG_SavePNG(l.view.picture.get(), (dir / (l.name + ".png")).c_str());
            std::cout << "[camera places] " << l.name << ": " << (l.view.holds() ? "whole" : "not whole")
                      << (l.in_place ? ", in the place" : ", outside the place") << ", camera at " << l.eye.x()
                      << "," << l.eye.y() << "," << l.eye.z() << "\n";
            held += l.view.holds() && l.in_place;
            EXPECT_TRUE(l.in_place) << l.name << ": the camera stands outside the place, at " << l.eye.x() << ","
                                    << l.eye.y() << "," << l.eye.z();
            EXPECT_TRUE(l.view.holds()) << l.name << ":" << l.view.why();
        }
        std::cout << "[camera places] " << size << ": " << held << " of " << seen.size() << " looks hold\n";
    }
};

class CameraPlaces942 : public CameraPlacesOf<314, 180> {};
class CameraPlaces1472 : public CameraPlacesOf<368, 225> {};

TEST_F(CameraPlaces942, with_the_party_the_camera_keeps_to_the_place_and_the_hero_whole) {
    walk_the_table("942x540");
}

TEST_F(CameraPlaces1472, with_the_party_the_camera_keeps_to_the_place_and_the_hero_whole) {
    walk_the_table("1472x900");
}

}  // namespace
}  // namespace journeys
