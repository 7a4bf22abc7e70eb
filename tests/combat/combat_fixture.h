// Shared set-up of the combat tests: the headless game of tests/support with every cue combat plays
// named by its archive path, a small spell and item table, fresh game state and the combat hooks installed.
#pragma once

#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/sounds.h"
#include "base/game_clock.h"
#include "combat/combat.h"
#include "combat/combatant.h"
#include "core/game_state.h"
#include "base/json.h"
#include "menus/menus.h"
#include "base/rng.h"
#include "core/speaking.h"
#include "world/world_objects.h"
#include "speech/screen_reader.h"
#include "tables/tables.h"
#include "tests/support/headless.h"
#include "tests/support/menu_keys.h"
#include "window/events.h"
#include "window/window.h"
#include "window/speech_routing.h"
#include "window/screen.h"

namespace combat_test {

namespace fs = std::filesystem;
using gravindor::bag;
using gravindor::fighter;
using gravindor::monster;
using gravindor::monster_ptr;
using gravindor::player;

// A monster record with the keys a fighter needs; `extra` adds or replaces keys.
inline Json monster_record(const std::string& name, int hp, int ap = 1, int as = 1, int def = 0,
                           const Json& extra = Json::object()) {
    // The description is built from the name, and the readout tests expect that exact sentence.
    // Experience and gold are 0, so a win pays nothing unless a test asks for it.
    Json r = {{"name", name},
              {"descriptions", {"A " + name + " of the test."}},
              {"hp", hp},
              {"ap", ap},
              {"as", as},
              {"def", def},
              {"spells", Json::array()},
              {"abilities", Json::array()},
              {"xp", 0},
              {"gold", 0}};
    // Applied last, so a key in extra wins over the default of the same name.
    for (auto& [k, v] : extra.items()) r[k] = v;
    return r;
}

// Copies each record into a shared object of its own, so the list passed in may be a temporary.
// Other tables can then point at the same record instead of holding a second copy.
inline tables::Table table_of(const Json& list) {
    tables::Table out;
    for (const Json& j : list) out.push_back(std::make_shared<Json>(j));
    return out;
}

// Base of the combat tests. SetUp rebuilds sounds, tables and game state for each test, and the
// helpers below queue keys and look through what was said and played. A test may clear lines
// whenever it wants a fresh start, but must leave all_lines alone, since the answering of "Press
// any key to continue." counts in it.
class Combat : public ::testing::Test {
  protected:
    void SetUp() override {
        game_.start("combat", lines, 100000, &all_lines);
        keys = game_.keys;
        fs::create_directories(game_.root() / "saves");
        screen::set_mode(1200, 1200, screen::Mode::resizable);
        // Every "Press any key to continue." is answered by a key of its own, whatever the script
        // is waiting for; and a test whose game waits for a key the script never gives fails
        // instead of hanging.
        events::add_read_wrapper([this](const events::Read& read, const events::Reader& previous) {
            // Checked on each read of input, so it ends a loop that keeps waiting for keys; code
            // that loops without reading is not caught.
            if (game_clock::now() > 3600) throw events::ScriptExhausted{"an hour of game time went by"};
            // One hold is answered per read. With three said and two answered, this read posts the
            // key and makes it three; the next read finds them equal and posts nothing. The space
            // is posted to the event queue and does not use up a key of the test's script.
            if (holds_said() > holds_answered_) {
                ++holds_answered_;
                events::post(events::Event::key_down(SDLK_SPACE, KMOD_NONE, " "));
                events::post(events::Event::key_up(SDLK_SPACE));
            }
            return previous(read);
        });
        // A fixed seed starts every test with the same sequence of random draws, whichever tests
        // ran before it.
        rng::seed(20240601);

        name_sounds();
        fill_tables();
        gravindor::reset_game_state();
        // Set after the reset so that it cannot undo them. Tests lean on these values: "Brin" and
        // "Health: 30 / 30" appear in expected lines, and an agility of 5 decides who counts as
        // faster.
        player.name = "Brin";
        player.hp = {30, 30};
        player.mp = {0, 0};
        player.agility = 5;
        player.strength = 5;
        gravindor::install_narrator_test();
        gravindor::install_combat_hooks();
    }
    // The player outlives the fixture, so fighters that a test or an aborted battle left there are
    // let go before the game stops.
    void TearDown() override {
        player.enemies.clear();
        player.allies.clear();
        game_.stop();
    }

    // Makes a short sound that carries its path as its name and registers it under that same path.
    // A cue played through its variable and one looked up by path can therefore both be found with
    // plays_of.
    static mixer::Sound named(const std::string& path) {
        mixer::Sound s = mixer::Sound::from_samples(std::vector<std::int16_t>(441, 100), 1, path);
        sounds::all_sfx.add(path, s);
        return s;
    }

