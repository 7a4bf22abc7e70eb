// The look of a person or person-shaped creature as plain data: the default look, the colour tables,
// the named presets and the guess of a preset from a name and role, the full name-seeded look, the
// instrument and playing tables, the look told in one line of words, and the creature looks. NPC
// setup, the 3D view's people, the combat scene, the creatures, the gear looks and the map builder's
// appearance editor call here. No 3D engine is involved; the figure builder reads what is made here.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"

namespace avatar {

// Red, green, blue from 0 to 1. In a look record a colour is a JSON list of numbers.
using Colour = std::array<double, 3>;
using ColourTable = std::vector<std::pair<std::string, Colour>>;

// (r, g, b) on the 0..255 scale as 0..1, unclamped.
constexpr Colour C(double r, double g, double b) {
    return {r / 255.0, g / 255.0, b / 255.0};
}
// The first three channels of `c` times k, each held to 0..1.
Colour shade(const Json& c, double k);
// `over` laid on `base`: a shallow copy of base with over's keys written in, records found under the
// same key in both merged one level deep. Neither input changes. Both must be objects.
Json merge(const Json& base, const Json& over);

// ---- The look record's default and the colour tables, in the order the variety draws from them.

extern const Json DEFAULT;
extern const std::vector<Colour> SKINS;
extern const ColourTable HAIR_COLOURS;
extern const ColourTable CLOTH_COLOURS;
extern const ColourTable EYE_COLOURS;
// The metals of armour, weapons, crowns and jewellery (not the mesh builder's colours of that name).
inline constexpr Colour STEEL = C(150, 155, 165);
inline constexpr Colour GOLD = C(215, 175, 60);

// ---- Presets and the full look.

// Preset name to its partial look, in table order.
extern const Json PRESETS;
// (fragment of a lower-cased name, preset), tried in order; the first fragment found wins.
extern const std::vector<std::pair<std::string, std::string>> NAME_RULES;
// NPC type to preset, compared exactly.
extern const std::map<std::string, std::string, std::less<>> TYPE_RULES;

// The preset guessed from a name, then the NPC's types, then the child flag; "villager" when nothing
// fits. Only the gender "female" changes anything (a minstrel becomes a minstrelle).
std::string preset_for(std::string_view name, const std::vector<std::string>& types = {},
                       std::string_view gender = {}, bool child = false);

// The full look: the default, the preset (named by data's "preset", else guessed), variety drawn from
// a generator seeded by `name`, then data's own keys. The same arguments give the same look on every
// run. `data` is an object or null; anything else throws std::invalid_argument.
Json look_from(const Json& data = Json(), std::string_view name = "",
               const std::vector<std::string>& types = {}, std::string_view gender = {}, bool child = false);

// ---- Instruments: held kinds that are played rather than held.

extern const std::vector<std::string> INSTRUMENTS;
extern const std::map<std::string, std::string, std::less<>> INSTRUMENT_WORDS;
extern const std::array<std::string, 2> SEATED_PLAYERS;   // played on a stool of their own
extern const std::array<std::string, 2> STATION_PLAYERS;  // played at a piano or drum-kit fixture
inline constexpr double GUITAR_ROLL = -62.0;              // degrees, of the guitar's joint on the chest
inline constexpr Colour BRASS_COL = {0.86, 0.66, 0.22};

// Heading, pitch and roll of the upper arm at the shoulder, then the forearm's pitch at the elbow.
struct ArmPose {
    int heading, pitch, roll, elbow;
};
// Each arm swings between its two poses while playing.
struct PlayPoses {
    ArmPose l, l2, r, r2;
};
extern const std::map<std::string, PlayPoses, std::less<>> PLAY_POSES;

struct PlayFeel {
    double left_tempo, right_tempo;  // cycles per second of each arm's swing
    double right_phase;              // radians added for the right arm
    double lean;                     // the torso's pitch while playing, degrees
    std::string shape;               // "sine", or "strike" for a snapped drumstick swing
    double nod, sway;                // degrees of the head's nod and slow turn
};
extern const std::map<std::string, PlayFeel, std::less<>> PLAY_FEEL;

// ---- Words for a look, and the appearance editor's pick lists.

extern const std::vector<std::string> SKIN_NAMES;  // one for each colour of SKINS
extern const std::vector<std::string> HAIR_STYLES;
extern const std::vector<std::string> HAIR_WORDS;
extern const std::vector<std::string> BEARD_STYLES;
extern const std::vector<std::string> OUTFIT_KINDS;
extern const std::vector<std::string> COLOUR_WORDS;
extern const std::vector<std::string> HAT_KINDS;
extern const std::vector<std::string> HOLD_KINDS;

// The name of the table's colour nearest to `c` (squared distance, the earlier name on a tie); "none"
// for a null colour, "custom" for an empty table. Throws std::invalid_argument for a colour that is
// not a list of numbers.
std::string colour_name(const Json& c, const ColourTable& table);

// The look in one line, lower case and without a full stop: "average height, medium build, man, brown
// short hair, brown shirt, holding an axe". Throws std::invalid_argument for values of the wrong kind
// (a height that is no number, a hair or hat that is not a record, a kind that is not text).
std::string describe(const Json& look);

// ---- Creature looks.

// Base type of a person-shaped monster to its partial look, in the order the creature builder tries.
extern const Json CREATURE_LOOKS;

// The full look of a monster whose name marks it as a skeleton, goblin, bandit, necromancer, thief,
// archer, fighter or mage; nothing for any other monster.
std::optional<Json> monster_look(std::string_view name, const Json& data = Json());

}  // namespace avatar
