// The update check against web servers of the test's own on 127.0.0.1.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "update/update_check.h"

extern char** environ;

namespace fs = std::filesystem;
using update_check::Answer;
using update_check::Updater;

namespace {

const std::string fixture = GRAVINDOR_SOURCE_DIR "/tests/fixtures/update/server.py";

// Starts a program without waiting for it and returns its pid, or -1 on failure. posix_spawn()
// does not search PATH, so the first argument has to be a full path. argv points into the strings
// of args, which live until the call is over, and must end with a null pointer.
pid_t spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Returns the raw wait status, not the exit code; it stays -1 if nothing was started.
int run(std::vector<std::string> args) {
    pid_t pid = spawn(std::move(args));
    int status = -1;
    if (pid > 0) waitpid(pid, &status, 0);
    return status;
}

// A folder of version files served over HTTP or HTTPS, stopped when the test ends.
class Site {
public:
    // Process id and counter keep sites that run at the same time from sharing files. A leftover
    // folder of that name is removed first, because an old port file would end the wait below at
    // once and give a wrong port.
    explicit Site(std::vector<std::string> extra = {}) {
        dir = fs::temp_directory_path() / ("gravindor_update_" + std::to_string(getpid()) + "_" +
                                           std::to_string(counter++));
        fs::remove_all(dir);
        fs::create_directories(dir / "files");
        port_file = (dir / "port").string();
        std::vector<std::string> args = {"/usr/bin/python3", fixture, port_file, (dir / "files").string()};
        // The certificate paths depend on dir, so callers write placeholders. "@cert" has to come
        // before "@key": cert() creates both files, key() just names one.
        for (auto& e : extra) args.push_back(e == "@cert" ? cert() : e == "@key" ? key() : e);
        pid = spawn(args);
        // Waits up to 500 times 10 ms, about 5 seconds, for the server to write its port. Without
        // the file, port stays 0.
        for (int i = 0; i < 500 && !fs::exists(port_file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(port_file);
        in >> port;
    }
    ~Site() {
        // The check matters because kill() with -1 would signal every process the user may signal.
        // waitpid() then collects the child, so that no zombie is left.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        fs::remove_all(dir);
    }
    void put(const std::string& name, const std::string& body) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the next request.
        std::ofstream(dir / "files" / name, std::ios::binary) << body;
    }
    std::string folder(const std::string& scheme = "http") const {
        return scheme + "://127.0.0.1:" + std::to_string(port) + "/";
    }
    // The certificate is self-signed, so a client has to be given it as an authority. The address
    // is listed as an IP alternative name because the site is reached by number, not by host name.
    static void make_certificate(const fs::path& where) {
        run({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
             "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", (where / "key.pem").string(),
             "-out", (where / "cert.pem").string()});
    }
    std::string cert() {
        if (!fs::exists(dir / "cert.pem")) make_certificate(dir);
        return (dir / "cert.pem").string();
    }
    std::string key() { return (dir / "key.pem").string(); }

    fs::path dir;
    std::string port_file;
    int port = 0;
    pid_t pid = -1;
    static inline int counter = 0;
};

// With 22 as the running build, a site that offers 23 is newer. The short timeout bounds the wait
// for a server that doesn't reply.
Updater make(const std::string& folder, int build = 22) {
    Updater u("Gravindor: Return of the Brandkeep", "0.10.0", build, folder, "Gravindor for Windows.zip",
              "setup gravindor.exe");
    u.timeout_seconds = 2;
    return u;
}

// Binding to port 0 lets the system pick a free port, and getsockname() tells which. The socket is
// closed without having listened, so a connection to that port is refused.
int closed_port() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    close(s);
    return ntohs(addr.sin_port);
}

// The player's side of run and option: what was said and what was asked, with scripted answers.
struct Player {
    // One list holds all that reaches the player, in order: sentences as they are, questions after
    // "? " and menu labels after "- ". Comparing it checks the sequence of the dialogue too.
    std::vector<std::string> heard;
    std::vector<bool> yes_answers;
    // Index of the chosen label, counted from 0; nullopt means that the player backs out.
    std::optional<int> choice;
    std::vector<std::string> opened;

