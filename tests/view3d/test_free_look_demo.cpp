// Free look in the demo world, played by scripted keys through the main loop's free-look keys on the
// virtual clock: what is said after the view rests and only then, a menu that silences it, the
// fuller line on Enter, and the transcript of a whole sweep around the throne room.
#include <filesystem>
#include <fstream>
#include <map>

#include "core/speaking.h"
#include "props/fixture_props.h"
#include "props/fixtures.h"
#include "props/props.h"
#include "tests/support/headless.h"
#include "tests/view3d/camera_fixture.h"
#include "view3d/map_record.h"
#include "view3d/probe.h"
#include "world_sound/world_sound.h"
#include "view3d/startup3d.h"
#include "window/window.h"
#include "window/speech_routing.h"
#include "tests/support/build_dirs.h"

namespace {

using test_support::CameraTest;

class FreeLookDemo : public CameraTest {
  protected:
    void SetUp() override {
        CameraTest::SetUp();
        // Everything said goes the game's own way, to a recording screen reader.
        gravindor::GameContext& g = gravindor::game_context();
        g.fasttalk = gravindor::fasttalk;
        g.say_line = [](const std::string& x, const Json& role, bool interrupt) {
            return window::say_line(x, role, interrupt);
        };
        g.in_combat = gravindor::in_combat;
        window::use_screen_reader(std::make_unique<test_support::RecordingReader>(lines));
        window::piper_on = [] { return false; };
        load_demo_world();
        view3d::install_into_game();
        gravindor::sensing_hooks::view3d_link.set(&view);
        scripted_keys = true;
        keys = &events::use_scripted_source();
        on_key = [](const events::Event& e) { gravindor::free_look_key(e); };
    }
    // The lines heard, with their times from the first, for people to read.
    void write_transcript(const std::string& name) const {
        const std::filesystem::path dir = std::filesystem::path(test_support::binary_dir()) / "transcripts";
        std::filesystem::create_directories(dir);
        std::ofstream out(dir / name);
        for (const Said& s : heard) out << s.t - heard.front().t << "\t" << s.text << "\n";
    }
    // Frames until `seconds` have passed, each line heard kept with its time.
    void play(double seconds) {
        const int n = static_cast<int>(std::lround(seconds * 60));
        for (int i = 0; i < n; ++i) {
            frame();
            for (; seen < lines.size(); ++seen) heard.push_back({game_clock::now(), lines[seen], false});
        }
    }
    std::vector<std::string> heard_since(double t) const {
        std::vector<std::string> out;
        for (const Said& s : heard)
            if (s.t >= t) out.push_back(s.text);
        return out;
    }

    std::vector<std::string> lines;
    std::vector<Said> heard;
    std::size_t seen = 0;
    events::ScriptedSource* keys = nullptr;
    // The game's view, taking the fixture's renderer for the open window's.
    struct WithRenderer : view3d::GameView {
        bool has_renderer() override { return true; }
    } view;
};

TEST_F(FreeLookDemo, in_the_town_the_view_rests_before_it_speaks_and_a_menu_silences_it) {
    gravindor::player.time = {12, 0};
    enter(demo("Emberwick"), 16, 13, "down");
    keys->press(SDLK_v);
    play(0.1);
    ASSERT_TRUE(r->free_on);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].text.rfind("Free look. The arrow keys sweep the view", 0), 0u) << heard[0].text;
    play(0.5);
    auto transcript = [this] {
        std::string all;
        for (const Said& h : heard) all += std::to_string(h.t) + " " + h.text + "\n";
        return all;
    };
    ASSERT_EQ(heard.size(), 2u) << transcript();
    EXPECT_EQ(heard[1].text, "The south gate, 13 paces, straight ahead.")
        << "a level view passes over the fountain";
    EXPECT_GT(heard[1].t - heard[0].t, 0.3) << "said only once the view has rested";

    // Turning says nothing while it moves; the thing it rests on is said after the rest.
    const double turned = game_clock::now();
    keys->hold(SDLK_LEFT, 0.7);
    play(0.7);
    EXPECT_TRUE(heard_since(turned).empty()) << transcript();
    play(0.6);
    ASSERT_EQ(heard_since(turned).size(), 1u) << transcript();
    const std::string rested = heard_since(turned)[0];
    EXPECT_NE(rested.find("ahead and to the left."), std::string::npos) << rested;
    keys->press(SDLK_RETURN);
    play(0.1);
    EXPECT_EQ(heard.back().text.rfind(rested, 0), 0u) << "Enter gives the fuller line: " << transcript();

    // Back to the gate and down at the fountain.
    keys->hold(SDLK_RIGHT, 0.7);
    play(1.2);
    keys->hold(SDLK_PAGEDOWN, 0.35);
    play(0.9);
    EXPECT_EQ(heard.back().text, "The Ember fountain, 2 paces, straight ahead.") << transcript();

    // A menu opened meanwhile silences the probe; the view speaks again once it closes.
    const double menu = game_clock::now();
    gravindor::player.in_menu = true;
    keys->hold(SDLK_PAGEUP, 0.35);
    play(1.5);
    EXPECT_TRUE(heard_since(menu).empty()) << transcript();
    gravindor::player.in_menu = false;
    play(0.1);
    ASSERT_EQ(heard_since(menu).size(), 1u) << transcript();
    EXPECT_EQ(heard_since(menu)[0], "The south gate, 13 paces, straight ahead.");

    keys->press(SDLK_ESCAPE);
    play(0.1);
    write_transcript("emberwick_free_look.txt");
    EXPECT_FALSE(r->free_on);
    EXPECT_EQ(heard.back().text, "Free look off.");
}

