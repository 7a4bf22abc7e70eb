// The places where players looked at the 3D view with two companions hired at Rowan's tent by keys
// and walking at the hero's heels, in the windows the game opens on a screen of 1600 by 1000 (1472
// by 900) and on one of 1024 by 600 (942 by 540). At each the hero is set down with the party on
// the tiles behind him, the view let settle, and then looked at as it stands or after a key: a tap
// of Page Down or X's readout.
// - By the palisade at night, at the Vale's south and east edges: the camera stands in the place
//   he is in, on his side of the palisade or the mountains, and the hero is whole.
// - In the tent's doorway, under the old oak's canopy: his head is in the picture.
// - While the text panel shows the readout in the tent (facing Rowan, and at 942 by 540 with Rowan
//   a pace to his right): the hero stands whole above the panel, and whom it tells of is seen too.
// - Rowan a pace and two paces straight ahead, Halvard two paces ahead and to the right: seen past
//   the hero, nothing of theirs drawn over him.
// - A tap of Page Down in the cave, at the south gate, by the palisade at night, in the throne room
//   and in the crypt: the picture turns down the way he faces, with the hero in it, and stays in
//   the place he is in.
// - In the throne room facing south, what the walls hold out into the room (a window's frame and
//   sill) is drawn only against a wall that is drawn.
// - The heap of fallen rock the readout tells straight ahead in the cave is in the picture.
// The views are written to build/pictures/round_five_*.png.
// Run it alone with: GRAVINDOR_TEST_ALONE=1 build/bin/test_window3d --gtest_filter='RoundFivePlaces*'
#include <SDL2/SDL_image.h>

#include <chrono>
#include <iostream>
#include <map>
#include <set>

#include "base/game_clock.h"
#include "hero/hero.h"
#include "tests/journeys/journey_fixture.h"
#include "tests/support/build_dirs.h"
#include "tests/window3d/hero_seen.h"
#include "tests/window3d/two_hired.h"
#include "view3d/camera.h"
#include "view3d/map_info.h"
#include "view3d/renderer.h"
#include "view3d/wall_styles.h"
#include "window/window.h"
#include "world/world_objects.h"

