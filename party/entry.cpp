/*
 * Turns an ally's saved dictionary into a typed entry and back, and keeps the entries in a roster
 * ordered by arrival. A single table of codecs drives both directions: loading offers each saved
 * item to the codec of its key and puts what none accepts into extras, while saving runs through
 * the table and then appends the extras. The JSON forms go through the same conversion, so they
 * follow the same rules. The roster is searched from the front by name and shares its entries with
 * whoever holds a pointer to them.
 */
#include "party/entry.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "base/errlog.h"
#include "base/pyrules.h"

namespace gravindor {

int64_t Number::as_int() const {
    return py::trunc_int(value_);
}

Number operator+(Number a, Number b) {
    Number out = a;
    out.value_ = a.value_ + b.value_;
    out.whole_ = a.whole_ && b.whole_;
    return out;
}

// Wholeness follows the operands, not the result: 5.5 - 0.5 is 5 but still counts as a fraction,
// and is saved as the float 5.0.
Number operator-(Number a, Number b) {
    Number out = a;
    out.value_ = a.value_ - b.value_;
    out.whole_ = a.whole_ && b.whole_;
    return out;
}

int ally_entry::level_or_1() const {
    // A fractional level loses its fraction, so 3.7 counts as 3.
    return level ? static_cast<int>(level->as_int()) : 1;
}

namespace {

// Lets slot and set_slot share one list of names. The pointer leads into the entry passed in and
// is valid only as long as that entry; an unknown name gives null.
std::optional<std::string>* slot_field(ally_entry& e, const std::string& slot_name) {
    if (slot_name == "weapon") return &e.weapon;
    if (slot_name == "armor") return &e.armor;
    if (slot_name == "shield") return &e.shield;
    if (slot_name == "trinket") return &e.trinket;
    return nullptr;
}

// One typed key: how it is read from a save's value and written back.
struct KeyCodec {
    const char* key;
    // Returns false when the value's kind does not fit. The caller then keeps the value in extras,
    // so a reader must leave its field untouched before refusing.
    bool (*read)(ally_entry&, const PyValue&);
    // Writes nothing for an absent field, so a key the save did not have is not added to it.
    void (*write)(const ally_entry&, PyValue::Dict&);
};

bool read_number(std::optional<Number>& field, const PyValue& v) {
    // A bool is taken as a number, as Python does: true becomes the whole number 1. A float stays
    // a fraction even when it is 5.0.
    if (v.is_int() || v.is_bool()) {
        field = Number::whole(v.as_int());
        return true;
    }
    if (v.is_float()) {
        field = Number(v.as_float());
        return true;
    }
    return false;
}

void write_number(const std::optional<Number>& field, const char* key, PyValue::Dict& out) {
    if (!field) return;
    // A double holds each whole number exactly up to 2^53, a little above this limit. Larger
    // values are written as floats, which also keeps the cast within range.
    if (field->is_whole() && std::abs(field->value()) < 9.0e15)
        out.set(key, PyValue(static_cast<int64_t>(field->value())));
    else
        out.set(key, PyValue(field->value()));
}

bool read_text(std::optional<std::string>& field, const PyValue& v) {
    if (!v.is_text()) return false;
    field = v.as_text();
    return true;
}

void write_text(const std::optional<std::string>& field, const char* key, PyValue::Dict& out) {
    if (field) out.set(key, PyValue(*field));
}

// Keeps three states apart: outer optional empty for a missing key, inner one empty for a stored
// none, and text.
bool read_nullable_text(std::optional<std::optional<std::string>>& field, const PyValue& v) {
    if (v.is_none()) {
        // Must be an empty inner optional. Assigning std::nullopt would empty the outer one, and
        // the key would vanish from the next save.
        field = std::optional<std::string>();
        return true;
    }
    if (!v.is_text()) return false;
    field = v.as_text();
    return true;
}

void write_nullable_text(const std::optional<std::optional<std::string>>& field, const char* key,
                         PyValue::Dict& out) {
    if (!field) return;
    out.set(key, *field ? PyValue(**field) : PyValue());
}

// Stricter than read_number: a 1 where a flag belongs is refused and ends up in extras.
bool read_flag(std::optional<bool>& field, const PyValue& v) {
    if (!v.is_bool()) return false;
    field = v.as_bool();
    return true;
}

void write_flag(const std::optional<bool>& field, const char* key, PyValue::Dict& out) {
    if (field) out.set(key, PyValue(*field));
}

// These macros build a codec from a key and a member name. Macros are used because the member
// differs from row to row, while the lambdas may capture nothing if they are to convert to the
// plain function pointers of KeyCodec.
#define NUMBER_KEY(k, f)                                                           \
    KeyCodec {                                                                     \
        k, [](ally_entry& e, const PyValue& v) { return read_number(e.f, v); },    \
            [](const ally_entry& e, PyValue::Dict& o) { write_number(e.f, k, o); } \
    }
#define TEXT_KEY(k, f)                                                           \
    KeyCodec {                                                                   \
        k, [](ally_entry& e, const PyValue& v) { return read_text(e.f, v); },    \
            [](const ally_entry& e, PyValue::Dict& o) { write_text(e.f, k, o); } \
    }
#define NULLABLE_KEY(k, f)                                                                \
    KeyCodec {                                                                            \
        k, [](ally_entry& e, const PyValue& v) { return read_nullable_text(e.f, v); },    \
            [](const ally_entry& e, PyValue::Dict& o) { write_nullable_text(e.f, k, o); } \
    }
#define FLAG_KEY(k, f)                                                           \
    KeyCodec {                                                                   \
        k, [](ally_entry& e, const PyValue& v) { return read_flag(e.f, v); },    \
            [](const ally_entry& e, PyValue::Dict& o) { write_flag(e.f, k, o); } \
    }

// In the order a new recruit's entry is built, then the keys the battle adds.
const std::vector<KeyCodec>& codecs() {
    // Built once, on first use. Loading, saving and reads_key all go by this table, so a new field
    // of the entry needs a row here or its key is treated as unknown.
    static const std::vector<KeyCodec> table = {
        {"name",
         [](ally_entry& e, const PyValue& v) {
             if (!v.is_text()) return false;
             e.name = v.as_text();
             return true;
         },
         [](const ally_entry& e, PyValue::Dict& o) { o.set("name", PyValue(e.name)); }},
        TEXT_KEY("gender", gender),
        NULLABLE_KEY("class", cls),
        FLAG_KEY("special", special),
        NUMBER_KEY("level", level),
        NUMBER_KEY("xp", xp),
        NUMBER_KEY("gold", gold),
        NUMBER_KEY("max_hp", max_hp),
        NUMBER_KEY("max_ap", max_ap),
        NUMBER_KEY("max_as", max_as),
        NUMBER_KEY("max_def", max_def),
        NUMBER_KEY("max_mp", max_mp),
        TEXT_KEY("weapon", weapon),
        TEXT_KEY("armor", armor),
        TEXT_KEY("shield", shield),
        TEXT_KEY("trinket", trinket),
        FLAG_KEY("alive", alive),
        {"piper",
         [](ally_entry& e, const PyValue& v) {
             // Takes a value of whatever kind, none included, so this key never ends up in extras.
             e.piper = v;
             return true;
         },
         [](const ally_entry& e, PyValue::Dict& o) {
             if (e.piper) o.set("piper", *e.piper);
         }},
        {"traits",
         [](ally_entry& e, const PyValue& v) {
             if (!v.is_dict()) return false;
             std::vector<std::pair<std::string, std::string>> traits;
             for (const auto& item : v.as_dict()) {
                 // One pair that is not text refuses the whole dictionary. The pairs are gathered
                 // in a local list first, so the field is still untouched at that point.
                 if (!item.key.is_text() || !item.value.is_text()) return false;
                 traits.emplace_back(item.key.as_text(), item.value.as_text());
             }
             e.traits = std::move(traits);
             return true;
         },
         [](const ally_entry& e, PyValue::Dict& o) {
             if (!e.traits) return;
             PyValue d = PyValue::dict();
             for (const auto& [group, trait] : *e.traits) d.as_dict().set(group, PyValue(trait));
             o.set("traits", d);
         }},
        TEXT_KEY("personality", personality),
        NULLABLE_KEY("backstory", backstory),
        TEXT_KEY("attunement", attunement),
        NUMBER_KEY("spell_power", spell_power),
        NUMBER_KEY("hp", hp),
        NUMBER_KEY("mp", mp),
        NUMBER_KEY("poison", poison),
        NUMBER_KEY("cursed", cursed),
    };
    return table;
}

}  // namespace

std::string ally_entry::slot(const std::string& slot_name) const {
    // The cast only lets a const entry use the shared helper; nothing is written through the
    // pointer.
    auto* f = slot_field(const_cast<ally_entry&>(*this), slot_name);
    // An unknown slot name reads as "nothing", just like an empty slot, whereas set_slot throws
    // for it.
    if (!f || !*f) return "nothing";
    return **f;
}

void ally_entry::set_slot(const std::string& slot_name, std::string item) {
    auto* f = slot_field(*this, slot_name);
    if (!f) throw std::invalid_argument("no gear slot named " + slot_name);
    *f = std::move(item);
}

std::optional<std::string> ally_entry::trait(const std::string& group) const {
    if (!traits) return std::nullopt;
    for (const auto& [g, t] : *traits)
        if (g == group) return t;
    return std::nullopt;
}

// Throws if the value is not a dictionary or has no text name; other mismatches are kept, not
// fatal. The entry is returned only once the whole dictionary has been read.
ally_entry ally_entry::from_pyvalue(const PyValue& dict) {
    if (!dict.is_dict())
        throw std::invalid_argument(std::string("a roster entry must be a dict, not ") + dict.type_name());
    ally_entry e;
    bool named = false;
    for (const auto& item : dict.as_dict()) {
        const KeyCodec* codec = nullptr;
        // A key that is not text can match no codec and goes straight to extras.
        if (item.key.is_text()) {
            for (const KeyCodec& c : codecs())
                if (item.key.as_text() == c.key) codec = &c;
        }
        if (codec && codec->read(e, item.value)) {
            // Set only after a successful read, so a name holding a number goes to extras and the
            // check after the loop still throws.
            if (std::string_view(codec->key) == "name") named = true;
            continue;
        }
        // Only a known key with an unfitting value is logged. Unknown keys are expected and pass
        // silently.
        if (codec)
            errlog::log("party", "roster entry key '" + item.key.as_text() + "' holds " +
                                     item.value.type_name() + ", kept as it is");
        e.extras.as_dict().set(item.key, item.value);
    }
    if (!named) throw std::invalid_argument("a roster entry has no text under 'name'");
    return e;
}

bool ally_entry::reads_key(std::string_view key) {
    return std::any_of(codecs().begin(), codecs().end(), [&](const KeyCodec& c) { return key == c.key; });
}

PyValue ally_entry::to_pyvalue() const {
    PyValue out = PyValue::dict();
    auto& d = out.as_dict();
    for (const KeyCodec& c : codecs()) c.write(*this, d);
    // Extras come last, so known keys take the table's order and the others follow in the order
    // they were read. A value refused on loading goes back under its own key here.
    for (const auto& item : extras.as_dict()) d.set(item.key, item.value);
    return out;
}

ally_entry ally_entry::from_json(const Json& dict) {
    return from_pyvalue(PyValue::from_json(dict));
}

Json ally_entry::to_json() const {
    return to_pyvalue().to_json();
}

// The roster keeps ownership, so the pointer is only borrowed. Const covers the list, not the
// entries: the caller may change the entry it gets.
ally_entry* ally_roster::find(const std::string& name) const {
    for (const auto& [key, entry] : items_)
        if (key == name) return entry.get();
    return nullptr;
}

// For callers that must hold on to the entry: it stays alive even if the roster erases or replaces
// it meanwhile.
ally_entry_ptr ally_roster::find_ptr(const std::string& name) const {
    for (const auto& [key, entry] : items_)
        if (key == name) return entry;
    return nullptr;
}

ally_entry& ally_roster::set(const std::string& name, ally_entry entry) {
    for (auto& [key, stored] : items_) {
        if (key == name) {
            // Puts a new object in the old one's place instead of assigning into it. Holders of a
            // shared pointer go on seeing the former entry, and a plain pointer from find has to
            // be fetched again.
            stored = std::make_shared<ally_entry>(std::move(entry));
            return *stored;
        }
    }
    items_.emplace_back(name, std::make_shared<ally_entry>(std::move(entry)));
    // The reference is to the shared object itself, so it stays good when the vector grows and
    // moves its pairs.
    return *items_.back().second;
}

bool ally_roster::erase(const std::string& name) {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (it->first == name) {
            // Erasing invalidates the iterator, so the loop must end here. One removal is enough,
            // since set never stores a name twice.
            items_.erase(it);
            return true;
        }
    }
    return false;
}

// Returns copies, so a caller can loop over the names while adding to or erasing from the roster.
std::vector<std::string> ally_roster::names() const {
    std::vector<std::string> out;
    for (const auto& item : items_) out.push_back(item.first);
    return out;
}

}  // namespace gravindor
