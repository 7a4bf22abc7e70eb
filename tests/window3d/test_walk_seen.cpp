// What a sighted player sees on a walk by keys with a companion: the opening before the queen, the
// arrival in Emberwick, Rowan's tent, the Singing Kettle entered through its door, the Vale's road to
// the river at night and at dawn, and Glimmerdeep Cave. Each view is written to
// build/pictures/walk_seen_*.png for people to look at; at each the chase camera must see the hero
// past no wall, door or roof, and a companion on the line between them is drawn see-through.
// Run it alone with: GRAVINDOR_TEST_ALONE=1 build/test_window3d --gtest_filter='Walk.*'
#include <SDL2/SDL_image.h>

#include <set>

#include "hero/hero.h"
#include "tests/journeys/journey_fixture.h"
#include "tests/support/near_cut.h"
#include "tests/support/picture_colours.h"
#include "view3d/camera.h"
#include "view3d/map_info.h"
#include "view3d/map_record.h"
#include "view3d/renderer.h"
#include "window/raster.h"
#include "world/world_objects.h"
#include "tests/support/build_dirs.h"

namespace journeys {
namespace {

// What one view showed: its picture's colours and how the camera stood.
struct Seen {
    std::string name;
    int colours = 0;
    double eye_z = 0;
    bool feet_in = false;          // the ground he stands on inside the picture
    std::string blocked;           // the first wall tile on the line from the camera to the hero
    int followers = 0;             // companions drawn
    int in_the_way = 0;            // of them, standing on the line from the camera to the hero
    int in_the_way_solid = 0;      // of those, drawn solid
    bool overlay_covered = false;  // an opaque painting over the top of the view
    std::string mode;              // what the renderer draws: "3d", or "title" with no place
};

// Writes the view to build/pictures/walk_seen_<name>.png and reads how the camera stands.
Seen look_at_the_view(const std::string& name) {
    Seen s{name};
    view3d::Renderer3D& r = *view3d::engine->renderer;
    const std::shared_ptr<SDL_Surface> pic = view3d::engine->grab_frame();
    const fs::path dir = fs::path(test_support::binary_dir()) / "pictures";
    fs::create_directories(dir);
    IMG_SavePNG(pic.get(), (dir / ("walk_seen_" + name + ".png")).c_str());
    s.colours = test_support::colours_in(pic);
    s.mode = r.mode();
    if (SDL_Surface* o = view3d::overlay.get(); o && o->w > 4)
        s.overlay_covered = raster::get_pixel(o, 2, 2).a >= 250;
    const osg::Vec3d eye = r.camera.pos();
    s.eye_z = eye.z();
    const double hx = player.coords[0], hy = player.coords[1];
    {
        const osg::Vec3d hpr = r.camera.hpr();
        const osg::Vec4d c = osg::Vec4d(hx, hy, 0.05, 1.0) *
                             view3d::view_matrix(eye, hpr.x(), hpr.y(), hpr.z()) * r.eng.camera()->getProjectionMatrix();
        s.feet_in = c.w() > 0 && std::abs(c.x()) < c.w() && std::abs(c.y()) < c.w();
    }
    if (r.cur && r.cur->info) {
        const view3d::MapInfo& info = *r.cur->info;
        // The line from the camera to the hero's chest, in short steps: no wall (a door's lintel
        // included) stands on it. The hero's own tile and a low counter do not count.
        for (double t = 0.0; t <= 1.0; t += 0.01) {
            const double x = eye.x() + (hx - eye.x()) * t, y = eye.y() + (hy - eye.y()) * t;
            // What the near plane cuts away is not drawn between them.
            if (test_support::cut_away(r, {x, y, eye.z() + (1.4 - eye.z()) * t})) continue;
            const view3d::Tile tile{int(std::lround(x)), int(std::lround(y))};
            if (tile.x == player.coords[0] && tile.y == player.coords[1]) break;
            if (info.walls.contains(tile) && !info.bays.contains(tile) && !info.barrier.contains(tile)) {
                s.blocked = std::to_string(tile.x) + "," + std::to_string(tile.y);
                break;
            }
        }
    }
    const double vx = hx - eye.x(), vy = hy - eye.y(), len = std::hypot(vx, vy);
    for (const auto& [who, rec] : r.followers) {
        ++s.followers;
        const double px = rec.pos[0] - eye.x(), py = rec.pos[1] - eye.y();
        const double along = len > 0 ? (px * vx + py * vy) / len : 0,
                     aside = len > 0 ? std::abs(px * vy - py * vx) / len : 0;
        if (along > 0 && along < len - 0.5 && aside < 0.5) {
            ++s.in_the_way;
            if (!rec.node.is_hidden() && rec.node.net_colour_scale().a() > 0.99f) ++s.in_the_way_solid;
        }
    }
    return s;
}

class Walk : public Journey {
  protected:
    // Once `ready` holds and the view has settled for `settle` seconds, the view is looked at.
    void look(const std::string& name, std::function<bool()> ready = nullptr, double settle = 2.0) {
        auto since = std::make_shared<double>(-1);
        step("looking at " + name, [this, name, ready, since, settle] {
            if (ready && !ready()) return false;
            // A fight on the way is fought first; the view is looked at once the walk is back.
            if (!player.enemies.empty() || (window::menu_mode_depth > 0 && !player.in_cutscene)) {
                *since = -1;
                return false;
            }
            if (*since < 0) *since = game_clock::now();
            if (game_clock::now() < *since + settle) return false;
            seen.push_back(look_at_the_view(name));
            return true;
        }).press(SDLK_UNKNOWN);
    }
    const Seen* find(const std::string& name) const {
        for (const Seen& s : seen)
            if (s.name == name) return &s;
        return nullptr;
    }
    // Whether a line holding `part` was said since the step before began.
    std::function<bool()> heard(const std::string& part) {
        return [this, part] {
            for (std::size_t i = marks.empty() ? 0 : marks.back().line; i < lines.size(); ++i)
                if (lines[i].find(part) != std::string::npos) return true;
            return false;
        };
    }
    std::vector<Seen> seen;
};

TEST_F(Walk, a_walk_by_keys_through_emberwick_the_kettle_the_vale_and_the_cave_with_a_companion) {
    // The slime on the Vale road comes out whatever the walk does.
    attack_every_round();
    start_a_new_adventure();
    up_to_the_queen("aria");
    // The queen's lines go by quickly with no voice to wait for: each view is taken at once, and the
    // keys after it wait for their line over the whole run.
    look("the_queen", heard("Welcome, Aria"), 0.0);
    step("answering the queen", [this] { return said_since("How do you answer the queen?", npos); })
        .after(0.3)
        .press(SDLK_RETURN);
    look("the_queen_answered", heard("Then you have the thanks of Gravindor"), 0.0);
    step("the opening ends", [this] { return said_since("Press any key to continue.", npos); })
        .after(0.3)
        .press(SDLK_RETURN);

    // Out of the castle gate on foot, into Emberwick.
    place("down to the castle gate", 1, 10, 2, "down", [this] {
        return window::menu_mode_depth == 0 && said_since("Your Quest Journal has been updated!", npos);
    });
    keys->after(0.5).hold(SDLK_UP, 2.0);
    look("emberwick_arrival", [this] { return player.map == 2; });

    // Rowan's tent: a companion hired there walks behind the hero from then on.
    place("into the mustering tent", 2, 29, 23, "left");
    look("mustering_tent");
    step("asking Rowan for company",
         [] {
             bag.gold = std::max(bag.gold, 100);
             return true;
         })
        .after(0.3)
        .press(SDLK_RETURN);
    press_after("recruiting", "Recruit a party member (1 of 5)");
    press_after("choosing the first candidate", "Who would you like to recruit?");
    press_after("hiring", "Yes (1 of 2)");
    press_after("leaving the tent", "Recruit a party member (1 of 5)", SDLK_ESCAPE);

    // The Singing Kettle through its door at 11,18, then Up twice.
    place("at the Kettle's door", 2, 12, 18, "left", [] { return player.party.size() == 1; });
    keys->after(1.0).hold(SDLK_UP, 2.6);
    look("singing_kettle", [] { return player.coords[0] <= 9; });

    // The Vale's road south to the old bridge, the companion in file behind.
    place("on the Vale road", 3, 30, 50, "down", [] {
        // No creature comes out on this walk: it is about what is seen, not a fight.
        player.repelling = 1000000;
        return true;
    });
    keys->after(1.0).hold(SDLK_UP, 2.5);
    look("vale_river", nullptr, 1.5);
    step("nightfall",
         [] {
             player.time = {22, 0};
             return true;
         })
        .after(1.5)
        .hold(SDLK_PAGEUP, 1.2);
    look("vale_night_sky", heard("You look up"), 0.2);
    step("dawn",
         [] {
             player.time = {6, 0};
             return true;
         })
        .after(0.5)
        .hold(SDLK_PAGEDOWN, 1.5)
        .after(1.5)
        .hold(SDLK_PAGEUP, 1.5);
    look("vale_dawn_sky", heard("You look up"), 0.2);

    // Glimmerdeep Cave from its mouth.
    place("at the cave mouth", 3, 7, 30, "left");
    keys->after(1.0).press(SDLK_HOME).after(0.5).hold(SDLK_UP, 1.0);
    // In through the mouth, a few paces on so the companion comes in behind.
    step("into the cave", [] { return player.map == 5; }).after(1.0).hold(SDLK_UP, 2.0);
    look("glimmerdeep_cave", nullptr, 2.0);
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(90), 0);

