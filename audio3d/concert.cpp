// The concert list and its stems, the module's state and the opening and driving of a show.

#include "audio3d/concert.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "audio/assets.h"
#include "base/game_clock.h"
#include "base/errlog.h"
#include "base/json_read.h"
#include "core/game_context.h"
#include "npcs/npc.h"
#include "base/pyrules.h"
#include "base/state_record.h"
#include "story/story_hooks.h"
#include "base/threads.h"
#include "speech/idlehooks.h"

namespace concert {

// Borrowed, not owned: install sets it and uninstall clears it. While it is null, perform returns
// false and tick does nothing.
gravindor::GameContext* G = nullptr;
// The current show, or null. perform and tick each hold their own share while they work, so
// resetting this one under them does not destroy the object they are using.
std::shared_ptr<Show> show;
// May be empty; renderer then reports no stage lights and the show goes on without them.
std::function<std::optional<StageLights>()> renderer_link;

namespace {

std::string text_of(const Json& v) {
    // Dumping a JSON string would add quotes, so strings are taken as they are; the number 7
    // becomes the text 7.
    return v.is_string() ? v.get<std::string>() : v.dump();
}

bool is_live(State s) {
    // done and gone are left out: such a show may still sit in the pointer until the next tick
    // clears it.
    return s == State::loading || s == State::counting || s == State::playing || s == State::bow;
}

std::optional<Bytes> read_whole(const std::filesystem::path& path) {
    // The error code form does not throw, so a path that cannot be examined counts as missing and
    // gives nullopt. A file that exists but cannot be read throws instead.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("cannot read " + path.string());
    return bytes;
}

// "%.1f" of the seconds since t0.
std::string seconds_since(double t0) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", game_clock::now() - t0);
    return text;
}

std::string loose_concerts_folder() {
    return G && G->rel_path ? G->rel_path("/data/concerts") : std::string("data/concerts");
}

// Whatever happens after the show is made, a way out that is no ordinary failure (the player
// quitting, a game over) still tears the show down.
class OpeningGuard {
  public:
    explicit OpeningGuard(std::shared_ptr<Show> s) : show_(std::move(s)) {}
    ~OpeningGuard() {
        // Still armed only when an exception leaves perform; each of its returns after the guard
        // is made disarms it first.
        if (!armed_) return;
        try {
            // The destructor may run while an exception is unwinding, where a second one escaping
            // would end the process, so whatever abort throws is swallowed.
            show_->abort();
        } catch (...) {
        }
        // Only this guard's own show is cleared, not one that has taken its place.
        if (show == show_) show.reset();
    }
    void disarm() { armed_ = false; }

  private:
    std::shared_ptr<Show> show_;
    bool armed_ = true;
};

}  // namespace

const char* state_name(State s) {
    switch (s) {
        case State::loading:
            return "loading";
        case State::counting:
            return "counting";
        case State::playing:
            return "playing";
        case State::bow:
            return "bow";
        case State::done:
            return "done";
        case State::gone:
            return "gone";
    }
    return "gone";
}

void log(const std::string& msg) {
    errlog::log("concert", msg);
}

void install(gravindor::GameContext& g) {
    G = &g;
    try {
        // tick is what drives a show after perform returns, and also runs during the waits inside
        // perform. If the hook cannot be added, that is logged and the story hooks are still set.
        idlehooks::add_idle_hook(&tick);
    } catch (const std::exception&) {
        log("no idle hook: " + threads::describe_current_exception());
    }
    gravindor::story_hooks::concert_active = [] { return active(); };
    gravindor::story_hooks::concert_perform = [](const std::string& id) { perform(Json(id)); };
}

void end_show() {
    if (!show) return;
    // An opening still waiting inside perform holds its own share of the show; it sees this state
    // after the wait and leaves without starting.
    show->state = State::gone;
    show->release_sounds();
    show.reset();
}

// The hooks set by install stay in place. With no show and no G, active gives false, perform
// returns false and tick returns at once.
void uninstall() {
    end_show();
    G = nullptr;
    renderer_link = nullptr;
}

// The list is read anew on each call, from the archive first and then from the loose file. Any
// failure of the archive, even a member that holds no list, falls through to the loose file, and
// if that fails too the result is an empty array, so callers can loop over it without a check.
Json specs() {
    try {
        Json list = assets::load_json("concerts.json");
        if (list.is_array()) return list;
        log("concerts.json of the archive holds no list");
    } catch (const assets::MemberNotFound&) {
        // The loose copy stands in for an archive that does not have the list.
    } catch (const assets::ArchiveNotFound&) {
        // Or for no archive at all.
    } catch (const std::exception& e) {
        log(std::string("concerts.json of the archive not read: ") + e.what());
    }
    const std::string path =
        G && G->rel_path ? G->rel_path("/data/concerts.json") : std::string("data/concerts.json");
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) return Json::array();
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        Json list = json_read::parse(text);
        if (list.is_array()) return list;
        log(path + " holds no list, no concert is held");
    } catch (const std::exception& e) {
        log(path + " not read, no concert is held: " + e.what());
    }
    return Json::array();
}

