/*
 * Describes the builder's item catalogs as data and runs the menus that list, add, edit, copy,
 * rename and delete their items. catalogs() ties a table of records to its file, its fields and a
 * maker for new ones; the pages work from that description, and edit_field picks the question from
 * a field's kind. Records are edited in place in the shared tables. Chests and NPC stocks hold
 * whole copies of items while other data holds only names, so an edit must be followed by
 * sync_copies, a rename goes through rename_in_place, and a deletion asks item_uses first.
 */
#include "builder/catalogs.h"

#include <algorithm>
#include <limits>
#include <set>

#include "audio/sounds.h"
#include "builder/catalog_uses.h"
#include "builder/builder.h"
#include "world/maps.h"
#include "npcs/npc.h"
#include "base/pyrules.h"
#include "world/world_lists.h"
#include "world/world_objects.h"
#include "tables/string_utilities.h"

namespace builder {

namespace {

Field F(std::string key, std::string label, std::string kind) {
    Field f;
    f.key = std::move(key);
    f.label = std::move(label);
    f.kind = std::move(kind);
    return f;
}
// The folder is the one sound_pick lists first, and nullable adds its "No sound" entry, which
// stores null.
Field sound_field(std::string key, std::string label, bool nullable) {
    Field f = F(std::move(key), std::move(label), "sound");
    f.folder = "sfx/weapons";
    f.nullable = nullable;
    return f;
}
Field with_hint(Field f, std::string hint) {
    f.hint = std::move(hint);
    return f;
}
// Takes a function rather than a finished list: it is called each time the field is shown or
// edited, so the choices follow the tables as they are then.
Field choice(std::string key, std::string label, std::function<Options()> options) {
    Field f = F(std::move(key), std::move(label), "choice");
    f.options = std::move(options);
    return f;
}

// Only trinkets get an attack bonus here. It is optional, so edit_field can remove the key again
// and field_text reads "none" without it.
std::vector<Field> gear_fields(bool trinket) {
    std::vector<Field> out = {F("name", "Name", "name"), F("agi", "Defense bonus", "int")};
    if (trinket) {
        Field str = F("str", "Attack bonus", "int");
        str.optional = true;
        out.push_back(str);
    }
    out.push_back(F("price", "Price", "price"));
    out.push_back(F("effects", "Special effects", "effects"));
    return out;
}

// The bonus key differs by catalog: "str" for ally weapons, "def" for the other three. It has to
// match the key the catalog's maker fills in.
std::vector<Field> ally_fields(const char* bonus, const char* bonus_label) {
    return {F("name", "Name", "name"), choice("class", "Class", class_options), F(bonus, bonus_label, "int"),
            F("price", "Price", "price"), F("starter", "A starting item for new allies", "bool")};
}

// The starting values are captured by copy, so each call builds a record of its own. They are
// written after the name, so a "name" among them would replace the one typed.
std::function<Record(const std::string&)> maker(Json start) {
    return [start](const std::string& name) {
        Json r = Json::object();
        r["name"] = name;
        for (const auto& [k, v] : start.items()) r[k] = v;
        return make_record(std::move(r));
    };
}

std::string text_of(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    // Integers are tested before numbers in general, because is_number() is true for them too and
    // they would otherwise be written as doubles.
    if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
    if (v.is_number()) return py::str(v.get<double>());
    if (v.is_boolean()) return v.get<bool>() ? "True" : "False";
    if (v.is_null()) return "None";
    return v.dump();
}

// The record must be an object, since value() throws on anything else; embedded_places checks that
// first. A world that is not an integer, is negative or is past the end of world_list gives "?".
std::string map_name(const Json& rec) {
    const Json w = rec.value("world", Json());
    if (w.is_number_integer()) {
        const auto i = w.get<std::int64_t>();
        if (i >= 0 && static_cast<std::size_t>(i) < gravindor::world_list.size())
            return gravindor::world_list[static_cast<std::size_t>(i)].name();
    }
    return "?";
}

std::string name_of(const Json& rec) {
    return rec.is_object() && rec.contains("name") ? text_of(rec["name"]) : "";
}

// For example "sfx/weapons/swing2.ogg" gives "sfx/weapons". A path without a slash gives an empty
// folder.
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

// Keeps a spoken message short: with six places it lists the first four and adds " and more"; with
// four or fewer it adds nothing.
std::string first_four(const std::vector<std::string>& what) {
    const std::vector<std::string> four(what.begin(), what.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(4, what.size())));
    return string_utilities::english_list(four) + (what.size() > 4 ? " and more" : "");
}

// Recognizes the record that stands for an empty place. It stays in the table and in the exports,
// but the pages leave it out so that it cannot be edited or deleted there.
bool is_nothing(const Record& r) {
    return r && r->is_object() && r->value("name", Json()) == "nothing";
}

}  // namespace

