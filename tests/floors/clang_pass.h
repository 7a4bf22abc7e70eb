// What the floors tests' clang passes share: the command runner, the shim read first, and the
// errors clang gives on a unit, which fail a pass (a unit misread may hide what it defines or calls)
// but for the few that this clang (14) gives on code the game's compiler builds, each named with why.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace clang_pass {

// CI runs every clang pass: there a missing clang fails instead of skipping.
inline bool in_ci() {
    const char* ci = std::getenv("CI");
    const char* ours = std::getenv("GRAVINDOR_CI");
    return (ci && std::string(ci) == "true") || (ours && std::string(ours) == "1");
}

inline std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buf[1 << 16];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    pclose(pipe);
    return out;
}

// The standard library's <source_location> declares nothing for this clang, so every unit that
// keeps a place would misparse; the shim gives it the class first.
inline std::string source_location_shim() {
    return std::string(GRAVINDOR_SOURCE_DIR) + "/tests/floors/clang_source_location.h";
}

// Errors this clang gives where the game's compiler builds the code, and why each hides nothing
// the passes look for: each is matched by a piece of its message or of the notes under it.
struct Gap {
    const char* text;
    const char* why;
};
inline const Gap kGaps[] = {
    {"reference to local binding",
     "a lambda naming a structured binding (C++20, not in clang 14): an expression in a function body"},
    {"std::pair<sounds::Value, sounds::Value>",
     "clang 14 instantiates the variant's members while sounds::Value is still incomplete: the "
     "standard library's templates, no definition of the game's"},
};

// The errors of clang's output, one line each (file:line:col: error: message), but the gaps.
inline std::vector<std::string> errors_of(const std::string& output, std::vector<std::string>* gaps = nullptr) {
    std::vector<std::string> out;
    std::string error, block;
    auto end_block = [&] {
        if (error.empty()) return;
        bool gap = false;
        for (const Gap& g : kGaps)
            if (block.find(g.text) != std::string::npos) gap = true;
        if (!gap) out.push_back(error);
        else if (gaps) gaps->push_back(error);
        error.clear();
        block.clear();
    };
    std::size_t at = 0;
    while (at < output.size()) {
        std::size_t end = output.find('\n', at);
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(at, end - at);
        at = end + 1;
        const bool is_error = line.find(": error: ") != std::string::npos && line.starts_with("/");
        const bool is_note = line.find(": note: ") != std::string::npos && line.find("binds here") == std::string::npos;
        if (is_error) {
            end_block();
            error = line;
            block = line;
        } else if (!error.empty() && (is_note || line.starts_with(" ") || line.starts_with("In file included"))) {
            block += "\n" + line;
        } else {
            end_block();
        }
    }
    end_block();
    return out;
}

}  // namespace clang_pass
