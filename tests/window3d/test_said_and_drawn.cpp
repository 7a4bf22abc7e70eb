// What the game says against what the 3D view draws, played by keys with the world's people in
// place. In the Vault of the Emerald free look names the iron door on a door drawn in iron, and a
// look up and down names Corwin's banner and the sarcophagus of Corwin with Corwin's capital. In
// fights in the Hollowmere Crypt and Glimmerdeep Cave the command menu stands beside the fight,
// which goes on being drawn, and the last foe is seen to fall before the victory's card covers the
// view. In the throne room free look's label names what the picture shows under the crosshair (the
// throne, the bare wall beside it, a window), and on the old bridge a look down says the planks
// drawn under the hero. Pictures go to build/pictures/said_drawn_*.png.
// Run it alone with: GRAVINDOR_TEST_ALONE=1 build/test_window3d --gtest_filter='SaidAndDrawn.*'
#include <SDL2/SDL_image.h>

#include <osg/Geometry>
#include <osg/NodeVisitor>
#include <osgUtil/IntersectionVisitor>
#include <osgUtil/LineSegmentIntersector>

#include "combat/screen.h"
#include "speech/idlehooks.h"
#include "tables/tables.h"
#include "tests/journeys/journey_fixture.h"
#include "tests/support/build_dirs.h"
#include "tests/window3d/hero_seen.h"
#include "view3d/battle3d.h"
#include "view3d/camera.h"
#include "view3d/camera_hud.h"
#include "view3d/renderer.h"
#include "window/raster.h"

namespace journeys {
namespace said_and_drawn {
namespace {

void save(const std::string& name, const std::shared_ptr<SDL_Surface>& picture) {
    if (!picture) return;
    const fs::path dir = fs::path(test_support::binary_dir()) / "pictures";
    fs::create_directories(dir);
    IMG_SavePNG(picture.get(), (dir / ("said_drawn_" + name + ".png")).c_str());
}

// The mean colour of every vertex a node draws.
class MeanColour : public osg::NodeVisitor {
  public:
    MeanColour() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
    void apply(osg::Geode& geode) override {
        for (unsigned i = 0; i < geode.getNumDrawables(); ++i)
            if (const osg::Geometry* g = geode.getDrawable(i)->asGeometry())
                if (const auto* c = dynamic_cast<const osg::Vec4Array*>(g->getColorArray()))
                    for (const osg::Vec4& v : *c) sum += v, ++n;
        traverse(geode);
    }
    osg::Vec4 mean() const { return n ? sum / static_cast<float>(n) : osg::Vec4(); }
    osg::Vec4 sum;
    int n = 0;
};

class SaidAndDrawn : public Journey {
  protected:
    void SetUp() override {
        ::setenv("GRAVINDOR_W", "640", 1);
        ::setenv("GRAVINDOR_H", "360", 1);
        Journey::SetUp();
    }
    void TearDown() override {
        Journey::TearDown();
        ::unsetenv("GRAVINDOR_W");
        ::unsetenv("GRAVINDOR_H");
    }
    void to_the_throne_room() {
        new_game("aria");
        step("in the throne room", [this] { return said_since("Throne room", npos); }).after(1.0).press(SDLK_UNKNOWN);
    }
    bool heard_in_step(const std::string& head) const {
        for (std::size_t i = marks.back().line; i < lines.size(); ++i)
            if (lines[i].rfind(head, 0) == 0) return true;
        return false;
    }
};

TEST_F(SaidAndDrawn, in_the_vault_the_iron_door_is_drawn_iron_and_corwin_is_written_with_his_capital) {
    to_the_throne_room();
    place("at the vault's door", 6, 5, 1, "down");
    keys->after(1.5).press(SDLK_v);
    std::optional<osg::Vec4> door;
    step("the door in free look", [this, &door] {
        if (!heard_in_step("The iron door, 1 pace, straight ahead.")) return false;
        view3d::Renderer3D& r = *view3d::engine->renderer;
        for (auto& [key, rec] : r.items)
            if (rec.item && rec.item->name == "the iron door") {
                MeanColour colour;
                rec.node.osg()->accept(colour);
                door = colour.mean();
            }
        save("vault_iron_door", view3d::engine->grab_frame());
        return true;
    }).press(SDLK_v);
    place("before the sarcophagus", 6, 5, 6, "up");
    keys->after(1.5).press(SDLK_PAGEUP);
    step("looked up", [this] { return heard_in_step("You look up"); }).press(SDLK_PAGEDOWN).after(0.2).press(SDLK_PAGEDOWN);
    step("looked down", [this] {
        if (!heard_in_step("You look down.")) return false;
        save("vault_looked_down", view3d::engine->grab_frame());
        return true;
    }).press(SDLK_x);
    step("what is around", [this] { return heard_in_step("Press any key to continue."); })
        .press(SDLK_SPACE)
        .after(0.5)
        .chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(60), 0);

