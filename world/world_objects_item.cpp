// The base of every placed thing, plain things, custom ground sounds, and the small questions
// about where things lie that the world objects ask.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "audio/sounds.h"
#include "base/game_clock.h"
#include "core/game_state.h"
#include "world/maps.h"
#include "base/pyrules.h"
#include "base/rng.h"
#include "base/state_record.h"
#include "sensing/sensing.h"
#include "world/world_objects_detail.h"
#include "tables/tables.h"

namespace gravindor {

using namespace world_detail;

namespace {

// A hair below cos(45 degrees), so a thing exactly on the diagonal ahead counts as faced.
constexpr double kFacingCosine = 0.7070989999999999;

// The constructor takes the value and then raises it, so the first thing gets 1 and the next 2.
std::atomic<std::uint64_t> next_object_id{1};
// The sounds, voices and mutterings that follow things are keyed by these: a number handed out
// again could meet a record of an old thing that is still standing.
const state_record::Register object_id_state = GRAVINDOR_STATE_KEPT(
    "gravindor::(anonymous namespace)::",
    "things' sound and voice records are keyed by it; an id handed out twice could meet an old one",
    next_object_id);

}  // namespace

// The steps run clockwise from north and are matched to HEAD8 by index, so the two orders must
// change together. An unknown heading gives nothing.
std::optional<Tile> head_vec(std::string_view heading) {
    static constexpr std::array<Tile, 8> kSteps = {
        {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}}};
    for (std::size_t i = 0; i < HEAD8.size(); ++i)
        if (HEAD8[i] == heading) return kSteps[i];
    return std::nullopt;
}

// A Rect holds lowest x, highest x, lowest y, highest y, with both ends included: {2, 4, 5, 5}
// contains (4, 5) but not (5, 5).
bool in_rect(Tile coords, Rect rect) {
    return rect[0] <= coords[0] && coords[0] <= rect[1] && rect[2] <= coords[1] && coords[1] <= rect[3];
}

// Clamps each axis on its own: from (0, 9) the closest tile of {2, 4, 5, 6} is (2, 6). A tile
// already inside comes back unchanged.
Tile closest_point(Tile frm, Rect rect) {
    return {std::min(std::max(frm[0], rect[0]), rect[1]), std::min(std::max(frm[1], rect[2]), rect[3])};
}

double calculate_distance(Tile a, Tile b) {
    return std::hypot(static_cast<double>(a[0] - b[0]), static_cast<double>(a[1] - b[1]));
}

double degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

// Larger y is north. Only exact alignment gives a plain direction, so a thing 1 east and 9 north
// is still "northeast".
std::string get_sound_direction(Tile from, Tile to) {
    const int dx = to[0] - from[0];
    const int dy = to[1] - from[1];
    if (dx == 0 && dy == 0) return "here";
    if (dx == 0) return dy > 0 ? "north" : "south";
    if (dy == 0) return dx > 0 ? "east" : "west";
    if (dy > 0) return dx > 0 ? "northeast" : "northwest";
    return dx > 0 ? "southeast" : "southwest";
}

// A diagonal neighbour lies about 1.41 away, so diagonal headings get 1.5 where straight ones get
// 1. An unknown heading counts as straight.
double reach_limit() {
    Tile step = head_vec(player.facing).value_or(Tile{0, 1});
    return step[0] != 0 && step[1] != 0 ? 1.5 : 1.0;
}

bool in_combat() {
    return !player.enemies.empty();
}

bool is_night() {
    return tables::is_night_hour(player.time[0]);
}

std::string workout_tod() {
    // Wraps the hour so that it can index tod_list: 25 becomes 1.
    const int hour = static_cast<int>(py::mod(std::int64_t{player.time[0]}, std::int64_t{24}));
    return std::string(tables::tod_list[static_cast<std::size_t>(hour)].part);
}

// Returns borrowed pointers to the things on the hero's map that still stand. A numeric
// "min_level" hides a thing from lower levels: at 5, a level 3 hero misses it and a level 5 hero
// finds it.
std::vector<item*> workout_items() {
    std::vector<item*> out;
    for (item* x : item_list) {
        if (x->location != player.location || x->destroyed) continue;
        if (x->dict && x->dict->is_object()) {
            auto it = x->dict->find("min_level");
            if (it != x->dict->end() && it->is_number() && player.level < it->get<double>()) continue;
        }
        out.push_back(x);
    }
    return out;
}

// ---- item

item::item(std::string name_, grid_map* world, Tile coords_)
    : _c(coords_),
      location(world),
      ground1_sound(sounds::obj_below),
      ground2_sound(sounds::obj_above),
      name(std::move(name_)),
      enter_msg(std::string()),
      sound_time{game_clock::wall_time(), 1.5},
      object_id_(next_object_id++) {
    // The list holds bare pointers, which is why the destructor must take this one out again.
    item_list.add(this);
}

