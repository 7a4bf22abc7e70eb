/*
 * Compares the running build with the one named on a web folder, puts the outcome into words and
 * can open the download in the browser. check() does the network work through fetch() and reduces
 * the result to a state, with a version text when that state is "newer". start() runs check()
 * ahead of time on a detached thread, and answer() collects that result or checks on the spot if
 * nothing was started. run() drives the whole talk with the player, and option() can lead into it.
 * The thread and the Updater share one Background record, handed over through its done flag.
 */
#include "update/update_check.h"

#include <curl/curl.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "base/browser.h"
#include "base/pyrules.h"
#include "base/state_record.h"
#include "base/threads.h"

namespace update_check {

namespace {

// libcurl takes a return value other than the byte count as a failed write and ends the transfer,
// so fetch() throws NetworkError and check() gives "offline". A body of exactly 1,048,576 bytes
// still passes.
size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    // The version files are a few bytes; anything large is not one of them.
    if (body->size() + size * count > 1 << 20) return 0;
    body->append(data, size * count);
    return size * count;
}

std::once_flag curl_ready;
const state_record::Register curl_ready_state = GRAVINDOR_STATE_KEPT(
    "update_check::(anonymous namespace)::", "the network library is made ready once a process", curl_ready);

// The global set-up has to be finished before a handle is made. The game's thread and the
// background one may both get here first; call_once makes the second wait.
void curl_once() {
    std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// An absent name and an empty one count alike as no file.
bool set(const std::optional<std::string>& s) { return s && !s->empty(); }

}  // namespace

Updater::Updater(std::string title_, std::string version_, int build_, std::string folder_,
                 std::optional<std::string> zip_file_, std::optional<std::string> setup_file_,
                 std::string change_log_, bool devmode_)
    : title(std::move(title_)),
      version(std::move(version_)),
      build(build_),
      folder(std::move(folder_)),
      zip_file(std::move(zip_file_)),
      setup_file(std::move(setup_file_)),
      change_log(std::move(change_log_)),
      devmode(devmode_),
      open_url(browser::open) {
    // The environment variable overrides the constructor's folder; an empty one is ignored.
    const char* env = std::getenv("MBS_UPDATE_FOLDER");
    if (env && *env) folder = env;
    // url() joins folder and name with nothing between them: without the slash, "files" and
    // "version.txt" would give "filesversion.txt".
    if (folder.empty() || folder.back() != '/') folder += '/';
}

std::string Updater::url(const std::string& name) const {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out = folder;
    // The bytes are taken as unsigned: a negative char would be invalid for isalnum and would
    // index before the start of hex.
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '_' || c == '.' || c == '-' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            // A space is 32, or 0x20, so "change log.html" becomes "change%20log.html". A percent
            // sign is encoded too, so names must be passed in unencoded.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string Updater::fetch(const std::string& name) const {
    curl_once();
    CURL* curl = curl_easy_init();
    if (!curl) throw NetworkError("the web client could not start");
    std::string body;
    // Starts empty so that the throw below can tell whether libcurl wrote a message, and falls
    // back to the general text if not.
    char error[CURL_ERROR_SIZE] = "";
    const std::string address = url(name);
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    // Only web addresses, also after a redirect: a redirect must not reach a local file.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeout_seconds);
    // There is no limit on the whole transfer. It is given up after staying below one byte a
    // second for timeout_seconds, so a slow but steady answer still arrives.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeout_seconds);
    // Keeps libcurl from using signals for its timeouts, which do not go together with requests on
    // a background thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca_file.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    // The status must be read before the cleanup frees the handle.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) throw NetworkError(*error ? error : curl_easy_strerror(rc));
    // libcurl counts a 404 page as a successful transfer here, so the status needs its own test.
    if (status >= 400) throw HttpError(status, "HTTP Error " + std::to_string(status));
    if (!py::is_utf8(body)) throw DecodeError("'utf-8' codec can't decode the answer");
    return py::strip(body);
}

Answer Updater::check() const {
    try {
        auto newest = py::int_of_text(fetch("version.txt"));
        if (!newest) return {"unknown", std::nullopt};
        // Fetched before the comparison, so a failure here decides the state even when the build
        // is current.
        std::string number = fetch("version_number.txt");
        // With build 41, a 42 on the site gives "newer", while 41 or 40 gives "current".
        if (*newest > build) return {"newer", number};
        return {"current", std::nullopt};
    } catch (const HttpError&) {
        // The two specific handlers must stand before the general one, which would otherwise turn
        // these cases into "offline".
        return {"unknown", std::nullopt};
    } catch (const DecodeError&) {
        return {"unknown", std::nullopt};
    } catch (const std::exception&) {
        return {"offline", std::nullopt};
    }
}

void Updater::start() {
    // A result not yet collected blocks a second start; answer() clears _thread, after which a new
    // check can begin.
    if (devmode || _thread) return;
    auto background = std::make_shared<Background>();
    _thread = background;
    // The thread gets its own copy of the checker's settings, so nothing it reads can change
    // under it and the game never waits for it when it ends.
    Updater copy = *this;
    copy._thread.reset();
    threads::start("update", [background, copy = std::move(copy)] {
        background->answer = copy.check();
        // The release store pairs with the acquire load in answer(): whoever sees done set also
        // sees the finished answer, so the flag must be set last.
        background->done.store(true, std::memory_order_release);
    }).detach();
}

Answer Updater::answer(const WaitFn& wait) {
    if (!_thread) return check();
    while (!_thread->done.load(std::memory_order_acquire)) {
        if (wait) {
            // The caller's function replaces the sleep, so the game can keep running while the
            // request is pending.
            wait(50);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    _answer = _thread->answer;
    // The background result is used up by this call; the next one without a start() asks the site
    // again.
    _thread.reset();
    return _answer;
}

std::vector<std::string> Updater::result_lines(const std::string& state,
                                               const std::optional<std::string>& newest) const {
    if (state == "newer") {
        // The game's own version, the newest version, the studio.
        return {"A new version of " + title + " is available!",
                "You are currently running version " + version + ". Version " + newest.value_or("None") +
                    " is available now from " + STUDIO + "."};
    }
    if (state == "current") return {"Awesome! You are using the latest version."};
    if (state == "unknown") return {"Update information for " + title + " isn't available yet."};
    // "offline" ends here, as does any state not named above.
    return {"Unable to connect to " + STUDIO};
}

std::vector<std::pair<std::string, std::string>> Updater::download_choices() const {
    // Both files must be set for there to be a choice. Otherwise the list is empty, and run()
    // skips the question and opens the folder.
    if (set(setup_file) && set(zip_file))
        return {{"The setup installer", *setup_file}, {"The zip archive", *zip_file}};
    return {};
}

std::string Updater::opening_line(const std::optional<std::string>& file_name) const {
    if (set(file_name)) return "Great choice! Opening your web browser and downloading the latest version now...";
    return "Great choice! Opening the download page in your web browser now...";
}

void Updater::open_download(const std::optional<std::string>& file_name) const {
    try {
        open_url(url(change_log), true);
        // The folder goes out as it is, since url() would encode the colon of its scheme.
        open_url(set(file_name) ? url(*file_name) : folder, false);
    } catch (const std::exception&) {
    }
}

void Updater::run(const SayFn& say, const AskYesNoFn& ask_yes_no, const ChooseFn& choose, bool startup,
                  const WaitFn& wait) {
    if (devmode) return;
    Answer got;
    if (startup) {
        // The answer is fetched before anything is said, so that an "unknown" at startup stays
        // silent; "offline" is still spoken.
        got = answer(wait);
        if (got.state == "unknown") return;
        say("Checking for updates...");
    } else {
        // Said first here, because check() blocks until the site answers or the request fails.
        say("Checking for updates...");
        got = check();
    }
    for (const auto& line : result_lines(got.state, got.version)) say(line);
    if (got.state != "newer") return;
    if (!ask_yes_no(DOWNLOAD_QUESTION)) return;
    std::optional<std::string> file_name;
    auto choices = download_choices();
    if (!choices.empty()) {
        std::vector<std::string> labels;
        for (const auto& choice : choices) labels.push_back(choice.first);
        auto index = choose(CHOICE_QUESTION, labels);
        // No choice, or an index outside the list, ends the talk without opening anything.
        if (!index || *index < 0 || *index >= static_cast<int>(choices.size())) return;
        file_name = choices[*index].second;
    }
    say(opening_line(file_name));
    open_download(file_name);
}

// The setting is returned for the caller to keep. The check offered here does not depend on it and
// asks the site afresh.
bool Updater::option(const SayFn& say, const AskYesNoFn& ask_yes_no, const ChooseFn& choose) {
    bool on = ask_yes_no("Do you want the game to automatically check for updates?");
    say(std::string("Automatic check for updates is now ") + (on ? "enabled" : "disabled") + ".");
    if (ask_yes_no("Do you want to check for updates now?")) run(say, ask_yes_no, choose);
    return on;
}

}  // namespace update_check
