#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "audio/sounds.h"
#include "base/errlog.h"
#include "base/plain_file.h"
#include "base/replace_file.h"
#include "base/pickle.h"
#include "base/pyrules.h"
#include "base/state_record.h"
#include "core/game_state.h"
#include "core/speaking.h"
#include "menus/menus.h"
#include "window/window.h"
#include "world/maps.h"
#include "world/world_lists.h"
#include "world/world_objects.h"

namespace gravindor {

namespace {

// The save the hero in play came from (restored, or last saved to); none for a new game.
std::optional<std::string> played_from;
// The player said Yes to "Save your game?" and the save is not yet written (nor told it could not be).
bool save_owed = false;

constexpr std::size_t kStemCap = 48;  // bytes kept of an unsafe name, before its code

PyValue pair_of(const std::array<int, 2>& p) {
    return PyValue::list({p[0], p[1]});
}

PyValue texts(const std::vector<std::string>& v) {
    PyValue out = PyValue::list();
    for (const std::string& s : v) out.as_list().push_back(s);
    return out;
}

PyValue text_or_none(const std::optional<std::string>& s) {
    return s ? PyValue(*s) : PyValue();
}

// Speed starts as the whole number 1; it is written back as a whole number while it is one.
PyValue number(double x) {
    if (std::isfinite(x) && x == std::floor(x) && std::abs(x) < 1e15) return static_cast<std::int64_t>(x);
    return x;
}

bool unsafe_char(char32_t c) {
    if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || c >= py::raw_byte_base) return true;
    return std::u32string_view(U"/\\:*?\"<>|").find(c) != std::u32string_view::npos;
}

// What the player is told of a write that failed; the errors log gets the call and the path.
std::string write_fault_words(const std::exception& e) {
    const auto* sys = dynamic_cast<const std::system_error*>(&e);
    return plain_file::words_for(sys && sys->code().category() == std::generic_category() ? sys->code().value() : 0);
}

// Writes one file of the game; a write that fails is told and logged, and play goes on with the old
// file as it was.
bool write_or_tell(const PyValue& value, const std::string& path, const char* told) {
    try {
        window::pack(value, path);
        return true;
    } catch (const std::exception& e) {
        errlog::log("save", window::rel_path(path) + " was not written: " + e.what());
        error(std::string(told) + write_fault_words(e) + ".");
        return false;
    }
}

std::string location_name() {
    if (player.location) return player.location->name();
    if (player.map >= 0 && static_cast<std::size_t>(player.map) < world_list.size())
        return world_list[player.map].name();
    return "Throne room";
}

}  // namespace

std::string save_file_stem(const std::string& name) {
    const std::u32string points = py::decode_utf8(name);
    bool safe = !name.empty() && name.size() <= kStemCap && name.front() != '.' && name.back() != '.' &&
                name.back() != ' ' && py::lower(name) != "settings";
    for (char32_t c : points) safe = safe && !unsafe_char(c);
    if (safe) return name;
    std::string stem;
    for (char32_t c : points) {
        std::string piece;
        py::append_utf8(piece, unsafe_char(c) ? U'_' : c);
        if (stem.size() + piece.size() > kStemCap) break;
        stem += piece;
    }
    while (!stem.empty() && stem.front() == '.') stem.front() = '_';
    if (stem.empty()) stem = "hero";
    char code[16];
    std::snprintf(code, sizeof code, "-%08x", static_cast<unsigned>(py::crc32(name)));
    return stem + code;
}

std::string save_path_for(const std::string& name) {
    return "/saves/" + save_file_stem(name) + ".mbs";
}

