// The cue loops of placed things and people, and the minstrels whose songs take the place of a
// cue; performance_state tells the 3D view who is playing.

#include <algorithm>
#include <cmath>

#include "audio/sounds.h"
#include "base/game_clock.h"
#include "base/pyrules.h"
#include "base/rng.h"
#include "base/state_record.h"
#include "core/game_state.h"
#include "npcs/npc.h"
#include "world_sound/world_sound.h"
#include "window/window.h"

namespace gravindor {

// Keeps one running sound for a thing near the hero and adjusts its loudness as the hero moves.
// do_main_sounds() first drops records whose thing is gone or elsewhere, then lets obj_sound()
// update, mute or start the play of a thing. The records in live, keyed by object id, link these
// passes and also tell performance_state() who is performing. Minstrels take the same path, but
// minstrel_pick() supplies a song or a spoken introduction as their sound. This list is the
// fallback for minstrels whose record brings no introductions.
const std::vector<std::string> MINSTREL_INTROS = {
    "Thank you! This next song, I learned from an old bard while traveling the countryside.",
    "Thank you, you are too kind! This next song, I learned from an old bard while traveling the "
    "countryside.",
    "Thank you all! This next song, I learned from an old bard I met on the road, while traveling the "
    "countryside.",
    "Thank you! I learned this next song from an old bard, while traveling the countryside.",
};

// hold keeps people with songs on loc from being cued by obj_sound(), while on makes
// performance_state() report the whole map. The two are read separately.
Concert CONCERT;
const state_record::Register concert_state = GRAVINDOR_STATE(
    "gravindor::", Lasts::game, Stage::sound_and_view, [] { CONCERT = Concert{}; }, CONCERT);

namespace {

std::vector<std::pair<std::uint64_t, LiveRecord>> live;
// The cue loops follow the old world's things: they stop before the things go.
const state_record::Register live_state = GRAVINDOR_STATE(
    "gravindor::(anonymous namespace)::", Lasts::game, Stage::sound_and_view, [] { stop_stale_item_sounds({}); }, live);

// (NPC, season) to the season's decoded songs.
std::vector<std::tuple<std::uint64_t, std::string, std::vector<mixer::Sound>>> season_cache;

// The pointer leads into the vector, so adding or erasing a record makes it invalid. obj_sound()
// sets its copy to null after drop_live() for that reason.
std::pair<std::uint64_t, LiveRecord>* find_live(std::uint64_t id) {
    for (auto& entry : live)
        if (entry.first == id) return &entry;
    return nullptr;
}

void drop_live(std::uint64_t id) {
    std::erase_if(live, [id](const auto& entry) { return entry.first == id; });
}

// Three decimals are enough to spot a change in loudness worth sending, so tiny differences do not
// touch the channel.
VolumePair rounded(VolumePair v) {
    return {py::round(v[0], 3), py::round(v[1], 3)};
}

bool blank(const std::string& s) {
    return s.find_first_not_of(" \t\n\r\f\v") == std::string::npos;
}

}  // namespace

const std::vector<std::pair<std::uint64_t, LiveRecord>>& obj_live() {
    return live;
}

void do_main_sounds() {
    if (setup.blind_nav_cues == 0) return;
    stop_stale_item_sounds(workout_items());
    for (item* x : workout_items())
        if (x && !x->destroyed) obj_sound(player, x);
}

// An empty list stops and forgets the whole of live, which is how the game reset uses it.
void stop_stale_item_sounds(const std::vector<item*>& items) {
    std::vector<std::uint64_t> keep;
    // item_list is asked before the thing's own fields are read, as the pointer may be to
    // something already removed.
    for (item* x : items)
        if (x && item_list.contains(x) && !x->destroyed && x->location == player.location)
            keep.push_back(x->object_id());
    std::vector<std::pair<std::uint64_t, LiveRecord>> gone;
    // The records leave live before any channel is stopped, so a stop that throws cannot leave a
    // stale one behind.
    std::erase_if(live, [&](auto& entry) {
        if (std::find(keep.begin(), keep.end(), entry.first) != keep.end()) return false;
        gone.push_back(std::move(entry));
        return true;
    });
    for (auto& entry : gone) {
        try {
            entry.second.ch.stop();
        } catch (const std::exception&) {
            // The record is gone all the same.
        }
    }
}

void obj_sound(hero& hero_, item* thing) {
    if (!thing) return;
    auto* person = dynamic_cast<npc*>(thing);
    if (hero_.in_map && person) return;
    if (thing->location != hero_.location) return;
    if (CONCERT.hold && CONCERT.loc == thing->location && person && !person->songs.empty()) return;

    const std::uint64_t id = thing->object_id();
    auto* rec = find_live(id);
    // A play that has ended, or a handle that now reports another sound, loses its record. The
    // rest of the call then treats the thing as silent and may start it anew.
    if (rec && (!rec->second.ch.get_busy() || !(rec->second.ch.get_sound() == rec->second.snd))) {
        drop_live(id);
        rec = nullptr;
    }

    double r = thing->range;
    const double h = person ? person->hold : 0.0;
    if (hero_.in_map) r = 1;
    // Without a range the loop is muted but keeps its record. The return also keeps r from being a
    // zero divisor below.
    if (r <= 0) {
        if (rec) {
            rec->second.ch.set_volume(0.0, 0.0);
            rec->second.vol = {0, 0};
        }
        return;
    }

    const double d = calculate_distance(hero_.coords, thing->coords());
    double gain = 0.0;
    // hold is the share of the range heard at full gain. With r = 14 and h = 0.6 that is up to 8.4
    // tiles, and at 11.2 the gain is 2.8 / 5.6 = 0.5. With h = 1 this branch takes the whole
    // range, so the division by 1 - h is not reached.
    if (d <= r * h) {
        gain = 1.0;
    } else if (d <= r) {
        gain = (r - d) / (r * (1 - h));
    }
    // Too faint to hear: a running play is muted rather than stopped, so it carries on from where
    // it is when the hero returns. Nothing new starts.
    if (gain < 0.03) {
        if (rec && rec->second.vol != VolumePair{0, 0}) {
            rec->second.ch.set_volume(0.0, 0.0);
            rec->second.vol = {0, 0};
        }
        return;
    }

    const bool in_3d = spatial_on();
    const Tile at = thing->coords();
    // In 3D the voice's place makes the left and right difference, so both sides get the plain
    // gain.
    const VolumePair pair =
        in_3d ? VolumePair{gain, gain}
              : stereo_for(WorldPoint{static_cast<double>(at[0]), static_cast<double>(at[1])}, gain);
    if (rec) {
        VolumePair v = rounded(pair);
        // The rounded pair is compared and stored, while the channel gets the exact one.
        if (v != rec->second.vol) {
            rec->second.ch.set_volume(pair[0], pair[1]);
            rec->second.vol = v;
        }
        return;
    }

    const double now = game_clock::wall_time();
    // sound_time[0] is the earliest time of the next start; the branches below push it on to space
    // out their retries.
    if (thing->sound_time[0] > now) return;

    const bool plays_songs = person && person->minstrel && !person->songs.empty();
    mixer::Sound sound;
    if (plays_songs) {
        // No sound means an introduction is not ready or cannot be spoken yet, or there is no
        // song. The short wait saves asking on each pass.
        sound = minstrel_pick(*person);
        if (!sound) {
            thing->sound_time[0] = now + 0.4;
            return;
        }
    } else if (in_3d) {
        // A placed voice needs no second version for direction, so the first sound is taken and
        // the other stands in if it is missing.
        sound = thing->ground1_sound ? thing->ground1_sound : thing->ground2_sound;
    } else {
        // In stereo the choice tells front from back on the map: the first sound for a thing at
        // the hero's y or above it, the second for one below.
        sound = at[1] >= hero_.coords[1] ? thing->ground1_sound : thing->ground2_sound;
    }
    if (!sound) return;

    std::optional<SoundHandle> handle;
    if (in_3d) {
        handle = play_world(sound, anchor_of(*thing), gain);
    } else if (auto ch = sounds::sound_play(sound, pair[0], pair[1])) {
        handle = SoundHandle::stereo(*ch, sound);
    }
    if (handle) {
        // Stores the sound as the handle reports it, since the check at the top compares it with a
        // later report from the same handle.
        live.push_back({id, LiveRecord{*handle, handle->get_sound(), rounded(pair), thing}});
    } else if (in_3d && spatial::pending && spatial::pending(sound)) {
        // Returns before the minstrel's pick is cleared, so the same piece is tried again in 0.25
        // s.
        thing->sound_time[0] = now + 0.25;
        return;
    }
    // The piece is used up, and the next call to minstrel_pick() chooses a new one.
    if (person && person->minstrel) person->pick = mixer::Sound();
    // A 30 s sound gives 30.5 s until the next start, a 0.2 s one the least wait of 1 s.
    thing->sound_time[0] = now + std::max(1.0, sound.get_length() + 0.5);
}

// ---- Minstrels

mixer::Sound minstrel_pick(npc& item) {
    // Until obj_sound() clears the pick, repeated calls return the same piece and do not advance
    // the song counter.
    if (item.pick) return item.pick;
    std::vector<mixer::Sound> songs = item.songs;
    for (const auto& s : season_songs_of(item)) songs.push_back(s);
    const bool may_speak = window::speech_hooks.voice_on() && setup.blind_nav_cues != 0;
    // Introductions come between songs: none before the first, then one ahead of each further song
    // while speech is on.
    if (item.song_played && !item.intro_done && may_speak) {
        // Returning nothing leaves the state as it is, so the introduction waits its turn instead
        // of being skipped.
        if (window::speech_hooks.voice_busy() || player.in_cutscene || player.in_menu) return {};
        std::vector<std::string> pool;
        if (item.dict && item.dict->is_object()) {
            auto it = item.dict->find("song_intros");
            if (it != item.dict->end() && it->is_array())
                for (const Json& line : *it)
                    if (line.is_string() && !blank(line.get<std::string>()))
                        pool.push_back(line.get<std::string>());
        }
        if (pool.empty()) pool = MINSTREL_INTROS;
        // Held until its sound is made; a new draw on each retry could ask for a different line
        // each time.
        if (!item.intro_line) item.intro_line = rng::choice(pool);
        mixer::Sound s = window::speech_hooks.voiced_line(*item.intro_line, item.voice_spec());
        if (!s) return {};
        item.intro_line.reset();
        item.intro_done = true;
        item.pick = s;
        return s;
    }
    const int n = static_cast<int>(songs.size());
    if (n == 0) return {};
    // Brings any stored number into the list, even a negative one or one left from a longer list
    // with season songs: with n = 3, 5 becomes 2 and -1 becomes 2.
    const int i = ((item.song_i % n) + n) % n;
    item.song_i = (i + 1) % n;
    item.song_played = true;
    // Makes the next pick an introduction again, if speech allows.
    item.intro_done = false;
    item.pick = songs[static_cast<std::size_t>(i)];
    return item.pick;
}

// Decodes the songs on the first request for a person and season, then answers from season_cache.
// An empty list is cached as well.
std::vector<mixer::Sound> season_songs_of(npc& item) {
    auto season = world_sound_hooks::holiday_mode();
    if (!season) return {};
    if (!item.season_paths.is_object()) return {};
    auto paths = item.season_paths.find(*season);
    if (paths == item.season_paths.end() || !paths->is_array() || paths->empty()) return {};
    for (const auto& [who, when, list] : season_cache)
        if (who == item.object_id() && when == *season) return list;
    std::vector<mixer::Sound> list;
    for (const Json& p : *paths) {
        if (!p.is_string()) continue;
        try {
            if (mixer::Sound s = sounds::soundzip(p.get<std::string>())) list.push_back(s);
        } catch (const std::exception&) {
            // A song that cannot be decoded is left out of the season, and not tried again.
        }
    }
    season_cache.emplace_back(item.object_id(), *season, list);
    return list;
}

std::size_t season_song_lists_held() {
    return season_cache.size();
}

PerformanceState performance_state() {
    try {
        grid_map* map = player.location;
        // A concert on the hero's map goes first; the empty third field stands for the whole map.
        if (CONCERT.on && CONCERT.loc == map) return {true, CONCERT.bpm, std::nullopt};
        std::vector<WorldPoint> where;
        for (const auto& [id, rec] : live) {
            item* thing = rec.thing;
            // live holds plain pointers, so membership in item_list is checked before the thing is
            // looked at.
            if (!thing || !item_list.contains(thing)) continue;
            auto* person = dynamic_cast<npc*>(thing);
            // What counts is a record in live, so a minstrel muted by distance or speaking an
            // introduction is also reported as playing.
            if (!person || person->songs.empty() || person->location != map || person->destroyed) continue;
            Tile t = person->coords();
            where.push_back({static_cast<double>(t[0]), static_cast<double>(t[1])});
        }
        // Worked out before where is moved into the result.
        bool performing = !where.empty();
        return {performing, 105.0, std::move(where)};
    } catch (const std::exception&) {
        return {false, 105.0, std::nullopt};
    }
}

}  // namespace gravindor

namespace gravindor {
namespace {
// The cache is keyed by object ids, so it goes when the game they belong to does.
const state_record::Register things_game_state = GRAVINDOR_STATE(
    "gravindor::(anonymous namespace)::", Lasts::game, Stage::worked_out, [] { season_cache.clear(); }, season_cache);
}  // namespace
}  // namespace gravindor
