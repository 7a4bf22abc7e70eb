#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/assets.h"
#include "audio/mixer.h"
#include "audio/sounds.h"
#include "base/errlog.h"
#include "base/hook_slots.h"
#include "base/plain_file.h"
#include "base/threads.h"
#include "builder/builder.h"
#include "combat/combat.h"
#include "combat/combatant.h"
#include "core/speaking.h"
#include "game/game.h"
#include "core/game_reset.h"
#include "game/idle_look.h"
#include "holiday/holiday_props.h"
#include "menus/menus.h"
#include "props/fixture_props.h"
#include "props/hanging_props.h"
#include "props/props.h"
#include "sensing/sensing.h"
#include "sevenz/sevenz.h"
#include "speech/voice.h"
#include "update/update_check.h"
#include "view3d/startup3d.h"
#include "window/screen.h"
#include "window/window.h"
#include "world/maps.h"
#include "world/world_objects.h"

namespace gravindor {

namespace {

void make_updater() {
    updates = std::make_unique<update_check::Updater>(
        window::title, window::ver_num, window::current_version, tables::DOCS_link,
        "Gravindor for Windows.zip", "setup gravindor.exe", "change log.html", window::devmode != 0);
}

// The start-up's installing of the update checker and every module's hooks, for the game and for
// the hook table alike.
void install_game_wiring() {
    make_updater();
    install_all_hooks();
}

struct ArchiveFault {
    std::string file;
    bool missing = false;
};

// The archive a failure of the start-up's loading came from: one that is not there, else the one
// the archive reader's message names (it begins with the archive's path, and the tables put the
// member's name before it). Nothing for a failure of anything else.
std::optional<ArchiveFault> archive_fault(const std::string& failure) {
    const std::filesystem::path archives[] = {assets::archive_location(), sounds::archive_location()};
    for (const auto& archive : archives) {
        std::error_code ec;
        if (!std::filesystem::exists(window::rel_path("/" + archive.generic_string()), ec))
            return ArchiveFault{archive.generic_string(), true};
    }
    for (const auto& archive : archives)
        if (failure.rfind(archive.string() + ": ", 0) == 0 ||
            failure.find(": " + archive.string() + ": ") != std::string::npos)
            return ArchiveFault{archive.generic_string(), false};
    return std::nullopt;
}

// A missing or damaged archive is no fault of the program: the player is told which file it is and
// what to do, the cause goes to the errors log, and the game ends with status 1 without the crash
// report. Anything else goes on to the crash handler.
[[noreturn]] void refuse_broken_archive(const std::string& failure) {
    const std::optional<ArchiveFault> fault = archive_fault(failure);
    if (!fault) throw;
    const std::string state = fault->missing ? "missing" : "damaged";
    errlog::log("gravindor", fault->file + " is " + state + ", the game must be reinstalled: " + failure);
    const std::string line = "The file " + fault->file + " is " + state + ". Please reinstall Gravindor.";
    try {
        window::talk(line);
    } catch (const std::exception&) {
        window::screen_reader_talk(line);
    }
    throw window::ProgramExit{1};
}

// A machine the game cannot be played on (no sound device, no display): the reason in plain words
// on the terminal and in the errors log, and the game ends with status 1.
[[noreturn]] void refuse_machine(const std::string& reason) {
    const std::string line = "Gravindor cannot start: " + reason;
    errlog::log("gravindor", line);
    // The start-up has sent standard error to the errors log by now; the terminal gets it too.
    errlog::restore_stderr();
    std::cerr << line << std::endl;
    throw window::ProgramExit{1};
}

// A full or read-only disk shows in the free room its file system reports, before any write fails.
std::optional<std::string> disk_fault(const std::string& folder) {
    struct statvfs fs {};
    if (::statvfs(folder.c_str(), &fs) != 0) return std::nullopt;
    if (fs.f_flag & ST_RDONLY) return plain_file::words_for(EROFS);
    if (fs.f_bavail == 0) return plain_file::words_for(ENOSPC);
    return std::nullopt;
}

// The game's folder is left out of what is told: "data/Errors.log is a folder".
std::string within_game(std::string why) {
    const std::string here = window::rel_path("/");
    for (std::size_t at = why.find(here); at != std::string::npos; at = why.find(here)) why.erase(at, here.size());
    return why;
}

// The transcript and the errors log are where a player who cannot see the screen finds what was
// said and what went wrong. When either cannot be kept the player is told now, spoken and on the
// terminal, and play goes on without it.
void tell_unkept_files() {
    const std::optional<std::string> disk = disk_fault(window::rel_path("/data"));
    std::optional<std::string> log = errlog::fault();
    if (!log) log = disk;
    std::optional<std::string> transcript = window::transcript_fault();
    if (!transcript) transcript = disk;
    std::vector<std::string> lines;
    if (log && transcript && *log == *transcript) {
        lines.push_back("Neither the errors log nor the transcript can be written: " + within_game(*log) +
                        ". You can play, but nothing the game says or meets will be written down.");
    } else {
        if (log)
            lines.push_back("The errors log cannot be written: " + within_game(*log) +
                            ". You can play, but problems will not be written down.");
        if (transcript)
            lines.push_back("The transcript of what the game says cannot be written: " + within_game(*transcript) +
                            ". You can play, but there will be no text of it.");
    }
    for (const std::string& line : lines) {
        errlog::log("gravindor", line);
        errlog::to_terminal(line + "\n");
        talk(line);
    }
}

// A TERM signal during the start-up ends it between two of its steps, with status 0: no game is
// in play yet, so nothing is lost.
void end_if_told_to() {
    if (threads::term_signals() > 0) throw window::ProgramExit{0};
}

}  // namespace

void shutdown_speech() {
    if (window::speech) window::speech->shutdown();
}

void startup(const window::LoadOptions& options) {
    view3d::install_into_game();
    // The prop tables, before anything can draw a prop or list the kinds; later registrations
    // (wall hangings, fixtures, the seasons) extend them in this order.
    props::register_furniture();
    props::register_hangings();
    fixture_props::register_fixtures();
    holiday_props::register_props();
    // The sound archive is read and decoded while the window and its OpenGL context open; the
    // sound tables' load below takes the result. A start-up that ends before then waits for it.
    struct DropSoundLoad {
        ~DropSoundLoad() { sounds::drop_load(); }
    } drop_sound_load;
    window::LoadOptions load_options = options;
    load_options.once_locked = [] { sounds::begin_load(); };
    window::LoadResult loaded{};
    try {
        loaded = window::load(load_options);
    } catch (const mixer::Error& e) {
        refuse_machine("no sound device could be opened (" + std::string(e.what()) +
                       "). Gravindor is played by ear: connect speakers or headphones and start it again.");
    } catch (const screen::NoDisplay& e) {
        refuse_machine(std::string(e.what()) +
                       ". Start Gravindor on a desktop, where its window can take keys.");
    } catch (const std::exception&) {
        // The window module comes up before the fatal-error hooks, so what else stops it is
        // reported here the same way, and the game ends with status 1.
        fatal_report("the start-up", threads::describe_current_exception());
        throw window::ProgramExit{1};
    }
    if (loaded == window::LoadResult::already_running) throw window::ProgramExit{0};
    end_if_told_to();
    mixer::set_num_channels(mixer::CHANNELS_OF_THE_GAME);
    install_fatal_hooks();
    tell_unkept_files();

    try {
        if (builder_door_open) builder::go_on_from_the_last_export();
        sounds::load();
        end_if_told_to();
        tables::load();
        build_spell_tables();
        install_game_wiring();
        hook_slots::check_installed();
        sort_spell_lists(tables::spell_list);
        end_if_told_to();

        load_maps(assets::load_json("worlds.json"));
        // A world without a map cannot be played.
        (void)world_list.at(0);
        // The first game starts as every later one does, from one reset; its world is placed here.
        game_reset::new_game();
        end_if_told_to();
        // Under the lock, so a second copy never takes a running copy's write for a leftover.
        clear_unfinished_saves();
        setup = setup_options::from_settings_file();
        // The world's own members of the archive (chests, people, scenes) are read here.
        pop_game();
        end_if_told_to();
    } catch (const sevenz::Error& e) {
        end_if_told_to();
        refuse_broken_archive(e.what());
    } catch (const assets::ArchiveNotFound& e) {
        refuse_broken_archive(e.what());
    } catch (const tables::LoadError& e) {
        refuse_broken_archive(e.what());
    } catch (const std::exception&) {
        // The sound decoding stops at a TERM signal rather than finish work no one will hear.
        end_if_told_to();
        throw;
    }

    hand_over();
    prewarm_menu_lines(title_entries(), options_list());
    end_if_told_to();
    if (setup.update_check) updates->start();
    if (!window::devmode) sounds::do_logo();
    welcome();
    if (setup.update_check) check_version(true);
    if (const std::optional<std::string> fault = saves_folder_fault()) {
        // Play goes on; every save tried is told it was not written.
        errlog::log("save", "adventures cannot be saved: " + *fault);
        const std::string line = "Your adventures cannot be saved: " + *fault + ". You can play, but nothing will be kept.";
        errlog::to_terminal(line + "\n");
        talk(line);
    }
    talk(find_restore_files().empty() ? GREETING_NEW : GREETING_RETURNING);
    start_menu();

    // The channel reservation for speech outlives the restart; the decoded sounds stay playable.
    mixer::quit();
    mixer::init(44100, mixer::SIGNED_16_BIT, 2, 2048);
    mixer::set_num_channels(mixer::CHANNELS_OF_THE_GAME);
    player.last_bg_music.reset();
    background_music(map_music(player.location), -1);
    menu_hooks::game_started = 1;
    player.maps = non_dungeon_map_names();
    player.repelling = 0;
}

std::string wired_hook_table() {
    install_thread_failure_hook();
    view3d::install_into_game();
    install_game_wiring();
    try {
        hook_slots::check_installed();
    } catch (const std::logic_error&) {
        // A debug build refuses an unset slot; the table still says which.
    }
    return hook_slots::table();
}

void outer_loop() {
    for (;;) {
        try {
            map_screen_loop();
        } catch (const GameOverAbort&) {
            // The game over has carried out the player's choice; play goes on from there.
        } catch (const sevenz::Error& e) {
            // A member read in play (a scene, a map's people) is told as one read at start-up is.
            refuse_broken_archive(e.what());
        }
    }
}

int run(const window::LoadOptions& options) {
    threads::take_term_signals();
    try {
        startup(options);
        outer_loop();
    } catch (const window::ProgramExit& exit) {
        shutdown_speech();
        return exit.status;
    }
}

}  // namespace gravindor
