// The lines every asset page shares (position, size and the two ground sounds), the item picker, and
// the chest page.

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/sounds.h"
#include "world/containers.h"
#include "builder/builder.h"
#include "builder/catalogs.h"
#include "world/maps.h"
#include "base/pyrules.h"
#include "base/pyvalue.h"
#include "world/world_lists.h"
#include "world/world_objects.h"
#include "tables/tables.h"

namespace builder {

namespace {

// The record's "world" is an index into the world list. Both lookups use at(), so a missing key or
// an index past the end throws instead of giving a wrong map; a negative index turns into a huge
// unsigned one and throws as well.
const grid_map& map_of(const Json& d) {
    return gravindor::world_list.at(static_cast<std::size_t>(d.at("world").get<int>()));
}

// The numbers come out as lowest x, highest x, lowest y, highest y, and both ends belong to the
// map: x from 0 to 20 is 21 tiles. The callers index the array in this order.
std::array<int, 4> bounds_of(const grid_map& loc) {
    const Json& b = loc.info->at("coords");
    return {b.at(0).get<int>(), b.at(1).get<int>(), b.at(2).get<int>(), b.at(3).get<int>()};
}

std::string xy(int x, int y) {
    return std::to_string(x) + ", " + std::to_string(y);
}

// [width, depth] of the record's size, 1 by 1 for a size that cannot be read.
std::array<int, 2> size_of(const Json& d) {
    // Fractions are cut towards zero, so a width of 2.7 reads as 2. Nothing is raised to one here,
    // so a stored 0 comes back as 0, and entries after the second are ignored.
    const Json size = d.value("size", Json());
    if (!size.is_array() || size.size() < 2 || !size[0].is_number() || !size[1].is_number()) return {1, 1};
    return {static_cast<int>(py::trunc_int(size[0].get<double>())), static_cast<int>(py::trunc_int(size[1].get<double>()))};
}

// The result is a reference into the fixed slot table, so there is nothing to return for an
// unknown key and it throws.
const SoundSlot& slot_of(std::string_view key) {
    for (const SoundSlot& s : SOUND_SLOTS)
        if (s.key == key) return s;
    throw std::out_of_range("no sound slot '" + std::string(key) + "'");
}

void play_path(const std::string& path) {
    sounds::sound_play(std::string_view(path), 1.0, 1.0, false);
}

}  // namespace

// Asks for one whole number along one axis. With a map the answer must lie between its edges,
// widened by `past_edge` at both ends; without one, whatever fits an int is taken. An empty result
// means the question was left.
std::optional<int> ask_coordinate(const std::string& prompt, const grid_map* on, char axis, int past_edge,
                                  std::optional<int> current, std::source_location asked_at) {
    tell_asked(asked_at, prompt);
    // Without a map the limits are those of int, so the cast at the end loses nothing. They are
    // held in 64 bits, which also leaves room to widen them.
    std::int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    std::string refusal = "That is farther than any map reaches.";
    if (on) {
        const auto b = bounds_of(*on);
        lo = axis == 'x' ? b[0] : b[2];
        hi = axis == 'x' ? b[1] : b[3];
        // Worded before the limits are widened, so it names the map's own edges. With x from 0 to
        // 20 and `past_edge` 1 it says 0 to 20, while -1 and 21 are accepted too.
        refusal = on->name() + " runs " + std::string(1, axis) + " " + std::to_string(lo) + " to " +
                  std::to_string(hi) +
                  (past_edge > 0 ? ", and an exit may stand one tile past its edge." : ".");
        lo -= past_edge;
        hi += past_edge;
    }
    const std::optional<std::int64_t> typed =
        ask_whole_number(prompt, lo, hi, refusal,
                         current ? std::optional<std::int64_t>(*current) : std::nullopt);
    if (!typed) return std::nullopt;
    return static_cast<int>(*typed);
}

// Runs x, y and the optional `then` as steps of one dialog, so leaving a later question returns to
// the one before with its answer kept. The result is empty when the whole dialog is left.
// `refused` is consulted only when there is a map.
std::optional<Tile> ask_tile(const grid_map* on, int past_edge, const std::optional<Tile>& current,
                             const std::string& x_prompt, const std::string& y_prompt, const TileRefusal& refused,
                             const TileStep& then) {
    // Held by the step of a dialog that asks the tile (after its map), until that dialog ends.
    struct Given {
        const grid_map* on = nullptr;
        std::optional<int> x, y;
    };
    const std::shared_ptr<std::optional<Given>> held = held_answer<Given>();
    // A tile typed for one map must not be offered on another, so a change of map starts over with
    // both numbers empty. The same map keeps what was typed.
    if (!*held || (*held)->on != on) held->emplace(Given{on, std::nullopt, std::nullopt});
    // Both names refer into the held answer, so `held` has to stay alive for as long as the steps
    // run.
    std::optional<int>& x = (*held)->x;
    std::optional<int>& y = (*held)->y;
    // What a question opens on: the number already typed in this dialog, else the one from
    // `current`, else nothing.
    const auto now = [&](const std::optional<int>& given, int i) {
        return given ? given : current ? std::optional<int>((*current)[i]) : std::nullopt;
    };
    std::vector<DialogStep> steps = {
        [&](bool) { return step_from(ask_coordinate(x_prompt, on, 'x', past_edge, now(x, 0)), x); },
        [&](bool) {
            // A refused tile is explained and only y is asked again; changing x takes Escape. When
            // y itself is left, `typed` is empty, no refusal is looked up, and step_from receives
            // the empty answer.
            for (;;) {
                std::optional<int> typed = ask_coordinate(y_prompt, on, 'y', past_edge, now(y, 1));
                const std::optional<std::string> why =
                    typed && refused && on ? refused(*on, {*x, *typed}) : std::nullopt;
                if (!why) return step_from(std::move(typed), y);
                say(*why);
            }
        }};
    // Added last, because it reads both numbers and may only run once x and y have been answered.
    if (then) steps.push_back([&](bool again) { return then(again, Tile{*x, *y}); });
    if (!dialog(steps)) return std::nullopt;
    return Tile{*x, *y};
}

// The plain form of ask_tile: the tile has to be on the map itself, and no further question
// follows.
std::optional<Tile> ask_place(const grid_map* on, const std::optional<Tile>& current, const std::string& x_prompt,
                              const std::string& y_prompt, const TileRefusal& refused) {
    return ask_tile(on, 0, current, x_prompt, y_prompt, refused);
}

// True means outside. The edges count as inside: with x from 0 to 20, 20 gives false and 21 gives
// true.
bool outside_warning(const grid_map& loc, int x, int y) {
    const auto b = bounds_of(loc);
    return !(b[0] <= x && x <= b[1] && b[2] <= y && y <= b[3]);
}

// Needs "world" and two whole numbers in "coords"; at() throws without them. On a map whose x ends
// at 20, a record at 21, 5 reads "21, 5, outside the map".
std::string position_text(const Json& d) {
    const Json& c = d.at("coords");
    const int x = c.at(0).get<int>(), y = c.at(1).get<int>();
    return xy(x, y) + (outside_warning(map_of(d), x, y) ? ", outside the map" : "");
}

// Goes through size_of, so a missing or unreadable size also reads as one tile.
std::string size_text(const Json& d) {
    const auto [w, h] = size_of(d);
    if (w == 1 && h == 1) return "one tile";
    return std::to_string(w) + " wide by " + std::to_string(h) + " deep";
}

// Both numbers are collected first and the record is written only at the end, so leaving the
// dialog changes nothing. It needs a readable position, because the room left on the map is
// measured from there.
void edit_size(Json& d) {
    const auto [w, h] = size_of(d);
    say("It covers " + size_text(d) + ", starting at its position and running east and north.");
    const std::vector<Json> presets = {1, 2, 3, 4, 5, 6, 8};
    const grid_map& loc = map_of(d);
    const auto b = bounds_of(loc);
    // Held from where it stands: east and north of its position to the map's edge.
    const Json& c = d.at("coords");
    const int x = c.at(0).get<int>(), y = c.at(1).get<int>();
    // The presets past the edge are not offered.
    const auto listed = [&](int most) {
        // The limit is raised to one, so a thing standing outside the map, where the room comes
        // out as zero or less, still gets the preset 1.
        std::vector<Json> out;
        for (const Json& p : presets)
            if (p.get<int>() <= std::max(most, 1)) out.push_back(p);
        return out;
    };
    // Builds the limits and the refusal for one direction. `most` is raised to one here as well,
    // which keeps the range from turning upside down and in step with the presets listed.
    const auto within = [&](int most, int now, const char* way) {
        most = std::max(most, 1);
        return NumberOptions{.current = now,
                             .range = std::array<std::int64_t, 2>{1, most},
                             .refusal = loc.name() + " runs x " + std::to_string(b[0]) + " to " + std::to_string(b[1]) +
                                        ", y " + std::to_string(b[2]) + " to " + std::to_string(b[3]) + ", so from " +
                                        xy(x, y) + " it can be from 1 to " + std::to_string(most) + " tiles " + way +
                                        "."};
    };
    // Declared outside the steps so that going back from the depth finds the width as it was
    // answered.
    std::optional<Json> width, depth;
    const bool answered = dialog({
        [&](bool) {
            // The position's own tile counts, hence the + 1: on a map ending at x 20, a thing at x
            // 18 can be 20 - 18 + 1 = 3 wide, and the presets offered are 1, 2 and 3.
            return step_from(pick_number("How many tiles wide, running east?", listed(b[1] - x + 1),
                                         within(b[1] - x + 1, width ? width->get<int>() : w, "wide")),
                             width);
        },
        [&](bool) {
            return step_from(pick_number("How many tiles deep, running north?", listed(b[3] - y + 1),
                                         within(b[3] - y + 1, depth ? depth->get<int>() : h, "deep")),
                             depth);
        },
    });
    if (!answered) return;
    // One by one is stored as no "size" at all, which size_of reads back as one tile.
    if (*width == 1 && *depth == 1)
        d.erase("size");
    else
        d["size"] = {*width, *depth};
}

// `replace` is the placed item this record is edited from, so that it does not count as standing
// in its own way. The record is changed only after every question and check has passed.
void edit_position(Json& d, const item* replace) {
    const grid_map& loc = map_of(d);
    const auto b = bounds_of(loc);
    say(loc.name() + " runs x " + std::to_string(b[0]) + " to " + std::to_string(b[1]) + ", y " + std::to_string(b[2]) +
        " to " + std::to_string(b[3]) + ". It is now at " + position_text(d) + ".");
    // A thing stands on its map; an exit may stand one tile past the edge, where walking off the
    // edge reaches it.
    // An exit is a door, so its own tile may be in a wall; anything else stands on open floor.
    const bool door = d.contains("dest");
    // A door past the edge is asked about after its y: Escape there goes back to the y, keeping the
    // tile typed.
    std::optional<bool> anyway;
    // Skipped for a tile on the map. With x from 0 to 20, an exit at 20, 5 goes straight through,
    // while one at 21, 5 has to be confirmed.
    const TileStep past_the_edge = [&](bool, Tile t) {
        if (!outside_warning(loc, t[0], t[1])) return Step::skipped;
        return step_from(yes_or_no(xy(t[0], t[1]) + " is outside " + loc.name() +
                                       ". An exit there still works when the player walks toward it from the edge, "
                                       "but nothing else can be reached. Put it there anyway?",
                                   anyway),
                         anyway);
    };
    // The one-tile allowance is passed for doors only; for anything else ask_place accepts the
    // map's own tiles.
    const std::optional<Tile> typed =
        door ? ask_tile(&loc, 1, std::nullopt, "Which x?", "Which y?", nullptr, past_the_edge) : ask_place(&loc);
    if (!typed) return;
    const std::optional<int> x = (*typed)[0], y = (*typed)[1];
    // For a tile on the map the question was skipped and `anyway` may be empty, so the answer
    // counts only together with a tile outside. Anything but a yes leaves the position alone.
    if (outside_warning(loc, *x, *y) && !anyway.value_or(false)) return;
    for (const item* other : items_at(loc, {*x, *y})) {
        if (other == replace) continue;
        say(other->name + " is already at " + xy(*x, *y) + ". Nothing changed.");
        return;
    }
    d["coords"] = {*x, *y};
    say("Position set to " + xy(*x, *y) + ".");
}

// A slot has three states: no key means the default for the kind, an empty value means silence,
// and anything else is a sound's path. edit_sound_slot writes the same three, so removing the key
// and storing an empty string must not be swapped.
std::string ground_sound_text(const Json& d, std::string_view key) {
    auto it = d.find(std::string(key));
    if (it == d.end()) return "the default for its kind";
    if (!py::truthy(*it)) return "silent";
    return track_name(*it);
}

// One line for each slot, in the order of SOUND_SLOTS; add_sound_lines matches them up by index.
std::vector<std::string> sound_options(const Json& d) {
    std::vector<std::string> out;
    for (const SoundSlot& s : SOUND_SLOTS) out.push_back(std::string(s.label) + ": " + ground_sound_text(d, s.key));
    return out;
}

// Changes go straight into `d` as they are chosen, and the menu comes back after each one, with
// its heading showing the new state. Back and Escape only close the menu and undo nothing.
void edit_sound_slot(Json& d, std::string_view key) {
    const SoundSlot& slot = slot_of(key);
    const std::string k(key);
    for (;;) {
        const std::optional<std::size_t> chosen =
            menu({"Use the default for its kind", "One of the game's standard sounds", "Any sound from the game's folders",
                  "No sound", "Hear the current one", "Back"},
                 std::string(slot.label) + ", " + std::string(slot.heard) + ". Now: " + ground_sound_text(d, key) + ".");
        // Row 5 is Back. The rows and the case numbers below have to be kept in the same order.
        if (!chosen || *chosen == 5) return;
        switch (*chosen) {
            case 0:
                d.erase(k);
                say("It uses the default for its kind.");
                break;
            case 1: {
                std::vector<std::string> labels;
                for (const SoundPair& p : SOUND_PAIRS) labels.emplace_back(p.label);
                // A sound turned down brings the standard sounds back on it.
                for (std::size_t at = 0;;) {
                    // `at` remembers the row last listened to, so the list reopens there and the
                    // sounds can be compared one after another.
                    const std::optional<std::size_t> row = menu(labels, "Which standard sound?", at);
                    if (!row) break;
                    at = *row;
                    const std::string path(slot_path(SOUND_PAIRS[*row], slot));
                    // Played before the question, so the choice is made by ear; a path not found
                    // among the loaded sounds is not played.
                    if (sounds::all_sfx.find(path)) play_path(path);
                    // Escape at the question, as No, brings the standard sounds back on this one.
                    if (yes_or_no("Use the " + py::lower(SOUND_PAIRS[*row].label) + " sound?") == true) {
                        d[k] = path;
                        // Leaves only the list of standard sounds; the break after the loop then
                        // ends the case and the slot's menu returns.
                        break;
                    }
                }
                break;
            }
            case 2:
                // Three results leave the slot as it was: something that is no string, an empty
                // string and the word "cancel". Without the test for empty, leaving the picker
                // could silence the slot.
                if (const Json path = sound_pick(std::string(slot.label) + ".", d.value(k, Json()), false);
                    path.is_string() && !path.get_ref<const std::string&>().empty() && path != "cancel")
                    d[k] = path;
                break;
            case 3:
                d[k] = "";
                say("It makes no sound on that side.");
                break;
            case 4:
                // The type is tested before the path is taken out, because get<std::string>()
                // throws on a value of another type.
                if (d.contains(k) && py::truthy(d.at(k)) && d.at(k).is_string())
                    play_path(d.at(k).get<std::string>());
                else
                    say(std::string("Nothing to hear.") +
                        (d.contains(k) ? " It is silent." : " It follows its kind's default."));
                break;
        }
    }
}

void add_sound_lines(KeyedLines<AssetLine>& lines, const Json& d) {
    std::vector<std::string> labels = sound_options(d);
    for (std::size_t i = 0; i < SOUND_SLOTS.size(); ++i) lines.add(SOUND_SLOTS[i].line, std::move(labels[i]));
}

// Handles the lines that asset pages share and returns true when the line was one of them. False
// tells the page that the line is its own; edit_chest takes that as Done.
bool handle_common(AssetLine line, Json& d, const item* replace) {
    if (line == AssetLine::position) {
        edit_position(d, replace);
        return true;
    }
    if (line == AssetLine::size) {
        edit_size(d);
        return true;
    }
    for (const SoundSlot& slot : SOUND_SLOTS)
        if (slot.line == line) {
            edit_sound_slot(d, slot.key);
            return true;
        }
    return false;
}

// ---- The item picker

namespace {

// The item's kind, the item and, when `counted`, how many: a dialog, each question opening on the
// answer it had when a later one was left.
std::optional<std::pair<Json, Json>> pick_item(bool counted) {
    const std::pair<const char*, const tables::Table*> catalogs[] = {
        {"Weapon", &tables::weapon_list}, {"Armor", &tables::armor_list},         {"Shield", &tables::shield_list},
        {"Trinket", &tables::trinkets_list}, {"Bag item", &tables::bag_items_list}, {"Treasure", &tables::treasures_dicts}};
    std::vector<std::string> kinds;
    for (const auto& [label, table] : catalogs) kinds.emplace_back(label);
    // Kept outside the steps, so each answer outlives its question and can be opened on again.
    std::optional<std::size_t> kind, which;
    std::optional<Json> count;
    std::vector<DialogStep> steps = {
        [&](bool) {
            const std::optional<std::size_t> was = kind;
            if (step_from(menu(kinds, "What kind of item?", kind.value_or(0)), kind) != Step::answered)
                return Step::left;
            // The chosen item is a row number in one catalog and means nothing in another: row 7
            // of the weapons may lie past the end of the shields. Choosing the same kind again
            // keeps it.
            if (kind != was) which.reset();
            return Step::answered;
        },
        [&](bool) {
            // A kind with nothing in its catalog yet says so and goes back to the kinds.
            if (catalogs[*kind].second->empty()) {
                say("There is no " + py::lower(kinds[*kind]) + " to choose from yet.");
                return Step::left;
            }
            std::vector<std::string> names;
            // A record without a name still gets a row, an empty one. Leaving it out would shift
            // the later rows away from their place in the catalog.
            for (const Record& r : *catalogs[*kind].second) names.push_back(r->value("name", Json("")).get<std::string>());
            return step_from(menu(names, "Which item?", which.value_or(0)), which);
        },
    };
    if (counted)
        steps.push_back([&](bool) {
            return step_from(pick_amount("How many?", {1, 2, 3, 5, 10}, {.current = count.value_or(Json())}), count);
        });
    if (!dialog(steps)) return std::nullopt;
    // The item is copied out of the catalog, so the caller may change it freely. The count is null
    // when it was not asked.
    return std::pair{*(*catalogs[*kind].second)[*which], count.value_or(Json())};
}

}  // namespace

// Leaving the dialog gives a null value here, not an empty optional, so callers test for null.
Json pick_item_for_builder() {
    const std::optional<std::pair<Json, Json>> picked = pick_item(false);
    return picked ? picked->first : Json();
}

std::optional<std::pair<Json, Json>> pick_item_and_count() {
    return pick_item(true);
}

// Turns a shop's stock into what an ally is offered. A kind with at least one stocked item brings
// in its whole starter list once, in the table's order: two weapons and a shield give every
// starter weapon, then every starter shield, and no armor or trinkets. Stock that is not a list
// gives an empty one.
Json ally_inventory_for(const Json& inv) {
    const std::pair<const tables::Table*, const tables::Table*> kinds[] = {
        {&tables::weapon_list, &tables::ally_starter_weapons},
        {&tables::armor_list, &tables::ally_starter_armor},
        {&tables::shield_list, &tables::ally_starter_shields},
        {&tables::trinkets_list, &tables::ally_starter_trinkets},
    };
    Json out = Json::array();
    if (!inv.is_array()) return out;
    for (const auto& [catalog, starters] : kinds) {
        // A stocked item counts only while it still equals its catalog entry.
        const bool sold = std::any_of(inv.begin(), inv.end(), [&](const Json& stocked) {
            return std::any_of(catalog->begin(), catalog->end(), [&](const Record& r) { return py_equal(stocked, *r); });
        });
        if (!sold) continue;
        for (const Record& r : *starters) out.push_back(*r);
    }
    return out;
}

// Obstacles name the item that destroys them by a full copy of its record, so when the item
// changes, the copies equal to `before` are replaced or they would no longer match. Returns how
// many were replaced. An obstacle without a record or with a null key is passed over.
std::size_t sync_treasure_keys(const Json& before, const Json& after) {
    std::size_t changed = 0;
    for (gravindor::obstacle* o : gravindor::obstacles_list) {
        if (!o->dict) continue;
        auto key = o->dict->find("destroy_key");
        if (key == o->dict->end() || key->is_null() || !py_equal(*key, before)) continue;
        *key = after;
        ++changed;
    }
    return changed;
}

// ---- The chest page

Json pick_chest_contents(const Json& current) {
    // Gold is stored as ["gold", amount]. The size is tested as well, because current[1] is read
    // below to open the amount question.
    const bool gold = current.is_array() && !current.empty() && current[0] == "gold" && current.size() > 1;
    // Gold, an item or nothing, then the amount or the item: Escape at the amount or the item's
    // kind goes back to the three, which open on the one chosen.
    std::optional<std::size_t> what;
    std::optional<Json> amount;
    std::optional<std::pair<Json, Json>> picked;
    const bool answered = dialog({
        [&](bool) {
            return step_from(menu({"Gold", "An item", "Nothing"}, "What should it contain?", what.value_or(0)), what);
        },
        [&](bool) {
            if (*what == 2) return Step::skipped;
            // Asking for the item is a dialog of its own. Leaving its first question gives an
            // empty result, which brings this dialog back to the three choices.
            if (*what == 1) return step_from(pick_item_and_count(), picked);
            return step_from(pick_amount("How much gold?", {10, 25, 50, 100, 150, 250, 500, 1000},
                                         {.current = gold ? current[1] : Json()}),
                             amount);
        },
    });
    if (!answered) return current;
    // Only the answer belonging to `what` is read. The other may be empty, or left over from a
    // choice that was gone back on. The results are [], ["gold", 50] or [item, 3].
    if (*what == 2) return Json::array();
    if (*what == 0) return Json::array({"gold", *amount});
    return Json::array({picked->first, picked->second});
}

void pick_container_kind(Json& d) {
    const std::string now = containers::style_of(d);
    std::vector<std::string> labels;
    for (const containers::Style& s : containers::STYLES)
        labels.push_back(std::string(s.label) + (s.key == now ? ", current" : ""));
    const std::optional<std::size_t> chosen = menu(labels, "What kind of container is it? Opening it is worded to fit.");
    if (!chosen) return;
    const containers::Style& picked = containers::STYLES[*chosen];
    // A chest is stored as no "style" at all, so the key is removed rather than written.
    if (picked.key == "chest")
        d.erase("style");
    else
        d["style"] = picked.key;
    // The name follows the kind only while it is still one of the default names. A name typed by
    // hand stays, and a record without a name gets none.
    const Json name = d.value("name", Json());
    const bool default_name = name.is_string() && std::any_of(containers::STYLES.begin(), containers::STYLES.end(),
                                                              [&](const auto& s) { return name == s.default_name; });
    if (default_name) d["name"] = picked.default_name;
}

// All edits are made on a copy, which comes back with "done" or "cancel"; `d` is never touched, so
// keeping or dropping the changes is up to the caller.
EditResult edit_chest(const Json& d, item* replace) {
    Json copy = d;
    std::optional<AssetLine> last;
    for (;;) {
        KeyedLines<AssetLine> lines;
        lines.add(AssetLine::name, "Name: " + copy.value("name", Json("")).get<std::string>());
        lines.add(AssetLine::container,
                  "Kind: " + std::string(containers::style(containers::style_of(copy)).label));
        lines.add(AssetLine::position, "Position: " + position_text(copy));
        lines.add(AssetLine::size, "Size: " + size_text(copy));
        lines.add(AssetLine::contents, "Contents: " + chest_contents_text(copy.value("type", Json::array())));
        lines.add(AssetLine::locked, std::string("Locked, needing a key: ") +
                                         (py::truthy(copy.value("small_key", Json(false))) ? "yes" : "no"));
        // Shown for a locked chest only. A missing "small_key" reads as not locked, while a
        // missing "pickable" reads as yes.
        if (py::truthy(copy.value("small_key", Json(false))))
            lines.add(AssetLine::pickable,
                      std::string("A thief can pick the lock: ") +
                          (py::truthy(copy.value("pickable", Json(true))) ? "yes" : "no"));
        add_sound_lines(lines, copy);
        lines.add(AssetLine::done, "Done");
        const std::optional<AssetLine> line = lines.choose("Chest.", last);
        if (!line) return {"cancel", copy};
        if (*line == AssetLine::name) {
            const std::vector<std::string> presets(CHEST_NAMES.begin(), CHEST_NAMES.end());
            if (const std::optional<std::string> name = pick_name("What is the chest called?", presets,
                                                                  "Type a different name", text_field(copy, "name")))
                copy["name"] = *name;
        } else if (*line == AssetLine::container) {
            pick_container_kind(copy);
        } else if (*line == AssetLine::contents) {
            copy["type"] = pick_chest_contents(copy.value("type", Json::array()));
        } else if (*line == AssetLine::locked) {
            const bool locked = yes("Should it be locked, needing a key?");
            copy["small_key"] = locked;
            // Unlocking also resets this, so an earlier "cannot be picked" does not come back
            // unseen when the chest is locked again.
            if (!locked) copy["pickable"] = true;
        } else if (*line == AssetLine::pickable) {
            copy["pickable"] = yes("Should a thief be able to pick the lock?");
        } else if (!handle_common(*line, copy, replace)) {
            // Done is the one line left that nothing above handles. A line added to this page
            // needs its own branch, or choosing it would close the page as done.
            return {"done", copy};
        }
    }
}

}  // namespace builder