// ---- The catalogs

Options class_options() {
    Options out = {{"Any class", "any"}};
    if (tables::party_classes.is_object())
        for (const auto& [key, cls] : tables::party_classes.items()) {
            // Only the label is made readable; the option's value stays the raw key. A key such as
            // "dark_knight" would be shown as "Dark knight" and stored unchanged.
            std::string label = key;
            std::replace(label.begin(), label.end(), '_', ' ');
            label = py::lower(label);
            if (!label.empty()) label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
            out.emplace_back(label, key);
        }
    return out;
}

Options spell_options() {
    // The set sorts the names and drops duplicates. Spells already used by bag items are added to
    // those from the file, so the list still has entries when the file cannot be read.
    std::set<std::string> names;
    for (const std::string& n : spell_names()) names.insert(n);
    for (const Record& r : tables::bag_items_list)
        if (r && r->is_object())
            if (const Json s = r->value("spell", Json()); s.is_string()) names.insert(s.get<std::string>());
    // A bag item whose spell is empty text would otherwise add a blank entry to the menu.
    names.erase("");
    Options out;
    for (const std::string& n : names) out.emplace_back(n, n);
    return out;
}

// The second part of each pair is what the record stores, so an item usable both in and out of
// battle has an empty type.
const Options& bag_when() {
    static const Options table = {{"In and out of battle", ""},
                                  {"Only outside of battle", "non-combat"},
                                  {"A quest item, cannot be used", "quest"}};
    return table;
}

// Builds the descriptions afresh on each call, but their item pointers lead to the live tables, so
// changes made through one result show in another. Each entry gives key, label, singular name,
// table, file, the NPC list that holds copies, fields and maker. A key that starts with "p" marks
// an ally catalog, see is_party, so a new catalog for the player must not start with that letter.
std::vector<Catalog> catalogs() {
    // Each inner pair starts with text, so the JSON library reads the list as an object and not as
    // an array of arrays.
    const Json gear = {{"agi", 2}, {"price", 20}};
    std::vector<Catalog> out;
    out.push_back({"weapons", "Weapons", "weapon", &tables::weapon_list, "weapons.json", "inv",
                   {F("name", "Name", "name"), F("str", "Attack bonus", "int"), F("price", "Price", "price"),
                    sound_field("use_sound", "Sound when swung", false),
                    sound_field("equip_sound", "Sound when equipped", false),
                    sound_field("unequip_sound", "Sound when put away", true),
                    F("effects", "Special effects", "effects"),
                    with_hint(F("use_messages", "Attack messages", "lines"),
                              "Use %n for the weapon and %monster for the target.")},
                   maker({{"str", 2},
                          {"price", 20},
                          {"use_sound", "sfx/weapons/swing2.ogg"},
                          {"equip_sound", "sfx/weapons/swing3.ogg"},
                          {"unequip_sound", nullptr},
                          {"use_messages", Json::array({"You swing %n at %monster."})}})});
    out.push_back({"armor", "Armor", "piece of armor", &tables::armor_list, "armor.json", "inv", gear_fields(false), maker(gear)});
    out.push_back({"shields", "Shields", "shield", &tables::shield_list, "shields.json", "inv", gear_fields(false), maker(gear)});
    out.push_back({"trinkets", "Trinkets", "trinket", &tables::trinkets_list, "trinkets.json", "inv", gear_fields(true),
                   maker({{"agi", 1}, {"price", 20}})});
    out.push_back({"bag", "Bag items, potions and the like", "bag item", &tables::bag_items_list, "bag_items.json", "inv",
                   {F("name", "Name", "name"), F("price", "Price", "price"), choice("spell", "Effect", spell_options),
                    choice("type", "When it can be used", [] { return bag_when(); }),
                    with_hint(F("use", "Message when used", "text"), "Use %p for the player and %n for the item.")},
                   maker({{"price", 25}, {"spell", "heal"}, {"use", "%p uses %n."}, {"type", ""}})});
    // The empty embed means no NPC stock is searched for treasures; embedded_places looks for them
    // in chests by the catalog's key instead. The sound is a pair of manner and path, as
    // edit_field writes it.
    out.push_back({"treasures", "Treasures", "treasure", &tables::treasures_dicts, "treasures.json", "",
                   {F("name", "Name", "name"), F("sfx", "Sound when used", "treasure_sfx"),
                    with_hint(F("use_msg", "Message when used", "text"), "Use %n for the treasure.")},
                   maker({{"sfx", Json::array({"sound", "sfx/treasures/harp.ogg"})}, {"use_msg", "You hold up %n!"}})});
    // New ally items start open to any class at a price of 20. No "starter" is set, which
    // field_text shows as "no".
    const auto ally = [](const char* bonus, int amount) {
        return maker({{"class", "any"}, {bonus, amount}, {"price", 20}});
    };
    out.push_back({"pweapons", "Ally weapons", "ally weapon", &tables::party_weapons_list, "party_weapons.json", "ally_inv",
                   ally_fields("str", "Attack bonus"), ally("str", 2)});
    out.push_back({"parmor", "Ally armor", "ally armor", &tables::party_armor_list, "party_armor.json", "ally_inv",
                   ally_fields("def", "Defense bonus"), ally("def", 2)});
    out.push_back({"pshields", "Ally shields", "ally shield", &tables::party_shields_list, "party_shields.json", "ally_inv",
                   ally_fields("def", "Defense bonus"), ally("def", 2)});
    out.push_back({"ptrinkets", "Ally trinkets", "ally trinket", &tables::party_trinkets_list, "party_trinkets.json",
                   "ally_inv", ally_fields("def", "Defense bonus"), ally("def", 1)});
    return out;
}

