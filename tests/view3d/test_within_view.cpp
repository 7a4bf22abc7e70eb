// The chase camera in the demo world, at the places where a wall, a door or a person stands close
// behind the hero: on arriving through a door or a gate, past a wall's corner, in Rowan's tent with
// the captain behind, in the Singing Kettle. At each the hero is drawn, not hidden and not behind a
// wall or inside a person, and the ground the hero faces is in the picture. Each view goes to
// build/pictures/camera_<name>.png; the hero's own pixels are found by drawing the frame again with
// the figure left out, so a black or one-colour picture shows no hero and fails.
#include <cmath>
#include <set>

#include "core/speaking.h"
#include "props/fixture_props.h"
#include "props/props.h"
#include "tests/support/headless.h"
#include "tests/support/near_cut.h"
#include "tests/support/picture_colours.h"
#include "tests/support/scoped_state.h"
#include "tests/view3d/camera_fixture.h"
#include "view3d/items3d.h"
#include "view3d/map_info.h"
#include "view3d/map_record.h"
#include "view3d/startup3d.h"
#include "window/speech_routing.h"
#include "window/window.h"
#include "tests/support/build_dirs.h"

namespace {

using test_support::CameraTest;

// Where a point of the world falls in the picture, from -1 to 1 across and up; none behind the camera.
std::optional<osg::Vec2d> on_screen(view3d::Renderer3D& r, const osg::Vec3d& p) {
    const osg::Vec3d hpr = r.camera.hpr();
    const osg::Matrixd view = view3d::view_matrix(r.camera.pos(), hpr.x(), hpr.y(), hpr.z());
    const osg::Vec4d eye = osg::Vec4d(p, 1.0) * view;
    if (eye.z() >= 0) return std::nullopt;
    const osg::Vec4d clip = eye * r.eng.camera()->getProjectionMatrix();
    if (clip.w() <= 0) return std::nullopt;
    return osg::Vec2d(clip.x() / clip.w(), clip.y() / clip.w());
}

// What one view shows of the hero and the way ahead.
struct Framing {
    int colours = 0;
    double hero_share = 0;       // of the picture, the pixels that are the hero's
    bool ahead_in_view = false;  // two tiles ahead of the hero, a little above the floor
    std::string wall_between;    // the first wall tile on the line from the camera to the hero
    std::string solid_between;   // a person drawn solid on that line
    double chase_d = 0;
};

class CameraPictures : public CameraTest {
  protected:
    void SetUp() override {
        CameraTest::SetUp();
        load_demo_world();
        view3d::install_into_game();
        props::register_furniture();
        fixture_props::register_fixtures();
        view3d::install_map_geometry(*r);
        gravindor::player.time = {12, 0};
    }

