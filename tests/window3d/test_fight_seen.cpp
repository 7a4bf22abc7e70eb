// What a sighted player sees of a fight in the 3D window with a hired party: a hero who has hired two
// companions at Rowan's tent walks the fields until a group of five springs out, and every turn of the
// fight is watched frame by frame. Each party panel marked as acting sits under the figure of the one
// acting; a companion's blow ends at the enemy its line names; the five name plates stand whole inside
// the frame. Pictures go to build/pictures/fight_seen_*.png for people to look at.
// And in three fights with wolves that intimidate, goblins that feint and a shaman who heals, every
// act is watched: each doer goes at the one its line names (a heal at the one it heals, or in place
// on itself), everyone on the stage, the party too, stands whole above the fight's lines, an enemy
// coming at the party stays in sight above them, every plate
// stands in the row in the order of the figures, and the hero's sword arm rises once its line is
// said. The view at each act goes to build/pictures/acts_seen_*.png, the lines and the acts to
// build/pictures/acts_seen_lines.txt.
// Run it alone with: GRAVINDOR_TEST_ALONE=1 build/test_window3d --gtest_filter='FightSeen.*:ActsSeen.*'
#include <SDL2/SDL_image.h>

#include <array>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <map>
#include <set>

#include "combat/screen.h"
#include "speech/idlehooks.h"
#include "tables/tables.h"
#include "tests/journeys/journey_fixture.h"
#include "view3d/battle3d.h"
#include "view3d/node.h"
#include "window/raster.h"

namespace journeys {
namespace {

constexpr int kWidth = 800, kHeight = 500;
// How far inside the frame's sides a plate must stand.
constexpr int kMargin = 4;
// Seeds whose draws, from the walk's first key to the encounter's size, bring five at once in the
// flat window; the 3D view draws on its own generators, so the first of them is enough there too.
constexpr std::array<std::uint64_t, 4> kFiveAtOnce = {8, 10, 18, 21};

// The fight's scene, while it is on.
battle3d::Battle3D* stage() {
    auto* b = dynamic_cast<battle3d::Battle3D*>(combat_hooks::battle_scene());
    return b && b->active ? b : nullptr;
}

// Where a stage place 1.2 above the ground falls across the window, by the scene's own camera,
// in pixels; nothing behind the camera.
std::optional<double> across(battle3d::Battle3D& b, double x, double y, int width) {
    view3d::Renderer3D& r = b.r;
    const osg::Vec3d hpr = r.camera.hpr();
    const osg::Matrixd view = view3d::view_matrix(r.camera.pos(), hpr.x(), hpr.y(), hpr.z());
    const osg::Vec4d eye = osg::Vec4d(battle3d::ARENA.first + x, battle3d::ARENA.second + y, 1.2, 1.0) * view;
    if (eye.z() >= 0) return std::nullopt;
    const osg::Vec4d clip = eye * r.eng.camera()->getProjectionMatrix();
    if (clip.w() <= 0) return std::nullopt;
    return (clip.x() / clip.w() + 1) / 2 * width;
}

// The runs of pixels along row `y` of the overlay for which `in` holds: [first, last] each.
std::vector<std::pair<int, int>> runs(SDL_Surface* o, int y, const std::function<bool(SDL_Color)>& in) {
    std::vector<std::pair<int, int>> out;
    for (int x = 0; x < o->w; ++x) {
        if (!in(raster::get_pixel(o, x, y))) continue;
        if (!out.empty() && out.back().second == x - 1)
            out.back().second = x;
        else
            out.push_back({x, x});
    }
    return out;
}

bool white(SDL_Color c) {
    return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
}

// One turn of a party member as the frames showed it.
struct PanelSeen {
    std::string who;
    double figure_x = 0;                 // where its figure stands across the window
    std::vector<double> others_x;        // where the rest of the party stand
    std::optional<std::pair<int, int>> panel;  // the panel drawn as acting: left and right edge
    std::vector<std::pair<int, int>> all;      // every panel, left to right
    std::vector<double> figures;               // every figure of the party, left to right
};

// One companion's blow: what its line named and which enemy it ended nearest.
struct Charge {
    std::string line;
    std::string named;
    std::string nearest;
    double gone = 0;  // how far from its place it went
};

class FightSeen : public Journey {
  protected:
    void SetUp() override {
        ::setenv("GRAVINDOR_W", std::to_string(kWidth).c_str(), 1);
        ::setenv("GRAVINDOR_H", std::to_string(kHeight).c_str(), 1);
        Journey::SetUp();
    }
    void TearDown() override {
        Journey::TearDown();
        ::unsetenv("GRAVINDOR_W");
        ::unsetenv("GRAVINDOR_H");
    }

