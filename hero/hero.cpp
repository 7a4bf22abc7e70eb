/*
 * Gives a hero its starting state and answers what depends on its name, gender, facing and region.
 * The constructor goes through reset, so a fresh hero and a restarted one get their values from
 * the same place. Facing is kept as a word, and heading8 stands between that word and the code
 * that needs a real direction. The turning methods also maintain last_facing, which set_axis
 * compares with the current facing to decide whether the exit flags are stale. set_region compares
 * the stored region with the one under the hero, speaks the difference and stores the result for
 * the next call.
 */
#include "hero/hero.h"

#include <string_view>

#include "base/game_clock.h"
#include "hero/hero_detail.h"
#include "world/maps.h"
#include "base/rng.h"
#include "core/speaking.h"
#include "world/world_objects.h"
#include "tables/tables.h"
#include "window/window.h"

namespace gravindor {

namespace {

// A region entry is ["name", [x1, x2, y1, y2]] with its options after.
bool has_region(const grid_map* map, const std::string& name) {
    const Json* regions = map ? map->find("regions") : nullptr;
    if (!regions || !regions->is_array()) return false;
    for (const Json& region : *regions)
        if (region.is_array() && !region.empty() && region[0] == Json(name)) return true;
    return false;
}

constexpr std::string_view kCodeAlphabet = "1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

struct GenderWords {
    std::string_view key, male, female, other;
};
constexpr GenderWords kGenderWords[] = {
    {"_he", "he", "she", "they"},
    {"_his", "his", "her", "their"},
    {"_him", "him", "her", "they"},
    {"_self", "himself", "herself", "themself"},
    {"%son", "son", "daughter", "descendant"},
};

}  // namespace

hero::hero(grid_map* first_map, std::string first_map_name) {
    reset(first_map, std::move(first_map_name));
}

// A field added to the constructor's group in the class needs a line here too, or a new game would
// keep the old game's value.
void hero::reset(grid_map* first_map, std::string first_map_name) {
    name.clear();
    coords = {5, 9};
    side_prev = nullptr;
    facing = "up";
    location = first_map;
    _previous_update = game_clock::wall_time();
    speed = 1;
    // One roll fills both numbers, so they start equal: a roll of 2 gives {14, 14}.
    int roll = window::rolly(kStartDie) + kStartHealth;
    hp = {roll, roll};
    in_map = false;
    map = 0;
    map_marks.clear();
    maps.clear();
    if (first_map) maps.push_back(std::move(first_map_name));
    map_coords.reset();
    visited_coords.clear();
    region.reset();
    trail.clear();
    restore_items = Json::array();
    last_exit = {2, {5, 4}};
    moving = true;
    exitcheck = {0, 0, 0, 0};
    // Differs from the starting facing "up", so the first set_axis call clears the exit flags even
    // if the hero has not turned.
    last_facing = "down";
    in_menu = false;
    kills = Json::object();
    mp = {0, 0};
    level = 1;
    xp = 0;
    classtype = "Hero";
    poison = 0;
    sleeping = 0;
    repelling = 0;
    stopped = 0;
    spells.clear();
    enemies.clear();
    allies.clear();
    party.clear();
    roster.clear();
    battle_rewards = {{"xp", 0}, {"gold", 0}, {"messages", Json::array()}, {"pending_kills", Json::array()}};
    defending = false;
    weapon = shield = armor = "nothing";
    agility = window::rolly(kStartDie) + kStartStat;
    strength = window::rolly(kStartDie) + kStartStat;
    last_save = {"Throne room", 0, {5, 9}};
    last_bg_music.reset();
    cursed = 0;
    cheats.clear();
    trinket = "nothing";
    open_chests.clear();
    flags.clear();
    last_zone = "zone0";
    id_code = rand_code(36);
    frog = 0;
    time = {6, 0};
    quests = {{"Chaos Rising", 1}};
    side_quests = Json::object();
    searchables.clear();
    quick_items.fill("nothing");
    gender = "male";
    rank.reset();
    in_cutscene = false;
    seen_scenes.clear();
    rallied = intimidated = feinted = evading = crippled = 0;
}

// The first row with a matching key decides. A gender other than "male" or "female", such as
// "non-binary", takes the third word.
std::optional<std::string> hero::genderize(const std::string& sub) const {
    for (const GenderWords& w : kGenderWords) {
        if (w.key != sub) continue;
        if (gender == "male") return std::string(w.male);
        if (gender == "female") return std::string(w.female);
        return std::string(w.other);
    }
    return std::nullopt;
}

// Not const, because it may set `cursed`. With rank "Captain", name "Ann" and both afflictions it
// gives "Captain Ann the frog the damned".
std::string hero::title() {
    std::string out = name;
    if (frog != 0) out += " the frog";
    bool is_cursed = cursed != 0;
    // The catalogue is searched only while no curse is recorded. Once set, the curse outlasts the
    // trinket as far as this method goes, since nothing here clears it.
    if (!is_cursed) {
        for (const Record& r : tables::cursed_list) {
            if (!r || !r->is_object()) continue;
            auto it = r->find("name");
            if (it != r->end() && it->is_string() && it->get<std::string>() == trinket) {
                cursed = 1;
                is_cursed = true;
                break;
            }
        }
    }
    if (is_cursed) out += " the damned";
    if (rank && !rank->empty()) out = *rank + " " + out;
    return out;
}

std::string hero::heading8() const {
    return head_vec(facing) ? facing : "up";
}

std::string hero::facing4() const {
    std::string h = heading8();
    if (h == "upright" || h == "upleft") return "up";
    if (h == "downright" || h == "downleft") return "down";
    return h;
}

// Goes through heading8() because an unknown facing would give head_vec no step to dereference.
std::array<int, 2> hero::facing_coords() const {
    Tile step = *head_vec(heading8());
    return {coords[0] + step[0], coords[1] + step[1]};
}

void hero::set_region() {
    std::optional<std::string> old = region;
    // A region of the map the hero came from was left with that map: the arrival is said already,
    // and "Leaving the gatehouse" would name a place that is not here.
    if (old && !has_region(location, *old)) old.reset();
    std::optional<std::string> now = location ? location->in_region() : std::nullopt;
    // On the way between two parts, a gap in the wall between them, the hero has left neither yet:
    // the step on into the other part says both lines, and a step back says nothing.
    if (old && !now && location) {
        // Tries the four straight directions, looking for the old region on one side and a
        // different one on the other. Stepping east out of a gatehouse into a gap before a yard,
        // {1, 0} finds the yard beyond and the gatehouse behind. Returning here leaves `region` at
        // the gatehouse, so the next step east says both lines.
        for (const Tile v : {Tile{0, 1}, Tile{1, 0}, Tile{0, -1}, Tile{-1, 0}}) {
            const std::optional<std::string> beyond = location->region_at({coords[0] + v[0], coords[1] + v[1]});
            const std::optional<std::string> behind = location->region_at({coords[0] - v[0], coords[1] - v[1]});
            if (beyond && beyond != old && behind == old) return;
        }
    }
    // Passing straight from one region into another says both: what was left, then what was entered.
    if (now != old) {
        if (old) fasttalk("Leaving " + *old);
        if (now) fasttalk("Entering " + *now);
    }
    region = now;
}

// Changes the facing alone: unlike set_facing, it neither delays the next step nor sets `moving`.
std::string hero::turn(int steps) {
    const std::string current = heading8();
    int index = 0;
    for (std::size_t i = 0; i < HEAD8.size(); ++i)
        if (HEAD8[i] == current) index = static_cast<int>(i);
    last_facing = facing;
    // The remainder of a negative number is negative in C++, so 8 is added before the second one:
    // index 0 with steps -1 gives -1, then 7, the last heading.
    facing = std::string(HEAD8[static_cast<std::size_t>(((index + steps) % 8 + 8) % 8)]);
    return facing;
}

void hero::set_facing(const std::string& dir) {
    // Must be tested before `facing` is overwritten. With speed 1 and a map offset of 1 the next
    // step waits one second; facing the same way again adds no wait.
    if (dir != facing)
        _previous_update = game_clock::wall_time() + speed * hero_detail::speed_offset(location);
    moving = true;
    last_facing = facing;
    facing = dir;
}

void hero::set_axis() {
    if (facing == last_facing) return;
    exitcheck = {0, 0, 0, 0};
    // Remembering the facing makes further calls do nothing until the hero turns, so flags set in
    // the meantime survive.
    last_facing = facing;
}

// The prefix is not counted in `count`: reset asks for 36 and gets 39 characters.
std::string rand_code(int count) {
    std::string out = "MBS";
    for (; count > 0; --count) out += kCodeAlphabet[rng::below(kCodeAlphabet.size())];
    return out;
}

}  // namespace gravindor
