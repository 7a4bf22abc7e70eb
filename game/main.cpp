// The program: a thin main over the game library. It runs with the staged game folder as its
// working directory, where data/, piper/ and saves/ are found.
#include <cstring>
#include <iostream>

#include "game/game.h"
#include "base/state_record.h"

int main(int argc, char** argv) {
    // "--hooks": who fills each hook slot, after the start-up's wiring; the game does not open.
    if (argc > 1 && std::strcmp(argv[1], "--hooks") == 0) {
        std::cout << gravindor::wired_hook_table();
        return 0;
    }
    // "--state": every module's state on the record, how long it lasts and where it is registered.
    if (argc > 1 && std::strcmp(argv[1], "--state") == 0) {
        std::cout << state_record::table();
        return 0;
    }
    return gravindor::run();
}
