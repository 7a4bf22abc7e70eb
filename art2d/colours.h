// The named colours of the 2D placeholder art: the CSS colour keywords with their standard values,
// written as colour text ("240.248.255"), and the two rules every painter applies to colours.
// The portrait and sprite painters, the map view and the fixtures' flame colours read it.
// Defined in art2d/colours.cpp.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace colours {

// Colour keyword (lower case, no spaces, "gray" and "grey" forms both present) to colour text.
// Keys match exactly; a reader that accepts other spellings normalises them first.
using ColorTable = std::map<std::string, std::string, std::less<>>;
const ColorTable& color_dict();

// A colour as three channels 0 to 255: red, green, blue.
struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Colour text split at "." into three whole numbers. Anything else (another count of parts, a part
// that is no integer, a channel outside 0 to 255) throws std::invalid_argument naming the text.
Rgb parse_color_text(std::string_view text);

// Every channel moved by `amount` (negative darkens) and held to 0 to 255.
Rgb shade(Rgb color, int amount);

}  // namespace colours