    ASSERT_TRUE(door) << "the iron door is not drawn";
    EXPECT_LT(door->r(), 1.25 * door->b()) << "the iron door is drawn in the browns of wood: " << door->r() << ", "
                                          << door->g() << ", " << door->b();
    const auto said = [this](const std::string& part) {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    };
    // What a look up or down names is the camera's framing; the banner, wherever it is said, keeps
    // Corwin's capital.
    EXPECT_TRUE(said("Corwin's banner")) << said_in_step(0);
    EXPECT_FALSE(said("corwin")) << "a name written in small letters";
}

// What the picture draws first where the view's middle points, from where the picture begins (the
// hero's figure left out): the named node met, where, and whether it is a face of the map's walls,
// looking out of a wall's tile.
struct Crossed {
    std::string what = "nothing";
    osg::Vec3d at;
    bool wall = false;
};
Crossed under_the_cross() {
    view3d::Renderer3D& r = *view3d::engine->renderer;
    const DrawnView d(r);
    const DrawnWorld world(r);  // the hero left out while it stands
    const osg::Vec3d a = d.start(0, 0);
    osg::Vec3d on = a - d.eye;
    on.normalize();
    osg::ref_ptr<osgUtil::LineSegmentIntersector> line = new osgUtil::LineSegmentIntersector(a, a + on * 40.0);
    osgUtil::IntersectionVisitor visit(line.get());
    r.scene3d.osg()->accept(visit);
    Crossed c;
    for (const osgUtil::LineSegmentIntersector::Intersection& hit : line->getIntersections()) {
        const osg::Vec3d n = hit.getWorldIntersectNormal();
        if (n * on >= 0) continue;
        c.at = hit.getWorldIntersectPoint();
        for (auto it = hit.nodePath.rbegin(); it != hit.nodePath.rend(); ++it)
            if (!(*it)->getName().empty()) {
                c.what = (*it)->getName();
                break;
            }
        const view3d::MapInfo& info = *r.cur->info;
        const osg::Vec3d in = c.at - n * 0.05;
        const int tx = static_cast<int>(std::lround(in.x())), ty = static_cast<int>(std::lround(in.y()));
        c.wall = std::abs(n.z()) < 0.2 && (info.solid.contains({tx, ty}) || tx < info.x1 || tx > info.x2 ||
                                           ty < info.y1 || ty > info.y2);
        break;
    }
    return c;
}

TEST_F(SaidAndDrawn, in_free_look_the_throne_rooms_label_names_the_throne_the_bare_wall_or_the_window_under_the_cross) {
    to_the_throne_room();
    place("four paces before the throne", 0, 5, 7, "up");
    keys->after(1.5).press(SDLK_v);
    // Where the crosshair came to rest: the label then, and what is drawn there.
    struct Rest {
        std::string where, label, drawn;
        osg::Vec3d at;
        bool wall = false;
    };
    auto rests = std::make_shared<std::vector<Rest>>();
    const auto rest_at = [this, rests](const std::string& where) {
        step("resting on " + where, [rests, where] {
            view3d::ViewState& s = view3d::view_state(*view3d::engine->renderer);
            if (!s.free || !s.free->label) return false;
            const Crossed c = under_the_cross();
            Rest rest{where, s.free->label->text(), c.what, c.at, c.wall};
            save("free_look_" + where, view3d::engine->grab_frame());
            rests->push_back(rest);
            return true;
        }).press(SDLK_UNKNOWN);
    };
    // The sweeps as a player makes them: Left turns the view some fifty degrees left of the throne,
    // Right brings it back across it in short taps to as far right, Page Up lifts it a little and
    // Left takes it back; each rest is looked at once the label has had a second to follow.
    keys->after(1.0).hold(SDLK_LEFT, 0.75);
    keys->after(1.0).press(SDLK_UNKNOWN);
    rest_at("left");
    for (int i = 0; i < 12; ++i) {
        keys->after(0.3).hold(SDLK_RIGHT, 0.125);
        keys->after(1.0).press(SDLK_UNKNOWN);
        rest_at("level_" + std::to_string(i));
    }
    keys->after(0.3).hold(SDLK_PAGEUP, 0.2);
    for (int i = 0; i < 12; ++i) {
        keys->after(0.3).hold(SDLK_LEFT, 0.125);
        keys->after(1.0).press(SDLK_UNKNOWN);
        rest_at("raised_" + std::to_string(i));
    }
    keys->after(0.3).press(SDLK_v);
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(60), 0);

