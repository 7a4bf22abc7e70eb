// The staged game started as a player starts it: its own folder as the working directory, a real
// SDL window on an X display of its own (Xvfb), keys typed into that window with xdotool, and the
// transcript the game writes read back while it runs. The game is played on a scratch copy of the
// staged folder, so its new save and transcript never touch the build's game folder.
#include <fcntl.h>
#include <sys/file.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <SDL2/SDL_image.h>

#include "base/pyvalue.h"
#include "tests/realwindow/other_client.h"
#include "tests/realwindow/screenshot.h"
#include "window/window.h"
#include "tests/support/build_dirs.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A child process started without a shell; killed with its process group when still running at
// the end, so a failed test leaves nothing behind.
class Child {
  public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { kill_now(); }

    // `keep_fd` is dup'ed onto descriptor 3 of the child when given; output goes to `log`.
    void start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& cwd,
               const fs::path& log, std::optional<int> keep_fd = std::nullopt) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (keep_fd) posix_spawn_file_actions_adddup2(&actions, *keep_fd, 3);
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);

        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        std::vector<std::string> env_text;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            bool replaced = false;
            for (const std::string& mine : env)
                if (entry.substr(0, entry.find('=') + 1) == mine.substr(0, mine.find('=') + 1))
                    replaced = true;
            if (!replaced) env_text.push_back(entry);
        }
        env_text.insert(env_text.end(), env.begin(), env.end());
        std::vector<char*> envp;
        for (std::string& e : env_text) envp.push_back(e.data());
        envp.push_back(nullptr);

        // A child started again is a new process: the status of the one before is not its own.
        status_.reset();
        const int rc = posix_spawnp(&pid_, argv[0].c_str(), &actions, &attr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        if (rc != 0) {
            pid_ = -1;
            throw std::runtime_error("could not start " + argv[0] + ": " + std::strerror(rc));
        }
    }
    pid_t pid() const { return pid_; }
    bool running() {
        if (pid_ <= 0 || status_) return false;
        int st = 0;
        if (::waitpid(pid_, &st, WNOHANG) == pid_) status_ = st;
        return !status_;
    }
    // The exit status once the child has ended within `seconds`; nothing otherwise.
    std::optional<int> wait_for(double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (running() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (running()) return std::nullopt;
        return WIFEXITED(*status_) ? WEXITSTATUS(*status_) : 128 + WTERMSIG(*status_);
    }
    void kill_now() {
        if (pid_ <= 0) return;
        if (running()) {
            ::kill(-pid_, SIGKILL);
            int st = 0;
            ::waitpid(pid_, &st, 0);
            status_ = st;
        } else {
            // Whatever the child left in its group goes too.
            ::kill(-pid_, SIGKILL);
        }
    }

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

std::string run_capture(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    return out;
}

std::vector<std::string> read_lines(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += "  " + l + "\n";
    return out;
}

// Processes still running from the scratch game folder (the game or a voice process it started).
std::vector<std::string> processes_under(const fs::path& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code e2;
        const fs::path exe = fs::read_symlink(entry.path() / "exe", e2);
        const fs::path cwd = fs::read_symlink(entry.path() / "cwd", e2);
        for (const fs::path& p : {exe, cwd})
            if (!p.empty() && p.string().rfind(folder.string(), 0) == 0)
                found.push_back(name + " " + exe.string());
    }
    return found;
}

bool starts_with(const std::string& said, const std::string& want) {
    return said.rfind(want, 0) == 0;
}

class RealWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // The game lets one copy run on a machine at a time: a real game of another case, or of
        // another checkout's run, waits for this one to end.
        machine_lock_ = ::open((fs::temp_directory_path() / "gravindor-realwindow.lock").c_str(),
                               O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        ASSERT_GE(machine_lock_, 0);
        ASSERT_EQ(::flock(machine_lock_, LOCK_EX), 0);
        const fs::path staged = test_support::game_dir();
        ASSERT_TRUE(fs::exists(staged / "gravindor")) << "the staged game has no program: " << staged;
        ASSERT_TRUE(fs::exists(staged / "data" / "assets.7z") && fs::exists(staged / "data" / "sfx.7z"))
            << "the staged game folder has no archives: " << staged / "data";
        for (const char* tool : {"Xvfb", "xdotool"})
            ASSERT_EQ(std::system((std::string("command -v ") + tool + " >/dev/null").c_str()), 0)
                << tool << " is not installed (see scripts/debian-packages.txt)";

        std::string pattern = (fs::temp_directory_path() / "gravindor-realwindow-XXXXXX").string();
        scratch_ = ::mkdtemp(pattern.data());
        game_dir_ = scratch_ / "game";
        fs::copy(staged, game_dir_, fs::copy_options::recursive);
        for (const fs::path& stale :
             {game_dir_ / "data" / "text output.txt", game_dir_ / "data" / "Errors.log"})
            fs::remove(stale);
        fs::remove_all(game_dir_ / "saves");
        fs::create_directories(game_dir_ / "saves");
        // The player has turned the update check off, so the test never waits on the network.
        PyValue settings = PyValue::dict();
        settings.as_dict().set(PyValue(std::string("update_check")), PyValue(false));
        const fs::path here = fs::current_path();
        fs::current_path(game_dir_);
        window::pack(settings, "/data/settings.mbs");
        fs::current_path(here);
        transcript_ = game_dir_ / "data" / "text output.txt";
        start_display();
    }
    void TearDown() override {
        game_.kill_now();
        xvfb_.kill_now();
        if (machine_lock_ >= 0) ::close(machine_lock_);
        std::error_code ec;
        if (!HasFailure())
            fs::remove_all(scratch_, ec);
        else
            std::cerr << "the scratch game folder is kept: " << scratch_ << "\n";
    }

    // Xvfb picks a free display and writes its number on descriptor 3.
    void start_display() {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        xvfb_.start({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1280x24", "-nolisten", "tcp", "-noreset"}, {},
                    scratch_, scratch_ / "xvfb.log", fds[1]);
        ::close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        const auto end = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < end && number.find('\n') == std::string::npos) {
            if (::poll(&p, 1, 200) > 0) {
                char buf[32];
                const ssize_t n = ::read(fds[0], buf, sizeof buf);
                if (n <= 0) break;
                number.append(buf, static_cast<std::size_t>(n));
            }
        }
        ::close(fds[0]);
        ASSERT_NE(number.find('\n'), std::string::npos)
            << "the X display could not be started (Xvfb said: " << joined(read_lines(scratch_ / "xvfb.log"))
            << ")";
        display_ = ":" + number.substr(0, number.find('\n'));
    }

    // The flat window, or the 3D view with its positional sound on OpenAL Soft's null output (the
    // machine has no sound card), in a window of a modest size so the software renderer keeps up.
    // `cpus`, when given, is the processor list the game is started on (taskset -c), as on a
    // small machine.
    void start_game(bool in_3d = false, const std::string& audio_driver = "dummy",
                    const std::string& cpus = "") {
        std::vector<std::string> env = {"DISPLAY=" + display_, "SDL_VIDEODRIVER=x11",
                                        "SDL_AUDIODRIVER=" + audio_driver};
        if (in_3d)
            env.insert(env.end(), {"GRAVINDOR_W=800", "GRAVINDOR_H=500", "ALSOFT_DRIVERS=null"});
        else
            env.push_back("GRAVINDOR_FLAT=1");
        start_program(env, cpus);
    }
    // The program with exactly this environment.
    void start_program(const std::vector<std::string>& env, const std::string& cpus = "") {
        // The game begins its transcript afresh, but a wait that read the last game's lines before
        // the new game got that far would answer at once.
        fs::remove(transcript_);
        std::vector<std::string> argv;
        if (!cpus.empty()) argv = {"taskset", "-c", cpus};
        argv.push_back((game_dir_ / "gravindor").string());
        game_.start(argv, env, game_dir_, scratch_ / "game-output.log");
    }
    // A new hero, Aria, begun in the flat window and left in the throne room at 5,9 by Alt+F4 (the
    // new game saves itself), with the throne room's map in the pack for map mode.
    void make_throne_room_save() {
        start_game();
        std::size_t at = meet_greeting(90);
        keys("space");
        at = new_adventure("aria", at);
        at = wait_line("the opening", "How do you answer the queen?", at, 180);
        at = answer_when_heard("the opening", "I will bring the emerald home, Your Majesty. (1 of 2)", at);
        at = wait_line("the opening", "Press any key to continue.", at, 120);
        keys("Return");
        at = wait_line("the first steps", "Throne room", at, 60);
        say_farewell(at);
        ASSERT_TRUE(game_.wait_for(30)) << "the game did not end after the farewell";
        const fs::path here = fs::current_path();
        fs::current_path(game_dir_);
        PyValue saved = window::unpack("/saves/Aria.mbs");
        saved.as_dict().set(PyValue(std::string("maps")),
                            PyValue::list({PyValue(std::string("Throne room"))}));
        window::pack(saved, "/saves/Aria.mbs");
        fs::current_path(here);
    }
    // Aria's adventure continued from the title menu, once the game answers C with where she stands;
    // the index of that answer.
    std::size_t continue_aria(bool in_3d, const std::string& cpus = "") {
        start_game(in_3d, "dummy", cpus);
        std::size_t at = meet_greeting(90);
        keys("space");
        at = wait_line("continuing", "Continue a saved adventure (1 of 6)", at, 30);
        keys("Return");
        at = wait_line("continuing", "Restoring Aria's adventure.", at, 60, starts_with);
        return ask(
            "continuing", "c", [](const std::string& said) { return said == "5, 9"; }, at);
    }
    // The whole line, as soon as it is written, polled often; the seconds it took, or nothing.
    std::optional<double> time_until(const std::function<bool(const std::string&)>& answer, std::size_t from,
                                     Clock::time_point since, double seconds) {
        const auto end = since + std::chrono::duration<double>(seconds);
        while (Clock::now() < end && game_.running()) {
            const std::vector<std::string> said = read_lines(transcript_);
            for (std::size_t i = from; i < said.size(); ++i)
                if (answer(said[i])) return std::chrono::duration<double>(Clock::now() - since).count();
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        return std::nullopt;
    }

    // Alt+F4, as a player ends the game, and its farewell.
    void say_farewell(std::size_t from, double seconds = 30) {
        keys("alt+F4");
        wait_line("the farewell", "Farewell", from, seconds, starts_with);
    }

    // Waits until the transcript holds `line` after the first `from` lines; the index of the line
    // found. Fails the test (naming the step and what was said) on time-out or an early end.
    std::size_t wait_line(const std::string& step, const std::string& line, std::size_t from = 0,
                          double seconds = 60,
                          std::function<bool(const std::string&, const std::string&)> match = nullptr) {
        if (!match) match = [](const std::string& said, const std::string& want) { return said == want; };
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            const std::vector<std::string> said = read_lines(transcript_);
            for (std::size_t i = from; i < said.size(); ++i)
                if (match(said[i], line)) return i;
            if (!game_.running() || Clock::now() > end) {
                ADD_FAILURE() << "step \"" << step << "\": the game did not say \"" << line << "\""
                              << (game_.running() ? " in time" : " before it ended") << "; it said:\n"
                              << joined(said) << "errors log:\n"
                              << joined(game_errors());
                throw std::runtime_error("step failed: " + step);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    // Where `line` is said at or after `from` within `seconds`, without failing the test.
    std::optional<std::size_t> seen(const std::string& line, std::size_t from, double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            const std::vector<std::string> said = read_lines(transcript_);
            for (std::size_t i = from; i < said.size(); ++i)
                if (said[i] == line) return i;
            if (!game_.running() || Clock::now() > end) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    // Types `text` a letter at a time, each once the entry has spoken the one before: a key that
    // comes while the prompt is still being set up is typed again.
    std::size_t type_echoed(const std::string& step, const std::string& text, std::size_t at) {
        for (char c : text) {
            const std::string letter(1, c);
            std::optional<std::size_t> echo;
            for (int attempt = 0; attempt < 4 && !echo; ++attempt) {
                type(letter);
                echo = seen(letter, at + 1, 5);
            }
            if (!echo) return wait_line(step, letter, at + 1, 1);
            at = *echo;
        }
        return at;
    }
    // From the title menu to the start of the opening: a new adventure, the name typed, the first
    // gender and "Yes".
    // The company's card, the game's window found on the display, and the prompt after the cards;
    // the index of the prompt's line.
    std::size_t meet_greeting(double seconds) {
        wait_line("the greeting", "Mirthwick blue Software is proud to bring you...", 0, seconds);
        window_ = find_window();
        if (window_.empty()) {
            ADD_FAILURE() << "no window of the game on display " << display_ << ": " << last_search_;
            throw std::runtime_error("step failed: the greeting");
        }
        // Keys during the cards do not count; the prompt waits for one.
        return wait_line("the greeting", "Press any key to start.", 0, seconds);
    }
    // A question the game asks of itself (the queen's at the end of the opening, a fight's first
    // menu) takes a key once its first answer has been heard, or a moment after it asked, and asks
    // again after a key it dropped: the key waits for the last asking to have been heard, as a
    // player's would.
    std::size_t answer_when_heard(const std::string& step, const std::string& first, std::size_t at) {
        at = wait_line(step, first, at, 30);
        while (std::optional<std::size_t> again = seen(first, at + 1, 1.8)) at = *again;
        keys("Return");
        return at;
    }
    std::size_t new_adventure(const std::string& name, std::size_t at) {
        at = wait_line("the title menu", "Start a new adventure (1 of 5)", at, 60);
        keys("Return");
        at = wait_line("the new game", "What is your name?", at);
        at = type_echoed("the new game", name, at);
        keys("Return");
        // Each menu takes keys once its first choice is read out; a key before that only cuts the
        // question short.
        at = wait_line("the new game", "Male (1 of 3)", at);
        keys("Return");
        at = wait_line("the new game", "Yes (1 of 2)", at);
        keys("Return");
        return at;
    }
    // Presses a key that asks for a readout until the readout comes: a key that comes while the
    // game still speaks a line of its own cuts that line and is taken by the wait for it.
    std::size_t ask(const std::string& step, const std::string& key,
                    const std::function<bool(const std::string&)>& answer, std::size_t from) {
        for (int attempt = 0; attempt < 30; ++attempt) {
            keys(key);
            const auto end = Clock::now() + std::chrono::seconds(3);
            while (Clock::now() < end && game_.running()) {
                const std::vector<std::string> said = read_lines(transcript_);
                for (std::size_t i = from; i < said.size(); ++i)
                    if (answer(said[i])) return i;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        ADD_FAILURE() << "step \"" << step << "\": no answer to " << key << "; it said:\n"
                      << joined(read_lines(transcript_));
        throw std::runtime_error("step failed: " + step);
    }
    // The errors log without the sound library's complaints about a machine with no sound card.
    // The game ends by itself within 30 s (after its farewell), with status 0.
    void expect_a_clean_end(const std::string& when = "after the farewell") {
        const std::optional<int> status = game_.wait_for(30);
        ASSERT_TRUE(status) << "the game did not end " << when;
        EXPECT_EQ(*status, 0) << "game output:\n" << joined(read_lines(scratch_ / "game-output.log"));
    }
    std::vector<std::string> game_errors() const {
        std::vector<std::string> out;
        for (const std::string& line : read_lines(game_dir_ / "data" / "Errors.log"))
            if (line.rfind("ALSA lib", 0) != 0 && line != "error: No such file or directory")
                out.push_back(line);
        return out;
    }

    // The game's window, found by the process that owns it.
    std::string find_window() {
        const auto end = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < end && game_.running()) {
            last_search_ = xdo("search --onlyvisible --pid " + std::to_string(game_.pid()));
            std::istringstream ids(last_search_);
            std::string id;
            if (ids >> id && id.find_first_not_of("0123456789") == std::string::npos) return id;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return {};
    }
    std::string xdo(const std::string& args) {
        return run_capture("DISPLAY=" + display_ + " xdotool " + args + " 2>&1");
    }
    // Keys go to the focused window through the X test extension, as a keyboard's would.
    void keys(const std::string& names) {
        xdo("windowfocus --sync " + window_);
        xdo("key --delay 80 " + names);
    }
    void type(const std::string& text) {
        xdo("windowfocus --sync " + window_);
        xdo("type --delay 120 '" + text + "'");
    }

    // Holds `key` down for `seconds`, as a player holds an arrow key.
    void hold(const std::string& key, double seconds) {
        xdo("windowfocus --sync " + window_);
        xdo("keydown " + key);
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        xdo("keyup " + key);
    }

    // What the game's window shows at step `name`, a moment after the step's line (the view draws
    // what follows it on its next frames); kept as build/pictures/realwindow3d/<name>.png.
    std::shared_ptr<SDL_Surface> picture(const std::string& name) {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        std::string why;
        std::shared_ptr<SDL_Surface> shot = realwindow::grab_window(display_, std::stoul(window_), why);
        if (!shot) {
            ADD_FAILURE() << "no picture of \"" << name << "\": " << why;
            return nullptr;
        }
        const fs::path folder = fs::path(test_support::binary_dir()) / "pictures" / "realwindow3d";
        fs::create_directories(folder);
        IMG_SavePNG(shot.get(), (folder / (name + ".png")).c_str());
        return shot;
    }

    fs::path scratch_, game_dir_, transcript_;
    std::string display_, window_, last_search_;
    Child xvfb_, game_;
    int machine_lock_ = -1;
};

TEST_F(RealWindow, a_player_starts_the_game_begins_an_adventure_takes_first_steps_and_quits) {
    start_game();
    try {
        std::size_t at = meet_greeting(90);
        keys("space");
        at = wait_line("the greeting", "Hello, a brand new adventure awaits!", at);
        at = wait_line("the title menu", "Please choose an option.", at);
        at = new_adventure("aria", at);
        at = wait_line("the opening", "How do you answer the queen?", at, 180);
        at = answer_when_heard("the opening", "I will bring the emerald home, Your Majesty. (1 of 2)", at);
        at = wait_line("the opening", "Kneel. I name you a squire of Gravindor. Rise, Squire Aria.", at, 120);
        at = wait_line("the opening", "Press any key to continue.", at);
        keys("Return");
        at = wait_line("the first steps", "Throne room", at, 60);
        at = ask(
            "the first steps", "c", [](const std::string& said) { return said == "5, 9"; }, at);
        // Backing away from the queen, south along the carpet, then where the hero stands now.
        xdo("windowfocus --sync " + window_);
        xdo("keydown Down");
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        xdo("keyup Down");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        at = ask(
            "the first steps", "c",
            [](const std::string& said) { return said == "5, 8" || said == "5, 7" || said == "5, 6"; },
            at + 1);
        say_farewell(at);
    } catch (const std::runtime_error&) {
        return;
    }
    expect_a_clean_end();
    EXPECT_TRUE(fs::exists(game_dir_ / "saves" / "Aria.mbs")) << "the new game was not saved";
    EXPECT_EQ(processes_under(game_dir_), std::vector<std::string>{}) << "processes left behind";
}

// A machine the game cannot be played on, no sound device or no display (SDL would fall back on
// its offscreen driver, which no key reaches): the start-up says what is missing in plain words on
// the terminal and in the errors log, and the game ends with status 1, instead of reading like a
// crash or waiting for a key forever.
TEST_F(RealWindow, a_machine_without_sound_or_display_is_refused_with_its_reason_in_plain_words) {
    struct Case {
        const char* what;
        std::vector<std::string> env;
        const char* reason;
    };
    const Case cases[] = {
        {"no sound device",
         {"DISPLAY=" + display_, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=no_such_driver", "GRAVINDOR_FLAT=1"},
         "Gravindor cannot start: no sound device could be opened ("},
        // The test's own SDL_VIDEODRIVER and DISPLAY are emptied, as on a machine that has neither.
        {"no display in the flat window",
         {"DISPLAY=", "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=dummy", "GRAVINDOR_FLAT=1"},
         "Gravindor cannot start: no display was found (the video system fell back on its \"offscreen\" "
         "driver"},
        {"no display in the 3D window",
         {"DISPLAY=", "SDL_VIDEODRIVER=", "GRAVINDOR_FLAT=", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null"},
         "Gravindor cannot start: no display was found (the video system fell back on its \"offscreen\" "
         "driver"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(game_dir_ / "data" / "Errors.log");
        fs::remove(scratch_ / "game-output.log");
        start_program(c.env);
        const std::optional<int> status = game_.wait_for(60);
        ASSERT_TRUE(status) << "the game did not end; it said:\n" << joined(read_lines(transcript_));
        const std::string output = joined(read_lines(scratch_ / "game-output.log"));
        EXPECT_EQ(*status, 1) << "game output:\n" << output;
        EXPECT_NE(output.find(c.reason), std::string::npos) << output;
        const std::string log = joined(game_errors());
        EXPECT_NE(log.find(std::string("[gravindor] ") + c.reason), std::string::npos) << log;
        EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
        EXPECT_EQ(log.find("terminate called"), std::string::npos) << log;
        EXPECT_EQ(processes_under(game_dir_), std::vector<std::string>{}) << "processes left behind";
    }
}

// The display goes away under the window (the X server ends: a desktop session logged out, a remote
// display dropped). The game ends within seconds with status 1 and the reason in the errors log, in
// the flat window and in the 3D one, whose teardown on the dead connection used to wait for ever.
TEST_F(RealWindow, a_display_that_goes_away_under_either_window_ends_the_game_with_its_reason) {
    for (const bool in_3d : {false, true}) {
        SCOPED_TRACE(in_3d ? "the 3D window" : "the flat window");
        if (!xvfb_.running()) start_display();
        fs::remove(game_dir_ / "data" / "Errors.log");
        start_game(in_3d);
        try {
            meet_greeting(90);
        } catch (const std::runtime_error&) {
            return;
        }
        // The server is shut down as a session's end shuts it down, not killed.
        ::kill(xvfb_.pid(), SIGTERM);
        ASSERT_TRUE(xvfb_.wait_for(10)) << "the X server did not end";
        const auto gone = Clock::now();
        const std::optional<int> status = game_.wait_for(10);
        const double took = std::chrono::duration<double>(Clock::now() - gone).count();
        ASSERT_TRUE(status) << "the game still runs 10 s after its display went away; errors log:\n"
                            << joined(game_errors());
        std::cerr << (in_3d ? "3D" : "flat") << " window: the game ended " << static_cast<int>(took * 1000)
                  << " ms after its display, with status " << *status << "\n";
        EXPECT_EQ(*status, 1) << "game output:\n" << joined(read_lines(scratch_ / "game-output.log"));
        const std::string log = joined(game_errors());
        EXPECT_NE(log.find("[gravindor] the display " + display_ +
                           " went away (its X server ended or the connection to it broke)"),
                  std::string::npos)
            << log;
        EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
        // Nothing is left running: the voice processes end with the game.
        const auto end = Clock::now() + std::chrono::seconds(5);
        while (!processes_under(game_dir_).empty() && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(processes_under(game_dir_), std::vector<std::string>{}) << "processes left behind";
    }
}

// A saves folder that is a file or a link to nothing: the game says saves cannot be kept and plays
// on, instead of ending in a backtrace.
TEST_F(RealWindow, a_saves_folder_that_cannot_hold_saves_is_told_and_the_game_plays_on) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* told;
    };
    const Case cases[] = {
        {"a link to nothing",
         [](const fs::path& p) { fs::create_directory_symlink("/nonexistent/saves", p); },
         "Your adventures cannot be saved: saves is a link to a folder that is not there. You can play, but "
         "nothing will be kept."},
        {"a plain file", [](const fs::path& p) { std::ofstream(p) << "x"; },
         "Your adventures cannot be saved: saves is a file, not a folder. You can play, but nothing will be "
         "kept."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(game_dir_ / "saves");
        c.make(game_dir_ / "saves");
        fs::remove(game_dir_ / "data" / "Errors.log");
        start_game();
        try {
            std::size_t at = meet_greeting(90);
            keys("space");
            at = wait_line("the warning", c.told, at, 30);
            at = wait_line("the title menu", "Start a new adventure (1 of 5)", at, 60);
            say_farewell(at);
        } catch (const std::runtime_error&) {
            return;
        }
        expect_a_clean_end();
        const std::string log = joined(game_errors());
        EXPECT_NE(log.find("[save] adventures cannot be saved: saves is"), std::string::npos) << log;
        EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
    }
}

// The start-up clears what a save cut short left in saves/ ("Cole.mbs.tmp"), which is only ever a
// plain file; a folder of that name is set aside with what it holds, and a link of that name is set
// aside still pointing at its file, so no later save writes into either.
TEST_F(RealWindow,
       the_start_up_clears_only_plain_leftovers_of_a_save_and_sets_a_folder_or_link_of_that_name_aside) {
    const fs::path saves = game_dir_ / "saves";
    fs::create_directories(saves / "Aria.mbs.tmp");
    std::ofstream(saves / "Aria.mbs.tmp" / "notes.txt") << "the player's own notes";
    std::ofstream(scratch_ / "letter.txt") << "a file elsewhere";
    fs::create_symlink(scratch_ / "letter.txt", saves / "Bryn.mbs.tmp");
    std::ofstream(saves / "Cole.mbs.tmp").flush();
    start_game();
    try {
        std::size_t at = meet_greeting(90);
        keys("space");
        at = wait_line("the title menu", "Start a new adventure (1 of 5)", at, 60);
        say_farewell(at);
    } catch (const std::runtime_error&) {
        return;
    }
    expect_a_clean_end();
    EXPECT_TRUE(fs::exists(saves / "Aria.mbs.tmp.aside" / "notes.txt")) << "the folder was emptied";
    EXPECT_TRUE(fs::is_symlink(saves / "Bryn.mbs.tmp.aside")) << "the link was removed";
    EXPECT_EQ(fs::read_symlink(saves / "Bryn.mbs.tmp.aside"), scratch_ / "letter.txt");
    EXPECT_TRUE(fs::exists(scratch_ / "letter.txt")) << "the link's file was removed";
    EXPECT_FALSE(fs::exists(saves / "Aria.mbs.tmp")) << "the folder is still in the save's way";
    EXPECT_FALSE(fs::is_symlink(saves / "Bryn.mbs.tmp")) << "the link is still in the save's way";
    EXPECT_FALSE(fs::exists(saves / "Cole.mbs.tmp")) << "the leftover of a save was kept";
    const std::string log = joined(game_errors());
    for (const std::string kept : {"Aria.mbs.tmp is a folder", "Bryn.mbs.tmp is a link"})
        EXPECT_NE(log.find(kept + ", not a file the game's saves leave; it is set aside as "),
                  std::string::npos)
            << log;
    EXPECT_NE(log.find("Cole.mbs.tmp was left by a write cut short and was removed"), std::string::npos)
        << log;
}

// A missing or damaged archive is no fault of the program: the game says which file it is and
// that the game must be reinstalled, the errors log has the cause, and the start ends with status 1
// without the crash report.
TEST_F(RealWindow, a_missing_or_damaged_archive_is_named_for_reinstalling_and_ends_the_start_with_status_1) {
    auto cut_to = [](double share) {
        return [share](const fs::path& file) {
            fs::resize_file(file, static_cast<std::uintmax_t>(fs::file_size(file) * share));
        };
    };
    auto flip_at_end = [](std::uintmax_t back) {
        return [back](const fs::path& file) {
            std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
            const auto at = static_cast<std::streamoff>(fs::file_size(file) - back);
            f.seekg(at);
            const char c = static_cast<char>(f.get() ^ 0x5a);
            f.seekp(at);
            f.put(c);
        };
    };
    auto flip_at = [](std::streamoff at) {
        return [at](const fs::path& file) {
            std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
            f.seekg(at);
            const char c = static_cast<char>(f.get() ^ 0xff);
            f.seekp(at);
            f.put(c);
        };
    };
    auto flip_start_header = [](const fs::path& file) {
        std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
        f.seekg(20);
        const char c = static_cast<char>(f.get() ^ 0x5a);
        f.seekp(20);
        f.put(c);
    };
    struct Case {
        const char* what;
        const char* file;
        std::function<void(const fs::path&)> damage;
        const char* state;
        const char* cause;
    };
    const Case cases[] = {
        {"no sound archive", "sfx.7z", [](const fs::path& f) { fs::remove(f); }, "missing", "cannot open"},
        {"no data archive", "assets.7z", [](const fs::path& f) { fs::remove(f); }, "missing",
         "Archive not found"},
        {"the sound archive cut in half", "sfx.7z", cut_to(0.5), "damaged", "the file is truncated"},
        {"the data archive cut short", "assets.7z", cut_to(0.9), "damaged", "the file is truncated"},
        {"a flipped byte in the sound archive's start header", "sfx.7z", flip_start_header, "damaged",
         "damaged start header"},
        {"a flipped byte in the data archive's header", "assets.7z", flip_at_end(40), "damaged",
         "damaged header"},
        // In a member the world's loading reads after the tables (chests.json, in today's archive).
        {"a flipped byte in a member the world reads", "assets.7z", flip_at(5974), "damaged",
         "compressed data is damaged"},
        // In the middle of the sounds, in a member only played later (a dungeon's music, in today's
        // archive): the start-up checks what it does not read.
        {"a flipped byte in the middle of the sound archive", "sfx.7z",
         [&](const fs::path& f) { flip_at(static_cast<std::streamoff>(fs::file_size(f) / 2))(f); }, "damaged",
         "CRC mismatch"},
    };
    const fs::path staged = test_support::game_dir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* archive : {"assets.7z", "sfx.7z"})
            fs::copy_file(staged / "data" / archive, game_dir_ / "data" / archive,
                          fs::copy_options::overwrite_existing);
        c.damage(game_dir_ / "data" / c.file);
        fs::remove(game_dir_ / "data" / "Errors.log");
        start_game();
        const std::optional<int> status = game_.wait_for(90);
        ASSERT_TRUE(status) << "the game did not end";
        EXPECT_EQ(*status, 1) << "game output:\n" << joined(read_lines(scratch_ / "game-output.log"));
        const std::string file = std::string("data/") + c.file;
        const std::vector<std::string> said = read_lines(transcript_);
        const std::string told = "The file " + file + " is " + c.state + ". Please reinstall Gravindor.";
        EXPECT_NE(std::find(said.begin(), said.end(), told), said.end()) << "it said:\n" << joined(said);
        const std::string log = joined(game_errors());
        const std::size_t at = log.find(file + " is " + c.state + ", the game must be reinstalled: ");
        EXPECT_NE(at, std::string::npos) << log;
        EXPECT_NE(log.find(c.cause, at), std::string::npos) << log;
        EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
        EXPECT_EQ(log.find("terminate called"), std::string::npos) << log;
        EXPECT_EQ(processes_under(game_dir_), std::vector<std::string>{}) << "processes left behind";
    }
}

// A TERM signal (a log-out, a shutdown, `kill`) at any moment of the start, the loading among them,
// ends the game within a few seconds with status 0, as the close button does, and leaves nothing
// running.
TEST_F(RealWindow, a_term_signal_at_any_moment_of_the_start_ends_the_game_within_seconds_with_status_0) {
    struct Moment {
        const char* what;
        std::function<void()> reach;  // returns once the moment is there
    };
    const auto seconds_after_start = [](double s) {
        return [s] { std::this_thread::sleep_for(std::chrono::duration<double>(s)); };
    };
    const Moment moments[] = {
        {"as the window opens", seconds_after_start(0.5)},
        {"while the loading line is said",
         [this] {
             wait_line("loading", " is loading. One moment please.", 0, 60,
                       [](const std::string& said, const std::string& want) {
                           return said.find(want) != std::string::npos;
                       });
         }},
        {"three seconds into the loading", seconds_after_start(3.0)},
        {"during the greeting's cards",
         [this] { wait_line("the cards", "Mirthwick blue Software is proud to bring you...", 0, 90); }},
        {"at the title menu",
         [this] {
             const std::size_t at = meet_greeting(90);
             keys("space");
             wait_line("the title menu", "Start a new adventure (1 of 5)", at, 60);
         }},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.what);
        start_game();
        try {
            m.reach();
        } catch (const std::runtime_error&) {
            return;
        }
        ASSERT_TRUE(game_.running()) << "the game ended before the signal";
        const auto sent = Clock::now();
        ::kill(game_.pid(), SIGTERM);
        const std::optional<int> status = game_.wait_for(20);
        const double took = std::chrono::duration<double>(Clock::now() - sent).count();
        std::cout << "a TERM signal " << m.what << " ended the game in " << took << " s\n";
        ASSERT_TRUE(status) << "the game still ran 20 s after the signal";
        EXPECT_EQ(*status, 0) << "game output:\n" << joined(read_lines(scratch_ / "game-output.log"));
        EXPECT_LT(took, 6.0);
        const auto end = Clock::now() + std::chrono::seconds(5);
        while (!processes_under(game_dir_).empty() && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(processes_under(game_dir_), std::vector<std::string>{}) << "processes left behind";
        const std::string log = joined(game_errors());
        EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
        EXPECT_EQ(log.find("terminate called"), std::string::npos) << log;
    }
}

// A close request at each moment of a save asked of Wend ends the game within seconds: a close
// signal with status 0 (TERM just after the Return of the Yes, HUP as Wend says he will record it,
// INT at the question before any answer); the window destroyed by another program just after the
// Yes, as a close request, in the flat window and in the 3D one; the game's connection to its
// display cut by another program as Wend begins to record, as the display gone, with status 1. A
// save asked for is written and told; one not yet asked for leaves the old.
TEST_F(RealWindow, a_close_request_at_any_moment_of_a_save_at_wend_ends_the_game_with_the_save_asked_for) {
    const char* const recording = "Very well, I shall record your deeds in the Royal book of honor!";
    struct Moment {
        const char* what;
        int signal;                             // sent to the game, or 0
        std::optional<realwindow::Blow> blow;   // dealt to its window by another program instead
        bool in_3d;
        bool asked;         // the Yes is given before the close request
        const char* after;  // the line the request waits for, once the Yes is given
        int status;
        const char* logged;  // what Errors.log says of it, if anything
    };
    const Moment moments[] = {
        {"TERM just after the Yes", SIGTERM, std::nullopt, false, true, nullptr, 0, nullptr},
        {"HUP as Wend begins to record", SIGHUP, std::nullopt, false, true, recording, 0, nullptr},
        {"INT before the answer", SIGINT, std::nullopt, false, false, nullptr, 0, nullptr},
        {"the window destroyed just after the Yes", 0, realwindow::Blow::destroy_window, false, true, nullptr, 0,
         "is gone, destroyed by another program; the game ends as on a close request"},
        {"the 3D window destroyed just after the Yes", 0, realwindow::Blow::destroy_window, true, true, nullptr, 0,
         "is gone, destroyed by another program; the game ends as on a close request"},
        {"the window's client killed as Wend begins to record", 0, realwindow::Blow::kill_client, false, true,
         recording, 1, " went away (its X server ended or the connection to it broke)"},
        {"the 3D window's client killed as Wend begins to record", 0, realwindow::Blow::kill_client, true, true,
         recording, 1, " went away (its X server ended or the connection to it broke)"},
    };
    make_throne_room_save();
    const fs::path save = game_dir_ / "saves" / "Aria.mbs";
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.what);
        // Aria stands before Wend in Emberwick, the save written afresh each time.
        const fs::path here = fs::current_path();
        fs::current_path(game_dir_);
        PyValue saved = window::unpack("/saves/Aria.mbs");
        saved.as_dict().set(PyValue(std::string("map")), PyValue(2));
        saved.as_dict().set(PyValue(std::string("location")), PyValue(std::string("Emberwick")));
        saved.as_dict().set(PyValue(std::string("player_coords")), PyValue::list({19, 11}));
        saved.as_dict().set(PyValue(std::string("last_save")),
                            PyValue::list({PyValue(std::string("Throne room")), PyValue(0), PyValue::list({5, 9})}));
        window::pack(saved, "/saves/Aria.mbs");
        fs::current_path(here);
        std::optional<double> took;
        fs::remove(game_dir_ / "data" / "Errors.log");
        try {
            start_game(m.in_3d);
            std::size_t at = meet_greeting(90);
            keys("space");
            at = wait_line("continuing", "Continue a saved adventure (1 of 6)", at, 30);
            keys("Return");
            at = wait_line("continuing", "Restoring Aria's adventure.", at, 60, starts_with);
            at = ask(
                "continuing", "c", [](const std::string& said) { return said == "19, 11"; }, at);
            // Up turns her to Wend, who stands in the way; Return speaks to him.
            keys("Up");
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            keys("Return");
            at = wait_line("speaking to Wend", "Save your game?", at, 60);
            while (std::optional<std::size_t> again = seen("Yes (1 of 2)", at + 1, 1.8)) at = *again;
            if (m.asked) keys("Return");
            if (m.after) wait_line("the record", m.after, at, 20);
            const auto sent = Clock::now();
            if (m.blow) {
                ASSERT_EQ(realwindow::strike_window(display_, "Gravindor", *m.blow), "");
            } else {
                ::kill(game_.pid(), m.signal);
            }
            ASSERT_TRUE(game_.wait_for(20)) << "the game still ran 20 s after the close request; it said:\n"
                                            << joined(read_lines(transcript_)) << "errors log:\n"
                                            << joined(game_errors());
            took = std::chrono::duration<double>(Clock::now() - sent).count();
        } catch (const std::runtime_error&) {
            return;
        }
        std::cout << "a " << m.what << " ended the game in " << *took << " s\n";
        // The save and the farewell are said first; a loaded machine's voice takes its time over them.
        EXPECT_LT(*took, 15.0);
        EXPECT_EQ(game_.wait_for(0), std::optional<int>(m.status));
        const std::string log = joined(game_errors());
        EXPECT_TRUE(!m.logged || log.find(m.logged) != std::string::npos) << log;
        const std::vector<std::string> said = read_lines(transcript_);
        const bool told = std::find(said.begin(), said.end(), "Squire Aria's adventure has been saved.") != said.end();
        EXPECT_EQ(told, m.asked) << joined(said);
        fs::current_path(game_dir_);
        const PyValue after = window::unpack("/saves/Aria.mbs");
        fs::current_path(here);
        EXPECT_EQ(after.as_dict().at("last_save").items()[0],
                  PyValue(std::string(m.asked ? "Emberwick" : "Throne room")));
    }
}

TEST_F(RealWindow, a_close_request_during_a_line_of_the_opening_ends_the_game_with_its_farewell) {
    start_game();
    try {
        window_ = find_window();
        ASSERT_FALSE(window_.empty())
            << "no window of the game on display " << display_ << ": " << last_search_;
        std::size_t at = wait_line("the greeting", "Press any key to start.", 0, 90);
        keys("space");
        at = new_adventure("ivo", at);
        at = wait_line("the opening", "Long ago", at, 120, starts_with);
        say_farewell(at);
    } catch (const std::runtime_error&) {
        return;
    }
    expect_a_clean_end();
    EXPECT_EQ(processes_under(game_dir_), std::vector<std::string>{}) << "processes left behind";
}

// How many distinct colours a sample of the picture holds (a blank window has one).
std::size_t colours(const std::shared_ptr<SDL_Surface>& s) {
    std::set<std::uint32_t> seen;
    if (!s) return 0;
    for (int y = 0; y < s->h; y += 4)
        for (int x = 0; x < s->w; x += 4) {
            const auto* p = static_cast<const unsigned char*>(s->pixels) + y * s->pitch + x * 3;
            seen.insert(static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]));
        }
    return seen.size();
}

// The share of a sample of the picture's pixels that have its commonest colour: most of a screen
// painted flat over the view (a menu), little of the 3D view itself.
double commonest_share(const std::shared_ptr<SDL_Surface>& s) {
    if (!s) return 1.0;
    std::map<std::uint32_t, std::size_t> seen;
    std::size_t sampled = 0, most = 0;
    for (int y = 0; y < s->h; y += 4)
        for (int x = 0; x < s->w; x += 4) {
            const auto* p = static_cast<const unsigned char*>(s->pixels) + y * s->pitch + x * 3;
            most = std::max(most, ++seen[static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2])]);
            ++sampled;
        }
    return sampled ? static_cast<double>(most) / static_cast<double>(sampled) : 1.0;
}