item::~item() {
    item_list.remove(this);
}

// Looks a thing up by number because a kept pointer could outlive it. Null means that it is gone.
const item* live_item(std::uint64_t id) {
    for (const item* x : item_list)
        if (x->object_id() == id) return x;
    return nullptr;
}

// The returned function holds the id and the last known tile, not the thing itself. After the
// thing is deleted it goes on answering with that last tile.
std::function<Tile()> follow(const item& x) {
    return [id = x.object_id(), last = x.coords()]() mutable {
        if (const item* now = live_item(id)) last = now->coords();
        return last;
    };
}

// For a thing with a footprint the answer depends on the hero. With {10, 12, 5, 5} and the hero at
// (11, 2) on the same map it is (11, 5); from another map it is the low corner, (10, 5).
Tile item::coords() const {
    if (!rect) return _c;
    const Rect& r = *rect;
    if (player.location == location && location) return closest_point(player.coords, r);
    return {r[0], r[2]};
}

// Ignored once there is a footprint, so such a thing can't be moved this way.
void item::set_coords(Tile c) {
    if (!rect) _c = c;
}

// Spreads from the thing's tile towards higher x and y: [3, 1] at (10, 5) gives {10, 12, 5, 5}. A
// size that can't be read, or one of a single tile, leaves the footprint unset.
void item::set_footprint(const Json& size) {
    if (!size.is_array() || size.size() < 2) return;
    // Sizes may also be written as text: "3" gives 3 and "2.5" is cut to 2, while "3m" is refused
    // for its leftover letter. The clamps keep the value within what an int can hold.
    auto measure = [](const Json& v) -> std::optional<int> {
        if (!v.is_string()) return try_whole(v);
        const std::string& t = v.get_ref<const std::string&>();
        if (auto n = py::int_of_text(t))
            return static_cast<int>(std::clamp<std::int64_t>(*n, -1'000'000, 1'000'000));
        char* end = nullptr;
        const std::string trimmed = py::strip(t);
        const double x = std::strtod(trimmed.c_str(), &end);
        if (trimmed.empty() || *end != '\0' || !std::isfinite(x)) return std::nullopt;
        return static_cast<int>(std::clamp(std::trunc(x), -1e6, 1e6));
    };
    auto w = measure(size[0]);
    auto d = measure(size[1]);
    if (!w || !d) return;
    // Zero and negative sizes count as one tile.
    const int wide = std::max(1, *w);
    const int deep = std::max(1, *d);
    if (wide > 1 || deep > 1) rect = Rect{_c[0], _c[0] + wide - 1, _c[1], _c[1] + deep - 1};
}

std::vector<Tile> item::tiles() const {
    if (!rect) return {_c};
    std::vector<Tile> out;
    for (int x = (*rect)[0]; x <= (*rect)[1]; ++x)
        for (int y = (*rect)[2]; y <= (*rect)[3]; ++y) out.push_back({x, y});
    return out;
}

// Unlike coords(), this doesn't depend on where the hero stands.
bool item::covers(int x, int y) const {
    if (!rect) return _c[0] == x && _c[1] == y;
    return in_rect({x, y}, *rect);
}

// Each replacement works on the result of the one before, so a code inside the thing's name is
// filled in as well if its turn is still to come.
std::string item::subs(const std::string& msg) const {
    std::string text = msg;
    text = py::replace(text, "%n", name);
    text = py::replace(text, "%p", player.title());
    text = py::replace(text, "%l", location ? location->name() : std::string());
    text = py::replace(text, "%boss", tables::bigbossname);
    text = py::replace(text, "%b2", tables::bigbossname2);
    text = py::replace(text, "%elder", tables::progenitor);
    std::string tod = workout_tod();
    // The night wording brings its own ending: "Good %tod" becomes "Good evening, you're up late!"
    if (tod == "night") tod = "evening, you're up late!";
    text = py::replace(text, "%tod", tod);
    return text;
}