// Two paces before the queen, swept a little to the left at a time: she is named while the
// crosshair stands on her figure and no longer once it stands on what is beside her. Pictures go
// to build/pictures/free_look_beside_the_queen_*.png.
TEST_F(FreeLookDemo, the_queen_is_named_only_while_the_crosshair_is_on_her_figure) {
    gravindor::player.time = {9, 0};
    enter(demo("Throne room"), 5, 8, "up");
    keys->press(SDLK_v);
    play(0.6);
    ASSERT_TRUE(r->free_on);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().text, "Queen Elowen, 2 paces, straight ahead.");
    picture("free_look_beside_the_queen_0");
    struct Case {
        double turned;  // degrees to the left of her, in all
        bool on_her;
    };
    // Her figure is a little over half a pace across: at two paces it spans some 8 degrees either
    // side of straight ahead, her tile's column twice that.
    const std::vector<Case> cases = {{4, true}, {12, false}, {20, false}};
    double at = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turned);
        keys->hold(SDLK_LEFT, (c.turned - at) / 65);
        play((c.turned - at) / 65 + 0.7);
        at = c.turned;
        picture("free_look_beside_the_queen_" + std::to_string(static_cast<int>(c.turned)));
        const std::string label = view3d::free_look_describe(*r);
        EXPECT_EQ(label.rfind("Queen Elowen", 0) == 0, c.on_her) << label;
        EXPECT_EQ(heard.back().text.rfind("Queen Elowen", 0) == 0, c.on_her) << heard.back().text;
    }
}