// Collects the catalogs as file name to list of records. A null record is written as JSON null, so
// the places in the list are kept, and the "nothing" records are included too.
Json catalog_exports() {
    Json out = Json::object();
    for (const Catalog& cat : catalogs()) {
        Json list = Json::array();
        for (const Record& r : *cat.items) list.push_back(r ? *r : Json());
        out[cat.file] = std::move(list);
    }
    return out;
}

// ---- Where an item is used

std::vector<EmbeddedPlace> embedded_places(const Catalog& cat, const std::string& name) {
    // The places point straight into the chest and stock data. They are valid only until one of
    // those arrays grows, shrinks or is replaced, so use them at once and collect them again after
    // such a change.
    std::vector<EmbeddedPlace> out;
    // Chests are searched for treasures and for the player's own gear and bag items. Ally items,
    // whose copies are sought in "ally_inv", are not looked for in chests.
    if (cat.key == "treasures" || cat.embed == "inv")
        for (gravindor::chest* c : gravindor::chest_list) {
            if (!c->dict || !c->dict->is_object() || !c->dict->contains("type")) continue;
            Json& type = c->dict->at("type");
            // Only the first entry of a chest's "type" list is compared.
            if (!type.is_array() || type.empty() || !type[0].is_object() || type[0].value("name", Json()) != name) continue;
            Json* contents = &type;
            // Taking the item out of a chest empties the whole "type" list, whereas a stock loses
            // just the matching entry.
            out.push_back({"the chest " + name_of(*c->dict) + " on " + map_name(*c->dict), &type[0],
                           [contents] { *contents = Json::array(); }});
        }
    if (!cat.embed.empty())
        for (gravindor::npc* n : gravindor::npc_list) {
            if (!n->dict || !n->dict->is_object() || !n->dict->contains(cat.embed)) continue;
            Json& stock = n->dict->at(cat.embed);
            if (!stock.is_array()) continue;
            for (Json& r : stock) {
                if (!r.is_object() || r.value("name", Json()) != name) continue;
                // Bound to the copy where it lies in its list; callers take copies out from the
                // last, so the ones found before it have not moved.
                Json* list = &stock;
                const Json* copy = &r;
                out.push_back({"the stock of " + name_of(*n->dict) + " on " + map_name(*n->dict), &r, [list, copy] {
                                   // Matches by address and not by name, because one stock can
                                   // hold several copies. With copies at 0 and 2, removing 2 first
                                   // leaves 0 in place; removing 0 first would move the other copy
                                   // to 1, and the kept address would no longer lead to it.
                                   for (auto it = list->begin(); it != list->end(); ++it)
                                       if (&*it == copy) {
                                           list->erase(it);
                                           return;
                                       }
                               }});
            }
        }
    return out;
}

// Ally items are looked for in the allies and party classes, others in scenes, quests, obstacles
// and exits. This answer picks the side for both the search and the renaming.
bool is_party(const Catalog& cat) {
    return !cat.key.empty() && cat.key[0] == 'p';
}

// Splits the uses by what deletion can do about them: copies in held can be taken out by
// delete_item after a question, while those in other make it refuse.
ItemUses item_uses(const Catalog& cat, const std::string& name) {
    ItemUses uses;
    for (const EmbeddedPlace& p : embedded_places(cat, name)) uses.held.push_back(p.description);
    uses.other = other_uses(name, is_party(cat));
    // A find or a trigger that gives a deleted item would hand the player nothing, or fail.
    if (!is_party(cat))
        for (std::string& use : item_ref_uses(name)) uses.other.push_back(std::move(use));
    return uses;
}

