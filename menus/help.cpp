/*
 * Runs the help menu and what hangs from it: the manual, change log and credits pages, the sound
 * lessons, the version check, the about text and the spell descriptions. A page goes to the web
 * browser first, from the site when the network probe succeeds and from the local file otherwise.
 * If no browser takes it, the player may have the local file stripped of its markup and read as a
 * list menu. Whether that happened is handed back through open_page, and get_help uses it to
 * decide if its own menu returns.
 */
#include <curl/curl.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "audio/mixer.h"
#include "audio/sounds.h"
#include "combat/combatant.h"
#include "core/game_state.h"
#include "base/hook_slots.h"
#include "menus/menus.h"
#include "base/pyrules.h"
#include "core/speaking.h"
#include "base/threads.h"
#include "tables/tables.h"
#include "window/window.h"

namespace gravindor {

namespace {

// One HEAD request with a 2-second limit, off the main thread so the window stays alive while it
// runs; any failure counts as offline.
bool probe_site() {
    // Holds -1 while the request runs, then 0 or 1. The worker's lambda owns a share of it, and
    // the loop below keeps the window served until the value changes.
    auto done = std::make_shared<std::atomic<int>>(-1);
    std::thread worker = threads::start("net probe", [done] {
        CURL* curl = curl_easy_init();
        bool ok = false;
        if (curl) {
            const std::string site(tables::DEVSITE);
            curl_easy_setopt(curl, CURLOPT_URL, site.c_str());
            curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
            curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 2000L);
            // Keeps libcurl from using signals for its timeouts, which would be unsafe while other
            // threads run.
            curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
            // Makes a reply of 400 or above count as a failure; otherwise an error page from the
            // server would pass as online.
            curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
            ok = curl_easy_perform(curl) == CURLE_OK;
            curl_easy_cleanup(curl);
        }
        done->store(ok ? 1 : 0);
    });
    while (done->load() < 0) window::do_wait(16);
    // The result is already stored, so this waits only for the thread to wind up. Destroying a
    // std::thread that is still joinable would end the program.
    worker.join();
    return done->load() == 1;
}

// One readable page: the key callers pass, the name said aloud, the path resolved by
// window::rel_path, and the name appended to the site's address. The last is part of a URL, so a
// space in it is written as %20.
struct Page {
    const char* what;
    const char* spoken;
    const char* local;
    const char* web;
};
constexpr Page kPages[] = {
    {"help", "Game Manual", "/data/help.html", "help.html"},
    {"credits", "Game Credits", "/data/credits.html", "credits.html"},
    {"changes", "Change Log", "/data/change log.html", "change%20log.html"},
};

// Holds the page screen until Return, Enter or Space.
void wait_for_page_key();

}  // namespace

namespace menu_hooks {
// The network probe is a device: the tests answer online or offline in its place.
hook_slots::Hook<bool()> active_net = probe_site;
const hook_slots::Register help_slots = GRAVINDOR_HOOK_SLOTS("menu_hooks::", active_net);
}

// Shows the help menu and carries out one choice. The menu comes back only after a page was read
// inside the game; the other entries end it. x is passed on to open_page untouched.
void get_help(int x) {
    const std::vector<std::string> entries = {window::title + " Manual", "Learn game sounds",
                                              "View the Change Log", "Check for Update", "About"};
    // A page read here, in the game, is left with Escape as a menu is: back to this menu.
    for (bool again = true; again;) {
        std::optional<int> choice = scroll_menu(entries, true, "Help menu");
        if (!choice) return;
        // Choices count from 1, so the first entry is choice 1 and index 0. The manual's entry
        // contains the window title and is therefore left to the final else.
        const std::string& entry = entries[*choice - 1];
        again = false;
        if (entry == "View the Change Log") {
            again = open_page("changes", x);
        } else if (entry == "Learn game sounds") {
            learn_sounds();
        } else if (entry == "Check for Update") {
            check_version();
        } else if (entry == "About") {
            do_about();
        } else {
            again = open_page("help", x);
        }
    }
}