    update_check::SayFn say() {
        // The callbacks capture this, so the Player has to be alive whenever one of them is
        // called.
        return [this](const std::string& s) { heard.push_back(s); };
    }
    update_check::AskYesNoFn ask() {
        return [this](const std::string& q) {
            heard.push_back("? " + q);
            // Answers are used up from the front; once they run out, the answer is no.
            bool a = !yes_answers.empty() && yes_answers.front();
            if (!yes_answers.empty()) yes_answers.erase(yes_answers.begin());
            return a;
        };
    }
    update_check::ChooseFn choose() {
        return [this](const std::string& q, const std::vector<std::string>& labels) {
            heard.push_back("? " + q);
            for (auto& l : labels) heard.push_back("- " + l);
            return choice;
        };
    }
    void watch(Updater& u) {
        // Takes the place of the function that opens pages, so the test records the address
        // instead of starting a browser.
        u.open_url = [this](const std::string& url, bool new_tab) {
            opened.push_back((new_tab ? "tab " : "window ") + url);
        };
    }
};

}  // namespace

TEST(Updater, version_files_decide_the_answer) {
    struct Case {
        const char* version_txt;
        const char* number_txt;  // nullptr: the file is missing
        int build;
        Answer expected;
    };
    // The answer is unknown unless both files can be read: 23 without a version number is not
    // reported as newer. Space around the values is ignored and "+23" reads as 23, while HTML, a
    // byte order mark or bytes that are not UTF-8 make the answer unknown.
    const Case cases[] = {
        {"22\n", "0.10.0", 22, {"current", std::nullopt}},
        {"  23  ", " 0.11.0\n", 22, {"newer", "0.11.0"}},
        {"21", "0.9.0", 22, {"current", std::nullopt}},
        {"23", nullptr, 22, {"unknown", std::nullopt}},
        {"<html><body>version</body></html>", "0.11.0", 22, {"unknown", std::nullopt}},
        {"\xEF\xBB\xBF" "23", "0.11.0", 22, {"unknown", std::nullopt}},
        {"23", "\xff\xfe bad", 22, {"unknown", std::nullopt}},
        {"+23", "0.11.0", 22, {"newer", "0.11.0"}},
    };
    Site site;
    for (const auto& c : cases) {
        site.put("version.txt", c.version_txt);
        // The cases share one site, so the file of the last round has to go before a case can show
        // a missing one.
        fs::remove(site.dir / "files" / "version_number.txt");
        if (c.number_txt) site.put("version_number.txt", c.number_txt);
        EXPECT_EQ(make(site.folder(), c.build).check(), c.expected) << "version.txt " << c.version_txt;
    }
}

TEST(Updater, a_missing_version_file_or_an_html_page_for_it_is_unknown) {
    Site plain;
    EXPECT_EQ(make(plain.folder()).check().state, "unknown");
    Site html({"--html-for-missing"});
    html.put("version_number.txt", "0.11.0");
    EXPECT_EQ(make(html.folder()).check().state, "unknown");
}

TEST(Updater, no_answer_from_the_site_is_offline) {
    EXPECT_EQ(make("http://127.0.0.1:" + std::to_string(closed_port()) + "/").check().state, "offline");
    Site silent({"--silent"});
    auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(make(silent.folder()).check().state, "offline");
    // The timeout is 2 seconds; a limit of 6 leaves room for a slow machine and still catches a
    // check that hangs.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(6));
    // The .invalid domain is reserved and does not resolve, so this covers a failed name lookup.
    EXPECT_EQ(make("http://gravindor.invalid/").check().state, "offline");
}

