// Every typed question of the builder, reached from its page or from the manager by keys as a
// designer reaches it: Escape after the question's line, and Escape while the builder still speaks
// after the key that reached it, leave what it asks about as it was; a number out of its bounds is
// refused with its reach and asked again, and a name already taken is refused, so what was typed
// before it stands. Which questions there are is read from the builder's own code at test time:
// every call of a function that tells `question_asked`, so a new question nobody reaches is named.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "audio/sounds.h"
#include "builder/monsters.h"
#include "builder/place_settings.h"
#include "builder/triggers.h"
#include "builder_fixture.h"
#include "menus/closing.h"
#include "speech/voice.h"
#include "tables/tables.h"
#include "tests/support/build_dirs.h"
#include "tests/support/menu_keys.h"
#include "tests/support/voice_engine.h"
#include "window/speech_routing.h"

namespace builder_test {
namespace {

namespace fs = std::filesystem;

// "fields.cpp:126": where in the builder's code a question is asked.
std::string site(std::string_view file, unsigned line) {
    // The last "builder/" in the path is the one that counts, so a full path from
    // std::source_location and a bare name from the directory search come out as the same text.
    // With "/src/builder/fields.cpp" and 126 the result is "fields.cpp:126"; a bare "fields.cpp"
    // has no folder to cut and passes through as it is. The coverage tests compare such strings
    // for equality, so both kinds of caller must keep going through this function.
    const std::size_t folder = file.rfind("builder/");
    // The 8 is the length of "builder/" with its slash. The view was taken by value, so cutting
    // its front leaves the caller's text alone.
    if (folder != std::string_view::npos) file.remove_prefix(folder + 8);
    return std::string(file) + ":" + std::to_string(line);
}

// Every call of an asking function in the builder's sources, by its site, with the line that holds
// it. The asking functions are those that take the site they are asked from; their own definitions
// stand at the margin and are no call.
std::map<std::string, std::string> questions_in_the_code() {
    // All files are read into memory before any is searched, because an asking function can be
    // declared in a header and called from a source file that comes earlier in the directory's
    // order. The names have to be complete before the first call can be recognised.
    std::map<std::string, std::string> texts;
    // The walk does not go down into subfolders, and the bare file name serves as the key, the
    // same form that site() reduces a full path to.
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(GRAVINDOR_SOURCE_DIR) / "builder")) {
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        texts[e.path().filename().string()] = s.str();
    }
    // A set, since a function declared in a header and defined in a source file matches twice but
    // needs to stand once in the pattern built below.
    std::set<std::string> asking;
    // The bracketed class shuts out semicolons and braces, which keeps a match within one
    // parameter list, yet it lets line breaks through, so a declaration spread over several lines
    // is still found. The parameter must be spelled exactly "std::source_location asked_at": a
    // function that names it otherwise is not counted as asking, and its questions then show up in
    // the coverage test as reached sites that the search did not find.
    const std::regex takes_its_site(R"((\w+)\([^;{}]*std::source_location asked_at)");
    for (const auto& [file, text] : texts)
        for (std::sregex_iterator m(text.begin(), text.end(), takes_its_site), end; m != end; ++m)
            asking.insert((*m)[1]);
    // The names are joined into one alternation, so each line needs a single search. Two names
    // "ask_a" and "ask_b" give "ask_a|ask_b", and the separator is put in front of every name but
    // the first.
    std::string names;
    for (const std::string& n : asking) names += (names.empty() ? "" : "|") + n;
    // The word boundary stops a name from matching the tail of a longer one: with "ask" among the
    // names, "task(" and "re_ask(" are no calls, since letters and the underscore are both word
    // characters.
    const std::regex call("\\b(" + names + ")\\(");
    std::map<std::string, std::string> out;
    for (const auto& [file, text] : texts) {
        // Headers gave their names in the first pass but are not searched for calls.
        if (!file.ends_with(".cpp")) continue;
        std::istringstream lines(text);
        unsigned n = 0;
        for (std::string line; std::getline(lines, line);) {
            // The count goes up before any line is skipped, so blank and comment lines are counted
            // too. It starts at 1 on the first line, as std::source_location counts, and a count
            // that slipped by one would make no site match.
            ++n;
            const std::size_t first = line.find_first_not_of(" \t");
            // Three kinds of line are passed over: text that starts in column 0, which is how
            // definitions stand, lines of blanks, and lines that begin with a comment mark. The
            // order of the tests matters, because compare() would throw if it were given npos as
            // its start.
            if (first == 0 || first == std::string::npos || line.compare(first, 2, "//") == 0) continue;
            // A line holding two calls gives one entry, since the site names the line and not the
            // column. The trimmed text is kept as the value so that a failure can show the code of
            // an unreached question beside its place.
            if (std::regex_search(line, call)) out[site(file, n)] = line.substr(first);
        }
    }
    return out;
}

// One question and the keys that reach it from its page. A step that begins with ">" chooses the
// menu entry that begins with the rest, by ear; "^" is Escape; "=" is Enter alone, which takes the
// entry a menu opens on or the answer a typed question keeps; any other is typed and entered.
struct Question {
    // Shown when the row fails; it steers nothing. Derived rows add ", at its menu" to it.
    std::string what;
    // Chooses both the record the page opens on, in start_of, and the call that opens it, in run.
    // A name that start_of does not know makes run look for a page that works on the whole game.
    const char* page;
    // The last entry has a special place: the helpers hook the moment its key is pressed, to
    // switch the voice on or to note how far the script had got. An empty list means the question
    // is up as soon as the page opens, and those hooks then never run, which the callers have to
    // allow for.
    std::vector<std::string> reach;
    // Where the page's result holds what the question asks about; empty: the whole result.
    std::string field = "";
    // The question is a menu of presets with no typing: Escape leaves the menu.
    bool menu_only = false;
    // A bad answer: typed, refused, and then `good`; `then` are the steps after it until the page is
    // left. The result holds every text typed on the way and the good answer, unless the steps after
    // it leave without making anything (`made` false).
    const char* bad = nullptr;
    // It must differ from what the page starts with, because refuses_and_keeps takes an unchanged
    // field as proof that the answer was lost. The exit starts at [10,10], so a good x of 5
    // followed by 6 is seen as a change.
    const char* good = nullptr;
    // These steps answer whatever the dialog still asks once the good answer is in. For the exit's
    // x, 5 is followed by the y, 6; without it the y question would swallow the Escape meant for
    // the page's menu.
    std::vector<std::string> then = {};
    // When false, the check turns round: the field must be the same as before, and the texts typed
    // on the way are not looked for in the result.
    bool made = true;
    // The menus to leave by Escape after the question to close a page opened on its own; the
    // manager is left by Escape until it closes.
    int leave = 1;
    // The refusal's words where they are not the bounds and "<bad> won't do." (a name taken), and
    // whether the question is asked again after it or the page given back.
    const char* refusal = nullptr;
    // When false, refuses_and_keeps does not type the good answer and expects the field to stay as
    // it was.
    bool again = true;
    // How many times the manager is opened: walking to a corner closes it.
    int opens = 1;
    // The row is played with a script written for triggers to run.
    bool a_script_written = false;
    // The earlier questions of its dialog an Escape at the question goes back through, each then
    // left by an Escape of its own.
    int back = 0;
    // A number typed from its list's last entry: Escape at it goes back to the list first, which
    // `back` counts.
    bool from_its_list = false;
};

// The manager as a designer opens it with the builder's key, on Fernhollow at 10, 12 facing north.
const char* const kManager = "manager";
// How long a step waits for what it waits for, on the machine's own clock: the fake voice makes each
// line in a process of its own and holds it for its length, so on a busy machine the game may read
// its keys many thousand times while one line is made and said.
struct Patience {
    // Empty until the first question put to it, so the time runs from when the script comes to
    // this wait and not from when the script was written, which may be many keys earlier.
    std::optional<std::chrono::steady_clock::time_point> since;
    // Whether the wait, begun at the first call, has gone on too long.
    bool over() {
        // The steady clock does not jump when the system's time is changed, so a long run cannot
        // end a wait early by that.
        const auto now = std::chrono::steady_clock::now();
        if (!since) since = now;
        // The first call sets the start and compares it with itself, so it answers false.
        // Afterwards the limit is passed only above 60 whole seconds. The callers throw
        // ScriptExhausted at that point, which run_on_keys turns into an ordinary failure of the
        // row.
        return now - *since > std::chrono::seconds(60);
    }
};

// A name one letter longer than any name the builder takes.
const char* const kTooLong = "The long and winding road that leads from the hills to the se";
// The whole line is compared, numbers included, so this text, the 61 letters of kTooLong and the
// builder's limit of 60 go together: if one changes, the other two must follow.
const char* const kTooLongRefusal =
    "A name is at most 60 letters long, so that a list can say it; that one has 61. Type a shorter one.";

