// The settings that hold for a whole map: its border and walking pace, its lighting, and the map
// page that gathers every map-wide setting in one list.

#include <algorithm>
#include <cmath>

#include "builder/place_settings.h"
#include "world/maps.h"
#include "base/pyrules.h"
#include "world/world_lists.h"

namespace builder {

namespace {

// Missing, null and non-text values all come out as an empty string, so callers have a single case
// to test.
std::string text_or_empty(const Json* v) {
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

double number_or(const Json* v, double fallback) {
    return v && v->is_number() ? v->get<double>() : fallback;
}

// The row nearest to `v`; the earlier row wins a tie.
template <typename Rows>
const auto& nearest(const Rows& rows, double v) {
    // Starts from the first row, so the table must not be empty. The result refers into the table
    // and is not a copy.
    auto best = rows.begin();
    for (auto it = rows.begin(); it != rows.end(); ++it)
        if (std::fabs(it->value - v) < std::fabs(best->value - v)) best = it;
    return *best;
}

// Torches are off only when the field is exactly false; a missing field, null or 0 leaves them on.
bool torches_off(const grid_map& loc) {
    const Json* t = loc.find("wall_torches");
    return t && t->is_boolean() && !t->get<bool>();
}

// Lowers the given text but not the choices, so a choice has to be in lower case to be matched.
bool is_preset_border(const std::string& text) {
    const std::string lower = py::lower(text);
    const std::vector<std::string>& presets = border_choices();
    return std::find(presets.begin(), presets.end(), lower) != presets.end();
}

}  // namespace

// ---- Border and pace

namespace {

// Null stands for a missing key. The pointer goes into `info`, so use it before that field is
// changed or erased.
const Json* field_of(const Json& info, const char* key) {
    const auto it = info.find(key);
    return it == info.end() ? nullptr : &*it;
}

}  // namespace

// Gives "none", the border's words alone, or the words with the sound's label. It takes the bare
// JSON so that pick_border can describe an `info` without a map at hand.
std::string border_text(const Json& info) {
    const std::string border = text_or_empty(field_of(info, "border"));
    if (border.empty()) return "none";
    const std::string sound = text_or_empty(field_of(info, "border_sound"));
    if (sound.empty()) return border;
    for (const BorderSound& b : BORDER_SOUNDS)
        if (b.key == sound) return border + ", " + std::string(b.label) + " sound";
    // A sound key only hand-made data can hold is named as it stands.
    return border + ", " + sound + " sound";
}

std::string border_text(const grid_map& loc) {
    return border_text(*loc.info);
}

// Offers no border, the presets, the custom borders found on the listed maps, and a new one.
// `info` is written only after the dialog is finished, so Escape returns false with nothing
// changed; true means a choice was made, even the same one again.
bool pick_border(Json& info, const std::string& name) {
    // Two customs are equal when both words and sound match, so the same words with another sound
    // make an entry of their own.
    struct Custom {
        std::string text;
        Json sound;
        bool operator==(const Custom&) const = default;
    };
    std::vector<Custom> customs;
    for (const grid_map* m : gravindor::world_list) {
        const std::string border = text_or_empty(m->find("border"));
        if (border.empty() || is_preset_border(border)) continue;
        const Json* sound = m->find("border_sound");
        // A missing sound is kept as null, which lets two maps with the same words and no sound
        // count as one custom.
        Custom c{border, sound ? *sound : Json()};
        if (std::find(customs.begin(), customs.end(), c) == customs.end()) customs.push_back(std::move(c));
    }
    std::vector<std::string> entries = {"No border"};
    for (const std::string& p : border_choices()) entries.push_back(p);
    for (const Custom& c : customs) entries.push_back(c.text + ", custom");
    entries.emplace_back("A new custom border");
    // A border, or a new one's words and then its sound: Escape at one goes back to the one before,
    // which keeps its answer.
    const std::size_t presets = border_choices().size();
    // Entries run: 0 none, presets, customs, new. With three presets and two customs, 1 to 3 are
    // presets, 4 and 5 customs, and 6 the new one.
    const auto a_new_one = [&](std::size_t chosen) { return chosen > presets + customs.size(); };
    std::vector<std::string> sounds;
    for (const BorderSound& b : BORDER_SOUNDS) sounds.emplace_back(b.label);
    std::optional<std::size_t> chosen, sound;
    Typed typed;
    const std::string words = "Type what should be said at the edge of the map, like a high stone wall.";
    const bool answered = dialog({
        [&](bool) {
            return step_from(menu(entries, "Border of " + name + ". Currently " + border_text(info) + ".",
                                  chosen.value_or(0)),
                             chosen);
        },
        [&](bool again) {
            // A border that already exists needs no words or sound, so this step and the next are
            // passed over.
            if (!a_new_one(*chosen)) return Step::skipped;
            return step_from(again && typed ? ask_text_again(words, *typed) : ask_text(words), typed);
        },
        [&](bool) {
            if (!a_new_one(*chosen)) return Step::skipped;
            return step_from(menu(sounds, "What should it sound like?", sound.value_or(0)), sound);
        },
    });
    if (!answered) return false;
    // Each branch settles both fields. Were the sound left alone, a map going from a custom border
    // to a preset would keep the old sound.
    if (*chosen == 0) {
        info["border"] = nullptr;
        info.erase("border_sound");
    } else if (*chosen <= presets) {
        info["border"] = border_choices()[*chosen - 1];
        info.erase("border_sound");
    } else if (!a_new_one(*chosen)) {
        // Takes off the "No border" entry and the presets: with three presets, entry 5 is
        // customs[1].
        const Custom& c = customs[*chosen - 1 - presets];
        info["border"] = c.text;
        // An empty or non-text sound is treated as none, so the key is removed and not copied
        // across.
        if (c.sound.is_string() && !c.sound.get_ref<const std::string&>().empty())
            info["border_sound"] = c.sound;
        else
            info.erase("border_sound");
    } else {
        // Neither typing step was skipped on this path, so both `typed` and `sound` hold an
        // answer.
        info["border"] = *typed;
        info["border_sound"] = std::string(BORDER_SOUNDS[*sound].key);
    }
    return true;
}

void border_page(grid_map& loc) {
    if (!pick_border(*loc.info, loc.name())) return;
    say("Border: " + border_text(loc) + ".");
}

// A map without a speed offset is read as 0.5. A value that matches no row still gets a name, that
// of the nearest pace.
std::string pace_name(const grid_map& loc) {
    return std::string(nearest(PACES, number_or(loc.find("speed_offset"), 0.5)).label);
}

// The entries follow the order of PACES, so the chosen index picks the row directly. Since the
// current pace is the nearest one, choosing it again replaces an in-between value with the row's
// exact one.
void pace_page(grid_map& loc) {
    const std::string current = pace_name(loc);
    std::vector<std::string> entries;
    for (const Pace& p : PACES) entries.push_back(std::string(p.label) + (p.label == current ? ", current" : ""));
    const std::optional<std::size_t> chosen = menu(entries, "How fast should walking be on " + loc.name() + "?");
    if (!chosen) return;
    loc.field("speed_offset") = PACES[*chosen].value;
    say(std::string(PACES[*chosen].label) + " pace.");
}

// ---- Lighting

std::string lighting_text(const grid_map& loc) {
    // A missing or non-numeric "dim" counts as 0, which is why lighting_page can erase the field
    // for that value.
    const Json* dim = loc.find("dim");
    const double v = dim && dim->is_number() ? dim->get<double>() : 0.0;
    std::string out = py::lower(nearest(DIMS, v).label);
    if (torches_off(loc)) out += ", no wall torches";
    return out;
}

void lighting_page(grid_map& loc) {
    for (;;) {
        const bool off = torches_off(loc);
        const std::string light = lighting_text(loc);
        // Cuts the text at the first comma to drop the torch note, so a brightness label must not
        // contain a comma itself. With no comma, substr keeps the whole text.
        const std::vector<std::string> entries = {"Brightness: " + light.substr(0, light.find(',')),
                                                  std::string("Wall torches: ") + (off ? "none" : "the usual ones"),
                                                  "Back"};
        const std::optional<std::size_t> chosen =
            menu(entries, "Lighting for " + loc.name() +
                              ". It shows the next time the map is entered. Maps outdoors are lit by the sky.");
        if (!chosen || *chosen == 2) return;
        if (*chosen == 0) {
            std::vector<std::string> labels;
            for (const Dim& d : DIMS) labels.emplace_back(d.label);
            const std::optional<std::size_t> row = menu(labels, "How bright is it indoors?");
            if (!row) continue;
            // Zero is stored by leaving the field out, which lighting_text reads back as 0.
            if (DIMS[*row].value == 0)
                loc.info->erase("dim");
            else
                loc.field("dim") = DIMS[*row].value;
        } else if (off) {
            // The usual torches are likewise the absence of the field, so this entry switches
            // between no field and false.
            loc.info->erase("wall_torches");
        } else {
            loc.field("wall_torches") = false;
        }
        // Reached after a change; Escape in the brightness list goes round the loop without it.
        refresh_view(loc);
    }
}

// ---- The map page

bool map_page(grid_map& loc) {
    const Place layer(loc);
    for (;;) {
        const Json* music = loc.find("bg_music");
        const Json* automap = loc.find("automap");
        // A missing field is passed on as null; a value that is not a boolean is judged by
        // py::truthy.
        const bool mapped = automap && automap->is_boolean() ? automap->get<bool>() : py::truthy(automap ? *automap : Json());
        // The order is tied to the case numbers below and to the 8 that stands for Back; a new
        // entry means shifting both.
        const std::vector<std::string> entries = {
            "Footsteps: " + surface_text(layer.get("foot_sounds")),
            "Music: " + music_label(music ? *music : Json()),
            "Border: " + border_text(loc),
            "Monsters and encounters: " + monsters_summary(layer),
            "Combat music: " + combat_music_text(layer),
            "Walking pace: " + pace_name(loc),
            std::string("Map mode: ") + (mapped ? "available" : "not available"),
            "Lighting: " + lighting_text(loc),
            "Back",
        };
        std::string prompt = loc.name() + ".";
        if (dynamic_cast<const gravindor::overworld*>(&loc))
            prompt += " These are the defaults for the whole map; its zones can override them.";
        const std::optional<std::size_t> chosen = menu(entries, prompt);
        if (!chosen || *chosen == 8) return false;
        switch (*chosen) {
            case 0: footsteps_page(layer); break;
            case 1: music_page(layer); break;
            case 2: border_page(loc); break;
            case 3: monsters_page(layer); break;
            case 4: combat_music_page(layer); break;
            case 5: pace_page(loc); break;
            // The answer is written whichever way it falls, so after this the map holds an
            // explicit true or false.
            case 6: loc.field("automap") = yes("Should map mode be available on " + loc.name() + "?"); break;
            case 7: lighting_page(loc); break;
            default: break;
        }
    }
}

}  // namespace builder