namespace journeys {
namespace round_five {
namespace {

// What is judged of a view.
enum Judge : unsigned {
    WHOLE = 1,         // the hero whole, nothing drawn over him, the view looking his way
    IN_PLACE = 2,      // the camera in the place he is in, on his side of its walls and edges
    FACING = 4,        // the picture looks the way he faces
    SHOWN = 8,         // the hero in the picture at all
    ABOVE_PANEL = 16,  // his head and knees above the text panel while it shows the line
    WHO = 32,          // whom the line is about is seen, not hidden behind the hero
    THING = 64,        // the thing the line tells of is in the picture
    WALLS_HOLD = 128,  // what the walls hold out into the room is drawn only against its wall
};

// What is done once the view has settled before it is looked at.
enum class Then { rest, page_down, readout };

struct Place {
    std::string name;
    int map, x, y;
    std::string facing;
    int hour;
    Then then;
    std::string line;  // a line the readout tells, of `who` where there is one
    std::string who;   // whom or what the line is about
    unsigned judged;
    bool small_only = false;  // looked at in the window of 942 by 540 only
    // Where at least 0: set down a tile behind, come onto the place by a press of Up, and looked
    // at (or the key pressed) this many seconds after the step.
    double after_step = -1;
};

const std::vector<Place>& places() {
    static const std::vector<Place> table = {
        {"palisade_night", 2, 16, 1, "up", 22, Then::rest, "", "", WHOLE | IN_PLACE},
        {"vale_south_edge", 3, 30, 1, "left", 12, Then::rest, "", "", WHOLE | IN_PLACE},
        {"vale_east_edge", 3, 58, 41, "left", 12, Then::rest, "", "", WHOLE | IN_PLACE},
        {"tent_doorway_east", 2, 26, 23, "right", 12, Then::rest, "", "", WHOLE},
        {"vale_south_edge_stepped", 3, 30, 1, "left", 12, Then::rest, "", "", WHOLE | IN_PLACE, false, 0.5},
        {"tent_doorway_east_stepped", 2, 26, 23, "right", 12, Then::rest, "", "", WHOLE, false, 0.5},
        {"under_the_oak", 2, 23, 23, "right", 12, Then::rest, "", "", WHOLE},
        {"tent_location", 2, 27, 23, "right", 12, Then::readout, "Location: Emberwick.", "", WHOLE | ABOVE_PANEL},
        {"rowan_to_the_right", 2, 28, 24, "right", 12, Then::readout, "Captain Rowan is 1 pace to your right.",
         "Captain Rowan", WHOLE | ABOVE_PANEL | WHO, true},
        {"rowan_1_ahead", 2, 26, 23, "right", 12, Then::readout, "Captain Rowan is 1 pace straight ahead.",
         "Captain Rowan", WHO},
        {"rowan_2_ahead", 2, 25, 23, "right", 12, Then::readout, "Captain Rowan is 2 paces straight ahead.",
         "Captain Rowan", WHO},
        {"halvard_ahead_right", 1, 10, 1, "up", 12, Then::readout,
         "Halvard the gate guard is 2 paces ahead and to the right.", "Halvard", WHOLE | WHO},
        {"palisade_night_down", 2, 16, 1, "up", 22, Then::page_down, "", "", SHOWN | FACING | IN_PLACE},
        {"cave_down", 5, 12, 1, "up", 12, Then::page_down, "", "", SHOWN | FACING | IN_PLACE},
        {"south_gate_down", 2, 16, 1, "down", 12, Then::page_down, "", "", SHOWN | FACING | IN_PLACE},
        {"throne_room_down", 0, 5, 8, "up", 12, Then::page_down, "", "", SHOWN | FACING | IN_PLACE},
        {"crypt_down", 4, 10, 8, "down", 12, Then::page_down, "", "", SHOWN | FACING | IN_PLACE},
        {"crypt_down_stepped", 4, 10, 8, "down", 12, Then::page_down, "", "", SHOWN | FACING | IN_PLACE, false, 0.5},
        {"throne_room_window", 0, 1, 11, "down", 12, Then::rest, "", "", WALLS_HOLD},
        {"cave_rock_heap", 5, 12, 1, "up", 12, Then::readout, "A heap of fallen rock is 5 paces straight ahead.",
         "a heap of fallen rock", THING},
        {"cave_rock_heap_nearer", 5, 12, 3, "up", 12, Then::readout, "A heap of fallen rock is 3 paces straight ahead.",
         "a heap of fallen rock", THING},
    };
    return table;
}

// The figure or thing drawn on the map whose name begins with `who`.
view3d::ItemRecord* drawn_named(const std::string& who) {
    for (auto& [key, rec] : view3d::engine->renderer->items)
        if (rec.item && rec.item->name.rfind(who, 0) == 0 && !rec.node.is_hidden()) return &rec;
    return nullptr;
}

// The nodes of the map drawn whose names begin with one of `names`.
std::vector<osg::Node*> map_nodes_named(std::initializer_list<std::string_view> names) {
    struct Named : osg::NodeVisitor {
        explicit Named(std::initializer_list<std::string_view> n) : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN), names(n) {}
        std::vector<std::string_view> names;
        std::vector<osg::Node*> found;
        void apply(osg::Node& n) override {
            for (std::string_view name : names)
                if (n.getName().rfind(name, 0) == 0) {
                    found.push_back(&n);
                    return;
                }
            traverse(n);
        }
    } named(names);
    if (view3d::Renderer3D& r = *view3d::engine->renderer; r.cur) r.cur->root.osg()->accept(named);
    return named.found;
}

// Of what the walls hold out into the room (hangings, windows with their frames and sills) as
// drawn, the share of its pixels with no wall drawn behind them: each hidden in turn, the frames
// compared, what the walls hold out where it changes the picture, the walls where leaving them
// out changes it too.
double held_out_without_a_wall() {
    const std::vector<osg::Node*> held = map_nodes_named({"hangings", "windows"});
    // The map draws its walls batched by texture: the nodes of its walls' textures.
    std::set<std::string> textures;
    for (const auto& [tile, key] : view3d::engine->renderer->cur->info->solid) textures.insert(view3d::wall_style(key).tex);
    struct Walls : osg::NodeVisitor {
        explicit Walls(const std::set<std::string>& t) : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN), textures(t) {}
        const std::set<std::string>& textures;
        std::vector<osg::Node*> found;
        void apply(osg::Geode& g) override {
            if (textures.contains(g.getName())) found.push_back(&g);
        }
    } walled(textures);
    view3d::engine->renderer->cur->root.osg()->accept(walled);
    const std::vector<osg::Node*> walls = walled.found;
    const auto hidden = [](const std::vector<osg::Node*>& nodes) {
        std::vector<unsigned> masks;
        for (osg::Node* n : nodes) {
            masks.push_back(n->getNodeMask());
            n->setNodeMask(0);
        }
        return masks;
    };
    const auto shown = [](const std::vector<osg::Node*>& nodes, const std::vector<unsigned>& masks) {
        for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i]->setNodeMask(masks[i]);
    };
    const std::shared_ptr<SDL_Surface> drawn = view3d::engine->grab_frame();
    const std::vector<unsigned> held_masks = hidden(held);
    const std::shared_ptr<SDL_Surface> without = view3d::engine->grab_frame();
    const std::vector<unsigned> wall_masks = hidden(walls);
    const std::shared_ptr<SDL_Surface> bare = view3d::engine->grab_frame();
    shown(walls, wall_masks);
    shown(held, held_masks);
    const auto apart = [](const std::shared_ptr<SDL_Surface>& a, const std::shared_ptr<SDL_Surface>& b, int x, int y) {
        const auto* p = static_cast<const unsigned char*>(a->pixels) + y * a->pitch + x * 3;
        const auto* q = static_cast<const unsigned char*>(b->pixels) + y * b->pitch + x * 3;
        return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30;
    };
    int on = 0, off = 0;
    for (int y = 0; y < drawn->h; ++y)
        for (int x = 0; x < drawn->w; ++x) {
            if (!apart(drawn, without, x, y)) continue;
            ++on;
            if (!apart(without, bare, x, y)) ++off;
        }
    return on > 0 ? double(off) / on : 0.0;
}

