// Played as players play, two companions hired by keys at Rowan's tent and walking at the hero's
// heels: looking up by a tap of Page Up at night in the market facing south, a moon the view tells
// of riding ahead is in the picture; in free look beside Rowan turned by Left, Left, the label
// names Rowan only while the crosshair rests on his figure. The views are written to
// build/pictures/with_the_party_*.png.
// Run it alone with: GRAVINDOR_TEST_ALONE=1 build/bin/test_window3d --gtest_filter='WithTheParty.*'
#include <SDL2/SDL_image.h>

#include "tests/journeys/journey_fixture.h"
#include "tests/support/build_dirs.h"
#include "tests/window3d/hero_seen.h"
#include "tests/window3d/two_hired.h"
#include "props/sky_dome.h"
#include "view3d/camera.h"
#include "view3d/camera_hud.h"
#include "view3d/renderer.h"

namespace journeys {
namespace {

class WithTheParty : public WithTwoHired<JourneyInWindow<320, 180>> {};

// Whether the moon the sky dome draws is inside the picture: the way to it from the camera.
bool moon_in_the_picture() {
    view3d::Renderer3D& r = *view3d::engine->renderer;
    if (!r.sky) return false;
    struct Moon : osg::NodeVisitor {
        Moon() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
        std::optional<osg::Vec3d> at;
        void apply(osg::Node& n) override {
            if (n.getName() == "moon" && !n.getParentalNodePaths().empty())
                at = osg::Vec3d() * osg::computeLocalToWorld(n.getParentalNodePaths()[0]);
            traverse(n);
        }
    } moon;
    r.sky->root.osg()->accept(moon);
    if (!moon.at) return false;
    osg::Vec3d way = *moon.at - r.camera.pos();
    way.normalize();
    return in_the_picture(r, r.camera.pos() + way * 50.0);
}

TEST_F(WithTheParty, looking_up_at_night_a_moon_told_ahead_is_in_the_picture) {
    hire_two_at_rowans();
    struct Told {
        double hour;
        std::string line;
        bool moon_seen = false;
    };
    std::vector<Told> told;
    const std::vector<double> hours = {19.0, 20.0, 21.0, 22.0, 23.0, 0.0, 1.0, 2.0, 3.0, 4.0, 5.0};
    for (double hour : hours) {
        // Set down away first, so that coming back is a jump, which levels the view.
        place("away from the market at " + std::to_string(hour), 2, 16, 20, "down");
        keys->after(0.5);
        place("in the market at " + std::to_string(hour), 2, 16, 13, "down", [hour] {
            player.time = {static_cast<int>(hour), 0};
            return true;
        });
        // A tap of Page Up, as a player's.
        keys->after(1.5).hold(SDLK_PAGEUP, 0.1);
        step("looked up at " + std::to_string(hour), [this, hour, &told] {
            for (std::size_t i = marks.back().line; i < lines.size(); ++i)
                if (lines[i].rfind("You look up.", 0) == 0) {
                    told.push_back({hour, lines[i], moon_in_the_picture()});
                    IMG_SavePNG(view3d::engine->grab_frame().get(),
                                (fs::path(test_support::binary_dir()) / "pictures" /
                                 ("with_the_party_market_up_" + std::to_string(static_cast<int>(hour)) + ".png"))
                                    .c_str());
                    return true;
                }
            return false;
        }).press(SDLK_UNKNOWN);
    }
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(120), 0);

