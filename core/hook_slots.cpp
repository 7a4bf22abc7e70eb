#include "core/hook_slots.h"

#include <mutex>
#include <optional>
#include <set>

#include "core/combat.h"
#include "core/combat_cheats.h"
#include "core/combat_screen.h"
#include "core/errlog.h"
#include "core/game.h"
#include "core/hero.h"
#include "core/menus.h"
#include "core/npc.h"
#include "core/npc_greetings.h"
#include "core/party.h"
#include "core/sensing.h"
#include "core/world_objects.h"
#include "core/world_sound.h"

namespace gravindor::hookcheck {

// Names are compared by their text, so the same name passed from two places counts as one slot.
// insert reports true only for a name not yet in the set, which keeps a slot called over and over
// from filling the log. The lock covers the log call as well, and std::mutex is not recursive, so
// errlog::log must not lead back here on the same thread.
void report(const char* slot) {
    static std::mutex guard;
    static std::set<std::string> told;
    std::lock_guard<std::mutex> lock(guard);
    if (told.insert(slot).second) errlog::log("hooks", std::string(slot) + " was called but never installed");
}

// Keeps what `slot` holds at its first call, and puts that back at every later one.
template <class T>
std::function<void()> keeper(T& slot) {
    // The memory of the first value lives inside the returned function, hence mutable. The
    // optional tells "nothing kept yet" from a kept empty value, so a null pointer or empty
    // function found at the first call is put back as such. A slot holding A at call one and B at
    // call two holds A again after call two. Copying the function copies its memory too, so
    // callers must go through the table's own entries.
    return [&slot, first = std::optional<T>()]() mutable {
        if (first)
            slot = *first;
        else
            first = slot;
    };
}

// clang-format off
#define GRAVINDOR_SLOT(s) Slot{#s, [] { return filled(s); }, [] { return never_installed(s); }, keeper(s)}
// clang-format on

const std::vector<Slot>& slots() {
    static const std::vector<Slot> all = {
        GRAVINDOR_SLOT(combat_hooks::hero_attack),
        GRAVINDOR_SLOT(combat_hooks::hero_defend),
        GRAVINDOR_SLOT(combat_hooks::workout_spells),
        GRAVINDOR_SLOT(combat_hooks::gear_effect),
        GRAVINDOR_SLOT(combat_hooks::items_menu),
        GRAVINDOR_SLOT(combat_hooks::advance_quest),
        GRAVINDOR_SLOT(combat_hooks::holiday_set_cheat),
        GRAVINDOR_SLOT(combat_hooks::holiday_clear_cheat),
        GRAVINDOR_SLOT(combat_hooks::battle_scene),
        GRAVINDOR_SLOT(handover::renderer_attach),
        GRAVINDOR_SLOT(handover::audio3d_start),
        GRAVINDOR_SLOT(handover::concert_install),
        GRAVINDOR_SLOT(handover::holiday_install),
        GRAVINDOR_SLOT(hero_hooks::room_summary),
        GRAVINDOR_SLOT(menu_hooks::game_exit),
        GRAVINDOR_SLOT(menu_hooks::background_music),
        GRAVINDOR_SLOT(menu_hooks::setup_char),
        GRAVINDOR_SLOT(menu_hooks::apply_unlock_flags),
        GRAVINDOR_SLOT(menu_hooks::sync_npc_presence),
        GRAVINDOR_SLOT(menu_hooks::workout_tod),
        GRAVINDOR_SLOT(menu_hooks::inv_menu),
        GRAVINDOR_SLOT(menu_hooks::party_status_menu),
        GRAVINDOR_SLOT(menu_hooks::quest_menu),
        GRAVINDOR_SLOT(menu_hooks::text_map),
        GRAVINDOR_SLOT(menu_hooks::open_url),
        GRAVINDOR_SLOT(menu_hooks::active_net),
        GRAVINDOR_SLOT(npc_hooks::scroll_menu),
        GRAVINDOR_SLOT(npc_hooks::ask_y_or_n),
        GRAVINDOR_SLOT(npc_hooks::ask_int),
        GRAVINDOR_SLOT(npc_hooks::error),
        GRAVINDOR_SLOT(npc_hooks::narrate),
        GRAVINDOR_SLOT(npc_hooks::do_character),
        GRAVINDOR_SLOT(npc_hooks::npc_portrait),
        GRAVINDOR_SLOT(npc_hooks::ally_portrait),
        GRAVINDOR_SLOT(npc_hooks::cutscene),
        GRAVINDOR_SLOT(npc_hooks::sound_play),
        GRAVINDOR_SLOT(npc_hooks::do_wait),
        GRAVINDOR_SLOT(npc_hooks::music_fadeout),
        GRAVINDOR_SLOT(npc_hooks::ticktock),
        GRAVINDOR_SLOT(npc_hooks::quest_journal_updated),
        GRAVINDOR_SLOT(npc_hooks::give_quest_reward),
        GRAVINDOR_SLOT(npc_hooks::quest_item_lost),
        GRAVINDOR_SLOT(npc_hooks::quest_kills),
        GRAVINDOR_SLOT(npc_hooks::ally_shopping_pass),
        GRAVINDOR_SLOT(npc_hooks::xp_needed),
        GRAVINDOR_SLOT(npc_hooks::save_all),
        GRAVINDOR_SLOT(npc_hooks::game_exit),
        GRAVINDOR_SLOT(npc_hooks::lift_hero_curse),
        GRAVINDOR_SLOT(greet_hooks::speech_on),
        GRAVINDOR_SLOT(greet_hooks::available),
        GRAVINDOR_SLOT(greet_hooks::sound_for),
        GRAVINDOR_SLOT(greet_hooks::prewarm),
        GRAVINDOR_SLOT(greet_hooks::say_line),
        GRAVINDOR_SLOT(greet_hooks::play_world),
        GRAVINDOR_SLOT(greet_hooks::across_barrier),
        GRAVINDOR_SLOT(greet_hooks::mix_greetings),
        GRAVINDOR_SLOT(greet_hooks::ghost_role),
        GRAVINDOR_SLOT(greet_hooks::ghost_line),
        GRAVINDOR_SLOT(greet_hooks::ghosts),
        GRAVINDOR_SLOT(greet_hooks::hold_mutter),
        GRAVINDOR_SLOT(party_hooks::do_character),
        GRAVINDOR_SLOT(party_hooks::cutscene),
        GRAVINDOR_SLOT(sensing_hooks::top_words),
        GRAVINDOR_SLOT(sensing_hooks::use_fixture),
        GRAVINDOR_SLOT(sensing_hooks::load_json),
        GRAVINDOR_SLOT(sensing_hooks::say_interrupting),
        GRAVINDOR_SLOT(sensing_hooks::game_over),
        GRAVINDOR_SLOT(sensing_hooks::display_flip),
        GRAVINDOR_SLOT(hooks::background_music),
        GRAVINDOR_SLOT(hooks::holdup),
        GRAVINDOR_SLOT(hooks::set_quick_item),
        GRAVINDOR_SLOT(hooks::in_reach),
        GRAVINDOR_SLOT(hooks::lock_check),
        GRAVINDOR_SLOT(hooks::workout_nearby),
        GRAVINDOR_SLOT(hooks::prewarm_screen),
        GRAVINDOR_SLOT(hooks::active_calm_entry),
        GRAVINDOR_SLOT(hooks::spatial_on),
        GRAVINDOR_SLOT(hooks::play_world),
        GRAVINDOR_SLOT(hooks::where_is),
        GRAVINDOR_SLOT(hooks::fire_scenes),
        GRAVINDOR_SLOT(hooks::scene_by_id),
        GRAVINDOR_SLOT(hooks::play_scene),
        GRAVINDOR_SLOT(hooks::chat),
        GRAVINDOR_SLOT(hooks::make_npc),
        GRAVINDOR_SLOT(hooks::battle),
        GRAVINDOR_SLOT(hooks::is_cursed),
        GRAVINDOR_SLOT(hooks::do_reward),
        GRAVINDOR_SLOT(hooks::reward_item),
        GRAVINDOR_SLOT(hooks::roll_group_size),
        GRAVINDOR_SLOT(hooks::distribute_gold_to_party),
        GRAVINDOR_SLOT(hooks::run_builder),
        GRAVINDOR_SLOT(world_sound_hooks::speech_present),
        GRAVINDOR_SLOT(world_sound_hooks::speech_busy),
        GRAVINDOR_SLOT(world_sound_hooks::sound_for),
        GRAVINDOR_SLOT(world_sound_hooks::greeting_busy),
        GRAVINDOR_SLOT(world_sound_hooks::holiday_mode),
        GRAVINDOR_SLOT(world_sound_hooks::fireplace_note),
        GRAVINDOR_SLOT(world_sound_hooks::tile_is_wall),
        GRAVINDOR_SLOT(sensing_hooks::view3d.has_renderer),
        GRAVINDOR_SLOT(sensing_hooks::view3d.active),
        GRAVINDOR_SLOT(sensing_hooks::view3d.announce_turns),
        GRAVINDOR_SLOT(sensing_hooks::view3d.free_on),
        GRAVINDOR_SLOT(sensing_hooks::view3d.tilted),
        GRAVINDOR_SLOT(sensing_hooks::view3d.free_look_start),
        GRAVINDOR_SLOT(sensing_hooks::view3d.free_look_stop),
        GRAVINDOR_SLOT(sensing_hooks::view3d.free_look_describe),
        GRAVINDOR_SLOT(sensing_hooks::view3d.free_look_reset),
        GRAVINDOR_SLOT(sensing_hooks::view3d.free_hit),
        GRAVINDOR_SLOT(sensing_hooks::view3d.clear_overlay),
        GRAVINDOR_SLOT(sensing_hooks::view3d.prewarm),
        Slot{"menu_hooks::updates", [] { return menu_hooks::updates != nullptr; }, [] { return false; },
             keeper(menu_hooks::updates)},
    };
    return all;
}

#undef GRAVINDOR_SLOT

namespace {
// StartingSlots objects in different files are built in no fixed order before main, so the list is
// a local static that exists from the first enrolment on.
std::vector<const StartingSlots*>& starting_slots() {
    static std::vector<const StartingSlots*> all;
    return all;
}
}  // namespace

// The list keeps a bare address and nothing takes it out again, so a StartingSlots object has to
// last as long as put_back_slots may be called.
void StartingSlots::enrol() {
    starting_slots().push_back(this);
}

std::vector<std::string> never_installed_slots() {
    std::vector<std::string> out;
    for (const Slot& s : slots())
        if (s.never_installed()) out.push_back(s.name);
    return out;
}

// The enrolled objects come second, so for a slot known to both, the value copied at program start
// wins over the one the table kept.
void put_back_slots() {
    for (const Slot& s : slots()) s.put_back();
    for (const StartingSlots* file : starting_slots()) file->put_back();
}

void check_installed() {
    const std::vector<std::string> missing = never_installed_slots();
    for (const std::string& name : missing) errlog::log("hooks", name + " was not installed at start-up");
#ifndef NDEBUG
    if (!missing.empty()) throw std::logic_error("hook slots left uninstalled at start-up: " + missing.front());
#endif
}

}  // namespace gravindor::hookcheck
