// The full look: merging, the preset guess and the name-seeded variety; and the person-shaped monsters.

#include <algorithm>
#include <stdexcept>

#include "base/pyrandom.h"
#include "base/pyrules.h"
#include "npcs/avatar.h"

namespace avatar {

namespace {

bool is_set(const Json& record, const char* key) {
    auto it = record.find(key);
    return it != record.end() && py::truthy(*it);
}

// Applied to presets guessed from a name or a type; a preset named in the data does not pass
// through here.
std::string maybe_minstrelle(const std::string& preset, std::string_view gender) {
    return preset == "minstrel" && gender == "female" ? "minstrelle" : preset;
}

}  // namespace

Colour shade(const Json& c, double k) {
    if (!c.is_array() || c.size() < 3) throw std::invalid_argument("shade: " + c.dump() + " is not a colour");
    Colour out;
    // Clamping comes after the scaling: 0.6 times 2 is 1.2 and is held to 1.
    for (size_t i = 0; i < 3; ++i) out[i] = std::max(0.0, std::min(1.0, c[i].get<double>() * k));
    return out;
}

Json merge(const Json& base, const Json& over) {
    if (!base.is_object() || !over.is_object()) throw std::invalid_argument("merge: looks must be records");
    Json result = base;
    for (const auto& [key, value] : over.items()) {
        auto it = result.find(key);
        // A base top with a kind and a colour, overlaid with just a colour, keeps its kind.
        // Records deeper than that are replaced whole, as is a record overlaid with a plain value,
        // so "hat": false removes a preset's hat.
        if (value.is_object() && it != result.end() && it->is_object()) {
            Json nested = *it;
            for (const auto& [k, v] : value.items()) nested[k] = v;
            *it = std::move(nested);
        } else {
            result[key] = value;
        }
    }
    return result;
}

std::string preset_for(std::string_view name, const std::vector<std::string>& types, std::string_view gender,
                       bool child) {
    // A fragment counts anywhere in the name and outranks the types; among the types the first one
    // with a rule decides. The child flag matters when neither finds anything.
    const std::string n = py::lower(name);
    for (const auto& [fragment, preset] : NAME_RULES)
        if (n.find(fragment) != std::string::npos) return maybe_minstrelle(preset, gender);
    for (const std::string& type : types) {
        auto it = TYPE_RULES.find(type);
        if (it != TYPE_RULES.end()) return maybe_minstrelle(it->second, gender);
    }
    return child ? "child" : "villager";
}

Json look_from(const Json& data, std::string_view name, const std::vector<std::string>& types,
               std::string_view gender, bool child) {
    if (py::truthy(data) && !data.is_object())
        throw std::invalid_argument("look_from: look data " + data.dump() + " is not a record");
    const Json copy = py::truthy(data) ? data : Json::object();

    std::string preset_name;
    if (is_set(copy, "preset")) {
        const Json& p = copy.at("preset");
        // A preset that is not text is looked up by its JSON form, 5 as "5". A name that is not in
        // PRESETS gives an empty preset, so the default look shows through.
        preset_name = p.is_string() ? p.get<std::string>() : p.dump();
    } else {
        preset_name = preset_for(name, types, gender, child);
    }
    static const Json empty = Json::object();
    const Json& preset = PRESETS.contains(preset_name) ? PRESETS.at(preset_name) : empty;

    Json look = merge(DEFAULT, preset);
    // A preset that states "female" itself is left alone. This must come before the variety,
    // because the hair style is drawn from the women's or men's list according to this key.
    if (gender == "female" && !preset.contains("female") && !is_set(look, "skeleton")) look["female"] = true;

    // The draws depend on the preset alone, never on the data, so data laid on top cannot shift them.
    pyrandom::PyRandom rng{std::string(name)};
    // The order of the draws (skin, hair style, hair colour, top, height) is part of the result:
    // moving, adding or removing one changes the looks of people already named.
    Json variety = Json::object();
    if (!preset.contains("skin")) variety["skin"] = Json(rng.choice(SKINS));
    if (!preset.contains("hair")) {
        // "short" stands twice, so men get it two times in three.
        static const std::array<const char*, 3> women = {"long", "ponytail", "short"};
        static const std::array<const char*, 3> men = {"short", "cropped", "short"};
        const char* style = is_set(look, "female") ? rng.choice(women) : rng.choice(men);
        // Draws among the first five hair colours of the table, so their order there matters.
        const Colour& colour = HAIR_COLOURS[rng.choice_index(5)].second;
        variety["hair"] = Json{{"style", style}, {"colour", colour}};
    }
    // A preset top without a colour gets one drawn, and the merge keeps its other keys, such as
    // its kind.
    const Json* preset_top = preset.contains("top") ? &preset.at("top") : nullptr;
    if (!preset_top || !preset_top->is_object() || !preset_top->contains("colour")) {
        const Colour& colour = rng.choice(CLOTH_COLOURS).second;
        variety["top"] = Json{{"colour", colour}, {"under", colour}};
    }
    // Between 0.97 and 1.03, so the default height of 2.3 ends up between about 2.23 and 2.37.
    const double f = 0.97 + 0.06 * rng.random();
    look = merge(look, variety);

    const Json& height = look.contains("height") ? look.at("height") : Json(2.3);
    // Scaled before the data is laid on top, so a height given in the data is kept exactly.
    look["height"] = (height.is_number() ? height.get<double>() : 2.3) * f;
    look["preset_name"] = preset_name;
    // One who snores or sleeps where he stands in the world lies asleep, unless his data says otherwise.
    const std::string n = py::lower(name);
    for (const char* word : {"snoring", "sleeping", "asleep"})
        if (n.find(word) != std::string::npos) look["posture"] = "asleep";
    return merge(look, copy);
}

std::optional<Json> monster_look(std::string_view name, const Json& data) {
    static const std::array<std::string_view, 8> person_shaped = {
        "skeleton", "goblin", "bandit", "necromancer", "thief", "archer", "fighter", "mage"};
    const std::string n = py::lower(name);
    // Goes on past a rule that fits the name but is not person-shaped, since a later fragment may
    // still qualify. The loop settles whether there is a look; look_from then works out the preset
    // itself, from the data or the name.
    for (const auto& [fragment, preset] : NAME_RULES) {
        if (n.find(fragment) == std::string::npos) continue;
        if (std::find(person_shaped.begin(), person_shaped.end(), preset) == person_shaped.end()) continue;
        return look_from(data, name);
    }
    return std::nullopt;
}

}  // namespace avatar
