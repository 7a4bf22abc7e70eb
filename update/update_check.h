// The update check: asks the maker's web site for the newest build, in the background while the
// game loads or when the player asks, says the result and offers to open the download. It knows
// nothing of the game beyond what its constructor is given, and talks to the player only through
// the functions the game hands in (the game core, the help menu and the options call it).
// Defined in update/update_check.cpp.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace update_check {

inline const std::string STUDIO = "Mirthwick Blue Software";
inline constexpr int TIMEOUT = 5;
inline const std::string DOWNLOAD_QUESTION = "Do you want to download it now?";
inline const std::string CHOICE_QUESTION = "Which would you like to download?";

// (state, newest version): "newer" with the version text, or "current", "unknown", "offline".
struct Answer {
    std::string state;
    std::optional<std::string> version;
    bool operator==(const Answer&) const = default;
};

// The site answered, but not usably: an error status or a body that is not UTF-8.
struct HttpError : std::runtime_error {
    long status;
    HttpError(long code, const std::string& what) : std::runtime_error(what), status(code) {}
};
struct DecodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// No answer came: no connection, lookup failure, timeout, secure-connection failure.
struct NetworkError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using SayFn = std::function<void(const std::string&)>;
using AskYesNoFn = std::function<bool(const std::string&)>;
using ChooseFn = std::function<std::optional<int>(const std::string&, const std::vector<std::string>&)>;
using WaitFn = std::function<void(int milliseconds)>;
// Opens an address in the system web browser; new_tab asks for a new tab, else the current window.
using OpenFn = std::function<void(const std::string& url, bool new_tab)>;

class Updater {
public:
    Updater(std::string title, std::string version, int build, std::string folder,
            std::optional<std::string> zip_file = std::nullopt,
            std::optional<std::string> setup_file = std::nullopt, std::string change_log = "change log.html",
            bool devmode = false);

    std::string url(const std::string& name) const;
    std::string fetch(const std::string& name) const;
    Answer check() const;
    void start();
    Answer answer(const WaitFn& wait = nullptr);
    std::vector<std::string> result_lines(const std::string& state,
                                          const std::optional<std::string>& version) const;
    std::vector<std::pair<std::string, std::string>> download_choices() const;
    std::string opening_line(const std::optional<std::string>& file_name = std::nullopt) const;
    void open_download(const std::optional<std::string>& file_name = std::nullopt) const;
    void run(const SayFn& say, const AskYesNoFn& ask_yes_no, const ChooseFn& choose, bool startup = false,
             const WaitFn& wait = nullptr);
    bool option(const SayFn& say, const AskYesNoFn& ask_yes_no, const ChooseFn& choose);

    std::string title;
    std::string version;
    int build;
    std::string folder;
    std::optional<std::string> zip_file;
    std::optional<std::string> setup_file;
    std::string change_log;
    bool devmode;

    // How addresses are opened; the system browser unless a test puts its own in.
    OpenFn open_url;
    // Seconds a request may wait to connect and for each piece of data (tests shorten it).
    long timeout_seconds = TIMEOUT;
    // Extra certificate authority file to trust (tests serve with a certificate of their own).
    std::string ca_file;

private:
    struct Background {
        std::atomic<bool> done{false};
        Answer answer;
    };
    // Shared with the detached thread, so an Updater can go away while a request is pending.
    std::shared_ptr<Background> _thread;
    Answer _answer;
};

}  // namespace update_check
