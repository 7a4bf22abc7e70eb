// Tilting the view as a player does, in the default window's shape, with the demo world's people in
// their places: a tap of Page Down turns the picture down and says "You look down. ...", a tap of
// Page Up turns it up and says what is overhead, within a moment of the tap, and what the line
// names (the ground underfoot, the ground ahead, a thing on the floor, a hanging, the ceiling and
// what hangs from it, the snow, a fly-past) is in the picture. By keys at the places players met
// it, and on every floor tile of every building, castle room, dungeon and cave, one facing a tile
// in turn; before each tap the level view has come to stand still. The sweep judges each look in
// the shapes of the windows the game opens at (960 by 540 as drawn; 1472 by 900 and 1600 by 972
// from the chase camera's own reckoning for them), the camera on the hero's side of the walls
// round him, and at one spot in twenty a run of taps follows (Page Up twice, Page Down four times,
// Home), judged after each tap in every shape. The views by keys, and the sweep's views that do
// not hold, are written to build/pictures/tilt_*.png.
// Run it alone with: GRAVINDOR_TEST_ALONE=1 build/test_window3d --gtest_filter='TiltSeen.*'
// (the sweep, in five hands: --gtest_filter='Hands/TiltEverywhere.*')
#include <SDL2/SDL_image.h>

#include <chrono>
#include <iostream>
#include <map>
#include <set>

#include "base/game_clock.h"
#include "base/pyrules.h"
#include "hero/hero.h"
#include "holiday/holiday_fx.h"
#include "props/fixtures.h"
#include "sensing/sensing.h"
#include "tables/string_utilities.h"
#include "tests/journeys/journey_fixture.h"
#include "tests/support/build_dirs.h"
#include "tests/window3d/hero_seen.h"
#include "view3d/camera.h"
#include "view3d/look.h"
#include "view3d/map_info.h"
#include "view3d/probe.h"
#include "view3d/renderer.h"
#include "world/world_objects.h"

