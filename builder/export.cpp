// "Save and export": the world as it stands, written as loose JSON files in data/builder_export and
// inside a rebuilt copy of the data archive, data/new_assets.7z. data/assets.7z is only read. The
// archive is rebuilt in memory: its decrypted members never touch the disk. The folder and the
// archive are written together into a new data/last_export, synced and swapped in by one rename;
// data/builder_export and data/new_assets.7z are links into it.

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "audio/assets.h"
#include "base/build_settings.h"
#include "base/errlog.h"
#include "base/state_record.h"
#include "base/pickle.h"
#include "base/pyrules.h"
#include "base/pyvalue.h"
#include "builder/builder.h"
#include "builder/catalogs.h"
#include "builder/quests.h"
#include "builder/walls.h"
#include "builder/export_seam.h"
#include "npcs/npc.h"
#include "sensing/sensing.h"
#include "sevenz/sevenz.h"
#include "tables/string_utilities.h"
#include "tables/tables.h"
#include "window/window.h"
#include "world/maps.h"

namespace builder {

namespace fs = std::filesystem;

namespace {

using Bytes = sevenz::Bytes;

// The data archive's members by path, "/" between folders.
struct Staging {
    std::map<std::string, Bytes> files;
    std::set<std::string> dirs;
};

std::string parent_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

// Every folder that holds something is a folder, whether or not the archive lists it.
void add_parents(Staging& s, const std::string& path) {
    for (std::string p = parent_of(path); !p.empty(); p = parent_of(p)) s.dirs.insert(p);
}

Staging read_staging(const fs::path& archive_path) {
    sevenz::Reader archive = assets::open_archive(archive_path);
    Staging s;
    std::vector<std::size_t> wanted;
    for (std::size_t i = 0; i < archive.entries().size(); ++i) {
        const sevenz::Entry& e = archive.entries()[i];
        if (!sevenz::is_safe_name(e.name))
            throw sevenz::Error(archive.label() + ": refused member name '" + e.name +
                                "' (absolute, or climbing out of its folder)");
        if (e.is_link) throw sevenz::Error(archive.label() + ": refused member '" + e.name + "' (a link)");
        std::string name = e.name;
        while (!name.empty() && name.back() == '/') name.pop_back();
        if (name.empty()) continue;
        add_parents(s, name);
        if (e.is_dir)
            s.dirs.insert(name);
        else
            wanted.push_back(i);
    }
    std::vector<Bytes> bytes = archive.read_many(wanted);
    for (std::size_t k = 0; k < wanted.size(); ++k) {
        std::string name = archive.entries()[wanted[k]].name;
        s.files[name] = std::move(bytes[k]);
    }
    return s;
}

// The picture folders belong beside "assets"; where an archive kept a second copy inside it, the
// outer copy wins and the inner one is left out. Answers the names that stood twice.
std::vector<std::string> tidy_staging(Staging& s) {
    std::vector<std::string> doubled;
    for (const std::string name : {"portraits", "sprites"}) {
        const std::string inner = "assets/" + name, outer = name;
        if (!s.dirs.contains(inner)) continue;
        const bool both = s.dirs.contains(outer);
        std::map<std::string, Bytes> moved;
        for (auto it = s.files.begin(); it != s.files.end();) {
            if (it->first.rfind(inner + "/", 0) == 0) {
                const std::string to = outer + it->first.substr(inner.size());
                if (!s.files.contains(to)) moved[to] = std::move(it->second);
                it = s.files.erase(it);
            } else {
                ++it;
            }
        }
        std::set<std::string> dirs;
        for (const std::string& d : s.dirs) {
            if (d == inner || d.rfind(inner + "/", 0) == 0) {
                if (!both) dirs.insert(outer + d.substr(inner.size()));
            } else {
                dirs.insert(d);
            }
        }
        dirs.insert(outer);
        s.dirs = std::move(dirs);
        for (auto& [path, bytes] : moved) {
            add_parents(s, path);
            s.files[path] = std::move(bytes);
        }
        if (both) doubled.push_back(name);
    }
    return doubled;
}

// The direct children of a folder ("" for the top), sorted, each once.
std::vector<std::string> children_of(const Staging& s, const std::string& folder) {
    std::set<std::string> out;
    const std::string prefix = folder.empty() ? "" : folder + "/";
    auto take = [&](const std::string& path) {
        if (path.rfind(prefix, 0) != 0) return;
        const std::string rest = path.substr(prefix.size());
        if (!rest.empty() && rest.find('/') == std::string::npos) out.insert(path);
    };
    for (const auto& [path, bytes] : s.files) take(path);
    for (const std::string& d : s.dirs) take(d);
    return {out.begin(), out.end()};
}

// The first folder, top first and each folder before the folders below it, in sorted order, that
// holds a file of exactly this name.
std::optional<std::string> place_of(const Staging& s, const std::string& folder, const std::string& name) {
    const std::string here = folder.empty() ? name : folder + "/" + name;
    if (s.files.contains(here)) return here;
    for (const std::string& child : children_of(s, folder))
        if (s.dirs.contains(child))
            if (auto found = place_of(s, child, name)) return found;
    return std::nullopt;
}

void add_tree(sevenz::Writer& writer, const Staging& s, const std::string& folder) {
    for (const std::string& child : children_of(s, folder)) {
        if (s.dirs.contains(child)) {
            writer.add_dir(child);
            add_tree(writer, s, child);
        } else {
            const Bytes& bytes = s.files.at(child);
            writer.add_file(child, bytes, sevenz::default_method(child));
        }
    }
}

Bytes bytes_of(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

[[noreturn]] void fail_writing(const fs::path& path, int error) {
    throw std::runtime_error("could not write " + path.string() + ": " + std::strerror(error));
}

// Writes the whole text and makes it durable before anything is renamed over an earlier copy.
void write_durably(const fs::path& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) fail_writing(path, errno);
    const char* at = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t put = ::write(fd, at, left);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            const int error = put < 0 ? errno : ENOSPC;
            ::close(fd);
            fail_writing(path, error);
        }
        at += put;
        left -= static_cast<std::size_t>(put);
    }
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        fail_writing(path, error);
    }
    if (::close(fd) != 0) fail_writing(path, errno);
}