// Ignores case, so "A Sword" clashes with "a sword", but only within this catalog. The item being
// renamed is passed to leave it out of the comparison, which lets it keep its name or change just
// its capitals. For a new item pass nullptr, and every record counts.
bool name_taken(const Catalog& cat, const std::string& name, const Json* item) {
    const std::string wanted = py::lower(name);
    return std::any_of(cat.items->begin(), cat.items->end(), [&](const Record& r) {
        return r && r.get() != item && r->is_object() && py::lower(name_of(*r)) == wanted;
    });
}

// Gives the reason to tell the user, or nullopt when the name can be used.
std::optional<std::string> name_refused(const Catalog& cat, const std::string& name, const Json* item) {
    // Every gear slot and bag list holds "nothing" for an empty place, so an item of that name
    // would be taken for none and hidden.
    if (means_no_item(name))
        return std::string("Nothing is the word the game uses for no item, so an item cannot be called that.");
    if (name_taken(cat, name, item))
        return "Another " + cat.one + " is already called " + name + ". Give it a name of its own.";
    return std::nullopt;
}

// Needs the name the copies still bear, which is how they are found. Each copy is overwritten
// whole, so a value that differed in one chest or stock is lost. The address check skips an item
// that is itself one of the places.
void sync_copies(const Catalog& cat, const std::string& old_name, const Json& item) {
    for (const EmbeddedPlace& p : embedded_places(cat, old_name))
        if (p.held != &item) *p.held = item;
}

// Walks the same places as other_uses and the references item_uses adds, so keep them in step: a
// place known only to the search would block a deletion yet keep the old name after a rename.
// Chests and stocks are left to rename_in_place. Matching is by whole text value, whatever key it
// lies under, and the result counts the values changed.
std::size_t replace_item_name(bool party, const std::string& old_name, const std::string& new_name) {
    std::size_t changed = 0;
    if (party) {
        for (const Record& a : tables::allies_list)
            if (a) changed += static_cast<std::size_t>(deep_replace(*a, old_name, new_name));
        if (tables::party_classes.is_object())
            for (auto& [key, cls] : tables::party_classes.items())
                changed += static_cast<std::size_t>(deep_replace(cls, old_name, new_name));
        return changed;
    }
    for (const Record& s : tables::scenes_list)
        if (s) changed += static_cast<std::size_t>(deep_replace(*s, old_name, new_name));
    for (gravindor::npc* n : gravindor::npc_list)
        if (n->dict && n->dict->is_object() && n->dict->contains("quest") && !n->dict->at("quest").is_null() &&
            !n->dict->at("quest").empty())
            changed += static_cast<std::size_t>(deep_replace(n->dict->at("quest"), old_name, new_name));
    for (gravindor::obstacle* o : gravindor::obstacles_list)
        if (o->dict) changed += static_cast<std::size_t>(deep_replace(*o->dict, old_name, new_name));
    for (gravindor::exit* e : gravindor::all_exits)
        if (e->dict) changed += static_cast<std::size_t>(deep_replace(*e->dict, old_name, new_name));
    for (const Record& q : tables::all_quests)
        if (q) changed += static_cast<std::size_t>(deep_replace(*q, old_name, new_name));
    // The hidden finds and the triggers' item actions name an item too.
    changed += rename_item_refs(old_name, new_name);
    return changed;
}

// ---- Sounds