    // Called on every frame of the game: follows the turn on the stage.
    void watch() {
        battle3d::Battle3D* b = stage();
        SDL_Surface* o = view3d::overlay.get();
        if (!b || !o || o->w != kWidth) {
            turn_of = {};
            lines_at_last_frame = lines.size();
            return;
        }
        const gravindor::fighter act = b->act;
        const bool party_side = act.is_hero() || (act.as_monster() && act.as_monster()->side == "ally");
        if (!(act == turn_of)) {
            end_turn(*b);
            turn_of = act;
            named.reset();
            farthest = 0;
            // The turn's first line may come before its first frame.
            heard = lines_at_last_frame;
            if (party_side) panels.push_back(PanelSeen{act.name()});
        }
        // A menu drawn over the view hides the panels: they are looked at once it is gone.
        if (party_side && window::menu_mode_depth == 0 && !panels.empty() && !panels.back().panel)
            panels.back() = panel_of(*b, act, o);
        const gravindor::monster* m = act.as_monster();
        if (m && m->side == "ally") {
            for (; heard < lines.size(); ++heard) {
                const std::string& line = lines[heard];
                if (named || line.rfind(m->name + " ", 0) != 0 || line.find("protect") != std::string::npos)
                    continue;
                std::size_t best = 0;
                for (const auto& e : player.enemies) {
                    const std::string shown = gravindor::fighter(e).display_name();
                    if (e && line.find(shown) != std::string::npos && shown.size() > best) {
                        best = shown.size();
                        named = {line, e.get()};
                    }
                }
            }
            auto it = b->actors.find(m);
            if (it != b->actors.end()) {
                const osg::Vec3d p = it->second->root.pos();
                const double gone = std::hypot(p.x() - battle3d::ARENA.first - it->second->home.first,
                                               p.y() - battle3d::ARENA.second - it->second->home.second);
                if (gone >= farthest) {
                    farthest = gone;
                    farthest_at = {p.x() - battle3d::ARENA.first, p.y() - battle3d::ARENA.second};
                }
            }
        }
        if (party_side && window::menu_mode_depth == 0 && plates_seen < 2 &&
            std::count_if(player.enemies.begin(), player.enemies.end(),
                          [](const auto& e) { return e && e->hp[0] > 0; }) == 5)
            look_at_plates(*b, o);
        // The view as the player sees it, a moment later, once the overlay has gone up with it.
        if (grab_at && game_clock::now() >= *grab_at && window::menu_mode_depth == 0) {
            grab_at.reset();
            IMG_SavePNG(view3d::engine->grab_frame().get(),
                        (fs::path(test_support::binary_dir()) / "pictures" / grab_name).c_str());
        }
        lines_at_last_frame = lines.size();
    }

    void end_turn(battle3d::Battle3D& b) {
        if (!named) return;
        Charge c{named->first, named->second->name, "", farthest};
        double best = 1e9;
        for (const auto& [who, actor] : b.actors) {
            if (actor->side != "enemy") continue;
            const double d = std::hypot(farthest_at.first - actor->home.first, farthest_at.second - actor->home.second);
            if (d < best) best = d, c.nearest = who->name;
        }
        charges.push_back(c);
        named.reset();
    }

    PanelSeen panel_of(battle3d::Battle3D& b, const gravindor::fighter& act, SDL_Surface* o) {
        PanelSeen seen{act.name()};
        auto place_of = [&](const gravindor::fighter& f) -> std::optional<double> {
            if (f.is_hero()) return across(b, battle3d::HERO_X, battle3d::HERO_Y, o->w);
            auto it = b.actors.find(f.as_monster());
            if (it == b.actors.end()) return std::nullopt;
            return across(b, it->second->home.first, it->second->home.second, o->w);
        };
        seen.figure_x = place_of(act).value_or(-1e9);
        std::vector<gravindor::fighter> party{gravindor::fighter(player)};
        for (const auto& m : player.allies)
            if (m && m->hp[0] > 0) party.emplace_back(m);
        for (const auto& f : party)
            if (!(f == act))
                if (auto x = place_of(f)) seen.others_x.push_back(*x);
        // Along the panels' lower part, below their lines of text: the acting one's thick white
        // border shows as two runs of white.
        const SDL_Rect area = gravindor::combat_screen_areas(o->w, o->h).second;
        const auto edges = runs(o, area.y + area.h - 12, white);
        if (edges.size() == 2 && edges[0].second - edges[0].first >= 2)
            seen.panel = std::pair{edges[0].first, edges[1].second};
        // Every panel, as the same row shows them painted.
        seen.all = runs(o, area.y + area.h - 12, [](SDL_Color c) { return c.a > 0; });
        for (const auto& f : party)
            if (auto x = place_of(f)) seen.figures.push_back(*x);
        std::sort(seen.figures.begin(), seen.figures.end());
        return seen;
    }

