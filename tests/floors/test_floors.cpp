// Who includes whom among the game's folders. The folders stand as floors: a lower one never
// includes a higher one, and where it needs the higher one's work it declares a slot the higher
// one fills. Read from the sources as the build gathers them, so a new folder is checked too.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace floors_test {
namespace {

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
    std::string target;  // as written: "folder/name.h"
};

// Every `#include "folder/..."` of the folder's headers and sources.
std::vector<Include> includes_in(const std::string& folder) {
    static const std::regex include_line(R"re(^\s*#\s*include\s*"([A-Za-z0-9_]+/[^"]*)")re");
    std::vector<Include> found;
    const fs::path dir = kRoot / folder;
    if (!fs::is_directory(dir)) return found;
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) {
        const std::string ext = e.path().extension().string();
        if (e.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        std::ifstream in(path);
        std::string text;
        for (int n = 1; std::getline(in, text); ++n) {
            std::smatch m;
            if (std::regex_search(text, m, include_line))
                found.push_back({fs::relative(path, kRoot).generic_string(), n, m[1].str()});
        }
    }
    return found;
}

// An arrow that must not be drawn: a file of `from` ("*": of every folder but game/) including
// anything under `to` (a folder, or one header), or with `to` empty anything outside `from`.
struct Rule {
    const char* from;
    const char* to;
    const char* why;
};

const char* const kMainModule = "the main module stands on audio/";
const Rule kRules[] = {
    {"*", "game/", "game/ is the root: the start-up, the loop and the wiring stand on everything else"},
    {"audio", "core/", kMainModule},
    {"audio", "options/", kMainModule},
    {"audio", "hero/", kMainModule},
    {"audio", "party/", kMainModule},
    {"audio", "npcs/", kMainModule},
    {"audio", "monsters/", kMainModule},
    {"audio", "combat/", kMainModule},
    {"audio", "story/", kMainModule},
    {"audio", "sensing/", kMainModule},
    {"audio", "world/", kMainModule},
    {"audio", "world_sound/", kMainModule},
    {"audio", "menus/", kMainModule},
    {"props", "view3d/renderer.h", "the renderer stands on props/: the sky's dome is props/sky_dome.h"},
    {"world", "builder/", "the builder stands on the world: the containers' kinds are world/containers.h"},
    {"world", "menus/", "the menus stand on the world: placed things ask them through hooks::"},
    {"base", "", "base/ is the floor: it includes nothing but itself"},
};

bool breaks(const Rule& rule, const std::string& folder, const std::string& target) {
    if (std::string(rule.from) == "*") {
        if (folder == "game") return false;
    } else if (folder != rule.from) {
        return false;
    }
    const std::string to = rule.to;
    if (to.empty()) return target.rfind(folder + "/", 0) != 0;
    return target.rfind(to, 0) == 0;
}

TEST(Floors, no_folder_includes_one_that_stands_above_it) {
    const std::vector<std::string> folders = game_folders();
    // A rule over a folder that is gone, or a scan that finds nothing, would pass on any tree.
    for (const Rule& rule : kRules) {
        if (std::string(rule.from) == "*") continue;
        EXPECT_NE(std::find(folders.begin(), folders.end(), rule.from), folders.end())
            << rule.from << "/ is not among the game's folders in CMakeLists.txt";
    }
    std::size_t scanned = 0;
    for (const std::string& folder : folders) {
        const std::vector<Include> includes = includes_in(folder);
        EXPECT_FALSE(includes.empty()) << folder << "/ has no includes to read";
        scanned += includes.size();
        for (const Include& inc : includes)
            for (const Rule& rule : kRules)
                if (breaks(rule, folder, inc.target))
                    ADD_FAILURE() << inc.file << ":" << inc.line << " includes \"" << inc.target
                                  << "\": " << rule.why;
    }
    EXPECT_GT(scanned, 1000u);
}

}  // namespace
}  // namespace floors_test
