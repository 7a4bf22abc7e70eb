#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "audio/mixer.h"
#include "base/errlog.h"
#include "base/pickle.h"
#include "base/pyrules.h"
#include "core/game_reset.h"
#include "core/game_state.h"
#include "core/speaking.h"
#include "menus/menus.h"
#include "story/presence.h"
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

bool flag(const std::string& key, const PyValue& v) {
    if (!v.is_bool() && !v.is_int()) bad(key, "true or false", v);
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

struct Staged {
    setup_options options;
    hero who;
    bag_item carried;
};

void take_options(const PyValue::Dict& save, setup_options& o) {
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
        o.tts.volume = real("tts", t[2]);
    }
    if (auto* v = has("narrator_voice")) {
        if (!v->is_none() && !v->is_list()) bad("narrator_voice", "a voice entry", *v);
        o.narrator_voice = v->is_none() ? Json(nullptr) : plain("narrator_voice", *v, false);
    }
    if (auto* v = has("narrator_speed")) o.narrator_speed = real("narrator_speed", *v);
    if (auto* v = has("update_check")) o.update_check = flag("update_check", *v);
    if (auto* v = has("enhanced_voicing")) o.enhanced_voicing = flag("enhanced_voicing", *v);
    if (auto* v = has("idle_look")) o.idle_look = flag("idle_look", *v);
}

// The hero's and the bag's fields; the location stays a name until the maps are looked up.
std::string take_hero(const PyValue::Dict& save, hero& h, bag_item& b) {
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
        for (const auto& entry : v->as_dict()) {
            if (!entry.value.is_dict()) bad("roster", "a dictionary", entry.value);
            h.roster.set(text("roster", entry.key), ally_entry::from_pyvalue(entry.value));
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
    // and never less than a new hero's lowest: none of these goes down in play.
    const tables::XpRow most = tables::most_gained_by(h.level);
    in_reach("hp", h.hp[1], kStartHealth + 1, kStartHealth + kStartDie + most.hp);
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
        drop_unknown(
            "searchables", h.searchables, [](const MapPoint& p) { return map_numbered(p.map); },
            [](const MapPoint& p) { return "the map " + std::to_string(p.map); });
        if (!map_numbered(h.last_exit.map)) {
            notes.push_back("\"last_exit\" held the map " + std::to_string(h.last_exit.map) +
                            "; it is now a new hero's");
            h.last_exit = fresh.last_exit;
        }
        if (!map_numbered(h.last_save.map) || !named(h.last_save.place)) {
            notes.push_back("\"last_save\" held " + quoted(h.last_save.place) + " and the map " +
                            std::to_string(h.last_save.map) + "; it is now a new hero's");
            h.last_save = fresh.last_save;
        }
    }
    const bool catalogued = !tables::weapon_list.empty() || !tables::bag_items_list.empty();
    if (catalogued) {
        for (auto [key, list] : {std::pair{"bag_weapons", &b.weapons}, {"bag_armor", &b.armor},
                                 {"bag_shields", &b.shields}, {"items", &b.items},
                                 {"treasures", &b.treasures}, {"trinkets", &b.trinkets},
                                 {"party_weapons", &b.party_weapons}, {"party_armor", &b.party_armor},
                                 {"party_shields", &b.party_shields}, {"party_trinkets", &b.party_trinkets}})
            drop_unknown(key, *list, item_known, quoted);
        for (auto [key, slot] : {std::pair{"weapon", &h.weapon}, {"shield", &h.shield}, {"armor", &h.armor},
                                 {"trinket", &h.trinket}}) {
            if (*slot == "nothing" || item_known(*slot)) continue;
            notes.push_back("\"" + std::string(key) + "\" held " + quoted(*slot) + "; it is now 'nothing'");
            *slot = "nothing";
        }
    }
    if (!tables::spell_list.empty())
        drop_unknown(
            "spells", h.spells, [](const std::string& x) { return named_in(tables::spell_list, x); }, quoted);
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

}  // namespace

bool restore_game(const std::string& path) {
    // A field the save lacks is a new hero's: the hero in play is no part of the save.
    const hero fresh = starting_hero();
    Staged staged{setup, fresh, bag_item()};
    std::vector<std::string> notes;
    try {
        if (oversized(path)) throw BadSave{"it is larger than any save the game writes"};
        PyValue save = window::unpack(path);
        if (!save.is_dict())
            throw BadSave{"it holds " + std::string(save.type_name()) + ", not a dictionary"};
        const PyValue::Dict& d = save.as_dict();
        for (const auto& entry : d)
            if (!entry.key.is_text()) throw BadSave{"a key is not text"};
        take_options(d, staged.options);
        const std::string location = take_hero(d, staged.who, staged.carried);
        place_hero(staged.who, location, notes);
        check_reach(staged, notes);
        hold_to_the_world(staged, fresh, notes);
    } catch (const BadSave& e) {
        errlog::log("save", path + " was refused: " + e.message);
        PyValue::collect_cycles();
        error("That saved game could not be loaded. It may be damaged.");
        return false;
    } catch (const std::exception& e) {
        errlog::log("save", path + " could not be read: " + e.what());
        PyValue::collect_cycles();
        error("That saved game could not be loaded. It may be damaged.");
        return false;
    }
    PyValue::collect_cycles();
    for (const std::string& note : notes) errlog::log("save", path + ": " + note);
    // The saved game is restored into a new game's world, so nothing of the one played before it
    // (a person met, a chest opened since) outlives the restore.
    game_reset::new_game();
    setup = std::move(staged.options);
    player = std::move(staged.who);
    bag = std::move(staged.carried);
    playing_from(path);

    setup.apply_narrator();
    if (window::speech) window::speech->volume = setup.tts.volume;
    for (item* x : item_list) x->do_restore();
    apply_unlock_flags();
    sync_npc_presence();
    const std::string place = static_cast<std::size_t>(player.map) < world_list.size() && player.map >= 0
                                  ? world_list[player.map].name()
                                  : (player.location ? player.location->name() : std::string("Throne room"));
    talk("Restoring " + player.name + "'s adventure. Location: " + place +
         ". Time: " + workout_tod() + " " + clock_text(player.time));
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
