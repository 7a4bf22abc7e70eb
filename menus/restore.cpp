#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <tuple>

#include "audio/mixer.h"
#include "base/errlog.h"
#include "base/pickle.h"
#include "base/pyrules.h"
#include "base/threads.h"
#include "combat/cheats.h"
#include "core/game_reset.h"
#include "core/game_state.h"
#include "core/speaking.h"
#include "menus/menus.h"
#include "npcs/npc.h"
#include "party/party.h"
#include "sensing/sensing.h"
#include "speech/piper.h"
#include "story/flags.h"
#include "story/presence.h"
#include "story/quests.h"
#include "story/rewards.h"
#include "story/triggers.h"
#include "tables/tables.h"
#include "window/window.h"
#include "world/maps.h"
#include "world/world_lists.h"
#include "world/world_objects.h"

namespace gravindor {

namespace {

// A value of the wrong kind: the save is refused before anything of it is taken.
struct BadSave {
    std::string message;
};

[[noreturn]] void bad(const std::string& key, const char* wanted, const PyValue& v) {
    throw BadSave{"\"" + key + "\" holds " + v.type_name() + ", not " + wanted};
}

const PyValue::List& list_of(const std::string& key, const PyValue& v, std::size_t size = 0) {
    if (!v.is_list() && !v.is_tuple()) bad(key, "a list", v);
    const PyValue::List& items = v.items();
    if (size && items.size() != size) throw BadSave{"\"" + key + "\" holds a list of the wrong length"};
    return items;
}

int whole(const std::string& key, const PyValue& v) {
    if (!v.is_int() && !v.is_bool()) bad(key, "a whole number", v);
    const std::int64_t n = v.as_int();
    if (n < INT32_MIN || n > INT32_MAX) throw BadSave{"\"" + key + "\" holds a number out of range"};
    return static_cast<int>(n);
}

double real(const std::string& key, const PyValue& v) {
    if (!v.is_number()) bad(key, "a number", v);
    return v.as_float();
}

// An on/off field: the options write true or false, and older saves 1 or 0.
bool flag(const std::string& key, const PyValue& v) {
    if (!v.is_bool() && !v.is_int()) bad(key, "true or false", v);
    if (!v.is_bool() && v.as_int() != 0 && v.as_int() != 1)
        throw BadSave{"\"" + key + "\" holds " + std::to_string(v.as_int()) + ", which no game reaches"};
    return v.truthy();
}

std::string text(const std::string& key, const PyValue& v) {
    if (!v.is_text()) bad(key, "text", v);
    return v.as_text();
}

std::optional<std::string> text_or_none(const std::string& key, const PyValue& v) {
    if (v.is_none()) return std::nullopt;
    return text(key, v);
}

std::vector<std::string> texts(const std::string& key, const PyValue& v) {
    std::vector<std::string> out;
    for (const PyValue& x : list_of(key, v)) out.push_back(text(key, x));
    return out;
}

std::array<int, 2> pair(const std::string& key, const PyValue& v) {
    const auto& p = list_of(key, v, 2);
    return {whole(key, p[0]), whole(key, p[1])};
}

Json plain(const std::string& key, const PyValue& v, bool dict) {
    if (dict ? !v.is_dict() : !v.is_list()) bad(key, dict ? "a dictionary" : "a list", v);
    try {
        return v.to_json();
    } catch (const std::exception&) {
        throw BadSave{"\"" + key + "\" holds values a save never holds"};
    }
}

MapPoint map_point(const std::string& key, const PyValue& v) {
    const auto& p = list_of(key, v, 2);
    return {whole(key, p[0]), pair(key, p[1])};
}

// Every map of that name, the later one winning, as the saved name has always been resolved.
grid_map* map_named(const std::string& name) {
    grid_map* found = nullptr;
    for (grid_map* m : world_list)
        if (m && m->name() == name) found = m;
    return found;
}

std::string short_repr(const PyValue& v) {
    std::string shown = v.repr();
    if (py::length(shown) > 60) shown = shown.substr(0, 57) + "...";
    return shown;
}

std::string short_repr(const Json& v) {
    return short_repr(PyValue::from_json(v));
}

// A text a game writes is short and typed: an empty one or one of thousands of characters is not.
std::string sized(const std::string& t) {
    return t.empty() ? "nothing" : py::length(t) > 60 ? std::to_string(py::length(t)) + " characters" : py::repr_text(t);
}

struct Staged {
    setup_options options;
    hero who;
    bag_item carried;
    int story_xp = 0;  // experience the story gives the hero once the save is in play
};

void take_options(const PyValue::Dict& save, setup_options& o, std::vector<std::string>& notes) {
    auto has = [&](const char* key) { return save.find(key); };
    if (auto* v = has("music_volume")) o.music_volume = real("music_volume", *v);
    if (auto* v = has("auto_scroll")) o.auto_scroll = whole("auto_scroll", *v);
    if (auto* v = has("blind_nav_cues")) {
        o.blind_nav_cues = whole("blind_nav_cues", *v);
    } else {
        const PyValue* nav = has("nav_assist");
        const PyValue* walls = has("speak_walls");
        if ((nav && *nav == PyValue(0)) || (walls && *walls == PyValue(false))) o.blind_nav_cues = 0;
    }
    if (auto* v = has("tts")) {
        const auto& t = list_of("tts", *v, 3);
        if (t[0].is_none()) {
            o.tts.engine.reset();
        } else {
            o.tts.engine = whole("tts", t[0]);
        }
        o.tts.spare = t[1];
        // The speech menu never changes the middle value; any number read from a settings file is kept.
        if (!t[1].is_number() || t[1].is_bool()) {
            o.tts.spare = setup_options().tts.spare;
            notes.push_back("\"tts\" held " + short_repr(t[1]) + " in its middle; it is now " +
                                     o.tts.spare.repr());
        }
        o.tts.volume = real("tts", t[2]);
    }
    if (auto* v = has("narrator_voice")) {
        if (!v->is_none() && !v->is_list()) bad("narrator_voice", "a voice entry", *v);
        Json voice = v->is_none() ? Json(nullptr) : plain("narrator_voice", *v, false);
        // The voice menu offers only the voices installed with the game.
        if (!voice.is_null() && !piper::installed(voice))
            notes.push_back("\"narrator_voice\" held " + short_repr(*v) +
                                     ", which is no voice the game has; the narrator keeps its voice");
        else
            o.narrator_voice = std::move(voice);
    }
    if (auto* v = has("narrator_speed")) o.narrator_speed = real("narrator_speed", *v);
    if (auto* v = has("update_check")) o.update_check = flag("update_check", *v);
    if (auto* v = has("enhanced_voicing")) o.enhanced_voicing = flag("enhanced_voicing", *v);
    if (auto* v = has("idle_look")) o.idle_look = flag("idle_look", *v);
}

// The hero's and the bag's fields; the location stays a name until the maps are looked up.
// As many companions as the game has names for: every first name of the recruits' pools and every
// story ally. Nothing is counted when the tables are not loaded (a tool, a test).
std::size_t most_companions() {
    std::size_t names = tables::allies_list.size();
    if (tables::ally_names.is_object())
        for (const auto& [gender, pool] : tables::ally_names.items())
            if (pool.is_array()) names += pool.size();
    return names ? names : SIZE_MAX;
}

std::string take_hero(const PyValue::Dict& save, hero& h, bag_item& b, std::vector<std::string>& notes) {
    auto has = [&](const char* key) { return save.find(key); };
    // The name is the hero and the file the next save writes: a save without one is nobody's.
    if (!has("name")) throw BadSave{"it holds no \"name\""};
    std::string location = "Throne room";
    if (auto* v = has("player_coords")) h.coords = pair("player_coords", *v);
    if (auto* v = has("name")) h.name = text("name", *v);
    if (auto* v = has("speed")) h.speed = real("speed", *v);
    if (auto* v = has("location")) location = text("location", *v);
    if (auto* v = has("hp")) h.hp = pair("hp", *v);
    if (auto* v = has("maps")) h.maps = texts("maps", *v);
    if (auto* v = has("map_marks")) {
        h.map_marks.clear();
        for (const PyValue& m : list_of("map_marks", *v)) {
            const auto& f = list_of("map_marks", m, 4);
            h.map_marks.push_back({text("map_marks", f[0]), whole("map_marks", f[1]),
                                   whole("map_marks", f[2]), text("map_marks", f[3])});
        }
    }
    if (auto* v = has("visited_coords")) {
        h.visited_coords.clear();
        for (const PyValue& t : list_of("visited_coords", *v)) {
            const auto& f = list_of("visited_coords", t, 3);
            h.visited_coords.push_back(
                {text("visited_coords", f[0]), whole("visited_coords", f[1]), whole("visited_coords", f[2])});
        }
    }
    if (auto* v = has("map")) h.map = whole("map", *v);
    if (auto* v = has("restore_items")) h.restore_items = plain("restore_items", *v, false);
    if (auto* v = has("gold")) b.gold = whole("gold", *v);
    if (auto* v = has("kills")) h.kills = plain("kills", *v, true);
    if (auto* v = has("mp")) h.mp = pair("mp", *v);
    if (auto* v = has("spells")) h.spells = texts("spells", *v);
    if (auto* v = has("xp")) h.xp = whole("xp", *v);
    if (auto* v = has("level")) h.level = whole("level", *v);
    if (auto* v = has("classtype")) h.classtype = text("classtype", *v);
    if (auto* v = has("sleeping")) h.sleeping = whole("sleeping", *v);
    if (auto* v = has("poison")) h.poison = whole("poison", *v);
    if (auto* v = has("bag_weapons")) b.weapons = texts("bag_weapons", *v);
    if (auto* v = has("bag_armor")) b.armor = texts("bag_armor", *v);
    if (auto* v = has("bag_shields")) b.shields = texts("bag_shields", *v);
    if (auto* v = has("keys")) b.keys = whole("keys", *v);
    if (auto* v = has("treasures")) b.treasures = texts("treasures", *v);
    if (auto* v = has("items")) b.items = texts("items", *v);
    if (auto* v = has("weapon")) h.weapon = text("weapon", *v);
    if (auto* v = has("shield")) h.shield = text("shield", *v);
    if (auto* v = has("armor")) h.armor = text("armor", *v);
    if (auto* v = has("strength")) h.strength = whole("strength", *v);
    if (auto* v = has("agility")) h.agility = whole("agility", *v);
    if (auto* v = has("repelling")) h.repelling = whole("repelling", *v);
    if (auto* v = has("last_save")) {
        const auto& f = list_of("last_save", *v, 3);
        h.last_save = {text("last_save", f[0]), whole("last_save", f[1]), pair("last_save", f[2])};
    }
    if (auto* v = has("cursed")) h.cursed = whole("cursed", *v);
    if (auto* v = has("last_exit")) h.last_exit = map_point("last_exit", *v);
    if (auto* v = has("trinket")) h.trinket = text("trinket", *v);
    if (auto* v = has("trinkets")) b.trinkets = texts("trinkets", *v);
    if (auto* v = has("open_chests")) h.open_chests = texts("open_chests", *v);
    h.flags = has("flags") ? texts("flags", *has("flags")) : std::vector<std::string>{};
    if (auto* v = has("last_zone")) h.last_zone = text_or_none("last_zone", *v);
    if (auto* v = has("id_code")) h.id_code = text("id_code", *v);
    if (auto* v = has("frog")) h.frog = whole("frog", *v);
    if (auto* v = has("gametime")) {
        h.time = pair("gametime", *v);
        if (h.time[0] < 0 || h.time[0] > 23) throw BadSave{"\"gametime\" holds no hour of the day"};
    }
    if (auto* v = has("quests")) {
        h.quests.clear();
        for (const PyValue& q : list_of("quests", *v)) {
            const auto& f = list_of("quests", q, 2);
            Json stage;
            try {
                stage = f[1].to_json();
            } catch (const std::exception&) {
                throw BadSave{"\"quests\" holds values a save never holds"};
            }
            h.quests.push_back({text("quests", f[0]), std::move(stage)});
        }
    }
    h.side_quests = has("side_quests") ? plain("side_quests", *has("side_quests"), true) : Json::object();
    h.seen_scenes =
        has("seen_scenes") ? texts("seen_scenes", *has("seen_scenes")) : std::vector<std::string>{};
    if (auto* v = has("searchables")) {
        h.searchables.clear();
        for (const PyValue& p : list_of("searchables", *v))
            h.searchables.push_back(map_point("searchables", p));
    }
    if (auto* v = has("quick_items")) {
        std::vector<std::string> slots = texts("quick_items", *v);
        if (slots.size() != 10) throw BadSave{"\"quick_items\" does not hold ten slots"};
        std::copy(slots.begin(), slots.end(), h.quick_items.begin());
    }
    if (auto* v = has("gender")) h.gender = text("gender", *v);
    if (auto* v = has("rank")) h.rank = text_or_none("rank", *v);
    if (auto* v = has("party")) h.party = texts("party", *v);
    if (auto* v = has("roster")) {
        if (!v->is_dict()) bad("roster", "a dictionary", *v);
        h.roster.clear();
        const std::size_t most = most_companions();
        for (const auto& entry : v->as_dict()) {
            if (!entry.value.is_dict()) bad("roster", "a dictionary", entry.value);
            const std::string name = text("roster", entry.key);
            if (h.roster.size() < most) {
                h.roster.set(name, ally_entry::from_pyvalue(entry.value));
                continue;
            }
            notes.push_back("\"roster\" held " + sized(name) + ", one more than the game has companions; it is left out");
        }
    }
    if (auto* v = has("party_weapons")) b.party_weapons = texts("party_weapons", *v);
    if (auto* v = has("party_armor")) b.party_armor = texts("party_armor", *v);
    if (auto* v = has("party_shields")) b.party_shields = texts("party_shields", *v);
    if (auto* v = has("party_trinkets")) b.party_trinkets = texts("party_trinkets", *v);
    return location;
}

bool map_numbered(int n) {
    return n >= 0 && static_cast<std::size_t>(n) < world_list.size();
}

// The map the hero resumes on: the one the save names, else its map number's, else the throne
// room (which the errors log is told). Play resumes on the map of the map number, so a number that
// is not that map's is made its, and the errors log is told. A world with no maps at all (a tool, a
// test) leaves the hero nowhere.
void place_hero(hero& h, const std::string& location, std::vector<std::string>& notes) {
    const bool numbered = map_numbered(h.map);
    grid_map* at = numbered && world_list[h.map].name() == location ? &world_list[h.map] : map_named(location);
    if (!at && !world_list.empty()) notes.push_back("the location \"" + location + "\" names no map");
    if (!at && numbered) at = &world_list[h.map];
    if (!at) at = map_named("Throne room");
    if (!at && !world_list.empty()) throw BadSave{"the location \"" + location + "\" names no map"};
    h.location = at;
    if (!at || at->number() == h.map) return;
    notes.push_back("\"map\" held " + std::to_string(h.map) + ", which is not " + at->name() +
                    "; it is now " + std::to_string(at->number()));
    h.map = at->number();
}

std::string shown(double v) {
    return v == std::trunc(v) && std::fabs(v) < 1e15 ? std::to_string(static_cast<long long>(v))
                                                     : py::repr(v);
}

void in_reach(const std::string& key, double v, double low, double high) {
    if (!std::isfinite(v) || v < low || v > high)
        throw BadSave{"\"" + key + "\" holds " + shown(v) + ", which no game reaches"};
}

// A value a game can drift past in play (gold spent below nothing, health above its most after a
// change of gear) is brought back within reach, and the change is noted for the errors log.
template <class T>
void held(const std::string& key, T& v, T low, T high, std::vector<std::string>& notes) {
    const T was = v;
    v = std::clamp(v, low, high);
    if (v != was)
        notes.push_back("\"" + key + "\" held " + shown(static_cast<double>(was)) + "; it is now " +
                        shown(static_cast<double>(v)));
}

// A save of the right kinds can still hold what no game holds (a tile off its map, minute 999999, a
// level of 1000, 999999 health at level 1); such a save is refused as a damaged one is, rather than
// played broken. What a game can drift to is held within reach; `notes` tells what was changed.
void check_reach(Staged& s, std::vector<std::string>& notes) {
    hero& h = s.who;
    if (h.name.empty()) throw BadSave{"\"name\" is empty"};
    if (!typeable(h.name))
        throw BadSave{"\"name\" holds " + py::repr_text(h.name) + ", with a character no name is typed with"};
    if (py::length(h.name) > kLongestName)
        throw BadSave{"\"name\" holds " + std::to_string(py::length(h.name)) +
                      " characters, more than a name takes"};
    // The name is held as the name entry makes one: the player hears it, and the next save's file
    // is named by it.
    std::string why;
    const std::optional<std::string> entered = name_as_entered(h.name, &why);
    if (!entered) throw BadSave{"\"name\" holds " + py::repr_text(h.name) + ", which no name entry takes: " + why};
    if (*entered != h.name) {
        notes.push_back("\"name\" held " + py::repr_text(h.name) + "; it is now " + py::repr_text(*entered));
        h.name = *entered;
    }
    if (h.location) {
        const Json* rect = h.location->find("coords");
        if (rect && rect->is_array() && rect->size() == 4 &&
            std::all_of(rect->begin(), rect->end(), [](const Json& n) { return n.is_number(); })) {
            const double x1 = (*rect)[0].get<double>(), x2 = (*rect)[1].get<double>();
            const double y1 = (*rect)[2].get<double>(), y2 = (*rect)[3].get<double>();
            if (h.coords[0] < x1 || h.coords[0] > x2 || h.coords[1] < y1 || h.coords[1] > y2)
                throw BadSave{"\"player_coords\" holds " + std::to_string(h.coords[0]) + ", " +
                              std::to_string(h.coords[1]) + ", which is off the map " + h.location->name()};
        }
    }
    in_reach("gametime", h.time[1], 0, 59);
    in_reach("level", h.level, 1, kTopLevel);
    // No more than the level-ups to this level add at their highest rolls to a new hero's highest,
    // and never less than a new hero's lowest (health: than they add at their lowest rolls to it):
    // none of these goes down in play.
    const tables::XpRow most = tables::gained_by(h.level, tables::Rolls::highest);
    const tables::XpRow least = tables::gained_by(h.level, tables::Rolls::lowest);
    in_reach("hp", h.hp[1], kStartHealth + 1 + least.hp, kStartHealth + kStartDie + most.hp);
    in_reach("mp", h.mp[1], 0, most.mp);
    in_reach("strength", h.strength, kStartStat + 1, kStartStat + kStartDie + most.str);
    in_reach("agility", h.agility, kStartStat + 1, kStartStat + kStartDie + most.agi);
    // Health and magic left are never below nothing, and are brought down to their most.
    in_reach("hp", h.hp[0], 0, INT32_MAX);
    in_reach("mp", h.mp[0], 0, INT32_MAX);
    // A save is written by a living hero: no health left is a game over, never a game to go on with.
    held("hp", h.hp[0], 1, h.hp[1], notes);
    held("mp", h.mp[0], 0, h.mp[1], notes);
    in_reach("poison", h.poison, 0, 1);
    in_reach("cursed", h.cursed, 0, 1);
    in_reach("frog", h.frog, 0, 1);
    in_reach("sleeping", h.sleeping, 0, 5);
    in_reach("repelling", h.repelling, 0, 50);
    in_reach("speed", h.speed, 1e-3, 100);
    // Only a new hero's set-up sets the pace of a step, and always to 1.
    held("speed", h.speed, 1.0, 1.0, notes);
    held("gold", s.carried.gold, 0, bag_item::kMostGold, notes);
    held("keys", s.carried.keys, 0, bag_item::kMostKeys, notes);
    in_reach("xp", h.xp, 0, INT32_MAX);
    // A level is reached the moment its experience is, one point at a time; past the next level's
    // mark no point would raise the hero again.
    const auto& chart = tables::xp_chart;
    if (h.level < kTopLevel && static_cast<std::size_t>(h.level) <= chart.size())
        held("xp", h.xp, h.level >= 2 ? chart[h.level - 2].xp : 0, chart[h.level - 1].xp - 1, notes);
    else if (h.level >= 2 && static_cast<std::size_t>(h.level - 2) < chart.size())
        held("xp", h.xp, chart[h.level - 2].xp, INT32_MAX, notes);
    // The voice menu sets the neural voice (0) or the screen reader (none).
    if (s.options.tts.engine && *s.options.tts.engine != 0) {
        notes.push_back("\"tts\" held the voice engine " + std::to_string(*s.options.tts.engine) +
                        "; it is now 0");
        s.options.tts.engine = 0;
    }
    in_reach("music_volume", s.options.music_volume, 0, 1);
    in_reach("tts", s.options.tts.volume, 0, 1);
    in_reach("narrator_speed", s.options.narrator_speed, 0.1, 10);
    held("narrator_speed", s.options.narrator_speed, window::kFastestNarrator, window::kSlowestNarrator,
         notes);
    in_reach("blind_nav_cues", s.options.blind_nav_cues, 0, 1);
    in_reach("auto_scroll", s.options.auto_scroll, 0, 1);
}

bool on_map(const grid_map& map, int x, int y) {
    const Json* rect = map.find("coords");
    if (!rect || !rect->is_array() || rect->size() != 4 ||
        !std::all_of(rect->begin(), rect->end(), [](const Json& n) { return n.is_number(); }))
        return true;
    return x >= (*rect)[0].get<double>() && x <= (*rect)[1].get<double>() && y >= (*rect)[2].get<double>() &&
           y <= (*rect)[3].get<double>();
}

bool named_in(const tables::Table& table, const std::string& name) {
    return std::any_of(table.begin(), table.end(), [&](const Record& r) {
        return r && r->is_object() && r->contains("name") && r->at("name") == Json(name);
    });
}

// Every name a bag, a worn slot or an ally's gear can hold comes from the item catalogues.
bool item_known(const std::string& name) {
    if (tables::find_item_by_name(name)) return true;
    for (const tables::Table* t : {&tables::party_weapons_list, &tables::party_armor_list,
                                   &tables::party_shields_list, &tables::party_trinkets_list})
        if (named_in(*t, name)) return true;
    const Record& key = tables::enchanted_key_dict;
    return key && key->is_object() && key->contains("name") && key->at("name") == Json(name);
}

// A name or a place no game holds (an item no catalogue has, a spell no level or cheat teaches, a
// companion not on the roster, a map the world has not) is left out, or the slot goes back to a new
// hero's; each is noted. A world whose maps or tables are not loaded (a tool, a test) looks nothing
// up there.
void hold_to_the_world(Staged& s, const hero& fresh, std::vector<std::string>& notes) {
    hero& h = s.who;
    bag_item& b = s.carried;
    auto drop_unknown = [&](const std::string& key, auto& list, auto known, auto shown) {
        std::erase_if(list, [&](const auto& x) {
            if (known(x)) return false;
            notes.push_back("\"" + key + "\" held " + shown(x) + ", which no game holds; it is left out");
            return true;
        });
    };
    const auto quoted = [](const std::string& x) { return py::repr_text(x); };
    if (!world_list.empty()) {
        const auto named = [](const std::string& m) { return map_named(m) != nullptr; };
        drop_unknown("maps", h.maps, named, quoted);
        drop_unknown(
            "visited_coords", h.visited_coords, [&](const MapTile& t) { return named(t.map); },
            [&](const MapTile& t) { return "the map " + quoted(t.map); });
        drop_unknown(
            "map_marks", h.map_marks, [&](const MapMark& m) { return named(m.map); },
            [&](const MapMark& m) { return "the map " + quoted(m.map); });
        std::set<std::tuple<int, int, int>> searched;
        drop_unknown(
            "searchables", h.searchables,
            [&](const MapPoint& p) {
                return map_numbered(p.map) && on_map(world_list[p.map], p.coords[0], p.coords[1]) &&
                       searched.insert({p.map, p.coords[0], p.coords[1]}).second;
            },
            [](const MapPoint& p) {
                if (!map_numbered(p.map)) return "the map " + std::to_string(p.map);
                return "the tile " + std::to_string(p.coords[0]) + ", " + std::to_string(p.coords[1]) +
                       " of the map " + std::to_string(p.map);
            });
        const auto tile_on = [](const MapPoint& p) {
            return map_numbered(p.map) && on_map(world_list[p.map], p.coords[0], p.coords[1]);
        };
        if (!tile_on(h.last_exit)) {
            notes.push_back("\"last_exit\" held the map " + std::to_string(h.last_exit.map) +
                            "; it is now a new hero's");
            h.last_exit = fresh.last_exit;
        }
        if (!tile_on({h.last_save.map, h.last_save.coords}) || !named(h.last_save.place)) {
            notes.push_back("\"last_save\" held " + quoted(h.last_save.place) + " and the map " +
                            std::to_string(h.last_save.map) + "; it is now a new hero's");
            h.last_save = fresh.last_save;
        }
    }
    const bool catalogued = !tables::weapon_list.empty() || !tables::bag_items_list.empty();
    if (catalogued) {
        // Each list and worn slot holds only what its own catalogue has: a shield is never a weapon,
        // an ally's weapon never the hero's, a treasure never in the bag's weapons.
        const auto key_or_in = [](const tables::Table& t) {
            return [&t](const std::string& x) {
                const Record& key = tables::enchanted_key_dict;
                return named_in(t, x) || (&t == &tables::bag_items_list && key && key->is_object() &&
                                          key->contains("name") && key->at("name") == Json(x));
            };
        };
        for (auto [key, list, table] : {std::tuple{"bag_weapons", &b.weapons, &tables::weapon_list},
                                        {"bag_armor", &b.armor, &tables::armor_list},
                                        {"bag_shields", &b.shields, &tables::shield_list},
                                        {"items", &b.items, &tables::bag_items_list},
                                        {"treasures", &b.treasures, &tables::treasures_dicts},
                                        {"trinkets", &b.trinkets, &tables::trinkets_list},
                                        {"party_weapons", &b.party_weapons, &tables::party_weapons_list},
                                        {"party_armor", &b.party_armor, &tables::party_armor_list},
                                        {"party_shields", &b.party_shields, &tables::party_shields_list},
                                        {"party_trinkets", &b.party_trinkets, &tables::party_trinkets_list}})
            drop_unknown(key, *list, key_or_in(*table), quoted);
        // Each treasure of the world is one of a kind: it is found once.
        std::set<std::string> found;
        drop_unknown(
            "treasures", b.treasures, [&](const std::string& x) { return found.insert(x).second; },
            [](const std::string& x) { return py::repr_text(x) + " once more"; });
        for (auto [key, slot, table] : {std::tuple{"weapon", &h.weapon, &tables::weapon_list},
                                        {"shield", &h.shield, &tables::shield_list},
                                        {"armor", &h.armor, &tables::armor_list},
                                        {"trinket", &h.trinket, &tables::trinkets_list}}) {
            if (*slot == "nothing" || named_in(*table, *slot)) continue;
            notes.push_back("\"" + std::string(key) + "\" held " + quoted(*slot) + "; it is now 'nothing'");
            *slot = "nothing";
        }
    }
    if (!tables::spell_list.empty()) {
        // A spell is learned once, from a level reached or from the spell cheat.
        std::vector<std::string> taught = spells_the_cheat_teaches();
        for (int reached = 2;
             reached <= h.level && static_cast<std::size_t>(reached - 2) < tables::xp_chart.size(); ++reached)
            if (const auto& spell = tables::xp_chart[static_cast<std::size_t>(reached - 2)].spell)
                taught.push_back(*spell);
        std::set<std::string> known;
        drop_unknown(
            "spells", h.spells,
            [&](const std::string& x) {
                return named_in(tables::spell_list, x) &&
                       std::find(taught.begin(), taught.end(), x) != taught.end() && known.insert(x).second;
            },
            [&](const std::string& x) {
                if (known.count(x)) return quoted(x) + " once more";
                return named_in(tables::spell_list, x)
                           ? quoted(x) + " at the level " + std::to_string(h.level)
                           : quoted(x);
            });
    }
    drop_unknown(
        "party", h.party, [&](const std::string& x) { return h.roster.contains(x); }, quoted);
    // Nothing but a new hero's set-up names the class.
    if (h.classtype != fresh.classtype) {
        notes.push_back("\"classtype\" held " + quoted(h.classtype) + "; it is now " + quoted(fresh.classtype));
        h.classtype = fresh.classtype;
    }
    if (std::find(kGenders.begin(), kGenders.end(), h.gender) == kGenders.end()) {
        notes.push_back("\"gender\" held " + quoted(h.gender) + "; it is now " + quoted(fresh.gender));
        h.gender = fresh.gender;
    }
}

// Every object of the world's data: its scenes and each map's record, triggers and fixtures among
// them, walked to find what the story can set.
void walk_story(const std::function<void(const Json&)>& visit) {
    std::function<void(const Json&)> walk = [&](const Json& v) {
        if (v.is_object()) visit(v);
        if (v.is_object() || v.is_array())
            for (const Json& x : v) walk(x);
    };
    for (const Record& r : tables::scenes_list)
        if (r) walk(*r);
    for (grid_map* m : world_list)
        if (m && m->info) walk(*m->info);
}

std::string text_in(const Json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
    return {};
}

// What the world's story, people and things let a save hold, gathered once for a restore.
struct WorldReach {
    std::set<std::string> flags, scenes, chests, monsters, quests, ranks, zones, removable;
    std::set<std::pair<std::string, std::string>> stages;  // quest, canonical stage
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> needs;  // items a stage needs
    std::map<std::string, std::vector<std::pair<std::string, Json>>>
        rank_needs;  // the quest's stage a rank is given at
    std::set<std::string> quest_givers;
    std::map<std::string, std::string> kill_monster;  // the giver of a kill task, and its monster
    // What the story gives in the steps that set a quest's stage: the flags they set, the rank,
    // the experience, and the scene whose trigger played them (a played scene is remembered as seen).
    struct Given {
        std::vector<std::string> flags, scenes;
        std::optional<std::string> rank;
        int xp = 0;
    };
    std::map<std::pair<std::string, std::string>, Given> stage_gives;
    std::optional<std::string> opening_rank;  // the rank given where no quest's stage is set
    std::map<std::string, std::string> treasure_chest;  // a treasure, and the chest that holds it
    std::map<std::string, std::string> chest_treasure;  // a chest, and the treasure it holds
    // A flag the story sets only in the steps that set a quest's stage, and those stages.
    std::map<std::string, std::vector<std::pair<std::string, Json>>> flag_stages;
    std::map<std::string, double> first_stage;  // the lowest stage the world sets for each quest
    std::set<std::string> taken;                // what a step of the story takes from the bag
};

std::string stage_key(const Json& stage) {
    return stage.dump();
}

WorldReach world_reach() {
    WorldReach w;
    for (const std::string& f : trigger_flags_the_world_sets()) w.flags.insert(f);
    for (const Record& r : tables::scenes_list)
        if (r && r->is_object()) w.scenes.insert(text_in(*r, "id"));
    for (const Record& r : tables::all_quests) {
        if (!r || !r->is_object()) continue;
        const std::string name = text_in(*r, "name");
        w.quests.insert(name);
        for (std::int64_t n = 0; n < 100; ++n)
            if (tables::at_number(*r, n)) w.stages.insert({name, stage_key(Json(n))});
    }
    for (int main_stage : {1, 2}) w.stages.insert({MAIN_QUEST, stage_key(Json(main_stage))});
    w.quests.insert(MAIN_QUEST);
    for (const Record& r : tables::monster_list)
        if (r && r->is_object() && r->contains("name")) w.monsters.insert(text_in(*r, "name"));
    std::map<std::string, int> flag_steps, staged_flag_steps;
    std::map<std::string, std::vector<std::pair<std::string, Json>>> flag_stages;
    walk_story([&](const Json& o) {
        const std::string type = text_in(o, "type");
        if (type == "flag" && !text_in(o, "set").empty()) {
            w.flags.insert(text_in(o, "set"));
            ++flag_steps[text_in(o, "set")];
        }
        if (type == "take" && !text_in(o, "item").empty()) w.taken.insert(text_in(o, "item"));
        if (type == "remove") w.removable.insert(text_in(o, "target"));
        if (type == "remove_npc") {
            w.removable.insert(text_in(o, "npc"));
            w.flags.insert("gone:" + text_in(o, "npc"));
        }
        if (type == "rank" && o.contains("rank") && py::truthy(o["rank"])) w.ranks.insert(text_in(o, "rank"));
        if (type == "quest" && o.contains("stage")) {
            w.quests.insert(text_in(o, "quest"));
            w.stages.insert({text_in(o, "quest"), stage_key(o["stage"])});
        }
        if (o.contains("zone_dicts") && o["zone_dicts"].is_array())
            for (const Json& z : o["zone_dicts"])
                if (z.is_object() && z.contains("name")) w.zones.insert(text_in(z, "name"));
        // A scene's steps, and the steps of its branches.
        for (const char* list : {"steps", "then", "else"}) {
            if (!o.contains(list) || !o[list].is_array()) continue;
            // An item given in the same steps that set a quest's stage is what that stage needs.
            std::vector<std::string> given, ranked;
            std::vector<std::pair<std::string, std::string>> set;
            std::vector<std::pair<std::string, Json>> stages;
            for (const Json& step : o[list]) {
                if (!step.is_object()) continue;
                if (text_in(step, "type") == "give" && text_in(step, "what") == "item")
                    given.push_back(text_in(step, "item"));
                if (text_in(step, "type") == "rank" && step.contains("rank") && py::truthy(step["rank"]))
                    ranked.push_back(text_in(step, "rank"));
                if (text_in(step, "type") == "quest" && step.contains("stage")) {
                    set.push_back({text_in(step, "quest"), stage_key(step["stage"])});
                    stages.push_back({text_in(step, "quest"), step["stage"]});
                }
            }
            for (const auto& at : set)
                for (const std::string& item : given) w.needs[at].push_back(item);
            if (!stages.empty())
                for (const Json& step : o[list])
                    if (step.is_object() && text_in(step, "type") == "flag" && !text_in(step, "set").empty()) {
                        ++staged_flag_steps[text_in(step, "set")];
                        for (const auto& at : stages) flag_stages[text_in(step, "set")].push_back(at);
                    }
            if (!ranked.empty() && stages.empty() && !w.opening_rank) w.opening_rank = ranked.front();
            for (const auto& at : set) {
                WorldReach::Given& gives = w.stage_gives[at];
                if (!ranked.empty()) gives.rank = ranked.back();
                for (const Json& step : o[list]) {
                    if (!step.is_object()) continue;
                    if (text_in(step, "type") == "flag" && !text_in(step, "set").empty())
                        gives.flags.push_back(text_in(step, "set"));
                    if (text_in(step, "type") == "xp" && step.contains("amount") &&
                        step["amount"].is_number_integer())
                        gives.xp = std::max(gives.xp, static_cast<int>(std::clamp<std::int64_t>(
                                                          step["amount"].get<std::int64_t>(), 0, INT32_MAX / 2)));
                }
            }
            // A rank given in the same steps that set a quest's stage is a rank of that stage on.
            for (const std::string& rank : ranked)
                for (const auto& at : stages) w.rank_needs[rank].push_back(at);
        }
    });
    // A scene played by its trigger is remembered as seen: so is the one that sets a stage.
    for (const Record& r : tables::scenes_list) {
        if (!r || !r->is_object() || !py::truthy(r->value("trigger", Json())) || text_in(*r, "id").empty()) continue;
        std::function<void(const Json&)> find_stages = [&](const Json& v) {
            if (v.is_object() && text_in(v, "type") == "quest" && v.contains("stage"))
                w.stage_gives[{text_in(v, "quest"), stage_key(v["stage"])}].scenes.push_back(text_in(*r, "id"));
            if (v.is_object() || v.is_array())
                for (const Json& x : v) find_stages(x);
        };
        find_stages(*r);
    }
    // A flag also set by a trigger, or by steps that set no stage, is the story's at any stage.
    const std::vector<std::string> triggered = trigger_flags_the_world_sets();
    for (auto& [flag, stages] : flag_stages)
        if (staged_flag_steps[flag] == flag_steps[flag] &&
            std::find(triggered.begin(), triggered.end(), flag) == triggered.end())
            w.flag_stages[flag] = std::move(stages);
    for (const auto& [quest, key] : w.stages) {
        const Json stage = Json::parse(key, nullptr, false);
        if (!stage.is_number()) continue;
        auto [at, fresh] = w.first_stage.try_emplace(quest, stage.get<double>());
        if (!fresh) at->second = std::min(at->second, stage.get<double>());
    }
    for (chest* c : chest_list)
        if (c->type.is_array() && !c->type.empty() && c->type[0].is_object() && !text_in(c->type[0], "name").empty()) {
            const std::string held = text_in(c->type[0], "name");
            w.treasure_chest.emplace(held, c->id);
            if (named_in(tables::treasures_dicts, held)) w.chest_treasure.emplace(c->id, held);
        }
    auto unlockable = [&](const std::string& id) {
        if (!id.empty()) w.flags.insert("unlocked:" + id);
    };
    for (exit* x : all_exits) unlockable(x->id), w.chests.insert(x->id);
    for (obstacle* o : obstacles_list) unlockable(o->id), w.chests.insert(o->id);
    for (obstacle* o : all_swamps) w.chests.insert(o->id);
    for (chest* c : chest_list) unlockable(c->id), w.chests.insert(c->id);
    for (npc* n : all_npcs) {
        unlockable(n->id);
        if (n->dict && n->dict->contains("quest") && py::truthy((*n->dict)["quest"])) {
            w.quest_givers.insert(n->id);
            const Json& q = (*n->dict)["quest"];
            if (q.is_object() && text_in(q, "kind") == "kill") w.kill_monster[n->id] = text_in(q, "monster");
        }
    }
    return w;
}

bool on_named_map(const std::string& name, int x, int y) {
    grid_map* m = map_named(name);
    return m && on_map(*m, x, y);
}

bool code_of_a_hero(const std::string& code) {
    if (code.size() != 39 || code.rfind("MBS", 0) != 0) return false;
    return std::all_of(code.begin() + 3, code.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// The quest stands at the stage or past it (a stage of words only when it stands at that one).
bool stage_reached(const hero& h, const std::pair<std::string, Json>& at) {
    return std::any_of(h.quests.begin(), h.quests.end(), [&](const QuestStage& q) {
        if (q.name != at.first) return false;
        if (q.stage.is_number() && at.second.is_number()) return q.stage.get<double>() >= at.second.get<double>();
        return q.stage == at.second;
    });
}

// The rank the story gives the hero at the quests' stages the hero has reached: the one of the
// furthest stage that gives one, else the opening's.
std::optional<std::string> rank_of_the_story(const hero& h, const WorldReach& w) {
    std::optional<std::string> best = w.opening_rank;
    double furthest = -1;
    for (const auto& [rank, stages] : w.rank_needs)
        for (const auto& [quest, stage] : stages)
            for (const QuestStage& q : h.quests) {
                if (q.name != quest) continue;
                const bool reached = q.stage.is_number() && stage.is_number()
                                         ? q.stage.get<double>() >= stage.get<double>()
                                         : q.stage == stage;
                const double at = stage.is_number() ? stage.get<double>() : 0;
                if (reached && at > furthest) {
                    furthest = at;
                    best = rank;
                }
            }
    return best;
}

// What holding the containers' insides works on: the save as staged, a new hero's fields, what the
// world lets a save hold, and the notes for the errors log.
struct Insides {
    Staged& s;
    hero& h;
    const hero& fresh;
    const WorldReach& w;
    std::vector<std::string>& notes;

    void left_out(const std::string& key, const std::string& what) const {
        notes.push_back("\"" + key + "\" held " + what + ", which no game holds; it is left out");
    }
    // A list play adds to only what it does not hold yet: an entry held once more is left out.
    void once_more(const std::string& key, const std::string& entry) const {
        notes.push_back("\"" + key + "\" held " + py::repr_text(entry) + " once more; it is left out");
    }
};

// The entries of a JSON object `keep` takes, in their order, made in one pass: the object's own
// insert looks its keys over one by one, which for a save's hundred thousand entries never ends.
template <class Keep>
Json entries_kept(const Json& object, Keep keep) {
    Json out = Json::object();
    auto& entries = static_cast<Json::object_t::Container&>(out.get_ref<Json::object_t&>());
    for (auto it = object.begin(); it != object.end(); ++it)
        if (keep(it.key(), it.value())) entries.emplace_back(it.key(), it.value());
    return out;
}

bool world_built(const Insides&) {
    return !world_list.empty();
}
bool scenes_loaded(const Insides&) {
    return !tables::scenes_list.empty();
}
bool quests_loaded(const Insides&) {
    return !tables::all_quests.empty();
}
bool monsters_known(const Insides& in) {
    return !in.w.monsters.empty() && in.h.kills.is_object();
}
bool people_placed(const Insides& in) {
    return !world_list.empty() && !all_npcs.empty() && in.h.side_quests.is_object();
}
bool items_catalogued(const Insides&) {
    return !tables::weapon_list.empty() || !tables::bag_items_list.empty();
}
bool always(const Insides&) {
    return true;
}

// Each tile is visited, and marked, once: neither list outgrows its maps.
void hold_walked(Insides& in) {
    std::set<std::tuple<std::string, int, int>> walked, marked;
    std::erase_if(in.h.visited_coords, [&](const MapTile& t) {
        if (on_named_map(t.map, t.x, t.y) && walked.insert({t.map, t.x, t.y}).second) return false;
        in.left_out("visited_coords",
                    "the tile " + std::to_string(t.x) + ", " + std::to_string(t.y) + " of " + py::repr_text(t.map));
        return true;
    });
    std::erase_if(in.h.map_marks, [&](const MapMark& m) {
        if (on_named_map(m.map, m.x, m.y) && !m.text.empty() && py::length(m.text) <= kLongestName * 2 &&
            marked.insert({m.map, m.x, m.y}).second)
            return false;
        in.left_out("map_marks", "the mark " + sized(m.text) + " at " + std::to_string(m.x) + ", " +
                                     std::to_string(m.y) + " of " + py::repr_text(m.map));
        return true;
    });
}

void hold_last_zone(Insides& in) {
    hero& h = in.h;
    if (!h.last_zone || in.w.zones.count(*h.last_zone) || *h.last_zone == *in.fresh.last_zone) return;
    in.notes.push_back("\"last_zone\" held " + sized(*h.last_zone) + ", which no map has; it is now " +
                       py::repr_text(*in.fresh.last_zone));
    h.last_zone = in.fresh.last_zone;
}

// A flag is set once and a scene seen once, each by the world's story.
void hold_flags_and_scenes(Insides& in) {
    std::set<std::string> set, seen;
    std::erase_if(in.h.flags, [&](const std::string& f) {
        if (!in.w.flags.count(f) &&
            !is_season_claim_flag(f, [](const std::string& map) { return map_named(map) != nullptr; })) {
            in.left_out("flags", sized(f));
            return true;
        }
        if (set.insert(f).second) return false;
        in.once_more("flags", f);
        return true;
    });
    std::erase_if(in.h.seen_scenes, [&](const std::string& id) {
        if (!in.w.scenes.count(id)) {
            in.left_out("seen_scenes", sized(id));
            return true;
        }
        if (seen.insert(id).second) return false;
        in.once_more("seen_scenes", id);
        return true;
    });
}

void hold_rank_to_the_scenes(Insides& in) {
    hero& h = in.h;
    if (!h.rank || in.w.ranks.count(*h.rank)) return;
    const std::optional<std::string> now = rank_of_the_story(h, in.w);
    in.notes.push_back("\"rank\" held " + sized(*h.rank) + ", which no scene gives; it is now " +
                       (now ? py::repr_text(*now) : std::string("None")));
    h.rank = now;
}

// Each quest once, at a stage the world sets.
void hold_quest_stages(Insides& in) {
    const WorldReach& w = in.w;
    std::set<std::string> staged;
    std::erase_if(in.h.quests, [&](const QuestStage& q) {
        if (w.stages.count({q.name, stage_key(q.stage)}) && staged.insert(q.name).second) return false;
        if (staged.count(q.name) && w.stages.count({q.name, stage_key(q.stage)}))
            in.left_out("quests", py::repr_text(q.name) + " once more, at the stage " + short_repr(q.stage));
        else
            in.left_out("quests", (w.quests.count(q.name) ? py::repr_text(q.name) + " at the stage " + short_repr(q.stage)
                                                          : sized(q.name)));
        return true;
    });
}

// Taking the emerald from its resting place moves the main quest on from its first stage.
void hold_main_quest_to_the_emerald(Insides& in) {
    hero& h = in.h;
    const Record& emerald = tables::emerald_dict;
    const std::string emerald_name = emerald && emerald->is_object() ? text_in(*emerald, "name") : "";
    const std::vector<std::string>& treasures = in.s.carried.treasures;
    if (emerald_name.empty() || std::find(treasures.begin(), treasures.end(), emerald_name) == treasures.end() ||
        h.quests.empty() || h.quests.front().name != MAIN_QUEST || h.quests.front().stage != Json(1))
        return;
    in.notes.push_back("\"quests\" held " + py::repr_text(MAIN_QUEST) + " at the stage 1 with " +
                       py::repr_text(emerald_name) + " in the bag; it is now 2");
    h.quests.front().stage = 2;
}

// A rank the story gives as a quest reaches a stage is held only from that stage on.
void hold_rank_to_its_stage(Insides& in) {
    hero& h = in.h;
    const auto need = h.rank ? in.w.rank_needs.find(*h.rank) : in.w.rank_needs.end();
    if (need == in.w.rank_needs.end() ||
        std::any_of(need->second.begin(), need->second.end(), [&](const auto& at) { return stage_reached(h, at); }))
        return;
    const std::optional<std::string> now = rank_of_the_story(h, in.w);
    in.notes.push_back("\"rank\" held " + sized(*h.rank) + ", which the story gives only at " +
                       py::repr_text(need->second.front().first) + "'s stage " +
                       short_repr(need->second.front().second) + "; it is now " +
                       (now ? py::repr_text(*now) : std::string("None")));
    h.rank = now;
}

// A stage is reached only by the steps that set it: what they give (a rank, flags, the scene that
// played them, experience) comes with it. A stage whose scene is not seen was never given those,
// and is given them now.
void hold_what_stages_give(Insides& in) {
    hero& h = in.h;
    for (const QuestStage& q : h.quests) {
        const auto gives = in.w.stage_gives.find({q.name, stage_key(q.stage)});
        if (gives == in.w.stage_gives.end() || gives->second.scenes.empty()) continue;
        const WorldReach::Given& g = gives->second;
        const bool seen = std::any_of(g.scenes.begin(), g.scenes.end(), [&](const std::string& id) {
            return std::find(h.seen_scenes.begin(), h.seen_scenes.end(), id) != h.seen_scenes.end();
        });
        const std::string at = py::repr_text(q.name) + " at the stage " + short_repr(q.stage);
        if (!seen) {
            h.seen_scenes.push_back(g.scenes.front());
            in.notes.push_back("\"seen_scenes\" lacked " + py::repr_text(g.scenes.front()) + ", which set " + at +
                               "; it is now seen");
            for (const std::string& f : g.flags) {
                if (std::find(h.flags.begin(), h.flags.end(), f) != h.flags.end()) continue;
                h.flags.push_back(f);
                in.notes.push_back("\"flags\" lacked " + py::repr_text(f) + ", which " + at + " sets; it is now set");
            }
            if (g.xp > 0) {
                in.s.story_xp += g.xp;
                in.notes.push_back("\"xp\" lacked the " + std::to_string(g.xp) + " experience " + at +
                                   " gives; it is given");
            }
        }
        if (g.rank && h.rank != g.rank) {
            in.notes.push_back("\"rank\" held " + (h.rank ? sized(*h.rank) : std::string("None")) + ", not the " +
                               py::repr_text(*g.rank) + " " + at + " gives; it is now " + py::repr_text(*g.rank));
            h.rank = g.rank;
        }
    }
}

// A flag the story sets only in the steps that set a quest's stage is held only with that stage
// reached, or with the quest past its first stage (a later step may set an earlier stage again,
// never the first, which opens the quest).
void hold_flags_to_their_stages(Insides& in) {
    hero& h = in.h;
    const WorldReach& w = in.w;
    const auto past_first = [&](const std::string& quest) {
        const auto first = w.first_stage.find(quest);
        return first != w.first_stage.end() && std::any_of(h.quests.begin(), h.quests.end(), [&](const QuestStage& q) {
                   return q.name == quest && q.stage.is_number() && q.stage.get<double>() > first->second;
               });
    };
    std::erase_if(h.flags, [&](const std::string& f) {
        const auto bound = w.flag_stages.find(f);
        if (bound == w.flag_stages.end() ||
            std::any_of(bound->second.begin(), bound->second.end(),
                        [&](const auto& at) { return stage_reached(h, at) || past_first(at.first); }))
            return false;
        in.notes.push_back("\"flags\" held " + py::repr_text(f) + ", which the story sets only at " +
                           py::repr_text(bound->second.front().first) + "'s stage " +
                           short_repr(bound->second.front().second) + "; it is left out");
        return true;
    });
}

bool in_bag(const Insides& in, const std::string& treasure) {
    const std::vector<std::string>& held = in.s.carried.treasures;
    return std::find(held.begin(), held.end(), treasure) != held.end();
}

// A chest, a door or a thing of the world, opened once.
void hold_chests_to_the_world(Insides& in) {
    std::set<std::string> opened;
    std::erase_if(in.h.open_chests, [&](const std::string& id) {
        if (!in.w.chests.count(id)) {
            in.left_out("open_chests", sized(id));
            return true;
        }
        if (opened.insert(id).second) return false;
        in.once_more("open_chests", id);
        return true;
    });
}

// A chest that holds a treasure was opened by taking it, and a treasure leaves the bag only by a
// step of the story that takes it.
void hold_chests_to_their_treasures(Insides& in) {
    std::erase_if(in.h.open_chests, [&](const std::string& id) {
        const auto holds = in.w.chest_treasure.find(id);
        if (holds == in.w.chest_treasure.end() || in_bag(in, holds->second) || in.w.taken.count(holds->second))
            return false;
        in.notes.push_back("\"open_chests\" held " + py::repr_text(id) + ", whose " + py::repr_text(holds->second) +
                           " is not in the bag; it is now shut");
        return true;
    });
}

// A chest is opened from beside it: on a map where the save has the hero walk no tile, stand now,
// nor last leave or save, only one beside the tile an exit brings the hero to could have been
// opened (with no step taken). A save that walked no tile at all tells nothing of this.
void hold_chests_to_where_the_hero_went(Insides& in) {
    hero& h = in.h;
    if (h.visited_coords.empty()) return;
    std::set<const grid_map*> set_foot;
    for (const MapTile& t : h.visited_coords) set_foot.insert(map_named(t.map));
    set_foot.insert(h.location);
    for (int m : {h.last_exit.map, h.last_save.map})
        if (map_numbered(m)) set_foot.insert(&world_list[m]);
    const auto arrived_beside = [&](const chest& c) {
        return std::any_of(all_exits.begin(), all_exits.end(), [&](const exit* x) {
            const Tile at = c.coords();
            return x->dest && map_named(*x->dest) == c.location && std::abs(x->dx - at[0]) <= 1 &&
                   std::abs(x->dy - at[1]) <= 1;
        });
    };
    std::erase_if(h.open_chests, [&](const std::string& id) {
        const auto c = std::find_if(chest_list.begin(), chest_list.end(), [&](const chest* x) { return x->id == id; });
        if (c == chest_list.end() || !(*c)->location || set_foot.count((*c)->location) || arrived_beside(**c))
            return false;
        const auto holds = in.w.chest_treasure.find(id);
        if (holds != in.w.chest_treasure.end() && in_bag(in, holds->second)) return false;
        in.notes.push_back("\"open_chests\" held " + py::repr_text(id) + ", on " + (*c)->location->name() +
                           ", where the hero has never set foot; it is now shut");
        return true;
    });
}

// A treasure is in the bag or in its chest, never both: one in the bag was taken from it.
void hold_treasures_to_their_chests(Insides& in) {
    hero& h = in.h;
    for (const std::string& t : in.s.carried.treasures) {
        const auto from = in.w.treasure_chest.find(t);
        if (from == in.w.treasure_chest.end() ||
            std::find(h.open_chests.begin(), h.open_chests.end(), from->second) != h.open_chests.end())
            continue;
        in.notes.push_back("\"open_chests\" lacked " + py::repr_text(from->second) + ", whose " + py::repr_text(t) +
                           " is in the bag; it is now opened");
        h.open_chests.push_back(from->second);
    }
}

// A count of kills is of a monster of the world, one kill at least.
void hold_kills(Insides& in) {
    in.h.kills = entries_kept(in.h.kills, [&](const std::string& monster, const Json& n) {
        if (in.w.monsters.count(monster) && n.is_number_integer() && n.get<std::int64_t>() >= 1) return true;
        in.left_out("kills", sized(monster) + " with " + short_repr(n));
        return false;
    });
}

// A task is a giver's of the world, in a state play gives it; a kill task's base is the count
// killed when it was taken, never more than killed since. The kills are held first.
void hold_side_quests(Insides& in) {
    const Json& kills = in.h.kills;
    std::map<std::string, std::int64_t> killed;
    if (kills.is_object())
        for (auto it = kills.begin(); it != kills.end(); ++it)
            if (it.value().is_number_integer()) killed[it.key()] = it.value().get<std::int64_t>();
    in.h.side_quests = entries_kept(in.h.side_quests, [&](const std::string& giver, const Json& r) {
        const bool state_ok = r.is_object() && r.contains("state") &&
                              (r["state"] == "active" || r["state"] == "done" || r["state"] == "failed");
        const bool base_ok =
            r.is_object() && r.contains("base") && r["base"].is_number_integer() && r["base"].get<std::int64_t>() >= 0;
        const auto task = in.w.kill_monster.find(giver);
        const auto count = task == in.w.kill_monster.end() ? killed.end() : killed.find(task->second);
        const bool base_reached = !base_ok || task == in.w.kill_monster.end() ||
                                  r["base"].get<std::int64_t>() <= (count == killed.end() ? 0 : count->second);
        if (in.w.quest_givers.count(giver) && state_ok && base_ok && base_reached && r.size() == 2) return true;
        in.left_out("side_quests", sized(giver) + " with " + short_repr(r));
        return false;
    });
}

void hold_quick_items(Insides& in) {
    for (std::string& slot : in.h.quick_items) {
        if (slot == "nothing" || item_known(slot)) continue;
        in.notes.push_back("\"quick_items\" held " + sized(slot) + ", which no game holds; the slot is now 'nothing'");
        slot = "nothing";
    }
}

// The roster keys each companion by the name the entry holds, at a whole level of play's; a field
// of the wrong kind is left out, so the companion has play's own for it.
void hold_roster_entries(Insides& in) {
    for (const auto& [name, entry] : in.h.roster) {
        if (entry->name != name) {
            in.notes.push_back("\"roster\" held " + py::repr_text(name) + " named " + sized(entry->name) +
                               "; it is now " + py::repr_text(name));
            entry->name = name;
        }
        PyValue::Dict& extras = entry->extras.as_dict();
        std::vector<PyValue> misread;
        for (const auto& e : extras)
            if (e.key.is_text() && e.key.as_text() != "level" && ally_entry::reads_key(e.key.as_text()))
                misread.push_back(e.key);
        for (const PyValue& key : misread) {
            in.notes.push_back("\"roster\" held " + py::repr_text(name) + " with the " + short_repr(key) + " " +
                               short_repr(*extras.find(key)) + ", which is no " + key.as_text() +
                               " a companion has; it is left out");
            extras.erase(key);
        }
        if (const PyValue* level = extras.find("level")) {
            in.notes.push_back("\"roster\" held " + py::repr_text(name) + " at the level " + short_repr(*level) +
                               "; it is now 1");
            extras.erase("level");
            entry->level = Number(1);
        }
        const double level = entry->level ? static_cast<double>(*entry->level) : 1.0;
        if (level >= 1 && level <= kTopLevel && level == std::trunc(level)) continue;
        const int now =
            static_cast<int>(std::clamp(std::isfinite(level) ? std::trunc(level) : 1.0, 1.0, double(kTopLevel)));
        in.notes.push_back("\"roster\" held " + py::repr_text(name) + " at the level " + shown(level) +
                           "; it is now " + std::to_string(now));
        entry->level = Number(now);
    }
}

// No companion is called by the hero's name, however either is written: every line that names one
// would stand for both.
void hold_roster_to_the_heros_name(Insides& in) {
    for (const std::string& name : in.h.roster.names()) {
        if (py::lower(name) != py::lower(in.h.name)) continue;
        in.notes.push_back("\"roster\" held " + py::repr_text(name) + ", the hero's own name; the companion is left out");
        in.h.roster.erase(name);
    }
}

// Each companion as play makes one. A world whose tables are not loaded (a tool, a test) has no
// classes to hold companions to.
void hold_roster_to_play(Insides& in) {
    if (!tables::party_classes.is_object() || tables::party_classes.empty()) return;
    for (const std::string& name : in.h.roster.names()) {
        std::vector<std::string> held_ally;
        const bool kept = hold_ally_to_play(name, *in.h.roster.find(name), held_ally);
        for (const std::string& note : held_ally) in.notes.push_back("\"roster\" " + note);
        if (!kept) in.h.roster.erase(name);
    }
}

// The party only of the roster's living companions, each once, as many as travel. A companion who
// fell stays on the roster, out of the party: one fallen falls for good.
void hold_party(Insides& in) {
    hero& h = in.h;
    std::set<std::string> travelling;
    int regular = 0, special = 0;
    std::erase_if(h.party, [&](const std::string& name) {
        const ally_entry* e = h.roster.find(name);
        std::string why;
        if (!e)
            why = ", who is not on the roster";
        else if (!travelling.insert(name).second)
            why = " once more";
        else if (!e->is_alive())
            why = ", who has fallen";
        else if (e->is_special() ? ++special > MAX_SPECIAL_PARTY : ++regular > MAX_REGULAR_PARTY)
            why = ", one more than a party takes";
        if (why.empty()) return false;
        in.notes.push_back("\"party\" held " + sized(name) + why + "; it is left out");
        return true;
    });
}

void hold_id_code(Insides& in) {
    if (code_of_a_hero(in.h.id_code)) return;
    in.notes.push_back("\"id_code\" held " + sized(in.h.id_code) + ", which is no hero's code; it is now a new one");
    in.h.id_code = in.fresh.id_code;
}

// One row a field's holding, run when what it is held to is there; in this order, since a row may
// hold a field to one a row above has held.
struct InsideRow {
    bool (*applies)(const Insides&);
    void (*hold)(Insides&);
};

constexpr InsideRow inside_rows[] = {
    {world_built, hold_walked},
    {world_built, hold_last_zone},
    {scenes_loaded, hold_flags_and_scenes},
    {scenes_loaded, hold_rank_to_the_scenes},
    {quests_loaded, hold_quest_stages},
    {quests_loaded, hold_main_quest_to_the_emerald},
    {quests_loaded, hold_rank_to_its_stage},
    {quests_loaded, hold_what_stages_give},
    {quests_loaded, hold_flags_to_their_stages},
    {world_built, hold_chests_to_the_world},
    {world_built, hold_chests_to_their_treasures},
    {world_built, hold_chests_to_where_the_hero_went},
    {world_built, hold_treasures_to_their_chests},
    {monsters_known, hold_kills},
    {people_placed, hold_side_quests},
    {items_catalogued, hold_quick_items},
    {always, hold_roster_entries},
    {always, hold_roster_to_the_heros_name},
    {always, hold_roster_to_play},
    {always, hold_party},
    {always, hold_id_code},
};

// Inside the containers: every entry is one a game can write, or it is left out (a slot goes back
// to empty, a field to a new hero's), each noted.
void hold_insides(Staged& s, const hero& fresh, const WorldReach& w, std::vector<std::string>& notes) {
    Insides in{s, s.who, fresh, w, notes};
    for (const InsideRow& row : inside_rows)
        if (row.applies(in)) row.hold(in);
}

// A tile of the map a walker can stand on: on the map, in no wall (a hole in one is open), and under
// nothing that stops a step (a person, a well, a fixture), `self` apart.
bool standable(const grid_map& map, Tile t, const item* self = nullptr) {
    if (!on_map(map, t[0], t[1])) return false;
    if (tile_is_wall(map, t) && !is_wall_hole(map, t)) return false;
    for (item* x : item_list)
        if (x != self && x->location == &map && x->passable == 0 && x->covers(t[0], t[1])) return false;
    return true;
}

std::string tile_text(const Tile& t) {
    return std::to_string(t[0]) + ", " + std::to_string(t[1]);
}

// The open tile nearest `from` on the map, ring by ring; `from` itself when the map has none.
Tile nearest_standable(const grid_map& map, Tile from) {
    const Json* rect = map.find("coords");
    const int reach =
        rect && rect->is_array() && rect->size() == 4 && (*rect)[1].is_number() && (*rect)[3].is_number()
            ? static_cast<int>(std::max((*rect)[1].get<double>() - (*rect)[0].get<double>(),
                                        (*rect)[3].get<double>() - (*rect)[2].get<double>())) +
                  1
            : 64;
    for (int ring = 1; ring <= reach; ++ring)
        for (int dy = -ring; dy <= ring; ++dy)
            for (int dx = -ring; dx <= ring; ++dx) {
                if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
                const Tile t{from[0] + dx, from[1] + dy};
                if (standable(map, t)) return t;
            }
    return from;
}

// Once the world's things stand where the save has them: the hero, and the place a fall or a
// return takes the hero back to, on a tile a hero can stand on.
void hold_hero_to_open_ground(const hero& fresh, std::vector<std::string>& notes) {
    if (player.location && !standable(*player.location, player.coords)) {
        const Tile was = player.coords;
        player.coords = nearest_standable(*player.location, was);
        notes.push_back("\"player_coords\" held " + tile_text(was) + ", where no one can stand on " +
                        player.location->name() + "; it is now " + tile_text(player.coords));
    }
    const MapPoint& back = player.last_exit;
    if (map_numbered(back.map) && !standable(world_list[back.map], back.coords)) {
        notes.push_back("\"last_exit\" held " + tile_text(back.coords) + " of the map " +
                        std::to_string(back.map) + ", where no one can stand; it is now a new hero's");
        player.last_exit = fresh.last_exit;
    }
}

// The world-object records, held once the world is a new game's: a record names a thing of the
// world and has the shape that thing writes; a person is where the world could have them, saying
// lines and in a voice play gives them; each change is noted. A person of the world with no sound
// place in the save stands where the world puts them.
void hold_records(Json& records, const WorldReach& w, std::vector<std::string>& notes) {
    // A world with no things built (a tool, a test) looks nothing up.
    if (!records.is_array() || (all_npcs.empty() && all_exits.empty() && obstacles_list.empty())) return;
    const auto note = [&](const std::string& id, const std::string& what) {
        notes.push_back("\"restore_items\" held " + what + " for " + sized(id) + "; " +
                        "it is now as the world has it");
    };
    // Each id's person, door and thing, the last of each list that has it, looked up once.
    std::map<std::string, std::tuple<npc*, exit*, obstacle*>> things;
    for (npc* n : all_npcs) std::get<0>(things[n->id]) = n;
    for (exit* x : all_exits) std::get<1>(things[x->id]) = x;
    for (obstacle* o : obstacles_list) std::get<2>(things[o->id]) = o;
    Json kept = Json::array();
    std::set<std::string> seen;
    for (Json& e : records) {
        const bool named = e.is_array() && !e.empty() && e[0].is_string();
        const std::string id = named ? e[0].get<std::string>() : std::string();
        const auto found = named ? things.find(id) : things.end();
        const auto [person, door, thing] =
            found == things.end() ? std::tuple<npc*, exit*, obstacle*>{} : found->second;
        const std::size_t size = person ? 5 : door ? 4 : thing ? 3 : 0;
        if (!named || !size || e.size() != size || seen.count(id)) {
            notes.push_back("\"restore_items\" held " + short_repr(e) + ", which no game writes; it is left out");
            continue;
        }
        seen.insert(id);
        if (person) {
            const Tile home = person->home;
            const bool tile = e[1].is_array() && e[1].size() == 2 && e[1][0].is_number_integer() &&
                              e[1][1].is_number_integer();
            if (!tile || !person->location ||
                !on_map(*person->location, static_cast<int>(std::clamp<std::int64_t>(e[1][0].get<std::int64_t>(), INT32_MIN, INT32_MAX)),
                        static_cast<int>(std::clamp<std::int64_t>(e[1][1].get<std::int64_t>(), INT32_MIN, INT32_MAX)))) {
                note(id, "the place " + short_repr(e[1]));
                e[1] = Json::array({home[0], home[1]});
            } else {
                // Never in a wall or a thing, nor on another person's tile or the hero's.
                const Tile at{e[1][0].get<int>(), e[1][1].get<int>()};
                if (!standable(*person->location, at, person) ||
                    (person->location == player.location && at == player.coords)) {
                    note(id, "the place " + short_repr(e[1]) + ", where no one can stand,");
                    e[1] = Json::array({home[0], home[1]});
                }
            }
            bool lines_ok = e[2].is_array() && std::all_of(e[2].begin(), e[2].end(), [](const Json& l) { return l.is_string(); });
            if (lines_ok) {
                const std::vector<std::string> said = talk_lines(e[2]);
                const auto may = person->lines_it_may_say();
                lines_ok = said.size() == e[2].size() && std::find(may.begin(), may.end(), said) != may.end();
            }
            if (!lines_ok) {
                note(id, "the lines " + short_repr(e[2]));
                Json own = Json::array();
                for (const std::string& l : person->lines) own.push_back(l);
                e[2] = own;
            }
            if (!e[3].is_boolean() || (e[3].get<bool>() && !w.removable.count(id))) {
                note(id, "the removal " + short_repr(e[3]));
                e[3] = false;
            }
            if (e[4] != person->piper) {
                note(id, "the voice " + short_repr(e[4]));
                e[4] = person->piper;
            }
        } else if (door) {
            if (!e[1].is_boolean() || (e[1].get<bool>() && !door->small_key)) {
                note(id, "the lock " + short_repr(e[1]));
                e[1] = door->small_key;
            }
            // The opening hours write their own messages: any short text is one a game may hold.
            if (!e[2].is_string() || py::length(e[2].get<std::string>()) > 300) {
                note(id, "the locked message " + short_repr(e[2]));
                e[2] = door->lock_msg;
            }
            if (!e[3].is_boolean() || (e[3].get<bool>() && !w.removable.count(id))) {
                note(id, "the removal " + short_repr(e[3]));
                e[3] = false;
            }
        } else {
            const bool tile = e[1].is_array() && e[1].size() == 2 && e[1][0].is_number_integer() &&
                              e[1][1].is_number_integer();
            if (!tile || (thing->location && !on_map(*thing->location, static_cast<int>(std::clamp<std::int64_t>(e[1][0].get<std::int64_t>(), INT32_MIN, INT32_MAX)),
                                                     static_cast<int>(std::clamp<std::int64_t>(e[1][1].get<std::int64_t>(), INT32_MIN, INT32_MAX))))) {
                note(id, "the place " + short_repr(e[1]));
                const Tile at = thing->coords();
                e[1] = Json::array({at[0], at[1]});
            }
            if (!e[2].is_boolean()) {
                note(id, "the removal " + short_repr(e[2]));
                e[2] = false;
            }
        }
        kept.push_back(std::move(e));
    }
    records = std::move(kept);
}

std::string clock_text(const std::array<int, 2>& time) {
    const auto& hour = tables::tod_list[static_cast<std::size_t>(time[0]) % 24];
    const int minute = time[1];
    std::string mm = (minute < 10 && minute >= 0 ? "0" : "") + std::to_string(minute);
    return std::to_string(hour.clock_hour) + ":" + mm + " " + std::string(hour.half);
}

// The save's file name without ".mbs", as the menu shows a save whose hero's name cannot be read.
std::string stem_of(const std::string& file) {
    std::string stem = file;
    for (std::size_t at = stem.find(".mbs"); at != std::string::npos; at = stem.find(".mbs"))
        stem.erase(at, 4);
    return stem;
}

// A file larger than any save the game writes: it is never read, as it would take the memory of
// the whole file for nothing.
bool oversized(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(window::rel_path(path), ec);
    return !ec && size > kLargestSave;
}

// The hero's name as the save holds it (a file name can only hold a safe form of it), from the
// save's first bytes: the name is its first entry. Only a save written otherwise is read whole. A
// save whose name cannot be read shows its file name, and is refused when chosen; one too large to
// be a save says so.
std::string hero_name_of_save(const std::string& file) {
    const std::string path = "/saves/" + file;
    if (oversized(path)) return stem_of(file) + ", damaged";
    std::string head(4096, '\0');
    {
        std::ifstream in(window::rel_path(path), std::ios::binary);
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    }
    // A name no hero can have (too long or with characters no entry types) is not spoken: the file
    // name stands for it.
    auto usable = [](const std::string& name) {
        return !name.empty() && py::length(name) <= kLongestName && typeable(name);
    };
    if (std::optional<std::string> name = pickle::leading_text(head, "name"); name && !name->empty())
        return usable(*name) ? *name : stem_of(file);
    try {
        PyValue save = window::unpack(path);
        if (save.is_dict()) {
            const PyValue* name = save.as_dict().find("name");
            if (name && name->is_text() && usable(name->as_text())) return name->as_text();
        }
    } catch (const std::exception&) {
    }
    return stem_of(file);
}

// A note of the errors log no longer than `longest` bytes, cut between two characters.
std::string cut_note(const std::string& note, std::size_t longest) {
    if (note.size() <= longest) return note;
    std::size_t at = longest;
    while (at > 0 && (static_cast<unsigned char>(note[at]) & 0xC0) == 0x80) --at;
    return note.substr(0, at) + "...";
}

// What one restore tells the errors log. A save can hold a field's wrong entries by the hundred
// thousand: of one kind (the field a note begins with) only the first few are logged, then how many
// more there were; a note is cut to the length of a line a reader takes in.
class RestoreLog {
  public:
    static constexpr int kShownOfAKind = 5;
    static constexpr std::size_t kLongestNote = 400;

    explicit RestoreLog(std::string path) : path_(std::move(path)) {}
    RestoreLog(const RestoreLog&) = delete;
    RestoreLog& operator=(const RestoreLog&) = delete;
    ~RestoreLog() { close(); }

    void note(const std::string& note) {
        const std::string kind = kind_of(note);
        auto [at, fresh] = counts_.try_emplace(kind, 0);
        if (fresh) order_.push_back(kind);
        if (++at->second > kShownOfAKind) return;
        errlog::log("save", path_ + ": " + cut(note));
    }
    void notes(const std::vector<std::string>& all) {
        for (const std::string& n : all) note(n);
    }
    // The counts of what was left out, once every note is in.
    void close() {
        for (const std::string& kind : order_) {
            const int more = counts_[kind] - kShownOfAKind;
            if (more > 0)
                errlog::log("save", path_ + ": " + std::to_string(more) + " more like the " +
                                        std::to_string(kShownOfAKind) + " of " + kind +
                                        " above were left out of this log");
        }
        order_.clear();
        counts_.clear();
    }

  private:
    // The field a note begins with; a field no game writes is each its own name, so they are one kind.
    static std::string kind_of(const std::string& note) {
        if (note.find(" is no field a game writes") != std::string::npos) return "the fields no game writes";
        if (!note.empty() && note.front() == '"') {
            const std::size_t end = note.find('"', 1);
            if (end != std::string::npos) return note.substr(0, end + 1);
        }
        return note.substr(0, std::min(note.find(' '), kLongestNote));
    }
    static std::string cut(const std::string& note) { return cut_note(note, kLongestNote); }

    std::string path_;
    std::map<std::string, int> counts_;
    std::vector<std::string> order_;
};

// A close request (a TERM, INT or HUP signal) that comes while a large save is read: the restore
// stops at its next stage, before anything of the game in play is changed, and the game's own
// loop ends the game as at any other moment.
struct CloseDuringRestore {};

}  // namespace

bool restore_game(const std::string& path) {
    // A field the save lacks is a new hero's: the hero in play is no part of the save.
    const hero fresh = starting_hero();
    Staged staged{setup, fresh, bag_item()};
    std::vector<std::string> notes, missing;
    WorldReach reach;
    const int terms = threads::term_signals();
    const auto unless_closing = [terms] {
        if (threads::term_signals() != terms) throw CloseDuringRestore{};
    };
    try {
        if (oversized(path)) throw BadSave{"it is larger than any save the game writes"};
        PyValue save = window::unpack(path);
        unless_closing();
        if (!save.is_dict())
            throw BadSave{"it holds " + std::string(save.type_name()) + ", not a dictionary"};
        const PyValue::Dict& d = save.as_dict();
        for (const auto& entry : d)
            if (!entry.key.is_text()) throw BadSave{"a key is not text"};
        take_options(d, staged.options, notes);
        unless_closing();
        const std::string location = take_hero(d, staged.who, staged.carried, notes);
        unless_closing();
        place_hero(staged.who, location, notes);
        check_reach(staged, notes);
        hold_to_the_world(staged, fresh, notes);
        unless_closing();
        reach = world_reach();
        hold_insides(staged, fresh, reach, notes);
        unless_closing();
        const PyValue written = save_dict();
        for (const auto& entry : written.as_dict())
            if (!d.find(entry.key)) missing.push_back(entry.key.as_text());
        // A field no game writes (the save's own, the options copied into it, an older save's
        // switches) is left out, and said.
        const PyValue options = setup.settings_dict();
        for (const auto& entry : d)
            if (!written.as_dict().find(entry.key) && !options.as_dict().find(entry.key) &&
                entry.key.as_text() != "nav_assist" && entry.key.as_text() != "speak_walls")
                notes.push_back(short_repr(entry.key) + " is no field a game writes; it is left out");
    } catch (const CloseDuringRestore&) {
        errlog::log("save", path + " was not restored: the game was asked to close while reading it");
        PyValue::collect_cycles();
        return false;
    } catch (const BadSave& e) {
        errlog::log("save", path + " was refused: " + cut_note(e.message, RestoreLog::kLongestNote));
        PyValue::collect_cycles();
        error("That saved game could not be loaded. It may be damaged.");
        return false;
    } catch (const std::exception& e) {
        errlog::log("save", path + " could not be read: " + cut_note(e.what(), RestoreLog::kLongestNote));
        PyValue::collect_cycles();
        error("That saved game could not be loaded. It may be damaged.");
        return false;
    }
    PyValue::collect_cycles();
    RestoreLog log(path);
    log.notes(notes);
    // The saved game is restored into a new game's world, so nothing of the one played before it
    // (a person met, a chest opened since) outlives the restore.
    game_reset::new_game();
    setup = std::move(staged.options);
    player = std::move(staged.who);
    bag = std::move(staged.carried);
    playing_from(path);

    setup.apply_narrator();
    if (window::speech) window::speech->volume = setup.tts.volume;
    std::vector<std::string> held_records;
    hold_records(player.restore_items, reach, held_records);
    log.notes(held_records);
    if (!missing.empty()) {
        // A field the save lacks is a new hero's; the log says what each became.
        const PyValue now = save_dict();
        for (const std::string& key : missing)
            log.note("\"" + key + "\" was missing; it is now " + short_repr(*now.as_dict().find(key)));
    }
    for (item* x : item_list) x->do_restore();
    apply_unlock_flags();
    sync_npc_presence();
    std::vector<std::string> held_places;
    hold_hero_to_open_ground(fresh, held_places);
    log.notes(held_places);
    const std::string place = static_cast<std::size_t>(player.map) < world_list.size() && player.map >= 0
                                  ? world_list[player.map].name()
                                  : (player.location ? player.location->name() : std::string("Throne room"));
    talk("Restoring " + player.name + "'s adventure. Location: " + place +
         ". Time: " + workout_tod() + " " + clock_text(player.time));
    // The experience of a stage the save reached without it is given as the story gives it: the
    // hero (and the party) rise through their own level-ups.
    if (staged.story_xp > 0) give_quest_reward(Json{{"xp", staged.story_xp}});
    // A quest that stands at a stage whose item the save lacks cannot go on: the player is told.
    for (const QuestStage& q : player.quests) {
        auto need = reach.needs.find({q.name, stage_key(q.stage)});
        if (need == reach.needs.end()) continue;
        for (const std::string& item_name : need->second) {
            if (std::find(bag.items.begin(), bag.items.end(), item_name) != bag.items.end()) continue;
            log.note("it holds no " + py::repr_text(item_name) + ", which the quest " + py::repr_text(q.name) +
                     " needs at its stage " + short_repr(q.stage));
            // Fills: the item's name with its article, the quest's name.
            talk("This saved game has lost " + item_name + ", which " + q.name + " needs.");
        }
    }
    return true;
}

bool restore_menu() {
    const std::vector<std::string> files = find_restore_files();
    if (files.empty()) {
        error("There are no saved games on file.");
        return false;
    }
    std::vector<std::string> names;
    for (const std::string& file : files) names.push_back(hero_name_of_save(file));
    // Two saves of one hero (a copy, a backup) are told apart by their files.
    const std::vector<std::string> heroes = names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (std::count(heroes.begin(), heroes.end(), heroes[i]) > 1) names[i] += ", file " + files[i];
    std::size_t chosen = 0;
    if (files.size() > 1)
        chosen = static_cast<std::size_t>(
            *scroll_menu(names, false, "Whose adventure do you wish to resume?") - 1);
    mixer::music::fadeout(1);
    return restore_game("/saves/" + files[chosen]);
}

}  // namespace gravindor
