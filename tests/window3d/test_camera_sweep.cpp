// The chase camera judged at every tenth of a second through turns about, bumps and turns, played as
// players play: two companions hired by keys at Rowan's tent follow the hero, who is set down with
// them on the tiles behind him, let settle, and then given the row's keys through the game's own
// input: Up (a step, or a bump into a wall, a person or a thing), Shift+Down then Up (a turn about),
// Left or Right (a turn), Return to Wend in the market. From the first key to two seconds after the
// last, every tenth of a second of the game's clock, the picture as drawn is judged: the hero whole
// from his head to his feet, nothing drawn over him, his knees clear of the picture's lower edge and
// the soles of both his feet inside it; no companion standing in his tile or drawn see-through over
// him; at every frame drawn between, the camera not jumping away and back between two places; and
// while the text panel is up, his head and knees above it (drawn small, the panel at its least
// height can cover more of the picture than the camera keeps him above in any window the game opens: such a
// frame is counted, not judged, and the tests in the window's own sizes judge the panel). The rows are the places players found wanting
// (the alley by Odo's, the throne room, the old oak, the tent's and the inn's doorways, the chapel,
// the cave, the crypt, the night street, the Vale's west edge, Wend's panel in the market), and the
// open tiles on the Vale's bounds at night, found from its map. In windows of the shapes of 942 by
// 540 and 1472 by 900, drawn small, each dealt into hands.
// A row marked as failing today is told but not failed; one so marked that holds is told so, for its
// mark to be taken off. The first and the last frame that fail of each row are written to
// build/pictures/camera_sweep_*.png.
// Run it alone with: GRAVINDOR_TEST_ALONE=1 build/bin/test_window3d --gtest_filter='Hands/CameraSweep*'
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <osg/ComputeBoundsVisitor>
#include <sstream>

#include "tests/journeys/journey_fixture.h"
#include "tests/support/build_dirs.h"
#include "tests/support/camera_flicks.h"
#include "tests/window3d/hero_seen.h"
#include "tests/window3d/party_seen.h"
#include "tests/window3d/two_hired.h"
#include "view3d/camera.h"
#include "view3d/map_info.h"
#include "view3d/renderer.h"
#include "window/window.h"

