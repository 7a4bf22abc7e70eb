#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/sounds.h"
#include "combat/combat.h"
#include "combat/cheats.h"
#include "combat/rules.h"
#include "combat/screen.h"
#include "combat/spells.h"
#include "core/game_state.h"
#include "menus/menus.h"
#include "party/party.h"
#include "base/pyrules.h"
#include "base/rng.h"
#include "base/state_record.h"
#include "tables/string_utilities.h"
#include "core/speaking.h"
#include "world/world_objects.h"
#include "window/events.h"
#include "window/window.h"

namespace gravindor {

namespace {

// Set by the write-back, so that a battle's allies go into the roster once: at the moment the fight
// is decided, before the victory healing and the recovery change those same entries.
bool written_back = false;
const state_record::Register written_back_state = GRAVINDOR_STATE(
    "gravindor::(anonymous namespace)::", Lasts::game, Stage::hero, [] { written_back = false; }, written_back);

// Whatever way a fight is left, no fighter of it stays in the hero's lists. A game over (or any
// failure) unwinding through the loop skips the ordinary end, and the next battle, the quest
// rewards of the living allies and in_combat must not find the fallen fight still there.
class BattleGuard {
  public:
    BattleGuard() : unwinding_at_start_(std::uncaught_exceptions()) {}
    ~BattleGuard() {
        if (std::uncaught_exceptions() <= unwinding_at_start_) return;
        player.enemies.clear();
        player.allies.clear();
        player.stopped = 0;
    }
    BattleGuard(const BattleGuard&) = delete;
    BattleGuard& operator=(const BattleGuard&) = delete;

  private:
    int unwinding_at_start_;
};

// "a", "a and b", "a, b and c": no comma before the last "and".
std::string join_names(const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
        out += names[i];
    }
    return out;
}

bool is_enemy(const fighter& f) {
    monster* m = f.as_monster();
    return m && std::any_of(player.enemies.begin(), player.enemies.end(),
                            [m](const monster_ptr& e) { return e.get() == m; });
}

// The enemies whose turns come before anyone of the party's: they are the ones that strike first,
// so a companion quicker than the hero is not heard striking after the line.
void announce_first_strike(const std::vector<fighter>& order) {
    std::vector<std::string> faster;
    for (const fighter& f : order) {
        if (!is_enemy(f)) break;
        faster.push_back(f.name());
    }
    if (faster.size() == 1) talk(faster[0] + " is faster, and strikes first!");
    if (faster.size() > 1) talk(join_names(faster) + " are all faster, and strike first!");
}

void count_down_conditions(const fighter& f) {
    for (int* counter : {&f.intimidated(), &f.rallied(), &f.feinted(), &f.evading(), &f.crippled()})
        if (*counter > 0) --*counter;
}

// `slept_on`: the fighter slept through the turn just before this one, its own. A sleeper's turns
// come one after the other where it has the last of one round and the first of the next; the second
// it sleeps through to its snore alone, since its "… asleep." said twice running is heard as one
// line said twice. A turn on which it would wake is its own as ever.
void play_turn(const fighter& f, bool slept_on) {
    render_combat_screen(f);
    if (slept_on && f.sleeping() > 1) {
        f.sleeping() -= 1;
        sounds::sound_play(sounds::snore, 1, 1);
    } else if (f.is_hero()) {
        battle_menu();
    } else {
        f.as_monster()->workout_pattern();
    }
    let_the_act_be_seen();
    if (f.hp()[0] > 0 && f.poison() != 0) {
        do_poison(f);
        if (f.is_hero()) holdup(0);
    }
    count_down_conditions(f);
    render_combat_screen();
}

void rename(monster& m, const std::string& name) {
    m.description = py::replace(m.description, m.name, name);
    m.name = name;
}

// Two enemies of one name cannot be told apart by ear in the blows' lines: a later one takes the
// first adjective of its record that no other has yet, and where the record has too few, the ones
// still sharing a name are numbered.
void name_apart(std::vector<monster_ptr>& enemies) {
    std::set<std::string> taken;
    for (const monster_ptr& m : enemies) {
        if (taken.insert(m->name).second) continue;
        const std::string base = m->dict.value("name", m->name);
        std::vector<std::string> free;
        if (auto it = m->dict.find("adjectives"); it != m->dict.end() && it->is_array())
            for (const Json& a : *it)
                if (a.is_string() &&
                    !taken.contains(string_utilities::a_or_an(a.get<std::string>() + " " + base)))
                    free.push_back(string_utilities::a_or_an(a.get<std::string>() + " " + base));
        if (free.empty()) continue;
        // The first one free in the record's order: the fight's dice roll as they would have.
        rename(*m, free.front());
        taken.insert(m->name);
    }
    std::map<std::string, int> count, seen;
    for (const monster_ptr& m : enemies) ++count[m->name];
    for (const monster_ptr& m : enemies) {
        if (count[m->name] < 2) continue;
        const int k = ++seen[m->name];
        rename(*m, m->name + " " + std::to_string(k));
    }
}

void open_battle(const std::vector<Json>& records) {
    player.last_battle_won = false;
    std::vector<monster_ptr> built;
    for (const Json& record : records) built.push_back(std::make_shared<monster>(record, "enemy", false));
    name_apart(built);
    player.enemies = std::move(built);
}

void announce_enemies() {
    std::vector<std::string> names;
    for (const monster_ptr& m : player.enemies) names.push_back(m->name);
    if (names.size() == 1)
        talk(names[0] + " draws near!");
    else
        talk(join_names(names) + " draw near!");
}

}  // namespace

