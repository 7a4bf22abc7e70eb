/*
 * Runs a speech engine as a child process and lists the voices found in a folder. Text goes to the
 * child's standard input through write; a reader thread splits its standard output into lines and
 * queues them for next_line. terminate kills and reaps the child before it stops the reader, and
 * the destructor relies on that order. The voice functions are separate from the process: they
 * read the descriptors from disk on every call and turn them into the four-element entries that
 * lookups compare.
 */
#include "speech/piper.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

#include "base/errlog.h"
#include "base/json_read.h"
#include "base/pyrules.h"
#include "base/state_record.h"
#include "base/threads.h"
#include "speech/voice.h"

extern char** environ;

namespace piper {

namespace {

// A write to a child that has died must fail with EPIPE, not end the game.
std::once_flag sigpipe_ignored;
const state_record::Register sigpipe_ignored_state = GRAVINDOR_STATE_KEPT(
    "piper::(anonymous namespace)::", "a write to a dead child is made to fail once a process", sigpipe_ignored);

void ignore_sigpipe() {
    std::call_once(sigpipe_ignored, [] { ::signal(SIGPIPE, SIG_IGN); });
}

[[noreturn]] void fail(int err, const std::string& what) {
    throw std::system_error(err, std::generic_category(), what);
}

// Frees both spawn objects on every way out of the constructor, including the exception thrown by
// fail.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
};

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const fs::path& cwd) {
    if (argv.empty()) throw std::invalid_argument("no program to start");
    ignore_sigpipe();
    int in_pipe[2], out_pipe[2];
    if (::pipe2(in_pipe, O_CLOEXEC) != 0) fail(errno, "pipe");
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) {
        // Saved first, because the closes may change errno.
        int err = errno;
        ::close(in_pipe[0]);
        ::close(in_pipe[1]);
        fail(err, "pipe");
    }
    SpawnSetup setup;
    // dup2 clears close-on-exec on the child's copies only; everything else of ours stays shut.
    posix_spawn_file_actions_adddup2(&setup.actions, in_pipe[0], STDIN_FILENO);
    // File actions run in the order added, so both pipe ends must be copied to 0 and 1 before the
    // closefrom below shuts every descriptor from 3 up.
    posix_spawn_file_actions_adddup2(&setup.actions, out_pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Descriptors that someone opened without close-on-exec (the instance lock, a log) must not
    // live on in the engine either.
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
    std::string dir = cwd.string();
    posix_spawn_file_actions_addchdir_np(&setup.actions, dir.c_str());
    // The child starts with default signal handling (we ignore SIGPIPE, it should not) and its
    // own process group, so killing the group also ends what it has started.
    sigset_t defaults, empty;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&setup.attr, &defaults);
    // Without this the child would inherit the signals blocked in the calling thread.
    posix_spawnattr_setsigmask(&setup.attr, &empty);
    // Zero makes the child's own pid its group number, which is why terminate can signal -pid_.
    posix_spawnattr_setpgroup(&setup.attr, 0);
    posix_spawnattr_setflags(&setup.attr,
                             POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // Returns the error instead of setting errno, and does not search PATH. The child's pipe ends
    // are closed right afterwards in any case: while this process held out_pipe[1], the reader
    // would never see the end of the output, and while it held in_pipe[0], a write to a dead child
    // would not fail.
    int err = ::posix_spawn(&pid, argv[0].c_str(), &setup.actions, &setup.attr, args.data(), environ);
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    if (err != 0) {
        ::close(in_pipe[1]);
        ::close(out_pipe[0]);
        fail(err, "cannot start " + argv[0]);
    }
    pid_ = pid;
    in_ = in_pipe[1];
    out_ = out_pipe[0];
    // Started last, since the thread reads out_ at once.
    reader_ = threads::start("piper output", [this] { read_output(); });
}

ChildProcess::~ChildProcess() {
    // Must come before the closes: it waits for the reader, which would otherwise poll a
    // descriptor number that may already belong to another file.
    terminate();
    if (in_ >= 0) ::close(in_);
    if (out_ >= 0) ::close(out_);
}

