// How list menus closed, for the map's key handling: it tells the player when the menus a key
// opened were closed back onto the map with Escape. Kept by the list menu (menus/list.cpp).
#pragma once

namespace gravindor {

// How many list menus have closed so far.
int list_menus_closed();
// The last list menu to close was left with Escape (a question that Escape answered was not).
bool last_list_menu_left_by_escape();

}  // namespace gravindor
