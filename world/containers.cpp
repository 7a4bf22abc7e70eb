/*
 * Each lookup walks the STYLES table and falls back to the plain chest instead of failing, so
 * callers need not check a key first.
 */
#include "world/containers.h"

#include "base/pyrules.h"

namespace containers {

const Style& style(std::string_view key) {
    for (const Style& s : STYLES)
        if (s.key == key) return s;
    return STYLES[0];
}

std::string style_of(const Json& record) {
    if (!record.is_object()) return "chest";
    auto it = record.find("style");
    if (it == record.end() || !py::truthy(*it)) return "chest";
    // A style that is not text is compared as its JSON text: 5 becomes "5", matches no key and
    // ends as "chest".
    const std::string word = py::lower(it->is_string() ? it->get<std::string>() : it->dump());
    for (const Style& s : STYLES)
        if (s.key == word) return word;
    return "chest";
}

std::string opening(std::string_view key, std::string name) {
    // The blank in each article keeps a name like "Anvil box" whole.
    for (std::string_view article : {"A ", "An ", "The "}) {
        if (name.starts_with(article)) {
            name.replace(0, article.size(), py::lower(article));
            break;
        }
    }
    // Stands for a key that names no kind, matching the chest's own verb.
    std::string_view verb = "You open";
    for (const Style& s : STYLES)
        if (s.key == key) verb = s.verb;
    return std::string(verb) + " " + name + ".";
}

}  // namespace containers