// Sends all of the text, blocking while the pipe is full. After false, part of it may already have
// reached the child.
bool ChildProcess::write(std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(in_, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool ChildProcess::exited() {
    std::lock_guard lock(mutex_);
    if (reaped_) return true;
    int status = 0;
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    // waitpid gives 0 while the child still runs. ECHILD means there is nothing left to reap;
    // either way reaped_ keeps terminate from signalling a pid the system may have given to
    // another process.
    if (r == pid_ || (r < 0 && errno == ECHILD)) reaped_ = true;
    return reaped_;
}

// An empty result only says that no line came within the timeout; exited tells whether the child
// is still there.
std::optional<std::string> ChildProcess::next_line(double timeout) {
    std::unique_lock lock(lines_mutex_);
    // The child is real work outside the game, so this waits on real time.
    lines_cv_.wait_for(lock, std::chrono::duration<double>(timeout), [this] { return !lines_.empty(); });
    if (lines_.empty()) return std::nullopt;
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    return line;
}

void ChildProcess::terminate() {
    // Later calls, such as the destructor's, do nothing, and a call made at the same time waits
    // until the first has finished.
    std::call_once(terminated_, [this] {
        {
            // Shares the lock with exited, so the child cannot be reaped between the test of
            // reaped_ and the signals. The second kill reaches the child even if it has left its
            // group.
            std::lock_guard lock(mutex_);
            // Only while the child is unreaped is its number still ours to signal.
            if (!reaped_) {
                ::kill(-pid_, SIGKILL);
                ::kill(pid_, SIGKILL);
                int status = 0;
                // A killed child ends soon, so this waits without a limit and only repeats after
                // an interruption.
                while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
                }
                reaped_ = true;
            }
        }
        // The reader looks at this at least every 50 ms while the pipe is quiet, which bounds the
        // join below.
        stop_reading_ = true;
        if (reader_.joinable()) {
            // A thread cannot join itself, so on the reader's own thread it is detached instead.
            if (reader_.get_id() == std::this_thread::get_id())
                reader_.detach();
            else
                reader_.join();
        }
    });
}

void ChildProcess::read_output() {
    std::string buffer;
    char chunk[4096];
    auto deliver = [this](std::string_view raw) {
        std::string line = py::strip(raw);
        // Blank lines are neither queued nor announced.
        if (line.empty()) return;
        {
            std::lock_guard lock(lines_mutex_);
            lines_.push_back(std::move(line));
        }
        lines_cv_.notify_all();
    };
    // A grandchild may keep the pipe open after the child is gone; polling lets terminate end the
    // reader without waiting for it.
    while (!stop_reading_) {
        pollfd p{out_, POLLIN, 0};
        int ready = ::poll(&p, 1, 50);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        ssize_t n = ::read(out_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // A read can end in the middle of a line. From "one\ntwo\nthr" two lines are delivered and
        // "thr" stays in the buffer for the next chunk.
        buffer.append(chunk, static_cast<std::size_t>(n));
        std::size_t start = 0;
        for (std::size_t nl; (nl = buffer.find('\n', start)) != std::string::npos; start = nl + 1)
            deliver(std::string_view(buffer).substr(start, nl - start));
        buffer.erase(0, start);
    }
    // Text after the last newline still counts as a line once reading ends.
    if (!buffer.empty()) deliver(buffer);
}

fs::path default_voices_dir() {
    return voice::paths().voices_dir;
}

namespace {

// A string is returned without the quotes that dump would add, so the ids 3 and "3" both become 3.
std::string text_of(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    return v.dump();
}

// A descriptor's text value, with its default when missing; a value of another kind is refused.
std::string text_field(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) return "Unknown";
    if (!it->is_string()) throw std::invalid_argument(std::string("\"") + key + "\" is not a text");
    return it->get<std::string>();
}

const Json& object_field(const Json& object, const char* key) {
    // Static because a reference to it is returned. Otherwise the reference points into object,
    // which must outlive it. A null value is refused here, unlike for the two optional fields in
    // read_descriptor.
    static const Json empty = Json::object();
    auto it = object.find(key);
    if (it == object.end()) return empty;
    if (!it->is_object()) throw std::invalid_argument(std::string("\"") + key + "\" is not an object");
    return *it;
}

struct Descriptor {
    std::string name;
    SpeakerRecord base;
    Json speaker_map;
};

Descriptor read_descriptor(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open the file");
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad()) throw std::runtime_error("cannot read the file");
    Json d = json_read::parse(text.str());
    if (!d.is_object()) throw std::invalid_argument("the descriptor is not a JSON object");
    Descriptor out;
    const Json& language = object_field(d, "language");
    const Json& audio = object_field(d, "audio");
    out.base.language_code = text_field(language, "code");
    out.base.language = text_field(language, "name_english");
    out.base.country = text_field(language, "country_english");
    out.base.display_name = text_field(d, "dataset");
    out.base.quality = text_field(audio, "quality");
    auto count = d.find("num_speakers");
    if (count != d.end() && !count->is_null()) {
        if (!count->is_number()) throw std::invalid_argument("\"num_speakers\" is not a number");
        out.base.num_speakers = count->get<long long>();
    }
    // Stands when the map is missing, null or empty, so a descriptor without names still yields
    // speaker "0".
    out.speaker_map = Json::object({{"0", "0"}});
    auto map = d.find("speaker_id_map");
    if (map != d.end() && !map->is_null()) {
        if (!map->is_object()) throw std::invalid_argument("\"speaker_id_map\" is not an object");
        if (!map->empty()) out.speaker_map = *map;
    }
    return out;
}

}  // namespace

