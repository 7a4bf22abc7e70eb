// Small text helpers shared by the two halves of the wording module (numbers and lists in
// string_utilities.cpp, nouns, verbs and articles in string_utilities_nouns.cpp). English rules
// only look at ASCII letters; other bytes pass through unchanged.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace string_utilities::words {

inline bool is_lower(char c) {
    return c >= 'a' && c <= 'z';
}
inline bool is_upper(char c) {
    return c >= 'A' && c <= 'Z';
}
inline bool is_letter(char c) {
    return is_lower(c) || is_upper(c);
}
inline bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
inline bool is_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
inline char to_lower(char c) {
    return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}
inline char to_upper(char c) {
    return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = to_lower(c);
    return out;
}

inline std::string uppered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = to_upper(c);
    return out;
}

inline bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

inline bool starts_with(std::string_view s, std::string_view head) {
    return s.size() >= head.size() && s.substr(0, head.size()) == head;
}

// True for a word written all in capitals ("NPC"), false when it holds no capital at all.
inline bool all_capitals(std::string_view s) {
    bool upper = false;
    for (char c : s) {
        if (is_lower(c)) return false;
        upper = upper || is_upper(c);
    }
    return upper;
}

inline void require_text(std::string_view what) {
    if (what.empty()) throw std::invalid_argument("an empty text has no English form");
}

}  // namespace string_utilities::words
