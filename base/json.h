// World data as read from the archives: JSON with its file order kept. A record that several
// tables share is held once, so an edit through one table shows in all of them.
#pragma once

#include <memory>
#include <string>
#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
using Record = std::shared_ptr<Json>;

inline Record make_record(Json value) { return std::make_shared<Json>(std::move(value)); }

// Data compared by what it means, as Python's == compares it: numbers by value whatever their type
// (true is 1), dictionaries key by key in any order, lists element by element. The one comparison
// of records the game makes; a record's key order is the file's, not part of its meaning.
bool py_equal(const Json& a, const Json& b);

// The text under `key` of a record, empty when it is missing or not a text.
inline std::string record_text(const Json& record, const char* key) {
    auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}
