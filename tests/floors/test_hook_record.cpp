// The hook record against the floors: a hook slot is how a lower folder reaches a higher one's
// work, so the start-up fills each slot from a folder standing on a higher floor of the page's
// table (docs/ARCHITECTURE.md, "The floors") than the folder that declares it. A slot the start-up
// fills from its own file or from its own floor or below, or leaves at its initialiser's function,
// is a call that could be made directly, and is named here unless it is on the short list of slots
// kept for another reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/hook_slots.h"
#include "base/state_record.h"
#include "core/game_reset.h"
#include "game/game.h"
#include "npcs/greetings.h"
#include "tests/floors/fillings.h"
#include "tests/floors/floors_page.h"
#include "tests/support/build_dirs.h"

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
    // Filled through `threads::set_fatal_hook`, whose caller's place the clang pass cannot read as
    // one: its compiler's library has no source location, and the place is taken another way there.
    {"threads::fatal_hook", "the thread-failure hook, filled once by the start-up through set_fatal_hook"},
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
    // The lists the 3D side adds to as the view opens and the voice engine as it starts, after the
    // start-up's wiring: the idle pass, and the mixer's stop, pause and unpause.
    {"idlehooks::hooks", "added to by the 3D view, the concerts and the voice engine as each starts"},
    {"mixer::stop_hooks", "added to by the positional audio when the 3D view opens"},
    {"mixer::pause_hooks", "added to by the positional audio when the 3D view opens"},
    {"mixer::unpause_hooks", "added to by the positional audio when the 3D view opens"},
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
    // A name ending in "." keeps every slot of that table.
    {"gravindor::context.",
     "the context handed to the 3D side: made with the game's own functions by the wiring, which the "
     "3D side reads through it and the tests' doubles replace"},
};

// Whether a kept name keeps a slot: the slot itself, or a table of slots ("gravindor::context.").
bool keeps(const Kept& k, const std::string& slot) {
    const std::string name = k.name;
    return name.ends_with(".") ? slot.starts_with(name) : slot == name;
}

// A filling that reaches nothing above the slot's own floor (`own`), read by the clang pass: the
// floors of what it reaches are those of the folders under `root` that declare it; what lies outside
// the root or in a folder the page places on no floor (the standard library, the tests) lifts it
// no higher. Nothing when it reaches a higher floor.
std::optional<std::string> needless(const fillings::Filling& f, int own, const std::string& root) {
    int top = -1;
    std::string reached;
    for (const std::string& r : f.reaches) {
        if (!r.starts_with(root + "/")) continue;
        const std::string rel = r.substr(root.size() + 1);
        const int floor = floor_of(folder_of(rel));
        if (floor < 0) continue;
        if (floor > top) top = floor;
        reached += (reached.empty() ? "" : ", ") + rel;
    }
    if (top > own) return std::nullopt;
    return "filled with what its own floor (" + std::to_string(own) + ") may call itself: it reaches " +
           (reached.empty() ? std::string("nothing of the game") : reached);
}

// Kept names that name no slot of the record, or a slot that the check would pass without keeping.
std::vector<std::string> stale_kept(const std::vector<Kept>& kept, const std::set<std::string>& slots,
                                    const std::set<std::string>& passing) {
    std::vector<std::string> out;
    for (const Kept& k : kept) {
        const auto kept_by = [&](const std::string& s) { return keeps(k, s); };
        if (std::none_of(slots.begin(), slots.end(), kept_by))
            out.push_back(std::string(k.name) + " is kept but no longer a slot");
        else if (std::all_of(slots.begin(), slots.end(), [&](const std::string& s) { return !keeps(k, s) || passing.contains(s); }))
            out.push_back(std::string(k.name) + " is kept but needs no keeping");
    }
    return out;
}

