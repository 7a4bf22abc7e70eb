// The furniture and features of a map (their list, placing and page, with the flame colour and
// strength they share with wall hangings) and its wall hangings. Both are edited in place in the
// live map record; the walls of solid fixtures and the 3D view follow every change.

#include <algorithm>
#include <cmath>

#include "builder/builder.h"
#include "hero/hero.h"
#include "world/fixture_walls.h"
#include "world/maps.h"
#include "base/pyrules.h"
#include "props/fixtures.h"
#include "props/hangings.h"

namespace builder {

namespace {

// Turns an empty or missing text into no value, so a question opens without a current answer
// instead of with an empty one.
std::optional<std::string> current_text(const Json& d, const char* key) {
    const std::string s = text_field(d, key);
    if (s.empty()) return std::nullopt;
    return s;
}

// Any other facing, such as a diagonal, has no rectangle in fix_rect_here.
bool straight(const std::string& facing) {
    return facing == "up" || facing == "down" || facing == "left" || facing == "right";
}

// Finds the row whose value is closest to `v`. The comparison is strict, so a tie stays with the
// earlier row: between rows of 1 and 2, 1.5 gives the row of 1. The table must not be empty, since
// the callers use the result as an index at once.
template <class Table>
std::size_t nearest_row(const Table& table, double v) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < table.size(); ++i)
        if (std::abs(table[i].value - v) < std::abs(table[best].value - v)) best = i;
    return best;
}

template <class Table>
std::string nearest(const Table& table, double v) {
    return py::lower(std::string(table[nearest_row(table, v)].name));
}

// The rows' names, the one nearest `v` marked current.
template <class Table>
std::vector<std::string> names_of(const Table& table, double v) {
    std::vector<std::string> out;
    for (const auto& row : table) out.emplace_back(row.name);
    out[nearest_row(table, v)] += ", current";
    return out;
}

// Whole values are stored as integers and others as they are, so 2.0 is written as 2 and 1.5 stays
// 1.5.
Json number_of(double v) {
    if (v == std::floor(v)) return Json(static_cast<std::int64_t>(v));
    return Json(v);
}

// [east-west tiles, north-south tiles] of a fixture.
std::pair<int, int> extent(const Json& d) {
    // The rectangle is lowest x, highest x, lowest y, highest y, both ends included, so x from 3
    // to 5 is 5 - 3 + 1 = 3 tiles.
    const fixtures::Rect r = fixtures::rect_of(d);
    return {r[1] - r[0] + 1, r[3] - r[2] + 1};
}

// A size below one tile covers nothing, so it is taken as one.
int at_least_one(const Json& n) {
    // The fraction is cut before the minimum is applied: 2.9 gives 2, 0.5 gives 1 and -3 gives 1.
    return std::max(1, static_cast<int>(py::trunc_int(n.get<double>())));
}

std::string yes_no(bool b) {
    return b ? "yes" : "no";
}

// Finds the record by its address, not its content, so of two identical records the right one
// goes. `d` must therefore be a reference into this very list. After the erase it no longer refers
// to that record, and the caller must not read it again.
void remove_record(Json& list, const Json& d) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (&list[i] == &d) {
            list.erase(i);
            return;
        }
}

// What a page line does with a typed name or description: blanks remove the key.
// Escape (nothing typed) leaves the value as it was.
void set_or_clear(Json& d, const char* key, const Typed& typed) {
    if (!typed) return;
    // Stripped before the test, so a text of nothing but spaces also removes the key, and what is
    // stored has no spaces around it.
    const std::string t = py::strip(*typed);
    if (t.empty())
        d.erase(key);
    else
        d[key] = t;
}

}  // namespace

// ---- Fixture helpers

Json& fix_list(grid_map& loc) {
    return map_list(loc, "fixtures");
}

// The position given is the lowest x and lowest y of the rectangle, its south-west corner.
std::string fix_label(const Json& d) {
    const fixtures::Rect r = fixtures::rect_of(d);
    return fixtures::name_of(d) + ", " + fixtures::size_text(d) + ", at x " + std::to_string(r[0]) + ", y " +
           std::to_string(r[2]);
}

// Has to follow every change to a fixture. It brings the map's walls in line with the fixtures
// first and then refreshes the view; without it the hero would still be stopped where a moved or
// deleted fixture stood.
void fix_apply(grid_map& loc) {
    gravindor::sync_walls(*loc.info);
    refresh_view(loc);
}

namespace {

// Why furniture may not cover the rectangle: a thing stands on one of its tiles, where no chest or
// person may be placed either.
std::optional<std::string> rect_refusal(const grid_map& loc, const Rect& r) {
    // Both ends are included, and the first tile with something on it decides the answer, so the
    // message names one obstacle even when there are several.
    for (int y = r[2]; y <= r[3]; ++y)
        for (int x = r[0]; x <= r[1]; ++x)
            if (std::optional<std::string> why = thing_refusal(loc, {x, y})) return why;
    return std::nullopt;
}

}  // namespace