// How a row plays out, with the exit's y: ">Position" and "5" reach it, one Escape leaves it,
// `back` of 1 adds the Escape for the x it returns to, and `leave` of 1 closes the page, with
// /coords still [10,10]. In the refusal test the same way is followed by "-2", which is refused,
// then "6", and the coordinates become [5,6].
const std::vector<Question>& page_questions() {
    static const std::vector<Question> all = {
        {.what = "the exit's name", .page = "exit", .reach = {">Name"}, .field = "/name"},
        {.what = "the exit's message", .page = "exit", .reach = {">Message when used"}, .field = "/msg"},
        {.what = "the exit's x", .page = "exit", .reach = {">Position"}, .field = "/coords", .bad = "22", .good = "5",
         .then = {"6"}},
        {.what = "the exit's y", .page = "exit", .reach = {">Position", "5"}, .field = "/coords", .bad = "-2",
         .good = "6", .back = 1},
        {.what = "the exit's width", .page = "exit", .reach = {">Size", ">Another amount"}, .field = "/size",
         .bad = "30", .good = "2", .then = {">Another amount", "3"}, .back = 1, .from_its_list = true},
        {.what = "the exit's depth", .page = "exit", .reach = {">Size", ">2", ">Another amount"}, .field = "/size",
         .bad = "0", .good = "3", .back = 2, .from_its_list = true},
        {.what = "the exit's opening hour", .page = "exit", .reach = {">Opening hours", ">Choose the hours"},
         .field = "/open_time", .menu_only = true, .back = 1},
        {.what = "the exit's closing hour", .page = "exit", .reach = {">Opening hours", ">Choose the hours", ">7 AM"},
         .field = "/open_time", .menu_only = true, .back = 2},
        {.what = "the exit's closed message", .page = "exit", .reach = {">Opening hours", ">Closed at night"},
         .field = "/close_msg", .back = 1},
        {.what = "the exit's arrival x", .page = "exit", .reach = {">Destination", ">Type the map", ">Fernhollow"},
         .field = "/dx", .bad = "21", .good = "7", .then = {"8"}, .back = 1},
        {.what = "the exit's arrival y", .page = "exit",
         .reach = {">Destination", ">Type the map", ">Fernhollow", "7"}, .field = "/dy", .bad = "40", .good = "8",
         .back = 2},
        {.what = "the NPC's name", .page = "npc", .reach = {">Name"}, .field = "/name"},
        {.what = "a new line of the NPC's", .page = "npc", .reach = {">What they say", ">Add a line"},
         .field = "/talk", .leave = 2},
        {.what = "a changed line of the NPC's", .page = "npc",
         .reach = {">What they say", ">1: Hello", ">Change the text"}, .field = "/talk", .leave = 2},
        {.what = "how far the NPC is heard", .page = "npc", .reach = {">Heard from", ">Another amount"},
         .field = "/range", .back = 1, .from_its_list = true},
        {.what = "the level the NPC appears at", .page = "npc", .reach = {">Appears at level", ">Another amount"},
         .field = "/min_level", .back = 1, .from_its_list = true},
        {.what = "how near the NPC is talked to", .page = "npc", .reach = {">Talk to them from"}, .field = "/reach",
         .menu_only = true},
        {.what = "how far the NPC wanders", .page = "npc",
         .reach = {">Wandering", ">Wanders around", ">Another amount"}, .field = "/wander", .back = 2, .from_its_list = true},
        {.what = "a new quest's title", .page = "npc", .reach = {">Quest", ">A fetch quest"}, .field = "/quest",
         .back = 1},
        {.what = "a new quest's item", .page = "npc", .reach = {">Quest", ">A fetch quest", "Moss for the well"},
         .field = "/quest", .back = 2},
        {.what = "a new quest's price", .page = "npc",
         .reach = {">Quest", ">A fetch quest", "Moss for the well", "a well moss", ">Another amount"},
         .field = "/quest", .bad = "99999", .good = "40", .then = {"^"}, .back = 4, .from_its_list = true},
        {.what = "a quest's title", .page = "quest giver", .reach = {">Quest", ">Title"}, .field = "/quest/name",
         .leave = 2},
        {.what = "what a quest giver asks", .page = "quest giver", .reach = {">Quest", ">What they ask"},
         .field = "/quest/offer", .leave = 2},
        {.what = "a quest's item not in the bag list", .page = "quest giver", .reach = {">Quest", ">Item"},
         .field = "/quest/item", .leave = 2},
        {.what = "the price of a quest's item not in the bag list", .page = "quest giver",
         .reach = {">Quest", ">Item", "a dry moss", ">Another amount"}, .field = "/quest/item", .bad = "99999",
         .good = "40", .leave = 2, .back = 2, .from_its_list = true},
        {.what = "the gold a quest gives", .page = "quest giver",
         .reach = {">Quest", ">Reward", ">Gold", ">Another amount"}, .field = "/quest/reward", .bad = "99999",
         .good = "60", .leave = 3, .back = 1, .from_its_list = true},
        {.what = "the experience a quest gives", .page = "quest giver",
         .reach = {">Quest", ">Reward", ">Experience points", ">Another amount"}, .field = "/quest/reward",
         .bad = "0", .good = "60", .leave = 3, .back = 1, .from_its_list = true},
        {.what = "how many of an item a quest gives", .page = "quest giver",
         .reach = {">Quest", ">Reward", ">Item", ">Choose an item", ">Bag item", ">a moss tonic", ">Another amount"},
         .field = "/quest/reward", .bad = "0", .good = "2", .leave = 3, .back = 4, .from_its_list = true},
        {.what = "the price of a quest's item from the bag list", .page = "bag quest giver",
         .reach = {">Quest", ">Item", "a moss tonic", ">Another amount"}, .field = "/quest/item", .leave = 2, .back = 2, .from_its_list = true},
        {.what = "how many a kill quest asks for", .page = "hunter",
         .reach = {">Quest", ">How many", ">Another amount"}, .field = "/quest/count", .bad = "0", .good = "7",
         .leave = 2, .back = 1, .from_its_list = true},
        {.what = "the chest's typed name", .page = "chest", .reach = {">Name", ">Type a different name"},
         .field = "/name", .back = 1},
        {.what = "the chest's gold", .page = "chest", .reach = {">Contents", ">Gold", ">Another amount"},
         .field = "/type", .bad = "0", .good = "75", .back = 2, .from_its_list = true},
        {.what = "the chest's count of an item", .page = "chest",
         .reach = {">Contents", ">An item", ">Bag item", ">a moss tonic", ">Another amount"}, .field = "/type",
         .bad = "0", .good = "2", .back = 4, .from_its_list = true},
        {.what = "the obstacle's name", .page = "obstacle", .reach = {">Name"}, .field = "/name"},
        {.what = "the obstacle's message", .page = "obstacle", .reach = {">Message:"}, .field = "/msg"},
        {.what = "the obstacle's message if destroyed", .page = "obstacle", .reach = {">Message if destroyed"},
         .field = "/destroy_msg"},
        {.what = "a hidden find's gold", .page = "hidden find", .reach = {">Finds", ">Gold", ">Another amount"},
         .field = "/reward", .bad = "0", .good = "30", .back = 2, .from_its_list = true},
        {.what = "a hidden find's keys", .page = "hidden find", .reach = {">Finds", ">Keys", ">Another amount"},
         .field = "/reward", .bad = "0", .good = "2", .back = 2, .from_its_list = true},
        {.what = "a hidden find's count of an item", .page = "hidden find",
         .reach = {">Finds", ">An item", ">Bag item", ">a moss tonic", ">Another amount"}, .field = "/reward",
         .bad = "0", .good = "2", .back = 4, .from_its_list = true},
        {.what = "a hidden find's x", .page = "hidden find", .reach = {">Position"}, .field = "/coords", .bad = "25",
         .good = "7", .then = {"9"}},
        {.what = "a hidden find's y", .page = "hidden find", .reach = {">Position", "7"}, .field = "/coords",
         .bad = "-1", .good = "9", .back = 1},
        {.what = "a new map's name", .page = "map", .reach = {}, .leave = 0},
        {.what = "a new map's name after a name taken", .page = "map", .reach = {"Fernhollow"}, .bad = "Fernhollow",
         .good = "Hollow", .then = {"^", "^"}, .made = false, .leave = 0,
         .refusal = "There is already a map called Fernhollow. Give the new one a name of its own."},
        {.what = "a new custom map's east", .page = "map", .reach = {"Hollow", ">A town", ">A custom size"},
         .bad = "0", .good = "30", .then = {"^", "^", "^", "^", "^"}, .made = false, .leave = 0, .back = 3},
        {.what = "a new custom map's north", .page = "map", .reach = {"Hollow", ">A town", ">A custom size", "30"},
         .bad = "500", .good = "30", .then = {"^", "^", "^", "^", "^", "^"}, .made = false, .leave = 0, .back = 4},
        {.what = "a new monster's name", .page = "family", .reach = {">Add another to this family"}},
        {.what = "the exit's x, typed in letters", .page = "exit", .reach = {">Position"}, .field = "/coords",
         .bad = "abc", .good = "5", .then = {"6"}},
        {.what = "the chest's gold, typed as a fraction", .page = "chest",
         .reach = {">Contents", ">Gold", ">Another amount"}, .field = "/type", .bad = "2.5", .good = "75", .back = 2, .from_its_list = true},
        {.what = "a new map's name, asked again once its kind was left", .page = "map", .reach = {"Hollow", "^"},
         .leave = 0},
        {.what = "a new map's name, too long", .page = "map", .reach = {}, .bad = kTooLong, .good = "Hollow",
         .then = {"^", "^"}, .made = false, .leave = 0, .refusal = kTooLongRefusal},
        {.what = "the chest's typed name, too long", .page = "chest", .reach = {">Name", ">Type a different name"},
         .field = "/name", .bad = kTooLong, .good = "Reed basket", .refusal = kTooLongRefusal, .back = 1},
        {.what = "the NPC's name, too long", .page = "npc", .reach = {">Name"}, .field = "/name", .bad = kTooLong,
         .good = "Mirabel", .refusal = kTooLongRefusal},
        {.what = "a new trigger's depth", .page = "trigger",
         .reach = {">Place a new invisible trigger", ">1", ">Another amount"}, .bad = "21", .good = "8",
         .then = {">Done"}, .made = false, .back = 2, .from_its_list = true},

        {.what = "a monster's hit points, at its menu", .page = kManager,
         .reach = {">Monsters", ">Slime", ">Green Slime", ">Hit points"}, .field = "/monsters/slime/0",
         .menu_only = true},
        {.what = "a weapon's special effect, at its menu", .page = kManager,
         .reach = {">Items and gear", ">Weapons", ">a rusty sword", ">Special effects", ">Health restored"},
         .field = "/weapons/0", .menu_only = true},
        {.what = "the chest's name, at its menu", .page = "chest", .reach = {">Name"}, .field = "/name",
         .menu_only = true},
        {.what = "a wall's name, at its menu", .page = kManager,
         .reach = {">Walls and regions", ">Walls", ">Old wall", ">Rename it"}, .field = "/maps/0/walls",
         .menu_only = true},
        {.what = "a new trigger's width", .page = "trigger", .reach = {">Place a new invisible trigger"},
         .menu_only = true},

        // ---- From the manager
        {.what = "a bag item's price", .page = kManager,
         .reach = {">Items and gear", ">Bag items", ">a moss tonic", ">Price", ">Another price"},
         .field = "/bag/0/price", .bad = "99999", .good = "30"},
        {.what = "a bag item's message when used", .page = kManager,
         .reach = {">Items and gear", ">Bag items", ">a moss tonic", ">Message when used"}, .field = "/bag/0/use"},
        {.what = "a bag item's name", .page = kManager,
         .reach = {">Items and gear", ">Bag items", ">a moss tonic", ">Name"}, .field = "/bag"},
        {.what = "a new bag item's name", .page = kManager, .reach = {">Items and gear", ">Bag items", ">Add a new"},
         .field = "/bag", .bad = "a moss tonic", .good = "a reed flute", .then = {"^"},
         .refusal = "Another bag item is already called a moss tonic. Give it a name of its own."},
        {.what = "a copy of a bag item's name", .page = kManager,
         .reach = {">Items and gear", ">Bag items", ">a moss tonic", ">Make a copy"}, .field = "/bag",
         .bad = "a moss tonic", .good = "a moss draught",
         .refusal = "Another bag item is already called a moss tonic. Give it a name of its own."},
        {.what = "a weapon's attack bonus", .page = kManager,
         .reach = {">Items and gear", ">Weapons", ">a rusty sword", ">Attack bonus", ">Another number"},
         .field = "/weapons/0/str"},
        {.what = "a weapon's special effect", .page = kManager,
         .reach = {">Items and gear", ">Weapons", ">a rusty sword", ">Special effects", ">Health restored",
                   ">Another number"},
         .field = "/weapons/0"},
        {.what = "a new attack message of a weapon", .page = kManager,
         .reach = {">Items and gear", ">Weapons", ">a rusty sword", ">Attack messages", ">Add one"},
         .field = "/weapons/0/use_messages"},
        {.what = "a changed attack message of a weapon", .page = kManager,
         .reach = {">Items and gear", ">Weapons", ">a rusty sword", ">Attack messages", ">1. You swing",
                   ">Change it"},
         .field = "/weapons/0/use_messages"},

        {.what = "a narration's words", .page = kManager,
         .reach = {">Cutscenes", ">Dawn", ">Steps", ">2:", ">Change it", ">What is said"},
         .field = "/scenes/0/steps/1"},
        {.what = "a pause's length", .page = kManager,
         .reach = {">Cutscenes", ">Dawn", ">Steps", ">3:", ">Change it", ">Another length"},
         .field = "/scenes/0/steps/2"},
        {.what = "the gold a cutscene gives", .page = kManager,
         .reach = {">Cutscenes", ">Dawn", ">Steps", ">4:", ">Change it", ">What", ">Gold", ">Another amount"},
         .field = "/scenes/0/steps/3", .bad = "0", .good = "30"},
        {.what = "how many of an item a cutscene gives", .page = kManager,
         .reach = {">Cutscenes", ">Dawn", ">Steps", ">4:", ">Change it", ">What", ">An item", ">Bag item",
                   ">a moss tonic", ">Another amount"},
         .field = "/scenes/0/steps/3", .bad = "0", .good = "2", .back = 2},
        {.what = "a cutscene teleport's x", .page = kManager,
         .reach = {">Cutscenes", ">Dawn", ">Steps", ">5:", ">Change it", ">Destination", ">Fernhollow",
                   ">Type the coordinates"},
         .field = "/scenes/0/steps/4", .bad = "30", .good = "6", .then = {"7"}},
        {.what = "a cutscene teleport's y", .page = kManager,
         .reach = {">Cutscenes", ">Dawn", ">Steps", ">5:", ">Change it", ">Destination", ">Fernhollow",
                   ">Type the coordinates", "6"},
         .field = "/scenes/0/steps/4", .bad = "-3", .good = "7", .back = 1},
        {.what = "a typed rank", .page = kManager,
         .reach = {">Cutscenes", ">Dawn", ">Steps", ">6:", ">Change it", ">Type a rank"},
         .field = "/scenes/0/steps/5"},
        {.what = "a cutscene question's words", .page = kManager,
         .reach = {">Cutscenes", ">Dawn", ">Steps", ">7:", ">Change it", ">Question"},
         .field = "/scenes/0/steps/6/prompt"},
        {.what = "an answer's words", .page = kManager,
         .reach = {">Cutscenes", ">Dawn", ">Steps", ">7:", ">Change it", ">Answers", ">Yes", ">Change the words"},
         .field = "/scenes/0/steps/6/options"},
        {.what = "a new answer's words", .page = kManager,
         .reach = {">Cutscenes", ">Dawn", ">Steps", ">7:", ">Change it", ">Answers", ">Add an answer"},
         .field = "/scenes/0/steps/6/options"},
        {.what = "what someone says", .page = kManager,
         .reach = {">Cutscenes", ">Dawn", ">Steps", ">1:", ">Change it", ">What is said"},
         .field = "/scenes/0/steps/0"},
        {.what = "the name shown with someone's words", .page = kManager,
         .reach = {">Cutscenes", ">Dawn", ">Steps", ">1:", ">Change it", ">Shown name", ">Type a name"},
         .field = "/scenes/0/steps/0"},
        {.what = "a cutscene's tile x", .page = kManager,
         .reach = {">Cutscenes", ">Dawn", ">Trigger", ">When the player steps on a tile", ">Type the coordinates"},
         .field = "/scenes/0/trigger", .bad = "30", .good = "4", .then = {"5"}},
        {.what = "a cutscene's tile y", .page = kManager,
         .reach = {">Cutscenes", ">Dawn", ">Trigger", ">When the player steps on a tile", ">Type the coordinates",
                   "4"},
         .field = "/scenes/0/trigger", .bad = "21", .good = "5", .back = 1},
        {.what = "a cutscene's area", .page = kManager,
         .reach = {">Cutscenes", ">Dawn", ">Trigger", ">When the player steps in an area", ">Type the area"},
         .field = "/scenes/0/trigger", .bad = "-1", .good = "2", .then = {"4", "2", "4"}},
        {.what = "a new cutscene's name", .page = kManager, .reach = {">Cutscenes", ">A new cutscene"},
         .field = "/scenes"},
        {.what = "a new cutscene's name, taken", .page = kManager, .reach = {">Cutscenes", ">A new cutscene"},
         .field = "/scenes", .bad = "dawn", .good = "Dusk",
         .refusal = "There is already a cutscene called dawn. Give it a name of its own."},
        {.what = "a cutscene's name, too long", .page = kManager, .reach = {">Cutscenes", ">Dawn", ">Rename it"},
         .field = "/scenes/0/name", .bad = kTooLong, .good = "Dusk", .refusal = kTooLongRefusal},
        {.what = "a bag item's name, too long", .page = kManager,
         .reach = {">Items and gear", ">Bag items", ">a moss tonic", ">Name"}, .field = "/bag", .bad = kTooLong,
         .good = "a moss draught", .then = {">Yes"}, .refusal = kTooLongRefusal},
        {.what = "a monster's name, too long", .page = kManager,
         .reach = {">Monsters", ">Slime", ">Green Slime", ">Name"}, .field = "/monsters/slime", .bad = kTooLong,
         .good = "Pale Slime", .refusal = kTooLongRefusal},
        {.what = "a journal quest's name, too long", .page = kManager, .reach = {">Quests", ">The lost ring", ">Name"},
         .field = "/quests/1/name", .bad = kTooLong, .good = "The found ring", .then = {">Yes"},
         .refusal = kTooLongRefusal},
        {.what = "a cutscene's name", .page = kManager, .reach = {">Cutscenes", ">Dawn", ">Rename it"},
         .field = "/scenes/0/name"},

        {.what = "a fixture's flame colour", .page = kManager,
         .reach = {">Furniture and features", ">Camp", ">Flame colour", ">Type any colour name"},
         .field = "/maps/0/fixtures/0", .bad = "glowwhite", .good = "teal",
         .refusal = "That colour name is not in the list. Try another."},
        {.what = "a fixture's name", .page = kManager, .reach = {">Furniture and features", ">Camp", ">Name"},
         .field = "/maps/0/fixtures/0/name"},
        {.what = "a fixture's description", .page = kManager,
         .reach = {">Furniture and features", ">Camp", ">Description"}, .field = "/maps/0/fixtures/0"},
        {.what = "a fixture's width", .page = kManager,
         .reach = {">Furniture and features", ">Camp", ">Size", ">Another amount"},
         .field = "/maps/0/fixtures/0/coords", .bad = "9", .good = "2", .then = {">2"}},
        {.what = "a new fixture's size", .page = kManager,
         .reach = {">Furniture and features", ">Place a new one", ">Table"}, .field = "/maps/0/fixtures",
         .menu_only = true},
        {.what = "a new fixture's name", .page = kManager,
         .reach = {">Furniture and features", ">Place a new one", ">Table", ">1", ">1"},
         .field = "/maps/0/fixtures", .back = 2},
        {.what = "a new fixture's description", .page = kManager,
         .reach = {">Furniture and features", ">Place a new one", ">Table", ">1", ">1", "Long table"},
         .field = "/maps/0/fixtures", .back = 3},
        {.what = "a wall hanging's name", .page = kManager, .reach = {">Wall hangings", ">Tapestry", ">Name"},
         .field = "/maps/0/hangings/0"},
        {.what = "a wall hanging's name, too long", .page = kManager, .reach = {">Wall hangings", ">Tapestry", ">Name"},
         .field = "/maps/0/hangings/0/name", .bad = kTooLong, .good = "The blue tapestry", .refusal = kTooLongRefusal},
        {.what = "a fixture's name, too long", .page = kManager, .reach = {">Furniture and features", ">Camp", ">Name"},
         .field = "/maps/0/fixtures/0/name", .bad = kTooLong, .good = "The old camp", .refusal = kTooLongRefusal},
        {.what = "a new fixture's name, too long", .page = kManager,
         .reach = {">Furniture and features", ">Place a new one", ">Table", ">1", ">1"}, .field = "/maps/0/fixtures",
         .bad = kTooLong, .good = "Long table", .then = {"A long oak table."}, .refusal = kTooLongRefusal},
        {.what = "a new wall hanging's name, too long", .page = kManager,
         .reach = {">Maps and travel", ">Go to coordinates", "3", "17", ">Wall hangings", ">Hang something",
                   ">Painting"},
         .field = "/maps/0/hangings", .bad = kTooLong, .good = "Sunset", .then = {"A red sky."}, .refusal = kTooLongRefusal,
         .opens = 2},
        {.what = "a wall hanging's description", .page = kManager,
         .reach = {">Wall hangings", ">Tapestry", ">Description"}, .field = "/maps/0/hangings/0",
         .bad = "   ", .good = "A blue cloth.", .refusal = "Every wall hanging needs a description."},
        {.what = "a new wall hanging's name", .page = kManager,
         .reach = {">Maps and travel", ">Go to coordinates", "3", "17", ">Wall hangings", ">Hang something",
                   ">Painting"},
         .field = "/maps/0/hangings", .opens = 2},
        {.what = "a new wall hanging's description", .page = kManager,
         .reach = {">Maps and travel", ">Go to coordinates", "3", "17", ">Wall hangings", ">Hang something",
                   ">Painting", "Sunset"},
         .field = "/maps/0/hangings", .opens = 2, .back = 1},

        {.what = "a monster's name", .page = kManager,
         .reach = {">Monsters", ">Slime", ">Green Slime", ">Name"}, .field = "/monsters/slime",
         .bad = "blue slime", .good = "Pale Slime",
         .refusal = "There is already a monster called blue slime in the slime family. Give it a name of its own."},
        {.what = "a monster's hit points", .page = kManager,
         .reach = {">Monsters", ">Slime", ">Green Slime", ">Hit points", ">Another number"},
         .field = "/monsters/slime/0", .bad = "0", .good = "12"},
        {.what = "a spell a monster casts, typed", .page = kManager,
         .reach = {">Monsters", ">Slime", ">Green Slime", ">Spells it casts", ">Add one", ">Type a different name"},
         .field = "/monsters/slime/0"},
        {.what = "a copy of a monster's name", .page = kManager,
         .reach = {">Monsters", ">Slime", ">Green Slime", ">Make a copy"}, .field = "/monsters/slime",
         .bad = "green slime", .good = "Grey Slime",
         .refusal = "There is already a monster called green slime in the slime family. Give the new one a name of "
                    "its own."},
        {.what = "a new family's name", .page = kManager, .reach = {">Monsters", ">Add a new family"},
         .field = "/monsters", .bad = "slime", .good = "goblin", .then = {"^", "^"}, .made = false,
         .refusal = "There is already a family called slime. Give the new one a name of its own."},
        {.what = "a new family's first monster", .page = kManager,
         .reach = {">Monsters", ">Add a new family", "goblin"}, .field = "/monsters", .back = 1},

        {.what = "a journal quest's name", .page = kManager, .reach = {">Quests", ">The lost ring", ">Name"},
         .field = "/quests/1/name"},
        {.what = "a new journal quest's name", .page = kManager, .reach = {">Quests", ">Add a new quest"},
         .field = "/quests", .bad = "The lost ring", .good = "A new task", .then = {"^", "^"}, .made = false,
         .refusal = "There is already a quest called The lost ring. Give the new one a name of its own."},
        {.what = "a new journal quest's first entry", .page = kManager,
         .reach = {">Quests", ">Add a new quest", "A new task"}, .field = "/quests", .back = 1},
        {.what = "a new stage's journal entry", .page = kManager,
         .reach = {">Quests", ">The lost ring", ">Add a stage"}, .field = "/quests/1"},
        {.what = "a stage's journal entry", .page = kManager,
         .reach = {">Quests", ">The lost ring", ">Stage 1", ">Journal entry"}, .field = "/quests/1"},

        {.what = "the words at the map's edge", .page = kManager,
         .reach = {">This map", ">Border", ">A new custom border"}, .field = "/maps/0", .back = 1},
        {.what = "a map's chance of a fight", .page = kManager,
         .reach = {">This map", ">Monsters and encounters", ">Encounter chance by day", ">Another percent"}, .field = "/maps/0", .bad = "101", .good = "20",
         .back = 1},
        {.what = "where to go on this map, x", .page = kManager, .reach = {">Maps and travel", ">Go to coordinates"},
         .field = "/hero"},
        {.what = "where to go on this map, y", .page = kManager,
         .reach = {">Maps and travel", ">Go to coordinates", "5"}, .field = "/hero", .back = 1},
        {.what = "the hour of the game clock", .page = kManager,
         .reach = {">Maps and travel", ">Set the time of day", ">A specific hour"}, .field = "/hero",
         .menu_only = true, .back = 1},
        {.what = "a zone's name", .page = kManager,
         .reach = {">Maps and travel", ">Go to a map", ">The wilds", ">All zones", ">Meadow", ">Rename it"},
         .field = "/maps/1/zone_dicts", .opens = 2},
        {.what = "a new zone's name", .page = kManager,
         .reach = {">Maps and travel", ">Go to a map", ">The wilds", ">All zones", ">Add", ">Mark this corner",
                   ">Mark this corner", ">Mark this corner", ">Mark this corner"},
         .field = "/maps/1/zone_dicts", .opens = 6},

        {.what = "what a trigger says", .page = kManager,
         .reach = {">Invisible triggers", ">Trigger at x 15", ">Change it", ">Actions", ">Add an action",
                   ">Say something"},
         .field = "/maps/0/triggers"},
        {.what = "a trigger teleport's x", .page = kManager,
         .reach = {">Invisible triggers", ">Trigger at x 15", ">Change it", ">Actions", ">Add an action",
                   ">Teleport the hero", ">Fernhollow", ">No", ">Another amount"},
         .field = "/maps/0/triggers", .bad = "30", .good = "6", .then = {">5"}},
        {.what = "a trigger teleport's y", .page = kManager,
         .reach = {">Invisible triggers", ">Trigger at x 15", ">Change it", ">Actions", ">Add an action",
                   ">Teleport the hero", ">Fernhollow", ">No", ">5", ">Another amount"},
         .field = "/maps/0/triggers", .bad = "-4", .good = "6", .back = 1},
        {.what = "a trap's damage", .page = kManager,
         .reach = {">Invisible triggers", ">Trigger at x 15", ">Change it", ">Actions", ">Add an action",
                   ">Spring a trap", ">Another amount"},
         .field = "/maps/0/triggers"},
        {.what = "the gold a trigger gives", .page = kManager,
         .reach = {">Invisible triggers", ">Trigger at x 15", ">Change it", ">Actions", ">Add an action",
                   ">Give or take gold", ">Another amount"},
         .field = "/maps/0/triggers", .bad = "99999", .good = "30"},
        {.what = "how many of an item a trigger gives", .page = kManager,
         .reach = {">Invisible triggers", ">Trigger at x 15", ">Change it", ">Actions", ">Add an action",
                   ">Give an item", ">Bag item", ">a moss tonic", ">Another amount"},
         .field = "/maps/0/triggers", .bad = "0", .good = "2"},
        {.what = "a flag a trigger sets", .page = kManager,
         .reach = {">Invisible triggers", ">Trigger at x 15", ">Change it", ">Actions", ">Add an action",
                   ">Set or clear a flag", ">Set a flag", ">A new flag"},
         .field = "/maps/0/triggers"},

        {.what = "a script a trigger runs, none written yet", .page = kManager,
         .reach = {">Invisible triggers", ">Trigger at x 15", ">Change it", ">Actions", ">Add an action",
                   ">Run a script"},
         .field = "/maps/0/triggers"},
        {.what = "a script a trigger runs, typed beside those written", .page = kManager,
         .reach = {">Invisible triggers", ">Trigger at x 15", ">Change it", ">Actions", ">Add an action",
                   ">Run a script", ">Type a name"},
         .field = "/maps/0/triggers", .a_script_written = true},

        {.what = "a wall's name", .page = kManager,
         .reach = {">Walls and regions", ">Walls", ">Old wall", ">Rename it", ">Type a different name"},
         .field = "/maps/0/walls"},
        {.what = "a region's name", .page = kManager,
         .reach = {">Walls and regions", ">Regions", ">The yard", ">Rename it"}, .field = "/maps/0/regions"},
        {.what = "a new wall's name", .page = kManager,
         .reach = {">Place something new", ">A wall", ">Mark this corner", ">Mark this corner", ">Mark this corner",
                   ">Mark this corner", ">Type a different name"},
         .field = "/maps/0/walls", .opens = 5},
        {.what = "a maze's start x", .page = kManager,
         .reach = {">Place something new", ">A maze", ">Mark this corner", ">Mark this corner", ">Maps and travel",
                   ">Go to coordinates", "14", "16", ">Mark this corner", ">Mark this corner", ">Type the start"},
         .field = "/maps/0/walls", .bad = "30", .good = "10",
         .then = {"12", "14", "16", ">hedge", ">One route only", ">No", ">A new random maze", ">Cancel"}, .made = false,
         .opens = 6, .back = 1},
        {.what = "a maze's start y", .page = kManager,
         .reach = {">Place something new", ">A maze", ">Mark this corner", ">Mark this corner", ">Maps and travel",
                   ">Go to coordinates", "14", "16", ">Mark this corner", ">Mark this corner", ">Type the start", "10"},
         .field = "/maps/0/walls", .opens = 6, .back = 2},
        {.what = "a maze's end x", .page = kManager,
         .reach = {">Place something new", ">A maze", ">Mark this corner", ">Mark this corner", ">Maps and travel",
                   ">Go to coordinates", "14", "16", ">Mark this corner", ">Mark this corner", ">Type the start", "10", "12"},
         .field = "/maps/0/walls", .opens = 6, .back = 3},
        {.what = "a maze's end y", .page = kManager,
         .reach = {">Place something new", ">A maze", ">Mark this corner", ">Mark this corner", ">Maps and travel",
                   ">Go to coordinates", "14", "16", ">Mark this corner", ">Mark this corner", ">Type the start", "10", "12", "14"},
         .field = "/maps/0/walls", .bad = "21", .good = "16", .then = {">hedge", ">One route only", ">No", ">A new random maze", ">Cancel"},
         .made = false, .opens = 6, .back = 4},
        {.what = "a maze's walls' name", .page = kManager,
         .reach = {">Place something new", ">A maze", ">Mark this corner", ">Mark this corner", ">Maps and travel",
                   ">Go to coordinates", "14", "16", ">Mark this corner", ">Mark this corner", ">From the bottom left"},
         .field = "/maps/0/walls", .menu_only = true, .opens = 6, .back = 1},
        {.what = "a maze's number", .page = kManager,
         .reach = {">Place something new", ">A maze", ">Mark this corner", ">Mark this corner", ">Maps and travel",
                   ">Go to coordinates", "14", "16", ">Mark this corner", ">Mark this corner", ">From the bottom left", ">hedge", ">One route only", ">No", ">Use a number"},
         .field = "/maps/0/walls", .opens = 6, .back = 5},
    };
    return all;
}

