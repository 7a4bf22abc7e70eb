#include "base/state_record.h"

namespace state_record {

namespace {
std::vector<Entry>& record() {
    static std::vector<Entry> all;
    return all;
}
}  // namespace

Register::Register(const char* prefix, const char* names, Lasts lasts, Stage stage, std::function<void()> clear,
                   std::source_location at) {
    record().push_back(Entry{{std::string(prefix) + names}, lasts, stage, std::move(clear), {}, at.file_name()});
}

Register::Register(const char* prefix, const char* names, const char* why, std::source_location at) {
    record().push_back(Entry{{std::string(prefix) + names}, Lasts::kept, Stage::world, {}, why, at.file_name()});
}

const std::vector<Entry>& entries() { return record(); }

void clear_game() {}

void clear_process(bool) {}

std::string table() { return {}; }

}  // namespace state_record
