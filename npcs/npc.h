// The people of the world: class `npc`, built from one npcs.json record, with its voice, its way of
// speaking, its services (inn, recruiter, shop), its Enter conversation, side quests, the keeper's
// save and the part of its state a saved game keeps. World building and the map builder construct
// NPCs; the map's Enter handling, scenes, sounds and the save routine call into them. Main thread.
// Its files: the record, voice and the NPC slots (npcs/npc.cpp), the services (npcs/services.cpp), the
// Enter conversation and the save (npcs/enter.cpp), greetings (npcs/greetings.h); npcs/npc_detail.h
// is shared by these sources alone.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/hook_slots.h"
#include "base/json.h"
#include "world/world_objects.h"

namespace gravindor {

class npc : public item {
  public:
    // Builds from the record and registers in item_list, npc_list, all_npcs and (chatty or minstrel)
    // chatty_list. Throws WorldDataError for a record lacking a required key or naming no map.
    explicit npc(Record d);
    ~npc() override;

    // What the speech calls take: a voice spec, or the pool name "males" / "females".
    Json voice_spec() const;
    // The pool voice of the id: CRC-32 of the id modulo the pool's size.
    Json get_piper() const;

    void innkeeper();
    void recruiter_menu();
    void recruit_menu();
    void dismiss_menu();
    void retire_menu();
    void call_back_menu();
    void shop_menu();
    // Says the line as this NPC, with its name and portrait, in its voice.
    void chat(const std::string& msg);
    // "sell" sells; anything else buys.
    void shopkeeper(const std::string& buy_or_sell);
    void sell_menu();
    bool quest_talk();
    void quest_offer();
    void press_enter() override;
    void save_and_quit();
    void story(const std::vector<std::string>& text, const std::optional<std::string>& song);
    void do_save() override;
    void do_restore() override;
    // Every set of Enter lines play can give this NPC: its record's own, the story's stages for
    // the one whose lines follow the story, and each entry of its record's "story" list. A save
    // holds one of them.
    std::vector<std::vector<std::string>> lines_it_may_say() const;
    // The lines Enter gives as the story stands: the entry of the record's "story" list (each
    // {"quest", "stage", "talk"}) of the quest stage reached last in the list's order, the story
    // stage of the one whose lines follow the story, or else its own lines.
    std::vector<std::string> lines_now() const;

    // The lines said on Enter: the record's "talk", a text or a list of lines, always held as a list.
    std::vector<std::string> lines;
    Tile home{0, 0};
    bool minstrel = false;
    double hold = 0;
    Json min_level = nullptr;
    std::vector<std::string> types;
    std::string id;
    Json wander = nullptr;  // null, or {"distance": n, "pace": word}
    bool bowing = false;
    Json dances = nullptr;
    double next_move = 0;
    std::string gender = "male";
    bool is_child = false;
    int reach = 1;
    std::vector<std::string> mutters;
    std::array<double, 2> mutter_gap{6.0, 16.0};
    std::string role = "townsperson";
    Json piper = nullptr;
    mixer::Sound hit_sound;
    bool hole_added = false;
    std::string curse_msg;
    std::string frog_msg;
    std::vector<mixer::Sound> songs;
    int song_i = 0;
    bool song_played = false;
    bool intro_done = false;
    std::optional<std::string> intro_line;
    mixer::Sound pick;
    Json season_paths = Json::object();
    Json season_songs = Json::object();

    bool has_type(std::string_view word) const;
};

// Every NPC ever built, present or not.
extern Registry<npc> all_npcs;
// The present NPCs that chatter or play.
extern Registry<npc> chatty_list;

// (gender, is_child) from the words in a name; a name that says nothing gets a random gender.
std::pair<std::string, bool> infer_npc_gender_and_age(const std::string& name);
std::string infer_npc_role(const std::vector<std::string>& types);
// The record's "talk" as lines: a text is one line, a list its texts, anything else none.
std::vector<std::string> talk_lines(const Json& talk);
// The "greetings" of the last of the record's "story" entries whose quest has reached its stage
// and that has greetings of its own, as the story stands now; null when none has.
const Json* story_greetings(const Record& dict);

// Good-night and morning lines of the allies at the inn.
extern const std::vector<std::string> INN_NIGHT_LINES;
extern const std::vector<std::string> INN_MORNING_LINES;

// ---- What the NPCs ask of the game's start-up, which installs its own (tests put doubles in
// their place).
namespace npc_hooks {

// The keeper's way out of the game. Default: nothing.
extern hook_slots::Hook<void(int where)> game_exit;

}  // namespace npc_hooks

}  // namespace gravindor
