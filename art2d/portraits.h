// Square portraits of every face the game shows: monsters, the hero and allies on the combat and
// party screens, the speaker beside a dialogue line. A same-named PNG, loose in "portraits/" or in
// the archive's "portraits/" folder, replaces the placeholder painted here. The combat screen, the
// dialogue box and the party status screen call it; main thread only.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "art2d/colours.h"
#include "base/json.h"
#include "window/raster.h"

namespace portraits {

using colours::Rgb;

// The side of every painted portrait.
inline constexpr int BASE_SIZE = 128;
// Loose override pictures, relative to the game folder.
inline constexpr std::string_view PORTRAITS_DIR = "portraits";
// The archive folder of override pictures.
inline constexpr std::string_view ARCHIVE_FOLDER = "portraits";
// The dialogue box shows its speaker at this side.
inline constexpr int DIALOGUE_PORTRAIT_SIZE = 140;

// Named options of the painters; each painter reads only its own.
struct PainterOptions {
    std::string_view accessory = {};  // humanoid: "horns", "hat", "hood", "helmet", "skull" or none
    bool broad = false;               // humanoid
    bool blocky = false;              // humanoid
    bool small = false;               // beast
    bool wavy = false;                // blob
    bool wings = false;               // serpent
    int legs = 8;                     // insectoid
    bool tail = false;                // insectoid
    bool cap = false;                 // planty
};

struct MonsterVisual {
    std::string_view type;       // what the monster looks like (creatures::kind_of)
    std::string_view archetype;  // which painter draws it
    std::string_view color;      // a keyword of colours::color_dict
    PainterOptions options;
};
// The 25 monster types with their recipes. A type not in it is drawn as a grey blob.
extern const std::array<MonsterVisual, 25> MONSTER_VISUALS;

inline constexpr std::string_view HERO_COLOR = "goldenrod";
inline constexpr std::string_view ALLY_COLOR = "cornflowerblue";
// NPC colours by role; every other adult is NPC_TOWNSPERSON_COLOR.
std::optional<std::string_view> npc_role_color(std::string_view role);
inline constexpr std::string_view NPC_TOWNSPERSON_COLOR = "lightsteelblue";
// Children by gender: "male" skyblue, "female" lightpink, any other "khaki".
std::string_view npc_child_color(std::string_view gender);

// The portraits at size by size pixels. The picture belongs to the cache and lives as long as the
// process: the same object for every later call with that picture name and size. Callers blit it
// and never draw on it.
SDL_Surface* get_monster_portrait(std::string_view monster_type, int size);
// `entry` is the ally's roster record ("special", "name" and "gender" read); anything that is no
// record counts as an ordinary male ally.
SDL_Surface* get_ally_portrait(const Json& entry, int size);
SDL_Surface* get_hero_portrait(std::string_view gender, int size);
SDL_Surface* get_npc_portrait(std::string_view name, std::string_view role, std::string_view gender,
                              bool is_child, int size);

// State: the cache above, kept for the process (a game changes none of it). Forgetting it lets the
// next lookup read the game folder again, as a fresh process would; earlier pictures are freed.
void forget_pictures();

// New painted placeholders, BASE_SIZE square, not cached.
raster::Surface generate_monster_portrait(std::string_view monster_type);
raster::Surface generate_person_portrait(std::string_view color_name, bool female = false);

// Picture names; the file of a name is the name and ".png".
std::string monster_portrait_name(std::string_view monster_type);
// The special name only for a roster record whose "special" is true; "portrait_ally_" + gender
// for anything else, a plain name text included.
std::string ally_portrait_name(const Json& entry_or_name, std::string_view gender = "male");
std::string hero_portrait_name(std::string_view gender = "male");
std::string npc_portrait_name(std::string_view role, std::string_view gender, bool is_child);

// Lower case, each run of characters other than a-z and 0-9 made one "_", "_" stripped from both
// ends: "Sea Serpent" gives "sea_serpent". The map sprites name their pictures by the same rule.
std::string _slug(std::string_view name);

// The colour keyword's triple, 200, 200, 200 for a word the table lacks.
Rgb _rgb(std::string_view color_name);
// Every channel moved by amount, held to 0 to 255.
Rgb _shade(Rgb color, int amount);

// The override picture of a name: the loose file first, then the archive member. A name found in
// neither, or whose picture cannot be decoded, is remembered as missing and not sought again, so
// the archive is opened at most once per name. A damaged archive or a wrong password throws.
std::optional<raster::Surface> _load_override(const std::string& name);
// The size by size picture of a name already cached: the base picture itself when it has that
// size, else a smooth-scaled (stretched to the square) copy, made once per size.
SDL_Surface* _scaled(const std::string& name, int size);

// The painters. Each paints over what `surf` holds, measures itself by the picture's width and
// height and returns nothing.
void _draw_humanoid(SDL_Surface* surf, Rgb color, std::string_view accessory = {}, bool broad = false,
                    bool blocky = false);
void _draw_beast(SDL_Surface* surf, Rgb color, bool small = false);
void _draw_blob(SDL_Surface* surf, Rgb color, bool wavy = false);
void _draw_planty(SDL_Surface* surf, Rgb color, bool cap = false);
void _draw_eye(SDL_Surface* surf, Rgb color);
void _draw_serpent(SDL_Surface* surf, Rgb color, bool wings = false);
void _draw_insectoid(SDL_Surface* surf, Rgb color, int legs = 8, bool tail = false);
void _draw_flyer(SDL_Surface* surf, Rgb color);

// Developer tools, run by hand, export first. export_all paints every monster placeholder and the
// ordinary ally and hero of each gender into `output_dir` (made with its parents), never looking at
// overrides. pack_archive replaces the archive's "portraits" folder with `source_dir`; the new
// archive is written beside the old one and moved into place, so a failure leaves the old one.
void export_all(const std::filesystem::path& output_dir = PORTRAITS_DIR);
void pack_archive(const std::filesystem::path& source_dir = PORTRAITS_DIR);

}  // namespace portraits