Json sound_pick(const std::string& prompt, const Json& current, bool nullable, const std::string& folder) {
    // Has three kinds of answer: a path, null for "No sound", and the text "cancel" when the user
    // backs out. Callers must test for "cancel" before storing the answer.
    std::set<std::string> folder_set;
    std::vector<std::string> paths;
    for (const auto& [path, sound] : sounds::all_sfx) {
        folder_set.insert(folder_of(std::string(path)));
        paths.emplace_back(path);
    }
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> folders(folder_set.begin(), folder_set.end());
    // Moves the preferred folder to the front and keeps the others in order: with a, b, c and c
    // preferred, the list becomes c, a, b. An unknown or empty folder changes nothing.
    if (auto it = std::find(folders.begin(), folders.end(), folder); !folder.empty() && it != folders.end())
        std::rotate(folders.begin(), it, it + 1);
    const std::string now = current.is_string() ? current.get<std::string>() : "";
    std::vector<std::string> entries;
    for (const std::string& f : folders) entries.push_back(f + (!now.empty() && folder_of(now) == f ? ", current" : ""));
    // Must come after the folders: its index equals folders.size(), which the test below the menu
    // turns into null.
    if (nullable) entries.emplace_back("No sound");
    // Reached only when no sound is loaded and "No sound" is not on offer either.
    if (entries.empty()) {
        say("There are no sounds to choose from.");
        return "cancel";
    }
    // Escape at the sounds goes back to the folders, which open on the folder chosen; a sound
    // turned down brings the sounds back on it.
    std::size_t folder_at = 0;
    for (;;) {
        const std::optional<std::size_t> chosen = menu(entries, prompt + " Which folder?", folder_at);
        if (!chosen) return "cancel";
        if (*chosen >= folders.size()) return nullptr;
        folder_at = *chosen;
        std::vector<std::string> candidates;
        for (const std::string& p : paths)
            if (folder_of(p) == folders[*chosen]) candidates.push_back(p);
        std::vector<std::string> names;
        for (const std::string& p : candidates) names.push_back(track_name(p) + (p == now ? ", current" : ""));
        // Opens the list on the sound in use. If that sound is in another folder, or none is set,
        // the list opens on its first entry.
        const auto current_one = std::find(candidates.begin(), candidates.end(), now);
        std::size_t sound_at =
            current_one == candidates.end() ? 0 : static_cast<std::size_t>(current_one - candidates.begin());
        for (;;) {
            const std::optional<std::size_t> which = menu(names, prompt + " Choose one to hear it.", sound_at);
            if (!which) break;
            sound_at = *which;
            // The sound is played before the question, so the user decides after hearing it.
            sounds::sound_play(std::string_view(candidates[*which]), 1.0, 1.0, false);
            // Escape at the question, as No, brings the sounds back on this one.
            if (yes_or_no("Use " + track_name(candidates[*which]) + "?") == true) return candidates[*which];
        }
    }
}

// ---- Fields

std::string effects_text(const Json& v) {
    if (!v.is_object() || v.empty()) return "none";
    std::vector<std::string> parts;
    for (const auto& [key, value] : v.items()) {
        std::string part = key;
        std::replace(part.begin(), part.end(), '_', ' ');
        // An effect that is simply on is named alone, any other value follows the name:
        // "some_effect" set to true reads "some effect", and set to 3 reads "some effect 3".
        if (!(value.is_boolean() && value.get<bool>())) part += " " + text_of(value);
        parts.push_back(part);
    }
    return string_utilities::english_list(parts);
}

void edit_effects(Json& item) {
    for (;;) {
        // A copy for display only. Anything that is not an object counts as no effects.
        const Json fx = item.contains("effects") && item["effects"].is_object() ? item["effects"] : Json::object();
        std::vector<std::string> entries;
        for (const GearEffect& e : GEAR_EFFECTS) {
            const Json v = fx.value(std::string(e.key), Json());
            std::string state = v.is_boolean() && v.get<bool>() ? "on"
                                : e.flag                          ? "off"
                                : v.is_null()                     ? "not set"
                                                                  : text_of(v);
            entries.push_back(std::string(e.label) + ": " + state);
        }
        entries.emplace_back("Back");
        const std::optional<std::size_t> chosen = menu(entries, "Special effects, " + effects_text(fx) + ".");
        if (!chosen || *chosen == GEAR_EFFECTS.size()) {
            // An empty object is removed on the way out. The step below creates one before the
            // user has settled on a value, so backing out of the number would otherwise leave it
            // in the record.
            if (item.contains("effects") && (!item["effects"].is_object() || item["effects"].empty())) item.erase("effects");
            return;
        }
        if (!item.contains("effects") || !item["effects"].is_object()) item["effects"] = Json::object();
        Json& stored = item["effects"];
        const GearEffect& e = GEAR_EFFECTS[*chosen];
        const std::string key(e.key);
        if (e.flag) {
            if (stored.contains(key) && py::truthy(stored[key]))
                stored.erase(key);
            else
                stored[key] = true;
            continue;
        }
        // Null when the effect is not set; both the prompt and the number picker start from it.
        const Json v = stored.value(key, Json());
        std::vector<Json> presets(EFFECT_PRESETS.begin(), EFFECT_PRESETS.end());
        const std::optional<Json> n = pick_number(std::string(e.label) + "? Currently " + (v.is_null() ? "not set" : text_of(v)) + ".",
                                                  presets, {.current = v, .other = std::string("Another number")});
        if (!n) continue;
        // Zero or less removes the effect instead of storing it, so entering 0 is the way to clear
        // a number.
        if (n->is_number() && n->get<double>() > 0)
            stored[key] = *n;
        else
            stored.erase(key);
    }
}

