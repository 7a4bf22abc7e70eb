// Whole-game journeys: the program as the play command starts it, on the staged demo world, in
// process (virtual clock, seeded random source, recording mixer, scripted keys, recording screen
// reader). A journey is a list of named steps; each step waits for what the game must have said
// before its keys go in, so a journey that breaks names the step and the line it was waiting for.
// Every journey is played in two views: flat on the headless screen (test_journeys), and with the
// 3D view up on the test's X display and the positional sound on a loopback device, mixed as the
// game's clock runs (test_window3d, which compiles the same journeys).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "audio3d/audio3d.h"
#include "audio3d/concert.h"
#include "audio/mixer.h"
#include "game/game.h"
#include "holiday/holiday.h"
#include "world/maps.h"
#include "menus/menus.h"
#include "npcs/npc.h"
#include "base/pyvalue.h"
#include "base/rng.h"
#include "tables/tables.h"
#include "core/speaking.h"
#include "tests/support/fight_keys.h"
#include "tests/support/gl_display.h"
#include "tests/support/headless.h"
#include "sensing/sensing.h"
#include "story/flags.h"
#include "story/triggers.h"
#include "view3d/view3d.h"
#include "window/events.h"
#include "window/screen.h"
#include "window/window.h"
#include "window/speech_routing.h"
#include "world/world_objects.h"
#include "tests/support/build_dirs.h"

namespace journeys {

using namespace gravindor;
namespace fs = std::filesystem;

// What a file holds, byte for byte ("" where it cannot be read).
inline std::string bytes_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// What the game's errors log holds.
inline std::string errors_log() {
    return bytes_of(window::rel_path("/data/Errors.log"));
}

// The least of a saved game: the hero `name` in the throne room, holding `gold`.
inline PyValue save_of(const std::string& name, int gold) {
    PyValue save = PyValue::dict();
    auto& d = save.as_dict();
    d.set("name", name);
    d.set("player_coords", PyValue::list({5, 9}));
    d.set("location", "Throne room");
    d.set("hp", PyValue::list({14, 14}));
    d.set("map", 0);
    d.set("gold", gold);
    d.set("gametime", PyValue::list({6, 0}));
    return save;
}

// The view the journeys of a test program are played in: the window3d program, which compiles the
// journeys again, builds them for the 3D view.
enum class View { flat, in_3d };
#ifdef GRAVINDOR_JOURNEYS_IN_3D
inline constexpr View journey_view = View::in_3d;
#else
inline constexpr View journey_view = View::flat;
#endif

// The hero set down on (x, y) of map `map` facing `facing`, back on the walk.
inline void set_down(int map, int x, int y, const std::string& facing) {
    player.map = map;
    player.location = &world_list[static_cast<std::size_t>(map)];
    player.coords = {x, y};
    player.facing = facing;
    return_to_main();
}

// No fights, and the places' scenes taken as seen.
inline void no_fights_and_scenes_seen() {
    for (const Record& scene : tables::scenes_list)
        if (scene && scene->contains("trigger")) player.seen_scenes.push_back(scene->value("id", ""));
    for (std::size_t m = 0; m < world_list.size(); ++m) {
        Json& info = *world_list[m].info;
        info["monsters"] = info["night_monsters"] = Json::array();
        if (info.contains("zone_dicts"))
            for (Json& zone : info["zone_dicts"])
                zone["monsters"] = zone["night_monsters"] = Json::array();
    }
}

// Nothing but the walk: no fights, the places' scenes taken as seen, what a step sets off once
// (a purse on the road, a slime out of the ditch) spent as a walk there leaves it, and everyone
// standing still, so only the places and who stands in them are in the way.
inline void nothing_but_the_walk() {
    no_fights_and_scenes_seen();
    for (const std::string& fired : trigger_flags_the_world_sets()) set_flag(fired);
    grid_map* const was = player.location;
    for (std::size_t m = 0; m < world_list.size(); ++m) {
        player.location = &world_list[m];
        for (item* i : workout_items()) {
            if (auto* n = dynamic_cast<npc*>(i)) n->wander = Json();
            // A guardian walked into only bars the way, with no fight.
            if (auto* o = dynamic_cast<obstacle*>(i); o && o->type == "guardian") o->type = "blocker";
        }
    }
    player.location = was;
}

inline bool in_3d() {
    return journey_view == View::in_3d;
}

class Journey : public ::testing::Test {
  protected:
    void SetUp() override {
        if (in_3d()) {
            testsupport::gl_display();
            ::unsetenv("GRAVINDOR_FLAT");
            // A small window and few rasteriser threads: Mesa's software renderer draws every frame
            // of the game's clock, and several test programs share the machine's cores.
            ::setenv("GRAVINDOR_W", "320", 0);
            ::setenv("GRAVINDOR_H", "200", 0);
            ::setenv("LP_NUM_THREADS", "2", 0);
            audio3d::open_device = [] { return audio3d::Device::open_loopback(kLoopbackRate, false); };
            start_in_3d();
        } else {
            game_.start("journey", lines, 4000);
            keys = game_.keys;
            // A journey listens; a copy of every frame it is never shown costs more than the
            // frame's drawing. A journey that looks at what was drawn asks for them again.
            screen::keep_presented_frames(false);
        }
        events::add_read_wrapper([this](const events::Read& read, const events::Reader& previous) {
            listen();
            return previous(read);
        });
        rng::seed(24);
        const fs::path staged = fs::path(test_support::game_dir()) / "data";
        ASSERT_TRUE(fs::exists(staged / "assets.7z") && fs::exists(staged / "sfx.7z"))
            << "the staged game folder has no archives; build the content first: " << staged;
        for (const char* name : {"assets.7z", "sfx.7z", "mirthwickBlue.png"})
            fs::copy_file(staged / name, root() / "data" / name, fs::copy_options::overwrite_existing);
        // No update check reaches the network.
        PyValue settings = PyValue::dict();
        settings.as_dict().set(PyValue(std::string("update_check")), PyValue(false));
        window::pack(settings, "/data/settings.mbs");
        // The narrator is the recording screen reader; no voice engine starts.
        window::speech_hooks.startup = nullptr;
        window::piper_on = [] { return false; };
    }
    void TearDown() override {
        if (in_3d()) view3d::stop();
        game_.stop();
        folder_3d_.reset();
    }

