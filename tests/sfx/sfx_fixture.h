// Shared by the sound tests: the game's named sound table, songs and concert stems as archive
// paths, and the packed sound archive read into memory and decoded.
#pragma once

#include <vorbis/vorbisfile.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/build_settings.h"
#include "sevenz/sevenz.h"
#include "tests/support/build_dirs.h"

namespace sfxtest {

inline std::string archive_path() {
    return test_support::game_dir() + "/data/sfx.7z";
}

// Both ends are included and numbers are not padded: ("sfx/foot", 1, 2, ".ogg") gives
// `sfx/foot1.ogg` and `sfx/foot2.ogg`. A `first` above `last` gives an empty list.
inline std::vector<std::string> numbered(const std::string& before, int first, int last,
                                         const std::string& after) {
    std::vector<std::string> out;
    for (int i = first; i <= last; ++i) out.push_back(before + std::to_string(i) + after);
    return out;
}

// Footstep variants by surface, in number order; "floor" is the basic list foot1 and foot2.
inline std::map<std::string, std::vector<std::string>> footstep_surfaces() {
    // Some prefixes end in a space and some do not, giving `water 1.ogg` but `frog1.ogg`; the
    // space is part of the path. The map sorts by surface name, so iteration does not follow the
    // order written here.
    return {
        {"floor", numbered("sfx/foot", 1, 2, ".ogg")},
        {"water", numbered("sfx/footsteps/water ", 1, 2, ".ogg")},
        {"wood", numbered("sfx/footsteps/wood ", 1, 10, ".ogg")},
        {"snow", numbered("sfx/footsteps/snow ", 1, 2, ".ogg")},
        {"forest", numbered("sfx/footsteps/forest ", 1, 10, ".ogg")},
        {"stone", numbered("sfx/footsteps/stone ", 1, 10, ".ogg")},
        {"grass", numbered("sfx/footsteps/grass ", 1, 10, ".ogg")},
        {"sand", numbered("sfx/footsteps/sand/sand ", 1, 6, ".ogg")},
        {"frog", numbered("sfx/footsteps/frog/frog", 1, 5, ".ogg")},
    };
}

// Menu, interface and navigation cues: each must be short and unlike every other.
inline std::vector<std::string> interface_cues() {
    // Spaces and underscores are mixed, and each path goes to the archive's lookup exactly as
    // written. A misspelt one raises no error in read_members; it is just absent from the result.
    return {"sfx/menu scroll2.ogg",     "sfx/menu scroll.ogg",
            "sfx/menu back.ogg",        "sfx/menu clear.ogg",
            "sfx/menu appear.ogg",      "sfx/menu command2.ogg",
            "sfx/menu command.ogg",     "sfx/save.ogg",
            "sfx/offscreen.ogg",        "sfx/error.ogg",
            "sfx/book close.ogg",       "sfx/book open.ogg",
            "sfx/book_02.ogg",          "sfx/book_03.ogg",
            "sfx/book_04.ogg",          "sfx/story_sound.ogg",
            "sfx/exit_game.ogg",        "sfx/cash.ogg",
            "sfx/logo boom.ogg",        "sfx/block.ogg",
            "sfx/obstacle1.ogg",        "sfx/obstacle2.ogg",
            "sfx/obstacle3.ogg",        "sfx/beacon.ogg",
            "sfx/beacon2.ogg",          "sfx/left right blocked.ogg",
            "sfx/left right clear.ogg", "sfx/dblock.ogg",
            "sfx/dclear.ogg",           "sfx/dfire.ogg",
            "sfx/nav down.ogg",         "sfx/nav left.ogg",
            "sfx/nav right.ogg",        "sfx/nav up.ogg"};
}

// The things on the map that are heard by a pair of cues: [below, above].
inline std::vector<std::pair<std::string, std::string>> position_pairs() {
    // The pair's type does not tell its halves apart, so the order is the rule: callers unpack it
    // by position as below, then above.
    return {{"sfx/chest below.ogg", "sfx/chest above.ogg"},
            {"sfx/npc_below.ogg", "sfx/npc_above.ogg"},
            {"sfx/obj_below.ogg", "sfx/obj_above.ogg"},
            {"sfx/door below.ogg", "sfx/door above.ogg"},
            {"sfx/town below.ogg", "sfx/town above.ogg"},
            {"sfx/bush_below.ogg", "sfx/bush_above.ogg"},
            {"sfx/rock_below.ogg", "sfx/rock_above.ogg"},
            {"sfx/nicknacks/swamp1below.ogg", "sfx/nicknacks/swamp1above.ogg"},
            {"sfx/nicknacks/swamp2below.ogg", "sfx/nicknacks/swamp2above.ogg"},
            {"sfx/nicknacks/swamp3below.ogg", "sfx/nicknacks/swamp3above.ogg"}};
}

// Sounds the game plays back to back as one continuous loop.
inline std::vector<std::string> ambient_loops() {
    return {"sfx/borders/sea.ogg", "sfx/borders/river.ogg", "sfx/nicknacks/fireplace campfire loop.ogg",
            "sfx/nicknacks/torch loop.ogg", "sfx/grandfather clock.ogg"};
}

// These go to the lookup as written, `cemetary` included, so a name can change here only together
// with the archive member.
inline std::vector<std::string> music_tracks() {
    return {"sfx/music/intro.ogg",
            "sfx/music/credits.ogg",
            "sfx/music/overworld1.ogg",
            "sfx/music/overworld2.ogg",
            "sfx/music/menu1.ogg",
            "sfx/music/Ashes of Gravindor (Endless Descent).ogg",
            "sfx/music/Ashes of Gravindor (Endless Descent) (1).ogg",
            "sfx/music/battle1.ogg",
            "sfx/music/battle2.ogg",
            "sfx/music/boss battle1.ogg",
            "sfx/music/castle.ogg",
            "sfx/music/dungeon cemetary1.ogg",
            "sfx/music/clearwater.ogg",
            "sfx/music/main map.ogg",
            "sfx/music/forest1.ogg",
            "sfx/music/story1.ogg",
            "sfx/music/story2.ogg",
            "sfx/music/desert.ogg",
            "sfx/music/dungeon cave1.ogg",
            "sfx/music/dungeon cave2.ogg",
            "sfx/music/dungeon cemetary2.ogg"};
}

// Every archive path that the named sound table binds, music included, plus the optional
// fire, torch and clock loops.
inline std::vector<std::string> table_paths() {
    // Joins the smaller lists so that each path is written down once and the groups stay usable by
    // themselves. Nothing removes duplicates: a path added both to a group and to `rest` would
    // come out twice. The surfaces contribute 57 paths and the ten position pairs 20.
    std::vector<std::string> out;
    for (const auto& [surface, paths] : footstep_surfaces())
        out.insert(out.end(), paths.begin(), paths.end());
    for (const auto& p : interface_cues()) out.push_back(p);
    for (const auto& p : numbered("sfx/logos/", 1, 3, ".ogg")) out.push_back(p);
    for (const auto& [below, above] : position_pairs()) {
        out.push_back(below);
        out.push_back(above);
    }
    for (const auto& p : ambient_loops()) out.push_back(p);
    const char* rest[] = {
        // things on the map
        "sfx/open_chest.ogg", "sfx/door locked.ogg", "sfx/wood door open.ogg", "sfx/castle door open.ogg",
        "sfx/unlock.ogg", "sfx/exit fall.ogg", "sfx/Exit stairs down.ogg", "sfx/Exit stairs up.ogg",
        "sfx/exitsound1.ogg", "sfx/exitsound2.ogg", "sfx/portal sound.ogg", "sfx/bush.ogg", "sfx/rock.ogg",
        "sfx/puzzle_correct.ogg", "sfx/puzzle_incorrect.ogg",
        // world ambience
        "sfx/morning rooster.ogg", "sfx/night wolf.ogg", "sfx/snoring.ogg",
        // hero and combat
        "sfx/player hurt1.ogg", "sfx/player hurt2.ogg", "sfx/player hurt3.ogg", "sfx/death.ogg",
        "sfx/low health.ogg", "sfx/gain hp.ogg", "sfx/gain mp.ogg", "sfx/potion drink.ogg", "sfx/levelup.ogg",
        "sfx/special_item.ogg", "sfx/spell.ogg", "sfx/battle_start.ogg", "sfx/battle_win.ogg",
        "sfx/miss1.ogg", "sfx/miss2.ogg", "sfx/attack.ogg", "sfx/attack_hit.ogg", "sfx/physical.ogg",
        "sfx/crit.ogg", "sfx/weapons/sword-unsheathe0.ogg", "sfx/weapons/sword-unsheathe.ogg",
        "sfx/weapons/sword-sheathe.ogg", "sfx/weapons/bomb.ogg", "sfx/weapons/swing.ogg",
        "sfx/weapons/swing2.ogg", "sfx/weapons/swing3.ogg", "sfx/monsters/slime hurt.ogg",
        "sfx/monsters/slime attack.ogg", "sfx/monsters/slime die.ogg",
        // spells
        "sfx/spells/heal.ogg", "sfx/spells/healmore.ogg", "sfx/spells/hurt.ogg", "sfx/spells/hurtmore.ogg",
        "sfx/spells/poison.ogg", "sfx/spells/sleep.ogg", "sfx/spells/stopspell.ogg", "sfx/spells/repel.ogg",
        "sfx/spells/outside.ogg", "sfx/spells/curse.ogg",
        // treasures
        "sfx/treasures/air diamond.ogg", "sfx/treasures/fire ruby.ogg", "sfx/treasures/water sapphire.ogg",
        "sfx/treasures/earth emerald.ogg", "sfx/treasures/stone of life.ogg", "sfx/treasures/harp.ogg"};
    for (const char* p : rest) out.push_back(p);
    for (const auto& p : music_tracks()) out.push_back(p);
    return out;
}

// The minstrels' songs: played once through at the minstrel's place, not as loops.
inline std::vector<std::string> songs() {
    return {"sfx/songs/emberwick reel.ogg", "sfx/songs/lantern waltz.ogg", "sfx/songs/winter carol.ogg"};
}

// The stems of each concert, by its folder under sfx/concerts/: started in the same instant,
// each from its own performer.
inline std::map<std::string, std::vector<std::string>> concert_stems() {
    // A new concert or stem added here reaches archive_paths without further change, as that walks
    // the whole map.
    return {{"emberwick_reel",
             {"sfx/concerts/emberwick_reel/fiddle.ogg", "sfx/concerts/emberwick_reel/drums.ogg",
              "sfx/concerts/emberwick_reel/bass.ogg"}}};
}

// Everything the sound archive holds: the named table, the songs and the concert stems.
inline std::vector<std::string> archive_paths() {
    std::vector<std::string> out = table_paths();
    for (const auto& p : songs()) out.push_back(p);
    for (const auto& [concert, stems] : concert_stems()) out.insert(out.end(), stems.begin(), stems.end());
    return out;
}

// Decoded sound as decode_vorbis fills it. Sample c of frame i sits at i * channels + c, so the
// size of `samples` is a multiple of `channels`. A default-made value has no channels, and both
// methods check for that before dividing.
struct Decoded {
    std::vector<float> samples;  // interleaved
    int channels = 0;
    long rate = 0;
    // Dividing by channels turns samples into frames: 88200 samples in 2 channels at a rate of
    // 44100 make 1.0 second.
    double seconds() const { return channels ? static_cast<double>(samples.size()) / channels / rate : 0.0; }
    std::vector<float> mono() const {
        // One output value per frame, the average of its channels: stereo {0.2, 0.4, 0.6, 0.8}
        // becomes {0.3, 0.7}. Averaging rather than summing keeps the result within the range of
        // the input.
        std::vector<float> m(channels ? samples.size() / static_cast<size_t>(channels) : 0);
        for (size_t i = 0; i < m.size(); ++i) {
            double sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)];
            m[i] = static_cast<float>(sum / channels);
        }
        return m;
    }
};