void sync_folder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail_writing(folder, errno);
    const int synced = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (synced != 0) fail_writing(folder, error);
}

constexpr const char* kPartial = ".partial-";

// Clears what an export killed part way left beside `final_path` under its partial names. Another
// game exporting into the same folder right now keeps its own.
void clear_leftovers(const fs::path& final_path) {
    std::error_code ec;
    const std::string stem = final_path.filename().string() + kPartial;
    for (const fs::directory_entry& e : fs::directory_iterator(final_path.parent_path(), ec)) {
        const std::string name = e.path().filename().string();
        if (!name.starts_with(stem)) continue;
        const pid_t owner = static_cast<pid_t>(std::atol(name.c_str() + stem.size()));
        if (owner > 0 && owner != ::getpid() && ::kill(owner, 0) == 0) continue;
        fs::remove_all(e.path(), ec);
    }
}

fs::path partial_name(const fs::path& final_path) {
    fs::path out = final_path;
    out += kPartial + std::to_string(::getpid());
    return out;
}

constexpr const char* kPairFolder = "last_export";
constexpr const char* kLoose = "builder_export";
constexpr const char* kArchive = "new_assets.7z";

// Hard links (copies where the file system has none) of what `from` holds and `to` does not.
void link_missing(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (!fs::is_directory(from, ec)) return;
    for (const fs::directory_entry& e : fs::directory_iterator(from)) {
        const fs::path there = to / e.path().filename();
        if (fs::exists(fs::symlink_status(there))) continue;
        if (e.is_regular_file()) {
            fs::create_hard_link(e.path(), there, ec);
            if (!ec) continue;
        }
        fs::copy(e.path(), there, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
}

// The loose copies and the new archive of one export live together in one folder,
// data/last_export, which a new export builds whole beside it and swaps in by a single rename;
// data/builder_export and data/new_assets.7z are links into it. So a game killed or a disk filled
// part way leaves the last export as it was, its folder and its archive always from the same export.
class ExportPair {
  public:
    explicit ExportPair(fs::path data)
        : data_(std::move(data)), final_(data_ / kPairFolder), partial_(partial_name(final_)) {
        for (const char* name : {kPairFolder, kLoose, kArchive, "assets.7z"}) clear_leftovers(data_ / name);
        fs::remove_all(partial_);
        fs::create_directories(partial_ / kLoose);
    }
    ~ExportPair() {
        std::error_code ignored;
        if (!partial_.empty()) fs::remove_all(partial_, ignored);
    }
    ExportPair(const ExportPair&) = delete;
    ExportPair& operator=(const ExportPair&) = delete;

    void write(const std::string& name, const std::string& text) {
        write_durably(partial_ / kLoose / name, text);
    }
    fs::path archive() const { return partial_ / kArchive; }

    // Files of the developer's own in the old loose folder stay; so does the old archive when this
    // export made none.
    void commit() {
        adopt_loose_layout();
        link_missing(final_ / kLoose, partial_ / kLoose);
        std::error_code ec;
        if (!fs::exists(partial_ / kArchive) && fs::is_regular_file(final_ / kArchive, ec))
            link_missing(final_, partial_);
        sync_folder(partial_ / kLoose);
        sync_folder(partial_);
        keep_renamed_archive();
        if (export_seam) export_seam(kPairFolder);
        if (!fs::exists(final_)) {
            fs::rename(partial_, final_);
        } else if (::renameat2(AT_FDCWD, partial_.c_str(), AT_FDCWD, final_.c_str(), RENAME_EXCHANGE) != 0) {
            // A file system that cannot swap two folders in one step: the old one steps aside first.
            if (errno != EINVAL && errno != ENOSYS) fail_writing(final_, errno);
            fs::path aside = final_;
            aside += ".old-" + std::to_string(::getpid());
            fs::remove_all(aside);
            fs::rename(final_, aside);
            fs::rename(partial_, final_);
            partial_ = aside;
        }
        sync_folder(data_);
        fs::remove_all(partial_, ec);
        partial_.clear();
    }

  private:
    // An export from before the pair folder left data/builder_export and data/new_assets.7z as a
    // real folder and file (a link of the designer's in their place is replaced by the export's): they move into data/last_export as they are and become links, one after
    // the other, each link showing what the real one held, so the pair never changes on the way.
    // The links of a first export point at the folder the swap brings in.
    void adopt_loose_layout() {
        fs::create_directories(final_);
        for (const char* name : {kLoose, kArchive}) {
            const fs::path path = data_ / name;
            const fs::file_status st = fs::symlink_status(path);
            const fs::path own = fs::path(kPairFolder) / name;
            std::error_code ec;
            if (fs::is_symlink(st) && fs::read_symlink(path, ec) == own) continue;
            const fs::path kept = final_ / name;
            const fs::path link = partial_name(path);
            fs::remove_all(link);
            fs::create_symlink(own, link);
            if (fs::is_symlink(st)) {
                // A link of the designer's own (to the played archive, to a folder elsewhere) is
                // replaced, never followed: what it leads to is not the export's to write or keep.
                fs::rename(link, path);
                sync_folder(data_);
                continue;
            }
            if (fs::is_directory(st)) {
                fs::remove_all(kept);
                fs::create_directories(kept);
                link_missing(path, kept);
                sync_folder(kept);
                sync_folder(final_);
                if (::renameat2(AT_FDCWD, link.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) != 0)
                    fail_writing(path, errno);
                fs::remove_all(link);
            } else {
                if (fs::exists(st)) {
                    fs::remove(kept);
                    fs::create_hard_link(path, kept);
                    sync_folder(final_);
                }
                fs::rename(link, path);
            }
            sync_folder(data_);
        }
    }

    // A designer who renamed the link data/new_assets.7z to data/assets.7z plays a link into the
    // pair folder; the swap must not change the game's archive behind it, so it becomes the file.
    void keep_renamed_archive() {
        const fs::path game = data_ / "assets.7z";
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(game, ec))) return;
        const fs::path target = fs::weakly_canonical(game, ec);
        const fs::path inside = fs::weakly_canonical(final_, ec);
        if (ec || target.parent_path() != inside) return;
        const fs::path copy = partial_name(game);
        fs::remove(copy);
        fs::create_hard_link(target, copy);
        fs::rename(copy, game);
    }

    fs::path data_;
    fs::path final_;
    fs::path partial_;
};

