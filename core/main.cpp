// The program: a thin main over the game library. It runs with the staged game folder as its
// working directory, where data/, piper/ and saves/ are found.
#include <SDL.h>

#include <cstdio>

#include "core/errlog.h"

int main(int, char**) {
    errlog::redirect_stderr("data/Errors.log");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        errlog::log("main", std::string("window could not open: ") + SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Gravindor: Return of the Brandkeep", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, 1200, 1200, SDL_WINDOW_RESIZABLE);
    if (!window) {
        errlog::log("main", std::string("window could not open: ") + SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_Delay(200);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