// A number's menu of presets is a question of its own: a number typed from its last entry, Another
// amount, is also left at its menu.
const std::vector<Question>& every_question() {
    // Built on the first call by a lambda that runs in place, then kept for the life of the
    // program, so the tests can hold references to its rows.
    static const std::vector<Question> all = [] {
        // The new rows go into this copy while the loop walks the list that page_questions keeps.
        // Adding to the list being walked could move its storage and leave the loop's reference
        // pointing at nothing.
        std::vector<Question> out = page_questions();
        for (const Question& q : page_questions()) {
            // A row without steps has no last step to look at, and back() on an empty vector is
            // undefined. Rows that already stop at a menu have no typing step to take away.
            if (q.reach.empty() || q.menu_only) continue;
            const std::string& last = q.reach.back();
            // Just these two endings give a derived row. Menus whose last entry reads otherwise,
            // such as ">Another number" or ">Another percent", get none here; the monster's hit
            // points and the weapon's effect are written out by hand in the list for that reason.
            if (last != ">Another amount" && !last.starts_with(">Another length")) continue;
            // A full copy, so field, leave and opens carry over, and shortening its path below
            // does not touch the row that `last` refers to.
            Question menu = q;
            menu.what += ", at its menu";
            menu.reach.pop_back();
            menu.menu_only = true;
            // With no bad answer the refusal test passes the row by. The good answer and the later
            // steps stay in the copy but are not played.
            menu.bad = nullptr;
            // For a number typed from its list, the first Escape at the number goes back to the
            // list and `back` counts it. Here the Escape is pressed at the list itself, so one
            // fewer is needed. The exit's depth goes from 2 to 1: the list of depths is left, then
            // the width before it. Rows without from_its_list keep their count.
            if (q.from_its_list) menu.back = q.back - 1;
            if (std::none_of(out.begin(), out.end(), [&](const Question& o) {
                    return o.page == menu.page && o.reach == menu.reach && o.menu_only;
                }))
                out.push_back(std::move(menu));
        }
        return out;
    }();
    return all;
}

