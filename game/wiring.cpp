#include <memory>
#include <string>
#include <utility>

#include "audio3d/audio3d.h"
#include "audio3d/concert.h"
#include "audio/sounds.h"
#include "builder/builder.h"
#include "combat/combat.h"
#include "combat/rewards.h"
#include "combat/spells.h"
#include "combat/combatant.h"
#include "game/game.h"
#include "base/hook_slots.h"
#include "base/state_record.h"
#include "game/idle_look.h"
#include "menus/menus.h"
#include "npcs/npc.h"
#include "npcs/greetings.h"
#include "party/party.h"
#include "sensing/sensing.h"
#include "core/speaking.h"
#include "story/story.h"
#include "world/maps.h"
#include "world/world_lists.h"
#include "world/world_objects.h"
#include "world_sound/world_sound.h"
#include "holiday/holiday.h"
#include "update/update_check.h"
#include "window/screen.h"
#include "window/window.h"
#include "window/speech_routing.h"
#include "view3d/startup3d.h"

namespace gravindor {

std::unique_ptr<update_check::Updater> updates;
double _slow_frame_log = 0;

namespace {
// Whether a thing of the world is of the kind `Kind`: the context's kind tests.
template <class Kind>
bool is_a(const item& thing) {
    return dynamic_cast<const Kind*>(&thing) != nullptr;
}

// A call of the game's function `f` with the context's arguments, its own defaults filling in the
// rest and its overload chosen as a call would: what a context's function that only forwards holds.
#define GAME_CALL(f) [](auto&&... args) -> decltype(auto) { return f(std::forward<decltype(args)>(args)...); }

// What the 3D view, the positional audio and the show read the game through, made with the game's
// own state: references to it and functions over it.
GameContext made_context() {
    return GameContext{
    .player = player,
    .setup = setup,
    .bag = bag,
    .game_started = menu_hooks::game_started,
    .CONCERT = CONCERT,
    .speech = window::speech,
    .world_list = world_list,
    .npc_list = npc_list,
    .item_list = item_list,
    .chest_list = chest_list,
    .treasures_list = treasures_list,
    .obstacles_list = obstacles_list,
    .all_exits = all_exits,
    .chatty_list = chatty_list,
    .footstep_dicts = tables::footstep_dicts,
    .bag_items_list = tables::bag_items_list,
    .special_item_sound = sounds::special_item_sound,
    .HEAD8 = HEAD8,
    .background_music = GAME_CALL(menu_hooks::background_music),
    .fasttalk = fasttalk,
    .talk = GAME_CALL(talk),
    // The view's words are written as every spoken line is.
    .say_line =
        [](const std::string& x, const Json& role, bool interrupt) {
            log_text_output(x);
            return window::say_line(x, role, interrupt);
        },
    .subs = subs,
    .in_combat = in_combat,
    .hushes_begun = view_hushes_begun,
    .hushed = view_hushed,
    .target_heading = target_heading,
    .is_night = is_night,
    .is_npc = is_a<class npc>,
    .is_chest = is_a<class chest>,
    .is_exit = is_a<class exit>,
    .is_obstacle = is_a<class obstacle>,
    .foot_list_at = foot_list_at,
    .workout_items = GAME_CALL(workout_items),
    .performance_state = performance_state,
    .visible_followers = visible_followers,
    .follower_tiles = follower_tiles,
    .told_straight_ahead = told_straight_ahead,
    .fixtures_of = GAME_CALL(fixtures_of),
    .hangings_of = GAME_CALL(hangings_of),
    .bearing_words = bearing_words,
    .soundzip = GAME_CALL(sounds::soundzip),
    .get_line = get_line,
    .closest_point = closest_point,
    .workout_border_distance = workout_border_distance,
    .workout_wall_distance = workout_wall_distance,
    .sync_fixture_walls = sync_fixture_walls,
    .clear_fixture_cache = clear_fixture_cache,
    .clear_dialogue_box = window::clear_dialogue_box,
    .rel_path = window::rel_path,
    .distribute_gold_to_party = GAME_CALL(distribute_gold_to_party),
    .do_reward = [](const std::string& what, const Json& amt) { do_reward(fighter(player), what, amt); },
    .find_dict = find_dict,
    .reward_item = GAME_CALL(reward_item),
    .sound_play = GAME_CALL(sounds::sound_play),
    };
}
#undef GAME_CALL
GameContext context = made_context();

// The references are bound to the game's own state once for the process; what a case's doubles put
// in place of its functions goes back to the game's own. The receivers hold the context's address,
// which a context made again in its place keeps.
void put_back_context() {
    std::destroy_at(&context);
    std::construct_at(&context, made_context());
}
}  // namespace

GameContext& game_context() {
    return context;
}

void hand_over() {
    // The 3D side's receivers, in this order: the renderer, the positional audio, the concerts, the
    // seasons. The first three place and draw for the 3D view and wait for it; the seasons dress the
    // maps, the readouts and the greetings in either window.
    GameContext& g = game_context();
    if (window::use_3d) {
        view3d::attach_game(g);
        audio3d::start(g);
        concert::install(g);
    }
    holiday::install(g);
    // The first game's maps were placed before the seasons had the game: their trees and menorahs
    // stand as walls from the first step, in either window.
    sync_all_fixture_walls();
}

void install_game_hooks() {
    hooks::background_music = background_music;
    menu_hooks::background_music = background_music;
    menu_hooks::game_exit = game_exit;
    npc_hooks::game_exit = game_exit;
    screen::keep_on_lost_display = keep_when_the_display_is_lost;
    menu_hooks::updates = updates.get();
    audio3d::fill_world_sound_slots();
    install_narrator_test();
}

void install_all_hooks() {
    install_menu_hooks();
    install_sensing_hooks();
    install_combat_hooks();
    install_game_hooks();
    holiday::install_hooks();
    builder::install();
}

}  // namespace gravindor