std::string field_text(const Field& f, const Json& item) {
    // A missing key and a stored null read the same from here on, so a record with no price at all
    // is also "not for sale".
    const Json v = item.is_object() ? item.value(f.key, Json()) : Json();
    if (f.kind == "price") return v.is_null() ? "not for sale" : text_of(v) + " gold";
    if (f.kind == "sound") return track_name(v);
    if (f.kind == "lines") return counted(v.is_array() ? v.size() : 0, "line", "lines");
    if (f.kind == "bool") return py::truthy(v) ? "yes" : "no";
    if (f.kind == "choice") {
        // Looks the stored value up among the choices to show its label. A value no longer on
        // offer, such as a class that has gone, is shown as it is stored.
        for (const auto& [label, value] : f.options ? f.options() : Options())
            if (value == v) return label;
        return text_of(v);
    }
    if (f.kind == "treasure_sfx") {
        // The value should be a pair of manner and path. Anything shorter or of another type is
        // described as a sound with a null path.
        const bool pair = v.is_array() && v.size() >= 2;
        return std::string(pair && v[0] == "music" ? "plays as music, " : "a sound, ") + track_name(pair ? v[1] : Json());
    }
    if (f.kind == "effects") return effects_text(v);
    if (v.is_null()) return f.optional ? "none" : "not set";
    return text_of(v);
}

// True tells item_page to bring the copies up to date, false means nothing was stored. The lines
// and effects editors change the record as they go, so those kinds report true even if the user
// altered nothing. The "name" kind is not handled here, because item_page sends it to rename_item.
bool edit_field(const Catalog& /*cat*/, Json& item, const Field& f) {
    const std::string& k = f.key;
    if (f.kind == "text") {
        const Json v = item.value(k, Json());
        const Typed answer = ask_text(f.label + "? " + f.hint, v.is_string() && !v.get<std::string>().empty()
                                                                   ? std::optional(v.get<std::string>())
                                                                   : std::nullopt);
        if (!answer) return false;
        item[k] = *answer;
        return true;
    }
    if (f.kind == "int" || f.kind == "price") {
        const bool price = f.kind == "price";
        const Json v = item.value(k, Json());
        std::vector<std::string> entries;
        // Both arms build a temporary vector, and binding it to a const reference keeps it alive
        // to the end of the block.
        const auto& presets = price ? std::vector<int>(PRICES.begin(), PRICES.end()) : std::vector<int>(STATS.begin(), STATS.end());
        for (int p : presets)
            entries.push_back(std::to_string(p) + (price ? " gold" : "") +
                              (v.is_number() && v.get<double>() == p ? ", current" : ""));
        entries.emplace_back(price ? "Another price" : "Another number");
        if (price) entries.emplace_back("Not for sale");
        // With n presets, entry n asks for another number and entry n + 1 is "Not for sale" for a
        // price or "Remove this bonus" for a removable one. The branches below rely on this order.
        // Without the removable entry there is no n + 1 for a plain number, so the final erase is
        // not reached.
        const bool removable = !price && f.optional && item.contains(k);
        if (removable) entries.emplace_back("Remove this bonus");
        const std::optional<std::size_t> chosen =
            menu(entries, (price ? std::string("Price") : f.label) + ". Currently " + field_text(f, item) + ".");
        if (!chosen) return false;
        if (*chosen < presets.size())
            item[k] = presets[*chosen];
        else if (*chosen == presets.size() && price) {
            const std::optional<std::int64_t> typed = ask_price("How much gold?");
            if (!typed) return false;
            item[k] = *typed;
        } else if (*chosen == presets.size()) {
            const std::optional<std::int64_t> typed =
                ask_whole_number(f.label + "?", std::numeric_limits<std::int64_t>::min(),
                                 std::numeric_limits<std::int64_t>::max());
            if (!typed) return false;
            // A negative bonus is raised to zero, so typing -5 stores 0.
            item[k] = std::max<std::int64_t>(0, *typed);
        } else if (price)
            item[k] = nullptr;
        else
            item.erase(k);
        return true;
    }
    if (f.kind == "sound") {
        const Json picked = sound_pick(f.label + ".", item.value(k, Json()), f.nullable, f.folder);
        // Tested before storing, since null is a real answer here and means no sound.
        if (picked == "cancel") return false;
        item[k] = picked;
        return true;
    }
    if (f.kind == "choice") {
        const Options options = f.options ? f.options() : Options();
        const Json v = item.value(k, Json());
        std::vector<std::string> entries;
        for (const auto& [label, value] : options) entries.push_back(label + (value == v ? ", current" : ""));
        const std::optional<std::size_t> chosen = menu(entries, f.label + ".");
        if (!chosen) return false;
        // The entries were built from options in the same order, so the index fits both.
        item[k] = options[*chosen].second;
        return true;
    }
    if (f.kind == "bool") {
        item[k] = yes(f.label + "?");
        return true;
    }
    if (f.kind == "lines") {
        lines_editor(item, k, f.label, f.hint);
        return true;
    }
    if (f.kind == "effects") {
        edit_effects(item);
        return true;
    }
    if (f.kind == "treasure_sfx") {
        // Nothing is written until both the manner and the sound have been chosen, so backing out
        // of either leaves the old pair whole.
        const std::optional<std::size_t> manner =
            menu({"Plays as music, until it ends", "Plays as a sound"}, "How does it sound when used?");
        if (!manner) return false;
        const Json v = item.value(k, Json());
        const Json picked = sound_pick("The sound.", v.is_array() && v.size() >= 2 ? v[1] : Json(), false, "sfx/treasures");
        if (picked == "cancel") return false;
        item[k] = Json::array({*manner == 0 ? "music" : "sound", picked});
        return true;
    }
    return false;
}