// Where the builder's code asks a dialog of several questions: every call of `dialog`.
std::set<std::string> dialogs_in_the_code() {
    // Uses the same form of site and the same skipping of lines as questions_in_the_code, but the
    // function's name is known beforehand, so no first pass is needed and files are read line by
    // line.
    std::set<std::string> out;
    // The boundary in front keeps out names that merely end in "dialog", as "run_dialog(" does,
    // since the underscore is a word character.
    const std::regex call(R"(\bdialog\()");
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(GRAVINDOR_SOURCE_DIR) / "builder")) {
        if (e.path().extension() != ".cpp") continue;
        std::ifstream in(e.path(), std::ios::binary);
        unsigned n = 0;
        for (std::string line; std::getline(in, line);) {
            // Counted before anything is skipped, so the number agrees with the line that a
            // dialog_step report carries.
            ++n;
            const std::size_t first = line.find_first_not_of(" \t");
            if (first == 0 || first == std::string::npos || line.compare(first, 2, "//") == 0) continue;
            if (std::regex_search(line, call)) out.insert(site(e.path().filename().string(), n));
        }
    }
    return out;
}

// A dialog of several questions reached from its page, with a designer's answer to each question
// in the order they are asked, and what the page leaves (or the lines heard) holding once every
// answer was kept. "%n" in an answer is the number of the run, so a map made by one run leaves
// the next its name.
struct Dialog {
    std::string what;
    const char* page;
    std::vector<std::string> reach;
    // The position in this list is the number of the question at which Escape is pressed, counted
    // from 0. One entry must stand for one question, in the order asked, and a row with a single
    // answer would be run not at all, since the test begins at the second.
    std::vector<std::string> answers;
    // Every entry must be found, either in the result written out as JSON without spaces or in one
    // of the lines heard. The second way serves dialogs that leave nothing behind, such as a maze
    // that is cancelled: there the spoken "It starts at 10, 12 and ends at 14, 16." shows that the
    // answers were kept.
    std::vector<std::string> holds;
    // After the last answer, until the page is back.
    std::vector<std::string> then = {};
    // Means the same as in Question, and so does the next field; escape_goes_back copies both into
    // a Question so that the shared helpers can run the dialog.
    int leave = 1;
    int opens = 1;
    // The page closes by itself after the last answer, as the manager does once the hero is moved.
    bool closes = false;
    // A script is written for triggers to run, so the scripts are listed beside typing a name.
    bool a_script_written = false;
};