    // The plates along their middle row: one run of painted pixels each.
    // The plates above the fight's lines: each a patch of painted pixels apart from the others.
    void look_at_plates(battle3d::Battle3D& b, SDL_Surface* o) {
        const int below = gravindor::combat_dialogue_area(o->w, o->h).y;
        std::vector<int> label(static_cast<std::size_t>(o->w * below), -1);
        std::vector<SDL_Rect> found;
        for (int y0 = 0; y0 < below; ++y0)
            for (int x0 = 0; x0 < o->w; ++x0) {
                if (label[y0 * o->w + x0] >= 0 || raster::get_pixel(o, x0, y0).a == 0) continue;
                const int id = static_cast<int>(found.size());
                int x_min = x0, x_max = x0, y_min = y0, y_max = y0;
                std::vector<std::pair<int, int>> todo{{x0, y0}};
                label[y0 * o->w + x0] = id;
                while (!todo.empty()) {
                    const auto [x, y] = todo.back();
                    todo.pop_back();
                    x_min = std::min(x_min, x), x_max = std::max(x_max, x);
                    y_min = std::min(y_min, y), y_max = std::max(y_max, y);
                    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= o->w || ny >= below || label[ny * o->w + nx] >= 0) continue;
                        if (raster::get_pixel(o, nx, ny).a == 0) continue;
                        label[ny * o->w + nx] = id;
                        todo.push_back({nx, ny});
                    }
                }
                found.push_back({x_min, y_min, x_max - x_min + 1, y_max - y_min + 1});
            }
        plate_rows.push_back(found);
        ally_actors = 0;
        for (const auto& [who, actor] : b.actors) ally_actors += actor->side == "ally";
        ++plates_seen;
        const fs::path dir = fs::path(test_support::binary_dir()) / "pictures";
        fs::create_directories(dir);
        IMG_SavePNG(o, (dir / ("fight_seen_five_" + std::to_string(plates_seen) + "_overlay.png")).c_str());
        grab_at = game_clock::now() + 0.1;
        grab_name = "fight_seen_five_" + std::to_string(plates_seen) + ".png";
    }

    // A new hero with two companions hired at Rowan's tent, set down in the fields, where the
    // creatures named roam and spring out at every step, watched on every frame from then on. The
    // hero, of the strength given and with the weapon given, is never felled (its player taking
    // `think` seconds over each of its menus); the creatures, made over by `make`, outlast a
    // companion's blows and hurt nobody, so that everyone's turn comes again and again.
    void hire_two_and_go_to_the_fields(std::vector<std::string> creatures, int strength,
                                       std::function<void(Json&)> make, std::optional<std::string> weapon = {},
                                       double think = 0.0) {
        new_game("tess");
        test_support::attack_every_round(lines, think);

        // Out of the castle gate on foot into Emberwick, and two companions hired at Rowan's tent.
        place("down to the castle gate", 1, 10, 2, "down", [this] {
            return window::menu_mode_depth == 0 && said_since("Your Quest Journal has been updated!", npos);
        });
        keys->after(0.5).hold(SDLK_UP, 2.0);
        place("into the mustering tent", 2, 29, 23, "left", [] { return player.map == 2; });
        step("asking Rowan for company",
             [] {
                 bag.gold = std::max(bag.gold, 100);
                 return true;
             })
            .after(1.0)
            .press(SDLK_RETURN);
        for (const char* n : {"first", "second"}) {
            press_after(std::string("recruiting the ") + n, "Recruit a party member (1 of 5)");
            press_after(std::string("choosing the ") + n, "Who would you like to recruit?");
            press_after(std::string("hiring the ") + n, "Yes (1 of 2)");
        }
        press_after("leaving the tent", "Recruit a party member (1 of 5)", SDLK_ESCAPE);

        step("into the fields", [this, creatures, strength, make, weapon] {
            if (player.party.size() != 2 || window::menu_mode_depth > 0) return false;
            std::vector<std::string> ids;
            for (const std::string& name : creatures)
                for (const auto& [key, rec] : tables::monsters_by_id)
                    if (rec && rec->at("name") == name) {
                        ids.push_back(key);
                        (*rec)["hp"] = 60;
                        (*rec)["ap"] = 0;
                        make(*rec);
                    }
            in_the_fields(strength, 500, 90000, "up");
            if (weapon) player.weapon = *weapon;
            player.time = {12, 0};
            for (Json& zone : (*world_list[3].info)["zone_dicts"]) {
                if (zone.value("name", "") != "Emberwick fields") continue;
                zone["monsters"] = zone["night_monsters"] = ids;
                zone["monster_chance"] = zone["night_monster_chance"] = 0;
            }
            idlehooks::add_idle_hook(this, [this] { on_frame ? on_frame() : watch(); });
            return_to_main();
            return true;
        }).press(SDLK_UNKNOWN);
    }

