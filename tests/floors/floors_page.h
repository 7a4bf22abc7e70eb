// The floors as docs/ARCHITECTURE.md draws them, read from the page itself: the table of floors
// (each row a floor, lowest first, its folders in backticks), the folders placed above them all
// (the line after the table that says they may include any floor), and the includes the page says
// still climb (its lines "- `file` includes `header`: why"). The floors test checks the sources
// against it; any test that asks which floor a folder stands on can include this too.
#pragma once

#include <cstddef>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace floors_page {

struct Floor {
    std::string name;                  // the table's first column: "the ground", "the platform"...
    std::vector<std::string> folders;  // without the slash
};

struct Page {
    std::vector<Floor> floors;         // lowest first, in the table's order
    std::vector<std::string> above;    // tools, bench, tests, fuzz: above every floor
    std::vector<std::pair<std::string, std::string>> climbing;  // (file, header) the page lists
};

inline std::vector<std::string> backticked_folders(const std::string& text) {
    static const std::regex folder(R"(`([A-Za-z0-9_]+)/`)");
    std::vector<std::string> out;
    for (std::sregex_iterator it(text.begin(), text.end(), folder), end; it != end; ++it)
        out.push_back((*it)[1].str());
    return out;
}

// The section "## The floors" of the page's text; an empty page where it has none.
inline Page read(const std::string& markdown) {
    Page page;
    const std::size_t start = markdown.find("\n## The floors\n");
    if (start == std::string::npos) return page;
    const std::size_t end = markdown.find("\n## ", start + 1);
    std::istringstream lines(markdown.substr(start, end == std::string::npos ? std::string::npos : end - start));

    static const std::regex climbing_line(R"re(^- `([^`]+)` includes `([^`]+)`)re");
    bool in_table = false;
    std::string paragraph;
    auto end_paragraph = [&] {
        // "Above the game stand `tools/`, ... which may include any floor, and `content/` ...": the
        // folders named before the words are the ones placed above every floor.
        const std::size_t words = paragraph.find("may include any floor");
        if (words != std::string::npos && page.above.empty()) page.above = backticked_folders(paragraph.substr(0, words));
        paragraph.clear();
    };
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("| floor | folders |", 0) == 0) {
            in_table = true;
            continue;
        }
        if (in_table && line.rfind("|", 0) == 0) {
            if (line.rfind("| ---", 0) == 0) continue;
            std::vector<std::string> cells;
            std::istringstream row(line.substr(1));
            for (std::string cell; std::getline(row, cell, '|');) cells.push_back(cell);
            if (cells.size() < 2) continue;
            std::string name = cells[0];
            name.erase(0, name.find_first_not_of(' '));
            name.erase(name.find_last_not_of(' ') + 1);
            page.floors.push_back({name, backticked_folders(cells[1])});
            continue;
        }
        in_table = false;
        std::smatch m;
        if (std::regex_search(line, m, climbing_line)) page.climbing.emplace_back(m[1].str(), m[2].str());
        if (line.empty())
            end_paragraph();
        else
            paragraph += line + " ";
    }
    end_paragraph();
    return page;
}

inline Page read_architecture() {
    std::ifstream in(std::string(GRAVINDOR_SOURCE_DIR) + "/docs/ARCHITECTURE.md", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return read(text.str());
}

// The floor a folder stands on, counted from the ground (0); the folders above them all stand on
// floors.size(); nothing for a folder the page does not place.
inline std::optional<std::size_t> floor_of(const Page& page, std::string_view folder) {
    for (std::size_t i = 0; i < page.floors.size(); ++i)
        for (const std::string& f : page.floors[i].folders)
            if (f == folder) return i;
    for (const std::string& f : page.above)
        if (f == folder) return page.floors.size();
    return std::nullopt;
}

// The folder of a path from the source folder down: "sensing/hooks.cpp" is in sensing/.
inline std::string folder_of(const std::string& path) {
    return path.substr(0, path.find('/'));
}

// The name of that floor, for messages.
inline std::string floor_name(const Page& page, std::size_t floor) {
    return floor < page.floors.size() ? page.floors[floor].name : "the floor of the tools and tests";
}

}  // namespace floors_page