// The share of a sample of the pictures' pixels that differ by more than a little.
double changed(const std::shared_ptr<SDL_Surface>& a, const std::shared_ptr<SDL_Surface>& b) {
    if (!a || !b || a->w != b->w || a->h != b->h) return 0;
    int differ = 0, all = 0;
    for (int y = 0; y < a->h; y += 4)
        for (int x = 0; x < a->w; x += 4, ++all) {
            const auto* p = static_cast<const unsigned char*>(a->pixels) + y * a->pitch + x * 3;
            const auto* q = static_cast<const unsigned char*>(b->pixels) + y * b->pitch + x * 3;
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24) ++differ;
        }
    return static_cast<double>(differ) / all;
}

// The 3D window as a player meets it. A new game: the greeting, the title menu on the overlay, the
// opening, the first steps with the view following the hero, free look with its words, and Alt+F4.
// Then the same hero, the save moved to the Vale beside the barrow door, is continued and walks into
// the ambush there, the fight shown on its arena, and Alt+F4 again.
TEST_F(RealWindow, in_the_3d_window_a_player_begins_an_adventure_looks_around_fights_and_quits) {
    std::shared_ptr<SDL_Surface> throne_room, first_steps, looking, vale, fight;
    start_game(true);
    try {
        std::size_t at = meet_greeting(60);
        picture("1_greeting");
        keys("space");
        at = wait_line("the title menu", "Start a new adventure (1 of 5)", at, 30);
        EXPECT_GT(colours(picture("2_title_menu")), 4u) << "the title menu does not show on the overlay";
        at = new_adventure("aria", at);
        at = wait_line("the opening", "How do you answer the queen?", at, 120);
        picture("3_opening");
        at = answer_when_heard("the opening", "I will bring the emerald home, Your Majesty. (1 of 2)", at);
        at = wait_line("the opening", "Press any key to continue.", at, 60);
        keys("Return");
        at = wait_line("the first steps", "Throne room", at, 30);
        throne_room = picture("4_throne_room");
        at = ask(
            "the first steps", "c", [](const std::string& said) { return said == "5, 9"; }, at);
        hold("Down", 0.7);
        at = ask(
            "the first steps", "c",
            [](const std::string& said) { return said == "5, 8" || said == "5, 7" || said == "5, 6"; },
            at + 1);
        first_steps = picture("5_first_steps");

        keys("v");
        at = wait_line("free look", "Free look.", at, 10, starts_with);
        hold("Left", 1.0);
        looking = picture("6_free_look");
        keys("Return");
        // What the middle of the view meets is said: some line of its own after the key.
        const std::size_t told = ask(
            "free look", "Return", [](const std::string& said) { return !said.starts_with("Free look"); },
            at + 1);
        EXPECT_FALSE(read_lines(transcript_).at(told).empty());
        keys("v");
        at = wait_line("free look", "Free look off.", told, 10);
        say_farewell(at);
    } catch (const std::runtime_error&) {
        return;
    }
    expect_a_clean_end();
    EXPECT_EQ(processes_under(game_dir_), std::vector<std::string>{}) << "processes left behind";
    EXPECT_GT(colours(throne_room), 50u) << "the throne room is not drawn";
    EXPECT_GT(changed(throne_room, first_steps), 0.1) << "the view did not follow the hero's steps";
    EXPECT_GT(changed(first_steps, looking), 0.1) << "free look did not sweep the view";

    // The save the new game made, moved one step from the barrow door in the Vale.
    const fs::path save = game_dir_ / "saves" / "Aria.mbs";
    ASSERT_TRUE(fs::exists(save)) << "the new game was not saved";
    const fs::path here = fs::current_path();
    fs::current_path(game_dir_);
    PyValue saved = window::unpack("/saves/Aria.mbs");
    saved.as_dict().set(PyValue(std::string("map")), PyValue(3));
    saved.as_dict().set(PyValue(std::string("location")), PyValue(std::string("The Vale of Gravindor")));
    saved.as_dict().set(PyValue(std::string("player_coords")), PyValue::list({45, 7}));
    window::pack(saved, "/saves/Aria.mbs");
    fs::current_path(here);

    start_game(true);
    try {
        // The window is looked for once the greeting shows: on a software renderer the 3D view
        // makes its window a second time, and keys sent to the first are lost with it.
        std::size_t at = meet_greeting(60);
        keys("space");
        at = wait_line("continuing", "Continue a saved adventure (1 of 6)", at, 30);
        keys("Return");
        at = wait_line("continuing", "Restoring Aria's adventure.", at, 30, starts_with);
        // Keys pressed while the restored game reads out where the hero stands are taken by that
        // readout, as they are from a player: the walk starts once the game answers a key.
        at = ask(
            "continuing", "c", [](const std::string& said) { return said == "45, 7"; }, at);
        vale = picture("7_the_vale");
        hold("Up", 0.5);
        at = wait_line("the ambush", "As you reach for the barrow door, the ground heaves.", at, 20, starts_with);
        // The fight's menu, once the lines before it have been heard out.
        std::optional<std::size_t> menu;
        for (int attempt = 0; attempt < 6 && !menu; ++attempt) {
            menu = seen("Attack (1 of 5)", at, 5);
            if (!menu) keys("space");
        }
        if (!menu) wait_line("the fight", "Attack (1 of 5)", at, 1);
        picture("8_fight_menu");
        // The action menu covers the view; once an attack is chosen (and its target, where the
        // game asks), the blows are dealt in the arena under the fight's heads-up layer.
        answer_when_heard("the fight", "Attack (1 of 5)", *menu);
        for (int attempt = 0; attempt < 20; ++attempt) {
            fight = picture("9_fight");
            if (commonest_share(fight) < 0.5) break;
            if (attempt % 3 == 2) keys("Return");
        }
        say_farewell(*menu);
    } catch (const std::runtime_error&) {
        return;
    }
    expect_a_clean_end("after the farewell in the fight");
    EXPECT_EQ(processes_under(game_dir_), std::vector<std::string>{}) << "processes left behind";
    EXPECT_GT(colours(vale), 50u) << "the Vale is not drawn";
    EXPECT_LT(commonest_share(fight), 0.5) << "the fight is not shown on its arena";
    EXPECT_GT(changed(vale, fight), 0.3) << "the fight is not shown on its arena";
}