namespace detail {

// The read position for the callbacks below. It borrows the bytes, which must outlive it, and `at`
// stays between 0 and their size.
struct Cursor {
    const sevenz::Bytes* bytes;
    size_t at = 0;
};

// Stands in for fread, so it returns whole items, not bytes, and 0 at the end of the data. Asked
// for 4096 items of size 1 with 100 bytes left, it copies 100 and returns 100. The last line
// guards the division against a zero size.
inline size_t read_cb(void* ptr, size_t size, size_t n, void* source) {
    auto* c = static_cast<Cursor*>(source);
    size_t want = size * n;
    // Cannot wrap below zero, because read_cb advances by no more than what is left and seek_cb
    // refuses positions past the end.
    size_t left = c->bytes->size() - c->at;
    size_t give = want < left ? want : left;
    std::memcpy(ptr, c->bytes->data() + c->at, give);
    c->at += give;
    return size ? give / size : 0;
}

// Stands in for fseek: 0 on success, -1 with the position unchanged when the target is out of
// range. vorbisfile needs it, with tell_cb, to treat the data as seekable.
inline int seek_cb(void* source, ogg_int64_t offset, int whence) {
    auto* c = static_cast<Cursor*>(source);
    long long base = whence == SEEK_SET   ? 0
                     : whence == SEEK_CUR ? static_cast<long long>(c->at)
                                          : static_cast<long long>(c->bytes->size());
    // Signed arithmetic lets a target before the start show up as negative. In 1000 bytes, an
    // offset of -10 from the end gives 990, while -10 from the start is refused. A target equal to
    // the size is allowed, since seeking to the end is how the length is found.
    long long to = base + offset;
    if (to < 0 || to > static_cast<long long>(c->bytes->size())) return -1;
    c->at = static_cast<size_t>(to);
    return 0;
}

inline long tell_cb(void* source) {
    return static_cast<long>(static_cast<Cursor*>(source)->at);
}

}  // namespace detail