// One filling of a slot as the check reads it: the file from the root down (empty where the record
// cannot tell), its line, and what the clang pass read at that place.
struct Filled {
    std::string file;
    int line = 0;
    const fillings::Filling* filling = nullptr;
};
// A slot as the check reads it after the start-up's wiring: the file that registers it (its floor),
// what it holds, and every place it was filled at since the program started, the latest last.
struct SlotSeen {
    std::string declared;
    bool never_filled = false;  // the never-installed stand-in, or nothing
    bool as_started = false;    // still its initialiser's function
    std::vector<Filled> fillings;
    unsigned times = 0;            // how many times the wiring filled it, from one place or several
    std::vector<Filled> refilled;  // each filling after the wiring (a new game's clears among them)
    bool list = false;             // a list of slots: an entry from each place, each judged alone
};

// What is wrong with one slot, one line a fault; `root` is the folder the files stand under.
std::vector<std::string> faults_of(const SlotSeen& slot, const std::string& root) {
    if (slot.never_filled) return {"never filled by the start-up"};
    if (slot.as_started) return {"never filled by the start-up, only its initialiser at " + slot.declared};
    if (slot.fillings.empty()) return {"filled where the record cannot tell"};
    std::vector<std::string> out;
    const auto at_of = [](const Filled& f) { return f.file + ":" + std::to_string(f.line); };
    // One filling, from one place, once: a second hides the first, and whichever runs last wins. A
    // list holds an entry from each place that adds one, each once: a second runs it twice.
    if (slot.list) {
        if (slot.times > slot.fillings.size())
            out.push_back("added " + std::to_string(slot.times) + " times from " +
                          std::to_string(slot.fillings.size()) + (slot.fillings.size() == 1 ? " place" : " places"));
    } else if (slot.fillings.size() > 1) {
        std::string places;
        for (const Filled& f : slot.fillings) places += (places.empty() ? "" : ", ") + at_of(f);
        out.push_back("filled in " + std::to_string(slot.fillings.size()) + " places: " + places);
    } else if (slot.times > 1) {
        out.push_back("filled " + std::to_string(slot.times) + " times at " + at_of(slot.fillings.front()));
    }
    for (const Filled& f : slot.refilled) out.push_back("filled again after the wiring, at " + at_of(f));
    const int own = floor_of(folder_of(slot.declared));
    for (const Filled& f : slot.fillings) {
        const std::string at = f.file + ":" + std::to_string(f.line);
        if (f.file.empty()) {
            out.push_back("filled where the record cannot tell");
        } else if (f.file == slot.declared) {
            out.push_back("filled in its own file, at " + at);
        } else if (const int by = floor_of(folder_of(f.file)); own < 0 || by < 0) {
            out.push_back("declared in " + slot.declared + ", filled at " + at +
                          ": a folder the page has no floor for");
        } else if (by <= own) {
            out.push_back("declared in " + slot.declared + " (floor " + std::to_string(own) +
                          "), filled at " + at + " (floor " + std::to_string(by) +
                          "), not from a higher floor");
        } else if (!f.filling) {
            out.push_back("filled at " + at + ", where the clang pass read no assignment to a slot");
        } else if (std::optional<std::string> why = needless(*f.filling, own, root)) {
            out.push_back("at " + at + ", " + *why);
        }
    }
    return out;
}

// A slot of the record as the check reads it, each filling joined to what the pass read there.
Filled filled_of(const hook_slots::Place& p, const fillings::Pass& pass) {
    if (!p.file) return {};
    return {::state_record::source_file(p.file), static_cast<int>(p.line),
            fillings::filling_at(pass, p.file, static_cast<int>(p.line))};
}

// What the record held of a slot right after the wiring: its places and how many times it was filled.
struct AfterWiring {
    std::vector<hook_slots::Place> places;
    unsigned times = 0;
};