// A row of n answers is played 2 times n - 1 ways: at each question after the first, once after
// its line and once while the voice speaks. With the exit's position, "5" is entered, Escape is
// pressed at the y, Enter at the x keeps the 5, and "6" then answers the y, so [5,6] must come
// out.
const std::vector<Dialog>& every_dialog() {
    static const std::vector<Dialog> all = {
        {.what = "gold in a chest", .page = "chest", .reach = {">Contents"}, .answers = {">Gold", ">50"},
         .holds = {"[\"gold\",50]"}},
        {.what = "an item in a chest, after gold or an item", .page = "chest", .reach = {">Contents"},
         .answers = {">An item", ">Bag item", ">a moss tonic", ">3"}, .holds = {"[{\"name\":\"a moss tonic\"", "},3]"}},
        {.what = "the item that destroys an obstacle", .page = "obstacle", .reach = {">Destroyed by"},
         .answers = {">An item", ">Bag item", ">a moss tonic"}, .holds = {"a moss tonic"}},
        {.what = "a bag item's new name and its rename", .page = kManager,
         .reach = {">Items and gear", ">Bag items", ">a moss tonic", ">Name"}, .answers = {"a moss elixir", ">Yes"},
         .holds = {"Renamed to a moss elixir."}},
        {.what = "a quest's new name and its rename", .page = kManager, .reach = {">Quests", ">The lost ring", ">Name"},
         .answers = {"The found ring", ">Yes"}, .holds = {"\"name\":\"The found ring\""}},
        {.what = "a new pause in a cutscene", .page = kManager,
         .reach = {">Cutscenes", ">Dawn", ">Steps", ">Add a step at the end"}, .answers = {">A pause", ">2 seconds"},
         .holds = {"\"delay\",\"ms\":2000}"}},
        {.what = "a cutscene's sound, its folder then the sound", .page = kManager,
         .reach = {">Cutscenes", ">Dawn", ">Steps", ">Add a step at the end", ">A sound effect", ">Sound:"},
         .answers = {">sfx", ">Exit stairs down"}, .holds = {"\"type\":\"sound\""}},
        {.what = "a new rank in a cutscene, typed", .page = kManager,
         .reach = {">Cutscenes", ">Dawn", ">Steps", ">Add a step at the end", ">Change the player's rank"},
         .answers = {">Type a rank", "Warden"}, .holds = {"\"rank\":\"Warden\""}},
        {.what = "the name shown with a cutscene's words, typed", .page = kManager,
         .reach = {">Cutscenes", ">Dawn", ">Steps", ">1: ", ">Change it", ">Shown name"},
         .answers = {">Type a name", "Herald"}, .holds = {"\"name\":\"Herald\""}},
        {.what = "the zone a cutscene's trigger waits in", .page = kManager,
         .reach = {">Cutscenes", ">Dawn", ">Trigger", ">When the player enters a zone"},
         .answers = {">The wilds", ">Meadow"}, .holds = {"\"zone\":\"Meadow\""}},
        {.what = "a new map of a size typed", .page = "map", .reach = {},
         .answers = {"Ashford%n", ">A dungeon", ">A custom size", "30", "25", ">Shallow water", "="},
         .holds = {"\"name\":\"Ashford%n\"", "\"coords\":[0,30,0,25]", "\"dungeon\":1", "water 1.ogg"},
         .then = {">No border"}, .leave = 0},
        {.what = "a new map of a size listed", .page = "map", .reach = {},
         .answers = {"Ashford%n", ">A town", ">Medium", ">Shallow water", "="},
         .holds = {"\"name\":\"Ashford%n\"", "\"coords\":[0,30,0,30]", "\"town\":1", "water 1.ogg"},
         .then = {">No border"}, .leave = 0},
        {.what = "a new wall after its four corners", .page = kManager,
         .reach = {">Place something new", ">A wall", ">Mark this corner", ">Mark this corner", ">Maps and travel",
                   ">Go to coordinates", "14", "16", ">Mark this corner", ">Mark this corner"},
         .answers = {">Old wall", ">Outline only"}, .holds = {"[\"Old wall\",[10,14,12,16],{\"outline\":true}]"},
         .opens = 6},
        {.what = "where to go on this map", .page = kManager, .reach = {">Maps and travel", ">Go to coordinates"},
         .answers = {"5", "7"}, .holds = {"\"coords\":[5,7]"}, .closes = true},
        {.what = "an exit's position", .page = "exit", .reach = {">Position"}, .answers = {"5", "6"},
         .holds = {"\"coords\":[5,6]"}},
        {.what = "an exit's size", .page = "exit", .reach = {">Size"}, .answers = {">2", ">3"},
         .holds = {"\"size\":[2,3]"}},
        {.what = "a new fetch quest", .page = "npc", .reach = {">Quest"},
         .answers = {">A fetch quest", "Moss for the well", "a well moss", ">50"},
         .holds = {"\"name\":\"Moss for the well\"", "\"item\":\"a well moss\""}, .then = {"^"}},
        {.what = "a cutscene's area, typed", .page = kManager,
         .reach = {">Cutscenes", ">Dawn", ">Trigger", ">When the player steps in an area", ">Type the area"},
         .answers = {"2", "4", "3", "5"}, .holds = {"\"coords\":[2,4,3,5]"}},
        {.what = "a maze's ends, typed", .page = kManager,
         .reach = {">Place something new", ">A maze", ">Mark this corner", ">Mark this corner", ">Maps and travel",
                   ">Go to coordinates", "14", "16", ">Mark this corner", ">Mark this corner", ">Type the start"},
         .answers = {"10", "12", "14", "16"}, .holds = {"It starts at 10, 12 and ends at 14, 16."},
         .then = {">hedge", ">One route only", ">No", ">A new random maze", ">Cancel"}, .opens = 6},
        {.what = "a new journal quest", .page = kManager, .reach = {">Quests", ">Add a new quest"},
         .answers = {"A new task", "I must find the task."},
         .holds = {"{\"name\":\"A new task\",\"1\":\"I must find the task.\"}"}, .then = {"^"}},
        {.what = "a new piece of furniture", .page = kManager,
         .reach = {">Furniture and features", ">Place a new one", ">Table"},
         .answers = {">1", ">1", "Long table", "A long oak table."},
         .holds = {"\"name\":\"Long table\"", "\"description\":\"A long oak table.\""}},
        {.what = "a new wall hanging", .page = kManager,
         .reach = {">Maps and travel", ">Go to coordinates", "3", "17", ">Wall hangings", ">Hang something",
                   ">Painting"},
         .answers = {"Sunset", "A red sky."}, .holds = {"\"name\":\"Sunset\"", "\"description\":\"A red sky.\""},
         .opens = 2},
        {.what = "a trigger teleport's place", .page = kManager,
         .reach = {">Invisible triggers", ">Trigger at x 15", ">Change it", ">Actions", ">Add an action",
                   ">Teleport the hero", ">Fernhollow", ">No"},
         .answers = {">5", ">10"}, .holds = {"\"x\":5", "\"y\":10"}},
        {.what = "an item and how many of it in a chest", .page = "chest", .reach = {">Contents", ">An item"},
         .answers = {">Bag item", ">a moss tonic", ">3"}, .holds = {"[{\"name\":\"a moss tonic\"", "},3]"}},
        {.what = "a quest item's name and price", .page = "quest giver", .reach = {">Quest", ">Item"},
         .answers = {"a dry moss", ">50"}, .holds = {"\"item\":\"a dry moss\""}, .leave = 2},
        {.what = "a bag item's name and price as a quest's item", .page = "bag quest giver", .reach = {">Quest", ">Item"},
         .answers = {"a moss tonic", ">50"}, .holds = {"Shops pay 25 gold for it."}, .leave = 2},
        {.what = "a new family and its first monster", .page = kManager, .reach = {">Monsters", ">Add a new family"},
         .answers = {"goblin", "Cave Goblin"}, .holds = {"Cave Goblin added as goblin0."}, .then = {"^", "^"}},
        {.what = "a new invisible trigger's size", .page = "trigger", .reach = {">Place a new invisible trigger"},
         .answers = {">2", ">3"}, .holds = {"At 10, 13 to 11, 15."},
         .then = {">Actions", ">Add an action", ">Say something", "Hello.", "^", ">Done"}},
        {.what = "a maze from where its ends go to its number", .page = kManager,
         .reach = {">Place something new", ">A maze", ">Mark this corner", ">Mark this corner", ">Maps and travel",
                   ">Go to coordinates", "14", "16", ">Mark this corner", ">Mark this corner"},
         .answers = {">Type the start", "10", "12", "14", "16", ">hedge", ">A few loops", ">No", ">Use a number", "5"},
         .holds = {"Maze number 5. It starts at 10, 12 and ends at 14, 16."}, .then = {">Cancel"}, .opens = 6},
        {.what = "a new region's own footsteps", .page = kManager,
         .reach = {">Place something new", ">A region", ">Mark this corner", ">Mark this corner", ">Maps and travel",
                   ">Go to coordinates", "14", "16", ">Mark this corner", ">Mark this corner"},
         .answers = {"Ash Circle", ">No", ">Yes", ">Sand"}, .holds = {"\"surface\":\"sand\""}, .opens = 6},
        {.what = "an exit's destination, typed", .page = "exit", .reach = {">Destination", ">Type the map"},
         .answers = {">The wilds", "7", "8"}, .holds = {"\"dest\":1", "\"dx\":7", "\"dy\":8"}},
        {.what = "an exit put past the map's edge", .page = "exit", .reach = {">Position"},
         .answers = {"21", "7", ">Yes"}, .holds = {"\"coords\":[21,7]"}},
        {.what = "a new piece of furniture from its kind", .page = kManager,
         .reach = {">Furniture and features", ">Place a new one"},
         .answers = {">Bed", ">1", ">1", "Cot", "A narrow cot."},
         .holds = {"\"kind\":\"bed\"", "\"name\":\"Cot\""}},
        {.what = "a monster added to a fight", .page = kManager,
         .reach = {">Invisible triggers", ">Trigger at x 15", ">Change it", ">Actions", ">Add an action",
                   ">Start a fight", ">Add a monster"},
         .answers = {">Slime", ">Blue Slime"}, .holds = {"slime1"}, .then = {"^", ">No"}},
        {.what = "a new map's border", .page = "map", .reach = {},
         .answers = {"Ashford%n", ">A town", ">Medium", ">Shallow water", "=", ">No border"},
         .holds = {"\"name\":\"Ashford%n\"", "\"town\":1"}, .leave = 0},
        {.what = "a new region's announcing and footsteps", .page = kManager,
         .reach = {">Place something new", ">A region", ">Mark this corner", ">Mark this corner", ">Maps and travel",
                   ">Go to coordinates", "14", "16", ">Mark this corner", ">Mark this corner"},
         .answers = {"Ash Circle", ">No", ">No"}, .holds = {"[\"Ash Circle\",[10,14,12,16],{\"announce\":false}]"},
         .opens = 6},
        {.what = "a new region announced, its footsteps the map's", .page = kManager,
         .reach = {">Place something new", ">A region", ">Mark this corner", ">Mark this corner", ">Maps and travel",
                   ">Go to coordinates", "14", "16", ">Mark this corner", ">Mark this corner"},
         .answers = {"Reed bed", ">Yes", ">Yes", ">No special footsteps"}, .holds = {"[\"Reed bed\",[10,14,12,16]]"},
         .opens = 6},
        {.what = "an exit's hours of its own", .page = "exit", .reach = {">Opening hours"},
         .answers = {">Choose the hours", ">7 AM", ">9 PM", "Shut for the night."},
         .holds = {"\"open_time\":[7,0]", "\"close_time\":[21,0]", "\"close_msg\":\"Shut for the night.\""}},
        {.what = "an exit closed at night", .page = "exit", .reach = {">Opening hours"},
         .answers = {">Closed at night", "Shut."}, .holds = {"\"open_time\":[6,0]", "\"close_msg\":\"Shut.\""}},
        {.what = "how a person wanders", .page = "npc", .reach = {">Wandering"},
         .answers = {">Wanders around", ">3", ">Lively"}, .holds = {"\"distance\":3", "\"pace\":\"lively\""}},
        {.what = "a person's hair and its colour", .page = "npc", .reach = {">Appearance", ">Hair"},
         .answers = {">long", ">red"}, .holds = {"\"style\":\"long\""}, .leave = 2},
        {.what = "a person's hat and its colour", .page = "npc", .reach = {">Appearance", ">Hat"},
         .answers = {">hood", ">green"}, .holds = {"\"kind\":\"hood\""}, .leave = 2},
        {.what = "the monster a kill quest asks for", .page = "hunter", .reach = {">Quest", ">Monster"},
         .answers = {">Slime", ">Blue Slime"}, .holds = {"\"monster\":\"Blue Slime\""}, .leave = 2},
        {.what = "an item a quest gives", .page = "quest giver", .reach = {">Quest", ">Reward", ">Item"},
         .answers = {">Choose an item", ">Bag item", ">a moss tonic", ">3"},
         .holds = {"\"item\":\"a moss tonic\"", "\"amount\":3"}, .leave = 3},
        {.what = "the hour the game clock is set to", .page = kManager, .reach = {">Maps and travel", ">Set the time of day"},
         .answers = {">A specific hour", ">3 PM"}, .holds = {"\"time\":[15,0]"}},
        {.what = "a new custom border's words and sound", .page = kManager, .reach = {">This map", ">Border"},
         .answers = {">A new custom border", "A sheer cliff", ">Rock"}, .holds = {"\"border_sound\":\"rock\""}},
        {.what = "a person's gender and whether their look follows it", .page = "npc",
         .reach = {">Appearance", ">Hair", ">long", ">red", "^", ">Gender"}, .answers = {">Female", ">Yes"},
         .holds = {"\"gender\":\"female\""}},
        {.what = "a map's chance of a fight, typed", .page = kManager,
         .reach = {">This map", ">Monsters and encounters", ">Encounter chance by day"},
         .answers = {">Another percent", "20"}, .holds = {"20 percent chance of a fight per step"}},
        {.what = "a trigger's line after its kind", .page = kManager,
         .reach = {">Invisible triggers", ">Trigger at x 15", ">Change it", ">Actions", ">Add an action"},
         .answers = {">Say something", "Hello."}, .holds = {"\"text\":\"Hello.\""}},
        {.what = "a trigger trap's damage after its kind", .page = kManager,
         .reach = {">Invisible triggers", ">Trigger at x 15", ">Change it", ">Actions", ">Add an action"},
         .answers = {">Spring a trap that hurts", ">10"}, .holds = {"\"damage\":10"}},
        {.what = "a trigger's gold after its kind", .page = kManager,
         .reach = {">Invisible triggers", ">Trigger at x 15", ">Change it", ">Actions", ">Add an action"},
         .answers = {">Give or take gold", ">50"}, .holds = {"\"amount\":50"}},
        {.what = "a trigger's item and how many after its kind", .page = kManager,
         .reach = {">Invisible triggers", ">Trigger at x 15", ">Change it", ">Actions", ">Add an action"},
         .answers = {">Give an item", ">Bag item", ">a moss tonic", ">3"},
         .holds = {"\"item\":\"a moss tonic\"", "\"amount\":3"}},
        {.what = "a trigger's new flag after setting or clearing", .page = kManager,
         .reach = {">Invisible triggers", ">Trigger at x 15", ">Change it", ">Actions", ">Add an action"},
         .answers = {">Set or clear a flag", ">Clear a flag", ">A new flag", "gate open"},
         .holds = {"\"clear\":\"gate_open\""}},
        {.what = "a trigger teleport's map, the hero's place and the tile", .page = kManager,
         .reach = {">Invisible triggers", ">Trigger at x 15", ">Change it", ">Actions", ">Add an action"},
         .answers = {">Teleport the hero", ">Fernhollow", ">No", ">5", ">10"}, .holds = {"\"x\":5", "\"y\":10"}},
        {.what = "a hidden find's gold after its kind", .page = "hidden find", .reach = {">Finds"},
         .answers = {">Gold", ">100"}, .holds = {"\"kind\":\"gold\"", "\"amount\":100"}},
        {.what = "a hidden find's keys after its kind", .page = "hidden find", .reach = {">Finds"},
         .answers = {">Keys", ">3"}, .holds = {"\"kind\":\"key\"", "\"amount\":3"}},
        {.what = "a hidden find's ambush after its kind", .page = "hidden find", .reach = {">Finds"},
         .answers = {">An ambush by a monster", ">Slime", ">Blue Slime"}, .holds = {"\"id\":\"slime1\""}},
        {.what = "a monster added to a map by day", .page = kManager,
         .reach = {">This map", ">Monsters and encounters", ">Monsters by day", ">Add a monster"},
         .answers = {">Slime", ">Blue Slime"}, .holds = {"slime1"}},
        {.what = "a trigger's script typed after the scripts written", .page = kManager,
         .reach = {">Invisible triggers", ">Trigger at x 15", ">Change it", ">Actions", ">Add an action",
                   ">Run a script"},
         .answers = {">Type a name", "open_vault"}, .holds = {"\"name\":\"open_vault\""}, .a_script_written = true},
    };
    return all;
}

// The helpers work in one order: before() takes the state, fresh_keys resets everything, steps and
// leave write the whole script, and run_on_keys then opens the page, which reads it. The checks
// that follow look at what the hooks recorded during the run, in `asked`, `walked` and `lines`.
// Those records last until the next fresh_keys, so a caller that wants them must take them
// straight after the run.
class EveryQuestion : public Builder {
  protected:
    void SetUp() override {
        // The base fixture comes first, since what follows adds maps to its game and the hooks
        // read its `lines` and `keys`.
        Builder::SetUp();
        fs::copy_file(fs::path(test_support::game_dir()) / "data" / "assets.7z", "data/assets.7z",
                      fs::copy_options::overwrite_existing);
        // The order of the two maps is relied on by number: the start records name map 0, the
        // fields read /maps/0 for Fernhollow and /maps/1 for The wilds, and an exit sent to The
        // wilds must hold "dest":1. Both run from 0 to 20 each way, so 20 is the last tile, and
        // answers such as 22 or -2 lie outside.
        add_map("Fernhollow", {{"coords", {0, 20, 0, 20}}});
        add_map("The wilds", {{"coords", {0, 20, 0, 20}}, {"overworld", 1}});
        // The questions here are the typed ones and the lists with a typed other; a plain menu's
        // steps are the escape sweep's.
        builder::question_asked = [this](const std::source_location& at, const std::string& prompt,
                                         builder::Asked kind) {
            // What is dropped here counts nowhere: not as reached, and not as left by an Escape.
            // An Escape that left nothing but a plain menu therefore fails the row in
            // escape_keeps.
            if (kind == builder::Asked::menu) return;
            // Two clocks are noted with each question. The number of lines said so far places it
            // before or after a refusal, and the number of script steps read so far tells which
            // key brought it up. Both are taken as the question is asked, before its answer is
            // read.
            asked.push_back({site(at.file_name(), at.line()), prompt, lines.size(), keys->delivered_steps()});
        };
        builder::dialog_step = [this](const std::source_location& at, std::size_t step, std::size_t count,
                                      bool again) {
            // `again` tells a step asked anew from one asked for the first time, and the step
            // count ties it to a key; escape_goes_back needs both to tell a return caused by the
            // Escape from one caused by a later key.
            walked.push_back({site(at.file_name(), at.line()), step, count, again, keys->delivered_steps()});
        };
    }
    void TearDown() override {
        // The registry of scripts outlives the fixture, so a script written for one row would
        // otherwise still be listed in the next test. Erasing a name that is not there does
        // nothing.
        triggers::SCRIPTS().erase("ring_bell");
        // window::speech is a plain pointer to the engine held here, so it is cleared before the
        // engine is destroyed; in the other order it would point at freed memory for a moment.
        window::speech = nullptr;
        engine.reset();
        // The base goes last, undoing in reverse the order in which SetUp built things.
        Builder::TearDown();
    }
    // The fake voice engine, which holds each line for its length as the voice does, so that a key
    // can be pressed while the builder still speaks. The keys that reach a question are chosen by
    // ear from the screen reader's lines; the voice takes the narrator's lines from the key that
    // reaches the question on.
    void make_the_fake_voice() {
        // Makes the engine without putting it to use: window::speech stays as it is until
        // voice_on. A test calls this once and all its rows share the engine.
        engine = voice_test::fake_narrator(fs::current_path());
    }
    // Lends the engine without handing it over. In a test that made none, this sets the pointer to
    // null, which the waits read as a voice that is not speaking.
    void voice_on() { window::speech = engine.get(); }