// Page Up in free look tilts the hero's own view too. Swept round to the left by as much as each
// case says and left with V, the tilt's line that follows "Free look off." names only hangings the
// picture then on show holds: the one from the hero's eyes again. Pictures:
// build/pictures/free_look_left_*.png.
TEST_F(FreeLookDemo, the_tilt_told_after_free_look_is_of_the_view_it_leaves_on_show) {
    gravindor::player.time = {9, 0};
    gravindor::grid_map& room = demo("Throne room");
    const auto lower = [](std::string t) {
        for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return t;
    };
    for (double sweep : {40.0, 180.0}) {
        SCOPED_TRACE(sweep);
        enter(room, 5, 7, "up");
        keys->press(SDLK_v);
        play(0.6);
        keys->hold(SDLK_PAGEUP, 0.4);
        play(0.9);
        keys->hold(SDLK_LEFT, sweep / 65);
        play(sweep / 65 + 0.6);
        const std::size_t before = heard.size();
        keys->press(SDLK_v);
        play(1.5);
        picture("free_look_left_" + std::to_string(static_cast<int>(sweep)));
        std::vector<std::string> after;
        for (std::size_t i = before; i < heard.size(); ++i) after.push_back(heard[i].text);
        ASSERT_GE(after.size(), 2u);
        EXPECT_EQ(after[0], "Free look off.");
        const std::string& line = after[1];
        ASSERT_EQ(line.rfind("You look up", 0), 0u) << line;
        const view3d::ViewWorld& w = view3d::view_world(*r);
        ASSERT_TRUE(w.in_picture);
        const auto named = [&](const std::string& name) {
            std::string bare = lower(name);
            for (const char* article : {"the ", "a ", "an "})
                if (bare.rfind(article, 0) == 0) bare = bare.substr(std::string(article).size());
            return !bare.empty() && lower(line).find(bare) != std::string::npos;
        };
        // A name said once may stand for several things of that name: one in the picture will do.
        std::map<std::string, bool> shown;
        for (const auto& h : gravindor::hangings_of(&room)) {
            if (!named(h->name)) continue;
            const double fx = (h->front[0] - h->coords[0]) * 0.5, fy = (h->front[1] - h->coords[1]) * 0.5;
            shown[h->name] = shown[h->name] || w.in_picture({h->coords[0] + fx, h->coords[1] + fy, probe::hang_height(*h)});
        }
        for (const auto& f : gravindor::fixtures_of(&room)) {
            if (!fixtures::is_ceiling(f->dict) || !named(f->name)) continue;
            const gravindor::Tile c = f->coords();
            shown[f->name] = shown[f->name] || w.in_picture({double(c[0]), double(c[1]), 3.1});
        }
        for (const auto& [name, in_it] : shown) EXPECT_TRUE(in_it) << name << " is named but not in the picture: " << line;
        // Level again, out of the band, before the next sweep.
        keys->hold(SDLK_HOME, 2.0);
        play(2.5);
    }
}

TEST_F(FreeLookDemo, a_whole_sweep_around_the_throne_room) {
    gravindor::player.time = {9, 0};
    enter(demo("Throne room"), 5, 7, "up");
    keys->press(SDLK_v);
    play(0.6);
    // Sixteen turns of a little over 22 degrees to the left, each followed by a rest.
    for (int i = 0; i < 16; ++i) {
        keys->hold(SDLK_LEFT, 22.5 / 65);
        play(22.5 / 65 + 0.7);
    }
    keys->hold(SDLK_PAGEUP, 1.2);
    play(1.8);
    keys->press(SDLK_RETURN);
    play(0.2);
    keys->press(SDLK_v);
    play(1.0);

    write_transcript("throne_room_sweep.txt");

    auto any = [&](const std::string& part) {
        for (const Said& s : heard)
            if (s.text.find(part) != std::string::npos) return true;
        return false;
    };
    std::string all;
    for (const Said& s : heard) all += s.text + "\n";
    EXPECT_TRUE(any("Queen Elowen, 3 paces, straight ahead.")) << all;
    EXPECT_TRUE(any("The tapestry of Corwin, 5 paces, to your left.")) << all;
    EXPECT_TRUE(any("The great doors, 7 paces, directly behind you.")) << all;
    EXPECT_TRUE(any("The banner of Gravindor, 5 paces, to your right.")) << all;
    EXPECT_TRUE(any("The Brandkeep throne, 4 paces, straight ahead.")) << all;
    EXPECT_TRUE(any("Window, 5 paces, ahead and to the left.")) << all;
    EXPECT_TRUE(any("Stone wall, ")) << all;
    EXPECT_TRUE(any("The room has two windows, a tapestry, a banner, a throne, a rug and a chandelier."))
        << all;
    EXPECT_TRUE(any("The ceiling, ")) << all;
    // The first-person tilt moved with Page Up meanwhile: its report is owed and told after free look.
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[heard.size() - 2].text, "Free look off.") << all;
    EXPECT_EQ(
        heard.back().text.rfind("You look up. Dark wooden beams cross the coffered ceiling overhead.", 0), 0u)
        << all;
}

}  // namespace