    // Behind the queen's lines the throne room is drawn, not a dark screen; once she is answered
    // her question is gone from the screen.
    for (const char* name : {"the_queen", "the_queen_answered"}) {
        const Seen* s = find(name);
        ASSERT_TRUE(s) << name;
        EXPECT_EQ(s->mode, "3d") << name << ": the place is not drawn behind the scene";
        EXPECT_FALSE(s->overlay_covered) << name << ": a painted screen covers the view";
    }
    for (const char* name :
         {"emberwick_arrival", "mustering_tent", "singing_kettle", "vale_river", "glimmerdeep_cave"}) {
        SCOPED_TRACE(name);
        const Seen* s = find(name);
        ASSERT_TRUE(s);
        EXPECT_GT(s->colours, 40) << "the view is near one colour";
        EXPECT_EQ(s->blocked, "") << "a wall stands between the camera and the hero";
    }
    // In the tent, three paces across with his back to its wall, the camera looks down into it from
    // above its walls (no view from under the canvas takes him in whole): his feet in the picture.
    ASSERT_TRUE(find("mustering_tent"));
    EXPECT_TRUE(find("mustering_tent")->feet_in) << "his feet are under the picture's lower edge";
    for (const char* name :
         {"singing_kettle", "vale_river", "vale_night_sky", "vale_dawn_sky", "glimmerdeep_cave"}) {
        SCOPED_TRACE(name);
        const Seen* s = find(name);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->followers, 1) << "the companion walks with the hero";
        EXPECT_EQ(s->in_the_way_solid, 0)
            << "of " << s->in_the_way << " companions between the camera and the hero";
    }
    // The sky said is the sky drawn: dark night at ten, the dawn's glow at six.
    auto told = [this](const std::string& step, const std::string& head) {
        const auto [from, to] = range_of(step);
        for (std::size_t i = from; i < to && i < lines.size(); ++i)
            if (lines[i].rfind(head, 0) == 0) return true;
        return false;
    };
    EXPECT_TRUE(told("nightfall", "You look up. The night sky is deep and dark")) << said_in_step(0);
    EXPECT_TRUE(told("dawn", "You look up. The sky glows rose and gold with the dawn")) << said_in_step(0);
}

}  // namespace
}  // namespace journeys
