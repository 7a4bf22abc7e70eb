/*
 * Turns the JSON records of triggers and their actions into short spoken lines. describe picks the
 * wording by the action's type and hands ids to the lookup helpers, which search the live world
 * lists and tables on each call, so a renamed chest or map is spoken by its new name at once.
 * summary covers the whole trigger: its moment, its number of actions and whether it repeats.
 * Nothing here changes a record or a table, and fields not filled in yet still give a line.
 */
#include "builder/triggers.h"

#include <algorithm>

#include "builder/builder.h"
#include "builder/place_settings.h"
#include "world/maps.h"
#include "base/pyrules.h"
#include "world/world_lists.h"
#include "world/world_objects.h"
#include "tables/tables.h"

namespace triggers {

namespace {

// A stored value as the builder speaks it: text as it is, numbers in decimal, an absent one "None".
std::string stored(const Json& v) {
    if (v.is_null()) return "None";
    if (v.is_string()) return v.get<std::string>();
    if (v.is_boolean()) return v.get<bool>() ? "True" : "False";
    if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
    if (v.is_number()) return py::str(v.get<double>());
    return v.dump();
}

// Absent and null both come back as empty text, so callers have one test for a setting not filled
// in yet.
std::string field(const Json& a, const char* key) {
    auto it = a.find(key);
    return it == a.end() || it->is_null() ? "" : stored(*it);
}

std::string or_else(const std::string& s, const char* fallback) {
    return s.empty() ? fallback : s;
}

// A name as the designer gave it, with the id after it only where another shares the name.
std::string named(const std::string& name, const std::string& id, std::size_t sharing) {
    // The count includes the thing itself, so 1 means nothing else has the name. With two chests
    // named "Old chest", the one with id c1 is spoken as "Old chest (c1)".
    if (name.empty()) return id;
    return sharing > 1 ? name + " (" + id + ")" : name;
}

// The chest, exit or obstacle an unlock or remove action names by id.
std::string target_name(const std::string& id) {
    // The three kinds go into one list so that a name is counted across them: a chest and an exit
    // both called "Gate" are each spoken with an id. If two things hold the same id, a chest is
    // found before an exit and an exit before an obstacle.
    std::vector<const gravindor::item*> things;
    for (const gravindor::chest* c : gravindor::chest_list) things.push_back(c);
    for (const gravindor::exit* e : gravindor::all_exits) things.push_back(e);
    for (const gravindor::obstacle* o : gravindor::obstacles_list) things.push_back(o);
    const auto id_of = [](const gravindor::item* x) -> std::string {
        if (const auto* l = dynamic_cast<const gravindor::lockable_item*>(x)) return l->id;
        if (const auto* o = dynamic_cast<const gravindor::obstacle*>(x)) return o->id;
        return "";
    };
    const auto it = std::find_if(things.begin(), things.end(), [&](const auto* x) { return id_of(x) == id; });
    if (it == things.end()) return id;
    const std::string name = (*it)->name;
    const auto sharing = static_cast<std::size_t>(
        std::count_if(things.begin(), things.end(), [&](const auto* x) { return x->name == name; }));
    return named(name, id, sharing);
}

std::string map_name(const Json& world) {
    const std::optional<std::int64_t> n =
        world.is_number_integer() ? std::optional(world.get<std::int64_t>()) : std::nullopt;
    // The stored map is an index into world_list. With 3 maps, 2 is looked up, while 3 and -1 are
    // spoken as "map 3" and "map -1", and an absent one as "map None".
    if (!n || *n < 0 || static_cast<std::size_t>(*n) >= gravindor::world_list.size())
        return "map " + stored(world);
    const std::string name = gravindor::world_list[static_cast<std::size_t>(*n)].name();
    std::size_t sharing = 0;
    for (const gravindor::grid_map* m : gravindor::world_list) sharing += m->name() == name;
    return named(name, "map " + std::to_string(*n), sharing);
}

std::string monster_name(const std::string& id) {
    const std::string name = builder::monster_label(id);
    // A label equal to the id means there is no name to speak, so the count over the families is
    // skipped.
    if (name == id) return id;
    std::size_t sharing = 0;
    for (const tables::MonsterFamily& f : tables::beastuary)
        for (const Record& m : f.monsters) sharing += m && m->value("name", Json()) == name;
    return named(name, id, sharing);
}

std::string scene_name(const std::string& id) {
    // value() throws on anything but an object, so empty and malformed records are passed over
    // before it is called.
    const auto has_id = [&](const Record& s) { return s && s->is_object() && s->value("id", Json()) == id; };
    const auto it = std::find_if(tables::scenes_list.begin(), tables::scenes_list.end(), has_id);
    if (it == tables::scenes_list.end()) return id;
    const Json name = (*it)->value("name", Json());
    if (!name.is_string()) return id;
    const auto sharing = static_cast<std::size_t>(std::count_if(
        tables::scenes_list.begin(), tables::scenes_list.end(),
        [&](const Record& s) { return s && s->is_object() && s->value("name", Json()) == name; }));
    return named(name.get<std::string>(), id, sharing);
}

}  // namespace

// The stored value is compared as JSON with each key, so null, a number or an unknown word gives
// no label rather than an error.
std::optional<std::string_view> WHEN_LABEL(const Json& when) {
    for (const Moment& m : WHEN)
        if (when == m.key) return m.label;
    return std::nullopt;
}

std::string describe(const Json& a) {
    // A value that is no object gets an empty type, matches none of the cases and is spoken as it
    // stands by the last return.
    const std::string type = a.is_object() ? field(a, "type") : "";
    if (type == "message") return "Say: " + or_else(field(a, "text"), "nothing yet");
    if (type == "sound")
        return "Play " + (field(a, "sound").empty() ? std::string("no sound yet")
                                                    : builder::track_name(field(a, "sound")));
    if (type == "flag") {
        // clear is looked at first, so an action holding both clear and set is spoken as clearing.
        if (const std::string clear = field(a, "clear"); !clear.empty()) return "Clear flag " + clear;
        return "Set flag " + or_else(field(a, "set"), "none yet");
    }
    if (type == "unlock" || type == "remove") {
        const std::string target = field(a, "target");
        return (type == "unlock" ? "Unlock " : "Remove ") +
               (target.empty() ? "nothing chosen yet" : target_name(target));
    }
    if (type == "teleport")
        return "Teleport to " + map_name(a.value("world", Json())) + " at " + stored(a.value("x", Json())) +
               ", " + stored(a.value("y", Json()));
    if (type == "monster") {
        const Json ids = a.value("monsters", Json());
        std::string out;
        if (ids.is_array())
            for (const Json& id : ids) out += (out.empty() ? "" : ", ") + monster_name(stored(id));
        return "Fight: " + or_else(out, "no monsters yet");
    }
    if (type == "scene") {
        const std::string scene = field(a, "scene");
        return "Cutscene " + (scene.empty() ? "none chosen yet" : scene_name(scene));
    }
    // The 5 stands in when damage is absent; a damage stored as null is spoken as "None". The
    // defaults for gold and item work the same way.
    if (type == "trap") return "Trap, " + stored(a.value("damage", Json(5))) + " damage";
    if (type == "gold") return stored(a.value("amount", Json(0))) + " gold";
    if (type == "item")
        return "Give " + stored(a.value("amount", Json(1))) + " x " + or_else(field(a, "item"), "nothing chosen yet");
    if (type == "script") return "Script " + or_else(field(a, "name"), "none chosen yet");
    // A type with no case above is spoken by its own word; an object without a type gives "None".
    return a.is_object() ? stored(a.value("type", Json())) : stored(a);
}

std::string summary(const Json& t) {
    // The trigger must be an object, since value() throws on anything else.
    const std::optional<std::string_view> label = WHEN_LABEL(t.value("when", Json()));
    std::string out = label ? py::lower(std::string(*label)) : "when stepped on";
    const Json actions = t.value("actions", Json());
    const std::size_t n = actions.is_array() ? actions.size() : 0;
    out += ", " + std::to_string(n) + (n == 1 ? " action" : " actions");
    // A missing once counts as true, so {"when": "interact"} with one action is spoken as "when
    // the hero uses it, 1 action, once".
    out += py::truthy(t.value("once", Json(true))) ? ", once" : ", every time";
    return out;
}

}  // namespace triggers
