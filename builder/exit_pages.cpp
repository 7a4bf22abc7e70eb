// The exit page, its opening hours, and its destination, typed or walked to and confirmed from the
// building manager.

#include "builder/builder.h"
#include "hero/hero.h"
#include "world/maps.h"
#include "base/pyrules.h"

namespace builder {

namespace {

// Whole numbers print plainly and anything else prints as its JSON text, so a coordinate that was
// never set shows as "null" instead of throwing: 4 and 7 give "4, 7".
std::string xy(const Json& x, const Json& y) {
    const auto text = [](const Json& v) { return v.is_number_integer() ? std::to_string(v.get<std::int64_t>()) : v.dump(); };
    return text(x) + ", " + text(y);
}

// An exit stores its destination as an index into world_list, so 0 is a real map. Null comes back
// for a value that is no whole number, is negative or lies past the end of the list, which lets
// callers use this both as the lookup and as the test for a destination being set.
grid_map* map_at(const Json& index) {
    const std::optional<std::int64_t> n = py::int_of(index);
    if (!n || *n < 0 || static_cast<std::size_t>(*n) >= gravindor::world_list.size()) return nullptr;
    return &gravindor::world_list[static_cast<std::size_t>(*n)];
}

std::string destination_text(const Json& d) {
    const grid_map* to = map_at(d.value("dest", Json()));
    if (!to) return "not set yet";
    return to->name() + " at " + xy(d.value("dx", Json()), d.value("dy", Json()));
}

// The menu opens on `at`, the map chosen before when the question is asked again.
std::optional<std::size_t> choose_map(std::size_t at = 0) {
    std::vector<std::string> names;
    for (const grid_map* m : gravindor::world_list) names.push_back(m->name());
    return menu(names, "Which map does it lead to?", at);
}

bool locked(const Json& d) {
    return py::truthy(d.value("small_key", Json(false)));
}

}  // namespace

// Every answer goes into a copy, so the caller's record stays as it was whatever the outcome. The
// first part of the result says how the menu ended: "cancel", "done", or "walk" when the copy has
// been put aside in scratch.pending_exit and confirm_exit_destination or cancel_exit_destination
// is to finish the job. The lines are rebuilt on each pass, so they show the latest answers.
EditResult edit_exit(const Json& d, item* replace) {
    Json copy = d;
    std::optional<AssetLine> last;
    for (;;) {
        const std::string msg = copy.value("msg", Json("")).is_string() ? copy.value("msg", Json("")).get<std::string>() : "";
        KeyedLines<AssetLine> lines;
        lines.add(AssetLine::name, "Name: " + copy.value("name", Json("")).get<std::string>());
        lines.add(AssetLine::position, "Position: " + position_text(copy));
        lines.add(AssetLine::size, "Size: " + size_text(copy));
        lines.add(AssetLine::message,
                  "Message when used: " + (msg.empty() ? std::string("none") : short_text(msg)));
        lines.add(AssetLine::locked, std::string("Locked, needing a key: ") + (locked(copy) ? "yes" : "no"));
        // The line about thieves exists only while the exit is locked, and a record without the
        // key counts as pickable.
        if (locked(copy))
            lines.add(AssetLine::pickable,
                      std::string("A thief can pick the lock: ") +
                          (py::truthy(copy.value("pickable", Json(true))) ? "yes" : "no"));
        lines.add(AssetLine::opening_hours, "Opening hours: " + hours_text(copy));
        lines.add(AssetLine::destination, "Destination: " + destination_text(copy));
        add_sound_lines(lines, copy);
        lines.add(AssetLine::done, "Done");
        const std::optional<AssetLine> line = lines.choose("Exit.", last);
        if (!line) return {"cancel", copy};
        if (*line == AssetLine::name) {
            const Typed name =
                ask_name("What is the exit called?", copy.value("name", Json("")).get<std::string>());
            if (!name) continue;
            copy["name"] = *name;
            // The lock message has the name written into it, so renaming a locked exit must
            // rewrite it too: "Cellar door" gives "Cellar door is locked."
            if (locked(copy)) copy["lock_msg"] = *name + " is locked.";
        } else if (*line == AssetLine::message) {
            if (const Typed said = ask_text("What is said when the exit is used?", msg)) copy["msg"] = *said;
        } else if (*line == AssetLine::locked) {
            const bool lock = yes("Should it be locked, needing a key?");
            copy["small_key"] = lock;
            copy["lock_msg"] = lock ? copy.value("name", Json("")).get<std::string>() + " is locked." : "";
            // Unlocking puts this back to true, so an earlier "no" does not linger unseen and
            // return when the exit is locked again.
            if (!lock) copy["pickable"] = true;
        } else if (*line == AssetLine::pickable) {
            copy["pickable"] = yes("Should a thief be able to pick the lock?");
        } else if (*line == AssetLine::opening_hours) {
            edit_hours(copy);
        } else if (*line == AssetLine::destination) {
            const std::optional<std::size_t> how =
                menu({"Walk there and confirm the spot", "Type the map and the coordinates", "Back"},
                     "Destination: " + destination_text(copy) + ".");
            // Leaving the map list makes start_exit_destination return false, and the loop then
            // shows the exit menu again with the copy unchanged.
            if (how == 0u && start_exit_destination(copy, replace)) return {"walk", copy};
            if (how == 1u) type_exit_destination(copy);
        } else if (!handle_common(*line, copy, replace)) {
            // A line that handle_common does not take lands here, as Done does. The page closes as
            // done only when "dest" names a map in the list; otherwise it stays open with the
            // answers kept.
            if (map_at(copy.value("dest", Json()))) return {"done", copy};
            say("Set a destination first.");
        }
    }
}

// The answers are held in local variables and reach the record only after the whole dialog is
// answered, so backing out leaves the old hours intact.
void edit_hours(Json& d) {
    // How it opens, then (for hours of its own) the opening and closing hour, then what is said
    // while it is closed: Escape at one goes back to the one before, which opens on its answer.
    std::vector<Json> hours;
    NumberOptions options{.other = std::nullopt};
    for (int h = 0; h < 24; ++h) {
        hours.emplace_back(h);
        options.words.emplace_back(h, hour_label(h));
    }
    // A stored time is an array with the hour first. A null or missing time yields null, meaning
    // there is no present hour to open the question on.
    const auto hour_now = [&](std::size_t at) -> Json {
        const Json t = d.value(at == 0 ? "open_time" : "close_time", Json());
        return t.is_array() && !t.empty() ? t.at(0) : Json();
    };
    const Json was_said = d.value("close_msg", Json(""));
    std::optional<std::size_t> how;
    std::optional<Json> from, to;
    Typed said;
    const auto hour_step = [&](const char* prompt, std::optional<Json>* answer, std::size_t which) -> DialogStep {
        // The step runs after hour_step has returned, so its parameters and hour_now are captured
        // by value; only variables that outlive the dialog are held by reference.
        return [&how, &options, &hours, hour_now, prompt, answer, which](bool again) {
            if (how != 2u) return Step::skipped;
            NumberOptions these = options;
            // Coming back to a question opens it on the answer just given; the first visit opens
            // it on the hour in the record.
            these.current = again && *answer ? **answer : hour_now(which);
            return step_from(pick_number(prompt, hours, these), *answer);
        };
    };
    const bool answered = dialog({
        [&](bool) {
            return step_from(menu({"Always open", "Closed at night, open 6 AM to 6 PM", "Choose the hours"},
                                  "Opening hours.", how.value_or(0)),
                             how);
        },
        hour_step("What hour does it open?", &from, 0),
        hour_step("What hour does it close?", &to, 1),
        [&](bool) {
            if (how == 0u) return Step::skipped;
            return step_from(ask_text("What is said while it is closed?",
                                      was_said.is_string() ? std::optional(was_said.get<std::string>()) : std::nullopt),
                             said);
        },
    });
    if (!answered) return;
    // This case must return before the lines below, because the closed message was skipped and
    // `said` holds nothing.
    if (*how == 0) {
        d["open_time"] = nullptr;
        d["close_time"] = nullptr;
        d["close_msg"] = "";
        return;
    }
    // The choice decides, not whether an hour was picked: someone may pick hours, go back and take
    // the night option. That option stores [6, 0] and [18, 0]; picking 9 and 17 stores [9, 0] and
    // [17, 0].
    d["open_time"] = {*how == 2 ? *from : Json(6), 0};
    d["close_time"] = {*how == 2 ? *to : Json(18), 0};
    d["close_msg"] = *said;
}

void type_exit_destination(Json& d) {
    // The map, then the tile: Escape at the tile goes back to the map list, which opens on the map
    // chosen.
    std::optional<std::size_t> chosen;
    std::optional<Tile> typed;
    const std::optional<std::int64_t> was = py::int_of(d.value("dest", Json()));
    const bool answered = dialog({
        [&](bool) { return step_from(choose_map(chosen.value_or(0)), chosen); },
        [&](bool) {
            const grid_map& to = gravindor::world_list[*chosen];
            // The bounds are ordered lowest x, highest x, lowest y, highest y.
            const Json& b = to.info->at("coords");
            say(to.name() + " runs x " + b.at(0).dump() + " to " + b.at(1).dump() + ", y " + b.at(2).dump() +
                " to " + b.at(3).dump() + ".");
            // The player arrives on a tile of the map, or nowhere a walk can start from.
            // Where it already leads on that map is read after the question.
            const bool same_map = was == static_cast<std::int64_t>(*chosen);
            const auto now = [&](const char* key) -> std::optional<int> {
                const std::optional<std::int64_t> v = same_map ? py::int_of(d.value(key, Json())) : std::nullopt;
                if (!v) return std::nullopt;
                return static_cast<int>(*v);
            };
            typed = ask_place(&to,
                              now("dx") && now("dy") ? std::optional<Tile>(Tile{*now("dx"), *now("dy")}) : std::nullopt,
                              "Which x does the player arrive at?", "Which y does the player arrive at?",
                              arrival_refusal);
            return typed ? Step::answered : Step::left;
        },
    });
    // Map and tile are written together, so leaving the dialog never pairs a new map with an old
    // tile.
    if (!answered) return;
    const grid_map& to = gravindor::world_list[*chosen];
    const std::optional<int> x = (*typed)[0], y = (*typed)[1];
    d["dest"] = *chosen;
    d["dx"] = *x;
    d["dy"] = *y;
    say("It now leads to " + to.name() + " at " + xy(*x, *y) + ".");
}

// Puts the edited record aside and moves the player to the chosen map. False means the map list
// was left, with nothing put aside and nobody moved.
bool start_exit_destination(const Json& d, item* replace) {
    const std::optional<std::size_t> chosen = choose_map();
    if (!chosen) return false;
    std::optional<Tile> prefer;
    const Json dx = d.value("dx", Json());
    if (py::int_of(d.value("dest", Json())) == static_cast<std::int64_t>(*chosen) && !dx.is_null())
        prefer = Tile{dx.get<int>(), d.value("dy", Json(0)).get<int>()};
    gravindor::hero& player = *handed().player;
    // The player's map and tile must be recorded before place_player changes them, as walk_back
    // needs them later. A null `replace`, or one that is not an exit, is stored as null.
    scratch.pending_exit = ExitWalk{d, dynamic_cast<gravindor::exit*>(replace), static_cast<int>(*chosen),
                                    {player.location, {player.coords[0], player.coords[1]}}};
    grid_map& to = gravindor::world_list[*chosen];
    place_player(to, start_tile(to, prefer));
    say("Now walk to the exact spot in " + to.name() +
        " that the exit should lead to, then open the building manager and choose Confirm the exit destination here.");
    return true;
}

// The preferred tile needs only to be standable. Failing that, rows are searched from the lowest
// y, each from the lowest x, edges included: bounds 0, 2, 0, 1 try (0, 0), (1, 0), (2, 0), then
// (0, 1). If no tile is standable with a way out, the lowest corner is returned untested.
Tile start_tile(const grid_map& loc, const std::optional<Tile>& prefer) {
    if (prefer && is_standable(loc, (*prefer)[0], (*prefer)[1])) return *prefer;
    const Json& b = loc.info->at("coords");
    const int x1 = b.at(0).get<int>(), x2 = b.at(1).get<int>(), y1 = b.at(2).get<int>(), y2 = b.at(3).get<int>();
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (is_standable(loc, x, y) && has_way_out(loc, x, y)) return {x, y};
    return {x1, y1};
}

bool confirm_exit_destination() {
    if (!scratch.pending_exit) return false;
    ExitWalk walk = std::move(*scratch.pending_exit);
    // The walk is taken out and cleared before anything is placed, so a second call finds none
    // waiting and returns false.
    scratch.pending_exit.reset();
    const gravindor::hero& player = *handed().player;
    Json& d = walk.dict;
    // The map is the one chosen when the walk began; only the tile is read from where the player
    // now stands.
    d["dest"] = walk.dest_index;
    d["dx"] = player.coords[0];
    d["dy"] = player.coords[1];
    const std::string where = gravindor::world_list[static_cast<std::size_t>(walk.dest_index)].name() + " at " +
                              xy(d["dx"], d["dy"]) + ".";
    item* live = walk.replace && kind_of(walk.replace) == "exit" ? walk.replace : nullptr;
    // A confirmation that comes again for an exit already placed changes that exit; it never adds a
    // second door of the same id.
    if (!live && d.contains("id"))
        for (gravindor::exit* e : gravindor::all_exits)
            if (e->dict && e->dict->value("id", Json()) == d.at("id")) live = e;
    // An exit found by pointer or by id is rebuilt in place. Otherwise a new one is made with its
    // own copy of the record.
    if (live) {
        rebuild(*live, d);
        say("Exit updated. It now leads to " + where);
    } else {
        register_item_wall_hole(handed().exit_class(std::make_shared<Json>(d)));
        say("Exit placed. It leads to " + where);
    }
    walk_back(walk.origin);
    return true;
}

bool cancel_exit_destination() {
    if (!scratch.pending_exit) return false;
    // The origin is copied out first because the reset destroys the walk that holds it. The edited
    // record goes with it, including changes made on the exit page before the walk.
    const Origin origin = scratch.pending_exit->origin;
    scratch.pending_exit.reset();
    say("Cancelled. The exit was not changed.");
    walk_back(origin);
    return true;
}

}  // namespace builder