    // Where the spoken lines and the played sounds stood when a step began.
    struct Mark {
        std::string step;
        std::size_t line = 0;
        std::size_t sound = 0;
    };

    // Begins a step once `ready` holds (at once without it); the next key scripted belongs to it.
    // While the game waits out a sound or a line (a chest's creak before what it held is told), the
    // window goes on drawing but the game has not come back for keys: no step begins then, so what
    // the game says when it does come back belongs to the step that caused it.
    events::ScriptedSource& step(const std::string& name, std::function<bool()> ready = nullptr) {
        ++scheduled_;
        keys->when([this, name, ready] {
            if (events::in_spoken_wait()) return false;
            if (ready && !ready()) return false;
            marks.push_back({name, lines.size(), mixer::recorded().size()});
            ++*steps_begun_;
            return true;
        });
        return *keys;
    }
    // Begins a step once the game has said `line` since the step before began.
    events::ScriptedSource& step_after(const std::string& name, const std::string& line) {
        const std::size_t previous = scheduled_ == 0 ? npos : scheduled_ - 1;
        return step(name, [this, line, previous] { return said_since(line, previous); });
    }
    // Presses `key` once the game has said `prompt`, as the first key of a new step.
    void press_after(const std::string& name, const std::string& prompt, SDL_Keycode key = SDLK_RETURN) {
        step_after(name, prompt).after(0.3).press(key);
    }
    // The 3D view hands the game to the seasons at start-up and asks them for the date on its first
    // frame; a flat journey does both in a step of its own once the throne room is reached.
    void start_the_season() {
        step("the season starts", [this] {
            if (!said_since("Throne room", npos)) return false;
            holiday::install(game_context());
            holiday::poll();
            return true;
        }).press(SDLK_UNKNOWN);
    }
    // The 3D view would start the positional audio and the concerts at start-up; a flat journey
    // that hears a concert starts them in a step of its own, once the throne room is reached.
    void start_concerts() {
        step("the 3D sound starts", [this] {
            if (!said_since("Throne room", npos)) return false;
            // With the 3D view up the game has started them already, on the loopback device.
            if (!audio3d::spatial) {
                audio3d::start(game_context(), [] { return audio3d::Device::open_loopback(44100, true); });
                concert::install(game_context());
            }
            return true;
        }).press(SDLK_UNKNOWN);
    }
    // The hero set down in the fields south of Emberwick, trained as given, where the fields' own
    // creatures are met by walking: there a step brings a fight one time in twenty (one in ten by
    // night), so a walk of some seconds meets one; the road itself brings them far more seldom.
    void in_the_fields(int strength, int agility, int hp, const std::string& facing = "right") {
        for (Json& zone : (*world_list[3].info)["zone_dicts"])
            if (zone.value("name", "") == "Emberwick fields") {
                zone["monster_chance"] = 95;
                zone["night_monster_chance"] = 90;
            }
        player.map = 3;
        player.location = &world_list[3];
        player.coords = {34, 52};
        player.facing = facing;
        player.strength = strength;
        player.agility = agility;
        player.hp = {hp, hp};
    }
    // The hero set down on a tile by hand, for the stretches a journey does not walk.
    void place(const std::string& name, int map, int x, int y, const std::string& facing,
               std::function<bool()> ready = nullptr) {
        step(name, [map, x, y, facing, ready] {
            if (ready && !ready()) return false;
            set_down(map, x, y, facing);
            return true;
        }).press(SDLK_UNKNOWN);
    }