    static void name_sounds() {
        using namespace sounds;
        critical_sound = named("sfx/crit.ogg");
        miss1 = named("sfx/miss1.ogg");
        miss2 = named("sfx/miss2.ogg");
        snore = named("sfx/snoring.ogg");
        spell_sound = named("sfx/spell.ogg");
        puzzle_correct = named("sfx/puzzle correct.ogg");
        levelup_sound = named("sfx/levelup.ogg");
        special_item_sound = named("sfx/special_item.ogg");
        cash_sound = named("sfx/cash.ogg");
        gain_hp = named("sfx/gain hp.ogg");
        gain_mp = named("sfx/gain mp.ogg");
        potion_drink = named("sfx/potion drink.ogg");
        death_music = named("sfx/death.ogg");
        menu_clear = named("sfx/menu clear.ogg");
        attack_hit = named("sfx/attack hit.ogg");
        battle_start_sfx = named("sfx/battle start.ogg");
        battle_win = named("sfx/battle win.ogg");
        curse_sfx = named("sfx/spells/curse.ogg");
        physical = named("sfx/physical.ogg");
        oops = named("sfx/error.ogg");
        book_open = named("sfx/book open.ogg");
        book_close = named("sfx/book close.ogg");
        menu_appear = named("sfx/menu appear.ogg");
        book2 = named("sfx/book2.ogg");
        book4 = named("sfx/book4.ogg");
        player_hurt = {named("sfx/hurt1.ogg"), named("sfx/hurt2.ogg"), named("sfx/hurt3.ogg")};
        // Music is given as paths only; no sound is made for these tracks, and a test sees them
        // through the music hook.
        menu_music = "sfx/music/menu1.ogg";
        battle_music = {"sfx/music/battle1.ogg", "sfx/music/battle2.ogg"};
        boss_battle_music = {"sfx/music/boss battle1.ogg"};
        // These are the paths that the spell and treasure tables below name and that no variable
        // above covers; "curse" and "gain mp" are registered already. A new table entry with
        // another sound needs its path here to be in all_sfx.
        for (const char* p :
             {"sfx/spells/heal.ogg", "sfx/spells/hurt.ogg", "sfx/spells/sleep.ogg", "sfx/spells/poison.ogg",
              "sfx/spells/stopspell.ogg", "sfx/spells/outside.ogg", "sfx/portal sound.ogg",
              "sfx/spells/repel.ogg", "sfx/spells/hurtmore.ogg", "sfx/treasures/harp.ogg"})
            named(p);
    }