// Starts from the sounds the thing already has, so an unmatched kind changes nothing. Where
// several tests could match, the last one decides.
void item::workout_sounds(const Json& kind) {
    mixer::Sound below = ground1_sound;
    mixer::Sound above = ground2_sound;
    if (is_word(kind, "swamp") && !sounds::swamp_sfx.empty()) {
        // Both sounds come from one random pair, so they belong together.
        const auto& pair = rng::choice(sounds::swamp_sfx);
        below = pair.first;
        above = pair.second;
    }
    if (is_word(kind, "fountain") || is_word(kind, "flood")) below = above = sounds::river_sound;
    if (is_word(kind, "npc")) {
        below = sounds::npc_below;
        above = sounds::npc_above;
    }
    if (is_word(kind, "sign")) {
        below = sounds::book2;
        above = sounds::book4;
    }
    if (is_word(kind, "cave") || is_word(kind, "ice")) {
        below = sounds::rock_below;
        above = sounds::rock_above;
    }
    if (is_word(kind, "fog")) {
        below = sounds::bush_below;
        above = sounds::bush_above;
    }
    if (is_word(kind, "tree") || is_word(kind, "bush") || is_word(kind, "woods")) {
        below = sounds::bush_below;
        above = sounds::bush_above;
        sound_time = {0.0, 1.2};
    }
    if (is_word(kind, "town")) {
        below = sounds::town_below;
        above = sounds::town_above;
    }
    ground1_sound = below;
    ground2_sound = above;
}

// The thing stays in item_list and is only marked, which makes workout_items skip it. Obstacles
// also leave their id in open_chests, the list auto_move checks for the three chests.
void item::do_destroy() {
    if (auto* self = dynamic_cast<obstacle*>(this)) player.open_chests.push_back(self->id);
    destroyed = true;
}

grid_map* item::workout_map(const std::string& map_name) {
    for (grid_map* m : world_list)
        if (m->name() == map_name) return m;
    return nullptr;
}

// An unknown name gives the number of maps, one past the last valid index, so check the result
// before indexing with it.
int item::workout_map2(const std::string& map_name) {
    grid_map* m = workout_map(map_name);
    return m ? m->number() : static_cast<int>(world_list.size());
}

void item::press_enter() {
    if (!player.in_map && player.location == location && get_facing(player) && in_reach(*this))
        talk(name);
    // While in_map is set, only the name and place are read out, and no message or reward follows.
    if (player.in_map) {
        Tile at = coords();
        talk(name + ":");
        talk("Coordinates: " + std::to_string(at[0]) + ", " + std::to_string(at[1]) + ".");
        return;
    }
    if (enter_msg && !enter_msg->empty()) {
        mixer::pause();
        talk(*enter_msg);
    }
    if (!is_zero(reward)) do_reward();
    hooks::holdup(0);
    mixer::unpause();
}

// Compares the cosine between heading and thing with the limit. Facing north, a thing at offset
// (1, 1) gives about 0.70711 and counts; one at (2, 1) gives about 0.447 and doesn't.
bool item::get_facing(const hero& hero_) const {
    Tile at = coords();
    const double dx = at[0] - hero_.coords[0];
    const double dy = at[1] - hero_.coords[1];
    // Standing on the thing counts as facing it, which also avoids dividing by a zero distance
    // below.
    if (dx == 0 && dy == 0) return true;
    auto v = head_vec(hero_.facing);
    if (!v) return false;
    const double vx = (*v)[0];
    const double vy = (*v)[1];
    return (dx * vx + dy * vy) / (std::hypot(dx, dy) * std::hypot(vx, vy)) >= kFacingCosine;
}

void item::move(const std::string& dir, int steps) {
    if (rect) return;
    if (dir == "north") _c[1] += steps;
    if (dir == "south") _c[1] -= steps;
    if (dir == "east") _c[0] += steps;
    if (dir == "west") _c[0] -= steps;
}

// Call this after the sounds have been chosen by type. A missing key or an unknown sound name
// keeps the present sound, while an empty or false value silences it.
void apply_custom_sounds(item& obj, const Json& data) {
    if (!data.is_object()) return;
    auto apply = [&](const char* key, mixer::Sound& field) {
        auto it = data.find(key);
        if (it == data.end()) return;
        if (!py::truthy(*it)) {
            field = mixer::Sound{};
            return;
        }
        if (!it->is_string()) return;
        if (const mixer::Sound* s = sounds::all_sfx.find(it->get_ref<const std::string&>())) field = *s;
    };
    apply("sound_below", obj.ground1_sound);
    apply("sound_above", obj.ground2_sound);
}

// ---- nicknack

nicknack::nicknack(Record d)
    : item(text("thing", *d, "name"), &map_number("thing", *d, "world"), tile("thing", *d, "coords")) {
    const Json& r = *d;
    const Json& reach = need("thing", r, "range");
    // The range may be a fraction, so it is checked as any number and not read through whole().
    if (!reach.is_number()) bad("thing", r, "range", &reach, "a number of tiles");
    range = reach.get<double>();
    passable = whole("thing", r, "passable");
    reward = need("thing", r, "reward");
    silent = whole("thing", r, "silent");
    type = need("thing", r, "type");
    // The record is kept because workout_items looks up "min_level" in it.
    dict = std::move(d);
}

}  // namespace gravindor