    // What a page starts from, for the pages opened on a record of their own.
    static std::optional<Json> start_of(const std::string& page) {
        // The base record from which the four pages with a person are made. Its missing "quest"
        // matters: the field /quest reads as "(none)" before a quest is made, so any quest that
        // appears is seen as a change.
        const Json npc = {{"name", "Mira"},      {"world", 0},         {"coords", {3, 4}}, {"id", "npc_mira"},
                          {"types", {"chatty"}}, {"talk", {"Hello."}}, {"inv", nullptr}};
        // Works on a copy and adds both parts that make a person a quest giver here: the "quest"
        // type and the quest itself.
        const auto giving = [&](const Json& quest) {
            Json d = npc;
            d["types"] = {"chatty", "quest"};
            d["quest"] = quest;
            return d;
        };
        // "a well moss" is deliberately a name that the rows treat as not being in the bag list,
        // so that typing an item leads on to its price.
        const Json fetch = {{"name", "Moss for the well"}, {"kind", "fetch"}, {"item", "a well moss"},
                            {"offer", "Bring me moss."},    {"reminder", ""},  {"thanks", ""},
                            {"reward", Json::object()}};
        if (page == "exit")
            return Json{{"name", "West gate"}, {"world", 0},  {"coords", {10, 10}}, {"dest", 0},
                        {"dx", 5},             {"dy", 5},     {"msg", "You pass."}, {"small_key", false},
                        {"lock_msg", ""},      {"open_time", nullptr}};
        if (page == "npc") return npc;
        if (page == "quest giver") return giving(fetch);
        // The same quest with an item that is in the bag list, for the question about a listed
        // item's price.
        if (page == "bag quest giver") {
            Json q = fetch;
            q["item"] = "a moss tonic";
            return giving(q);
        }
        // A kill quest, which has a monster and a count in place of an item. Its count of 5
        // differs from the 7 that the row about it enters, so the change can be seen.
        if (page == "hunter")
            return giving({{"name", "Slime hunt"}, {"kind", "kill"}, {"monster", "slime0"}, {"count", 5},
                           {"offer", ""},          {"reminder", ""},  {"thanks", ""},          {"reward", Json::object()}});
        if (page == "chest")
            return Json{{"name", "Oak box"}, {"world", 0}, {"coords", {4, 4}}, {"small_key", false}, {"type", Json::array()}};
        if (page == "obstacle")
            return Json{{"name", "a boulder"}, {"world", 0},        {"coords", {6, 6}}, {"type", "rock"},
                        {"passable", 0},       {"msg", "A rock."}, {"destroy_msg", "It breaks."}};
        if (page == "hidden find")
            return Json{{"map", 0}, {"coords", {8, 8}}, {"reward", {{"kind", "gold"}, {"amount", 10}}}};
        // Nothing for "map", "family", "trigger" and the manager: they work on the game and not on
        // a record handed to them. Both run and before take this as the sign to read game_state
        // instead.
        return std::nullopt;
    }
    // The page opened on its start; what it leaves: its record, or what the game holds.
    static Json run(const Question& q) {
        // Pages with a record of their own hand the edited record back, and nothing else of the
        // game is looked at. That is why their fields are short, as /coords, while those of the
        // manager begin at the whole game, as /maps/0/walls.
        if (const std::optional<Json> d = start_of(q.page)) {
            const std::string page = q.page;
            if (page == "exit") return builder::edit_exit(*d).record;
            if (page == "chest") return builder::edit_chest(*d).record;
            if (page == "obstacle") return builder::edit_obstacle(*d).record;
            if (page == "hidden find") return builder::edit_hidden(*d).record;
            // Everything left that has a start record is a person: "npc", "quest giver", "bag
            // quest giver" and "hunter" all open here and differ only in what they start with.
            return builder::edit_npc(*d).record;
        }
        const std::string page = q.page;
        if (page == "map") builder::new_world();
        if (page == "family") builder::family_page("slime");
        if (page == "trigger") builder::triggers_menu(world_list[0]);
        // The openings follow one another on the same script, each reading on from where the last
        // one stopped. For a new wall hanging, going to 3, 17 closes the first, and the second
        // reads ">Wall hangings". With too few openings the remaining keys stay unread; with too
        // many, one waits for keys meant for nothing.
        if (page == kManager)
            for (int i = 0; i < q.opens; ++i) builder::builder_menu();
        // Read after the page has closed, so the answer is what the game was left with and not
        // what the page had in hand.
        return game_state();
    }
    // What the game holds that the pages opened in the game change.
    static Json game_state() {
        // Each record is copied into the array, so the result is a picture of that moment.
        // escape_keeps and refuses_and_keeps depend on this: they hold one picture from before the
        // run and compare it with a second.
        const auto records = [](const tables::Table& t) {
            Json out = Json::array();
            for (const Record& r : t) out.push_back(*r);
            return out;
        };
        // The keys here are the first part of the fields in the question list. Renaming one,
        // "scenes" for example, would make its fields read as "(none)" both before and after, and
        // the Escape test would then pass without having looked at anything.
        Json out = {{"bag", records(tables::bag_items_list)},
                    {"weapons", records(tables::weapon_list)},
                    {"scenes", records(tables::scenes_list)},
                    {"quests", records(tables::all_quests)},
                    {"hidden", records(tables::hidden_list)},
                    {"hero", {{"map", player.map}, {"coords", {player.coords[0], player.coords[1]}},
                              {"time", {player.time[0], player.time[1]}}}}};
        // Kept in the order of world_list, so the place in the array is the map's number.
        out["maps"] = Json::array();
        for (const grid_map* m : world_list) out["maps"].push_back(*m->info);
        // Grouped by the family's key and not by position, so /monsters/slime/0 is the first slime
        // wherever the family stands.
        out["monsters"] = Json::object();
        for (const tables::MonsterFamily& f : tables::beastuary) out["monsters"][f.key] = records(f.monsters);
        return out;
    }
    // Goes into the failure texts. Since the script picks by ear, the lines heard are the best
    // trace of where it went astray.
    std::string heard_lines() const {
        std::string out;
        for (const std::string& l : lines) out += "\n    " + l;
        return out;
    }
    // Each question's keys on a script of their own, so keys one question left unread cannot
    // answer the next, and the world as it was before any.
    void fresh_keys(const Question& q) {
        // A new script is taken for each run. Keys that the last one left unread, such as the
        // spare Escapes written for the manager, go with the old script.
        keys = &events::use_scripted_source();
        // Without a limit, a page that waits for a key after the script has run out would hang the
        // whole test. The exception that comes instead is caught in run_on_keys.
        keys->fail_when_exhausted_after(2000);
        // The lines are cleared together with the lists below because the positions stored in
        // `asked` point into them.
        lines.clear();
        asked.clear();
        walked.clear();
        leaving = false;
        // A count left over from the run before would make menu_to_leave wait for a menu to close
        // that has nothing to do with this run.
        closed_at_escape.reset();
        // A walk a question before left half done is no walk of this one.
        builder::new_game();
        // Comes after the new game, since the pages reached through the manager need something to
        // edit: the moss tonic, the Dawn cutscene, the old wall and the other things the rows
        // name.
        furnish_one_of_each();
        // Whether a script exists decides what the builder asks: with none it asks for a name at
        // once, with one it lists it beside ">Type a name". The state is set both ways here, so a
        // row does not inherit it from the row before.
        if (q.a_script_written)
            triggers::script("ring_bell", [](const gravindor::TriggerApi&) { return false; });
        else
            triggers::SCRIPTS().erase("ring_bell");
    }
    // The page run on the keys scripted; what it leaves, or nothing when it waited for keys that
    // never came.
    std::optional<Json> run_on_keys(const Question& q, std::string& why) {
        // The whole page runs inside this try, and the script's conditions are called while it
        // waits for keys. An exception thrown by a condition, such as one that has waited too
        // long, therefore ends up here as well.
        try {
            return run(q);
        } catch (const events::ScriptExhausted& e) {
            // Adds the lines heard, since the message alone does not tell how far the page had
            // come.
            why = e.message + ": " + heard_lines();
        } catch (const NoMoreAnswers&) {
            why = "a menu answered by no key";
        }
        // Reached only after a catch, so `why` has been filled in whenever nothing is returned.
        // After a good run `why` is left as the caller had it.
        return std::nullopt;
    }
    // `last_key`, when given, runs as the last of the steps' keys is pressed.
    void steps(const std::vector<std::string>& all, const std::function<void()>& last_key = nullptr) {
        // This only writes keys down; the page that reads them has not been opened yet. A callback
        // given here runs much later, during run_on_keys, so it must not hold references to things
        // that are gone by then. With an empty list the loop does nothing and `last_key` never
        // runs.
        for (std::size_t i = 0; i < all.size(); ++i) {
            const std::string& s = all[i];
            // Empty for all steps but the last. It is copied into the condition below, because
            // this variable is gone by the time the key is read.
            const std::function<void()> pressing = i + 1 == all.size() ? last_key : nullptr;
            // The callback rides on the condition of a key: it runs as the key falls due, just
            // before it is pressed, and the true that follows lets the key go at once, so it runs
            // a single time.
            const auto ready = [pressing] {
                if (pressing) pressing();
                return true;
            };
            if (s.starts_with(">")) {
                // The entry is found from the lines spoken and not by counting, so a menu may gain
                // or reorder entries without upsetting the rows. The match is on the beginning of
                // the entry, with the ">" cut off.
                test_support::pick_by_ear(*keys, lines, s.substr(1), pressing);
            } else if (s == "^") {
                // The half second lets the page say its line and begin to wait before the key
                // arrives.
                keys->after(0.5).when(ready).press(SDLK_ESCAPE);
            } else if (s == "=") {
                keys->after(0.5).when(ready).press(SDLK_RETURN);
            } else {
                // A typed answer is two steps of the script, the text and then Enter. The callback
                // belongs to the Enter, since that is the key that hands the answer over and
                // brings up the next question.
                keys->after(0.5).type(s);
                keys->after(0.2).when(ready).press(SDLK_RETURN);
            }
        }
    }
    // Escape from each menu in turn until the page closes; the manager is left by as many as it
    // takes, the first of them telling that every key before it was read. A question left open
    // takes the keys meant for the menus, which then never come.
    void leave(const Question& q) {
        // Each Escape waits for a menu to be there and not for a fixed time, so the slow closing
        // of one menu cannot make two Escapes fall on the same one.
        const auto escape_a_menu = [this](bool first) {
            // Shared, because the condition below is copied into the script, and all its calls
            // must look at the same clock.
            auto patience = std::make_shared<Patience>();
            keys->after_reads(3)
                .when([this, first, patience] {
                    // A question left open by mistake keeps any menu from returning. This ends
                    // such a wait with words that say so.
                    if (patience->over()) throw events::ScriptExhausted{"no menu came back to leave"};
                    if (!menu_to_leave()) return false;
                    // Set at the first Escape of the leaving, which is proof that the script got
                    // past everything written before it.
                    if (first) leaving = true;
                    return true;
                })
                .press(SDLK_ESCAPE);
        };
        const bool manager = q.page == std::string(kManager);
        // The manager can be left from several menus deep, so 13 Escapes are written and those not
        // needed stay unread. Other pages get exactly the number that the row gives, because for
        // them all_keys_read requires that nothing be left over.
        for (int i = 0; i < (manager ? 13 : q.leave); ++i) escape_a_menu(manager && i == 0);
    }
    // A menu is open and it is not one an Escape already pressed is still to close; the Escape
    // pressed now is counted as it.
    bool menu_to_leave() {
        // At depth 0 no menu has the keyboard, so an Escape would reach a typed question or the
        // game itself.
        if (window::menu_mode_depth == 0) return false;
        // Example: 4 menus had closed when the last Escape was pressed. While the count is still
        // 4, that menu is on its way out and the answer is no; once it reads 5, the menu now open
        // is another one and may be left.
        if (closed_at_escape && gravindor::list_menus_closed() <= *closed_at_escape) return false;
        // The question is not a neutral one: a yes writes down the count as though the key had
        // been pressed. It must be asked last in a condition and be followed by the key, or the
        // next Escape would wait for a closing that never comes.
        closed_at_escape = gravindor::list_menus_closed();
        return true;
    }
    // Every key scripted up to the leaving was read, and the page closed.
    bool all_keys_read(const Question& q) const {
        // Two measures, because the manager's script is written too long on purpose and is seldom
        // read to its end. For it, having begun to leave is enough; for the others the script must
        // be used up.
        return q.page == std::string(kManager) ? leaving : keys->finished();
    }
    // An absent field is given as the text "(none)", so that a part which appears or disappears
    // compares as unequal and at() does not throw. The exit starts without a close_msg: before and
    // after an Escape both sides read "(none)", and a message that was kept would differ.
    static Json at(const Json& result, const std::string& field) {
        if (field.empty()) return result;
        const Json::json_pointer p(field);
        return result.contains(p) ? result.at(p) : Json("(none)");
    }
    // What the page starts from, as the question's field reads it.
    static Json before(const Question& q) {
        // fresh_keys furnishes the game again before the page runs. The comparison therefore rests
        // on furnish_one_of_each giving the same records each time: a random or counted value in
        // them would look like a change made by the page.
        furnish_one_of_each();
        const std::optional<Json> d = start_of(q.page);
        return d ? *d : game_state();
    }
    // Several questions asked from one line of code become one entry here, which is how the search
    // of the code counts them too.
    std::set<std::string> sites_reached() const {
        std::set<std::string> out;
        for (const Asked& a : asked) out.insert(a.where);
        return out;
    }