    std::function<void()> on_frame;  // what is watched on every frame, `watch` unless given
    gravindor::fighter turn_of;
    std::size_t heard = 0, lines_at_last_frame = 0;
    std::optional<std::pair<std::string, const gravindor::monster*>> named;
    double farthest = 0;
    std::pair<double, double> farthest_at;
    std::vector<PanelSeen> panels;
    std::vector<Charge> charges;
    std::vector<std::vector<SDL_Rect>> plate_rows;
    int ally_actors = -1;
    std::optional<double> grab_at;
    std::string grab_name;
    int plates_seen = 0;
};

TEST_F(FightSeen, a_hired_party_fights_five_panels_under_figures_blows_at_the_named_plates_whole) {
    hire_two_and_go_to_the_fields(
        {"Vampire Bat", "Cave Bat", "Wisp", "Moon Wolf", "Grey Wolf"}, 5000, [](Json& rec) {
            rec["spells"] = Json::array();
            rec["abilities"] = Json::array();
        });
    // Walks on after each fight until five have come out at once.
    for (std::size_t attempt = 0; attempt < kFiveAtOnce.size(); ++attempt) {
        step("walking on " + std::to_string(attempt), [this, attempt] {
            if (!player.enemies.empty() || window::menu_mode_depth > 0) return false;
            if (plates_seen > 0) player.repelling = 1000000;
            rng::seed(kFiveAtOnce[attempt]);
            return true;
        })
            .after(1.0)
            .hold(SDLK_UP, 0.6);
        step("the fight is over " + std::to_string(attempt),
             [this] { return player.enemies.empty() && window::menu_mode_depth == 0; })
            .after(1.0)
            .press(SDLK_UNKNOWN);
    }
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(90), 0);

    {
        std::ifstream log(window::rel_path("/data/Errors.log"));
        std::stringstream text;
        text << log.rdbuf();
        EXPECT_EQ(text.str().find("[render3d] ally"), std::string::npos) << text.str().substr(0, 3000);
    }
    std::string fights;
    for (const std::string& line : test_support::fights_opened(lines)) fights += "  " + line + "\n";
    ASSERT_GT(plates_seen, 0) << "no five came out at once:\n" << fights;
    ASSERT_EQ(player.party.size(), 2u);
    EXPECT_EQ(ally_actors, 2) << "the companions stand on the stage";
    for (const auto& plates : plate_rows) {
        EXPECT_EQ(plates.size(), 5u) << "five plates, each apart from its neighbours";
        for (const SDL_Rect& p : plates) {
            EXPECT_GE(p.x, kMargin) << "a plate is cut by the frame's left edge";
            EXPECT_LE(p.x + p.w, kWidth - kMargin) << "a plate is cut by the frame's right edge";
        }
    }

    int hero_turns = 0, ally_turns = 0;
    for (const PanelSeen& p : panels) {
        SCOPED_TRACE(p.who);
        ASSERT_TRUE(p.panel) << "no panel marked as acting";
        (p.who == player.name ? hero_turns : ally_turns) += 1;
        const double middle = (p.panel->first + p.panel->second) / 2.0;
        EXPECT_GE(p.figure_x, p.panel->first - 0.5) << "the figure stands left of its panel";
        EXPECT_LE(p.figure_x, p.panel->second + 0.5) << "the figure stands right of its panel";
        // The panels in a row left to right, each under the figure that stands in its place there.
        EXPECT_EQ(p.all.size(), p.figures.size());
        for (std::size_t k = 0; k < p.all.size() && k < p.figures.size(); ++k) {
            EXPECT_GE(p.figures[k], p.all[k].first - 0.5) << "panel " << k << " of " << p.all.size();
            EXPECT_LE(p.figures[k], p.all[k].second + 0.5) << "panel " << k << " of " << p.all.size();
        }
        for (double other : p.others_x)
            EXPECT_LT(std::abs(middle - p.figure_x), std::abs(middle - other))
                << "the panel at " << middle << " stands nearer another figure (" << other
                << ") than its own (" << p.figure_x << ")";
    }
    EXPECT_GT(hero_turns, 0);
    EXPECT_GT(ally_turns, 1);

    ASSERT_GT(charges.size(), 2u);
    for (const Charge& c : charges) {
        EXPECT_EQ(c.nearest, c.named) << c.line << " (went " << c.gone << ")";
    }
}