PyValue save_dict() {
    const PyValue options = setup.settings_dict();
    const auto& opt = options.as_dict();
    PyValue d = PyValue::dict();
    auto& s = d.as_dict();
    auto pairs_of = [](const auto& list, auto make) {
        PyValue out = PyValue::list();
        for (const auto& x : list) out.as_list().push_back(make(x));
        return out;
    };
    s.set("name", player.name);
    s.set("player_coords", pair_of(player.coords));
    s.set("speed", number(player.speed));
    s.set("location", location_name());
    s.set("hp", pair_of(player.hp));
    s.set("maps", texts(player.maps));
    s.set("visited_coords", pairs_of(player.visited_coords, [](const MapTile& t) {
              return PyValue::list({t.map, t.x, t.y});
          }));
    s.set("map", player.map);
    s.set("restore_items", PyValue::from_json(player.restore_items));
    s.set("map_marks", pairs_of(player.map_marks, [](const MapMark& m) {
              return PyValue::list({m.map, m.x, m.y, m.text});
          }));
    s.set("gold", bag.gold);
    s.set("kills", PyValue::from_json(player.kills));
    s.set("mp", pair_of(player.mp));
    s.set("xp", player.xp);
    s.set("level", player.level);
    s.set("classtype", player.classtype);
    s.set("sleeping", player.sleeping);
    s.set("poison", player.poison);
    s.set("spells", texts(player.spells));
    s.set("bag_weapons", texts(bag.weapons));
    s.set("bag_armor", texts(bag.armor));
    s.set("keys", bag.keys);
    s.set("treasures", texts(bag.treasures));
    s.set("items", texts(bag.items));
    s.set("trinkets", texts(bag.trinkets));
    s.set("trinket", player.trinket);
    s.set("weapon", player.weapon);
    s.set("shield", player.shield);
    s.set("armor", player.armor);
    s.set("strength", player.strength);
    s.set("agility", player.agility);
    s.set("bag_shields", texts(bag.shields));
    s.set("repelling", player.repelling);
    s.set("last_save",
          PyValue::list({player.last_save.place, player.last_save.map, pair_of(player.last_save.coords)}));
    s.set("cursed", player.cursed);
    s.set("last_exit", PyValue::list({player.last_exit.map, pair_of(player.last_exit.coords)}));
    s.set("open_chests", texts(player.open_chests));
    s.set("flags", texts(player.flags));
    s.set("last_zone", text_or_none(player.last_zone));
    s.set("id_code", player.id_code);
    s.set("frog", player.frog);
    s.set("gametime", pair_of(player.time));
    s.set("quests", pairs_of(player.quests, [](const QuestStage& q) {
              return PyValue::list({q.name, PyValue::from_json(q.stage)});
          }));
    s.set("side_quests", PyValue::from_json(player.side_quests));
    s.set("seen_scenes", texts(player.seen_scenes));
    s.set("searchables", pairs_of(player.searchables, [](const MapPoint& p) {
              return PyValue::list({p.map, pair_of(p.coords)});
          }));
    s.set("party", texts(player.party));
    PyValue roster = PyValue::dict();
    for (const auto& [ally, entry] : player.roster) roster.as_dict().set(ally, entry->to_pyvalue());
    s.set("roster", roster);
    s.set("party_weapons", texts(bag.party_weapons));
    s.set("party_armor", texts(bag.party_armor));
    s.set("party_shields", texts(bag.party_shields));
    s.set("party_trinkets", texts(bag.party_trinkets));
    for (const char* key : {"music_volume", "auto_scroll", "blind_nav_cues", "tts", "update_check"})
        s.set(key, opt.at(key));
    s.set("quick_items", texts({player.quick_items.begin(), player.quick_items.end()}));
    s.set("gender", player.gender);
    s.set("rank", text_or_none(player.rank));
    s.set("enhanced_voicing", opt.at("enhanced_voicing"));
    return d;
}

void playing_from(const std::string& path) {
    played_from = path;
}

namespace {

// Writes the hero's save; `may_ask` lets it ask before replacing another save of the hero's name.
bool save_game(bool may_ask) {
    if (player.in_map) {
        error();
        return false;
    }
    const std::string path = save_path_for(player.name);
    // A copy restored ("TessCopy.mbs", holding the name Tess) saves under its hero's name: the save
    // of that name is another file, which the player may want, so it is not replaced unasked.
    std::error_code ec;
    if (played_from && *played_from != path && std::filesystem::exists(window::rel_path(path), ec)) {
        const std::string there = "There is already a saved adventure of " + player.name + ", not the one you restored";
        // The game ending cannot wait for an answer: the other save is kept, and the player told.
        if (!may_ask) {
            errlog::log("save", window::rel_path(path) + " was not replaced as the game ended: it is not the save restored");
            error("The game could not be saved: " + there + ".");
            return false;
        }
        if (ask_y_or_n(there + ". Replace it?") != 1) return false;
    }
    window::do_wait(500);
    for (item* x : item_list) x->do_save();
    if (!write_or_tell(save_dict(), path, "The game could not be saved: ")) return false;
    played_from = path;
    return true;
}

bool save_all(bool may_ask) {
    player.last_save = {location_name(), player.map, player.coords};
    sounds::sound_play(sounds::save_song);
    return save_game(may_ask);
}

}  // namespace

bool save_game() {
    return save_game(true);
}

bool save_all() {
    return save_all(true);
}

void owe_save() {
    save_owed = true;
}

