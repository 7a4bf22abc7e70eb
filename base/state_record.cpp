#include "base/state_record.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace state_record {

namespace {
std::vector<Entry>& record() {
    static std::vector<Entry> all;
    return all;
}

// Every stage in order; an entry of one walk put at a stage of the other still runs, where its stage
// falls.
void walk(Lasts lasts, bool placed_world) {
    const std::vector<Entry>& all = record();
    for (int stage = static_cast<int>(Stage::show); stage <= static_cast<int>(Stage::reports); ++stage) {
        if ((stage == static_cast<int>(Stage::placed_world)) != placed_world) continue;
        for (const Entry& e : all)
            if (e.lasts == lasts && static_cast<int>(e.stage) == stage && e.clear) e.clear();
    }
}

const char* lasts_text(Lasts lasts) {
    switch (lasts) {
        case Lasts::game:
            return "game";
        case Lasts::process:
            return "process";
        case Lasts::kept:
            return "kept";
    }
    return "?";
}
}  // namespace

Register::Register(const char* prefix, const char* names, Lasts lasts, Stage stage,
                   std::function<void()> clear, const char* file) {
    record().push_back(
        Entry{split_names(prefix, names), lasts, stage, std::move(clear), "", source_file(file)});
}

Register::Register(const char* prefix, const char* names, const char* why, const char* file) {
    record().push_back(
        Entry{split_names(prefix, names), Lasts::kept, Stage::reports, {}, why, source_file(file)});
}

const std::vector<Entry>& entries() {
    return record();
}

void clear_game() {
    walk(Lasts::game, false);
}

void clear_process(bool before_new_game) {
    walk(Lasts::process, before_new_game);
}

std::string table() {
    std::size_t width = 0;
    for (const Entry& e : record())
        for (const std::string& n : e.names) width = std::max(width, n.size());
    std::string out;
    for (const Entry& e : record())
        for (const std::string& n : e.names) {
            out += n + std::string(width + 2 - n.size(), ' ');
            const std::string lasts = lasts_text(e.lasts);
            out += lasts + std::string(9 - lasts.size(), ' ') + e.file;
            if (e.lasts == Lasts::kept) out += " (" + e.why + ")";
            out += "\n";
        }
    return out;
}

std::vector<std::string> split_names(const char* prefix, const char* names) {
    std::vector<std::string> out;
    std::string_view rest = names;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        std::string_view name = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front()))) name.remove_prefix(1);
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
        if (!name.empty()) out.push_back(prefix + std::string(name));
    }
    return out;
}

std::string source_file(const char* file) {
    static const std::string own = __FILE__;
    static const std::string root =
        own.substr(0, own.size() - std::string_view("base/state_record.cpp").size());
    std::string out = file;
    if (out.starts_with(root)) out.erase(0, root.size());
    return out;
}

}  // namespace state_record