namespace journeys {
namespace camera_sweep {
namespace {

// What the player does once the view has settled: Up, Shift+Down then Up, Left, Right, or Return
// to talk to whom he faces.
enum class Act { up, turn_about, left, right, talk };

// The window shapes a row is known to fail in today, told and not failed.
enum Shapes : unsigned { NONE = 0, SMALL = 1, LARGE = 2, BOTH = 3 };

struct SweepRow {
    std::string name;
    int map, x, y;  // set down here, his party on the open tiles behind him
    std::string facing;
    Act act;
    int hour;
    unsigned fails_today = NONE;
    // The window shapes in which the camera still flicks between two places here today: told, not
    // failed, the row's other judges held all the same.
    unsigned flicks_today = NONE;
};

constexpr int VALE = 3;

// The Vale's edge tiles that fail today, and in which window shapes.
const std::map<std::string, unsigned> VALE_EDGES_FAIL_TODAY{};

// The open tiles on the Vale's bounds, each facing into the Vale, one in EDGE_STRIDE of them in
// their order round the edge; a turn left, a turn right or a turn about (a bump into the edge) in
// turn. The sanitized stage (GRAVINDOR_SWEEP_ALONE=1) runs the same camera code on one in four of
// those, the rows players named all the same.
constexpr int EDGE_STRIDE = 2;
std::vector<SweepRow> vale_edge_rows() {
    gravindor::grid_map& loc = gravindor::world_list[VALE];
    gravindor::player.map = VALE;
    gravindor::player.location = &loc;
    const view3d::MapInfo info(*loc.info);
    std::vector<std::pair<int, int>> round;
    for (int x = info.x1; x <= info.x2; ++x) round.emplace_back(x, info.y1);
    for (int y = info.y1 + 1; y <= info.y2; ++y) round.emplace_back(info.x2, y);
    for (int x = info.x2 - 1; x >= info.x1; --x) round.emplace_back(x, info.y2);
    for (int y = info.y2 - 1; y > info.y1; --y) round.emplace_back(info.x1, y);
    std::vector<SweepRow> rows;
    int open = 0;
    const int stride = swept_alone() ? 4 * EDGE_STRIDE : EDGE_STRIDE;
    for (const auto& [x, y] : round) {
        if (!gravindor::player._tile_open(x, y) || open++ % stride != 0) continue;
        // Into the Vale: away from the side or the two sides of its bounds the tile is on.
        const int dx = x == info.x1   ? 1
                       : x == info.x2 ? -1
                                      : 0,
                  dy = y == info.y1   ? 1
                       : y == info.y2 ? -1
                                      : 0;
        std::string facing;
        for (const std::string& f : FACINGS)
            if (step_of(f) == std::pair{dx, dy}) facing = f;
        static constexpr std::array<Act, 3> ACTS{Act::left, Act::right, Act::turn_about};
        const std::string name = "vale_edge_" + std::to_string(x) + "_" + std::to_string(y);
        const auto known = VALE_EDGES_FAIL_TODAY.find(name);
        rows.push_back({name, VALE, x, y, facing, ACTS[rows.size() % ACTS.size()], 22,
                        known == VALE_EDGES_FAIL_TODAY.end() ? NONE : known->second});
    }
    return rows;
}

// The places players named, then the Vale's edges. The last two columns name the window shapes a row
// fails in today and those it flicks in today: told, not failed, until the camera keeps to the
// picture there.
std::vector<SweepRow> sweep_rows() {
    std::vector<SweepRow> rows = {
        // Turned about at (20,17), then a step south onto (20,16).
        {"alley_by_odos_south", 2, 20, 17, "up", Act::turn_about, 12},
        {"throne_room_south", 0, 5, 8, "up", Act::turn_about, 12},
        // A bump into Bram's forge, then a bump into the old oak.
        {"old_oak_bump_forge", 2, 22, 21, "down", Act::up, 12},
        {"old_oak_bump_oak", 2, 22, 22, "up", Act::up, 12},
        // Turned about in the tent and out through its doorway.
        {"tent_doorway_leaving", 2, 27, 23, "right", Act::turn_about, 12},
        {"tent_bump_rowan", 2, 27, 23, "right", Act::up, 12},
        // Through the inn's doorway onto the tile just inside it, facing west.
        {"inn_doorway_west", 2, 11, 18, "left", Act::up, 12},
        // In the doorway the best place changes as he turns about.
        {"inn_doorway_turn_about", 2, 10, 18, "right", Act::turn_about, 12},
        {"chapel_bump_ilse", 2, 5, 8, "up", Act::up, 12},
        {"cave_bump_fire", 5, 7, 3, "up", Act::up, 12},
        // Down the barrow's stair from the Vale onto (10,1) of the crypt.
        {"crypt_10_1_arriving", VALE, 45, 9, "down", Act::up, 12},
        {"crypt_10_1_turn", 4, 10, 1, "down", Act::left, 12},
        {"night_street_north_east", 2, 17, 3, "upright", Act::up, 22},
        {"vale_0_41_east", VALE, 0, 41, "right", Act::up, 22},
        {"vale_0_41_turn_east", VALE, 0, 41, "upright", Act::right, 22},
        {"vale_1_41_north_east", VALE, 1, 41, "right", Act::left, 22},
        {"vale_0_50_turn_west", VALE, 0, 50, "upleft", Act::left, 22},
        {"vale_0_50_bump_west", VALE, 0, 50, "left", Act::up, 22},
        // Return to Wend, a pace straight ahead in the market: his list on the text panel.
        {"market_wends_panel", 2, 19, 11, "up", Act::talk, 12},
    };
    for (SweepRow& r : vale_edge_rows()) rows.push_back(std::move(r));
    return rows;
}

// What one frame showed that does not hold, each fault in words; none where it holds.
std::vector<std::string> faults_of_frame(const HeroView& v, bool feet_in, bool above_panel,
                                         const PartySeen& party) {
    std::vector<std::string> f;
    if (!v.shown) f.push_back("hero hidden");
    if (v.shown && !v.head) f.push_back("head out of the picture");
    if (v.shown && !v.knees) f.push_back("knees at the lower edge");
    if (v.shown && !feet_in) f.push_back("feet cut by the lower edge");
    if (v.shown && v.share <= 0.004)
        f.push_back("hero not seen");
    else if (v.shown && v.share < 0.9 * v.whole)
        f.push_back("hero covered");
    if (v.cut) f.push_back("cut by the picture's side or top");
    if (!v.covered_by.empty()) f.push_back(v.covered_by);
    if (!above_panel) f.push_back("under the text panel");
    for (const std::string& who : party.in_his_tile) f.push_back(who + " in his tile");
    for (const std::string& who : party.faint_over) f.push_back(who + " see-through over him");
    return f;
}

struct Frame {
    double after;  // seconds since the first key
    std::vector<std::string> faults;
    std::string camera;   // where the camera stands outside his place; told, not judged
    bool panel = false;   // the text panel up
    bool listed = false;  // a list drawn over the whole window, the 3D view under it not judged
    bool panel_too_tall = false;  // the panel over more of the small picture than a window's, not judged
};

// The frame as drawn, judged.
Frame judge_frame(double after, const std::string& name, std::shared_ptr<SDL_Surface>* picture) {
    view3d::Renderer3D& r = *view3d::engine->renderer;
    view3d::ViewState& s = view3d::view_state(r);
    HeroView v = look_at_the_hero(name);
    bool feet_in = true, above_panel = true;
    if (v.shown) {
        osg::Node* root = s.hero->fig->root.osg();
        osg::ComputeBoundsVisitor bounds;
        root->accept(bounds);
        const double top = bounds.getBoundingBox().valid() ? bounds.getBoundingBox().zMax() : 2.0;
        for (const osg::Vec3d& sole : soles_of(root)) feet_in = feet_in && in_the_picture(r, sole);
        above_panel = above_the_panel(r, {s.hero->lx, s.hero->ly, top - 0.03});
        for (const osg::Vec3d& knee : knees_of(root)) above_panel = above_panel && above_the_panel(r, knee);
    }
    // Drawn small, the panel at its least height can cover more of the picture than the camera keeps
    // him above at any window's size the game opens: there his place above it is not judged.
    const bool panel_too_tall = window::dialogue_box_rect && view3d::overlay && view3d::overlay->h > 0 &&
                                !view3d::overlay_blank &&
                                view3d::overlay->h - window::dialogue_box_rect->y >
                                    view3d::PANEL_SHARE_MOST * view3d::overlay->h;
    if (panel_too_tall) above_panel = true;
    Frame f{after, faults_of_frame(v, feet_in, above_panel, party_as_drawn()), v.outside,
            window::dialogue_box_rect && !view3d::overlay_blank, false, panel_too_tall};
    // A list over the whole window (Wend's question) hides the view: the hero's head inside the
    // picture, and nothing of him drawn over everything changes the frame.
    if (v.shown && v.head && v.whole < 1e-4) {
        f.listed = true;
        f.faults.clear();
    }
    if (!f.faults.empty() && picture && !*picture) *picture = v.picture;
    return f;
}

// The frames' times at which each fault was seen, told as runs: "0.3-0.8 s, 1.5 s".
std::string runs_of(const std::vector<double>& at) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(1);
    for (std::size_t i = 0; i < at.size();) {
        std::size_t j = i;
        while (j + 1 < at.size() && at[j + 1] - at[j] < 0.15) ++j;
        if (i > 0) out << ", ";
        out << at[i];
        if (j > i) out << "-" << at[j];
        out << " s";
        i = j + 1;
    }
    return out.str();
}

// The sweep's rows are dealt into this many hands for each window shape, a case each.
constexpr int HANDS = 3;

// A key pressed and let go as a player's hand does, through the game's own input; with Shift held
// for `shift`.
void tap(SDL_Keycode key, bool shift = false) {
    const std::uint16_t mod = shift ? KMOD_LSHIFT : KMOD_NONE;
    if (shift) events::post(events::Event::key_down(SDLK_LSHIFT));
    events::post(events::Event::key_down(key, mod));
    events::post(events::Event::key_up(key, mod));
    if (shift) events::post(events::Event::key_up(SDLK_LSHIFT));
}

// What Wend asks after his question of saving: a Yes goes on with the game, a No ends it.
constexpr const char* GO_ON = "Do you wish to continue on your valiant quest?";

// One row as played: its frames judged, where it left him, its first failing frame's picture.
struct Played {
    SweepRow row;
    std::vector<Frame> frames;
    std::string ended;
    std::shared_ptr<SDL_Surface> picture, last_picture;  // of its first and its last failing frame
    double picture_at = -1, last_at = -1;
    std::vector<std::pair<double, osg::Vec3d>> eyes;  // where the camera stood at each frame drawn
};

template <int W, int H>
class CameraSweepIn : public WithTwoHired<JourneyInWindow<W, H>> {
  protected:
    void sweep(const std::string& size, unsigned shape, int hand) {
        this->hire_two_at_rowans();
        enum class Phase { set_down, settling, keyed, closing };
        struct Walk {
            std::vector<SweepRow> rows;
            std::size_t at = 0;
            Phase phase = Phase::set_down;
            double since = 0, first = 0, next = 0, last_escape = -1;
            bool second_key = false, went_on = false;
            long drawn = -1;  // the frames drawn when the camera's place was last read
            std::size_t line_at = 0;  // the lines said before the row's first key
            Settling settling;
        };
        auto walk = std::make_shared<Walk>();
        auto played = std::make_shared<std::vector<Played>>();
        this->step("every row",
                   [this, walk, played, size, hand] {
                       if (walk->rows.empty()) {
                           no_fights_and_scenes_seen();
                           const std::vector<SweepRow> every = sweep_rows();
                           for (std::size_t i = 0; i < every.size(); ++i)
                               if (static_cast<int>(i % HANDS) == hand) walk->rows.push_back(every[i]);
                           if (walk->rows.empty()) return true;
                       }
                       const double now = game_clock::now();
                       const SweepRow& row = walk->rows[walk->at];
                       switch (walk->phase) {
                           case Phase::set_down:
                               player.time = {row.hour, 0};
                               set_down_with_the_party(row.map, row.x, row.y, row.facing,
                                                       step_of(row.facing));
                               played->push_back({row, {}, "", nullptr});
                               walk->since = now;
                               walk->settling.reset();
                               walk->phase = Phase::settling;
                               return false;
                           case Phase::settling: {
                               // Settled, and the companions come up to their tiles, or six seconds on.
                               const bool settled = walk->settling.settled() && companions_on_their_tiles();
                               if (now < walk->since + 1.5 || (!settled && now < walk->since + 6.0))
                                   return false;
                               walk->first = now;
                               walk->next = 0.0;
                               walk->second_key = walk->went_on = false;
                               walk->line_at = this->lines.size();
                               switch (row.act) {
                                   case Act::up:
                                       tap(SDLK_UP);
                                       break;
                                   case Act::turn_about:
                                       tap(SDLK_DOWN, true);
                                       break;
                                   case Act::left:
                                       tap(SDLK_LEFT);
                                       break;
                                   case Act::right:
                                       tap(SDLK_RIGHT);
                                       break;
                                   case Act::talk:
                                       tap(SDLK_RETURN);
                                       break;
                               }
                               walk->phase = Phase::keyed;
                               return false;
                           }
                           case Phase::keyed: {
                               // A turn about's Up half a second after Shift+Down; judged to two seconds
                               // after the last key.
                               const double t = now - walk->first;
                               const double last = row.act == Act::turn_about ? 0.5 : 0.0;
                               if (view3d::engine->frames_drawn != walk->drawn) {
                                   walk->drawn = view3d::engine->frames_drawn;
                                   played->back().eyes.push_back({t, view3d::engine->renderer->camera.pos()});
                               }
                               if (row.act == Act::turn_about && !walk->second_key && t >= 0.5) {
                                   tap(SDLK_UP);
                                   walk->second_key = true;
                               }
                               if (t + 1e-9 >= walk->next && walk->next <= last + 2.0 + 1e-9) {
                                   Played& p = played->back();
                                   std::shared_ptr<SDL_Surface> picture;
                                   p.frames.push_back(judge_frame(t, row.name + "_" + size, &picture));
                                   if (picture && !p.picture) {
                                       p.picture = picture;
                                       p.picture_at = t;
                                   } else if (picture) {
                                       p.last_picture = picture;
                                       p.last_at = t;
                                   }
                                   while (walk->next <= t + 1e-9) walk->next += 0.1;
                               }
                               if (t < last + 2.0) return false;
                               played->back().ended =
                                   std::to_string(player.coords[0]) + "," + std::to_string(player.coords[1]);
                               walk->phase = Phase::closing;
                               walk->since = now;
                               return false;
                           }
                           case Phase::closing:
                               // A greeting or a keeper's list the keys opened is closed as a player would,
                               // by Escape; Wend's question whether to go on is answered Yes, its first
                               // choice, by Return.
                               if (window::menu_mode_depth > 0) {
                                   if (walk->last_escape < 0 || now > walk->last_escape + 0.5) {
                                       bool asked = false;
                                       for (std::size_t i = walk->line_at; i < this->lines.size(); ++i)
                                           asked = asked || this->lines[i].find(GO_ON) != std::string::npos;
                                       tap(asked && !walk->went_on ? SDLK_RETURN : SDLK_ESCAPE);
                                       walk->went_on = walk->went_on || asked;
                                       walk->last_escape = now;
                                   }
                                   walk->since = now;
                                   return false;
                               }
                               walk->last_escape = -1;
                               if (now < walk->since + 0.3) return false;
                               walk->phase = Phase::set_down;
                               return ++walk->at == walk->rows.size();
                       }
                       return false;
                   })
            .press(SDLK_UNKNOWN);
        this->keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
        EXPECT_EQ(this->play(240), 0);

        const fs::path dir = fs::path(test_support::binary_dir()) / "pictures";
        fs::create_directories(dir);
        int frames = 0, failing = 0;
        for (const Played& p : *played) {
            SCOPED_TRACE(p.row.name + " at " + size);
            std::map<std::string, std::vector<double>> by_fault;
            std::map<std::string, std::vector<double>> camera;
            for (const Frame& f : p.frames) {
                for (const std::string& why : f.faults) by_fault[why].push_back(f.after);
                if (!f.camera.empty())
                    camera["the camera " + f.camera.substr(0, f.camera.find(" ("))].push_back(f.after);
            }
            const std::vector<double> flicks = test_support::flicks_of(p.eyes);
            const bool flicks_known = (p.row.flicks_today & shape) != 0;
            if (!flicks_known)
                for (const double t : flicks) by_fault["the camera flicked between places"].push_back(t);
            else if (!flicks.empty())
                camera["the camera flicked between places (known)"] = flicks;
            else
                camera["the camera kept from flicking, though marked as flicking today"] = {0.0};
            frames += static_cast<int>(p.frames.size());
            const auto panel =
                std::count_if(p.frames.begin(), p.frames.end(), [](const Frame& f) { return f.panel; });
            const auto listed =
                std::count_if(p.frames.begin(), p.frames.end(), [](const Frame& f) { return f.listed; });
            const auto too_tall =
                std::count_if(p.frames.begin(), p.frames.end(), [](const Frame& f) { return f.panel_too_tall; });
            const bool known = (p.row.fails_today & shape) != 0;
            std::ostringstream told;
            told << "[camera sweep] " << p.row.name << " " << p.row.x << "," << p.row.y << " " << p.row.facing
                 << " at " << size << ", ended " << p.ended << ", " << p.frames.size()
                 << " frames (the panel up at " << panel << ", a list over the window at " << listed
                 << " and the panel over most of the picture at " << too_tall << ", not judged): ";
            if (by_fault.empty())
                told << (known ? "holds, though marked as failing today" : "holds");
            else {
                ++failing;
                told << (known ? "fails (known)" : "FAILS");
                for (const auto& [why, at] : by_fault) told << "; " << why << " at " << runs_of(at);
            }
            for (const auto& [where, at] : camera) told << "; (told) " << where << " at " << runs_of(at);
            std::cout << told.str() << "\n";
            for (const auto& [picture, at] :
                 {std::pair{p.picture, p.picture_at}, std::pair{p.last_picture, p.last_at}}) {
                if (!picture) continue;
                const int ms = static_cast<int>(std::lround(at * 1000));
                IMG_SavePNG(picture.get(), (dir / ("camera_sweep_" + p.row.name + "_" + size + "_" +
                                                   std::to_string(ms) + "ms.png"))
                                               .c_str());
            }
            // A frame or two of a list's opening may take longer than a tenth of a second.
            EXPECT_GE(p.frames.size(), 18u) << "the frames were not judged every tenth of a second";
            if (!known) {
                EXPECT_TRUE(by_fault.empty()) << told.str();
            }
        }
        std::cout << "[camera sweep] hand " << hand << " at " << size << ": " << played->size() << " rows, "
                  << frames << " frames judged, " << failing << " rows with a failing frame\n";
        EXPECT_FALSE(played->empty()) << "no row was played";
    }
};

// Drawn small in the shapes of 942 by 540 and 1472 by 900.
class CameraSweep942 : public CameraSweepIn<314, 180>, public ::testing::WithParamInterface<int> {};
class CameraSweep1472 : public CameraSweepIn<368, 225>, public ::testing::WithParamInterface<int> {};

TEST_P(CameraSweep942, turned_about_bumped_or_turned_the_hero_is_whole_and_alone_at_every_tenth_of_a_second) {
    sweep("942x540", SMALL, GetParam());
}

TEST_P(CameraSweep1472,
       turned_about_bumped_or_turned_the_hero_is_whole_and_alone_at_every_tenth_of_a_second) {
    sweep("1472x900", LARGE, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Hands, CameraSweep942, ::testing::Range(0, HANDS));
INSTANTIATE_TEST_SUITE_P(Hands, CameraSweep1472, ::testing::Range(0, HANDS));

}  // namespace
}  // namespace camera_sweep
}  // namespace journeys