// Works out the tiles a thing of this width and depth would cover, starting in front of the hero
// and running away from them, with the letter of the side that looks back at the hero. Gives
// nothing when the hero is not facing straight along an axis.
std::optional<std::pair<Rect, std::string>> fix_rect_here(int w, int d) {
    // For each facing, the step away from the hero and the opposite side: facing up steps to a
    // higher y, and the front then looks south.
    static const std::map<std::string, std::pair<std::array<int, 2>, std::string>, std::less<>> kForward = {
        {"up", {{0, 1}, "s"}}, {"down", {{0, -1}, "n"}}, {"left", {{-1, 0}, "e"}}, {"right", {{1, 0}, "w"}}};
    auto it = kForward.find(handed_hero().facing);
    if (it == kForward.end()) return std::nullopt;
    const auto [fwd, look_back] = it->second;
    const std::array<int, 2> start = handed_hero().facing_coords();
    // The step turned a quarter to the hero's right: up, 0 and 1, gives 1 and 0, which is east;
    // left, -1 and 0, gives 0 and 1, which is north.
    const std::array<int, 2> right = {fwd[1], -fwd[0]};
    // Spreads the width around the first tile, with the odd one out on the right: width 1 covers 0
    // to 0, width 2 covers 0 to 1, width 3 covers -1 to 1 and width 4 covers -1 to 2.
    // pick_fix_size uses the same halves for its limit, so the two must change together.
    const int from = -static_cast<int>(py::floordiv(std::int64_t{w} - 1, std::int64_t{2}));
    const int to = static_cast<int>(py::floordiv(std::int64_t{w}, std::int64_t{2}));
    // The tiles run straight along both axes, so the four corners span the whole rectangle.
    Rect r{start[0], start[0], start[1], start[1]};
    // With the first tile at 4, 5, facing left, width 3 and depth 2, x runs 4 to 3 and y runs 4 to
    // 6, so the result is 3, 4, 4, 6. The min and max put each pair in order whichever way the
    // hero faces. A depth under one counts as one.
    for (const int i : {0, std::max(d, 1) - 1})
        for (const int j : {from, to}) {
            const int x = start[0] + i * fwd[0] + j * right[0], y = start[1] + i * fwd[1] + j * right[1];
            r = {std::min(r[0], x), std::max(r[1], x), std::min(r[2], y), std::max(r[3], y)};
        }
    return std::pair{r, look_back};
}