// What one view showed.
struct Looked {
    bool taken = false;
    bool told = true;  // the line was told
    bool there = true;  // the hero stood on the place
    std::string said;  // what was said instead
    std::string line;  // the line the panel showed, or the last one said
    HeroView hero;
    bool in_place = true, above_panel = true;
    double who_seen = -1;  // the share of whom the line is about seen; -1 when not drawn
    double stray = 0;      // the share of what the walls hold out drawn with no wall behind it
    osg::Vec3d eye, hpr;
    double seconds = 0;  // of the real clock the place took

    std::string why(const Place& p) const {
        std::string w;
        if (!taken) return " never looked at";
        if (!there) w += " the hero never came onto the place";
        if (!told) w += " \"" + p.line + "\" was not told; said:" + said;
        if ((p.judged & WHOLE) && !hero.holds()) w += " the hero not whole or not looked ahead of:" + hero.why();
        if ((p.judged & SHOWN) && !(hero.shown && hero.share > 0.004)) w += " the hero not in the picture";
        if ((p.judged & FACING) && hero.off > 20.0)
            w += " the picture looks " + std::to_string(int(hero.off)) + " degrees off his facing";
        if ((p.judged & IN_PLACE) && !in_place) w += " the camera stands outside the place he is in";
        if ((p.judged & ABOVE_PANEL) && !above_panel) w += " the text panel covers the hero";
        if ((p.judged & WHO) && who_seen < 0.6)
            w += " " + p.who + (who_seen < 0 ? " not drawn" : " seen " + std::to_string(who_seen) + " of him");
        if ((p.judged & THING) && who_seen <= 0.3)
            w += " " + p.who + (who_seen < 0 ? " not drawn" : " in the picture " + std::to_string(who_seen) + " of it");
        if ((p.judged & WALLS_HOLD) && stray > 0.5)
            w += " of what the walls hold out, " + std::to_string(stray) + " is drawn with no wall behind it";
        return w;
    }
};

