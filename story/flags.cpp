#include "story/flags.h"

#include <algorithm>

#include "core/game_state.h"

namespace gravindor {

bool has_flag(const std::string& name) {
    return std::find(player.flags.begin(), player.flags.end(), name) != player.flags.end();
}

void set_flag(const std::string& name) {
    if (name.empty() || has_flag(name)) return;
    player.flags.push_back(name);
}

void clear_flag(const std::string& name) {
    std::erase(player.flags, name);
}

}  // namespace gravindor