    Framing look_at(const std::string& name) {
        Framing f;
        const std::shared_ptr<SDL_Surface> pic = picture("camera_" + name);
        view3d::ViewState& s = state();
        if (!s.hero) return f;
        f.colours = test_support::colours_in(pic);
        f.chase_d = r->chase_d;
        // The same frame drawn again without the hero: what changed is the hero.
        const bool shown = !s.hero->fig->root.is_hidden();
        s.hero->fig->root.hide();
        const std::shared_ptr<SDL_Surface> without = view3d::engine->grab_frame();
        if (shown) s.hero->fig->root.show();
        int hero = 0;
        for (int y = 0; y < pic->h; ++y)
            for (int x = 0; x < pic->w; ++x) {
                const SDL_Color a = at(pic, x, y), b = at(without, x, y);
                if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30) ++hero;
            }
        f.hero_share = double(hero) / (pic->w * pic->h);
        const double hx = s.hero->lx, hy = s.hero->ly;
        const double a = r->cam_h * M_PI / 180;
        if (auto p = on_screen(*r, {hx - 2 * std::sin(a), hy + 2 * std::cos(a), 0.8}))
            f.ahead_in_view = std::abs(p->x()) < 0.95 && std::abs(p->y()) < 0.95;
        // The line from the camera to the hero's chest in short steps, a hair either side of it so a
        // line through a wall's corner meets the wall.
        const view3d::MapInfo& info = *r->cur->info;
        const osg::Vec3d eye = r->camera.pos();
        for (double t = 0.0; t <= 1.0 && f.wall_between.empty(); t += 0.005) {
            const double x = eye.x() + (hx - eye.x()) * t, y = eye.y() + (hy - eye.y()) * t;
            // A wall the near plane cuts away is not drawn between them.
            if (test_support::cut_away(*r, {x, y, eye.z() + (1.4 - eye.z()) * t})) continue;
            for (double dx : {-0.01, 0.01})
                for (double dy : {-0.01, 0.01}) {
                    const view3d::Tile tile{int(std::lround(x + dx)), int(std::lround(y + dy))};
                    if (tile.x == std::lround(hx) && tile.y == std::lround(hy)) continue;
                    if (info.walls.contains(tile) && !info.bays.contains(tile) &&
                        !info.barrier.contains(tile))
                        f.wall_between = std::to_string(tile.x) + "," + std::to_string(tile.y);
                }
        }
        // A person standing on the line from the camera to the hero is drawn faint or not at all.
        const double vx = hx - eye.x(), vy = hy - eye.y(), len = std::hypot(vx, vy);
        const auto on_the_line = [&](const std::array<double, 2>& p) {
            const double px = p[0] - eye.x(), py = p[1] - eye.y();
            const double along = (px * vx + py * vy) / len, aside = std::abs(px * vy - py * vx) / len;
            return len > 0 && along > 0 && along < len - 0.5 && aside < 0.5;
        };
        const auto solid = [](const view3d::Node& n) {
            return !n.is_hidden() && n.net_colour_scale().a() > 0.99f;
        };
        for (const auto& [key, rec] : r->items)
            if (rec.person.fig && on_the_line(rec.pos) && solid(rec.node)) f.solid_between = rec.item->name;
        for (const auto& [name, rec] : r->followers)
            if (on_the_line(rec.pos) && solid(rec.node)) f.solid_between = name;
        return f;
    }
};

TEST_F(CameraPictures, the_hero_and_the_way_ahead_are_in_view_with_a_wall_or_a_door_close_behind) {
    struct Case {
        const char* name;
        const char* map;
        int x, y;
        const char* facing;
    };
    const Case cases[] = {
        {"castle_from_the_stair", "Brandkeep Castle", 10, 13, "down"},
        {"castle_a_step_on", "Brandkeep Castle", 10, 12, "down"},
        {"castle_past_a_corner", "Brandkeep Castle", 10, 5, "upright"},
        {"emberwick_from_the_castle", "Emberwick", 16, 25, "down"},
        {"outside_the_tent_door", "Emberwick", 25, 23, "left"},
        {"in_the_kettle_facing_west", "Emberwick", 9, 18, "left"},
        {"vale_from_emberwick", "The Vale of Gravindor", 30, 55, "down"},
        {"rowans_tent_turned_round", "Emberwick", 29, 23, "right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enter(demo(c.map), c.x, c.y, c.facing);
        run(2.0);
        const Framing f = look_at(c.name);
        EXPECT_GT(f.colours, 40) << "the view is near one colour";
        EXPECT_GT(f.hero_share, 0.008)
            << "the hero is hidden or out of the picture (camera " << f.chase_d << " from the head)";
        EXPECT_LT(f.hero_share, 0.35) << "the hero fills the picture";
        EXPECT_TRUE(f.ahead_in_view) << "the ground the hero faces is out of the picture";
        EXPECT_EQ(f.wall_between, "") << "a wall stands between the camera and the hero";
        EXPECT_EQ(f.solid_between, "") << "drawn whole between the camera and the hero";
    }
}

}  // namespace

