// Exit opening hours: an exit whose record gives "open_time" and "close_time" is closed outside
// its hours, and a closed exit is nothing but its lock message set to the closing message. Run
// for every exit on every tick of the game clock, and for one exit by the lock test when the hero
// tries it. Main thread only.
#pragma once

#include <array>

namespace gravindor {

class exit;

// [hour, minute] on the 24-hour clock.
using TimeOfDay = std::array<int, 2>;

// open <= close: open from the opening minute up to, not including, the closing minute; open >
// close: the hours run past midnight. Equal times give an exit closed all day.
bool exit_open_now(TimeOfDay open_time, TimeOfDay close_time, TimeOfDay now);
// Sets the exit's lock_msg from its hours and the hero's clock: while open its own lock message
// when its key lock is still in place, else none; while closed "close_msg" or "It is closed.".
// An exit with only one of the two times changes only at that exact minute; one with neither, or
// whose times are no [hour, minute], is left as it is.
void sync_exit_hours(exit& x);
// sync_exit_hours for every exit of all_exits, in order.
void timed_exits();

}  // namespace gravindor
