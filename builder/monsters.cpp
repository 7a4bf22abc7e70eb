/*
 * Lets the designer browse, add, copy, edit and remove monsters, through pages that lead from the
 * families to one family to one monster. A monster is a shared record, filed in its family and
 * also in flat tables, so an edit made through one is seen through the others. Its id is its
 * family's name plus its position, which is why monsters are added and removed only at the end of
 * a family. add_monster_tier and remove_monster_tier keep the tables in step, and a new family
 * must be in beastuary before its first monster is added.
 */
#include "builder/monsters.h"

#include <algorithm>
#include <cctype>

#include "builder/catalog_uses.h"
#include "builder/builder.h"
#include "world/maps.h"
#include "base/pyrules.h"
#include "world/world_lists.h"
#include "world/world_objects.h"
#include "tables/string_utilities.h"
#include "tables/tables.h"

namespace builder {

// Two dialog steps that ask for a family and then for a monster in it. The steps keep references
// to family and which, so both must outlive the dialog, while the prompt and the source location
// are copied in. The second step reads *family and can run only after the first has filled it.
std::array<DialogStep, 2> monster_steps(std::optional<std::size_t>& family, std::optional<std::size_t>& which,
                                        const std::string& which_prompt, std::source_location from) {
    return {[&family, from](bool) {
                std::vector<std::string> families;
                for (const tables::MonsterFamily& f : tables::beastuary) families.push_back(py::capitalize(f.key));
                return step_from(menu(families, "Which kind of monster?", family.value_or(0), from), family);
            },
            [&family, &which, which_prompt, from](bool) {
                std::vector<std::string> names;
                // A null record is read as an empty object, so it still takes a line and the
                // menu's index goes on matching the position in the family.
                for (const Record& m : tables::beastuary[*family].monsters)
                    names.push_back(text_field(m ? *m : Json::object(), "name") + ", " +
                                    number_text(m ? m->value("hp", Json(0)) : Json(0)) + " hit points");
                if (names.empty()) return Step::left;
                return step_from(menu(names, which_prompt, 0, from), which);
            }};
}

namespace {

// Points into beastuary, so the result must not be kept once a family is added or removed. The
// match is exact; monsters_manager lowers and strips a typed name before asking.
tables::MonsterFamily* family_of(const std::string& key) {
    for (tables::MonsterFamily& f : tables::beastuary)
        if (f.key == key) return &f;
    return nullptr;
}

// Takes out each entry that is this very record, not ones with equal contents. Going from the end
// keeps the indexes still to be visited right after an erase.
void drop_record(tables::Table& table, const Record& m) {
    for (std::size_t i = table.size(); i-- > 0;)
        if (table[i] == m) table.erase(table.begin() + static_cast<std::ptrdiff_t>(i));
}

// Text for a menu line: a string comes without its quotes, 10 as 10, and a value of another kind
// as its JSON, so null reads null. Integers are tested first because is_number is true for them
// too.
std::string field_text(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
    if (v.is_number()) return py::str(v.get<double>());
    return v.dump();
}

std::string names_or(const Json& list, const std::string& none) {
    std::vector<std::string> names;
    if (list.is_array())
        for (const Json& n : list) names.push_back(field_text(n));
    const std::string joined = string_utilities::english_list(names);
    return joined.empty() ? none : joined;
}

bool is_true(const Json& m, const char* key) {
    // The contains test comes first, since a const object can't be indexed with a key it lacks.
    return m.contains(key) && m[key].is_boolean() && m[key].get<bool>();
}

// A name typed for a monster of the family, asked again while another of the family (`self` aside)
// has it, as two of one name could not be told apart in its list or in a fight; nothing when the
// designer leaves the question.
Typed ask_monster_name(const std::string& family, const std::string& prompt,
                       const std::optional<std::string>& current = std::nullopt, const Record& self = nullptr,
                       std::source_location asked_at = std::source_location::current()) {
    tell_asked(asked_at, prompt);
    return ask_name_until(
        prompt,
        [&](const std::string& typed) -> std::optional<std::string> {
            // Case and outer spaces are ignored, so "Old Wolf " clashes with "old wolf". Leaving
            // out self lets a monster keep its name or change only its capitals.
            const tables::MonsterFamily* f = family_of(family);
            const std::string wanted = py::lower(py::strip(typed));
            const bool taken = f && std::any_of(f->monsters.begin(), f->monsters.end(), [&](const Record& m) {
                                   return m != self && py::lower(py::strip(field_text(m->value("name", Json())))) == wanted;
                               });
            if (!taken) return std::nullopt;
            return "There is already a monster called " + typed + " in the " + family + " family. Give " +
                   std::string(self ? "it" : "the new one") + " a name of its own.";
        },
        current);
}

}  // namespace

// Only builds the record; it is in no table and has no id until add_monster_tier files it. The
// family has no effect on the starting numbers. Weaknesses and resistances are left out, which
// monster_page shows as nothing.
Record new_monster(const std::string& /*family*/, const std::string& name) {
    Json m = Json::object();
    m["name"] = name;
    m["hp"] = 10;
    m["ap"] = 8;
    m["as"] = 15;
    m["spells"] = Json::array();
    m["def"] = 6;
    m["xp"] = 5;
    m["gold"] = 5;
    m["tier"] = 1;
    m["adjectives"] = Json::array({"fierce"});
    m["descriptions"] = Json::array({"%n is a fierce creature."});
    m["attack text"] = Json::array({"%n attacks %player."});
    return make_record(std::move(m));
}

// The id is the position counted from 0, so the third monster of a wolf family is wolf2. A record
// that isn't in the family, or a family that doesn't exist, gives a question mark in place of the
// number.
std::string monster_id_of(const std::string& family, const Record& m) {
    const tables::MonsterFamily* f = family_of(family);
    if (f)
        for (std::size_t i = 0; i < f->monsters.size(); ++i)
            if (f->monsters[i] == m) return family + std::to_string(i);
    return family + "?";
}

// Files the same record in each table it belongs to. The family comes first, because its new size
// gives the id: the fourth wolf makes the size 4 and is stored as wolf3. For a family that isn't
// in beastuary the call does nothing.
void add_monster_tier(const std::string& family, const Record& m) {
    tables::MonsterFamily* f = family_of(family);
    if (!f) return;
    f->monsters.push_back(m);
    tables::monster_list.push_back(m);
    tables::monsters_by_id[family + std::to_string(f->monsters.size() - 1)] = m;
    if (family.find("sea") != std::string::npos) tables::sea_monsters.push_back(m);
    if (m->value("tier", Json()) == Json(1)) tables::harp_monsters.push_back(m);
}

// Collects a label for each map, chest and guardian that names the id, then whatever other_uses
// finds. remove_monster_tier refuses while this list has anything in it, so a new kind of place
// that can hold a monster's id has to be searched here or in other_uses.
std::vector<std::string> monster_uses(const std::string& mid) {
    std::vector<std::string> out;
    for (const gravindor::grid_map* loc : gravindor::world_list)
        if (deep_has(world_for_export(*loc), mid)) out.push_back("the map " + loc->name());
    for (const gravindor::chest* c : gravindor::chest_list)
        if (c->dict && deep_has(*c->dict, mid)) out.push_back("the chest " + c->dict->value("name", std::string()));
    for (const gravindor::obstacle* o : gravindor::obstacles_list) {
        if (!o->dict) continue;
        const Json mons = o->dict->value("monsters", Json::array());
        if (mons.is_array() && std::find(mons.begin(), mons.end(), Json(mid)) != mons.end())
            out.push_back("the guardian " + o->dict->value("name", std::string()));
    }
    for (std::string& label : other_uses(mid)) out.push_back(std::move(label));
    return out;
}

// Refuses a monster that isn't the last of its family, the only one left of a family in
// UNDEAD_FAMILIES, or one still used somewhere. Taking wolf1 out of wolf0 to wolf3 would turn
// wolf2 into wolf1, and places naming wolf1 would get another monster. Returns true only when the
// monster is gone, which tells monster_page to close.
bool remove_monster_tier(const std::string& family, const Record& m) {
    tables::MonsterFamily* f = family_of(family);
    if (!f) return false;
    // Worked out while the record is still in the family; after the pop_back below the id would
    // end in a question mark and the erase from monsters_by_id would miss.
    const std::string mid = monster_id_of(family, m);
    const std::string name = m->value("name", std::string());
    if (f->monsters.empty() || f->monsters.back() != m) {
        say("Only the last in a family can be removed, since the ones after it would change their ids and every "
            "place that uses them. Edit this one into something else instead, or remove the later ones first.");
        return false;
    }
    if (std::find(UNDEAD_FAMILIES.begin(), UNDEAD_FAMILIES.end(), family) != UNDEAD_FAMILIES.end() &&
        f->monsters.size() <= 1) {
        say("The game depends on the " + family + " family, so its last monster stays.");
        return false;
    }
    const std::vector<std::string> uses = monster_uses(mid);
    if (!uses.empty()) {
        const std::vector<std::string> first(uses.begin(), uses.begin() + std::min<std::size_t>(4, uses.size()));
        say(name + " is still used by " + string_utilities::english_list(first) + (uses.size() > 4 ? " and more" : "") +
            ". Take it out of those first.");
        return false;
    }
    if (!yes("Remove " + name + "?")) return false;
    f->monsters.pop_back();
    tables::monsters_by_id.erase(mid);
    drop_record(tables::monster_list, m);
    drop_record(tables::sea_monsters, m);
    drop_record(tables::harp_monsters, m);
    // An emptied family goes too. What f points to may go with it, so f isn't used after this.
    if (f->monsters.empty())
        std::erase_if(tables::beastuary, [&](const tables::MonsterFamily& x) { return x.key == family; });
    say(name + " removed.");
    return true;
}

// Turns a name into a picture's file name: letters a to z and digits stay, in lower case, and a
// run of anything else becomes one underscore. "Dire Wolf, 2nd" gives
// portrait_monster_dire_wolf_2nd.png. The underscore is written only when a later letter or digit
// arrives, so the name itself never adds one at its start or end.
std::string portrait_file(const std::string& name) {
    std::string out;
    bool gap = false;
    for (char c : py::lower(name)) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            if (gap && !out.empty()) out += '_';
            out += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return "portrait_monster_" + out + ".png";
}

// ---- The record page

std::set<std::string> monster_spell_options() {
    // Names already on monsters are pooled with those from spell_names, so one typed by hand for
    // one monster is offered for the next. The set sorts them and keeps one of each.
    std::set<std::string> pool;
    for (const std::string& s : spell_names()) pool.insert(s);
    for (const tables::MonsterFamily& f : tables::beastuary)
        for (const Record& m : f.monsters)
            if (m && m->contains("spells") && (*m)["spells"].is_array())
                for (const Json& s : (*m)["spells"]) pool.insert(field_text(s));
    return pool;
}

std::vector<std::string> monster_effect_names() {
    std::set<std::string> pool;
    for (const std::string& s : spell_names()) pool.insert(s);
    for (const tables::MonsterFamily& f : tables::beastuary)
        for (const Record& m : f.monsters)
            for (const char* key : {"weaknesses", "resistances", "spells"})
                if (m && m->contains(key) && (*m)[key].is_array())
                    for (const Json& s : (*m)[key]) pool.insert(field_text(s));
    std::vector<std::string> out(pool.begin(), pool.end());
    // The set puts capitals before small letters, so Zap would come before fire; this sort puts it
    // after.
    std::stable_sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) { return py::lower(a) < py::lower(b); });
    return out;
}