Json table_of(const tables::Table& table) {
    Json out = Json::array();
    for (const Record& r : table) out.push_back(*r);
    return out;
}

}  // namespace

std::function<void(const std::string&)> export_seam;
// A test's seam, empty in play: a fresh process has it empty again.
const state_record::Register export_seam_state = GRAVINDOR_STATE(
    "builder::", Lasts::process, Stage::slots, [] { export_seam = nullptr; }, export_seam);

namespace {

// What the last export wrote, or what the builder's first opening found: the world of the data the
// game was started with, or of the last export, which a new game in this process builds on.
std::optional<std::vector<std::pair<std::string, Json>>> exported_as;
const state_record::Register exported_as_state = GRAVINDOR_STATE(
    "builder::(anonymous namespace)::", Lasts::process, Stage::slots, [] { exported_as.reset(); }, exported_as);

// Whether this process reads its world from the last export rather than from the game's archive,
// so the builder's first opening says so.
bool on_the_last_export = false;
const state_record::Register on_the_last_export_state = GRAVINDOR_STATE(
    "builder::(anonymous namespace)::", Lasts::process, Stage::slots, [] { on_the_last_export = false; },
    on_the_last_export);

bool same_bytes(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::file_size(a, ec) != fs::file_size(b, ec) || ec) return false;
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    return std::equal(std::istreambuf_iterator<char>(x), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(y));
}

}  // namespace

