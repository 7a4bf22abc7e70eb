// Who includes whom among the game's folders. The folders stand as floors, as docs/ARCHITECTURE.md
// draws them in its table: a lower one never includes a higher one, and where it needs the higher
// one's work it declares a slot the higher one fills. The floors are read from the page and the
// includes from the sources as the build gathers them, so a new folder or a moved one is checked too.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <unistd.h>

#include "tests/floors/clang_pass.h"
#include "tests/floors/floors_page.h"
#include "tests/support/build_dirs.h"

namespace floors_test {
namespace {

using floors_page::folder_of;

namespace fs = std::filesystem;

const fs::path kRoot = GRAVINDOR_SOURCE_DIR;

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The game's folders, from the list the build makes its library of.
std::vector<std::string> game_folders() {
    const std::string cmake = read_all(kRoot / "CMakeLists.txt");
    std::smatch m;
    if (!std::regex_search(cmake, m, std::regex(R"(set\(GRAVINDOR_FOLDERS([^)]*)\))"))) return {};
    std::istringstream words(m[1].str());
    std::vector<std::string> folders;
    for (std::string w; words >> w;) folders.push_back(w);
    return folders;
}

struct Include {
    std::string file;  // relative to the root
    int line;
    std::string target;  // the file it resolves to, relative to the root: "folder/name.h"
};

// The folders an include is looked for in besides the includer's own (the build's -I folders
// inside the source folder, from its compile commands; the source folder itself when it has none).
std::vector<fs::path> include_paths(const fs::path& root) {
    std::vector<fs::path> paths;
    std::ifstream in(test_support::binary_dir() + "/compile_commands.json");
    if (in) {
        static const std::regex flag(R"((?:^|\s)-I\s*(\S+))");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::sregex_iterator it(text.begin(), text.end(), flag), end; it != end; ++it) {
            const fs::path p = fs::path((*it)[1].str()).lexically_normal();
            const std::string rel = p.lexically_relative(root).generic_string();
            if (!rel.empty() && !rel.starts_with("..") &&
                std::find(paths.begin(), paths.end(), p) == paths.end())
                paths.push_back(p);
        }
    }
    if (paths.empty()) paths.push_back(root);
    return paths;
}

// A path read as the file it names: a link as what it links to, so a header linked into one folder
// stands in the folder of the file it is, for the includes as for the namespaces.
fs::path followed(const fs::path& p) {
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : real;
}

// Every include of every file under `folder` of `root`, whatever its name ends in, in each form the
// preprocessor reads (quotes, angle brackets, a path that climbs out with ../), each resolved as the
// compiler resolves it: a quoted one from the includer's own folder first, then the include paths.
// An include found nowhere under the root (the system's, a library's) is no arrow between folders.
std::vector<Include> includes_in(const fs::path& root, const std::string& folder,
                                 const std::vector<fs::path>& paths) {
    static const std::regex include_line(R"re(^\s*#\s*include\s*(["<])([^">]+)[">])re");
    std::vector<Include> found;
    const fs::path dir = root / folder;
    if (!fs::is_directory(dir)) return found;
    std::vector<fs::path> files;
    // A link is read where the file it names stands.
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && !e.is_symlink()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::string text;
        for (int n = 1; std::getline(in, text); ++n) {
            std::smatch m;
            if (!std::regex_search(text, m, include_line)) continue;
            std::vector<fs::path> where;
            if (m[1] == "\"") where.push_back(path.parent_path());
            where.insert(where.end(), paths.begin(), paths.end());
            for (const fs::path& w : where) {
                const fs::path candidate = (w / m[2].str()).lexically_normal();
                std::error_code ec;
                if (!fs::is_regular_file(candidate, ec)) continue;
                const std::string rel = followed(candidate).lexically_relative(followed(root)).generic_string();
                if (!rel.empty() && !rel.starts_with(".."))
                    found.push_back({fs::relative(path, root).generic_string(), n, rel});
                break;
            }
        }
    }
    return found;
}

// A unit as the preprocessor reads it: the folder its command runs in, its source, and the flags
// that find its includes (the definitions among them, which a computed include may name).
struct Unit {
    fs::path directory;
    fs::path source;
    std::string flags;
};

// The units of the build's compile commands, each with its command's flags but its compiler, its
// output and its -c.
std::vector<Unit> build_units() {
    std::vector<Unit> out;
    std::ifstream in(test_support::binary_dir() + "/compile_commands.json");
    if (!in) return out;
    static const std::regex output(R"((^|\s)-o\s+\S+)"), compile(R"((^|\s)-c\s+\S+)"), compiler(R"(^\S+)");
    for (const nlohmann::json& c : nlohmann::json::parse(in)) {
        std::string flags = c.at("command").get<std::string>();
        flags = std::regex_replace(flags, output, " ");
        flags = std::regex_replace(flags, compile, " ");
        flags = std::regex_replace(flags, compiler, "");
        out.push_back({c.at("directory").get<std::string>(), c.at("file").get<std::string>(), flags});
    }
    return out;
}

bool have_clang() {
    return std::system("command -v clang++ >/dev/null 2>&1") == 0;
}

// Every include the preprocessor reads in the given units, under `root`, each with the file that
// includes it: clang's tree of included files (-H), with the includes a guard or #pragma once skips
// (-fshow-skipped-includes), so a computed include (`#define H "menus/menus.h"` then `#include H`)
// is read as the compiler resolves it. A few units at a time; no line is known, so each is line 0.
std::vector<Include> preprocessed_includes(const fs::path& root, const std::vector<Unit>& units) {
    std::vector<Include> found;
    std::mutex guard;
    std::atomic<std::size_t> next{0};
    static const std::regex entry(R"(^(\.+) (.+)$)");
    const std::string build = fs::path(test_support::binary_dir()).lexically_normal().generic_string();
    const auto rel = [&](const fs::path& dir, const std::string& path) -> std::string {
        const fs::path p = (fs::path(path).is_absolute() ? fs::path(path) : dir / path).lexically_normal();
        if (p.generic_string().starts_with(build + "/")) return {};
        const std::string r = followed(p).lexically_relative(followed(root)).generic_string();
        return r.empty() || r.starts_with("..") ? std::string() : r;
    };
    std::vector<std::thread> pool;
    for (unsigned j = 0; j < std::max(1u, std::thread::hardware_concurrency()); ++j)
        pool.emplace_back([&] {
            for (std::size_t i = next++; i < units.size(); i = next++) {
                const Unit& u = units[i];
                const std::string out = clang_pass::run(
                    "cd '" + u.directory.string() + "' && clang++ " + u.flags +
                    " -E -H -fshow-skipped-includes -o /dev/null '" + u.source.string() + "' 2>&1");
                std::vector<std::string> stack = {rel(u.directory, u.source.string())};
                std::vector<Include> mine;
                std::istringstream lines(out);
                for (std::string line; std::getline(lines, line);) {
                    std::smatch m;
                    if (!std::regex_match(line, m, entry)) continue;
                    const std::size_t depth = m[1].length();
                    if (depth > stack.size()) continue;  // not clang's tree
                    stack.resize(depth);
                    const std::string target = rel(u.directory, m[2]);
                    if (!stack.back().empty() && !target.empty()) mine.push_back({stack.back(), 0, target});
                    stack.push_back(target);
                }
                std::lock_guard<std::mutex> lock(guard);
                found.insert(found.end(), mine.begin(), mine.end());
            }
        });
    for (std::thread& t : pool) t.join();
    std::sort(found.begin(), found.end(), [](const Include& a, const Include& b) {
        return std::tie(a.file, a.target) < std::tie(b.file, b.target);
    });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const Include& a, const Include& b) {
                                return a.file == b.file && a.target == b.target;
                            }),
                found.end());
    return found;
}