// Edits one list of names in place until the designer goes back. pool is asked again on each turn,
// and names already in the list are left out of what it offers.
void spell_list_editor(Json& m, const std::string& key, const std::string& label,
                       const std::function<std::vector<std::string>()>& pool) {
    for (;;) {
        if (!m.contains(key) || !m[key].is_array()) m[key] = Json::array();
        Json& list = m[key];
        const std::vector<std::string> names = pool();
        std::vector<std::string> entries;
        for (const Json& n : list) entries.push_back(field_text(n));
        const ListChoice<ListExtra> chosen =
            list_page(label + ", " + names_or(list, "none") + ".", entries, "Add one");
        if (chosen.back()) {
            // The list was created above if it was missing, so an empty one is taken away again
            // and the record keeps no key for it. The spells list stays even when empty, as
            // new_monster makes it.
            if (list.empty() && key != "spells") m.erase(key);
            return;
        }
        if (chosen.extra) {
            std::vector<std::string> candidates;
            for (const std::string& n : names)
                if (std::find(list.begin(), list.end(), Json(n)) == list.end()) candidates.push_back(n);
            std::vector<std::string> offered = candidates;
            offered.emplace_back("Type a different name");
            const std::optional<std::size_t> pick = menu(offered, "Which one?");
            if (!pick) continue;
            const Typed name = *pick < candidates.size()
                                   ? Typed(candidates[*pick])
                                   : ask_name("Type the name exactly as the game spells it.");
            if (name) list.push_back(*name);
            continue;
        }
        if (yes("Remove " + entries[*chosen.thing] + "?"))
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(*chosen.thing));
    }
}