// Where a stage place on the ground falls in the window by the scene's camera, as fractions across
// (0 left, 1 right) and down (0 top, 1 bottom); nothing behind the camera.
std::optional<std::pair<double, double>> on_screen(battle3d::Battle3D& b, double x, double y, double z = 0.0) {
    view3d::Renderer3D& r = b.r;
    const osg::Vec3d hpr = r.camera.hpr();
    const osg::Matrixd view = view3d::view_matrix(r.camera.pos(), hpr.x(), hpr.y(), hpr.z());
    const osg::Vec4d eye = osg::Vec4d(battle3d::ARENA.first + x, battle3d::ARENA.second + y, z, 1.0) * view;
    if (eye.z() >= 0) return std::nullopt;
    const osg::Vec4d clip = eye * r.eng.camera()->getProjectionMatrix();
    if (clip.w() <= 0) return std::nullopt;
    return std::pair{(clip.x() / clip.w() + 1) / 2, (1 - clip.y() / clip.w()) / 2};
}

// One act as the frames showed it: whom its line names and where its doer went.
struct ActSeen {
    std::string line;
    std::string doer, named;
    bool itself = false;  // its act is on itself (a heal): it stays where it stands
    double gone = 0;       // how far from its place it went
    std::string nearest;   // of the named one's side, who stood nearest where it went
};

class ActsSeen : public FightSeen {
  protected:
    struct Fighter {
        gravindor::fighter f;
        std::string side;  // "enemy" or "ally"
        battle3d::Slot home;
        std::optional<battle3d::Slot> at;  // where its figure stands now
    };
    // Everyone on the stage with a figure.
    std::vector<Fighter> stage_fighters(battle3d::Battle3D& b) {
        std::vector<Fighter> out;
        if (b.hero) {
            const osg::Vec3d p = b.hero->fig->root.pos();
            out.push_back({gravindor::fighter(player), "ally", {battle3d::HERO_X, battle3d::HERO_Y},
                           battle3d::Slot{p.x() - battle3d::ARENA.first, p.y() - battle3d::ARENA.second}});
        }
        for (const auto& [who, a] : b.actors) {
            if (a->dying) continue;
            const osg::Vec3d p = a->root.pos();
            out.push_back({a->c, a->side, a->home,
                           battle3d::Slot{p.x() - battle3d::ARENA.first, p.y() - battle3d::ARENA.second}});
        }
        return out;
    }

