// The one reader of JSON text that came from outside the program: the world files, the 3D view's
// settings, the concert list, the voices' descriptions. The parser and every copy or comparison of
// its values go one call deeper for each level of nesting, so a file nested a hundred thousand deep
// would end the game on its stack; such a file is refused before the parser sees it.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/json.h"

namespace json_read {

// Far deeper than anything the game writes or ships (its deepest file nests a dozen levels).
inline constexpr std::size_t max_depth = 128;

// Text nested deeper than max_depth.
class TooDeep : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The deepest nesting of objects and lists in `text`, brackets inside strings not counted; the
// scan stops as soon as it passes `limit`.
inline std::size_t nesting_depth(std::string_view text, std::size_t limit = max_depth) {
    std::size_t depth = 0, deepest = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '{' || c == '[') {
            if (++depth > deepest && (deepest = depth) > limit) break;
        } else if ((c == '}' || c == ']') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

// The JSON value of `text`. Throws TooDeep for text nested deeper than max_depth, and the parser's
// error (a Json::exception) for text that is not JSON.
inline Json parse(std::string_view text) {
    if (nesting_depth(text) > max_depth)
        throw TooDeep("nested deeper than " + std::to_string(max_depth) + " levels");
    return Json::parse(text.begin(), text.end());
}

}  // namespace json_read