// A slot of the record as the check reads it, each filling joined to what the pass read there: as
// the wiring left it (`wired`), and what filled it since.
SlotSeen seen(const hook_slots::Slot& slot, const AfterWiring& wired, const fillings::Pass& pass) {
    SlotSeen out{::state_record::source_file(slot.registered.file),
                 slot.never_installed() || !slot.filled(),
                 slot.as_started(),
                 {},
                 wired.times,
                 {},
                 slot.list};
    for (const hook_slots::Place& p : wired.places) out.fillings.push_back(filled_of(p, pass));
    // Filled again since: each new place, or the latest one again when only the count grew.
    std::vector<hook_slots::Place> since;
    for (const hook_slots::Place& p : slot.fillings())
        if (std::none_of(wired.places.begin(), wired.places.end(),
                         [&](const hook_slots::Place& w) { return hook_slots::same_place(p, w); }))
            since.push_back(p);
    if (since.empty() && slot.times_filled() > wired.times)
        if (const std::optional<hook_slots::Place> latest = slot.place()) since.push_back(*latest);
    for (const hook_slots::Place& p : since) out.refilled.push_back(filled_of(p, pass));
    return out;
}

// The units the build compiles, each with the sources it holds (a unity unit includes several).
std::map<std::string, std::vector<std::string>> units_by_source() {
    std::map<std::string, std::vector<std::string>> out;
    std::ifstream in(test_support::binary_dir() + "/compile_commands.json");
    if (!in) return out;
    static const std::regex included(R"re(^#include "([^"]+)")re");
    for (const nlohmann::json& c : nlohmann::json::parse(in)) {
        const std::string unit = c.at("file").get<std::string>();
        if (unit.find("/gravindor_objects.dir/") == std::string::npos) {
            out[unit].push_back(unit);
            continue;
        }
        std::ifstream text(unit);
        for (std::string line; std::getline(text, line);) {
            std::smatch m;
            if (std::regex_search(line, m, included)) out[m[1].str()].push_back(unit);
        }
        if (unit.ends_with(".cpp")) out[unit].push_back(unit);
    }
    return out;
}

std::string regex_escaped(const std::string& text) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, "\\$&");
}

