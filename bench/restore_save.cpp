// A restore of a save whose list or table holds made-up entries by the thousand, as a hostile save
// holds them: a new game's save with 1,000 to 400,000 entries in one field, restored as the restore
// menu restores it, one field after the other. Prints each restore's wall time and, per field, the
// ratio of the largest time to the smallest beside the ratio of the saves' sizes: a restore whose
// time grows with the size gives about the same ratio, one that grows with its square the ratio
// squared. Goal: every restore under 5 s, each field's time ratio under twice its size ratio.
//   bench_restore_save             every field
//   bench_restore_save FIELD...    those fields only (kills, side_quests, flags, open_chests,
//                                  seen_scenes, visited_coords, restore_items, roster)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_game_folder.h"
#include "menus/menus.h"

namespace {

using Fill = std::function<PyValue(int)>;

// Entry `i` of a field, for each field timed.
struct Field {
    const char* key;
    bool table;  // a dictionary of entries, else a list
    Fill entry;  // the value; a table's key is "e<i>"
};

const std::vector<Field>& fields() {
    static const std::vector<Field> all = {
        {"kills", true, [](int) { return PyValue(1); }},
        {"side_quests", true,
         [](int) {
             PyValue task = PyValue::dict();
             task.as_dict().set("state", "active");
             task.as_dict().set("base", 0);
             return task;
         }},
        {"flags", false, [](int i) { return PyValue("f" + std::to_string(i)); }},
        {"open_chests", false, [](int i) { return PyValue("c" + std::to_string(i)); }},
        {"seen_scenes", false, [](int i) { return PyValue("s" + std::to_string(i)); }},
        {"visited_coords", false, [](int i) { return PyValue::list({"Throne room", i % 7, i % 11}); }},
        {"restore_items", false, [](int i) { return PyValue::list({"t" + std::to_string(i), PyValue::list({1, 1}), true}); }},
        {"roster", true,
         [](int i) {
             PyValue ally = PyValue::dict();
             ally.as_dict().set("name", "e" + std::to_string(i));
             ally.as_dict().set("class", "fighter");
             ally.as_dict().set("level", 1);
             return ally;
         }},
    };
    return all;
}

struct Timed {
    int entries;
    double bytes, seconds;
    bool restored;
};

Timed restore_with(const Field& field, int entries) {
    PyValue save = gravindor::save_dict();
    PyValue held = field.table ? PyValue::dict() : PyValue::list();
    for (int i = 0; i < entries; ++i) {
        if (field.table)
            held.as_dict().set("e" + std::to_string(i), field.entry(i));
        else
            held.as_list().push_back(field.entry(i));
    }
    save.as_dict().set("name", "Bench");
    save.as_dict().set(field.key, held);
    window::pack(save, "/saves/Bench.mbs");
    const double bytes = static_cast<double>(std::filesystem::file_size("saves/Bench.mbs"));
    const auto start = std::chrono::steady_clock::now();
    const bool restored = gravindor::restore_game("/saves/Bench.mbs");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {entries, bytes, seconds, restored};
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path folder = bench_game_folder();
    build_demo_game();
    fs::create_directories("saves");
    std::vector<std::string> asked(argv + 1, argv + argc);
    bool within = true;
    for (const Field& field : fields()) {
        if (!asked.empty() && std::find(asked.begin(), asked.end(), field.key) == asked.end()) continue;
        std::vector<Timed> runs;
        for (int entries : {1000, 5000, 25000, 50000, 100000, 400000}) {
            runs.push_back(restore_with(field, entries));
            const Timed& t = runs.back();
            std::printf("%-15s %7d entries  %6.2f MB  restore %7.3f s%s\n", field.key, t.entries, t.bytes / 1e6,
                        t.seconds, t.restored ? "" : "  (refused)");
            std::fflush(stdout);
            within = within && t.seconds < 5;
        }
        const Timed& small = runs.front();
        const Timed& large = runs.back();
        const double time_ratio = large.seconds / std::max(small.seconds, 1e-6);
        const double size_ratio = large.bytes / small.bytes;
        std::printf("%-15s largest/smallest: time %.1f, size %.1f\n", field.key, time_ratio, size_ratio);
        within = within && time_ratio < 2 * size_ratio;
    }
    fs::current_path(folder.parent_path());
    fs::remove_all(folder);
    return within ? 0 : 1;
}
