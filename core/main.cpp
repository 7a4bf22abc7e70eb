// The program: a thin main over the game library. It runs with the staged game folder as its
// working directory, where data/, piper/ and saves/ are found.
#include "core/errlog.h"
#include "window/myloader.h"
#include "window/screen.h"

int main(int, char**) {
    try {
        if (myloader::load() == myloader::LoadResult::already_running) return 0;
        // Until the game core takes over, the window shows itself for a moment and closes.
        myloader::do_wait(500);
        return 0;
    } catch (const myloader::ProgramExit& exit) {
        return exit.status;
    } catch (const std::exception& e) {
        errlog::log("main", e.what());
        return 1;
    }
}
