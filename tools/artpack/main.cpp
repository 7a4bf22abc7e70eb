// gravindor-art export|pack [sprites|portraits]: run in the game folder. "export" draws every
// placeholder into the folders "sprites" and "portraits" beside the game (loose files, which the
// game prefers to the archive); "pack" replaces those folders of data/assets.7z with them. Without
// a second word both kinds are done. The game itself never calls either.
#include <SDL2/SDL.h>

#include <cstdio>
#include <exception>
#include <string>

#include "art2d/portraits.h"
#include "art2d/sprites.h"

namespace {

int usage() {
    std::fputs("usage: gravindor-art export|pack [sprites|portraits]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) return usage();
    const std::string action = argv[1];
    const std::string kind = argc == 3 ? argv[2] : "all";
    if ((action != "export" && action != "pack") || (kind != "all" && kind != "sprites" && kind != "portraits"))
        return usage();
    // The pictures are made in the display's pixel format; no window is needed for that.
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "gravindor-art: %s\n", SDL_GetError());
        return 1;
    }
    int status = 0;
    try {
        if (kind != "portraits") {
            if (action == "export") sprites::export_all(); else sprites::pack_archive();
            std::printf("%s the map sprites (%s/)\n", action == "export" ? "exported" : "packed",
                        std::string(sprites::SPRITES_DIR).c_str());
        }
        if (kind != "sprites") {
            if (action == "export") portraits::export_all(); else portraits::pack_archive();
            std::printf("%s the portraits (%s/)\n", action == "export" ? "exported" : "packed",
                        std::string(portraits::PORTRAITS_DIR).c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gravindor-art: %s\n", e.what());
        status = 1;
    }
    SDL_Quit();
    return status;
}
