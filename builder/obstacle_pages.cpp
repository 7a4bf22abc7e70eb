// The obstacle page: signs, blockers a magic stone clears, decorations and guardians with their fight.

#include <algorithm>

#include "audio/sounds.h"
#include "builder/builder.h"
#include "builder/cutscenes.h"
#include "builder/place_settings.h"
#include "builder/walls.h"
#include "base/pyrules.h"
#include "tables/tables.h"
#include "tables/string_utilities.h"

namespace builder {

namespace {

// Shows and edits one obstacle on a working copy. edit_obstacle rebuilds its lines from the copy
// on each pass, sends the chosen line to a question or a helper that writes into the copy, and
// returns the copy with "cancel" or "done", so the object passed in is not changed here. The small
// text functions turn stored values into what a line shows, and the editors for kind, music and
// cutscenes store values in the forms those functions read back. Lines about a fight appear only
// while the type is "guardian".
std::string text_of(const Json& d, const char* key) {
    const Json v = d.value(key, Json(""));
    return v.is_string() ? v.get<std::string>() : "";
}

// The treasure whose name holds the stone's word, of the world's treasures; none when there is none.
Record stone_treasure(std::string_view kind) {
    // The kind leads to a stone's word, and the word is searched for in each treasure's lowercased
    // name, so "ruby" finds "Great Ruby". The word itself is not lowercased, so the table must
    // hold it in lower case. The first matching treasure wins.
    for (const StoneObstacle& stone : STONE_OBSTACLES) {
        if (stone.kind != kind) continue;
        for (const Record& t : tables::treasures_dicts) {
            const Json name = t->value("name", Json(""));
            if (name.is_string() && py::lower(name.get<std::string>()).find(stone.stone) != std::string::npos)
                return t;
        }
        return nullptr;
    }
    return nullptr;
}

std::string kind_label(std::string_view key) {
    // For a stone's kind the label ends with the name of this world's treasure, or with "the" and
    // the stone's word if no treasure matches. A key that is in no table is shown as it stands.
    for (const ObstacleKind& k : OBSTACLE_KINDS) {
        if (key != k.key) continue;
        std::string label(k.label);
        for (const StoneObstacle& stone : STONE_OBSTACLES)
            if (stone.kind == key) {
                const Record t = stone_treasure(key);
                label += " " + (t ? text_of(*t, "name") : "the " + std::string(stone.stone));
            }
        return label;
    }
    return std::string(key);
}

// A type that is not text is shown as raw JSON, so the page can still be drawn for it.
std::string kind_label(const Json& type) {
    return type.is_string() ? kind_label(std::string_view(type.get_ref<const std::string&>())) : type.dump();
}

std::string monsters_text(const Json& d) {
    const Json ids = d.value("monsters", Json::array());
    if (!ids.is_array() || ids.empty()) return "no monsters yet";
    std::vector<std::string> labels;
    for (const Json& id : ids) {
        // An id that is not text is looked up by its JSON form, so the number 12 becomes "12".
        const std::string text = id.is_string() ? id.get<std::string>() : id.dump();
        labels.push_back(monster_label(text));
    }
    return string_utilities::english_list(labels);
}

void change_kind(Json& d) {
    // Escape at the offer to fill in a stone's usual words goes back to the kinds, which open on the
    // kind chosen; the kind is set once the offer is answered.
    for (std::size_t at = 0;;) {
        std::vector<std::string> labels;
        for (const ObstacleKind& k : OBSTACLE_KINDS)
            labels.push_back(kind_label(k.key) + (d.value("type", Json()) == k.key ? ", current" : ""));
        const std::optional<std::size_t> chosen = menu(labels, "What kind of obstacle is it?", at);
        if (!chosen) return;
        at = *chosen;
        const std::string_view key = OBSTACLE_KINDS[*chosen].key;
        const auto stone = std::find_if(STONE_OBSTACLES.begin(), STONE_OBSTACLES.end(),
                                        [&](const StoneObstacle& s) { return s.kind == key; });
        // A kind without a stone gets a ready answer of false and no question. An empty fill can
        // therefore only mean that the question was left, which is what the next line relies on.
        const std::optional<bool> fill = stone == STONE_OBSTACLES.end()
                                             ? std::optional<bool>(false)
                                             : yes_or_no("Fill in the usual name, wording and stone for this?");
        if (!fill) continue;
        // Set before the answer is looked at, so declining the usual words still changes the kind
        // and leaves name, messages and stone as they were.
        d["type"] = key;
        if (!*fill) return;
        d["name"] = stone->name;
        d["msg"] = stone->msg;
        d["destroy_msg"] = stone->destroy_msg;
        d["passable"] = 0;
        // The whole treasure record is copied into the obstacle, so later changes to the treasure
        // do not reach it through this value. With no matching treasure the present key stays.
        if (const Record t = stone_treasure(key)) d["destroy_key"] = *t;
        return;
    }
}

}  // namespace

std::string boss_music_text(const Json& v) {
    // The order of the tests matters. Null is tested first because it is also falsy and would
    // otherwise read as the usual music. An empty list is falsy too, so at(0) on the last line
    // never meets one.
    if (v.is_null() || v == true) return "the stock boss music";
    if (!py::truthy(v)) return "the usual battle music";
    if (v.is_string()) return track_name(v);
    return track_name(v.is_array() ? v.at(0) : Json());
}

void edit_boss_music(Json& d) {
    const std::optional<std::size_t> chosen =
        menu({"The stock boss music", "The usual battle music for the area", "Choose a track"},
             "Battle music. Now: " + boss_music_text(d.value("boss_music", Json(true))) + ".");
    if (!chosen) return;
    // The first two rows are stored as true and false, the values boss_music_text reads back as
    // the stock and the usual music.
    if (*chosen < 2) {
        d["boss_music"] = *chosen == 0;
        return;
    }
    std::vector<std::string> names;
    // Names are added in the order of all_music, so the chosen row is also the index of the path.
    // The path is what gets stored, not the name shown.
    for (const std::string& path : sounds::all_music) names.push_back(track_name(std::string_view(path)));
    if (const std::optional<std::size_t> track = menu(names, "Which track?")) d["boss_music"] = sounds::all_music[*track];
}

std::string scene_name_for(const Json& scene_id) {
    // A falsy id, such as null or 0, means no cutscene, while an id that no scene has is reported
    // as "missing".
    if (!py::truthy(scene_id)) return "none";
    for (const Record& s : tables::scenes_list)
        if (s->value("id", Json()) == scene_id) return text_of(*s, "name");
    return "missing";
}

void pick_scene_for(Json& d, const std::string& key, const std::string& prompt) {
    std::vector<std::string> names;
    for (const Record& s : tables::scenes_list) names.push_back(text_of(*s, "name"));
    names.push_back("No cutscene");
    const std::optional<std::size_t> chosen = menu(names, prompt);
    if (!chosen) return;
    // "No cutscene" is the row after the last scene: with 3 scenes they are rows 0 to 2 and row 3
    // erases the key. That row must therefore stay last in names.
    if (*chosen == tables::scenes_list.size())
        d.erase(key);
    else
        d[key] = tables::scenes_list[*chosen]->value("id", Json());
}

EditResult edit_obstacle(const Json& d, item* replace) {
    Json copy = d;
    std::optional<AssetLine> last;
    for (;;) {
        const std::string msg = text_of(copy, "msg"), destroy = text_of(copy, "destroy_msg");
        const Json key = copy.value("destroy_key", Json());
        KeyedLines<AssetLine> lines;
        lines.add(AssetLine::name, "Name: " + text_of(copy, "name"));
        lines.add(AssetLine::position, "Position: " + position_text(copy));
        lines.add(AssetLine::size, "Size: " + size_text(copy));
        lines.add(AssetLine::obstacle_kind, "Kind: " + kind_label(copy.value("type", Json(""))));
        lines.add(AssetLine::message,
                  "Message: " + (msg.empty() ? std::string("none") : short_text(msg, 50)));
        lines.add(
            AssetLine::destroy_message,
            "Message if destroyed: " + (destroy.empty() ? std::string("none") : short_text(destroy, 50)));
        lines.add(AssetLine::passable, std::string("Passable, can be walked through: ") +
                                           (py::truthy(copy.value("passable", Json(0))) ? "yes" : "no"));
        lines.add(AssetLine::talk_across, "Talk across it: " + barrier_text(copy.value("barrier", Json())));
        lines.add(AssetLine::destroyed_by,
                  "Destroyed by: " +
                      (py::truthy(key) && key.is_object() ? text_of(key, "name") : std::string("nothing")));
        // Changing the kind away from guardian only hides these lines. Their values stay in the
        // copy and show again if the kind is changed back.
        if (copy.value("type", Json()) == "guardian") {
            lines.add(AssetLine::fights, "Fights: " + monsters_text(copy));
            lines.add(AssetLine::battle_music,
                      "Battle music: " + boss_music_text(copy.value("boss_music", Json(true))));
            // The stored flag is the opposite of what the line asks. A missing flag counts as
            // true, so the line then says the player cannot run away.
            lines.add(AssetLine::can_flee,
                      std::string("Can the player run away: ") +
                          (py::truthy(copy.value("no_flee", Json(true))) ? "no" : "yes"));
            lines.add(AssetLine::scene_before,
                      "Cutscene before the fight: " + scene_name_for(copy.value("intro_scene", Json())));
            lines.add(AssetLine::scene_after,
                      "Cutscene after the win: " + scene_name_for(copy.value("victory_scene", Json())));
        }
        add_sound_lines(lines, copy);
        lines.add(AssetLine::done, "Done");
        const std::optional<AssetLine> line = lines.choose("Obstacle.", last);
        // The copy is returned even here, with whatever was changed in it, so the caller has to go
        // by the word "cancel".
        if (!line) return {"cancel", copy};
        if (*line == AssetLine::name) {
            if (const Typed name = ask_name("What is it called?", text_of(copy, "name")))
                copy["name"] = *name;
        } else if (*line == AssetLine::obstacle_kind) {
            change_kind(copy);
        } else if (*line == AssetLine::destroy_message) {
            if (const Typed said = ask_text("What is said if it is destroyed?", destroy))
                copy["destroy_msg"] = *said;
        } else if (*line == AssetLine::message) {
            if (const Typed said = ask_text("What is said when it is examined?", msg)) copy["msg"] = *said;
        } else if (*line == AssetLine::talk_across) {
            pick_barrier(copy);
        } else if (*line == AssetLine::passable) {
            copy["passable"] = yes("Should the player be able to walk through it?") ? 1 : 0;
        } else if (*line == AssetLine::fights) {
            // edit_monster_list works on the list by reference, so a real array has to be in place
            // first.
            if (!copy.contains("monsters") || !copy["monsters"].is_array()) copy["monsters"] = Json::array();
            edit_monster_list(copy["monsters"]);
        } else if (*line == AssetLine::battle_music) {
            edit_boss_music(copy);
        } else if (*line == AssetLine::can_flee) {
            copy["no_flee"] = !yes("Should the player be able to run from this fight?");
        } else if (*line == AssetLine::scene_before) {
            pick_scene_for(copy, "intro_scene", "Which cutscene plays before the fight?");
        } else if (*line == AssetLine::scene_after) {
            pick_scene_for(copy, "victory_scene", "Which cutscene plays after the player wins?");
        } else if (*line == AssetLine::destroyed_by) {
            // Nothing or an item, then the item: Escape at the item's kind goes back to the two,
            // which open on the item.
            std::optional<std::size_t> what;
            // This variable hides the type item of the signature until the end of the block. It is
            // filled by the second step and read only after the dialog has succeeded.
            Json item;
            const bool answered = dialog({
                [&](bool) {
                    return step_from(menu({"Nothing, it can't be destroyed", "An item"}, "What destroys it?",
                                          what.value_or(0)),
                                     what);
                },
                [&](bool) {
                    if (*what == 0) return Step::skipped;
                    item = pick_item_for_builder();
                    // A null item means the picker was left, which the dialog takes as a step back
                    // to the first question.
                    return item.is_null() ? Step::left : Step::answered;
                },
            });
            // "Nothing" is stored as null and an item as its whole record. The page's line reads
            // the name out of that record.
            if (answered) copy["destroy_key"] = *what == 0 ? Json() : std::move(item);
        } else if (!handle_common(*line, copy, replace)) {
            return {"done", copy};
        }
    }
}

}  // namespace builder
