// The speech engine: every line spoken in a neural voice is made on a worker thread by a long-lived
// voice-engine process of its voice, converted to the mixer's rate, cached, and played in order on
// mixer channel 0 from an idle hook on the main thread. Built once by window::init_speech; the
// speaking functions, greetings, mutterings and option menus use it through window::speech.
#pragma once

#include <SDL2/SDL_keycode.h>

#include <atomic>
#include <compare>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <queue>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "audio/mixer.h"
#include "base/json.h"
#include "speech/piper.h"
#include "speech/voice_resample.h"
#include "window/events.h"

namespace voice {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

// Where the voice engine lies: the folder "piper" beside the program file, with the program,
// its voices and its phoneme data. GRAVINDOR_PIPER_EXE, when set and not empty, names the program.
struct Paths {
    fs::path base_dir;
    fs::path piper_dir;
    fs::path piper_exe;
    fs::path voices_dir;
    fs::path espeak_data;
};
Paths paths();
// Puts the engine folder beside `base_dir` instead of beside the program (tests, tools).
void set_base_dir(const fs::path& base_dir);

inline const std::vector<std::string> LINUX_PROGRAMS = {"piper", "piper_phonemize", "espeak-ng"};
inline constexpr const char* DEFAULT_ROLE = "narrator";
inline constexpr std::size_t CACHE_SIZE = 400;
// And at most this much sound: a line is kept at the mixer's rate (about 176 KB a second), so 400
// long lines would hold hundreds of megabytes. This keeps some three minutes of speech.
inline constexpr std::size_t CACHE_BYTES = std::size_t{32} << 20;
inline constexpr double SYNTH_TIMEOUT = 15.0;
inline constexpr double UPDATE_BUDGET = 0.004;
inline constexpr int SPEAK = 0;
inline constexpr int PREWARM = 1;
// Keys whose press never silences speech.
inline const std::set<SDL_Keycode> QUIET_KEYS = {SDLK_LSHIFT, SDLK_RSHIFT, SDLK_LALT,     SDLK_RALT,
                                                 SDLK_LGUI,   SDLK_RGUI,   SDLK_CAPSLOCK, SDLK_NUMLOCKCLEAR};
// The cast a new engine starts from when it is given none: the narrator alone.
Json VOICE_CAST();

// Gives the execute permission back to the engine's programs where copying lost it.
void make_runnable();

// "[voice] message" in the errors log.
void log(std::string_view msg);

// The failures of reading cast data, as the cast loader tells them apart: a bad entry (index or
// type) is skipped with a log line, a value failure ends the load.
struct IndexFailure : std::out_of_range {
    using std::out_of_range::out_of_range;
};
struct TypeFailure : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};
struct ValueFailure : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// The voice a spec names: model, speaker, length scale rounded to 2 decimals.
struct VoiceKey {
    std::string model;
    std::int64_t speaker = 0;
    double length_scale = 1.0;
    auto operator<=>(const VoiceKey&) const = default;
};
// One spoken line: its voice and its cleaned text.
struct LineKey {
    VoiceKey voice;
    std::string text;
    auto operator<=>(const LineKey&) const = default;
};

// The model name of a model path: its last part without ".onnx" ("piper\voices\a.onnx" -> "a").
std::string model_name(const Json& path);
// A voice spec {model, speaker, speaker_name, label, length_scale} from a voices.json entry
// [model path, speaker name, speaker number, description]. Throws IndexFailure for fewer than three
// elements, TypeFailure for an entry that is no list or a length scale of no usable kind,
// ValueFailure for a length scale text that holds no number.
Json entry_to_spec(const Json& entry, const Json& length_scale = 1.0);
// Throws std::invalid_argument for a spec without a model or with unreadable numbers.
VoiceKey spec_key(const Json& spec);

// Whether the file is a finished output file: over 44 bytes, "RIFF", RIFF size = size - 8.
bool wav_complete(const fs::path& path);

