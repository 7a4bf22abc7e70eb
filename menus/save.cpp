#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "audio/sounds.h"
#include "base/errlog.h"
#include "base/pickle.h"
#include "base/pyrules.h"
#include "core/game_state.h"
#include "menus/menus.h"
#include "window/window.h"
#include "world/maps.h"
#include "world/world_lists.h"
#include "world/world_objects.h"

namespace gravindor {

namespace {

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
    const int err = sys && sys->code().category() == std::generic_category() ? sys->code().value() : 0;
    switch (err) {
        case ENOSPC:
        case EDQUOT:
            return "the disk is full";
        case EROFS:
            return "the disk is read-only";
        case EACCES:
        case EPERM:
            return "the game may not write to its folder";
        case EIO:
            return "the disk could not be written to";
        default:
            return "the file could not be written";
    }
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

bool save_game() {
    if (player.in_map) {
        error();
        return false;
    }
    window::do_wait(500);
    for (item* x : item_list) x->do_save();
    return write_or_tell(save_dict(), save_path_for(player.name), "The game could not be saved: ");
}

bool save_all() {
    player.last_save = {location_name(), player.map, player.coords};
    sounds::sound_play(sounds::save_song);
    return save_game();
}

std::optional<std::string> saves_folder_fault() {
    namespace fs = std::filesystem;
    const fs::path folder = window::rel_path("/saves");
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return std::nullopt;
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
    if (saves_folder_fault()) return out;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".mbs") == std::string::npos || name == "settings.mbs") continue;
        // A leftover of a write cut short ("Aria.mbs.tmp") is no save.
        if (name.ends_with(".mbs.tmp")) continue;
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
    if (!window::good_file(path)) return;
    PyValue save;
    try {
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
        // name is the player's, and it stays as it is, with what it holds or points at.
        const fs::file_status kind = fs::symlink_status(temp, ec);
        if (!fs::is_regular_file(kind)) {
            const char* what = fs::is_directory(kind) ? "a folder"
                               : fs::is_symlink(kind) ? "a link"
                                                      : "a special file";
            errlog::log("save", temp.string() + " is " + what +
                                    ", not a file the game's saves leave; it is left as it is");
            continue;
        }
        const fs::path save = temp.parent_path() / temp.stem();
        // A temporary file is written whole and flushed before it is renamed, so one that reads as a
        // save and is newer than its save was cut off just before the rename: the rename is finished.
        bool whole = false;
        try {
            whole = fs::file_size(temp, ec) <= kLargestSave && pickle::read_file(temp).is_dict();
        } catch (const std::exception&) {
        }
        const bool newer =
            !fs::exists(save, ec) || fs::last_write_time(temp, ec) > fs::last_write_time(save, ec);
        if (whole && newer) {
            fs::rename(temp, save, ec);
            errlog::log("save", temp.string() + " was a whole save left by a write cut short; it is now " +
                                    save.filename().string() +
                                    (ec ? " (it could not be: " + ec.message() + ")" : ""));
            if (!ec) continue;
        }
        fs::remove(temp, ec);
        errlog::log("save", temp.string() + " was left by a write cut short and was removed" +
                                (ec ? " (it could not be: " + ec.message() + ")" : std::string()));
    }
}

}  // namespace gravindor