// ---- Pages

bool items_menu() {
    const std::vector<Catalog> cats = catalogs();
    // The entries are rebuilt on each pass, so the counts include what was added or deleted on the
    // page just left.
    for (;;) {
        std::vector<std::string> entries;
        for (const Catalog& c : cats)
            entries.push_back(c.label + " (" +
                              std::to_string(std::count_if(c.items->begin(), c.items->end(), [](const Record& r) { return !is_nothing(r); })) +
                              ")");
        const ListChoice<ListExtra> chosen = list_page("Items and gear.", entries);
        if (!chosen.thing) return false;
        catalog_page(cats[*chosen.thing]);
    }
}

bool catalog_page(const Catalog& cat) {
    for (;;) {
        // The menu's index refers to this filtered list and not to the table, where the "nothing"
        // records shift the positions.
        std::vector<Record> shown;
        for (const Record& r : *cat.items)
            if (r && !is_nothing(r)) shown.push_back(r);
        std::vector<std::string> entries;
        for (const Record& r : shown) entries.push_back(item_summary(cat, *r));
        const ListChoice<ListExtra> chosen =
            list_page(cat.label + ", " + std::to_string(shown.size()) + ".", entries, "Add a new " + cat.one);
        if (chosen.back()) return false;
        if (chosen.thing) {
            item_page(cat, shown[*chosen.thing]);
            continue;
        }
        const Typed typed =
            ask_name_until("What is the new " + cat.one + " called? Include the \"a\" or \"an\", like the others.",
                           [&cat](const std::string& n) { return name_refused(cat, n, nullptr); });
        if (!typed) {
            say("Cancelled.");
            continue;
        }
        const std::string& answer = *typed;
        const Record made = cat.make(answer);
        // The record joins the table before its page opens, so leaving that page at once still
        // keeps the item with its starting values.
        cat.items->push_back(made);
        say(answer + " added with starting numbers. Adjust them next.");
        item_page(cat, made);
    }
}

// Joins the name with the number and price fields the record has, in the catalog's order. Armor
// called "a cap" with agi 2 and price 20 reads "a cap, defense bonus 2, 20 gold".
std::string item_summary(const Catalog& cat, const Json& item) {
    std::vector<std::string> parts;
    for (const Field& f : cat.fields) {
        if ((f.kind != "int" && f.kind != "price") || !item.contains(f.key)) continue;
        parts.push_back(f.kind == "price" ? field_text(f, item) : py::lower(f.label) + " " + text_of(item[f.key]));
    }
    std::string out = name_of(item);
    for (const std::string& p : parts) out += ", " + p;
    return out;
}