// One voice-engine process for one model and speed. Synthesis runs on the speech worker; stop and
// close are also safe from the main thread while a synthesis waits.
class PiperProcess {
  public:
    // `counter` numbers the output files of every record of one engine, so no two lines, not even
    // of different records, ever share a file name.
    PiperProcess(Json spec, fs::path out_dir, std::shared_ptr<std::atomic<std::uint64_t>> counter);
    ~PiperProcess();

    // The program, the model and its description all exist.
    bool available() const;
    // Stops any running process and starts a new one. Throws std::system_error when the program
    // cannot be started. Does nothing once closed.
    void start();
    bool alive();
    // One line's WAV bytes, or nothing when the process gave none in time (it is restarted then).
    // Throws std::invalid_argument for a speaker that is no whole number, and the start's and
    // the file read's errors.
    std::optional<Bytes> synth(const std::string& text, const Json& speaker = 0);
    // Ends the running process, if any.
    void stop();
    // Ends the process for good: no later synth starts one again.
    void close();
    // The command line start() uses.
    std::vector<std::string> command() const;

    const Json spec;
    const fs::path out_dir;
    const fs::path model;
    int speakers = 1;
    // The longest wait for one line; tests shorten it.
    double timeout = SYNTH_TIMEOUT;

  private:
    std::shared_ptr<piper::ChildProcess> current();
    // A printed path counts only when it names a file directly inside the output folder.
    std::optional<fs::path> accepted(const std::string& printed) const;

    std::shared_ptr<std::atomic<std::uint64_t>> counter_;
    std::mutex mutex_;  // guards proc_ and closed_
    std::shared_ptr<piper::ChildProcess> proc_;
    bool closed_ = false;
};

class PiperSpeech {
  public:
    // A role names a voice: null (the default role), a cast name, a pool name, or a voice spec.
    using Role = Json;

    struct Request {
        int priority = SPEAK;  // SPEAK before PREWARM; -1 ends the worker
        std::uint64_t seq = 0;
        std::uint64_t epoch = 0;
        LineKey key;
        // Served in priority order, then in the order queued.
        bool operator<(const Request& o) const {
            return std::tie(priority, seq) > std::tie(o.priority, o.seq);
        }
    };
    struct Result {
        bool ready = false;  // a ready notice: the line was cached already, nothing was made
        LineKey key;
        std::optional<Bytes> wav;  // a finished line's WAV at the mixer's rate; none: no audio
    };
    struct PlaylistEntry {
        LineKey key;
        mixer::Sound sound;  // empty while the line is being made
        bool polite = false;
    };
    // Finished lines, least recently used first, at most CACHE_SIZE lines and CACHE_BYTES of sound
    // (the newest line is kept whatever its size).
    class LineCache {
      public:
        // The sound, made the most recently used.
        std::optional<mixer::Sound> touch(const LineKey& key);
        // The sound, recency unchanged.
        std::optional<mixer::Sound> peek(const LineKey& key) const;
        bool contains(const LineKey& key) const { return index_.count(key) != 0; }
        // A new key goes in as the most recent; a known key keeps its place. Evicts the least
        // recently used down to CACHE_SIZE and CACHE_BYTES.
        void store(const LineKey& key, mixer::Sound sound);
        std::size_t size() const { return order_.size(); }
        // The bytes of sound held.
        std::size_t bytes() const { return bytes_; }
        // Least recently used first.
        std::vector<LineKey> keys() const;

      private:
        struct Held {
            LineKey key;
            mixer::Sound sound;
            std::size_t bytes;  // as counted when stored
        };
        std::list<Held> order_;
        std::map<LineKey, std::list<Held>::iterator> index_;
        std::size_t bytes_ = 0;
    };

    // Builds the engine: reserves channel 0, starts the worker, registers update as an idle hook and
    // wraps the event reads. Throws mixer::Error when the mixer is not open and std::system_error
    // when the temporary folder cannot be made.
    explicit PiperSpeech(Json cast = nullptr, std::string default_role = DEFAULT_ROLE);
    // Shuts down, if that has not been done.
    ~PiperSpeech();
    PiperSpeech(const PiperSpeech&) = delete;
    PiperSpeech& operator=(const PiperSpeech&) = delete;

