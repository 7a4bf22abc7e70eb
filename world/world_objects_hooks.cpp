// The calls into the later parts of the game, with the stand-ins that hold until each part
// installs its own.

#include "audio/sounds.h"
#include "core/game_state.h"
#include "base/hook_slots.h"
#include "world/maps.h"
#include "world/world_objects.h"

namespace gravindor::hooks {

// The text given to unset repeats the variable's name, so rename both together. After a guardian's
// fight this is called with an empty track when the map names none.
hook_slots::Hook<void(const std::optional<std::string>&, int)> background_music =
    hook_slots::unset<void(const std::optional<std::string>&, int)>("hooks::background_music");

// Item's press_enter passes 0 and the curse refusal in auto_move passes 1, each just before sound
// resumes.
hook_slots::Hook<void(int)> holdup = hook_slots::unset<void(int)>("hooks::holdup");
hook_slots::Hook<void(const std::string&, const std::string&)> set_quick_item =
    hook_slots::unset<void(const std::string&, const std::string&)>("hooks::set_quick_item");

// The result may be empty, so callers must handle a menu that returns no choice.
hook_slots::Hook<std::optional<int>(const std::vector<std::string>&, bool, const std::optional<std::string>&,
                                    SDL_Surface*)>
    scroll_menu = hook_slots::unset<std::optional<int>(const std::vector<std::string>&, bool,
                                                       const std::optional<std::string>&, SDL_Surface*)>(
        "hooks::scroll_menu");
hook_slots::Hook<void(const std::optional<std::string>&)> error =
    hook_slots::unset<void(const std::optional<std::string>&)>("hooks::error");
hook_slots::Hook<PyValue(const std::string&, const std::string&)> text_box =
    hook_slots::unset<PyValue(const std::string&, const std::string&)>("hooks::text_box");
hook_slots::Hook<int(const std::string&)> ask_y_or_n =
    hook_slots::unset<int(const std::string&)>("hooks::ask_y_or_n");
hook_slots::Hook<void()> return_to_main = hook_slots::unset<void()>("hooks::return_to_main");


hook_slots::Hook<void(const BuilderKit&)> run_builder;

// Kept below the slots because globals in one source file are constructed from top to bottom, so
// the hooks exist before they are registered. A new slot has to be added to this list too.
const hook_slots::Register world_slots = GRAVINDOR_HOOK_SLOTS(
    "hooks::", background_music, holdup, set_quick_item, scroll_menu, error, text_box, ask_y_or_n,
    return_to_main, run_builder);
}  // namespace gravindor::hooks
