#include "story/story.h"

#include "combat/combat.h"

namespace gravindor {

void install_story_hooks() {
    combat_hooks::advance_quest = advance_quest;
}

}  // namespace gravindor