namespace gravindor {
namespace {
// Every function of the context is a slot of the record: what the wiring made it with, and what a
// test put in its place since, each with the place it was given at.
const hook_slots::Register wiring_context_slots = GRAVINDOR_HOOK_SLOTS(
    "gravindor::",
    context.background_music,
    context.fasttalk,
    context.talk,
    context.say_line,
    context.subs,
    context.in_combat,
    context.hushes_begun,
    context.hushed,
    context.target_heading,
    context.is_night,
    context.is_npc,
    context.is_chest,
    context.is_exit,
    context.is_obstacle,
    context.foot_list_at,
    context.workout_items,
    context.performance_state,
    context.visible_followers,
    context.follower_tiles,
    context.told_straight_ahead,
    context.fixtures_of,
    context.hangings_of,
    context.bearing_words,
    context.soundzip,
    context.get_line,
    context.closest_point,
    context.workout_border_distance,
    context.workout_wall_distance,
    context.sync_fixture_walls,
    context.clear_fixture_cache,
    context.clear_dialogue_box,
    context.rel_path,
    context.distribute_gold_to_party,
    context.do_reward,
    context.find_dict,
    context.reward_item,
    context.sound_play);
const state_record::Register wiring_context_state = GRAVINDOR_STATE(
    "gravindor::(anonymous namespace)::", Lasts::process, Stage::hooks, put_back_context, context);
const state_record::Register wiring_process_state = GRAVINDOR_STATE(
    "gravindor::", Lasts::process, Stage::reports, [] { _slow_frame_log = 0; }, _slow_frame_log);
const state_record::Register wiring_kept_state = GRAVINDOR_STATE_KEPT(
    "gravindor::",
    "the update check, made once by the start-up and stopped at exit; a test's start-up makes its own",
    updates);
}  // namespace
}  // namespace gravindor
