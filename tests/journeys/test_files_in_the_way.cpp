// What stands where the game keeps its files, played from the keys: a link, a FIFO or a folder in
// the place of a save's temporary file, the only whole save of a hero beside a save that cannot
// take it, a copy restored under a saved hero's name, and a start-up whose errors log, transcript or
// saves folder cannot be kept. Every file the start-up opens in data/ and saves/ is tried as a
// FIFO, in a game of its own.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "base/pickle.h"
#include "base/plain_file.h"
#include "hero/bag.h"
#include "tests/journeys/journey_fixture.h"
#include "tests/support/file_modes.h"

namespace journeys {
namespace {

std::int64_t gold_in(const fs::path& save) {
    return pickle::read_file(save).as_dict().at("gold").as_int();
}

// The game's thread waiting in the kernel on a FIFO, for a couple of seconds on end, is a hang: it
// is counted, and the FIFOs of the game's folders are opened from here so the game goes on and
// the test can end and say so, rather than hang with it.
class HangGuard {
  public:
    explicit HangGuard(std::vector<fs::path> folders) : folders_(std::move(folders)) {
        thread_ = std::thread([this] { watch(); });
    }
    ~HangGuard() {
        done_ = true;
        thread_.join();
    }
    int hangs() const { return hangs_; }