namespace {

// The same views with what they say heard the game's own way, on a recording screen reader, and
// the free-look keys as the main loop hands them over.
class HeardViews : public CameraPictures {
  protected:
    void SetUp() override {
        CameraPictures::SetUp();
        gravindor::GameContext& g = gravindor::game_context();
        g.fasttalk = gravindor::fasttalk;
        g.say_line = [](const std::string& x, const Json& role, bool interrupt) {
            return window::say_line(x, role, interrupt);
        };
        window::use_screen_reader(std::make_unique<test_support::RecordingReader>(lines));
        window::piper_on = [] { return false; };
        gravindor::sensing_hooks::view3d_link.set(&view);
        scripted_keys = true;
        keys = &events::use_scripted_source();
        on_key = [](const events::Event& e) { gravindor::free_look_key(e); };
    }
    std::string heard_since(std::size_t from) const {
        std::string all;
        for (std::size_t i = from; i < lines.size(); ++i) all += lines[i] + "\n";
        return all;
    }
    std::vector<std::string> lines;
    events::ScriptedSource* keys = nullptr;
    // A companion or two walking with the hero, where the case puts them.
    std::vector<std::string> companions;
    std::vector<gravindor::Tile> companion_tiles;
    test_support::ScopedValue<decltype(gravindor::GameContext::visible_followers)> keep_followers_{
        gravindor::game_context().visible_followers};
    test_support::ScopedValue<decltype(gravindor::GameContext::follower_tiles)> keep_tiles_{
        gravindor::game_context().follower_tiles};
    // The game's view, taking the fixture's renderer for the open window's.
    struct WithRenderer : view3d::GameView {
        bool has_renderer() override { return true; }
    } view;
};

// Under the Singing Kettle's beamed ceiling, on a town map open to the sky: the view tilted up says
// the ceiling the picture shows, and so does free look resting on it.
TEST_F(HeardViews, under_the_kettles_ceiling_the_view_up_is_the_ceiling_not_the_sky) {
    enter(demo("Emberwick"), 7, 20, "left");
    run(1.0);
    std::size_t from = lines.size();
    keys->hold(SDLK_PAGEUP, 0.8);
    run(2.0);
    const std::shared_ptr<SDL_Surface> pic = picture("camera_kettle_looking_up");
    std::string said = heard_since(from);
    EXPECT_NE(said.find("You look up"), std::string::npos) << said;
    EXPECT_NE(said.find("ceiling"), std::string::npos) << said;
    EXPECT_EQ(said.find("sky"), std::string::npos) << said;
    // The picture above the hero is the ceiling's wood, no sky's blue.
    int sky = 0, all = 0;
    for (int y = 0; y < pic->h / 2; ++y)
        for (int x = 0; x < pic->w; ++x, ++all) {
            const SDL_Color c = at(pic, x, y);
            if (c.b > c.r + 30 && c.b > 140) ++sky;
        }
    EXPECT_LT(sky, all / 20) << "sky in the upper half of the picture";
    EXPECT_GT(test_support::colours_in(pic), 20) << "the picture is near one colour";

    keys->hold(SDLK_PAGEDOWN, 0.8);
    run(1.5);
    from = lines.size();
    keys->press(SDLK_v);
    run(0.2);
    keys->hold(SDLK_PAGEUP, 1.2);
    run(2.0);
    keys->press(SDLK_RETURN);
    run(0.3);
    said = heard_since(from);
    EXPECT_NE(said.find("The ceiling"), std::string::npos) << said;
    EXPECT_EQ(said.find("sky"), std::string::npos) << said;
    keys->press(SDLK_ESCAPE);
    run(0.2);
}

// Free look level at a companion two tiles ahead says the companion, not what stands behind him.
TEST_F(HeardViews, free_look_on_a_companions_face_says_the_companion) {
    gravindor::GameContext& g = gravindor::game_context();
    g.visible_followers = [] { return std::vector<std::string>{"Aldric"}; };
    g.follower_tiles = [] { return std::vector<gravindor::Tile>{{16, 11}}; };
    enter(demo("Emberwick"), 16, 13, "down");
    run(1.5);
    ASSERT_EQ(r->followers.size(), 1u);
    const std::size_t from = lines.size();
    keys->press(SDLK_v);
    run(1.0);
    const std::string said = heard_since(from);
    EXPECT_NE(said.find("Aldric, 2 paces, straight ahead."), std::string::npos) << said;
    keys->press(SDLK_ESCAPE);
    run(0.2);
}

// Glimmerdeep's still pool is water: from its western edge the middle of it is the water's blue,
// not a block of the cave's rock.
TEST_F(CameraPictures, glimmerdeeps_still_pool_is_drawn_as_water) {
    enter(demo("Glimmerdeep Cave"), 15, 3, "right");
    run(1.5);
    const std::shared_ptr<SDL_Surface> pic = picture("camera_glimmerdeep_pool");
    // Looked at past the hero: the pool's inner tiles, the hero's figure left out of the frame.
    ASSERT_TRUE(state().hero);
    state().hero->fig->root.hide();
    const std::shared_ptr<SDL_Surface> pool = view3d::engine->grab_frame();
    state().hero->fig->root.show();
    int water = 0, all = 0;
    for (const auto& [px, py] : {std::pair{19.0, 2.5}, {21.0, 2.5}, {19.0, 3.5}, {21.0, 3.5}, {20.0, 3.0}}) {
        const std::optional<osg::Vec2d> p = on_screen(*r, {px, py, 0});
        ASSERT_TRUE(p) << "the pool is behind the camera";
        const int cx = int((p->x() + 1) / 2 * pool->w), cy = int((1 - p->y()) / 2 * pool->h);
        for (int y = std::max(0, cy - 2); y <= std::min(pool->h - 1, cy + 2); ++y)
            for (int x = std::max(0, cx - 2); x <= std::min(pool->w - 1, cx + 2); ++x, ++all) {
                const SDL_Color c = at(pool, x, y);
                if (c.b > c.r + 15 && c.b >= c.g) ++water;
            }
    }
    EXPECT_GT(water, all * 3 / 4) << "of " << all << " pixels over the pool";
    EXPECT_GT(test_support::colours_in(pic), 20) << "the picture is near one colour";
}

}  // namespace

