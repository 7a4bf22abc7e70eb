// The shared colour lists and the registries of prop, container and wall-hanging makers.
#include "props/props.h"
#include "base/state_record.h"

namespace props {

// Keeps name-to-colour lists beside one shared PropTables object, which the register functions
// fill and the lookups and make read. Registration therefore has to come before use. An unknown
// name is an ordinary outcome, reported as a null pointer or an empty optional, so callers must
// test the result.
const std::array<Colour, 8> BOOK_COLOURS = {{
    {0.38, 0.08, 0.08},
    {0.1, 0.22, 0.14},
    {0.1, 0.12, 0.26},
    {0.3, 0.2, 0.1},
    {0.12, 0.1, 0.09},
    {0.45, 0.3, 0.12},
    {0.26, 0.06, 0.14},
    {0.2, 0.24, 0.2},
}};

// The plain colour words repeat the values of sapphire, ruby and emerald, so a change to one of a
// pair needs the same change in the other.
const std::vector<std::pair<std::string, Colour>> GEMS = {
    {"sapphire", {0.25, 0.45, 1.0}}, {"ruby", {1.0, 0.16, 0.2}},     {"emerald", {0.18, 0.95, 0.42}},
    {"amethyst", {0.7, 0.35, 1.0}},  {"topaz", {1.0, 0.75, 0.25}},   {"diamond", {0.92, 0.95, 1.0}},
    {"blue", {0.25, 0.45, 1.0}},     {"red", {1.0, 0.16, 0.2}},      {"green", {0.18, 0.95, 0.42}},
};

// Longer names precede the shorter ones they contain, as "black marble" does "marble" and
// "sandstone" does "stone"; a front-to-back search for a name inside a text then meets the
// specific one first.
const std::vector<std::pair<std::string, Colour>> MATERIALS = {
    {"black marble", {0.1, 0.1, 0.12}},
    {"white marble", {0.88, 0.87, 0.84}},
    {"obsidian", {0.06, 0.05, 0.08}},
    {"onyx", {0.09, 0.08, 0.1}},
    {"jade", {0.3, 0.56, 0.4}},
    {"alabaster", {0.92, 0.9, 0.84}},
    {"granite", {0.46, 0.44, 0.44}},
    {"basalt", {0.22, 0.22, 0.24}},
    {"sandstone", {0.74, 0.6, 0.42}},
    {"limestone", {0.78, 0.74, 0.64}},
    {"bone", {0.86, 0.82, 0.7}},
    {"gold", {0.8, 0.62, 0.22}},
    {"bronze", {0.55, 0.38, 0.2}},
    {"iron", {0.26, 0.26, 0.28}},
    {"marble", {0.84, 0.83, 0.8}},
    {"stone", STONE},
};

const std::vector<std::pair<std::string, std::pair<Colour, Colour>>> CLOTH = {
    {"red", {{0.55, 0.08, 0.08}, {0.85, 0.7, 0.25}}},
    {"blue", {{0.12, 0.2, 0.52}, {0.86, 0.82, 0.68}}},
    {"green", {{0.12, 0.38, 0.2}, {0.86, 0.72, 0.3}}},
    {"purple", {{0.35, 0.12, 0.46}, {0.86, 0.76, 0.4}}},
    {"gold", {{0.76, 0.58, 0.18}, {0.45, 0.1, 0.1}}},
    {"black", {{0.1, 0.1, 0.12}, {0.76, 0.7, 0.6}}},
};

// The match is exact, including case, and the result points into the constant list, so it is not
// the caller's to free.
const std::pair<Colour, Colour>* try_cloth(std::string_view name) {
    for (const auto& [k, v] : CLOTH)
        if (k == name) return &v;
    return nullptr;
}

namespace {
PropTables g_tables;
}

PropTables& tables() { return g_tables; }

// Assigning a fresh value keeps the object itself in place, so references from tables() stay
// valid, but pointers to entries found earlier must not be used afterwards.
void clear_tables() { g_tables = PropTables{}; }

void register_maker(std::string kind, Placement placement, PropMaker maker) {
    // The first call needs kind intact, so only the last one may move from it.
    g_tables.placement.set(kind, placement);
    g_tables.makers.set(std::move(kind), std::move(maker));
}

void register_container(std::string style, ContainerMaker maker) {
    g_tables.containers.set(std::move(style), std::move(maker));
}

void register_hanging(std::string type, double height, HangingMaker maker) {
    g_tables.hanging_height.set(type, height);
    g_tables.hanging_makers.set(std::move(type), std::move(maker));
}

// Replaces the whole map instead of adding to it.
void set_web_makers(std::map<int, HangingMaker> makers) { g_tables.web_makers = std::move(makers); }

void register_fixture(std::string kind, FixtureMaker maker) {
    g_tables.fixture_makers.set(std::move(kind), std::move(maker));
}

const HangingMaker* try_hanging_maker(std::string_view type, int side) {
    if (type == "web") {
        // Only -1 selects the -1 entry; 0 and other sides use 1. If that key is absent, the search
        // falls through to the ordinary makers under "web".
        auto it = g_tables.web_makers.find(side == -1 ? -1 : 1);
        if (it != g_tables.web_makers.end()) return &it->second;
    }
    return g_tables.hanging_makers.find(type);
}

const double* try_hanging_height(std::string_view type) { return g_tables.hanging_height.find(type); }

std::optional<Builder> make(std::string_view kind, double w, double d, double H, const std::string& name,
                            int64_t seed, const Json& extra) {
    const PropMaker* maker = g_tables.makers.find(kind);
    if (!maker) return std::nullopt;
    // The Builder is constructed inside the optional from the seed, and gets its extra before the
    // maker runs, since the maker can reach those settings only through it.
    std::optional<Builder> b(std::in_place, seed);
    // An absent or null extra counts as an empty one.
    b->extra = extra.is_null() ? Json::object() : extra;
    (*maker)(*b, w, d, H, name);
    return b;
}

}  // namespace props

namespace props {
namespace {
// Defined below g_tables in the same file, so the tables are already constructed when this
// initialiser runs.
const state_record::Register props_tables_process_state =
    GRAVINDOR_STATE("props::(anonymous namespace)::", Lasts::process, Stage::pictures, [] { props::clear_tables(); }, g_tables);
}  // namespace
}  // namespace props
