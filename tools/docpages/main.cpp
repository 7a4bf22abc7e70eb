// gravindor-docpages README WORLD_ASSETS OUT_DIR: writes help.html, credits.html and
// "change log.html" into OUT_DIR. The manual is the README's "Playing" section and the places and
// people of the demo world; the pages use headings, lists and tables with header cells and no
// layout tricks, so a screen reader can move through them by heading and by table.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/json_read.h"
#include "window/window.h"

namespace fs = std::filesystem;

namespace {

// Opens the file in binary mode, so line ends arrive exactly as stored; section() relies on that
// and removes a trailing carriage return itself. A file that cannot be opened throws, which main
// turns into a message and status 1, while an empty file simply gives an empty string.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

Json read_json(const fs::path& path) {
    return json_read::parse(read_text(path));
}

// Works byte by byte in a single pass, so the ampersands it puts in are not escaped a second time:
// "a<b & c" becomes "a&lt;b &amp; c". Bytes of multi-byte UTF-8 characters fall through to the
// default case unchanged, which suits the charset that page() declares.
std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// `code` spans of the Markdown become <code>; everything else is escaped text.
std::string inline_text(const std::string& text) {
    std::string out;
    bool in_code = false;
    std::string piece;
    for (char c : text) {
        // Each backtick closes the piece gathered so far and flips the state, so the piece is
        // escaped before any tag goes round it.
        if (c == '`') {
            out += in_code ? "<code>" + escape(piece) + "</code>" : escape(piece);
            piece.clear();
            in_code = !in_code;
        } else {
            piece += c;
        }
    }
    // A backtick that was never closed is put back as a plain character: "a `b" comes out as "a
    // `b", not as an open code element.
    out += in_code ? "`" + escape(piece) : escape(piece);
    return out;
}

// Strips spaces and tabs only. Text with nothing else in it gives an empty string, and that early
// return keeps npos out of the substr below.
std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Splits one table row into trimmed cells. The outer bars go first, since a leading bar would
// otherwise yield an empty first cell: "| a | b |" becomes " a | b " and then "a" and "b".
std::vector<std::string> cells_of(const std::string& row) {
    std::vector<std::string> cells;
    std::string inner = trim(row);
    if (!inner.empty() && inner.front() == '|') inner.erase(0, 1);
    if (!inner.empty() && inner.back() == '|') inner.pop_back();
    std::stringstream in(inner);
    std::string cell;
    while (std::getline(in, cell, '|')) cells.push_back(trim(cell));
    return cells;
}

// The Markdown the README uses: headings, paragraphs, bullet lists, tables, indented command lines.
// Heading levels move down by `shift`, so the page keeps one top heading of its own.
std::string markdown_to_html(const std::vector<std::string>& lines, int shift) {
    std::string html;
    std::vector<std::string> paragraph;
    // Joins the gathered lines with single spaces into one paragraph and empties the list; with
    // nothing gathered it adds nothing. Every block that may follow open text calls it before
    // writing its own tags, otherwise the text would land after that block.
    auto flush = [&] {
        if (paragraph.empty()) return;
        std::string joined;
        for (const std::string& l : paragraph) joined += (joined.empty() ? "" : " ") + trim(l);
        html += "<p>" + inline_text(joined) + "</p>\n";
        paragraph.clear();
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // Blank lines must be tested first: a line of four spaces would otherwise count as a
        // command line.
        if (trim(line).empty()) {
            flush();
        } else if (line[0] == '#') {
            flush();
            std::size_t level = line.find_first_not_of('#');
            // The level equals the number of leading # signs. With a shift of -1, "###" gives h2;
            // with a shift of 1 it gives h4. HTML has no heading below h6, hence the cap.
            const int h = std::min(6, static_cast<int>(level) + shift);
            html += "<h" + std::to_string(h) + ">" + inline_text(trim(line.substr(level))) + "</h" +
                    std::to_string(h) + ">\n";
        } else if (line.rfind("    ", 0) == 0 && paragraph.empty()) {
            html += "<pre><code>";
            for (; i < lines.size() && lines[i].rfind("    ", 0) == 0; ++i) html += escape(lines[i].substr(4)) + "\n";
            // The inner loop stops on the first line that is not part of the block. Stepping back
            // one lets the outer loop's increment land on that line instead of skipping it; lists
            // and tables do the same.
            --i;
            html += "</code></pre>\n";
        } else if (line.rfind("- ", 0) == 0) {
            flush();
            html += "<ul>\n";
            while (i < lines.size() && lines[i].rfind("- ", 0) == 0) {
                std::string item = lines[i].substr(2);
                // Lines indented by two or more spaces belong to the item above, so "- a" followed
                // by "  b" gives one item "a b". An indented "  - c" is joined in the same way and
                // does not start a nested list.
                while (i + 1 < lines.size() && lines[i + 1].rfind("  ", 0) == 0 && !trim(lines[i + 1]).empty())
                    item += " " + trim(lines[++i]);
                html += "<li>" + inline_text(item) + "</li>\n";
                ++i;
            }
            --i;
            html += "</ul>\n";
        } else if (line[0] == '|') {
            flush();
            const std::vector<std::string> head = cells_of(line);
            html += "<table>\n<thead><tr>";
            for (const std::string& c : head) html += "<th scope=\"col\">" + inline_text(c) + "</th>";
            html += "</tr></thead>\n<tbody>\n";
            i += 2;  // the header and the dashes under it
            for (; i < lines.size() && !lines[i].empty() && lines[i][0] == '|'; ++i) {
                const std::vector<std::string> row = cells_of(lines[i]);
                html += "<tr>";
                // The first cell of each row becomes a row header, so a reader moving through the
                // table hears which row a value belongs to.
                for (std::size_t k = 0; k < row.size(); ++k)
                    html += k == 0 ? "<th scope=\"row\">" + inline_text(row[k]) + "</th>"
                                   : "<td>" + inline_text(row[k]) + "</td>";
                html += "</tr>\n";
            }
            --i;
            html += "</tbody>\n</table>\n";
        } else {
            paragraph.push_back(line);
        }
    }
    // Text that runs to the last line has no blank line after it to close it.
    flush();
    return html;
}

// The lines of the README from the heading `from` up to (not including) the next heading of the
// same level.
std::vector<std::string> section(const std::string& readme, const std::string& from) {
    std::vector<std::string> out;
    std::stringstream in(readme);
    std::string line;
    bool inside = false;
    const std::size_t level = from.find_first_not_of('#');
    while (std::getline(in, line)) {
        // With CRLF line ends the heading comparison below would fail and blank lines would not
        // look blank.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == from) {
            inside = true;
            continue;
        }
        // The space after the # signs matters: for "## Playing" the prefix is "## ", so "### Keys"
        // stays inside the section and "## Building" ends it.
        if (inside && line.rfind(std::string(level, '#') + " ", 0) == 0) break;
        if (inside) out.push_back(line);
    }
    // A missing heading and a heading with no lines under it both end here.
    if (out.empty()) throw std::runtime_error("the README has no section \"" + from + "\"");
    return out;
}