bool is_coordinates(const std::string& said) {
    return said.size() >= 4 && std::isdigit(static_cast<unsigned char>(said.front())) &&
           said.find(", ") != std::string::npos &&
           said.find_first_not_of("0123456789, ") == std::string::npos;
}

const std::set<std::string> kFacings = {"North", "North east", "East", "South east",
                                        "South", "South west", "West", "North west"};

// A readout the player can start, and a key that ends it, with what the game answers to that key
// on the map screen and in map mode.
enum class Readout { idle_look_around, x, map_mode_x };
struct EndingKey {
    const char* name;  // as xdotool names it
    std::function<bool(const std::string&)> walking, on_the_map;
};

const char* readout_name(Readout r) {
    switch (r) {
        case Readout::idle_look_around:
            return "idle look-around";
        case Readout::x:
            return "X";
        case Readout::map_mode_x:
            return "map-mode X";
    }
    return "?";
}

class RealWindowReadouts : public RealWindow, public ::testing::WithParamInterface<bool> {
  protected:
    // The idle look-around comes again once the hero has stood still for five seconds after
    // something broke the standstill (a menu, a long answer): C cuts it, so the next row's readout
    // is the one its key was pressed for.
    std::size_t quiet_standstill(std::size_t at) {
        if (std::optional<std::size_t> idle = seen("Location: Throne room.", at, 8)) {
            return ask("the standstill", "c", is_coordinates, *idle + 1);
        }
        return read_lines(transcript_).size();
    }
    // A standstill begun afresh: a turn away and back.
    std::size_t fresh_standstill(std::size_t at) {
        at = ask(
            "a fresh standstill", "Left", [](const std::string& s) { return s == "North west"; }, at);
        return ask(
            "a fresh standstill", "Right", [](const std::string& s) { return s == "North"; }, at + 1);
    }
};

