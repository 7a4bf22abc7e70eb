// The builder's item catalogs: the hero's weapons, armour, shields, trinkets and bag items, the
// treasures and the four kinds of ally gear. Every page edits the game's own lists in place, so a
// change is in force at once; the files are written only by the export, from catalog_exports.
// Chests and shops hold whole copies of an item, which are kept equal to it; other records name an
// item, and those names follow a rename.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"
#include "tables/tables.h"

namespace builder {

using Options = std::vector<std::pair<std::string, Json>>;  // (label, stored value)

// One editable field of a catalog's items, by kind: name, int, price, sound, effects, lines,
// choice, text, treasure_sfx, bool.
struct Field {
    std::string key, label, kind;
    std::string folder, hint;  // sound: the folder offered first; lines and text: guidance
    bool nullable = false;     // sound: may hold no sound
    bool optional = false;     // int: may be removed from the record
    std::function<Options()> options;  // choice: asked afresh every time
};

struct Catalog {
    std::string key, label, one;
    tables::Table* items = nullptr;  // the game's own list
    std::string file;
    std::string embed;  // the stock list of an NPC that holds copies; empty: none (treasures)
    std::vector<Field> fields;
    std::function<Record(const std::string& name)> make;  // a fresh record with starting values
};

// The ten catalogs in menu order, made anew each call; `items` are always the live lists.
std::vector<Catalog> catalogs();
Options class_options();
Options spell_options();
const Options& bag_when();
// Each catalog's file name to a copy of its list, in catalog order.
Json catalog_exports();

// ---- Where an item is used

// One copy a chest or a stock holds: what to call it, the copy itself, and what takes it out.
struct EmbeddedPlace {
    std::string description;
    Json* held = nullptr;
    std::function<void()> remove;
};
std::vector<EmbeddedPlace> embedded_places(const Catalog& cat, const std::string& name);
bool is_party(const Catalog& cat);
struct ItemUses {
    std::vector<std::string> held, other;
};
ItemUses item_uses(const Catalog& cat, const std::string& name);
// Another record of the catalog than `item` has the name, in any letter case.
bool name_taken(const Catalog& cat, const std::string& name, const Json* item = nullptr);
// What is said of a name the catalog's items can't take (another's, or "nothing"); none when it may.
std::optional<std::string> name_refused(const Catalog& cat, const std::string& name, const Json* item);
// Every copy filed under old_name becomes equal to the item again.
void sync_copies(const Catalog& cat, const std::string& old_name, const Json& item);
// Replaces the name in every record outside the catalogs that names it; how many texts changed.
std::size_t replace_item_name(bool party, const std::string& old_name, const std::string& new_name);

// ---- Sounds

// A sound of the game's table, by folder then by ear: its path, null for "No sound" (only when
// nullable), or "cancel" when backed out of.
Json sound_pick(const std::string& prompt, const Json& current, bool nullable, const std::string& folder = "");

// ---- Fields

struct GearEffect {
    std::string_view key, label;
    bool flag;
};
inline constexpr std::array<GearEffect, 6> GEAR_EFFECTS = {{
    {"walk_regen", "Health restored with every step on foot", false},
    {"swamp_immune", "Swamps and the like do no harm", true},
    {"arcane_strike", "Percent chance a sword hit carries arcane power", false},
    {"arcane_bonus", "Percent of extra damage an arcane strike adds, 50 if unset", false},
    {"reflect_magic", "Percent chance a shield turns enemy spells back", false},
    {"reflect_dark_lord", "Percent chance it turns back the dark lord's spells", false},
}};
inline constexpr std::array<int, 16> PRICES = {10, 15, 20, 25, 40, 50, 70, 90, 100, 150, 200, 300, 500, 800, 1000, 2000};
inline constexpr std::array<int, 16> STATS = {0, 1, 2, 3, 4, 5, 6, 8, 10, 12, 15, 20, 25, 30, 40, 50};
inline constexpr std::array<int, 13> EFFECT_PRESETS = {1, 2, 3, 5, 10, 15, 20, 25, 30, 40, 50, 75, 100};

std::string effects_text(const Json& v);
void edit_effects(Json& item);
std::string field_text(const Field& f, const Json& item);
// True when a value was stored or a sub-editor ran.
bool edit_field(const Catalog& cat, Json& item, const Field& f);

// ---- Pages

bool items_menu();
bool catalog_page(const Catalog& cat);
std::string item_summary(const Catalog& cat, const Json& item);
bool item_page(const Catalog& cat, const Record& item);
// The item's rename, asked by its own question: true when renamed, false when the name was kept or
// refused, nothing when the designer left the question. `again`: asked again in a dialog, where an
// empty entry keeps the name it has.
std::optional<bool> rename_item(const Catalog& cat, Json& item, bool again = false);
// The one rename of an item, with every copy and every record that names it; also the quest page's.
void rename_in_place(const Catalog& cat, Json& item, const std::string& new_name);
bool delete_item(const Catalog& cat, const Record& item);

}  // namespace builder
