// The sound library: every sound effect of data/sfx.7z decoded into memory at start-up, the game's
// named sounds and music tracks, and the playing of cues and music. The game's start-up calls
// load() once; nearly every part of the game then plays sounds through sound_play and music_play by
// the names below or by archive path. Main thread only, except the decoding inside load().
// Its files: audio/sounds_load.cpp (reading and decoding the archive), audio/sounds_table.cpp (the
// named sounds and lists) and audio/sounds_play.cpp (playing, music, the busy-channel report).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "audio/assets.h"
#include "audio/mixer.h"
#include "base/hook_slots.h"
#include "base/json.h"
#include "base/state_record.h"

namespace sounds {

// A sound the archive must hold for start-up to go on (the message names its path).
class MissingSound : public std::out_of_range {
  public:
    using std::out_of_range::out_of_range;
};

// "data/sfx.7z", relative to the working directory.
const std::filesystem::path& archive_location();

// Archive path to decoded sound, in the order the sounds were added. Never shrinks.
class SoundTable {
  public:
    // The sound filed under exactly that path, or nothing.
    const mixer::Sound* find(std::string_view path) const;
    // The path the very same sound is filed under, or nothing.
    const std::string* path_of(const mixer::Sound& sound) const;
    // Files `sound` under `path`; a path filed already keeps its place and takes the new sound.
    void add(std::string path, mixer::Sound sound);

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

