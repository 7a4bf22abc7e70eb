#include "base/state_record.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string_view>

namespace state_record {

namespace {
// The record itself: filled by the files' statics before main, and so made before any of them
// (constant-initialised, it needs no constructor to run).
constinit std::vector<Entry> record;

// Every stage in order; an entry of one walk put at a stage of the other still runs, where its stage
// falls. By index: a clear may not add to the record, but a walk never trusts that.
void walk(Lasts lasts, bool placed_world) {
    for (int stage = static_cast<int>(Stage::show); stage <= static_cast<int>(Stage::reports); ++stage) {
        if ((stage == static_cast<int>(Stage::placed_world)) != placed_world) continue;
        std::vector<void (*)()> done;
        for (std::size_t i = 0; i < record.size(); ++i) {
            const Entry& e = record[i];
            if (e.lasts != lasts || static_cast<int>(e.stage) != stage || !e.clear) continue;
            if (std::find(done.begin(), done.end(), e.clear) != done.end()) continue;
            done.push_back(e.clear);
            e.clear();
        }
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

void Register::enrol(const char* file, const char* prefix, const char* names, Lasts lasts, Stage stage,
                     void (*clear)(), const char* why, std::vector<const void*> variables) {
    Entry e{split_names(prefix, names), std::move(variables), lasts, stage, clear, why,
            source_file(file)};
    if (e.names.size() != e.variables.size())
        throw std::logic_error("the state entry of " + e.file + " spells " + std::to_string(e.names.size()) +
                               " names for " + std::to_string(e.variables.size()) + " variables");
    // After the last entry of its file: the order in which the units' statics are made (the link's)
    // decides nothing.
    const auto at = std::upper_bound(record.begin(), record.end(), e.file,
                                     [](const std::string& file, const Entry& x) { return file < x.file; });
    record.insert(at, std::move(e));
}

const std::vector<Entry>& entries() {
    return record;
}

void clear_game() {
    walk(Lasts::game, false);
}

void clear_process(bool before_new_game) {
    walk(Lasts::process, before_new_game);
}

std::string table() {
    std::size_t width = 0;
    for (const Entry& e : record)
        for (const std::string& n : e.names) width = std::max(width, n.size());
    std::string out;
    for (const Entry& e : record)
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

namespace state_record {
namespace {
const Register record_state = GRAVINDOR_STATE_KEPT(
    "state_record::(anonymous namespace)::",
    "the record itself: every file's statics fill it before main, and it lasts as long as they do", record);
}  // namespace
}  // namespace state_record