VoiceList get_piper_voices(const fs::path& directory) {
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be opened gives no names and thus an empty list, not an exception. The
    // order is whatever the file system returns.
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());

    const std::string suffix = ".onnx.json";
    std::vector<Descriptor> found;
    for (const std::string& name : names) {
        if (name.size() < suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        Descriptor d;
        fs::path descriptor = directory / name;
        try {
            d = read_descriptor(descriptor);
        } catch (const std::exception& e) {
            // A bad descriptor costs only its own voice; the others are still listed.
            errlog::line("Error reading " + descriptor.string() + ": " + e.what());
            continue;
        }
        // "en_GB-semaine-medium.onnx.json" gives the name "en_GB-semaine-medium", and the model is
        // expected beside it with ".onnx" added.
        d.name = name.substr(0, name.size() - suffix.size());
        d.base.onnx_path = (directory / (d.name + ".onnx")).string();
        if (!fs::exists(d.base.onnx_path, ec)) {
            errlog::line("Skipping voice '" + d.name + "': missing " + d.base.onnx_path);
            continue;
        }
        found.push_back(std::move(d));
    }

    VoiceList voices;
    for (const Descriptor& d : found) {
        std::vector<std::pair<std::string, std::string>> speakers;  // name, number
        // With one speaker the map's own name is dropped: {"amy": 0} still gives "0" with number
        // "0". With several, {"spike": 1} gives "spike" with number "1".
        if (d.base.num_speakers == 1) {
            // One speaker "0"; a map without that name still gives it the number 0.
            auto it = d.speaker_map.find("0");
            speakers.emplace_back("0", it != d.speaker_map.end() ? text_of(*it) : "0");
        } else {
            for (auto it = d.speaker_map.begin(); it != d.speaker_map.end(); ++it)
                speakers.emplace_back(it.key(), text_of(it.value()));
        }
        // The reference holds only until the next emplace_back on voices, so it must not be kept
        // beyond this round.
        auto& entry = voices.emplace_back(d.name, std::vector<std::pair<std::string, SpeakerRecord>>{});
        for (const auto& [speaker, number] : speakers) {
            SpeakerRecord r = d.base;
            r.speakers = number;
            r.nice_display = r.display_name + " " + speaker + " " + r.language + " " + r.country +
                             ". Quality: " + r.quality;
            entry.second.emplace_back(speaker, std::move(r));
        }
    }
    return voices;
}

// Flattens the voices to one entry per speaker, in the element order default_voices.cpp uses:
// path, name, number, description.
Json compile_data() {
    Json entries = Json::array();
    for (const auto& [voice, speakers] : get_piper_voices(default_voices_dir())) {
        for (const auto& [speaker, r] : speakers)
            entries.push_back(Json::array({r.onnx_path, speaker, r.speakers, r.nice_display}));
    }
    return entries;
}

// All four elements must be equal, so the same speaker under a differently written path does not
// count. An error while listing counts as not installed.
bool installed(const Json& voice) {
    try {
        for (const Json& entry : compile_data())
            if (entry == voice) return true;
    } catch (const std::exception&) {
    }
    return false;
}

// Here name is the full description, element 3. The first match is returned without it, and null
// when there is none; unlike in installed, errors reach the caller.
Json get_model_by_name(const std::string& name) {
    for (const Json& entry : compile_data()) {
        if (entry[3] == name) return Json::array({entry[0], entry[1], entry[2]});
    }
    return nullptr;
}

}  // namespace piper
