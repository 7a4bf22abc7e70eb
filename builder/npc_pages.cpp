// The NPC page, with the editors of its lines, its role and shop stock, its voice and gender, and how
// it dances, wanders and is reached.

#include <algorithm>

#include "builder/builder.h"
#include "world/maps.h"
#include "base/pyrules.h"
#include "base/pyvalue.h"
#include "base/rng.h"
#include "world/world_lists.h"
#include "npcs/avatar.h"
#include "tables/tables.h"

namespace builder {

namespace {

// A missing key and a value that is no list both count as 0. Callers that must tell an empty list
// from none at all use `present` as well.
std::size_t count_of(const Json& d, const char* key) {
    auto it = d.find(key);
    return it != d.end() && it->is_array() ? it->size() : 0;
}

// The list under the key, or an empty list when it is absent or holds no list.
Json list_of(const Json& d, const char* key) {
    auto it = d.find(key);
    return it != d.end() && it->is_array() ? *it : Json::array();
}

// A key holding null counts as absent here, while an empty list or a 0 counts as present. The
// greetings line depends on that difference.
bool present(const Json& d, const char* key) {
    auto it = d.find(key);
    return it != d.end() && !it->is_null();
}

// A whole number of a preset list as its own JSON value (0.5 stays a fraction, 1 is 1).
Json as_number(double v) {
    // The cast cuts off the fraction, so 0.5 becomes 0, differs and stays a fraction, while 1.0
    // becomes 1, matches and is stored as an integer.
    if (v == static_cast<double>(static_cast<std::int64_t>(v))) return Json(static_cast<std::int64_t>(v));
    return Json(v);
}

// Takes the raw JSON entry, so a "types" entry that is not text simply matches no role and
// set_role carries it along.
bool is_role_key(const Json& word) {
    return std::any_of(ROLES.begin(), ROLES.end(), [&](const Role& r) { return word == r.key; });
}

// The world number is checked before it is used as an index, and a missing, unreadable, negative
// or too large one counts as not on the overworld. The sign has to be tested before the cast,
// which would turn -1 into a huge index.
bool on_overworld(const Json& d) {
    const std::optional<std::int64_t> n = py::int_of(d.value("world", Json()));
    if (!n || *n < 0 || static_cast<std::size_t>(*n) >= gravindor::world_list.size()) return false;
    return gravindor::world_list[static_cast<std::size_t>(*n)].flag("overworld") != 0;
}

// Seated and station players stay by their instrument, so they neither wander nor dance.
bool plays_in_place(const Json& d) {
    // instrument_of reads the full look, so an instrument that comes with a starting style also
    // keeps a player in place, not only one chosen by hand.
    const std::optional<std::string> instrument = instrument_of(d);
    if (!instrument) return false;
    const auto in = [&](const auto& list) { return std::find(list.begin(), list.end(), *instrument) != list.end(); };
    return in(avatar::SEATED_PLAYERS) || in(avatar::STATION_PLAYERS);
}

// A number under "hold" wins, even 0. With the key missing or null the role decides: 0.6 for a
// minstrel and 0 for everyone else. That is why the fade shown can change with the role while the
// record has no "hold".
double effective_fade(const Json& d, const std::string& role) {
    auto it = d.find("hold");
    if (it != d.end() && it->is_number()) return it->get<double>();
    if (it != d.end() && !it->is_null()) return -1;  // matches no wording
    return role == "minstrel" ? 0.6 : 0;
}

// Compares for exact equality, so only a value identical to one in HOLD_TEXT gets its words and
// anything between two of them reads as custom.
std::string fade_words(const Json& d, const std::string& role) {
    const double fade = effective_fade(d, role);
    for (const Fade& f : HOLD_TEXT)
        if (f.value == fade) return std::string(f.words);
    return "custom";
}

// Removes the first match only and returns at once, since erasing moves the later entries down
// under the running index. Indexing with [] adds a null for a missing key; pick_role calls this
// after set_role has written the list.
void drop_word(Json& d, const char* word) {
    Json& types = d["types"];
    if (!types.is_array()) return;
    for (std::size_t i = 0; i < types.size(); ++i)
        if (types[i] == word) {
            types.erase(i);
            return;
        }
}

// Changes the role and then clears what the new one cannot use. Choosing the current role again is
// not a no-op: set_role runs once more, and for a minstrel that empties the mutterings and
// greetings.
void pick_role(Json& d) {
    const std::string now = role_of(d);
    std::vector<std::string> labels;
    for (const Role& r : ROLES) labels.push_back(std::string(r.label) + (r.key == now ? ", current" : ""));
    const std::optional<std::size_t> chosen = menu(labels, "What kind of NPC is this?");
    if (!chosen) return;
    const std::string key(ROLES[*chosen].key);
    set_role(d, key);
    // Only chatty people and minstrels get a wandering line on the page, so for other roles the
    // setting could no longer be seen or changed there.
    if (key != "chatty" && key != "minstrel") d.erase("wander");
    // A quest belongs to chatty people only. Its item is removed first, while the quest that
    // describes it is still in the record. The word "quest" needs a step of its own, because
    // set_role keeps every word that is not a role.
    if (key != "chatty" && present(d, "quest") && py::truthy(d.at("quest"))) {
        remove_quest_item(d.at("quest"));
        d.erase("quest");
        drop_word(d, "quest");
    }
}

void pick_voice(Json& d) {
    std::vector<std::string> labels;
    for (const VoiceKind& v : VOICES) labels.emplace_back(v.label);
    const std::optional<std::size_t> chosen = menu(labels, "Which kind of voice?");
    if (!chosen) return;
    const VoiceKind& kind = VOICES[*chosen];
    // A kind without a pool stands for the automatic voice, which is the absence of "piper";
    // voice_text reads it back the same way.
    if (kind.pool.empty()) {
        d.erase("piper");
        return;
    }
    const Json& pool = tables::piper_npc_voices.at(std::string(kind.pool));
    // Draws one voice from the pool at random, so picking the same kind again may give a different
    // voice.
    d["piper"] = pool.at(rng::below(pool.size()));
}

void pick_gender(Json& d) {
    // The gender, then (when their look has a body of its own) whether the look follows it: Escape
    // at that goes back to the gender, which opens on the one chosen.
    static constexpr const char* kBodyKeys[] = {"top", "skirt", "hair", "beard", "female", "legs", "hat", "preset"};
    // The look counts as styled when it holds any of these keys, even one set to null, such as a
    // beard taken off. A look with only a held thing, a cloak or a height does not, and then the
    // second question is left out.
    const auto look = d.find("look");
    const bool styled = look != d.end() && look->is_object() &&
                        std::any_of(std::begin(kBodyKeys), std::end(kBodyKeys),
                                    [&](const char* k) { return look->contains(k); });
    std::optional<std::size_t> chosen;
    std::optional<bool> restyle;
    const bool answered = dialog({
        [&](bool) {
            return step_from(
                menu({"Male", "Female", "Decide from their name"},
                     "Is this NPC a man or a woman? It decides who they sound like and which portrait they get.",
                     chosen.value_or(0)),
                chosen);
        },
        [&](bool) {
            // Deciding from the name gives no gender to dress them for, and an unstyled look has
            // nothing to put back, so both skip the question and leave `restyle` empty.
            if (*chosen == 2 || !styled) return Step::skipped;
            return step_from(yes_or_no(std::string("Change their look to match? Their outfit, hair and body go back "
                                                   "to the usual for a ") +
                                       (*chosen == 1 ? "woman" : "man") + " in their job, keeping what they hold."),
                             restyle);
        },
    });
    if (!answered) return;
    if (*chosen == 2) {
        d.erase("gender");
        return;
    }
    // Nothing is written before both questions are behind, so Escape leaves the old gender in
    // place.
    d["gender"] = *chosen == 0 ? "male" : "female";
    // The order of the tests matters: without a styled look the question was skipped and `restyle`
    // holds no value to read.
    if (!styled || !*restyle) return;
    // Rebuilds the look from just the held thing and the seat, so everything else goes, including
    // keys that are not in kBodyKeys such as height, skin or cloak. If neither is there the key is
    // erased, which makes the whole look automatic again.
    Json& was = d["look"];
    Json kept = Json::object();
    for (const char* k : {"holds", "seated"})
        if (was.contains(k)) kept[k] = was.at(k);
    if (kept.empty())
        d.erase("look");
    else
        d["look"] = std::move(kept);
}

const char* const kIntroPrompt =
    "After each song they thank the listeners and introduce the next one, in their own voice. The usual one is: "
    "Thank you! This next song, I learned from an old bard while traveling the countryside. They pick one line at "
    "random each time.";

// Builds the lines from the record as it stands, so which ones appear depends on the role and on
// earlier answers. Each carries its AssetLine, and edit_npc acts on that rather than on a
// position, so a line may come or go without disturbing the others.
KeyedLines<AssetLine> npc_lines(const Json& d) {
    const std::string role = role_of(d);
    // Both wandering and dancing need a role that moves and no instrument that ties the player to
    // a place.
    const bool moves = (role == "chatty" || role == "minstrel") && !plays_in_place(d);
    KeyedLines<AssetLine> lines;
    lines.add(AssetLine::name, "Name: " + text_field(d, "name"));
    lines.add(AssetLine::position, "Position: " + position_text(d));
    lines.add(AssetLine::role, "Role: " + role_name(role));
    lines.add(AssetLine::dialogue, "What they say: " + counted(count_of(d, "talk"), "line", "lines"));
    if (role == "shop")
        lines.add(AssetLine::stock, "Shop stock: " + counted(count_of(d, "inv"), "item", "items"));
    lines.add(AssetLine::voice, "Voice: " + voice_text(d));
    lines.add(AssetLine::gender, "Gender: " + gender_text(d));
    const std::size_t mutters = count_of(d, "mutters");
    lines.add(AssetLine::mutterings,
              "Mutterings: " + (mutters ? counted(mutters, "line", "lines")
                                        : std::string("none, they make a pop sound instead")));
    // Offered only when there are mutterings, as the gap means nothing without them; edit_npc
    // drops the gap when the last one goes.
    if (mutters) lines.add(AssetLine::mutter_gap, "How often they mutter: " + mutter_gap_text(d));
    // Three states are told apart: no key or null means the usual greetings, a filled list means
    // their own, and an empty list means they have been given none, which still shows as a count.
    lines.add(AssetLine::greetings,
              "Greetings: " + (present(d, "greetings") ? counted(count_of(d, "greetings"), "line", "lines")
                                                       : std::string("the usual ones for their job")));
    lines.add(AssetLine::appearance, "Appearance: " + avatar_summary(d));
    // Dancing is offered on the overworld too; only wandering is held back there, in keeping with
    // what edit_wander tells the builder at its end.
    if (moves && !on_overworld(d)) lines.add(AssetLine::wandering, "Wandering: " + wander_text(d));
    if (moves) lines.add(AssetLine::dances, "Dances when there is music: " + dance_text(d));
    if (role == "chatty") lines.add(AssetLine::quest, "Quest: " + quest_text(d));
    if (role == "minstrel") {
        lines.add(AssetLine::songs, "Songs: " + songs_text(d));
        lines.add(AssetLine::instrument, "Instrument: " + instrument_text(d));
        const std::size_t intros = count_of(d, "song_intros");
        lines.add(AssetLine::between_songs,
                  "Between songs they say: " + (intros ? counted(intros, "line", "lines") + " of their own"
                                                       : std::string("the usual thanks and introduction")));
    }
    std::string heard;
    // Only a range in the record is shown as a plain number. Without one the line names the usual
    // distance, 14 tiles for a minstrel and 8 for anyone else, and says that it is the usual one.
    if (present(d, "range"))
        heard = number_text(d.at("range")) + (d.at("range") == 1 ? " tile away" : " tiles away");
    else
        heard = role == "minstrel" ? "14 tiles away, the usual for a minstrel" : "the usual 8 tiles away";
    lines.add(AssetLine::heard_from, "Heard from: " + heard);
    lines.add(AssetLine::fade, "Sound fades: " + fade_words(d, role));
    lines.add(AssetLine::talk_reach, "Talk to them from: " + reach_text(d));
    const Json level = d.value("min_level", Json());
    // A missing level, null and 0 all mean the same, so none of them is shown as a number.
    lines.add(AssetLine::appears_at,
              "Appears at level: " +
                  (level.is_null() || level == 0 ? std::string("always there") : number_text(level)));
    add_sound_lines(lines, d);
    lines.add(AssetLine::done, "Done");
    return lines;
}

}  // namespace

// ---- The page

EditResult edit_npc(const Json& d, item* replace) {
    // All editing happens on this copy, and the record passed in is never touched. Both ways out
    // hand the copy back, so the caller has to look at the word, "cancel" or "done", to know
    // whether to keep it.
    Json copy = d;
    std::optional<AssetLine> last;
    for (;;) {
        // The lines are rebuilt on each pass, because one answer can add or remove others: turning
        // someone into a shop brings in the stock line.
        const std::optional<AssetLine> line = npc_lines(copy).choose("NPC.", last);
        if (!line) return {"cancel", copy};
        const std::string role = role_of(copy);
        if (*line == AssetLine::name) {
            if (const Typed name = ask_name("What is the NPC called?", text_field(copy, "name")))
                copy["name"] = *name;
        } else if (*line == AssetLine::role) {
            pick_role(copy);
        } else if (*line == AssetLine::dialogue) {
            copy["talk"] = edit_lines(list_of(copy, "talk"));
        } else if (*line == AssetLine::stock) {
            copy["inv"] = edit_stock(list_of(copy, "inv"));
            // "ally_inv" is derived from "inv", so it has to be worked out again after each edit
            // of the stock or the two would disagree.
            copy["ally_inv"] = ally_inventory_for(copy["inv"]);
        } else if (*line == AssetLine::dances) {
            edit_dances(copy);
        } else if (*line == AssetLine::wandering) {
            edit_wander(copy);
        } else if (*line == AssetLine::quest) {
            edit_quest(copy);
        } else if (*line == AssetLine::heard_from) {
            const std::optional<Json> range = pick_number(
                "How far away can the hero hear them? Lower keeps a crowded room from overlapping.",
                {2, 3, 4, 5, 6, 8, 10, 12, 16, 20, 30, 40}, {.current = copy.value("range", Json())});
            // Zero or less is ignored and the old range stays. Nothing here erases the key, so
            // once a range is set the record does not fall back to the usual one.
            if (range && range->get<double>() > 0) copy["range"] = *range;
        } else if (*line == AssetLine::songs) {
            edit_songs(copy);
        } else if (*line == AssetLine::instrument) {
            edit_instrument(copy);
        } else if (*line == AssetLine::between_songs) {
            const std::optional<std::size_t> how =
                menu({"Use the usual thanks and introduction", "Write their own"}, kIntroPrompt);
            if (how == 0u) copy.erase("song_intros");
            if (how == 1u) {
                const Json intros = edit_lines(list_of(copy, "song_intros"));
                // An empty list is removed so that the usual introduction returns. The greetings
                // differ: there an empty list is kept, because it means saying nothing.
                if (intros.empty())
                    copy.erase("song_intros");
                else
                    copy["song_intros"] = intros;
            }
        } else if (*line == AssetLine::fade) {
            const double fade = effective_fade(copy, role);
            std::vector<std::string> words;
            for (const Fade& f : HOLD_TEXT) words.push_back(std::string(f.words) + (f.value == fade ? ", current" : ""));
            if (const std::optional<std::size_t> chosen_fade = menu(words, "How does their sound fade with distance?"))
                copy["hold"] = as_number(HOLD_TEXT[*chosen_fade].value);
        } else if (*line == AssetLine::talk_reach) {
            const std::optional<Json> reach = pick_number(
                "How many steps away can the hero be and still talk to them? One is the usual. Across a counter or bars "
                "the hero is already allowed two steps, so this is for odd cases only.",
                {1, 2, 3},
                {.current = copy.value("reach", Json(1)),
                 .other = std::nullopt,
                 .words = {{1, "One step, the usual"}, {2, "Two steps"}, {3, "Three steps"}}});
            // One step is the usual, so it is kept as no key at all. The comparison of numbers
            // also takes 1.0 as 1.
            if (reach && *reach == 1) copy.erase("reach");
            if (reach && reach->get<double>() > 1) copy["reach"] = *reach;
        } else if (*line == AssetLine::appears_at) {
            const std::optional<Json> level = pick_number("At what level does this person appear? Zero means always there.",
                                                          {0, 5, 10, 15, 20, 25, 30},
                                                          {.current = copy.value("min_level", Json())});
            if (level && level->get<double>() > 0) copy["min_level"] = *level;
            // Zero means always there and is stored as no key; leaving the menu gives no value, so
            // neither line applies and the old level stays.
            if (level && level->get<double>() <= 0) copy.erase("min_level");
        } else if (*line == AssetLine::appearance) {
            edit_appearance(copy);
        } else if (*line == AssetLine::gender) {
            pick_gender(copy);
        } else if (*line == AssetLine::mutterings) {
            copy["mutters"] = edit_lines(list_of(copy, "mutters"));
            // A gap without mutterings would lie unseen, as its line disappears with them, and
            // then come back with the next muttering added.
            if (copy["mutters"].empty()) copy.erase("mutter_gap");
        } else if (*line == AssetLine::greetings) {
            const std::optional<std::size_t> how =
                menu({"Use the usual greetings for their job", "Write their own greetings, or none"},
                     "What do they say when the hero walks up or bumps into them?");
            if (how == 0u) copy.erase("greetings");
            // The list is stored even when it comes back empty, which is how an NPC is given no
            // greetings. Picking the usual ones erases the key instead.
            if (how == 1u) copy["greetings"] = edit_lines(list_of(copy, "greetings"));
        } else if (*line == AssetLine::mutter_gap) {
            std::vector<std::string> labels;
            for (const GapPreset& g : GAP_PRESETS) labels.emplace_back(g.label);
            if (const std::optional<std::size_t> gap = menu(labels, "How often do they mutter?"))
                copy["mutter_gap"] = {GAP_PRESETS[*gap].low, GAP_PRESETS[*gap].high};
        } else if (*line == AssetLine::voice) {
            pick_voice(copy);
        } else if (!handle_common(*line, copy, replace)) {
            return {"done", copy};
        }
    }
}

// ---- Lines and mutterings

Json edit_lines(const Json& lines) {
    // Works on a copy and returns it when the list is left, so the caller decides where it goes
    // and what an empty result means. Anything that is not a list starts as an empty one.
    Json out = lines.is_array() ? lines : Json::array();
    // An entry that is not text is shown as its JSON form instead of throwing. Changing it stores
    // text in its place. The function reads `out` by reference, so it follows every move and
    // deletion.
    const auto line_text = [&](std::size_t i) { return out[i].is_string() ? out[i].get<std::string>() : out[i].dump(); };
    for (;;) {
        std::vector<std::string> shown;
        for (std::size_t i = 0; i < out.size(); ++i) shown.push_back(short_text(line_text(i), 70));
        const ListChoice<ListExtra> chosen = list_page(
            "What they say, " + counted(out.size(), "line", "lines") + ".", shown, "Add a line", ": ");
        if (chosen.back()) return out;
        if (chosen.extra) {
            if (const Typed said = ask_text("What do they say?")) out.push_back(*said);
            continue;
        }
        const std::size_t i = *chosen.thing;
        const std::optional<std::size_t> action =
            menu({"Change the text", "Move up", "Move down", "Delete this line", "Back"}, line_text(i));
        // Escape at the actions leads back to the list of lines, not out of the editor.
        if (!action) continue;
        switch (*action) {
            case 0:
                // The old text is offered as the start. Backing out gives no value and the line
                // stays unchanged.
                if (const Typed said = ask_text("What do they say instead?", line_text(i))) out[i] = *said;
                break;
            case 1:
                if (i > 0) std::swap(out[i], out[i - 1]);
                break;
            case 2:
                if (i + 1 < out.size()) std::swap(out[i], out[i + 1]);
                break;
            case 3: out.erase(i); break;
            default: break;
        }
    }
}

// Shows a gap that equals a preset by the first part of its label, up to the comma and in small
// letters. Other pairs are spelled out: [20, 45] reads as every 20 to 45 seconds. A missing or
// empty gap, or one with fewer than two entries, reads as now and then.
std::string mutter_gap_text(const Json& d) {
    const Json gap = d.value("mutter_gap", Json());
    if (!py::truthy(gap)) return "now and then";
    for (const GapPreset& g : GAP_PRESETS) {
        // py_equal is used on whole lists here, so both ends must match; a gap sharing only the
        // low end of a preset goes on to the wording with numbers.
        if (!py_equal(gap, Json::array({g.low, g.high}))) continue;
        const std::string label(g.label);
        return py::lower(label.substr(0, label.find(',')));
    }
    if (!gap.is_array() || gap.size() < 2) return "now and then";
    return "every " + number_text(gap[0]) + " to " + number_text(gap[1]) + " seconds";
}

// ---- Role, stock, voice and gender

void set_role(Json& d, std::string_view key) {
    Json others = Json::array();
    for (const Json& word : list_of(d, "types"))
        if (!is_role_key(word)) others.push_back(word);
    Json types = key == "minstrel" ? Json::array({"minstrel", "chatty"}) : Json::array({std::string(key)});
    for (Json& w : others) types.push_back(std::move(w));
    d["types"] = std::move(types);
    if (key == "minstrel") {
        // These are set to empty lists, not erased. For greetings that matters: no key would mean
        // the usual ones, while an empty list means none, so a minstrel starts out without them.
        // Lines written before are lost.
        d["mutters"] = Json::array();
        d["greetings"] = Json::array();
    }
    if (key == "shop") {
        // A stock that already has items is kept. Only a missing, null or empty one is replaced,
        // so that "inv" is a list before the ally stock is worked out from it.
        if (count_of(d, "inv") == 0) d["inv"] = Json::array();
        d["ally_inv"] = ally_inventory_for(d["inv"]);
    } else {
        // Leaving the shop role throws the stock away, and going back to it starts empty. "inv"
        // stays in the record as null, while "ally_inv" goes altogether.
        d["inv"] = nullptr;
        d.erase("ally_inv");
    }
}

// Items can be added and removed, not altered or moved. The edited copy is returned, and edit_npc
// then works out the ally stock from it.
Json edit_stock(const Json& inv) {
    Json out = inv.is_array() ? inv : Json::array();
    for (;;) {
        std::vector<std::string> stock;
        for (const Json& e : out)
            stock.push_back(text_field(e, "name") + ", " +
                            (present(e, "price") ? number_text(e.at("price")) : "?") + " gold");
        const ListChoice<ListExtra> chosen =
            list_page("Shop stock, " + counted(out.size(), "item", "items") + ".", stock, "Add an item");
        if (chosen.back()) return out;
        if (chosen.extra) {
            // Null means that no item was picked, so nothing is added.
            if (Json item = pick_item_for_builder(); !item.is_null()) out.push_back(std::move(item));
            continue;
        }
        const std::size_t i = *chosen.thing;
        if (menu({"Remove it from the shop", "Back"}, text_field(out[i], "name")) == 0u) out.erase(i);
    }
}

// The record keeps the voice itself and not the kind it was drawn from, so the kind is found again
// by searching each pool. The first pool holding an equal voice gives the name, so one that stood
// in two pools would go by the earlier kind. A voice in no pool is called special.
std::string voice_text(const Json& d) {
    if (!present(d, "piper")) return "automatic";
    const Json& voice = d.at("piper");
    for (const VoiceKind& v : VOICES) {
        // The automatic kind has no pool to search and was already answered for above.
        if (v.pool.empty()) continue;
        auto pool = tables::piper_npc_voices.find(std::string(v.pool));
        if (pool == tables::piper_npc_voices.end() || !pool->is_array()) continue;
        if (std::any_of(pool->begin(), pool->end(), [&](const Json& e) { return py_equal(e, voice); }))
            return py::lower(std::string(v.label));
    }
    return "a special voice";
}

std::string gender_text(const Json& d) {
    const std::string g = text_field(d, "gender");
    // Any other text under "gender" reads as if there were none.
    return g == "male" || g == "female" ? g : "decided from their name";
}

// ---- Dancing, wandering and reach

std::string dance_text(const Json& d) {
    // Three states in one key: true, false, or anything else including a missing key, which leaves
    // it to them.
    const Json v = d.value("dances", Json());
    if (v == true) return "always";
    if (v == false) return "never";
    return "sometimes, up to them";
}

void edit_dances(Json& d) {
    const std::optional<std::size_t> chosen =
        menu({"Sometimes, up to them", "Always, whenever there is music", "Never, they stand still"},
             "Does this person dance or sway when a musical performance is going on? A guard that dances is funny.");
    if (!chosen) return;
    if (*chosen == 0)
        d.erase("dances");
    else
        d["dances"] = *chosen == 1;
    say("Dances: " + dance_text(d));
}

std::string wander_text(const Json& d) {
    const Json w = d.value("wander", Json());
    if (!w.is_object() || w.empty()) return "stays where they are";
    const std::optional<std::int64_t> distance = py::int_of(w.value("distance", Json(0)));
    // A distance of zero or less, or one that cannot be read as a whole number, is the same as not
    // wandering at all.
    if (!distance || *distance <= 0) return "stays where they are";
    // The pace may be missing from the record, and is then shown as normal.
    const std::string pace = w.contains("pace") && w.at("pace").is_string() ? w.at("pace").get<std::string>() : "normal";
    return "within " + std::to_string(*distance) + (*distance == 1 ? " tile" : " tiles") + " of their home tile, " +
           pace + " pace";
}

void edit_wander(Json& d) {
    // Whether they move, how far and how often: Escape at one goes back to the one before, which
    // opens on its answer.
    const Json w = d.value("wander", Json());
    const Json current = w.is_object() ? w.value("distance", Json()) : Json();
    const std::string pace_now = w.is_object() ? text_field(w, "pace") : "";
    std::vector<std::string> labels;
    std::size_t pace_at = 0;
    for (std::size_t i = 0; i < WANDER_PACES.size(); ++i) {
        labels.emplace_back(WANDER_PACES[i].label);
        // Finds the stored pace so that its menu can open there. An unknown or missing pace leaves
        // the menu at the first entry.
        if (WANDER_PACES[i].word == pace_now) pace_at = i;
    }
    std::optional<std::size_t> how, pace;
    std::optional<Json> distance;
    // The answers live outside the steps, so they survive going back and forth. Nothing is written
    // to the record until all are given, and Escape at the first question leaves it as it was.
    const bool answered = dialog({
        [&](bool) {
            return step_from(menu({"Stays where they are, like a guard", "Wanders around their home tile"},
                                  "Should this NPC move around? Their home is the position set above.",
                                  how.value_or(0)),
                             how);
        },
        [&](bool again) {
            // Someone who stays put has no distance or pace, so both steps are skipped. Those two
            // values may then be empty, and must not be read before the test for staying has
            // returned.
            if (how == 0u) return Step::skipped;
            return step_from(pick_number("How many tiles from home may they wander?", {1, 2, 3, 4, 5, 8},
                                         {.current = again && distance ? *distance : current}),
                             distance);
        },
        [&](bool) {
            if (how == 0u) return Step::skipped;
            // The answer of this visit goes before the pace from the record when there is one.
            return step_from(menu(labels, "How often do they move?", pace.value_or(pace_at)), pace);
        },
    });
    if (!answered) return;
    if (*how == 0) {
        d.erase("wander");
        return;
    }
    d["wander"] = {{"distance", *distance}, {"pace", WANDER_PACES[*pace].word}};
    // The closing words name the home tile, so the record must have "coords" with at least two
    // entries; at() throws otherwise.
    const Json& c = d.at("coords");
    say("They will wander up to " + number_text(*distance) +
        (*distance == 1 ? " tile from " : " tiles from ") + number_text(c.at(0)) + ", " +
        number_text(c.at(1)) + ", never onto an exit, and never on the mainland.");
}

// 0 and 1 both read as the usual step, as does a missing reach. edit_npc erases the key when one
// step is chosen, so a number in the record normally means more than one.
std::string reach_text(const Json& d) {
    const Json r = d.value("reach", Json());
    if (r.is_null() || r == 0 || r == 1) return "the usual one step";
    return number_text(r) + " steps away";
}

}  // namespace builder
