// Shared set-up of the 2D art tests: a scratch game folder as the working directory (with the data
// archive built from given members), pictures as PNG bytes, and a checksum of a picture's pixels.
#pragma once

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "base/build_settings.h"
#include "base/pyrules.h"
#include "sevenz/sevenz.h"
#include "window/raster.h"

namespace art2d_test {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class GameFolder {
  public:
    GameFolder() : old_(fs::current_path()) {
        std::string pattern = (fs::temp_directory_path() / "gravindor-art2d-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
        fs::create_directories(root_ / "data");
        fs::current_path(root_);
    }
    ~GameFolder() {
        fs::current_path(old_);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    const fs::path& root() const { return root_; }

    // data/assets.7z, encrypted with the build's password; a name ending in "/" is a folder.
    void make_archive(const std::vector<std::pair<std::string, Bytes>>& members) const {
        sevenz::WriteOptions options;
        options.password = build_settings::archive_password();
        sevenz::Writer writer("data/assets.7z", options);
        for (const auto& [name, bytes] : members) {
            if (name.ends_with("/"))
                writer.add_dir(name);
            else
                writer.add_file(name, bytes, sevenz::default_method(name));
        }
        writer.commit();
    }

  private:
    fs::path root_;
    fs::path old_;
};

inline Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write_file(const fs::path& path, const Bytes& bytes) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes text_bytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// A w by h picture of one colour, as PNG file bytes.
inline Bytes png_of(int w, int h, SDL_Color c) {
    raster::Surface s = raster::make_surface(w, h, true);
    raster::fill(s.get(), c);
    const fs::path scratch =
        fs::temp_directory_path() / ("gravindor-art2d-" + std::to_string(::getpid()) + ".png");
    if (IMG_SavePNG(s.get(), scratch.c_str()) != 0) throw std::runtime_error(IMG_GetError());
    Bytes bytes = read_file(scratch);
    fs::remove(scratch);
    return bytes;
}

// CRC-32 of the pixels as red, green, blue, alpha bytes row by row, whatever the surface's format.
inline std::uint32_t checksum(const SDL_Surface* s) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(s->w) * s->h * 4);
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            SDL_Color c = raster::get_pixel(s, x, y);
            bytes += static_cast<char>(c.r);
            bytes += static_cast<char>(c.g);
            bytes += static_cast<char>(c.b);
            bytes += static_cast<char>(c.a);
        }
    }
    return py::crc32(bytes);
}

inline bool same_colour(SDL_Color a, SDL_Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace art2d_test