    ASSERT_EQ(rests->size(), 25u);
    int walls = 0, windows = 0, throne = 0;
    for (const Rest& rest : *rests) {
        SCOPED_TRACE(rest.where + ": \"" + rest.label + "\" over " + rest.drawn);
        std::string label = rest.label;
        for (char& c : label) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // A window is drawn by a node of its own; the throne, in the scenery, stands within its
        // fixture's rectangle.
        const bool on_window = rest.drawn.rfind("windows", 0) == 0;
        const bool on_wall = rest.wall && !on_window;
        const bool on_throne = !on_wall && !on_window && rest.at.y() > 10.4 && rest.at.y() < 11.6 &&
                               rest.at.x() > 3.4 && rest.at.x() < 6.6;
        if (on_wall) {
            ++walls;
            EXPECT_EQ(label.find("throne"), std::string::npos) << "the label names the throne over a bare wall";
            EXPECT_NE(label.find("wall"), std::string::npos) << "the label does not name the wall";
        } else if (on_window) {
            ++windows;
            EXPECT_NE(label.find("window"), std::string::npos) << "the label does not name the window";
        } else if (on_throne) {
            ++throne;
            EXPECT_NE(label.find("throne"), std::string::npos) << "the label does not name the throne";
        }
    }
    EXPECT_GT(walls, 0) << "the crosshair never rested on a bare wall";
    EXPECT_GT(windows, 0) << "the crosshair never rested on a window";
    EXPECT_GT(throne, 0) << "the crosshair never rested on the throne";
}

TEST_F(SaidAndDrawn, looking_down_on_the_old_bridge_says_the_planks_drawn_underfoot) {
    to_the_throne_room();
    struct Looked {
        std::string line, drawn;
    };
    auto looked = std::make_shared<std::map<std::string, Looked>>();
    // The bridge's two tiles, each way along it.
    struct On {
        const char* name;
        int x, y;
        const char* facing;
    };
    const std::vector<On> on = {{"west_end", 30, 44, "up"}, {"east_end", 31, 44, "down"}};
    for (const On& o : on) {
        place(std::string("on the bridge's ") + o.name, 3, o.x, o.y, o.facing, [] {
            no_fights_and_scenes_seen();
            return true;
        });
        keys->after(1.5).press(SDLK_PAGEDOWN);
        step(std::string("looked down at the ") + o.name, [this, o, looked] {
            std::string said;
            for (std::size_t i = marks.back().line; i < lines.size(); ++i)
                if (lines[i].rfind("You look down.", 0) == 0) said = lines[i];
            if (said.empty()) return false;
            view3d::Renderer3D& r = *view3d::engine->renderer;
            const DrawnWorld world(r);
            const osg::Vec3d feet(player.coords[0], player.coords[1], 0);
            const std::optional<DrawnWorld::Met> m =
                world.met({{feet + osg::Vec3d(0.1, 0.1, 2.0), feet + osg::Vec3d(0.1, 0.1, -1.0)}})[0];
            (*looked)[o.name] = {said, m ? m->what : "nothing"};
            save(std::string("bridge_") + o.name, view3d::engine->grab_frame());
            return true;
        }).hold(SDLK_HOME, 1.5);
    }
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(60), 0);

    for (const On& o : on) {
        SCOPED_TRACE(o.name);
        ASSERT_TRUE(looked->contains(o.name)) << "no look down was said";
        const Looked& l = looked->at(o.name);
        EXPECT_NE(l.drawn.rfind("water", 0), 0u) << "under the hero is drawn " << l.drawn;
        EXPECT_NE(l.line.find("Underfoot is wooden planks"), std::string::npos) << l.line;
    }
}

// One fight as it was watched: whether its command menu let the fight be seen, and when the last
// foe began to fall against when the victory's card came up.
struct FightWatched {
    std::string where;
    bool menu_seen = false;    // the command menu was open on a frame watched
    bool covered = false;      // the view under it was covered
    int foes_hidden = 0;       // foes whose place in the view the menu painted over
    std::optional<double> fell;  // when the last one to fall began to
    std::optional<double> card;  // when the victory's card first showed
};

