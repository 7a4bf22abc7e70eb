// The hero's party: hiring recruits and bringing story allies, what each ally knows by class and
// level, its combatant for a battle, its experience and the battle's rewards, the tending after a
// fight, its gear and purse and shopping, its chatter and conversation, and the spoken party status
// pages. Called by the battle (combat/), the combatants (combat/combatant.h), the NPC services,
// the rewards of the world and the main loop's keys. Main thread only; every line waits until said.
// Its files: the roster entries (party/entry.h), recruits and the party's slots (party/roster.cpp),
// knowledge and combatants (party/knowledge.cpp), experience and rewards (party/rewards.cpp), gear
// and purses (party/gear.cpp), chatter (party/chatter.cpp), status pages (party/status.cpp);
// party/party_detail.h is shared by these sources alone.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "combat/combatant.h"
#include "base/hook_slots.h"
#include "base/json.h"
#include "party/entry.h"

namespace gravindor {

// ---- Roster and party counts ----

inline const std::vector<std::string> CLASSES = {"fighter", "mage",           "healer",     "thief",
                                                 "archer",  "monster_caller", "necromancer"};
inline constexpr int MAX_REGULAR_PARTY = 3;
inline constexpr int MAX_SPECIAL_PARTY = 1;
inline constexpr int DIALOGUE_PORTRAIT_SIZE = 140;
inline constexpr int ALLY_START_LEVEL = 5;

// The classes the hero may hire at its level, in CLASSES order.
std::vector<std::string> available_classes();
int active_regular_count();
int active_special_count();
// The name under which the ally is presented: its class title for its gender and level band.
std::string ally_title(const ally_entry& entry);
// The ally says the line in its own voice with its portrait; an entry without a voice gets one
// stored first.
void ally_speak(ally_entry& entry, const std::string& message);
// A random voice of the pool, "males" for "male" and "females" otherwise when no pool is given.
PyValue pick_ally_voice(const std::string& gender,
                        const std::optional<std::string>& voice_pool = std::nullopt);

// ---- Recruits ----

struct TraitGroup {
    std::string group;
    std::optional<std::string> positive, negative;
};
inline const std::vector<TraitGroup> PERSONALITY_TRAITS = {{"towns", "loves_towns", "hates_towns"},
                                                           {"caves", std::nullopt, "fears_caves"},
                                                           {"forests", "loves_forests", std::nullopt}};
inline const std::vector<std::string> PERSONALITIES = {"polite",    "bold",  "timid",
                                                       "secretive", "funny", "snarky"};
inline const std::vector<std::string> ELEMENTS = {"fire", "ice", "lightning"};

// A new candidate; nothing is stored. Arguments left out are drawn.
// A companion of the roster held to what play can make of one: a class of the party's classes (a
// story ally of the allies' table has none), gear of each slot's own catalogue, a voice of the
// voice cast, and every number within its reach, from one table of rows (experience, each most,
// health and magic left, gold, poison and curse), as the hero's are held. Each
// change goes to `notes` ("'Mira' held ...; it is now ..."); false for a companion no play makes (a
// class no companion has, a story ally the story has not), who is to be left out.
bool hold_ally_to_play(const std::string& name, ally_entry& entry, std::vector<std::string>& notes);

ally_entry generate_recruit(std::optional<int> target_level = std::nullopt,
                            std::optional<std::string> cls = std::nullopt,
                            std::optional<std::string> gender = std::nullopt,
                            const std::vector<std::string>& exclude_names = {});
// A first name of the gender's pool that no roster entry (and nothing in `exclude`) has.
std::string pick_unique_ally_name(const std::string& gender, const std::vector<std::string>& exclude = {});
// The first starter item of `cls` in the catalog, or "nothing".
std::string starter_item(const std::vector<Record>& item_list, const std::string& cls);
std::vector<std::pair<std::string, std::string>> roll_personality_traits();
std::pair<std::string, std::optional<std::string>> roll_personality_and_backstory(const std::string& cls);

// ---- Hiring ----

// False when MAX_REGULAR_PARTY hired allies already travel.
bool recruit_regular(ally_entry entry);
// True when the story ally travels afterwards; false when the place is taken or no record exists.
bool recruit_special(const std::string& name);

// ---- What an ally knows ----

std::vector<std::string> ally_known_spells(const ally_entry* entry);
std::vector<std::string> ally_known_abilities(const ally_entry* entry);

// ---- Allies as combatants ----

inline const std::vector<std::string> PASSIVE_ONLY_ABILITIES = {"calm"};
// A fresh combatant of side "ally" for the roster name, or null when it cannot be built.
monster_ptr make_ally(const std::string& name);

// ---- Experience and battle rewards ----

// Points still needed for the next level; nothing at level 30.
std::optional<int64_t> ally_xp_needed(const ally_entry& entry);
void do_ally_xp(const std::string& name, int64_t amt);
void apply_pending_battle_rewards();

// ---- Post-battle recovery ----

struct party_member_status {
    std::string label;
    std::string kind;           // "player" or "ally"
    ally_entry* ref = nullptr;  // the ally's own entry
    double hp = 0, max_hp = 0;
    std::optional<double> mp;
    double max_mp = 0;
    bool alive = true;
};
std::vector<party_member_status> party_members_status();
// "spell" (with its name), "red potion" or "green potion".
void recovery_sounds(const std::string& kind, const std::optional<std::string>& spell_name = std::nullopt);
void post_combat_party_recovery();

// ---- Gear ----

struct GearSlot {
    std::string slot;
    const std::vector<Record>* catalog;
    std::string stat;  // "str" or "def"
};
// weapon, armor, shield, trinket, in that order.
const std::vector<GearSlot>& PARTY_GEAR_SLOTS();
// The bag's stash list of a slot.
std::vector<std::string>& party_stash(const std::string& slot);
std::optional<std::string> which_party_slot(const Json& item);
void stash_party_item(const std::string& slot, const std::string& name);
bool ally_wants_item(const ally_entry& entry, const std::string& slot, const Json& item);
void give_item_to_ally(ally_entry& entry, const std::string& slot, const std::string& item_name);
void give_party_item_reward(const Json& item);

// ---- Purses and shopping ----

inline constexpr int GREEN_POTION_TARGET_STOCK = 3;
void distribute_gold_to_party(int64_t amt);
// The same with an amount read from data: a number's whole part; anything else shares nothing.
void distribute_gold_to_party(const Json& amt);
void ally_shopping_pass(const Json& shop_ally_inv, const Json& shop_inv);

// One line of a short scene of allies' lines.
struct character_line {
    PyValue voice;
    std::string text;
    double lvol = 1, rvol = 1;
    bool delay = false;
    std::optional<std::string> name;
    SDL_Surface* portrait = nullptr;
};
// The scene lines of one ally's purchases, in slot order; empty when it buys nothing.
std::vector<character_line> ally_shop_upgrade_gear(ally_entry& entry, const Json& shop_ally_inv);
// At most one line: the green potions it bought for the bag.
std::vector<character_line> ally_shop_stock_potions(ally_entry& entry, const Json& shop_inv);

// ---- Chatter ----

// "poison", "hp", "mp", or nothing.
std::optional<std::string> ally_urgent_need(const ally_entry* entry);
std::string ally_urgent_line(const std::string& need);
std::string ally_flavor_line(const ally_entry& entry);
void do_ally_ambient_chatter();

// The main loop's chatter schedule: tick() on every pass with the monotonic time in milliseconds.
class chatter_timer {
  public:
    void start(double now_ms);
    // Runs do_ally_ambient_chatter when the gap has been walked and chatter may happen now.
    void tick(double now_ms);
    double gap_ms() const { return gap_; }
    double accumulated_ms() const { return accumulated_; }

  private:
    void draw_gap();
    double last_ = 0, accumulated_ = 0, gap_ = 0;
};

// ---- Conversation and the status pages ----

std::string ally_who_are_you_line(const ally_entry& entry);
std::string ally_feeling_line(const ally_entry& entry, const monster& ally);
void ally_conversation_menu(ally_entry& entry, const monster& ally);
// Page `index` modulo the hero and the travelling allies: 0 the hero, 1 the first companion.
void party_status_menu(int index = 0);

// ---- Encounters ----

// The first travelling ally alive, of class "monster_caller", that knows "calm"; null when none.
ally_entry* active_calm_entry();

}  // namespace gravindor