// A named arrow: a file under `from` (a folder, or one file) including something under `to` (a
// folder, or one header; empty: anything outside `from`'s folder).
struct Arrow {
    const char* from;
    const char* to;
    const char* why;
};

// The includes that climb and stay, each to a table or a description a lower floor reads.
// docs/ARCHITECTURE.md lists the same ones.
const Arrow kClimbingKept[] = {
    {"world/fixture_walls.cpp", "props/fixtures.h",
     "the walls of solid fixtures are made from the fixture kinds table and its readers"},
    {"world_sound/fixtures.cpp", "props/fixtures.h",
     "the fixtures on the map take their kinds, rectangles, names, texts and sounds from the kinds table"},
    {"world_sound/fixtures.cpp", "props/hangings.h",
     "the hangings on the map take their kinds, labels, faces and texts from its tables"},
    {"story/triggers.cpp", "props/fixtures.h",
     "a trigger on a fixture reads its rectangle (fixtures::rect_of)"},
    {"sensing/geometry.cpp", "props/hangings.h",
     "the faces of hangings (FACE_VEC) and the barrier styles (BARRIER_LABEL) are tables of props/"},
    {"props/scenery_build.cpp", "builder/structures.h",
     "the builder's wall structures are plain descriptions"},
    {"view3d/wall_styles.h", "builder/structures.h", "the wall styles are the builder's structures::Style"},
    {"view3d/map_info.cpp", "builder/structures.h", "a wall's key (structures::wall_key) names its style"},
};

// Arrows within one floor that were turned the right way up once and must not come back.
const Arrow kWithinFloor[] = {
    {"base", "", "base/ is the floor: it includes nothing but itself"},
    {"props", "view3d/renderer.h", "the renderer stands on props/: the sky's dome is props/sky_dome.h"},
    {"world", "menus/", "the menus stand on the world: placed things ask them through hooks::"},
};

bool under(const std::string& path, const std::string& prefix) {
    if (prefix.empty()) return false;
    if (path == prefix) return true;
    const std::string dir = prefix.back() == '/' ? prefix : prefix + "/";
    return path.rfind(dir, 0) == 0;
}

bool drawn(const Arrow& a, const Include& inc) {
    if (!under(inc.file, a.from)) return false;
    const std::string to = a.to;
    if (to.empty()) return folder_of(inc.target) != folder_of(inc.file);
    return inc.target == to || under(inc.target, to);
}

class Floors : public ::testing::Test {
  protected:
    const floors_page::Page page = floors_page::read_architecture();
    const std::vector<std::string> folders = game_folders();
};

TEST_F(Floors, the_page_places_every_folder_the_build_has_and_no_other) {
    ASSERT_GE(page.floors.size(), 2u)
        << "docs/ARCHITECTURE.md has no table of floors under \"## The floors\"";
    ASSERT_FALSE(folders.empty()) << "no GRAVINDOR_FOLDERS in CMakeLists.txt";
    std::map<std::string, int> placed;
    for (const floors_page::Floor& f : page.floors)
        for (const std::string& folder : f.folders) ++placed[folder];
    for (const std::string& folder : page.above) ++placed[folder];
    for (const auto& [folder, times] : placed)
        EXPECT_EQ(times, 1) << folder << "/ is placed on " << times << " floors of the page";
    for (const std::string& folder : folders) {
        const std::optional<std::size_t> floor = floors_page::floor_of(page, folder);
        EXPECT_TRUE(floor && *floor < page.floors.size())
            << folder << "/ is a folder of GRAVINDOR_FOLDERS that the page's table of floors does not place";
    }
    for (const floors_page::Floor& f : page.floors)
        for (const std::string& folder : f.folders)
            EXPECT_NE(std::find(folders.begin(), folders.end(), folder), folders.end())
                << folder << "/ stands on " << f.name
                << " in the page's table, but the build has no such folder";
    EXPECT_FALSE(page.above.empty()) << "the page places no folders above the floors";
    for (const std::string& folder : page.above)
        EXPECT_TRUE(fs::is_directory(kRoot / folder)) << folder << "/, placed above the floors, is not there";
}

// What the includes of `folders` under `root` draw against the page: one line for each include of
// a higher floor that is not kept, each arrow within a floor that must not come back, and each kept
// include no longer there; `scanned` counts the includes read, `empty` names the folders with none.
struct Reading {
    std::vector<std::string> faults;
    std::size_t scanned = 0;
    std::vector<std::string> empty;
};
// `preprocessed` adds the includes the preprocessor read that no line of the sources spells.
template <std::size_t N>
Reading read_floors(const fs::path& root, const floors_page::Page& page,
                    const std::vector<std::string>& folders, const Arrow (&kept_arrows)[N],
                    const std::vector<Include>& preprocessed) {
    Reading out;
    const std::vector<fs::path> paths = include_paths(root);
    std::map<std::pair<std::string, std::string>, bool> kept_seen;
    for (const Arrow& a : kept_arrows)
        if (a.from) kept_seen[{a.from, a.to}] = false;
    for (const std::string& folder : folders) {
        const std::optional<std::size_t> here = floors_page::floor_of(page, folder);
        if (!here) continue;  // told by the case that places the folders
        std::vector<Include> includes = includes_in(root, folder, paths);
        std::set<std::pair<std::string, std::string>> spelled;
        for (const Include& inc : includes) spelled.insert({inc.file, inc.target});
        for (const Include& inc : preprocessed)
            if (folder_of(inc.file) == folder && !spelled.contains({inc.file, inc.target}))
                includes.push_back(inc);
        if (includes.empty()) out.empty.push_back(folder);
        out.scanned += includes.size();
        for (const Include& inc : includes) {
            const std::string at =
                inc.file +
                (inc.line > 0 ? ":" + std::to_string(inc.line) : " (as the preprocessor reads it)") +
                " includes \"" + inc.target + "\"";
            for (const Arrow& a : kWithinFloor)
                if (drawn(a, inc)) out.faults.push_back(at + ": " + a.why);
            const std::optional<std::size_t> there = floors_page::floor_of(page, folder_of(inc.target));
            if (!there) {
                // A header at the root or in a folder the table does not place would let any floor
                // reach any other through it unseen.
                out.faults.push_back(at + ", a file on no floor of the page");
                continue;
            }
            if (*there <= *here) continue;
            auto kept = kept_seen.find({inc.file, inc.target});
            if (kept != kept_seen.end()) {
                kept->second = true;
                continue;
            }
            out.faults.push_back(at + ", which climbs: " + folder + "/ stands on " +
                                 floors_page::floor_name(page, *here) + ", " + folder_of(inc.target) +
                                 "/ above it on " + floors_page::floor_name(page, *there));
        }
    }
    for (const auto& [arrow, seen] : kept_seen)
        if (!seen)
            out.faults.push_back(
                arrow.first + " including \"" + arrow.second +
                "\" is kept as a climbing include, but it is no longer there or no longer climbs");
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += "  " + l + "\n";
    return out;
}

