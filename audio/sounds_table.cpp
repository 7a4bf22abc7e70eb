/*
 * Ties names such as "menu_scroll" to the sound variables of the game and fills those variables
 * from the sounds already held in all_sfx. One static table gives each name its kind, its archive
 * path or members, and the address of its variable. Binding goes over the table in three passes
 * (paths and path lists, then the random choice, then the held sounds), so all_sfx must be filled
 * before it runs. Unbinding empties the same variables. Lookups by name go through an index of
 * table positions into a read-only list that is kept in the same order and points at the live
 * variables.
 */
#include <map>

#include "audio/sounds.h"
#include "base/pyrules.h"
#include "base/rng.h"

namespace sounds {

namespace {

using Target = std::variant<mixer::Sound*, std::string*, SoundList*, PathList*, SoundPairs*>;

// One name of the table. Lists, the choice and the pairs give their members as names of the
// table, or, where a member has a "/", as an archive path.
struct Entry {
    // The key of the lookups, which must be unique: the index keeps the first entry of a name and
    // passes over a later one. Like the other views here it looks at a string literal, so it stays
    // valid for the whole run.
    std::string_view name;
    // Decides which pass of the binding fills the variable, and must agree with the pointer type
    // in `target`, since std::get throws on a mismatch. The helpers below set the two together.
    Kind kind;
    // Empty for lists, choices and pairs. Such an entry therefore has no path to give and can't be
    // a member of another one.
    std::string_view path;
    // Points at a variable that lives outside the table. The table owns nothing there and holds no
    // value of its own, only the place to write to.
    Target target;
    // Empty for the kinds that have one path. The order is kept in the bound list, and for pairs
    // it also decides which two belong together.
    std::vector<std::string_view> members;
};

// The sound is required: if the archive has no such member, binding throws MissingSound. The typed
// parameter makes the compiler refuse a target that doesn't fit the kind, as in the other helpers.
Entry sound(std::string_view name, mixer::Sound* target, std::string_view path) {
    return {name, Kind::sound, path, target, {}};
}
// The variable gets the path as text, not a sound. The archive isn't asked for it when it is
// bound, so a wrong path shows up only when it is played, unless a sound list also names it.
Entry path(std::string_view name, std::string* target, std::string_view path) {
    return {name, Kind::path, path, target, {}};
}
// For sounds the game can start without: where the archive lacks the member, the variable gets an
// empty mixer::Sound and binding goes on.
Entry sound_or_none(std::string_view name, mixer::Sound* target, std::string_view path) {
    return {name, Kind::sound_or_none, path, target, {}};
}
// Each variant becomes a held sound, and each one is required. The variants may be names of path
// entries: "foot1" is bound as text in its own variable and as a sound inside foot_basic.
Entry sounds_of(std::string_view name, SoundList* target, std::vector<std::string_view> variants) {
    return {name, Kind::sound_list, {}, target, std::move(variants)};
}
// The members stay text and aren't looked up in all_sfx. That suits music, which extract_all lists
// in all_music and doesn't add to all_sfx.
Entry paths_of(std::string_view name, PathList* target, std::vector<std::string_view> members) {
    return {name, Kind::path_list, {}, target, std::move(members)};
}
// The target is one string, which gets the path of a single member picked at random when the names
// are bound.
Entry choice_of(std::string_view name, std::string* target, std::vector<std::string_view> members) {
    return {name, Kind::choice, {}, target, std::move(members)};
}
// The members form one flat list, read two by two, so their number must be even and the partners
// must stand side by side.
Entry pairs_of(std::string_view name, SoundPairs* target, std::vector<std::string_view> members) {
    return {name, Kind::pair_list, {}, target, std::move(members)};
}

// The order of this table counts twice over: the position of an entry is its key in index_by_name
// and named_sounds, and it also settles which missing sound is reported first. A new entry may
// stand anywhere, even after a list that names it, because members are found through the index.
const std::vector<Entry>& entries() {
    // Built at the first call. It stores only the addresses of the variables and doesn't read
    // them, so it can be built before they are filled, and it needs no rebuilding when they are
    // bound again.
    static const std::vector<Entry> table = {
        // Music.
        path("intro_music", &intro_music, "sfx/music/intro.ogg"),
        path("credits_music", &credits_music, "sfx/music/credits.ogg"),
        path("overworld_music1", &overworld_music1, "sfx/music/overworld1.ogg"),
        path("overworld_music2", &overworld_music2, "sfx/music/overworld2.ogg"),
        choice_of("overworld_music", &overworld_music, {"overworld_music1", "overworld_music2"}),
        path("menu_music", &menu_music, "sfx/music/menu1.ogg"),
        path("dungeon_music1", &dungeon_music1, "sfx/music/Ashes of Gravindor (Endless Descent).ogg"),
        path("dungeon_music2", &dungeon_music2, "sfx/music/Ashes of Gravindor (Endless Descent) (1).ogg"),
        paths_of("dungeon_music", &dungeon_music, {"dungeon_music1", "dungeon_music2"}),
        path("battle_music1", &battle_music1, "sfx/music/battle1.ogg"),
        path("battle_music2", &battle_music2, "sfx/music/battle2.ogg"),
        paths_of("battle_music", &battle_music, {"battle_music1", "battle_music2"}),
        paths_of("boss_battle_music", &boss_battle_music, {"sfx/music/boss battle1.ogg"}),
        path("castle_music", &castle_music, "sfx/music/castle.ogg"),
        path("church_music", &church_music, "sfx/music/dungeon cemetary1.ogg"),
        path("clearwater_music", &clearwater_music, "sfx/music/clearwater.ogg"),
        path("town_music", &town_music, "sfx/music/main map.ogg"),
        path("muskwood_music", &muskwood_music, "sfx/music/forest1.ogg"),
        path("story_music1", &story_music1, "sfx/music/story1.ogg"),
        path("story_music2", &story_music2, "sfx/music/story2.ogg"),
        path("desert_music", &desert_music, "sfx/music/desert.ogg"),
        path("cave_music1", &cave_music1, "sfx/music/dungeon cave1.ogg"),
        path("cave_music2", &cave_music2, "sfx/music/dungeon cave2.ogg"),
        path("cemetary_music1", &cemetary_music1, "sfx/music/dungeon cemetary1.ogg"),
        path("cemetary_music2", &cemetary_music2, "sfx/music/dungeon cemetary2.ogg"),

        // Footsteps.
        path("foot1", &foot1, "sfx/foot1.ogg"),
        path("foot2", &foot2, "sfx/foot2.ogg"),
        path("foot_water1", &foot_water1, "sfx/footsteps/water 1.ogg"),
        path("foot_water2", &foot_water2, "sfx/footsteps/water 2.ogg"),
        path("foot_wood1", &foot_wood1, "sfx/footsteps/wood 1.ogg"),
        path("foot_wood2", &foot_wood2, "sfx/footsteps/wood 2.ogg"),
        path("foot_wood3", &foot_wood3, "sfx/footsteps/wood 3.ogg"),
        path("foot_wood4", &foot_wood4, "sfx/footsteps/wood 4.ogg"),
        path("foot_wood5", &foot_wood5, "sfx/footsteps/wood 5.ogg"),
        path("foot_wood6", &foot_wood6, "sfx/footsteps/wood 6.ogg"),
        path("foot_wood7", &foot_wood7, "sfx/footsteps/wood 7.ogg"),
        path("foot_wood8", &foot_wood8, "sfx/footsteps/wood 8.ogg"),
        path("foot_wood9", &foot_wood9, "sfx/footsteps/wood 9.ogg"),
        path("foot_wood10", &foot_wood10, "sfx/footsteps/wood 10.ogg"),
        path("foot_snow1", &foot_snow1, "sfx/footsteps/snow 1.ogg"),
        path("foot_snow2", &foot_snow2, "sfx/footsteps/snow 2.ogg"),
        path("foot_forest1", &foot_forest1, "sfx/footsteps/forest 1.ogg"),
        path("foot_forest2", &foot_forest2, "sfx/footsteps/forest 2.ogg"),
        path("foot_forest3", &foot_forest3, "sfx/footsteps/forest 3.ogg"),
        path("foot_forest4", &foot_forest4, "sfx/footsteps/forest 4.ogg"),
        path("foot_forest5", &foot_forest5, "sfx/footsteps/forest 5.ogg"),
        path("foot_forest6", &foot_forest6, "sfx/footsteps/forest 6.ogg"),
        path("foot_forest7", &foot_forest7, "sfx/footsteps/forest 7.ogg"),
        path("foot_forest8", &foot_forest8, "sfx/footsteps/forest 8.ogg"),
        path("foot_forest9", &foot_forest9, "sfx/footsteps/forest 9.ogg"),
        path("foot_forest10", &foot_forest10, "sfx/footsteps/forest 10.ogg"),
        path("foot_stone1", &foot_stone1, "sfx/footsteps/stone 1.ogg"),
        path("foot_stone2", &foot_stone2, "sfx/footsteps/stone 2.ogg"),
        path("foot_stone3", &foot_stone3, "sfx/footsteps/stone 3.ogg"),
        path("foot_stone4", &foot_stone4, "sfx/footsteps/stone 4.ogg"),
        path("foot_stone5", &foot_stone5, "sfx/footsteps/stone 5.ogg"),
        path("foot_stone6", &foot_stone6, "sfx/footsteps/stone 6.ogg"),
        path("foot_stone7", &foot_stone7, "sfx/footsteps/stone 7.ogg"),
        path("foot_stone8", &foot_stone8, "sfx/footsteps/stone 8.ogg"),
        path("foot_stone9", &foot_stone9, "sfx/footsteps/stone 9.ogg"),
        path("foot_stone10", &foot_stone10, "sfx/footsteps/stone 10.ogg"),
        path("foot_grass1", &foot_grass1, "sfx/footsteps/grass 1.ogg"),
        path("foot_grass2", &foot_grass2, "sfx/footsteps/grass 2.ogg"),
        path("foot_grass3", &foot_grass3, "sfx/footsteps/grass 3.ogg"),
        path("foot_grass4", &foot_grass4, "sfx/footsteps/grass 4.ogg"),
        path("foot_grass5", &foot_grass5, "sfx/footsteps/grass 5.ogg"),
        path("foot_grass6", &foot_grass6, "sfx/footsteps/grass 6.ogg"),
        path("foot_grass7", &foot_grass7, "sfx/footsteps/grass 7.ogg"),
        path("foot_grass8", &foot_grass8, "sfx/footsteps/grass 8.ogg"),
        path("foot_grass9", &foot_grass9, "sfx/footsteps/grass 9.ogg"),
        path("foot_grass10", &foot_grass10, "sfx/footsteps/grass 10.ogg"),
        path("foot_sand1", &foot_sand1, "sfx/footsteps/sand/sand 1.ogg"),
        path("foot_sand2", &foot_sand2, "sfx/footsteps/sand/sand 2.ogg"),
        path("foot_sand3", &foot_sand3, "sfx/footsteps/sand/sand 3.ogg"),
        path("foot_sand4", &foot_sand4, "sfx/footsteps/sand/sand 4.ogg"),
        path("foot_sand5", &foot_sand5, "sfx/footsteps/sand/sand 5.ogg"),
        path("foot_sand6", &foot_sand6, "sfx/footsteps/sand/sand 6.ogg"),
        path("foot_frog1", &foot_frog1, "sfx/footsteps/frog/frog1.ogg"),
        path("foot_frog2", &foot_frog2, "sfx/footsteps/frog/frog2.ogg"),
        path("foot_frog3", &foot_frog3, "sfx/footsteps/frog/frog3.ogg"),
        path("foot_frog4", &foot_frog4, "sfx/footsteps/frog/frog4.ogg"),
        path("foot_frog5", &foot_frog5, "sfx/footsteps/frog/frog5.ogg"),
        sounds_of("foot_basic", &foot_basic, {"foot1", "foot2"}),
        sounds_of("foot_water", &foot_water, {"foot_water1", "foot_water2"}),
        sounds_of("foot_wood", &foot_wood,
                  {"foot_wood1", "foot_wood2", "foot_wood3", "foot_wood4", "foot_wood5", "foot_wood6",
                   "foot_wood7", "foot_wood8", "foot_wood9", "foot_wood10"}),
        sounds_of("foot_snow", &foot_snow, {"foot_snow1", "foot_snow2"}),
        sounds_of("foot_forest", &foot_forest,
                  {"foot_forest1", "foot_forest2", "foot_forest3", "foot_forest4", "foot_forest5",
                   "foot_forest6", "foot_forest7", "foot_forest8", "foot_forest9", "foot_forest10"}),
        sounds_of("foot_stone", &foot_stone,
                  {"foot_stone1", "foot_stone2", "foot_stone3", "foot_stone4", "foot_stone5", "foot_stone6",
                   "foot_stone7", "foot_stone8", "foot_stone9", "foot_stone10"}),
        sounds_of("foot_grass", &foot_grass,
                  {"foot_grass1", "foot_grass2", "foot_grass3", "foot_grass4", "foot_grass5", "foot_grass6",
                   "foot_grass7", "foot_grass8", "foot_grass9", "foot_grass10"}),
        sounds_of("foot_sand", &foot_sand,
                  {"foot_sand1", "foot_sand2", "foot_sand3", "foot_sand4", "foot_sand5", "foot_sand6"}),
        sounds_of("foot_frog", &foot_frog,
                  {"foot_frog1", "foot_frog2", "foot_frog3", "foot_frog4", "foot_frog5"}),
        // Swamp ground sounds like water: the same two sounds, in a list of its own.
        sounds_of("foot_swamp", &foot_swamp, {"foot_water1", "foot_water2"}),

        // Menus, interface and the maker's logo.
        sound("menu_scroll2", &menu_scroll2, "sfx/menu scroll2.ogg"),
        sound("menu_scroll", &menu_scroll, "sfx/menu scroll.ogg"),
        sound("menu_back", &menu_back, "sfx/menu back.ogg"),
        sound("menu_clear", &menu_clear, "sfx/menu clear.ogg"),
        sound("menu_appear", &menu_appear, "sfx/menu appear.ogg"),
        sound("mcomm2", &mcomm2, "sfx/menu command2.ogg"),
        sound("mComm", &mComm, "sfx/menu command.ogg"),
        sound("save_song", &save_song, "sfx/save.ogg"),
        sound("pause", &pause, "sfx/offscreen.ogg"),
        sound("oops", &oops, "sfx/error.ogg"),
        sound("book_close", &book_close, "sfx/book close.ogg"),
        sound("book_open", &book_open, "sfx/book open.ogg"),
        sound("book2", &book2, "sfx/book_02.ogg"),
        sound("book3", &book3, "sfx/book_03.ogg"),
        sound("book4", &book4, "sfx/book_04.ogg"),
        sound("story_sound", &story_sound, "sfx/story_sound.ogg"),
        sound("game_exit_sound", &game_exit_sound, "sfx/exit_game.ogg"),
        sound("cash_sound", &cash_sound, "sfx/cash.ogg"),
        sound("boom", &boom, "sfx/logo boom.ogg"),
        path("logo1", &logo1, "sfx/logos/1.ogg"),
        path("logo2", &logo2, "sfx/logos/2.ogg"),
        path("logo3", &logo3, "sfx/logos/3.ogg"),
        sounds_of("logos", &logos, {"logo1", "logo2", "logo3"}),

        // Navigation cues: the names obstacle1 and obstacle3 run opposite to their files.
        sound("blocked_sound", &blocked_sound, "sfx/block.ogg"),
        sound("obstacle3", &obstacle3, "sfx/obstacle1.ogg"),
        sound("obstacle2", &obstacle2, "sfx/obstacle2.ogg"),
        sound("obstacle1", &obstacle1, "sfx/obstacle3.ogg"),
        sound("beacon_sound", &beacon_sound, "sfx/beacon.ogg"),
        sound("beacon2_sound", &beacon2_sound, "sfx/beacon2.ogg"),
        sound("left_right_block", &left_right_block, "sfx/left right blocked.ogg"),
        sound("left_right_clear", &left_right_clear, "sfx/left right clear.ogg"),
        sound("dblock", &dblock, "sfx/dblock.ogg"),
        sound("dclear", &dclear, "sfx/dclear.ogg"),
        sound("dfire", &dfire, "sfx/dfire.ogg"),
        sound("nav_down", &nav_down, "sfx/nav down.ogg"),
        sound("nav_left", &nav_left, "sfx/nav left.ogg"),
        sound("nav_right", &nav_right, "sfx/nav right.ogg"),
        sound("nav_up", &nav_up, "sfx/nav up.ogg"),

        // Things on the map.
        sound("chest_above", &chest_above, "sfx/chest above.ogg"),
        sound("chest_below", &chest_below, "sfx/chest below.ogg"),
        sound("chest_open_sound", &chest_open_sound, "sfx/open_chest.ogg"),
        sound("npc_above", &npc_above, "sfx/npc_above.ogg"),
        sound("npc_below", &npc_below, "sfx/npc_below.ogg"),
        sound("obj_above", &obj_above, "sfx/obj_above.ogg"),
        sound("obj_below", &obj_below, "sfx/obj_below.ogg"),
        sound("door_above", &door_above, "sfx/door above.ogg"),
        sound("door_below", &door_below, "sfx/door below.ogg"),
        sound("door_locked", &door_locked, "sfx/door locked.ogg"),
        sound("wood_door_sound", &wood_door_sound, "sfx/wood door open.ogg"),
        sound("gate_open_sound", &gate_open_sound, "sfx/castle door open.ogg"),
        sound("unlock_sound", &unlock_sound, "sfx/unlock.ogg"),
        sound("exit_fall", &exit_fall, "sfx/exit fall.ogg"),
        sound("exit_stairs_down", &exit_stairs_down, "sfx/Exit stairs down.ogg"),
        sound("exit_stairs_up", &exit_stairs_up, "sfx/Exit stairs up.ogg"),
        sound("exit_sound1", &exit_sound1, "sfx/exitsound1.ogg"),
        sound("exit_sound2", &exit_sound2, "sfx/exitsound2.ogg"),
        sound("town_above", &town_above, "sfx/town above.ogg"),
        sound("town_below", &town_below, "sfx/town below.ogg"),
        sound("portal_sound", &portal_sound, "sfx/portal sound.ogg"),
        sound("bush_above", &bush_above, "sfx/bush_above.ogg"),
        sound("bush_below", &bush_below, "sfx/bush_below.ogg"),
        sound("bush_sound", &bush_sound, "sfx/bush.ogg"),
        sound("rock_above", &rock_above, "sfx/rock_above.ogg"),
        sound("rock_below", &rock_below, "sfx/rock_below.ogg"),
        sound("rock_sound", &rock_sound, "sfx/rock.ogg"),
        sound("puzzle_correct", &puzzle_correct, "sfx/puzzle_correct.ogg"),
        sound("puzzle_incorrect", &puzzle_incorrect, "sfx/puzzle_incorrect.ogg"),

        // World ambience.
        sound("sea_sound", &sea_sound, "sfx/borders/sea.ogg"),
        sound("river_sound", &river_sound, "sfx/borders/river.ogg"),
        sound_or_none("fire_loop", &fire_loop, "sfx/nicknacks/fireplace campfire loop.ogg"),
        sound_or_none("torch_loop", &torch_loop, "sfx/nicknacks/torch loop.ogg"),
        sound_or_none("clock_loop", &clock_loop, "sfx/grandfather clock.ogg"),
        sound("swamp1below", &swamp1below, "sfx/nicknacks/swamp1below.ogg"),
        sound("swamp1above", &swamp1above, "sfx/nicknacks/swamp1above.ogg"),
        sound("swamp2below", &swamp2below, "sfx/nicknacks/swamp2below.ogg"),
        sound("swamp2above", &swamp2above, "sfx/nicknacks/swamp2above.ogg"),
        sound("swamp3below", &swamp3below, "sfx/nicknacks/swamp3below.ogg"),
        sound("swamp3above", &swamp3above, "sfx/nicknacks/swamp3above.ogg"),
        pairs_of("swamp_sfx", &swamp_sfx,
                 {"swamp1below", "swamp1above", "swamp2below", "swamp2above", "swamp3below", "swamp3above"}),
        sound("rooster_sound", &rooster_sound, "sfx/morning rooster.ogg"),
        sound("wolf_sound", &wolf_sound, "sfx/night wolf.ogg"),
        sound("snore", &snore, "sfx/snoring.ogg"),

        // Hero and combat.
        path("player_hurt1", &player_hurt1, "sfx/player hurt1.ogg"),
        path("player_hurt2", &player_hurt2, "sfx/player hurt2.ogg"),
        path("player_hurt3", &player_hurt3, "sfx/player hurt3.ogg"),
        sounds_of("player_hurt", &player_hurt, {"player_hurt1", "player_hurt2", "player_hurt3"}),
        sound("death_music", &death_music, "sfx/death.ogg"),
        sound("low_health", &low_health, "sfx/low health.ogg"),
        sound("gain_hp", &gain_hp, "sfx/gain hp.ogg"),
        sound("gain_mp", &gain_mp, "sfx/gain mp.ogg"),
        sound("potion_drink", &potion_drink, "sfx/potion drink.ogg"),
        sound("levelup_sound", &levelup_sound, "sfx/levelup.ogg"),
        sound("special_item_sound", &special_item_sound, "sfx/special_item.ogg"),
        sound("spell_sound", &spell_sound, "sfx/spell.ogg"),
        sound("battle_start_sfx", &battle_start_sfx, "sfx/battle_start.ogg"),
        sound("battle_win", &battle_win, "sfx/battle_win.ogg"),
        sound("miss1", &miss1, "sfx/miss1.ogg"),
        sound("miss2", &miss2, "sfx/miss2.ogg"),
        sound("attack_sound", &attack_sound, "sfx/attack.ogg"),
        sound("attack_hit", &attack_hit, "sfx/attack_hit.ogg"),
        sound("physical", &physical, "sfx/physical.ogg"),
        sound("critical_sound", &critical_sound, "sfx/crit.ogg"),
        sound("small_sword_draw", &small_sword_draw, "sfx/weapons/sword-unsheathe0.ogg"),
        sound("large_sword_draw", &large_sword_draw, "sfx/weapons/sword-unsheathe.ogg"),
        sound("sword_away", &sword_away, "sfx/weapons/sword-sheathe.ogg"),
        sound("bomb_blow", &bomb_blow, "sfx/weapons/bomb.ogg"),
        path("swings1", &swings1, "sfx/weapons/swing.ogg"),
        path("swings2", &swings2, "sfx/weapons/swing2.ogg"),
        path("swings3", &swings3, "sfx/weapons/swing3.ogg"),
        sounds_of("swings", &swings, {"swings1", "swings2", "swings3"}),
        sound("slime_hurt", &slime_hurt, "sfx/monsters/slime hurt.ogg"),
        sound("slime_attack", &slime_attack, "sfx/monsters/slime attack.ogg"),
        sound("slime_die", &slime_die, "sfx/monsters/slime die.ogg"),

        // Spells.
        sound("heal_sfx", &heal_sfx, "sfx/spells/heal.ogg"),
        sound("healmore_sfx", &healmore_sfx, "sfx/spells/healmore.ogg"),
        sound("hurt_sfx", &hurt_sfx, "sfx/spells/hurt.ogg"),
        sound("hurtmore_sfx", &hurtmore_sfx, "sfx/spells/hurtmore.ogg"),
        sound("poison_sfx", &poison_sfx, "sfx/spells/poison.ogg"),
        sound("sleep_sfx", &sleep_sfx, "sfx/spells/sleep.ogg"),
        sound("stopspell_sfx", &stopspell_sfx, "sfx/spells/stopspell.ogg"),
        sound("repel_sfx", &repel_sfx, "sfx/spells/repel.ogg"),
        sound("outside_sfx", &outside_sfx, "sfx/spells/outside.ogg"),
        sound("curse_sfx", &curse_sfx, "sfx/spells/curse.ogg"),

        // Treasures.
        path("air_diamond_sound", &air_diamond_sound, "sfx/treasures/air diamond.ogg"),
        path("fire_ruby_sound", &fire_ruby_sound, "sfx/treasures/fire ruby.ogg"),
        path("water_sapphire_sound", &water_sapphire_sound, "sfx/treasures/water sapphire.ogg"),
        path("earth_emerald_sound", &earth_emerald_sound, "sfx/treasures/earth emerald.ogg"),
        path("life_stone_sound", &life_stone_sound, "sfx/treasures/stone of life.ogg"),
        sound("harp_sound", &harp_sound, "sfx/treasures/harp.ogg"),
    };
    return table;
}

// Maps a name to its position in entries(), and so also to its position in named_sounds(). The
// keys are views of the table's own names, so no text is copied.
const std::map<std::string_view, std::size_t, std::less<>>& index_by_name() {
    // The lambda is run on the spot and only once. That suffices because the table is constant
    // after it is built.
    static const auto index = [] {
        std::map<std::string_view, std::size_t, std::less<>> out;
        const auto& table = entries();
        // On a name already present emplace changes nothing, so the first entry in the table wins.
        for (std::size_t i = 0; i < table.size(); ++i) out.emplace(table[i].name, i);
        return out;
    }();
    return index;
}

// Turns a member of a list, choice or pair into an archive path. The slash decides:
// "sfx/music/boss battle1.ogg" comes back as it is, while "foot_water1" is looked up and gives
// "sfx/footsteps/water 1.ogg".
std::string_view member_path(std::string_view member) {
    if (member.find('/') != std::string_view::npos) return member;
    // A member without a slash must be a name in the table, as the result of find is used at once.
    // It must also be of a kind with a path of its own. The path comes from the table and not from
    // the bound variable, so it doesn't matter whether that variable has been filled yet.
    return entries()[index_by_name().find(member)->second].path;
}

// Finds a sound that the game can't start without. The reference is to the sound inside all_sfx,
// and the callers here copy it straight into their own variable or list.
const mixer::Sound& required(std::string_view path) {
    const mixer::Sound* found = all_sfx.find(path);
    // Only a path that all_sfx doesn't know ends up here. A damaged member is still added to
    // all_sfx, with a silent or empty sound, so it counts as found and start-up goes on.
    if (!found) throw MissingSound(py::repr_text(path) + " is not in the sound archive");
    return *found;
}

}  // namespace

// Fills every variable of the table. It can be run again after another load: each variable is
// overwritten and no list grows from an earlier run. If a required sound is missing the exception
// leaves the paths and the earlier sounds bound, and the later sounds as they were.
void bind_named_sounds() {
    const auto& table = entries();
    // Paths first: the lists and the choice are formed from them.
    for (const Entry& e : table) {
        // The text is copied into the variable, so the game may change its string without touching
        // the table.
        if (e.kind == Kind::path) *std::get<std::string*>(e.target) = std::string(e.path);
        if (e.kind == Kind::path_list) {
            PathList& list = *std::get<PathList*>(e.target);
            // Without this a second load would append to the first: dungeon_music would hold four
            // paths in place of two.
            list.clear();
            for (auto member : e.members) list.emplace_back(member_path(member));
        }
    }
    // The draw is made anew at each binding, so another load in the same run may settle on another
    // track. Until then overworld_music keeps the one path it got.
    for (const Entry& e : table) {
        if (e.kind != Kind::choice) continue;
        std::vector<std::string_view> options;
        // For overworld_music the options are "sfx/music/overworld1.ogg" and
        // "sfx/music/overworld2.ogg", resolved before the draw, so the variable ends up with a
        // path and not with a table name.
        for (auto member : e.members) options.push_back(member_path(member));
        *std::get<std::string*>(e.target) = std::string(rng::choice(options));
    }
    // Then the sounds, in table order, so that start-up stops at the first missing one.
    for (const Entry& e : table) {
        // If "sfx/foot1.ogg" and "sfx/menu scroll.ogg" are both missing, the error names the
        // first, because foot_basic stands before menu_scroll in the table.
        switch (e.kind) {
            case Kind::sound:
                *std::get<mixer::Sound*>(e.target) = required(e.path);
                break;
            case Kind::sound_or_none: {
                // A missing member is no error here. The empty sound also replaces whatever an
                // earlier load had put in the variable, and sound_play passes over an empty sound
                // without playing anything.
                const mixer::Sound* found = all_sfx.find(e.path);
                *std::get<mixer::Sound*>(e.target) = found ? *found : mixer::Sound{};
                break;
            }
            case Kind::sound_list: {
                // The list is built aside and moved in when complete, so a missing variant throws
                // before the variable is touched and no half-filled list is left behind.
                SoundList list;
                for (auto member : e.members) list.push_back(required(member_path(member)));
                *std::get<SoundList*>(e.target) = std::move(list);
                break;
            }
            case Kind::pair_list: {
                SoundPairs pairs;
                // With the six members of swamp_sfx, i is 0, 2 and 4, which gives three pairs.
                // Comparing i + 1 rather than size() - 1 keeps an empty list from wrapping round
                // below zero, and means a last member without a partner is never read.
                for (std::size_t i = 0; i + 1 < e.members.size(); i += 2) {
                    // The first of each two becomes the first of the pair: swamp_sfx starts with
                    // swamp1below and swamp1above, in that order.
                    pairs.emplace_back(required(member_path(e.members[i])),
                                       required(member_path(e.members[i + 1])));
                }
                *std::get<SoundPairs*>(e.target) = std::move(pairs);
                break;
            }
            // These were filled by the two passes above. They are spelled out instead of falling
            // under a default, so a compiler that checks switches over enums can point out a newly
            // added kind.
            case Kind::path:
            case Kind::path_list:
            case Kind::choice:
                break;
        }
    }
}

// Sets each variable back to the empty value of its type: an empty sound, string or list. The
// copies of the sounds held in the variables are let go this way, which clearing all_sfx alone
// would not do. The table and the name lists stay, so the names can be bound again.
void unbind_named_sounds() {
    for (const Entry& e : entries()) {
        // The lambda is compiled once for each pointer type in Target, so the kind needn't be
        // looked at here.
        std::visit([](auto* target) { *target = {}; }, e.target);
    }
}

// The table as other code may see it, with the variables readable but not writable. It is built
// once and keeps pointers instead of values, so it may be asked for before binding and shows what
// later bindings put in the variables.
const std::vector<Named>& named_sounds() {
    static const std::vector<Named> named = [] {
        std::vector<Named> out;
        // Every entry gives exactly one element, in table order. find_named uses a table position
        // to index this list, so leaving out or sorting entries here would make it return the
        // wrong sound.
        for (const Entry& e : entries()) {
            Named n{e.name, e.kind, e.path, {}};
            std::visit(
                [&](auto* target) {
                    // The cast adds const to what is pointed at: a std::string* becomes a const
                    // std::string*, which is the type named_path asks for later.
                    n.value = static_cast<const std::remove_pointer_t<decltype(target)>*>(target);
                },
                e.target);
            out.push_back(n);
        }
        return out;
    }();
    return named;
}

// Returns null for an unknown name. A pointer that is found stays valid for the rest of the run,
// as the list is static and isn't changed after it is built.
const Named* find_named(std::string_view name) {
    const auto& index = index_by_name();
    auto it = index.find(name);
    return it == index.end() ? nullptr : &named_sounds()[it->second];
}

// For callers that count on the name being there: an unknown one throws std::out_of_range with the
// name in its message, where find_named would give null.
const Named& named(std::string_view name) {
    if (const Named* found = find_named(name)) return *found;
    throw std::out_of_range("no sound is named " + py::repr_text(name));
}

// Gives the text of a path or choice variable as it is now. For "foot1" that is "sfx/foot1.ogg"
// once bound, and for "overworld_music" the track that was drawn. The string is the variable
// itself and not a copy, so it is empty after unbinding and changes with the next binding.
const std::string& named_path(std::string_view name) {
    const Named& n = named(name);
    // A sound such as "menu_scroll" is refused although its entry has a path, because its variable
    // holds a sound and not a string. The test must come before the std::get below, which would
    // otherwise throw std::bad_variant_access without telling the name.
    if (n.kind != Kind::path && n.kind != Kind::choice)
        throw std::out_of_range(py::repr_text(name) + " names no single path");
    return *std::get<const std::string*>(n.value);
}

}  // namespace sounds
