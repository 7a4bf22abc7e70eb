// The map builder's frame: the entry the game opens in developer mode (the L key), the spoken
// prompts every page is made of, the "Building manager." top menu and its place menu, the registry
// of placed assets, the tile tests and safe spots, and "Save and export". The editors of chests,
// exits, NPCs, obstacles, hangings, fixtures, triggers, maps, zones, walls, catalogs, monsters,
// quests and cutscenes plug into it through `pages` and `EDITORS`. Main thread only; every page is
// a blocking spoken menu.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/world_objects.h"

namespace gravindor {
class grid_map;
class item;
class exit;
}  // namespace gravindor

namespace my_builder {

using gravindor::grid_map;
using gravindor::item;
using gravindor::Rect;
using gravindor::Tile;

// ---- Entry and hand-over

// The names the game hands the builder, in this order.
inline constexpr std::array<std::string_view, 13> REQUIRED = {
    "player",  "scroll_menu", "text_box",  "ask_y_or_n", "talk",           "rand_code", "chest",
    "exit_class", "npc",      "obstacle",  "grid_map",   "return_to_main", "play_scene"};

// The names of the hand-over that are missing (an empty slot), in REQUIRED order.
std::vector<std::string> missing_names(const gravindor::BuilderKit& kit);
// Binds the hand-over for this opening; std::runtime_error "my_builder wasn't handed what it
// expects. Missing: ... Unexpected: ..." when a name is missing, and nothing is bound then.
void attach(const gravindor::BuilderKit& kit);
// What the game handed at the last opening.
const gravindor::BuilderKit& handed();
// One opening: the hand-over, the builder's start-up the first time, then the top menu until the
// developer closes it.
void run(const gravindor::BuilderKit& kit);
// Fills the game's builder slot; called with the game's other hooks at start-up.
void install();

// A map and a tile on it: where a walk began.
struct Origin {
    grid_map* loc = nullptr;
    Tile coords{0, 0};
};

// The four corners of an area being walked to.
struct CornerWalk {
    std::string what;             // the spoken word for the area: "wall", "region", "maze", "zone", ...
    std::vector<Tile> points;     // the corners marked so far
    std::function<bool(Rect)> finish;  // what is done with the finished area
    grid_map* loc = nullptr;      // the map the corners must lie on
};

// An exit whose destination is being walked to.
struct ExitWalk {
    Json dict;                         // the exit record being edited
    gravindor::exit* replace = nullptr;  // the live exit it will replace; null for a new exit
    int dest_index = 0;                // the destination's map number
    Origin origin;
};

// A cutscene's teleport step whose destination is being walked to.
struct TeleportWalk {
    Record scene;               // the scene record of scenes_list holding the step
    Json::json_pointer step = Json::json_pointer();  // where the step stands in the scene
    int dest_index = 0;
    Origin origin;
};

// The walks that span a closing of the manager; the top menu offers to finish each while it is set.
// Made at the builder's first opening and kept until the game ends; nothing of it is saved.
struct Scratch {
    std::optional<CornerWalk> corners;
    std::optional<ExitWalk> pending_exit;
    std::optional<TeleportWalk> pending_teleport;
};
extern Scratch scratch;

// ---- Tables shared by the builder's pages

inline constexpr std::array<std::string_view, 4> KINDS = {"chest", "exit", "npc", "obstacle"};
// Plural and singular words of each kind, keyed by kind.
const std::map<std::string, std::string, std::less<>>& KIND_NAMES();
const std::map<std::string, std::string, std::less<>>& SINGULAR();

// An editor's answer: "done", "cancel" or (the exit editor only) "walk", and its edited copy.
struct EditResult {
    std::string outcome;
    Json record;
};
// An editor takes a record and the live object it replaces (null when placing), works on a deep
// copy and answers the copy. The editors' subsystems fill the four kinds.
using Editor = std::function<EditResult(const Json& d, item* replace)>;
extern std::map<std::string, Editor, std::less<>> EDITORS;

inline constexpr std::array<std::string_view, 4> CHEST_NAMES = {"A wooden chest", "An iron-bound chest",
                                                                "An ornate chest", "A small chest"};

struct SoundPair {
    std::string_view label, above, below;
};
// The game's standard sounds offered for an asset's own sounds.
inline constexpr std::array<SoundPair, 7> SOUND_PAIRS = {{
    {"Object", "sfx/obj_above.ogg", "sfx/obj_below.ogg"},
    {"Chest", "sfx/chest above.ogg", "sfx/chest below.ogg"},
    {"NPC", "sfx/npc_above.ogg", "sfx/npc_below.ogg"},
    {"Door", "sfx/door above.ogg", "sfx/door below.ogg"},
    {"Town", "sfx/town above.ogg", "sfx/town below.ogg"},
    {"Bush", "sfx/bush_above.ogg", "sfx/bush_below.ogg"},
    {"Rock", "sfx/rock_above.ogg", "sfx/rock_below.ogg"},
}};

struct SoundSlot {
    std::string_view key, label, heard;
    int pair_part;  // which path of a SOUND_PAIRS row the slot takes: 1 above, 2 below
};
inline constexpr std::array<SoundSlot, 2> SOUND_SLOTS = {{
    {"sound_below", "Below sound", "heard when it is level with or north of you", 2},
    {"sound_above", "Above sound", "heard when it is south of you", 1},
}};
// The path of `pair` that `slot` takes.
std::string_view slot_path(const SoundPair& pair, const SoundSlot& slot);

struct Role {
    std::string_view label, key;
};
inline constexpr std::array<Role, 7> ROLES = {{
    {"Just a person", "chatty"},
    {"Minstrel, plays a song", "minstrel"},
    {"Shopkeeper", "shop"},
    {"Innkeeper", "inn"},
    {"Priest", "priest"},
    {"Recruiter", "recruiter"},
    {"Saves your game, like the Queen", "gamesave"},
}};

// Export files that an older data archive may lack.
inline constexpr std::array<std::string_view, 1> OPTIONAL_FILES = {"hidden.json"};

// Every keyword of every border kind, entry after entry.
const std::vector<std::string>& border_choices();

// Footstep surfaces in the order they are offered and searched: key, label and sound paths.
struct Surface {
    std::string key, label;
    std::vector<std::string> sounds;
};
const std::vector<Surface>& foot_dict();
// The label of a surface key; empty for a key that is none.
std::string surface_label(std::string_view key);
// The first surface whose sounds equal `sounds` ("water" for the swamp's too), or nothing.
std::optional<std::string> surface_of(const Json& sounds);

// ---- Prompts and labels

// The 0-based index of the entry chosen, or nothing when the developer backs out with Escape.
std::optional<std::size_t> menu(const std::vector<std::string>& options, const std::string& prompt);
// Yes or No; it cannot be left without an answer.
bool yes(const std::string& prompt);
// Says the line and waits until it is heard.
void say(const std::string& msg);
// A typed text, never empty and never a number; " Currently: " and `current` follow the prompt
// when there is a current text.
std::string ask_text(const std::string& prompt, const std::optional<std::string>& current = std::nullopt);

struct NumberOptions {
    Json current;  // null: no current value
    std::string suffix;
    std::optional<std::string> other = std::string("Another amount");  // nothing or empty: no typing
    std::vector<std::pair<Json, std::string>> words;  // labels in place of some presets
};
// A preset (itself, not its label) or a typed whole number (any, as typed); nothing when backed out.
std::optional<Json> pick_number(const std::string& prompt, const std::vector<Json>& presets,
                                const NumberOptions& options = {});
// A name from the presets (repeats dropped) or typed; nothing when backed out of.
std::optional<std::string> pick_name(const std::string& prompt, const std::vector<std::string>& presets,
                                     const std::string& other = "Type a different name");

// The spoken name of a sound or music path: "castle" for "sfx/music/castle.ogg", "none" for none.
std::string track_name(const Json& path);
std::string track_name(std::string_view path);
inline std::string track_name(const std::string& path) {
    return track_name(std::string_view(path));
}
// "no music" for the empty text, else track_name.
std::string music_label(const Json& path);
// "12 AM", "1 PM", ...
std::string hour_label(int h);

// ---- Asset registry

// The live objects of a kind, in list order; std::out_of_range for a kind outside KINDS.
std::vector<item*> registry(std::string_view kind);
// Builds a live object of the kind from a record through the classes the game handed; it joins
// item_list and its kind's list at their ends.
using AssetClass = std::function<item&(Record d)>;
std::map<std::string, AssetClass, std::less<>> classes();
// The kind whose live list holds this very object.
std::optional<std::string> kind_of(const item* obj);
// The kind's assets on `loc` (all maps when null), by map number and then name ignoring case.
std::vector<item*> assets_on(std::string_view kind, const grid_map* loc = nullptr);
// "name, x, y", and ", in " and the map's name with `with_map`.
std::string label(const item& obj, bool with_map = false);
// Lists the asset's tile among its map's wall holes unless it is there.
void register_item_wall_hole(const item& obj);
// Takes the object out of item_list and its kind's lists; it is gone from the game.
void drop(item& obj);
// Replaces the object by one built from `new_dict` at the same place in its kind's list.
item& rebuild(item& obj, Json new_dict);
// Drops the 3D view's built copy of the map so it is built again from the edited data.
void refresh_view(grid_map& loc);
// The renderer's part of refresh_view; empty while no 3D view runs. Failures are ignored.
extern std::function<void(grid_map& loc)> drop_map_view;

// ---- Tile tests

Rect get_bounds(const std::vector<Tile>& points);
bool in_rect(Tile c, Rect r);
bool in_wall(Tile c, const Json& wall);
// The placed things of that map reporting that tile, in item_list order.
std::vector<item*> items_at(const grid_map& loc, Tile c);
bool is_standable(const grid_map& loc, int x, int y);
bool has_way_out(const grid_map& loc, int x, int y);
// "up", "down", "left" or "right" from `frm` toward `to`; a tie goes to up or down.
std::string facing_toward(Tile frm, Tile to);
// How much a tile at this offset from a target is preferred: 0 best, 5 least.
int preference(int dx, int dy);

// ---- Safe spots and hero placement

struct Spot {
    int x = 0, y = 0;
    std::optional<std::string> facing;  // nothing: the hero keeps its facing
    bool operator==(const Spot&) const = default;
};
std::optional<Spot> find_spot(const grid_map& loc, Tile target, int max_radius = 4);
std::optional<Spot> find_spot_in_rect(const grid_map& loc, Rect rect);
std::optional<Spot> find_spot_beside_rect(const grid_map& loc, Rect rect);
// Puts the hero on the map and tile (and facing, when given) and hands back to play.
void place_player(grid_map& loc, Tile coords, const std::optional<std::string>& facing = std::nullopt);
// Moves the hero to the spot and says where; says that none was found and answers false without one.
bool go_to_spot(grid_map& loc, const std::optional<Spot>& spot, const std::string& what);

// ---- The pages of the other builder subsystems

// Each answers true when it moved the hero or began a walk the developer must do in the game (the
// manager then closes), else false. An empty slot is a page this build does not have yet.
struct Pages {
    // Chests, exits and obstacles.
    std::function<bool()> confirm_exit_destination, cancel_exit_destination;
    std::function<bool()> mark_corner, cancel_corners;
    std::function<bool(grid_map* loc)> assets_menu;  // null: the assets of every map
    std::function<bool(const std::string& kind)> place_new;
    std::function<bool()> place_hidden;
    // Any sound of the game's folders: the chosen path, or nothing when backed out of.
    std::function<std::optional<std::string>(const std::string& prompt, const Json& current)> sound_pick;
    // Walls, regions and mazes: "no" or "yes, as iron bars", and the barrier chooser.
    std::function<std::string(const Json& setting)> barrier_text;
    std::function<void(Json& d)> pick_barrier;
    // Map and zone settings: the name of a monster id (the id itself when it names none).
    std::function<std::string(const std::string& id)> monster_label;
    // Quests and cutscenes: the list of a battle's monster ids, changed in place.
    std::function<void(Json& ids)> edit_monster_list;
    // Hangings, fixtures and triggers.
    std::function<bool(grid_map& loc)> hangings_menu, fixtures_menu, triggers_menu;
    // Map and zone settings. current_zone: the zone record holding the hero, or null.
    std::function<Json*()> current_zone;
    std::function<bool(grid_map& loc, Json& zone)> zone_page;
    std::function<bool(grid_map& loc)> map_page, zones_menu;
    std::function<bool()> maps_menu;
    // Walls, regions and mazes. merge_patches answers how many old footstep patches it turned.
    std::function<int(grid_map& loc)> merge_patches;
    std::function<bool(grid_map& loc)> shapes_menu, add_maze;
    std::function<bool(const std::string& kind, grid_map& loc)> add_shape;
    // Catalogs and monsters. catalog_exports: the ten catalog files by name, in order.
    std::function<bool()> items_menu, monsters_manager;
    std::function<Json()> catalog_exports;
    // Quests and cutscenes. quests_for_export: the content of quests.json.
    std::function<bool()> cutscenes_menu, quests_menu, confirm_teleport_spot, cancel_teleport_spot;
    std::function<Json()> quests_for_export;
};
// Filled at start-up: merge_patches, current_zone and catalog_exports have their
// plain forms here until their subsystems replace them.
extern Pages pages;

// ---- Placing, the asset lists and corner walks

// The hero's tile holds nothing; otherwise says so and answers false.
bool tile_free_here();
// A new asset of the kind on the hero's tile, through its editor; true when a walk has begun.
bool place_new(const std::string& kind);
// Builds the asset from the record, opens its tile in the walls and says it was placed.
item& create(const std::string& kind, Json d);
// After an asset left the tile: offers to close the wall gap it stood in.
void maybe_close_gap(grid_map& loc, Tile c);
// Why nothing may be put on the tile (off the map, inside a wall, another thing there), or nothing.
std::optional<std::string> tile_refusal(const grid_map& loc, Tile c, const item* ignore = nullptr);

// "Assets on ...": the kinds with their counts; `loc` null for every map.
bool assets_menu(grid_map* loc);
bool browse(const std::string& kind, grid_map* loc);
bool asset_actions(item& obj);
// The asset's editor on its record: the rebuilt object, the same one when nothing was saved, or
// null when the editor began a walk.
item* edit_asset(item& obj);
// To the hero's tile: the rebuilt object, or the same one when the tile is refused.
item& move_asset(item& obj);
void remove_asset(item& obj);
// The number of hidden finds on the map (every map when null).
std::size_t hidden_count(const grid_map* loc);

// Begins a walk to the four corners of an area; `finish` gets its bounds. Answers true (the
// manager closes so the developer can walk), false when the developer keeps a walk under way.
bool start_corners(const std::string& what, std::function<bool(Rect)> finish);
bool mark_corner();
bool cancel_corners();
// "Hall, x 2 to 5, y 3 to 9".
std::string area_text(const std::string& name, Rect b);

// ---- Summaries

std::string chest_contents_text(const Json& t);
std::string hours_text(const Json& d);
std::string role_of(const Json& d);
std::string role_name(std::string_view key);
// At most n characters: a longer text is cut to n - 3 and "..." added.
std::string short_text(const std::string& text, std::size_t n = 60);
// The one-line summary of a placed asset.
std::string describe(const item& obj);

// ---- The lines every asset page shares, and the chest page

// A typed whole number; says "Whole numbers only." and answers nothing for any other number.
std::optional<int> ask_coordinate(const std::string& prompt);
// "4, 9", with ", outside the map" when the tile lies outside its map.
std::string position_text(const Json& d);
bool outside_warning(const grid_map& loc, int x, int y);
// "one tile", or "3 wide by 2 deep".
std::string size_text(const Json& d);
void edit_size(Json& d);
// Moves the record's tile; a tile another thing holds (`replace` aside) is refused.
void edit_position(Json& d, const item* replace = nullptr);
// "the default for its kind", "silent", or the sound's name.
std::string ground_sound_text(const Json& d, std::string_view key);
// The "Below sound: ..." and "Above sound: ..." lines.
std::vector<std::string> sound_options(const Json& d);
void edit_sound_slot(Json& d, std::string_view key);
// Runs the shared editor of a Position, Size, Below sound or Above sound line; false for any other.
bool handle_common(const std::string& text, Json& d, const item* replace);

// An item of the game's catalogs (the catalog's own entry), or nothing when backed out of.
Json pick_item_for_builder();
// The chest page ("Chest."): "done" or "cancel" with the edited copy; `d` is left as it was.
EditResult edit_chest(const Json& d, item* replace = nullptr);
Json pick_chest_contents(const Json& current);
void pick_container_kind(Json& d);

// ---- The exit page and its destination

// The exit page ("Exit."): "done" (only with a destination), "cancel", or "walk" once the walk to
// its destination has begun.
EditResult edit_exit(const Json& d, item* replace = nullptr);
void edit_hours(Json& d);
void type_exit_destination(Json& d);
bool start_exit_destination(const Json& d, item* replace);
// Where the hero is put down on a map: `prefer` when it can be stood on, else the first safe tile
// row by row, else the map's first corner.
Tile start_tile(const grid_map& loc, const std::optional<Tile>& prefer = std::nullopt);
bool confirm_exit_destination();
bool cancel_exit_destination();

// ---- The obstacle page

struct ObstacleKind {
    std::string_view label, key;
};
inline constexpr std::array<ObstacleKind, 8> OBSTACLE_KINDS = {{
    {"Cave blockage, cleared by the Earth emerald", "cave"},
    {"Wall of ice, melted by the Sun ruby", "ice"},
    {"Unnatural fog, blown away by the Star Diamond", "fog"},
    {"Flooded passage, drained by the Moon Sapphire", "flood"},
    {"Sign", "sign"},
    {"Disguised as an NPC", "npc"},
    {"Fountain or other decoration", "fountain"},
    {"Guardian, a boss that blocks the way", "guardian"},
}};

// The usual wording of the four blockers a magic stone clears, and the word of the stone's name.
struct StoneObstacle {
    std::string_view kind, name, msg, destroy_msg, stone;
};
inline constexpr std::array<StoneObstacle, 4> STONE_OBSTACLES = {{
    {"cave", "A large pile of fallen rocks", "Huge boulders block the way forward.", "The boulders crumble into dust!",
     "emerald"},
    {"ice", "A wall of ice", "A wall of ice, thick as a house, seals the way forward.",
     "The ruby burns with a sudden golden heat, and the ice melts away in a rush of steam!", "ruby"},
    {"fog", "A bank of unnatural fog",
     "A bank of fog sits unmoving in the passage. It does not drift, and it swallows every sound.",
     "A great wind pours out of the diamond, and the fog is torn to shreds!", "diamond"},
    {"flood", "A flooded passage", "Dark water fills the passage from wall to wall, far too deep to wade.",
     "The sapphire glows like the moon, and the water drains away as if pulled by the tide!", "sapphire"},
}};

// The obstacle page ("Obstacle."): "done" or "cancel" with the edited copy.
EditResult edit_obstacle(const Json& d, item* replace = nullptr);
std::string boss_music_text(const Json& v);
void edit_boss_music(Json& d);
std::string scene_name_for(const Json& scene_id);
void pick_scene_for(Json& d, const std::string& key, const std::string& prompt);

// ---- Hidden finds

std::string reward_text(const Json& reward);
std::string hidden_label(const Json& find, bool with_map = false);
// The finds of a map (every map when null), by map, then row, then column.
std::vector<Record> hidden_on(const grid_map* loc);
// The first find at that tile, or null.
Record hidden_at(int map, Tile c);
Json pick_hidden_reward(const Json& current);
// The find's page: "done" (only with a reward) or "cancel" with the edited copy.
EditResult edit_hidden(const Json& find, const Record& replace = nullptr);
bool place_hidden();
bool hidden_actions(const Record& h);
bool browse_hidden(grid_map* loc);

// ---- The manager

// A line of the manager: its label and what choosing it does.
struct Entry {
    std::string label;
    std::function<bool()> action;
};
// The manager's lines as they stand now, without the closing line.
std::vector<Entry> manager_entries();
// Runs the manager until it is closed or an action moves the hero or begins a walk.
void builder_menu();
// "Place something new."; the answer of the chosen action, false when nothing was chosen.
bool place_menu();
// Opens or closes the wall tile in front of the hero; answers false.
bool toggle_hole();

// ---- Save and export

// Writes the world as loose JSON files in data/builder_export and as data/new_assets.7z.
void save_world_data();
// The file names and contents of an export, in order; nothing is written.
std::vector<std::pair<std::string, Json>> export_set();
// A map's record as the export writes it.
Json world_for_export(const grid_map& loc);
Json exit_for_export(const gravindor::exit& e);
Json obstacle_for_export(const gravindor::obstacle& o);
// The text of an exported JSON file: 4-space indentation, every character outside ASCII escaped.
std::string json_text(const Json& content);

}  // namespace my_builder