    // Tests count on the sizes and names here: the spell cheat expects every spell but
    // "firebreath", and the gear cheat every bag item but the one of type "quest".
    static void fill_tables() {
        tables::spell_list = table_of(Json::parse(R"([
            {"name": "heal", "cost": 4, "effects": ["hp", 20], "sfx": "sfx/spells/heal.ogg"},
            {"name": "bolt", "cost": 3, "effects": ["hp", -8], "sfx": "sfx/spells/hurt.ogg"},
            {"name": "sleep", "cost": 3, "effects": ["sleeping", 1], "sfx": "sfx/spells/sleep.ogg"},
            {"name": "poison", "cost": 4, "effects": ["poisoned", 1], "sfx": "sfx/spells/poison.ogg"},
            {"name": "stopspell", "cost": 3, "effects": ["stopped", 1], "sfx": "sfx/spells/stopspell.ogg"},
            {"name": "outside", "cost": 6, "effects": ["outside", 0], "sfx": "sfx/spells/outside.ogg"},
            {"name": "return", "cost": 8, "effects": ["castle", 0], "sfx": "sfx/portal sound.ogg"},
            {"name": "repel", "cost": 5, "effects": ["repelling", 1], "sfx": "sfx/spells/repel.ogg"},
            {"name": "curse", "cost": 6, "effects": ["curse", 1], "sfx": "sfx/spells/curse.ogg"},
            {"name": "firebreath", "cost": 0, "effects": ["hp", -14], "sfx": "sfx/spells/hurtmore.ogg"},
            {"name": "anticurse", "cost": 0, "effects": ["curse", 0], "sfx": "sfx/spells/heal.ogg"},
            {"name": "detox", "cost": 3, "effects": ["poisoned", 0], "sfx": "sfx/spells/heal.ogg"},
            {"name": "magiheal", "cost": 0, "effects": ["mp", 15], "sfx": "sfx/gain mp.ogg"}])"));
        // The spell of an item refers to an entry of spell_list by name, so renaming a spell there
        // means changing it here as well.
        tables::bag_items_list = table_of(Json::parse(R"([
            {"name": "a red potion", "spell": "heal", "type": "", "use": "%p drinks %n."},
            {"name": "a green potion", "spell": "magiheal", "type": "", "use": "%p quaffs %n."},
            {"name": "a bottle of holy water", "spell": "anticurse", "type": "", "use": "%c sprinkles %n over %p."},
            {"name": "a coil of climbing rope", "spell": "outside", "type": "non-combat", "use": "%p climbs %n."},
            {"name": "a sealed letter", "spell": "", "type": "quest", "use": "%n is sealed."}])"));
        tables::treasures_dicts = table_of(Json::parse(R"([
            {"name": "the Silver Harp", "sfx": ["sound", "sfx/treasures/harp.ogg"],
             "use_msg": "You draw your fingers across %n"}])"));
        // The same record as in treasures_dicts, shared and not copied, so a comparison of the
        // pointers holds too.
        tables::harp_dict = tables::treasures_dicts[0];
        tables::trinkets_list =
            table_of(Json::parse(R"([{"name": "nothing"}, {"name": "a skull medallion"}])"));
        // Index 1 is the medallion; an entry put in front of it would shift the curse to another
        // trinket.
        tables::cursed_list = {tables::trinkets_list[1]};
        tables::weapon_list =
            table_of(Json::parse(R"([{"name": "nothing"}, {"name": "a short sword", "str": 3}])"));
        tables::armor_list =
            table_of(Json::parse(R"([{"name": "nothing"}, {"name": "a leather coat", "agi": 2}])"));
        tables::shield_list = table_of(Json::parse(R"([{"name": "nothing"}])"));
        // The chart is filled by push_back while the other tables are assigned whole. Without the
        // clear, each test in the same run would add another 30 rows.
        tables::xp_chart.clear();
        const int thresholds[] = {7,     23,    47,    110,   220,   450,   800,   1300,  2000,  2900,
                                  4000,  5500,  7500,  10000, 13000, 16000, 19000, 22000, 26000, 30000,
                                  34000, 38000, 42000, 46000, 50000, 54000, 58000, 62000, 65535, 70000};
        // The bound has to match the number of thresholds above. Rows start without a spell, and
        // the two lines below give one to the second and third rows, at 23 and 47 experience.
        for (int i = 0; i < 30; ++i) tables::xp_chart.push_back({thresholds[i], 2, 1, 5, 3, std::nullopt});
        tables::xp_chart[1].spell = "heal";
        tables::xp_chart[2].spell = "bolt";
    }

    // A fighter of the enemy side put into player.enemies.
    monster_ptr add_enemy(const Json& record) {
        // The returned pointer is the one in player.enemies, so a test can change the fighter in
        // place, for instance set its health to 0.
        auto m = std::make_shared<monster>(record, "enemy", false);
        player.enemies.push_back(m);
        return m;
    }

    // The spoken lines as talk hands them on (narrator lines in sentence case).
    bool said(const std::string& line) const { return test_support::said_in(lines, line); }
    // Counts whole lines that match after narrator_case, and only those since lines was last
    // cleared.
    int count_said(const std::string& line) const {
        std::string want = gravindor::narrator_case(line);
        return static_cast<int>(std::count(lines.begin(), lines.end(), want));
    }
    // Counts from the mixer's record by the path given to named; clearing lines does not reset it.
    std::size_t plays_of(const std::string& name) const { return mixer::plays_of(name).size(); }

    events::ScriptedSource& in_menu(SDL_Keycode key) { return test_support::in_menu(*keys, key); }
    // Steps are counted from the first entry: in the battle menu 1 is "Defend" and 2 is "Run
    // away".
    void choose(int steps) { test_support::choose(*keys, steps); }
    // Counts in all_lines because tests clear lines midway. A count that dropped below
    // holds_answered_ would leave the next holds without their key.
    int holds_said() const {
        return static_cast<int>(
            std::count(all_lines.begin(), all_lines.end(), std::string("Press any key to continue.")));
    }

    // Belongs to game_ and is set in SetUp, so a derived fixture can use it only after calling
    // Combat::SetUp.
    events::ScriptedSource* keys = nullptr;
    std::vector<std::string> lines;
    std::vector<std::string> all_lines;

  private:
    int holds_answered_ = 0;
    // Declared after lines and all_lines, which it was handed in SetUp, so it is destroyed before
    // them and never outlives the lists it writes to.
    test_support::HeadlessGame game_;
};

}  // namespace combat_test
