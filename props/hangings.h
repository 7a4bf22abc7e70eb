// The plain facts about wall hangings and barriers that the game, the 3D view and the map builder
// share: the hanging record's kinds, labels, cloth colours, faces and default texts, the barrier
// styles, and the small readers over them. The hero's surroundings and readouts, the world sounds,
// the map geometry and scenery and the builder all read hangings through here. No state of its own
// beyond the season's hook.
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

namespace hangings {

// The eleven kinds a map's author can hang, with their labels, in the builder's order.
extern const std::vector<std::pair<std::string, std::string>> KINDS;
// Every valid kind to its label: the eleven, then the six the seasons hang.
extern const std::map<std::string, std::string, std::less<>> LABEL;
// Cloth colours; the hanging props pick one by index, so the order matters.
extern const std::vector<std::string> COLOURS;
// Face letter to the step from the wall tile to the tile that face looks onto (+y is north).
extern const std::map<std::string, std::pair<int, int>, std::less<>> FACE_VEC;
extern const std::map<std::string, std::string, std::less<>> FACE_WORDS;
extern const std::map<std::string, std::string, std::less<>> DEFAULT_TEXT;
// The barrier styles with their labels, in the builder's order (gravindor::barrier_name reads a
// setting as one of them).
extern const std::vector<std::pair<std::string, std::string>> BARRIERS;
extern const std::map<std::string, std::string, std::less<>> BARRIER_LABEL;

// The record's "type" lower-cased when that is a kind of LABEL, else "painting".
std::string kind_of(const Json& d);

// The kind's plain description; "Something hanging on the wall." for a kind without one.
std::string default_text(std::string_view kind);

// Which side of its wall tile a hanging is on: its "face" when that is exactly "n", "s", "e" or "w",
// else the first of "s", "n", "e", "w" whose neighbour lies inside `bounds` [x1, x2, y1, y2] and is no
// wall, else "s". Throws std::invalid_argument when the face must be worked out and "coords" holds no
// usable tile; what `is_wall` throws passes through.
std::string resolve_face(const Json& d, const std::array<int, 4>& bounds,
                         const std::function<bool(int x, int y)>& is_wall);

// The map's own hangings (the "hangings" list of its record), then the season's decorations as the
// holiday seasons plan and keep them (none before the game's hand-over to them). The records are
// not copied: the pointers stay good while the map's list and the season's plan are unchanged. A
// failing seasonal lookup leaves the map's own hangings.
std::vector<const Json*> data_of(const Json& loc);

}  // namespace hangings
