// Nothing between the hero and the eye, in a game played by keys in the default window (1280 by
// 720) with the demo world's people in their places: while the text panel shows a line (the
// queen's reminder at the great doors to empty the chests first, X's readout in Odo's shop) the
// hero and who speaks it, or whom the readout tells of straight ahead, stand above it, head to
// knees, and neither is cut by the picture's edge; once it is said and the panel gone the view no
// longer makes room for it; and whom X tells a few paces straight ahead (the queen at her throne,
// Odo behind his counter) is seen past the hero, not hidden behind his back. The views are written
// to build/pictures/nothing_between_*.png.
// Run it alone with: GRAVINDOR_TEST_ALONE=1 build/bin/test_window3d --gtest_filter='NothingBetween.*'
#include <SDL2/SDL_image.h>

#include <osg/Depth>
#include <map>
#include <regex>

#include "base/game_clock.h"
#include "hero/hero.h"
#include "speech/idlehooks.h"
#include "tests/journeys/journey_fixture.h"
#include "tests/support/build_dirs.h"
#include "tests/window3d/hero_seen.h"
#include "view3d/camera.h"
#include "view3d/node.h"
#include "view3d/renderer.h"
#include "window/window.h"
#include "world/world_objects.h"

namespace journeys {
namespace {

void save(const std::shared_ptr<SDL_Surface>& picture, const std::string& name) {
    const fs::path dir = fs::path(test_support::binary_dir()) / "pictures";
    fs::create_directories(dir);
    IMG_SavePNG(picture.get(), (dir / ("nothing_between_" + name + ".png")).c_str());
}

// How high up the picture a point of the world is drawn: -1 at its lower edge, 1 at its top; none
// when it is outside the picture.
std::optional<double> height_in_the_picture(view3d::Renderer3D& r, const osg::Vec3d& p) {
    if (!in_the_picture(r, p)) return std::nullopt;
    const osg::Vec3d hpr = r.camera.hpr();
    const osg::Vec4d clip = osg::Vec4d(p, 1.0) * view3d::view_matrix(r.camera.pos(), hpr.x(), hpr.y(), hpr.z()) *
                            r.eng.camera()->getProjectionMatrix();
    return clip.y() / clip.w();
}

class NothingBetween : public JourneyInWindow<1280, 720> {
  protected:
};

// What one view showed of the hero, of who speaks and of the text panel over them.
struct UnderThePanel {
    bool panel = false;
    std::optional<double> head, knees, panel_top;
    bool speaker_drawn = false;
    std::optional<double> speaker_head, speaker_knees;
    FigureShown speaker_seen;
};

// Where a line is shown on the text panel, the hero and who speaks it stand above the panel while
// it shows, whole in the picture: the queen's reminder at the great doors to empty the chests first,
// said from her throne behind him, and X's readout in Odo's shop with the hero's back to its door,
// which tells first of Odo straight ahead. Once the line is said
// and the panel gone, the view no longer makes room for it: it is as wide as before the line.
TEST_F(NothingBetween, while_the_text_panel_shows_a_line_the_hero_and_who_speaks_it_stand_above_it) {
    struct Shown {
        std::string name;
        int map, x, y;
        std::string facing;
        SDL_Keycode key;
        double hold;  // seconds the key is held; a press where 0
        std::string line;     // part of the line the panel shows
        SDL_Keycode on;       // the key that goes on from it
        SDL_Keycode done;     // and the key that ends what the line began, once it is all said
        std::string speaker;  // who says it or whom it tells of straight ahead, drawn on the map
    };
    static const std::vector<Shown> cases = {
        {"reminder", 0, 5, 2, "down", SDLK_UP, 2.0, "You should empty all the chests", SDLK_SPACE,
         SDLK_UNKNOWN, "Queen Elowen"},
        {"odos_readout", 2, 16, 15, "up", SDLK_x, 0.0, "straight ahead.", SDLK_ESCAPE, SDLK_UNKNOWN,
         "Odo"},
    };
    new_game("aria");
    step("in the throne room", [this] { return said_since("Throne room", npos); }).after(1.0).press(SDLK_UNKNOWN);
    std::map<std::string, UnderThePanel> seen;
    std::map<std::string, std::optional<double>> widened, before;
    for (const Shown& c : cases) {
        // The view is looked at while the panel shows the line, as it is being said: once it is
        // said, the map's next frame wipes the panel away.
        UnderThePanel& under = seen[c.name];
        auto from = std::make_shared<std::size_t>(npos);
        // Looked at from the game's idle moments (while a line is being said) and from its reading
        // of keys (a readout waits for one with its last line still on the panel).
        const auto look = [this, &under, from, c] {
            if (under.panel || *from == npos || !view3d::engine || !view3d::engine->renderer) return;
            if (!window::dialogue_box_rect || view3d::overlay_blank) return;
            bool said = false;
            for (std::size_t i = *from; i < lines.size(); ++i)
                said = said || lines[i].find(c.line) != std::string::npos;
            if (!said) return;
            // The view's next frame, as the game draws it while the line is said.
            view3d::Renderer3D& r = *view3d::engine->renderer;
            view3d::ViewState& s = view3d::view_state(r);
            r.update(game_clock::now());
            const std::shared_ptr<SDL_Surface> picture = view3d::engine->grab_frame();
            save(picture, c.name);
            under.panel = true;
            under.panel_top = 1.0 - 2.0 * window::dialogue_box_rect->y / picture->h;
            if (s.hero && !s.hero->fig->root.is_hidden()) {
                under.head = height_in_the_picture(r, {s.hero->lx, s.hero->ly, 1.97});
                under.knees = height_in_the_picture(r, {s.hero->lx, s.hero->ly, 0.5});
            }
            for (auto& [key, rec] : r.items)
                if (!c.speaker.empty() && rec.person.fig && rec.item && rec.item->name.find(c.speaker) == 0 &&
                    !rec.node.is_hidden()) {
                    under.speaker_drawn = true;
                    under.speaker_head = height_in_the_picture(r, {rec.pos[0], rec.pos[1], 1.9});
                    under.speaker_knees = height_in_the_picture(r, {rec.pos[0], rec.pos[1], 0.5});
                    under.speaker_seen = seen_of(rec.node.osg());
                }
        };
        idlehooks::add_idle_hook(&under, look);
        place("before the " + c.name, c.map, c.x, c.y, c.facing, [this, from] {
            *from = lines.size();
            return true;
        });
        // The view as it settles there before the line: as wide as it opens to take in his feet.
        step("the view settling before the " + c.name, [] { return true; }).after(1.0).press(SDLK_UNKNOWN);
        step("the view before the " + c.name, [&before, c] {
            before[c.name] = view3d::engine->renderer->wide_fovy;
            return true;
        }).press(SDLK_UNKNOWN);
        if (c.hold > 0)
            keys->after(1.0).hold(c.key, c.hold);
        else
            keys->after(1.5).press(c.key);
        step("the " + c.name + " on the panel", [&under, look] {
            look();
            return under.panel;
        }).press(c.on);
        step("the " + c.name + " said", [this] {
            return view3d::overlay_blank || (!lines.empty() && lines.back() == "Press any key to continue.");
        }).after(0.5).press(c.done);
        step("the " + c.name + " gone", [] { return view3d::overlay_blank; }).after(1.0).press(SDLK_UNKNOWN);
        step("the view after the " + c.name, [&widened, c] {
            widened[c.name] = view3d::engine->renderer->wide_fovy;
            return true;
        }).press(SDLK_UNKNOWN);
    }
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(180), 0);

