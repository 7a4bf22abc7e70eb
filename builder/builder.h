// The map builder's frame: the entry the game opens in developer mode (the L key), the spoken
// prompts every page is made of, the "Building manager." top menu and its place menu, the registry
// of placed assets, the tile tests and safe spots, and "Save and export". The manager calls the
// pages of the editors of chests, exits, NPCs, obstacles, hangings, fixtures, triggers, maps, zones,
// walls, catalogs, monsters, quests and cutscenes directly, and the asset kinds' editors through
// `EDITORS`. Main thread only; every page is a blocking spoken menu.
// The frame's files: builder/builder.cpp (the opening and install), builder/prompts.cpp,
// builder/menu.cpp, builder/registry.cpp, builder/assets.cpp, builder/fields.cpp, builder/hidden.cpp,
// builder/export.cpp; the editors' own files are the rest of builder/ (exit_pages.cpp,
// fixture_pages.cpp, npc_pages.cpp, obstacle_pages.cpp, trigger_pages.cpp...).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"
#include "builder/labelled.h"
#include "world/world_objects.h"

namespace gravindor {
class grid_map;
class item;
class exit;
}  // namespace gravindor

namespace builder {

using gravindor::grid_map;
using gravindor::item;
using gravindor::Rect;
using gravindor::Tile;

// ---- Entry and hand-over

// The names the game hands the builder, in this order.
inline constexpr std::array<std::string_view, 13> REQUIRED = {
    "player",  "scroll_menu", "text_box",  "ask_y_or_n", "talk",           "rand_code", "chest",
    "exit_class", "npc",      "obstacle",  "grid_map",   "return_to_main", "play_scene"};

// The names of the hand-over that are missing (an empty slot), in REQUIRED order.
std::vector<std::string> missing_names(const gravindor::BuilderKit& kit);
// Binds the hand-over for this opening; std::runtime_error "builder wasn't handed what it
// expects. Missing: ... Unexpected: ..." when a name is missing, and nothing is bound then.
void attach(const gravindor::BuilderKit& kit);
// What the game handed at the last opening.
const gravindor::BuilderKit& handed();
// The hero of that hand-over.
gravindor::hero& handed_hero();
// One opening: the hand-over, the builder's start-up the first time, then the top menu until the
// developer closes it.
void run(const gravindor::BuilderKit& kit);
// Fills the game's builder slot; called with the game's other hooks at start-up.
void install();

// The builder keeps, for one game, the walks it has begun (`scratch`: corners marked, an exit or a
// teleport waiting for its far end); new_game() drops them. For the process it keeps the last
// hand-over, whether its start-up ran, and its editors (a test may replace them);
// reset() puts all of those back as a fresh process has them, so the next opening starts up again.
void new_game();
void reset();

// A map and a tile on it: where a walk began.
struct Origin {
    grid_map* loc = nullptr;
    Tile coords{0, 0};
};

// The four corners of an area being walked to.
struct CornerWalk {
    std::string what;             // the spoken word for the area: "wall", "region", "maze", "zone", ...
    std::vector<Tile> points;     // the corners marked so far
    std::function<bool(Rect)> finish;  // what is done with the finished area
    grid_map* loc = nullptr;      // the map the corners must lie on
};

// An exit whose destination is being walked to.
struct ExitWalk {
    Json dict;                         // the exit record being edited
    gravindor::exit* replace = nullptr;  // the live exit it will replace; null for a new exit
    int dest_index = 0;                // the destination's map number
    Origin origin;
};

// A cutscene's teleport step whose destination is being walked to.
struct TeleportWalk {
    Record scene;               // the scene record of scenes_list holding the step
    Json::json_pointer step = Json::json_pointer();  // where the step stands in the scene
    int dest_index = 0;
    Origin origin;
};

// The walks that span a closing of the manager; the top menu offers to finish each while it is set.
// Made at the builder's first opening and kept until the game ends; nothing of it is saved.
struct Scratch {
    std::optional<CornerWalk> corners;
    std::optional<ExitWalk> pending_exit;
    std::optional<TeleportWalk> pending_teleport;
    // The page finishing the corner walk was left at its first question: its corners stay marked.
    bool keep_corners = false;
};
extern Scratch scratch;

// ---- Tables shared by the builder's pages

// An editor's answer: "done", "cancel" or (the exit editor only) "walk", and its edited copy.
struct EditResult {
    std::string outcome;
    Json record;
};

// A kind of asset the builder puts on the hero's tile as a live object of the game, and lists,
// edits, moves, deletes and exports. ASSET_KINDS holds every one, in the order the place menu and
// the assets page speak them; every page that names or walks the kinds reads it.
struct AssetKind {
    std::string_view key;          // the kind's word: EDITORS, the start of its ids, triggers' targets
    std::string_view singular;     // "Chest placed."; lowered in "The chest editor ..."
    std::string_view plural;       // its line of "Assets on ..." and that list's prompt
    std::string_view place_line;   // its line of "Place something new."
    std::string_view first_name;   // the name a new one is given
    std::string_view export_file;  // its file in the export
    // The kind's fields a new record starts with, after its name, map, tile and id.
    void (*fill_new)(Json& d);
    // Its live objects in list order, and whether this very object is one of them.
    std::vector<item*> (*live)();
    bool (*holds)(const item* obj);
    // Where the object stands in the lists a rebuilt one must keep its place in: its kind's list,
    // and (people only) the world's roster.
    std::pair<std::size_t, std::optional<std::size_t>> (*place_of)(const item& obj);
    // Takes the object out of its kind's lists (item_list aside), and puts a new one at a place.
    void (*unlist)(item& obj);
    void (*relist)(item& made, std::pair<std::size_t, std::optional<std::size_t>> place);
    // Builds the live object through the class the game handed.
    item& (*make)(const gravindor::BuilderKit& kit, Record d);
    // The editor the builder starts with (a test may put another in EDITORS).
    EditResult (*edit)(const Json& d, item* replace);
    // What its list says of one after its name and place.
    std::string (*summary)(const Json& d);
    // The content of its export file.
    Json (*exported)();
};
extern const std::array<AssetKind, 4> ASSET_KINDS;
// The row of a kind word; std::out_of_range for a word that names none.
const AssetKind& asset_kind(std::string_view key);
// The row whose live list holds this very object, or null.
const AssetKind* asset_kind_of(const item* obj);
// The kind words alone, in ASSET_KINDS order.
extern const std::array<std::string_view, 4> KINDS;
// An editor takes a record and the live object it replaces (null when placing), works on a deep
// copy and answers the copy. EDITORS starts with each kind's own editor from ASSET_KINDS.
using Editor = std::function<EditResult(const Json& d, item* replace)>;
extern std::map<std::string, Editor, std::less<>> EDITORS;

inline constexpr std::array<std::string_view, 4> CHEST_NAMES = {"A wooden chest", "An iron-bound chest",
                                                                "An ornate chest", "A small chest"};

struct SoundPair {
    std::string_view label, above, below;
};
// The game's standard sounds offered for an asset's own sounds.
inline constexpr std::array<SoundPair, 7> SOUND_PAIRS = {{
    {"Object", "sfx/obj_above.ogg", "sfx/obj_below.ogg"},
    {"Chest", "sfx/chest above.ogg", "sfx/chest below.ogg"},
    {"NPC", "sfx/npc_above.ogg", "sfx/npc_below.ogg"},
    {"Door", "sfx/door above.ogg", "sfx/door below.ogg"},
    {"Town", "sfx/town above.ogg", "sfx/town below.ogg"},
    {"Bush", "sfx/bush_above.ogg", "sfx/bush_below.ogg"},
    {"Rock", "sfx/rock_above.ogg", "sfx/rock_below.ogg"},
}};

// The lines of the asset pages (chest, exit, obstacle, NPC), by what choosing them edits; the
// pages act on these, never on a line's words.
enum class AssetLine {
    done,
    name,
    container,
    position,
    size,
    contents,
    locked,
    pickable,
    message,
    opening_hours,
    destination,
    sound_below,
    sound_above,
    obstacle_kind,
    destroy_message,
    talk_across,
    passable,
    fights,
    battle_music,
    can_flee,
    scene_before,
    scene_after,
    destroyed_by,
    role,
    dialogue,
    stock,
    dances,
    wandering,
    quest,
    heard_from,
    songs,
    instrument,
    between_songs,
    fade,
    talk_reach,
    appears_at,
    appearance,
    gender,
    mutterings,
    greetings,
    mutter_gap,
    voice,
};

struct SoundSlot {
    std::string_view key, label, heard;
    int pair_part;  // which path of a SOUND_PAIRS row the slot takes: 1 above, 2 below
    AssetLine line;  // the asset pages' line that edits it
};
inline constexpr std::array<SoundSlot, 2> SOUND_SLOTS = {{
    {"sound_below", "Below sound", "heard when it is level with or north of you", 2, AssetLine::sound_below},
    {"sound_above", "Above sound", "heard when it is south of you", 1, AssetLine::sound_above},
}};
// The path of `pair` that `slot` takes.
std::string_view slot_path(const SoundPair& pair, const SoundSlot& slot);

using Role = Labelled;
inline constexpr std::array<Role, 7> ROLES = {{
    {"Just a person", "chatty"},
    {"Minstrel, plays a song", "minstrel"},
    {"Shopkeeper", "shop"},
    {"Innkeeper", "inn"},
    {"Priest", "priest"},
    {"Recruiter", "recruiter"},
    {"Saves your game, like the Queen", "gamesave"},
}};

// Export files that an older data archive may lack.
inline constexpr std::array<std::string_view, 1> OPTIONAL_FILES = {"hidden.json"};

// Every keyword of every border kind, entry after entry.
const std::vector<std::string>& border_choices();

// Footstep surfaces in the order they are offered and searched: key, label and sound paths.
struct Surface {
    std::string key, label;
    std::vector<std::string> sounds;
};
const std::vector<Surface>& foot_dict();
// The label of a surface key; empty for a key that is none.
std::string surface_label(std::string_view key);
// The first surface whose sounds equal `sounds` ("water" for the swamp's too), or nothing.
std::optional<std::string> surface_of(const Json& sounds);

// ---- Prompts and labels

// The 0-based index of the entry chosen, or nothing when the developer backs out with Escape. The
// menu opens on the entry `at`; without it, on the entry marked ", current", else the first.
std::optional<std::size_t> menu(const std::vector<std::string>& options, const std::string& prompt,
                                std::optional<std::size_t> at = std::nullopt,
                                std::source_location from = std::source_location::current());
// A page's lines, each carrying beside its spoken words the key of what choosing it does: the page
// acts on the key, so a line's wording may change without its action silently changing.
template <class Key>
class KeyedLines {
  public:
    void add(Key key, std::string label) {
        keys_.push_back(key);
        labels_.push_back(std::move(label));
    }
    const std::vector<std::string>& labels() const { return labels_; }
    const Key& key(std::size_t i) const { return keys_.at(i); }
    // The key of the line chosen, or nothing when the developer backs out with Escape.
    std::optional<Key> choose(const std::string& prompt,
                              std::source_location from = std::source_location::current()) const {
        const std::optional<std::size_t> i = menu(labels_, prompt, std::nullopt, from);
        if (!i || *i >= keys_.size()) return std::nullopt;
        return keys_[*i];
    }
    // The same for a page shown again after each of its lines: it opens on `last`, the line used
    // before, where the page still has it, and `last` becomes the line chosen now.
    std::optional<Key> choose(const std::string& prompt, std::optional<Key>& last,
                              std::source_location from = std::source_location::current()) const {
        std::size_t at = 0;
        if (last)
            if (const auto k = std::find(keys_.begin(), keys_.end(), *last); k != keys_.end())
                at = static_cast<std::size_t>(k - keys_.begin());
        const std::optional<std::size_t> i = menu(labels_, prompt, at, from);
        if (!i || *i >= keys_.size()) return std::nullopt;
        last = keys_[*i];
        return last;
    }

