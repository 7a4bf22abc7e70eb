// Every piece of mutable state the game keeps at namespace scope, in one record. Each file registers
// its own state next to where it is defined, with what puts it back and when; a new game and a fresh
// process walk the record instead of a list kept by hand, so a variable added to a file is cleared
// as soon as it is registered, and the record's test names one that is not.
//
// Hook slots are on the hook record (base/hook_slots.h) and are put back with it; they need no entry
// here.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace state_record {

// How long a piece of state lasts, and so which walk puts it back.
enum class Lasts {
    // One game's: a new game, a restore and a return to the title clear it.
    game,
    // The process's (what start-up loads, opens or installs): a fresh process, which a test case
    // starts from, puts it back after the new game.
    process,
    // Neither: a lock, a handle or a count that no game and no test case may reset. Its entry says why.
    kept,
};

// Where in a walk an entry's clear comes. The order matters where one clear reads another's state:
// what points at things goes before the things, a device's users before the device. Within a
// stage the entries are cleared by registering file, and within a file in the order it registered
// them: never in the order the units' statics happen to be made in, which the link decides.
enum class Stage {
    // A new game's walk.
    show,            // the show first: it plays over the sounds that follow things
    sound_and_view,  // the sounds following things, the 3D scene's records of them
    worked_out,      // what was worked out from the maps (terrain, footsteps, plans)
    people,          // the idle look-around's standstill, greetings, what the people said
    hero,            // the hero and the bag
    builder,         // the builder's walks begun over the old world
    world,           // the world's things, placed again as start-up placed them
    // A fresh process's walk, after the new game's.
    placed_world,  // a test's own world, unplaced before the new game runs
    sound_setup,   // the world's sound set-up and the show's installing, before the view they follow
    views,         // the 3D view and what it installed, before the positional audio it follows
    audio3d,       // the positional audio, before the mixer whose hooks it holds
    window,        // the window module, then the screen
    speech,        // the speech engine's idle hooks, before the mixer it plays on
    screen,
    made_sounds,  // the sounds made from the containers, before the sounds they were made into
    sounds,       // the sounds made and loaded, before the mixer that made them
    mixer,
    pictures,  // portraits, sprites, creature names, prop tables, the errors log's redirection
    spatial,   // the positional sound a whole game started, after its device is down
    data,      // the maps, the data tables, what start-up read from files
    hooks,     // the hook slots, before the wrappers the slots below put on them come off
    slots,     // the keys, the clock, the game state, the title, the builder, the options' helpers
    reports,   // what is logged once a process
};

struct Entry {
    std::vector<std::string> names;  // as written in code, with their namespace: "world_sound::season_cache"
    std::vector<const void*> variables;  // each named variable itself, in the order of the names
    Lasts lasts = Lasts::game;
    Stage stage = Stage::world;
    // What puts them back; none for kept state. The files whose state one function puts back each
    // register theirs with it, and a walk runs it once, where its first entry falls.
    void (*clear)() = nullptr;
    std::string why;              // for kept state: why nothing resets it
    std::string file;             // the registering file, from the source folder down, which defines them
};

// Registers one file's state: the variables themselves, and their names (as GRAVINDOR_STATE spells
// them) under "<prefix><name>", with the clear that puts them back, or, kept, with why nothing does.
// Made as its file's statics are, so the record is whole before main. `file` is the registering one
// (the macros give __FILE__), which is the file that defines the variables.
class Register {
  public:
    template <class... T>
    Register(const char* file, const char* prefix, const char* names, Lasts lasts, Stage stage,
             void (*clear)(), T&... variables) {
        static_assert(sizeof...(T) > 0, "an entry names the variables it puts back");
        enrol(file, prefix, names, lasts, stage, clear, "", {std::addressof(variables)...});
    }
    template <class... T>
    Register(const char* file, const char* prefix, const char* names, const char* why, T&... variables) {
        static_assert(sizeof...(T) > 0, "an entry names the variables it keeps");
        enrol(file, prefix, names, Lasts::kept, Stage::reports, nullptr, why, {std::addressof(variables)...});
    }
    Register(const Register&) = delete;
    Register& operator=(const Register&) = delete;

  private:
    static void enrol(const char* file, const char* prefix, const char* names, Lasts lasts, Stage stage,
                      void (*clear)(), const char* why, std::vector<const void*> variables);
};

// GRAVINDOR_STATE("world_sound::", Lasts::game, Stage::worked_out, clear_fn, season_cache, other);
#define GRAVINDOR_STATE(prefix, lasts, stage, clear, ...)                                                    \
    ::state_record::Register(__FILE__, prefix, #__VA_ARGS__, ::state_record::lasts, ::state_record::stage, \
                             clear, __VA_ARGS__)
// GRAVINDOR_STATE_KEPT("errlog::", "the open log file outlives every game and case", log_fd);
#define GRAVINDOR_STATE_KEPT(prefix, why, ...) \
    ::state_record::Register(__FILE__, prefix, #__VA_ARGS__, why, __VA_ARGS__)

// Every entry, by registering file, and within a file in the order it registered them.
const std::vector<Entry>& entries();

// Runs the clear of every entry that lasts a game, stage by stage.
void clear_game();
// Runs the clear of every entry that lasts the process, stage by stage: the placed-world stage alone
// before the new game, every other stage after it (a fresh process runs the one, clear_game, the other).
void clear_process(bool before_new_game);

// Every registered name, one a line, with how long it lasts and its file: for `gravindor --state`
// and the record's test.
std::string table();

// The names a registering macro spelled ("a, b") under their prefix; the hook record's too.
std::vector<std::string> split_names(const char* prefix, const char* names);
// A source file's path from the source folder down, as the records show it.
std::string source_file(const char* file);

}  // namespace state_record