// Each readout ended by each key, in the flat window and in the 3D window, with real key events:
// the key that cuts the readout's first line ends the readout (its first line said once) and is
// answered as if the readout had not been there.
TEST_P(RealWindowReadouts, a_key_that_ends_a_readout_is_answered_once_in_either_window) {
    const bool in_3d = GetParam();
    const std::vector<EndingKey> ending = {
        {"t", [](const std::string& s) { return s.rfind("It is ", 0) == 0; },
         [](const std::string& s) { return s.rfind("It is ", 0) == 0; }},
        {"h",
         [](const std::string& s) { return s.rfind("You have ", 0) == 0 && s.find(" HP out of ") != s.npos; },
         [](const std::string& s) {
             return s.rfind("You have ", 0) == 0 && s.find(" HP out of ") != s.npos;
         }},
        {"Escape", [](const std::string& s) { return s == "Pause Menu"; },
         [](const std::string& s) { return s == "You close the map."; }},
        {"Right", [](const std::string& s) { return s == "North east"; },
         [](const std::string& s) { return s == "Coordinates: 6, 9."; }},
    };
    std::vector<std::string> faults;
    try {
        make_throne_room_save();
        std::size_t at = continue_aria(in_3d);
        for (const EndingKey& key : ending) {
            for (Readout readout : {Readout::idle_look_around, Readout::x, Readout::map_mode_x}) {
                const std::string row = std::string(readout_name(readout)) + " ended by " + key.name;
                SCOPED_TRACE(row);
                if (readout == Readout::idle_look_around)
                    at = fresh_standstill(at);
                else
                    at = quiet_standstill(at);
                if (readout == Readout::map_mode_x) {
                    keys("m");
                    at = wait_line(row, "You consult the map of Throne room.", at, 20);
                }
                // An X that comes while the map's own lines still speak only cuts them.
                const std::size_t begun =
                    readout == Readout::idle_look_around
                        ? wait_line(row, "Location: Throne room.", at, 20)
                        : ask(
                              row, "x", [](const std::string& s) { return s == "Location: Throne room."; },
                              at);
                keys(key.name);
                const auto& answer = readout == Readout::map_mode_x ? key.on_the_map : key.walking;
                const std::optional<std::size_t> answered = [&]() -> std::optional<std::size_t> {
                    const auto end = Clock::now() + std::chrono::seconds(15);
                    while (Clock::now() < end && game_.running()) {
                        const std::vector<std::string> said = read_lines(transcript_);
                        for (std::size_t i = begun + 1; i < said.size(); ++i)
                            if (answer(said[i])) return i;
                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    }
                    return std::nullopt;
                }();
                const std::vector<std::string> said = read_lines(transcript_);
                if (!answered) {
                    faults.push_back(row +
                                     ": the key was not answered; after the readout began the game said:\n" +
                                     joined(std::vector<std::string>(said.begin() + static_cast<long>(begun),
                                                                     said.end())));
                    at = said.size();
                } else {
                    const long again =
                        std::count(said.begin() + static_cast<long>(begun) + 1,
                                   said.begin() + static_cast<long>(*answered), "Location: Throne room.");
                    if (again != 0)
                        faults.push_back(row + ": the readout began again before the key was answered:\n" +
                                         joined(std::vector<std::string>(
                                             said.begin() + static_cast<long>(begun),
                                             said.begin() + static_cast<long>(*answered) + 1)));
                    at = *answered + 1;
                    // A turn key is one turn: the held-turn repeat does not add one of its own.
                    if (readout != Readout::map_mode_x && std::string(key.name) == "Right") {
                        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                        const std::vector<std::string> later = read_lines(transcript_);
                        std::vector<std::string> turned;
                        for (std::size_t i = begun + 1; i < later.size(); ++i)
                            if (kFacings.count(later[i])) turned.push_back(later[i]);
                        if (turned != std::vector<std::string>{"North east"})
                            faults.push_back(row + ": one press of Right turned the hero to:\n" + joined(turned));
                        at = later.size();
                    }
                }
                // Back to the map screen as the row found it: facing north at 5,9, no menu, no map.
                // A key that comes while the answer still speaks only cuts it, so each is pressed
                // until it is answered.
                if (readout == Readout::map_mode_x && std::string(key.name) != "Escape") {
                    at = ask(
                        row, "m", [](const std::string& s) { return s == "You close the map."; }, at);
                } else if (readout != Readout::map_mode_x && std::string(key.name) == "Escape") {
                    keys("Escape");
                } else if (readout != Readout::map_mode_x && std::string(key.name) == "Right") {
                    at = ask(
                        row, "Left", [](const std::string& s) { return s == "North"; }, at);
                }
                at = ask(
                    row, "c", [](const std::string& s) { return s == "5, 9"; }, at);
            }
        }
        say_farewell(at);
    } catch (const std::runtime_error&) {
        return;
    }
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " of 12 rows failed:\n" << all;
    EXPECT_TRUE(game_.wait_for(30)) << "the game did not end after the farewell";
}