// Decodes an Ogg Vorbis file held in memory; nothing when it is not one.
inline std::optional<Decoded> decode_vorbis(const sevenz::Bytes& bytes) {
    // Must live until ov_clear, as the library keeps its address and calls back with it on every
    // read.
    detail::Cursor cursor{&bytes};
    // The order is read, seek, close, tell. Close is null because the caller owns the bytes and
    // there is nothing to close.
    ov_callbacks cb{detail::read_cb, detail::seek_cb, nullptr, detail::tell_cb};
    OggVorbis_File vf;
    // A failed open needs no ov_clear; every exit after this point does.
    if (ov_open_callbacks(&cursor, &vf, nullptr, 0, cb) != 0) return std::nullopt;
    Decoded d;
    vorbis_info* info = ov_info(&vf, -1);
    d.channels = info->channels;
    d.rate = info->rate;
    int section = 0;
    float** pcm = nullptr;
    while (true) {
        // Returns frames, not samples, and points `pcm` at one array per channel inside the
        // library, valid only until the next call. With n = 1024 in stereo, the loop below appends
        // 2048 floats, frame by frame, which makes them interleaved.
        long n = ov_read_float(&vf, &pcm, 4096, &section);
        // Any decoding fault, even a gap the library could carry on after, rejects the whole file,
        // so a result is never a partial sound.
        if (n < 0) {
            ov_clear(&vf);
            return std::nullopt;
        }
        if (n == 0) break;
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < d.channels; ++c) d.samples.push_back(pcm[c][i]);
    }
    ov_clear(&vf);
    return d;
}