namespace journeys {
namespace tilt_seen {
namespace {

std::string lower(std::string t) {
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
}

// Whether the line names the thing called `name`, with or without its article, one or more.
bool names(const std::string& line, const std::string& name) {
    const std::string bare = lower(string_utilities::remove_a_or_an_or_the(name));
    return !bare.empty() && lower(line).find(bare) != std::string::npos;
}

// Whether the picture's upper half meets the ceiling at height `ceiling` over a tile it covers.
bool ceiling_at_in_the_picture(view3d::Renderer3D& r, double ceiling) {
    const view3d::MapInfo& info = *r.cur->info;
    const auto under = [&](const view3d::Tile& t) {
        if (info.indoor)
            return info.x1 <= t.x && t.x <= info.x2 && info.y1 <= t.y && t.y <= info.y2 && !info.solid.contains(t);
        return info.rooms.contains(t);
    };
    const osg::Vec3d hpr = r.camera.hpr();
    double fovy = 0, aspect = 1, near_d = 0, far_d = 0;
    r.eng.camera()->getProjectionMatrixAsPerspective(fovy, aspect, near_d, far_d);
    const double half_across = std::atan(std::tan(fovy / 2 * M_PI / 180) * aspect) * 180 / M_PI;
    for (double up : {0.9, 0.6, 0.3})
    for (double across : {0.0, -0.4, 0.4, -0.8, 0.8}) {
        const double pitch = hpr.y() + up * fovy / 2;
        const double yaw = hpr.x() + across * half_across;
        const double hr = yaw * M_PI / 180, pr = pitch * M_PI / 180;
        const osg::Vec3d dir(-std::sin(hr) * std::cos(pr), std::cos(hr) * std::cos(pr), std::sin(pr));
        if (dir.z() <= 0.01) continue;
        const osg::Vec3d eye = r.camera.pos();
        const double t = (ceiling - eye.z()) / dir.z();
        if (t < r.near_cut) continue;
        const osg::Vec3d P = eye + dir * t;
        if (under({static_cast<int>(std::lround(P.x())), static_cast<int>(std::lround(P.y()))})) return true;
    }
    return false;
}

// Whether the picture's upper half, somewhere across it, meets the ceiling over the room the hero
// is in (the map's, under a roof the building's) past what the near plane cuts away; where the hero
// stands under no roof, any building's ceiling the camera may stand under (in a doorway, the inn's).
bool ceiling_in_the_picture(view3d::Renderer3D& r) {
    const view3d::MapInfo& info = *r.cur->info;
    const double* room = info.rooms.find({player.coords[0], player.coords[1]});
    if (info.indoor) return ceiling_at_in_the_picture(r, info.ceiling_h);
    if (room) return ceiling_at_in_the_picture(r, *room);
    std::set<double> heights;
    for (const auto& [tile, h] : info.rooms) heights.insert(h);
    for (double ceiling : heights)
        if (ceiling_at_in_the_picture(r, ceiling)) return true;
    return false;
}

// What the tilt line names that the picture does not show, one " name" each; "" when all of it is.
std::string named_but_not_seen(const std::string& line) {
    view3d::Renderer3D& r = *view3d::engine->renderer;
    const view3d::ViewWorld& w = view3d::view_world(r);
    if (!w.loc || !w.info || !w.g) return " no map";
    gravindor::GameContext& g = *w.g;
    const auto seen = [&r](double x, double y, double z) { return in_the_picture(r, {x, y, z}); };
    const int px = player.coords[0], py_ = player.coords[1];
    std::string out;
    if (line.rfind("You look down.", 0) == 0) {
        if (!seen(px, py_, 0.0)) out += " the ground underfoot";
        if (line.find("ahead it turns to") != std::string::npos) {
            static const std::map<std::string, std::array<int, 2>> STEPS = {
                {"up", {0, 1}},      {"down", {0, -1}},   {"left", {-1, 0}},      {"right", {1, 0}},
                {"upleft", {-1, 1}}, {"upright", {1, 1}}, {"downleft", {-1, -1}}, {"downright", {1, -1}}};
            // The ground the line says it turns to, on any of the four tiles ahead of him where it
            // has turned: the nearest of them may be all the picture shows past his feet.
            const auto s = STEPS.at(player.facing);
            const std::string here = look::ground_words(w, *w.info, px, py_);
            bool ahead = false;
            for (int j = 1; j <= 4 && !ahead; ++j) {
                const int x = px + j * s[0], y = py_ + j * s[1];
                ahead = look::ground_words(w, *w.info, x, y) != here && seen(x, y, 0.0);
            }
            if (!ahead) out += " the ground ahead";
        }
        // A name said once may stand for several things of that name ("two candles", one of the
        // map's candles): one of them in the picture is enough. The one stood on is underfoot.
        std::map<std::string, bool> lying;
        for (const auto& f : g.fixtures_of(w.loc)) {
            if (f->solid || fixtures::is_ceiling(f->dict) || !names(line, f->name)) continue;
            const gravindor::Tile c = f->coords();
            lying[f->name] = lying[f->name] || gravindor::in_rect({px, py_}, f->rect) || seen(c[0], c[1], 0.05);
        }
        for (gravindor::item* t : g.workout_items()) {
            if (!t || !g.is_chest(*t) || t->location != w.loc || !names(line, t->name)) continue;
            const gravindor::Tile c = t->coords();
            lying[t->name] = lying[t->name] || seen(c[0], c[1], 0.4);
        }
        for (const auto& [name, shown] : lying)
            if (!shown) out += " " + name;
        return out;
    }
    std::map<std::string, bool> hung;
    for (const auto& h : g.hangings_of(w.loc)) {
        if (!names(line, h->name)) continue;
        const double dx = h->coords[0] - px, dy = h->coords[1] - py_;
        if (dx * dx + dy * dy > 144) continue;
        // The face of the wall it hangs on, at its height.
        const double fx = (h->front[0] - h->coords[0]) * 0.5, fy = (h->front[1] - h->coords[1]) * 0.5;
        hung[h->name] = hung[h->name] || seen(h->coords[0] + fx, h->coords[1] + fy, probe::hang_height(*h));
    }
    for (const auto& [name, shown] : hung)
        if (!shown) out += " " + name;
    std::map<std::string, bool> overhead;
    for (const auto& f : g.fixtures_of(w.loc)) {
        if (!fixtures::is_ceiling(f->dict) || !names(line, f->name)) continue;
        const gravindor::Tile c = f->coords();
        overhead[f->name] = overhead[f->name] || seen(c[0], c[1], 3.1);
    }
    for (const auto& [name, shown] : overhead)
        if (!shown) out += " " + name;
    std::set<std::string> ceilings{w.info->ceiling_words};
    for (const auto& [tile, words] : w.info->own_ceilings) ceilings.insert(words);
    bool ceiling_named = false;
    for (std::string ceiling : ceilings) {
        while (!ceiling.empty() && ceiling.back() == '.') ceiling.pop_back();
        ceiling_named = ceiling_named || (!ceiling.empty() && line.find(ceiling) != std::string::npos);
    }
    if (ceiling_named && !ceiling_in_the_picture(r)) out += " the ceiling";
    const auto* fx = dynamic_cast<const holiday_fx::FX*>(r.fx.get());
    if (line.find("Snowflakes") != std::string::npos && (!fx || fx->snow.is_empty() || fx->snow.is_hidden()))
        out += " the snow";
    if (r.fx)
        for (const auto& [name, p] : r.fx->sky_targets())
            if (line.find(name.find("sleigh") != std::string::npos ? "Santa Claus" : "witch") != std::string::npos &&
                !seen(p[0], p[1], p[2]))
                out += " " + name;
    return out;
}

// The shapes of the windows the game opens at: 960 by 540, the sweep's own window's shape, drawn;
// 1472 by 900 (a screen of 1600 by 1000) and 1600 by 972 (1920 by 1080), judged from the chase
// camera's own reckoning for a window of theirs where the hero stands in the sweep's window.
constexpr std::array<WindowShape, 3> SHAPES{{{"960x540", 960, 540}, TALLER_SHAPES[0], TALLER_SHAPES[1]}};

// What a view showed in one shape: the camera's pitch in the level view and as the tilt left it,
// whether it stands in his room, and what the line said names that is not in the picture.
// Looking down, the floor he stands on is in the picture too.
struct Judged {
    double level = 0, tilted = 0;
    bool inside = false;
    std::string unseen;
    std::string line;  // the line the game tells of this view, where one is told
    bool underfoot = true;
    std::string why() const {
        std::string w;
        if (!inside) w += " the camera stands beyond a wall or above the roof";
        if (!underfoot) w += " the floor underfoot is not in the picture";
        if (!unseen.empty()) w += " named but not in the picture:" + unseen + " (said: " + line + ")";
        return w;
    }
};

bool floor_underfoot_seen(view3d::Renderer3D& r) {
    return r.pitch > -0.5 || in_the_picture(r, {double(player.coords[0]), double(player.coords[1]), 0.0});
}

// The view as the game draws it in its window, the level view's pitch `level` before the tilt, and
// the line said of it.
Judged judged_as_drawn(double level, const std::string& line) {
    view3d::Renderer3D& r = *view3d::engine->renderer;
    return {level, r.camera.hpr().y(), eye_on_his_side(r, false), line.empty() ? "" : named_but_not_seen(line), line,
            floor_underfoot_seen(r)};
}

// The view the chase camera takes where the hero stands in a window of `shape`: come there afresh
// and settled level, then turned by the tilt the game holds now, as a tap turns it there; judged as
// the drawn view is, from its place and the projection the game would draw it with, nothing drawn.
// Where the window told a line of its view (`told`), the line is the one the game tells of the view
// in that shape, what it names being what that picture shows. The camera and all it keeps are put
// back after, so the next frame is the window's own.
// The seconds the shapes not drawn have taken, and those the runs of taps have.
double seconds_in_shapes = 0, seconds_in_runs = 0;

Judged judged_in_shape(const WindowShape& shape, bool told) {
    const auto began = std::chrono::steady_clock::now();
    struct Spent {
        std::chrono::steady_clock::time_point began;
        ~Spent() { seconds_in_shapes += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(); }
    } spent{began};
    view3d::Renderer3D& r = *view3d::engine->renderer;
    view3d::ViewState& s = view3d::view_state(r);
    if (!s.hero || !r.cur || !r.cur->info) return Judged{0, 0, false, " no hero"};
    const double tilt = r.pitch;
    const CameraKept kept(r);
    const double aspect = shape.aspect();
    const auto settle = [&](double at) {
        r.pitch = at;
        settle_in_shape(r, aspect, 2, 10.0);
        return r.camera.hpr().y();
    };
    s.chase.loc = nullptr;
    Judged j;
    j.level = settle(0.0);
    j.tilted = settle(tilt);
    j.inside = eye_on_his_side(r, false);
    j.underfoot = floor_underfoot_seen(r);
    if (const std::optional<std::string> band = view3d::tilt_band(tilt); told && band) {
        j.line = look::report(view3d::view_world(r), *band);
        j.unseen = named_but_not_seen(j.line);
    }
    return j;
}

// The view in every shape as it stands now: drawn in the window's own, reckoned in the others.
std::array<Judged, SHAPES.size()> judged_in_every_shape(double level, const std::string& line) {
    std::array<Judged, SHAPES.size()> in;
    in[0] = judged_as_drawn(level, line);
    for (std::size_t k = 1; k < SHAPES.size(); ++k) in[k] = judged_in_shape(SHAPES[k], !line.empty());
    return in;
}

// One tilt of the view at a spot: the camera's pitch before and after, the line said and what it
// named that was not drawn.
struct Tilt {
    std::string band;  // "down" or "up"
    double level = 0, tilted = 0;
    std::string line;  // "" when nothing was said within the wait
    std::string unseen;
    bool still = true;  // the level view stood still before the tap
    std::shared_ptr<SDL_Surface> picture;
    std::array<Judged, SHAPES.size()> in;  // the view in each shape (the first the one drawn)
    bool turned(const Judged& j) const {
        return band == "down" ? j.tilted <= j.level - 15.0 : j.tilted >= j.level + 15.0;
    }
    bool turned() const { return band == "down" ? tilted <= level - 15.0 : tilted >= level + 15.0; }
    bool holds() const { return still && turned() && !line.empty() && unseen.empty(); }
    // Whether it holds in the shape `k` too: the camera in his room, and in the shapes not drawn
    // the picture turned as in the window and the line's things in it.
    bool holds_in(std::size_t k) const {
        if (k == 0) return holds() && in[0].inside;
        return still && !line.empty() && turned(in[k]) && in[k].inside && in[k].unseen.empty();
    }
    std::string why() const {
        std::string w;
        if (!still) w += " the level view never stood still";
        if (!turned())
            w += " the picture turned " + std::to_string(tilted - level) + " degrees looking " + band;
        if (line.empty()) w += " nothing said within 3.5 s";
        if (!unseen.empty()) w += " named but not in the picture:" + unseen;
        return w;
    }
    std::string why_in(std::size_t k) const {
        if (k == 0) {
            Judged drawn = in[0];
            drawn.unseen.clear();  // told by why() already
            return why() + drawn.why();
        }
        std::string w;
        if (!still) w += " the level view never stood still";
        if (line.empty()) w += " nothing said within 3.5 s";
        if (!turned(in[k]))
            w += " the picture turned " + std::to_string(in[k].tilted - in[k].level) + " degrees looking " + band;
        return w + in[k].why();
    }
};

// One tap of a run of taps at a spot, in each shape: the pitch the view had before it and after it
// (the level view's pitch as `level`), the tilt the game held after it, and the line said for the
// band it left the view in ("" where it left it level).
// A tap that keeps the view in its band says nothing new: what the line said on coming into the
// band named may have left the picture since (`stale`, as drawn), which is counted, not failed.
struct Tap {
    int n = 0;  // its place in the run, from 1
    SDL_Keycode key = SDLK_UNKNOWN;
    double tilt = 0;
    std::string line;
    bool told = true;  // a tap into a band has its line said within 3.5 s
    std::string stale;
    std::shared_ptr<SDL_Surface> picture;  // as drawn
    std::array<double, SHAPES.size()> before{};
    std::array<Judged, SHAPES.size()> in;
    std::string key_name() const {
        return key == SDLK_PAGEUP ? "Page Up" : key == SDLK_PAGEDOWN ? "Page Down" : "Home";
    }
    // Level, the picture stands at the level view's pitch again; a tap up turns it up, a tap down
    // turns it down, or holds it where it can turn no further down (the second tap down, beside a
    // wall); the camera stays in his room and the line's things in the picture.
    std::string why_in(std::size_t k) const {
        const Judged& j = in[k];
        std::string w;
        // Level again, the camera may stand beyond a wall close behind him, the view cut along the
        // wall's face, as the level view does anywhere.
        if (std::abs(tilt) < 0.5) {
            if (std::abs(j.tilted - j.level) > 2.0)
                w += " not level again: " + std::to_string(j.tilted - j.level) + " degrees off";
            return w;
        }
        if (key == SDLK_PAGEUP ? j.tilted < before[k] + 15.0 && j.tilted < 84.0
                                      : j.tilted > before[k] - (tilt < -25.0 ? -1.0 : 15.0)) {
            w += " the picture turned " + std::to_string(j.tilted - before[k]) + " degrees";
        }
        if (!told) w += " nothing said within 3.5 s";
        return w + j.why();
    }
    bool holds_in(std::size_t k) const { return why_in(k).empty(); }
};

struct Spot {
    std::string place;
    int map = 0, x = 0, y = 0;
    std::string facing;
    std::string name() const {
        std::string n = place + "_" + std::to_string(x) + "_" + std::to_string(y) + "_" + facing;
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    }
};

class TiltSeen : public JourneyInWindow<320, 180> {
  protected:
    void TearDown() override {
        JourneyInWindow<320, 180>::TearDown();
        game_clock::set_local_date(std::nullopt);
    }
    void to_the_throne_room() {
        new_game("aria");
        step("in the throne room", [this] { return said_since("Throne room", npos); }).after(1.0).press(SDLK_UNKNOWN);
    }
    static void save(const std::string& name, const std::shared_ptr<SDL_Surface>& picture) {
        if (!picture) return;
        const fs::path dir = fs::path(test_support::binary_dir()) / "pictures";
        fs::create_directories(dir);
        IMG_SavePNG(picture.get(), (dir / ("tilt_" + name + ".png")).c_str());
    }