    // Every round of a fight: Attack, then the first target, each once its menu is open; and a key
    // for each "Press any key to continue." that a fight's lines end with.
    void attack_every_round() { test_support::attack_every_round(lines); }

    // True when a line holding `part` was said since the last step began.
    bool heard_since_last(const std::string& part) const {
        for (std::size_t i = marks.empty() ? 0 : marks.back().line; i < lines.size(); ++i)
            if (lines[i].find(part) != std::string::npos) return true;
        return false;
    }
    // True when a line holding `part` was said during the step called `step_name`.
    bool heard_in(const std::string& step_name, const std::string& part) const {
        const auto [from, to] = range_of(step_name);
        for (std::size_t i = from; from != npos && i < to && i < lines.size(); ++i)
            if (lines[i].find(part) != std::string::npos) return true;
        return false;
    }
    // True when `line` was said after the step numbered `step_index` began (npos: the whole run).
    bool said_since(const std::string& line, std::size_t step_index) const {
        if (step_index != npos && step_index >= marks.size()) return false;
        const std::size_t from = step_index == npos ? 0 : marks[step_index].line;
        for (std::size_t i = from; i < lines.size(); ++i)
            if (lines[i] == line || lines[i] == narrator_case(line)) return true;
        return false;
    }

    // Runs the game to its end; the exit status, or a failure naming the step the game was in.
    // A step that waits longer than `seconds` of the game's own clock after it began, after the
    // game last said a line and after the reader had read it all, is stuck, however fast or slow
    // the machine draws and runs it: a step waits on what the game says, and a long opening read
    // at a reader's pace is still being said. A game whose clock stands still for kHungSeconds of
    // real time is hung. Either ends the test process, naming the step.
    int play(double seconds = 60) {
        auto over = std::make_shared<std::atomic<bool>>(false);
        struct Done {
            std::shared_ptr<std::atomic<bool>> flag;
            ~Done() { *flag = true; }
        } done{over};
        std::thread([this, seconds, over, begun = steps_begun_, said_at = said_at_] {
            using Wall = std::chrono::steady_clock;
            std::size_t step_seen = begun->load();
            double step_began = game_clock::now(), clock_seen = step_began;
            Wall::time_point clock_moved = Wall::now();
            const char* why = nullptr;
            while (!*over && !why) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                const double now = game_clock::now();
                if (begun->load() != step_seen) {
                    step_seen = begun->load();
                    step_began = now;
                }
                if (now != clock_seen) {
                    clock_seen = now;
                    clock_moved = Wall::now();
                }
                if (now - std::max(step_began, said_at->load()) > seconds) why = "stuck";
                if (Wall::now() - clock_moved > std::chrono::duration<double>(kHungSeconds)) why = "hung";
            }
            if (*over) return;
            std::cout << "the journey is " << why << " in step \""
                      << (marks.empty() ? std::string("start") : marks.back().step) << "\"; the game said:\n"
                      << text_of(lines.size() > 40 ? lines.size() - 40 : 0, lines.size()) << std::flush;
            std::_Exit(1);
        }).detach();
        try {
            const int status = run({.lock_port = 0});
            if (in_3d()) {
                EXPECT_TRUE(heard_3d_) << "the journey was to be played in the 3D view with positional sound, "
                                          "but the view or its loopback sound never came up";
            }
            return status;
        } catch (const events::ScriptExhausted& e) {
            ADD_FAILURE() << "the game waited for keys the journey never gave, in step \""
                          << (marks.empty() ? std::string("start") : marks.back().step) << "\"; said since:\n"
                          << said_in_step(marks.size() ? marks.size() - 1 : 0);
            return -1;
        }
    }