// Edits the record itself, so a change shows at once wherever the record is filed. The tests on c
// follow the order in which entries are filled: 0 the name, 1 to 6 the stats, 7 the tier, and so
// on to 16 copy, 17 remove and 18 back. Adding a line, or a row to MONSTER_STATS, means moving the
// numbers after it.
bool monster_page(const std::string& family, const Record& rec) {
    Json& m = *rec;
    // The page opens again on the line just used.
    std::size_t line = 0;
    for (;;) {
        const std::string mid = monster_id_of(family, rec);
        std::vector<std::string> entries = {"Name: " + field_text(m["name"])};
        for (const MonsterStat& s : MONSTER_STATS)
            entries.push_back(std::string(s.label) + ": " + field_text(m.value(std::string(s.key), Json(0))));
        entries.push_back("Tier: " + field_text(m.value("tier", Json(1))));
        entries.push_back("Spells it casts: " + names_or(m.value("spells", Json::array()), "none"));
        entries.push_back("Weak to: " + names_or(m.value("weaknesses", Json::array()), "nothing"));
        entries.push_back("Resists: " + names_or(m.value("resistances", Json::array()), "nothing"));
        auto count_of = [&](const char* key) {
            return std::to_string(m.contains(key) && m[key].is_array() ? m[key].size() : 0);
        };
        entries.push_back(std::string("Adjectives: ") + count_of("adjectives"));
        entries.push_back(std::string("Descriptions: ") + count_of("descriptions"));
        entries.push_back(std::string("Attack messages: ") + count_of("attack text"));
        entries.push_back(std::string("Can only be hurt while asleep: ") + (is_true(m, "only_hurt_asleep") ? "yes" : "no"));
        entries.push_back(std::string("Is the dark lord, shields reflect its magic best: ") +
                          (is_true(m, "dark_lord") ? "yes" : "no"));
        entries.insert(entries.end(), {"Make a copy of it", "Remove it", "Back"});
        const std::optional<std::size_t> chosen = menu(entries, field_text(m["name"]) + ", " + mid + ".", line);
        if (!chosen || *chosen == 18) return false;
        const std::size_t c = line = *chosen;
        if (c == 0) {
            if (const Typed name = ask_monster_name(family, "What is it called?", field_text(m["name"]), rec))
                m["name"] = *name;
        } else if (c <= 6) {
            const MonsterStat& s = MONSTER_STATS[c - 1];
            const std::string key(s.key);
            std::vector<Json> presets;
            for (int v : {1, 2, 3, 5, 8, 10, 15, 20, 30, 50, 80, 100, 150, 255}) presets.emplace_back(v);
            NumberOptions options;
            options.current = m.value(key, Json());
            options.other = "Another number";
            // A monster of no hit points is never beaten, so only running away would end its fight;
            // what it gives is bounded as a chest's gold is, so a win never overflows the purse.
            const std::int64_t least = key == "hp" ? 1 : 0;
            options.range = {least, MAX_AMOUNT};
            options.refusal =
                std::string(s.label) + (key == "hp" ? " are" : " is") + " a whole number from " +
                std::to_string(least) + " to " + std::to_string(MAX_AMOUNT) +
                (key == "hp" ? ", since a monster of no hit points could never be beaten." : ".");
            const std::optional<Json> v =
                pick_number(std::string(s.label) + "? Currently " + field_text(m.value(key, Json(0))) + ".", presets, options);
            if (v) m[key] = *v;
        } else if (c == 7) {
            const std::optional<std::size_t> tier = menu({"Tier 1, early", "Tier 2, middle", "Tier 3, late"},
                                                         "Which tier? It decides what summoning spells can call.");
            if (!tier) continue;
            m["tier"] = static_cast<int>(*tier) + 1;
            // add_monster_tier puts tier 1 monsters in harp_monsters, and this keeps that true
            // after an edit. Dropping the record first keeps it from being listed twice when tier
            // 1 is chosen again.
            drop_record(tables::harp_monsters, rec);
            if (*tier == 0) tables::harp_monsters.push_back(rec);
        } else if (c == 8) {
            spell_list_editor(m, "spells", "Spells it casts", [] {
                const std::set<std::string> pool = monster_spell_options();
                return std::vector<std::string>(pool.begin(), pool.end());
            });
        } else if (c == 9 || c == 10) {
            spell_list_editor(m, c == 9 ? "weaknesses" : "resistances", c == 9 ? "Weak to" : "Resists",
                              monster_effect_names);
        } else if (c == 11) {
            lines_editor(m, "adjectives", "Adjectives", "One word each, like squirming.");
        } else if (c == 12) {
            lines_editor(m, "descriptions", "Descriptions", "Use %n for its name.");
        } else if (c == 13) {
            lines_editor(m, "attack text", "Attack messages", "Use %n for its name and %player for the target.");
        } else if (c == 14) {
            m["only_hurt_asleep"] = yes("Should it only be hurt while asleep? Only the Minstrel's harp can put it under.");
        } else if (c == 15) {
            if (yes("Is this the dark lord? Corwin's shield turns its magic back most often."))
                m["dark_lord"] = true;
            else
                m.erase("dark_lord");
        } else if (c == 16) {
            const Typed typed = ask_monster_name(family, "What is the copy called?");
            if (!typed) continue;
            const std::string& name = *typed;
            // The copy gets its new name before it is filed at the end of the family. Its page
            // then takes over from this one, so leaving it goes back to wherever this page was
            // opened from.
            Record copy = make_record(m);
            (*copy)["name"] = name;
            add_monster_tier(family, copy);
            say(name + " added to the " + family + " family as " + monster_id_of(family, copy) + ".");
            return monster_page(family, copy);
        } else if (c == 17) {
            // A refused removal keeps the page open; after a real one the record is in no family,
            // so the page closes.
            if (remove_monster_tier(family, rec)) return false;
        }
    }
}