// Asks for width and depth, then runs the steps in `then` as part of the same dialog. A `corner`
// means an existing thing is resized from there; without one, a new thing is measured from the
// tile the hero faces. The result is empty when the dialog is left at the width.
std::optional<std::pair<int, int>> pick_fix_size(const std::string& kind, const std::optional<std::pair<int, int>>& current,
                                                 const std::optional<Tile>& corner, const std::vector<DialogStep>& then,
                                                 const SizeRefusal& refused, std::source_location asked_at) {
    tell_asked(asked_at, "The size of " + kind + ".");
    // Without a current size the questions open on the usual size of the kind.
    const std::pair<int, int> start = current.value_or(fixtures::kind_entry(kind).size);
    // Nothing runs past the map's edge from the tile it starts on: a new thing away from the hero
    // for its depth and to both sides of that tile for its width; one resized east and north of its
    // corner.
    const grid_map& loc = *handed_hero().location;
    const Json& b = loc.info->at("coords");
    // An edge that cannot be read as a whole number counts as 0 here instead of stopping the page.
    const std::array<std::int64_t, 4> edge = {py::int_of(b.at(0)).value_or(0), py::int_of(b.at(1)).value_or(0),
                                              py::int_of(b.at(2)).value_or(0), py::int_of(b.at(3)).value_or(0)};
    const Tile from = corner.value_or(handed_hero().facing_coords());
    // Tiles beyond the first one, in each direction along the map's axes.
    const std::int64_t east = edge[1] - from[0], west = from[0] - edge[0];
    const std::int64_t north = edge[3] - from[1], south = from[1] - edge[2];
    // Set for a hero facing up, which also fits resizing, where depth runs north and width runs
    // east whatever the hero faces. A resized thing has no room on its left because its corner
    // stays put.
    std::int64_t ahead = north, right = east, left = corner ? 0 : west;
    const std::string facing = handed_hero().facing;
    // The other facings turn the directions with the hero: facing down, the right hand is west and
    // the left hand is east. These must agree with the step to the right in fix_rect_here.
    if (!corner && facing == "down") ahead = south, right = west, left = east;
    if (!corner && facing == "left") ahead = west, right = north, left = south;
    if (!corner && facing == "right") ahead = east, right = south, left = north;
    // The first tile counts too, hence the + 1, and the limit never drops below one, even for a
    // start outside the map.
    const std::int64_t deepest = std::max<std::int64_t>(ahead + 1, 1);
    // A width w takes w / 2 tiles on the right of the first one and (w - 1) / 2 on its left; one
    // resized from its corner takes them all on its right.
    std::int64_t widest = 1;
    // Tries each width and keeps the largest that fits. With 5 tiles free on the left and 1 on the
    // right, width 3 needs 1 and 1 and fits, while width 4 needs 2 on the right and does not, so
    // the limit is 3. From a corner with 2 tiles to the east it is also 3.
    for (std::int64_t w = 2; w <= std::max<std::int64_t>(left, 0) + std::max<std::int64_t>(right, 0) + 1; ++w)
        if (corner ? w - 1 <= right : w / 2 <= right && (w - 1) / 2 <= left) widest = w;
    // The sentence stops before the number, which `ask` adds with the limit of the question being
    // asked.
    const std::string reach = loc.name() + " runs x " + std::to_string(edge[0]) + " to " + std::to_string(edge[1]) +
                              ", y " + std::to_string(edge[2]) + " to " + std::to_string(edge[3]) + ", so from " +
                              std::to_string(from[0]) + ", " + std::to_string(from[1]) + " it can be from 1 to ";
    // Offers the presets 1 to 5, but none above the limit, so with room for 3 tiles only 1, 2 and
    // 3 are listed.
    const auto ask = [&](const std::string& prompt, std::int64_t most, int now, const char* way) {
        std::vector<Json> presets;
        for (int n = 1; n <= std::min<std::int64_t>(5, most); ++n) presets.emplace_back(n);
        return pick_number(prompt, presets,
                           {.current = now,
                            .range = std::array<std::int64_t, 2>{1, most},
                            .refusal = reach + std::to_string(most) + " tiles " + way + "."});
    };
    // Escape at the depth goes back to the width, which keeps what was given; both are held by the
    // step of a dialog that asks the size (after its kind) until that dialog ends.
    const std::shared_ptr<std::optional<Json>> held_w = held_answer<Json>();
    const std::shared_ptr<std::optional<Json>> held_d = held_answer<Json>();
    // References into the held answers; the two pointers above keep them alive while the steps
    // run.
    std::optional<Json>& w = *held_w;
    std::optional<Json>& d = *held_d;
    std::vector<DialogStep> steps = {
        [&](bool) {
            return step_from(ask("How many tiles wide, across the way you are facing?", widest,
                                 w ? at_least_one(*w) : start.first, "wide"),
                             w);
        },
        [&](bool) {
            // The refusal needs both numbers, so it is tested here, where the width is already
            // known. It gets the same whole numbers that are returned, and a refused depth is
            // asked again with the reason given first.
            for (;;) {
                std::optional<Json> typed = ask("How many tiles deep, away from you?", deepest,
                                                d ? at_least_one(*d) : start.second, "deep");
                const std::optional<std::string> why =
                    typed && refused ? refused(at_least_one(*w), at_least_one(*typed)) : std::nullopt;
                if (!why) return step_from(std::move(typed), d);
                say(*why);
            }
        },
    };
    // Joining the caller's steps to this dialog is what lets Escape at the first of them come back
    // to the depth.
    steps.insert(steps.end(), then.begin(), then.end());
    if (!dialog(steps)) return std::nullopt;
    return std::pair{at_least_one(*w), at_least_one(*d)};
}

// ---- Flames, strength and height

std::string glow_text(const Json& d) {
    // A strength that matches no row exactly is read out as the nearest one.
    return nearest(GLOWS, fixtures::glow_of(d));
}

std::string lift_text(const Json& d) {
    return nearest(LIFTS, fixtures::lift_of(d));
}

// No flame colour, or one that gives no word, is read out as the usual orange.
std::string flame_text(const Json& d) {
    const std::string word = fixtures::flame_word(d.value("flame", Json()));
    return word.empty() ? "the usual orange" : word;
}

// Used by both fixtures and wall hangings, which keep the colour under the same "flame" key. It
// changes only the record; the calling page refreshes the view.
void pick_flame(Json& d) {
    const Json now = d.value("flame", Json());
    std::vector<std::string> entries = {std::string("The usual") + (now.is_null() ? ", current" : "")};
    // Only an exact match is marked. A typed colour that is not among the picks has no row of its
    // own, which is why the heading also says what is burning now.
    for (const std::string& name : fixtures::FLAME_PICKS)
        entries.push_back(py::capitalize(name) + (now == Json(name) ? ", current" : ""));
    entries.push_back("Type any colour name");
    const std::optional<std::size_t> chosen =
        menu(entries, "What colour do the flames burn? Currently " + flame_text(d) + ".");
    if (!chosen) return;
    // Row 0 is the usual colour, stored as no key. The picks follow from row 1, hence the - 1
    // below, and the row after the last pick asks for a typed name.
    if (*chosen == 0) {
        d.erase("flame");
        return;
    }
    if (*chosen <= fixtures::FLAME_PICKS.size()) {
        d["flame"] = fixtures::FLAME_PICKS[*chosen - 1];
        return;
    }
    // Repeats until the name is known. An empty answer and Escape both end it with the colour
    // unchanged.
    for (;;) {
        const Typed answer = ask_text_or_blank(
            "Type a colour name, such as firebrick, teal or lavender. Leave it empty to cancel.",
            current_text(d, "flame"));
        const std::string typed = answer ? py::strip(*answer) : std::string();
        if (typed.empty()) return;
        if (fixtures::flame_known(Json(typed))) {
            // Stored in lower case without spaces, so "Fire Brick" becomes "firebrick".
            std::string stored = py::lower(typed);
            std::erase(stored, ' ');
            d["flame"] = stored;
            return;
        }
        say("That colour name is not in the list. Try another.");
    }
}