    // The keys of one spot: set down there, the view looked at level once the camera has settled,
    // Page Down, the view looked at once "You look down." is said (or 3.5 s have gone by), Page Up
    // twice, the same for the look up, and Page Down back to level. `spot` is asked when the hero
    // is set down: null when there is no spot left (the keys then go to the last one). `ready`
    // holds the spot back.
    // `shapes` has each look judged in the taller shapes too, and `run` has a run of taps follow.
    void tilt_at(std::function<const Spot*()> spot, bool pictures, std::function<bool()> ready = nullptr,
                 bool shapes = false, bool run = false) {
        auto at = std::make_shared<const Spot*>(nullptr);
        auto settling = std::make_shared<Settling>();
        auto since = std::make_shared<double>(0);
        auto level = std::make_shared<double>(0);
        auto level_picture = std::make_shared<std::shared_ptr<SDL_Surface>>();
        auto still = std::make_shared<bool>(true);
        step("a spot", [this, spot, at, settling, since, ready] {
            if (ready && !ready()) return false;
            // The last spot's tap back to level is taken first: taken with the jump, it would undo
            // the jump's levelling and leave the next spot's views a tap off.
            if (std::abs(view3d::engine->renderer->pitch) > 0.5) return false;
            *at = spot();
            if (*at) {
                player.map = (*at)->map;
                player.location = &world_list[static_cast<std::size_t>((*at)->map)];
                player.coords = {(*at)->x, (*at)->y};
                player.facing = (*at)->facing;
                return_to_main();
            }
            settling->reset();
            *since = game_clock::now();
            return true;
        }).press(SDLK_UNKNOWN);
        step("level", [at, settling, since, level, level_picture, still, pictures] {
            if (!*at) return true;
            if (window::menu_mode_depth > 0) return false;
            *still = settling->settled();
            if (!*still && game_clock::now() < *since + 6.0) return false;
            view3d::Renderer3D& r = *view3d::engine->renderer;
            *level = r.camera.hpr().y();
            if (pictures) *level_picture = view3d::engine->grab_frame();
            *since = game_clock::now();
            return true;
        }).press(SDLK_PAGEDOWN);
        const auto look = [this, at, since, level, still, pictures, shapes](const std::string& band) {
            return [this, at, since, level, still, pictures, shapes, band] {
                if (!*at) return true;
                const std::string head = band == "down" ? "You look down." : "You look up";
                std::string said;
                for (std::size_t i = marks.back().line; i < lines.size() && said.empty(); ++i)
                    if (lines[i].rfind(head, 0) == 0) said = lines[i];
                if (said.empty() && game_clock::now() < *since + 3.5) return false;
                view3d::Renderer3D& r = *view3d::engine->renderer;
                Tilt t{band, *level, r.camera.hpr().y(), said, said.empty() ? "" : named_but_not_seen(said), *still};
                t.in[0] = Judged{t.level, t.tilted, eye_on_his_side(r, false), t.unseen, said, floor_underfoot_seen(r)};
                if (shapes) {
                    for (std::size_t k = 1; k < SHAPES.size(); ++k)
                        t.in[k] = judged_in_shape(SHAPES[k], !said.empty());
                    if (every_facing()) judge_the_other_facings(**at, band);
                }
                if (pictures || !t.holds_in(0)) t.picture = view3d::engine->grab_frame();
                tilts.emplace_back(**at, std::move(t));
                *since = game_clock::now();
                return true;
            };
        };
        step("looked down", look("down")).press(SDLK_PAGEUP).press(SDLK_PAGEUP);
        step("looked up", look("up")).press(SDLK_PAGEDOWN);
        if (run) run_of_taps(at, level, pictures);
        if (pictures)
            step("pictured", [at, level_picture] {
                if (*at) save((*at)->name() + "_level", *level_picture);
                return true;
            }).press(SDLK_UNKNOWN);
    }