#include "combat/screen.h"
#include "tests/view3d/battle3d_fixture.h"

namespace {

using test_support::BattleTest;

// How many pixels differ between two pictures of the same size.
int differing(const std::shared_ptr<SDL_Surface>& a, const std::shared_ptr<SDL_Surface>& b) {
    int n = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            const auto* p = static_cast<const unsigned char*>(a->pixels) + y * a->pitch + x * 3;
            const auto* q = static_cast<const unsigned char*>(b->pixels) + y * b->pitch + x * 3;
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30) ++n;
        }
    return n;
}

class FightSeen : public BattleTest {
  protected:
    // The fight drawn to build/pictures/<name>.png, and of each enemy how much is seen, against
    // the same enemy drawn alone on the stage.
    std::vector<double> shares(const std::string& name, const std::vector<gravindor::monster_ptr>& enemies) {
        battle3d::Battle3D& b = battle();
        const std::shared_ptr<SDL_Surface> whole = picture(name);
        std::vector<double> out;
        for (const auto& e : enemies) {
            battle3d::Actor& a = *actor_of(e);
            a.root.hide();
            const int seen = differing(whole, view3d::engine->grab_frame());
            for (auto& [m, other] : b.actors)
                if (other.get() != &a) other->root.hide();
            if (b.hero) b.hero->fig->root.hide();
            const std::shared_ptr<SDL_Surface> empty = view3d::engine->grab_frame();
            a.root.show();
            const int alone = differing(view3d::engine->grab_frame(), empty);
            for (auto& [m, other] : b.actors) other->root.show();
            if (b.hero) b.hero->fig->root.show();
            out.push_back(alone > 0 ? double(seen) / alone : 0.0);
        }
        return out;
    }
    void expect_seen(const std::string& name, const std::vector<gravindor::monster_ptr>& enemies) {
        const std::vector<double> seen = shares(name, enemies);
        for (std::size_t i = 0; i < enemies.size(); ++i)
            EXPECT_GT(seen[i], 0.7) << enemies[i]->name << " in " << name << ": " << seen[i] << " of it seen";
    }
};