TEST_F(Floors, no_folder_includes_one_that_stands_above_it) {
    ASSERT_GE(page.floors.size(), 2u)
        << "docs/ARCHITECTURE.md has no table of floors under \"## The floors\"";
    // An arrow over a folder that is gone, or a scan that finds nothing, would pass on any tree.
    for (const Arrow& a : kWithinFloor)
        EXPECT_NE(std::find(folders.begin(), folders.end(), folder_of(a.from)), folders.end())
            << a.from << "/ is not among the game's folders in CMakeLists.txt";
    if (!have_clang() && clang_pass::in_ci())
        ADD_FAILURE() << "clang++ is not installed, and CI reads the includes as its preprocessor does";
    const std::vector<Include> preprocessed =
        have_clang() ? preprocessed_includes(kRoot, build_units()) : std::vector<Include>{};
    if (have_clang()) {
        EXPECT_GT(preprocessed.size(), 1000u)
            << "the preprocessor read almost nothing: is compile_commands.json there?";
    }
    const Reading reading = read_floors(kRoot, page, folders, kClimbingKept, preprocessed);
    EXPECT_TRUE(reading.faults.empty()) << joined(reading.faults);
    EXPECT_TRUE(reading.empty.empty()) << "folders with no includes to read:\n" << joined(reading.empty);
    EXPECT_GT(reading.scanned, 1000u);
}

// A small tree with one planted include of each form that climbs or crosses: angle brackets, a path
// out through ../, a name the includer's own folder holds, files that are neither .h nor .cpp, a
// header of the includer's folder that is a link to the menus', and a computed include that only the
// preprocessor reads, each of the tree's units preprocessed as the
// build's are.
TEST_F(Floors, every_include_form_the_compiler_resolves_is_read_in_every_file_a_folder_holds) {
    if (!have_clang()) {
        if (clang_pass::in_ci()) FAIL() << "clang++ is not installed, and CI reads the includes as its preprocessor does";
        GTEST_SKIP() << "clang++ is not installed";
    }
    const fs::path tree = kRoot / "tests/floors/fixtures/includes";
    const std::vector<std::string> fixture_folders = {"world", "menus",   "sensing", "view3d",
                                                      "audio", "builder", "update"};
    const Arrow kept[] = {{"sensing/kept.inc", "view3d/renderer.h", "a kept include the tree keeps"},
                          {"audio/gone.cpp", "builder/builder.h", "kept, but the tree has no such include"}};
    std::vector<Unit> units;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(tree))
        if (e.path().extension() == ".cpp")
            units.push_back({tree, e.path(), "-std=c++20 -I'" + tree.string() + "'"});
    const Reading reading =
        read_floors(tree, page, fixture_folders, kept, preprocessed_includes(tree, units));
    const std::vector<std::string> planted = {
        "update/computed.cpp (as the preprocessor reads it) includes \"menus/menus.h\", which climbs",
        "world/angle.cpp:3 includes \"menus/menus.h\": the menus stand on the world",
        "sensing/up.hpp:4 includes \"view3d/renderer.h\", which climbs",
        "audio/angle.ipp:2 includes \"builder/builder.h\", which climbs",
        "audio/mixer.tcc:2 includes \"view3d/renderer.h\", which climbs",
        "audio/linked.ipp:3 includes \"menus/menus.h\", which climbs",
        "audio/gone.cpp including \"builder/builder.h\" is kept as a climbing include, but it is no longer "
        "there",
        "world/looks.cpp:4 includes \"shared_looks.h\", a file on no floor",
        "world/looks.cpp:5 includes \"content/looks/looks.h\", a file on no floor",
    };
    for (const std::string& p : planted)
        EXPECT_TRUE(std::any_of(reading.faults.begin(), reading.faults.end(),
                                [&](const std::string& f) { return f.starts_with(p); }))
            << "not caught: " << p << "\nfound:\n"
            << joined(reading.faults);
    EXPECT_EQ(reading.faults.size(), planted.size()) << joined(reading.faults);
}

TEST_F(Floors, the_page_lists_the_climbing_includes_that_are_kept) {
    std::set<std::pair<std::string, std::string>> kept, listed(page.climbing.begin(), page.climbing.end());
    for (const Arrow& a : kClimbingKept) kept.insert({a.from, a.to});
    EXPECT_EQ(listed.size(), page.climbing.size()) << "the page lists one climbing include twice";
    for (const auto& [file, header] : kept)
        EXPECT_TRUE(listed.contains({file, header}))
            << file << " including " << header << " is kept here, but docs/ARCHITECTURE.md does not list it";
    for (const auto& [file, header] : listed)
        EXPECT_TRUE(kept.contains({file, header})) << "docs/ARCHITECTURE.md lists " << file << " including "
                                                   << header << ", which this test does not keep";
}


// ---- The namespaces of the floors ----

// A file's text with its comments, its string and character literals and its preprocessor lines
// blanked, its lines kept: what is left is what the compiler reads as code. A macro's body is kept,
// read where it is defined: what it names is named wherever it is used.
std::string code_of(const std::string& text) {
    std::string out = text;
    std::size_t i = 0;
    const auto blank = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to && k < out.size(); ++k)
            if (out[k] != '\n') out[k] = ' ';
    };
    bool line_start = true;
    while (i < out.size()) {
        const char c = out[i];
        if (c == '\n') {
            line_start = true;
            ++i;
            continue;
        }
        if (line_start && c == '#') {
            std::size_t end = i;
            while (end < out.size() && !(out[end] == '\n' && out[end - 1] != '\\')) ++end;
            // "#define NAME(params) body": the head is blanked, the body read on as code.
            static const std::regex define(R"(^#\s*define\s+\w+(\([^)]*\))?)");
            std::smatch m;
            const std::string directive = out.substr(i, end - i);
            if (std::regex_search(directive, m, define)) {
                blank(i, i + m.length(0));
                for (std::size_t k = i + m.length(0); k < end; ++k)
                    if (out[k] == '\\' && k + 1 < out.size() && out[k + 1] == '\n') out[k] = ' ';
                i += m.length(0);
                line_start = false;
                continue;
            }
            blank(i, end);
            i = end;
            continue;
        }
        if (c != ' ' && c != '\t') line_start = false;
        if (c == '/' && i + 1 < out.size() && out[i + 1] == '/') {
            const std::size_t end = out.find('\n', i);
            blank(i, end == std::string::npos ? out.size() : end);
            i = end == std::string::npos ? out.size() : end;
        } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '*') {
            const std::size_t end = out.find("*/", i + 2);
            const std::size_t stop = end == std::string::npos ? out.size() : end + 2;
            blank(i, stop);
            i = stop;
        } else if (c == 'R' && i + 1 < out.size() && out[i + 1] == '"' &&
                   (i == 0 || !(std::isalnum(static_cast<unsigned char>(out[i - 1])) || out[i - 1] == '_'))) {
            const std::size_t open = out.find('(', i + 2);
            if (open == std::string::npos) break;
            const std::string close = ")" + out.substr(i + 2, open - i - 2) + "\"";
            const std::size_t end = out.find(close, open);
            const std::size_t stop = end == std::string::npos ? out.size() : end + close.size();
            blank(i, stop);
            i = stop;
        } else if (c == '"' || (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(out[i - 1]))))) {
            // A quote after a digit is a digit separator (1'000), no character literal.
            std::size_t end = i + 1;
            while (end < out.size() && out[end] != c && out[end] != '\n') end += out[end] == '\\' ? 2 : 1;
            blank(i, end + 1);
            i = end + 1;
        } else {
            ++i;
        }
    }
    return out;
}