bool item_page(const Catalog& cat, const Record& item) {
    for (;;) {
        const std::vector<Field>& fields = cat.fields;
        std::vector<std::string> entries;
        for (const Field& f : fields) entries.push_back(f.label + ": " + field_text(f, *item));
        // These follow the fields, so with n fields copying is n, deleting n + 1 and going back n
        // + 2; the tests below depend on that order.
        for (const char* e : {"Make a copy of it", "Delete it", "Back"}) entries.emplace_back(e);
        const std::optional<std::size_t> chosen = menu(entries, name_of(*item) + ".");
        if (!chosen || *chosen == fields.size() + 2) return false;
        if (*chosen < fields.size()) {
            const Field& f = fields[*chosen];
            if (f.kind == "name") {
                rename_item(cat, *item);
                continue;
            }
            // A whole copy from before the edit: the treasure sync is given both the old record
            // and the new one.
            const Json before = *item;
            if (edit_field(cat, *item, f)) {
                sync_copies(cat, name_of(before), *item);
                // An obstacle a treasure clears holds the treasure's record as its key.
                if (cat.key == "treasures") sync_treasure_keys(before, *item);
            }
            continue;
        }
        if (*chosen == fields.size()) {
            const Typed typed = ask_name_until("What is the copy called?", [&cat](const std::string& n) {
                return name_refused(cat, n, nullptr);
            });
            if (!typed) {
                say("Cancelled.");
                continue;
            }
            const std::string& answer = *typed;
            Json copy = *item;
            copy["name"] = answer;
            // A copy does not inherit being a starting item for new allies; that has to be
            // switched on for it separately.
            copy.erase("starter");
            const Record made = make_record(std::move(copy));
            cat.items->push_back(made);
            say(answer + " added.");
            // Goes on with the copy's page. Leaving that one returns to the catalog, not to the
            // page of the item it was copied from.
            return item_page(cat, made);
        }
        // Once the item is gone this page has nothing to show, so it closes. A refused or declined
        // deletion stays on the page.
        if (delete_item(cat, item)) return false;
    }
}

// Gives nullopt when the dialog was left, false when the name stayed the same or the user said No,
// and true once the item is renamed.
std::optional<bool> rename_item(const Catalog& cat, Json& item, bool again) {
    const std::string old_name = name_of(item);
    // The name, then whether to rename: Escape at the Yes or No goes back to the name, which keeps
    // what was typed.
    Typed typed;
    std::optional<bool> sure;
    const bool answered = dialog({
        [&](bool asked_again) {
            return step_from(ask_name_until(
                                 "What is the " + cat.one + " called? Include the \"a\" or \"an\", like the others.",
                                 [&cat, &item](const std::string& n) { return name_refused(cat, n, &item); },
                                 typed.value_or(old_name), again || asked_again),
                             typed);
        },
        [&](bool) {
            // An unchanged name needs no confirmation. The skipped step leaves sure empty.
            if (*typed == old_name) return Step::skipped;
            return step_from(yes_or_no("Rename it? Games already saved with " + old_name +
                                           " in a bag or equipped will no longer know it. Chests, shops and cutscenes "
                                           "here are updated.",
                                       sure),
                             sure);
        },
    });
    if (!answered) return std::nullopt;
    const std::string& answer = *typed;
    // The names must be compared first: when they are equal, sure holds no value and must not be
    // read.
    if (answer == old_name || !*sure) return false;
    rename_in_place(cat, item, answer);
    say("Renamed to " + answer + ".");
    return true;
}

void rename_in_place(const Catalog& cat, Json& item, const std::string& new_name) {
    const std::string old_name = name_of(item);
    const Json before = item;
    // Collected while the copies and the item still bear the old name, because that is what
    // embedded_places searches by. Only the name of each copy is then changed, its other values
    // stay.
    const std::vector<EmbeddedPlace> places = embedded_places(cat, old_name);
    item["name"] = new_name;
    for (const EmbeddedPlace& p : places) (*p.held)["name"] = new_name;
    // An obstacle a treasure clears holds the whole treasure as its key: it takes the renamed one
    // before the names are replaced one by one.
    if (cat.key == "treasures") sync_treasure_keys(before, item);
    replace_item_name(is_party(cat), old_name, new_name);
}

bool delete_item(const Catalog& cat, const Record& item) {
    // Taken as a copy, as it is still needed for the message after the record has left the table.
    const std::string name = name_of(*item);
    const ItemUses uses = item_uses(cat, name);
    // Uses by name alone are not cleaned up automatically, since a scene or quest would be left
    // asking for an item that no longer exists.
    if (!uses.other.empty()) {
        say(name + " can't be removed yet, it is used by " + first_four(uses.other) + ". Change those first.");
        return false;
    }
    if (!uses.held.empty()) {
        if (!yes(name + " is held in " + first_four(uses.held) + ". Remove it from those too, and delete it?")) return false;
        // Collected after the question, because uses.held carries only descriptions and not the
        // means to remove the copies.
        const std::vector<EmbeddedPlace> places = embedded_places(cat, name);
        // From the last, so that taking one copy out of a stock leaves the others where they were found.
        for (auto it = places.rbegin(); it != places.rend(); ++it) it->remove();
    } else if (!yes("Delete " + name + "? Games already saved with it will no longer know it.")) {
        return false;
    }
    auto& list = *cat.items;
    // Removes this very record, not others by name. The reference passed in must not be an element
    // of this list, as std::remove moves elements while it still compares against it; the pages
    // pass a Record of their own.
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
    say(name + " deleted.");
    return true;
}

}  // namespace builder
