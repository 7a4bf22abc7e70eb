// The holiday seasons: which season the local date (or the cheat menu) puts the game in, the
// decorations each map gets in season, the readouts and greetings the season changes, and the
// ghosts and presents the player can find once a season. The start-up installs its slots and hands
// it the game's context; the fixtures and hangings readers, the X readout, Enter on a fixture, the
// greetings and the cheat menu call it. Main thread only.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/game_clock.h"
#include "base/hook_slots.h"
#include "base/json.h"

namespace gravindor {
struct GameContext;
class grid_map;
class fixture;
}  // namespace gravindor

namespace holiday {

using Mode = std::optional<std::string>;  // "christmas", "halloween" or nothing
// The mode and the night of the menorah, which together decide what the maps wear.
using Key = std::pair<Mode, int>;

// ---- Calendar

// The day 1 January of year 1 (proleptic Gregorian) is day 1 of this count.
inline constexpr std::int64_t HEBREW_EPOCH = -1373427;
std::int64_t day_number(const game_clock::LocalDate& d);
std::int64_t _elapsed(std::int64_t year);
std::int64_t _delay(std::int64_t year);
std::int64_t _new_year(std::int64_t year);
// The first day of Hanukkah in that Hebrew year.
std::int64_t kislev25(std::int64_t year);
// The night (1 to 8) whose evening is that date, or 0; today when no date is given.
int hanukkah_night(std::optional<game_clock::LocalDate> today = std::nullopt);

// The forced mode: nothing, or "christmas", "halloween" or "none" (no season at all).
extern std::optional<std::string> cheat;
Mode mode(std::optional<game_clock::LocalDate> today = std::nullopt);
int menorah_night();
Key key();
void set_cheat(const std::string& m);
void clear_cheat();

// ---- Hand-over and refresh

// The game's context; null until install.
extern gravindor::GameContext* G;
extern std::int64_t version;
extern std::optional<Key> _last;

void install(gravindor::GameContext& g);
// Once a frame of the 3D view: the date may have rolled over into or out of a season.
void poll();
// The season changed: forget the decorations, put the walls right, and have the renderer build its
// maps again.
void refresh();
// "[holiday] msg" in the errors log.
void _log(const std::string& msg);
// "kind('message')" of a caught failure, for the log lines.
std::string repr_of(const std::exception& e);

// ---- Decorations of a map

// Words in a map's name that make it a grand room (two trees, the first a grand one).
extern const std::vector<std::string> GRAND;

struct Decorations {
    std::vector<Json> fixtures;
    std::vector<Json> hangings;
};
// The map's decorations in the season that is on now. The lists live until the next refresh; out
// of season (or before install) a shared empty pair. `loc` is the map's world record.
const Decorations& build(const Json& loc);
std::vector<const Json*> extra_fixtures(const Json& loc);
std::vector<const Json*> extra_hangings(const Json& loc);
bool is_season(const Json& record);
// The number of decoration caches now held (tests look at it).
std::size_t cache_size();

// ---- Readouts

extern const std::vector<std::string> SMALL_TOPS;
std::string fireplace_note();
// One sentence said on first arriving in a map in season.
std::string entry_line(const Json& loc);

// ---- Claims, ghosts and presents

extern const std::vector<std::string> GHOST_NAMES;
extern const std::vector<std::string> GHOST_LINES;
extern const std::vector<std::string> GHOST_GIFT_LINES;
extern const std::vector<std::string> GHOST_BYE;
extern const std::vector<std::string> POTIONS;
// Claims made while a cheat forces a season; never saved.
extern std::set<std::string> _memory;

int _year();
// "kind:year:map:x1,x2,y1,y2", the key form kept in the hero's flags.
std::string _claim_key(const std::string& kind, const gravindor::grid_map* loc, const Json& d);
bool claimed(const std::string& kind, const gravindor::grid_map* loc, const Json& d);
void claim(const std::string& kind, const gravindor::grid_map* loc, const Json& d);
// A slow, hollow voice for a ghost, from the speech engine; null if it cannot be had.
Json ghost_role(const Json& d);
std::string ghost_line(const Json& d, const gravindor::grid_map* loc);
// Enter on a ghost: it chats, and the first time this Halloween it gives some cold coins.
void talk_ghost(gravindor::fixture& f);
// Enter on a Christmas tree: the present at its foot with your name on it, once for each tree each
// Christmas.
void tree_present(gravindor::fixture& f);
// Called after a fixture's description is read out by Enter. True if it did something more.
bool use_fixture(gravindor::fixture& f);

// ---- Greetings

// Season to greeting kind to lines; "%p" is the hero.
extern const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::vector<std::string>>>>>
    SEASON_GREETINGS;
std::vector<std::string> hanukkah_greetings();
std::vector<std::string> season_greetings(const std::string& kind);
// A character's usual lines with the season's mixed in, the season's twice as likely.
std::vector<std::string> mix_greetings(const std::vector<std::string>& own, const std::string& kind);

// ---- Start-up

// Points the game's holiday slots (fixtures and hangings, readouts, Enter, greetings, the cheat
// words, the hand-over) at this module. Start-up calls it once.
void install_hooks();

}  // namespace holiday
