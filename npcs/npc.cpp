// The NPC record: construction from npcs.json, the derived gender, age and role, the voice and the
// way an NPC speaks; also the slots of the keeper and the priest, which the start-up fills.
#include "npcs/npc.h"

#include <algorithm>
#include <cmath>

#include "audio/mixer.h"
#include "art2d/portraits.h"
#include "audio/sounds.h"
#include "base/game_clock.h"
#include "core/game_state.h"
#include "base/hook_slots.h"
#include "world/maps.h"
#include "menus/menus.h"
#include "npcs/greetings.h"
#include "party/party.h"
#include "base/pyrules.h"
#include "base/rng.h"
#include "base/state_record.h"
#include "sensing/sensing.h"
#include "core/speaking.h"
#include "world_sound/world_sound.h"
#include "npcs/avatar.h"
#include "speech/voice.h"
#include "story/lines.h"
#include "tables/tables.h"
#include "window/window.h"

namespace gravindor {

Registry<npc> all_npcs;
// Holds only people of type chatty and minstrels, whereas all_npcs holds everyone constructed.
Registry<npc> chatty_list;
// Each person puts itself on these as it is made and takes itself off as it goes, so the world's
// clearing empties them; emptied by hand, a person still standing would be lost from them.
const state_record::Register npc_lists_state = GRAVINDOR_STATE_KEPT(
    "gravindor::",
    "each person adds itself when made and leaves when destroyed; the world's clearing empties them",
    all_npcs, chatty_list);

const std::vector<std::string> INN_NIGHT_LINES = {"Goodnight, everyone.", "Finally, a real bed.",
                                                  "Wake me if anything happens.",
                                                  "I'm asleep the moment my head hits the pillow."};
const std::vector<std::string> INN_MORNING_LINES = {
    "I could really go for some breakfast.", "Ready to get back on the road!",
    "Hmph. I'd rather still be asleep.", "Let's get moving, adventure awaits.",
    "I wish we were somewhere far warmer than this."};

namespace npc_hooks {

hook_slots::Hook<void(int)> game_exit = hook_slots::unset<void(int)>("npc_hooks::game_exit");

const hook_slots::Register npc_slots = GRAVINDOR_HOOK_SLOTS("npc_hooks::", game_exit);
}  // namespace npc_hooks

namespace {

bool contains_any(const std::string& s, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (s.find(w) != std::string::npos) return true;
    return false;
}

// Does not return, so callers may use the checked value right after it. A record with id "x1" and
// no talk gives: npc "x1": key "talk" holds nothing, expected a value (the key is required).
[[noreturn]] void bad(const Record& d, const std::string& key, const std::string& expected) {
    std::string who = d && d->contains("id") ? d->at("id").dump() : "?";
    std::string found = d && d->contains(key) ? d->at(key).dump() : "nothing";
    throw WorldDataError("npc " + who + ": key \"" + key + "\" holds " + found + ", expected " + expected);
}

// A number or the text of one, as a real number; nothing otherwise.
std::optional<double> as_real(const Json& v) {
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) {
        try {
            std::size_t used = 0;
            std::string s = v.get<std::string>();
            // stod stops at the first character it cannot use and throws when there is no number
            // at all. Only blanks may follow: "2.5 " gives 2.5, "2.5m" gives nothing, and a throw
            // is caught and gives nothing too.
            double x = std::stod(s, &used);
            while (used < s.size() && std::isspace(static_cast<unsigned char>(s[used]))) ++used;
            if (used == s.size()) return x;
        } catch (const std::exception&) {
        }
    }
    return std::nullopt;
}

// int() of a number or of the text of a whole number.
std::optional<long long> as_whole(const Json& v) {
    // Json does not count true and false as numbers, so they need a case of their own. Fractions
    // are cut toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number_integer()) return v.get<long long>();
    if (v.is_number()) return static_cast<long long>(std::trunc(v.get<double>()));
    if (v.is_string()) {
        auto n = py::int_of_text(v.get<std::string>());
        if (n) return *n;
    }
    return std::nullopt;
}

// Lets ids and names be written as numbers: 7 becomes "7". Values that are neither text nor whole
// numbers appear as their JSON text.
std::string text_of(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    return v.dump();
}

bool blank(const std::string& s) {
    // An empty text counts as blank too. The unsigned parameter matters, since isspace is
    // undefined for negative values, which bytes beyond ASCII can have as plain char.
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace

// One text makes one line, and an empty one makes none. In a list, entries that are not text are
// skipped while empty texts are kept. Anything else, null included, gives no lines, which callers
// use for a missing "talk".
std::vector<std::string> talk_lines(const Json& talk) {
    std::vector<std::string> out;
    if (talk.is_string()) {
        if (!talk.get<std::string>().empty()) out.push_back(talk.get<std::string>());
    } else if (talk.is_array()) {
        for (const auto& line : talk)
            if (line.is_string()) out.push_back(line.get<std::string>());
    }
    return out;
}

std::pair<std::string, bool> infer_npc_gender_and_age(const std::string& name) {
    std::string n = npc_detail::ascii_lower(name);
    bool child = contains_any(n, {"boy", "girl"});
    // The female words must be tested first, because "woman" contains "man" and "princess"
    // contains "prince".
    if (contains_any(n, {"girl", "lady", "sister", "priestess", "mother", "woman", "princess", "queen",
                         "waitress", "barmaid", "mistress"}))
        return {"female", child};
    if (contains_any(n, {"boy", "man", "prince", "father", "brother", "lord", "king", "barkeep"}))
        return {"male", child};
    // A name that tells nothing gets a random gender, so it can differ from one construction to
    // the next unless the record states it.
    return {rng::below(2) == 0 ? "male" : "female", child};
}

// The first match wins: someone of types "inn" and "shop" is a shopkeeper, whatever their order in
// the record. The role steers greetings and the portrait, while services go by the types
// themselves.
std::string infer_npc_role(const std::vector<std::string>& types) {
    auto has = [&](const char* w) { return std::find(types.begin(), types.end(), w) != types.end(); };
    if (has("gamesave")) return "queen";
    if (has("shop")) return "shopkeeper";
    if (has("inn")) return "innkeeper";
    if (has("priest")) return "priest";
    if (has("recruiter")) return "recruiter";
    return "townsperson";
}

bool npc::has_type(std::string_view word) const {
    return std::find(types.begin(), types.end(), word) != types.end();
}

namespace {
// The constructor has checked that the key exists. With three maps 0 to 2 are accepted; 1.0 is
// refused because it is not stored as a whole number. The pointer leads into world_list, so that
// list must not move its maps while people refer to them.
grid_map* map_of(const Record& d) {
    const Json& w = d->at("world");
    auto n = w.is_number_integer() ? std::optional<long long>(w.get<long long>()) : std::nullopt;
    if (!n || *n < 0 || static_cast<std::size_t>(*n) >= world_list.size())
        bad(d, "world", "the number of a map (0 to " + std::to_string(world_list.size()) + " less one)");
    return &world_list[static_cast<std::size_t>(*n)];
}

Tile tile_of(const Record& d) {
    const Json& c = d->at("coords");
    if (!c.is_array() || c.size() < 2 || !c[0].is_number() || !c[1].is_number()) bad(d, "coords", "[x, y]");
    // Fractions are cut off, and values after the second are ignored.
    return {c[0].get<int>(), c[1].get<int>()};
}
}  // namespace

// Builds the person from its record, checking as it goes. The base class is initialised before the
// body can refuse a bad record, so the name expression must cope with a null record by itself.
npc::npc(Record d)
    : item(d && d->is_object() && d->contains("name") ? text_of(d->at("name")) : "", nullptr, {0, 0}) {
    if (!d || !d->is_object()) throw WorldDataError("npc record is not an object");
    for (const char* key : {"world", "coords", "name", "talk", "types", "id"})
        if (!d->contains(key)) bad(d, key, "a value (the key is required)");
    // A const reference: reading a missing key with [] is undefined here, which is why optional
    // keys are tested with contains or read with value.
    const Json& rec = *d;

    // place and ground loops
    location = map_of(d);
    Tile start = tile_of(d);
    set_coords(start);
    home = start;
    ground1_sound = sounds::npc_below;
    ground2_sound = sounds::npc_above;

    // types first, so that minstrels take their own defaults
    if (!rec["types"].is_array()) bad(d, "types", "a list of words");
    for (const auto& t : rec["types"])
        if (t.is_string()) types.push_back(t.get<std::string>());
    minstrel = has_type("minstrel");
    auto rec_range = rec.contains("range") ? as_real(rec["range"]) : std::nullopt;
    // A number, or text holding one, overrides the default. The default depends on minstrel, so
    // the types have to be read before this.
    range = rec_range ? *rec_range : (minstrel ? MINSTREL_RANGE : OBJECT_DETECTION_RANGE);
    auto rec_hold = rec.contains("hold") ? as_real(rec["hold"]) : std::nullopt;
    hold = rec_hold ? *rec_hold : (minstrel ? MINSTREL_HOLD : 0.0);
    min_level = rec.value("min_level", Json(nullptr));

    name = text_of(rec["name"]);
    passable = 0;
    lines = talk_lines(rec["talk"]);
    enter_msg.reset();
    reward = 0;
    silent = 0;
    sound_time = {game_clock::wall_time(), 1.5};
    hit_sound = sounds::blocked_sound;
    id = text_of(rec["id"]);
    dict = d;
    destroyed = false;

    // only chatty people and minstrels wander
    bool chatty = has_type("chatty");
    if (rec.contains("wander") && py::truthy(rec["wander"]) && (chatty || minstrel)) {
        const Json& w = rec["wander"];
        // Stays 0 when "wander" is not an object or names no distance, and the person then stands
        // still. A distance that cannot be read is an error, but one of 0 or less is not.
        long long dist = 0;
        if (w.is_object() && w.contains("distance")) {
            auto n = as_whole(w["distance"]);
            if (!n) bad(d, "wander", "a distance that is a whole number");
            dist = *n;
        }
        if (dist > 0) {
            std::string pace = w.is_object() && w.contains("pace") && w["pace"].is_string()
                                   ? w["pace"].get<std::string>()
                                   : "normal";
            wander = Json{{"distance", dist}, {"pace", pace}};
        }
    }
    // a seated or station player stays by its instrument
    try {
        // The look is worked out here only to learn which instrument is held. If that fails, the
        // exception is swallowed and wander stays as set above.
        Json look = avatar::look_from(
            rec.value("look", Json(nullptr)),
            rec.contains("name") && rec["name"].is_string() ? rec["name"].get<std::string>() : "", types,
            rec.contains("gender") && rec["gender"].is_string() ? rec["gender"].get<std::string>()
                                                                : std::string{},
            false);
        if (look.contains("holds") && look["holds"].is_object() && look["holds"].contains("kind")) {
            const Json& kind = look["holds"]["kind"];
            if (kind.is_string()) {
                std::string k = kind.get<std::string>();
                bool seated = std::find(avatar::SEATED_PLAYERS.begin(), avatar::SEATED_PLAYERS.end(), k) !=
                              avatar::SEATED_PLAYERS.end();
                bool station = std::find(avatar::STATION_PLAYERS.begin(), avatar::STATION_PLAYERS.end(), k) !=
                               avatar::STATION_PLAYERS.end();
                if (seated || station) wander = nullptr;
            }
        }
    } catch (const std::exception&) {
    }

    bowing = false;
    dances = rec.value("dances", Json(nullptr));
    next_move = game_clock::wall_time() + rng::uniform(1.0, 4.0);

    auto [g, child] = infer_npc_gender_and_age(name);
    gender = g;
    is_child = child;
    // Only the two known words override what the name suggested. This has to come before the voice
    // is chosen, since get_piper picks its pool by gender.
    if (rec.contains("gender") && rec["gender"].is_string()) {
        std::string rg = rec["gender"].get<std::string>();
        if (rg == "male" || rg == "female") gender = rg;
    }

    reach = 1;
    if (rec.contains("reach") && py::truthy(rec["reach"])) {
        auto n = as_whole(rec["reach"]);
        // Clamped while still wide, so the narrowing to int cannot overflow: 0 or less becomes 1
        // and huge values 1048576. Unreadable text leaves the reach at 1.
        if (n) reach = static_cast<int>(std::clamp<long long>(*n, 1, 1 << 20));
    }

    if (rec.contains("mutters") && py::truthy(rec["mutters"])) {
        const Json& m = rec["mutters"];
        if (m.is_number()) bad(d, "mutters", "a list of lines");
        // Turns a value into text and drops it when it is blank, so mutters ends up without empty
        // lines.
        auto keep = [&](const Json& v) {
            std::string s = text_of(v);
            if (!blank(s)) mutters.push_back(s);
        };
        if (m.is_array())
            for (const auto& v : m) keep(v);
        else if (m.is_string())
            for (char c : m.get<std::string>()) keep(Json(std::string(1, c)));
        else
            keep(m);
    }

    {
        // These bounds serve when the record gives no gap. A list replaces them; a value that is
        // no list, or one unreadable entry in it, discards the whole setting for the MUTTER_GAP
        // constants.
        std::vector<double> gap{15, 40};
        bool numeric = true;
        if (rec.contains("mutter_gap") && py::truthy(rec["mutter_gap"])) {
            const Json& g2 = rec["mutter_gap"];
            gap.clear();
            if (!g2.is_array())
                numeric = false;
            else
                for (const auto& v : g2) {
                    auto x = as_real(v);
                    if (!x) {
                        numeric = false;
                        break;
                    }
                    gap.push_back(*x);
                }
            if (gap.empty()) numeric = false;
        }
        if (numeric) {
            // The smallest and largest entries count, not their order: 30, 10, 20 gives 10 and 30
            // before scaling. The floors differ by 2, so when both scaled values lie under them
            // there is still a span to draw from.
            auto [lo, hi] = std::minmax_element(gap.begin(), gap.end());
            mutter_gap = {std::max(MUTTER_GAP_MIN, *lo * MUTTER_GAP_SCALE),
                          std::max(MUTTER_GAP_MIN + 2, *hi * MUTTER_GAP_SCALE)};
        } else {
            mutter_gap = {std::max(MUTTER_GAP_MIN, MUTTER_GAP[0] * MUTTER_GAP_SCALE),
                          MUTTER_GAP[1] * MUTTER_GAP_SCALE};
        }
    }

    role = infer_npc_role(types);
    // get_piper reads id, gender and is_child, so those must be set by now. It is asked only when
    // the record names no voice.
    piper = rec.contains("piper") ? rec["piper"] : get_piper();

    // registries and the opening in the walls
    item_list.add(this);
    npc_list.add(this);
    Json& holes = location->field("wall_holes");
    if (!holes.is_array()) holes = Json::array();
    Json tile = Json::array({start[0], start[1]});
    // Tells whether this person put the tile on the list. If another entry for the same tile was
    // there already, it is false and the tile is not added twice.
    hole_added = std::find(holes.begin(), holes.end(), tile) == holes.end();
    if (hole_added) holes.push_back(tile);
    all_npcs.add(this);

    // Drawn once here, so a person repeats the same refusal for as long as it exists. The message
    // tables must be filled before people are made.
    curse_msg = rng::choice(tables::curse_messages);
    frog_msg = rng::choice(tables::frog_messages);
    if (chatty || minstrel) chatty_list.add(this);

    // mutterers and minstrels have no ground loop of their own
    if (!mutters.empty() || minstrel) ground1_sound = ground2_sound = mixer::Sound();
    // Follows the clearing above, so that a ground sound set for this person is not wiped. The
    // minstrel's pairing below must in turn come after it.
    apply_custom_sounds(*this, rec);
    if (minstrel && !(ground1_sound && ground2_sound)) {
        // A minstrel with one loop uses it both above and below; with neither, both stay empty.
        mixer::Sound one = ground1_sound ? ground1_sound : ground2_sound;
        ground1_sound = ground2_sound = one;
    }

    if (!minstrel) return;
    if (rec.contains("songs") && rec["songs"].is_array())
        for (const auto& p : rec["songs"])
            if (p.is_string())
                if (const mixer::Sound* s = sounds::all_sfx.find(p.get<std::string>())) songs.push_back(*s);
    // Song names that all_sfx does not know were skipped, so the list can be empty even when the
    // record names some. The ground loop then serves as the only song, if there is one.
    if (songs.empty() && ground1_sound) songs.push_back(ground1_sound);
    if (rec.contains("season_songs") && rec["season_songs"].is_object()) season_paths = rec["season_songs"];
}

// Counterpart of the adds in the constructor. A further list that takes this pointer needs its
// removal here, or it would keep pointing at someone who is gone.
npc::~npc() {
    npc_list.remove(this);
    all_npcs.remove(this);
    chatty_list.remove(this);
}

Json npc::get_piper() const {
    std::string pool =
        is_child ? (gender == "male" ? "boys" : "girls") : (gender == "male" ? "males" : "females");
    const Json& cast = tables::piper_npc_voices;
    // An empty pool is refused as well as a missing one, since the remainder below would otherwise
    // divide by zero.
    if (!cast.is_object() || !cast.contains(pool) || !cast[pool].is_array() || cast[pool].empty())
        throw WorldDataError("npc \"" + id + "\": the voice cast has no voices in the pool \"" + pool + "\"");
    const Json& entries = cast[pool];
    // Chosen by a checksum of the id, not at random, so the same id gets the same voice while the
    // pool stays as it is. A checksum of 10 with 4 voices picks entry 2.
    return entries[py::crc32(id) % entries.size()];
}

Json npc::voice_spec() const {
    // An object is passed on unchanged; other forms go through entry_to_spec. If that throws, the
    // name of an adult pool stands in, for children as well.
    if (piper.is_object()) return piper;
    try {
        return voice::entry_to_spec(piper);
    } catch (...) {
        return gender == "male" ? "males" : "females";
    }
}

void npc::chat(const std::string& msg) {
    // The general substitutions run first and the person's own on their result, so whatever the
    // first puts in is still seen by the second.
    std::string text = subs(gravindor::subs(msg));
    do_character(piper, text, 1, 1, false, name.empty() ? std::nullopt : std::optional<std::string>(name),
                 portraits::get_npc_portrait(name, role, gender, is_child, 140));
}

}  // namespace gravindor
