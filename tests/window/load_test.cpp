/*
 * Runs the game's start, window::load, against doubles and a folder of its own, and checks what it
 * says, writes, opens and locks. The lock is a bound local port, so a case passes either a free
 * port or one that a BoundPort holds in place of a running copy. After the lock come the
 * transcript, the settings and the choice between the 3D and the flat window, steered by
 * environment variables and the start_3d slot. The fixture asks for the flat window, and cases
 * about the 3D view undo that before they call load. Speech goes through hooks that collect lines
 * in said, which makes the order of events checkable.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>

#include "base/errlog.h"
#include "tests/support/scoped_state.h"
#include "window/window.h"
#include "window_test_support.h"

namespace {

using test_support::same_colour;

// A socket bound to 127.0.0.1 on a port of the system's choosing, standing for a running copy.
class BoundPort {
  public:
    // The port field stays zero, which asks the system for any free port; getsockname then tells
    // which one it gave. The socket never listens, as binding alone is enough to make another bind
    // fail.
    BoundPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ADD_FAILURE() << "no free port";
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~BoundPort() { release(); }
    // May be called more than once: fd_ goes to -1 after the close, so the destructor does not
    // close a number that may by then belong to another file.
    void release() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// Tries the port and gives it back at once. No address reuse is set, so a socket already bound to
// the port makes this false.
bool can_bind(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

class Load : public ::testing::Test {
  protected:
    void SetUp() override {
        test_support::use_doubles();
        ::setenv("GRAVINDOR_FLAT", "1", 1);
        // The hooks hold this fixture's address, so they may be called only while the fixture
        // lives.
        window::speech_hooks.startup = [this] { said.push_back("<speech starts>"); };
        window::speech_hooks.screen_reader_say = [this](const std::string& line) {
            said.push_back("reader: " + line);
        };
        window::speech_hooks.say_narrator = [this](const std::string& line) {
            said.push_back("narrator: " + line);
            // False tells load that no voice engine is speaking the line, so it has no speech to
            // wait for and falls back on a fixed pause.
            return false;
        };
    }
    // A port nobody holds for the game's lock, so tests never meet a copy of the game.
    int free_port() {
        // The port is held just long enough to learn its number. It is closed when p goes out of
        // scope, so that load can bind it.
        BoundPort p;
        int port = p.port();
        return port;
    }
    std::string transcript() const { return folder.read(folder.data("text output.txt")); }
    std::string errors_log() const { return folder.read(folder.data("Errors.log")); }

    // What the cases change of the environment and of the window module's 3D slot goes back.
    test_support::ScopedEnv flat_{"GRAVINDOR_FLAT"}, width_{"GRAVINDOR_W"}, height_{"GRAVINDOR_H"},
        offscreen_{"GRAVINDOR_OFFSCREEN"};
    test_support::ScopedValue<std::function<bool(int, int, const std::string&, bool)>> start_3d_{
        window::start_3d};
    std::vector<std::string> said;
    test_support::GameFolder folder;
};

TEST_F(Load, opens_the_flat_window_clears_the_transcript_and_says_it_is_loading) {
    // A leftover line is needed to show that a successful start empties the transcript and does
    // not append to it.
    folder.write(folder.data("text output.txt"), "a line of the last run\n");
    ASSERT_EQ(window::load({free_port()}), window::LoadResult::loaded);

    EXPECT_EQ(transcript(), "Gravindor: Return of the Brandkeep is loading. One moment please.\n");
    EXPECT_EQ(said, (std::vector<std::string>{
                        "<speech starts>",
                        "reader: Gravindor: Return of the Brandkeep is loading. One moment please."}));
    EXPECT_EQ(screen::title(), "Gravindor: Return of the Brandkeep 0.10.0");
    EXPECT_FALSE(window::use_3d);
    EXPECT_EQ(window::game_window_size, (std::pair<int, int>{1200, 1200}));
    EXPECT_EQ(window::windowed_size, window::game_window_size);
    EXPECT_EQ(mixer::get_num_channels(), 16);
    EXPECT_EQ(window::tts, window::default_tts());

    // The splash: the logo at the top-left corner of the blue window.
    SDL_Surface* shown = screen::last_presented();
    ASSERT_NE(shown, nullptr);
    // The test logo is 100 by 60, so 99, 59 is its last pixel and 100, 60 is the first of the bare
    // window.
    EXPECT_TRUE(same_colour(raster::get_pixel(shown, 0, 0), test_support::logo_green));
    EXPECT_TRUE(same_colour(raster::get_pixel(shown, 99, 59), test_support::logo_green));
    EXPECT_TRUE(same_colour(raster::get_pixel(shown, 100, 60), window::color_mirthwick));

    // From here on the error output is the errors log.
    errlog::log("test", "into the log");
    EXPECT_NE(errors_log().find("[test] into the log\n"), std::string::npos);
}

TEST_F(Load, a_second_copy_says_the_refusal_line_and_leaves_the_running_copy_alone) {
    BoundPort running_copy;
    folder.write(folder.data("text output.txt"), "the running copy's line\n");
    double t0 = game_clock::now();

    // The refusal comes before the transcript is cleared and before a window opens. Otherwise the
    // second copy would wipe the text the first one is still writing.
    EXPECT_EQ(window::load({running_copy.port()}), window::LoadResult::already_running);

    const std::string refusal =
        "An instance of Gravindor: Return of the Brandkeep is already running. Only one copy can run at a "
        "time. "
        "This app will now close.";
    EXPECT_EQ(transcript(), "the running copy's line\n" + refusal + "\n");
    EXPECT_EQ(said, (std::vector<std::string>{"<speech starts>", "narrator: " + refusal}));
    // With no voice engine speaking, the refusal stays for three seconds before load returns. The
    // small allowance takes up rounding in the clock's numbers.
    EXPECT_GE(game_clock::now() - t0, 3.0 - 0.001);
    EXPECT_EQ(screen::title(), "");
    EXPECT_EQ(window::instance_lock_socket(), -1);
    // The failed attempt must not disturb the port, which is still held by the running copy.
    EXPECT_FALSE(can_bind(running_copy.port()));
}

TEST_F(Load, waits_for_the_voice_engine_to_finish_the_refusal) {
    BoundPort running_copy;
    int waits = 0;
    // True means that the voice engine has taken the line. Load must then wait for the speech
    // once, or the program would end in the middle of the sentence.
    window::speech_hooks.say_narrator = [](const std::string&) { return true; };
    window::speech_hooks.wait_speech = [&] { ++waits; };
    EXPECT_EQ(window::load({running_copy.port()}), window::LoadResult::already_running);
    EXPECT_EQ(waits, 1);
}

TEST_F(Load, the_lock_socket_is_close_on_exec_without_address_reuse) {
    int port = free_port();
    ASSERT_TRUE(window::take_instance_lock(port));
    int fd = window::instance_lock_socket();
    ASSERT_GE(fd, 0);
    // Without close-on-exec a program started by the game would inherit the socket and keep the
    // port taken after the game had ended.
    EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
    // Starts at -1 so that the zero checked below can only come from getsockopt.
    int reuse = -1;
    socklen_t len = sizeof reuse;
    ASSERT_EQ(::getsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, &len), 0);
    EXPECT_EQ(reuse, 0);
    EXPECT_FALSE(can_bind(port));
    window::release_instance_lock();
    EXPECT_TRUE(can_bind(port));

    BoundPort other;
    EXPECT_FALSE(window::take_instance_lock(other.port()));
    EXPECT_EQ(window::instance_lock_socket(), -1);
}

TEST_F(Load, reads_the_speech_setting_from_the_settings_file) {
    PyValue stored = PyValue::dict();
    stored.as_dict().set("tts", PyValue::list({PyValue(), 285, 0.5}));
    // Given as a path of the game's own, starting at /data, where the other cases ask the folder
    // for the real path.
    window::pack(stored, "/data/settings.mbs");
    ASSERT_EQ(window::load({free_port()}), window::LoadResult::loaded);
    EXPECT_EQ(window::tts, PyValue::list({PyValue(), 285, 0.5}));
}

TEST_F(Load, a_damaged_settings_file_leaves_the_default_speech_setting) {
    // A hex escape runs on as long as hex digits follow, so the text after it must not begin with
    // a digit or a letter from a to f.
    folder.write(folder.data("settings.mbs"), "\x80\x05garbage");
    ASSERT_EQ(window::load({free_port()}), window::LoadResult::loaded);
    EXPECT_EQ(window::tts, window::default_tts());
}

// A usable setting is a list of exactly three: an empty value for the screen reader or a number
// for the voice engine, then a rate, then a volume from 0 to 1. One bad part discards the whole
// setting; nothing is repaired, so a volume of 7.5 gives the default and is not cut to 1.
TEST(SpeechSetting, falls_back_to_the_default_unless_it_is_three_usable_values) {
    auto settings = [](PyValue tts) {
        PyValue d = PyValue::dict();
        d.as_dict().set("tts", tts);
        return d;
    };
    PyValue fallback = PyValue::list({0, 280, 1.0});
    struct Case {
        const char* what;
        PyValue stored;
        PyValue expected;
    };
    const Case cases[] = {
        {"screen reader at half volume", settings(PyValue::list({PyValue(), 285, 0.5})),
         PyValue::list({PyValue(), 285, 0.5})},
        {"voice engine, whole-number volume", settings(PyValue::list({0, 280, 1})),
         PyValue::list({0, 280, 1})},
        {"a list, not a dictionary", PyValue::list({0, 280, 1.0}), fallback},
        {"no tts entry", PyValue::dict(), fallback},
        {"text", settings("loud"), fallback},
        {"two values", settings(PyValue::list({0, 280})), fallback},
        {"four values", settings(PyValue::list({0, 280, 1.0, 3})), fallback},
        {"volume as text", settings(PyValue::list({0, 280, "1.0"})), fallback},
        {"volume above one", settings(PyValue::list({0, 280, 7.5})), fallback},
        {"volume below zero", settings(PyValue::list({0, 280, -0.1})), fallback},
        {"volume not a number", settings(PyValue::list({0, 280, std::nan("")})), fallback},
        {"rate missing", settings(PyValue::list({0, PyValue(), 1.0})), fallback},
        {"a tuple", settings(PyValue::tuple({0, 280, 1.0})), fallback},
    };
    for (const Case& c : cases) EXPECT_EQ(window::tts_from_settings(c.stored), c.expected) << c.what;
}

TEST(WindowSize3d, follows_the_desktop_unless_the_variables_say_otherwise) {
    // Both variables are unset for this test and put back at its end, so the setenv calls below
    // need no undoing.
    const test_support::ScopedEnv width("GRAVINDOR_W", std::nullopt), height("GRAVINDOR_H", std::nullopt);
    struct Case {
        int dw, dh, w, h;
    };
    // The sizes fit 92 percent of the width up to 1600 and 90 percent of the height up to 1000,
    // rounded down. For 1366 by 768 that is 1256.72 and 691.2, so 1256 by 691; for 2560 by 1440
    // both limits apply.
    for (Case c : {Case{1920, 1080, 1600, 972}, Case{2560, 1440, 1600, 1000}, Case{1366, 768, 1256, 691},
                   Case{1280, 720, 1177, 648}})
        EXPECT_EQ(window::window_size_3d({c.dw, c.dh}), (std::pair<int, int>{c.w, c.h}))
            << c.dw << "x" << c.dh;

    ::setenv("GRAVINDOR_W", " 1024 ", 1);
    // Spaces around the number are accepted, and the height still follows the desktop because each
    // variable acts by itself.
    EXPECT_EQ(window::window_size_3d({1920, 1080}), (std::pair<int, int>{1024, 972}));
    // The empty text is refused as well: a variable that is set but empty does not count as unset.
    for (const char* bad : {"abc", "", "12.5", "0", "-40"}) {
        ::setenv("GRAVINDOR_W", bad, 1);
        EXPECT_THROW(window::window_size_3d({1920, 1080}), std::invalid_argument) << bad;
    }
}

TEST_F(Load, gravindor_flat_with_any_text_skips_the_3d_view) {
    int tries = 0;
    // Would succeed if asked, so a flat window here can only mean that load never tried. The value
    // 0 is text like any other and does not switch the variable off.
    window::start_3d = [&](int, int, const std::string&, bool) {
        ++tries;
        return true;
    };
    ::setenv("GRAVINDOR_FLAT", "0", 1);
    ASSERT_EQ(window::load({free_port()}), window::LoadResult::loaded);
    EXPECT_EQ(tries, 0);
    EXPECT_FALSE(window::use_3d);
}

TEST_F(Load, an_empty_gravindor_flat_tries_the_3d_view_at_the_desktop_size) {
    ::setenv("GRAVINDOR_FLAT", "", 1);
    ::setenv("GRAVINDOR_OFFSCREEN", "yes", 1);
    std::vector<std::string> calls;
    window::start_3d = [&](int w, int h, const std::string& title, bool offscreen) {
        calls.push_back(std::to_string(w) + "x" + std::to_string(h) + " " + title +
                        (offscreen ? " offscreen" : ""));
        test_support::use_overlay(w, h);
        return true;
    };
    ASSERT_EQ(window::load({free_port()}), window::LoadResult::loaded);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"1600x972 Gravindor: Return of the Brandkeep 0.10.0 offscreen"}));
    EXPECT_TRUE(window::use_3d);
    // The splash fills the overlay opaquely with the logo in the middle.
    SDL_Surface* overlay = screen::game_window();
    // The splash is opaque, unlike the dialogue box in this view, because no scene is ready behind
    // it. The point 800, 486 is the centre of 1600 by 972.
    EXPECT_TRUE(same_colour(raster::get_pixel(overlay, 5, 5), SDL_Color{42, 82, 190, 255}));
    EXPECT_TRUE(same_colour(raster::get_pixel(overlay, 800, 486), test_support::logo_green));
    EXPECT_EQ(errors_log().find("3D view unavailable"), std::string::npos);
}

TEST_F(Load, a_3d_view_that_does_not_open_gives_the_flat_window_quietly) {
    ::unsetenv("GRAVINDOR_FLAT");
    // A plain false is an ordinary answer and leaves no line in the log, unlike the errors in the
    // next two cases.
    window::start_3d = [](int, int, const std::string&, bool) { return false; };
    ASSERT_EQ(window::load({free_port()}), window::LoadResult::loaded);
    EXPECT_FALSE(window::use_3d);
    EXPECT_EQ(errors_log().find("3D view unavailable"), std::string::npos);
    EXPECT_EQ(screen::title(), window::gamename);
}

TEST_F(Load, a_bad_window_size_logs_one_line_and_opens_flat) {
    ::unsetenv("GRAVINDOR_FLAT");
    ::setenv("GRAVINDOR_W", "wide", 1);
    // Ready to succeed, so the flat window must come from the bad width. The error is caught
    // inside load and logged, and the start goes on.
    window::start_3d = [](int, int, const std::string&, bool) { return true; };
    ASSERT_EQ(window::load({free_port()}), window::LoadResult::loaded);
    EXPECT_FALSE(window::use_3d);
    EXPECT_EQ(errors_log(), "3D view unavailable: GRAVINDOR_W is not a whole number of pixels: 'wide'\n");
}

TEST_F(Load, a_build_without_the_3d_view_opens_flat_with_one_line) {
    ::unsetenv("GRAVINDOR_FLAT");
    // No start_3d is set in this case, and load reports that as a line in the log, not as a failed
    // start.
    ASSERT_EQ(window::load({free_port()}), window::LoadResult::loaded);
    EXPECT_FALSE(window::use_3d);
    EXPECT_EQ(errors_log(), "3D view unavailable: this build has no 3D view\n");
}

TEST_F(Load, a_missing_logo_picture_stops_the_start) {
    std::filesystem::remove(folder.data("mirthwickBlue.png"));
    // Unlike a damaged settings file or a failed 3D view, this has no fallback: the exception
    // leaves load and reaches the caller.
    EXPECT_THROW(window::load({free_port()}), std::runtime_error);
}

}  // namespace