  private:
    // The game runs on the process's first thread.
    static bool game_waits_on_a_fifo() {
        std::ifstream in("/proc/self/task/" + std::to_string(::getpid()) + "/wchan");
        std::string where;
        std::getline(in, where);
        return where == "wait_for_partner" || where.starts_with("pipe_") || where.starts_with("fifo");
    }
    void watch() {
        int waiting = 0;
        while (!done_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            waiting = game_waits_on_a_fifo() ? waiting + 1 : 0;
            if (waiting < 10) continue;
            ++hangs_;
            waiting = 0;
            for (const fs::path& folder : folders_) {
                std::error_code ec;
                for (const auto& entry : fs::directory_iterator(folder, ec)) {
                    if (plain_file::kind_at(entry.path()) != "a FIFO") continue;
                    const int fd = ::open(entry.path().c_str(), O_RDWR | O_NONBLOCK);
                    if (fd < 0) continue;
                    char buf[65536];
                    for (int i = 0; i < 10; ++i) {
                        while (::read(fd, buf, sizeof buf) > 0) {
                        }
                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    }
                    ::close(fd);
                }
            }
        }
    }
    std::vector<fs::path> folders_;
    std::atomic<bool> done_{false};
    std::atomic<int> hangs_{0};
    std::thread thread_;
};

// A folder of the game on a file system of its own, in a mount namespace of the test's own: read-only,
// or full, its files still there (links to where they were). False where the machine gives no
// right to mount.
bool own_mounts() {
    static const bool own =
        ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return own;
}

bool make_read_only(const fs::path& folder) {
    if (!own_mounts() || ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
    return ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

bool make_full(const fs::path& folder) {
    const fs::path real = folder.string() + ".real";
    fs::rename(folder, real);
    fs::create_directory(folder);
    if (!own_mounts() || ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) return false;
    // The files the game only reads stay where they were; the log and the transcript are made anew.
    for (const auto& entry : fs::directory_iterator(real)) {
        const std::string name = entry.path().filename().string();
        if (name != "Errors.log" && name != "text output.txt")
            fs::create_symlink(entry.path(), folder / entry.path().filename());
    }
    std::ofstream filler(folder / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) {
    }
    return true;
}

class FilesInTheWay : public Journey {
  protected:
    // At the title: the first entry, then the restore menu's entry `position` (0 the first).
    void restore_entry(std::size_t position) {
        step("the greeting").at(22).press(SDLK_SPACE);
        step_after("opening the list", "Please choose an option.").after(0.3).press(SDLK_RETURN);
        step_after("choosing", "Whose adventure do you wish to resume?").after(0.3).press(SDLK_UNKNOWN);
        for (std::size_t i = 0; i < position; ++i) keys->after(0.2).press(SDLK_DOWN);
        keys->after(0.3).press(SDLK_RETURN);
        place("facing Wend", 2, 19, 11, "up",
              [this] { return window::menu_mode_depth == 0 && heard_since_last("Restoring "); });
        keys->after(1.0).press(SDLK_RETURN);
    }
    // Wend asks "Save your game?": `before` runs, then Yes; `answer` is pressed on a question that
    // comes before the save is written, when `question` is given. Then "Continue?", Yes, and Wend
    // is asked again, unless this is the last.
    void save_with_wend(const std::string& name, std::function<void()> before, const std::string& question = "",
                        SDL_Keycode answer = SDLK_RETURN, bool last = false) {
        step(name,
             [this, before] {
                 if (!said_since("Save your game?", marks.size() - 1)) return false;
                 if (before) before();
                 return true;
             })
            .after(0.3)
            .press(SDLK_RETURN);
        if (!question.empty()) {
            press_after(name + ": the question", question, answer);
            if (answer == SDLK_DOWN) keys->after(0.3).press(SDLK_RETURN);
        }
        press_after(name + ": going on", "Continue?");
        step(name + ": done",
             [this] {
                 return window::menu_mode_depth == 0 && heard_since_last("Go now and may fortune smile upon you.");
             })
            .after(0.5);
        if (last)
            keys->chord(SDLK_LALT, SDLK_F4);
        else
            keys->press(SDLK_RETURN);
    }
};

// A leftover at start-up or a thing put there in play, where the save's temporary file is made:
// it is set aside as it is, the save writes only its own file, and every save goes through.
TEST_F(FilesInTheWay, a_link_fifo_or_folder_where_a_save_is_written_is_set_aside_and_the_save_writes_only_its_own) {
    const fs::path saves = window::rel_path("/saves");
    fs::create_directories(saves);
    pickle::write_file(saves / "Other.mbs", save_of("Other", 555));
    pickle::write_file(saves / "Tess.mbs", save_of("Tess", 150));
    const fs::path temp = saves / "Tess.mbs.tmp";
    const fs::path outside = window::rel_path("/outside.mbs");
    struct InTheWay {
        const char* what;
        std::function<void()> make;
    };
    const std::vector<InTheWay> cases = {
        {"a link to another hero's save", [&] { fs::create_symlink("Other.mbs", temp); }},
        {"a link to nowhere outside saves", [&] { fs::create_symlink("../outside.mbs", temp); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(temp.c_str(), 0644), 0); }},
        {"a folder", [&] { fs::create_directory(temp); }},
    };
    // The first left over from a run before, the rest put there in play.
    cases[0].make();
    struct Seen {
        std::int64_t other_gold = -1;
        bool tess_plain = false;
        bool outside = false;
    };
    std::vector<Seen> seen(cases.size());
    auto look = [&](std::size_t i) {
        seen[i] = {gold_in(saves / "Other.mbs"), plain_file::kind_at(saves / "Tess.mbs") == "a file",
                   fs::exists(fs::symlink_status(outside))};
    };
    restore_entry(1);
    save_with_wend("the save after a leftover link", nullptr);
    for (std::size_t i = 1; i < cases.size(); ++i)
        save_with_wend(std::string("the save past ") + cases[i].what, [&, i] {
            look(i - 1);
            cases[i].make();
        }, "", SDLK_RETURN, i + 1 == cases.size());
    std::optional<HangGuard> guard;
    guard.emplace(std::vector<fs::path>{saves, window::rel_path("/data")});
    EXPECT_EQ(play(120), 0);
    const int hangs = guard->hangs();
    guard.reset();
    look(cases.size() - 1);

    int written_elsewhere = 0;
    for (const Seen& s : seen) written_elsewhere += s.other_gold != 555 || !s.tess_plain || s.outside;
    std::cout << "in the way of a save: " << cases.size() << " tried (the leftover link, then in play a link, a FIFO, "
              << "a folder): hangs " << hangs << ", saves written through them " << written_elsewhere << "\n";
    EXPECT_EQ(hangs, 0) << "a save waited on a FIFO";
    const std::string log = errors_log();
    EXPECT_NE(log.find("Tess.mbs.tmp is a link, not a file the game's saves leave; it is set aside as "
                       "Tess.mbs.tmp.aside, as it was"),
              std::string::npos)
        << log;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const std::string name = i == 0 ? "the save after a leftover link" : std::string("the save past ") + cases[i].what;
        EXPECT_TRUE(heard_in(name, "adventure has been saved.")) << said_in_step(0);
        EXPECT_EQ(seen[i].other_gold, 555) << "another hero's save was written";
        EXPECT_TRUE(seen[i].tess_plain) << "Tess's save is no longer a plain file";
        EXPECT_FALSE(seen[i].outside) << "a save made a file outside saves";
    }
    EXPECT_EQ(gold_in(saves / "Tess.mbs"), 150);
    EXPECT_EQ(fs::read_symlink(saves / "Tess.mbs.tmp.aside"), fs::path("Other.mbs"));
    for (const char* aside : {"Tess.mbs.tmp.aside-2", "Tess.mbs.tmp.aside-3", "Tess.mbs.tmp.aside-4"})
        EXPECT_FALSE(plain_file::kind_at(saves / aside).empty()) << aside << " was set aside";
    EXPECT_NE(log.find("Tess.mbs.tmp was a FIFO in the way of the write; it is now Tess.mbs.tmp.aside-3"),
              std::string::npos)
        << log;
}

// The start-up's sweep of leftovers: a whole newer save beside a folder that took its save's name,
// a whole older one beside a save cut short. Each is the only whole save of its hero: it is kept
// under a name of its own, logged, and offered by the restore menu.
TEST_F(FilesInTheWay, the_start_up_keeps_the_only_whole_save_of_a_hero_under_a_name_of_its_own) {
    const fs::path saves = window::rel_path("/saves");
    fs::create_directories(saves);
    using Clock = fs::file_time_type::clock;
    fs::create_directory(saves / "Tess.mbs");
    pickle::write_file(saves / "Tess.mbs.tmp", save_of("Tess", 77));
    pickle::write_file(saves / "Ula.mbs", save_of("Ula", 5));
    const std::string whole_ula = bytes_of(saves / "Ula.mbs");
    std::ofstream(saves / "Ula.mbs", std::ios::binary | std::ios::trunc) << whole_ula.substr(0, whole_ula.size() / 2);
    pickle::write_file(saves / "Ula.mbs.tmp", save_of("Ula", 88));
    fs::last_write_time(saves / "Ula.mbs.tmp", Clock::now() - std::chrono::hours(2));
    fs::last_write_time(saves / "Ula.mbs", Clock::now() - std::chrono::hours(1));
    const std::string cut_short = bytes_of(saves / "Ula.mbs");

    step("the greeting").at(22).press(SDLK_SPACE);
    step_after("opening the list", "Please choose an option.").after(0.3).press(SDLK_RETURN);
    step_after("choosing Tess", "Whose adventure do you wish to resume?").after(0.3).press(SDLK_RETURN);
    step("playing", [this] { return window::menu_mode_depth == 0 && heard_since_last("Restoring "); })
        .after(1.0)
        .chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(60), 0);
    EXPECT_TRUE(said_since("Tess (1 of 3)", npos)) << said_in_step(0);
    EXPECT_EQ(find_restore_files(), (std::vector<std::string>{"Tess (whole copy).mbs", "Ula (whole copy).mbs", "Ula.mbs"}));
    EXPECT_TRUE(heard_in("choosing Tess", "Restoring Tess's adventure."));
    EXPECT_EQ(bag.gold, 77);
    EXPECT_EQ(gold_in(saves / "Ula (whole copy).mbs"), 88);
    EXPECT_EQ(bytes_of(saves / "Ula.mbs"), cut_short) << "the damaged save is left for the player";
    EXPECT_TRUE(fs::is_directory(saves / "Tess.mbs"));
    const std::string log = errors_log();
    for (const char* named :
         {"Tess.mbs.tmp is the only whole save of its hero (Tess.mbs is a folder, not a save); it is kept as "
          "Tess (whole copy).mbs, which the restore menu offers",
          "Ula.mbs.tmp is the only whole save of its hero (Ula.mbs beside it is damaged); it is kept as Ula "
          "(whole copy).mbs"})
        EXPECT_NE(log.find(named), std::string::npos) << named << "\n" << log;
}

// A copy of a hero's save under another file name ("TessCopy.mbs", holding the name Tess) is
// restored and saved at Wend: the save of that name is another file, so the game asks before it
// replaces it. No keeps it; Yes replaces it, and the next save asks no more.
TEST_F(FilesInTheWay, a_copy_restored_then_saved_asks_before_it_replaces_the_save_of_its_name) {
    const fs::path saves = window::rel_path("/saves");
    fs::create_directories(saves);
    pickle::write_file(saves / "Tess.mbs", save_of("Tess", 150));
    pickle::write_file(saves / "TessCopy.mbs", save_of("Tess", 999));
    const std::string question = "There is already a saved adventure of Tess, not the one you restored. Replace it?";
    std::int64_t after_no = -1, after_yes = -1;
    restore_entry(1);
    save_with_wend("saving, and No", nullptr, question, SDLK_DOWN);
    save_with_wend("saving, and Yes", [&] { after_no = gold_in(saves / "Tess.mbs"); }, question, SDLK_RETURN);
    save_with_wend("saving once more", [&] {
        after_yes = gold_in(saves / "Tess.mbs");
        pickle::write_file(saves / "Tess.mbs", save_of("Tess", 1));
    }, "", SDLK_RETURN, true);

    EXPECT_EQ(play(120), 0);
    EXPECT_TRUE(heard_in("saving, and No", question)) << said_in_step(0);
    EXPECT_FALSE(heard_in("saving, and No: the question", "adventure has been saved."));
    EXPECT_EQ(after_no, 150) << "No kept the save of Tess";
    EXPECT_TRUE(heard_in("saving, and Yes", question));
    EXPECT_TRUE(heard_in("saving, and Yes: the question", "adventure has been saved."));
    EXPECT_EQ(after_yes, 999);
    EXPECT_FALSE(heard_in("saving once more", question)) << "the save of Tess is this game's own now";
    EXPECT_TRUE(heard_in("saving once more", "adventure has been saved."));
    EXPECT_EQ(gold_in(saves / "Tess.mbs"), 999);
    EXPECT_EQ(gold_in(saves / "TessCopy.mbs"), 999);
}

// A saves folder the game may not write to (mode 555, another account's) still holds saves to go
// on with: the start-up warns that nothing will be kept, and the title offers the save it holds.
TEST_F(FilesInTheWay, a_saves_folder_the_game_may_not_write_to_still_offers_its_saves_with_the_warning) {
    const fs::path saves = window::rel_path("/saves");
    fs::create_directories(saves);
    pickle::write_file(saves / "Tess.mbs", save_of("Tess", 42));
    ::chmod(saves.c_str(), 0555);
    if (!test_support::give_up_override()) {
        ::chmod(saves.c_str(), 0755);
        GTEST_SKIP() << "the machine gives no right to be held to file modes here";
    }
    step("the greeting").at(22).press(SDLK_SPACE);
    step_after("continuing", "Please choose an option.").after(0.3).press(SDLK_RETURN);
    step("playing", [this] { return window::menu_mode_depth == 0 && heard_since_last("Restoring "); })
        .after(1.0)
        .chord(SDLK_LALT, SDLK_F4);
    const int status = play(60);
    ::chmod(saves.c_str(), 0755);

    EXPECT_EQ(status, 0);
    EXPECT_TRUE(
        said_since("Your adventures cannot be saved: the game may not write to the folder saves. You can "
                   "play, but nothing will be kept.",
                   npos))
        << said_in_step(0);
    EXPECT_TRUE(said_since("Continue a saved adventure (1 of 6)", npos)) << said_in_step(0);
    EXPECT_TRUE(heard_in("continuing", "Restoring Tess's adventure.")) << said_in_step(1);
    EXPECT_EQ(bag.gold, 42);
}

// A start-up that cannot keep its errors log, its transcript or the saves says so at once, spoken
// and on the terminal, in plain words, and play goes on to the title menu.
struct StartFault {
    const char* name;
    std::function<bool(const fs::path& root)> make;  // false: the machine cannot make it here
    const char* said;
};

std::vector<StartFault> start_faults() {
    return {
        {"errors_log_a_folder",
         [](const fs::path& root) { return fs::create_directories(root / "data" / "Errors.log"); },
         "The errors log cannot be written: data/Errors.log is a folder, not a plain file. You can play, but "
         "problems will not be written down."},
        {"transcript_a_folder",
         [](const fs::path& root) { return fs::create_directories(root / "data" / "text output.txt" / "x"); },
         "The transcript of what the game says cannot be written: data/text output.txt is a folder, not a plain "
         "file. You can play, but there will be no text of it."},
        {"data_read_only", [](const fs::path& root) { return make_read_only(root / "data"); },
         "Neither the errors log nor the transcript can be written: the disk is read-only. You can play, but "
         "nothing the game says or meets will be written down."},
        {"data_full", [](const fs::path& root) { return make_full(root / "data"); },
         "Neither the errors log nor the transcript can be written: the disk is full. You can play, but nothing "
         "the game says or meets will be written down."},
        {"saves_unreadable",
         [](const fs::path& root) {
             fs::create_directories(root / "saves");
             pickle::write_file(root / "saves" / "Tess.mbs", save_of("Tess", 1));
             ::chmod((root / "saves").c_str(), 0);
             return test_support::give_up_override();
         },
         "Your adventures cannot be saved: the game may not read the folder saves. You can play, but nothing "
         "will be kept."},
    };
}

class StartFaults : public FilesInTheWay, public ::testing::WithParamInterface<StartFault> {};

TEST_P(StartFaults, is_said_at_start_spoken_and_on_the_terminal_and_play_goes_on) {
    const fs::path root = window::rel_path("/").substr(0, window::rel_path("/").size() - 1);
    if (!GetParam().make(root)) GTEST_SKIP() << "the machine gives no right to make this here";
    // The terminal the game was started from: standard error before the game points it at its log.
    const fs::path terminal = fs::temp_directory_path() / ("terminal-" + std::to_string(::getpid()));
    const int kept = ::dup(2);
    const int into = ::open(terminal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(into, 2);
    ::close(into);
    step("the greeting").at(22).press(SDLK_SPACE);
    step_after("quitting", "Please choose an option.").after(0.3).chord(SDLK_LALT, SDLK_F4);
    const int status = play(60);
    ::dup2(kept, 2);
    ::close(kept);
    ::chmod((root / "saves").c_str(), 0755);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(said_since(GetParam().said, npos)) << said_in_step(0);
    const std::string on_terminal = bytes_of(terminal);
    fs::remove(terminal);
    EXPECT_NE(on_terminal.find(GetParam().said), std::string::npos) << on_terminal;
}

INSTANTIATE_TEST_SUITE_P(FilesInTheWay, StartFaults, ::testing::ValuesIn(start_faults()),
                         [](const ::testing::TestParamInfo<StartFault>& info) { return info.param.name; });

// Every file the start-up opens in data/ and saves/, as the game's own start-up opens them (watched
// as it runs to the title menu), is put in its place as a FIFO, each in a game of its own: none may
// hold the start-up.
const char* const kFifoFile = "GRAVINDOR_FIFO_IN_PLACE_OF";

TEST_F(FilesInTheWay, every_file_the_start_up_opens_is_refused_as_a_fifo_rather_than_waited_on) {
    const fs::path data = window::rel_path("/data"), saves = window::rel_path("/saves");
    fs::create_directories(saves);
    pickle::write_file(saves / "Tess.mbs", save_of("Tess", 150));
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    std::map<int, std::string> folders;
    folders[::inotify_add_watch(watch, data.c_str(), IN_OPEN | IN_CREATE)] = "data";
    folders[::inotify_add_watch(watch, saves.c_str(), IN_OPEN | IN_CREATE)] = "saves";
    std::set<std::string> opened;
    auto drain = [&] {
        alignas(inotify_event) char buf[65536];
        for (ssize_t n; (n = ::read(watch, buf, sizeof buf)) > 0;)
            for (char* p = buf; p < buf + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (e->len && !(e->mask & IN_ISDIR)) opened.insert(folders[e->wd] + "/" + e->name);
                p += sizeof(inotify_event) + e->len;
            }
    };
    step("the greeting").at(22).press(SDLK_SPACE);
    step_after("quitting", "Please choose an option.").after(0.3).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(60), 0);
    drain();
    ::close(watch);
    // Files the game makes as it goes (a temporary file, a set-aside one) are no files it opens.
    std::erase_if(opened, [](const std::string& f) { return f.find(".tmp") != std::string::npos; });
    ASSERT_GE(opened.size(), 4u) << "the watch saw the start-up open nothing";

    int hangs = 0;
    std::string report;
    for (const std::string& file : opened) {
        const fs::path log = fs::current_path() / "fifo_start.log";
        ::setenv(kFifoFile, file.c_str(), 1);
        const pid_t child = ::fork();
        if (child == 0) {
            const std::string self = fs::read_symlink("/proc/self/exe").string();
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::execl(self.c_str(), self.c_str(), "--gtest_also_run_disabled_tests",
                    "--gtest_filter=FilesInTheWay.DISABLED_started_with_a_fifo", nullptr);
            ::_exit(127);
        }
        int status = 0;
        bool ended = false;
        for (int i = 0; i < 1200 && !ended; ++i) {
            ended = ::waitpid(child, &status, WNOHANG) == child;
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!ended) {
            ++hangs;
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        report += "  " + file + ": " + (ended ? "ended" : "hung") + "\n";
        if (ended && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
            ADD_FAILURE() << file << " as a FIFO:\n" << bytes_of(log);
    }
    std::cout << "FIFOs in place of the " << opened.size() << " files the start-up opens: hangs " << hangs << "\n"
              << report;
    EXPECT_EQ(hangs, 0) << report;
}

// Run by the case above only, in a process of its own: the start-up with a FIFO in place of a file.
TEST_F(FilesInTheWay, DISABLED_started_with_a_fifo) {
    const char* file = std::getenv(kFifoFile);
    ASSERT_NE(file, nullptr);
    const fs::path place = window::rel_path("/" + std::string(file));
    std::error_code ec;
    fs::create_directories(window::rel_path("/saves"));
    fs::remove(place, ec);
    ASSERT_EQ(::mkfifo(place.c_str(), 0644), 0) << place;
    // No update check reaches the network when the settings cannot be read.
    ASSERT_EQ(::unshare(CLONE_NEWNET), 0);
    step("the greeting").at(22).press(SDLK_SPACE);
    step_after("quitting", "Please choose an option.").after(0.3).chord(SDLK_LALT, SDLK_F4);
    // A file the game cannot go on without (an archive, the font) ends it, with the file named:
    // told to the player, or in the failure the crash report gives.
    int status = 0;
    std::string failure;
    try {
        status = play(60);
    } catch (const std::exception& e) {
        status = 1;
        failure = e.what();
    }
    if (status != 0) {
        bool named = errors_log().find(file) != std::string::npos || failure.find(file) != std::string::npos;
        for (const std::string& line : lines) named = named || line.find(file) != std::string::npos;
        EXPECT_TRUE(named) << "the game ended with status " << status << " and named no " << file << "\n"
                           << errors_log() << said_in_step(0);
    }
}

}  // namespace
}  // namespace journeys
