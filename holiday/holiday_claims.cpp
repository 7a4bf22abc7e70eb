// The season's gifts: a present under each Christmas tree once a Christmas, and a ghost's cold
// coins once a Halloween, each remembered by a claim in the hero's flags (saved with the game),
// or only in memory while a cheat forces the season. Also a ghost's voice and chat lines.

#include <algorithm>

#include "audio/sounds.h"
#include "combat/rewards.h"
#include "core/game_context.h"
#include "hero/hero.h"
#include "world/maps.h"
#include "party/party.h"
#include "base/pyrandom.h"
#include "base/pyrules.h"
#include "base/rng.h"
#include "base/state_record.h"
#include "core/speaking.h"
#include "world_sound/world_sound.h"
#include "story/flags.h"
#include "holiday/holiday.h"
#include "holiday/holiday_detail.h"
#include "speech/voice.h"

namespace holiday {

// "%l" is the map's name, "%p" the hero.
const std::vector<std::string> GHOST_LINES = {
    "Boo! ...Sorry. Habit. I'm a friendly one, I promise.",
    "Oooooo! Was that scary? I have been practising all year.",
    "Don't mind me. I am only haunting %l. Quietly.",
    "Happy Halloween, %p! You are the first person tonight who hasn't screamed.",
    "This is the only time of year anyone talks to me. Thank you, truly.",
    "I lost my chains ages ago. Best thing that ever happened to me. So much easier to float.",
    "Candy goes straight through me. Such a waste. Keep yours.",
    "Mind your head, %p. The witch up there is a dreadful driver.",
    "Have you tried the fog? It is lovely and damp, just how I like it.",
    "I know a secret about %l, but I am far too shy to tell it.",
    "People say ghosts are cold. I am simply comfortable.",
    "Wooooo! Did I do it right? My cousin says I need more wail.",
    "I have been here longer than the walls, and I still have not found a good hiding place.",
    "If you hear humming in the night, that is only me. Nothing to worry about.",
    "Thank you for stopping, %p. Most folk just walk through me. It tickles.",
};
// The claim key seeds the generator that picks from these, so one ghost keeps the same line for
// the whole of one Halloween.
const std::vector<std::string> GHOST_GIFT_LINES = {
    "Here, take these. They are ghost coins, a little cold, but they spend just fine.",
    "I found these in the walls over the years. Please, have them. Ghosts have no pockets.",
    "A treat for being so kind. Cold coins from the other side. Do not tell the others.",
};
const std::vector<std::string> GHOST_BYE = {
    "Ooooo, come back and chat again!",
    "Stay spooky, %p!",
    "Happy haunting!",
};
// Looked up by name in the game's bag items list when a present is opened. A name with no entry
// there is passed over without a message.
const std::vector<std::string> POTIONS = {"a red potion", "a green potion", "a golden potion", "a bottle of elixir",
                                          "a bottle of holy water"};

// The claims made while a cheat forces a season: the saved ones are the player's flags, which a new
// game starts without, so these go with the game too.
std::set<std::string> _memory;

namespace {

// While a cheat forces a season its claims are kept apart from the saved ones.
bool forced() {
    // "none" and an empty cheat do not count as forced. This matches mode(), which gives no season
    // for the first and goes by the date for the second.
    return cheat == "christmas" || cheat == "halloween";
}

// The text goes into saved claim keys, so a change in how any value is written here would make
// earlier claims stop matching. Strings are taken without the quotes that dump() would add.
std::string number_text(const Json& v) {
    if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
    if (v.is_number_float()) return py::str(v.get<double>());
    return v.is_string() ? v.get<std::string>() : v.dump();
}

// "Mabel the friendly ghost" is announced as "Mabel". A record without a name speaks as "Ghost".
std::string speaker_of(const Json& d) {
    std::string name = d.is_object() && d.contains("name") ? number_text(d["name"]) : "Ghost";
    if (auto cut = name.find(" the friendly"); cut != std::string::npos) name.resize(cut);
    return name;
}

// Ghost speech passes a role and a speaker. Narration, such as the line about the coins, leaves
// both out.
void say(const std::string& line, const Json& role = nullptr, std::optional<std::string> who = std::nullopt) {
    gravindor::talk(line, {.role = role, .who = std::move(who)});
}

std::string substitute(const std::string& line) {
    return G && G->subs ? G->subs(line) : gravindor::subs(line);
}

}  // namespace

// Each season lies within one calendar month, so by the date the year cannot change halfway
// through and open a second claim. The new year in next season's key is what lets the gifts come
// round again.
int _year() {
    return game_clock::local_date().year;
}

// Coordinates 3, 4, 7 and 8 become "3,4,7,8", which tells two trees on one map apart. Fixtures of
// one kind without coordinates on the same map share a single claim.
std::string _claim_key(const std::string& kind, const gravindor::grid_map* loc, const Json& d) {
    std::string tiles;
    if (d.is_object() && d.contains("coords") && d["coords"].is_array())
        for (const Json& v : d["coords"]) tiles += (tiles.empty() ? "" : ",") + number_text(v);
    return gravindor::season_claim_flag(kind, _year(), detail::map_name(loc), tiles);
}

bool claimed(const std::string& kind, const gravindor::grid_map* loc, const Json& d) {
    const std::string k = _claim_key(kind, loc, d);
    if (forced()) return _memory.contains(k);
    // G must be set by this point. use_fixture() checks it before it calls either gift function.
    const auto& flags = G->player.flags;
    return std::find(flags.begin(), flags.end(), k) != flags.end();
}

void claim(const std::string& kind, const gravindor::grid_map* loc, const Json& d) {
    const std::string k = _claim_key(kind, loc, d);
    if (forced()) {
        _memory.insert(k);
        return;
    }
    auto& flags = G->player.flags;
    // The flags are a plain list, so the search keeps a repeated claim from adding a second copy.
    if (std::find(flags.begin(), flags.end(), k) == flags.end()) flags.push_back(k);
}

// Gives null when there is no context, no speech engine, no usable voice or an exception, so the
// ghost's line is still passed on, only without a role.
Json ghost_role(const Json& d) {
    static const char* const kPools[] = {"girls", "boys", "females", "males"};
    try {
        if (!G || !G->speech) return nullptr;
        std::int64_t w = 0;
        if (d.is_object() && d.contains("who")) w = py::int_of(d["who"]).value_or(0);
        const Json seed = d.is_object() && d.contains("name") ? d["name"] : Json("ghost");
        // The modulo keeps the index within the four pools even for a negative "who": 6 picks
        // "females" and -1 picks "males". A missing or unreadable "who" counts as 0.
        Json spec = G->speech->pick(kPools[py::mod(w, 4)], seed);
        if (!spec.is_object()) return nullptr;
        spec["length_scale"] = 1.42;
        return spec;
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::string ghost_line(const Json& d, const gravindor::grid_map* loc) {
    const std::string name = d.is_object() && d.contains("name") ? number_text(d["name"]) : "None";
    // The fresh random number in the seed lets the chat line change from one visit to the next,
    // unlike the gift, which is seeded by the claim key alone.
    pyrandom::PyRandom pick(name + py::repr(rng::random()));
    const std::string line = py::replace(pick.choice(GHOST_LINES), "%l", detail::map_name(loc));
    return substitute(line);
}

// The ghost chats on every visit. What follows depends on the claim: a farewell if it was already
// made, otherwise the coins.
void talk_ghost(gravindor::fixture& f) {
    const Json role = ghost_role(f.dict);
    const std::string who = speaker_of(f.dict);
    say(ghost_line(f.dict, f.location), role, who);
    if (claimed("ghost", f.location, f.dict)) {
        say(substitute(rng::choice(GHOST_BYE)), role, who);
        return;
    }
    // Claimed before anything is given, so a failure later cannot hand the coins out twice.
    claim("ghost", f.location, f.dict);
    // The key as seed gives the same draws for this ghost all season, so loading an earlier save
    // does not reroll them. The amount is drawn before the line, and swapping the two would change
    // both.
    pyrandom::PyRandom gift(_claim_key("ghost", f.location, f.dict));
    // The draw adds 0 to 24, so a level 5 hero gets 30 to 54 gold.
    const int gold = 15 + 3 * G->player.level + static_cast<int>(gift.randrange(25));
    say(gift.choice(GHOST_GIFT_LINES), role, who);
    gravindor::do_reward(gravindor::fighter(G->player), "gold", gold);
    // The hero has been paid by now, so a failure in the party's share must not cut off the
    // closing message.
    try {
        gravindor::distribute_gold_to_party(gold);
    } catch (const std::exception&) {
    }
    say("The ghost drops " + std::to_string(gold) + " gold into your hand. It is as cold as ice.");
}

void tree_present(gravindor::fixture& f) {
    if (claimed("gift", f.location, f.dict)) {
        say("Only crumpled wrapping paper lies under the tree now. You already opened your present from it.");
        return;
    }
    // As with the ghost, the claim comes before the rewards, so an error halfway through cannot
    // let the same tree pay again.
    claim("gift", f.location, f.dict);
    pyrandom::PyRandom gift(_claim_key("gift", f.location, f.dict));
    const int level = G->player.level;
    // The draw adds 0 to 59, so a level 5 hero finds 70 to 129 gold.
    const int gold = 30 + 8 * level + static_cast<int>(gift.randrange(60));
    std::vector<std::string> potions{gift.choice(POTIONS)};
    // About three presents in ten hold a second potion, which may be the same as the first. The
    // extra choice is drawn only then, so it also shifts the later experience draw.
    if (gift.random() < 0.3) potions.push_back(gift.choice(POTIONS));
    try {
        // The sound is only an extra: if it fails, the present is still opened.
        sounds::sound_play(sounds::special_item_sound, 0.25, 0.25);
    } catch (const std::exception&) {
    }
    // The tag carries the hero's name as the game says it.
    say("Among the presents at the foot of the tree is one with a tag that reads: To " + G->player.title() +
        ", with warmest wishes. You tear off the wrapping.");
    gravindor::do_reward(gravindor::fighter(G->player), "gold", gold);
    try {
        gravindor::distribute_gold_to_party(gold);
    } catch (const std::exception&) {
    }
    say("Inside are " + std::to_string(gold) + " gold coins!");
    for (const std::string& name : potions)
        if (Record item = gravindor::find_dict(name, G->bag_items_list)) gravindor::reward_item(*item, 1);
    // About one present in seven also gives experience, 60 points at level 5. No message is spoken
    // here for it.
    if (gift.random() < 0.15) gravindor::do_reward(gravindor::fighter(G->player), "xp", 20 + 8 * level);
}

bool use_fixture(gravindor::fixture& f) {
    // Guards the uses of G further down, in claimed(), claim() and both gift functions.
    if (!G) return false;
    // A tree must carry the season mark to hold a present, so one without it falls through and
    // returns false. A ghost needs no mark.
    if (f.kind == "xmas_tree" && is_season(f.dict)) {
        tree_present(f);
        return true;
    }
    if (f.kind == "ghost") {
        talk_ghost(f);
        return true;
    }
    return false;
}

}  // namespace holiday

namespace holiday {
namespace {
const state_record::Register holiday_claims_game_state = GRAVINDOR_STATE(
    "holiday::", Lasts::game, Stage::people, [] { holiday::_memory.clear(); }, _memory);
}  // namespace
}  // namespace holiday
