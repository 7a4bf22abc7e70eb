// Reading world records: required keys, whole numbers, tiles, Python comparison, monster ids.

#include <cmath>
#include <set>

#include "base/errlog.h"
#include "world/maps.h"
#include "base/pyrules.h"
#include "base/state_record.h"
#include "world/world_objects_detail.h"
#include "tables/tables.h"

namespace gravindor::world_detail {

namespace {

// Holds pairs of place and id that have already been logged, so the same bad id is still reported
// once for each record that uses it.
std::set<std::string> reported_monster_ids;

std::string shown(const Json& v) {
    std::string out = v.dump();
    // Keeps 77 characters and adds three dots, so the text never exceeds 80.
    if (out.size() > 80) out = out.substr(0, 77) + "...";
    return out;
}

// Null means that the key is absent or d is no object. A key holding a JSON null still gives a
// pointer, so need() lets it through.
const Json* member(const Json& d, std::string_view key) {
    if (!d.is_object()) return nullptr;
    auto it = d.find(std::string(key));
    return it == d.end() ? nullptr : &*it;
}

}  // namespace

// An exit with id cs111 and name Cave gives: exit "cs111" (Cave). Parts that are missing or not
// text are left out, so it also works on a broken record.
std::string label(std::string_view kind, const Json& d) {
    std::string out(kind);
    const Json* id = member(d, "id");
    const Json* name = member(d, "name");
    if (id && id->is_string() && !id->get_ref<const std::string&>().empty()) out += " " + id->dump();
    if (name && name->is_string()) out += " (" + name->get<std::string>() + ")";
    return out;
}

// Never returns normally, which is why callers use the value straight after their check. A null
// value pointer means that the key is missing.
void bad(std::string_view kind, const Json& d, std::string_view key, const Json* value,
         std::string_view expected) {
    std::string msg = label(kind, d) + ": \"" + std::string(key) + "\" ";
    msg += value ? "is " + shown(*value) : std::string("is missing");
    msg += ", expected " + std::string(expected);
    throw WorldDataError(msg);
}

// The reference points into d, so it lasts only as long as the record does.
const Json& need(std::string_view kind, const Json& d, std::string_view key) {
    if (!d.is_object())
        throw WorldDataError(std::string(kind) + " record is " + shown(d) + ", expected an object");
    const Json* v = member(d, key);
    if (!v) bad(kind, d, key, nullptr, "a value");
    return *v;
}

// Fractions are cut towards zero: 2.9 gives 2 and -2.9 gives -2. Text is refused, and true counts
// as 1, so callers that want a real number must exclude booleans first.
std::optional<int> try_whole(const Json& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number_integer()) return static_cast<int>(v.get<std::int64_t>());
    if (v.is_number_float()) {
        double x = v.get<double>();
        // The limit of 2e9 lies just under the largest 32-bit int, so the cast below can't
        // overflow.
        if (!std::isfinite(x) || std::fabs(x) > 2e9) return std::nullopt;
        return static_cast<int>(std::trunc(x));
    }
    return std::nullopt;
}

int whole(std::string_view kind, const Json& d, std::string_view key) {
    const Json& v = need(kind, d, key);
    auto n = try_whole(v);
    if (!n) bad(kind, d, key, &v, "a whole number");
    return *n;
}

// Extra elements are ignored: [4, 7, 9] reads as (4, 7).
std::optional<Tile> try_tile(const Json& v) {
    if (!v.is_array() || v.size() < 2) return std::nullopt;
    auto x = try_whole(v[0]);
    auto y = try_whole(v[1]);
    if (!x || !y) return std::nullopt;
    return Tile{*x, *y};
}

Tile tile(std::string_view kind, const Json& d, std::string_view key) {
    const Json& v = need(kind, d, key);
    auto t = try_tile(v);
    if (!t) bad(kind, d, key, &v, "a tile [x, y]");
    return *t;
}

std::string text(std::string_view kind, const Json& d, std::string_view key) {
    const Json& v = need(kind, d, key);
    if (!v.is_string()) bad(kind, d, key, &v, "a text");
    return v.get<std::string>();
}

// Booleans give nothing here, because the JSON library doesn't count them as numbers.
std::optional<std::string> optional_text(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return number_text(v);
    return std::nullopt;
}

