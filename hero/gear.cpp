// The hero's worn gear: the combat values it gives, the effects it carries, and the W key's
// equipment menu, where cursed pieces refuse to come off.

#include <algorithm>

#include "audio/sounds.h"
#include "combat/rewards.h"
#include "combat/combatant.h"
#include "core/game_state.h"
#include "hero/hero.h"
#include "hero/hero_detail.h"
#include "menus/menus.h"
#include "base/pyrules.h"
#include "core/speaking.h"
#include "tables/tables.h"
#include "window/window.h"

namespace gravindor {

using namespace hero_detail;

namespace {

// Compares the text of the word, not the pointer; any word but the first three is labelled a
// trinket.
const char* slot_label(const WornSlot& slot) {
    std::string_view w = slot.word;
    if (w == "weapon") return "Weapon: ";
    if (w == "armor") return "Armor: ";
    if (w == "shield") return "Shield: ";
    return "Trinket: ";
}

// Matches the same row object or one with equal contents, so a separate copy of a cursed row still
// counts. A null row, from a name the catalogue lacks, is never cursed.
bool is_cursed_row(const Record& row) {
    if (!row) return false;
    for (const Record& cursed : tables::cursed_list)
        if (cursed && (cursed == row || *cursed == *row)) return true;
    return false;
}

// A number that counts in a merge: whole or real, never a truth value.
bool mergeable(const Json& v) {
    return v.is_number();
}

// Gives any stored effect a number to compare with: true is 1, and false, text or null is 0.
double as_number(const Json& v) {
    if (v.is_number()) return v.get<double>();
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    return 0.0;
}

}  // namespace

// The fallback covers three cases alike: an item not in the list, a row without the stat, and a
// stat that is not a number.
double hero::equip_stat(const std::string& item_name, const std::vector<Record>& item_list,
                        const std::string& stat, double fallback) const {
    Record row = find_dict(item_name, item_list);
    if (!row) return fallback;
    auto it = row->find(stat);
    if (it == row->end()) return fallback;
    return number_of(*it).value_or(fallback);
}

// "def" takes precedence and "agi" is read only if "def" is absent. A "def" that is present but
// not a number gives 0 and does not pass on to "agi".
double hero::gear_defense(const std::string& item_name, const std::vector<Record>& item_list) const {
    Record row = find_dict(item_name, item_list);
    if (!row) return 0;
    auto def = row->find("def");
    if (def != row->end()) return number_of(*def).value_or(0);
    auto agi = row->find("agi");
    if (agi != row->end()) return number_of(*agi).value_or(0);
    return 0;
}

// Adds up real numbers and truncates once at the end: strength 10 with two pieces of 1.5 gives 13,
// where cutting each piece first would give 12. A word other than the three gives 0.
int hero::attack_defense(std::string_view what) const {
    double total = 0;
    if (what == "str") {
        total = strength;
        for (const WornSlot& slot : gear_slots())
            total += equip_stat(this->*slot.worn, *slot.catalogue, "str");
    } else if (what == "agi") {
        total = agility;  // the "agi" of a gear row is its defence, never the hero's agility
    } else if (what == "def") {
        for (const WornSlot& slot : gear_slots()) total += gear_defense(this->*slot.worn, *slot.catalogue);
    }
    return static_cast<int>(py::trunc_int(total));
}

// Merges the effects of all worn pieces by key. Numbers do not add up: the largest wins, so 5 on
// one piece and 8 on another give 8.
Json hero::gear_effects() const {
    Json merged = Json::object();
    for (const WornSlot& slot : gear_slots()) {
        Record row = find_dict(this->*slot.worn, *slot.catalogue);
        if (!row || row->empty()) continue;
        auto effects = row->find("effects");
        if (effects == row->end() || !effects->is_object()) continue;
        for (auto it = effects->begin(); it != effects->end(); ++it) {
            // A value that is not a number replaces whatever is stored, so among such values the
            // last slot has the say.
            if (!mergeable(it.value())) {
                merged[it.key()] = it.value();
                continue;
            }
            auto stored = merged.find(it.key());
            const double before = stored == merged.end() ? 0.0 : as_number(*stored);
            // A missing key compares as 0, so a negative first value is not stored as it stands:
            // -3 leaves 0 under the key.
            if (as_number(it.value()) > before)
                merged[it.key()] = it.value();
            else if (stored == merged.end())
                merged[it.key()] = 0;
        }
    }
    return merged;
}

// The fallback serves only when no worn piece has the key; a stored 0 comes back as 0. The merge
// is rebuilt on each call, so a change of gear shows at once.
Json hero::gear_effect(const std::string& key, const Json& fallback) const {
    Json merged = gear_effects();
    auto it = merged.find(key);
    return it == merged.end() ? fallback : *it;
}

void hero::wearing_menu() {
    const std::vector<WornSlot>& slots = gear_slots();
    // The lines are rebuilt on each pass so that a piece just taken off shows as "nothing". The
    // loop ends when the player backs out or no slot holds anything.
    for (;;) {
        std::vector<std::string> names, lines;
        std::vector<Record> rows;
        bool anything = false;
        for (const WornSlot& slot : slots) {
            const std::string& worn = this->*slot.worn;
            Record row = find_dict(worn, *slot.catalogue);
            // Counts any name but "nothing", even one that the catalogue lacks.
            anything = anything || worn != "nothing";
            std::string line = slot_label(slot) + worn;
            if (row) {
                std::string bonus = describe_gear_bonuses(*row);
                // This text must match what describe_gear_bonuses returns for a piece without
                // bonuses, or the phrase would be read out after each such piece.
                if (bonus != "No stat bonus.") {
                    while (!bonus.empty() && bonus.back() == '.') bonus.pop_back();
                    line += " " + bonus;
                }
            }
            names.push_back(worn);
            rows.push_back(row);
            lines.push_back(line);
        }
        if (!anything) {
            error("You have nothing equipped.");
            return;
        }
        std::optional<int> choice = scroll_menu(lines, true, name + "'s current equipment:");
        if (!choice) return;
        // names, rows and lines each gained one entry per slot, so a single index serves all
        // three.
        const std::size_t i = static_cast<std::size_t>(*choice - 1);
        const std::string chosen = names[i];
        if (chosen == "nothing") {
            error("That slot is empty.");
            continue;
        }
        talk(lines[i]);
        if (ask_y_or_n("Do you wish to unequip " + chosen + "?") != 1) continue;
        // The curse is tested only after the player has agreed, and the piece stays in its slot
        // because the pass ends before anything is changed.
        if (is_cursed_row(rows[i])) {
            sounds::sound_play(sounds::curse_sfx, 1, 1);
            talk(chosen + " is squeezing you tighter and tighter!");
            window::do_wait(1000);
            continue;
        }
        // Each slot emptied here puts its piece into the carried list of its own kind, so the
        // number of pieces owned does not change.
        for (const WornSlot& slot : slots) {
            std::string& worn = this->*slot.worn;
            if (worn != chosen) continue;
            worn = "nothing";
            (bag.*slot.carried).push_back(chosen);
        }
        talk(name + " unequipped " + chosen + ".");
    }
}

}  // namespace gravindor
