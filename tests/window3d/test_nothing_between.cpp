// Nothing between the hero and the eye, in a game played by keys in the default window (1280 by
// 720) with the demo world's people in their places: while the text panel shows a line (the
// queen's reminder at the great doors to empty the chests first) the hero stands above it, head to
// knees, and once it is said and the panel gone the view no longer makes room for it; and whom X
// tells a few paces straight ahead (the queen at her throne, Odo behind his counter) is seen past
// the hero, not hidden behind his back. The views are written to build/pictures/nothing_between_*.png.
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

// The share of a figure's outline that the picture shows: the frame drawn as the game draws it,
// again with the figure left out, and again with it drawn over everything.
double share_seen(osg::Node* root) {
    const std::shared_ptr<SDL_Surface> as_drawn = view3d::engine->grab_frame();
    const unsigned mask = root->getNodeMask();
    root->setNodeMask(0);
    const std::shared_ptr<SDL_Surface> without = view3d::engine->grab_frame();
    root->setNodeMask(mask);
    const osg::ref_ptr<osg::StateSet> before = root->getStateSet();
    osg::ref_ptr<osg::StateSet> over =
        before ? osg::clone(before.get(), osg::CopyOp::SHALLOW_COPY) : new osg::StateSet;
    over->setAttributeAndModes(new osg::Depth(osg::Depth::ALWAYS, 0, 1, false),
                               osg::StateAttribute::ON | osg::StateAttribute::OVERRIDE);
    over->setRenderBinDetails(10000, "RenderBin", osg::StateSet::OVERRIDE_RENDERBIN_DETAILS);
    root->setStateSet(over.get());
    const std::shared_ptr<SDL_Surface> on_top = view3d::engine->grab_frame();
    root->setStateSet(before.get());
    const int whole = differ(on_top, without).first;
    return whole > 0 ? double(differ(as_drawn, without).first) / whole : 0.0;
}

class NothingBetween : public JourneyInWindow<1280, 720> {
  protected:
};

// What one view showed of the hero and the text panel over it.
struct UnderThePanel {
    bool panel = false;
    std::optional<double> head, knees, panel_top;
};

TEST_F(NothingBetween, at_the_great_doors_the_hero_stands_above_the_text_panel_showing_the_queens_reminder) {
    new_game("aria");
    step("in the throne room", [this] { return said_since("Throne room", npos); }).after(1.0).press(SDLK_UNKNOWN);
    // At the great doors with the chests still full: the queen's reminder is shown on the panel.
    // The view is looked at while the panel shows it, as it is being said: once it is said, the
    // map's next frame wipes the panel away.
    UnderThePanel reminder;
    auto from = std::make_shared<std::size_t>(npos);
    idlehooks::add_idle_hook(this, [this, &reminder, from] {
        if (reminder.panel || *from == npos || !view3d::engine || !view3d::engine->renderer) return;
        if (!window::dialogue_box_rect || view3d::overlay_blank) return;
        bool said = false;
        for (std::size_t i = *from; i < lines.size(); ++i)
            said = said || lines[i].find("You should empty all the chests") != std::string::npos;
        if (!said) return;
        // The view's next frame, as the game draws it while the line is said.
        view3d::Renderer3D& r = *view3d::engine->renderer;
        view3d::ViewState& s = view3d::view_state(r);
        r.update(game_clock::now());
        const std::shared_ptr<SDL_Surface> picture = view3d::engine->grab_frame();
        save(picture, "reminder");
        reminder.panel = true;
        reminder.panel_top = 1.0 - 2.0 * window::dialogue_box_rect->y / picture->h;
        if (s.hero && !s.hero->fig->root.is_hidden()) {
            reminder.head = height_in_the_picture(r, {s.hero->lx, s.hero->ly, 1.97});
            reminder.knees = height_in_the_picture(r, {s.hero->lx, s.hero->ly, 0.5});
        }
    });
    place("before the great doors", 0, 5, 2, "down", [this, from] {
        *from = lines.size();
        return true;
    });
    keys->after(1.0).hold(SDLK_UP, 2.0);
    step("the reminder on the panel", [&reminder] { return reminder.panel; }).press(SDLK_SPACE);
    // Once it is said and the panel gone, the view no longer makes room for it.
    std::optional<double> widened;
    step("the reminder said", [] { return view3d::overlay_blank; }).after(1.0).press(SDLK_UNKNOWN);
    step("the view after the reminder", [&widened] {
        widened = view3d::engine->renderer->wide_fovy;
        return true;
    }).press(SDLK_UNKNOWN);
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(120), 0);

    ASSERT_TRUE(reminder.panel) << "the reminder was never shown on the panel";
    ASSERT_TRUE(reminder.head && reminder.knees) << "the hero is not in the picture under the reminder";
    EXPECT_GT(*reminder.knees, *reminder.panel_top) << "the panel covers the hero's knees";
    EXPECT_LT(*reminder.head, 1.0);
    ASSERT_TRUE(widened);
    EXPECT_EQ(*widened, 0.0) << "with the panel gone the view is still widened to keep the hero above it";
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
            const std::regex ahead("^" + a.who + "[^.]* is [1-4] paces? straight ahead\\.$");
            for (std::size_t i = marks.back().line; i < lines.size(); ++i)
                if (std::regex_match(lines[i], ahead)) told[a.who] = true;
            view3d::Renderer3D& r = *view3d::engine->renderer;
            for (auto& [key, rec] : r.items)
                if (rec.person.fig && rec.item && rec.item->name.find(a.who) != std::string::npos) {
                    std::string name = a.who;
                    for (char& c : name)
                        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                    save(view3d::engine->grab_frame(), "ahead_" + name);
                    seen[a.who] = share_seen(rec.node.osg());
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