    // Escape once the question's line has been said, or, with the voice on, while the builder still
    // speaks after the key that reached it: the question is left, and what it asks about stays as
    // it was.
    ::testing::AssertionResult escape_keeps(const Question& q, bool while_speaking = false) {
        // Taken before fresh_keys and before the page opens, so it is the state that the Escape
        // has to bring back.
        const Json was = before(q);
        fresh_keys(q);
        // The way to the question is walked without the voice, which keeps a run short; the voice
        // is needed from the reaching key on.
        window::speech = nullptr;
        // With no steps to reach it, the question comes up as the page opens and no key is there
        // to switch the voice on, so it is on from the start.
        if (while_speaking && q.reach.empty()) voice_on();
        // The Enter that chooses the reaching entry closes its menu: a menu to leave is one after it.
        const bool chosen = !q.reach.empty() && q.reach.back().starts_with(">");
        // Both things are done in the moment the reaching key is pressed. If the voice came on
        // later, the line to be interrupted might be said already; if the menus were counted
        // later, the menu that this Enter closes could be mistaken for the one to leave.
        steps(q.reach, [this, while_speaking, chosen] {
            if (while_speaking) voice_on();
            if (chosen) closed_at_escape = gravindor::list_menus_closed();
        });
        // Stays empty unless the Escape is really pressed, and left_by_escape then finds nothing.
        escaped_at.reset();
        // While speaking: once the voice says a line after the key that reached the question.
        auto patience = std::make_shared<Patience>();
        // The tests run in this order for a reason: the two that only look come first, and
        // menu_to_leave, which writes down a count, is asked when nothing else can still say no.
        const auto escape = [this, &q, while_speaking, patience] {
            if (patience->over()) throw events::ScriptExhausted{"the builder said nothing after the key"};
            // While the voice has nothing to say yet, the key waits and the condition is asked
            // again at later reads. A voice that is never busy ends in the exception above and not
            // in an endless wait.
            if (while_speaking && !(window::speech && window::speech->busy())) return false;
            if (q.menu_only && !menu_to_leave()) return false;
            // Taken before the Escape itself is counted. If 6 steps have been read by then, the
            // question on the screen was asked at 6, and whatever the Escape brings up is asked at
            // 7.
            escaped_at = keys->delivered_steps();
            return true;
        };
        // The waits differ in kind. At a menu and while speaking, the game's reads are counted and
        // the condition decides; after a line, half a second passes first.
        if (q.menu_only)
            keys->after_reads(3).when(escape).press(SDLK_ESCAPE);
        else if (while_speaking)
            keys->after_reads(1).when(escape).press(SDLK_ESCAPE);
        else
            keys->after(0.5).when(escape).press(SDLK_ESCAPE);
        // An Escape at a later question of a dialog returns to the one before it, so leaving the
        // third of three takes three: the first above and two here.
        for (int i = 0; i < q.back; ++i) keys->after(0.5).press(SDLK_ESCAPE);
        leave(q);
        std::string why;
        const std::optional<Json> ran = run_on_keys(q, why);
        // Put back to null before any of the returns, so the next row starts silent and nothing
        // speaks through the engine between rows.
        window::speech = nullptr;
        if (!ran) return ::testing::AssertionFailure() << why;
        const Json& result = *ran;
        if (!all_keys_read(q)) return ::testing::AssertionFailure() << "keys left over: " << heard_lines();
        // Any change in the field fails, including one that comes from an earlier answer of the
        // same dialog: an x typed before an Escape at the y must not stay behind.
        if (at(result, q.field) != at(was, q.field))
            return ::testing::AssertionFailure() << at(result, q.field).dump() << " after Escape, not "
                                                 << at(was, q.field).dump();
        // An unchanged field would also come from an Escape that fell on something else. This
        // makes sure that it came at a question which is recorded.
        if (left_by_escape().empty()) return ::testing::AssertionFailure() << "the Escape left no question";
        return ::testing::AssertionSuccess();
    }
    // The questions the Escape left: those asked after the key before it, and, for an Escape read
    // ahead while a line was said, those it then answered.
    std::set<std::string> left_by_escape() const {
        // Example: the Escape was pressed with 6 steps read. A question asked at 6 was waiting for
        // it; one asked at 7 began after the key had already been taken in and was then answered
        // by it. Questions at 5 or below had been dealt with by earlier keys.
        std::set<std::string> out;
        if (!escaped_at) return out;
        for (const Asked& a : asked)
            if (a.steps == *escaped_at || a.steps == *escaped_at + 1) out.insert(a.where);
        return out;
    }
    // A bad answer refused with its reach and asked again; then a good one, and what was typed on
    // the way stands in what the page leaves.
    ::testing::AssertionResult refuses_and_keeps(const Question& q) {
        const Json was = before(q);
        fresh_keys(q);
        // The value for a question that is up when the page opens: no step has been read then, and
        // the callback below does not run for an empty path.
        reached_at = 0;
        // The condition runs before its key is counted, so one is added to get the number that
        // questions brought up by this key will carry. If 3 steps have been read as the key falls
        // due, they are asked at 4.
        steps(q.reach, [this] { reached_at = keys->delivered_steps() + 1; });
        steps({q.bad});
        // When the question is not asked again, a good answer would have nowhere to go and would
        // fall on a menu.
        if (q.again) steps({q.good});
        steps(q.then);
        leave(q);
        std::string why;
        const std::optional<Json> ran = run_on_keys(q, why);
        if (!ran) return ::testing::AssertionFailure() << why;
        const Json& result = *ran;
        if (!all_keys_read(q)) return ::testing::AssertionFailure() << "keys left over: " << heard_lines();
        refused_sites.clear();
        // Without words of its own, the refusal is known by its end, as "22 won't do.", since the
        // bounds that come before it differ from question to question.
        const std::string refusal = q.refusal ? std::string(q.refusal) : std::string(q.bad) + " won't do.";
        // The first such line is taken. A refusal with its own words must be the whole line, put
        // into the narrator's capitals first; the general kind may have any text before it.
        const auto said = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return q.refusal ? l == narrator_case(refusal) : l.ends_with(refusal);
        });
        if (said == lines.end()) return ::testing::AssertionFailure() << "no refusal: " << heard_lines();
        // A line made up of nothing but "22 won't do." leaves the designer guessing which numbers
        // would be taken, so it is counted as a failure.
        if (!q.refusal && *said == narrator_case(refusal))
            return ::testing::AssertionFailure() << "the refusal tells no reach";
        const std::size_t refused_at = static_cast<std::size_t>(said - lines.begin());
        // Searched from the end, for the latest question asked before the refusal was said. With
        // the refusal at index 7, one asked when 6 lines had been said qualifies, while the
        // repeated question, asked with 8 said, does not.
        const auto refused =
            std::find_if(asked.rbegin(), asked.rend(), [&](const Asked& a) { return a.heard_from <= refused_at; });
        if (refused == asked.rend()) return ::testing::AssertionFailure() << "no question before the refusal";
        // The questions refused: those the key that reached them opened, up to the refusal.
        refused_sites.clear();
        // One key can open more than one recorded question at the same moment, and all of them
        // were up when the answer was refused. The step number ties them to the reaching key, and
        // the line number leaves out those asked after the refusal.
        for (const Asked& a : asked)
            if (a.steps == reached_at && a.heard_from <= refused_at) refused_sites.insert(a.where);
        // Asked again, not the page's questions from their first: the refused question's words
        // follow the refusal.
        const std::string words = refused->prompt.substr(0, 30);
        // The search begins on the line after the refusal, so the first asking does not count.
        // Thirty letters of the prompt are enough to know it by, and a shorter prompt is used
        // whole.
        if (q.again && std::none_of(said + 1, lines.end(),
                                    [&](const std::string& l) { return l.find(words) != std::string::npos; }))
            return ::testing::AssertionFailure() << "\"" << refused->prompt << "\" was not asked again: "
                                                 << heard_lines();
        const std::string dump = result.dump();
        // Looks for the earlier typed answers anywhere in the result, not in their own field.
        // Choices by ear are passed over, since an entry's words need not be what is stored. A
        // short number like "5" can also be found elsewhere, so names are the stronger proof here.
        for (const std::string& s : q.reach)
            if (!s.starts_with(">") && dump.find(s) == std::string::npos && q.made)
                return ::testing::AssertionFailure() << "\"" << s << "\" lost: " << dump;
        // Where nothing is made in the end, success means that the field is untouched, neither by
        // the refused answer nor by the good one that was given up later.
        if (!q.made || !q.again) {
            if (at(result, q.field) != at(was, q.field))
                return ::testing::AssertionFailure() << "the refused answer was taken: " << at(result, q.field).dump();
            return ::testing::AssertionSuccess();
        }
        // The last proof that the question still worked after refusing: the good answer has to
        // have reached the field.
        if (at(result, q.field) == at(was, q.field))
            return ::testing::AssertionFailure() << "the good answer was not taken: " << dump;
        return ::testing::AssertionSuccess();
    }

    // The dialog answered up to its question `later`, Escape pressed there (after its line, or
    // while the builder still speaks), then Enter at the question it goes back to, and the rest
    // answered: the question before it is asked again, and what the page leaves holds every answer.
    ::testing::AssertionResult escape_goes_back(const Dialog& d, std::size_t later, bool while_speaking) {
        // Wraps the dialog as a Question, as fresh_keys, leave and run_on_keys take one. It has no
        // field and no bad answer, since the outcome is judged by `holds`.
        const Question q{.what = d.what, .page = d.page, .reach = d.reach, .leave = d.leave, .opens = d.opens,
                         .a_script_written = d.a_script_written};
        // Counts over all calls in the program, so a name like "Ashford%n" becomes Ashford1, then
        // Ashford2, and no run meets the name that another one used.
        static int runs = 0;
        const std::string run_number = std::to_string(++runs);
        // Takes the list by value and changes the copy, so the row itself keeps its "%n" for the
        // next run. One "%n" is replaced in each text.
        const auto numbered = [&](std::vector<std::string> v) {
            for (std::string& a : v)
                if (const std::size_t at = a.find("%n"); at != std::string::npos) a.replace(at, 2, run_number);
            return v;
        };
        // Both lists get the same number; otherwise the map would be made under one name and
        // looked for under another.
        const std::vector<std::string> answers = numbered(d.answers), holds = numbered(d.holds);
        fresh_keys(q);
        window::speech = nullptr;
        steps(d.reach);
        // The answers given before the Escape. `later` must lie between 0 and the number of
        // answers, or the range would run past the end; the test starts it at 1, so there is a
        // question to go back to.
        const std::vector<std::string> before(answers.begin(), answers.begin() + static_cast<long>(later));
        if (while_speaking && before.empty()) voice_on();
        // The voice starts with the last answer before the Escape, so the line being said when the
        // key comes is the one that follows that answer.
        steps(before, [this, while_speaking] {
            if (while_speaking) voice_on();
        });
        escaped_at.reset();
        auto patience = std::make_shared<Patience>();
        const auto escape = [this, while_speaking, patience] {
            if (patience->over()) throw events::ScriptExhausted{"the builder said nothing after the key"};
            if (while_speaking && !(window::speech && window::speech->busy())) return false;
            // The mark from which the return is measured below; it does not yet count the Escape.
            escaped_at = keys->delivered_steps();
            return true;
        };
        if (while_speaking)
            keys->after_reads(1).when(escape).press(SDLK_ESCAPE);
        else
            keys->after(0.5).when(escape).press(SDLK_ESCAPE);
        // The Enter gives no new answer: it takes what the earlier question still holds, so a
        // dialog that had forgotten it would store something else. The voice goes off with this
        // key, since the interruption is over and the remaining answers need only the lines.
        keys->after(0.5).when([this] {
            window::speech = nullptr;
            return true;
        }).press(SDLK_RETURN);
        // Begins with the question at which Escape was pressed, which has not been answered yet,
        // and goes on to the end.
        steps(std::vector<std::string>(answers.begin() + static_cast<long>(later), answers.end()));
        steps(d.then);
        // A page that closes by itself has no menu left, and an Escape written for it would wait
        // in vain and end the run as a failure.
        if (!d.closes) leave(q);
        std::string why;
        const std::optional<Json> ran = run_on_keys(q, why);
        window::speech = nullptr;
        if (!ran) return ::testing::AssertionFailure() << why;
        // With no leaving to look for, a page that closes by itself must have read its whole
        // script, the manager included.
        if (!(d.closes ? keys->finished() : all_keys_read(q)))
            return ::testing::AssertionFailure() << "keys left over: " << heard_lines();
        // The step asked again after the Escape, on that key alone: the one before. A line said
        // before the later question may still be heard as Escape is pressed, so that question is
        // begun after the key and reads it first.
        const auto after_escape = std::find_if(walked.begin(), walked.end(), [&](const Walked& w) {
            return escaped_at && w.steps > *escaped_at && w.again;
        });
        // The step number must be exactly one above the mark. With the Escape pressed at 9, a
        // return at 10 was brought about by it alone; one at 11 would mean that it took the Enter
        // as well. No return at all is the other way to fail.
        if (after_escape == walked.end() || after_escape->steps != *escaped_at + 1)
            return ::testing::AssertionFailure() << "the question before was not asked again: " << heard_lines();
        const std::string dump = ran->dump();
        // Looks in the game and in the speech alike, so a row may name either. Both are shown on
        // failure, because the text alone does not tell which of them was meant.
        for (const std::string& h : holds) {
            const bool heard = std::any_of(lines.begin(), lines.end(),
                                           [&](const std::string& l) { return l.find(h) != std::string::npos; });
            if (dump.find(h) == std::string::npos && !heard)
                return ::testing::AssertionFailure() << h << " lost: " << dump << heard_lines();
        }
        return ::testing::AssertionSuccess();
    }

    // Each step of a dialog as it was asked: the dialog's site, the step, how many it has, whether
    // it was asked again, and how many steps of the script had been read.
    struct Walked {
        std::string where;
        // The number of questions can depend on the answers given, which is why each step brings
        // its own count.
        std::size_t step, count;
        bool again;
        std::size_t steps;
    };
    // In the order of asking, which lets the search after an Escape take the first match.
    std::vector<Walked> walked;

    // Each question as it was asked: its site, its words and how many lines had been said before.
    struct Asked {
        // In the form that site() gives, so it can be looked up among the calls found in the code.
        std::string where;
        std::string prompt;
        // Equal to the index that the next line will get in `lines`, so it can be compared with
        // the index of a refusal.
        std::size_t heard_from;
        // How many steps of the script had been read when it was asked.
        std::size_t steps;
    };
    // In the order of asking; the search for the refused question goes through it backwards.
    std::vector<Asked> asked;
    // The manager's leaving has begun: every key before it was read.
    bool leaving = false;
    // How many menus had closed when the last Escape at a menu was pressed.
    std::optional<int> closed_at_escape;
    // The step of the script that pressed Escape at the question.
    std::optional<std::size_t> escaped_at;
    // The step of the script that followed the key that reached the question.
    std::size_t reached_at = 0;
    // Where the questions refused were asked from.
    std::set<std::string> refused_sites;
    // Owns the engine, while window::speech only points to it. It must live as long as that
    // pointer is set, which is why escape_keeps, escape_goes_back and TearDown clear the pointer.
    std::unique_ptr<voice::PiperSpeech> engine;
};

