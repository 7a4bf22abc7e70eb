// The hook record against the floors: a hook slot is how a lower folder reaches a higher one's
// work, so the start-up fills each slot from a folder standing on a higher floor of the page's
// table (docs/ARCHITECTURE.md, "The floors") than the folder that declares it. A slot the start-up
// fills from its own file or from its own floor or below, or leaves at its initialiser's function,
// is a call that could be made directly, and is named here unless it is on the short list of slots
// kept for another reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/hook_slots.h"
#include "base/state_record.h"
#include "game/game.h"
#include "tests/floors/floors_page.h"

namespace floors_test {
namespace {

using floors_page::folder_of;

namespace hook_slots = gravindor::hook_slots;

// The floor of a folder in the page's table (docs/ARCHITECTURE.md, "The floors"), the ground 0;
// -1 for a folder the table does not name, the tests among them.
int floor_of(const std::string& folder) {
    static const floors_page::Page page = floors_page::read_architecture();
    if (std::find(page.above.begin(), page.above.end(), folder) != page.above.end()) return -1;
    const std::optional<std::size_t> floor = floors_page::floor_of(page, folder);
    return floor ? static_cast<int>(*floor) : -1;
}

// Slots that stay though no lower floor needs a higher one through them, each with its reason.
struct Kept {
    const char* name;
    const char* why;
};
const std::vector<Kept> kKept = {
    // The event source's calls into SDL: a platform device, which the 3D window's wrapper and the
    // tests' scripted keys replace through events' own replace functions.
    {"events::pump_slot", "the event source's SDL pump, a device the tests replace"},
    {"events::wait_slot", "the event source's SDL wait, a device the tests replace"},
    {"events::key_state_slot", "the event source's SDL key state, a device the tests replace"},
    {"events::mods_slot", "the event source's SDL modifiers, a device the tests replace"},
    {"events::drop_slot", "the event source's dropping of SDL events, a device the tests replace"},
    // The speech devices: the voice engine and the screen reader, replaced by the tests' recorders.
    {"window::speech_hooks.startup", "the speech engine's start, a device the tests replace"},
    {"window::speech_hooks.say_narrator", "the narrator's voice, a device the tests replace"},
    {"window::speech_hooks.screen_reader_say", "the screen reader, a device the tests replace"},
    {"window::speech_hooks.wait_speech", "the wait for the voice, a device the tests replace"},
    {"menu_hooks::open_url", "the desktop's browser, a device the tests replace"},
    {"menu_hooks::active_net", "the network probe, a device the tests replace"},
    {"window::speech_hooks.voice_on", "whether the voice engine runs, a device the tests replace"},
    {"window::speech_hooks.voice_busy", "whether the voice engine speaks, a device the tests replace"},
    {"window::speech_hooks.has_voice", "the voice engine's voices, a device the tests replace"},
    {"window::speech_hooks.voiced_line", "a line the voice engine made, a device the tests replace"},
    {"window::speech_hooks.make_ahead", "the voice engine's lines made ahead, a device the tests replace"},
    {"window::run_idle_hooks", "the speech engine's idle list, which the tests step by hand"},
    // The renderer's maker: a test makes the renderer fail after the window has opened.
    {"view3d::make_renderer", "the 3D device's renderer, which a test makes fail"},
    // The concerts of the 3D side fill these when the view opens, after the start-up's wiring.
    {"story_hooks::concert_active", "filled by the 3D side's concerts when the view opens"},
    {"story_hooks::concert_perform", "filled by the 3D side's concerts when the view opens"},
    // A plain pointer keeps no place; the start-up's update checker, filled from game/.
    {"menu_hooks::updates", "a pointer, which keeps no place of its filling"},
    // The menus stand on the world within the rules (the floors test's arrow world/ -> menus/), so
    // the placed things ask the menus through these, which the menus fill.
    {"hooks::holdup", "world/ asks menus/, which stands on it"},
    {"hooks::set_quick_item", "world/ asks menus/, which stands on it"},
    {"hooks::scroll_menu", "world/ asks menus/, which stands on it"},
    {"hooks::error", "world/ asks menus/, which stands on it"},
    {"hooks::text_box", "world/ asks menus/, which stands on it"},
    {"hooks::ask_y_or_n", "world/ asks menus/, which stands on it"},
    {"hooks::return_to_main", "world/ asks menus/, which stands on it"},
};

// What is wrong with one slot after the start-up's wiring, or nothing.
std::optional<std::string> fault_of(const hook_slots::Slot& slot) {
    const std::string declared = ::state_record::source_file(slot.registered.file);
    if (slot.never_installed() || !slot.filled()) return "never filled by the start-up";
    if (slot.as_started()) return "never filled by the start-up, only its initialiser at " + declared;
    const std::optional<hook_slots::Place> place = slot.place();
    if (!place || !place->file) return "filled where the record cannot tell";
    const std::string filler = ::state_record::source_file(place->file);
    const std::string at = filler + ":" + std::to_string(place->line);
    if (filler == declared) return "filled in its own file, at " + at;
    const int own = floor_of(folder_of(declared)), by = floor_of(folder_of(filler));
    if (own < 0 || by < 0) return "declared in " + declared + ", filled at " + at + ": a folder the page has no floor for";
    if (by <= own)
        return "declared in " + declared + " (floor " + std::to_string(own) + "), filled at " + at + " (floor " +
               std::to_string(by) + "), not from a higher floor";
    return std::nullopt;
}

TEST(HookRecord, the_page_gives_every_folder_of_a_slot_its_floor) {
    EXPECT_EQ(floor_of("base"), 0);
    EXPECT_LT(floor_of("audio"), floor_of("sensing"));
    EXPECT_LT(floor_of("sensing"), floor_of("view3d"));
    EXPECT_LT(floor_of("view3d"), floor_of("builder"));
    EXPECT_LT(floor_of("builder"), floor_of("game"));
    EXPECT_EQ(floor_of("core"), floor_of("world"));
    EXPECT_EQ(floor_of("tests"), -1);
}

TEST(HookRecord, every_slot_the_start_up_fills_is_filled_from_a_higher_floor_than_its_own) {
    const std::string table = gravindor::wired_hook_table();
    std::set<std::string> listed;
    std::string faults;
    for (const hook_slots::Slot& slot : hook_slots::slots()) {
        listed.insert(slot.name);
        if (std::any_of(kKept.begin(), kKept.end(), [&](const Kept& k) { return slot.name == k.name; })) continue;
        if (const std::optional<std::string> fault = fault_of(slot)) faults += slot.name + ": " + *fault + "\n";
    }
    EXPECT_EQ(faults, "") << "a slot no lower floor needs is a direct call; the table:\n" << table;
    for (const Kept& k : kKept) EXPECT_TRUE(listed.contains(k.name)) << k.name << " is kept but no longer a slot";
}

}  // namespace
}  // namespace floors_test