    // The run of taps players made at a spot, from the level view: Page Up twice, Page Down four
    // times, then Home; after each, once the view has stood still (and where the tap takes it into
    // a band, once its line is said), the view is judged in every shape.
    void run_of_taps(std::shared_ptr<const Spot*> at, std::shared_ptr<double> level, bool pictures) {
        struct Run {
            std::size_t from = 0;  // the line the run began at
            std::array<double, SHAPES.size()> last{};
            Settling settling;
            double since = -1;
            std::chrono::steady_clock::time_point began;
        };
        auto run = std::make_shared<Run>();
        step("level before the run", [this, at, run] {
            if (!*at) return true;
            if (std::abs(view3d::engine->renderer->pitch) > 0.5) return false;
            if (run->since < 0) {
                run->since = game_clock::now();
                run->settling.reset();
            }
            if (!run->settling.settled() && game_clock::now() < run->since + 4.0) return false;
            run->from = lines.size();
            run->since = -1;
            run->began = std::chrono::steady_clock::now();
            return true;
        }).press(SDLK_PAGEUP);
        static const std::array<SDL_Keycode, 7> KEYS{SDLK_PAGEUP,   SDLK_PAGEUP,   SDLK_PAGEDOWN, SDLK_PAGEDOWN,
                                                     SDLK_PAGEDOWN, SDLK_PAGEDOWN, SDLK_HOME};
        for (std::size_t n = 0; n < KEYS.size(); ++n) {
            auto& next = step("tap " + std::to_string(n + 1), [this, at, level, run, n, pictures] {
                if (!*at) return true;
                view3d::Renderer3D& r = *view3d::engine->renderer;
                if (KEYS[n] == SDLK_HOME && std::abs(r.pitch) > 0.5) return false;
                if (run->since < 0) {
                    run->since = game_clock::now();
                    run->settling.reset();
                }
                const std::optional<std::string> band = view3d::tilt_band(r.pitch);
                const std::string head = !band ? "" : *band == "down" ? "You look down." : "You look up";
                // A tap into a band has its line said after it; one within the band keeps the line.
                const bool into = band && (n == 0 || n == 4);
                std::string said;
                for (std::size_t i = into ? marks.back().line : run->from; band && i < lines.size(); ++i)
                    if (lines[i].rfind(head, 0) == 0) said = lines[i];
                if (into && said.empty() && game_clock::now() < run->since + 3.5) return false;
                if (!run->settling.settled() && game_clock::now() < run->since + 3.0) return false;
                Tap t{static_cast<int>(n + 1), KEYS[n], r.pitch, said, !into || !said.empty()};
                t.in = judged_in_every_shape(*level, into ? said : "");
                if (!into && !said.empty()) t.stale = named_but_not_seen(said);
                if (pictures || !t.holds_in(0)) t.picture = view3d::engine->grab_frame();
                if (n == 0)
                    for (std::size_t k = 0; k < SHAPES.size(); ++k) run->last[k] = t.in[k].level;
                t.before = run->last;
                for (std::size_t k = 0; k < SHAPES.size(); ++k) run->last[k] = t.in[k].tilted;
                taps.emplace_back(**at, std::move(t));
                run->since = -1;
                if (n + 1 == KEYS.size())
                    seconds_in_runs += std::chrono::duration<double>(std::chrono::steady_clock::now() - run->began).count();
                return true;
            });
            if (n + 1 == KEYS.size())
                next.press(SDLK_UNKNOWN);
            else if (KEYS[n + 1] == SDLK_HOME)
                next.hold(SDLK_HOME, 1.0);
            else
                next.press(KEYS[n + 1]);
        }
    }

