/*
 * Turns gear names into the look keys the avatar code draws from, by searching each name for words
 * held in ordered tables. Each slot has its own lookup, and apply merges their results over a copy
 * of the look data. The full looks are built in two passes: the first finds the top the figure has
 * without gear, the second builds the look again with the gear keys added, which may borrow
 * colours from that top. The spoken phrase is made from the same entry but uses the names
 * themselves, not the tables.
 */
#include "party/gear_look.h"

#include <stdexcept>

#include "base/pyrules.h"

namespace gear_look {

using avatar::C;
using avatar::Colour;

// Words match anywhere in a name, so longer words must stand above the shorter ones they contain:
// "crossbow" above "bow", "greatsword" above "sword". Swapped, a greatsword would match "sword"
// first and lose its 1.35 size.
const std::vector<WeaponRow> WEAPONS = {
    {{"trident"}, "trident", avatar::STEEL, 1.0},
    {{"greatspear", "spear"}, "spear", WOOD, 1.0},
    {{"crossbow"}, "crossbow", WOOD, 1.0},
    {{"bow"}, "bow", WOOD, 1.0},
    {{"warhammer", "hammer"}, "hammer", avatar::STEEL, 1.0},
    {{"morning star", "mace"}, "mace", avatar::STEEL, 1.0},
    {{"axe"}, "axe", avatar::STEEL, 1.0},
    {{"greatsword"}, "sword", avatar::STEEL, 1.35},
    {{"blade", "dagger", "knife"}, "dagger", avatar::STEEL, 1.0},
    {{"sword"}, "sword", avatar::STEEL, 1.0},
    {{"scepter"}, "staff", C(190, 185, 170), 1.0},
    {{"staff"}, "staff", C(100, 70, 40), 1.0},
    {{"wand"}, "wand", C(110, 80, 50), 1.0},
    {{"club", "stick"}, "club", WOOD, 1.0},
};

// Tested apart from the weapon's kind, so a glow can be added to the result of any row above.
const std::vector<std::string> GLOW_WORDS = {"flame",   "blessed", "faithful", "arcane",
                                             "crystal", "reaper",  "wild",     "corwin"};

// Shape words come before materials, so an "iron tower shield" gets the tower shape and not the
// round iron one.
const std::vector<ShieldRow> SHIELDS = {
    {{"tower"}, "tower", C(110, 90, 70)},    {{"buckler"}, "buckler", C(125, 90, 55)},
    {{"silver"}, "round", C(205, 210, 220)}, {{"corwin"}, "kite", avatar::GOLD},
    {{"iron"}, "round", C(110, 115, 125)},   {{"leather"}, "round", C(120, 80, 50)},
    {{"wood"}, "round", C(125, 90, 55)},
};

// Order carries meaning here too. "beasthide mail" must come before both "mail" and "hide",
// "full-plate" before "plate", and "vestment" before "vest", which would turn a robe into a
// jacket. A row without a colour has to be a robe, since armor_keys finds a substitute colour for
// robes alone.
const std::vector<ArmorRow> ARMOR = {
    {{"corwin"}, 4, avatar::GOLD, "cuirass"},
    {{"enchanted armor"}, 4, C(120, 150, 200), "cuirass"},
    {{"champion", "full-plate", "totemic plate"}, 4, C(205, 210, 225), "cuirass"},
    {{"half-plate", "plate"}, 3, C(175, 180, 192), "cuirass"},
    {{"banded", "consecrated", "beasthide mail", "scale"}, 3, C(150, 155, 165), "cuirass"},
    {{"mail", "shadowmesh"}, 2, C(130, 134, 144), "cuirass"},
    {{"archmage", "robe of warding", "vestment of the high", "lich"}, 0, C(90, 60, 150), "robe"},
    {{"robe", "vestment", "habit", "shroud"}, 0, std::nullopt, "robe"},
    {{"cloak", "mantle"}, 1, C(60, 90, 60), "jacket"},
    {{"hide", "harness", "leather", "vest", "tunic", "leggings", "gambeson"}, 1, C(120, 85, 55), "jacket"},
    {{"cloth", "clothes", "traveling"}, 0, C(115, 100, 80), "shirt"},
};

const std::vector<std::pair<std::string, std::string>> CLASS_PRESET = {
    {"fighter", "fighter"},         {"mage", "mage"},
    {"healer", "healer"},           {"thief", "thief"},
    {"archer", "archer"},           {"monster caller", "caller"},
    {"necromancer", "necromancer"}, {"minstrel", "singer"},
};

namespace {

// Tested before the tables are searched; otherwise "nothing" would match no row and get the
// fallback club, shield or jacket.
bool empty_slot(const Json& name) {
    return !py::truthy(name) || (name.is_string() && name.get_ref<const std::string&>() == "nothing");
}

// Returns a reference, so a missing key or an entry that is not an object yields a shared static
// null and not a temporary. Otherwise the result lives only as long as the entry.
const Json& value_of(const Json& entry, const char* key) {
    static const Json absent;
    if (!entry.is_object()) return absent;
    auto it = entry.find(key);
    return it == entry.end() ? absent : *it;
}

// A colour of the class look's top, when it has one worth borrowing.
std::optional<Json> borrowed(const Json& base_top, const char* key) {
    const Json& v = value_of(base_top, key);
    if (!py::truthy(v)) return std::nullopt;
    return v;
}

}  // namespace

// The name is lower-cased but the words are not, so the tables must hold lower-case words or those
// rows can never match.
bool has(const Json& name, const std::vector<std::string>& words) {
    if (!name.is_string()) return false;
    const std::string n = py::lower(name.get_ref<const std::string&>());
    for (const std::string& w : words)
        if (n.find(w) != std::string::npos) return true;
    return false;
}

// For "flame greatsword" the greatsword row is the first match, giving a steel sword of size 1.35,
// and "flame" adds the glow. A name that matches no row becomes a plain wooden club without a
// glow, even if it holds a glow word.
Json weapon_look(const Json& name) {
    if (empty_slot(name)) return Json();
    for (const WeaponRow& row : WEAPONS) {
        if (!has(name, row.words)) continue;
        Json out = {{"kind", row.kind}, {"colour", row.colour}};
        if (row.size != 1.0) out["size"] = row.size;
        if (has(name, GLOW_WORDS)) out["glow"] = true;
        return out;
    }
    return Json{{"kind", "club"}, {"colour", WOOD}};
}

Json shield_look(const Json& name) {
    if (empty_slot(name)) return Json();
    for (const ShieldRow& row : SHIELDS)
        if (has(name, row.words)) return Json{{"kind", row.kind}, {"colour", row.colour}};
    return Json{{"kind", "round"}, {"colour", C(110, 115, 125)}};
}

// No value means nothing is worn, which differs from tier 0, cloth that is worn. An unknown name
// counts as light leather.
std::optional<Tier> armor_tier(const Json& name) {
    if (empty_slot(name)) return std::nullopt;
    for (const ArmorRow& row : ARMOR)
        if (has(name, row.words)) return Tier{row.tier, row.colour, row.kind};
    return Tier{1, C(120, 85, 55), "jacket"};
}

Json armor_keys(const Json& name, const Json& base_top, bool keep_cloth) {
    const std::optional<Tier> t = armor_tier(name);
    const std::optional<Json> base_under = borrowed(base_top, "under");
    const std::optional<Json> base_colour = borrowed(base_top, "colour");
    Json out = Json::object();

    // Cloth and light armour write no top key here, so the figure's own top stays. Robes are tier
    // 0 but still replace it, hence the test on kind.
    if (keep_cloth && (!t || (t->tier <= 1 && t->kind != "robe"))) {
        // Null is written, not left out, so that apply overwrites pauldrons or greaves already
        // present in the look data.
        out["pauldrons"] = nullptr;
        out["greaves"] = nullptr;
        return out;
    }
    // Without armour the figure wears a short-sleeved shirt in the colour found under its usual
    // top, or a fixed cloth colour if there is none.
    if (!t) {
        out["top"] = {{"kind", "shirt"},
                      {"colour", base_under.value_or(Json::array({0.55, 0.5, 0.42}))},
                      {"sleeves", "short"}};
        out["pauldrons"] = nullptr;
        out["greaves"] = nullptr;
        return out;
    }

    Json colour = t->colour ? Json(*t->colour) : Json();
    if (t->kind == "robe") {
        if (colour.is_null()) colour = base_colour.value_or(Json(C(70, 70, 160)));
        out["top"] = {{"kind", "robe"}, {"colour", colour}, {"under", colour}};
        out["pauldrons"] = nullptr;
        out["greaves"] = nullptr;
    } else if (t->kind == "cuirass") {
        out["top"] = {
            {"kind", "cuirass"}, {"colour", colour}, {"under", base_under.value_or(Json(C(120, 60, 50)))}};
        // The tier adds pieces step by step: mail at 2 gets the cuirass alone, 3 adds pauldrons
        // and boots, 4 adds greaves.
        out["pauldrons"] = t->tier >= 3 ? colour : Json();
        out["greaves"] = t->tier >= 4 ? colour : Json();
        if (t->tier >= 3) out["boots"] = true;
    } else {
        out["top"] = {{"kind", t->kind},
                      {"colour", colour},
                      {"under", colour},
                      {"sleeves", t->kind == "jacket" ? "long" : "short"}};
        out["pauldrons"] = nullptr;
        out["greaves"] = nullptr;
    }
    // Tier 4 always brings a helm, tier 3 only with one of these words: "banded" armour has one,
    // "consecrated" has none.
    if (t->tier >= 4 || (t->tier == 3 && has(name, {"plate", "scale", "banded"})))
        out["hat"] = {{"kind", "helm"}, {"colour", colour}};
    return out;
}

// An entry that is not an object gives three "nothing" values, the same key as a member with empty
// slots.
std::tuple<Json, Json, Json> key_of(const Json& entry) {
    auto slot = [&](const char* key) {
        if (entry.is_object() && entry.contains(key)) return entry.at(key);
        return Json("nothing");
    };
    return {slot("weapon"), slot("armor"), slot("shield")};
}

Json apply(const Json& data, const Json& entry, const Json& base_top, bool keep_cloth) {
    Json out = py::truthy(data) ? data : Json::object();
    // An entry with none of the three keys leaves the look as it was. One key is enough to rewrite
    // all slots: with only "weapon" present, the shield becomes null and the armour is treated as
    // not worn.
    if (!entry.is_object() ||
        !(entry.contains("weapon") || entry.contains("armor") || entry.contains("shield")))
        return out;
    out["holds"] = weapon_look(value_of(entry, "weapon"));
    out["shield"] = shield_look(value_of(entry, "shield"));
    const Json armour = armor_keys(value_of(entry, "armor"), base_top, keep_cloth);
    for (const auto& [key, value] : armour.items()) out[key] = value;
    return out;
}

std::string sentence(const Json& entry) {
    auto counted = [&](const char* key) -> std::optional<std::string> {
        const Json& v = value_of(entry, key);
        if (empty_slot(v)) return std::nullopt;
        if (!v.is_string())
            throw std::invalid_argument(std::string("gear ") + key + " " + v.dump() + " is not text");
        return v.get<std::string>();
    };
    // All three names are checked before any text is built, so a wrong type throws even when the
    // other slots are fine.
    const auto weapon = counted("weapon"), armor = counted("armor"), shield = counted("shield");
    std::vector<std::string> parts;
    if (armor) parts.push_back("wearing " + *armor);
    std::string carried;
    // The weapon is named before the shield, with "and" between them only when both are there.
    for (const auto& item : {weapon, shield}) {
        if (!item) continue;
        if (!carried.empty()) carried += " and ";
        carried += *item;
    }
    if (!carried.empty()) parts.push_back("carrying " + carried);
    if (parts.empty()) return "unarmed and unarmoured";
    return parts.size() == 1 ? parts[0] : parts[0] + ", " + parts[1];
}

Json figure_look(const Json& entry, std::string_view name, std::string_view gender) {
    const Json& class_value = value_of(entry, "class");
    std::string cls;
    // A class that is not text is dumped to text so the comparison below still works. With no
    // match no preset is set, and look_from gets the base without one.
    if (py::truthy(class_value))
        cls = py::lower(class_value.is_string() ? class_value.get<std::string>() : class_value.dump());
    Json base = Json::object();
    for (const auto& [key, preset] : CLASS_PRESET)
        if (key == cls) base["preset"] = preset;

    // This pass exists for its top, whose colours the armour may borrow. The final look starts
    // again from base, so nothing else from the first pass carries over.
    const Json class_look = avatar::look_from(base, name, {}, gender, false);
    const Json data = apply(base, entry, value_of(class_look, "top"), false);
    return avatar::look_from(data, name, {}, gender, false);
}

Json hero_look(const HeroGear& hero) {
    const Json entry = {{"weapon", hero.weapon}, {"armor", hero.armor}, {"shield", hero.shield}};
    const Json base = {{"preset", "hero"}};
    const Json base_look = avatar::look_from(base, hero.name, {}, hero.gender, false);
    // Unlike party members, the hero keeps the preset's own top under no armour or light armour,
    // because keep_cloth is true.
    const Json data = apply(base, entry, value_of(base_look, "top"), true);
    return avatar::look_from(data, hero.name, {}, hero.gender, false);
}

}  // namespace gear_look
