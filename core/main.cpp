// The program: a thin main over the game library. It runs with the staged game folder as its
// working directory, where data/, piper/ and saves/ are found.
#include "core/game.h"

int main(int, char**) {
    return gravindor::run();
}