    // Each look's picture written out, and what did not hold told.
    void expect_every_tilt_holds(bool all_pictures) {
        for (const auto& [spot, t] : tilts) {
            if (all_pictures || !t.holds_in(0)) save(spot.name() + "_" + t.band, t.picture);
            EXPECT_TRUE(t.holds_in(0)) << spot.name() << " looking " << t.band << ":" << t.why_in(0)
                                       << "\n  said: " << t.line;
        }
    }

    std::vector<std::pair<Spot, Tilt>> tilts;
    // The same tap reckoned for every other facing of the spot, in every shape, nothing drawn: the
    // camera come round to that facing afresh, level and then at the tilt the tap gave.
    struct TurnedRound {
        Spot spot;
        std::string band;
        std::array<Judged, SHAPES.size()> in;
        bool holds_in(std::size_t k) const {
            const Judged& j = in[k];
            const bool turned = band == "down" ? j.tilted <= j.level - 15.0 : j.tilted >= j.level + 15.0;
            return turned && j.inside && j.underfoot && !j.line.empty() && j.unseen.empty();
        }
    };
    std::vector<TurnedRound> turned_round;
    // The reckoning of every other facing is left out when GRAVINDOR_TILT_EVERY_FACING=0 asks for a
    // quicker sweep of one facing a tile.
    static bool every_facing() {
        static const bool wanted = [] {
            const char* v = std::getenv("GRAVINDOR_TILT_EVERY_FACING");
            return !v || std::string_view(v) != "0";
        }();
        return wanted;
    }
    void judge_the_other_facings(const Spot& at, const std::string& band) {
        view3d::Renderer3D& r = *view3d::engine->renderer;
        const CameraKept kept(r);
        // The hero turned that way too, as the line tells what lies ahead of him.
        struct FacingKept {
            std::string was = player.facing;
            ~FacingKept() { player.facing = was; }
        } facing_kept;
        for (const std::string& facing : FACINGS) {
            if (facing == at.facing) continue;
            player.facing = facing;
            r.cam_h = view3d::heading_of(facing);
            TurnedRound t{at, band, {}};
            t.spot.facing = facing;
            for (std::size_t k = 0; k < SHAPES.size(); ++k) t.in[k] = judged_in_shape(SHAPES[k], true);
            turned_round.push_back(std::move(t));
        }
    }
    std::vector<std::pair<Spot, Tap>> taps;
};

TEST_F(TiltSeen, by_keys_at_the_places_players_met_it_a_tap_turns_the_picture_as_the_line_says) {
    game_clock::set_local_date(game_clock::LocalDate{2026, 12, 20});
    to_the_throne_room();
    static const std::vector<Spot> places = {
        {"crypt_stair", 4, 11, 1, "down"},  {"cave_mouth", 5, 12, 1, "down"},  {"vault_door", 6, 5, 1, "down"},
        {"vault", 6, 1, 6, "up"},           {"odos", 2, 16, 15, "up"},         {"alley", 2, 20, 17, "down"},
        // A wall close ahead, the ceiling told above it.
        {"crypt_wall", 4, 2, 11, "up"},     {"forge", 2, 24, 15, "upright"},
        // Beside the great hall's tables, one close behind him.
        {"great_hall", 1, 12, 10, "upleft"}, {"great_hall", 1, 13, 9, "downleft"}, {"great_hall", 1, 14, 11, "upleft"},
        // The gatehouse's wall close before the camera, rising past the top of the picture.
        {"gatehouse_corner", 1, 1, 1, "down"}, {"gatehouse_corner", 1, 19, 1, "down"},
        // The cave's corners by its pool, his back to both walls, the water ahead of him.
        {"cave_corner", 5, 23, 1, "upleft"}, {"cave_corner", 5, 23, 6, "downleft"},
        // The hall of names, the doorway to the antechamber behind him: the camera looks in past
        // the doorway's jamb.
        {"hall_of_names_door", 4, 11, 15, "down"},
    };
    for (const Spot& s : places) tilt_at([&s] { return &s; }, true);
    // The market at Christmas, once a fly-past is under way over the town.
    static const Spot market{"market", 2, 18, 13, "down"};
    place("at the market", 2, 18, 13, "down");
    tilt_at([] { return &market; }, true, [] {
        view3d::Renderer3D& r = *view3d::engine->renderer;
        return r.fx && !r.fx->sky_targets().empty();
    });
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(120), 0);

