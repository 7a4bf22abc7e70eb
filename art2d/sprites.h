// The pictures of the sighted 2D map view: one square tile per terrain, one icon per thing, for the
// hero and per party follower. A same-named PNG, loose in "sprites/" or in the archive's "sprites/"
// folder, replaces the placeholder drawn here. The map view asks for every visible tile each frame;
// the developer tools export and pack the placeholders. Main thread only.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "art2d/colours.h"
#include "window/raster.h"

namespace sprites {

using colours::Rgb;

// The side of every placeholder drawn here.
inline constexpr int BASE_SIZE = 64;
// Loose override pictures, relative to the game folder.
inline constexpr std::string_view SPRITES_DIR = "sprites";
// The archive folder of override pictures.
inline constexpr std::string_view ARCHIVE_FOLDER = "sprites";

struct FollowerLook {
    std::string_view key;    // a party class, the slug of a special ally's name, or "companion"
    std::string_view shape;  // a shape word
    std::string_view code;   // colour text, not a colour word
};
// The follower looks; "companion" is the fallback and always present.
extern const std::array<FollowerLook, 10> FOLLOWER_LOOKS;

// The pictures at size by size pixels. A picture belongs to the cache and lives as long as the
// process; every later call with the same sprite name and size gives the same object.
SDL_Surface* get_terrain_sprite(std::string_view terrain_name, int size);
SDL_Surface* get_entity_sprite(std::string_view shape, std::string_view color_name, int size);
// Candidate keys in order (the slug of the follower's name, then its roster class); absent and
// empty ones are passed over. An override of any key wins over a drawn look of an earlier one.
SDL_Surface* get_follower_sprite(const std::vector<std::optional<std::string>>& keys, int size);

// State: the cache above and the names found missing, kept for the process (a game changes none of
// them). Forgetting them lets the next lookup read the game folder again, as a fresh process
// would; earlier pictures are freed.
void forget_pictures();

// Lower case, each run of characters other than a-z and 0-9 made one "_", "_" stripped from both
// ends.
std::string _slug(std::string_view name);
std::string terrain_sprite_name(std::string_view terrain_name);
// Shape and colour name as given, case kept.
std::string entity_sprite_name(std::string_view shape, std::string_view color_name);
std::string follower_sprite_name(std::string_view key);

// The override picture of a sprite name: the loose file first, then the archive member. A name
// found in neither, or whose picture cannot be decoded, is remembered as missing and not sought
// again. A damaged archive or a wrong password throws.
std::optional<raster::Surface> _load_override(const std::string& name);
// The size by size picture of a name already cached, scaled once per size.
SDL_Surface* _scaled(const std::string& name, int size);

// Colour text to a triple (std::invalid_argument when malformed), and a triple moved by amount.
Rgb _rgb(std::string_view color_code);
Rgb _shade(Rgb color, int amount);
// The triple as an opaque colour of the raster module.
SDL_Color to_sdl(Rgb color);

// "wall", "water", "foliage", "rock", "sand", "snow", "planks" or "flat", by words in the name.
std::string_view _classify_terrain(std::string_view name);
// A new opaque BASE_SIZE tile: the colour, the class's pattern (its random details seeded by the
// name exactly as given) and a dark one-pixel border.
raster::Surface generate_terrain_tile(std::string_view name, std::string_view color_code);

// The corners of a shape's polygon; any word but "triangle", "hexagon" and "diamond" is the square.
std::vector<raster::Point> _polygon_points(std::string_view shape, int cx, int cy, int half);
// A new transparent BASE_SIZE icon: the shape filled, outlined darker and lit lighter.
raster::Surface generate_entity_sprite(std::string_view shape, std::string_view color_code);

// Developer tools, run by hand, export first. export_all draws every terrain tile, entity icon and
// follower icon into `output_dir` (made with its parents) under its sprite name, never looking at
// overrides. pack_archive replaces the archive's "sprites" folder with `source_dir`; the new
// archive is written beside the old one and moved into place, so a failure leaves the old one.
void export_all(const std::filesystem::path& output_dir = SPRITES_DIR);
void pack_archive(const std::filesystem::path& source_dir = SPRITES_DIR);

// Picture files, shared with the portraits. A PNG (or any format the image library reads) decoded
// to a 32-bit picture with per-pixel alpha; nothing, with the reason in `error`, when it cannot be.
std::optional<raster::Surface> decode_picture(std::span<const std::uint8_t> bytes, std::string& error);
std::optional<raster::Surface> load_picture_file(const std::filesystem::path& path, std::string& error);
// Writes a PNG beside `path` and moves it into place; throws std::runtime_error on failure.
void save_png(SDL_Surface* picture, const std::filesystem::path& path);
// The picture `name`.png loose in `loose_dir` (relative to the working directory), else the
// archive member `archive_folder`/`name`.png. A picture that cannot be decoded is logged under
// `tag` and passed over as if it were not there. Archive failures other than a missing archive or
// member throw.
std::optional<raster::Surface> find_picture(const std::filesystem::path& loose_dir,
                                            std::string_view archive_folder, const std::string& name,
                                            std::string_view tag);

}  // namespace sprites