// What one file says of namespaces: each it declares something directly in, and each qualified
// name or using directive it spells with the namespace it stands in, each with its first line.
struct NamespaceWords {
    std::map<std::string, int> declares;  // "gravindor::hooks": line
    std::set<std::string> opened;         // every namespace it opens, each enclosing one too
    struct Name {
        std::vector<std::string> parts;  // "gravindor", "talk"
        bool global = false;             // spelled from the global namespace: ::gravindor::talk
        std::string within;              // the namespace it stands in
        int line = 0;
    };
    std::vector<Name> names;
};

NamespaceWords namespace_words(const std::string& text) {
    struct Token {
        std::string text;
        int line;
    };
    std::vector<Token> tokens;
    const std::string code = code_of(text);
    int line = 1;
    for (std::size_t i = 0; i < code.size();) {
        const char c = code[i];
        if (c == '\n') ++line, ++i;
        else if (std::isspace(static_cast<unsigned char>(c))) ++i;
        else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::size_t end = i;
            while (end < code.size() && (std::isalnum(static_cast<unsigned char>(code[end])) || code[end] == '_')) ++end;
            tokens.push_back({code.substr(i, end - i), line});
            i = end;
        } else if (c == ':' && i + 1 < code.size() && code[i + 1] == ':') {
            tokens.push_back({"::", line});
            i += 2;
        } else {
            tokens.push_back({std::string(1, c), line});
            ++i;
        }
    }
    const auto is_name = [](const std::string& t) {
        return !t.empty() && (std::isalpha(static_cast<unsigned char>(t[0])) || t[0] == '_');
    };
    NamespaceWords out;
    struct Scope {
        std::string ns;  // the namespace code in it stands in ("" the global one)
        bool is_namespace;
    };
    std::vector<Scope> scopes;
    const auto within = [&] { return scopes.empty() ? std::string() : scopes.back().ns; };
    // A chain of names from `i`: a::b::c, returned with the index after it.
    const auto chain = [&](std::size_t i, NamespaceWords::Name& name) {
        if (i < tokens.size() && tokens[i].text == "::") name.global = true, ++i;
        while (i < tokens.size() && is_name(tokens[i].text)) {
            name.parts.push_back(tokens[i].text);
            if (i + 1 < tokens.size() && tokens[i + 1].text == "::") i += 2;
            else return i + 1;
        }
        return i;
    };
    for (std::size_t i = 0; i < tokens.size();) {
        const Token& t = tokens[i];
        if (t.text == "namespace") {
            NamespaceWords::Name name;
            name.within = within();
            name.line = t.line;
            std::size_t next = chain(i + 1, name);
            if (next < tokens.size() && tokens[next].text == "{") {
                std::string ns = within();
                for (const std::string& p : name.parts) {
                    if (p == "inline") continue;
                    ns += (ns.empty() ? "" : "::") + p;
                    out.opened.insert(ns);
                }
                scopes.push_back({ns, true});
                i = next + 1;
                continue;
            }
            if (next < tokens.size() && tokens[next].text == "=") {
                // An alias names what it stands for: namespace v = view3d;
                NamespaceWords::Name target;
                target.within = within();
                target.line = t.line;
                next = chain(next + 1, target);
                if (!target.parts.empty()) out.names.push_back(target);
            } else if (!name.parts.empty()) {
                out.names.push_back(name);  // using namespace gravindor;
            }
            i = next;
            continue;
        }
        if (t.text == "{") {
            scopes.push_back({within(), false});
            ++i;
            continue;
        }
        if (t.text == "}") {
            if (!scopes.empty()) scopes.pop_back();
            ++i;
            continue;
        }
        if (!scopes.empty() && scopes.back().is_namespace && !scopes.back().ns.empty() && t.text != ";" &&
            t.text != "inline")
            out.declares.emplace(scopes.back().ns, t.line);
        if (t.text == "::" || is_name(t.text)) {
            NamespaceWords::Name name;
            name.within = within();
            name.line = t.line;
            const std::size_t next = chain(i, name);
            // A member's name after . or -> is the object's, no namespace's.
            const bool member = i > 0 && (tokens[i - 1].text == "." || tokens[i - 1].text == ">");
            if (!member && (name.parts.size() > 1 || (name.global && !name.parts.empty()))) out.names.push_back(name);
            i = std::max(next, i + 1);
            continue;
        }
        ++i;
    }
    return out;
}

// The namespace a spelled name reaches, looked up as the compiler would from where it stands (the
// innermost enclosing namespace first), as far down the chain as `opened` has namespaces; empty
// when it reaches none (std::, a class's member).
std::string namespace_named(const NamespaceWords::Name& name, const std::set<std::string>& opened) {
    std::vector<std::string> bases;
    if (!name.global)
        for (std::string ns = name.within; !ns.empty();) {
            bases.push_back(ns);
            const std::size_t at = ns.rfind("::");
            ns = at == std::string::npos ? std::string() : ns.substr(0, at);
        }
    bases.push_back("");
    for (const std::string& base : bases) {
        std::string reached = base.empty() ? name.parts[0] : base + "::" + name.parts[0];
        if (!opened.contains(reached)) continue;
        for (std::size_t k = 1; k < name.parts.size(); ++k) {
            const std::string deeper = reached + "::" + name.parts[k];
            if (!opened.contains(deeper)) break;
            reached = deeper;
        }
        return reached;
    }
    return {};
}

bool is_header(const fs::path& path) {
    return path.extension() != ".cpp";
}