    EXPECT_EQ(tilts.size(), 2 * (places.size() + 1)) << "a spot was never reached";
    expect_every_tilt_holds(true);
    // At Christmas the look up at the market tells the snow, which is falling in the picture.
    bool snow = false;
    for (const auto& [spot, t] : tilts)
        if (spot.place == "market" && t.band == "up") snow = t.line.find("Snowflakes drift down") != std::string::npos;
    EXPECT_TRUE(snow) << "no snow told looking up at the market";
}

// A run of taps where a wall stands close behind the hero or beside him: Page Up twice, Page Down
// four times, then Home held until the view is level. After each tap, in every shape the game opens
// its window at, the picture has turned the tap's way (or, the second tap down, held where it can
// turn no further), the camera stands on his side of the walls, looking down the floor underfoot
// is in the picture, the line said on coming into a band names only what the picture shows, and
// after the fourth tap and after Home the view stands level again.
TEST_F(TiltSeen, a_run_of_taps_then_home_turns_the_picture_as_said_after_each_tap_and_leaves_it_level) {
    to_the_throne_room();
    static const std::vector<Spot> places = {
        {"odos_corner", 2, 17, 18, "upleft"}, {"tent", 2, 27, 22, "up"},      {"tent", 2, 27, 22, "left"},
        {"armoury", 2, 22, 10, "down"},       {"throne_room", 0, 1, 1, "up"}, {"crypt", 4, 1, 1, "up"},
    };
    for (const Spot& s : places) tilt_at([&s] { return &s; }, true, nullptr, true, true);
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(180), 0);

    ASSERT_EQ(taps.size(), 7 * places.size()) << "a run of taps was never ended";
    for (const auto& [spot, t] : taps) save(spot.name() + "_tap" + std::to_string(t.n), t.picture);
    expect_every_tilt_holds(true);
    for (const auto& [spot, t] : taps)
        for (std::size_t k = 0; k < SHAPES.size(); ++k)
            EXPECT_TRUE(t.holds_in(k)) << spot.name() << " after tap " << t.n << " (" << t.key_name() << ") in "
                                       << SHAPES[k].name << ":" << t.why_in(k);
    for (const auto& [spot, t] : tilts)
        for (std::size_t k = 0; k < SHAPES.size(); ++k)
            EXPECT_TRUE(t.holds_in(k)) << spot.name() << " looking " << t.band << " in " << SHAPES[k].name << ":"
                                       << t.why_in(k) << "\n  said: " << t.line;
}

// At the market with Odo's Sundries at his back, the look up is taken from the street he stands
// in: from inside the shop, the shop's wall and its windows would stand over the sky.
TEST_F(TiltSeen, looking_up_with_a_shop_at_his_back_the_picture_is_taken_from_the_street) {
    to_the_throne_room();
    place("at the market", 2, 18, 13, "down");
    auto settling = std::make_shared<Settling>();
    auto since = std::make_shared<double>(-1);
    step("settled", [settling, since] {
        if (*since < 0) {
            *since = game_clock::now();
            settling->reset();
        }
        return settling->settled() || game_clock::now() > *since + 6.0;
    }).press(SDLK_PAGEUP);
    std::optional<osg::Vec3d> eye;
    bool under_a_roof = true;
    step("looked up", [this, &eye, &under_a_roof] {
        bool said = false;
        for (std::size_t i = marks.back().line; i < lines.size(); ++i) said = said || lines[i].rfind("You look up", 0) == 0;
        if (!said) return false;
        view3d::Renderer3D& r = *view3d::engine->renderer;
        eye = r.camera.pos();
        under_a_roof = r.cur->info->rooms.contains(
            {static_cast<int>(std::lround(eye->x())), static_cast<int>(std::lround(eye->y()))});
        save("market_from_the_street", view3d::engine->grab_frame());
        return true;
    }).press(SDLK_PAGEDOWN);
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(60), 0);

    ASSERT_TRUE(eye) << "the look up was never said";
    EXPECT_FALSE(under_a_roof) << "the camera stands in a building, at " << eye->x() << ", " << eye->y();
}

// Looking up where the picture is taken from under another roof than the hero's tile has, or none:
// in the Singing Kettle's doorway the camera stands in the inn behind him, in the tent with its back
// wall behind him it stands outside the tent, and in the castle's gatehouse the roof is the
// gatehouse's own. The look up names the roof the picture shows, in its own words, and no sky.
TEST_F(TiltSeen, looking_up_names_the_roof_the_picture_shows_in_that_places_own_words) {
    to_the_throne_room();
    struct Case {
        Spot spot;
        const char* words;  // the ceiling the look up names
    };
    static const std::vector<Case> cases = {
        {{"kettle_doorway", 2, 11, 18, "right"}, "Wooden beams cross the ceiling overhead"},
        {{"tent", 2, 28, 24, "down"}, "The tent's flat brown roof hangs low overhead"},
        {{"gatehouse", 1, 10, 2, "up"}, "the coffered ceiling of the gatehouse"},
    };
    for (const Case& c : cases) tilt_at([&c] { return &c.spot; }, true);
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(120), 0);

    ASSERT_EQ(tilts.size(), 2 * cases.size()) << "a spot was never reached";
    for (const auto& [spot, t] : tilts) {
        save(spot.name() + "_" + t.band, t.picture);
        if (t.band != "up") continue;
        const auto c = std::find_if(cases.begin(), cases.end(), [&](const Case& k) { return k.spot.name() == spot.name(); });
        EXPECT_TRUE(t.holds()) << spot.name() << ":" << t.why() << "\n  said: " << t.line;
        EXPECT_NE(t.line.find(c->words), std::string::npos) << spot.name() << " said: " << t.line;
        EXPECT_EQ(t.line.find("sky"), std::string::npos) << spot.name() << " said: " << t.line;
    }
}