    // Cast and voices.
    void load_cast(const Json& data);
    Json spec_for(const Role& role) const;
    Json pick(const std::string& pool, const Json& seed) const;
    LineKey key_for(const Role& role, const std::string& text);
    void set_speed(double length_scale, const std::string& role = "");

    // Voice-engine processes.
    std::shared_ptr<PiperProcess> process_for(const Json& spec);
    bool available(const Role& role = nullptr);

    // Key presses.
    void note_events(const std::vector<events::Event>& events);

    // Asking for lines.
    // Queues a line; false (nothing queued) when the engine is off or the voice is not available.
    bool say(const std::string& text, const Role& role = nullptr, bool interrupt = false,
             bool polite = false);
    // Makes lines in the background so they play at once later.
    void prewarm(const std::vector<std::string>& lines, const Role& role = nullptr);
    // The finished line as a sound, or none while it is made (ask again on a later frame).
    mixer::Sound sound_for(const std::string& text, const Role& role = nullptr);
    // White space runs made one blank, both ends trimmed.
    static std::string clean(std::string_view text);

    // Playback, on the main thread.
    void update();
    void take_result(Result item);
    bool playing() const;
    bool busy() const;
    void stop();
    void drop_polite();
    // Until everything queued is said; true when a key cut it short. timeout in seconds.
    bool wait(bool skippable = false, std::optional<double> timeout = std::nullopt);

    // Stops the processes and the worker and removes the temporary folder. Once; also at the end of
    // the program and from the destructor.
    void shutdown();

    // How long a process waits for one line; tests shorten it. Read when a record is made.
    double synth_timeout = SYNTH_TIMEOUT;

    // Main thread only.
    Json cast;   // role name -> voice spec
    Json pools;  // pool name -> list of at least two voice specs
    std::set<LineKey> pending;
    std::string default_role;
    const fs::path out_dir;
    LineCache cache;  // under cache_lock
    mutable std::mutex cache_lock;
    std::vector<Result> backlog;
    std::uint64_t seq = 0;
    std::atomic<std::uint64_t> epoch{0};
    std::vector<PlaylistEntry> playlist;
    mixer::Sound current;
    std::optional<LineKey> current_key;
    bool current_polite = false;
    bool stop_on_keypress = true;
    std::atomic<bool> closing{false};
    std::function<void(const std::string&)> fallback;
    double volume = 1.0;
    bool enabled = true;
    mixer::Channel channel{0};

    // Between the threads.
    void post_result(Result r);
    std::vector<Result> take_results();
    std::size_t queued_requests();
    // The voice specs key_for has recorded, and the process table (both under the engine mutex).
    std::optional<Json> recorded_spec(const VoiceKey& key) const;
    std::vector<std::shared_ptr<PiperProcess>> process_list() const;

  private:
    void request(const LineKey& key, int priority);
    void worker();
    void serve(const Request& r);
    void watch_keypresses();
    void refresh_mixer_rate();

    // Requests by priority, then sequence.
    std::mutex requests_mutex_;
    std::condition_variable requests_cv_;
    std::priority_queue<Request> requests_;
    std::mutex results_mutex_;
    std::deque<Result> results_;

    mutable std::mutex tables_mutex_;  // guards specs_, processes_ and retired_
    std::map<VoiceKey, Json> specs_;
    std::vector<std::pair<std::pair<std::string, double>, std::shared_ptr<PiperProcess>>> processes_;
    // Models and speeds whose process key_for ended because no role speaks at that speed any more;
    // a line still queued for one is not worth starting the program again.
    std::set<std::pair<std::string, double>> retired_;
    std::shared_ptr<std::atomic<std::uint64_t>> file_counter_ =
        std::make_shared<std::atomic<std::uint64_t>>(0);

    std::atomic<int> mixer_rate_{44100};
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
    std::thread worker_;
    bool shut_down_ = false;
};

}  // namespace voice