// ---- The fixture page

bool edit_fixture(grid_map& loc, Json& d) {
    // The page returns true only after a jump to the fixture, which tells the list to close as
    // well. False goes back to the list, both for Back and after a deletion.
    enum class Line {
        name,
        description,
        kind,
        size,
        facing,
        blocks,
        trigger,
        flame,
        glow,
        lift,
        sound,
        move,
        jump,
        remove,
        back
    };
    // Holds which line was chosen last, by its meaning and not its row, since lines come and go
    // with the kind.
    std::optional<Line> last;
    for (;;) {
        // Everything shown is read again on each round, because the line just handled may have
        // changed the record, its kind included.
        const std::string kind = fixtures::kind_of(d);
        const fixtures::Kind& entry = fixtures::kind_entry(kind);
        const bool burns = std::find(fixtures::FLAME_FIXTURES.begin(), fixtures::FLAME_FIXTURES.end(), kind) !=
                           fixtures::FLAME_FIXTURES.end();
        const std::string facing = text_field(d, "facing");
        KeyedLines<Line> lines;
        lines.add(Line::name, "Name: " + fixtures::name_of(d));
        lines.add(Line::description,
                  "Description: " + (text_field(d, "description").empty() ? std::string("the usual one")
                                                                          : text_field(d, "description")));
        lines.add(Line::kind, "Kind: " + entry.label);
        lines.add(Line::size, "Size: " + fixtures::size_text(d));
        lines.add(Line::facing, "Facing: " + (fixtures::FACE_WORDS.contains(facing)
                                                  ? fixtures::FACE_WORDS.at(facing)
                                                  : std::string("worked out from the walls")));
        lines.add(Line::blocks, "Blocks the way: " + yes_no(fixtures::solid_of(d)));
        lines.add(Line::trigger, "Trigger: " + fix_trigger_text(d));
        if (burns) {
            lines.add(Line::flame, "Flame colour: " + flame_text(d));
            lines.add(Line::glow, "Flame strength: " + glow_text(d));
        }
        lines.add(Line::lift, "Stands at: " + lift_text(d));
        // Offered only for kinds that have a sound; for the others there would be nothing to
        // switch.
        if (entry.sound)
            lines.add(Line::sound, "Makes its own sound: " + yes_no(fixtures::sound_of(d).has_value()));
        lines.add(Line::move, "Move it to the tile I am facing");
        lines.add(Line::jump, "Jump to it");
        lines.add(Line::remove, "Delete it");
        lines.add(Line::back, "Back");
        const std::optional<Line> line = lines.choose(fix_label(d) + ".", last);
        if (!line || *line == Line::back) return false;
        if (*line == Line::name) {
            set_or_clear(d, "name",
                         ask_name_or_blank("What is it called? Leave it empty for the usual name.",
                                           current_text(d, "name")));
        } else if (*line == Line::description) {
            set_or_clear(
                d, "description",
                ask_text_or_blank("Describe it for the player. Leave it empty for the usual description.",
                                  current_text(d, "description")));
        } else if (*line == Line::kind) {
            std::vector<std::string> labels;
            for (const std::string& k : fixtures::ORDER)
                labels.push_back(fixtures::LABEL.at(k) + (k == kind ? ", current" : ""));
            // Only the kind is replaced. The size, name and other settings stay, and Escape
            // changes nothing.
            if (const std::optional<std::size_t> k = menu(labels, "What kind of thing is it?")) d["kind"] = fixtures::ORDER[*k];
        } else if (*line == Line::size) {
            const fixtures::Rect r = fixtures::rect_of(d);
            if (const std::optional<std::pair<int, int>> size = pick_fix_size(kind, extent(d), Tile{r[0], r[2]})) {
                // The low corner stays and the far ends are included, hence the - 1: from x 4, a
                // width of 3 gives 4 to 6.
                d["coords"] = {r[0], r[0] + size->first - 1, r[2], r[2] + size->second - 1};
            }
        } else if (*line == Line::facing) {
            std::vector<std::string> faces = {"Work it out from the walls", "North", "South", "East", "West"};
            const Json facing = d.value("facing", Json());
            // Looks up the stored side to mark its row. The rows after the first must stand in the
            // order of fixtures::FACES, because the row number minus one is used as the index into
            // it. A side that is missing or unknown marks the first row.
            const auto set = std::find(fixtures::FACES.begin(), fixtures::FACES.end(),
                                       facing.is_string() ? facing.get<std::string>() : std::string());
            faces[set == fixtures::FACES.end() ? 0 : static_cast<std::size_t>(set - fixtures::FACES.begin()) + 1] +=
                ", current";
            const std::optional<std::size_t> face = menu(faces, "Which way does its front face?");
            // An empty optional is not equal to 0, so Escape matches neither test and the facing
            // stays as it was.
            if (face == 0u) d.erase("facing");
            if (face && *face > 0) d["facing"] = fixtures::FACES[*face - 1];
        } else if (*line == Line::blocks) {
            d["solid"] = yes("Should it block the way, so the hero walks around it?");
        } else if (*line == Line::trigger) {
            edit_fixture_trigger(loc, d);
        } else if (*line == Line::flame) {
            pick_flame(d);
        } else if (*line == Line::glow) {
            if (const std::optional<std::size_t> g =
                    menu(names_of(GLOWS, fixtures::glow_of(d)), "How strongly do the flames blaze? This also sets how much light they give.")) {
                // A strength of 1 is the usual one and is stored as no key.
                if (GLOWS[*g].value == 1.0)
                    d.erase("glow");
                else
                    d["glow"] = number_of(GLOWS[*g].value);
            }
        } else if (*line == Line::lift) {
            if (const std::optional<std::size_t> l =
                    menu(names_of(LIFTS, fixtures::lift_of(d)), "How high above the floor does it stand? A candle on a table stands at table height.")) {
                // Standing on the floor is stored as no key, as with the usual strength.
                if (LIFTS[*l].value == 0)
                    d.erase("lift");
                else
                    d["lift"] = number_of(LIFTS[*l].value);
            }
        } else if (*line == Line::sound) {
            d["sound"] = yes("Should it make its own sound, like crackling or splashing?");
        } else if (*line == Line::move) {
            const auto [w, h] = extent(d);
            if (const std::optional<std::pair<Rect, std::string>> here = fix_rect_here(w, h)) {
                const Rect& r = here->first;
                // The new rectangle is tested before the record is touched, so a refused move
                // leaves the fixture where it is. The `continue` passes over the update at the
                // end, as nothing changed.
                if (const std::optional<std::string> why = rect_refusal(loc, r)) {
                    say(*why);
                    continue;
                }
                d["coords"] = {r[0], r[1], r[2], r[3]};
                say("Moved.");
            } else {
                say("Face straight up, down, left or right first.");
            }
        } else if (*line == Line::jump) {
            const fixtures::Rect r = fixtures::rect_of(d);
            // Looks for a spot beside the rectangle, since a solid fixture cannot be stood on. If
            // the jump does not happen, the page stays open.
            if (go_to_spot(loc, find_spot_beside_rect(loc, {r[0], r[1], r[2], r[3]}), fixtures::name_of(d))) return true;
        } else if (*line == Line::remove) {
            if (yes("Delete " + fixtures::name_of(d) + "?")) {
                // From here on `d` must not be read, as it no longer refers to this fixture. That
                // is why this branch makes its own update and returns instead of going round the
                // loop, which would read it again.
                remove_record(fix_list(loc), d);
                fix_apply(loc);
                say("Deleted.");
                return false;
            }
        }
        // Reached after every other line, including one whose question was left, so each branch
        // above can simply change the record.
        fix_apply(loc);
    }
}