// Every file the folders of `root` hold, from the root down, with its text.
std::map<std::string, std::string> texts_of(const fs::path& root, const std::vector<std::string>& folders) {
    std::map<std::string, std::string> out;
    for (const std::string& folder : folders) {
        if (!fs::is_directory(root / folder)) continue;
        // A link is read where the file it names stands, as the includes read it.
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(root / folder))
            if (e.is_regular_file() && !e.is_symlink())
                out[fs::relative(e.path(), root).generic_string()] = read_all(e.path());
    }
    return out;
}

// The namespaces of the folders against the floors: a namespace stands on the lowest floor where
// one folder declares in it in both a header and a source (.cpp), as the folder owning it does (a
// header declaring it by hand, or a source declaring what it calls, owns nothing). A file that
// declares in one standing on a higher floor than its folder's, or names one, fails, unless it
// reaches through its includes a header that declares in that namespace (an include that climbs
// is the include check's to judge, a kept one allowed there). So a platform header whose inline
// function calls the rules, or the rules declaring by hand an interface the view fills, are read
// though nothing includes upwards and no symbol climbs.
std::vector<std::string> namespace_faults(const fs::path& root, const floors_page::Page& page,
                                          const std::vector<std::string>& folders) {
    const std::map<std::string, std::string> texts = texts_of(root, folders);
    std::map<std::string, NamespaceWords> words;
    std::set<std::string> opened;
    std::map<std::string, std::map<std::string, std::pair<bool, bool>>> declaring;  // namespace: folder: header, source
    for (const auto& [file, text] : texts) {
        const NamespaceWords& w = words[file] = namespace_words(text);
        opened.insert(w.opened.begin(), w.opened.end());
        for (const auto& [ns, line] : w.declares) {
            auto& [header, source] = declaring[ns][folder_of(file)];
            (is_header(file) ? header : source) = true;
        }
    }
    std::map<std::string, std::size_t> stands;  // namespace: its floor
    for (const auto& [ns, by_folder] : declaring)
        for (const auto& [folder, kinds] : by_folder) {
            const std::optional<std::size_t> floor = floors_page::floor_of(page, folder);
            if (!floor || !kinds.first || !kinds.second) continue;
            auto [it, added] = stands.emplace(ns, *floor);
            if (!added) it->second = std::min(it->second, *floor);
        }
    std::map<std::string, std::set<std::string>> includes;
    const std::vector<fs::path> paths = include_paths(root);
    for (const std::string& folder : folders)
        for (const Include& inc : includes_in(root, folder, paths)) includes[inc.file].insert(inc.target);
    // The files each file reaches through its includes, itself among them.
    std::map<std::string, std::set<std::string>> reached;
    for (const auto& [file, w] : words) {
        std::set<std::string>& seen = reached[file] = {file};
        std::vector<std::string> todo = {file};
        while (!todo.empty()) {
            const std::string f = todo.back();
            todo.pop_back();
            for (const std::string& t : includes[f])
                if (seen.insert(t).second) todo.push_back(t);
        }
    }
    std::vector<std::string> out;
    for (const auto& [file, w] : words) {
        const std::optional<std::size_t> here = floors_page::floor_of(page, folder_of(file));
        if (!here) continue;
        std::map<std::string, std::pair<int, bool>> climbing;  // namespace: first line, declared there
        const auto seen = [&](const std::string& ns, int line, bool declares) {
            const auto s = stands.find(ns);
            if (s == stands.end() || s->second <= *here) return;
            for (const std::string& header : reached[file])
                if (header != file && words.contains(header) && words.at(header).declares.contains(ns)) return;
            auto [it, added] = climbing.emplace(ns, std::make_pair(line, declares));
            if (!added && line < it->second.first) it->second = {line, declares};
        };
        for (const auto& [ns, line] : w.declares) seen(ns, line, true);
        for (const NamespaceWords::Name& n : w.names)
            if (const std::string ns = namespace_named(n, opened); !ns.empty()) seen(ns, n.line, false);
        for (const auto& [ns, place] : climbing)
            out.push_back(file + ":" + std::to_string(place.first) + (place.second ? " declares in " : " names ") +
                          ns + "::, which stands on " + floors_page::floor_name(page, stands.at(ns)) + ", above " +
                          folder_of(file) + "/ on " + floors_page::floor_name(page, *here) +
                          ", with no include of a header declaring in it");
    }
    return out;
}

TEST_F(Floors, no_file_declares_in_or_names_a_namespace_of_a_higher_floor_without_its_header) {
    const std::vector<std::string> faults = namespace_faults(kRoot, page, folders);
    EXPECT_TRUE(faults.empty()) << joined(faults);
}

// A small tree with a plant of each way round the includes: an inline function of a platform
// header calling the rules' fasttalk, which only its includer in world/ declares, and one calling it
// through a macro of its header; a platform header
// declaring the rules' talk by hand; a platform source declaring fasttalk weakly (in another folder:
// a folder declaring in a namespace in a header and a source owns it); an interface of the view declared by hand in the rules and
// held there as a pointer the view sets. Left alone: the platform naming the ground's namespace
// nested in the rules' one, and the rules' names in its comments and texts; the rules naming the
// platform's namespace; a rules source naming the props' namespace through the header declaring it.
TEST_F(Floors, a_namespace_of_a_higher_floor_declared_or_named_without_its_header_is_caught) {
    const fs::path tree = kRoot / "tests/floors/fixtures/namespaces";
    const std::vector<std::string> faults =
        namespace_faults(tree, page, {"base", "audio", "window", "core", "world", "sensing", "props", "view3d"});
    const std::vector<std::string> planted = {
        "window/fast.cpp:4 declares in gravindor::, which stands on " + page.floors.at(2).name,
        "audio/quick_words.h:5 names gravindor::, which stands on " + page.floors.at(2).name,
        "audio/say_now.h:4 declares in gravindor::, which stands on " + page.floors.at(2).name,
        "audio/say_soon.h:4 names gravindor::, which stands on " + page.floors.at(2).name,
        "sensing/map_marks.h:4 declares in view3d::, which stands on " + page.floors.at(3).name,
    };
    for (const std::string& p : planted)
        EXPECT_TRUE(std::any_of(faults.begin(), faults.end(), [&](const std::string& f) { return f.starts_with(p); }))
            << "not caught: " << p << "\nfound:\n" << joined(faults);
    EXPECT_EQ(faults.size(), planted.size()) << joined(faults);
}


// ---- The floors as the compiler and the linker see them ----

// An object the build compiles of the game's sources: the unit it compiles, the sources the unit
// holds (a unity unit includes several), each from the root down, and the folder they stand in.
struct Object {
    std::string object;  // absolute
    std::string unit;    // absolute
    std::vector<std::string> sources;
    std::set<std::string> folders;  // one, unless a unit joins two
};

// Sources the build generates, which stand in no folder of the tree, each with the folder of the
// header it defines.
const std::pair<const char*, const char*> kGenerated[] = {
    {"generated/build_settings.cpp", "base"},
};