// The clang pass over the units that hold the given files, a few at a time; the assignments to
// function pointers are read in every file that `pointer_files` matches (empty: the given files)
// of those units and of the units holding `also`, whose slots' fillings are not read.
fillings::Pass pass_over(const std::set<std::string>& files, const std::string& pointer_files = "",
                         const std::set<std::string>& also = {}) {
    const std::map<std::string, std::vector<std::string>> units = units_by_source();
    std::map<std::string, std::vector<std::string>> files_of_unit;
    fillings::Pass all;
    for (const std::string& f : also)
        if (const auto u = units.find(f); u != units.end() && !u->second.empty()) files_of_unit[u->second.front()];
    for (const std::string& f : files) {
        const auto u = units.find(f);
        if (u == units.end() || u->second.empty()) {
            all.errors.push_back(f + ": in no unit of compile_commands.json");
            continue;
        }
        files_of_unit[u->second.front()].push_back(f);
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> work(files_of_unit.begin(),
                                                                       files_of_unit.end());
    std::mutex guard;
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> pool;
    for (unsigned j = 0; j < std::max(1u, std::thread::hardware_concurrency()); ++j)
        pool.emplace_back([&] {
            for (std::size_t i = next++; i < work.size(); i = next++) {
                std::string pattern;
                for (const std::string& f : work[i].second)
                    pattern += (pattern.empty() ? "^" : "|^") + regex_escaped(f) + "$";
                // A unit read for its pointers alone fills no slot the check reads ("^$" names no file).
                fillings::Pass p = fillings::fillings_in(work[i].first, pattern.empty() ? "^$" : "(" + pattern + ")",
                                                         test_support::binary_dir(), "", pointer_files);
                std::lock_guard<std::mutex> lock(guard);
                for (fillings::Filling& f : p.fillings) all.fillings.push_back(std::move(f));
                for (fillings::PointerFill& f : p.pointers) all.pointers.push_back(std::move(f));
                for (std::string& e : p.errors) all.errors.push_back(work[i].first + ": " + e);
            }
        });
    for (std::thread& t : pool) t.join();
    return all;
}

// The last part of a name as written: "quick_voice" of "gravindor::audio_hooks::quick_voice",
// "speech_hooks.startup" of "window::speech_hooks.startup".
std::string last_part(const std::string& name) {
    const std::size_t at = name.rfind("::");
    return at == std::string::npos ? name : name.substr(at + 2);
}

// A slot of the record as the pointer check knows it: its name and the file that registers it,
// from the root down.
struct Registered {
    std::string name;
    std::string file;
};

// Every function pointer of static storage (or function-pointer member of a global) that a folder
// on a higher floor than the pointer's own fills, but is no slot of the record: a slot made past
// the record, which no check of the slots reads (kept on the state record, it passes there). A
// slot is the record's by its name as written and its folder. One declared `extern` by hand in a
// source hides whose it is, and is named too. `root` is the folder the files stand under; what lies
// outside it, or in a folder on no floor (the tests' doubles), is left alone.
std::vector<std::string> unrecorded_pointers(const std::vector<fillings::PointerFill>& pointers,
                                             const std::vector<Registered>& slots, const std::string& root) {
    std::vector<std::string> out;
    const auto rel = [&](const std::string& path) {
        return path.starts_with(root + "/") ? path.substr(root.size() + 1) : std::string();
    };
    for (const fillings::PointerFill& p : pointers) {
        const std::string file = rel(p.file), declared = rel(p.declared);
        if (file.empty() || declared.empty()) continue;
        const int by = floor_of(folder_of(file)), own = floor_of(folder_of(declared));
        if (p.by_hand && by >= 0) {
            // Whose it is, and so its floor, is what the hand declaration hides.
            out.push_back(file + ":" + std::to_string(p.line) + " fills " + p.written + ", a function pointer declared by hand in " +
                          declared + ": declare it in a header of the folder that defines it");
            continue;
        }
        if (by < 0 || own < 0 || by <= own) continue;
        if (std::any_of(slots.begin(), slots.end(), [&](const Registered& r) {
                return last_part(r.name) == last_part(p.written) && folder_of(r.file) == folder_of(declared);
            }))
            continue;
        out.push_back(file + ":" + std::to_string(p.line) + " fills " + p.written +
                      (p.function_object ? ", a std::function of " : ", a function pointer of ") +
                      declared + " (floor " + std::to_string(own) + "), from floor " + std::to_string(by) +
                      ": a slot the hook record does not hold");
    }
    return out;
}

bool have_clang_query() {
    return std::system("command -v clang-query >/dev/null 2>&1") == 0;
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
    if (!have_clang_query()) {
        if (clang_pass::in_ci()) FAIL() << "clang-query is not installed, and CI runs the hook record's clang pass";
        GTEST_SKIP() << "clang-query is not installed";
    }
    const std::string table = gravindor::wired_hook_table();
    std::map<std::string, AfterWiring> wired;
    for (const hook_slots::Slot& slot : hook_slots::slots())
        wired[slot.name] = {slot.fillings(), slot.times_filled()};
    // The start-up begins the first game after the wiring, as every new game and restore does: its
    // clears must leave the slots as the wiring filled them.
    gravindor::game_reset::new_game();
    std::set<std::string> listed, files;
    std::vector<Registered> registered;
    for (const hook_slots::Slot& slot : hook_slots::slots()) {
        listed.insert(slot.name);
        registered.push_back({slot.name, ::state_record::source_file(slot.registered.file)});
        for (const hook_slots::Place& p : slot.fillings())
            if (p.file) files.insert(p.file);
    }
    // The root's sources too, whose wiring fills what the floors below declare: every assignment
    // to a function pointer in the units read is checked.
    const std::string root = GRAVINDOR_SOURCE_DIR;
    std::set<std::string> root_sources;
    for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(root + "/game"))
        if (e.path().extension() == ".cpp") root_sources.insert(e.path().string());
    const fillings::Pass pass = pass_over(files, "^" + regex_escaped(root) + "/", root_sources);
    std::string errors;
    for (const std::string& e : pass.errors) errors += "  " + e + "\n";
    EXPECT_TRUE(pass.errors.empty()) << "the clang pass misread the units that fill the slots:\n" << errors;

    std::set<std::string> passing;
    std::string faults;
    for (const hook_slots::Slot& slot : hook_slots::slots()) {
        const std::vector<std::string> found = faults_of(seen(slot, wired[slot.name], pass), GRAVINDOR_SOURCE_DIR);
        if (found.empty()) passing.insert(slot.name);
        if (std::any_of(kKept.begin(), kKept.end(), [&](const Kept& k) { return keeps(k, slot.name); }))
            continue;
        for (const std::string& fault : found) faults += slot.name + ": " + fault + "\n";
    }
    EXPECT_EQ(faults, "") << "a slot no lower floor needs is a direct call; the table:\n" << table;
    std::string pointers;
    for (const std::string& p : unrecorded_pointers(pass.pointers, registered, root)) pointers += "  " + p + "\n";
    EXPECT_EQ(pointers, "") << "a function pointer a higher floor fills is a slot: make it a hook_slots::Hook "
                               "(or register it with GRAVINDOR_HOOK_SLOTS)";
    std::string stale;
    for (const std::string& s : stale_kept(kKept, listed, passing)) stale += "  " + s + "\n";
    EXPECT_EQ(stale, "");
}

