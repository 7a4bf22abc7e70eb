/*
 * Creates companions, brings them into the party and holds their entries to what play allows; it
 * also gives the party sources their shared readers of the data tables. A companion has an entry
 * in player.roster under its name, and the name stands in player.party while it travels, so names
 * must stay unique. A recruit is first generated from its class record and stored by a separate
 * hiring step. A story ally is built from its own record when it first joins and comes back later
 * with the entry it left.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "art2d/portraits.h"
#include "base/errlog.h"
#include "base/pyrules.h"
#include "base/rng.h"
#include "core/game_state.h"
#include "core/speaking.h"
#include "party/party.h"
#include "party/party_detail.h"
#include "story/lines.h"
#include "tables/tables.h"
#include "world/world_objects.h"

namespace gravindor {

namespace party_detail {

// The pointer leads into the table itself, so it is good only while that table lives unchanged.
const Json* json_at(const Json& table, const std::string& key) {
    if (!table.is_object()) return nullptr;
    auto it = table.find(key);
    return it == table.end() ? nullptr : &*it;
}

double num(const Json* record, const char* key, double fallback) {
    if (!record || !record->is_object()) return fallback;
    auto it = record->find(key);
    return it != record->end() && it->is_number() ? it->get<double>() : fallback;
}

// Entries that are not text are left out, so positions in the result may differ from those in the
// list.
std::vector<std::string> texts(const Json* list) {
    std::vector<std::string> out;
    if (!list || !list->is_array()) return out;
    for (const Json& v : *list)
        if (v.is_string()) out.push_back(v.get<std::string>());
    return out;
}

Record story_record(const std::string& name) {
    for (const Record& r : tables::allies_list)
        if (r && r->is_object() && r->value("name", Json()) == name) return r;
    return nullptr;
}

// An entry without a class, as a story ally is, gets null here; its growth comes from
// story_record.
const Json* class_record(const ally_entry& entry) {
    std::optional<std::string> cls = entry.class_name();
    return cls ? json_at(tables::party_classes, *cls) : nullptr;
}

// The chart starts at level 2, hence the row level - 2: level 5 reads row 3, the row
// ally_xp_needed uses for an ally at level 4. Levels past the chart's end share its last mark.
int64_t xp_at_level(int level) {
    if (level <= 1 || tables::xp_chart.empty()) return 0;
    size_t row = std::min<size_t>(static_cast<size_t>(level - 2), tables::xp_chart.size() - 1);
    return tables::xp_chart[row].xp;
}

Number growth_of(const Json* record, const char* key) {
    if (!record || !record->is_object()) return Number(0);
    auto it = record->find(key);
    if (it == record->end() || !it->is_number()) return Number(0);
    // Fractions must be taken first: is_number holds for them too, and the whole-number read below
    // would turn 1.5 into 1.
    if (it->is_number_float()) return Number(it->get<double>());
    return Number::whole(it->get<int64_t>());
}

// Base 20, four level-ups and a growth of 2.5 give 30; base 10, one level-up and 0.5 give 10, the
// even neighbour of 10.5. The sum is rounded once, whereas do_ally_xp adds growth step by step
// without rounding.
Number grown(double base, int grow, double growth) {
    return Number::whole(static_cast<int64_t>(py::round(base + grow * growth)));
}

std::string spoken_name(std::string name) {
    std::replace(name.begin(), name.end(), '_', ' ');
    return py::title(name);
}

Json voice_json(const PyValue& voice) {
    try {
        return voice.to_json();
    } catch (const std::invalid_argument&) {
        return nullptr;  // not a voice entry: the narrator's way of speaking
    }
}

bool in_list(const std::vector<std::string>& list, const std::string& what) {
    return std::find(list.begin(), list.end(), what) != list.end();
}

}  // namespace party_detail

using namespace party_detail;

std::vector<std::string> available_classes() {
    std::vector<std::string> out;
    for (const std::string& cls : CLASSES) {
        // A class without a recruit_level, or without a record, is open from level 1.
        double recruit_level = num(json_at(tables::party_classes, cls), "recruit_level", 1);
        if (recruit_level <= player.level) out.push_back(cls);
    }
    return out;
}

int active_regular_count() {
    int count = 0;
    for (const std::string& name : player.party) {
        const ally_entry* entry = player.roster.find(name);
        // A travelling name without a roster entry counts as regular, so this count and
        // active_special_count add up to the party's size.
        if (!entry || !entry->is_special()) ++count;
    }
    return count;
}

int active_special_count() {
    int count = 0;
    for (const std::string& name : player.party) {
        const ally_entry* entry = player.roster.find(name);
        if (entry && entry->is_special()) ++count;
    }
    return count;
}

std::string ally_title(const ally_entry& entry) {
    std::optional<std::string> cls = entry.class_name();
    const Json* record = cls ? json_at(tables::ally_titles, *cls) : nullptr;
    if (!record || !record->is_object()) return entry.name;
    const Json* list = entry.gender ? json_at(*record, *entry.gender) : nullptr;
    // The "any" list serves an entry without a gender and a class without a list for that gender.
    if (!list) list = json_at(*record, "any");
    std::vector<std::string> titles = texts(list);
    if (titles.empty()) return entry.name;
    int64_t n = static_cast<int64_t>(titles.size());
    // Spreads the titles evenly over 30 levels. With three titles, level 10 gives 27 / 30 = 0,
    // level 11 gives 30 / 30 = 1 and level 21 gives 60 / 30 = 2. The bounds catch levels outside
    // that span, such as 31, which would give 3.
    int64_t index = std::min(n - 1, py::floordiv((entry.level_or_1() - 1) * n, int64_t{30}));
    index = std::max<int64_t>(index, 0);
    return py::replace(titles[static_cast<size_t>(index)], "%ally", entry.name);
}

PyValue pick_ally_voice(const std::string& gender, const std::optional<std::string>& voice_pool) {
    std::string fallback = gender == "male" ? "males" : "females";
    std::string pool = voice_pool.value_or(fallback);
    const Json* voices = json_at(tables::piper_npc_voices, pool);
    // An unusable pool gives way to the gender's own. If that fails too, the empty voice returned
    // makes ally_speak draw again at the ally's next line.
    if ((!voices || !voices->is_array() || voices->empty()) && pool != fallback) {
        errlog::log("party", "voice pool '" + pool + "' is missing or empty; using '" + fallback + "'");
        voices = json_at(tables::piper_npc_voices, fallback);
    }
    if (!voices || !voices->is_array() || voices->empty()) {
        errlog::log("party", "voice pool '" + fallback + "' is missing or empty; the ally has no voice");
        return PyValue();
    }
    return PyValue::from_json((*voices)[rng::below(voices->size())]);
}

void ally_speak(ally_entry& entry, const std::string& message) {
    // Stored in the entry, so that later lines are spoken in the same voice.
    if (!entry.piper || entry.piper->is_none()) entry.piper = pick_ally_voice(entry.gender.value_or("male"));
    SDL_Surface* portrait = portraits::get_ally_portrait(entry.to_json(), DIALOGUE_PORTRAIT_SIZE);
    do_character(party_detail::voice_json(*entry.piper), message, 1, 1, false, std::nullopt, portrait);
}

// Asks the whole roster and not just the travelling party, because a companion who stays behind
// still owns its name as the key of its entry. A gender without a list uses the male names.
std::string pick_unique_ally_name(const std::string& gender, const std::vector<std::string>& exclude) {
    const Json* list = json_at(tables::ally_names, gender);
    if (!list || !list->is_array()) list = json_at(tables::ally_names, "male");
    std::vector<std::string> pool = texts(list);
    if (pool.empty()) throw std::runtime_error("ally_names.json holds no names under \"male\"");
    // The hero's own name is in use too, however he typed it: a companion called as he is would
    // make every line that names either of them stand for both.
    auto in_use = [&](const std::string& name) {
        return player.roster.contains(name) || in_list(exclude, name) || py::lower(name) == py::lower(player.name);
    };
    std::vector<std::string> candidates;
    for (const std::string& name : pool)
        if (!in_use(name)) candidates.push_back(name);
    if (!candidates.empty()) return rng::choice(candidates);
    // Every name is taken: a number keeps the new one apart, since the name is the ally's identity;
    // it is not the hero's name with a number.
    std::vector<std::string> bases;
    for (const std::string& name : pool)
        if (py::lower(name) != py::lower(player.name)) bases.push_back(name);
    // The full pool is used only when it holds nothing but the hero's name, since a choice needs
    // at least one entry.
    std::string base = rng::choice(bases.empty() ? pool : bases);
    // Counting starts at 2: a second "Mira" becomes "Mira 2", the next one "Mira 3".
    for (int n = 2;; ++n) {
        std::string name = base + " " + std::to_string(n);
        if (!in_use(name)) return name;
    }
}

std::string starter_item(const std::vector<Record>& item_list, const std::string& cls) {
    for (const Record& r : item_list) {
        if (!r || !r->is_object()) continue;
        auto starter = r->find("starter");
        // The flag is judged as Python would, so false, 0 or an empty text marks no starter.
        if (r->value("class", Json()) == cls && starter != r->end() && py::truthy(*starter))
            return r->value("name", std::string("nothing"));
    }
    return "nothing";
}

std::vector<std::pair<std::string, std::string>> roll_personality_traits() {
    std::vector<std::pair<std::string, std::string>> traits;
    for (const TraitGroup& g : PERSONALITY_TRAITS) {
        // Two of the four places are blank, so a group with both sides gives each a quarter of the
        // draws and no trait in the other half. A one-sided group such as caves gives its trait a
        // quarter of the time and otherwise nothing.
        std::optional<std::string> options[4] = {g.positive, g.negative, std::nullopt, std::nullopt};
        const std::optional<std::string>& drawn = options[rng::below(4)];
        if (drawn) traits.emplace_back(g.group, *drawn);
    }
    return traits;
}

// The personality is drawn first because it selects the list of backstories within the class.
// Where that list is empty, the personality is still returned, without a backstory.
std::pair<std::string, std::optional<std::string>> roll_personality_and_backstory(const std::string& cls) {
    std::string personality = rng::choice(PERSONALITIES);
    const Json* by_class = json_at(tables::ally_backstories, cls);
    std::vector<std::string> lines =
        by_class ? texts(json_at(*by_class, personality)) : std::vector<std::string>{};
    if (lines.empty()) return {personality, std::nullopt};
    return {personality, rng::choice(lines)};
}

// Changes the entry in place and in a fixed order: gear, voice, level, and last the numbers, whose
// reach depends on the level. A companion to be left out is refused before a field is touched.
// Fields without a value stay that way and cause no note.
bool hold_ally_to_play(const std::string& name, ally_entry& e, std::vector<std::string>& notes) {
    const std::string who = py::repr_text(name);
    // A text over 60 characters is told by its length, so that an overlong value does not swamp
    // the note.
    const auto shown = [](const std::string& t) {
        return py::length(t) > 60 ? std::to_string(py::length(t)) + " characters" : py::repr_text(t);
    };
    const auto number = [](double v) {
        return std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15
                   ? std::to_string(static_cast<long long>(v))
                   : py::repr(v);
    };
    const auto held = [&](const std::string& what, const std::string& now) {
        notes.push_back(who + " held " + what + "; it is now " + now);
    };
    Record story;
    const Json* growth = nullptr;
    if (e.is_special()) {
        story = story_record(name);
        growth = story.get();
        if (!growth) {
            notes.push_back(who + " is no story ally of the game; the companion is left out");
            return false;
        }
    } else {
        growth = class_record(e);
        if (!growth || !growth->is_object()) {
            const std::optional<std::string> cls = e.class_name();
            notes.push_back(who + " held the class " + (cls ? shown(*cls) : std::string("None")) +
                            ", which no companion has; the companion is left out");
            return false;
        }
    }
    // Gear must stand in its own slot's catalogue, so a name known only to another slot is taken
    // off too.
    for (const GearSlot& slot : PARTY_GEAR_SLOTS()) {
        const std::string worn = e.slot(slot.slot);
        if (worn == "nothing") continue;
        const auto record = std::find_if(slot.catalog->begin(), slot.catalog->end(), [&](const Record& r) {
            return r && r->is_object() && r->value("name", Json()) == worn;
        });
        if (record == slot.catalog->end()) {
            held("the " + slot.slot + " " + shown(worn) + ", which no catalogue has", "'nothing'");
            e.set_slot(slot.slot, "nothing");
            continue;
        }
        // A companion of a class wears only that class's gear (or gear for any class), as the shops
        // and the gear menu give it; a story companion's gear is the story's.
        const Json& for_class = (*record)->value("class", Json());
        const std::optional<std::string> cls = e.class_name();
        if (e.is_special() || !for_class.is_string() || for_class == "any" || (cls && for_class == *cls)) continue;
        held("the " + slot.slot + " " + shown(worn) + ", gear of the class " +
                 py::repr_text(for_class.get<std::string>()) + ", not of " +
                 (cls ? py::repr_text(*cls) : std::string("None")),
             "'nothing'");
        e.set_slot(slot.slot, "nothing");
    }
    if (e.piper && !e.piper->is_none()) {
        // The voice must equal a whole entry of some pool. A voice that cannot be turned into JSON
        // throws, is caught below and counts as not cast.
        bool cast = false;
        try {
            const Json voice = e.piper->to_json();
            if (tables::piper_npc_voices.is_object())
                for (const auto& [pool, voices] : tables::piper_npc_voices.items())
                    if (voices.is_array())
                        for (const Json& v : voices) cast = cast || v == voice;
        } catch (const std::exception&) {
        }
        if (!cast) {
            std::string was = e.piper->repr();
            if (py::length(was) > 60) was = was.substr(0, 57) + "...";
            // A companion without a voice is given one of the cast's when next heard.
            held("the voice " + was + ", which no one of the cast has", "None");
            e.piper = PyValue();
        }
    }
    // Every number play gives a companion is held to its reach, as the hero's are: one past it is
    // brought back within, one that is no number at all (nan, infinity) goes to the row's most or
    // least, and each change is noted. A row's reach is read once the rows above it are held.
    // A level is reached by its experience: a level the experience has not reached comes down to
    // the one it has, never up (experience past a level's mark raises it only in play).
    if (e.xp && std::isfinite(e.xp->value())) {
        // If the chart put level 4 at 300 and level 5 at 500, a saved level 5 with 350 points
        // would count up to 4, find 500 out of reach and come down to 4.
        const int saved = std::clamp(e.level_or_1(), 1, ALLY_MAX_LEVEL);
        int reached = 1;
        while (reached < saved && static_cast<double>(xp_at_level(reached + 1)) <= e.xp->value()) ++reached;
        if (reached < saved) {
            held("the level " + std::to_string(saved) + " with the experience " + number(e.xp->value()),
                 std::to_string(reached));
            e.level = Number::whole(reached);
        }
    }
    // Read again, because the step above may have lowered it.
    const int level = std::clamp(e.level_or_1(), 1, ALLY_MAX_LEVEL);
    // A most grows by its growth at each level-up from the level the companion joined at, the
    // joining's own rounding kept: a story ally joins at its story's level, a recruit at any level
    // up to its own, so the reach is the least and the most of those sums, added as play adds them.
    const int first = e.is_special() ? std::min(ALLY_START_LEVEL, level) : 1;
    const int last_joined = e.is_special() ? first : level;
    // With base 10, growth 0.5 and level 3, joining at 1 gives 10 + 0.5 + 0.5 = 11; joining at 2
    // starts from 10.5 rounded to 10 and ends at 10.5; joining at 3 gives 11. The reach is then
    // 10.5 to 11. The infinite start values let the first sum set both ends.
    const auto grown_reach = [&](const std::string& key) {
        const Number growth_step = growth_of(growth, (key + "_growth").c_str());
        std::array<double, 2> reach{INFINITY, -INFINITY};
        for (int joined = first; joined <= last_joined; ++joined) {
            Number v = grown(num(growth, key.c_str(), 0), joined - 1, growth_step.value());
            for (int up = joined; up < level; ++up) v = v + growth_step;
            reach = {std::min(reach[0], v.value()), std::max(reach[1], v.value())};
        }
        return reach;
    };
    // The limit is the companion's own most, already held by then; without a saved most, the
    // highest reachable one is used.
    const auto most_of = [&](const std::optional<Number>& most, const std::string& key) {
        return std::array<double, 2>{0, most ? most->value() : grown_reach(key)[1]};
    };
    // One check: a field and the way to find its limits. The reach is a function and not a pair of
    // numbers, so it is worked out when its turn comes and sees what earlier rows changed.
    struct Row {
        const char* what;  // the note's words
        std::optional<Number> ally_entry::*field;
        std::function<std::array<double, 2>()> reach;
        bool of_level;  // the reach is its level's, which the note says
        bool to_most;   // no number at all goes to the most, else to the least
    };
    // Each most must stand before the current value it limits. Experience runs from its level's
    // mark to one point short of the next, say 300 to 499. As do_ally_xp raises a level only at
    // exact equality, a value already past 500 would miss that mark, while 499 meets it with the
    // next point.
    const std::vector<Row> rows = {
        {"the experience", &ally_entry::xp,
         [&] {
             return std::array<double, 2>{
                 static_cast<double>(xp_at_level(level)),
                 level >= ALLY_MAX_LEVEL ? double{INT32_MAX} : static_cast<double>(xp_at_level(level + 1) - 1)};
         },
         true, false},
        {"the most health", &ally_entry::max_hp, [&] { return grown_reach("hp"); }, true, true},
        {"the most attack", &ally_entry::max_ap, [&] { return grown_reach("ap"); }, true, true},
        {"the most speed", &ally_entry::max_as, [&] { return grown_reach("as"); }, true, true},
        {"the most defence", &ally_entry::max_def, [&] { return grown_reach("def"); }, true, true},
        {"the most magic", &ally_entry::max_mp, [&] { return grown_reach("mp"); }, true, true},
        {"the spell power", &ally_entry::spell_power, [&] { return grown_reach("spell_power"); }, true, true},
        {"the health", &ally_entry::hp, [&] { return most_of(e.max_hp, "hp"); }, false, true},
        {"the magic", &ally_entry::mp, [&] { return most_of(e.max_mp, "mp"); }, false, true},
        // The companion's purse is held as the hero's is.
        {"the gold", &ally_entry::gold, [] { return std::array<double, 2>{0, bag_item::kMostGold}; }, false, false},
        {"the poison", &ally_entry::poison, [] { return std::array<double, 2>{0, 1}; }, false, false},
        {"the curse", &ally_entry::cursed, [] { return std::array<double, 2>{0, 1}; }, false, false},
    };
    for (const Row& row : rows) {
        std::optional<Number>& field = e.*row.field;
        if (!field) continue;
        const auto [low, high] = row.reach();
        const double was = field->value();
        // Play's sums of fractions may part from the reach's in the last digits.
        const double slack = 1e-9 * std::max(1.0, std::fabs(high));
        if (std::isfinite(was) && was >= low - slack && was <= high + slack) continue;
        // A finite value goes to the nearer end: 14 against 10.5 to 11 becomes 11. Nan has to be
        // sorted out first, because clamp cannot order it.
        const double now = !std::isfinite(was) ? (row.to_most ? high : low) : std::clamp(was, low, high);
        held(std::string(row.what) + " " + number(was) + (row.of_level ? " at the level " + std::to_string(level) : ""),
             number(now));
        field = now == std::trunc(now) && std::fabs(now) < 1e15 ? Number::whole(static_cast<std::int64_t>(now))
                                                                 : Number(now);
    }
    return true;
}

ally_entry generate_recruit(std::optional<int> target_level, std::optional<std::string> cls,
                            std::optional<std::string> gender,
                            const std::vector<std::string>& exclude_names) {
    // A hero at level 12 draws from 7 to 12, one at level 3 from 1 to 3.
    int level =
        target_level
            ? *target_level
            : static_cast<int>(rng::randint(std::max(1, player.level - 5), std::max(1, player.level)));
    if (!cls) cls = rng::choice(available_classes());
    if (!gender) gender = rng::below(2) == 0 ? "male" : "female";
    std::string name = pick_unique_ally_name(*gender, exclude_names);
    const Json* base = json_at(tables::party_classes, *cls);
    if (!base || !base->is_object())
        throw std::invalid_argument("party_classes.json has no class '" + *cls + "'");
    // The class numbers are those of level 1, so only the levels after it add growth.
    int grow = std::max(level - 1, 0);
    auto [personality, backstory] = roll_personality_and_backstory(*cls);

    ally_entry e;
    e.name = name;
    e.gender = *gender;
    e.cls = std::optional<std::string>(*cls);
    e.special = false;
    e.level = Number::whole(level);
    e.xp = Number::whole(xp_at_level(level));
    e.gold = Number::whole(0);
    // Health, attack, speed and defence must be in the record together with their growths, or the
    // call throws with the roster untouched. Mana may be missing and then counts as 0.
    auto required = [&](const char* key) {
        if (!base->contains(key) || !(*base)[key].is_number())
            throw std::invalid_argument("party class '" + *cls + "' lacks the number '" + key + "'");
        return (*base)[key].get<double>();
    };
    e.max_hp = grown(required("hp"), grow, required("hp_growth"));
    e.max_ap = grown(required("ap"), grow, required("ap_growth"));
    e.max_as = grown(required("as"), grow, required("as_growth"));
    e.max_def = grown(required("def"), grow, required("def_growth"));
    e.max_mp = grown(num(base, "mp", 0), grow, num(base, "mp_growth", 0));
    e.weapon = starter_item(tables::party_weapons_list, *cls);
    e.armor = starter_item(tables::party_armor_list, *cls);
    e.shield = starter_item(tables::party_shields_list, *cls);
    e.trinket = starter_item(tables::party_trinkets_list, *cls);
    e.alive = true;
    e.piper = pick_ally_voice(*gender);
    e.traits = roll_personality_traits();
    e.personality = personality;
    e.backstory = backstory;
    // Of the classes only these two get an element, and do_ally_xp raises spell power only for
    // entries that have one.
    if (*cls == "mage" || *cls == "archer") {
        e.attunement = rng::choice(ELEMENTS);
        e.spell_power = grown(num(base, "spell_power", 0), grow, num(base, "spell_power_growth", 0));
    }
    // Copied once the mosts are set, so the recruit starts with full health and mana.
    e.hp = e.max_hp;
    e.mp = e.max_mp;
    return e;
}

// A full party refuses the entry and stores nothing, even if the name is travelling already.
bool recruit_regular(ally_entry entry) {
    if (active_regular_count() >= MAX_REGULAR_PARTY) return false;
    // Copied before the move, after which the entry's own name can no longer be relied on.
    std::string name = entry.name;
    player.roster.set(name, std::move(entry));
    // The name is the ally's identity: it travels once, however often it is hired.
    if (!in_list(player.party, name)) player.party.push_back(name);
    return true;
}

// An ally with a roster entry comes back with the level and gear it had. One who already travels
// gives true before the limit is checked, as otherwise its own place would count against it.
bool recruit_special(const std::string& name) {
    if (player.roster.contains(name)) {
        if (in_list(player.party, name)) return true;
        if (active_special_count() >= MAX_SPECIAL_PARTY) return false;
        player.party.push_back(name);
        return true;
    }
    if (active_special_count() >= MAX_SPECIAL_PARTY) return false;
    Record record = story_record(name);
    if (!record) return false;

    // Four levels of growth: a base of 20 with a growth of 3 joins at 32.
    const int grow = ALLY_START_LEVEL - 1;
    std::string gender;
    std::optional<std::string> pool;
    // This ally takes the hero's gender and a voice pool to match. The others take both from their
    // record; without a voice_pool there, the gender's own pool is used.
    if (name == "The Lil Boss") {
        gender = player.gender;
        pool = player.gender == "male" ? "lilboss_male" : "lilboss_female";
    } else {
        gender = record->value("gender", std::string("female"));
        auto it = record->find("voice_pool");
        if (it != record->end() && it->is_string()) pool = it->get<std::string>();
    }
    // A missing base number throws before the roster or the party is touched, while a missing
    // growth counts as 0.
    auto required = [&](const char* key) {
        auto it = record->find(key);
        if (it == record->end() || !it->is_number())
            throw std::invalid_argument("story ally '" + name + "' lacks the number '" + key + "'");
        return it->get<double>();
    };
    const Json* r = record.get();

    ally_entry e;
    e.name = name;
    e.gender = gender;
    e.cls = std::optional<std::string>();
    e.special = true;
    e.level = Number::whole(ALLY_START_LEVEL);
    e.xp = Number::whole(xp_at_level(ALLY_START_LEVEL));
    e.gold = Number::whole(0);
    e.max_hp = grown(required("hp"), grow, num(r, "hp_growth", 0));
    e.max_ap = grown(required("ap"), grow, num(r, "ap_growth", 0));
    e.max_as = grown(required("as"), grow, num(r, "as_growth", 0));
    e.max_def = grown(required("def"), grow, num(r, "def_growth", 0));
    e.max_mp = grown(num(r, "mp", 0), grow, num(r, "mp_growth", 0));
    e.weapon = e.armor = e.shield = e.trinket = "nothing";
    e.alive = true;
    e.piper = pick_ally_voice(gender, pool);
    e.traits = roll_personality_traits();
    e.hp = e.max_hp;
    e.mp = e.max_mp;
    // The entry goes in before the name starts to travel, because a travelling name without an
    // entry would count as a regular ally.
    player.roster.set(name, std::move(e));
    player.party.push_back(name);
    return true;
}

// The pointer leads to the roster's own entry, so changes made through it reach the ally itself. A
// monster_caller that is down or does not know calm is passed over and the search goes on.
ally_entry* active_calm_entry() {
    for (const std::string& name : player.party) {
        ally_entry* entry = player.roster.find(name);
        if (!entry || !entry->is_alive() || entry->class_name() != "monster_caller") continue;
        if (in_list(ally_known_abilities(entry), "calm")) return entry;
    }
    return nullptr;
}

}  // namespace gravindor