// The view as it stands, judged as `p` asks.
Looked look_at(const Place& p, const std::string& name, const std::string& line) {
    view3d::Renderer3D& r = *view3d::engine->renderer;
    Looked l;
    l.taken = true;
    l.line = line;
    l.there = player.coords[0] == p.x && player.coords[1] == p.y && player.map == p.map;
    l.hero = look_at_the_hero(name);
    l.eye = r.camera.pos();
    l.hpr = r.camera.hpr();
    l.in_place = eye_on_his_side(r, true);
    if (view3d::ViewState& s = view3d::view_state(r); s.hero && !s.hero->fig->root.is_hidden()) {
        osg::Node* root = s.hero->fig->root.osg();
        osg::ComputeBoundsVisitor bounds;
        root->accept(bounds);
        const double top = bounds.getBoundingBox().valid() ? bounds.getBoundingBox().zMax() : 2.0;
        l.above_panel = above_the_panel(r, {s.hero->lx, s.hero->ly, top - 0.03});
        for (const osg::Vec3d& knee : knees_of(root)) l.above_panel = l.above_panel && above_the_panel(r, knee);
    } else {
        l.above_panel = false;
    }
    if (p.judged & WALLS_HOLD) l.stray = held_out_without_a_wall();
    if (!p.who.empty())
        if (view3d::ItemRecord* rec = drawn_named(p.who)) l.who_seen = seen_of(rec->node.osg()).share;
    return l;
}

template <int W, int H>
class RoundFivePlacesIn : public WithTwoHired<JourneyInWindow<W, H>> {
  protected:
    void look_at_every_place(const std::string& size) {
        this->hire_two_at_rowans();
        this->step("no fights", [] {
            no_fights_and_scenes_seen();
            return true;
        }).press(SDLK_UNKNOWN);
        std::vector<const Place*> todo;
        for (const Place& p : places())
            if (!p.small_only || W * 540 == H * 942) todo.push_back(&p);
        std::map<std::string, Looked> seen;
        for (const Place* p : todo) {
            auto began = std::make_shared<std::chrono::steady_clock::time_point>();
            auto settling = std::make_shared<Settling>();
            auto since = std::make_shared<double>(-1);
            const int dx = step_of(p->facing).first, dy = step_of(p->facing).second;
            const int back = p->after_step >= 0 ? 1 : 0;
            this->step("at " + p->name, [p, began, back, dx, dy] {
                *began = std::chrono::steady_clock::now();
                player.time = {p->hour, 0};
                set_down_with_the_party(p->map, p->x - back * dx, p->y - back * dy, p->facing, std::pair<int, int>{dx, dy});
                return true;
            }).press(SDLK_UNKNOWN);
            // Settled, and the companions come up to their tiles, or six seconds on.
            this->step("settled at " + p->name, [settling, since] {
                if (window::menu_mode_depth > 0) return false;
                if (*since < 0) {
                    *since = game_clock::now();
                    settling->reset();
                }
                const bool settled = settling->settled() && companions_on_their_tiles();
                return game_clock::now() > *since + 1.0 && (settled || game_clock::now() > *since + 6.0);
            });
            if (p->after_step >= 0) {
                // A player's tap; the step given up three seconds on.
                auto arrived = std::make_shared<double>(-1), pressed = std::make_shared<double>(-1);
                this->keys->hold(SDLK_UP, 0.1);
                this->step("stepped onto " + p->name, [p, arrived, pressed] {
                    const double now = game_clock::now();
                    if (*pressed < 0) *pressed = now;
                    if (player.coords[0] != p->x || player.coords[1] != p->y) return now > *pressed + 3.0;
                    if (*arrived < 0) *arrived = now;
                    return now >= *arrived + p->after_step;
                });
            }
            const std::string name = p->name + "_" + size;
            switch (p->then) {
                case Then::rest:
                    this->keys->press(SDLK_UNKNOWN);
                    this->step("looking at " + p->name, [p, name, &seen] {
                        seen[p->name] = look_at(*p, name, "");
                        return true;
                    }).press(SDLK_UNKNOWN);
                    break;
                case Then::page_down: {
                    // A player's tap, then a second for the picture to turn.
                    this->keys->hold(SDLK_PAGEDOWN, 0.1);
                    auto tapped = std::make_shared<double>(-1), told = std::make_shared<double>(-1);
                    this->step("looked down at " + p->name, [this, p, name, tapped, told, &seen] {
                        std::string said;
                        for (std::size_t i = this->marks.back().line; i < this->lines.size(); ++i)
                            if (this->lines[i].rfind("You look down.", 0) == 0) said = this->lines[i];
                        const double now = game_clock::now();
                        if (*tapped < 0) *tapped = now;
                        if (!said.empty() && *told < 0) *told = now;
                        // Nothing said within four seconds is looked at all the same.
                        if (said.empty() ? now < *tapped + 4.0 : now < *told + 1.0) return false;
                        seen[p->name] = look_at(*p, name, said);
                        return true;
                    }).hold(SDLK_HOME, 1.5);
                    break;
                }
                case Then::readout: {
                    // Looked at once the line is told and the readout waits for a key with the
                    // panel up, a second on; or eight seconds on without it.
                    this->keys->press(SDLK_x);
                    auto since = std::make_shared<double>(-1), waits = std::make_shared<double>(-1);
                    const std::string waits_on = "Press any key to continue.";
                    this->step("told at " + p->name, [this, p, name, since, waits, waits_on, &seen] {
                        const double now = game_clock::now();
                        if (*since < 0) *since = now;
                        std::string told;
                        bool waiting = false;
                        for (std::size_t i = this->marks.back().line; i < this->lines.size(); ++i) {
                            if (this->lines[i].rfind(p->line, 0) == 0) told = this->lines[i];
                            waiting = waiting || this->lines[i] == waits_on;
                        }
                        const bool up = window::dialogue_box_rect && !view3d::overlay_blank;
                        if (!told.empty() && waiting && up && *waits < 0) *waits = now;
                        if (*waits < 0 ? now < *since + 8.0 : now < *waits + 1.0) return false;
                        seen[p->name] = look_at(*p, name, told);
                        seen[p->name].told = !told.empty();
                        if (told.empty())
                            for (std::size_t i = this->marks.back().line; i < this->lines.size(); ++i)
                                seen[p->name].said += " \"" + this->lines[i] + "\"";
                        return true;
                    }).press(SDLK_SPACE);
                    this->step("done at " + p->name, [] { return window::menu_mode_depth == 0; })
                        .after(0.5)
                        .press(SDLK_UNKNOWN);
                    break;
                }
            }
            // The view level again before the next place: a jump levels it, a set-down on the same
            // tile does not.
            this->step("left " + p->name, [p, began, &seen] {
                if (std::abs(view3d::engine->renderer->pitch) > 0.5) return false;
                if (seen.contains(p->name))
                    seen[p->name].seconds =
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - *began).count();
                return true;
            }).press(SDLK_UNKNOWN);
        }
        this->keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
        EXPECT_EQ(this->play(60), 0);