std::string folder_of(const Json& spec) {
    std::string folder;
    if (spec.contains("folder") && py::truthy(spec["folder"])) {
        folder = text_of(spec["folder"]);
    } else {
        folder = text_of(spec.at("id"));
    }
    for (char& c : folder)
        if (c == '\\') c = '/';
    std::size_t a = folder.find_first_not_of('/');
    std::size_t b = folder.find_last_not_of('/');
    folder = a == std::string::npos ? std::string() : folder.substr(a, b - a + 1);
    // The prefix goes because read_stems puts its own in front of the folder.
    if (folder.rfind("concerts/", 0) == 0) folder.erase(0, 9);
    return folder;
}

// The result is keyed by the file name as the spec gives it. A stem found in neither the archive
// nor the loose folder is simply absent, so the map can be smaller than the list.
std::map<std::string, Bytes> read_stems(const Json& spec) {
    const std::string folder = folder_of(spec);
    std::vector<std::string> wanted;
    for (const Json& stem : spec.at("stems")) wanted.push_back(text_of(stem.at("file")));
    std::map<std::string, Bytes> out;
    try {
        sevenz::Reader archive = assets::open_archive(SFX_ARCHIVE);
        std::vector<std::string> names;
        std::vector<std::size_t> indexes;
        for (const std::string& name : wanted) {
            // Two stems may name the same file; it is read once.
            if (std::find(names.begin(), names.end(), name) != names.end()) continue;
            for (const std::string& prefix : {std::string("sfx/concerts/"), std::string("concerts/")}) {
                if (auto at = archive.find(prefix + folder + "/" + name)) {
                    // names and indexes grow together, so the bytes read for indexes[i] belong to
                    // names[i].
                    names.push_back(name);
                    indexes.push_back(*at);
                    break;
                }
            }
        }
        if (!indexes.empty()) {
            // A damaged stem is told and left out; the others still play.
            std::vector<std::string> damaged;
            std::vector<Bytes> read = archive.read_each(indexes, damaged);
            for (std::size_t i = 0; i < read.size() && i < names.size(); ++i) {
                if (damaged[i].empty())
                    out[names[i]] = std::move(read[i]);
                else
                    log(damaged[i]);
            }
        }
    } catch (const std::exception&) {
        // An archive that cannot be opened or read is not fatal, since the loose files are still
        // tried below.
        log("sfx.7z: " + threads::describe_current_exception());
    }
    const std::filesystem::path loose = std::filesystem::path(loose_concerts_folder()) / folder;
    for (const std::string& name : wanted) {
        // A stem that was damaged in the archive is not in out, so a loose file of that name takes
        // its place.
        if (out.contains(name)) continue;
        if (auto bytes = read_whole(loose / name)) out[name] = std::move(*bytes);
    }
    return out;
}

std::optional<Json> spec_by_id(const Json& cid) {
    for (const Json& spec : specs()) {
        const Json id = spec.is_object() && spec.contains("id") ? spec["id"] : Json();
        // The comparison is between JSON values, so the text "7" does not match the number 7.
        if (id == cid) return spec;
    }
    return std::nullopt;
}

// The pointer belongs to the game's npc_list. Null means no game, an id that is not text, or
// nobody with that id.
gravindor::npc* npc_by_id(const Json& nid) {
    if (!G || !nid.is_string()) return nullptr;
    const std::string id = nid.get<std::string>();
    for (gravindor::npc* p : G->npc_list)
        if (p->id == id) return p;
    return nullptr;
}

bool active() {
    return show && is_live(show->state.load());
}

