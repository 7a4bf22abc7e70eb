// The speech engine's construction, the requests for lines, the synthesis worker and shutdown.
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>

#include "base/pyrules.h"
#include "base/state_record.h"
#include "base/threads.h"
#include "speech/idlehooks.h"
#include "speech/voice.h"

namespace voice {

namespace {

// mkdtemp overwrites the six X's in the string's own buffer, so the returned pattern already holds
// the name of the folder it made. A failure throws from the constructor's initialiser list, before
// the worker thread exists.
fs::path make_out_dir() {
    std::string pattern = (fs::temp_directory_path() / "gravindor_piper_XXXXXX").string();
    // mkdtemp makes the folder private to the user.
    if (!::mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "temporary folder");
    return pattern;
}

// Engines still running when the program ends normally are shut down then, so no voice-engine
// process and no temporary folder outlives the game.
std::mutex live_mutex;
// Allocated with new and not deleted here, so the destruction of statics at exit cannot take the
// list away while the exit handler still reads it.
std::vector<PiperSpeech*>* live_engine_list = new std::vector<PiperSpeech*>;
std::once_flag live_engines_stopped_at_exit;
const state_record::Register live_engines_state = GRAVINDOR_STATE_KEPT(
    "voice::(anonymous namespace)::",
    "the engines still running, each taken off as it stops, and the exit handler that stops the rest, set once",
    live_engine_list, live_engines_stopped_at_exit);

std::vector<PiperSpeech*>& live_engines() {
    return *live_engine_list;
}

// Works on a copy, so live_mutex is not held while each shutdown waits for its worker thread to
// end.
void shutdown_live_engines() {
    std::vector<PiperSpeech*> engines;
    {
        std::lock_guard lock(live_mutex);
        engines = live_engines();
    }
    for (PiperSpeech* e : engines) e->shutdown();
}

// The first engine registers the exit handler; later engines just join the list.
void track(PiperSpeech* engine) {
    std::call_once(live_engines_stopped_at_exit, [] { std::atexit(shutdown_live_engines); });
    std::lock_guard lock(live_mutex);
    live_engines().push_back(engine);
}

void untrack(PiperSpeech* engine) {
    std::lock_guard lock(live_mutex);
    auto& engines = live_engines();
    engines.erase(std::remove(engines.begin(), engines.end(), engine), engines.end());
}

int mixer_rate_now() {
    auto format = mixer::get_init();
    return format && format->frequency > 0 ? format->frequency : 44100;
}

}  // namespace

namespace {
std::once_flag engine_files_runnable;
const state_record::Register engine_files_runnable_state = GRAVINDOR_STATE_KEPT(
    "voice::(anonymous namespace)::", "the engine's files are made runnable once a process", engine_files_runnable);
}  // namespace

// A cast that is empty or not an object is replaced by VOICE_CAST(). The order matters: the worker
// starts once the folder, the channel and the mixer rate are set, since serve() reads that rate
// from the other thread.
PiperSpeech::PiperSpeech(Json cast_in, std::string default_role_in)
    : cast(cast_in.is_object() && !cast_in.empty() ? std::move(cast_in) : VOICE_CAST()),
      pools(Json::object()),
      default_role(std::move(default_role_in)),
      out_dir(make_out_dir()) {
    std::call_once(engine_files_runnable, make_runnable);
    // A constructor that throws gets no destructor call, so the folder made by the initialiser
    // list has to be removed by hand here.
    if (!mixer::get_init()) {
        std::error_code ec;
        fs::remove_all(out_dir, ec);
        throw mixer::Error("mixer not initialized");
    }
    // Raises the reservation to one if it was 0 and leaves a larger one, such as 3, as it is.
    // Speech then plays on channel 0.
    mixer::set_reserved(std::max(1, mixer::get_reserved()));
    channel = mixer::channel(0);
    mixer_rate_ = mixer_rate_now();
    worker_ = threads::start("speech worker", [this] { worker(); });
    // The hook holds its own share of the flag. shutdown() sets the flag to false, so a hook that
    // runs after the engine is gone skips update() instead of using a destroyed object.
    auto alive = alive_;
    // The flag outlives the engine inside the hook, so its address names this engine alone.
    idlehooks::add_idle_hook(alive.get(), [this, alive] {
        if (*alive) update();
    });
    track(this);
    watch_keypresses();
}

// shutdown() joins the worker before the members it uses are destroyed. If the exit handler or a
// caller has already shut the engine down, that call returns at once.
PiperSpeech::~PiperSpeech() {
    shutdown();
    untrack(this);
}

void PiperSpeech::request(const LineKey& key, int priority) {
    {
        std::lock_guard lock(requests_mutex_);
        // The request is stamped with the epoch at queueing time. serve() compares it with the
        // epoch then current to see whether a stop() came in between.
        requests_.push(Request{priority, seq++, epoch.load(), key});
    }
    requests_cv_.notify_one();
}

// A request the worker has already taken out is no longer counted, even while its audio is being
// made.
std::size_t PiperSpeech::queued_requests() {
    std::lock_guard lock(requests_mutex_);
    return requests_.size();
}

// True means the line is dealt with, which includes blank text and a repeat that is already
// playing or last in the playlist. False leaves the line to the caller. A cached line can start
// within this call, through update().
bool PiperSpeech::say(const std::string& text, const Role& role, bool interrupt, bool polite) {
    // After shutdown nothing would ever make the line, so it goes to the screen reader.
    if (!enabled || closing || !available(role)) return false;
    std::string line = clean(text);
    if (line.empty()) return true;
    LineKey key = key_for(role.is_null() ? Json(default_role) : role, line);

    // A repeat of the playing line does not restart it. Without interrupt this holds just while
    // nothing waits behind it: with A playing and B waiting, another A is queued after B.
    if (playing() && current_key == key && (interrupt || playlist.empty())) return true;
    if (!playlist.empty() && playlist.back().key == key && !interrupt) return true;

    // stop() has to come before the request below. If the epoch was 4, it becomes 5 and the new
    // request carries 5, while SPEAK requests still queued with 4 are dropped by serve().
    if (interrupt)
        stop();
    else if (!polite)
        drop_polite();

    std::optional<mixer::Sound> cached;
    {
        std::lock_guard lock(cache_lock);
        cached = cache.touch(key);
    }
    // An empty sound marks an entry that still waits for audio; update() fills it from the cache
    // once the worker's result has been stored.
    playlist.push_back({key, cached.value_or(mixer::Sound()), polite});
    if (!cached) request(key, SPEAK);
    update();
    return true;
}

void PiperSpeech::prewarm(const std::vector<std::string>& lines, const Role& role) {
    Role r = role.is_null() ? Json(default_role) : role;
    if (closing || !available(r)) return;
    for (const std::string& text : lines) {
        std::string line = clean(text);
        // PREWARM requests are not tied to the epoch, so a stop() does not cancel them. A line
        // already cached costs just a ready answer from serve().
        if (!line.empty()) request(key_for(r, line), PREWARM);
    }
}

// Does not wait: a line not yet cached gives an empty sound and is requested, so the caller has to
// ask again later.
mixer::Sound PiperSpeech::sound_for(const std::string& text, const Role& role) {
    std::string line = clean(text);
    if (line.empty() || closing || !available(role)) return {};
    LineKey key = key_for(role.is_null() ? Json(default_role) : role, line);
    {
        std::lock_guard lock(cache_lock);
        if (auto sound = cache.touch(key)) return *sound;
    }
    // Keeps repeated calls from queueing the same line again. take_result() removes the key on
    // success and on failure, so a failed line can be requested anew.
    if (pending.count(key)) return {};
    pending.insert(key);
    request(key, PREWARM);
    return {};
}

// Joins the words with single spaces, so "Open   the door " and "Open the door" share one key and
// one cached sound. Blank text gives an empty string.
std::string PiperSpeech::clean(std::string_view text) {
    std::string out;
    for (const std::string& word : py::split(text)) {
        if (!out.empty()) out += ' ';
        out += word;
    }
    return out;
}

void PiperSpeech::post_result(Result r) {
    std::lock_guard lock(results_mutex_);
    results_.push_back(std::move(r));
}

std::vector<PiperSpeech::Result> PiperSpeech::take_results() {
    std::lock_guard lock(results_mutex_);
    std::vector<Result> out(std::make_move_iterator(results_.begin()),
                            std::make_move_iterator(results_.end()));
    // Moving the elements out leaves emptied results behind, which must go or they would be taken
    // again.
    results_.clear();
    return out;
}

void PiperSpeech::worker() {
    for (;;) {
        Request r;
        {
            std::unique_lock lock(requests_mutex_);
            // The condition covers both a wake-up without cause and a request queued before the
            // wait began. The lock is released before serve(), so request() is not held up during
            // synthesis.
            requests_cv_.wait(lock, [this] { return !requests_.empty(); });
            r = requests_.top();
            requests_.pop();
        }
        // A negative priority is the stop mark that shutdown() queues.
        if (r.priority < 0) return;
        // Every request that is not dropped as stale gets an answer, whatever goes wrong, so no
        // queued line waits for ever.
        try {
            serve(r);
        } catch (...) {
            log("speech request failed for " + py::repr_text(r.key.text) + ": " +
                threads::describe_current_exception());
            post_result({false, r.key, std::nullopt});
        }
    }
}

void PiperSpeech::serve(const Request& r) {
    // A stale SPEAK request needs no answer, because the stop() that raised the epoch also cleared
    // the playlist.
    if (r.priority == SPEAK && r.epoch != epoch.load()) return;
    {
        std::lock_guard lock(cache_lock);
        if (cache.contains(r.key)) {
            // A ready result carries no audio; the main thread finds the sound in the cache.
            // results_mutex_ is taken inside cache_lock here, so no code may take the two in the
            // opposite order.
            post_result({true, r.key, std::nullopt});
            return;
        }
    }
    // key_for records the spec before any request for the line is queued.
    std::optional<Json> spec = recorded_spec(r.key.voice);
    if (!spec) {
        post_result({false, r.key, std::nullopt});
        return;
    }
    auto process = process_for(*spec);
    if (!process->available()) {
        post_result({false, r.key, std::nullopt});
        return;
    }
    std::optional<Bytes> wav;
    try {
        wav = process->synth(r.key.text, spec->value("speaker", Json(0)));
    } catch (const std::exception&) {
        log("Piper error on " + py::repr_text(r.key.text) + ": " + threads::describe_current_exception());
        wav.reset();
    }
    // While closing, missing audio is expected, since shutdown() ends the process in
    // mid-synthesis.
    if ((!wav || wav->empty()) && !closing) log("Piper produced no audio for " + py::repr_text(r.key.text));
    if (wav && !wav->empty()) {
        try {
            *wav = to_rate(*wav, mixer_rate_.load());
        } catch (const std::exception&) {
            // Bytes the converter cannot read are no line to hand the mixer either.
            log("voice rate: " + threads::describe_current_exception());
            wav.reset();
        }
    }
    post_result({false, r.key, std::move(wav)});
}

void PiperSpeech::refresh_mixer_rate() {
    mixer_rate_ = mixer_rate_now();
}

// closing is set before the processes are listed. A record made by process_for() is therefore
// either in that list and closed here, or made after the flag and closed there.
void PiperSpeech::shutdown() {
    if (shut_down_) return;
    shut_down_ = true;
    *alive_ = false;
    closing = true;
    {
        std::lock_guard lock(requests_mutex_);
        requests_.push(Request{-1, 0, 0, {}});
    }
    requests_cv_.notify_all();
    // The synthesis under way ends as soon as its process is gone.
    for (const auto& record : process_list()) record->close();
    // The worker may still read or write files in out_dir, so it must have ended before the folder
    // is removed.
    if (worker_.joinable()) worker_.join();
    // Nothing makes audio any more, so lines still waiting for theirs would keep speech busy.
    std::erase_if(playlist, [](const PlaylistEntry& e) { return !e.sound; });
    std::error_code ec;
    fs::remove_all(out_dir, ec);
}

}  // namespace voice

namespace voice {
namespace {
const state_record::Register voice_engine_kept_state = GRAVINDOR_STATE_KEPT(
    "voice::(anonymous namespace)::", "a lock over the engines still running, which the exit handler stops", live_mutex);
}  // namespace
}  // namespace voice