    ASSERT_EQ(told.size(), hours.size()) << "a look up was never told";
    for (const Told& t : told) {
        std::cout << "[moon] at " << t.hour << (t.moon_seen ? " the moon in the picture: " : " no moon drawn: ")
                  << t.line << "\n";
        SCOPED_TRACE("at " + std::to_string(t.hour) + ": " + t.line);
        if (t.line.find("a full moon rides") != std::string::npos) {
            EXPECT_TRUE(t.moon_seen) << "the moon told of riding ahead is not in the picture";
        }
    }
}

// Whether the figure of the townsperson called `who` is drawn under the middle of the picture, where
// free look's crosshair stands: the middle pixels change when he is left out.
bool under_the_crosshair(const std::string& who) {
    view3d::Renderer3D& r = *view3d::engine->renderer;
    const view3d::ViewState& s = view3d::view_state(r);
    std::vector<std::pair<osg::Node*, unsigned>> hud;
    if (s.free)
        for (const auto& piece : {s.free->cross, s.free->label})
            if (piece && piece->node()) hud.emplace_back(piece->node(), piece->node()->getNodeMask());
    struct Shown {
        std::vector<std::pair<osg::Node*, unsigned>>& hud;
        ~Shown() {
            for (auto& [n, mask] : hud) n->setNodeMask(mask);
        }
    } shown{hud};
    // The crosshair itself is left out of the pictures compared.
    for (auto& [n, mask] : hud) n->setNodeMask(0);
    for (auto& [key, rec] : r.items) {
        if (!rec.person.fig || !rec.item || rec.item->name.rfind(who, 0) != 0 || rec.node.is_hidden()) continue;
        // Drawn flat in one bright colour, his face is told from the tent's canvas behind it.
        std::shared_ptr<SDL_Surface> with;
        {
            const FlatHero flat(rec.node.osg(), false);
            with = view3d::engine->grab_frame();
        }
        rec.node.hide();
        const std::shared_ptr<SDL_Surface> without = view3d::engine->grab_frame();
        rec.node.show();
        const auto* p = static_cast<const unsigned char*>(with->pixels) + (with->h / 2) * with->pitch + (with->w / 2) * 3;
        const auto* q =
            static_cast<const unsigned char*>(without->pixels) + (without->h / 2) * without->pitch + (without->w / 2) * 3;
        return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30;
    }
    return false;
}

TEST_F(WithTheParty, in_free_look_the_label_names_rowan_only_while_the_crosshair_rests_on_him) {
    hire_two_at_rowans();
    // Rowan a pace straight ahead; free look on, then Left, Left.
    keys->after(1.0).press(SDLK_v);
    // A player's tap holds the key for a tenth of a second.
    keys->after(1.0).hold(SDLK_LEFT, 0.1);
    keys->after(0.3).hold(SDLK_LEFT, 0.1);
    struct Rested {
        double after;
        std::string label;
        bool on_rowan = false;
    };
    std::vector<Rested> rested;
    auto since = std::make_shared<double>(-1);
    for (double after : {1.0, 5.5}) {
        step("rested " + std::to_string(after), [since, after, &rested] {
            if (*since < 0) *since = game_clock::now();
            if (game_clock::now() < *since + after) return false;
            view3d::Renderer3D& r = *view3d::engine->renderer;
            const view3d::ViewState& s = view3d::view_state(r);
            rested.push_back({after, s.free && s.free->label ? s.free->label->text() : "", under_the_crosshair("Captain Rowan")});
            IMG_SavePNG(view3d::engine->grab_frame().get(),
                        (fs::path(test_support::binary_dir()) / "pictures" /
                         ("with_the_party_free_look_left_left_" + std::to_string(static_cast<int>(after)) + ".png"))
                            .c_str());
            return true;
        }).press(SDLK_UNKNOWN);
    }
    keys->after(0.5).press(SDLK_v);
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(120), 0);

    ASSERT_EQ(rested.size(), 2u) << "the view was never looked at";
    for (const Rested& r : rested) {
        SCOPED_TRACE(std::to_string(r.after) + " s after the turn, the label \"" + r.label + "\"");
        EXPECT_NE(r.label, "") << "free look shows no label";
        EXPECT_EQ(r.label.rfind("Captain Rowan", 0) == 0, r.on_rowan)
            << (r.on_rowan ? "the crosshair rests on Rowan" : "the crosshair rests beside Rowan");
    }
}

}  // namespace
}  // namespace journeys
