/*
 * Chooses what allies say, both unprompted during play and when the player talks to them. The
 * timer adds up the time between ticks; once its gap is used up, a random living party member
 * speaks, an urgent need coming before a remark about the place, and a new gap is drawn. The
 * conversation menu answers questions and shares the place remarks with the timer. Needs and
 * traits are read from the roster entry, while the answer about feelings comes from the monster
 * object handed in with it.
 */
#include <cmath>

#include "core/game_state.h"
#include "world/maps.h"
#include "menus/menus.h"
#include "party/party.h"
#include "party/party_detail.h"
#include "base/pyrules.h"
#include "base/rng.h"
#include "world/world_objects.h"
#include "tables/string_utilities.h"

namespace gravindor {

using namespace party_detail;

namespace {

using Lines = std::vector<std::string>;

// The pools for urgent needs, one for each answer of ally_urgent_need. One line is drawn at
// random, so no pool may be left empty.
const Lines kPoisonNeed = {"I feel sick...", "Ugh, this poison is really getting to me.",
                           "I need something for this poison soon."};
const Lines kHpNeed = {"I'm hurting pretty bad.", "I could really use some healing soon.",
                       "We should be careful, I'm not doing so well."};
const Lines kMpNeed = {"I'm almost out of magic.", "I need to rest up my mana soon.",
                       "My spells won't last much longer."};

// The pools for places. Towns have one for each of two traits and a neutral one; caves and forests
// have one trait pool and a neutral one.
const Lines kLovesTowns = {"I love it here, so much going on!", "Towns like this always lift my spirits."};
const Lines kHatesTowns = {"Too many people, too much noise. I hate towns.",
                           "Can we hurry through? I don't like crowds."};
const Lines kTown = {"Nice to be back in town for a bit.", "Towns are alright, I suppose."};
const Lines kFearsCaves = {"I really don't like it down here...", "This place gives me the chills."};
const Lines kDungeon = {"Careful in here, dungeons are unpredictable.",
                        "Stay sharp, who knows what's lurking here."};
const Lines kLovesForests = {"I could wander out here forever.",
                             "There's something peaceful about the open road."};
const Lines kOutdoors = {"Nice to get some open air.", "The road goes on, doesn't it?"};
const Lines kElsewhere = {"Just thinking about home.", "Wonder what's next for us.",
                          "Quiet moment, for once."};

// The pools for the question "How do you feel?", kept apart from the urgent ones above because
// they also cover curses and good health.
const Lines kPoisoned = {"I feel really sick...", "This poison is really getting to me.",
                         "I don't feel well at all."};
const Lines kCursed = {"I feel hopeless...", "This curse weighs on me.", "Something feels very wrong."};
const Lines kExcellent = {"I'm in excellent health!", "Never felt better.", "I'm doing great."};
const Lines kBadShape = {"I'm in bad shape, we should be careful.", "I'm really hurting.",
                         "I don't know how much more of this I can take."};
const Lines kLittleHurt = {"I'm a little hurt, but I'll manage.",
                           "I've taken some damage, but I'm still standing.", "Nothing I can't handle."};
const Lines kAlright = {"I'm doing alright.", "A few scrapes, nothing serious.", "I'm holding up fine."};

// The longest time between two ticks that still counts as unbroken play, in milliseconds.
constexpr double kFlushGapMs = 1500;

}  // namespace

// The first match wins, so a poisoned ally with low health reports only the poison. Missing values
// lean towards no need: without hp the ally counts as unhurt, and without max_mp as having no
// magic. If max_mp is there but mp is not, mp counts as 0 and is reported.
std::optional<std::string> ally_urgent_need(const ally_entry* entry) {
    if (!entry || !entry->is_alive()) return std::nullopt;
    if (entry->poison && entry->poison->value() != 0) return "poison";
    double m = entry->max_hp ? entry->max_hp->value() : 1;
    // The limit is included: 30 of 100 is a need, 31 is not. A maximum of 0 is skipped, as 0 <= 0
    // would otherwise report a need.
    if (m != 0 && (entry->hp ? entry->hp->value() : m) <= 0.3 * m) return "hp";
    double k = entry->max_mp ? entry->max_mp->value() : 0;
    // With a maximum of 20 the need starts at 3.
    if (k != 0 && (entry->mp ? entry->mp->value() : 0) <= 0.15 * k) return "mp";
    return std::nullopt;
}

// Expects an answer of ally_urgent_need; whatever is neither "poison" nor "hp" gets the magic
// lines.
std::string ally_urgent_line(const std::string& need) {
    if (need == "poison") return rng::choice(kPoisonNeed);
    if (need == "hp") return rng::choice(kHpNeed);
    return rng::choice(kMpNeed);
}

// The first matching kind of place decides, town before dungeon before overworld. With no
// location, or a place of another kind, the general lines are used.
std::string ally_flavor_line(const ally_entry& entry) {
    const grid_map* here = player.location;
    const Lines* row = &kElsewhere;
    if (here && here->flag("town") == 1) {
        std::optional<std::string> t = entry.trait("towns");
        // An ally with no "towns" trait gives an empty optional, which equals neither text and so
        // ends at the neutral lines.
        row = t == "loves_towns" ? &kLovesTowns : t == "hates_towns" ? &kHatesTowns : &kTown;
    } else if (here && here->flag("dungeon") == 1) {
        row = entry.trait("caves") == "fears_caves" ? &kFearsCaves : &kDungeon;
    } else if (here && dynamic_cast<const overworld*>(here)) {
        row = entry.trait("forests") == "loves_forests" ? &kLovesForests : &kOutdoors;
    }
    return rng::choice(*row);
}

void do_ally_ambient_chatter() {
    std::vector<std::string> awake;
    for (const std::string& name : player.party) {
        const ally_entry* entry = player.roster.find(name);
        // A party name without a roster entry is passed over like a dead ally.
        if (entry && entry->is_alive()) awake.push_back(name);
    }
    if (awake.empty()) return;
    // Holds a shared pointer, so the entry outlives the speech even if the roster drops it
    // meanwhile. It cannot be null, since the name was found in the loop above.
    ally_entry_ptr entry = player.roster.find_ptr(rng::choice(awake));
    std::optional<std::string> need = ally_urgent_need(entry.get());
    ally_speak(*entry, need ? ally_urgent_line(*need) : ally_flavor_line(*entry));
}

void chatter_timer::start(double now_ms) {
    last_ = now_ms;
    accumulated_ = 0;
    // The first gap is 90 to 300 seconds, kept in milliseconds, whatever the party's state; later
    // ones come from draw_gap.
    gap_ = static_cast<double>(rng::randint(90, 300)) * 1000;
}

void chatter_timer::tick(double now_ms) {
    double elapsed = now_ms - last_;
    // Moved forward on each tick, also after a long pause, so that the pause is measured once and
    // the next tick counts normally again.
    last_ = now_ms;
    // A pass held up by a menu, a battle or a scene starts the walk over.
    if (elapsed > kFlushGapMs)
        accumulated_ = 0;
    else
        accumulated_ += elapsed;
    if (accumulated_ < gap_) return;
    // Cleared before the conditions are tested: a remark that falls due in a menu, a battle or a
    // scene is dropped, not held back, and a whole new gap begins.
    accumulated_ = 0;
    if (setup.enhanced_voicing && setup.ally_chatter && !player.party.empty() && !in_combat() &&
        !player.in_menu && !player.in_cutscene)
        do_ally_ambient_chatter();
    draw_gap();
}

// Waits 90 to 150 seconds if anyone in the party has an urgent need, otherwise 200 to 300. The
// party is looked at only when the gap is drawn, so an ally poisoned halfway through does not
// shorten the current wait.
void chatter_timer::draw_gap() {
    bool someone_needs = false;
    for (const std::string& name : player.party) {
        const ally_entry* entry = player.roster.find(name);
        if (entry && ally_urgent_need(entry)) someone_needs = true;
    }
    gap_ = static_cast<double>(someone_needs ? rng::randint(90, 150) : rng::randint(200, 300)) * 1000;
}

std::string ally_who_are_you_line(const ally_entry& entry) {
    if (entry.is_special()) {
        Record record = story_record(entry.name);
        // A story ally without a record gets an empty list and so falls through to the plain
        // sentence below.
        std::vector<std::string> descriptions = record ? texts(json_at(*record, "descriptions")) : Lines{};
        if (!descriptions.empty()) return rng::choice(descriptions);
        return entry.name + " travels with the party.";
    }
    // Two cases end here: the save had no backstory key, or it had one that held none.
    if (!entry.backstory || !*entry.backstory) return "I'm " + entry.name + ".";
    return py::replace(**entry.backstory, "%ally", entry.name);
}

// Poison outranks a curse, and both outrank health. In the hp pair, index 0 is the current value
// and index 1 the maximum.
std::string ally_feeling_line(const ally_entry&, const monster& ally) {
    if (ally.poison) return rng::choice(kPoisoned);
    if (ally.cursed) return rng::choice(kCursed);
    double m = ally.hp[1];
    // A maximum of 0 counts as full health and avoids the division.
    double ratio = m == 0 ? 1.0 : ally.hp[0] / m;
    if (ratio >= 1) return rng::choice(kExcellent);
    // The lower limit must be tested first, or 0.5 would catch it too. With a maximum of 80, 20 is
    // bad shape, 40 a little hurt and 41 alright.
    if (ratio <= 0.25) return rng::choice(kBadShape);
    if (ratio <= 0.5) return rng::choice(kLittleHurt);
    return rng::choice(kAlright);
}

// Asks again after each answer until the player picks "Nevermind" or goes back. Spells, abilities
// and place are read afresh on each round.
void ally_conversation_menu(ally_entry& entry, const monster& ally) {
    while (true) {
        std::vector<std::string> spells = ally_known_spells(&entry);
        std::vector<std::string> abilities = ally_known_abilities(&entry);
        std::string place = player.location ? player.location->name() : std::string();
        std::string about_place = "How do you like " + place + "?";
        std::vector<std::string> questions = {"Who are you?"};
        // Offered only when there is something to name, so the answer never has to list nothing.
        if (!spells.empty()) questions.push_back("What spells do you know?");
        if (!abilities.empty()) questions.push_back("What can you do?");
        questions.push_back(about_place);
        questions.push_back("How do you feel?");
        questions.push_back("Nevermind");

        std::optional<int> pick =
            scroll_menu(questions, true, "What would you like to ask " + entry.name + "?");
        if (!pick || *pick < 1 || *pick > static_cast<int>(questions.size())) return;
        // Matched by text below because the optional questions shift the numbers: choice 2 is the
        // spells for one ally and the place for another who has neither spells nor abilities.
        const std::string& asked = questions[static_cast<size_t>(*pick - 1)];
        if (asked == "Nevermind") return;

        auto spoken = [](const std::vector<std::string>& names) {
            std::vector<std::string> out;
            for (const std::string& n : names) out.push_back(spoken_name(n));
            return string_utilities::english_list(out);
        };
        std::string answer;
        if (asked == "Who are you?")
            answer = ally_who_are_you_line(entry);
        else if (asked == "What spells do you know?")
            answer = "I know how to cast " + spoken(spells) + ".";
        else if (asked == "What can you do?")
            answer = "I can " + spoken(abilities) + ".";
        else if (asked == "How do you feel?")
            answer = ally_feeling_line(entry, ally);
        else
            answer = ally_flavor_line(entry);
        ally_speak(entry, answer);
    }
}

}  // namespace gravindor