void battle(const Json& enemies) {
    if (enemies.is_null()) return;
    if (!enemies.is_array()) return battle(std::vector<Json>{enemies});
    battle(std::vector<Json>(enemies.begin(), enemies.end()));
}

void battle(const std::vector<Json>& enemies) {
    if (enemies.empty()) return;
    BattleGuard guard;
    written_back = false;
    open_battle(enemies);

    window::play_fight_transition();
    mixer::music::stop();
    sounds::sound_play(player.enemies.front()->appear_sound, 1, 1, true);
    events::clear();
    player.last_bg_music.reset();
    hooks::background_music(pick_combat_music(), -1);
    announce_enemies();

    std::vector<monster_ptr> allies;
    for (const std::string& name : player.party)
        if (monster_ptr ally = make_ally(name)) allies.push_back(std::move(ally));
    player.allies = std::move(allies);
    player.battle_rewards = {
        {"xp", 0}, {"gold", 0}, {"messages", Json::array()}, {"pending_kills", Json::array()}};
    render_combat_screen();

    bool first_round = true;
    bool hero_has_chosen = false;
    // Who took the last turn, and whether it slept through it.
    fighter last;
    bool last_slept = false;
    while (!player.enemies.empty()) {
        do_cheat();
        render_combat_screen();
        std::vector<fighter> order = battle_turn_order();
        if (first_round) announce_first_strike(order);
        first_round = false;
        for (const fighter& f : order) {
            if (player.enemies.empty()) break;
            if (f.hp()[0] <= 0) continue;
            // The hero's first menu opens of itself, while the player may still be walking: keys
            // pressed while the fight opened (the announcements, the first strikes) were meant for
            // the walk or the lines.
            std::optional<GameAsks> asks;
            if (f.is_hero() && !hero_has_chosen) {
                hero_has_chosen = true;
                asks.emplace();
            }
            const bool asleep = f.sleeping() != 0;
            play_turn(f, last_slept && f == last);
            last = f;
            last_slept = asleep && f.sleeping() != 0;
        }
    }

    if (!written_back) write_back_party();
    player.moving = false;
    player.stopped = 0;
    // A sleep is the fight's: the hero put to sleep on its last turn wakes as it ends, and the next
    // fight does not open on a sleeper.
    player.sleeping = 0;
    player.allies.clear();
}

std::vector<fighter> battle_turn_order() {
    std::vector<fighter> candidates{fighter(player)};
    for (const fighter& f : living_party()) candidates.push_back(f);
    for (const fighter& f : living_enemies()) candidates.push_back(f);

    std::vector<std::pair<double, fighter>> rolled;
    for (const fighter& f : candidates) {
        double agility = std::max(combat_agility(f), 1.0);
        double initiative =
            agility + static_cast<double>(rng::randint(0, static_cast<std::int64_t>(agility / 2)));
        rolled.emplace_back(initiative, f);
    }
    std::stable_sort(rolled.begin(), rolled.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });

    std::vector<fighter> order;
    for (auto& [initiative, f] : rolled) order.push_back(std::move(f));
    return order;
}

std::vector<fighter> living_enemies() {
    std::vector<fighter> out;
    for (const monster_ptr& m : player.enemies)
        if (m && m->hp[0] > 0) out.emplace_back(m);
    return out;
}

std::vector<fighter> living_party() {
    std::vector<fighter> out;
    for (const monster_ptr& m : player.allies)
        if (m && m->hp[0] > 0) out.emplace_back(m);
    return out;
}

std::string display_name(const fighter& f) {
    return f.display_name();
}

std::vector<std::string> disambiguate_names(const std::vector<fighter>& entities) {
    std::vector<std::string> names;
    for (const fighter& f : entities) names.push_back(f.name());
    if (std::set<std::string>(names.begin(), names.end()).size() == names.size()) return names;
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = "Enemy " + std::to_string(i + 1) + ": " + names[i];
    return names;
}

void write_back_party() {
    written_back = true;
    for (const monster_ptr& m : player.allies) {
        if (!m) continue;
        ally_entry* entry = player.roster.find(m->name);
        if (!entry) continue;
        entry->hp = Number(std::max(m->hp[0], 0));
        entry->alive = m->hp[0] > 0;
        entry->poison = Number(m->poison);
        entry->cursed = Number(m->cursed);
        if (m->mp) entry->mp = Number(std::max((*m->mp)[0], 0));
    }
}

}  // namespace gravindor