    for (const Shown& c : cases) {
        SCOPED_TRACE(c.name);
        const UnderThePanel& under = seen[c.name];
        // Each row is judged whole, whatever the row before it showed.
        if (!under.panel) {
            ADD_FAILURE() << "the line was never shown on the panel";
            continue;
        }
        if (under.head && under.knees) {
            EXPECT_GT(*under.knees, *under.panel_top) << "the panel covers the hero's knees";
            EXPECT_LT(*under.head, 1.0);
        } else {
            ADD_FAILURE() << "the hero is not in the picture under the line";
        }
        if (!c.speaker.empty()) {
            EXPECT_TRUE(under.speaker_drawn) << c.speaker << " is not drawn";
            if (under.speaker_head && under.speaker_knees)
                EXPECT_GT(*under.speaker_knees, *under.panel_top) << "the panel covers " << c.speaker;
            else
                ADD_FAILURE() << c.speaker << " is not in the picture";
            EXPECT_GE(under.speaker_seen.share, 0.6) << "only this share of " << c.speaker << " is seen";
            EXPECT_FALSE(under.speaker_seen.cut) << c.speaker << " is cut by the picture's edge";
        }
        // Held to the doors, he has come a little nearer them since, and his feet ask up to a
        // degree more or less of the view: far less than the panel's room for him.
        if (widened[c.name] && before[c.name])
            EXPECT_NEAR(*widened[c.name], *before[c.name], 1.5)
                << "with the panel gone the view is still widened to keep the hero above it";
        else
            ADD_FAILURE() << "the view before or after the line was never looked at";
    }
}

// Where players met someone X tells a few paces straight ahead, he is seen past the hero, not
// hidden behind his back: the queen a pace before her throne, and Odo behind his counter with the
// hero's back to the shop's door.
TEST_F(NothingBetween, whom_x_tells_a_few_paces_straight_ahead_is_seen_past_the_hero) {
    struct Ahead {
        std::string who;
        int map, x, y;
        std::string facing;
    };
    static const std::vector<Ahead> cases = {{"Queen Elowen", 0, 5, 9, "up"}, {"Odo", 2, 16, 15, "up"}};
    new_game("aria");
    step("in the throne room", [this] { return said_since("Throne room", npos); }).after(1.0).press(SDLK_UNKNOWN);
    std::map<std::string, bool> told;
    std::map<std::string, double> seen;
    for (const Ahead& a : cases) {
        place("before " + a.who, a.map, a.x, a.y, a.facing);
        keys->after(1.5).press(SDLK_x);
        auto settling = std::make_shared<Settling>();
        auto began = std::make_shared<double>(-1);
        step("looking at " + a.who, [&, a, settling, began] {
            if (*began < 0) {
                *began = game_clock::now();
                settling->reset();
            }
            if (!settling->settled() && game_clock::now() < *began + 6.0) return false;
            // Standing before her, X says she is right in front of him.
            const std::regex ahead("^" + a.who + "[^.]* is ([1-4] paces? straight ahead|right in front of you)\\.$");
            for (std::size_t i = marks.back().line; i < lines.size(); ++i)
                if (std::regex_match(lines[i], ahead)) told[a.who] = true;
            view3d::Renderer3D& r = *view3d::engine->renderer;
            for (auto& [key, rec] : r.items)
                if (rec.person.fig && rec.item && rec.item->name.find(a.who) != std::string::npos) {
                    std::string name = a.who;
                    for (char& c : name)
                        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                    save(view3d::engine->grab_frame(), "ahead_" + name);
                    seen[a.who] = seen_of(rec.node.osg()).share;
                }
            return true;
        }).press(SDLK_ESCAPE);
    }
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(60), 0);

    for (const Ahead& a : cases) {
        EXPECT_TRUE(told[a.who]) << "X did not tell " << a.who << " a few paces straight ahead";
        ASSERT_TRUE(seen.contains(a.who)) << a.who << " is not drawn";
        EXPECT_GE(seen[a.who], 0.6) << "only this share of " << a.who << " is seen past the hero";
    }
}

}  // namespace
}  // namespace journeys
