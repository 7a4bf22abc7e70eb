/*
 * Writes the drawn placeholders out as PNG files named as the lookup names them, and packs a
 * folder of pictures into the archive.
 */
#include "art2d/map_visuals.h"
#include "art2d/sprites.h"
#include "audio/assets.h"

namespace sprites {

void export_all(const std::filesystem::path& output_dir) {
    std::filesystem::create_directories(output_dir);
    // A failed save throws out of export_all, leaving the files written before it in place.
    auto write = [&](const raster::Surface& picture, const std::string& name) {
        save_png(picture.get(), output_dir / (name + ".png"));
    };
    for (const auto& row : map_visuals::terrain_colors())
        write(generate_terrain_tile(row.name, row.code), terrain_sprite_name(row.name));
    const auto& colors = colours::color_dict();
    for (const auto& row : map_visuals::entity_visuals()) {
        const auto found = colors.find(row.color);
        // The same fallback colour as in get_entity_sprite, so an unknown colour name exports the
        // icon the map would draw.
        const std::string_view code = found == colors.end() ? std::string_view("255.0.255") : found->second;
        write(generate_entity_sprite(row.shape, code), entity_sprite_name(row.shape, row.color));
    }
    for (const auto& look : FOLLOWER_LOOKS)
        write(generate_entity_sprite(look.shape, look.code), follower_sprite_name(look.key));
}

void pack_archive(const std::filesystem::path& source_dir) {
    assets::update_folder_in_archive(std::string(ARCHIVE_FOLDER), source_dir);
}

}  // namespace sprites
