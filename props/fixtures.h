// Fixtures: the furniture and features a map places over a rectangle of floor tiles (fireplace,
// table, bed, stage, the season's tree...). This unit holds the kinds table and the accessors through
// which every user reads a fixture record, so defaults and clamps live in one place; it also works
// out which way a fixture faces, and reads flame colours. Used by the game's fixture objects, walls,
// triggers and sounds, the 3D view, the holiday seasons and the map builder.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"

namespace view3d {
struct MapInfo;
}

namespace fixtures {

struct Kind {
    std::string label;
    std::pair<int, int> size;  // tiles across the front, and front to back
    bool solid = false;
    std::optional<std::string> barrier;  // "table" or "counter"
    std::optional<std::string> sound;    // "fire", "water", "torch" or "ghost"
    std::string text;
    bool ceiling = false;
    std::optional<double> platform;  // height of a dais or stage the kind stands people on
};

// Every kind, the five seasonal ones included, in the table's order.
extern const std::vector<std::pair<std::string, Kind>> KINDS;
// The 23 regular kinds in the builder's order.
extern const std::vector<std::string> ORDER;
extern const std::map<std::string, std::string, std::less<>> LABEL;
extern const std::array<std::string, 4> FACES;  // "n", "s", "e", "w"
extern const std::map<std::string, std::string, std::less<>> FACE_WORDS;
using Rgb = std::array<double, 3>;
// A rug without a colour takes one by position, so the order matters.
extern const std::vector<std::pair<std::string, Rgb>> RUG_COLOURS;
extern const std::map<std::string, std::string, std::less<>> SNOW_TEXT;
// The kinds that stand against a wall and face away from it.
extern const std::vector<std::string> FACING_BY_WALL;

// The kinds and hanging types that burn, their usual flame colours, and the builder's flame picks.
extern const std::vector<std::string> FLAME_FIXTURES;
extern const std::vector<std::string> FLAME_HANGINGS;
extern const Rgb FLAME_DEFAULT;
extern const std::map<std::string, Rgb, std::less<>> FLAME_DEFAULTS;
extern const std::vector<std::string> FLAME_PICKS;

// [x1, x2, y1, y2], both ends included, x1 <= x2 and y1 <= y2.
using Rect = std::array<int, 4>;

// ---- Accessors. None changes the record. Those that need the rectangle throw std::invalid_argument
// for a record without a usable "coords"; callers treat such a record as broken and leave it out.

// The map's own fixtures (its record's "fixtures" list), then the season's decorations as the
// holiday seasons plan and keep them (none before the game's hand-over to them). The records are not
// copied: the pointers stay good while the map's list and the season's plan are unchanged. A failing
// seasonal lookup leaves the map's own fixtures.
std::vector<const Json*> data_of(const Json& loc);

// "kind" lower-cased when it is a kind of KINDS, else "statue".
std::string kind_of(const Json& d);
const Kind& kind_entry(std::string_view kind);
// "coords" [x1, x2, y1, y2] or [x, y], each pair in either order, values as Python's int() reads them.
Rect rect_of(const Json& d);
// The rug colour: "colour" when it is one of RUG_COLOURS exactly, else one picked by position.
std::string colour_of(const Json& d);
std::string name_of(const Json& d);
// What the player is told about it.
std::string text_of(const Json& d);
bool is_ceiling(const Json& d);
double lift_of(const Json& d);      // "lift", never below 0.0; 0.0 when unreadable
double glow_of(const Json& d);      // "glow" held to 0.3 .. 4.0; 1.0 when unreadable
double platform_of(const Json& d);  // the kind's dais height, 0.0 for none
bool solid_of(const Json& d);
// The barrier setting its wall carries, handed on unchanged (gravindor::barrier_name reads it); null
// for none.
Json barrier_of(const Json& d);
std::optional<std::string> sound_of(const Json& d);
// "%d by %d": tiles along x, then along y.
std::string size_text(const Json& d);

// ---- Facing. (The walls solid fixtures make are world/fixture_walls.h.)

// The fixture's "facing" when it is exactly "n", "s", "e" or "w"; else, for the kinds of
// FACING_BY_WALL, away from the first of n, s, e, w that has a solid tile of `info` in the row behind
// it; else "s". Throws for a record without a rectangle even when `info` is null.
std::string default_face(const Json& d, std::string_view kind, const view3d::MapInfo* info);

// ---- Flame colours. A flame setting is a colour name (any case, spaces ignored) or "r.g.b" text.

std::optional<Rgb> flame_parse(const Json& value);
bool flame_known(const Json& value);
// The setting's colour, else the kind's usual one.
Rgb flame_rgb(const Json& value, std::string_view kind = {});
// The words spoken for the colour: "" for the usual colour or an unreadable setting, "a custom
// colour" for numbers, else the setting trimmed and lower-cased.
std::string flame_word(const Json& value);

}  // namespace fixtures