// Page Down with a wall close behind the hero, each place facing north, tapped down three times
// in a run: after each tap the picture is taken from inside his room and shows the floor he stands
// on with him on it; the first tap says the floor underfoot.
TEST_F(TiltSeen, page_down_with_a_wall_behind_shows_the_floor_underfoot_and_the_hero_after_each_tap) {
    to_the_throne_room();
    static const std::vector<Spot> places = {
        {"odos", 2, 14, 15, "up"},     {"kettle", 2, 3, 15, "up"},      {"chapel", 2, 3, 6, "up"},
        {"tent", 2, 27, 22, "up"},     {"throne_room", 0, 1, 1, "up"},  {"gatehouse", 1, 19, 1, "up"},
        {"crypt", 4, 1, 1, "up"},      {"vault", 6, 1, 1, "up"},
    };
    struct Seen {
        std::string name, line;
        bool inside = false, underfoot = false;
        HeroView hero;
    };
    std::vector<Seen> seen;
    std::vector<HeroView> after_run;
    for (const Spot& s : places) {
        place("at " + s.name(), s.map, s.x, s.y, s.facing);
        auto settling = std::make_shared<Settling>();
        auto since = std::make_shared<double>(-1);
        step("settled at " + s.name(), [settling, since] {
            if (window::menu_mode_depth > 0) return false;
            if (*since < 0) {
                *since = game_clock::now();
                settling->reset();
            }
            return settling->settled() || game_clock::now() > *since + 6.0;
        }).press(SDLK_PAGEDOWN);
        for (int tap = 1; tap <= 3; ++tap) {
            auto tapped = std::make_shared<double>(-1);
            auto still = std::make_shared<Settling>();
            step(s.name() + " tap " + std::to_string(tap), [this, &seen, &s, tap, tapped, still] {
                if (*tapped < 0) {
                    *tapped = game_clock::now();
                    still->reset();
                }
                std::string said;
                for (std::size_t i = marks.back().line; i < lines.size() && said.empty(); ++i)
                    if (lines[i].rfind("You look down.", 0) == 0) said = lines[i];
                if (tap == 1 && said.empty() && game_clock::now() < *tapped + 3.5) return false;
                if (!still->settled() && game_clock::now() < *tapped + 3.0) return false;
                view3d::Renderer3D& r = *view3d::engine->renderer;
                Seen v{s.name() + "_down_" + std::to_string(tap), said};
                v.inside = eye_on_his_side(r, false);
                v.underfoot = in_the_picture(r, {double(player.coords[0]), double(player.coords[1]), 0.0});
                v.hero = look_at_the_hero(v.name);
                seen.push_back(std::move(v));
                return true;
            }).press(tap < 3 ? SDLK_PAGEDOWN : SDLK_UNKNOWN);
        }
        step("level at " + s.name(), [] { return true; }).after(0.3).hold(SDLK_HOME, 2.0);
        keys->after(0.3);
        // Where players lost him after a run of taps: up twice, down four times, then Home.
        if (s.place == "throne_room" || s.place == "gatehouse" || s.place == "tent") {
            for (SDL_Keycode key : {SDLK_PAGEUP, SDLK_PAGEUP, SDLK_PAGEDOWN, SDLK_PAGEDOWN, SDLK_PAGEDOWN, SDLK_PAGEDOWN})
                keys->after(0.4).press(key);
            keys->after(0.4).hold(SDLK_HOME, 2.0);
            auto still = std::make_shared<Settling>();
            auto since = std::make_shared<double>(-1);
            step("after the run at " + s.name(), [&after_run, &s, still, since] {
                if (*since < 0) {
                    *since = game_clock::now();
                    still->reset();
                }
                if (!still->settled() && game_clock::now() < *since + 4.0) return false;
                after_run.push_back(look_at_the_hero(s.name() + "_after_the_run"));
                return true;
            }).press(SDLK_UNKNOWN);
            keys->after(0.3);
        }
    }
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(240), 0);

    ASSERT_EQ(after_run.size(), 3u) << "a run of taps was never ended";
    for (const HeroView& v : after_run) {
        save(v.name, v.picture);
        EXPECT_TRUE(v.hero_whole()) << v.name << ":" << v.why();
    }

    ASSERT_EQ(seen.size(), 3 * places.size()) << "a tap was never reached";
    int held = 0;
    for (const Seen& v : seen) {
        save(v.name, v.hero.picture);
        const bool hero_seen = v.hero.shown && v.hero.head && v.hero.share > 0.004;
        const bool first = v.name.back() == '1';
        const bool ok = v.inside && v.underfoot && hero_seen &&
                        (!first || v.line.find("Underfoot is") != std::string::npos);
        held += ok;
        EXPECT_TRUE(v.inside) << v.name << ": the camera stands beyond a wall or above the roof";
        EXPECT_TRUE(v.underfoot) << v.name << ": the floor underfoot is not in the picture";
        EXPECT_TRUE(hero_seen) << v.name << ":" << v.hero.why();
        if (first) {
            EXPECT_NE(v.line.find("Underfoot is"), std::string::npos) << v.name << " said: " << v.line;
        }
    }
    std::cout << "[tilt] page down with a wall behind: " << held << " of " << seen.size() << " taps hold\n";
}

// Every floor tile of every building on a map open to the sky and of every map under a roof (the
// castle's rooms, the dungeons and the cave), from the maps themselves, dealt into `hands` hands of
// which `hand`'s are taken; one facing a tile, turning on by one from each tile to the next, in an
// order in which each spot lies more than three tiles from the one before.
std::vector<Spot> every_spot(int hand, int hands) {
    return dealt_with_a_facing_each<Spot>(floor_tiles(true), hand, hands);
}