  private:
    std::vector<std::pair<std::string, mixer::Sound>> entries_;
    std::unordered_map<std::string, std::size_t> by_path_;
    std::unordered_map<const void*, std::size_t> by_sound_;
};

// Every sound effect of the archive under its path (also the sounds soundzip read later).
inline SoundTable all_sfx;
// The paths of the music tracks ("sfx/music/..."), in the archive's order; not decoded.
inline std::vector<std::string> all_music;

// The unit's load: opens the mixer with its defaults unless it is open, makes data/Errors.log the
// error output, runs extract_all and binds the named sounds. A damaged or missing archive, a sound
// that cannot be decoded (mixer::Error) or a missing required sound (MissingSound) ends it.
// decode_threads 0: one decoding thread per core.
void load(unsigned decode_threads = 0);

// Reads data/sfx.7z once: every .ogg and .wav member outside sfx/music/ and the concert folders
// is decoded on `decode_threads` threads and filed in all_sfx; music paths go to all_music.
void extract_all(unsigned decode_threads = 0);

// Reading and decoding the archive is most of the start-up's work, and none of it needs the
// window: begin_load starts it on a background thread, for the mixer open now, so that it runs
// while the window and its OpenGL context open. extract_all then takes its result (or rethrows
// what it failed with) when the mixer is still open at that format, and decodes afresh otherwise;
// the mixer's sounds are still made there, on the main thread. Without an open signed 16-bit
// mixer, or while one load is under way, it does nothing. drop_load waits for one under way and
// forgets it (a start-up that ends before its sounds are loaded).
void begin_load(unsigned decode_threads = 0);
void drop_load();

// State: all_sfx, all_music and the named sounds below, loaded once and kept for the process (a
// game changes none of them), a load begun ahead and the busy report's last time.
// Forgetting them leaves the library as a fresh process has it before load().
void forget_sounds();

// A member the archive holds but that cannot be read whole (its CRC fails, its data is damaged).
class DamagedMember : public sevenz::Error {
  public:
    using sevenz::Error::Error;
};

// One member's bytes, read exactly by path. A path the archive lacks throws
// assets::MemberNotFound; an archive that cannot be opened throws sevenz::Error; a member that
// cannot be read whole throws DamagedMember.
assets::Bytes unzip(const std::string& what);
// The sound of all_sfx for the path, or else the member read and decoded now and filed there.
mixer::Sound soundzip(const std::string& song);
// A sound of all_sfx comes back as it is; no sound gives no sound; any other sound throws
// assets::MemberNotFound, as it names no member.
mixer::Sound soundzip(const mixer::Sound& song);
// A music track's bytes, read anew at every call.
assets::Bytes musiczip(const std::string& song);

// The named sounds. Each holds its final value once load() has run. A sound list holds the
// sounds of its numbered variants in number order; the variants themselves hold their paths.
using SoundList = std::vector<mixer::Sound>;
using PathList = std::vector<std::string>;
using SoundPairs = std::vector<std::pair<mixer::Sound, mixer::Sound>>;  // (below, above)

// Music.
inline std::string intro_music, credits_music, overworld_music1, overworld_music2, menu_music;
inline std::string overworld_music;  // one of the two, chosen once per run
inline std::string dungeon_music1, dungeon_music2, battle_music1, battle_music2;
inline PathList dungeon_music, battle_music, boss_battle_music;  // boss: a list of one
inline std::string castle_music, church_music, clearwater_music, town_music, muskwood_music;
inline std::string story_music1, story_music2, desert_music, cave_music1, cave_music2;
inline std::string cemetary_music1, cemetary_music2;  // 1 is the same track as church_music

// Footsteps: the variants are paths, the lists sounds. foot_swamp is a list of its own holding
// the sounds of foot_water.
inline std::string foot1, foot2, foot_water1, foot_water2, foot_snow1, foot_snow2;
inline std::string foot_wood1, foot_wood2, foot_wood3, foot_wood4, foot_wood5, foot_wood6, foot_wood7,
    foot_wood8, foot_wood9, foot_wood10;
inline std::string foot_forest1, foot_forest2, foot_forest3, foot_forest4, foot_forest5, foot_forest6,
    foot_forest7, foot_forest8, foot_forest9, foot_forest10;
inline std::string foot_stone1, foot_stone2, foot_stone3, foot_stone4, foot_stone5, foot_stone6, foot_stone7,
    foot_stone8, foot_stone9, foot_stone10;
inline std::string foot_grass1, foot_grass2, foot_grass3, foot_grass4, foot_grass5, foot_grass6, foot_grass7,
    foot_grass8, foot_grass9, foot_grass10;
inline std::string foot_sand1, foot_sand2, foot_sand3, foot_sand4, foot_sand5, foot_sand6;
inline std::string foot_frog1, foot_frog2, foot_frog3, foot_frog4, foot_frog5;
inline SoundList foot_basic, foot_water, foot_wood, foot_snow, foot_forest, foot_stone, foot_grass, foot_sand,
    foot_frog, foot_swamp;

// Menus, interface and the maker's logo.
inline mixer::Sound menu_scroll2, menu_scroll, menu_back, menu_clear, menu_appear, mcomm2, mComm, save_song,
    pause, oops, book_close, book_open, book2, book3, book4, story_sound, game_exit_sound, cash_sound, boom;
inline std::string logo1, logo2, logo3;
inline SoundList logos;

// Navigation cues. One step from a wall plays obstacle1, which is the file numbered 3.
inline mixer::Sound blocked_sound, obstacle1, obstacle2, obstacle3, beacon_sound, beacon2_sound,
    left_right_block, left_right_clear, dblock, dclear, dfire, nav_down, nav_left, nav_right, nav_up;

// Things on the map.
inline mixer::Sound chest_above, chest_below, chest_open_sound, npc_above, npc_below, obj_above, obj_below,
    door_above, door_below, door_locked, wood_door_sound, gate_open_sound, unlock_sound, exit_fall,
    exit_stairs_down, exit_stairs_up, exit_sound1, exit_sound2, town_above, town_below, portal_sound,
    bush_above, bush_below, bush_sound, rock_above, rock_below, rock_sound, puzzle_correct, puzzle_incorrect;

// World ambience. The three loops are no sound when the archive lacks them.
inline mixer::Sound sea_sound, river_sound;
inline mixer::Sound fire_loop, torch_loop, clock_loop;
inline mixer::Sound swamp1below, swamp1above, swamp2below, swamp2above, swamp3below, swamp3above;
inline SoundPairs swamp_sfx;
inline mixer::Sound rooster_sound, wolf_sound, snore;

// Hero and combat.
inline std::string player_hurt1, player_hurt2, player_hurt3;
inline SoundList player_hurt;
inline mixer::Sound death_music, low_health, gain_hp, gain_mp, potion_drink, levelup_sound,
    special_item_sound, spell_sound, battle_start_sfx, battle_win, miss1, miss2, attack_sound, attack_hit,
    physical, critical_sound;
inline mixer::Sound small_sword_draw, large_sword_draw, sword_away, bomb_blow;
inline std::string swings1, swings2, swings3;
inline SoundList swings;
inline mixer::Sound slime_hurt, slime_attack, slime_die;

// Spells.
inline mixer::Sound heal_sfx, healmore_sfx, hurt_sfx, hurtmore_sfx, poison_sfx, sleep_sfx, stopspell_sfx,
    repel_sfx, outside_sfx, curse_sfx;

// Treasures: the five stones are paths, the harp a sound.
inline std::string air_diamond_sound, fire_ruby_sound, water_sapphire_sound, earth_emerald_sound,
    life_stone_sound;
inline mixer::Sound harp_sound;

// The same names by their text, for callers that form a name at run time (the map builder's
// footstep variants: "foot_wood" and a number).
enum class Kind { sound, path, sound_list, path_list, choice, sound_or_none, pair_list };
struct Named {
    std::string_view name;
    Kind kind;
    // The archive path of a sound, a path or a sound-or-none name; empty for the others.
    std::string_view path;
    std::variant<const mixer::Sound*, const std::string*, const SoundList*, const PathList*,
                 const SoundPairs*>
        value;
};
// Every name, group by group.
const std::vector<Named>& named_sounds();
// Nothing when there is no such name.
const Named* find_named(std::string_view name);
// std::out_of_range when there is no such name.
const Named& named(std::string_view name);
// The value of a path or choice name; std::out_of_range for any other.
const std::string& named_path(std::string_view name);

// Playback.

// Plays once on a free channel with a volume for each side; nothing when no channel is free (the
// busy channels are reported then). A path not in all_sfx is read from the archive and decoded
// for this one play. With delay the caller is blocked for the sound's length, also when it found
// no channel. No sound gives nothing.
std::optional<mixer::Channel> sound_play(const mixer::Sound& sound, double lvol = 1.0, double rvol = 1.0,
                                         bool delay = false);
std::optional<mixer::Channel> sound_play(std::string_view path, double lvol = 1.0, double rvol = 1.0,
                                         bool delay = false);

// Starts a track on the music stream (loop -1: without end). A track that cannot be had (a map's
// music naming no member, a damaged file) is logged and leaves the music silent.
void music_play(const std::string& path, int loop = -1, double music_vol = 0.25);
void music_play(assets::Bytes track, int loop = -1, double music_vol = 0.25);

// Plays one of the logos at half volume and waits for it and three seconds more, keeping events
// and the idle hooks going.
void do_logo();

// Gives the text about what the game is doing that a busy-channel report carries: a slot the
// rules fill (install_sensing_hooks).
extern gravindor::hook_slots::Hook<std::string()> diag_context;

// Writes which sounds hold the mixer's channels, at most once every 5 seconds.
void log_busy_channels(std::string_view reason);

// Data on its way out as text (the map builder's export), where a sound may still stand in the
// place of its path: JSON leaves, sounds, and lists and dictionaries of them.
struct Value {
    using List = std::vector<Value>;
    using Dict = std::vector<std::pair<Value, Value>>;
    std::variant<Json, mixer::Sound, List, Dict> v;
};
// New lists and dictionaries with every sound of all_sfx replaced by its path; everything else
// as it was.
Value swap_sound(const Value& what);

// Plays a clip given as the bytes of a WAV file, like sound_play.
void play_audio_segment(std::span<const std::uint8_t> wav, double lvol = 1.0, double rvol = 1.0,
                        bool delay = false);

// The sounds made and loaded, each file of them and every cue above: put back as a fresh process
// has them, with the load begun ahead (sounds_load.cpp) and the busy report's time (sounds_play.cpp).
inline const state_record::Register sounds_process_state = GRAVINDOR_STATE(
    "sounds::", Lasts::process, Stage::sounds, forget_sounds,
    all_sfx, all_music, credits_music, intro_music, menu_music, overworld_music1, overworld_music2,
    overworld_music, battle_music1, battle_music2, dungeon_music1, dungeon_music2, battle_music,
    boss_battle_music, dungeon_music, castle_music, church_music, clearwater_music, muskwood_music, town_music,
    cave_music1, cave_music2, desert_music, story_music1, story_music2, cemetary_music1, cemetary_music2,
    foot1, foot2, foot_snow1, foot_snow2, foot_water1, foot_water2, foot_wood1, foot_wood10, foot_wood2,
    foot_wood3, foot_wood4, foot_wood5, foot_wood6, foot_wood7, foot_wood8, foot_wood9, foot_forest1,
    foot_forest10, foot_forest2, foot_forest3, foot_forest4, foot_forest5, foot_forest6, foot_forest7,
    foot_forest8, foot_forest9, foot_stone1, foot_stone10, foot_stone2, foot_stone3, foot_stone4, foot_stone5,
    foot_stone6, foot_stone7, foot_stone8, foot_stone9, foot_grass1, foot_grass10, foot_grass2, foot_grass3,
    foot_grass4, foot_grass5, foot_grass6, foot_grass7, foot_grass8, foot_grass9, foot_sand1, foot_sand2,
    foot_sand3, foot_sand4, foot_sand5, foot_sand6, foot_frog1, foot_frog2, foot_frog3, foot_frog4, foot_frog5,
    foot_basic, foot_forest, foot_frog, foot_grass, foot_sand, foot_snow, foot_stone, foot_swamp, foot_water,
    foot_wood, book2, book3, book4, book_close, book_open, boom, cash_sound, game_exit_sound, mComm, mcomm2,
    menu_appear, menu_back, menu_clear, menu_scroll, menu_scroll2, oops, pause, save_song, story_sound, logo1,
    logo2, logo3, logos, beacon2_sound, beacon_sound, blocked_sound, dblock, dclear, dfire, left_right_block,
    left_right_clear, nav_down, nav_left, nav_right, nav_up, obstacle1, obstacle2, obstacle3, bush_above,
    bush_below, bush_sound, chest_above, chest_below, chest_open_sound, door_above, door_below, door_locked,
    exit_fall, exit_sound1, exit_sound2, exit_stairs_down, exit_stairs_up, gate_open_sound, npc_above,
    npc_below, obj_above, obj_below, portal_sound, puzzle_correct, puzzle_incorrect, rock_above, rock_below,
    rock_sound, town_above, town_below, unlock_sound, wood_door_sound, river_sound, sea_sound, clock_loop,
    fire_loop, torch_loop, swamp1above, swamp1below, swamp2above, swamp2below, swamp3above, swamp3below,
    swamp_sfx, rooster_sound, snore, wolf_sound, player_hurt1, player_hurt2, player_hurt3, player_hurt,
    attack_hit, attack_sound, battle_start_sfx, battle_win, critical_sound, death_music, gain_hp, gain_mp,
    levelup_sound, low_health, miss1, miss2, physical, potion_drink, special_item_sound, spell_sound,
    bomb_blow, large_sword_draw, small_sword_draw, sword_away, swings1, swings2, swings3, swings, slime_attack,
    slime_die, slime_hurt, curse_sfx, heal_sfx, healmore_sfx, hurt_sfx, hurtmore_sfx, outside_sfx, poison_sfx,
    repel_sfx, sleep_sfx, stopspell_sfx, air_diamond_sound, earth_emerald_sound, fire_ruby_sound,
    life_stone_sound, water_sapphire_sound, harp_sound);

}  // namespace sounds
