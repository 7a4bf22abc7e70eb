/*
 * Runs the hero's turn in battle: the sleep check, the menu, the chosen action, and the menu again
 * when that action cost no turn. The menu's texts are also the keys by which the choice is
 * dispatched. An action that calls battle_menu while a turn is open does not stack a second menu;
 * it sets a shared flag that the outer loop reads. The target pickers answer with an empty fighter
 * when nobody is chosen.
 */
#include <cmath>
#include <string>
#include <vector>

#include "audio/sounds.h"
#include "combat/combat.h"
#include "combat/screen.h"
#include "combat/spells.h"
#include "core/game_state.h"
#include "world/maps.h"
#include "menus/menus.h"
#include "menus/quit_question.h"
#include "party/party.h"
#include "base/pyrules.h"
#include "base/rng.h"
#include "base/state_record.h"
#include "core/speaking.h"
#include "world/world_objects.h"

namespace gravindor {

namespace {

const std::vector<std::string> kTurnLines = {"%n is up!",
                                             "What is %n gonna do?",
                                             "How should %n handle this?",
                                             "It's %n's turn to fight.",
                                             "Time to fight %n",
                                             "whatcha gonna do?",
                                             "It's %n's turn!"};

// How deep battle_menu calls stand, and whether a call from inside the open turn asked for the menu
// to come back.
int turn_depth = 0;
bool menu_again = false;
const state_record::Register menu_again_state = GRAVINDOR_STATE(
    "gravindor::(anonymous namespace)::", Lasts::game, Stage::hero, [] { menu_again = false; }, menu_again);
// The open battle menus' guards count it up and down; set from outside, a guard still on the stack
// would take it below nought.
const state_record::Register turn_depth_state = GRAVINDOR_STATE_KEPT(
    "gravindor::(anonymous namespace)::", "counts the battle menus open on the stack; their guards bring it back to nought",
    turn_depth);

// Holds the depth count up for the length of one open menu. The destructor brings it down on every
// way out, an exception included; a count left above 0 would make each later battle_menu call
// return at once. Copying is barred because a copy would count down without having counted up.
class TurnDepth {
  public:
    TurnDepth() { ++turn_depth; }
    ~TurnDepth() { --turn_depth; }
    TurnDepth(const TurnDepth&) = delete;
    TurnDepth& operator=(const TurnDepth&) = delete;
};

std::string points(const std::array<int, 2>& pair) {
    return std::to_string(pair[0]) + " / " + std::to_string(pair[1]);
}

// False when the hero sleeps through the turn.
bool wakes() {
    if (player.sleeping == 0) return true;
    // The count drops before the test, so the last sleeping turn is also the waking one: from 3,
    // two turns are lost and the hero acts on the third.
    player.sleeping -= 1;
    if (player.sleeping <= 0) {
        player.sleeping = 0;
        talk("You wake up!");
        return true;
    }
    sounds::sound_play(sounds::snore, 1, 1);
    talk("You are asleep.");
    return false;
}

// Builds the menu afresh on each pass, so an entry appears only while it can be used. Each text
// must match a branch of act word for word; one that matches none would just end the turn.
std::vector<std::string> menu_entries() {
    std::vector<std::string> entries{"Attack", "Defend"};
    if (!player.workout_spells().empty()) entries.push_back("Cast a spell");
    if (!bag.items.empty()) entries.push_back("Use an item");
    if (harp_useful_now()) entries.push_back("Play the harp");
    if (!player.no_flee) entries.push_back("Run away");
    entries.push_back("Look at the enemy");
    if (!player.allies.empty()) entries.push_back("Look at your party");
    entries.push_back("Quit");
    return entries;
}

void escape() {
    // The sound is read from the first enemy, so this has to come before the list is cleared.
    if (!player.enemies.empty()) sounds::sound_play(player.enemies.front()->die_sound, 1, 1);
    player.enemies.clear();
    // Stays empty when there is no location or its bg_music is not a string, and is handed on that
    // way.
    std::optional<std::string> track;
    if (player.location) {
        const Json* music = player.location->find("bg_music");
        if (music && music->is_string()) track = music->get<std::string>();
    }
    hooks::background_music(track, -1);
    write_back_party();
    post_combat_party_recovery();
}

void read_enemies() {
    std::vector<fighter> enemies = living_enemies();
    std::vector<std::string> labels = disambiguate_names(enemies);
    for (std::size_t i = 0; i < enemies.size(); ++i) {
        std::string text = battle_title(*enemies[i].as_monster());
        // The label is put in front only where it differs from the plain name, which keeps enemies
        // of the same name apart.
        if (labels[i] != enemies[i].name()) text = labels[i] + " -- " + text;
        talk(text);
    }
}

enum class After { end_turn, menu_again };

// Carries out one entry and says whether it used up the turn. Looking around and a declined Quit
// bring the menu back; everything else ends the turn unless the action itself called battle_menu.
After act(const std::string& entry) {
    if (entry == "Attack") {
        player.do_attack();
    } else if (entry == "Defend") {
        player.do_defend();
    } else if (entry == "Cast a spell") {
        spell_menu();
    } else if (entry == "Use an item") {
        bag.items_menu();
    } else if (entry == "Play the harp") {
        play_harp_in_combat();
    } else if (entry == "Run away") {
        // A failed attempt to run skips escape but still costs the turn.
        if (do_run(fighter(player))) escape();
    } else if (entry == "Look at the enemy") {
        read_enemies();
        return After::menu_again;
    } else if (entry == "Look at your party") {
        party_status_menu(1);
        return After::menu_again;
    } else if (entry == "Quit") {
        if (ask_y_or_n(QUIT_QUESTION) == 1) menu_hooks::game_exit(0);
        return After::menu_again;
    }
    return After::end_turn;
}

}  // namespace

void battle_menu() {
    // A call from inside an open turn only leaves its request and returns; the loop already
    // running shows the menu.
    if (turn_depth > 0) {
        menu_again = true;
        return;
    }
    TurnDepth depth;
    for (;;) {
        // Cleared on each pass, or one old request would reopen the menu after every later action.
        menu_again = false;
        if (!wakes()) return;
        std::vector<std::string> entries = menu_entries();
        std::string line = py::replace(rng::choice(kTurnLines), "%n", player.title());
        talk("Health: " + points(player.hp));
        if (player.mp[1] != 0) talk("Magic: " + points(player.mp));
        talk(line);
        std::optional<int> choice = scroll_menu(entries, false, "Make a selection");
        // Choices count from 1, hence the minus 1 below. No choice ends the turn without an
        // action.
        if (!choice || *choice < 1 || *choice > static_cast<int>(entries.size())) return;
        // If a chosen action calls battle_menu, act still answers end_turn, but the flag is now
        // set and the loop goes round again.
        if (act(entries[*choice - 1]) == After::end_turn && !menu_again) return;
    }
}

fighter pick_player_target() {
    std::vector<fighter> enemies = living_enemies();
    if (enemies.empty()) return {};
    // A lone enemy is taken without asking.
    std::optional<int> choice =
        enemies.size() == 1 ? 1 : scroll_menu(disambiguate_names(enemies), true, "Choose a target");
    if (!choice || *choice < 1 || *choice > static_cast<int>(enemies.size())) return {};
    // Reached only with a valid choice, so a cancelled menu leaves the aim as it was.
    aim_at(enemies[*choice - 1]);
    return enemies[*choice - 1];
}

fighter pick_ally_target() {
    // The hero comes first, so choice 1 is the hero, who is also returned unasked when no party
    // member is living.
    std::vector<fighter> candidates{fighter(player)};
    for (const fighter& f : living_party()) candidates.push_back(f);
    if (candidates.size() == 1) return candidates.front();
    std::optional<int> choice = scroll_menu(disambiguate_names(candidates), true, "Who should this help?");
    if (!choice || *choice < 1 || *choice > static_cast<int>(candidates.size())) return {};
    return candidates[*choice - 1];
}

// The percentage is cut, not rounded: 17 of 21 health is 80.95, read as 80, which falls short of
// 81 and gives "a little banged up".
std::string battle_title(const monster& who) {
    // A fighter always has a maximum above 0; one without is read as unhurt rather than dividing by 0.
    int percent =
        who.hp[1] > 0 ? static_cast<int>(std::trunc(static_cast<double>(who.hp[0]) / who.hp[1] * 100)) : 100;
    const char* words = percent >= 81   ? "Excellent health"
                        : percent >= 60 ? "a little banged up"
                        : percent >= 40 ? "bleeding"
                        : percent >= 20 ? "badly hurt"
                                        : "dying";
    std::string text = who.name + " (" + words + ")" + " " + who.description;
    if (who.mp && (*who.mp)[1] > 0)
        text += " Magic: " + std::to_string((*who.mp)[0]) + " / " + std::to_string((*who.mp)[1]) + ".";
    return text;
}

}  // namespace gravindor