// Returns true only if the page was read inside the game, so the caller knows to show its menu
// again. An unknown key returns false before the network is asked or the music touched.
bool open_page(const std::string& what, int x) {
    const Page* page = nullptr;
    for (const Page& p : kPages)
        if (what == p.what) page = &p;
    if (!page) return false;
    bool read_here = false;
    // An empty hook counts as offline, which leads to the local file.
    const bool online = menu_hooks::active_net && menu_hooks::active_net();
    const std::string address = online ? tables::DOCS_link + page->web : window::rel_path(page->local);
    mixer::music::fadeout(1234);
    // The opener answers first: a page no browser shows is told at once and never announced; the
    // logo plays while a browser that took it comes up.
    if (menu_hooks::open_url(address)) {
        sounds::do_logo();
        if (what == "credits") menu_hooks::background_music(sounds::intro_music, -1);
        talk("displaying the " + std::string(page->spoken) +
             " in your web browser. Press return, Enter or Space to continue.");
        wait_for_page_key();
    } else {
        // Said as written: the file's name is a path, whose letters' case matters.
        const std::string file = window::rel_path(page->local);
        error();
        fasttalk("The " + py::lower(page->spoken) + " could not be opened in a web browser. It is the file " +
                 file + ".");
        if (say_yes("Do you want it read to you here?")) {
            read_page(file, page->spoken);
            read_here = true;
        }
    }
    // The music was faded out above, so it is started again here, but only when no game is
    // running.
    if (menu_hooks::game_started == 0) sounds::music_play(sounds::menu_music, -1);
    if (x == 1 || x == 3) return_to_main();
    return read_here;
}

