// The spoken words for what a tilted 3D view shows: the sky, the ceiling, a wall or the ground by
// the tilt band, and a room's notable things on entering it; plus the wording helpers these share.
// The tilt watching (view3d/camera.h) speaks `report` once the view rests in a band and
// `room_summary` when a room is newly entered; the hero asks for it on coming into another part
// of the room, and its readout of the surroundings asks too, hearing it only when not yet told. Every function only reads the game and returns sentences ("" for nothing).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "view3d/view_world.h"

namespace look {

using view3d::MapInfo;
using view3d::ViewWorld;

// Terrain or ground-texture name to the words said for it.
extern const std::map<std::string, std::string, std::less<>> GROUND;

// The ground words of a tile: by its ground texture, else by its terrain, else "the ground".
std::string ground_words(const ViewWorld& w, const MapInfo& info, int x, int y);

// ---- The sky

// Whether a roof stands over the tile: everywhere on an indoor map, over a building's floor (the
// inn of a town, a tent) on a map open to the sky. Under it the sky and the season's weather and
// fly-pasts are neither said nor drawn.
bool under_a_roof(const MapInfo& info, view3d::Tile t);
// What a look up meets in the picture on show: a roof, in the words of the hero's own place when he
// stands under it, else of the roof most of the picture's rays up met; or the open sky.
struct Overhead {
    bool roof = false;
    std::string words;
    bool seen = true;  // the roof's underside is in the picture, not only the walls below it
};
Overhead overhead_in_view(const ViewWorld& w, const MapInfo& info);
// One sentence about the sky, the sun and the moon; `overhead` for the steepest band.
std::string sky_report(const ViewWorld& w, bool overhead);
// "" or sentences about the season's weather and fly-pasts, each after a blank.
std::string seasonal_sky(const ViewWorld& w);

// ---- Wording helpers

// Degrees to the right (+) or left (-) of the hero's facing of the offset (dx east, dy north),
// in -180..180; a facing outside the eight counts as north.
double _rel(const gravindor::GameContext& g, double dx, double dy);
// The bearing words of a map position from the hero's tile.
std::string _where(const gravindor::GameContext& g, double x, double y);
// "x", "x and y", "x, y and z"; empty phrases left out.
std::string _list(const std::vector<std::string>& words);
// "a window", "an urn", "three windows", "7 windows", "0 windows".
std::string _plural(long n, std::string_view word);
// "X.", "X, and y.", "X, y, and z."; empty clauses left out, "" when none is left.
std::string _list_sentence(const std::vector<std::string>& bits);
// The text with its first letter in upper case and the rest as it is.
std::string upper_first(std::string_view text);
// A thing's name as a sentence says it: its first word in small letters and the rest as written,
// so a person's or a place's name keeps its capital ("the tapestry of Corwin"), with "a" or "an"
// before it unless it has an article already ("a red rug", "an iron gate"); a name that begins by
// whose the thing is ("Corwin's banner") is said as it is written.
std::string with_article(std::string_view name);

// ---- The tilted view and the room

// The whole report for a band ("overhead", "up" or "down"); "" while no map is on show.
std::string report(const ViewWorld& w, std::string_view band);
// The ceiling in `words` (the map's own words when none are given), with what hangs from it.
std::string ceiling_report(const ViewWorld& w, const MapInfo& info,
                           const std::optional<std::string>& words = std::nullopt);
std::string wall_report(const ViewWorld& w, const MapInfo& info);
std::string ground_report(const ViewWorld& w, const MapInfo& info);

// "The room has two windows, a tapestry and a fireplace." or "" when nothing counts. Underground
// (a dungeon map) the hero's own map is summed up by the region he stands in, a chamber of its own.
std::string room_summary(gravindor::GameContext& g, gravindor::grid_map* loc,
                         std::string_view place = "room");
// The same, once each time the hero comes into a part: "" when it was told since.
std::string entered_part_summary(gravindor::GameContext& g, gravindor::grid_map* loc);
// The same for the hero's readout, which says it again whenever it is asked: "" only between two
// parts, where the hero is in neither. It counts as told, so the view does not say it once more.
std::string readout_part_summary(gravindor::GameContext& g, gravindor::grid_map* loc);
// A room newly come into is told afresh, whatever part was told before.
void forget_told_part();

}  // namespace look