// ---- The menus

bool family_page(const std::string& family) {
    for (;;) {
        // Looked up on every turn, because removing the last monster also removes the family, and
        // the page then has nothing to show.
        const tables::MonsterFamily* f = family_of(family);
        if (!f) return false;
        // A copy of the table, so the record handed to monster_page stays in place while that page
        // adds to the family or removes from it.
        const tables::Table records = f->monsters;
        std::vector<std::string> entries;
        for (const Record& m : records)
            entries.push_back(field_text((*m)["name"]) + ", tier " + field_text(m->value("tier", Json(1))) + ", " +
                              field_text(m->value("hp", Json(0))) + " hit points, " + monster_id_of(family, m));
        const ListChoice<ListExtra> chosen =
            list_page("The " + family + " family, " + std::to_string(records.size()) + ".", entries,
                      "Add another to this family");
        if (chosen.back()) return false;
        if (chosen.thing) {
            monster_page(family, records[*chosen.thing]);
            continue;
        }
        const Typed typed = ask_monster_name(family, "What is the new monster called?");
        if (!typed) continue;
        const std::string& name = *typed;
        const Record m = new_monster(family, name);
        add_monster_tier(family, m);
        say(name + " added as " + monster_id_of(family, m) + ". Set its numbers next.");
        monster_page(family, m);
    }
}