    void watch_acts() {
        battle3d::Battle3D* b = stage();
        SDL_Surface* o = view3d::overlay.get();
        if (!b || !o || o->w != kWidth) {
            finish_act();
            act_of = {};
            lines_before = lines.size();
            return;
        }
        const auto fighters = stage_fighters(*b);
        if (!(b->act == act_of)) {
            finish_act();
            act_of = b->act;
            act_from = lines_before;
            farthest = 0;
            hero_raise = act_of.is_hero() ? 0.0 : -1e9;
            pictured = false;
            hp_at_start.clear();
            for (const Fighter& f : fighters) hp_at_start[f.f.name()] = f.f.hp()[0];
        }
        for (const Fighter& f : fighters) {
            const double gone = std::hypot(f.at->first - f.home.first, f.at->second - f.home.second);
            if (act_of && f.f == act_of && gone >= farthest) {
                farthest = gone, farthest_at = *f.at;
                // The view as the player sees it once the doer has gone most of its way.
                if (!pictured && pictures < 12 && gone > 1.0 && window::menu_mode_depth == 0) {
                    pictured = true;
                    const fs::path dir = fs::path(test_support::binary_dir()) / "pictures";
                    fs::create_directories(dir);
                    std::string name = lines.empty() ? std::string("act") : lines.back().substr(0, 40);
                    for (char& c : name)
                        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                    grab_at = game_clock::now() + 0.35;
                    grab_name = "acts_seen_" + std::to_string(++pictures) + "_" + name + ".png";
                }
            }
            // Everyone on the stage stands above the fight's lines, feet and all: the party as much
            // as the enemies, so that whom a line names is seen whole, not just a head over the text.
            // (A figure just made stands nowhere on the stage till its first frame.)
            if (const auto feet = on_screen(*b, f.at->first, f.at->second);
                std::hypot(f.at->first, f.at->second) < 60 &&
                (!feet || feet->second > gravindor::combat_dialogue_area(o->w, o->h).y / double(o->h)))
                under_the_lines[f.f.name()] = std::max(under_the_lines[f.f.name()], feet ? feet->second : 9.0);
            // An enemy on its way to the party is seen above the fight's lines (or no lower than it
            // stood, where its place is lower already), inside the frame.
            if (f.side == "enemy" && gone > 0.3) {
                const auto feet = on_screen(*b, f.at->first, f.at->second);
                const auto home = on_screen(*b, f.home.first, f.home.second);
                const double top = std::max(gravindor::combat_dialogue_area(o->w, o->h).y / double(o->h),
                                            home ? home->second : 0.0);
                if (!feet || feet->second > top + 0.005 || feet->first < 0.02 || feet->first > 0.98)
                    out_of_sight.insert(f.f.name() + (feet ? " at " + std::to_string(feet->first) + ", " +
                                                                 std::to_string(feet->second)
                                                           : std::string(" behind the camera")));
            }
        }
        if (grab_at && game_clock::now() >= *grab_at) {
            grab_at.reset();
            IMG_SavePNG(view3d::engine->grab_frame().get(),
                        (fs::path(test_support::binary_dir()) / "pictures" / grab_name).c_str());
        }
        if (window::menu_mode_depth == 0) look_at_plates(*b, o, fighters);
        // The hero's blow: how high the sword arm goes once the hero's line of it has been said.
        if (act_of.is_hero() && b->hero && b->hero->fig->fig) {
            const avatar::Figure& fig = *b->hero->fig->fig;
            for (std::size_t i = act_from; i < lines.size(); ++i)
                if (lines[i].rfind("You ", 0) == 0 && lines[i].find(" at ") != npos) {
                    if (const avatar::Joint* arm = fig.find_joint("upper_arm_r"))
                        hero_raise = std::max(hero_raise, -arm->hpr.y);
                    break;
                }
            hero_holds = fig.find_joint("held") != nullptr;
        }
        lines_before = lines.size();
    }

    // The plates as the overlay shows them, each told by its width: the name it was written for.
    void look_at_plates(battle3d::Battle3D& b, SDL_Surface* o, const std::vector<Fighter>& fighters) {
        const SDL_Rect band = gravindor::combat_screen_areas(o->w, o->h).first;
        const int y = band.y + 12;  // through the plates' upper part, where they are whole across
        const auto found = runs(o, y, [](SDL_Color c) { return c.a > 0; });
        std::vector<const Fighter*> enemies;
        for (const Fighter& f : fighters)
            if (f.side == "enemy" && f.f.hp()[0] > 0) enemies.push_back(&f);
        if (found.size() != enemies.size() || enemies.size() < 2) return;
        for (int size = 20; size >= 12; size -= 2) {
            TTF_Font* font = window::get_font(size);
            std::vector<std::string> whose;
            for (const auto& [left, right] : found) {
                const int w = right - left + 1 - 18;
                std::vector<std::string> fits;
                for (const Fighter* e : enemies)
                    if (std::abs(raster::render_text(font, e->f.name(), {255, 255, 255, 255})->w - w) <= 1)
                        fits.push_back(e->f.name());
                if (fits.size() != 1) break;
                whose.push_back(fits.front());
            }
            if (whose.size() != found.size()) continue;
            std::vector<std::pair<double, std::string>> across_view;
            for (const Fighter* e : enemies)
                if (auto at = on_screen(b, e->home.first, e->home.second))
                    across_view.push_back({at->first, e->f.name()});
            std::sort(across_view.begin(), across_view.end());
            std::vector<std::string> figures;
            for (const auto& [x, name] : across_view) figures.push_back(name);
            ++plates_checked;
            if (figures != whose)
                plates_astray.insert("plates " + testing::PrintToString(whose) + ", figures " +
                                     testing::PrintToString(figures));
            return;
        }
    }

