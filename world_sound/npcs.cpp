// Completing the NPC records before the people are built: a gender that stays the same from run
// to run, and starter mutterings by the kind of person.

#include <algorithm>

#include "base/pyrules.h"
#include "world_sound/world_sound.h"

namespace gravindor {

// Fills in missing keys of the NPC records from fixed tables. upgrade_npcs() goes through the
// records and writes into them, asking npc_gender_for() for the gender and default_mutter_kind()
// for a kind, which then selects the starter lines and, for some kinds, the gap. The outcome
// depends on nothing but the record and the tables, so the same record gives the same answer in
// another run. This table pairs exact ids with kinds and is consulted before the looser tests on
// id and name.
const std::vector<std::pair<std::string, std::string>> NPC_MUTTER_BY_ID = {
    {"queen", "queen"},
    {"innkeep1", "innkeep"},
    {"innkeep2", "innkeep"},
    {"npc_MBSQ65BF9vb", "innkeep"},
    {"armorer1", "armorer"},
    {"armorer2", "armorer"},
    {"weapons1", "weapons"},
    {"weapons2", "weapons"},
    {"shop1", "shop"},
    {"items2", "shop"},
    {"npc_MBSdR1hJwf2", "shop"},
    {"priest1", "priest"},
    {"chatty15", "priest"},
    {"chatty18", "priest"},
    {"recruiter1", "recruiter"},
    {"chatty8", "boy"},
    {"chatty13", "boy"},
    {"chatty12", "girl"},
    {"chatty9", "lady"},
    {"chatty10", "man"},
    {"chatty14", "old man"},
    {"npc_MBSwL8TNy6p", "old man"},
    {"npc_MBSVLcQ2vdu", "old lady"},
    {"npc_MBSRKqEqvd9", "bartender"},
    {"npc_MBSgTHSJ4oO", "bartender"},
    {"npc_MBSFzei5RRl", "bartender"},
    {"tavern_waitress", "bartender"},
};

// Looked up by the kind from default_mutter_kind(). "guard" and "tower" come from its tests on
// name and id, not from the id table. A kind without an entry here would get an empty list.
const std::map<std::string, std::vector<std::string>> NPC_MUTTER_DEFAULTS = {
    {"queen",
     {"Such heavy times for the kingdom.", "Where is my brave knight when I need them?",
      "The crown weighs more every year.", "Hmm, the letters are piling up again."}},
    {"innkeep",
     {"Clean sheets, clean sheets, always clean sheets.", "Somebody left the stew on again.",
      "A bed is all most folk really want.", "The fire needs another log."}},
    {"armorer",
     {"A little more polish and it will shine.", "Good steel, honest work.", "Dented again. Always dented.",
      "Hold still, you stubborn buckle."}},
    {"weapons",
     {"Sharp enough to split a hair.", "Balance is everything.",
      "That blade wants another pass on the stone.", "No customers yet, but the day is young."}},
    {"shop",
     {"Now where did I put the ledger?", "Three potions, four, five. Good.", "Prices go up, never down.",
      "Fresh stock, fresh stock."}},
    {"priest",
     {"May the song carry us all safely home.", "The old hymns were better, in truth.",
      "Gentle winds, gentle hearts.", "Quiet now. Listen to the music beneath the quiet."}},
    {"recruiter",
     {"Plenty of fine folk out there, if you know how to ask.", "Honest work for honest hands.",
      "Hm, that one has a good look about them."}},
    {"guard",
     {"Nothing to report. Nothing ever to report.", "My feet ache.",
      "Keep your eyes open, keep your spear steady.", "Quiet watch tonight.", "I could use a hot meal."}},
    {"tower",
     {"Long road, long watch.", "I see far from up here. Nothing worth seeing.",
      "Cold wind from the north again.", "Stay sharp. Stay sharp."}},
    {"bartender",
     {"Wipe the bar, wipe the bar.", "Another round, and another round.",
      "Heard that one before, and the one before that.", "Watch the glassware."}},
    {"boy",
     {"Hmm hmm hm, tra la la.", "I bet I could climb that wall.", "Is it dinner time yet?",
      "Race you! Oh. Nobody here."}},
    {"girl",
     {"Hm, la la la.", "I wonder what's for supper.", "Maybe if I tie it this way.", "Where did he get to?"}},
    {"lady",
     {"Oh, that husband of mine.", "I really must get to the market.", "Such a lovely day, really.",
      "Now where did I leave my basket?"}},
    {"old man",
     {"Back in my day, the roads were safer.", "My knees know when it will rain.", "Hm. Hm. Yes, yes.",
      "Young folk, always rushing."}},
    {"old lady",
     {"Kids these days.", "Where are my spectacles?", "Mind your manners, mind your manners.",
      "Hmph. The draft in here."}},
    {"man",
     {"What a day. What a day.", "I should be getting home soon.", "Hm, did I leave the gate open?",
      "Quiet tonight."}},
    {"traveler", {"Long way yet to go.", "Hm, was that the road to the left?", "My boots are worn through."}},
};

// The low and high ends of the gap. Kinds left out, such as "guard", get no mutter_gap key. The
// values are cast to int when written, so a fraction would be cut off: 12.5 would become 12.
const std::map<std::string, std::array<double, 2>> NPC_MUTTER_GAP_BY_KIND = {
    {"queen", {35, 75}},   {"priest", {25, 60}},  {"shop", {20, 50}},
    {"weapons", {20, 50}}, {"armorer", {20, 50}}, {"innkeep", {20, 50}},
};

namespace {

// The last five of each list are first names of the demo world's people whose names carry no
// role word.
const std::vector<std::string> kFemaleWords = {
    "girl",     "lady",    "sister",   "priestess", "mother", "woman",  "princess", "queen",
    "waitress", "barmaid", "mistress", "marta",     "greta",  "maudie", "tamsin",   "wren"};
// Searched after the female words, as some of these sit inside them: "woman" holds "man" and
// "princess" holds "prince".
const std::vector<std::string> kMaleWords = {"boy",  "man",  "prince",  "father", "brother",
                                             "lord", "king", "barkeep", "guard",  "odo",
                                             "bram", "hobb", "kael",    "dunstan"};

// str() of a record value: a text as it is, a missing one as "None", anything else as printed.
std::string text_of_value(const Json& d, const char* key) {
    auto it = d.find(key);
    if (it == d.end()) return "None";
    if (it->is_string()) return it->get<std::string>();
    // Must come before is_number(), which is true for integers too and would send them through the
    // double branch.
    if (it->is_number_integer()) return py::str(it->get<std::int64_t>());
    if (it->is_number()) return py::str(it->get<double>());
    if (it->is_boolean()) return it->get<bool>() ? "True" : "False";
    if (it->is_null()) return "None";
    // Arrays and objects end up here, as their JSON text.
    return it->dump();
}


// A missing name gives empty text, which matches no word. A name that is present but null goes
// through text_of_value() and becomes "none".
std::string lower_name(const Json& d) {
    auto it = d.find("name");
    if (it == d.end()) return "";
    return py::lower(text_of_value(d, "name"));
}

// The value must be an array: "types" given as the bare text "minstrel" does not count. Entries
// that are not text are passed over.
bool has_minstrel_type(const Json& d) {
    auto it = d.find("types");
    if (it == d.end() || !it->is_array()) return false;
    return std::any_of(it->begin(), it->end(),
                       [](const Json& t) { return t.is_string() && t == "minstrel"; });
}

}  // namespace

// Tries three sources in turn: a valid "gender" in the record, a word found anywhere in the
// lower-cased name, then the lowest bit of the id's checksum. The words match inside longer ones,
// so "Norman" is male through "man". The checksum is fixed for a given id, which keeps the answer
// steady between runs. Records without an id share the text "None" and so the same last answer.
std::string npc_gender_for(const Json& d) {
    if (auto g = d.find("gender"); g != d.end() && g->is_string() && (*g == "male" || *g == "female"))
        return g->get<std::string>();
    std::string name = lower_name(d);
    for (const auto& w : kFemaleWords)
        if (name.find(w) != std::string::npos) return "female";
    for (const auto& w : kMaleWords)
        if (name.find(w) != std::string::npos) return "male";
    return (py::crc32(text_of_value(d, "id")) & 1U) ? "female" : "male";
}

// The order decides: an exact id wins over the prefix, and the prefix over the name. Someone with
// the id "tower_guard2" and the name "Guard" therefore gets "tower". With no match there is no
// kind, and upgrade_npcs() writes an empty list.
std::optional<std::string> default_mutter_kind(const Json& d) {
    std::string id = text_of_value(d, "id");
    for (const auto& [key, kind] : NPC_MUTTER_BY_ID)
        if (key == id) return kind;
    if (id.starts_with("tower_guard")) return "tower";
    if (lower_name(d).find("guard") != std::string::npos) return "guard";
    return std::nullopt;
}

// Running it again over the same records changes nothing, since "gender" and "mutters" are present
// after the first run.
void upgrade_npcs(const std::vector<Record>& dicts) {
    for (const Record& rec : dicts) {
        // Null entries and values that are not objects are left alone, as the key lookups below
        // need an object.
        if (!rec || !rec->is_object()) continue;
        Json& d = *rec;
        // Tests for the key, not its value, so a gender other than "male" or "female" is kept as
        // it stands.
        if (!d.contains("gender")) d["gender"] = npc_gender_for(d);
        // The empty list makes the next test skip the minstrel, who thus gets neither starter
        // lines nor a gap. mutterings() passes over people with no lines.
        if (!d.contains("mutters") && has_minstrel_type(d)) d["mutters"] = Json::array();
        // A record that brings its own lines also gets no mutter_gap from here.
        if (d.contains("mutters")) continue;
        auto kind = default_mutter_kind(d);
        Json lines = Json::array();
        if (kind) {
            if (auto it = NPC_MUTTER_DEFAULTS.find(*kind); it != NPC_MUTTER_DEFAULTS.end())
                for (const auto& line : it->second) lines.push_back(line);
        }
        // Written even when empty, so the key is there whether or not a kind was found.
        d["mutters"] = std::move(lines);
        // A "shop" person gets [20, 50]. A gap already in the record stays, even when the lines
        // were just filled in.
        if (kind && !d.contains("mutter_gap")) {
            if (auto it = NPC_MUTTER_GAP_BY_KIND.find(*kind); it != NPC_MUTTER_GAP_BY_KIND.end())
                d["mutter_gap"] =
                    Json::array({static_cast<int>(it->second[0]), static_cast<int>(it->second[1])});
        }
    }
}

}  // namespace gravindor