TEST_F(SaidAndDrawn, in_the_crypt_and_the_cave_a_fight_is_seen_beside_its_menu_and_the_last_foe_falls_before_victory) {
    to_the_throne_room();
    attack_every_round();
    std::vector<FightWatched> fights;
    idlehooks::add_idle_hook(this, [&fights] {
        if (fights.empty()) return;
        FightWatched& f = fights.back();
        auto* b = dynamic_cast<battle3d::Battle3D*>(gravindor::combat_hooks::battle_scene());
        SDL_Surface* o = view3d::overlay.get();
        if (!o) return;
        view3d::Renderer3D& r = *view3d::engine->renderer;
        // The victory's card: the whole window navy.
        const SDL_Color corner = raster::get_pixel(o, 2, 2);
        if (!f.card && corner.r == 10 && corner.g == 10 && corner.b == 40 && corner.a == 255)
            f.card = game_clock::now();
        if (!b || !b->active) return;
        for (const auto& [who, actor] : b->actors)
            if (actor->side == "enemy" && actor->dying && (!f.fell || *actor->dying > *f.fell)) f.fell = *actor->dying;
        if (window::menu_mode_depth > 0 && !player.enemies.empty() && !f.menu_seen) {
            f.menu_seen = true;
            f.covered = r.overlay_covers();
            const osg::Vec3d hpr = r.camera.hpr();
            const osg::Matrixd view = view3d::view_matrix(r.camera.pos(), hpr.x(), hpr.y(), hpr.z());
            for (const auto& [who, actor] : b->actors) {
                if (actor->side != "enemy") continue;
                const osg::Vec3d p = actor->root.pos();
                const osg::Vec4d eye = osg::Vec4d(p.x(), p.y(), 0.6, 1.0) * view;
                const osg::Vec4d clip = eye * r.eng.camera()->getProjectionMatrix();
                if (eye.z() >= 0 || clip.w() <= 0) continue;
                const int x = static_cast<int>((clip.x() / clip.w() + 1) / 2 * o->w);
                const int y = static_cast<int>((1 - clip.y() / clip.w()) / 2 * o->h);
                if (x >= 0 && y >= 0 && x < o->w && y < o->h && raster::get_pixel(o, x, y).a >= 250) ++f.foes_hidden;
            }
            save("menu_" + f.where, view3d::engine->grab_frame());
        }
    });
    struct Where {
        const char* name;
        int map, x, y;
    };
    for (const Where& w : {Where{"crypt", 4, 11, 1}, Where{"cave", 5, 12, 1}}) {
        step(std::string("into a fight in the ") + w.name, [&fights, w] {
            if (!player.enemies.empty() || window::menu_mode_depth > 0) return false;
            // Green Slimes spring out at every step, and fall to the first blow.
            std::vector<std::string> ids;
            for (const auto& [id, rec] : tables::monsters_by_id)
                if (rec && rec->at("name") == "Green Slime") {
                    ids.push_back(id);
                    (*rec)["hp"] = 1;
                    (*rec)["ap"] = 0;
                }
            Json& map = *world_list[static_cast<std::size_t>(w.map)].info;
            map["monsters"] = ids;
            map["monster_chance"] = 0;
            player.map = w.map;
            player.location = &world_list[static_cast<std::size_t>(w.map)];
            player.coords = {w.x, w.y};
            player.facing = "up";
            player.strength = 500;
            player.hp = {900, 900};
            fights.push_back({w.name});
            return_to_main();
            return true;
        }).after(1.5).hold(SDLK_UP, 0.4);
        step(std::string("the fight in the ") + w.name + " is over",
             [] { return player.enemies.empty() && window::menu_mode_depth == 0; })
            .after(1.0)
            .press(SDLK_UNKNOWN);
    }
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(120), 0);

    ASSERT_EQ(fights.size(), 2u);
    for (const FightWatched& f : fights) {
        SCOPED_TRACE(f.where);
        EXPECT_TRUE(f.menu_seen) << "no command menu was watched";
        EXPECT_FALSE(f.covered) << "the command menu covers the whole view";
        EXPECT_EQ(f.foes_hidden, 0) << "the menu is painted over foes";
        ASSERT_TRUE(f.fell) << "no foe was seen to fall";
        ASSERT_TRUE(f.card) << "no victory card";
        EXPECT_GE(*f.card - *f.fell, 0.7) << "the victory's card came up while the last foe was falling";
    }
}

}  // namespace
}  // namespace said_and_drawn
}  // namespace journeys