// Asks for everything first and adds the record at the very end, so leaving at whatever point
// places nothing.
void add_fixture_here(grid_map& loc) {
    // Tested before the questions, because fix_rect_here has no rectangle for another facing and
    // the answers would be lost.
    if (!straight(handed_hero().facing)) {
        say("Face straight up, down, left or right, then try again.");
        return;
    }
    // A thing on the tile it starts on is refused before anything is asked; one on a tile of the
    // rest of it, at its depth.
    if (const std::optional<std::string> why = thing_refusal(loc, handed_hero().facing_coords())) {
        say(*why);
        return;
    }
    std::vector<std::string> labels;
    // The labels follow fixtures::ORDER, and the chosen row is used as an index into it below.
    for (const std::string& k : fixtures::ORDER) {
        const fixtures::Kind& entry = fixtures::kind_entry(k);
        labels.push_back(entry.label + ", " + std::to_string(entry.size.first) + " by " + std::to_string(entry.size.second));
    }
    // Its kind, size, name and description: Escape at one goes back to the one before, keeping it;
    // at the width, back to the kind list, which opens on the kind chosen.
    std::optional<std::size_t> chosen;
    // These live outside the steps because the record is built from them after the dialog has
    // ended.
    std::string kind;
    Typed name, text;
    std::optional<std::pair<int, int>> size;
    const bool answered = dialog({
        [&](bool) {
            return step_from(
                menu(labels, "What is being placed? It starts at the tile in front of you and runs away from you.",
                     chosen.value_or(0)),
                chosen);
        },
        [&](bool) {
            // Taken anew each time this step runs, because the kind may have been changed after
            // going back; the usual size and the name in the prompt depend on it.
            kind = fixtures::ORDER[*chosen];
            const std::string name_prompt =
                "What is it called? Leave it empty for the usual name, " + fixtures::LABEL.at(kind) + ".";
            const std::string text_prompt = "Describe it for the player. Leave it empty for the usual description.";
            // The name and description are handed over as further steps of the size dialog. Escape
            // therefore walks back through description, name, depth and width, and only leaving
            // the width ends it with no size, which returns to the kinds.
            size = pick_fix_size(
                kind, std::nullopt, std::nullopt,
                {[&](bool again) {
                     // When the step is returned to, the name has been answered before, so it can
                     // be read and offered again; the first time it is still empty and must not be
                     // read.
                     return step_from(
                         again ? ask_or_blank_again(name_prompt, *name, true) : ask_name_or_blank(name_prompt), name);
                 },
                 [&](bool again) {
                     return step_from(
                         again ? ask_or_blank_again(text_prompt, *text, false) : ask_text_or_blank(text_prompt), text);
                 }},
                [&loc](int w, int d) -> std::optional<std::string> {
                    // Tests the whole rectangle as soon as the depth is given, so a blocked size
                    // can be corrected at once. If there is no rectangle nothing is refused here;
                    // that case ends the placing further down.
                    const std::optional<std::pair<Rect, std::string>> here = fix_rect_here(w, d);
                    return here ? rect_refusal(loc, here->first) : std::nullopt;
                });
            return size ? Step::answered : Step::left;
        },
    });
    if (!answered) {
        // Left at the kind: nothing was begun the first time it was asked.
        if (chosen) say("Cancelled. Nothing placed.");
        return;
    }
    const std::optional<std::pair<Rect, std::string>> here = fix_rect_here(size->first, size->second);
    if (!here) return;
    const Rect& r = here->first;
    // The finished rectangle is tested again directly before the record is made, so nothing is
    // written over an occupied tile.
    if (const std::optional<std::string> why = rect_refusal(loc, r)) {
        say(*why);
        return;
    }
    // The corners are stored as lowest x, highest x, lowest y, highest y, the order
    // fixtures::rect_of returns. The front looks back at the hero who placed it.
    Json d = {{"kind", kind}, {"coords", {r[0], r[1], r[2], r[3]}}, {"facing", here->second}};
    // A name or description left empty adds no key, and the page then shows the usual one.
    set_or_clear(d, "name", name);
    set_or_clear(d, "description", text);
    // Adding to the list can move its records in memory, so references to them taken earlier must
    // not be used afterwards.
    fix_list(loc).push_back(d);
    fix_apply(loc);
    say(fix_label(d) + " placed. Pick it from the list to change it.");
}