    void finish_act() {
        if (!act_of) return;
        if (act_of.is_hero() && hero_raise >= 0) {
            hero_raises.push_back(hero_raise);
            hero_raise = -1e9;
        }
        battle3d::Battle3D* b = stage();
        const std::string doer = act_of.name();
        std::vector<Fighter> fighters = b ? stage_fighters(*b) : std::vector<Fighter>{};
        std::string doer_side;
        for (const Fighter& f : fighters)
            if (f.f == act_of) doer_side = f.side;
        const gravindor::fighter did = act_of;
        act_of = {};
        if (doer_side.empty()) return;
        auto lower = [](std::string t) {
            for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return t;
        };
        // The act's line: the first of the turn that its doer says it does. The hero's begin "You".
        ActSeen seen;
        for (std::size_t i = act_from; i < lines.size() && seen.line.empty(); ++i) {
            const std::string l = lower(lines[i]);
            const bool own = did.is_hero() ? l.rfind("you ", 0) == 0 && l.find("health:") == npos
                                           : l.rfind(lower(doer) + " ", 0) == 0;
            if (own && l.find("protect") == npos && l.find("wakes") == npos && l.find("asleep") == npos)
                seen.line = lines[i];
        }
        if (seen.line.empty()) return;
        seen.doer = doer;
        std::size_t best = 0;
        for (const Fighter& f : fighters) {
            if (f.f == did) continue;
            const std::string n = lower(f.f.name());
            if (lower(seen.line).find(n) != npos && n.size() > best) best = n.size(), seen.named = f.f.name();
        }
        // A heal names no one: the one it is for is the one whose health went up.
        if (seen.named.empty())
            for (const Fighter& f : fighters)
                if (hp_at_start.count(f.f.name()) && f.f.hp()[0] > hp_at_start[f.f.name()]) {
                    seen.named = f.f.name();
                    seen.itself = f.f == did;
                }
        if (seen.named.empty()) return;
        seen.gone = farthest;
        std::string named_side;
        for (const Fighter& f : fighters)
            if (f.f.name() == seen.named) named_side = f.side;
        // As the player sees it: of the named one's side, the one seen nearest across the view to
        // where the doer went.
        double nearest = 1e9;
        const auto went = b ? on_screen(*b, farthest_at.first, farthest_at.second, 1.2) : std::nullopt;
        const double went_across = went ? went->first : 0.0;
        for (const Fighter& f : fighters) {
            if (f.f == did || f.side != named_side || !went) continue;
            const auto there = on_screen(*b, f.home.first, f.home.second, 1.2);
            if (there && std::abs(there->first - went_across) < nearest)
                nearest = std::abs(there->first - went_across), seen.nearest = f.f.name();
        }
        acts.push_back(seen);
    }

    gravindor::fighter act_of;
    std::size_t act_from = 0, lines_before = 0;
    std::map<std::string, int> hp_at_start;
    battle3d::Slot farthest_at{0, 0};
    std::vector<ActSeen> acts;
    std::set<std::string> out_of_sight;
    std::map<std::string, double> under_the_lines;  // who stood in the band the lines cover, how low
    int plates_checked = 0;                // frames on which every plate was told by its name
    std::set<std::string> plates_astray;   // the orders, left to right, where they differed
    double hero_raise = -1e9;          // this turn of the hero's, once its line was said
    std::vector<double> hero_raises;   // every turn of the hero's
    bool hero_holds = false;           // the hero's figure holds its weapon
    bool pictured = false;             // this act's picture is taken
    int pictures = 0;
};

