/*
 * Finds or draws sprites, keeps them, and hands them out at the size asked for. A lookup builds a
 * sprite name and, if that is not cached, tries an override picture before drawing a placeholder.
 * The result goes into sprite_cache at its own size, and _scaled derives one picture per size from
 * it, so a name has to be in sprite_cache before _scaled is called. The pointers handed out belong
 * to the caches and go stale when forget_pictures clears them.
 */
#include <SDL2/SDL_image.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "art2d/map_visuals.h"
#include "art2d/sprites.h"
#include "audio/assets.h"
#include "base/errlog.h"
#include "base/pyrules.h"
#include "base/state_record.h"

namespace sprites {

// Keys are compared exactly, so a new one must be in the form _slug gives. The extern declaration
// in the header is what lets other files link to this constexpr array.
constexpr std::array<FollowerLook, 10> FOLLOWER_LOOKS{{
    {"fighter", "square", "170.60.50"},
    {"mage", "triangle", "70.90.200"},
    {"healer", "circle", "235.235.245"},
    {"thief", "diamond", "50.120.80"},
    {"archer", "hexagon", "140.105.50"},
    {"monster_caller", "oval", "150.80.170"},
    {"necromancer", "triangle", "90.40.110"},
    {"princess_hilda", "circle", "230.130.170"},
    {"the_lil_boss", "circle", "240.220.60"},
    {"companion", "circle", "150.150.150"},
}};

namespace {

constexpr std::string_view kSpritesTag = "sprites";

// Shared pictures: a scaled entry may be the base picture itself.
using Picture = std::shared_ptr<SDL_Surface>;

std::map<std::string, Picture, std::less<>> sprite_cache;
std::map<std::pair<std::string, int>, Picture> scaled_cache;
// Follower candidates without an override may never enter sprite_cache, so without this set each
// call would search the folder and the archive for them again.
std::set<std::string, std::less<>> missing_overrides;

// Ownership moves from the Surface to the shared pointer; release() makes sure that only the
// latter frees the picture.
Picture share_sprite(raster::Surface s) {
    return Picture(s.release(), SDL_FreeSurface);
}

const FollowerLook* follower_look(std::string_view key) {
    for (const auto& look : FOLLOWER_LOOKS)
        if (look.key == key) return &look;
    return nullptr;
}

// Looks the name up in the cache, or stores what `make` gives, and hands back the sized picture.
template <class Make>
SDL_Surface* cached(const std::string& name, int size, Make&& make) {
    // The picture is made before anything is stored, so when make throws the cache is unchanged
    // and the next call tries again.
    if (!sprite_cache.contains(name)) sprite_cache.emplace(name, share_sprite(make()));
    return _scaled(name, size);
}

}  // namespace

std::optional<raster::Surface> decode_picture(std::span<const std::uint8_t> bytes, std::string& error) {
    // The stream reads straight from the caller's bytes without copying them. No bytes at all
    // makes SDL refuse, which ends in the error return.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        error = SDL_GetError();
        return std::nullopt;
    }
    // The 1 hands the stream over to the image library, which closes it even when loading fails.
    raster::Surface loaded(IMG_Load_RW(rw, 1));
    if (!loaded) {
        error = IMG_GetError();
        return std::nullopt;
    }
    // Files may be paletted or lack alpha; after this step all decoded pictures share one pixel
    // format.
    raster::Surface converted(SDL_ConvertSurfaceFormat(loaded.get(), raster::alpha_format, 0));
    if (!converted) {
        error = SDL_GetError();
        return std::nullopt;
    }
    SDL_SetSurfaceBlendMode(converted.get(), SDL_BLENDMODE_BLEND);
    return converted;
}

std::optional<raster::Surface> load_picture_file(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be read";
        return std::nullopt;
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    return decode_picture(bytes, error);
}

void save_png(SDL_Surface* picture, const std::filesystem::path& path) {
    // The partial file gets a longer name in the same folder, such as "a.png.partial", so the
    // rename stays on one file system and readers of the final name never meet a half-written
    // picture.
    std::filesystem::path partial = path;
    partial += ".partial";
    if (IMG_SavePNG(picture, partial.c_str()) != 0) {
        std::string why = IMG_GetError();
        // Clean-up errors are swallowed so that the caller gets the runtime_error with the real
        // cause.
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        throw std::runtime_error("could not write " + path.string() + ": " + why);
    }
    std::error_code ec;
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        throw std::runtime_error("could not write " + path.string() + ": " + ec.message());
    }
}

std::optional<raster::Surface> find_picture(const std::filesystem::path& loose_dir,
                                            std::string_view archive_folder, const std::string& name,
                                            std::string_view log_tag) {
    const std::string member = std::string(archive_folder) + "/" + name + ".png";
    const std::filesystem::path loose = loose_dir / (name + ".png");
    std::string error;
    // A loose file that fails to decode does not end the search: it is logged and the archive gets
    // its turn.
    if (std::filesystem::is_regular_file(loose)) {
        if (auto picture = load_picture_file(loose, error)) return picture;
        errlog::log(log_tag, "could not decode " + loose.generic_string() + " (" + error + "); passed over");
    }
    // Having no override is ordinary, so this way out logs nothing.
    if (!assets::has_member(member)) return std::nullopt;
    if (auto bytes = assets::try_load_bytes(member)) {
        if (auto picture = decode_picture(*bytes, error)) return picture;
        errlog::log(log_tag,
                    "could not decode " + member + " in the data archive (" + error + "); passed over");
    }
    return std::nullopt;
}