// Returns true when a jump from a fixture's page should close this list too, and false for Back.
bool fixtures_menu(grid_map& loc) {
    for (;;) {
        // The list and labels are fetched on each round, since placing, editing or deleting may
        // have changed them. The labels keep the list's order, so the chosen row is the record's
        // index.
        Json& list = fix_list(loc);
        std::vector<std::string> labels;
        for (const Json& d : list) labels.push_back(fix_label(d));
        const ListChoice<ListExtra> chosen = list_page("Furniture and features on " + loc.name() + ".",
                                                       labels, "Place a new one at the tile I am facing");
        if (chosen.back()) return false;
        if (chosen.extra) {
            add_fixture_here(loc);
            continue;
        }
        if (edit_fixture(loc, list[*chosen.thing])) return true;
    }
}

// ---- Wall hangings

Json& hang_list(grid_map& loc) {
    return map_list(loc, "hangings");
}

std::string hanging_label(const Json& d) {
    const std::string name = text_field(d, "name");
    // A record without coordinates is labelled as being at 0, 0 instead of failing.
    const Json c = d.value("coords", Json::array({0, 0}));
    return (name.empty() ? hangings::LABEL.at(hangings::kind_of(d)) : name) + " at " + c.at(0).dump() + ", " +
           c.at(1).dump();
}

// A tile is a wall when at least one of the map's walls covers it and it is not listed as a hole.
// A map without a list of walls has none.
bool wall_here(const grid_map& loc, Tile t) {
    const Json* walls = loc.find("walls");
    if (!walls || !walls->is_array()) return false;
    if (std::none_of(walls->begin(), walls->end(), [&](const Json& w) { return in_wall(t, w); })) return false;
    const Json* holes = loc.find("wall_holes");
    // Holes are compared as whole [x, y] pairs, so the tile is put in that form first.
    const Json tile = Json::array({t[0], t[1]});
    return !(holes && holes->is_array() && std::find(holes->begin(), holes->end(), tile) != holes->end());
}

Typed ask_description(const std::string& kind, const std::optional<std::string>& current,
                      std::source_location asked_at) {
    (void)kind;
    const std::string prompt =
        "Describe it for players who cannot see it. This is read out when they face it and press enter.";
    tell_asked(asked_at, prompt);
    const Typed typed = ask_text(prompt, current, "Every wall hanging needs a description.");
    // Escape leaves the question, and the description as it was.
    if (!typed) return std::nullopt;
    // Spaces at both ends are dropped, so the callers can store the text as it comes.
    return py::strip(*typed);
}

