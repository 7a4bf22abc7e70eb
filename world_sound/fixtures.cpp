// Fixtures and wall hangings as things on the map, cached per map.

#include <cmath>
#include <unordered_map>

#include "core/game_state.h"
#include "world/fixture_walls.h"
#include "world/maps.h"
#include "base/state_record.h"
#include "world_sound/world_sound.h"
#include "sensing/sensing.h"
#include "props/fixtures.h"
#include "props/hangings.h"
#include "tables/tables.h"

namespace gravindor {

namespace {

// Shared by fixtures and hangings, so no two objects have the same id between resets. It is raised
// before use, so the first id is 1.
std::uint64_t next_fixture_sound_id = 0;

template <class T>
struct CacheEntry {
    std::string fingerprint;
    std::vector<std::shared_ptr<T>> objects;
};

// Keyed by the map's address alone; the cache does not own the map or keep it alive.
std::unordered_map<const grid_map*, CacheEntry<fixture>> fixture_cache;
std::unordered_map<const grid_map*, CacheEntry<wall_hanging>> hang_cache;

// Every key, value and order of the records shows in the text, so any edit (or a seasonal
// decoration coming or going) changes it.
std::string fingerprint_of(const std::vector<const Json*>& records) {
    std::string out;
    for (const Json* d : records) {
        // A null record still adds a line, so its coming or going changes the text as well.
        out += d ? d->dump() : "null";
        out += '\n';
    }
    return out;
}

// The objects of `loc` built from its records, built again only when the records changed. A record
// that cannot be built is left out; its neighbours still are.
template <class T>
const std::vector<std::shared_ptr<T>>& objects_of(std::unordered_map<const grid_map*, CacheEntry<T>>& cache,
                                                  grid_map* loc, const std::vector<const Json*>& data) {
    // Worked out on every call, even when the cache is then used, so a call costs as much as
    // writing out all the records.
    std::string print = fingerprint_of(data);
    auto it = cache.find(loc);
    if (it != cache.end() && it->second.fingerprint == print) return it->second.objects;
    CacheEntry<T> entry{std::move(print), {}};
    for (const Json* d : data) {
        if (!d) continue;
        // Constructors throw on bad coords or an unknown face, for example; the catch limits the
        // loss to that one record.
        try {
            entry.objects.push_back(std::make_shared<T>(loc, *d));
        } catch (const std::exception&) {
        }
    }
    // The returned reference points into the cache and holds until this map's list is rebuilt or
    // the cache is cleared. Whoever needs an object longer keeps its shared_ptr.
    auto& slot = cache[loc];
    slot = std::move(entry);
    return slot.objects;
}

// A static object, so record_of can return a reference to it when there is no map or no info;
// callers then simply find no keys.
const Json& empty_record() {
    static const Json empty = Json::object();
    return empty;
}

const Json& record_of(const grid_map* loc) {
    return loc && loc->info ? *loc->info : empty_record();
}

// Missing, not a string and empty all count as having no description.
bool has_description(const Json& d) {
    auto it = d.find("description");
    if (it == d.end() || !it->is_string()) return false;
    return !it->get_ref<const std::string&>().empty();
}

std::string trimmed(const std::string& s) {
    const char* ws = " \t\n\r\f\v";
    auto a = s.find_first_not_of(ws);
    if (a == std::string::npos) return "";
    auto b = s.find_last_not_of(ws);
    return s.substr(a, b - a + 1);
}

// Fractions are cut towards zero, so 2.9 gives 2 and -2.9 gives -2; true gives 1 and " 4 " gives
// 4. Text that does not begin with a number makes stoi throw, as other types do below.
int as_int(const Json& v) {
    if (v.is_number_integer()) return v.get<int>();
    if (v.is_number()) return static_cast<int>(std::trunc(v.get<double>()));
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_string()) return std::stoi(trimmed(v.get<std::string>()));
    throw std::invalid_argument("a tile coordinate is not a number: " + v.dump());
}

// The game time as the clock face words it: "3:05 P.M."
std::string clock_time_words() {
    // The double remainder brings any hour into 0 to 23: -1 becomes 23 and 25 becomes 1. tod_list
    // must have a row for each of them.
    int hour = ((player.time[0] % 24) + 24) % 24;
    const auto& row = tables::tod_list[static_cast<std::size_t>(hour)];
    int minute = player.time[1];
    std::string mm = (minute < 10 ? "0" : "") + std::to_string(minute);
    return std::to_string(row.clock_hour) + ":" + mm + " " + std::string(row.half);
}

}  // namespace