// The two updaters differ only in ca_file. Without it the self-signed certificate is refused, and
// that counts as offline; there is no separate state for it.
TEST(Updater, https_needs_a_trusted_certificate) {
    Site site({"--tls", "@cert", "@key"});
    site.put("version.txt", "23");
    site.put("version_number.txt", "0.11.0");
    Updater untrusted = make(site.folder("https"));
    EXPECT_EQ(untrusted.check().state, "offline");
    Updater trusted = make(site.folder("https"));
    trusted.ca_file = site.cert();
    EXPECT_EQ(trusted.check(), (Answer{"newer", "0.11.0"}));
}

// A missing slash is added to the folder. Encoding works on bytes, so the two bytes of an accented
// e become %C3%A9. The slash is kept, but "?", "=" and "&" are encoded, so a file name can't start
// a query.
TEST(Updater, url_percent_encodes_all_but_the_safe_characters) {
    Updater u = make("https://example.org/games/gravindor");
    EXPECT_EQ(u.folder, "https://example.org/games/gravindor/");
    EXPECT_EQ(u.url("change log.html"), "https://example.org/games/gravindor/change%20log.html");
    EXPECT_EQ(u.url("a_b.c-d~e/f"), "https://example.org/games/gravindor/a_b.c-d~e/f");
    EXPECT_EQ(u.url("setup gravindor.exe?x=1&y"), "https://example.org/games/gravindor/setup%20gravindor.exe%3Fx%3D1%26y");
    EXPECT_EQ(u.url("\xc3\xa9"), "https://example.org/games/gravindor/%C3%A9");
}

TEST(Updater, the_update_folder_variable_overrides_the_built_in_folder_unless_empty) {
    // The variable has to be set before make(), as the folder is settled when the Updater is
    // built. It is removed at the end because later tests in the process share the environment.
    setenv("MBS_UPDATE_FOLDER", "http://localhost:9/test", 1);
    EXPECT_EQ(make("https://example.org/g/").folder, "http://localhost:9/test/");
    setenv("MBS_UPDATE_FOLDER", "", 1);
    EXPECT_EQ(make("https://example.org/g/").folder, "https://example.org/g/");
    unsetenv("MBS_UPDATE_FOLDER");
}

TEST(Updater, startup_run_says_nothing_when_the_information_is_unknown) {
    Site site;
    Updater u = make(site.folder());
    Player p;
    // start() asks in the background, and run() picks up the result, calling its last argument
    // with 50 ms while it waits. The site has no files, so the state is unknown, which a startup
    // run keeps to itself.
    u.start();
    int waits = 0;
    u.run(p.say(), p.ask(), p.choose(), true, [&](int ms) {
        EXPECT_EQ(ms, 50);
        ++waits;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    });
    EXPECT_TRUE(p.heard.empty());
    // Asked from the help menu, the same site is reported.
    u.run(p.say(), p.ask(), p.choose());
    EXPECT_EQ(p.heard, (std::vector<std::string>{"Checking for updates...",
                                                 "Update information for Gravindor: Return of the Brandkeep isn't available yet."}));
}

