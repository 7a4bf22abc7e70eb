// An ally's roster entry and the roster that holds them: the single record of every ally that has
// joined and neither died nor been dismissed, kept on the hero as `player.roster` and saved whole.
// Keys the game knows are typed fields (absent ones are empty optionals, read with the defaults the
// callers need); every other key of a save is kept in `extras`, so a save comes back unchanged.
// The party code, the battle's write-back, the NPC services and the save game use it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/pyvalue.h"

namespace gravindor {

// A number of an entry as Python holds it: a whole number stays whole until a fraction is added.
class Number {
  public:
    Number() = default;
    Number(int v) : value_(v) {}
    Number(int64_t v) : value_(static_cast<double>(v)) {}
    Number(double v) : value_(v), whole_(false) {}
    static Number whole(int64_t v) { return Number(v); }

    double value() const { return value_; }
    bool is_whole() const { return whole_; }
    // int(x): the fraction dropped toward zero.
    int64_t as_int() const;
    operator double() const { return value_; }

    // Whole + whole stays whole; anything with a fraction becomes a fraction.
    friend Number operator+(Number a, Number b);
    friend Number operator-(Number a, Number b);

  private:
    double value_ = 0;
    bool whole_ = true;
};

struct ally_entry {
    std::string name;
    std::optional<std::string> gender;
    std::optional<std::optional<std::string>> cls;  // "class": a class name, or none for a story ally
    std::optional<bool> special;
    std::optional<Number> level;
    std::optional<Number> xp;
    std::optional<Number> gold;
    std::optional<Number> max_hp, max_ap, max_as, max_def, max_mp;
    std::optional<std::string> weapon, armor, shield, trinket;
    std::optional<bool> alive;
    std::optional<PyValue> piper;  // a voice entry of the voice cast, or none
    std::optional<std::vector<std::pair<std::string, std::string>>> traits;  // group -> trait
    std::optional<std::string> personality;
    std::optional<std::optional<std::string>> backstory;
    std::optional<std::string> attunement;
    std::optional<Number> spell_power;
    std::optional<Number> hp, mp;
    std::optional<Number> poison, cursed;
    PyValue extras = PyValue::dict();  // every other key, in the order read

    // Reads with the defaults the game uses everywhere.
    bool is_special() const { return special.value_or(false); }
    bool is_alive() const { return alive.value_or(true); }
    std::optional<std::string> class_name() const { return cls ? *cls : std::nullopt; }
    int level_or_1() const;
    // The worn item of "weapon", "armor", "shield" or "trinket"; "nothing" when empty.
    std::string slot(const std::string& slot_name) const;
    void set_slot(const std::string& slot_name, std::string item);
    // The trait of a group ("towns", "caves", "forests"), or nothing.
    std::optional<std::string> trait(const std::string& group) const;

    // A save's dictionary (string keys) and back. A known key whose value has another type than the
    // field's is kept in extras untouched.
    static ally_entry from_pyvalue(const PyValue& dict);
    // A key read into a field of its own (a value of another type than the field's lands in extras).
    static bool reads_key(std::string_view key);
    PyValue to_pyvalue() const;
    // The same as JSON, for the painters and the look code that read entries as JSON.
    static ally_entry from_json(const Json& dict);
    Json to_json() const;
};

using ally_entry_ptr = std::shared_ptr<ally_entry>;

// Ally name -> entry, in the order the names were first stored. Entries are shared, so a reference
// taken from the roster stays valid (and current) while the entry is in it.
class ally_roster {
  public:
    // The entry of `name`, or null.
    ally_entry* find(const std::string& name) const;
    ally_entry_ptr find_ptr(const std::string& name) const;
    bool contains(const std::string& name) const { return find(name) != nullptr; }
    // Stores under `name`, replacing an entry of that name in its place.
    ally_entry& set(const std::string& name, ally_entry entry);
    bool erase(const std::string& name);
    void clear() { items_.clear(); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    std::vector<std::string> names() const;

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

  private:
    std::vector<std::pair<std::string, ally_entry_ptr>> items_;
};

}  // namespace gravindor
