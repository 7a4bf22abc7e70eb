/*
 * Puts questions and messages to the player and turns the answers into values for the callers.
 * Listed answers come from scroll_menu, whose choices count from 1, and typed ones from text_box.
 * get_name joins these helpers, repeating the typing, the check and any question about an existing
 * save until a name stands.
 */
#include <cctype>
#include <filesystem>
#include <system_error>

#include "audio/sounds.h"
#include "base/game_clock.h"
#include "core/game_state.h"
#include "menus/menus.h"
#include "base/pyrules.h"
#include "core/speaking.h"
#include "update/update_check.h"
#include "window/window.h"

namespace gravindor {

// Gives 1 for Yes and 2 for No, so compare the result rather than use it as a truth value.
int ask_y_or_n(const std::string& x) {
    game_clock::sleep(0.25);
    // Drops events queued before the question, so an earlier key press cannot answer it.
    events::clear();
    return *scroll_menu({"Yes", "No"}, false, x);
}

void error(const std::optional<std::string>& x) {
    sounds::sound_play(sounds::oops, 0.25, 0.25);
    if (x) talk(*x);
}

void holdup(int x) {
    // Auto-scroll skips the wait only for 0; with 1 the prompt is spoken and a key is still
    // needed.
    if (x == 0 && setup.auto_scroll == 1) return;
    if (x == 1) fasttalk("Press any key to continue.");
    game_clock::FrameClock clock;
    for (;;) {
        clock.tick(60);
        bool ended = false;
        for (const events::Event& e : events::get()) {
            handle_window_event(e);
            if (e.type == events::Type::key_down) ended = true;
        }
        // Tested after the whole batch, so window events queued behind the key press are handled
        // too.
        if (ended) return;
    }
}

// Length is counted after stripping: " ab " has 2 characters and is refused. `why` may be null and
// is written only on refusal. Restoring a save runs its hero's name through here as well, so a
// stricter rule would also refuse existing saves.
std::optional<std::string> name_as_entered(std::string_view typed, std::string* why) {
    // Blanks at either end are not heard, so "Tess " is Tess and finds her save.
    const std::string name = py::strip(typed);
    std::string refused;
    if (py::length(name) < 3) refused = "Names must be at least 3 characters.";
    if (py::length(name) > kLongestName)
        refused = "Names must be at most " + std::to_string(kLongestName) + " characters.";
    if (refused.empty()) return py::capitalize(name);
    if (why) *why = refused;
    return std::nullopt;
}

std::string get_name() {
    for (;;) {
        std::string why;
        const std::optional<std::string> named = name_as_entered(alpha_menu("What is your name?"), &why);
        if (!named) {
            error(why);
            continue;
        }
        // Said back, so a blind player hears the name as the game took it (its case set).
        const std::string taken = *named;
        // A new adventure under a saved hero's name would write over that save: the player says so
        // first, or names the hero again.
        std::error_code ec;
        // The error code keeps a failed lookup from throwing; it counts as no save, and the
        // question is not asked.
        if (std::filesystem::exists(window::rel_path(save_path_for(taken)), ec) &&
            ask_y_or_n("There is already a saved adventure of " + taken + ". Start over and replace it?") !=
                1)
            continue;
        talk(taken + " it is.");
        return taken;
    }
}

std::string alpha_menu(const std::string& msg) {
    return text_box(msg, "alpha").as_text();
}

std::int64_t num_menu(const std::string& msg) {
    return text_box(msg, "int").as_int();
}

bool say_yes(const std::string& question) {
    return ask_y_or_n(question) == 1;
}

std::optional<int> choose_one(const std::string& question, const std::vector<std::string>& labels) {
    std::vector<std::string> entries = labels;
    entries.emplace_back("Cancel");
    std::optional<int> choice = scroll_menu(entries, false, question);
    // With three labels, choices 1 to 3 become indexes 0 to 2, and 4 is the added Cancel, which
    // gives no value.
    if (!choice || *choice > static_cast<int>(labels.size())) return std::nullopt;
    return *choice - 1;
}

void check_version(bool startup) {
    if (!menu_hooks::updates) return;
    // The updater speaks, asks and waits through these callbacks.
    menu_hooks::updates->run([](const std::string& line) { talk(line); }, say_yes, choose_one, startup,
                             [](int ms) { window::do_wait(ms); });
}

}  // namespace gravindor
