/*
 * Fills the slots of hooks and npc_hooks with the story's functions, so that code calling through
 * those slots reaches the story. Where the signatures differ, a small lambda translates between
 * them; the others are assigned directly.
 */
#include "story/story.h"

#include "combat/combat.h"
#include "menus/menus.h"
#include "npcs/npc.h"
#include "party/party.h"
#include "world/world_objects.h"

namespace gravindor {

namespace {

// The slots use an empty text for "no name", the story's line functions use nullopt.
std::optional<std::string> name_tag(const std::string& name) {
    if (name.empty()) return std::nullopt;
    return name;
}

}  // namespace

void install_story_hooks() {
    hooks::fire_scenes = fire_scenes;
    // Hands out a copy of the record, or JSON null for an unknown id, so the caller holds no
    // Record.
    hooks::scene_by_id = [](const std::string& id) {
        Record scene = scene_by_id(id);
        return scene ? *scene : Json(nullptr);
    };
    hooks::play_scene = play_scene;


    // The slot has no volumes, so both sides are fixed at 1.
    npc_hooks::do_character = [](const Json& voice, const std::string& text, const std::string& name,
                                 SDL_Surface* portrait) {
        do_character(voice, text, 1, 1, false, name_tag(name), portrait);
    };
    npc_hooks::cutscene = [](const std::vector<npc_hooks::SceneLine>& lines) {
        std::vector<CutsceneEntry> entries;
        for (const npc_hooks::SceneLine& l : lines)
            entries.push_back(character_entry(l.voice, l.text, 1, 1, false, name_tag(l.name), l.portrait));
        cutscene(entries);
    };
    npc_hooks::quest_journal_updated = quest_journal_updated;
    npc_hooks::give_quest_reward = give_quest_reward;
    npc_hooks::quest_item_lost = quest_item_lost;
}

}  // namespace gravindor
