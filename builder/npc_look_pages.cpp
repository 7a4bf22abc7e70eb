// An NPC's appearance (the changes kept over its automatic look), and a minstrel's songs and
// instrument.

#include <algorithm>
#include <functional>

#include "builder/builder.h"
#include "builder/catalogs.h"
#include "base/pyrules.h"
#include "npcs/avatar.h"

namespace builder {

namespace {

// Collects the text entries of the record's "types" in their order. A missing key, a value that is
// no list, and entries that are not text all drop out silently, so the result may be empty.
std::vector<std::string> types_of(const Json& d) {
    std::vector<std::string> out;
    const Json types = d.value("types", Json::array());
    if (types.is_array())
        for (const Json& t : types)
            if (t.is_string()) out.push_back(t.get<std::string>());
    return out;
}

// The whole look the game draws for the record now.
Json full_look(const Json& d) {
    // An absent look, or one that is not an object, goes in as null, so look_from then has only
    // the name, types and gender to work from.
    const Json look = d.value("look", Json());
    return avatar::look_from(look.is_object() ? look : Json(), text_field(d, "name"), types_of(d), text_field(d, "gender"),
                             false);
}

// A colour is kept in the record as a list of its three channels. skin_word reads the same shape
// back with at(0) to at(2), so the order and the length have to stay.
Json listed(const avatar::Colour& c) {
    return Json::array({c[0], c[1], c[2]});
}

// A key of the full look that is there and neither null, false nor empty.
bool has(const Json& look, const char* key) {
    // Null must count as not there, since change_look writes null for a beard, hat, held thing or
    // cloak that was taken away.
    auto it = look.find(key);
    return it != look.end() && py::truthy(*it);
}

// What a record names itself by: its "kind", or `fallback` for one without.
std::string kind_of_part(const Json& part, const char* fallback) {
    if (part.is_object() && part.contains("kind") && part.at("kind").is_string()) return part.at("kind").get<std::string>();
    return fallback;
}

// The limits lie between the heights that change_look can set, so each choice reads back as
// itself: 1.6 is child-sized, 2.0 short, 2.3 average and 2.55 tall. Exactly 2.4 still counts as
// average. If either set of numbers moves, the other has to be checked against it.
std::string height_word(double h) {
    if (h < 1.85) return "child-sized";
    if (h < 2.15) return "short";
    if (h > 2.4) return "tall";
    return "average";
}

// Names the skin by its nearest entry in SKINS, so a colour that equals no entry still gets a
// word. Nearness is the sum of the squared channel differences: an entry off by 0.1 in two
// channels scores 0.01 + 0.01 = 0.02 and loses to one off by 0.1 in a single channel, 0.01. The
// skin needs at least three numbers, because at() throws on a shorter list.
std::string skin_word(const Json& skin) {
    std::size_t best = 0;
    // A sum of squares is never below zero, so -1 marks that nothing has been measured yet and
    // lets the first entry in.
    double best_sum = -1;
    for (std::size_t k = 0; k < avatar::SKINS.size(); ++k) {
        double sum = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            const double diff = avatar::SKINS[k][i] - skin.at(i).get<double>();
            sum += diff * diff;
        }
        // The strict comparison keeps the earlier entry when two are equally near.
        if (best_sum < 0 || sum < best_sum) {
            best = k;
            best_sum = sum;
        }
    }
    // SKIN_NAMES runs parallel to SKINS: the index found in one names the entry of the other, and
    // the skin menu relies on the same pairing the other way round.
    return avatar::SKIN_NAMES.at(best);
}

// Keeps the order of the table, so that a menu index over these names can be used directly on the
// table itself.
std::vector<std::string> table_names(const avatar::ColourTable& table) {
    std::vector<std::string> out;
    for (const auto& [name, colour] : table) out.push_back(name);
    return out;
}

// Puts a choice such as "No hat" in front of a list for a menu. Every index after it is then one
// higher than in the list, which is why callers subtract 1: menu index 3 is rest[2].
std::vector<std::string> with_first(const std::string& first, const std::vector<std::string>& rest) {
    std::vector<std::string> out = {first};
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// The text under the key, or `fallback` when the record holds none there.
std::string word(const Json& record, const char* key, const char* fallback) {
    if (!record.is_object()) return fallback;
    auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// The lines of the appearance page, by the part of the look they change.
enum class LookLine {
    preset,
    body,
    height,
    skin,
    hair,
    beard,
    outfit,
    hat,
    holding,
    cloak,
    eyes,
    sits,
    read_out,
    automatic,
    done
};

// Builds the page from two sources. `changes` holds only what the builder chose and is needed for
// the starting style alone, while `look` is the complete look and feeds the other lines. The look
// must hold a numeric height and a skin colour, as both are read with at(), which throws when the
// key is missing.
KeyedLines<LookLine> look_lines(const Json& changes, const Json& look) {
    const std::string preset = word(changes, "preset", "");
    // The empty object stands in only for a missing key. A value of another type, such as null,
    // comes through as it is, which is why the colours below are read only after an is_object
    // test.
    const Json hair = look.value("hair", Json::object());
    const Json top = look.value("top", Json::object());
    const std::string hair_style = word(hair, "style", "short");
    KeyedLines<LookLine> lines;
    // A style the builder picked is shown by its name alone. Without one the line says it was
    // guessed and names the style that the full look reports.
    lines.add(LookLine::preset,
              "Starting style: " +
                  (!preset.empty() ? preset : "guessed, " + word(look, "preset_name", "villager")));
    lines.add(LookLine::body, std::string("Body: ") +
                                  (look.value("female", Json(false)) == true ? "woman" : "man") + ", " +
                                  word(look, "build", "medium") + " build");
    lines.add(LookLine::height, "Height: " + height_word(look.at("height").get<double>()));
    lines.add(LookLine::skin, "Skin: " + skin_word(look.at("skin")));
    lines.add(LookLine::hair,
              "Hair: " + (hair_style == "bald"
                              ? std::string("bald")
                              : avatar::colour_name(hair.is_object() ? hair.value("colour", Json()) : Json(),
                                                    avatar::HAIR_COLOURS) +
                                    " " + hair_style));
    lines.add(LookLine::beard, "Beard: " + (has(look, "beard") ? word(look.at("beard"), "style", "full")
                                                               : std::string("none")));
    lines.add(LookLine::outfit,
              "Outfit: " +
                  avatar::colour_name(top.is_object() ? top.value("colour", Json()) : Json(),
                                      avatar::CLOTH_COLOURS) +
                  " " + word(top, "kind", "shirt"));
    lines.add(LookLine::hat,
              "Hat: " + (has(look, "hat") ? kind_of_part(look.at("hat"), "hat") : std::string("none")));
    lines.add(LookLine::holding,
              "Holding: " + (has(look, "holds") ? kind_of_part(look.at("holds"), "something")
                                                : std::string("nothing")));
    lines.add(LookLine::cloak, std::string("Cloak: ") + (has(look, "cloak") ? "yes" : "no"));
    lines.add(LookLine::eyes,
              "Eyes: " + (has(look, "eyes") ? avatar::colour_name(look.at("eyes"), avatar::EYE_COLOURS)
                                            : std::string("dark")));
    lines.add(LookLine::sits, std::string("Sits: ") +
                                  (look.value("seated", Json(false)) == true ? "yes, seated" : "no, stands"));
    lines.add(LookLine::read_out, "Read out the whole look");
    lines.add(LookLine::automatic, "Back to automatic looks");
    lines.add(LookLine::done, "Done");
    return lines;
}

const char* const kHoldPrompt =
    "What do they hold, or play? Instruments are played, not held: the cello and harp sit on a stool of their own, "
    "a piano or drums are played at a piano or drum kit fixture they stand next to, and voice is a singer with no "
    "instrument.";

// A kind from its menu, then its colour when `coloured` says the kind has one: Escape at the colour
// goes back to the kinds, which open on the kind chosen. False when the kinds were left.
bool kind_then_colour(const std::vector<std::string>& kinds, const std::string& kind_prompt,
                      std::optional<std::size_t>& kind, const std::vector<std::string>& colours,
                      const std::string& colour_prompt, std::optional<std::size_t>& colour,
                      const std::function<bool(std::size_t)>& coloured) {
    // The second step may read *kind because dialog reaches it only after the first has stored an
    // answer. When `coloured` refuses the kind, the step is skipped and `colour` stays empty, so
    // callers must know for which kinds they may read it.
    return dialog({
        [&](bool) { return step_from(menu(kinds, kind_prompt, kind.value_or(0)), kind); },
        [&](bool) {
            if (!coloured(*kind)) return Step::skipped;
            return step_from(menu(colours, colour_prompt), colour);
        },
    });
}

// One change of the look, by the page line chosen.
void change_look(LookLine line, Json& changes, const Json& look) {
    // Changes are written into `changes`, while `look` is only read, to start from the parts as
    // they are now drawn. Backing out of a menu leaves `changes` as it was. Removing a part stores
    // null instead of erasing the key, so that the removal is itself a kept change rather than a
    // return to the automatic look.
    if (line == LookLine::preset) {
        std::vector<std::string> names;
        for (const auto& [name, preset] : avatar::PRESETS.items()) names.push_back(name);
        const std::optional<std::size_t> chosen =
            menu(with_first("Guess from the name and role", names),
                 "Which starting style? Anything you change afterwards is kept on top of it.");
        if (!chosen) return;
        // Going back to guessing drops the style only; the other changes stay.
        if (*chosen == 0) {
            changes.erase("preset");
            return;
        }
        // A new style replaces the whole object, so earlier changes to hair, outfit and the rest
        // are lost and the style starts clean. The menu has the guess at index 0, hence the 1
        // taken off.
        changes = {{"preset", names[*chosen - 1]}};
    } else if (line == LookLine::body) {
        const std::optional<std::size_t> chosen = menu(
            {"Man, slim", "Man, medium", "Man, broad", "Woman, slim", "Woman, medium", "Woman, broad"}, "Body.");
        if (!chosen) return;
        static constexpr const char* kBuilds[] = {"slim", "medium", "broad"};
        // The six entries are two runs of three, men first, each from slim to broad. Index 4 gives
        // 4 >= 3, a woman, and 4 % 3 = 1, medium. Reordering the menu breaks both sums.
        changes["female"] = *chosen >= 3;
        changes["build"] = kBuilds[*chosen % 3];
    } else if (line == LookLine::height) {
        // One height for each menu entry, in the same order. Every value must fall inside the band
        // that height_word gives the same name.
        static constexpr double kHeights[] = {1.6, 2.0, 2.3, 2.55};
        if (const std::optional<std::size_t> chosen = menu({"Child-sized", "Short", "Average", "Tall"}, "How tall?"))
            changes["height"] = kHeights[*chosen];
    } else if (line == LookLine::skin) {
        if (const std::optional<std::size_t> chosen = menu(avatar::SKIN_NAMES, "Skin."))
            changes["skin"] = listed(avatar::SKINS.at(*chosen));
    } else if (line == LookLine::hair) {
        std::optional<std::size_t> style, colour;
        if (!kind_then_colour(avatar::HAIR_STYLES, "Hair style.", style, avatar::HAIR_WORDS, "Hair colour.", colour,
                              [](std::size_t s) { return avatar::HAIR_STYLES[s] != "bald"; }))
            return;
        // Starts from the hair as drawn now, so fields other than style and colour survive the
        // change.
        Json hair = look.value("hair", Json::object());
        hair["style"] = avatar::HAIR_STYLES[*style];
        // Bald skips the colour step, so no colour was picked and the one already in the hair
        // stays. It is then still there if a style with hair is chosen later.
        if (colour) hair["colour"] = listed(avatar::HAIR_COLOURS.at(*colour).second);
        changes["hair"] = std::move(hair);
    } else if (line == LookLine::beard) {
        std::optional<std::size_t> style, colour;
        if (!kind_then_colour(with_first("No beard", avatar::BEARD_STYLES), "Beard.", style, avatar::HAIR_WORDS,
                              "Beard colour.", colour, [](std::size_t s) { return s != 0; }))
            return;
        if (*style == 0) {
            changes["beard"] = nullptr;
            return;
        }
        // Index 0 has returned above, so the colour step was not skipped and the colour can be
        // read without a test. Unlike the hair, the beard is built anew, with these two fields
        // only.
        Json beard = {{"style", avatar::BEARD_STYLES[*style - 1]}};
        beard["colour"] = listed(avatar::HAIR_COLOURS.at(*colour).second);
        changes["beard"] = std::move(beard);
    } else if (line == LookLine::outfit) {
        std::optional<std::size_t> kind, colour;
        if (!kind_then_colour(avatar::OUTFIT_KINDS, "What are they wearing?", kind, avatar::COLOUR_WORDS,
                              "Outfit colour.", colour, [](std::size_t) { return true; }))
            return;
        Json top = look.value("top", Json::object());
        top["kind"] = avatar::OUTFIT_KINDS[*kind];
        top["colour"] = listed(avatar::CLOTH_COLOURS.at(*colour).second);
        // "under" is given the same colour as the top, so one answer recolours both and no old
        // colour is left beneath a new outfit.
        top["under"] = top["colour"];
        changes["top"] = std::move(top);
    } else if (line == LookLine::hat) {
        std::optional<std::size_t> kind, colour;
        if (!kind_then_colour(with_first("No hat", avatar::HAT_KINDS), "Hat.", kind, avatar::COLOUR_WORDS,
                              "Hat colour.", colour, [](std::size_t k) { return k != 0; }))
            return;
        if (*kind == 0) {
            changes["hat"] = nullptr;
            return;
        }
        // The hat finds its colour by name in CLOTH_COLOURS, where the outfit and cloak use the
        // menu index directly. A word that the table lacks would leave the hat without a "colour"
        // key.
        const std::string cloth = avatar::COLOUR_WORDS.at(*colour);
        Json hat = {{"kind", avatar::HAT_KINDS[*kind - 1]}};
        for (const auto& [name, c] : avatar::CLOTH_COLOURS)
            if (name == cloth) hat["colour"] = listed(c);
        changes["hat"] = std::move(hat);
    } else if (line == LookLine::holding) {
        const std::optional<std::size_t> kind = menu(with_first("Nothing", avatar::HOLD_KINDS), kHoldPrompt);
        if (!kind) return;
        if (*kind == 0)
            changes["holds"] = nullptr;
        else
            changes["holds"] = {{"kind", avatar::HOLD_KINDS[*kind - 1]}};
    } else if (line == LookLine::cloak) {
        // This line works as a switch: a cloak that is worn comes off without a question, and only
        // putting one on asks for a colour. Changing the colour therefore takes two visits.
        if (has(look, "cloak")) {
            changes["cloak"] = nullptr;
            return;
        }
        if (const std::optional<std::size_t> colour = menu(avatar::COLOUR_WORDS, "Cloak colour."))
            changes["cloak"] = {{"colour", listed(avatar::CLOTH_COLOURS.at(*colour).second)}, {"length", 1.3}};
    } else if (line == LookLine::eyes) {
        if (const std::optional<std::size_t> colour = menu(table_names(avatar::EYE_COLOURS), "Eye colour."))
            changes["eyes"] = listed(avatar::EYE_COLOURS.at(*colour).second);
    } else if (line == LookLine::sits) {
        changes["seated"] = yes(
            "Should they sit? On a throne, they sit on it, raised on its dais; otherwise they sit in the air, so put a "
            "seat under them.");
    } else if (line == LookLine::read_out) {
        say(avatar::describe(look));
    } else if (line == LookLine::automatic) {
        // An empty object means no changes at all; edit_appearance then removes the key when the
        // page is left.
        changes = Json::object();
    }
}

// Cuts the label at its first comma. A label without one is kept whole, because find then gives
// npos and substr takes everything. A kind with no label is shown by its own word.
std::string short_label(std::string_view kind) {
    for (const InstrumentLabel& l : INSTRUMENT_LABELS)
        if (l.kind == kind) return std::string(l.label.substr(0, l.label.find(',')));
    return std::string(kind);
}

// The sound chooser of the builder's catalogs; "cancel" when backed out of.
std::string pick_song(const std::string& prompt, const Json& current) {
    // A result that is not text becomes the word "cancel". The callers also turn down an empty
    // path, so they have to test for both before they store anything.
    const Json picked = sound_pick(prompt, current, false);
    return picked.is_string() ? picked.get<std::string>() : "cancel";
}

}  // namespace

// ---- Appearance

std::string avatar_summary(const Json& d) {
    const Json look = d.value("look", Json());
    return look.is_object() && !look.empty() ? "custom" : "automatic";
}

// Edits the record in place; there is no way to leave the page that undoes the changes. The look
// is made an object first, since look_lines and change_look work on it as one.
void edit_appearance(Json& d) {
    if (!d.contains("look") || !d.at("look").is_object()) d["look"] = Json::object();
    std::optional<LookLine> last;
    for (;;) {
        // Worked out afresh on each pass, so the lines show the last change with its effect on the
        // automatic parts. It is a separate value, which lets change_look replace d["look"]
        // entirely while still reading this one.
        const Json look = full_look(d);
        const std::optional<LookLine> line = look_lines(d.at("look"), look).choose("Appearance.", last);
        if (!line || *line == LookLine::done) break;
        change_look(*line, d["look"], look);
    }
    // An empty object would say the same as no key, so the record goes back to having none.
    if (d.at("look").empty()) d.erase("look");
}

// ---- Songs and instrument

std::vector<std::string> songs_of(const Json& d) {
    // The "songs" list wins as soon as it holds one usable text. Otherwise a record with only a
    // sound counts as having one song, "sound_below" before "sound_above". The result is empty
    // when none of the three gives anything.
    std::vector<std::string> out;
    const Json songs = d.value("songs", Json());
    if (songs.is_array())
        for (const Json& s : songs)
            if (s.is_string() && !s.get_ref<const std::string&>().empty()) out.push_back(s.get<std::string>());
    if (!out.empty()) return out;
    for (const char* key : {"sound_below", "sound_above"}) {
        const std::string s = text_field(d, key);
        if (!s.empty()) return {s};
    }
    return out;
}

// The count comes from songs_of, so a record with only a sound below or above it reads as having
// one song.
std::string songs_text(const Json& d) {
    const std::vector<std::string> songs = songs_of(d);
    if (songs.empty()) return "none chosen yet";
    if (songs.size() == 1) return track_name(std::string_view(songs[0])) + ", the only one, sung again after a thank you";
    return std::to_string(songs.size()) + " songs, first " + track_name(std::string_view(songs[0]));
}

// Looks at the full look and not just the kept changes, so an instrument that comes with the
// automatic look or a starting style counts too. Anything held that is not in INSTRUMENTS gives no
// value.
std::optional<std::string> instrument_of(const Json& d) {
    const Json look = full_look(d);
    const Json holds = look.value("holds", Json());
    if (!holds.is_object() || !holds.contains("kind") || !holds.at("kind").is_string()) return std::nullopt;
    const std::string kind = holds.at("kind").get<std::string>();
    if (std::find(avatar::INSTRUMENTS.begin(), avatar::INSTRUMENTS.end(), kind) == avatar::INSTRUMENTS.end())
        return std::nullopt;
    return kind;
}

std::string instrument_text(const Json& d) {
    const std::optional<std::string> kind = instrument_of(d);
    return kind ? short_label(*kind) : "none, they just stand there";
}

void edit_instrument(Json& d) {
    const std::optional<std::string> now = instrument_of(d);
    std::vector<std::string> labels;
    // The menu index is used on INSTRUMENTS further down, so each kind needs exactly one entry in
    // INSTRUMENT_LABELS. A missing or doubled label would shift every later choice onto the wrong
    // instrument.
    for (const std::string& kind : avatar::INSTRUMENTS)
        for (const InstrumentLabel& l : INSTRUMENT_LABELS)
            if (l.kind == kind) labels.push_back(std::string(l.label) + (now == kind ? ", current" : ""));
    const std::optional<std::size_t> chosen = menu(labels, "What do they play?");
    if (!chosen) return;
    const std::string kind = avatar::INSTRUMENTS.at(*chosen);
    if (!d.contains("look") || !d.at("look").is_object()) d["look"] = Json::object();
    // Only what they hold is replaced; other changes to the look stay. It is the same key that the
    // holding line of the appearance page sets, so the later of the two choices counts.
    d["look"]["holds"] = {{"kind", kind}};
    if (kind == "piano" || kind == "drumsticks")
        say("Put a " + std::string(kind == "piano" ? "piano" : "drum kit") +
            " fixture on the map and stand them on a tile next to it. They will sit at it and play.");
}

// Works on a copy of the list and writes it back once, when the list is left. Since songs_of fills
// that copy, a record that had only a sound gets a proper "songs" list simply by opening and
// leaving this page.
void edit_songs(Json& d) {
    std::vector<std::string> songs = songs_of(d);
    for (;;) {
        std::vector<std::string> names;
        for (const std::string& song : songs) names.push_back(track_name(std::string_view(song)));
        const ListChoice<ListExtra> chosen = list_page(
            "Their songs. They play them in this order and start again after the last, thanking the "
            "listeners "
            "and introducing each next song. Choose a song to change it.",
            names, "Add a song", ". ", "Done");
        if (chosen.back()) break;
        if (chosen.extra) {
            const std::string path = pick_song("A song to add.", Json());
            if (path == "cancel" || path.empty()) continue;
            songs.push_back(path);
            say("Added " + track_name(std::string_view(path)) + " as song number " + std::to_string(songs.size()) + ".");
            continue;
        }
        // Holds a value here, because the way out and the added entry have both been dealt with
        // above.
        const std::size_t i = *chosen.thing;
        const std::optional<std::size_t> action = menu(
            {"Move it earlier", "Move it later", "Replace it", "Remove it", "Back"}, track_name(std::string_view(songs[i])));
        // `action` is empty after Escape, and an empty optional equals no number, so none of these
        // tests then holds. The bounds tests make moving the first song earlier or the last one
        // later do nothing.
        if (action == 0u && i > 0) std::swap(songs[i], songs[i - 1]);
        if (action == 1u && i + 1 < songs.size()) std::swap(songs[i], songs[i + 1]);
        if (action == 2u) {
            const std::string path = pick_song("The new song.", songs[i]);
            if (path != "cancel" && !path.empty()) songs[i] = path;
        }
        if (action == 3u) songs.erase(songs.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // All three keys have to go. If a sound were left behind, songs_of would bring it back as the
    // only song.
    if (songs.empty()) {
        for (const char* key : {"songs", "sound_below", "sound_above"}) d.erase(key);
        return;
    }
    d["songs"] = songs;
    // Both sounds follow the first song, so they agree with the list after any reordering. With
    // songs a, b moved to b, a, both become b.
    d["sound_below"] = songs[0];
    d["sound_above"] = songs[0];
}

}  // namespace builder