// Lists the families and opens the one chosen, or asks for a new family and its first monster
// together. Nothing is written to the tables until both names are given, so leaving the questions
// leaves no empty family behind.
bool monsters_manager() {
    for (;;) {
        std::vector<std::string> entries;
        std::vector<std::string> keys;
        for (const tables::MonsterFamily& f : tables::beastuary) {
            // A copy of the name: family_page takes it by reference and still needs it after the
            // family itself is removed.
            keys.push_back(f.key);
            entries.push_back(py::capitalize(f.key) + ", " + std::to_string(f.monsters.size()));
        }
        const ListChoice<ListExtra> chosen = list_page("Monsters.", entries, "Add a new family of monsters");
        if (chosen.back()) return false;
        if (chosen.thing) {
            family_page(keys[*chosen.thing]);
            continue;
        }
        // The family's name and its first monster's: Escape at the monster's goes back to the
        // family's, keeping it; at the family's, nothing is added.
        Typed typed, typed_name;
        const bool answered = dialog({
            [&](bool again) {
                return step_from(
                    ask_name_until(
                        "What is the new family called? One lowercase word or two, like goblin.",
                        [](const std::string& n) -> std::optional<std::string> {
                            // Brought to the form in which a new family is filed, so Goblin and
                            // goblin are one. As for the digit rule, a family wolf1 would call its
                            // first monster wolf10, the id of the eleventh wolf.
                            const std::string key = py::lower(py::strip(n));
                            if (family_of(key))
                                return "There is already a family called " + key +
                                       ". Give the new one a name of its own.";
                            // A monster's id is its family's name followed by its number, so a name
                            // ending in a digit would let two monsters share one id.
                            if (std::isdigit(static_cast<unsigned char>(key.back())))
                                return "A family's name can't end in a digit, since a monster's id is the "
                                       "family's name followed by its number.";
                            return std::nullopt;
                        },
                        typed, again),
                    typed);
            },
            [&](bool again) {
                const std::string prompt = "What is the first monster in it called?";
                return step_from(again ? ask_name_again(prompt, *typed_name) : ask_name(prompt), typed_name);
            },
        });
        if (!answered) {
            say("Cancelled. No family was added.");
            continue;
        }
        const std::string key = py::lower(py::strip(*typed));
        // The empty family goes in first, as add_monster_tier does nothing for a name it can't
        // find. The first monster then gets the number 0.
        tables::beastuary.push_back({key, {}});
        const std::string& name = *typed_name;
        const Record m = new_monster(key, name);
        add_monster_tier(key, m);
        say(name + " added as " + monster_id_of(key, m) + ". It will use a plain gray portrait until you add a picture named " +
            portrait_file(name) + ".");
        monster_page(key, m);
    }
}

}  // namespace builder