class RealWindowNewGame : public RealWindow, public ::testing::WithParamInterface<bool> {};

// A new adventure under the name of a saved hero asks before it replaces that save, in the flat and
// the 3D window; No goes back to the name, and the save stays as it was.
TEST_P(RealWindowNewGame, a_new_adventure_under_a_saved_heros_name_asks_first_and_no_keeps_the_save) {
    {
        const fs::path here = fs::current_path();
        fs::current_path(game_dir_);
        PyValue save = PyValue::dict();
        auto& d = save.as_dict();
        d.set("name", "Tess");
        d.set("location", "Throne room");
        d.set("player_coords", PyValue::list({5, 9}));
        d.set("hp", PyValue::list({14, 14}));
        d.set("gold", 500);
        window::pack(save, "/saves/Tess.mbs");
        fs::current_path(here);
    }
    const std::string before = joined(read_lines(game_dir_ / "saves" / "Tess.mbs"));
    start_game(GetParam());
    try {
        std::size_t at = meet_greeting(90);
        keys("space");
        at = wait_line("the title menu", "Continue a saved adventure (1 of 6)", at, 60);
        keys("Down");
        at = wait_line("the title menu", "Start a new adventure (2 of 6)", at);
        keys("Return");
        at = wait_line("the new game", "What is your name?", at);
        at = type_echoed("the new game", "tess", at);
        keys("Return");
        at = wait_line("the question",
                       "There is already a saved adventure of Tess. Start over and replace it?", at);
        at = wait_line("the question", "Yes (1 of 2)", at);
        keys("Down");
        at = wait_line("the question", "No (2 of 2)", at);
        keys("Return");
        at = wait_line("the name again", "What is your name?", at);
        say_farewell(at);
    } catch (const std::runtime_error&) {
        return;
    }
    ASSERT_TRUE(game_.wait_for(30)) << "the game did not end after the farewell";
    EXPECT_EQ(joined(read_lines(game_dir_ / "saves" / "Tess.mbs")), before) << "Tess's save was replaced";
}

