// The game clock: ten-minute ticks with the rooster at dawn and the wolf at dusk, and the time as
// it is spoken.

#include "audio/sounds.h"
#include "hero/hero.h"
#include "story/exit_hours.h"
#include "story/presence.h"
#include "tables/tables.h"

namespace gravindor {

void hero::ticktock(const std::optional<std::string>& what) {
    int hour = time[0];
    int minute = time[1] + 10;
    if (minute == 60) {
        minute = 0;
        hour += 1;
        if (hour == 24) hour = 0;
    }
    time = {hour, minute};
    if (time == std::array<int, 2>{6, 0}) sounds::sound_play(sounds::rooster_sound, 1, 1);
    // A night at an inn passes dusk in silence; its last tick still wakes the rooster.
    if (time == std::array<int, 2>{18, 0} && what != "inn") sounds::sound_play(sounds::wolf_sound, 0.5, 0.5);
    timed_exits();
    sync_npc_presence();
}

std::string hero::show_time() const {
    const int minute = time[1];
    std::string minutes = minute < 10 ? "0" + std::to_string(minute) : std::to_string(minute);
    for (const tables::ClockHour& h : tables::tod_list)
        if (h.hour == time[0])
            return std::to_string(h.clock_hour) + ":" + minutes + " " + std::string(h.half);
    return std::to_string(time[0]) + ":" + minutes;
}

}  // namespace gravindor
