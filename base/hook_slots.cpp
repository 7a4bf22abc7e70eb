#include "base/hook_slots.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

#include "base/errlog.h"
#include "base/state_record.h"

namespace gravindor::hook_slots {

namespace {
std::mutex report_guard;
std::set<std::string> reported;
}  // namespace

void report(const char* slot) {
    std::lock_guard<std::mutex> lock(report_guard);
    if (reported.insert(slot).second) errlog::log("hooks", std::string(slot) + " was called but never installed");
}

namespace {
// Filled by the files' statics before main, and so made before any of them (constant-initialised).
constinit std::vector<Slot> all_slots;

std::vector<Slot>& slot_record() {
    return all_slots;
}

// The slots on the record go back as the program started them; the record itself stays.
const state_record::Register hook_slots_process_state = GRAVINDOR_STATE(
    "gravindor::hook_slots::(anonymous namespace)::", Lasts::process, Stage::hooks, [] { put_back_slots(); },
    all_slots);
const state_record::Register hook_slots_reported_state = GRAVINDOR_STATE(
    "gravindor::hook_slots::(anonymous namespace)::", Lasts::process, Stage::reports, [] { reported.clear(); },
    reported);
const state_record::Register hook_slots_kept_state = GRAVINDOR_STATE_KEPT(
    "gravindor::hook_slots::(anonymous namespace)::", "a lock, held only while a slot is told of", report_guard);

// A place as the table shows it: the file from the source folder down, and the line.
std::string place_text(const Place& place) {
    return ::state_record::source_file(place.file) + ":" + std::to_string(place.line);
}

// What a slot holds, as the table says it: the never-installed stand-in, nothing, its initialiser's
// function, or what the start-up (or a test) gave it since.
std::string slot_state_text(const Slot& slot) {
    if (slot.never_installed()) return "unset";
    if (slot.list && !slot.filled()) return "nothing added";
    if (!slot.filled()) return "empty";
    if (slot.list) {
        std::string out = "added at ";
        for (const Place& p : slot.fillings()) out += place_text(p) + ", ";
        return out.substr(0, out.size() - 2);
    }
    const std::optional<Place> place = slot.place();
    if (!place) return slot.as_started() ? "stand-in (a pointer)" : "filled (a pointer)";
    if (!place->file) return "filled somewhere unknown";
    return (slot.as_started() ? "stand-in at " : "filled at ") + place_text(*place);
}
}  // namespace

bool same_place(const Place& a, const Place& b) {
    if (a.line != b.line) return false;
    if (!a.file || !b.file) return a.file == b.file;
    return std::strcmp(a.file, b.file) == 0;
}

void Places::filled_at(const Place& at, bool counted) {
    if (counted) ++times_;
    if (same_place(at, latest_)) return;
    const auto known = [&](const Place& p) { return same_place(p, latest_); };
    if (latest_.file && std::none_of(earlier_.begin(), earlier_.end(), known)) earlier_.push_back(latest_);
    std::erase_if(earlier_, [&](const Place& p) { return same_place(p, at); });
    latest_ = at;
}

std::vector<Place> Places::all() const {
    std::vector<Place> out = earlier_;
    if (latest_.file) out.push_back(latest_);
    return out;
}

void Register::enrol(Slot slot) {
    slot_record().push_back(std::move(slot));
}

const std::vector<Slot>& slots() {
    return slot_record();
}

std::vector<std::string> never_installed_slots() {
    std::vector<std::string> out;
    for (const Slot& s : slots())
        if (s.never_installed()) out.push_back(s.name);
    return out;
}

void put_back_slots() {
    for (const Slot& s : slots()) s.put_back();
}

std::string table() {
    std::size_t width = 0;
    for (const Slot& s : slots()) width = std::max(width, s.name.size());
    std::string out;
    for (const Slot& s : slots()) {
        out += s.name + std::string(width + 2 - s.name.size(), ' ') + slot_state_text(s) + "\n";
    }
    return out;
}

void check_installed() {
    const std::vector<std::string> missing = never_installed_slots();
    for (const std::string& name : missing) errlog::log("hooks", name + " was not installed at start-up");
#ifndef NDEBUG
    if (!missing.empty()) throw std::logic_error("hook slots left uninstalled at start-up: " + missing.front());
#endif
}

}  // namespace gravindor::hook_slots