// The named members of the sound archive, read in one pass.
inline std::map<std::string, sevenz::Bytes> read_members(const std::vector<std::string>& paths) {
    // Paths the archive lacks are left out without an error, so a caller that needs them all must
    // compare the result with what it asked for.
    sevenz::Reader archive = sevenz::Reader::open(archive_path(), build_settings::archive_password());
    std::vector<size_t> indices;
    std::vector<std::string> found;
    for (const auto& p : paths) {
        // `indices` and `found` grow together, which keeps bytes[i] the content of found[i] even
        // after a miss: for {a, missing, b}, found[1] is b.
        if (auto index = archive.find(p)) {
            indices.push_back(*index);
            found.push_back(p);
        }
    }
    std::vector<sevenz::Bytes> bytes = archive.read_many(indices);
    std::map<std::string, sevenz::Bytes> out;
    // Moves the buffers out instead of copying them. A path given twice is read twice and ends as
    // one entry.
    for (size_t i = 0; i < found.size(); ++i) out[found[i]] = std::move(bytes[i]);
    return out;
}

// A path is absent from the result both when the archive lacks it and when its bytes do not
// decode; read_members tells the two apart. The packed bytes of all the paths stay in memory until
// the loop ends, beside the decoded samples, so long lists of music take much memory.
inline std::map<std::string, Decoded> decode_members(const std::vector<std::string>& paths) {
    std::map<std::string, Decoded> out;
    for (auto& [path, bytes] : read_members(paths)) {
        if (auto d = decode_vorbis(bytes)) out[path] = std::move(*d);
    }
    return out;
}

}  // namespace sfxtest