namespace {

void wait_for_page_key() {
    for (bool waiting = true; waiting;) {
        window::do_wait(5);
        for (const events::Event& e : events::get()) {
            handle_window_event(e);
            if (e.type != events::Type::key_down) continue;
            handle_menu_function_key(e);
            if (e.key == SDLK_RETURN || e.key == SDLK_SPACE || e.key == SDLK_KP_ENTER) {
                // The break leaves the rest of this batch of events unhandled, so keys pressed
                // after the confirming one do not reach the window or the function keys.
                waiting = false;
                break;
            }
        }
    }
}

// The page's text without its markup, one entry per paragraph, heading or list item.
std::vector<std::string> page_text(const std::string& file) {
    // A file that cannot be opened gives empty text and so an empty list, which read_page reports
    // to the player.
    std::ifstream in(file, std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string html = whole.str();
    std::vector<std::string> out;
    std::string line;
    auto end_line = [&] {
        const std::string text = py::strip(line);
        if (!text.empty()) out.push_back(text);
        line.clear();
    };
    for (std::size_t i = 0; i < html.size();) {
        const char c = html[i];
        if (c == '<') {
            const std::size_t close = html.find('>', i);
            // An unclosed tag ends the reading, but the text collected so far is still kept by the
            // last end_line.
            if (close == std::string::npos) break;
            std::string tag = py::lower(html.substr(i + 1, close - i - 1));
            // Cuts the bare name out of the tag, so opening, closing and self-closing forms
            // compare alike: "</H2 >" gives "h2" and "<br/>" gives "br".
            const std::size_t start = !tag.empty() && tag[0] == '/' ? 1 : 0;
            const std::size_t stop = tag.find_first_of(" \t\r\n/", start);
            const std::string name = tag.substr(start, stop == std::string::npos ? stop : stop - start);
            i = close + 1;
            // The contents of these are not page text, so reading resumes behind the end tag. When
            // none follows, the rest of the file is skipped.
            if (name == "script" || name == "style" || name == "title") {
                const std::size_t after = py::lower(html).find("</" + name, i);
                i = after == std::string::npos ? html.size() : html.find('>', after) + 1;
                continue;
            }
            static const std::set<std::string> blocks = {"p",  "br", "li",         "h1",  "h2", "h3",
                                                         "h4", "h5", "h6",         "div", "tr", "pre",
                                                         "dt", "dd", "blockquote", "hr"};
            // Opening and closing tags both end the line; the blank lines this makes are dropped
            // by end_line.
            if (blocks.count(name)) end_line();
            // A table row is read as its cells, with a pause between them: "Key: What it does".
            if (start == 0 && (name == "td" || name == "th") && !py::strip(line).empty()) {
                while (line.back() == ' ') line.pop_back();
                // A row's first cell adds nothing, as the line is still blank then, so "F1" and
                // "Help" in two cells become "F1: Help".
                line += ": ";
            }
            continue;
        }
        if (c == '&') {
            static const std::pair<const char*, const char*> entities[] = {{"&amp;", "&"}, {"&lt;", "<"},
                                                                           {"&gt;", ">"},  {"&quot;", "\""},
                                                                           {"&#39;", "'"}, {"&nbsp;", " "}};
            bool named = false;
            for (const auto& [code, text] : entities) {
                if (html.compare(i, std::string_view(code).size(), code) == 0) {
                    // The replacement is not scanned again, so "&amp;lt;" is read as "&lt;" and
                    // not as "<". An entity missing from the table is read out character by
                    // character.
                    line += text;
                    i += std::string_view(code).size();
                    named = true;
                    break;
                }
            }
            if (named) continue;
        }
        // A line break in the source is only a space; entries are divided by tags alone.
        line += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
        ++i;
    }
    end_line();
    return out;
}

}  // namespace

void read_page(const std::string& file, const std::string& spoken) {
    const std::vector<std::string> text = page_text(file);
    if (text.empty()) {
        error("The " + py::lower(spoken) + " has no text to read.");
        return;
    }
    // The list menu serves as the reader, with one paragraph to an entry. Its answer is ignored,
    // so picking a line closes the page just as Escape does.
    scroll_menu(text, true,
                "The " + spoken +
                    ". Use the arrow keys to read it line by line, and press Escape when you are done.");
}

void do_about() {
    for (const std::string& line : tables::ABOUT) talk(line);
    holdup(1);
}

// Music stays paused for the whole lesson and resumes at the single way out, when the menu is left
// without a choice. Another exit would need the same unpause. Each chosen sound is played three
// times, 1234 ms apart.
void learn_sounds() {
    mixer::music::pause();
    for (;;) {
        std::vector<std::string> names;
        for (const tables::SfxHelp& cue : tables::sfx_help_list) names.emplace_back(cue.description);
        std::optional<int> choice = scroll_menu(names, true, "Select a descriptor to hear it's sound.");
        if (!choice) {
            mixer::music::unpause();
            return;
        }
        const tables::SfxHelp& cue = tables::sfx_help_list[*choice - 1];
        for (int i = 0; i < 3; ++i) {
            sounds::sound_play(cue.sound, cue.left, cue.right);
            window::do_wait(1234);
        }
    }
}

namespace {

// Text is searched for the word anywhere, so "combat, explore" holds both, while a list must
// contain the word as a whole entry. Any other type, such as the null used for a missing one,
// holds nothing.
bool type_holds(const Json& type, const char* word) {
    if (type.is_string()) return type.get<std::string>().find(word) != std::string::npos;
    if (type.is_array())
        for (const Json& w : type)
            if (w.is_string() && w.get<std::string>() == word) return true;
    return false;
}

}  // namespace

void spell_help() {
    if (player.spells.empty()) {
        error("You know no spells.");
        return;
    }
    std::vector<Record> records;
    // Keeps one record per known spell in the same order, empty ones included, so that a menu
    // choice indexes both lists alike.
    for (const std::string& name : player.spells) records.push_back(find_dict(name, tables::spell_list));
    for (;;) {
        std::optional<int> choice = scroll_menu(player.spells, true, "Select a spell.");
        if (!choice) return;
        const Record& spell = records[*choice - 1];
        if (!spell) {
            // A spell the table does not know has nothing to tell.
            error("There is nothing written about " + player.spells[*choice - 1] + ".");
            continue;
        }
        const Json& s = *spell;
        talk(s.value("name", std::string()) + ":");
        talk(s.value("help", std::string()));
        // A missing cost is told as 0. Whole numbers are spoken plainly, and anything else is
        // given as its JSON text.
        const Json cost = s.value("cost", Json(0));
        talk("It costs " +
             (cost.is_number_integer() ? std::to_string(cost.get<std::int64_t>()) : cost.dump()) +
             " magic points to cast.");
        const Json type = s.value("type", Json());
        // A type that names neither word leads to no sentence about where the spell can be cast.
        const bool combat = type_holds(type, "combat");
        const bool explore = type_holds(type, "explore");
        if (combat && !explore) talk("It can only be cast in battle.");
        if (explore && !combat) talk("It can only be cast outside battle.");
        if (combat && explore) talk("It can be cast both in and out of battle.");
        holdup(1);
    }
}

}  // namespace gravindor
