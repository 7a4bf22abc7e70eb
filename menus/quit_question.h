// The question asked before the game closes at the player's word: from the window (F4 in a menu,
// the close button, the pause menu's quit) and from a fight's "Quit". One text, so both ask alike.
#pragma once

#include <string>

namespace gravindor {

inline const std::string QUIT_QUESTION =
    "Warning! This will close the game. If you did not save, your current progress will be lost. Do you "
    "really want to quit?";

}  // namespace gravindor