// Hangs something on the wall tile the hero faces, on the side the hero stands. The record is
// added only once all questions are answered.
void add_hanging_here(grid_map& loc) {
    const std::array<int, 2> t = handed_hero().facing_coords();
    if (!wall_here(loc, {t[0], t[1]})) {
        say("Stand facing the wall where it should hang, then try again.");
        return;
    }
    // The step from the wall tile back to the hero. A hero at 5, 4 facing the wall at 5, 5 gives 0
    // and -1, and the side with that step is the one the thing hangs on. If no side has it, `face`
    // stays empty and no side is stored.
    const int dx = handed_hero().coords[0] - t[0], dy = handed_hero().coords[1] - t[1];
    std::optional<std::string> face;
    for (const auto& [letter, step] : hangings::FACE_VEC)
        if (step.first == dx && step.second == dy) face = letter;
    const Json tile = Json::array({t[0], t[1]});
    for (const Json& h : hang_list(loc)) {
        if (h.value("coords", Json()) != tile) continue;
        const std::string other = text_field(h, "face");
        // One wall tile can carry things on different sides. When the side of either one is not
        // known they might share it, so that counts as taken too.
        if (!face || other.empty() || other == *face) {
            say("Something already hangs there. Pick it from the list to change it.");
            return;
        }
    }
    std::vector<std::string> labels;
    for (const auto& [key, label] : hangings::KINDS) labels.push_back(label);
    const std::optional<std::size_t> chosen = menu(labels, "What is being hung on the wall?");
    if (!chosen) return;
    const auto& [kind, label] = hangings::KINDS[*chosen];
    // The kind of a hanging is stored under "type", where a fixture uses "kind".
    Json d = {{"type", kind}, {"coords", tile}};
    if (face) d["face"] = *face;
    // Its name and description: Escape at the description goes back to the name, keeping it; at
    // the name, nothing is hung.
    const std::string name_prompt = "What is it called? Leave it empty for the usual name, " + label + ".";
    Typed name, description;
    const bool answered = dialog({
        [&](bool again) {
            // The earlier name is read only when the question is returned to, by which time it has
            // been answered.
            return step_from(again ? ask_or_blank_again(name_prompt, *name, true) : ask_name_or_blank(name_prompt), name);
        },
        // The last question: nothing after it goes back to it.
        [&](bool) { return step_from(ask_description(kind), description); },
    });
    if (!answered) {
        say("Cancelled. Nothing hung.");
        return;
    }
    // An empty name adds no key and the usual name is shown, whereas the description is always
    // stored.
    set_or_clear(d, "name", name);
    d["description"] = *description;
    hang_list(loc).push_back(d);
    // Hangings go on walls that are already there, so the view is refreshed without the wall
    // update that fixtures need.
    refresh_view(loc);
    say(hanging_label(d) + " hung. Press enter on it in the game, or pick it from the list, to change it.");
}