  private:
    std::vector<Key> keys_;
    std::vector<std::string> labels_;
};

// What a list page answered: one of its things, by its place in the list; the key of one of the
// lines after them; or neither for Back and Escape.
template <class Key>
struct ListChoice {
    std::optional<std::size_t> thing;
    std::optional<Key> extra;
    bool back() const { return !thing && !extra; }
};
// The one line most lists offer after their things.
enum class ListExtra { add };
// The spoken menu of a list page: a line for each thing (numbered from 1 and followed by
// `numbering`, ". " or ": ", when that is given), then the extra lines, then the closing line
// ("Back", or "Done" where the list is the thing edited). Answers the 0-based line chosen, or
// nothing for Escape.
std::optional<std::size_t> list_page_menu(const std::string& prompt, const std::vector<std::string>& things,
                                          const std::vector<std::string>& extras, std::string_view numbering,
                                          std::string_view close,
                                          std::source_location from = std::source_location::current());
// A list of things shown as one page, with `extras` (such as "Add one") after them and the closing
// line last.
template <class Key = ListExtra>
ListChoice<Key> list_page(const std::string& prompt, const std::vector<std::string>& things,
                          const KeyedLines<Key>& extras = {}, std::string_view numbering = "",
                          std::string_view close = "Back",
                          std::source_location from = std::source_location::current()) {
    const std::optional<std::size_t> chosen =
        list_page_menu(prompt, things, extras.labels(), numbering, close, from);
    if (!chosen) return {};
    if (*chosen < things.size()) return {.thing = *chosen};
    if (*chosen < things.size() + extras.labels().size())
        return {.extra = extras.key(*chosen - things.size())};
    return {};
}
// The same with the one extra line `add` (empty: none).
ListChoice<ListExtra> list_page(const std::string& prompt, const std::vector<std::string>& things,
                                const std::string& add, std::string_view numbering = "",
                                std::string_view close = "Back",
                                std::source_location from = std::source_location::current());

// Yes or No; it cannot be left without an answer.
bool yes(const std::string& prompt, std::source_location from = std::source_location::current());
// Yes or No as a menu that Escape leaves, as a dialog's step is: nothing for Escape. It opens on
// `current`, Yes when there is none.
std::optional<bool> yes_or_no(const std::string& prompt, std::optional<bool> current = std::nullopt,
                              std::source_location from = std::source_location::current());
// Says the line and waits until it is heard.
void say(const std::string& msg);
// Which kind of asking a page did: a question (typed, or a list of values with a typed other) or a
// plain menu or Yes or No.
enum class Asked { question, menu };
// Told of each question and menu as it is asked: the line of the builder's code that asks it, the
// question's words and its kind. Nothing listens in the game; the tests count by it which of the
// questions in the builder's code a designer's keys reach, and which step of a page's dialog each
// answer is.
extern std::function<void(const std::source_location& from, const std::string& prompt, Asked kind)> question_asked;
// What every asking function calls first: tells question_asked, when anything listens.
void tell_asked(const std::source_location& from, const std::string& prompt, Asked kind = Asked::question);
// What a typed question answers: the text typed, or nothing when the designer left the question by
// Escape, which leaves whatever it asks about as it was.
using Typed = std::optional<std::string>;
// A typed text that is said or shown, such as a message or a line of dialogue: any text, "42" as
// well, but never empty and never blanks alone, which would say nothing; blanks alone are refused
// with `when_blank` (empty: "A line of blanks only would say nothing.") and asked again.
// " Currently: " and `current` follow the prompt when there is a current text.
Typed ask_text(const std::string& prompt, const std::optional<std::string>& current = std::nullopt,
               const std::string& when_blank = "", std::source_location asked_at = std::source_location::current());
// The same for a question that offers leaving it empty: Enter on an empty or blank entry answers "".
Typed ask_text_or_blank(const std::string& prompt, const std::optional<std::string>& current = std::nullopt,
                        std::source_location asked_at = std::source_location::current());
// The same for a name that may be left empty for the usual one: a name typed is held to
// MAX_NAME_LENGTH, refused and asked again when longer.
Typed ask_name_or_blank(const std::string& prompt, const std::optional<std::string>& current = std::nullopt,
                        std::source_location asked_at = std::source_location::current());
// Either, asked again in a dialog with the answer it had: an empty entry keeps `kept` (the usual one
// when that was left empty).
Typed ask_or_blank_again(const std::string& prompt, const std::string& kept, bool a_name,
                         std::source_location asked_at = std::source_location::current());

// A typed name: any text, digits and words such as "Nan" as well, but not blanks alone, which would
// be silent in every list, nor longer than MAX_NAME_LENGTH; that is said and asked again. " Currently: " and `current` follow the
// prompt as for ask_text.
Typed ask_name(const std::string& prompt, const std::optional<std::string>& current = std::nullopt,
               std::source_location asked_at = std::source_location::current());
// The longest name of any kind the builder takes, in letters: a list reads its entries whole.
inline constexpr std::size_t MAX_NAME_LENGTH = 60;
// ask_name asked again while `refused` finds something against the name typed (a name another of
// its kind already has): what it answers is said first. Nothing when the designer leaves.
// With `kept`, the current name is an answer asked again, which an empty entry keeps.
Typed ask_name_until(const std::string& prompt,
                     const std::function<std::optional<std::string>(const std::string&)>& refused,
                     const std::optional<std::string>& current = std::nullopt, bool kept = false,
                     std::source_location asked_at = std::source_location::current());
// ask_name and ask_text for a question asked again with the answer it had, as a dialog's step is
// when a later question was left: Enter on an empty entry keeps `kept`, read after "Currently:".
Typed ask_name_again(const std::string& prompt, const std::string& kept,
                     std::source_location asked_at = std::source_location::current());
Typed ask_text_again(const std::string& prompt, const std::string& kept,
                     std::source_location asked_at = std::source_location::current());

// ---- A dialog of several questions
// What a step of a dialog did: answered, so the next is asked; left by Escape; or nothing asked,
// for a question the answers before it leave out (a custom size's extents after a preset size).
enum class Step { answered, left, skipped };
// Several questions in a row, each step asking one and holding its answer where its caller keeps
// it. A step is told whether it is asked again, after a later question was left: it then offers
// its kept answer (a menu opens on it, a typed question keeps it on an empty Enter). Escape at a
// later question goes back to the one before it, over the skipped ones; Escape at the first leaves
// the dialog, which answers false.
// A dialog begun in a step of another (an x and a y after a map) is held by that step until the
// outer dialog ends: left by Escape at its first question and come to again, it asks its steps again
// with what they were answered.
using DialogStep = std::function<Step(bool again)>;
bool dialog(const std::vector<DialogStep>& steps, std::source_location from = std::source_location::current());
// What a step of the running dialog holds for its questions, begun at `at`: made by `make` the
// first time, and the same one each later time the step is asked until the dialog ends. Outside a
// dialog, or begun again in the same asking of its step, it is made afresh.
std::shared_ptr<void> held_in_dialog(const std::source_location& at, const std::function<std::shared_ptr<void>()>& make);
// An answer a function asking several questions keeps in a dialog's step, so it is offered again
// when the step is asked again.
template <class T>
std::shared_ptr<std::optional<T>> held_answer(std::source_location at = std::source_location::current()) {
    return std::static_pointer_cast<std::optional<T>>(
        held_in_dialog(at, [] { return std::make_shared<std::optional<T>>(); }));
}
// Told as each step of a dialog is asked: where the dialog is in the builder's code, the step's
// number from 0, how many steps it has and whether the step is asked again. Nothing listens in the
// game; the tests follow the dialogs by it.
extern std::function<void(const std::source_location& dialog, std::size_t step, std::size_t steps, bool again)>
    dialog_step;
// A step's answer taken from its question: `answer` holds it when there was one.
template <class T>
Step step_from(std::optional<T>&& asked, std::optional<T>& answer) {
    if (!asked) return Step::left;
    answer = std::move(asked);
    return Step::answered;
}
// The two steps that pick a monster of the bestiary: its kind, "Which kind of monster?", opening on
// the kind chosen before, then the one of that kind (`which_prompt`), each told with its hit points.
// A kind with no monsters goes back to the kinds. `from` is where the page asks.
std::array<DialogStep, 2> monster_steps(std::optional<std::size_t>& family, std::optional<std::size_t>& which,
                                        const std::string& which_prompt = "Which one?",
                                        std::source_location from = std::source_location::current());

// Whether `name` is a word the game uses for "no item", which a catalog's item can't be called.
bool means_no_item(const std::string& name);

struct NumberOptions {
    Json current;  // null: no current value
    std::string suffix;
    std::optional<std::string> other = std::string("Another amount");  // nothing or empty: no typing
    std::vector<std::pair<Json, std::string>> words;  // labels in place of some presets
    // The typed number's bounds, both taken; nothing: any number the game's whole numbers hold.
    std::optional<std::array<std::int64_t, 2>> range;
    // Said, followed by "<typed> won't do.", for a typed number outside `range`; empty: words naming it.
    std::string refusal;
};
// A preset (itself, not its label) or a typed whole number as typed, a refused one asked again with
// its reason; nothing when backed out of.
std::optional<Json> pick_number(const std::string& prompt, const std::vector<Json>& presets,
                                const NumberOptions& options = {}, std::source_location asked_at = std::source_location::current());
// The largest amount of gold, keys, items or points a page takes: the game adds amounts up in whole
// numbers, and a find hands over each item it gives one by one.
inline constexpr std::int64_t MAX_AMOUNT = 9999;
// pick_number for an amount, with the one rule for amounts: a typed amount is a whole number from 1
// to MAX_AMOUNT.
std::optional<Json> pick_amount(const std::string& prompt, const std::vector<Json>& presets,
                                NumberOptions options = {}, std::source_location asked_at = std::source_location::current());
// Options under the same rule for a price, which may also be 0: an item priced 0 is kept, and no shop
// offers it.
NumberOptions price_rule(NumberOptions options = {});
// A typed price under that rule; outside its bounds the reason is said and the price asked again.
std::optional<std::int64_t> ask_price(const std::string& prompt, std::source_location asked_at = std::source_location::current());
// A typed whole number from lo to hi; outside them, or not a whole number, it says `refusal`, or
// words naming the bounds, followed by "<typed> won't do.", and asks again. A current number is
// read after "Currently:", and Enter on an empty entry keeps it. Nothing when the designer leaves
// by Escape.
std::optional<std::int64_t> ask_whole_number(const std::string& prompt, std::int64_t lo, std::int64_t hi,
                                             const std::string& refusal = "",
                                             std::optional<std::int64_t> current = std::nullopt,
                                             std::source_location asked_at = std::source_location::current());
// A name from the presets (repeats dropped) or typed; nothing when backed out of. A current name
// is read after "Currently:", heads the list and is where it opens.
std::optional<std::string> pick_name(const std::string& prompt, const std::vector<std::string>& presets,
                                     const std::string& other = "Type a different name",
                                     const std::optional<std::string>& current = std::nullopt,
                                     std::source_location asked_at = std::source_location::current());

// The title a sound or music path is heard by: "Castle" for "sfx/music/castle.ogg", "Boss battle 1" for
// "sfx/music/boss battle1.ogg", "none" for none. Stored files keep the path.
std::string track_name(const Json& path);
std::string track_name(std::string_view path);
inline std::string track_name(const std::string& path) {
    return track_name(std::string_view(path));
}
// "no music" for the empty text, else track_name.
std::string music_label(const Json& path);
// "12 AM", "1 PM", ...
std::string hour_label(int h);

// ---- Asset registry

// The live objects of a kind, in list order; std::out_of_range for a kind outside KINDS.
std::vector<item*> registry(std::string_view kind);
// Builds a live object of the kind from a record through the classes the game handed; it joins
// item_list and its kind's list at their ends.
using AssetClass = std::function<item&(Record d)>;
std::map<std::string, AssetClass, std::less<>> classes();
// The kind whose live list holds this very object.
std::optional<std::string> kind_of(const item* obj);
// The kind's assets on `loc` (all maps when null), by map number and then name ignoring case.
std::vector<item*> assets_on(std::string_view kind, const grid_map* loc = nullptr);
// "name, x, y", and ", in " and the map's name with `with_map`.
std::string label(const item& obj, bool with_map = false);
// Lists the asset's tile among its map's wall holes unless it is there.
void register_item_wall_hole(const item& obj);
// Takes the object out of item_list and its kind's lists; it is gone from the game.
void drop(item& obj);
// Replaces the object by one built from `new_dict` at the same place in its kind's list.
item& rebuild(item& obj, Json new_dict);
// Drops the 3D view's built copy of the map so it is built again from the edited data; nothing
// while no 3D view runs.
void refresh_view(grid_map& loc);

// ---- Tile tests

Rect get_bounds(const std::vector<Tile>& points);
bool in_rect(Tile c, Rect r);
bool in_wall(Tile c, const Json& wall);
// The placed things of that map reporting that tile, in item_list order.
std::vector<item*> items_at(const grid_map& loc, Tile c);
bool is_standable(const grid_map& loc, int x, int y);
bool has_way_out(const grid_map& loc, int x, int y);
// "up", "down", "left" or "right" from `frm` toward `to`; a tie goes to up or down.
std::string facing_toward(Tile frm, Tile to);
// How much a tile at this offset from a target is preferred: 0 best, 5 least.
int preference(int dx, int dy);

// ---- Safe spots and hero placement

struct Spot {
    int x = 0, y = 0;
    std::optional<std::string> facing;  // nothing: the hero keeps its facing
    bool operator==(const Spot&) const = default;
};
std::optional<Spot> find_spot(const grid_map& loc, Tile target, int max_radius = 4);
std::optional<Spot> find_spot_in_rect(const grid_map& loc, Rect rect);
std::optional<Spot> find_spot_beside_rect(const grid_map& loc, Rect rect);
// Puts the hero on the map and tile (and facing, when given) and hands back to play.
void place_player(grid_map& loc, Tile coords, const std::optional<std::string>& facing = std::nullopt);
// Puts the hero back where a walk began and says where: "Back in Crypt at 4, 4."
void walk_back(const Origin& origin);
// Moves the hero to the spot and says where; says that none was found and answers false without one.
bool go_to_spot(grid_map& loc, const std::optional<Spot>& spot, const std::string& what);

// ---- Placing, the asset lists and corner walks

// Why nothing new may stand on the tile: a thing (a person, a chest, an exit) other than `ignore`
// stands there. Chests, people and furniture are all refused by it.
std::optional<std::string> thing_refusal(const grid_map& loc, Tile c, const item* ignore = nullptr);
// The hero's tile holds nothing; otherwise says so and answers false.
bool tile_free_here();
// A new asset of the kind on the hero's tile, through its editor; true when a walk has begun.
bool place_new(const std::string& kind);
// Builds the asset from the record, opens its tile in the walls and says it was placed.
item& create(const std::string& kind, Json d);
// After an asset left the tile: offers to close the wall gap it stood in.
void maybe_close_gap(grid_map& loc, Tile c);
// Why nothing may be put on the tile (off the map, inside a wall, another thing there), or nothing.
std::optional<std::string> tile_refusal(const grid_map& loc, Tile c, const item* ignore = nullptr);
// Why nothing can stand on a tile of the map: "10, 7 is inside a wall, so nothing can stand there.",
// or nothing for a tile outside every wall or in a wall's gap.
std::optional<std::string> place_refusal(const grid_map& loc, Tile c);
// Why the hero may not be put on a tile of the map: inside a wall, or where a thing stands.
std::optional<std::string> jump_refusal(const grid_map& loc, Tile c);
// Why the player may not be sent to a tile of the map (an exit's or a teleport's arrival): inside a
// wall, or where a thing stands: "Queen Elowen stands at 5, 10, so the player could not arrive there."
std::optional<std::string> arrival_refusal(const grid_map& loc, Tile c);

// "Assets on ...": the kinds with their counts; `loc` null for every map.
bool assets_menu(grid_map* loc);
bool browse(const std::string& kind, grid_map* loc);
// What may be done with a placed asset or a hidden find picked from its list.
enum class AssetAction { jump, edit, move, remove, back };
// The lines of that page, the same for both, in the order they are spoken.
KeyedLines<AssetAction> asset_action_lines();
bool asset_actions(item& obj);
// The asset's editor on its record: the rebuilt object, the same one when nothing was saved, or
// null when the editor began a walk.
item* edit_asset(item& obj);
// To the hero's tile: the rebuilt object, or the same one when the tile is refused.
item& move_asset(item& obj);
void remove_asset(item& obj);
// The number of hidden finds on the map (every map when null).
std::size_t hidden_count(const grid_map* loc);

// Begins a walk to the four corners of an area; `finish` gets its bounds. Answers true (the
// manager closes so the developer can walk), false when the developer keeps a walk under way.
// `finish` answers whether it moved the hero, which mark_corner passes on.
bool start_corners(const std::string& what, std::function<bool(Rect)> finish);
// Called by a walk's finishing page left at its first question: the four corners stay marked, and
// the manager offers to finish the walk again.
void keep_the_corners();
bool mark_corner();
bool cancel_corners();
// "Hall, x 2 to 5, y 3 to 9".
std::string area_text(const std::string& name, Rect b);

// ---- Summaries

std::string chest_contents_text(const Json& t);
std::string hours_text(const Json& d);
std::string role_of(const Json& d);
std::string role_name(std::string_view key);
// A stored value as the pages speak it: whole numbers in digits, other numbers as Python writes them,
// text as it is.
std::string number_text(const Json& v);
// "1 line", "3 lines": a count and its noun, singular for one.
inline std::string counted(std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}
// The text under `key`, or the empty text when there is none.
std::string text_field(const Json& d, std::string_view key);
// At most n characters: a longer text is cut to n - 3 and "..." added.
std::string short_text(const std::string& text, std::size_t n = 60);
// The one-line summary of a placed asset.
std::string describe(const item& obj);

// ---- The lines every asset page shares, and the chest page

// A typed whole number; says "Whole numbers only." for any other number and asks again. With
// `on`, the number must lie on that map along `axis` ('x' or 'y'); without, it must fit the game's
// whole numbers, and `past_edge` tiles past the map's edge are taken too. " Currently: " and
// `current` follow the prompt when there is one. A number refused says why and is asked again.
std::optional<int> ask_coordinate(const std::string& prompt, const grid_map* on = nullptr, char axis = 'x',
                                  int past_edge = 0, std::optional<int> current = std::nullopt,
                                  std::source_location asked_at = std::source_location::current());
// A tile's x and then its y by ask_coordinate, a dialog: Escape at the y goes back to the x, which
// keeps what was typed. `current` is read after "Currently:" until another is given.
// A question asked of a tile once its x and y are typed, as the last step of their dialog: Escape at
// it goes back to the y.
using TileStep = std::function<Step(bool again, Tile typed)>;
// Why a tile typed may not be taken, said before its y is asked again; nothing for a tile it takes.
using TileRefusal = std::function<std::optional<std::string>(const grid_map& on, Tile typed)>;
// With `refused`, a tile it refuses is said to be and its y asked again.
std::optional<Tile> ask_tile(const grid_map* on, int past_edge = 0, const std::optional<Tile>& current = std::nullopt,
                             const std::string& x_prompt = "Which x?", const std::string& y_prompt = "Which y?",
                             const TileRefusal& refused = nullptr, const TileStep& then = nullptr);
// The question of every place the builder asks for where the hero or a thing is to stand (an exit's
// arrival, a chest, a person, a hidden find, a cutscene's tile and teleport): ask_tile held to the
// tiles outside every wall, or in a wall's gap; where the player arrives, held by arrival_refusal.
std::optional<Tile> ask_place(const grid_map* on, const std::optional<Tile>& current = std::nullopt,
                              const std::string& x_prompt = "Which x?", const std::string& y_prompt = "Which y?",
                              const TileRefusal& refused = place_refusal);
// "4, 9", with ", outside the map" when the tile lies outside its map.
std::string position_text(const Json& d);
bool outside_warning(const grid_map& loc, int x, int y);
// "one tile", or "3 wide by 2 deep".
std::string size_text(const Json& d);
void edit_size(Json& d);
// Moves the record's tile; a tile another thing holds (`replace` aside) is refused.
void edit_position(Json& d, const item* replace = nullptr);
// "the default for its kind", "silent", or the sound's name.
std::string ground_sound_text(const Json& d, std::string_view key);
// The "Below sound: ..." and "Above sound: ..." lines.
std::vector<std::string> sound_options(const Json& d);
// Those lines added to an asset page, each with its key.
void add_sound_lines(KeyedLines<AssetLine>& lines, const Json& d);
void edit_sound_slot(Json& d, std::string_view key);
// Runs the shared editor of a Position, Size, Below sound or Above sound line; false for any other.
bool handle_common(AssetLine line, Json& d, const item* replace);

// An item of the game's catalogs (the catalog's own entry), or nothing when backed out of: its
// kind and then the item, a dialog.
Json pick_item_for_builder();
// An item and how many of it: its kind, the item and the count, a dialog, Escape at one going back
// to the one before, which opens on its answer. Nothing when the kind's question is left.
std::optional<std::pair<Json, Json>> pick_item_and_count();
// The allies' starter gear a shop with this stock offers them: each starter list whose kind of gear
// the stock sells (weapons, armour, shields, trinkets, in that order), whole and at most once.
Json ally_inventory_for(const Json& inv);
// After a treasure record changed from `before` to `after`: every obstacle whose key was the old
// record takes the new one, so the treasure still clears it. Answers how many obstacles changed.
std::size_t sync_treasure_keys(const Json& before, const Json& after);
// The chest page ("Chest."): "done" or "cancel" with the edited copy; `d` is left as it was.
EditResult edit_chest(const Json& d, item* replace = nullptr);
Json pick_chest_contents(const Json& current);
void pick_container_kind(Json& d);

// ---- The exit page and its destination

// The exit page ("Exit."): "done" (only with a destination), "cancel", or "walk" once the walk to
// its destination has begun.
EditResult edit_exit(const Json& d, item* replace = nullptr);
void edit_hours(Json& d);
void type_exit_destination(Json& d);
bool start_exit_destination(const Json& d, item* replace);
// Where the hero is put down on a map: `prefer` when it can be stood on, else the first safe tile
// row by row, else the map's first corner.
Tile start_tile(const grid_map& loc, const std::optional<Tile>& prefer = std::nullopt);
bool confirm_exit_destination();
bool cancel_exit_destination();

// ---- The obstacle page

// A blocker a magic stone clears is labelled with the name of its stone in the world's treasures.
using ObstacleKind = Labelled;
inline constexpr std::array<ObstacleKind, 8> OBSTACLE_KINDS = {{
    {"Cave blockage, cleared by", "cave"},
    {"Wall of ice, melted by", "ice"},
    {"Unnatural fog, blown away by", "fog"},
    {"Flooded passage, drained by", "flood"},
    {"Sign", "sign"},
    {"Disguised as an NPC", "npc"},
    {"Fountain or other decoration", "fountain"},
    {"Guardian, a boss that blocks the way", "guardian"},
}};

// The usual wording of the four blockers a magic stone clears, and the word of the stone's name.
struct StoneObstacle {
    std::string_view kind, name, msg, destroy_msg, stone;
};
inline constexpr std::array<StoneObstacle, 4> STONE_OBSTACLES = {{
    {"cave", "A large pile of fallen rocks", "Huge boulders block the way forward.", "The boulders crumble into dust!",
     "emerald"},
    {"ice", "A wall of ice", "A wall of ice, thick as a house, seals the way forward.",
     "The ruby burns with a sudden golden heat, and the ice melts away in a rush of steam!", "ruby"},
    {"fog", "A bank of unnatural fog",
     "A bank of fog sits unmoving in the passage. It does not drift, and it swallows every sound.",
     "A great wind pours out of the diamond, and the fog is torn to shreds!", "diamond"},
    {"flood", "A flooded passage", "Dark water fills the passage from wall to wall, far too deep to wade.",
     "The sapphire glows like the moon, and the water drains away as if pulled by the tide!", "sapphire"},
}};

// The obstacle page ("Obstacle."): "done" or "cancel" with the edited copy.
EditResult edit_obstacle(const Json& d, item* replace = nullptr);
std::string boss_music_text(const Json& v);
void edit_boss_music(Json& d);
std::string scene_name_for(const Json& scene_id);
void pick_scene_for(Json& d, const std::string& key, const std::string& prompt);

// ---- The NPC page and its editors

struct VoiceKind {
    std::string_view label, pool;  // an empty pool: the game picks the voice
};
inline constexpr std::array<VoiceKind, 5> VOICES = {{
    {"Automatic", ""}, {"A man", "males"}, {"A woman", "females"}, {"A boy", "boys"}, {"A girl", "girls"},
}};
struct Fade {
    double value;
    std::string_view words;
};
inline constexpr std::array<Fade, 4> HOLD_TEXT = {{
    {0, "steadily from the person to the edge of the range"},
    {0.5, "full volume for the first half of the range, then fades"},
    {0.8, "full volume almost to the edge of the range, then fades"},
    {1, "full volume everywhere in range, then stops"},
}};
struct GapPreset {
    int low, high;
    std::string_view label;
};
inline constexpr std::array<GapPreset, 4> GAP_PRESETS = {{
    {8, 20, "Often, every 8 to 20 seconds"},
    {20, 50, "Now and then, every 20 to 50 seconds"},
    {45, 100, "Rarely, every 45 to 100 seconds"},
    {90, 240, "Very rarely, every 2 to 4 minutes"},
}};
struct WanderPace {
    std::string_view label, word;
};
inline constexpr std::array<WanderPace, 3> WANDER_PACES = {{
    {"Slow, a step about every 45 seconds", "slow"},
    {"Normal, a step about every 30 seconds", "normal"},
    {"Lively, a step about every 10 seconds", "lively"},
}};
inline constexpr std::array<int, 9> QUEST_COUNTS = {1, 2, 3, 5, 8, 10, 15, 20, 30};
inline constexpr std::array<int, 7> QUEST_ITEM_PRICES = {0, 5, 10, 25, 50, 100, 200};
struct InstrumentLabel {
    std::string_view kind, label;
};
inline constexpr std::array<InstrumentLabel, 12> INSTRUMENT_LABELS = {{
    {"guitar", "Guitar"},
    {"flute", "Flute"},
    {"ocarina", "Ocarina"},
    {"panflute", "Pan flute"},
    {"violin", "Violin"},
    {"cello", "Cello, sitting on a stool"},
    {"harp", "Harp, sitting on a stool"},
    {"trumpet", "Trumpet"},
    {"horn", "Horn"},
    {"piano", "Piano, played at a piano fixture next to them"},
    {"drumsticks", "Drums, played at a drum kit fixture next to them"},
    {"voice", "No instrument, just singing"},
}};

// The NPC page ("NPC."): "done" or "cancel" with the edited copy; `d` is left as it was.
EditResult edit_npc(const Json& d, item* replace = nullptr);

// A list of spoken lines edited in its own menu; answers the edited copy (there is no cancel).
Json edit_lines(const Json& lines);
// "often", "now and then", ... or "every 10 to 30 seconds".
std::string mutter_gap_text(const Json& d);

// Gives the record the role: its role words first in `types`, and the keys the role goes with.
void set_role(Json& d, std::string_view key);
// A shop's stock edited in its own menu; answers the edited copy.
Json edit_stock(const Json& inv);
std::string voice_text(const Json& d);
std::string gender_text(const Json& d);

std::string dance_text(const Json& d);
void edit_dances(Json& d);
std::string wander_text(const Json& d);
void edit_wander(Json& d);
std::string reach_text(const Json& d);

// The NPC's quest: made through a few questions when there is none, then its own page.
void edit_quest(Json& d);
std::string quest_text(const Json& d);
// A monster's name from the monster families; `current` when backed out of.
Json pick_quest_monster(const Json& current);
// The bag item of that name, or null.
Record quest_item_entry(const std::string& name);
// Makes the quest a fetch of the item, finding, renaming or making its bag item at once.
void set_quest_item(Json& q, const std::string& name, const Json& price);
// Takes the quest's item out of the bag items unless something else still uses it (said then).
void remove_quest_item(const Json& q);
std::string quest_reward_text(const Json& r);
void edit_quest_reward(Json& q);

// "custom" when the record has changes over its automatic look, else "automatic".
std::string avatar_summary(const Json& d);
// The appearance page: the record's `look` changed in place; an empty one is removed on leaving.
void edit_appearance(Json& d);

// A minstrel's songs: the non-empty `songs`, else its first non-empty ground sound alone.
std::vector<std::string> songs_of(const Json& d);
std::string songs_text(const Json& d);
// The instrument the full look holds, or nothing.
std::optional<std::string> instrument_of(const Json& d);
std::string instrument_text(const Json& d);
void edit_instrument(Json& d);
void edit_songs(Json& d);

// ---- Triggers, fixtures and wall hangings (edited in place in the live map data)

// The trigger page: true when the trigger still has an action to run. `allow_when` false keeps a
// map trigger firing by steps.
bool edit_trigger(Json& trigger, bool allow_when = true);
void edit_actions(Json& trigger);
void edit_flag_list(Json& trigger, const std::string& key, const std::string& prompt);
// A new action of the kind through its questions, or null when the developer gave up.
Json new_action(const std::string& kind);
// The id of a chest, exit or obstacle (of `kinds`, in gathering order), or nothing.
std::optional<std::string> pick_target(const std::string& prompt, const std::vector<std::string>& kinds);
// The map's list under `key` ("triggers", "fixtures", "hangings"), made an empty list when it has none.
Json& map_list(grid_map& loc, std::string_view key);
// The map's invisible triggers, made an empty list when it has none.
Json& tr_list(grid_map& loc);
std::string tr_label(const Json& trigger);
bool triggers_menu(grid_map& loc);
std::string fix_trigger_text(const Json& fixture);
void edit_fixture_trigger(grid_map& loc, Json& fixture);

// A flag any trigger uses, or a typed one made a clean flag name; nothing when backed out of.
std::optional<std::string> pick_flag(const std::string& prompt);
// Every flag any trigger on any map tests or sets, once each, sorted.
std::vector<std::string> known_flags();
// After a catalog item was renamed: the hidden finds and the triggers' item actions that named it
// name the new one. Answers how many records changed.
std::size_t rename_item_refs(const std::string& old_name, const std::string& new_name);
// The hidden finds and the triggers (invisible or of furniture) that give the item of that name,
// each as "the hidden find ..." or "the trigger ... on <map>".
std::vector<std::string> item_ref_uses(const std::string& name);

struct Level {
    std::string_view name;
    double value;
};
inline constexpr std::array<Level, 5> GLOWS = {
    {{"Soft", 0.6}, {"Usual", 1.0}, {"Bright", 1.5}, {"Blazing", 2.5}, {"Dazzling", 3.5}}};
inline constexpr std::array<Level, 5> LIFTS = {{{"The floor", 0},
                                               {"Knee height", 0.45},
                                               {"Table height", 0.8},
                                               {"Counter height", 1.05},
                                               {"Shoulder height", 1.5}}};

// The map's fixtures, made an empty list when it has none.
Json& fix_list(grid_map& loc);
// "Fireplace, 2 by 1, at x 10, y 6".
std::string fix_label(const Json& fixture);
// After a change: the walls of solid fixtures made again, and the 3D view told to rebuild.
void fix_apply(grid_map& loc);
// The rectangle starting at the tile the hero faces and running away, w wide and d deep, and the
// facing letter that looks back at the hero; nothing unless the hero faces straight.
std::optional<std::pair<Rect, std::string>> fix_rect_here(int w, int d);
// (width across, depth away), or nothing when backed out of; each held to the map from the tile it
// starts on: the one the hero faces, or with `corner` the south-west corner of a thing resized east
// and north. `then` are the questions of the dialog asked after the depth, which Escape at goes
// back to it. A size `refused` finds against (a thing stands where it would reach) is said and its
// depth asked again.
using SizeRefusal = std::function<std::optional<std::string>(int w, int d)>;
std::optional<std::pair<int, int>> pick_fix_size(const std::string& kind,
                                                 const std::optional<std::pair<int, int>>& current = std::nullopt,
                                                 const std::optional<Tile>& corner = std::nullopt,
                                                 const std::vector<DialogStep>& then = {},
                                                 const SizeRefusal& refused = nullptr,
                                                 std::source_location asked_at = std::source_location::current());
std::string glow_text(const Json& fixture);
std::string lift_text(const Json& fixture);
std::string flame_text(const Json& d);
void pick_flame(Json& d);
// The fixture's page: true when the hero was moved beside it.
bool edit_fixture(grid_map& loc, Json& fixture);
void add_fixture_here(grid_map& loc);
bool fixtures_menu(grid_map& loc);

// The map's wall hangings, made an empty list when it has none.
Json& hang_list(grid_map& loc);
// "Mounted trophy at 12, 7".
std::string hanging_label(const Json& hanging);
// A wall tile to the builder: some wall covers it and it is no wall hole.
bool wall_here(const grid_map& loc, Tile t);
// A wall hanging's description, never blank; nothing when the designer leaves the question.
Typed ask_description(const std::string& kind, const std::optional<std::string>& current = std::nullopt,
                      std::source_location asked_at = std::source_location::current());
void add_hanging_here(grid_map& loc);
// The hanging's page: true when the hero was moved before it.
bool edit_hanging(grid_map& loc, Json& hanging);
bool hangings_menu(grid_map& loc);

// ---- Hidden finds

std::string reward_text(const Json& reward);
std::string hidden_label(const Json& find, bool with_map = false);
// The finds of a map (every map when null), by map, then row, then column.
std::vector<Record> hidden_on(const grid_map* loc);
// The first find at that tile, or null.
Record hidden_at(int map, Tile c);
Json pick_hidden_reward(const Json& current);
// The find's page: "done" (only with a reward) or "cancel" with the edited copy.
EditResult edit_hidden(const Json& find, const Record& replace = nullptr);
bool place_hidden();
bool hidden_actions(const Record& h);
bool browse_hidden(grid_map* loc);

// ---- The manager

// A line of the manager: its label and what choosing it does, which answers true when it moved the
// hero or began a walk the developer must do in the game (the manager then closes), else false.
struct Entry {
    std::string label;
    std::function<bool()> action;
};
// The manager's lines as they stand now, without the closing line.
std::vector<Entry> manager_entries();
// Runs the manager until it is closed or an action moves the hero or begins a walk.
void builder_menu();
// "Place something new."; the answer of the chosen action, false when nothing was chosen.
bool place_menu();
// Opens or closes the wall tile in front of the hero; answers false.
bool toggle_hole();

// ---- Save and export

// Writes the world as loose JSON files in data/builder_export and as data/new_assets.7z.
void save_world_data();
// The chests, exits, people and obstacles standing now become the world the next new game or load
// is built from, as an export makes them, with nothing written: what was built in this game
// outlives a load in it. The builder does it as it closes.
void keep_built_world();
// The file names and contents of an export, in order; nothing is written.
std::vector<std::pair<std::string, Json>> export_set();
// Building stays in the live game until "Save and export": whether the world differs from what the
// last export wrote, or, before one, from the world the builder's first opening found. Nothing
// built, nothing to lose, when the builder was never opened.
bool unexported_building();
// The world as the builder's first opening finds it, what unexported_building compares with until
// an export; the builder takes it as it opens, and says first when the world is the last export's.
void note_world_found();
// Called by the start-up of a game with the builder, before anything is read: when the last export,
// data/new_assets.7z, is there and not the game's own archive, the game reads its world from it, so
// what an export (or a close) kept is what the builder holds, and the next export keeps it too.
void go_on_from_the_last_export();
// A map's record as the export writes it.
Json world_for_export(const grid_map& loc);
Json exit_for_export(const gravindor::exit& e);
Json obstacle_for_export(const gravindor::obstacle& o);
// The text of an exported JSON file: 4-space indentation, every character outside ASCII escaped.
std::string json_text(const Json& content);

}  // namespace builder