TEST_F(FightSeen, in_a_fight_of_five_every_enemy_and_every_name_plate_is_seen) {
    view3d::install_map_geometry(*r);
    enter(demo("The Vale of Gravindor"), 24, 30);
    std::vector<gravindor::monster_ptr> enemies;
    for (const char* name : {"Shrieking Bat", "Vampire Bat", "Cave Bat", "Goblin Warchief", "Green Slime"})
        enemies.push_back(add_enemy(name));
    std::vector<gravindor::monster_ptr> party;
    for (const auto& [name, cls] : {std::pair{"Isolde", "mage"}, {"Bren", "fighter"}, {"Corin", "thief"}})
        party.push_back(add_party_member(name, cls));
    run(1.5);
    battle3d::Battle3D& b = battle();
    ASSERT_EQ(b.actors.size(), 8u);

    expect_seen("battle_five_at_rest", enemies);
    for (const auto& m : party) {
        b.set_act(gravindor::fighter(m));
        run(0.6);
        expect_seen("battle_five_as_" + m->name + "_strikes", enemies);
        b.set_act({});
        run(0.8);
    }

    // The name plates over the fight, drawn on a screen of the game's own size over the enemies
    // where the scene shows them.
    b.set_act(gravindor::fighter(enemies[2]));
    test_support::ScopedValue<decltype(gravindor::combat_hooks::battle_scene)> keep_scene{
        gravindor::combat_hooks::battle_scene};
    gravindor::combat_hooks::battle_scene = [&b]() -> gravindor::CombatScene3D* { return &b; };
    const int w = 1280, h = 720;
    std::shared_ptr<SDL_Surface> hud(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32),
                                     SDL_FreeSurface);
    gravindor::render_combat_hud(hud.get(), w, h, gravindor::fighter(enemies[2]));
    IMG_SavePNG(
        hud.get(),
        (std::filesystem::path(test_support::binary_dir()) / "pictures" / "battle_five_plates.png").c_str());
    const auto [enemy_area, party_area] = gravindor::combat_screen_areas(w, h);
    const int y = enemy_area.y + 12;
    std::vector<std::pair<int, int>> plates;
    for (int x = 0; x < w; ++x) {
        const bool on = raster::get_pixel(hud.get(), x, y).a > 100;
        if (on && (plates.empty() || plates.back().second < x - 1)) plates.push_back({x, x});
        if (on) plates.back().second = x;
    }
    EXPECT_EQ(plates.size(), enemies.size()) << "name plates apart on their row, none over another";
    // Left to right as the enemies stand across the view.
    std::vector<std::pair<double, std::size_t>> across;
    for (std::size_t i = 0; i < enemies.size(); ++i)
        across.push_back({b.screen_x(gravindor::fighter(enemies[i])).value_or(-1), i});
    std::sort(across.begin(), across.end());
    EXPECT_EQ(across.front().second, 2u) << "the front row's left-hand bat is leftmost";
}

}  // namespace

namespace {

// Three bats in a row, each striking in turn: every one keeps most of its wings in view.
TEST_F(FightSeen, three_bats_in_a_row_are_each_seen_whole) {
    view3d::install_map_geometry(*r);
    enter(demo("The Vale of Gravindor"), 24, 30);
    std::vector<gravindor::monster_ptr> bats;
    for (const char* name : {"Cave Bat", "Vampire Bat", "Shrieking Bat"}) bats.push_back(add_enemy(name));
    run(1.5);
    ASSERT_EQ(battle().actors.size(), 3u);
    expect_seen("battle_three_bats", bats);
    for (std::size_t k = 0; k < bats.size(); ++k) {
        battle().set_act(gravindor::fighter(bats[k]));
        run(0.6);
        expect_seen("battle_three_bats_" + std::to_string(k + 1) + "_strikes", bats);
        battle().set_act({});
        run(0.8);
    }
}

}  // namespace

namespace {

// The snoring drunk by the oak in Emberwick lies asleep on his side, not standing.
TEST_F(CameraPictures, the_snoring_drunk_lies_asleep) {
    enter(demo("Emberwick"), 18, 24, "right");
    run(1.0);
    const view3d::ItemRecord* drunk = nullptr;
    for (const auto& [key, rec] : r->items)
        if (rec.item && rec.item->name == "a snoring drunk") drunk = &rec;
    ASSERT_TRUE(drunk);
    ASSERT_TRUE(drunk->person.fig);
    EXPECT_TRUE(drunk->person.fig->asleep);
    EXPECT_NEAR(std::abs(drunk->node.hpr().z()), 90.0, 1e-6) << "laid on his side";
    const std::shared_ptr<SDL_Surface> pic = picture("camera_snoring_drunk");
    // Lying, he is no taller in the picture than a person's width: the rows he covers are few.
    state().hero->fig->root.hide();
    drunk->node.hide();
    const std::shared_ptr<SDL_Surface> without = view3d::engine->grab_frame();
    drunk->node.show();
    state().hero->fig->root.show();
    const std::shared_ptr<SDL_Surface> with = [&] {
        state().hero->fig->root.hide();
        auto p = view3d::engine->grab_frame();
        state().hero->fig->root.show();
        return p;
    }();
    int top = pic->h, bottom = -1, cells = 0;
    for (int y = 0; y < pic->h; ++y)
        for (int x = 0; x < pic->w; ++x) {
            const SDL_Color a = at(with, x, y), b = at(without, x, y);
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                ++cells;
            }
        }
    EXPECT_GT(cells, 30) << "the drunk is not in the picture";
    EXPECT_LT(bottom - top, pic->h / 6) << "he stands " << bottom - top << " rows tall";
}

}  // namespace