// Returns a reference because a number that names no map throws. The exit's "dest" is read more
// leniently: there a bad number is only logged.
grid_map& map_number(std::string_view kind, const Json& d, std::string_view key) {
    const Json& v = need(kind, d, key);
    auto n = v.is_boolean() ? std::nullopt : try_whole(v);
    if (!n || *n < 0 || static_cast<std::size_t>(*n) >= world_list.size())
        bad(kind, d, key, &v, "a map number from 0 to " + std::to_string(world_list.size() - 1));
    return world_list[static_cast<std::size_t>(*n)];
}

// All four numbers must be readable or there is no rectangle. They are taken in the order in_rect
// uses, lowest before highest, and that order isn't checked here.
std::optional<Rect> try_rect(const Json& v) {
    if (!v.is_array() || v.size() < 4) return std::nullopt;
    Rect r{};
    for (std::size_t i = 0; i < 4; ++i) {
        auto n = try_whole(v[i]);
        if (!n) return std::nullopt;
        r[i] = *n;
    }
    return r;
}


// True for 0, 0.0 and false, but not for null, empty text or an empty list.
bool is_zero(const Json& v) {
    return py_equal(v, Json(0));
}

std::string number_text(const Json& v) {
    if (v.is_number_integer()) return py::str(v.get<std::int64_t>());
    if (v.is_number_float()) return py::str(v.get<double>());
    if (v.is_boolean()) return v.get<bool>() ? "True" : "False";
    if (v.is_string()) return v.get<std::string>();
    return v.dump();
}

bool contains(const std::vector<std::string>& list, std::string_view what) {
    for (const std::string& x : list)
        if (x == what) return true;
    return false;
}

// Keeps the order and the repeats, so an id listed twice comes back twice. Anything but a list
// gives an empty result.
std::vector<std::string> known_monster_ids(const Json& ids, const std::string& where) {
    // A bad id would otherwise be reported at every step of a map.
    std::set<std::string>& reported = reported_monster_ids;
    std::vector<std::string> out;
    if (!ids.is_array()) return out;
    for (const Json& id : ids) {
        std::string key = id.is_string() ? id.get<std::string>() : id.dump();
        if (id.is_string() && tables::monsters_by_id.contains(key)) {
            out.push_back(key);
            continue;
        }
        // insert reports true only the first time a pair is added, so that is when it is logged.
        if (reported.insert(where + "\n" + key).second)
            errlog::log(kTag, where + ": monster id " + id.dump() + " names no monster; left out");
    }
    return out;
}

// Each entry is a copy, so changes made to a fighter don't reach the monster table. The lookup
// can't fail, as unknown ids were dropped before.
std::vector<Json> known_monsters(const Json& ids, const std::string& where) {
    std::vector<Json> out;
    for (const std::string& id : known_monster_ids(ids, where)) out.push_back(*tables::monsters_by_id.at(id));
    return out;
}

}  // namespace gravindor::world_detail

namespace gravindor {

// After this, bad ids are logged anew.
void forget_reported_monster_ids() {
    world_detail::reported_monster_ids.clear();
}

}  // namespace gravindor

// Compares as Python does: 1 equals 1.0 and true, but never the text "1".
bool py_equal(const Json& a, const Json& b) {
    const bool a_num = a.is_number() || a.is_boolean();
    const bool b_num = b.is_number() || b.is_boolean();
    if (a_num || b_num) {
        if (!a_num || !b_num) return false;
        auto value = [](const Json& v) {
            return v.is_boolean() ? (v.get<bool>() ? 1.0 : 0.0) : v.get<double>();
        };
        // Whole numbers are compared as integers, since a double can't tell 9007199254740993 from
        // 9007199254740992.
        if (a.is_number_integer() && b.is_number_integer())
            return a.get<std::int64_t>() == b.get<std::int64_t>();
        return value(a) == value(b);
    }
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        // With equal sizes, finding each key of a in b is enough to prove that the key sets match;
        // their order doesn't matter.
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end() || !py_equal(*it, *other)) return false;
        }
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        // Elements go through the same comparison, so [1, true] equals [1.0, 1].
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!py_equal(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

namespace gravindor::world_detail {
namespace {
// Registered at the end of the file, where both the set and the function that clears it are
// already declared.
const state_record::Register world_records_process_state =
    GRAVINDOR_STATE("gravindor::world_detail::(anonymous namespace)::", Lasts::process, Stage::reports, [] { forget_reported_monster_ids(); }, reported_monster_ids);
}  // namespace
}  // namespace gravindor::world_detail