// ---- Fixtures

fixture::fixture(grid_map* loc, const Json& d)
    : location(loc),
      dict(d),
      kind(fixtures::kind_of(d)),
      rect(fixtures::rect_of(d)),
      name(fixtures::name_of(d)),
      solid(fixtures::solid_of(d)),
      sound_kind(fixtures::sound_of(d)),
      object_id_(++next_fixture_sound_id) {}

// The tile of the rectangle nearest the hero, so a wide fixture is heard from its near side. When
// the hero is on another map the distance is taken from (0, 0), as his coords mean nothing here.
Tile fixture::coords() const {
    Tile from = player.location == location ? player.coords : Tile{0, 0};
    return closest_point(from, rect);
}

std::string fixture::text() const {
    std::string out = fixtures::text_of(dict);
    if (kind == "sundial") out += " " + sundial_reading();
    // The note is added only to the stock text; a fireplace with its own description is left as
    // written. A sundial's reading is added either way.
    if (kind == "fireplace" && !has_description(dict)) out += world_sound_hooks::fireplace_note();
    return out;
}

// Only solid fixtures can be in front. It is enough that the tile ahead lies anywhere in the
// rectangle.
bool fixture::in_front() const {
    if (player.in_map || player.location != location) return false;
    if (!solid) return false;
    return in_rect(player.facing_coords(), rect);
}

void sync_fixture_walls(grid_map& loc) {
    if (loc.info) sync_walls(*loc.info);
}

std::string sundial_reading() {
    // Minutes are cut off, so 9:45 gives 9.75 and reads as 9. Night is tested before the hours, so
    // the two sentences by the hour speak only of daytime.
    int h = static_cast<int>(std::trunc(player.time[0] + player.time[1] / 60.0));
    if (is_night()) return "There is no sun, so it casts no shadow.";
    if (h == 12) return "Its shadow lies along the noon line.";
    if (h < 12) return "Its shadow falls on the mark for about " + std::to_string(h) + " in the morning.";
    return "Its shadow falls on the mark for about " + std::to_string(h - 12) + " in the afternoon.";
}

const std::vector<std::shared_ptr<fixture>>& fixtures_of(grid_map* loc) {
    return objects_of(fixture_cache, loc, fixtures::data_of(record_of(loc)));
}

// Where fixtures overlap, the first in the order of the records wins; there is no test for the
// nearest, unlike hanging_in_front.
std::shared_ptr<fixture> fixture_in_front() {
    for (const auto& f : fixtures_of(player.location))
        if (f->in_front()) return f;
    return nullptr;
}

void clear_fixture_cache() {
    fixture_cache.clear();
}

// Ids start from 1 again, so voices kept under the old ids have to go in the same reset.
void clear_fixtures_and_hangings() {
    fixture_cache.clear();
    hang_cache.clear();
    next_fixture_sound_id = 0;
}

// ---- Wall hangings

wall_hanging::wall_hanging(grid_map* loc, const Json& d)
    : location(loc), dict(d), object_id_(++next_fixture_sound_id) {
    // at throws when coords is missing, and as_int when a value is no number; objects_of then
    // leaves the hanging out.
    const Json& c = d.at("coords");
    if (!c.is_array() || c.size() < 2) throw std::invalid_argument("a hanging needs [x, y] coords");
    coords = {as_int(c[0]), as_int(c[1])};
    kind = hangings::kind_of(d);
    auto own = d.find("name");
    if (own != d.end() && own->is_string() && !own->get_ref<const std::string&>().empty()) {
        name = own->get<std::string>();
    } else if (auto label = hangings::LABEL.find(kind); label != hangings::LABEL.end()) {
        name = label->second;
    } else {
        name = "Wall hanging";
    }
    // Stays all zero when the map's record has no full box.
    std::array<int, 4> bounds{0, 0, 0, 0};
    const Json& rec = record_of(loc);
    if (auto b = rec.find("coords"); b != rec.end() && b->is_array() && b->size() >= 4)
        bounds = {as_int((*b)[0]), as_int((*b)[1]), as_int((*b)[2]), as_int((*b)[3])};
    // Given to resolve_face to ask about tiles. A hole in the wall counts as open before the wall
    // test is made, and without a map nothing is a wall.
    auto is_wall = [loc, &rec](int x, int y) {
        if (!loc) return false;
        if (auto holes = rec.find("wall_holes"); holes != rec.end() && holes->is_array()) {
            for (const Json& hole : *holes)
                if (hole.is_array() && hole.size() >= 2 && hole[0] == x && hole[1] == y) return false;
        }
        return tile_is_wall(*loc, Tile{x, y});
    };
    face = hangings::resolve_face(d, bounds, is_wall);
    auto step = hangings::FACE_VEC.at(face);
    // The tile next to the hanging on the side it faces: at (5, 9) with a face of (0, -1) the
    // front is (5, 8).
    front = {coords[0] + step.first, coords[1] + step.second};
}

