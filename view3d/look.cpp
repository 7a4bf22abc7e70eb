#include "view3d/look.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/game_context.h"
#include "hero/hero.h"
#include "world/maps.h"
#include "base/pyrules.h"
#include "base/state_record.h"
#include "sensing/sensing.h"
#include "world/world_objects.h"
#include "world_sound/world_sound.h"
#include "props/fixtures.h"
#include "props/hangings.h"
#include "props/sky_model.h"
#include "props/sky_parts.h"
#include "tables/string_utilities.h"
#include "view3d/map_build.h"
#include "view3d/probe.h"

namespace look {

using gravindor::GameContext;

const std::map<std::string, std::string, std::less<>> GROUND = {
    {"grasslands", "green grass"},
    {"sand", "pale sand"},
    {"water", "water"},
    {"snow", "white snow"},
    {"forest", "a forest floor of leaves and roots"},
    {"stone", "cobblestones"},
    {"wood", "wooden planks"},
    {"cobbles", "cobblestones"},
    {"flagstones", "flagstone paving"},
    {"earth", "packed earth"},
    {"floor", "a plain floor"},
    {"temple floor", "polished temple floor"},
    {"marble", "smooth marble"},
    {"shore", "wet sand"},
    {"brick", "brick paving"},
};

namespace {

// The map and part whose summary was told last: told once each time the hero comes into a part.
std::string told_part;
const state_record::Register told_part_state = GRAVINDOR_STATE(
    "look::(anonymous namespace)::", Lasts::game, Stage::sound_and_view, [] { told_part.clear(); }, told_part);

}  // namespace

namespace {

constexpr double deg = M_PI / 180.0;

GameContext& game(const ViewWorld& w) {
    if (!w.g) throw std::runtime_error("the view has no game to read");
    return *w.g;
}

const std::string* ground_of(std::string_view key) {
    auto it = GROUND.find(key);
    return it == GROUND.end() || it->second.empty() ? nullptr : &it->second;
}

double elevation(const view3d::SkyVec& v) {
    return std::asin(std::clamp(v[2], -1.0, 1.0)) / deg;
}

bool season_mark(const Json& d) {
    auto it = d.find("season");
    return it != d.end() && py::truthy(*it);
}

// The tilted view tells what its picture shows: a thing out of the picture (behind the hero, off to
// the side, above its top edge) is left out. Where nothing is drawn everything counts as shown.
bool shown(const ViewWorld& w, double x, double y, double z) {
    return !w.in_picture || w.in_picture({x, y, z});
}
// The height at which a thing hung from the ceiling is looked for.
constexpr double CEILING_THING = 3.1;

std::string strip_stops(std::string text) {
    while (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

std::string ground_words(const ViewWorld& w, const MapInfo& info, int x, int y) {
    const std::string terr = w.terrain_key ? w.terrain_key(info, x, y) : std::string("floor");
    // A pool or a river the map draws as water is water, whatever the footsteps of the ground
    // around it say; a bridge over it is said as its deck is drawn.
    if (const view3d::Tile t{x, y}; info.bays.contains(t)) {
        if (!view3d::bridged(info, t, terr)) return GROUND.at("water");
        if (const std::string* words = ground_of(view3d::BRIDGE_TEXTURE)) return *words;
    }
    const std::string tex = view3d::ground_texture_name(info, terr);
    if (const std::string* words = ground_of(tex)) return *words;
    if (const std::string* words = ground_of(terr)) return *words;
    return "the ground";
}

// ---- The sky

bool under_a_roof(const MapInfo& info, view3d::Tile t) {
    return info.indoor || info.rooms.contains(t);
}

// Whether the sun or the moon that way is in the picture, where the sky dome draws it.
bool in_the_sky_drawn(const ViewWorld& w, const view3d::SkyVec& v) {
    constexpr double FAR_IN_THE_SKY = 100.0;
    return shown(w, w.camera[0] + v[0] * FAR_IN_THE_SKY, w.camera[1] + v[1] * FAR_IN_THE_SKY,
                 w.camera[2] + v[2] * FAR_IN_THE_SKY);
}

std::string sky_report(const ViewWorld& w, bool overhead) {
    GameContext& g = game(w);
    const double rise = g.NIGHT_ENDS, set = g.NIGHT_STARTS, hour = w.hour();
    const view3d::SkyVec s = view3d::sun_vector(hour, rise, set);
    const view3d::SkyVec m = view3d::moon_vector(hour, rise, set);
    const double es = elevation(s), em = elevation(m);
    std::vector<std::string> bits;
    // The words follow the sky the view draws: from the moment its day colours begin to come up
    // over the horizon, before the sun is up, until they have gone after sunset.
    if (sky::sky_tints(s[2], m[2], 0.0).day > 0) {
        if (es < 14 && hour < 12)
            bits.push_back("The sky glows rose and gold with the dawn");
        else if (es < 14)
            bits.push_back("The sky glows rose and gold with the sunset");
        else
            bits.push_back("A clear blue sky stretches above, with soft white clouds drifting across it");
        const bool ahead = std::abs(_rel(g, s[0], s[1])) < 60 && s[2] > 0;
        if ((overhead && es > 55) || (!overhead && ahead && es > 14))
            bits.push_back("the sun blazes " + (es > 55 ? std::string("almost straight overhead")
                                                        : "high " + g.bearing_words(s[0], s[1])));
        else if (ahead)
            bits.push_back("the sun hangs low " + g.bearing_words(s[0], s[1]));
    } else {
        bits.push_back("The night sky is deep and dark, scattered with stars");
        if (em > 3) {
            const bool ahead = std::abs(_rel(g, m[0], m[1])) < 60 && in_the_sky_drawn(w, m);
            if (overhead && em > 50)
                bits.push_back("a full moon shines almost straight overhead");
            else if (ahead)
                bits.push_back("a full moon rides " + g.bearing_words(m[0], m[1]));
            else
                bits.push_back("a full moon shines somewhere to the side");
        }
        // Said while the moon is down too: the clouds are there all night.
        bits.push_back("dark clouds slide slowly past");
    }
    return _list_sentence(bits);
}

std::string seasonal_sky(const ViewWorld& w) {
    std::vector<std::string> bits;
    const std::optional<std::string> mode = w.season ? w.season() : std::nullopt;
    if (mode == "christmas")
        bits.push_back("snowflakes drift down all around");
    else if (mode == "halloween")
        bits.push_back("a sickly fog hangs low over the ground and everything feels eerie");
    try {
        if (w.sky_targets) {
            const auto& c = w.camera;
            for (const view3d::SkyTarget& t : w.sky_targets()) {
                // The look up tells the fly-past it shows; one out of the picture has been told
                // by its bells or its cackle.
                if (!shown(w, t.pos[0], t.pos[1], t.pos[2])) continue;
                const std::string way = game(w).bearing_words(t.pos[0] - c[0], t.pos[1] - c[1]);
                if (t.name.find("sleigh") != std::string::npos)
                    bits.push_back(
                        "Santa Claus himself is sailing across the sky " + way +
                        " in his sleigh, nine reindeer pulling it, the first with a glowing red nose");
                else
                    bits.push_back("a witch on a broomstick is flying " + way + ", her cackle ringing out");
            }
        }
    } catch (const std::exception&) {
        // A fly-past that cannot be placed is left out; the season's weather is still told.
    }
    if (bits.empty()) return {};
    std::string out = " ";
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (i) out += ". ";
        out += upper_first(bits[i]);
    }
    return out + ".";
}

// ---- Wording helpers

double _rel(const GameContext& g, double dx, double dy) {
    double f = 0;
    for (std::size_t i = 0; i < g.HEAD8.size(); ++i)
        if (g.HEAD8[i] == g.player.facing) f = 45.0 * static_cast<double>(i);
    const double b = std::atan2(dx, dy) / deg;
    return py::mod(b - f + 540.0, 360.0) - 180.0;
}

std::string _where(const GameContext& g, double x, double y) {
    return g.bearing_words(x - g.player.coords[0], y - g.player.coords[1]);
}

std::string _list(const std::vector<std::string>& words) {
    std::vector<std::string> kept;
    for (const std::string& w : words)
        if (!w.empty()) kept.push_back(w);
    if (kept.empty()) return {};
    if (kept.size() == 1) return kept[0];
    std::string out;
    for (std::size_t i = 0; i + 1 < kept.size(); ++i) out += (i ? ", " : "") + kept[i];
    return out + " and " + kept.back();
}

std::string _plural(long n, std::string_view word) {
    static const std::map<long, std::string> WORDS = {
        {2, "two"}, {3, "three"}, {4, "four"}, {5, "five"}, {6, "six"}};
    if (n == 1) return string_utilities::a_or_an(word);
    auto it = WORDS.find(n);
    const std::string count = it == WORDS.end() ? std::to_string(n) : it->second;
    return count + " " + string_utilities::plural(word, 2);
}

std::string _list_sentence(const std::vector<std::string>& bits) {
    std::vector<std::string> kept;
    for (const std::string& b : bits)
        if (!b.empty()) kept.push_back(b);
    if (kept.empty()) return {};
    std::string out = kept[0];
    if (kept.size() == 2) {
        out += ", and " + kept[1];
    } else if (kept.size() > 2) {
        for (std::size_t i = 1; i + 1 < kept.size(); ++i) out += ", " + kept[i];
        out += ", and " + kept.back();
    }
    return upper_first(out) + ".";
}

std::string upper_first(std::string_view text) {
    std::string out(text);
    if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

namespace {

// Whether the name begins by whose the thing is: "Corwin's banner", "Odo's counter".
bool whose(std::string_view name) {
    const std::string_view first = name.substr(0, name.find(' '));
    return first.size() > 2 && (first.ends_with("'s") || first.ends_with("\xE2\x80\x99s"));
}

// The name with its first word in small letters, unless it says whose the thing is.
std::string in_a_sentence(std::string_view name) {
    const std::string text = py::strip(name);
    if (whose(text)) return text;
    const std::size_t space = text.find(' ');
    return py::lower(text.substr(0, space)) + (space == std::string::npos ? "" : text.substr(space));
}

}  // namespace

std::string with_article(std::string_view name) {
    const std::string said = in_a_sentence(name);
    if (said.empty() || whose(said)) return said;
    return string_utilities::a_or_an(said);
}

namespace {

// Things said one after another with the same name at the same bearing are told once, counted:
// "two wall torches straight ahead", not "a wall torch straight ahead, and a wall torch straight
// ahead". `verb` is the singular verb between name and bearing ("hangs"), or none.
std::vector<std::string> counted(const std::vector<std::pair<std::string, std::string>>& seen,
                                 std::string_view verb) {
    // Each group is said by the name its first thing has.
    std::vector<std::pair<std::pair<std::string, std::string>, long>> groups;
    for (const auto& [name, where] : seen) {
        const std::string low = py::lower(name);
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) {
            return py::lower(g.first.first) == low && g.first.second == where;
        });
        if (it == groups.end())
            groups.push_back({{name, where}, 1});
        else
            ++it->second;
    }
    std::vector<std::string> out;
    for (const auto& [key, n] : groups) {
        const std::string said_verb =
            verb.empty() ? std::string()
                         : " " + (n == 1 ? std::string(verb) : string_utilities::plural_verb(verb));
        out.push_back((n == 1 ? with_article(key.first)
                              : _plural(n, string_utilities::remove_a_or_an_or_the(in_a_sentence(key.first)))) +
                      said_verb + " " + key.second);
    }
    return out;
}

}  // namespace

// ---- The tilted view and the room

std::string report(const ViewWorld& w, std::string_view band) {
    if (!w.loc || !w.info) return {};
    const MapInfo& info = *w.info;
    if (band == "down") return "You look down. " + ground_report(w, info);
    // What is overhead is what the picture shows: from a doorway the camera may stand under the
    // building's roof behind the hero, and in a tent outside its back wall, which is cut away.
    const Overhead over = overhead_in_view(w, info);
    if (over.roof) {
        // A wall close before the camera may rise past the top of the picture, the ceiling unseen.
        if (band == "overhead")
            return "You look up. " + (over.seen ? ceiling_report(w, info, over.words)
                                                : std::string("The wall rises out of sight above you."));
        const std::string wall = band == "up" ? wall_report(w, info) : std::string();
        if (!wall.empty()) return "You look up the wall. " + wall;
        return "You look up the wall. " +
               (over.seen ? ceiling_report(w, info, over.words) : std::string("It rises out of sight above you."));
    }
    return "You look up. " + sky_report(w, band == "overhead") + seasonal_sky(w);
}

Overhead overhead_in_view(const ViewWorld& w, const MapInfo& info) {
    const gravindor::Tile at = game(w).player.coords;
    const view3d::Tile here{at[0], at[1]};
    const auto words_at = [&info](const view3d::Tile& t) {
        const std::string* own = info.own_ceilings.find(t);
        return own ? *own : info.ceiling_words;
    };
    const view3d::Tile camera{static_cast<int>(std::lround(w.camera[0])), static_cast<int>(std::lround(w.camera[1]))};
    // The rays of the picture's upper part, each walked up from the camera until it meets a roof's
    // underside, a wall drawn in its way (one nearer than the picture begins is cut away), the
    // map's edge indoors, or the open sky high over the roofs.
    constexpr double SKY_Z = 8.0, REACH = 40.0, WALK = 0.05;
    const std::vector<std::array<double, 3>> rays = w.picture_rays ? w.picture_rays() : std::vector<std::array<double, 3>>{};
    int sky = 0, roofs = 0;
    std::map<std::string, int> by_words;
    const std::array<double, 3>& c = w.camera;
    for (const std::array<double, 3>& d : rays) {
        if (d[2] <= 0.02) continue;
        bool met = false;
        const double first = std::max(w.picture_near, WALK);
        for (double t = first, below = c[2] + d[2] * (first - WALK); t < REACH && !met; t += WALK) {
            const double x = c[0] + d[0] * t, y = c[1] + d[1] * t, z = c[2] + d[2] * t;
            const double was = below;
            below = z;
            const view3d::Tile tile{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
            const bool inside = info.x1 <= tile.x && tile.x <= info.x2 && info.y1 <= tile.y && tile.y <= info.y2;
            const double* room = info.rooms.find(tile);
            // A building's ceiling is drawn to be seen from below only: a ray that comes over its
            // walls higher than its roof goes on over it.
            if (info.indoor ? inside && z >= info.ceiling_h : room && z >= *room && was < *room) {
                ++roofs;
                ++by_words[words_at(tile)];
                met = true;
            } else if ((info.indoor && !inside) ||
                       (info.solid.contains(tile) && !info.barrier.contains(tile) && z <= probe::WALL_TOP)) {
                met = true;
            } else if (!info.indoor && z > SKY_Z) {
                ++sky;
                met = true;
            }
        }
        if (!met && !info.indoor) ++sky;
    }
    // A camera under a roof has that roof over the top of its picture, whatever shows further off,
    // though a wall close before it may fill the picture's upper part on its own.
    if (w.picture_rays && (info.indoor || info.rooms.contains(camera))) {
        // Its underside is in the picture where a ray of it comes up to the roof's height over a
        // floor that roof covers.
        const double* over_camera = info.rooms.find(camera);
        const double height = info.indoor ? info.ceiling_h : *over_camera;
        bool seen = roofs > 0 || rays.empty();
        for (const std::array<double, 3>& d : rays) {
            if (seen || d[2] <= 0.02) continue;
            const double t = (height - c[2]) / d[2];
            if (t < w.picture_near) continue;
            const view3d::Tile tile{static_cast<int>(std::lround(c[0] + d[0] * t)),
                                    static_cast<int>(std::lround(c[1] + d[1] * t))};
            seen = info.indoor ? info.x1 <= tile.x && tile.x <= info.x2 && info.y1 <= tile.y &&
                                     tile.y <= info.y2 && !info.solid.contains(tile)
                               : info.rooms.contains(tile);
        }
        return Overhead{true, under_a_roof(info, here) ? words_at(here) : words_at(camera), seen};
    }
    Overhead out;
    if (roofs == 0 && sky == 0) {
        // Nothing drawn, or nothing but walls up the picture: what is over the hero.
        out.roof = under_a_roof(info, here);
        out.words = words_at(here);
        return out;
    }
    out.roof = roofs > sky;
    // Under a roof himself the hero hears his own place's ceiling, however far into the next room
    // the picture reaches; from a doorway, the ceiling of the roof most of the picture meets.
    if (under_a_roof(info, here)) {
        out.words = words_at(here);
        return out;
    }
    out.words = info.ceiling_words;
    int most = 0;
    for (const auto& [words, n] : by_words)
        if (n > most) most = n, out.words = words;
    return out;
}

std::string ceiling_report(const ViewWorld& w, const MapInfo& info, const std::optional<std::string>& words) {
    GameContext& g = game(w);
    std::string base = words ? *words : info.ceiling_words;
    base = strip_stops(base) + ".";
    std::vector<std::pair<std::string, std::string>> hanging;
    for (const auto& f : g.fixtures_of(w.loc)) {
        if (!fixtures::is_ceiling(f->dict)) continue;
        const gravindor::Tile c = f->coords();
        const double dx = c[0] - g.player.coords[0], dy = c[1] - g.player.coords[1];
        if (dx * dx + dy * dy > 100 || !shown(w, c[0], c[1], CEILING_THING)) continue;
        hanging.emplace_back(f->name, _where(g, c[0], c[1]));
    }
    const std::vector<std::string> parts = counted(hanging, "hangs");
    return parts.empty() ? base : base + " " + _list_sentence(parts);
}

std::string wall_report(const ViewWorld& w, const MapInfo&) {
    GameContext& g = game(w);
    struct Seen {
        double d2;
        const gravindor::wall_hanging* h;
    };
    std::vector<Seen> seen;
    for (const auto& h : g.hangings_of(w.loc)) {
        if (season_mark(h->dict)) continue;
        const double dx = h->coords[0] - g.player.coords[0], dy = h->coords[1] - g.player.coords[1];
        const double d2 = dx * dx + dy * dy;
        if (d2 > 144 || std::abs(_rel(g, dx, dy)) >= 55) continue;
        if (!gravindor::can_see(gravindor::Thing(h))) continue;
        // Its face, on the side of the wall it hangs from, at its height.
        if (!shown(w, h->coords[0] + (h->front[0] - h->coords[0]) * 0.5,
                   h->coords[1] + (h->front[1] - h->coords[1]) * 0.5, probe::hang_height(*h)))
            continue;
        seen.push_back({d2, h.get()});
    }
    if (seen.empty()) return {};
    std::stable_sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.d2 < b.d2; });
    if (seen.size() > 4) seen.resize(4);
    std::vector<std::pair<std::string, std::string>> named;
    for (const Seen& s : seen) named.emplace_back(s.h->name, _where(g, s.h->coords[0], s.h->coords[1]));
    return _list_sentence(counted(named, ""));
}

std::string ground_report(const ViewWorld& w, const MapInfo& info) {
    GameContext& g = game(w);
    static const std::map<std::string, std::array<int, 2>, std::less<>> STEPS = {
        {"up", {0, 1}},      {"down", {0, -1}},   {"left", {-1, 0}},      {"right", {1, 0}},
        {"upleft", {-1, 1}}, {"upright", {1, 1}}, {"downleft", {-1, -1}}, {"downright", {1, -1}},
    };
    const int px = g.player.coords[0], py_ = g.player.coords[1];
    auto step_it = STEPS.find(g.player.facing);
    const std::array<int, 2> step = step_it == STEPS.end() ? std::array<int, 2>{0, 1} : step_it->second;
    const std::string here = ground_words(w, info, px, py_);
    std::vector<std::string> parts{"Underfoot is " + here};
    std::optional<std::string> turns;
    for (int k : {2, 4}) {
        // Ground beyond a wall, or under it, is not ahead of the hero: the wall is. Water and a low
        // barrier (a counter, a table) are looked over.
        bool walled_off = false;
        for (int j = 1; j <= k; ++j) {
            const view3d::Tile t{px + j * step[0], py_ + j * step[1]};
            walled_off = walled_off || (info.walls.contains(t) && !info.bays.contains(t) &&
                                        !info.barrier.contains(t) && !info.holes.contains(t));
        }
        if (walled_off) break;
        const std::string there = ground_words(w, info, px + k * step[0], py_ + k * step[1]);
        if (there != here) {
            turns = "ahead it turns to " + there;
            break;
        }
    }
    std::vector<std::pair<std::string, std::string>> lying;
    const gravindor::fixture* stood_on = nullptr;
    for (const auto& f : g.fixtures_of(w.loc)) {
        if (f->solid || fixtures::is_ceiling(f->dict)) continue;
        if (gravindor::in_rect({px, py_}, f->rect)) {
            stood_on = f.get();
            continue;
        }
        const gravindor::Tile c = f->coords();
        const double dx = c[0] - px, dy = c[1] - py_;
        if (dx * dx + dy * dy <= 16 && std::abs(_rel(g, dx, dy)) < 70 && shown(w, c[0], c[1], 0.05))
            lying.emplace_back(f->name, _where(g, c[0], c[1]));
    }
    if (stood_on) parts.push_back("you are standing on " + with_article(stood_on->name));
    if (turns) parts.push_back(*turns);
    for (std::string& part : counted(lying, "lies")) parts.push_back(std::move(part));
    std::vector<std::pair<std::string, std::string>> sitting;
    const std::vector<gravindor::item*> things = w.things ? w.things() : g.workout_items();
    for (gravindor::item* t : things) {
        if (!t || !g.is_chest(*t) || t->location != w.loc) continue;
        const gravindor::Tile c = t->coords();
        const double dx = c[0] - px, dy = c[1] - py_;
        if (dx * dx + dy * dy <= 12 && std::abs(_rel(g, dx, dy)) < 60 && shown(w, c[0], c[1], 0.4))
            sitting.emplace_back(t->name, _where(g, c[0], c[1]));
    }
    for (std::string& part : counted(sitting, "sits")) parts.push_back(std::move(part));
    return _list_sentence(parts);
}

namespace {

// Underground the regions of a map are chambers of their own (a cave's caverns, a crypt's halls),
// and so are the parts of a place walled apart with ways between them (a castle's hall and its
// gatehouse): the hero's own is summed up, not what lies in the others. A hall's regions that no
// wall parts (a throne's dais) are still the one room.
bool told_by_part(const gravindor::grid_map& loc) {
    return loc.flag("dungeon") == 1 || !gravindor::part_ways(loc).empty();
}

}  // namespace

std::string room_summary(GameContext& g, gravindor::grid_map* loc, std::string_view place) {
    const bool by_part = loc && loc == g.player.location && told_by_part(*loc);
    const std::optional<std::string> part = by_part ? loc->region_at(g.player.coords) : std::nullopt;
    auto in_part = [&](gravindor::Tile at) { return !by_part || loc->region_at(at) == part; };
    std::vector<std::pair<std::string, long>> hang_counts;
    auto count = [](std::vector<std::pair<std::string, long>>& counts, const std::string& key) {
        for (auto& [k, n] : counts)
            if (k == key) {
                ++n;
                return;
            }
        counts.emplace_back(key, 1);
    };
    for (const auto& h : g.hangings_of(loc))
        if (!season_mark(h->dict) && in_part(h->front)) count(hang_counts, h->kind);
    std::vector<std::string> words;
    for (const auto& [kind, n] : hang_counts)
        if (kind == "window") words.push_back(_plural(n, "window"));
    for (const auto& [kind, n] : hang_counts) {
        if (kind == "window") continue;
        auto it = hangings::LABEL.find(kind);
        words.push_back(_plural(n, py::lower(it == hangings::LABEL.end() ? kind : it->second)));
    }
    std::vector<std::pair<std::string, long>> fix_counts;
    static const std::array<std::string_view, 4> NOT_COUNTED = {"plate", "lever", "candle", "lantern"};
    for (const auto& f : g.fixtures_of(loc)) {
        const std::string kind = fixtures::kind_of(f->dict);
        if (std::find(NOT_COUNTED.begin(), NOT_COUNTED.end(), kind) != NOT_COUNTED.end() ||
            season_mark(f->dict) || !in_part(f->coords()))
            continue;
        auto it = fixtures::LABEL.find(f->kind);
        count(fix_counts, py::lower(it == fixtures::LABEL.end() ? f->kind : it->second));
    }
    for (const auto& [label, n] : fix_counts) words.push_back(_plural(n, label));
    if (words.empty()) return {};
    return "The " + std::string(place) + " has " + _list(words) + ".";
}

void forget_told_part() {
    told_part.clear();
}

namespace {

// The map and part the hero is in, as `told_part` keeps it; nothing between two parts (in the gap
// of the wall between them), where the hero is in neither.
std::optional<std::string> part_key(GameContext& g, gravindor::grid_map* loc) {
    const std::optional<std::string> region =
        loc && told_by_part(*loc) ? loc->region_at(g.player.coords) : std::nullopt;
    if (loc && told_by_part(*loc) && !region && loc == g.player.location) return std::nullopt;
    return loc ? loc->name() + "|" + region.value_or("") : "";
}

}  // namespace

std::string entered_part_summary(GameContext& g, gravindor::grid_map* loc) {
    // The part he comes into next is told, and nothing as he leaves the one he was in.
    const std::optional<std::string> part = part_key(g, loc);
    if (!part || *part == told_part) return {};
    told_part = *part;
    return room_summary(g, loc);
}

std::string readout_part_summary(GameContext& g, gravindor::grid_map* loc) {
    const std::optional<std::string> part = part_key(g, loc);
    if (!part) return {};
    told_part = *part;
    return room_summary(g, loc);
}

}  // namespace look

namespace view3d {

SkyVec sun_vector(double hour, double rise, double set) {
    const props::Vec3 v = sky::sun_dir(hour, rise, set);
    return {v.x, v.y, v.z};
}

SkyVec moon_vector(double hour, double rise, double set) {
    const props::Vec3 v = sky::moon_dir(hour, rise, set);
    return {v.x, v.y, v.z};
}

}  // namespace view3d