TEST_F(EveryQuestion, escape_after_a_questions_line_leaves_what_it_asks_about_as_it_was) {
    // EXPECT and not ASSERT, so one bad row is named and the others are still tried. fresh_keys
    // makes this possible by starting each row from a new game.
    for (const Question& q : every_question()) EXPECT_TRUE(escape_keeps(q)) << q.what;
}

TEST_F(EveryQuestion, escape_while_the_builder_still_speaks_after_the_key_that_reached_a_question_leaves_it) {
    // Once for the whole test; escape_keeps switches the voice on and off for each row.
    make_the_fake_voice();
    for (const Question& q : every_question()) EXPECT_TRUE(escape_keeps(q, true)) << q.what;
}

TEST_F(EveryQuestion, a_bad_answer_is_refused_with_its_reach_and_what_was_typed_before_it_stands) {
    for (const Question& q : every_question()) {
        // Many rows have no bad answer, among them the menu rows derived from typed numbers, and
        // they take no part here.
        if (q.bad) {
            EXPECT_TRUE(refuses_and_keeps(q)) << q.what;
        }
    }
}

TEST_F(EveryQuestion, escape_at_a_later_question_of_a_dialog_goes_back_to_the_one_before_keeping_every_answer) {
    make_the_fake_voice();
    // Each dialog in the builder's code, its sites reached; at each later question, after its line
    // and while the builder still speaks, Escape keeps every answer before it.
    std::set<std::string> reached, kept;
    std::map<std::string, std::size_t> questions;
    for (const Dialog& d : every_dialog()) {
        bool all_kept = true;
        // Starts at 1 because the first question has none before it to go back to. A dialog with
        // four answers is run at 1, 2 and 3, each in two ways, which makes six runs.
        for (std::size_t later = 1; later < d.answers.size(); ++later)
            for (const bool while_speaking : {false, true}) {
                const ::testing::AssertionResult r = escape_goes_back(d, later, while_speaking);
                EXPECT_TRUE(r) << d.what << ", Escape at question " << later + 1
                               << (while_speaking ? ", while the builder speaks" : ", after its line");
                all_kept = all_kept && r;
                // Read right after the run, before the next one clears it, and also when the run
                // failed: a dialog that loses an answer has still been reached.
                for (const Walked& w : walked) {
                    reached.insert(w.where);
                    questions[w.where] = std::max(questions[w.where], w.count);
                }
            }
        // One failing run is enough to keep the whole dialog out of the count of those that keep
        // their answers.
        if (!all_kept) continue;
        for (const Walked& w : walked) kept.insert(w.where);
    }
    const std::set<std::string> in_code = dialogs_in_the_code();
    std::string missed;
    // A new dialog in the builder's code fails the test here until a row in every_dialog reaches
    // it.
    for (const std::string& where : in_code)
        if (!reached.count(where)) missed += "\n  " + where;
    // The check the other way round. It guards the search itself: if a dialog were called in a
    // manner that the pattern does not see, the total would be too small and the test would pass
    // for the wrong reason.
    for (const std::string& where : reached)
        EXPECT_TRUE(in_code.count(where)) << where << " runs a dialog the search of the code does not find";
    EXPECT_TRUE(missed.empty()) << "dialogs no keys reach:" << missed;
    std::size_t kept_in_code = 0;
    // Counts only sites that the search found, so this number can be set beside the size of
    // in_code.
    for (const std::string& where : in_code) kept_in_code += kept.count(where);
    // Goes into the test framework's report, so the numbers can be followed there from run to run
    // without reading the output.
    RecordProperty("dialogs", static_cast<int>(in_code.size()));
    RecordProperty("dialogs_reached", static_cast<int>(reached.size()));
    RecordProperty("dialogs_keeping_every_answer", static_cast<int>(kept_in_code));
    std::cout << "dialogs " << in_code.size() << " / reached by keys " << reached.size()
              << " / keeping every earlier answer on Escape during and after each later question " << kept_in_code
              << "\n";
}

TEST_F(EveryQuestion, every_place_asked_for_where_something_stands_refuses_a_tile_inside_a_wall) {
    // The old wall runs x 2 to 6 along y 18, so 5, 18 is inside it: each place is refused there
    // and its y asked again.
    const char* const refusal = "5, 18 is inside a wall, so nothing can stand there.";
    // Each row types 5 for the x and gets it taken, then 18 for the y and gets it refused: the x
    // alone cannot be wrong, it is the pair that lies in the wall. The chest then gets 6 and must
    // end at [5,6]. In the last row the good answer is chosen by ear, ">10", because the tile is
    // asked for again from its list.
    const std::vector<Question> places = {
        {.what = "a chest's position", .page = "chest", .reach = {">Position", "5"}, .field = "/coords", .bad = "18",
         .good = "6", .refusal = refusal},
        {.what = "a person's position", .page = "npc", .reach = {">Position", "5"}, .field = "/coords", .bad = "18",
         .good = "6", .refusal = refusal},
        {.what = "an obstacle's position", .page = "obstacle", .reach = {">Position", "5"}, .field = "/coords",
         .bad = "18", .good = "6", .refusal = refusal},
        {.what = "an exit's arrival", .page = "exit", .reach = {">Destination", ">Type the map", ">Fernhollow", "5"},
         .field = "/dy", .bad = "18", .good = "8", .refusal = refusal},
        {.what = "a hidden find's position", .page = "hidden find", .reach = {">Position", "5"}, .field = "/coords",
         .bad = "18", .good = "9", .refusal = refusal},
        {.what = "a cutscene's tile", .page = kManager,
         .reach = {">Cutscenes", ">Dawn", ">Trigger", ">When the player steps on a tile", ">Type the coordinates",
                   "5"},
         .field = "/scenes/0/trigger", .bad = "18", .good = "5", .refusal = refusal},
        {.what = "a cutscene's teleport", .page = kManager,
         .reach = {">Cutscenes", ">Dawn", ">Steps", ">5:", ">Change it", ">Destination", ">Fernhollow",
                   ">Type the coordinates", "5"},
         .field = "/scenes/0/steps/4", .bad = "18", .good = "7", .refusal = refusal},
        {.what = "a trigger's teleport", .page = kManager,
         .reach = {">Invisible triggers", ">Trigger at x 15", ">Change it", ">Actions", ">Add an action",
                   ">Teleport the hero", ">Fernhollow", ">No", ">5", ">Another amount"},
         .field = "/maps/0/triggers", .bad = "18", .good = ">10", .refusal = refusal},
    };
    int held = 0;
    for (const Question& q : places) {
        const ::testing::AssertionResult r = refuses_and_keeps(q);
        EXPECT_TRUE(r) << q.what;
        // Counted beside the expectation, so the report shows how many places hold even when some
        // fail.
        held += r ? 1 : 0;
    }
    RecordProperty("places_held", held);
    std::cout << "places asked for " << places.size() << " / held to standable tiles " << held << "\n";

    // An exit is a door: its own tile may stand in the wall.
    const Question door{.what = "an exit's own tile", .page = "exit", .reach = {">Position", "5", "18"}};
    // The exit is run by hand, since no refusal is expected: the 18 that the places above refuse
    // is an ordinary answer here.
    fresh_keys(door);
    steps(door.reach);
    leave(door);
    std::string why;
    const std::optional<Json> ran = run_on_keys(door, why);
    // ASSERT, as the next line reads the result and there is none when the run failed.
    ASSERT_TRUE(ran) << why;
    // The record's own coordinates are compared as a whole. An absent field gives null, which is
    // unequal to [5,18], and so fails without throwing.
    EXPECT_EQ(ran->value("coords", Json()), Json({5, 18})) << heard_lines();
}

TEST_F(EveryQuestion, a_new_maps_name_is_taken_whatever_its_capitals_or_the_blanks_at_either_end) {
    // One text differs in capitals, one in a blank at its end and one in both, with blanks in
    // front. All three must meet the same refusal, and it names the map as it is written in the
    // game, not as it was typed.
    for (const char* typed : {"fernhollow", "Fernhollow ", "  FERNHOLLOW"}) {
        const Question q{.what = typed, .page = "map", .reach = {}, .bad = typed, .good = "Hollow",
                         .then = {"^", "^"}, .made = false, .leave = 0,
                         .refusal = "There is already a map called Fernhollow. Give the new one a name of its own."};
        EXPECT_TRUE(refuses_and_keeps(q)) << "\"" << typed << "\"";
    }
    // A name made is kept without the blanks around it.
    const Question made{.what = "a name with blanks around it", .page = "map", .reach = {}};
    fresh_keys(made);
    // No leaving is written after this, because the page closes once the border has been chosen.
    steps({"  Ashgrove  ", ">A town", ">Small", ">Grass", "=", ">No border"});
    std::string why;
    ASSERT_TRUE(run_on_keys(made, why)) << why;
    // Takes the last map in the list to be the new one, so this rests on new maps being added at
    // the end.
    EXPECT_EQ(world_list[world_list.size() - 1].name(), "Ashgrove") << heard_lines();
}

TEST_F(EveryQuestion, every_question_in_the_builders_code_is_reached_by_a_designers_keys) {
    // Each question's sites: asked on the way, left by Escape after its line and while the builder
    // still spoke, and refused keeping what came before.
    std::set<std::string> reached, kept_after, kept_while_speaking, refused;
    // Joins sites into one of the four sets; a site met in many rows is kept once.
    const auto add = [](std::set<std::string>& to, const std::set<std::string>& sites) {
        to.insert(sites.begin(), sites.end());
    };
    for (const Question& q : every_question()) {
        // left_by_escape is asked at once, while the marks of this run still stand. Sites from a
        // failed run are not credited as kept.
        if (escape_keeps(q)) add(kept_after, left_by_escape());
        // Added whether the run held or not, so a fault in keeping is not reported a second time
        // as a question that nobody reaches.
        add(reached, sites_reached());
        if (q.bad) {
            // refused_sites belongs to the run just made, and it is complete only when that run
            // succeeded.
            if (refuses_and_keeps(q)) add(refused, refused_sites);
            add(reached, sites_reached());
        }
    }
    // Made after the silent round. The rows are then walked a second time, since being left after
    // the line and being left during it are two separate proofs.
    make_the_fake_voice();
    for (const Question& q : every_question()) {
        if (escape_keeps(q, true)) add(kept_while_speaking, left_by_escape());
        add(reached, sites_reached());
    }
    // Read from the source folder at this moment, so a question added to the builder is expected
    // here without any list being brought up to date.
    const std::map<std::string, std::string> in_code = questions_in_the_code();
    std::string missed;
    std::size_t reached_in_code = 0, kept_both = 0;
    for (const auto& [where, text] : in_code) {
        // The text of the line goes into the message with the site, which shows what kind of
        // question still needs a row.
        if (reached.count(where))
            ++reached_in_code;
        else
            missed += "\n  " + where + "  " + text;
        // Both ways are required: a question left cleanly after its line but not during it does
        // not count.
        if (kept_after.count(where) && kept_while_speaking.count(where)) ++kept_both;
    }
    // Guards the search as in the dialog test: a question the keys met but the pattern did not
    // must not pass unnoticed.
    for (const std::string& where : reached)
        EXPECT_TRUE(in_code.count(where)) << where << " asks a question the search of the code does not find";
    EXPECT_TRUE(missed.empty()) << reached_in_code << " of the " << in_code.size()
                                << " questions in the builder's code are reached by keys; not reached:" << missed;
    // This list is printed and not held against the test, unlike the unreached questions above it.
    // Each entry names the way that is lacking, so a site can appear with one of the two or with
    // both.
    std::string not_kept;
    for (const auto& [where, text] : in_code)
        if (reached.count(where) && !(kept_after.count(where) && kept_while_speaking.count(where)))
            not_kept += "\n  " + where + (kept_after.count(where) ? "" : ", after its line") +
                        (kept_while_speaking.count(where) ? "" : ", while the builder speaks");
    // A question reached only on the way to another is left by the Escape at that other, as the
    // questions a number's menu asks by typing are.
    RecordProperty("typed_questions", static_cast<int>(in_code.size()));
    // The number of sites that were both found in the code and reached; reached sites which the
    // search does not know are left out of it.
    RecordProperty("reached_by_keys", static_cast<int>(reached_in_code));
    RecordProperty("kept_on_escape_during_and_after", static_cast<int>(kept_both));
    RecordProperty("bad_values_refused_keeping_answers", static_cast<int>(refused.size()));
    std::cout << "typed questions " << in_code.size() << " / reached by keys " << reached_in_code
              << " / kept on Escape during and after the line " << kept_both
              << " / bad values refused keeping earlier answers " << refused.size() << "\n"
              << "not left by an Escape of their own:" << not_kept << "\n";
}

}  // namespace
}  // namespace builder_test