TEST_F(ActsSeen, in_three_fights_every_act_goes_at_whom_its_line_names_and_each_plate_stands_over_its_figure) {
    on_frame = [this] { watch_acts(); };
    // Wolves that intimidate, goblins that feint and a shaman who heals the hurt among them; a
    // hero with a short sword, whose player takes a moment over each choice.
    // A hero of little strength and foes of little health: a heal ticks once for every point its
    // one lacks, so health in thousands would tick for minutes.
    hire_two_and_go_to_the_fields({"Dire Wolf", "Goblin Scout", "Goblin Shaman", "Cave Bat", "Grey Wolf"}, 60,
                                  [](Json& rec) {
                                      const std::string name = rec.at("name");
                                      // Those who intimidate, feint and heal outlast two of the
                                      // hero's blows; the rest fall to anyone's first, so the
                                      // fights are short.
                                      const bool lasting = name == "Dire Wolf" || name == "Goblin Scout" ||
                                                           name == "Goblin Shaman";
                                      rec["hp"] = lasting ? 60 : 1;
                                      rec["spells"] = name == "Goblin Shaman" ? Json::array({"heal"}) : Json::array();
                                      rec["abilities"] = name == "Dire Wolf"      ? Json::array({"intimidate"})
                                                         : name == "Goblin Scout" ? Json::array({"feint"})
                                                                                  : Json::array();
                                  },
                                  std::string("a short sword"), 0.75);
    // Walks on after each fight until three have been fought; the walks after them bring no more.
    // The first walk is seeded to bring five at once.
    for (std::size_t walk = 0; walk < 10; ++walk) {
        step("walking on " + std::to_string(walk), [this, walk] {
            if (!player.enemies.empty() || window::menu_mode_depth > 0) return false;
            if (walk == 0) rng::seed(kFiveAtOnce[0]);
            if (test_support::fights_opened(lines).size() >= 3) player.repelling = 1000000;
            return true;
        })
            .after(1.0)
            .hold(SDLK_UP, 0.6);
        step("walked " + std::to_string(walk), [this] { return player.enemies.empty() && window::menu_mode_depth == 0; })
            .after(1.0)
            .press(SDLK_UNKNOWN);
    }
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(600), 0);
    {
        fs::create_directories(fs::path(test_support::binary_dir()) / "pictures");
        std::ofstream dump(fs::path(test_support::binary_dir()) / "pictures" / "acts_seen_lines.txt");
        for (const std::string& l : lines) dump << l << "\n";
        for (const ActSeen& a : acts)
            dump << "act: " << a.line << " | for " << a.named << (a.itself ? " (itself)" : "") << " | went "
                 << a.gone << " | nearest " << a.nearest << "\n";
    }
    std::string fights;
    for (const std::string& line : test_support::fights_opened(lines)) fights += "  " + line + "\n";
    EXPECT_GE(test_support::fights_opened(lines).size(), 3u) << fights;

    int toward = 0, on_itself = 0;
    std::map<std::string, int> kinds;
    for (const ActSeen& a : acts) {
        SCOPED_TRACE(a.line + " (by " + a.doer + ", for " + a.named + ")");
        if (a.itself) {
            ++on_itself;
            EXPECT_LT(a.gone, 0.3) << "an act on itself is done where it stands";
            continue;
        }
        EXPECT_GT(a.gone, 0.5) << "it never moved";
        EXPECT_EQ(a.nearest, a.named) << "went " << a.gone;
        toward += a.gone > 0.5 && a.nearest == a.named;
        for (const char* kind : {"intimidates", "feints", "casts heal", "lunge"})
            if (a.line.find(kind) != npos) ++kinds[kind];
    }
    std::cout << "acts toward their named one: " << toward << " of " << acts.size() - on_itself
              << " watched, " << on_itself << " on the doer itself\n";
    EXPECT_GT(acts.size(), 10u);
    for (const char* kind : {"intimidates", "feints"}) EXPECT_GT(kinds[kind], 0) << "no act that " << kind;
    EXPECT_TRUE(out_of_sight.empty()) << "an enemy went out of sight: " << testing::PrintToString(out_of_sight);
    EXPECT_TRUE(under_the_lines.empty()) << "feet under the top of the fight's lines (as a share of the "
                                            "window's height, down): "
                                         << testing::PrintToString(under_the_lines);

    // "You lunge at ..., a short sword leading the way": the sword in hand, the arm raised to strike.
    EXPECT_TRUE(hero_holds) << "the hero's figure holds no weapon";
    ASSERT_FALSE(hero_raises.empty()) << "the hero never struck";
    for (double raise : hero_raises) EXPECT_GT(raise, 100.0) << "the hero's arm stays down after the line";

    EXPECT_GT(plates_checked, 0) << "the plates were never told apart";
    EXPECT_TRUE(plates_astray.empty()) << "the plates left to right against the figures left to right:\n"
                                       << testing::PrintToString(plates_astray);
}
}  // namespace
}  // namespace journeys
