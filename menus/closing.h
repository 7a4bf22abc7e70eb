// How list menus closed, for the map's key handling: it tells the player when the menus a key
// opened were closed back onto the map with Escape. Kept by the list menu (menus/list.cpp).
#pragma once

namespace gravindor {

// How many list menus have closed so far.
int list_menus_closed();
// The last list menu to close was left with Escape (a question that Escape answered was not).
bool last_list_menu_left_by_escape();
// A key was acted on just now (a list menu's answer, the end of "Press any key to continue.", a
// key the map acted on other than a step or a turn): it is no start of a run of keys going on into
// the next menu the game opens by itself.
void key_acted_on();

}  // namespace gravindor