// The first line of `file` that holds `text`, 0 when none does.
int line_of(const std::string& file, const std::string& text) {
    std::ifstream in(file);
    int n = 1;
    for (std::string line; std::getline(in, line); ++n)
        if (line.find(text) != std::string::npos) return n;
    return 0;
}

// A small tree whose slots, declared on the rules' floor (npcs/npc_slots.cpp), run every branch of
// the check: filled in game/ with a function of the rules' own floor, with a lambda that only calls
// one, and with the game's own function; filled in its own file; filled from its own floor and then
// again from above, as the ghosts once were; filled from a folder on no floor; never filled; kept at
// its initialiser; filled where the record cannot tell; filled from above in two places, twice from
// one place, again by a new game's clear after the wiring, and with a wrapper of the root's that
// only calls the rules' talk(); and function pointers of the platform the root fills, past the
// record or as its slot, and the ground's browser, a std::function in a member of a global the root
// fills past the record; and a list of slots added to from above and from the root with what its
// floor may call, from its own floor, and twice from one place. The fillings are read by the same
// clang pass and judged by the same function as the game's; and a kept list names a slot gone and a
// slot that needs no keeping, and of the tables it keeps whole, one gone and one none of whose
// slots needs keeping.
TEST(HookRecord, every_filling_of_a_slot_is_judged_and_each_kind_of_miss_is_caught) {
    if (!have_clang_query()) {
        if (clang_pass::in_ci()) FAIL() << "clang-query is not installed, and CI runs the hook record's clang pass";
        GTEST_SKIP() << "clang-query is not installed";
    }
    const std::string tree = std::string(GRAVINDOR_SOURCE_DIR) + "/tests/floors/fixtures/hooks";
    fillings::Pass pass;
    for (const char* unit : {"game/wiring.cpp", "npcs/npc_slots.cpp", "npcs/npc.cpp",
                             "holiday/holiday_hooks.cpp", "fuzz/fuzz_greetings.cpp"}) {
        fillings::Pass p =
            fillings::fillings_in(tree + "/" + unit, regex_escaped(unit) + "$", "",
                                  "-std=c++20 -I'" + tree + "' -I'" + GRAVINDOR_SOURCE_DIR + "'");
        ASSERT_TRUE(p.errors.empty()) << unit << ": " << p.errors.front();
        pass.fillings.insert(pass.fillings.end(), p.fillings.begin(), p.fillings.end());
        pass.pointers.insert(pass.pointers.end(), p.pointers.begin(), p.pointers.end());
    }
    // One filling: `file` of the tree at the line that assigns `slot`.
    const auto filled = [&](const std::string& file, const std::string& slot) {
        const int line = line_of(tree + "/" + file, "npc_hooks::" + slot + " =");
        EXPECT_GT(line, 0) << file << " fills no " << slot;
        return Filled{file, line, fillings::filling_at(pass, tree + "/" + file, line)};
    };
    // One entry added to the greeters' list: `file` of the tree at the line that adds it.
    const auto added = [&](const std::string& file) {
        const int line = line_of(tree + "/" + file, "npc_hooks::add_greeter(");
        EXPECT_GT(line, 0) << file << " adds no greeter";
        return Filled{file, line, fillings::filling_at(pass, tree + "/" + file, line)};
    };
    const std::string declared = "npcs/npc_slots.cpp";
    const std::string own = "npcs/npc_slots.cpp (floor " + std::to_string(floor_of("npcs")) + ")";
    struct Case {
        const char* what;
        SlotSeen slot;
        std::vector<std::string> faults;  // each the start of one fault, in order
    };
    const std::vector<Case> cases = {
        {"a function of its own floor, named",
         {declared, false, false, {filled("game/wiring.cpp", "save_all")}},
         {"at game/wiring.cpp:" + std::to_string(filled("game/wiring.cpp", "save_all").line) +
          ", filled with what its own floor"}},
        {"a lambda calling its own floor",
         {declared, false, false, {filled("game/wiring.cpp", "lift_curse")}},
         {"at game/wiring.cpp:" + std::to_string(filled("game/wiring.cpp", "lift_curse").line) +
          ", filled with what its own floor"}},
        {"the game's own function", {declared, false, false, {filled("game/wiring.cpp", "game_exit")}}, {}},
        {"in its own file",
         {declared, false, false, {filled("npcs/npc_slots.cpp", "portrait")}},
         {"filled in its own file, at npcs/npc_slots.cpp:"}},
        {"from its own floor, then from above",
         {declared,
          false,
          false,
          {filled("npcs/npc.cpp", "ghosts"), filled("holiday/holiday_hooks.cpp", "ghosts")}},
         {"filled in 2 places: npcs/npc.cpp:", "declared in " + own + ", filled at npcs/npc.cpp:"}},
        {"from above, then again from above",
         {declared,
          false,
          false,
          {filled("game/wiring.cpp", "ghosts"), filled("holiday/holiday_hooks.cpp", "ghosts")}},
         {"filled in 2 places: game/wiring.cpp:"}},
        {"from above twice from one place",
         {declared, false, false, {filled("game/wiring.cpp", "game_exit")}, 2},
         {"filled 2 times at game/wiring.cpp:"}},
        {"from above, then from its own floor by a new game's clear",
         {declared, false, false, {filled("game/wiring.cpp", "ghosts")}, 1, {filled("npcs/npc.cpp", "ghosts")}},
         {"filled again after the wiring, at npcs/npc.cpp:"}},
        {"with a wrapper of the root's that only says a line",
         {declared, false, false, {filled("game/wiring.cpp", "greet")}},
         {"at game/wiring.cpp:" + std::to_string(filled("game/wiring.cpp", "greet").line) +
          ", filled with what its own floor (" + std::to_string(floor_of("npcs")) + ") may call itself: it reaches core/speaking.h"}},
        {"from a folder on no floor",
         {declared, false, false, {filled("fuzz/fuzz_greetings.cpp", "portrait")}},
         {"declared in npcs/npc_slots.cpp, filled at fuzz/fuzz_greetings.cpp:"}},
        {"never filled", {declared, true, false, {}}, {"never filled by the start-up"}},
        {"at its initialiser",
         {declared, false, true, {}},
         {"never filled by the start-up, only its initialiser"}},
        {"where the record cannot tell",
         {declared, false, false, {Filled{}}},
         {"filled where the record cannot tell"}},
        {"a list added to from above, and from the root with what its own floor may call",
         {declared, false, false, {added("holiday/holiday_hooks.cpp"), added("game/wiring.cpp")}, 2, {}, true},
         {"at game/wiring.cpp:" + std::to_string(added("game/wiring.cpp").line) + ", filled with what its own floor"}},
        {"a list added to from its own floor",
         {declared, false, false, {added("npcs/npc.cpp")}, 1, {}, true},
         {"declared in " + own + ", filled at npcs/npc.cpp:"}},
        {"a list added to twice from one place",
         {declared, false, false, {added("holiday/holiday_hooks.cpp")}, 2, {}, true},
         {"added 2 times from 1 place"}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> found = faults_of(c.slot, tree);
        ASSERT_EQ(found.size(), c.faults.size()) << c.what << ":\n" << testing::PrintToString(found);
        for (std::size_t i = 0; i < found.size(); ++i)
            EXPECT_TRUE(found[i].starts_with(c.faults[i])) << c.what << ": " << found[i];
    }
    const std::vector<Kept> kept = {{"npc_hooks::save_all", "a slot made a direct call since"},
                                    {"npc_hooks::game_exit", "needs no keeping"},
                                    {"npc_hooks::pump", "a device"},
                                    {"npc_hooks::table.", "a table of slots, one of which needs keeping"},
                                    {"npc_hooks::passing.", "a table of slots none of which needs keeping"},
                                    {"npc_hooks::gone.", "a table of slots no longer there"}};
    EXPECT_EQ(stale_kept(kept,
                         {"npc_hooks::game_exit", "npc_hooks::pump", "npc_hooks::table.greet",
                          "npc_hooks::table.wave", "npc_hooks::passing.greet", "npc_hooks::gone"},
                         {"npc_hooks::game_exit", "npc_hooks::table.greet", "npc_hooks::passing.greet"}),
              (std::vector<std::string>{"npc_hooks::save_all is kept but no longer a slot",
                                        "npc_hooks::game_exit is kept but needs no keeping",
                                        "npc_hooks::passing. is kept but needs no keeping",
                                        "npc_hooks::gone. is kept but no longer a slot"}));
    // The function pointers the root fills: the platform's quick voice and its table's beep past the
    // record, and a beep the root declares by hand; the pump, the record's slot; the table's volume
    // and the loudness, data; the root's own.
    const auto past = [&](const std::string& name) {
        return "game/wiring.cpp:" + std::to_string(line_of(tree + "/game/wiring.cpp", name + " =")) + " fills " +
               name + ", a function pointer of audio/quick_voice.h (floor " + std::to_string(floor_of("audio")) +
               "), from floor " + std::to_string(floor_of("game")) + ": a slot the hook record does not hold";
    };
    const std::string by_hand = "game/wiring.cpp:" +
                                std::to_string(line_of(tree + "/game/wiring.cpp", "audio_hooks::quick_beep =")) +
                                " fills audio_hooks::quick_beep, a function pointer declared by hand in game/wiring.cpp";
    const std::vector<std::string> pointers =
        unrecorded_pointers(pass.pointers, {{"audio_hooks::pump", "audio/quick_voice.cpp"}}, tree);
    const std::string browser = "game/wiring.cpp:" +
                                std::to_string(line_of(tree + "/game/wiring.cpp", "browser::hooks.open =")) +
                                " fills browser::hooks.open, a std::function of base/browser.h (floor " +
                                std::to_string(floor_of("base")) + "), from floor " + std::to_string(floor_of("game")) +
                                ": a slot the hook record does not hold";
    ASSERT_EQ(pointers.size(), 4u) << testing::PrintToString(pointers);
    EXPECT_EQ(pointers[0], past("audio_hooks::quick_voice"));
    EXPECT_EQ(pointers[1], past("audio_hooks::table.beep"));
    EXPECT_TRUE(pointers[2].starts_with(by_hand)) << pointers[2];
    EXPECT_EQ(pointers[3], browser);
}


// The pass reads clang's answer with patterns over its text. Where clang's wording changes, so that
// the patterns would read no filling and no pointer and the check find nothing to fail on, the
// reading tells it among the pass's errors instead: the answer over the tree's wiring, each time
// with one of its forms worded otherwise.
TEST(HookRecord, an_answer_of_clang_worded_otherwise_is_told_rather_than_read_as_nothing) {
    if (!have_clang_query()) {
        if (clang_pass::in_ci()) FAIL() << "clang-query is not installed, and CI runs the hook record's clang pass";
        GTEST_SKIP() << "clang-query is not installed";
    }
    const std::string tree = std::string(GRAVINDOR_SOURCE_DIR) + "/tests/floors/fixtures/hooks";
    const std::string answer = fillings::answer_of(tree + "/game/wiring.cpp", "game/wiring[.]cpp$", "",
                                                   "-std=c++20 -I'" + tree + "' -I'" + GRAVINDOR_SOURCE_DIR + "'");
    const fillings::Pass whole = fillings::read_answer(answer);
    ASSERT_EQ(whole.errors, std::vector<std::string>{}) << "the answer as clang words it is read whole";
    ASSERT_FALSE(whole.pointers.empty());
    struct Case {
        const char* what;
        std::regex from;
        const char* to;
    };
    const Case cases[] = {
        {"the count of a query's matches", std::regex(R"(^([0-9]+) match(es)?\.$)"), "$1 results."},
        {"a binding's note", std::regex(R"re(: note: "(\w+)" binds here$)re"), ": note: \"$1\" is bound here"},
        {"a binding's place", std::regex(R"(^(/[^:]+):([0-9]+):([0-9]+): note:)"), "$1($2,$3): note:"},
    };
    for (const Case& c : cases) {
        std::string worded;
        bool changed = false;
        std::size_t at = 0;
        while (at < answer.size()) {
            std::size_t end = answer.find('\n', at);
            if (end == std::string::npos) end = answer.size();
            const std::string line = answer.substr(at, end - at), reworded = std::regex_replace(line, c.from, c.to);
            changed = changed || reworded != line;
            worded += reworded + "\n";
            at = end + 1;
        }
        ASSERT_TRUE(changed) << c.what << ": the planted answer holds no such form";
        const fillings::Pass read = fillings::read_answer(worded);
        EXPECT_TRUE(std::any_of(read.errors.begin(), read.errors.end(),
                                [](const std::string& e) { return e.starts_with("clang's answer read nothing"); }))
            << c.what << ": " << testing::PrintToString(read.errors);
    }
}

// The game's own record after its wiring, with the seasons' ghosts filled again the way a new game's
// clear in npcs/ would: once from a new place, then twice more from one place. The check reads each
// refill, and a slot the wiring filled once is filled once.
TEST(HookRecord, a_slot_filled_again_after_the_wiring_is_seen_by_the_record) {
    gravindor::wired_hook_table();
    const auto ghosts = std::find_if(hook_slots::slots().begin(), hook_slots::slots().end(),
                                     [](const hook_slots::Slot& s) { return s.name == "greet_hooks::ghosts"; });
    ASSERT_NE(ghosts, hook_slots::slots().end());
    const AfterWiring wired{ghosts->fillings(), ghosts->times_filled()};
    EXPECT_EQ(wired.times, 1u) << "the wiring fills the ghosts once";
    const fillings::Pass none;
    EXPECT_TRUE(seen(*ghosts, wired, none).refilled.empty());
    const auto refill = [] { gravindor::greet_hooks::ghosts = [] { return std::vector<gravindor::GhostView>(); }; };
    refill();
    const int line = __LINE__ - 2;
    const SlotSeen once = seen(*ghosts, wired, none);
    ASSERT_EQ(once.refilled.size(), 1u);
    EXPECT_EQ(once.refilled[0].file, "tests/floors/test_hook_record.cpp");
    EXPECT_EQ(once.refilled[0].line, line);
    const AfterWiring refilled{ghosts->fillings(), ghosts->times_filled()};
    refill();
    refill();
    const SlotSeen again = seen(*ghosts, refilled, none);
    ASSERT_EQ(again.refilled.size(), 1u) << "the same place, filled again, is still a refill";
    EXPECT_EQ(again.refilled[0].line, line);
    EXPECT_EQ(ghosts->times_filled(), refilled.times + 2);
}

}  // namespace
}  // namespace floors_test
