// One show: the stem decoder and the hand-over of its stems, then playback, the bow and the
// teardown.

#include <algorithm>
#include <chrono>
#include <cmath>

#include "audio3d/concert.h"
#include "base/game_clock.h"
#include "core/game_context.h"
#include "npcs/npc.h"
#include "base/pyrules.h"
#include "base/threads.h"

namespace concert {

namespace {

// A key that is missing or null gives the fallback; a value that is present but not a number makes
// get throw.
double number_or(const Json& obj, const char* key, double fallback) {
    if (!obj.contains(key) || obj[key].is_null()) return fallback;
    return obj[key].get<double>();
}

}  // namespace

// The mixer format is read here, on the constructing thread, and only used by the decoder later. A
// spec without "stems" throws before any thread exists.
Show::Show(Json spec_, gravindor::grid_map* loc_)
    : spec(std::move(spec_)), loc(loc_), format_(mixer::get_init()) {
    const Json& stems = spec.at("stems");
    for (int i = 0; i < static_cast<int>(stems.size()); ++i) todo_.push_back(i);
    thread_ = threads::start("concert-stems", [this] { work(); });
}

Show::~Show() {
    {
        // Set under the lock so that a decoder between testing its wait condition and falling
        // asleep cannot miss the wake-up. A stem already being decoded is still finished before
        // the join returns.
        std::lock_guard guard(lock_);
        stop_ = true;
    }
    room_.notify_all();
    if (thread_.joinable()) thread_.join();
}

// Runs on the decoder thread. Every stem it gets through is handed over by index, a failed one as
// an empty result, so the main thread can count it too.
void Show::work() {
    std::map<std::string, Bytes> files;
    try {
        files = read_stems(spec);
    } catch (const std::exception&) {
        // With no files read, the loop still runs, and each stem then fails and is logged by
        // itself.
        log("stems: " + threads::describe_current_exception());
    }
    const Json& stems = spec.at("stems");
    for (int i : todo_) {
        if (stop_) break;
        const Json& st = stems.at(static_cast<std::size_t>(i));
        std::optional<Wav> result;
        try {
            const std::string file = st.at("file").get<std::string>();
            // Taking the entry out of the map frees the file's bytes at the end of this turn, so
            // they do not pile up beside the decoded samples.
            auto node = files.extract(file);
            if (node.empty()) throw std::out_of_range("no stem file " + py::repr_text(file));
            if (!format_) throw mixer::Error("the mixer is not open");
            std::vector<std::int16_t> raw = mixer::decode_samples(node.mapped(), *format_);
            result = audio3d::wav_bytes(audio3d::to_mono(raw, format_->channels), format_->frequency);
        } catch (const std::exception&) {
            std::string file = st.contains("file")
                                   ? py::repr_text(st["file"].is_string() ? st["file"].get<std::string>()
                                                                          : st["file"].dump())
                                   : "None";
            log("stem " + file + ": " + threads::describe_current_exception());
        }
        // The lock is taken only now, since decoding is slow and the main thread needs the same
        // lock to collect stems.
        std::unique_lock guard(lock_);
        // A show that has started, ended or been torn down wants no more stems.
        room_.wait(guard, [this] {
            State s = state.load();
            // With room for 2, stems 0 and 1 may lie waiting while stem 2 is held here until
            // pump_loading takes one out.
            return stop_ || done_.size() < HAND_OVER_ROOM || (s != State::loading && s != State::counting);
        });
        // The wait also ends when the show has moved on, so the state is looked at again before
        // anything is stored.
        State s = state.load();
        if (stop_ || (s != State::loading && s != State::counting)) break;
        done_[i] = std::move(result);
        room_.notify_all();
    }
    std::lock_guard guard(lock_);
    // Reached after an early break as well, so await_hand_over does not sit out its time for a
    // stem that will not come.
    decoder_finished_ = true;
    room_.notify_all();
}

void Show::pump_loading() {
    State s = state.load();
    // Stems are still taken in during the countdown; from start on, sounds gains no entries, which
    // update_playing relies on.
    if (s != State::loading && s != State::counting) return;
    audio3d::Spatial* sp = audio3d::spatial.get();
    std::optional<Wav> wav;
    int index = 0;
    {
        std::lock_guard guard(lock_);
        if (done_.empty()) return;
        auto first = done_.begin();
        index = first->first;
        // Moved out under the lock, but loaded after it is released, so the decoder can go on
        // meanwhile.
        wav = std::move(first->second);
        done_.erase(first);
    }
    room_.notify_all();
    std::shared_ptr<audio3d::Sound3D> sound;
    if (wav && sp) sound = sp->load_stem(*wav);
    // Counted whether or not the stem loaded; otherwise one bad stem would keep ready from ever
    // being true.
    ++handled;
    if (!sound) {
        failed = true;
    } else {
        sounds[index] = std::move(sound);
    }
}

bool Show::ready() const {
    return handled >= static_cast<int>(spec.at("stems").size());
}

void Show::await_hand_over(double seconds) {
    std::unique_lock guard(lock_);
    room_.wait_for(guard, std::chrono::duration<double>(seconds),
                   [this] { return !done_.empty() || decoder_finished_ || stop_; });
}

std::size_t Show::waiting() const {
    std::lock_guard guard(lock_);
    return done_.size();
}

// Ascending indexes of the stems that loaded: of three stems with the second failed, 0 and 2.
// start and update_playing both use this order to match voices to stems.
std::vector<int> Show::stem_indexes_with_sounds() const {
    std::vector<int> out;
    const Json& stems = spec.at("stems");
    for (int i = 0; i < static_cast<int>(stems.size()); ++i)
        if (sounds.contains(i)) out.push_back(i);
    return out;
}

audio3d::VoiceAnchor Show::anchor_for(const Json& stem) {
    const Json& stage = spec.at("stage");
    const gravindor::WorldPoint at{stage.at(0).get<double>(), stage.at(1).get<double>()};
    // A stem with no performer, or one whose performer is not found now, stays fixed at the stage.
    if (stem.contains("who") && py::truthy(stem["who"]) && npc_by_id(stem["who"])) {
        // Found again by id at each call, so a performer who walks carries the sound along, and one
        // who is gone from the world leaves it where it was.
        return [id = stem["who"]]() -> std::optional<gravindor::WorldPoint> {
            gravindor::npc* p = npc_by_id(id);
            if (!p) return std::nullopt;
            gravindor::Tile c = p->coords();
            return gravindor::WorldPoint{static_cast<double>(c[0]), static_cast<double>(c[1])};
        };
    }
    return [at]() -> std::optional<gravindor::WorldPoint> { return at; };
}

void Show::start() {
    audio3d::Spatial* sp = audio3d::spatial.get();
    const Json& stems = spec.at("stems");
    std::vector<audio3d::Spatial::GroupEntry> group;
    base_gain.clear();
    for (int i : stem_indexes_with_sounds()) {
        const Json& st = stems.at(static_cast<std::size_t>(i));
        group.push_back({sounds.at(i), anchor_for(st), loudness(st)});
        base_gain.push_back(group.back().gain);
    }
    // Without voices length stays 0, and the next update_playing goes straight to the bow.
    voices = group.empty() || !sp ? std::vector<std::shared_ptr<audio3d::Voice>>{} : sp->play_group(group);
    length = 0.0;
    for (const auto& v : voices) length = std::max(length, v->length);
    began = game_clock::now();
    state = State::playing;
    G->CONCERT.on = true;
    G->CONCERT.bpm = number_or(spec, "bpm", 110.0);
    G->CONCERT.loc = loc;
}

double Show::distance_gain() const {
    const auto& c = G->player.coords;
    const Json& stage = spec.at("stage");
    double d = std::hypot(c[0] - stage.at(0).get<double>(), c[1] - stage.at(1).get<double>());
    double near = 16.0, far = 46.0;
    if (spec.contains("hear")) {
        near = spec["hear"].at(0).get<double>();
        far = spec["hear"].at(1).get<double>();
    }
    // With the defaults, 31 tiles away gives 1 - (31 - 16) / (46 - 16) = 0.5. The two early
    // returns also keep the division from meeting far equal to near.
    if (d <= near) return 1.0;
    if (d >= far) return 0.0;
    return 1.0 - (d - near) / (far - near);
}

double Show::loudness(const Json& stem) const {
    double g = number_or(stem, "gain", 1.0) * G->setup.music_volume * distance_gain();
    // A stem gain of 1.5 at music volume 0.8 and half distance gives 0.6; anything above 1 is held
    // at 1.
    return std::clamp(g, 0.0, 1.0);
}

void Show::update_playing() {
    const Json& stems = spec.at("stems");
    std::vector<int> with = stem_indexes_with_sounds();
    for (std::size_t k = 0; k < voices.size() && k < with.size(); ++k)
        voices[k]->gain = loudness(stems.at(static_cast<std::size_t>(with[k])));
    bool over = voices.empty() ||
                std::none_of(voices.begin(), voices.end(), [](const auto& v) { return v->get_busy(); }) ||
                game_clock::now() > began + length + 2.0;
    if (over) finish();
}

void Show::finish() {
    release_sounds();
    G->CONCERT.on = false;
    state = State::bow;
    bow_until = game_clock::now() + number_or(spec, "bow_seconds", 3.5);
    if (spec.contains("performers")) {
        for (const Json& id : spec["performers"]) {
            // Ids that match nobody are skipped; those found are kept so that restore or abort can
            // end their bow.
            if (gravindor::npc* p = npc_by_id(id)) {
                p->bowing = true;
                performers.push_back(p);
            }
        }
    }
}

void Show::lights_up() {
    if (std::optional<StageLights> r = renderer()) *r->stage_target = 0.0;
}

void Show::restore() {
    for (gravindor::npc* p : performers) p->bowing = false;
    lights_up();
    G->CONCERT.on = false;
    G->CONCERT.hold = false;
    G->CONCERT.loc = nullptr;
    // The map's music comes back only if the player is still on the concert's map.
    if (G->player.location == loc) {
        G->player.last_bg_music.reset();
        G->background_music(gravindor::map_music(loc), -1);
    }
    state = State::done;
}

void Show::release_sounds() {
    // A voice that throws on stopping must not keep the others sounding.
    for (auto& v : voices) {
        try {
            v->stop();
        } catch (...) {
        }
    }
    voices.clear();
    sounds.clear();
}

// Ends the show from any state without a bow and, unlike restore, without bringing back the map's
// music. The decoder is only told to stop here; the destructor joins it.
void Show::abort() {
    state = State::gone;
    release_sounds();
    for (gravindor::npc* p : performers) p->bowing = false;
    lights_up();
    G->CONCERT.on = false;
    G->CONCERT.hold = false;
    G->CONCERT.loc = nullptr;
    {
        // The state was changed before this lock, and the decoder checks it under the same lock,
        // so no stem can be added after the clearing.
        std::lock_guard guard(lock_);
        done_.clear();
    }
    room_.notify_all();
}

}  // namespace concert