INSTANTIATE_TEST_SUITE_P(Windows, RealWindowNewGame, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "in_3d" : "flat";
                         });

INSTANTIATE_TEST_SUITE_P(Windows, RealWindowReadouts, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "in_3d" : "flat";
                         });

// The processors a thread of the game may run on, from its status in /proc.
std::string cpus_allowed(pid_t pid, pid_t thread) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Cpus_allowed_list:", 0) == 0) return line.substr(line.find_first_not_of(" \t", 18));
    return "?";
}

// The 3D window on two processors, where a frame costs the software rasterizer a good part of a
// second: every press is acted on once. Shift+Down turns about without a step, each tap of Up (let
// go at once or after 150 ms) is one step, each tap of an arrow beside is one turn, and a key pressed
// while the idle look-around speaks is answered within a tenth of a second.
TEST_F(RealWindow, on_two_processors_the_3d_window_acts_on_every_press_once) {
    std::vector<std::string> faults;
    std::vector<double> latencies;
    std::string main_cpus;
    try {
        make_throne_room_save();
        std::size_t at = continue_aria(true, "0-1");
        main_cpus = cpus_allowed(game_.pid(), game_.pid());

        keys("shift+Down");
        at = wait_line("Shift+Down", "South", at + 1, 20);
        at = ask("Shift+Down", "c", is_coordinates, at + 1);
        if (read_lines(transcript_).at(at) != "5, 9")
            faults.push_back("Shift+Down stepped: the hero stands at " + read_lines(transcript_).at(at));

        // Down the carpet: three taps of Up facing south, then about again and one tap back north.
        struct Tap {
            const char* key;
            int ms;
            int y;  // where the hero stands after it
        };
        auto tap = [&](const char* key, int ms) {
            xdo("windowfocus --sync " + window_);
            if (ms == 0)
                xdo(std::string("keydown ") + key + " keyup " + key);
            else
                hold(key, ms / 1000.0);
        };
        for (Tap step : {Tap{"Up", 0, 8}, Tap{"Up", 150, 7}, Tap{"Up", 0, 6}, Tap{"shift+Down", -1, 6},
                         Tap{"Up", 150, 7}}) {
            if (step.ms < 0) {
                keys(step.key);
                at = wait_line("Shift+Down", "North", at + 1, 20);
                continue;
            }
            tap(step.key, step.ms);
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            at = ask("a tap of Up", "c", is_coordinates, at + 1);
            const std::string where = read_lines(transcript_).at(at);
            if (where != "5, " + std::to_string(step.y))
                faults.push_back(std::string("a ") + std::to_string(step.ms) +
                                 " ms tap of Up: the hero stands at " + where + ", not 5, " +
                                 std::to_string(step.y));
        }

        // Taps beside, facing north: one turn each, told once.
        struct Turn {
            const char* key;
            int ms;
            const char* facing;
        };
        for (Turn turn : {Turn{"Right", 0, "North east"}, Turn{"Left", 150, "North"},
                          Turn{"Left", 0, "North west"}, Turn{"Right", 150, "North"}}) {
            const std::size_t before = read_lines(transcript_).size();
            tap(turn.key, turn.ms);
            std::this_thread::sleep_for(std::chrono::milliseconds(2500));
            const std::vector<std::string> said = read_lines(transcript_);
            std::vector<std::string> facings;
            for (std::size_t i = before; i < said.size(); ++i)
                if (kFacings.count(said[i])) facings.push_back(said[i]);
            if (facings != std::vector<std::string>{turn.facing})
                faults.push_back(std::string("a ") + std::to_string(turn.ms) + " ms tap of " + turn.key +
                                 " turned to:\n" + joined(facings));
            at = said.size();
        }

        // The idle look-around, cut by T a moment into its first line, three standstills running.
        for (int round = 0; round < 3; ++round) {
            at = ask(
                "a fresh standstill", "Left", [](const std::string& s) { return s == "North west"; }, at);
            at = ask(
                "a fresh standstill", "Right", [](const std::string& s) { return s == "North"; }, at + 1);
            at = wait_line("the idle look-around", "Location: Throne room.", at + 1, 30);
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            xdo("windowfocus --sync " + window_);
            const auto pressed = Clock::now();
            xdo("key t");
            const std::optional<double> took = time_until(
                [](const std::string& s) { return s.rfind("It is ", 0) == 0; }, at + 1, pressed, 30);
            if (!took) {
                faults.push_back("T during the idle look-around was never answered");
                continue;
            }
            latencies.push_back(*took);
            if (*took > 0.1)
                faults.push_back("T during the idle look-around was answered after " +
                                 std::to_string(static_cast<int>(*took * 1000)) + " ms");
            at = read_lines(transcript_).size();
        }
        say_farewell(at, 60);
    } catch (const std::runtime_error&) {
        return;
    }
    std::string all, times;
    for (const std::string& f : faults) all += f + "\n";
    for (double t : latencies) times += " " + std::to_string(static_cast<int>(t * 1000)) + " ms";
    std::cerr << "answers to T during the idle look-around:" << times << "; main thread allowed on "
              << main_cpus << "\n";
    EXPECT_TRUE(faults.empty()) << all;
    EXPECT_EQ(main_cpus, "0-1") << "the main thread is not allowed on every processor the game was given";
    EXPECT_TRUE(game_.wait_for(60)) << "the game did not end after the farewell";
}

}  // namespace
