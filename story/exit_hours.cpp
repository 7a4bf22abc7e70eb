/*
 * Keeps the lock messages of exits in step with the hero's clock. timed_exits goes through
 * all_exits, and sync_exit_hours compares each exit's open_time and close_time with player.time
 * and writes lock_msg. With both times the message is set anew on each pass; with one it changes
 * only on a pass in that very minute.
 */
#include "story/exit_hours.h"

#include <optional>
#include <string>

#include "core/game_state.h"
#include "base/pyrules.h"
#include "story/story_detail.h"
#include "world/world_lists.h"
#include "world/world_objects.h"

namespace gravindor {

using story_detail::get;

namespace {

int minutes(TimeOfDay t) {
    return t[0] * 60 + t[1];
}

// Every tick reads every exit, so a broken time is reported once per exit.
void report_once(const exit& x, const char* key, const Json& value) {
    if (!story_detail::first_report("exit " + x.id + "/" + key)) return;
    story_detail::log("exit " + py::repr_text(x.id) + ": \"" + key + "\" " + story_detail::brief(value) +
                      " is no time of day [hour, minute]; its hours are not kept");
}

// Absent and null are no time; a value that is no [hour, minute] is reported.
std::optional<TimeOfDay> time_of(const exit& x, const Json& d, const char* key, bool& broken) {
    const Json& v = get(d, key);
    if (v.is_null()) return std::nullopt;
    if (v.is_array() && v.size() == 2) {
        std::optional<std::int64_t> h = story_detail::whole(v[0]), m = story_detail::whole(v[1]);
        // The bounds keep hours * 60 + minutes far inside an int: at most 6,100,000.
        if (h && m && *h >= -100000 && *h <= 100000 && *m >= -100000 && *m <= 100000)
            return TimeOfDay{static_cast<int>(*h), static_cast<int>(*m)};
    }
    report_once(x, key, v);
    // Tells a malformed time from an absent one, since both return nothing. Otherwise an exit with
    // a bad close_time would be treated as having an opening time only.
    broken = true;
    return std::nullopt;
}

std::string open_message(const exit& x, const Json& d) {
    // An exit that still needs its small key goes back to its own lock message at opening time,
    // not to an empty one.
    return x.small_key ? story_detail::text_of(get(d, "lock_msg")) : std::string();
}

std::string closed_message(const Json& d) {
    std::string msg = story_detail::text_of(get(d, "close_msg"));
    return msg.empty() ? "It is closed." : msg;
}

}  // namespace

bool exit_open_now(TimeOfDay open_time, TimeOfDay close_time, TimeOfDay now) {
    const int o = minutes(open_time), c = minutes(close_time), t = minutes(now);
    // The closing minute is already closed, and equal times never open.
    if (o <= c) return o <= t && t < c;
    // Hours that run past midnight: from 20:00 to 2:00 is 1200 to 120, so 1:00 (60) is open and
    // noon (720) is closed.
    return t >= o || t < c;
}

void sync_exit_hours(exit& x) {
    static const Json empty = Json::object();
    const Json& d = x.dict && x.dict->is_object() ? *x.dict : empty;
    bool broken = false;
    const std::optional<TimeOfDay> o = time_of(x, d, "open_time", broken);
    const std::optional<TimeOfDay> c = time_of(x, d, "close_time", broken);
    if (broken) return;
    const TimeOfDay now = player.time;
    if (o && c) {
        x.lock_msg = exit_open_now(*o, *c, now) ? open_message(x, d) : closed_message(d);
    } else if (o) {
        if (*o == now) x.lock_msg = open_message(x, d);
    } else if (c) {
        if (*c == now) x.lock_msg = closed_message(d);
    }
}

void timed_exits() {
    for (exit* x : all_exits) sync_exit_hours(*x);
}

}  // namespace gravindor
