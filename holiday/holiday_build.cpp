// The decorations of one map in the season that is on: which placers run on which kind of map,
// in a fixed order, cached until the season changes.

#include <map>
#include <memory>
#include <tuple>

#include "base/errlog.h"
#include "core/game_context.h"
#include "world/maps.h"
#include "base/pyrules.h"
#include "base/state_record.h"
#include "world/world_lists.h"
#include "holiday/holiday.h"
#include "holiday/holiday_detail.h"
#include "holiday/plan.h"

namespace holiday {

const std::vector<std::string> GRAND = {"throne", "tavern"};

namespace {

struct Entry {
    // The map's record as it was when planned: an address reused by another map later is no match.
    std::weak_ptr<const Json> owner;
    bool owned = false;
    std::unique_ptr<Decorations> result;
};

// (map record, season version, own fixture count, own hanging count).
using CacheKey = std::tuple<const Json*, std::int64_t, std::size_t, std::size_t>;
std::map<CacheKey, Entry> _cache;
// Plans replaced before the next refresh; kept so that records already handed out stay good.
std::vector<std::unique_ptr<Decorations>> _retired;
// The plans follow one game's maps: a new game's records would never match them again, and the
// fixtures handed them out are cleared before.
const state_record::Register plans_state = GRAVINDOR_STATE(
    "holiday::(anonymous namespace)::", Lasts::game, Stage::worked_out, [] { detail::clear_cache(); }, _cache, _retired);

std::size_t count_of(const Json& loc, const char* key) {
    auto it = loc.find(key);
    return it != loc.end() && it->is_array() ? it->size() : 0;
}

std::int64_t area_of(const Plan& plan) {
    return std::int64_t{plan.info.x2 - plan.info.x1} * std::int64_t{plan.info.y2 - plan.info.y1};
}

void indoor_christmas(Plan& plan) {
    if (plan.dungeon || plan.info.cave) return;
    bool grand = false;
    for (const std::string& w : GRAND) grand = grand || plan.name.find(w) != std::string::npos;
    _tree(plan, grand);
    if (grand || area_of(plan) > 260) _tree(plan, false);
    const int n = menorah_night();
    if (n == 0) return;
    std::vector<Json> tops = _tops(plan, "menorah", {{"lit", n}, {"name", "Menorah"}});
    if (!tops.empty()) {
        plan.fix.push_back(std::move(tops.front()));
        return;
    }
    for (Tile t : plan.beside_walls()) {
        if (!plan.blocks_nothing(t)) continue;
        plan.stand("menorah", t, {{"solid", true}, {"lit", n}, {"stand", true}, {"name", "Menorah"}});
        return;
    }
}

void indoor_halloween(Plan& plan) {
    for (Json& d : _tops(plan, "jack", {{"name", "Jack-o'-lantern"}})) plan.fix.push_back(std::move(d));
    std::vector<Tile> spots = plan.beside_walls();
    const std::size_t most = plan.dungeon ? 3 : 2;
    for (std::size_t i = 0; i < spots.size() && i < most; ++i)
        plan.stand("jack", spots[i], {{"name", "Jack-o'-lantern"}});
    _ghosts(plan, area_of(plan) > 260 ? 2 : 1);
}

const Decorations& none() {
    static const Decorations empty;
    return empty;
}

}  // namespace

namespace detail {

void clear_cache() {
    _cache.clear();
    _retired.clear();
}

gravindor::grid_map* map_of(const Json& loc) {
    for (gravindor::grid_map* m : gravindor::world_list)
        if (m->info.get() == &loc) return m;
    return nullptr;
}

std::string map_name(const gravindor::grid_map* loc) {
    const Json* n = loc ? loc->find("name") : nullptr;
    if (!n) return "?";
    return n->is_string() ? n->get<std::string>() : n->dump();
}

}  // namespace detail

const Decorations& build(const Json& loc) {
    const Mode m = mode();
    if (!m || !G) return none();
    const CacheKey k{&loc, version, count_of(loc, "fixtures"), count_of(loc, "hangings")};
    gravindor::grid_map* map = detail::map_of(loc);
    if (auto it = _cache.find(k); it != _cache.end()) {
        // A plan made before its map joined the game (while the map was being built) knew none of
        // the map's things; once the map is known it is planned again.
        const bool stale = it->second.owned ? it->second.owner.lock().get() != &loc : map != nullptr;
        if (!stale) return *it->second.result;
        _retired.push_back(std::move(it->second.result));
        _cache.erase(it);
    }
    auto result = std::make_unique<Decorations>();
    try {
        Plan plan(loc, map);
        if (plan.overworld) {
        } else if (plan.info.indoor) {
            if (*m == "christmas")
                indoor_christmas(plan);
            else
                indoor_halloween(plan);
            // Nobody hangs garlands and lights on the rock of a cave or a dungeon; Halloween's webs
            // and bats belong there.
            if (*m != "christmas" || !(plan.dungeon || plan.info.cave)) _wall_dress(plan, *m);
        } else if (*m == "christmas") {
            _snow_people(plan);
        } else {
            _pumpkins_outside(plan);
            _ghosts(plan, 2);
        }
        result->fixtures.assign(plan.fix.begin(), plan.fix.end());
        result->hangings.assign(plan.hang.begin(), plan.hang.end());
    } catch (const std::exception& e) {
        auto n = loc.find("name");
        const std::string name = n == loc.end() ? "?" : n->is_string() ? n->get<std::string>() : n->dump();
        _log("plan for " + name + ": " + repr_of(e) + "\n" + errlog::current_backtrace());
        result = std::make_unique<Decorations>();
    }
    Entry entry;
    if (map) {
        entry.owner = std::const_pointer_cast<const Json>(map->info);
        entry.owned = true;
    }
    const Decorations& out = *result;
    entry.result = std::move(result);
    _cache[k] = std::move(entry);
    return out;
}

std::vector<const Json*> extra_fixtures(const Json& loc) {
    std::vector<const Json*> out;
    for (const Json& d : build(loc).fixtures) out.push_back(&d);
    return out;
}

std::vector<const Json*> extra_hangings(const Json& loc) {
    std::vector<const Json*> out;
    for (const Json& d : build(loc).hangings) out.push_back(&d);
    return out;
}

bool is_season(const Json& record) {
    if (!record.is_object()) return false;
    auto it = record.find("season");
    return it != record.end() && py::truthy(*it);
}

std::size_t cache_size() {
    return _cache.size();
}

}  // namespace holiday