bool save_is_owed() {
    return save_owed;
}

bool write_owed_save(bool may_ask) {
    if (!save_owed) return false;
    save_owed = false;
    if (!save_all(may_ask)) return false;
    talk(player.title() + "'s adventure has been saved.");
    return true;
}

std::optional<std::string> saves_folder_fault() {
    namespace fs = std::filesystem;
    const fs::path folder = window::rel_path("/saves");
    std::error_code ec;
    if (fs::is_directory(folder, ec)) {
        // A folder the game may not list hides every save in it; one it may not write keeps none.
        if (::faccessat(AT_FDCWD, folder.c_str(), R_OK | X_OK, AT_EACCESS) != 0)
            return "the game may not read the folder saves";
        if (::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0)
            return "the game may not write to the folder saves";
        return std::nullopt;
    }
    const fs::file_status seen = fs::symlink_status(folder, ec);
    if (fs::is_symlink(seen)) return "saves is a link to a folder that is not there";
    if (fs::exists(seen)) return "saves is a file, not a folder";
    if (fs::create_directories(folder, ec) || fs::is_directory(folder)) return std::nullopt;
    return "the folder saves could not be made (" + ec.message() + ")";
}

std::vector<std::string> find_restore_files() {
    namespace fs = std::filesystem;
    const fs::path folder = window::rel_path("/saves");
    std::error_code ec;
    std::vector<std::string> out;
    // A folder the game may not write to still holds saves to go on with; one it may not list
    // holds none it can find. A missing one is made.
    (void)saves_folder_fault();
    if (!fs::is_directory(folder, ec) || ::faccessat(AT_FDCWD, folder.c_str(), R_OK | X_OK, AT_EACCESS) != 0)
        return out;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".mbs") == std::string::npos || name == "settings.mbs") continue;
        // A leftover of a write cut short ("Aria.mbs.tmp"), or one set aside ("Aria.mbs.tmp.aside"),
        // is no save.
        if (name.find(".mbs.tmp") != std::string::npos) continue;
        if (!entry.is_regular_file(ec)) continue;
        out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

void save_settings(const setup_options& options) {
    const PyValue settings = options.settings_dict();
    // The options stay as chosen for this run; only the file keeps the old ones.
    if (!write_or_tell(settings, "/data/settings.mbs", "Your options could not be saved: ")) return;
    if (player.name.empty()) return;
    const std::string path = save_path_for(player.name);
    PyValue save;
    try {
        if (!window::good_file(path)) return;
        save = window::unpack(path);
    } catch (const std::exception& e) {
        // A damaged save keeps its bytes for the player to rescue; the options are in the settings file.
        errlog::log("save", path + ": the options were not copied into it: " + e.what());
        return;
    }
    if (!save.is_dict()) {
        errlog::log("save", path + ": the options were not copied into it: it holds no dictionary");
        return;
    }
    for (const char* key : {"music_volume", "tts", "narrator_voice", "narrator_speed", "blind_nav_cues",
                            "auto_scroll", "update_check", "enhanced_voicing", "ally_chatter", "idle_look"})
        save.as_dict().set(key, settings.as_dict().at(key));
    write_or_tell(save, path, "Your options could not be copied into your saved game: ");
}

