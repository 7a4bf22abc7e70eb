// The X readout: the place, the facing, the room and every thing near enough, group by group,
// with its distance in paces and its direction; from the map cursor over the whole map while map
// mode is on.

#include <algorithm>
#include <cctype>

#include "audio/mixer.h"
#include "base/pyrules.h"
#include "base/game_clock.h"
#include "base/state_record.h"
#include "core/speaking.h"
#include "hero/hero.h"
#include "menus/menus.h"
#include "npcs/npc.h"
#include "sensing/sensing.h"
#include "tables/string_utilities.h"
#include "world/maps.h"
#include "world/world_lists.h"
#include "window/speech_routing.h"
#include "world_sound/world_sound.h"

namespace gravindor {

namespace {

// The world's sounds fall silent while the readout speaks, however it ends.
struct PausedChannels {
    PausedChannels() { mixer::pause(); }
    ~PausedChannels() { mixer::unpause(); }
    PausedChannels(const PausedChannels&) = delete;
    PausedChannels& operator=(const PausedChannels&) = delete;
};

// How many lines the idle readout had begun when X cut it: the X readout that follows goes on
// after them rather than saying them again, the line X cut among them, since the hero has neither
// moved nor turned.
std::size_t idle_lines_heard = 0;

// The idle readout as a screen reader reads it: every line is handed over at once and read at
// the reader's pace, so X pressed while it is still being read cuts the line the reader is on.
// Where the hero stood and faced, and when each line's reading begins, on the game's clock.
struct ReaderReadout {
    const grid_map* location = nullptr;
    Tile coords{0, 0};
    std::string facing;
    std::vector<double> begins;
    double ends = 0;
    // Every line of it handed over: the readout was not cut.
    bool whole = false;
};
ReaderReadout idle_read;

// Whom and what the last readout told of straight ahead, in the order it told them, and where the
// hero stood and faced as it was told.
struct ToldAhead {
    const grid_map* location = nullptr;
    Tile coords{0, 0};
    std::string facing;
    std::vector<const item*> things;
};
ToldAhead told_ahead;

const state_record::Register idle_heard_state = GRAVINDOR_STATE(
    "gravindor::(anonymous namespace)::", Lasts::game, Stage::people,
    [] {
        idle_lines_heard = 0;
        idle_read = ReaderReadout{};
        told_ahead = ToldAhead{};
    },
    idle_lines_heard, idle_read, told_ahead);

// The lines of the idle readout the screen reader has begun by now, when the hero still stands
// and faces as it was said and the reader has not read all of it; else none.
std::size_t idle_lines_begun_by_reader(const hero& h) {
    const double now = game_clock::now();
    if (idle_read.location != h.location || idle_read.coords != h.coords || idle_read.facing != h.facing ||
        now >= idle_read.ends)
        return 0;
    const auto begun = static_cast<std::size_t>(
        std::count_if(idle_read.begins.begin(), idle_read.begins.end(), [now](double at) { return at <= now; }));
    // On its last line it has been heard all but through: X asks for it again, whole, rather than
    // for nothing but "Press any key to continue.".
    if (idle_read.whole && begun == idle_read.begins.size()) return 0;
    return begun;
}

// Whoever the hero sees standing on `on` of his map.
npc* someone_seen_on(Tile on) {
    for (npc* someone : npc_list)
        if (someone->location == player.location && someone->coords() == on && can_see(Thing(someone))) return someone;
    return nullptr;
}

// "Press any key to continue." after X's list: a key pressed once the list has been heard to its
// end only goes on; one pressed while a screen reader is still reading the list (it has every line
// at once) cuts the list and is then acted on, as a key that cuts a spoken line is.
void close_heard_list() {
    const double list_read_at = window::reader_reads_until();
    fasttalk("Press any key to continue.");
    game_clock::FrameClock clock;
    for (;;) {
        clock.tick(60);
        for (const events::Event& e : events::get()) {
            handle_window_event(e);
            if (e.type != events::Type::key_down) continue;
            if (game_clock::now() < list_read_at && talk_stop(events::key_state(), e.key)) events::hand_back(e);
            return;
        }
    }
}

}  // namespace

std::vector<const item*> told_straight_ahead() {
    if (told_ahead.location != player.location || told_ahead.coords != player.coords ||
        told_ahead.facing != player.facing)
        return {};
    return told_ahead.things;
}

void hero::text_map(bool automatic) {
    PausedChannels paused;
    // A key pressed while the readout speaks ends all of it and is then acted on.
    ReadoutScope readout;
    const std::size_t heard_already =
        automatic ? 0 : std::max(idle_lines_heard, idle_lines_begun_by_reader(*this));
    // What a screen reader still has of the idle readout is cut by the first line of this one.
    bool cut_the_reader = heard_already > 0 && !window::speech_said();
    idle_lines_heard = 0;
    idle_read = ReaderReadout{};
    if (automatic) idle_read = {location, coords, facing, {}, 0};
    told_ahead = {location, coords, facing, {}};
    std::size_t lines_told = 0;
    // A line begun is heard: one that a key cut is not said again by the readout the key asks for.
    auto talk = [&](const std::string& line) {
        if (lines_told >= heard_already) {
            if (automatic) idle_read.begins.push_back(std::max(game_clock::now(), window::reader_reads_until()));
            gravindor::talk(line, {.interrupt = cut_the_reader,
                                   .wait = cut_the_reader ? std::optional<bool>(true) : std::nullopt});
            cut_the_reader = false;
            if (automatic) idle_read.ends = window::reader_reads_until();
        }
        ++lines_told;
    };
    struct RememberHeard {
        const ReadoutScope& readout;
        const std::size_t& told;
        bool automatic;
        ~RememberHeard() {
            if (automatic && readout.cut_by() == SDLK_x) idle_lines_heard = told;
        }
    } remember{readout, lines_told, automatic};
    const double range = in_map ? 10000 : 10;
    const Groups groups = nearby_groups(true);
    bool nothing_said = true;
    // Where a thing is and how far, as said: a way in or out, and anything else, over its tiles,
    // as it is walked to, with the Ups that walk there where it is straight ahead.
    bool telling_ways = false;
    auto where = [&](Tile at, const std::optional<Rect>& over) -> WayAhead {
        if (in_map)
            return {py::trunc_int(calculate_distance(at, coords)), "to the " + get_sound_direction(coords, at)};
        if (telling_ways) return way_ahead(at);
        return thing_ahead(at, over);
    };
    // Someone standing on the steps Up takes toward a thing on the line ahead that is gone to (a
    // chest, a lever, someone else), short of it: the thing is beyond him, and the Ups would walk
    // into him first, so it is told to one side. The room's fittings, looked at from afar, are not.
    auto beyond = [&](Tile at) -> std::string {
        if (in_map || where_is(at) != "straight ahead") return "";
        const std::optional<Tile> v = head_vec(facing);
        if (!v) return "";
        const int steps = std::max(std::abs(at[0] - coords[0]), std::abs(at[1] - coords[1]));
        for (int n = 1; n < steps; ++n)
            if (npc* someone = someone_seen_on({coords[0] + n * (*v)[0], coords[1] + n * (*v)[1]}))
                return ", beyond " + readout_name(Thing(someone));
        return "";
    };
    // `about`: the world object the line tells of, where it is one.
    auto tell = [&](const std::string& name_, const std::string& verb, Tile at, bool gone_to = false,
                    const item* about = nullptr, const std::optional<Rect>& over = std::nullopt) {
        const std::string is = " " + verb + " ";
        const WayAhead w = where(at, over);
        const std::string unit = w.paces == 1 ? "pace" : "paces";
        if (at == coords || (w.paces == 0 && (in_map || w.words != "straight ahead")))
            talk(name_ + is + "right here.");
        else if (w.paces == 0) {
            // Stood before already: no Up walks nearer.
            if (about) told_ahead.things.push_back(about);
            talk(name_ + is + "right in front of you.");
        } else if (!in_map) {
            if (about && w.words == "straight ahead") told_ahead.things.push_back(about);
            talk(name_ + is + std::to_string(w.paces) + " " + unit + " " + w.words +
                 (gone_to ? beyond(at) : "") + ".");
        } else
            talk("From this point on the map, " + name_ + is + std::to_string(w.paces) + " " + unit + " " + w.words +
                 ".");
        nothing_said = false;
    };

    for (const std::string& key : readout_plan()) {
        if (readout.cut()) return;
        if (key == "location") {
            talk("Location: " + (location ? location->name() : std::string()) + ".");
        } else if (key == "facing") {
            if (!in_map) talk("You are facing " + std::string(head_name(facing).value_or("north")) + ".");
        } else if (key == "room") {
            if (in_map || !hero_hooks::room_summary) continue;
            // The room line leans on the 3D view; whatever goes wrong there, the readout goes on.
            try {
                std::string line = hero_hooks::room_summary();
                if (!line.empty()) talk(line);
            } catch (const std::exception&) {
            }
        } else if (std::optional<int> group = readout_group(key)) {
            telling_ways = *group == 4;
            // Things of one name at one distance and bearing are told once, counted ("Two windows
            // are 5 paces straight ahead."), as the tilted view tells them.
            struct Told {
                std::string name;
                Tile at;
                std::string key;
                double distance = 0;
                int count = 1;
                // A doorway's whole line, which gives the side it opens on when it is out of sight.
                std::string line;
                // Something the hero goes to and uses, not one of the place's fittings.
                bool gone_to = false;
                // The world object told of (the first, where many are counted).
                const item* object = nullptr;
                // The tiles it stands over, where it covers more than one.
                std::optional<Rect> over;
            };
            std::vector<Told> told;
            for (const Thing& thing : groups[static_cast<std::size_t>(*group)]) {
                if (thing.location() != location) continue;
                const double distance = calculate_distance(thing.coords(), coords);
                // Out of range first: a thing far off is never looked for along a line. Indoors a
                // chest in sight is what the hero was sent for (the chests set aside in a room), and
                // is named however far across the room it is.
                const bool chest_indoors = *group == 1 && !in_map && location && !location->flag("overworld") &&
                                           !location->flag("town");
                if (distance > range && !chest_indoors) continue;
                // Someone inside a tent or a house is seen through its doorway from near it.
                if (!can_see(thing) && !(*group == 0 && seen_through_doorway(thing.coords()))) continue;
                const std::string name_ = readout_name(thing);
                const std::string key_ = py::lower(name_) + "|" + std::to_string(py::trunc_int(distance)) +
                                         "|" + where(thing.coords(), thing.rect()).words;
                auto same =
                    std::find_if(told.begin(), told.end(), [&](const Told& t) { return t.key == key_; });
                if (same != told.end())
                    ++same->count;
                else
                    told.push_back({name_, thing.coords(), key_, distance, 1, "", thing.object != nullptr, thing.object,
                                    thing.rect()});
            }
            // A building drawn as an outline is entered through a hole in its wall, which no exit
            // stands for; it is a way in all the same, and the one a player looks for most: it is
            // named within range even from the far side of its building, with the side it opens on.
            // The ways out and in are told together, the nearest first.
            if (*group == 4 && location && !in_map) {
                for (const Doorway& door : doorways_without_exits(*location)) {
                    const double distance = calculate_distance(door.at, coords);
                    if (distance > range) continue;
                    const std::string name_ = doorway_words(door.building);
                    told.push_back({name_, door.at, "doorway|" + name_, distance, 1,
                                    name_ + " is " + doorway_place(*location, door) + "."});
                }
                // So is the way between two parts of a place, a gap in the wall between them,
                // named with the side of the part the hero is in that it opens on. A way out of
                // the part the hero stands in is named from anywhere in it, however wide the part:
                // it is the way on from wherever the hero is in there.
                const std::optional<std::string> here = location->region_at(coords);
                for (const PartWay& way : part_ways(*location)) {
                    const Tile at = part_way_tile(way, coords);
                    const double distance = calculate_distance(at, coords);
                    const bool way_out_of_here = here && (*here == way.minus || *here == way.plus);
                    if (distance > range && !way_out_of_here) continue;
                    const std::string name_ = part_way_words(way, here);
                    const WayAhead w = way_ahead(at);
                    const bool on_it = at == coords;
                    std::string place = on_it ? "right here"
                                              : std::to_string(w.paces) + (w.paces == 1 ? " pace " : " paces ") + w.words;
                    if (const std::string side = part_way_side(way, here); !side.empty() && !on_it)
                        place += ", on the " + side + " side";
                    told.push_back({name_, at, "way|" + name_, distance, 1, name_ + " is " + place + "."});
                }
                std::stable_sort(told.begin(), told.end(),
                                 [](const Told& a, const Told& b) { return a.distance < b.distance; });
            }
            for (const Told& t : told) {
                if (readout.cut()) return;
                if (!t.line.empty()) {
                    talk(t.line);
                    nothing_said = false;
                } else if (t.count > 1)
                    tell(string_utilities::english_number(t.count) + " " +
                             string_utilities::plural(
                                 string_utilities::remove_a_or_an_or_the(string_utilities::with_the(t.name))),
                         "are", t.at, false, t.object, t.over);
                else if (*group == 0)
                    // A person goes by their own name and is one person, whatever the name ends with.
                    tell(t.name, "is", t.at, t.gone_to, t.object, t.over);
                else if (*group == 4 && !t.name.empty() &&
                         std::isupper(static_cast<unsigned char>(t.name[0])))
                    // A way out named for the place it leads to is that place: "Emberwick is ...".
                    tell(t.name, "is", t.at, false, t.object, t.over);
                else
                    tell(string_utilities::with_the(t.name), string_utilities::is_or_are(t.name), t.at, t.gone_to,
                         t.object, t.over);
            }
        }
    }
    if (readout.cut()) return;
    if (nothing_said) talk("You don't see anything noteworthy nearby.");
    if (automatic) idle_read.whole = true;
    if (!automatic && !readout.cut()) close_heard_list();
}

}  // namespace gravindor