std::optional<StageLights> renderer() {
    try {
        // A missing link and one that throws look the same to the caller: no lights.
        return renderer_link ? renderer_link() : std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Runs the whole opening before it returns: intro, loading, countdown and start. True means the
// music has been started and tick carries the show from there; false means no show was started.
// The chats and waits inside let the game run, so after them the code checks again that the show
// still stands.
bool perform(const Json& cid) {
    std::optional<Json> spec = spec_by_id(cid);
    if (!spec || !G) return false;
    gravindor::grid_map* loc = &G->world_list.at(static_cast<std::size_t>(spec->at("map").get<int>()));
    // The hero has to be on the concert's own map, no other show may be live and the 3D sound must
    // work. Nothing has been changed yet at this point, so a refusal needs no clean-up.
    if (G->player.location != loc || active() || !audio3d::spatial || !audio3d::spatial->ok()) return false;
    const double t0 = game_clock::now();
    auto sh = std::make_shared<Show>(*spec, loc);
    show = sh;
    OpeningGuard guard(sh);
    G->CONCERT.hold = true;
    G->CONCERT.loc = loc;
    try {
        mixer::music::fadeout(static_cast<int>(MUSIC_FADE_MS));
    } catch (const std::exception&) {
    }
    if (std::optional<StageLights> r = renderer()) {
        const Json& stage = spec->at("stage");
        *r->stage_xy = {stage.at(0).get<double>(), stage.at(1).get<double>()};
        *r->stage_loc = loc;
        *r->stage_target = 1.0;
    }
    gravindor::npc* caller = spec->contains("caller") ? npc_by_id((*spec)["caller"]) : nullptr;

    // The show is torn down under the opening (the hero left the map) when the driver, which runs
    // in every wait, has aborted it; the opening then leaves without starting anything.
    auto gone = [&] { return sh->state.load() == State::gone || show != sh; };
    try {
        if (caller && spec->contains("intro") && py::truthy((*spec)["intro"]))
            caller->chat(text_of((*spec)["intro"]));
        if (gone()) {
            guard.disarm();
            return false;
        }
        log("intro done after " + seconds_since(t0) + "s");
        const double t1 = game_clock::now();
        // Running out of time is not a failure in itself: the show goes on with the stems loaded
        // so far, and only an empty set stops it below.
        while (!sh->ready() && game_clock::now() - t1 < STEM_WAIT_SECONDS) {
            sh->pump_loading();
            // The decoder is real work: wait for it in real time, then let the game run a step.
            sh->await_hand_over(LOADING_STEP_MS / 1000.0);
            idlehooks::wait_for(1);
            if (gone()) {
                guard.disarm();
                return false;
            }
        }
        log("stems ready after " + seconds_since(t0) + "s (" + std::to_string(sh->sounds.size()) +
            " loaded)");
        if (sh->sounds.empty()) throw std::runtime_error("no stems could be loaded");
        sh->state = State::counting;
        // A spec without a countdown gets the three default lines. An empty list is allowed and
        // leads straight to the start pause.
        Json countdown = spec->contains("countdown") ? (*spec)["countdown"] : Json{"Three!", "Two!", "One!"};
        if (!countdown.is_array()) throw std::invalid_argument("the countdown is not a list of lines");
        for (const Json& line : countdown) {
            if (caller) caller->chat(text_of(line));
            if (gone()) {
                guard.disarm();
                return false;
            }
            idlehooks::wait_for(COUNT_PAUSE_MS);
            if (gone()) {
                guard.disarm();
                return false;
            }
        }
        // A dialogue box that cannot be cleared does not stop the concert.
        try {
            if (G->clear_dialogue_box) G->clear_dialogue_box();
        } catch (const std::exception&) {
        }
        idlehooks::wait_for(START_PAUSE_MS);
        if (gone()) {
            guard.disarm();
            return false;
        }
        log("starting after " + seconds_since(t0) + "s");
        sh->start();
        guard.disarm();
        return true;
    } catch (const std::exception&) {
        log("perform: " + threads::describe_current_exception());
        // The failure is dealt with here, so the guard is disarmed to keep it from aborting the
        // show a second time. The map's own music, faded out at the beginning, is then brought
        // back.
        guard.disarm();
        sh->abort();
        if (show == sh) show.reset();
        G->player.last_bg_music.reset();
        G->background_music(gravindor::map_music(loc), -1);
        return false;
    }
}

void tick() {
    // This share keeps the show alive to the end of the step, even if the global pointer is reset
    // on the way.
    std::shared_ptr<Show> sh = show;
    if (!sh || !G) return;
    try {
        State s = sh->state.load();
        if (s == State::done || s == State::gone) {
            show.reset();
            return;
        }
        // Leaving the map ends the show in any live state. An opening in progress notices after
        // its current wait, because show no longer equals its own share.
        if (G->player.location != sh->loc) {
            sh->abort();
            show.reset();
            return;
        }
        sh->pump_loading();
        // The state is read again because loading work may have changed it.
        s = sh->state.load();
        if (s == State::playing) {
            sh->update_playing();
        } else if (s == State::bow && game_clock::now() >= sh->bow_until) {
            sh->restore();
        }
    } catch (const std::exception&) {
        log("tick: " + threads::describe_current_exception());
        try {
            // A failed step ends the show rather than failing again on each tick; an error from
            // the clean-up itself is dropped so that the pointer is still cleared.
            sh->abort();
        } catch (...) {
        }
        if (show == sh) show.reset();
    }
}

}  // namespace concert

namespace concert {
namespace {
// The show is registered with the lifetime of a game and the two links below with that of the
// process, so they are reset separately: the first reset only ends the show and leaves G in place.
const state_record::Register concert_game_state = GRAVINDOR_STATE(
    "concert::", Lasts::game, Stage::show, [] { concert::end_show(); }, show);
const state_record::Register concert_process_state = GRAVINDOR_STATE(
    "concert::", Lasts::process, Stage::sound_setup, [] { concert::uninstall(); }, G, renderer_link);
}  // namespace
}  // namespace concert