// The sweep's tiles are played in five hands, a case each, so they run side by side.
constexpr int HANDS = 5;
// One spot in this many, along each hand, has a run of taps follow its looks.
constexpr std::size_t RUN_EVERY = 20;
class TiltEverywhere : public TiltSeen, public ::testing::WithParamInterface<int> {};

TEST_P(TiltEverywhere, on_every_floor_tile_of_every_building_room_dungeon_and_cave_a_tap_turns_the_picture_as_said) {
    to_the_throne_room();
    // The demo world has fewer floor tiles under a roof than this in a hand; the keys are scripted
    // for as many.
    constexpr std::size_t kMostSpots = 500;
    auto spots = std::make_shared<std::vector<Spot>>();
    auto next = std::make_shared<std::size_t>(0);
    const int hand = GetParam();
    for (std::size_t i = 0; i < kMostSpots; ++i)
        tilt_at(
            [spots, next, hand]() -> const Spot* {
                if (spots->empty() && *next == 0) *spots = every_spot(hand, HANDS);
                if (*next >= spots->size()) return nullptr;
                if (++*next % 100 == 0)
                    std::cout << "[tilt] " << *next << " of " << spots->size() << " spots\n" << std::flush;
                return &(*spots)[*next - 1];
            },
            false, nullptr, true, i % RUN_EVERY == RUN_EVERY / 2);
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(play(600), 0);
    std::cout << "[tilt] " << std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count()
              << " s played; the shapes not drawn took " << seconds_in_shapes << " s, the runs of taps "
              << seconds_in_runs << " s\n";

    ASSERT_FALSE(spots->empty());
    ASSERT_LE(spots->size(), kMostSpots) << "more spots than keys scripted";
    EXPECT_EQ(tilts.size(), 2 * spots->size()) << "the sweep did not reach every spot";
    // down held, down tried, up held, up tried; by place and shape
    std::map<std::pair<std::string, std::size_t>, std::array<int, 4>> tally;
    for (const auto& [spot, t] : tilts)
        for (std::size_t k = 0; k < SHAPES.size(); ++k) {
            auto& n = tally[{spot.place, k}];
            const int b = t.band == "down" ? 0 : 2;
            n[b] += t.holds_in(k);
            n[b + 1] += 1;
        }
    for (const auto& [place, n] : tally)
        std::cout << "[tilt] " << place.first << " at " << SHAPES[place.second].name << ": down " << n[0] << " of "
                  << n[1] << ", up " << n[2] << " of " << n[3] << " tiles x facings hold\n";
    // held, tried; by the tap's place in the run and shape
    std::map<std::pair<int, std::size_t>, std::array<int, 2>> by_tap;
    for (const auto& [spot, t] : taps)
        for (std::size_t k = 0; k < SHAPES.size(); ++k) {
            auto& n = by_tap[{t.n, k}];
            n[0] += t.holds_in(k);
            n[1] += 1;
        }
    for (const auto& [tap, n] : by_tap)
        std::cout << "[tilt] run tap " << tap.first << " at " << SHAPES[tap.second].name << ": " << n[0] << " of "
                  << n[1] << " hold\n";
    std::map<int, std::array<int, 2>> stale;  // what the band's line named still in the picture, by tap
    for (const auto& [spot, t] : taps)
        if (!t.line.empty() && (t.n == 2 || t.n == 3 || t.n == 6)) {
            stale[t.n][0] += t.stale.empty();
            stale[t.n][1] += 1;
        }
    for (const auto& [n, c] : stale)
        std::cout << "[tilt] run tap " << n << ": the band's line still true of the picture " << c[0] << " of "
                  << c[1] << "\n";
    int saved = 0;
    for (const auto& [spot, t] : tilts)
        for (std::size_t k = 0; k < SHAPES.size(); ++k) {
            if (t.holds_in(k)) continue;
            if (k == 0 && saved++ < 40) save(spot.name() + "_" + t.band, t.picture);
            ADD_FAILURE() << spot.name() << " looking " << t.band << " in " << SHAPES[k].name << ":" << t.why_in(k)
                          << "\n  said: " << t.line;
        }
    // The other facings of every spot, reckoned: held, tried; by place and shape.
    if (every_facing()) {
        EXPECT_EQ(turned_round.size(), 7 * tilts.size()) << "a tap was not reckoned for every other facing";
    }
    std::map<std::pair<std::string, std::size_t>, std::array<int, 2>> round;
    for (const TurnedRound& t : turned_round)
        for (std::size_t k = 0; k < SHAPES.size(); ++k) {
            auto& n = round[{t.spot.place, k}];
            n[0] += t.holds_in(k);
            n[1] += 1;
            if (!t.holds_in(k))
                ADD_FAILURE() << t.spot.name() << " looking " << t.band << " in " << SHAPES[k].name
                              << ", reckoned:" << t.in[k].why() << "\n  would say: " << t.in[k].line;
        }
    for (const auto& [place, n] : round)
        std::cout << "[tilt] " << place.first << " at " << SHAPES[place.second].name << ", every other facing: " << n[0]
                  << " of " << n[1] << " taps hold\n";
    EXPECT_EQ(taps.size(), 7 * ((spots->size() + RUN_EVERY - 1 - RUN_EVERY / 2) / RUN_EVERY))
        << "a run of taps was never ended";
    for (const auto& [spot, t] : taps)
        for (std::size_t k = 0; k < SHAPES.size(); ++k)
            if (!t.holds_in(k))
                ADD_FAILURE() << spot.name() << " after tap " << t.n << " of the run (" << t.key_name() << ") in "
                              << SHAPES[k].name << ":" << t.why_in(k) << "\n  said: " << t.line;
}

INSTANTIATE_TEST_SUITE_P(Hands, TiltEverywhere, ::testing::Range(0, HANDS));

}  // namespace
}  // namespace tilt_seen
}  // namespace journeys

