// World data as read from the archives: JSON with its file order kept. A record that several
// tables share is held once, so an edit through one table shows in all of them.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
using Record = std::shared_ptr<Json>;

inline Record make_record(Json value) { return std::make_shared<Json>(std::move(value)); }