bool edit_hanging(grid_map& loc, Json& d) {
    // As on the fixture page, true is returned only after a jump and makes the list close too;
    // Done, Escape and a deletion return false.
    enum class Line { kind, name, description, colour, flame, height, side, jump, remove, done };
    std::optional<Line> last;
    for (;;) {
        const std::string kind = hangings::kind_of(d);
        const std::string label = hangings::LABEL.at(kind);
        const std::string name = text_field(d, "name"), description = text_field(d, "description");
        KeyedLines<Line> lines;
        lines.add(Line::kind, "Kind: " + label);
        lines.add(Line::name, "Name: " + (name.empty() ? "the usual, " + label : name));
        lines.add(Line::description,
                  "Description: " + (description.empty() ? std::string("the usual one for its kind")
                                                         : short_text(description, 60)));
        // The colour line is offered for these three kinds only. Changing the kind hides it but
        // leaves a stored colour in the record.
        if (kind == "tapestry" || kind == "banner" || kind == "crest")
            lines.add(Line::colour,
                      "Color: " + (text_field(d, "colour").empty() ? std::string("chosen for it")
                                                                   : text_field(d, "colour")));
        if (std::find(fixtures::FLAME_HANGINGS.begin(), fixtures::FLAME_HANGINGS.end(), kind) !=
            fixtures::FLAME_HANGINGS.end())
            lines.add(Line::flame, "Flame colour: " + flame_text(d));
        // A stored height is read out as its number: 3 as "3" and 2.4 as "2.4". A value that is no
        // number is shown as it is written, so the page still opens.
        const Json height = d.value("height", Json());
        lines.add(Line::height,
                  "Height: " + (height.is_null()             ? std::string("the usual")
                                : height.is_number_integer() ? std::to_string(height.get<std::int64_t>())
                                : height.is_number()         ? py::str(height.get<double>())
                                                             : height.dump()));
        const std::string face = text_field(d, "face");
        lines.add(Line::side, "Side of the wall: " + (hangings::FACE_WORDS.contains(face)
                                                          ? hangings::FACE_WORDS.at(face)
                                                          : std::string("the open side")));
        lines.add(Line::jump, "Jump to it");
        lines.add(Line::remove, "Delete it");
        lines.add(Line::done, "Done");
        const std::optional<Line> line = lines.choose(hanging_label(d) + ".", last);
        if (!line || *line == Line::done) return false;
        if (*line == Line::kind) {
            std::vector<std::string> labels;
            for (const auto& [key, l] : hangings::KINDS) labels.push_back(l + (key == kind ? ", current" : ""));
            if (const std::optional<std::size_t> k = menu(labels, "What kind of wall hanging is it?")) {
                d["type"] = hangings::KINDS[*k].first;
                // A hanging without a description takes the usual text of its new kind; one that
                // has a description keeps it.
                if (description.empty()) d["description"] = hangings::default_text(hangings::KINDS[*k].first);
            }
        } else if (*line == Line::name) {
            if (const Typed typed = ask_name("What is it called?", current_text(d, "name")))
                d["name"] = *typed;
        } else if (*line == Line::description) {
            if (const Typed typed = ask_description(kind, current_text(d, "description")))
                d["description"] = *typed;
        } else if (*line == Line::colour) {
            std::vector<std::string> colours;
            for (const std::string& c : hangings::COLOURS) colours.push_back(py::capitalize(c));
            colours.push_back("Chosen for it");
            if (const std::optional<std::size_t> c = menu(colours, "What color is it?")) {
                // The row after the last colour is "Chosen for it", which is stored as no key, so
                // its index must not be looked up in the colours.
                if (*c == hangings::COLOURS.size())
                    d.erase("colour");
                else
                    d["colour"] = hangings::COLOURS[*c];
            }
        } else if (*line == Line::flame) {
            pick_flame(d);
        } else if (*line == Line::height) {
            // These belong to the rows after "The usual", one for one, so row 2, "Eye level",
            // stores 1.6. The two lists must stay in step.
            static constexpr double kHeights[] = {1.0, 1.6, 2.4, 3.0};
            std::vector<std::string> heights = {"The usual", "Low, about waist height", "Eye level", "High", "Very high"};
            const Json now = d.value("height", Json());
            std::size_t set = 0;
            for (std::size_t i = 0; i < std::size(kHeights); ++i)
                if (now.is_number() && now.get<double>() == kHeights[i]) set = i + 1;
            heights[set] += ", current";
            const std::optional<std::size_t> h = menu(heights, "How high is its middle?");
            // Row 0 removes the key and goes back to the usual height. Escape gives an empty
            // result, which passes neither test.
            if (h == 0u) d.erase("height");
            if (h && *h > 0) d["height"] = kHeights[*h - 1];
        } else if (*line == Line::side) {
            // In the order of the side rows below, shifted by one for the open side: row 3, "East
            // side", stores "e".
            static constexpr const char* kFaces[] = {"n", "s", "e", "w"};
            std::vector<std::string> sides = {"The open side, worked out for it", "North side", "South side",
                                              "East side", "West side"};
            std::size_t set = 0;
            for (std::size_t i = 0; i < std::size(kFaces); ++i)
                if (d.value("face", Json()) == Json(kFaces[i])) set = i + 1;
            sides[set] += ", current";
            const std::optional<std::size_t> f = menu(sides, "Which side of the wall tile is it on?");
            if (f == 0u) d.erase("face");
            if (f && *f > 0) d["face"] = kFaces[*f - 1];
        } else if (*line == Line::jump) {
            const Json& b = loc.info->at("coords");
            const std::array<int, 4> bounds = {b.at(0).get<int>(), b.at(1).get<int>(), b.at(2).get<int>(), b.at(3).get<int>()};
            // A hanging may have no side stored, so the side is worked out from the map's bounds
            // and the walls around it.
            const std::string side =
                hangings::resolve_face(d, bounds, [&](int x, int y) { return wall_here(loc, {x, y}); });
            const auto [sx, sy] = hangings::FACE_VEC.at(side);
            const Json& c = d.at("coords");
            // The hanging's own tile is wall, so the search for a place to stand starts one step
            // out on its side: for a hanging at 5, 5 whose side steps by 0 and -1, that is 5, 4.
            const Tile target = {static_cast<int>(py::trunc_int(c.at(0).get<double>())) + sx,
                                 static_cast<int>(py::trunc_int(c.at(1).get<double>())) + sy};
            if (go_to_spot(loc, find_spot(loc, target), hanging_label(d))) return true;
        } else if (*line == Line::remove) {
            if (yes("Delete " + hanging_label(d) + "?")) {
                // `d` is not to be read after this, so the branch refreshes the view itself and
                // returns rather than going round again.
                remove_record(hang_list(loc), d);
                refresh_view(loc);
                say("Deleted.");
                return false;
            }
        }
        // Runs after each remaining line, even when its question was left without a change.
        refresh_view(loc);
    }
}

bool hangings_menu(grid_map& loc) {
    for (;;) {
        // Fetched anew on each round, because hanging or deleting something changes the list, and
        // the chosen row is used as an index into it.
        Json& list = hang_list(loc);
        std::vector<std::string> labels;
        for (const Json& h : list) labels.push_back(hanging_label(h));
        const ListChoice<ListExtra> chosen = list_page("Wall hangings on " + loc.name() + ".", labels,
                                                       "Hang something on the wall I am facing");
        if (chosen.back()) return false;
        if (chosen.extra) {
            add_hanging_here(loc);
            continue;
        }
        // True means the hero has jumped to the hanging, so this list closes as well and passes
        // that on to its caller.
        if (edit_hanging(loc, list[*chosen.thing])) return true;
    }
}

}  // namespace builder
