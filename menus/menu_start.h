// Where the next list menu stands when it opens: a page shown again after one of its lines was
// used opens on that line, so Enter uses it again.
#pragma once

namespace gravindor {

// The next list menu opened stands first on its 0-based entry `position` (its last entry when it
// has fewer) instead of its first; once: the menu after it starts on its first entry again.
void open_next_menu_at(int position);

}  // namespace gravindor