void go_on_from_the_last_export() {
    on_the_last_export = false;
    const fs::path exported = assets::archive_location().parent_path() / kArchive;
    std::error_code ec;
    if (!fs::is_regular_file(exported, ec) || same_bytes(exported, assets::archive_location())) return;
    try {
        (void)assets::open_archive(exported);
    } catch (const std::exception& e) {
        errlog::log("builder", "the last export, " + exported.generic_string() +
                                   ", cannot be read, so the world is read from assets.7z: " + e.what());
        return;
    }
    assets::read_world_from(exported);
    on_the_last_export = true;
}

bool unexported_building() {
    return exported_as && export_set() != *exported_as;
}

void note_world_found() {
    if (exported_as) return;
    exported_as = export_set();
    if (on_the_last_export)
        say("You are building on your last export, new_assets.7z in your data folder, which is not yet swapped in "
            "for assets.7z. What you export next adds to it.");
}

std::string json_text(const Json& content) {
    return pickle::to_json_text(PyValue::from_json(content));
}

Json world_for_export(const grid_map& loc) {
    Json record = Json::object();
    for (const auto& [key, value] : loc.info->items())
        if (key != "zone_base" && !key.starts_with('_')) record[key] = value;
    if (const auto* outdoor = dynamic_cast<const gravindor::overworld*>(&loc)) {
        record.erase("night_monsters");
        record.erase("night_monster_chance");
        for (const auto& [key, value] : outdoor->zone_base.items()) record[key] = value;
    }
    Json walls = Json::array();
    if (const Json* all = loc.find("walls"); all && all->is_array()) {
        for (const Json& w : *all) {
            const bool fixture = w.is_array() && w.size() > 2 && w[2].is_object() &&
                                 w[2].contains("fixture") && py::truthy(w[2].at("fixture"));
            if (!fixture) walls.push_back(w);
        }
    }
    record["walls"] = std::move(walls);
    if (record.contains("wall_holes") && record["wall_holes"].is_array() && !record["wall_holes"].empty()) {
        Json holes = Json::array();
        for (const Json& h : record["wall_holes"]) {
            const Json pair = Json::array({h.at(0), h.at(1)});
            if (std::find(holes.begin(), holes.end(), pair) == holes.end()) holes.push_back(pair);
        }
        record["wall_holes"] = std::move(holes);
    }
    // Records hold sound paths, never the sounds themselves, so nothing needs turning back.
    return record;
}

Json exit_for_export(const gravindor::exit& e) {
    Json out = e.dict ? *e.dict : Json::object();
    if (!out.contains("open_time")) out["open_time"] = nullptr;
    if (!out.contains("close_time")) out["close_time"] = nullptr;
    if (!out.contains("close_msg")) out["close_msg"] = "";
    return out;
}

Json obstacle_for_export(const gravindor::obstacle& o) {
    Json out = Json::object();
    out["id"] = o.id;
    if (o.dict)
        for (const auto& [key, value] : o.dict->items())
            if (key != "id") out[key] = value;
    return out;
}

