// Every prop kind the dispatch knows, with the variants worth seeing (materials, states, held
// gems, every chest style), as the contact sheets of the props lay them out.
#pragma once

#include <string>
#include <vector>

#include "base/json.h"

namespace test_support {

// One cell of a contact sheet. The label is free text for the reader, while the name travels with
// the prop and can be all that tells two rows apart: "jar" and "clay pot" share the same kind,
// sizes and empty extra.
struct PropSheetEntry {
    std::string label;
    std::string kind;
    // Rows are brace-initialised by position, so reordering these three would swap sizes without a
    // compile error.
    double w, d, H;
    std::string name;
    Json extra;
};

inline std::vector<PropSheetEntry> prop_sheet() {
    std::vector<PropSheetEntry> sheet = {
        {"bookcase 2.2", "bookcase", 2.2, 0.5, 3.0, "bookcase", {}},
        {"bookcase 1.0", "bookcase", 1.0, 0.5, 3.8, "bookcase", {}},
        {"desk", "desk", 2.0, 1.0, 1.5, "desk", {}},
        {"chest", "chest", 0.9, 0.62, 0.85, "Old chest", {}},
        {"clock", "clock", 1, 0.7, 3.0, "clock", {}},
        {"pot (glaze)", "pot", 1, 1, 2, "jar", {}},
        {"pot (clay)", "pot", 1, 1, 2, "clay pot", {}},
        {"plinth", "plinth", 1, 1, 2, "plinth", {}},
        {"plinth black marble", "plinth", 1, 1, 2, "plinth", {{"material", {"black marble", {0.1, 0.1, 0.12}}}}},
        {"plinth destroyed", "plinth", 1, 1, 2, "plinth", {{"state", "destroyed"}}},
        {"statue", "statue", 1, 1, 3, "statue", {}},
        {"statue ruby, holding", "statue", 1, 1, 3, "ruby statue", {{"holding", {0.25, 0.45, 1.0}}}},
        {"rock", "rock", 1.4, 1.2, 1.1, "rock", {}},
        {"bush", "bush", 1, 1, 1, "bush", {}},
        {"safe", "safe", 1.2, 0.5, 3, "safe", {}},
        {"sign", "sign", 0.9, 0.2, 1.6, "Sign", {}},
        {"phone", "phone", 1, 1, 1, "phone", {}},
        {"ruin", "ruin", 1, 1, 3, "ruin", {}},
        {"gem (ruby)", "gem", 1, 1, 1, "Ruby of the Deep", {}},
    };
    // The style serves as label, name and "style" property at once; the kind stays "chest", at the
    // size of the "Old chest" row. So "pot" here is a chest in that style, not the "pot" kind
    // listed above.
    for (const char* style : {"crate", "barrel", "vase", "urn", "pot", "coffin", "sarcophagus", "log"})
        sheet.push_back({style, "chest", 0.9, 0.62, 0.85, style, {{"style", style}}});
    return sheet;
}

}  // namespace test_support