namespace {

TEST_F(FreeLookDemo, the_crosshair_and_the_label_show_over_the_drawn_throne_room) {
    view3d::install_map_geometry(*r);
    gravindor::player.time = {9, 0};
    enter(demo("Throne room"), 5, 7, "up");
    keys->press(SDLK_v);
    play(0.6);
    ASSERT_TRUE(r->free_on);
    const auto& label = view3d::view_state(*r).free->label;
    EXPECT_EQ(label->text(), "Queen Elowen, 3 paces, straight ahead.");
    std::shared_ptr<SDL_Surface> pic = picture("free_look_throne_room");
    // The crosshair's bar through the middle is near white; the label under it is a pale yellow.
    int white = 0, yellow = 0;
    for (int y = 0; y < pic->h; ++y)
        for (int x = 0; x < pic->w; ++x) {
            const SDL_Color c = at(pic, x, y);
            const bool middle = std::abs(x - pic->w / 2) < 8 && std::abs(y - pic->h / 2) < 10;
            if (middle && c.r > 200 && c.g > 200 && c.b > 200) ++white;
            if (y > pic->h * 0.8 && c.r > 220 && c.g > 220 && c.b < 210 && c.b + 30 < c.r) ++yellow;
        }
    EXPECT_GT(white, 3);
    EXPECT_GT(yellow, 10);
}

}  // namespace

namespace {

TEST_F(FreeLookDemo, the_chase_camera_looks_over_the_heros_shoulder_in_the_drawn_throne_room) {
    view3d::install_map_geometry(*r);
    gravindor::player.time = {9, 0};
    enter(demo("Throne room"), 5, 4, "up");
    play(1.0);
    ASSERT_TRUE(view3d::view_state(*r).hero);
    // Behind the hero the great doors, and past them the room's edge: the camera comes in a little.
    EXPECT_LT(r->chase_d, view3d::CHASE_DIST);
    EXPECT_GT(r->chase_d, 1.1) << "not so near that the figure is hidden";
    std::shared_ptr<SDL_Surface> pic = picture("chase_camera_throne_room");
    // The stand-in figure stands in the lower middle of the view, its head about the middle.
    int figure = 0;
    for (int y = pic->h / 2; y < pic->h; ++y)
        for (int x = pic->w * 2 / 5; x < pic->w * 3 / 5; ++x) {
            const SDL_Color c = at(pic, x, y);
            if (c.r > 200 && c.g > 190) ++figure;  // the pale coat against the grey stone
        }
    EXPECT_GT(figure, 40);
}

}  // namespace

namespace {

TEST_F(FreeLookDemo, the_chase_camera_comes_in_front_of_the_chandelier_in_the_opening_view) {
    // The fixtures' makers, as the game's start-up registers them.
    props::register_furniture();
    fixture_props::register_fixtures();
    view3d::install_map_geometry(*r);
    gravindor::player.time = {9, 0};
    // Where a new hero wakes: before the queen, the chandelier hanging over the carpet behind.
    enter(demo("Throne room"), 5, 9, "up");
    play(1.0);
    ASSERT_TRUE(view3d::view_state(*r).hero);
    ASSERT_TRUE(r->cur);
    ASSERT_FALSE(r->cur->fixture_bounds.empty()) << "the throne room's fixtures have no bounds";
    const view3d::HeroRecord& hero = *view3d::view_state(*r).hero;
    const osg::Vec3d eye = r->camera.pos();
    const osg::Vec3d target(hero.lx, hero.ly, view3d::CHASE_TARGET);
    // Nothing the room's fixtures are made of stands between the camera and the hero.
    for (int i = 0; i <= 100; ++i) {
        const osg::Vec3d p = eye + (target - eye) * (i / 100.0);
        for (const view3d::SolidBox& b : r->cur->fixture_bounds)
            ASSERT_FALSE(b.holds(p.x(), p.y(), p.z()))
                << "a fixture stands between the camera at (" << eye.x() << ", " << eye.y() << ", " << eye.z()
                << ") and the hero, at " << i << "% of the way";
    }
    EXPECT_GE(r->chase_d, view3d::CHASE_HIDE) << "the camera came so near that the hero is hidden";
    std::shared_ptr<SDL_Surface> pic = picture("chase_camera_opening_view");
    int figure = 0;
    for (int y = pic->h / 2; y < pic->h; ++y)
        for (int x = pic->w * 2 / 5; x < pic->w * 3 / 5; ++x) {
            const SDL_Color c = at(pic, x, y);
            if (c.r > 200 && c.g > 190) ++figure;
        }
    EXPECT_GT(figure, 40) << "the hero's figure is not in the lower middle of the view";
}

}  // namespace