std::vector<std::pair<std::string, Json>> export_set() {
    std::vector<std::pair<std::string, Json>> out;
    Json worlds = Json::array();
    for (const grid_map* loc : gravindor::world_list) worlds.push_back(world_for_export(*loc));
    out.emplace_back("worlds.json", std::move(worlds));
    for (const AssetKind& kind : ASSET_KINDS)
        out.emplace_back(std::string(kind.export_file), kind.exported());
    out.emplace_back("scenes.json", table_of(tables::scenes_list));
    Json monsters = Json::object();
    for (const tables::MonsterFamily& family : tables::beastuary)
        monsters[family.key] = table_of(family.monsters);
    out.emplace_back("monsters.json", std::move(monsters));
    out.emplace_back("quests.json", quests_for_export());
    out.emplace_back("hidden.json", table_of(tables::hidden_list));
    const Json catalogs = catalog_exports();
    for (const auto& [name, content] : catalogs.items()) {
        auto same = std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == name; });
        if (same != out.end())
            same->second = content;
        else
            out.emplace_back(name, content);
    }
    return out;
}

void keep_built_world() {
    std::vector<std::pair<std::string, Json>> files;
    for (const AssetKind& kind : ASSET_KINDS) files.emplace_back(std::string(kind.export_file), kind.exported());
    gravindor::take_exported_world(files);
}

void save_world_data() {
    for (grid_map* loc : gravindor::world_list) merge_patches(*loc);

    // Every text is made before any file is written, so a record that cannot be written changes nothing.
    const std::vector<std::pair<std::string, Json>> set = export_set();
    std::vector<std::string> texts;
    for (const auto& [name, content] : set) texts.push_back(json_text(content));

    // Nothing replaces the last export until everything of this one is written and synced: the
    // loose files and the archive are made together in a folder of their own, swapped in at the end.
    const fs::path data_path = window::rel_path("/data");
    fs::create_directories(data_path);
    ExportPair pair(data_path);
    for (std::size_t i = 0; i < set.size(); ++i) {
        pair.write(set[i].first, texts[i]);
        if (export_seam) export_seam(set[i].first);
    }

    Staging staging = read_staging(assets::archive_location());
    const std::vector<std::string> doubled = tidy_staging(staging);
    std::vector<std::string> missing;
    for (std::size_t i = 0; i < set.size(); ++i) {
        const std::string& name = set[i].first;
        std::optional<std::string> place = place_of(staging, "", name);
        const bool optional =
            std::find(OPTIONAL_FILES.begin(), OPTIONAL_FILES.end(), name) != OPTIONAL_FILES.end();
        if (!place && optional) {
            place = "assets/" + name;
            add_parents(staging, *place);
        }
        if (!place) {
            missing.push_back(name);
            continue;
        }
        staging.files[*place] = bytes_of(texts[i]);
    }
    if (!missing.empty()) {
        pair.commit();
        gravindor::take_exported_world(set);
        exported_as = set;
        say("Your assets.7z doesn't contain " + string_utilities::english_list(missing) +
            ", so new_assets.7z was not created. That usually means assets.7z is older than the game's "
            "code -- make sure assets.7z and stuff come from the same version. Your changes were still "
            "saved as loose json files in the game folder.");
        return;
    }

    {
        sevenz::WriteOptions options;
        options.password = build_settings::archive_password();
        options.encrypt_headers = true;
        // The writer syncs the whole archive before it takes its name in the new folder.
        sevenz::Writer writer(pair.archive(), options);
        add_tree(writer, staging, "");
        if (export_seam) export_seam("new_assets.7z");
        writer.commit();
    }
    pair.commit();
    gravindor::take_exported_world(set);
    exported_as = set;

    if (!doubled.empty())
        say("Your assets.7z kept " + string_utilities::english_list(doubled) +
            " in two places, one inside assets and one beside it. The extra copies were left out of "
            "new_assets.7z.");
    say("The changed files have been saved, and new_assets.7z has been built in your data folder. Loose "
        "copies of the json files are in data, builder_export. Review new_assets.7z, then swap it in for "
        "assets.7z whenever you're ready. You'll need to relaunch the game afterward to see the change.");
}

}  // namespace builder