TEST(Updater, a_newer_build_offers_the_two_downloads_and_opens_the_chosen_one) {
    Site site;
    site.put("version.txt", "23");
    site.put("version_number.txt", "0.11.0");
    Updater u = make(site.folder());
    Player p;
    p.watch(u);
    // Yes to the download, then label 1, the zip archive. The change log opens first, in a new
    // tab, and the download after it.
    p.yes_answers = {true};
    p.choice = 1;
    u.run(p.say(), p.ask(), p.choose());
    EXPECT_EQ(p.heard, (std::vector<std::string>{
                           "Checking for updates...", "A new version of Gravindor: Return of the Brandkeep is available!",
                           "You are currently running version 0.10.0. Version 0.11.0 is available now from Mirthwick Blue Software.",
                           "? Do you want to download it now?", "? Which would you like to download?",
                           "- The setup installer", "- The zip archive",
                           "Great choice! Opening your web browser and downloading the latest version now..."}));
    EXPECT_EQ(p.opened, (std::vector<std::string>{"tab " + site.folder() + "change%20log.html",
                                                  "window " + site.folder() + "Gravindor%20for%20Windows.zip"}));

    // Backing out of the menu opens nothing, so even the change log has to wait until a download
    // is chosen.
    Player backs_out;
    backs_out.watch(u);
    backs_out.yes_answers = {true};
    u.run(backs_out.say(), backs_out.ask(), backs_out.choose());
    EXPECT_EQ(backs_out.heard.back(), "- The zip archive");
    EXPECT_TRUE(backs_out.opened.empty());

    // Without a zip name there is nothing to choose between, so the folder itself is opened as the
    // download page.
    Updater one_download("Gravindor: Return of the Brandkeep", "0.10.0", 22, site.folder(), std::nullopt,
                         "setup gravindor.exe");
    Player page;
    page.watch(one_download);
    page.yes_answers = {true};
    one_download.run(page.say(), page.ask(), page.choose());
    EXPECT_EQ(page.heard.back(), "Great choice! Opening the download page in your web browser now...");
    EXPECT_EQ(page.opened.back(), "window " + site.folder());
}

// In contrast to unknown information, an unreachable site is reported at startup too.
TEST(Updater, startup_run_reports_an_unreachable_site) {
    Updater u = make("http://127.0.0.1:" + std::to_string(closed_port()) + "/");
    Player p;
    u.start();
    u.run(p.say(), p.ask(), p.choose(), true);
    EXPECT_EQ(p.heard, (std::vector<std::string>{"Checking for updates...", "Unable to connect to Mirthwick Blue Software"}));
}

TEST(Updater, a_background_answer_is_handed_out_once) {
    Site site;
    site.put("version.txt", "22");
    site.put("version_number.txt", "0.10.0");
    Updater u = make(site.folder());
    u.start();
    // If this second start() left another result behind, the second answer() would give that old
    // "current" instead of "newer".
    u.start();
    EXPECT_EQ(u.answer().state, "current");
    // Changed after the first answer is in hand, since the background check might otherwise read
    // 30 already.
    site.put("version.txt", "30");
    EXPECT_EQ(u.answer().state, "newer") << "the second answer asks the site again";
}

TEST(Updater, option_asks_the_setting_then_offers_a_check) {
    Site site;
    site.put("version.txt", "22");
    site.put("version_number.txt", "0.10.0");
    Updater u = make(site.folder());
    Player p;
    // The first answer is the setting, which option() returns; the second starts a check at once,
    // with the same dialogue as run().
    p.yes_answers = {false, true};
    EXPECT_FALSE(u.option(p.say(), p.ask(), p.choose()));
    EXPECT_EQ(p.heard, (std::vector<std::string>{
                           "? Do you want the game to automatically check for updates?",
                           "Automatic check for updates is now disabled.", "? Do you want to check for updates now?",
                           "Checking for updates...", "Awesome! You are using the latest version."}));
}

TEST(Updater, developer_mode_never_asks_the_site) {
    // The last argument turns on developer mode. run() then doesn't even say "Checking for
    // updates...", at startup or from the menu, while option() still asks both questions and
    // returns the setting.
    Updater u("Gravindor", "0.10.0", 22, "http://127.0.0.1:9/", std::nullopt, std::nullopt, "change log.html", true);
    Player p;
    u.start();
    u.run(p.say(), p.ask(), p.choose(), true);
    u.run(p.say(), p.ask(), p.choose());
    EXPECT_TRUE(p.heard.empty());
    p.yes_answers = {true, true};
    EXPECT_TRUE(u.option(p.say(), p.ask(), p.choose()));
    EXPECT_EQ(p.heard, (std::vector<std::string>{"? Do you want the game to automatically check for updates?",
                                                 "Automatic check for updates is now enabled.",
                                                 "? Do you want to check for updates now?"}));
}