    // Expects `line` to have been said during the step called `name`.
    void expect_said(const std::string& name, const std::string& line) const {
        const auto [from, to] = range_of(name);
        if (from == npos) {
            ADD_FAILURE() << "step \"" << name << "\" never began (the journey reached \""
                          << (marks.empty() ? std::string("start") : marks.back().step) << "\")";
            return;
        }
        for (std::size_t i = from; i < to; ++i)
            if (lines[i] == line || lines[i] == narrator_case(line)) return;
        ADD_FAILURE() << "step \"" << name << "\": the game did not say \"" << line << "\"; it said:\n"
                      << text_of(from, to);
    }
    // Expects a sound whose archive name holds `part` to have started during the step.
    void expect_sound(const std::string& name, const std::string& part) const {
        std::size_t from = npos, to = mixer::recorded().size();
        for (std::size_t i = 0; i < marks.size(); ++i)
            if (marks[i].step == name) {
                from = marks[i].sound;
                if (i + 1 < marks.size()) to = marks[i + 1].sound;
            }
        ASSERT_NE(from, npos) << "step \"" << name << "\" never began";
        std::string heard;
        const std::vector<mixer::Action>& all = mixer::recorded();
        for (std::size_t i = from; i < to && i < all.size(); ++i) {
            if (all[i].kind != mixer::Action::Kind::play && all[i].kind != mixer::Action::Kind::music_play)
                continue;
            if (all[i].sound.find(part) != std::string::npos) return;
            heard += "  " + all[i].sound + "\n";
        }
        ADD_FAILURE() << "step \"" << name << "\": no sound named like \"" << part
                      << "\" played; it played:\n"
                      << heard;
    }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::pair<std::size_t, std::size_t> range_of(const std::string& name) const {
        for (std::size_t i = 0; i < marks.size(); ++i)
            if (marks[i].step == name)
                return {marks[i].line, i + 1 < marks.size() ? marks[i + 1].line : lines.size()};
        return {npos, npos};
    }
    // The lines said during the step called `name` that begin with `start`.
    std::vector<std::string> said_in(const std::string& name, const std::string& start) const {
        const auto [from, to] = range_of(name);
        std::vector<std::string> out;
        for (std::size_t i = from; from != npos && i < to && i < lines.size(); ++i)
            if (lines[i].rfind(start, 0) == 0) out.push_back(lines[i]);
        return out;
    }
    std::string said_in_step(std::size_t index) const {
        return text_of(index < marks.size() ? marks[index].line : 0, lines.size());
    }
    std::string text_of(std::size_t from, std::size_t to) const {
        std::string out;
        for (std::size_t i = from; i < to && i < lines.size(); ++i) out += "  " + lines[i] + "\n";
        return out;
    }

