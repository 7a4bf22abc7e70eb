// What the builder's catalog and monster pages share: finding where a name or an id is used in
// the world's data, replacing it everywhere, a page for a record's lines of text, and the names of
// the game's spells.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"

namespace builder {

// `text` is a whole text value somewhere inside `obj` (map keys are not searched).
bool deep_has(const Json& obj, const std::string& text);
// Replaces every text value equal to `old` inside `obj`, at any depth; how many were replaced.
int deep_replace(Json& obj, const std::string& old, const std::string& replacement);
// The places outside the item catalogs whose data hold `text`: cutscenes, quest givers, obstacles,
// exits and journal quests; with `party`, the allies and party classes instead.
std::vector<std::string> other_uses(const std::string& text, bool party = false);
// Edits the list of text lines under `key` of `item` in place (an empty list is entered first).
void lines_editor(Json& item, const std::string& key, const std::string& label, const std::string& hint);
// The names of the spells file, read once; empty (and tried again next time) when it can't be read.
std::vector<std::string> spell_names();

}  // namespace builder