namespace {

// The save at `path` read whole, when it is one: a dictionary no larger than any save the game writes.
std::optional<PyValue> whole_save_at(const std::filesystem::path& path) {
    std::error_code ec;
    try {
        if (std::filesystem::file_size(path, ec) > kLargestSave || ec) return std::nullopt;
        PyValue save = pickle::read_file(path);
        if (save.is_dict()) return save;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// The hero a whole save holds, as its "name" says; nothing when it names none.
std::optional<std::string> hero_of(const PyValue& save) {
    const PyValue* name = save.as_dict().find("name");
    if (!name || !name->is_text()) return std::nullopt;
    return name->as_text();
}

// The only whole copy of a hero's save, moved out of the way of its save under a name of its own
// ("Tess (whole copy).mbs"), which the restore menu lists. Nothing is replaced to make room.
std::optional<std::filesystem::path> keep_whole_copy(const std::filesystem::path& temp,
                                                     const std::filesystem::path& save) {
    namespace fs = std::filesystem;
    const std::string stem = save.stem().string();
    for (int n = 1; n < 1000; ++n) {
        const fs::path kept =
            save.parent_path() / (stem + " (whole copy" + (n == 1 ? "" : " " + std::to_string(n)) + ").mbs");
        if (!plain_file::kind_at(kept).empty()) continue;
        std::error_code ec;
        fs::rename(temp, kept, ec);
        if (ec) return std::nullopt;
        return kept;
    }
    return std::nullopt;
}

}  // namespace

void clear_unfinished_saves() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder = window::rel_path("/saves");
    if (!fs::is_directory(folder, ec)) return;
    std::vector<fs::path> leftovers;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
        if (entry.path().filename().string().ends_with(".mbs.tmp")) leftovers.push_back(entry.path());
    for (const fs::path& temp : leftovers) {
        // The game only ever writes a plain file there: a folder, a link or anything else of that
        // name is the player's. It is never opened; it is moved out of the way of the next save as
        // it is, with what it holds or points at.
        const std::string kind = plain_file::kind_at(temp);
        if (kind != "a file") {
            try {
                const fs::path aside = replace_file::set_aside(temp);
                errlog::log("save", temp.string() + " is " + kind +
                                        ", not a file the game's saves leave; it is set aside as " +
                                        aside.filename().string() + ", as it was");
            } catch (const std::system_error& e) {
                errlog::log("save", temp.string() + " is " + kind +
                                        ", not a file the game's saves leave; it is left as it is (" +
                                        e.code().message() + ")");
            }
            continue;
        }
        const fs::path save = temp.parent_path() / temp.stem();
        const std::optional<PyValue> left = whole_save_at(temp);
        if (!left) {
            fs::remove(temp, ec);
            errlog::log("save", temp.string() + " was left by a write cut short and was removed" +
                                    (ec ? " (it could not be: " + ec.message() + ")" : std::string()));
            continue;
        }
        // A save is only ever written to the file its hero's name makes: a whole one of another hero
        // (a copy put there, a hard link to another save) is no write of this save cut short, and
        // is never made this save.
        const std::optional<std::string> hero = hero_of(*left);
        if (!hero || save_file_stem(*hero) != save.stem().string()) {
            const std::string holds = hero ? "holds the hero " + py::repr_text(*hero) + ", whose saves are " +
                                                 save_file_stem(*hero) + ".mbs"
                                           : std::string("names no hero");
            if (const std::optional<fs::path> kept = keep_whole_copy(temp, save))
                errlog::log("save", temp.string() + " is a whole save, but it " + holds + ", not " +
                                        save.filename().string() + "; it is kept as " +
                                        kept->filename().string() + ", which the restore menu offers");
            else
                errlog::log("save", temp.string() + " is a whole save, but it " + holds + ", not " +
                                        save.filename().string() + "; it is left as it is");
            continue;
        }
        const std::string save_kind = plain_file::kind_at(save);
        const bool save_whole = save_kind == "a file" && whole_save_at(save);
        // A temporary file is written whole and flushed before it is renamed, so one that reads as a
        // save and is newer than its save was cut off just before the rename: the rename is finished.
        const bool newer = save_kind.empty() || fs::last_write_time(temp, ec) > fs::last_write_time(save, ec);
        if (save_whole && !newer) {
            fs::remove(temp, ec);
            errlog::log("save", temp.string() + " was left by a write cut short and was removed" +
                                    (ec ? " (it could not be: " + ec.message() + ")" : std::string()));
            continue;
        }
        std::string why;
        if (save_kind.empty() || (save_kind == "a file" && newer)) {
            fs::rename(temp, save, ec);
            if (!ec) {
                errlog::log("save", temp.string() + " was a whole save left by a write cut short; it is now " +
                                        save.filename().string());
                continue;
            }
            why = "it could not be renamed to " + save.filename().string() + ": " + ec.message();
        } else if (save_kind == "a file") {
            why = save.filename().string() + " beside it is damaged";
        } else {
            why = save.filename().string() + " is " + save_kind + ", not a save";
        }
        // The whole one is the hero's only whole save: it is kept, never removed.
        if (const std::optional<fs::path> kept = keep_whole_copy(temp, save))
            errlog::log("save", temp.string() + " is the only whole save of its hero (" + why +
                                    "); it is kept as " + kept->filename().string() +
                                    ", which the restore menu offers");
        else
            errlog::log("save", temp.string() + " is the only whole save of its hero (" + why +
                                    "); it could not be given a name of its own and is left as it is");
    }
}

}  // namespace gravindor

namespace gravindor {
namespace {
const state_record::Register save_played_from_state = GRAVINDOR_STATE(
    "gravindor::(anonymous namespace)::", Lasts::game, Stage::hero, [] {
        played_from.reset();
        save_owed = false;
    }, played_from, save_owed);
}  // namespace
}  // namespace gravindor