    // The keys from the greeting to the throne room: the prompt, "Start a new adventure", the
    // name, the first gender, "Yes", the first answer to the queen and the last key of the opening.
    // `heard_for` is how long the queen's question is listened to before it is answered.
    void new_game(const std::string& name, double heard_for = 0.3) {
        start_a_new_adventure();
        through_the_opening(name, heard_for);
    }
    // The greeting's prompt and "Start a new adventure" in the title menu.
    void start_a_new_adventure() {
        step("the greeting").at(22).press(SDLK_SPACE);
        step_after("the title menu", "Please choose an option.").after(0.3).press(SDLK_RETURN);
    }
    // A new game from its name on to the queen's question: the name, the first gender and "Yes".
    void up_to_the_queen(const std::string& name) {
        step_after("naming the hero", "What is your name?").after(0.3).type(name);
        keys->after(0.2).press(SDLK_RETURN);
        step_after("choosing a gender", "Select your gender").after(0.3).press(SDLK_RETURN);
        step_after("ready to go", "Are you ready to go?").after(0.3).press(SDLK_RETURN);
    }
    // The opening of a new game, from its name on.
    void through_the_opening(const std::string& name, double heard_for = 0.3) {
        up_to_the_queen(name);
        // The scene's question takes a key only once it has been heard through.
        step("answering the queen", [this] {
            return said_since("How do you answer the queen?", marks.size() - 1) && window::speech_said();
        }).after(heard_for).press(SDLK_RETURN);
        step_after("the opening ends", "Press any key to continue.").after(0.3).press(SDLK_RETURN);
    }

    // The loudest sample the loopback device gave since `loudest` was last set to 0.
    int loudest = 0;

    std::vector<std::string> lines;
    std::vector<Mark> marks;
    events::ScriptedSource* keys = nullptr;

  private:
    static constexpr int kLoopbackRate = 44100;

    // What the headless game sets up, but for the screen: the game opens its 3D window itself.
    void start_in_3d() {
        folder_3d_.emplace("journey3d");
        fs::copy_file(test_support::font_path(), root() / "data" / "Cascadia.ttf");
        game_clock::use_virtual_clock();
        mixer::use_recording_mixer();
        mixer::init();
        mixer::set_num_channels(64);
        TTF_Init();
        keys = &events::use_scripted_source();
        keys->fail_when_exhausted_after(4000);
        window::use_screen_reader(std::make_unique<test_support::RecordingReader>(lines));
    }
    const fs::path& root() const { return folder_3d_ ? folder_3d_->root() : game_.root(); }

    // A loopback device mixes only when asked: it is asked for as much sound as the game's clock
    // has moved on since the last read, so placed sounds play out and end as on a sound card.
    void listen() {
        if (lines.size() != lines_heard_ || !window::speech_said()) {
            lines_heard_ = lines.size();
            *said_at_ = game_clock::now();
        }
        audio3d::Spatial* sp = audio3d::spatial.get();
        if (!sp || !sp->device() || !sp->device()->loopback()) return;
        const double now = game_clock::now();
        if (sp->device() != device_) {
            device_ = sp->device();
            heard_to_ = now;
            heard_3d_ = heard_3d_ || view3d::active;
            return;
        }
        auto frames = static_cast<std::size_t>((now - heard_to_) * kLoopbackRate);
        heard_to_ += static_cast<double>(frames) / kLoopbackRate;
        std::vector<std::int16_t> block;
        while (frames > 0) {
            const std::size_t n = std::min<std::size_t>(frames, 4096);
            block.assign(n * 2, 0);
            device_->render(block);
            for (std::int16_t v : block) loudest = std::max(loudest, std::abs(static_cast<int>(v)));
            frames -= n;
        }
    }

    // Real seconds in which a running game's clock always moves on: it stands still only when the
    // game hangs.
    static constexpr double kHungSeconds = 120;
    // How many steps have begun, for the watchdog of play on its own thread.
    std::shared_ptr<std::atomic<std::size_t>> steps_begun_ = std::make_shared<std::atomic<std::size_t>>(0);
    // When the game last said a line or the reader was last still reading, on the game's clock,
    // for the watchdog; and how many lines had been said then.
    std::shared_ptr<std::atomic<double>> said_at_ = std::make_shared<std::atomic<double>>(0.0);
    std::size_t lines_heard_ = 0;
    audio3d::Device* device_ = nullptr;
    double heard_to_ = 0;
    bool heard_3d_ = false;

    test_support::HeadlessGame game_;
    std::optional<test_support::ScratchFolder> folder_3d_;
    std::size_t scheduled_ = 0;
};

}  // namespace journeys
