// The pages of hidden finds: the rewards a player turns up by searching one tile. They work on the
// game's live list, holding its records by identity.

#include <algorithm>

#include "builder/builder.h"
#include "builder/place_settings.h"
#include "hero/hero.h"
#include "world/maps.h"
#include "world/world_objects.h"
#include "base/pyrules.h"
#include "tables/tables.h"

namespace builder {

namespace {

// The fallback applies when the amount is absent. A whole number prints as digits, another number
// goes through py::str, and anything else is shown as its raw JSON, so a string amount keeps its
// quotes.
std::string amount_text(const Json& reward, int fallback) {
    const Json a = reward.value("amount", Json(fallback));
    return a.is_number_integer() ? std::to_string(a.get<std::int64_t>()) : a.is_number() ? py::str(a.get<double>()) : a.dump();
}

std::string find_xy(int x, int y) {
    return std::to_string(x) + ", " + std::to_string(y);
}

// A map that is absent or can't be read as a number becomes -1, which find_map_of turns into a
// null map.
int map_index(const Json& find) {
    return py::int_of(find.value("map", Json(-1))).value_or(-1);
}

// Absent coords read as 0, 0. Coords that are present must hold two numbers, since at() and get()
// throw otherwise.
Tile tile_of(const Json& find) {
    const Json c = find.value("coords", Json::array({0, 0}));
    return {c.at(0).get<int>(), c.at(1).get<int>()};
}

// The result points at the world list's own element, so callers can compare it by address with the
// hero's location or a page's map. It is null when the index is negative or past the end.
grid_map* find_map_of(const Json& find) {
    const int n = map_index(find);
    if (n < 0 || static_cast<std::size_t>(n) >= gravindor::world_list.size()) return nullptr;
    return &gravindor::world_list[static_cast<std::size_t>(n)];
}

// Falls back to map 0 when the hero's location isn't found in the world list.
int hero_map() {
    return static_cast<int>(gravindor::world_list.index_of(handed().player->location).value_or(0));
}

// Why no find may lie on the tile: in play the step onto an exit's tile takes the exit, so the
// player could never stand there to search it.
std::optional<std::string> exit_refusal(const grid_map* loc, Tile c) {
    if (!loc) return std::nullopt;
    // An exit is recognised by its runtime type among all the items on the tile, and the first one
    // found supplies the name in the message.
    for (const item* x : items_at(*loc, c))
        if (dynamic_cast<const gravindor::exit*>(x))
            return find_xy(c[0], c[1]) + " is the tile of the exit " + x->name +
                   ", so the player could never stand there to search.";
    return std::nullopt;
}

}  // namespace

std::string reward_text(const Json& reward) {
    // value() throws on anything but an object, so a null or other odd reward is swapped for an
    // empty one, which falls through to "nothing".
    const Json r = reward.is_object() ? reward : Json::object();
    const Json kind = r.value("kind", Json());
    if (kind == "gold") return amount_text(r, 0) + " gold";
    // Both halves treat an absent amount as 1, so they agree: no amount gives "1 key", and 3 gives
    // "3 keys".
    if (kind == "key") return amount_text(r, 1) + (r.value("amount", Json(1)) == 1 ? " key" : " keys");
    if (kind == "item") return amount_text(r, 1) + " x " + r.value("name", Json("")).get<std::string>();
    if (kind == "monster") {
        // The id may be stored as something other than a string; its JSON text is then used for
        // the label.
        const Json id = r.value("id", Json(""));
        const std::string text = id.is_string() ? id.get<std::string>() : id.dump();
        return "an ambush by " + monster_label(text);
    }
    return "nothing";
}

std::string hidden_label(const Json& find, bool with_map) {
    const Tile c = tile_of(find);
    std::string out = reward_text(find.value("reward", Json())) + " at " + find_xy(c[0], c[1]);
    if (with_map)
        if (const grid_map* m = find_map_of(find)) out += ", in " + m->name();
    return out;
}

// A null loc means the finds of every map. The result is a separate vector of the same records, so
// editing through it changes the live finds, while removing one from the live list leaves this
// vector intact.
std::vector<Record> hidden_on(const grid_map* loc) {
    std::vector<Record> out;
    for (const Record& r : tables::hidden_list)
        if (!loc || find_map_of(*r) == loc) out.push_back(r);
    std::stable_sort(out.begin(), out.end(), [](const Record& a, const Record& b) {
        const Tile ta = tile_of(*a), tb = tile_of(*b);
        // Sorts by map, then row, then column: 5, 2 comes before 1, 3. Finds that tie keep their
        // order in the live list.
        return std::tuple(map_index(*a), ta[1], ta[0]) < std::tuple(map_index(*b), tb[1], tb[0]);
    });
    return out;
}

// Returns the live record itself, so a caller can tell by identity whether the find in the way is
// the one it is working on. Null means the tile is free.
Record hidden_at(int map, Tile c) {
    for (const Record& r : tables::hidden_list)
        if (map_index(*r) == map && tile_of(*r) == c) return r;
    return nullptr;
}

std::size_t hidden_count(const grid_map* loc) {
    return hidden_on(loc).size();
}

Json pick_hidden_reward(const Json& current) {
    // The kind of find, then what it holds: Escape at a later question goes back to the one before,
    // which opens on its answer; Escape at the kind leaves the find as it was.
    std::optional<std::size_t> what, family, which;
    // Gold and keys share this answer, while an item fills picked and a monster fills family and
    // which.
    std::optional<Json> amount;
    std::optional<std::pair<Json, Json>> picked;
    const bool gold = current.is_object() && current.value("kind", Json()) == "gold";
    const std::array<DialogStep, 2> monster = monster_steps(family, which);
    const bool answered = dialog({
        [&](bool) {
            // Kept before the menu overwrites it, so a changed kind can be told from the same kind
            // chosen again.
            const std::optional<std::size_t> was = what;
            if (step_from(menu({"Gold", "Keys", "An item", "An ambush by a monster"}, "What does the player find?",
                               what.value_or(0)),
                          what) != Step::answered)
                return Step::left;
            // Without this, going back from 500 gold and choosing keys would open the key question
            // on 500. Choosing gold again keeps the 500.
            if (what != was) amount.reset();
            return Step::answered;
        },
        [&](bool again) {
            if (*what == 0) {
                // The question opens on the amount already answered in this dialog, then on the
                // find's own amount if it was gold already, and otherwise on nothing.
                const Json was = amount ? *amount : gold ? current.value("amount", Json()) : Json();
                return step_from(pick_amount("How much gold?", {10, 25, 50, 100, 150, 250, 500, 1000}, {.current = was}),
                                 amount);
            }
            if (*what == 1)
                return step_from(pick_amount("How many keys?", {1, 2, 3, 5}, {.current = amount.value_or(Json())}),
                                 amount);
            if (*what == 2) return step_from(pick_item_and_count(), picked);
            return monster[0](again);
        },
        [&](bool again) {
            // Only a monster needs a third question; the other kinds are complete after the
            // second.
            if (*what != 3) return Step::skipped;
            return monster[1](again);
        },
    });
    if (!answered) return current;
    if (*what == 0) return {{"kind", "gold"}, {"amount", *amount}};
    if (*what == 1) return {{"kind", "key"}, {"amount", *amount}};
    if (*what == 2)
        return {{"kind", "item"}, {"name", picked->first.value("name", Json(""))}, {"amount", picked->second}};
    // The id is the family's key with the chosen number joined straight on: key "wolf" and number
    // 2 give "wolf2".
    return {{"kind", "monster"}, {"id", tables::beastuary[*family].key + std::to_string(*which)}};
}

// Works on a copy, so the caller must store the returned record itself, and only when the outcome
// is "done"; after "cancel" the copy may still carry changes. The replace record is the live find
// being edited, which must not count as occupying its own tile.
EditResult edit_hidden(const Json& find, const Record& replace) {
    Json copy = find;
    for (;;) {
        const grid_map* loc = find_map_of(copy);
        const Tile c = tile_of(copy);
        const bool outside = !loc || outside_warning(*loc, c[0], c[1]);
        const std::string name = loc ? loc->name() : std::string();
        const std::optional<std::size_t> chosen =
            menu({"Finds: " + reward_text(copy.value("reward", Json())),
                  "Position: " + find_xy(c[0], c[1]) + (outside ? ", outside the map" : ""), "Done"},
                 "Hidden find on " + name + ". The player searches this tile to turn it up.");
        if (!chosen) return {"cancel", copy};
        if (*chosen == 0) {
            copy["reward"] = pick_hidden_reward(copy.value("reward", Json::object()));
        } else if (*chosen == 1) {
            const std::optional<Tile> typed = ask_place(loc);
            if (!typed) continue;
            const std::optional<int> x = (*typed)[0], y = (*typed)[1];
            // Each refusal goes back to the menu before coords is written, so the copy keeps its
            // earlier position.
            if (!loc || outside_warning(*loc, *x, *y)) {
                say(find_xy(*x, *y) + " is outside " + name + ", so the player could never stand there to search.");
                continue;
            }
            if (const std::optional<std::string> why = exit_refusal(loc, {*x, *y})) {
                say(*why);
                continue;
            }
            const Record there = hidden_at(map_index(copy), {*x, *y});
            if (there && there != replace) {
                say("There is already a hidden find at " + find_xy(*x, *y) + ".");
                continue;
            }
            copy["coords"] = {*x, *y};
        } else {
            // A new find starts with an empty reward, so Done is refused until a kind has been
            // chosen.
            const Json reward = copy.value("reward", Json());
            if (reward.is_object() && !reward.empty() && py::truthy(reward.value("kind", Json()))) return {"done", copy};
            say("Choose what the player finds first.");
        }
    }
}

bool place_hidden() {
    const gravindor::hero& player = *handed().player;
    const int map = hero_map();
    // The hero's tile is checked before the editor opens, so a tile that can't be used is refused
    // before any questions are asked.
    if (hidden_at(map, {player.coords[0], player.coords[1]})) {
        say("There is already a hidden find here.");
        return false;
    }
    if (const std::optional<std::string> why = exit_refusal(player.location, {player.coords[0], player.coords[1]})) {
        say(*why);
        return false;
    }
    const Json fresh = {{"map", map}, {"coords", {player.coords[0], player.coords[1]}}, {"reward", Json::object()}};
    const EditResult r = edit_hidden(fresh);
    if (r.outcome != "done") {
        say("Cancelled. Nothing was placed.");
        return false;
    }
    tables::hidden_list.push_back(make_record(r.record));
    // Read from the returned record, since the position may have been changed in the editor after
    // starting on the hero's tile.
    const Tile c = tile_of(r.record);
    say("Hidden find placed at " + find_xy(c[0], c[1]) + ".");
    return false;
}

// Returns true only after a successful jump, which browse_hidden passes on to its own caller.
// Other actions return to this menu, except a deletion, which leaves it because the find is gone.
bool hidden_actions(const Record& h) {
    for (;;) {
        const std::optional<AssetAction> chosen = asset_action_lines().choose(hidden_label(*h, true));
        if (!chosen || *chosen == AssetAction::back) return false;
        grid_map* loc = find_map_of(*h);
        if (*chosen == AssetAction::jump) {
            if (loc && go_to_spot(*loc, find_spot(*loc, tile_of(*h)), "the hidden find")) return true;
        } else if (*chosen == AssetAction::edit) {
            const EditResult r = edit_hidden(*h, h);
            if (r.outcome == "done") {
                // Written back into the same record: the lists and the game hold it by identity.
                *h = r.record;
                say("Saved the changes.");
            } else {
                say("No changes made.");
            }
        } else if (*chosen == AssetAction::move) {
            const gravindor::hero& player = *handed().player;
            const Tile here{player.coords[0], player.coords[1]};
            // A move takes the hero's current tile and writes coords alone, so the hero must stand
            // on the find's own map.
            if (player.location != loc) {
                say("Stand on " + (loc ? loc->name() : std::string()) + " to move it there.");
            } else if (const Record there = hidden_at(map_index(*h), here); there && there != h) {
                say("There is already a hidden find here.");
            } else if (const std::optional<std::string> why = exit_refusal(loc, here)) {
                say(*why);
            } else {
                (*h)["coords"] = {here[0], here[1]};
                say("Moved to " + find_xy(here[0], here[1]) + ".");
            }
        } else if (yes("Delete this hidden find? It will no longer be in the game.")) {
            // Removes by identity. The h passed in belongs to browse_hidden's own vector, not to
            // this list, so it stays valid while the list changes.
            std::erase(tables::hidden_list, h);
            say("Deleted.");
            return false;
        }
    }
}

bool browse_hidden(grid_map* loc) {
    for (;;) {
        // Gathered afresh on each pass, so a move, edit or deletion shows up in the right order.
        // Deleting the last find ends the page with the message below.
        const std::vector<Record> finds = hidden_on(loc);
        if (finds.empty()) {
            say("There are none.");
            return false;
        }
        std::vector<std::string> labels;
        // Labels follow the order of finds, so the chosen index serves for both. The map's name is
        // added only when the page covers all maps.
        for (const Record& f : finds) labels.push_back(hidden_label(*f, loc == nullptr));
        const ListChoice<ListExtra> chosen = list_page("Hidden finds.", labels);
        if (!chosen.thing) return false;
        if (hidden_actions(finds[*chosen.thing])) return true;
    }
}

}  // namespace builder
