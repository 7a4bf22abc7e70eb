// Concerts: a song played from its instrument stems, each stem sounding from its performer and all
// started in the same instant, opened with dimmed lights, a sung intro and a countdown, closed by a
// bow. The list is concerts.json; the stems lie in the sound archive. The hand-over installs the
// module only while the 3D view is up; a scene's "concert" step calls perform, and tick runs as an
// idle hook. Main thread, but for each show's stem decoder.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio3d/audio3d.h"
#include "base/json.h"
#include "sevenz/buffers.h"

namespace gravindor {
struct GameContext;
class grid_map;
class npc;
}  // namespace gravindor

namespace concert {

using Bytes = sevenz::Bytes;
// A stem decoded for the stage, as WAV.
using Wav = std::vector<std::uint8_t>;

// The renderer's stage lighting as the concert sets it: the stage's tile, the map it lights and
// the level asked for (1 lit, 0 off). The fields are the renderer's own.
struct StageLights {
    std::array<double, 2>* stage_xy;
    const gravindor::grid_map** stage_loc;
    double* stage_target;
};
// Filled by the 3D view: the renderer's stage lighting, or nothing while there is no renderer.
extern std::function<std::optional<StageLights>()> renderer_link;

inline constexpr const char* SFX_ARCHIVE = "data/sfx.7z";
inline constexpr double MUSIC_FADE_MS = 1800;
inline constexpr double STEM_WAIT_SECONDS = 90;
inline constexpr double LOADING_STEP_MS = 16;
inline constexpr double COUNT_PAUSE_MS = 250;
inline constexpr double START_PAUSE_MS = 150;
// Decoded stems waiting for the main thread at most.
inline constexpr std::size_t HAND_OVER_ROOM = 2;

enum class State { loading, counting, playing, bow, done, gone };
const char* state_name(State s);

class Show {
  public:
    // Starts the stem decoder at once.
    Show(Json spec, gravindor::grid_map* loc);
    // Tells the decoder to stop and joins it.
    ~Show();
    Show(const Show&) = delete;
    Show& operator=(const Show&) = delete;

    // Loading: at most one decoded stem from the hand-over into `sounds`.
    void pump_loading();
    bool ready() const;
    // Waits up to `seconds` of real time for the decoder to hand a stem over or to finish.
    void await_hand_over(double seconds);

    // Playback.
    audio3d::VoiceAnchor anchor_for(const Json& stem);
    void start();
    double distance_gain() const;
    double loudness(const Json& stem) const;
    void update_playing();
    void finish();
    void lights_up();
    void restore();
    void release_sounds();
    void abort();

    const Json spec;
    gravindor::grid_map* const loc;
    std::atomic<State> state{State::loading};
    std::map<int, std::shared_ptr<audio3d::Sound3D>> sounds;
    std::vector<std::shared_ptr<audio3d::Voice>> voices;
    bool failed = false;
    int handled = 0;
    double began = 0.0;
    double bow_until = 0.0;
    std::vector<gravindor::npc*> performers;
    std::vector<double> base_gain;
    double length = 0.0;

    // The hand-over (for tests).
    std::size_t waiting() const;

  private:
    void work();
    std::vector<int> stem_indexes_with_sounds() const;

    std::vector<int> todo_;
    mutable std::mutex lock_;
    std::condition_variable room_;
    std::map<int, std::optional<Wav>> done_;
    bool decoder_finished_ = false;
    std::atomic<bool> stop_{false};
    std::optional<mixer::Format> format_;
    std::thread thread_;
};

// The globals handle, or null before install.
extern gravindor::GameContext* G;
// The current show; there is at most one.
extern std::shared_ptr<Show> show;

// Keeps g and registers tick with the idle hooks; puts perform and active in the story's slots.
void install(gravindor::GameContext& g);
// State of one game: the show. A new game stops its voices and drops it, decoder and all.
void end_show();
// State of the process: G and renderer_link, as before install.
void uninstall();
// "[concert] msg" to the errors log; safe on any thread.
void log(const std::string& msg);
// concerts.json of the data archive, else the loose data/concerts.json, else an empty list.
Json specs();
// The stem folder: "folder" when given and not empty, else the id; slashes tidied, one leading
// "concerts/" dropped.
std::string folder_of(const Json& spec);
// Stem file name to the whole file's bytes, for the stems found in the sound archive (its sfx/
// folder first) or else loose under data/concerts/<folder>/.
std::map<std::string, Bytes> read_stems(const Json& spec);
std::optional<Json> spec_by_id(const Json& cid);
gravindor::npc* npc_by_id(const Json& nid);
bool active();
std::optional<StageLights> renderer();

// The whole opening of a concert; true once its music has started.
bool perform(const Json& cid);
// The show's driver, an idle hook; never throws an ordinary error.
void tick();

}  // namespace concert