std::string _slug(std::string_view name) {
    std::string out;
    bool gap = false;
    for (char32_t cp : py::decode_utf8(py::lower(name))) {
        if ((cp >= U'a' && cp <= U'z') || (cp >= U'0' && cp <= U'9')) {
            // The "_" is written only when another kept character follows, which drops gaps at
            // both ends and joins runs: "The Lil' Boss!" becomes "the_lil_boss".
            if (gap && !out.empty()) out += '_';
            gap = false;
            out += static_cast<char>(cp);
        } else {
            gap = true;
        }
    }
    return out;
}

// Terrain names that differ only in case or punctuation get one sprite name and so share one
// cached tile, seeded by whichever spelling was asked for first.
std::string terrain_sprite_name(std::string_view terrain_name) {
    return "terrain_" + _slug(terrain_name);
}

std::string entity_sprite_name(std::string_view shape, std::string_view color_name) {
    return "entity_" + std::string(shape) + "_" + std::string(color_name);
}

std::string follower_sprite_name(std::string_view key) {
    return "follower_" + std::string(key);
}

std::optional<raster::Surface> _load_override(const std::string& name) {
    if (missing_overrides.contains(name)) return std::nullopt;
    auto picture = find_picture(SPRITES_DIR, ARCHIVE_FOLDER, name, kSpritesTag);
    // When find_picture throws, this line is not reached, so the name is sought again next time.
    if (!picture) missing_overrides.insert(name);
    return picture;
}

SDL_Surface* _scaled(const std::string& name, int size) {
    auto key = std::make_pair(name, size);
    if (auto hit = scaled_cache.find(key); hit != scaled_cache.end()) return hit->second.get();
    // Throws std::out_of_range when the name has no base picture yet.
    const Picture& base = sprite_cache.at(name);
    // A base of the right size is shared, not copied; any other is stretched to a square, whatever
    // its proportions.
    Picture sized =
        base->w == size && base->h == size ? base : share_sprite(raster::smooth_scale(base.get(), size, size));
    return scaled_cache.emplace(std::move(key), std::move(sized)).first->second.get();
}

SDL_Surface* get_terrain_sprite(std::string_view terrain_name, int size) {
    const std::string name = terrain_sprite_name(terrain_name);
    return cached(name, size, [&] {
        if (auto picture = _load_override(name)) return std::move(*picture);
        // The colour is looked up in lower case, while the tile below is seeded with the name as
        // given. An unknown terrain gets a near-black tile.
        const auto code = map_visuals::try_terrain_color(py::lower(terrain_name));
        return generate_terrain_tile(terrain_name, code.value_or("20.20.20"));
    });
}

SDL_Surface* get_entity_sprite(std::string_view shape, std::string_view color_name, int size) {
    const std::string name = entity_sprite_name(shape, color_name);
    return cached(name, size, [&] {
        if (auto picture = _load_override(name)) return std::move(*picture);
        const auto& colors = colours::color_dict();
        const auto found = colors.find(color_name);
        // An unknown colour name gives bright magenta, which stands out on the map.
        return generate_entity_sprite(shape,
                                      found == colors.end() ? "255.0.255" : std::string_view(found->second));
    });
}

SDL_Surface* get_follower_sprite(const std::vector<std::optional<std::string>>& keys, int size) {
    std::vector<std::string_view> kept;
    for (const auto& key : keys)
        if (key && !key->empty()) kept.push_back(*key);

    // An override or an earlier drawing of any candidate wins over drawing a look for an earlier one.
    for (std::string_view key : kept) {
        const std::string name = follower_sprite_name(key);
        // Take the keys "bob" and "mage" with no overrides: the first call finds nothing here and
        // draws the mage look below, and later calls return that drawing from this line.
        if (sprite_cache.contains(name)) return _scaled(name, size);
        if (auto picture = _load_override(name)) {
            sprite_cache.emplace(name, share_sprite(std::move(*picture)));
            return _scaled(name, size);
        }
    }
    // Added only after the search above, as the last resort: its look ends the loop below when no
    // candidate has one.
    kept.push_back("companion");
    for (std::string_view key : kept) {
        const FollowerLook* look = follower_look(key);
        if (!look) continue;
        return cached(follower_sprite_name(key), size,
                      [&] { return generate_entity_sprite(look->shape, look->code); });
    }
    throw std::logic_error("sprites: the companion look is missing");
}

void forget_pictures() {
    // Base and scaled entries may share a surface, which is freed when the last of them goes, so
    // the order of clearing does not matter.
    scaled_cache.clear();
    sprite_cache.clear();
    missing_overrides.clear();
}

Rgb _rgb(std::string_view color_code) {
    return colours::parse_color_text(color_code);
}

Rgb _shade(Rgb color, int amount) {
    return colours::shade(color, amount);
}

SDL_Color to_sdl(Rgb color) {
    // The casts do not clamp, so each component must already lie within 0 to 255.
    return raster::rgb(static_cast<Uint8>(color.r), static_cast<Uint8>(color.g), static_cast<Uint8>(color.b));
}

}  // namespace sprites

namespace sprites {
namespace {
// Stands after the containers so that they are constructed before it. A new cache in this file has
// to be cleared in forget_pictures and listed here as well.
const state_record::Register sprites_process_state =
    GRAVINDOR_STATE("sprites::(anonymous namespace)::", Lasts::process, Stage::pictures, [] { sprites::forget_pictures(); }, sprite_cache, scaled_cache, missing_overrides);
}  // namespace
}  // namespace sprites