// The page's own subject first, so a screen reader's list of open pages tells them apart.
std::string page(const std::string& heading, const std::string& body) {
    // The heading is escaped here, but the body goes in as it is, so callers must pass finished
    // HTML.
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + escape(heading) +
           " - " + escape(window::title) + "</title>\n</head>\n<body>\n<main>\n<h1>" + escape(heading) +
           "</h1>\n" + body + "</main>\n</body>\n</html>\n";
}

// A missing key and a value that is not a string both give an empty string, so callers need no
// checks of their own.
std::string text_of(const Json& record, const char* key) {
    auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Where the demo world's people are found, map by map, and what they do for the hero.
std::string world_guide(const Json& maps, const Json& people) {
    // Maps a person's type to the words shown after the name. Types not listed here add nothing to
    // the guide.
    static const std::map<std::string, std::string> services = {
        {"gamesave", "keeps your game"}, {"priest", "lifts curses"},       {"magi", "restores your magic"},
        {"shop", "sells and buys"},      {"inn", "gives you a bed"},       {"recruiter", "hires out companions"},
        {"minstrel", "plays music"},     {"quest", "has a task for you"},
    };
    std::string html = "<h2>The demo world</h2>\n<p>The places of the demo world, in the order you reach them, "
                       "and the people you meet there.</p>\n";
    for (std::size_t m = 0; m < maps.size(); ++m) {
        const std::string place = text_of(maps[m], "name");
        std::vector<std::string> here;
        for (const Json& n : people) {
            // A person's "world" is the position of the map in the maps array, counted from 0.
            // People without a whole number there appear under no place, though the credits page
            // still lists them.
            if (!n.contains("world") || !n["world"].is_number_integer() || n["world"].get<std::size_t>() != m) continue;
            std::string what;
            for (const Json& t : n.value("types", Json::array())) {
                auto s = t.is_string() ? services.find(t.get<std::string>()) : services.end();
                // Someone with the types "shop" and "inn" gets "sells and buys, gives you a bed".
                // The text stays raw until the list is written, where it is escaped once.
                if (s != services.end()) what += (what.empty() ? "" : ", ") + s->second;
            }
            here.push_back(text_of(n, "name") + (what.empty() ? "" : ": " + what));
        }
        html += "<h3>" + escape(place) + "</h3>\n";
        if (here.empty()) {
            html += "<p>Nobody lives here.</p>\n";
            continue;
        }
        html += "<ul>\n";
        for (const std::string& who : here) html += "<li>" + escape(who) + "</li>\n";
        html += "</ul>\n";
    }
    return html;
}

// Writes to a ".part" file beside the target and renames it afterwards, so a failed write throws
// before the existing page is replaced.
void write(const fs::path& path, const std::string& text) {
    const fs::path temp = path.string() + ".part";
    {
        std::ofstream out(temp, std::ios::binary);
        out << text;
        if (!out) throw std::runtime_error("cannot write " + temp.string());
    }
    fs::rename(temp, path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: gravindor-docpages README WORLD_ASSETS OUT_DIR\n", stderr);
        return 2;
    }
    try {
        const std::string readme = read_text(argv[1]);
        const fs::path world = argv[2];
        const fs::path out = argv[3];
        // Opening a file for writing does not create its folder, so this has to come before the
        // first page.
        fs::create_directories(out);
        // Both JSON files are read before any page is written, so an unreadable one leaves the
        // existing pages as they were.
        const Json maps = read_json(world / "worlds.json");
        const Json people = read_json(world / "npcs.json");

        // The shift of -1 puts the README's "###" headings at h2, level with the heading that
        // world_guide adds and directly under the page's h1.
        write(out / "help.html",
              page("Game Manual",
                   markdown_to_html(section(readme, "## Playing"), -1) + world_guide(maps, people)));

        std::string credits = "<h2>Made with</h2>\n<ul>\n";
        for (const char* part :
             {"SDL2, SDL2_mixer, SDL2_ttf and SDL2_image: the window, keys, sound and pictures",
              "OpenAL Soft: sound from where things stand", "OpenSceneGraph: the 3D view",
              "espeak-ng and speech-dispatcher: speech and the screen reader",
              "libvorbis, liblzma, OpenSSL, libcurl, nlohmann-json and kissfft",
              "DejaVu Sans Mono: the game's letters"})
            credits += "<li>" + escape(part) + "</li>\n";
        credits += "</ul>\n<h2>The people of the demo world</h2>\n<ul>\n";
        for (const Json& n : people) credits += "<li>" + escape(text_of(n, "name")) + "</li>\n";
        credits += "</ul>\n";
        write(out / "credits.html", page("Game Credits", credits));

        // Here the shift is 1, so "###" headings in the README section become h4 and sit under the
        // h3 written just above them.
        std::string changes = "<h2>Version " + escape(window::ver_num) + "</h2>\n" +
                              "<p>The flat game with the demo world: every place, thing and person heard.</p>\n" +
                              "<h3>Not yet in this version</h3>\n" +
                              markdown_to_html(section(readme, "## What the game does not do yet"), 1);
        write(out / "change log.html", page("Change Log", changes));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gravindor-docpages: %s\n", e.what());
        return 1;
    }
    return 0;
}