std::string wall_hanging::text() const {
    bool described = has_description(dict);
    std::string out =
        trimmed(described ? dict.at("description").get<std::string>() : hangings::default_text(kind));
    // The flame is told only with the stock text, while a clock gives the time even when it has
    // its own description, since the time changes.
    if (!described && (kind == "sconce" || kind == "torch")) {
        std::string word = fixtures::flame_word(dict.contains("flame") ? dict.at("flame") : Json(nullptr));
        if (!word.empty()) out += " Its flame burns " + word + ".";
    }
    if (kind == "clock") {
        std::string t = clock_time_words();
        out += " The clock reads " + t;
        // A time that ends in "P.M." already closes the sentence, so no second full stop is added.
        if (t.empty() || t.back() != '.') out += ".";
    }
    if (kind == "window" && !described)
        out += is_night() ? " It is dark outside." : " Daylight comes through the glass.";
    return out;
}

bool wall_hanging::in_front() const {
    if (player.in_map || player.location != location) return false;
    auto fv = hangings::FACE_VEC.at(face);
    int dx = player.coords[0] - coords[0];
    int dy = player.coords[1] - coords[1];
    // The hero must be at least one tile out on the side the hanging faces. For a hanging at (5,
    // 9) facing (0, -1), a hero at (5, 8) gives 1 and passes; one at (4, 9), level with the wall,
    // gives 0.
    if (dx * fv.first + dy * fv.second < 1) return false;
    // Lets through the next tile and the diagonal one, about 1.41 away, but not two tiles.
    if (std::hypot(dx, dy) > 1.5) return false;
    // The facing test of placed things: within 45 degrees of the hero's heading.
    int ox = coords[0] - player.coords[0];
    int oy = coords[1] - player.coords[1];
    auto v = head_vec(player.facing);
    if (!v) return false;
    // Cannot divide by zero on the hero's side: the test above has already ruled out his standing
    // on the hanging's own tile.
    double cosine = (ox * (*v)[0] + oy * (*v)[1]) / (std::hypot(ox, oy) * std::hypot((*v)[0], (*v)[1]));
    // Set just under the cosine of 45 degrees, 0.70710678, so that an exact diagonal is not lost
    // to rounding.
    if (cosine < 0.7070989999999999) return false;
    // A hanging on the wall beside a doorway is half a turn off the way in that the hero faces:
    // the way is what is ahead, and the hanging is in front only when faced along its diagonal.
    constexpr double kNarrowerThanDiagonal = 0.7072;
    // The second limit lies just above that cosine, so straight ahead (1.0) passes at once, while
    // an exact 45 degrees passes only if no way in lies ahead.
    return cosine >= kNarrowerThanDiagonal || !way_in_front();
}

const std::vector<std::shared_ptr<wall_hanging>>& hangings_of(grid_map* loc) {
    return objects_of(hang_cache, loc, hangings::data_of(record_of(loc)));
}

// Several hangings can be in front at once, as diagonals count; the nearest is taken, and on a tie
// the earlier record stays.
std::shared_ptr<wall_hanging> hanging_in_front() {
    std::shared_ptr<wall_hanging> best;
    double best_d = 0;
    for (const auto& h : hangings_of(player.location)) {
        if (!h->in_front()) continue;
        double d = calculate_distance(player.coords, h->coords);
        if (!best || d < best_d) {
            best = h;
            best_d = d;
        }
    }
    return best;
}

namespace {
const state_record::Register fixtures_game_state = GRAVINDOR_STATE(
    "gravindor::(anonymous namespace)::", Lasts::game, Stage::sound_and_view, clear_world_sounds, next_fixture_sound_id, fixture_cache,
    hang_cache);
}  // namespace

}  // namespace gravindor