// The sources a unit holds: its own file, or for a unity unit every file it includes, each from
// the root down; a generated source by the folder kGenerated gives it (empty: none does).
std::vector<std::string> sources_of_unit(const fs::path& unit, const fs::path& root, const fs::path& build) {
    const auto rel = [&](const fs::path& p) -> std::string {
        const std::string in_build = p.lexically_normal().lexically_relative(build).generic_string();
        for (const auto& [generated, folder] : kGenerated)
            if (in_build == generated) return std::string(folder) + "/(" + generated + ")";
        const std::string r = p.lexically_normal().lexically_relative(root).generic_string();
        return r.empty() || r.starts_with("..") ? "(outside the tree) " + p.generic_string() : r;
    };
    std::vector<std::string> out;
    if (unit.extension() != ".cxx") return {rel(unit)};
    std::ifstream in(unit);
    static const std::regex included(R"re(^#include "([^"]+)")re");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, included)) out.push_back(rel(m[1].str()));
    }
    return out;
}

// The objects of the game's library and of the program's own main, from the build's compile commands.
std::vector<Object> game_objects() {
    std::vector<Object> out;
    std::ifstream in(test_support::binary_dir() + "/compile_commands.json");
    if (!in) return out;
    static const std::regex output(R"((?:^|\s)-o\s+(\S+))");
    const fs::path build = fs::path(test_support::binary_dir()).lexically_normal();
    for (const nlohmann::json& c : nlohmann::json::parse(in)) {
        const std::string command = c.at("command").get<std::string>();
        std::smatch m;
        if (!std::regex_search(command, m, output)) continue;
        fs::path object = m[1].str();
        if (object.is_relative()) object = fs::path(c.at("directory").get<std::string>()) / object;
        const std::string o = object.lexically_normal().generic_string();
        if (o.find("/CMakeFiles/gravindor_objects.dir/") == std::string::npos &&
            o.find("/CMakeFiles/gravindor.dir/") == std::string::npos)
            continue;
        Object obj{o, c.at("file").get<std::string>(), {}, {}};
        obj.sources = sources_of_unit(obj.unit, kRoot, build);
        for (const std::string& src : obj.sources) obj.folders.insert(folder_of(src));
        out.push_back(std::move(obj));
    }
    return out;
}

// What one unit joins that it should not: the folders of its sources when they are more than one,
// and sources on no floor of the page.
std::vector<std::string> unit_faults(const Object& o, const floors_page::Page& page) {
    std::vector<std::string> out;
    std::string list;
    for (const std::string& src : o.sources) list += (list.empty() ? "" : ", ") + src;
    if (o.folders.size() > 1)
        out.push_back(o.unit + " joins " + std::to_string(o.folders.size()) + " folders (" + list +
                      "): a file there may call another folder without including it");
    for (const std::string& src : o.sources)
        if (!floors_page::floor_of(page, folder_of(src)) || src.starts_with("(outside"))
            out.push_back(src + ", compiled in " + o.unit + ", stands on no floor of the page");
    return out;
}

// One symbol of an object, as nm lists it, demangled.
struct Symbols {
    std::set<std::string> defined;    // global definitions, strong or weak
    std::set<std::string> strong;     // the strong ones among them, which a weak one gives way to
    std::set<std::string> undefined;  // what it needs from another object
};

Symbols symbols_of(const std::string& object) {
    Symbols out;
    static const std::regex line(R"(^([0-9a-f]*)\s+([A-Za-z])\s+(.+)$)");
    std::istringstream lines(clang_pass::run("nm -C -g '" + object + "' 2>/dev/null"));
    for (std::string l; std::getline(lines, l);) {
        std::smatch m;
        if (!std::regex_match(l, m, line)) continue;
        const char type = m[2].str()[0];
        // A weak reference with no address (`w`, `v`) is a need too: called behind `if (&f)`, it
        // runs whenever an object of a higher floor is linked in to define it.
        if (type == 'U' || ((type == 'w' || type == 'v') && m[1].length() == 0)) {
            out.undefined.insert(m[3]);
        } else if (type != 'w' && type != 'v') {
            out.defined.insert(m[3]);
            // `W`, `V`: weak, `u`: one of a kind the linker merges, as an inline function's own.
            if (type != 'W' && type != 'V' && type != 'u') out.strong.insert(m[3]);
        }
    }
    return out;
}

// The global symbols defined in one source of an object, by its debug information's lines.
std::set<std::string> defined_in(const std::string& object, const std::string& source) {
    std::set<std::string> out;
    static const std::regex line(R"(^[0-9a-f]+\s+[A-Za-z]\s+(.+)\t(.+):[0-9]+$)");
    std::istringstream lines(clang_pass::run("nm -C -g -l --defined-only '" + object + "' 2>/dev/null"));
    for (std::string l; std::getline(lines, l);) {
        std::smatch m;
        if (std::regex_match(l, m, line) && fs::path(m[2].str()).lexically_normal().generic_string().ends_with("/" + source))
            out.insert(m[1]);
    }
    return out;
}

// Each object's symbols, read a few objects at a time.
std::vector<Symbols> all_symbols(const std::vector<Object>& objects) {
    std::vector<Symbols> out(objects.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> pool;
    for (unsigned j = 0; j < std::max(1u, std::thread::hardware_concurrency()); ++j)
        pool.emplace_back([&] {
            for (std::size_t i = next++; i < objects.size(); i = next++) out[i] = symbols_of(objects[i].object);
        });
    for (std::thread& t : pool) t.join();
    return out;
}

// The files a source reaches through the includes its tree spells, itself among them.
std::set<std::string> reached_from(const std::string& source, const std::map<std::string, std::set<std::string>>& includes) {
    std::set<std::string> seen = {source};
    std::vector<std::string> todo = {source};
    while (!todo.empty()) {
        const std::string f = todo.back();
        todo.pop_back();
        const auto it = includes.find(f);
        if (it == includes.end()) continue;
        for (const std::string& t : it->second)
            if (seen.insert(t).second) todo.push_back(t);
    }
    return seen;
}

// Every symbol an object of the game needs that only objects of higher floors define: a call, a
// read of a global, a class's vtable or type, whatever spelled it (an include of any form, a
// declaration by hand). A kept climbing include lets the objects holding its includer (or a file
// that includes it) need what the header's own source defines, and nothing else of that floor.
std::vector<std::string> climbing_symbols(const std::vector<Object>& objects, const std::vector<Symbols>& symbols,
                                          const floors_page::Page& page, const Arrow* kept, std::size_t kept_count,
                                          const std::map<std::string, std::set<std::string>>& includes) {
    std::map<std::string, std::set<std::size_t>> floors_defining;
    std::vector<std::optional<std::size_t>> floor(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (objects[i].folders.size() != 1) continue;  // told by the unit check
        floor[i] = floors_page::floor_of(page, *objects[i].folders.begin());
        if (!floor[i]) continue;
        for (const std::string& s : symbols[i].defined) floors_defining[s].insert(*floor[i]);
    }
    // What each kept include lets each object need.
    std::vector<std::set<std::string>> allowed(objects.size());
    for (std::size_t k = 0; k < kept_count; ++k) {
        const std::string header = kept[k].to;
        const std::string source = header.substr(0, header.rfind('.')) + ".cpp";
        std::set<std::string> theirs;
        for (const Object& o : objects)
            if (std::find(o.sources.begin(), o.sources.end(), source) != o.sources.end()) {
                theirs = defined_in(o.object, source);
                // A build whose debug information places no symbol (-g0): all its object defines.
                if (theirs.empty()) theirs = symbols_of(o.object).defined;
            }
        for (std::size_t i = 0; i < objects.size(); ++i)
            for (const std::string& src : objects[i].sources)
                if (reached_from(src, includes).contains(kept[k].from))
                    allowed[i].insert(theirs.begin(), theirs.end());
    }
    std::vector<std::string> out;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (!floor[i]) continue;
        for (const std::string& s : symbols[i].undefined) {
            const auto it = floors_defining.find(s);
            if (it == floors_defining.end() || *it->second.begin() <= *floor[i]) continue;
            if (allowed[i].contains(s)) continue;
            std::string list;
            for (const std::string& src : objects[i].sources) list += (list.empty() ? "" : ", ") + src;
            out.push_back(s + ": needed by " + list + " (" + floors_page::floor_name(page, *floor[i]) +
                          "), defined only on " + floors_page::floor_name(page, *it->second.begin()) + " and above");
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Every symbol an object of a floor defines that an object of a higher floor defines again, strongly:
// the lower one's definition is a weak default that the higher one replaces when the program is
// linked, so the lower floor's calls run the higher floor's code with nothing needed. A symbol every
// floor defines weakly (an inline function, a template's instance) is one definition merged.
std::vector<std::string> redefined_above(const std::vector<Object>& objects, const std::vector<Symbols>& symbols,
                                         const floors_page::Page& page) {
    std::map<std::string, std::pair<std::size_t, std::size_t>> lowest;  // symbol: floor, object
    std::vector<std::optional<std::size_t>> floor(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (objects[i].folders.size() != 1) continue;  // told by the unit check
        floor[i] = floors_page::floor_of(page, *objects[i].folders.begin());
        if (!floor[i]) continue;
        for (const std::string& s : symbols[i].defined) {
            auto [it, added] = lowest.emplace(s, std::make_pair(*floor[i], i));
            if (!added && *floor[i] < it->second.first) it->second = {*floor[i], i};
        }
    }
    const auto sources = [&](std::size_t i) {
        std::string list;
        for (const std::string& src : objects[i].sources) list += (list.empty() ? "" : ", ") + src;
        return list;
    };
    std::vector<std::string> out;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (!floor[i]) continue;
        for (const std::string& s : symbols[i].strong) {
            const auto& [low, by] = lowest.at(s);
            if (low >= *floor[i]) continue;
            out.push_back(s + ": defined by " + sources(by) + " (" + floors_page::floor_name(page, low) +
                          ") and again by " + sources(i) + " (" + floors_page::floor_name(page, *floor[i]) +
                          "), which replaces it when the program is linked");
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The spelled includes of the game's folders, file to files, from the root down.
std::map<std::string, std::set<std::string>> spelled_includes(const std::vector<std::string>& folders) {
    std::map<std::string, std::set<std::string>> out;
    const std::vector<fs::path> paths = include_paths(kRoot);
    for (const std::string& folder : folders)
        for (const Include& inc : includes_in(kRoot, folder, paths)) out[inc.file].insert(inc.target);
    return out;
}

class FloorObjects : public Floors {
  protected:
    void SetUp() override {
        objects = game_objects();
        ASSERT_GT(objects.size(), 20u) << "no objects of the game in compile_commands.json";
    }
    std::vector<Object> objects;
};

TEST_F(FloorObjects, every_unit_compiles_one_folder_and_every_source_of_the_game_is_in_one) {
    std::string faults;
    std::map<std::string, int> compiled;
    for (const Object& o : objects) {
        for (const std::string& f : unit_faults(o, page)) faults += "  " + f + "\n";
        for (const std::string& src : o.sources) ++compiled[src];
    }
    EXPECT_EQ(faults, "");
    // Every source the folders hold, their own folders' too, as the build globs them, is compiled once.
    for (const std::string& folder : folders)
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(kRoot / folder))
            if (e.path().extension() == ".cpp") {
                const std::string rel = fs::relative(e.path(), kRoot).generic_string();
                EXPECT_EQ(compiled[rel], 1) << rel << " is compiled " << compiled[rel] << " times";
            }
}

// Planted units: one joining the root's wiring and the options (as a batch of six once did), one
// holding a source at the root, one a source of a folder the page does not place.
TEST_F(FloorObjects, a_unit_joining_two_folders_or_holding_a_file_on_no_floor_is_caught) {
    const fs::path scratch = fs::temp_directory_path() / ("floors_units_" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    const fs::path build = scratch / "build";
    const auto unit = [&](const std::string& name, const std::vector<std::string>& sources) {
        std::ofstream out(scratch / name);
        for (const std::string& s : sources) out << "#include \"" << (kRoot / s).string() << "\"\n";
        out.close();
        Object o{"", (scratch / name).string(), sources_of_unit(scratch / name, kRoot, build), {}};
        for (const std::string& src : o.sources) o.folders.insert(folder_of(src));
        return unit_faults(o, page);
    };
    const auto mixed = unit("mixed.cxx", {"game/wiring.cpp", "options/file.cpp"});
    ASSERT_EQ(mixed.size(), 1u) << joined(mixed);
    EXPECT_NE(mixed[0].find("joins 2 folders"), std::string::npos) << mixed[0];
    const auto root = unit("root.cxx", {"shared_looks.cpp"});
    ASSERT_EQ(root.size(), 1u) << joined(root);
    EXPECT_NE(root[0].find("shared_looks.cpp, compiled in"), std::string::npos) << root[0];
    const auto content = unit("content.cxx", {"content/looks/looks.cpp"});
    ASSERT_EQ(content.size(), 1u) << joined(content);
    EXPECT_NE(content[0].find("stands on no floor"), std::string::npos) << content[0];
    EXPECT_TRUE(unit("one.cxx", {"options/file.cpp", "options/setup_options.cpp"}).empty());
    fs::remove_all(scratch);
}

// The unit of the build holding options/file.cpp, compiled from a scratch copy of the file that
// calls game_exit(1) with no include: it fails, as it would not if the unit put game/wiring.cpp
// before it (as a batch of six once did).
TEST_F(FloorObjects, a_call_into_another_folder_with_no_include_fails_to_build) {
    const auto o = std::find_if(objects.begin(), objects.end(), [](const Object& o) {
        return std::find(o.sources.begin(), o.sources.end(), "options/file.cpp") != o.sources.end();
    });
    ASSERT_NE(o, objects.end());
    std::string flags;
    for (const Unit& u : build_units())
        if (u.source == o->unit) flags = u.flags;
    ASSERT_FALSE(flags.empty());
    const fs::path scratch = fs::temp_directory_path() / ("floors_build_" + std::to_string(::getpid()));
    fs::create_directories(scratch / "options");
    std::ofstream(scratch / "options/file.cpp")
        << read_all(kRoot / "options/file.cpp")
        << "\nnamespace gravindor {\nvoid planted_exit() { game_exit(1); }\n}  // namespace gravindor\n";
    const auto compile = [&](const std::vector<std::string>& before) {
        std::ofstream unit(scratch / "unit.cxx");
        for (const std::string& s : before) unit << "#include \"" << (kRoot / s).string() << "\"\n";
        for (const std::string& s : o->sources)
            unit << "#include \""
                 << (s == "options/file.cpp" ? scratch / "options/file.cpp" : kRoot / s).string() << "\"\n";
        unit.close();
        return clang_pass::run("cd '" + test_support::binary_dir() + "' && c++ " + flags +
                               " -fsyntax-only '" + (scratch / "unit.cxx").string() + "' 2>&1; echo \"rc=$?\"");
    };
    const std::string alone = compile({});
    EXPECT_EQ(alone.find("rc=0"), std::string::npos) << "the planted call built in its folder's unit";
    EXPECT_NE(alone.find("game_exit"), std::string::npos) << alone.substr(0, 2000);
    const std::string joined_unit = compile({"game/wiring.cpp"});
    EXPECT_NE(joined_unit.find("rc=0"), std::string::npos)
        << "the planted call should build behind the wiring, as it did in a mixed batch:\n"
        << joined_unit.substr(0, 2000);
    fs::remove_all(scratch);
}

TEST_F(FloorObjects, no_object_of_a_floor_needs_a_symbol_only_a_higher_floor_defines) {
    const std::vector<Symbols> symbols = all_symbols(objects);
    std::size_t needed = 0;
    for (const Symbols& s : symbols) needed += s.undefined.size();
    EXPECT_GT(needed, 5000u) << "nm listed almost nothing: are the objects built?";
    const std::vector<std::string> faults = climbing_symbols(objects, symbols, page, kClimbingKept,
                                                             std::size(kClimbingKept), spelled_includes(folders));
    EXPECT_TRUE(faults.empty()) << joined(faults);
    const std::vector<std::string> replaced = redefined_above(objects, symbols, page);
    EXPECT_TRUE(replaced.empty()) << joined(replaced);
}

// Objects planted beside the build's own, each compiled from a few lines in a scratch folder and
// standing in a folder of the game: a world source declaring the view's forget_map by hand and
// calling it; a platform source reading a rules-floor global through an extern of its own; the
// ground asking the root for its table of hooks; the rules calling the root's way out; a world
// source that no kept include covers including the fixture kinds and calling their reader, which
// world/fixture_walls.cpp may; a platform source calling the rules' fasttalk through a weak
// declaration, behind `if (&fasttalk)`; a platform source's weak default that a figure's strong
// definition replaces; and, caught by nothing, the root calling the view.
TEST_F(FloorObjects, a_symbol_a_planted_object_needs_from_a_higher_floor_is_caught_however_it_was_declared) {
    const fs::path scratch = fs::temp_directory_path() / ("floors_objects_" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    struct Planted {
        const char* folder;
        const char* code;
        const char* caught;  // the start of its fault; empty: none
    };
    const Planted planted[] = {
        {"world",
         "namespace gravindor { struct grid_map; }\n"
         "namespace view3d { void forget_map(const gravindor::grid_map&) noexcept; }\n"
         "void planted_world(const gravindor::grid_map& m) { view3d::forget_map(m); }\n",
         "view3d::forget_map(gravindor::grid_map const&): needed by "},
        {"audio",
         "namespace gravindor::menu_hooks { extern int game_started; }\n"
         "int planted_audio() { return gravindor::menu_hooks::game_started; }\n",
         "gravindor::menu_hooks::game_started: needed by "},
        {"base",
         "#include <string>\n"
         "namespace gravindor { std::string wired_hook_table(); }\n"
         "std::string planted_base() { return gravindor::wired_hook_table(); }\n",
         "gravindor::wired_hook_table[abi:cxx11](): needed by "},
        {"world",
         "#include \"props/fixtures.h\"\n"
         "std::string planted_kind(const Json& d) { return fixtures::kind_of(d); }\n",
         "fixtures::kind_of("},
        {"story",
         "namespace gravindor { void game_exit(int); }\n"
         "void planted_story() { gravindor::game_exit(1); }\n",
         "gravindor::game_exit(int): needed by "},
        {"audio",
         "#include <string>\n"
         "namespace gravindor { __attribute__((weak)) void fasttalk(const std::string&); }\n"
         "void planted_weak() { if (&gravindor::fasttalk) gravindor::fasttalk(\"quick\"); }\n",
         "gravindor::fasttalk(std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&): needed by "},
        // A weak default of the platform's, which a figure's strong definition replaces at link time:
        // the platform's object defines what it calls, and so needs nothing. An inline function
        // both define is one definition, merged.
        {"audio",
         "__attribute__((weak)) int planted_voice() { return 0; }\n"
         "inline int planted_shared() { return 1; }\n"
         "int planted_quiet() { return planted_voice() + planted_shared(); }\n",
         "planted_voice(): defined by audio/audio_planted_"},
        {"figures",
         "int planted_voice() { return 7; }\n"
         "inline int planted_shared() { return 1; }\n"
         "int planted_figure() { return planted_shared(); }\n",
         ""},
        {"game",
         "namespace gravindor { struct grid_map; }\n"
         "namespace view3d { void forget_map(const gravindor::grid_map&) noexcept; }\n"
         "void planted_game(const gravindor::grid_map& m) { view3d::forget_map(m); }\n",
         ""},
    };
    std::vector<Object> all = objects;
    std::size_t i = 0;
    for (const Planted& p : planted) {
        const fs::path src = scratch / (std::string(p.folder) + "_planted_" + std::to_string(i++) + ".cpp");
        std::ofstream(src) << p.code;
        const fs::path obj = fs::path(src).replace_extension(".o");
        const std::string out = clang_pass::run("c++ -std=c++20 -I'" + kRoot.string() + "' -c -o '" + obj.string() + "' '" + src.string() + "' 2>&1");
        ASSERT_TRUE(fs::exists(obj)) << out;
        all.push_back({obj.string(), src.string(), {std::string(p.folder) + "/" + src.filename().string()}, {p.folder}});
    }
    const std::vector<Symbols> symbols = all_symbols(all);
    std::vector<std::string> faults = climbing_symbols(all, symbols, page, kClimbingKept,
                                                       std::size(kClimbingKept), spelled_includes(folders));
    for (const std::string& f : redefined_above(all, symbols, page)) faults.push_back(f);
    std::size_t expected = 0;
    for (const Planted& p : planted) {
        if (!*p.caught) continue;
        ++expected;
        EXPECT_TRUE(std::any_of(faults.begin(), faults.end(), [&](const std::string& f) { return f.starts_with(p.caught); }))
            << "not caught: " << p.caught << "\nfound:\n" << joined(faults);
    }
    EXPECT_EQ(faults.size(), expected) << joined(faults);
    fs::remove_all(scratch);
}

}  // namespace
}  // namespace floors_test