        const fs::path dir = fs::path(test_support::binary_dir()) / "pictures";
        fs::create_directories(dir);
        for (const Place* p : todo) {
            const Looked& l = seen[p->name];
            SCOPED_TRACE(p->name + " at " + size + (l.line.empty() ? "" : ", \"" + l.line + "\""));
            if (l.hero.picture) IMG_SavePNG(l.hero.picture.get(), (dir / ("round_five_" + p->name + "_" + size + ".png")).c_str());
            const std::string why = l.why(*p);
            std::cout << "[round five] " << p->name << " " << size << ": " << (why.empty() ? "holds" : "fails:" + why)
                      << (l.who_seen >= 0 ? "; " + p->who + " seen " + std::to_string(l.who_seen) : "")
                      << "; camera at " << l.eye.x() << "," << l.eye.y() << "," << l.eye.z() << " heading "
                      << l.hpr.x() << " pitch " << l.hpr.y() << "; " << l.seconds << " s\n";
            EXPECT_EQ(why, "");
        }
    }
};

class RoundFivePlaces942 : public RoundFivePlacesIn<942, 540> {};
class RoundFivePlaces1472 : public RoundFivePlacesIn<1472, 900> {};

TEST_F(RoundFivePlaces942, where_players_looked_with_the_party_the_view_shows_what_is_there) {
    look_at_every_place("942x540");
}

TEST_F(RoundFivePlaces1472, where_players_looked_with_the_party_the_view_shows_what_is_there) {
    look_at_every_place("1472x900");
}

}  // namespace
}  // namespace round_five
}  // namespace journeys
