// Python's arithmetic and text rules that the game's behaviour is defined by, kept in one place: rounding,
// floor division, number printing, truthiness, CRC-32, textwrap-style wrapping and the str methods whose
// Python results differ from a naive C++ version. Every module that formats numbers or wraps text calls here.
// Text is UTF-8; lengths and positions count code points, as Python's len() does.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace py {

// Python raises ZeroDivisionError where these are thrown.
struct ZeroDivision : std::domain_error {
    using std::domain_error::domain_error;
};

// round(x): nearest whole number, halves to the even one. The sign of x is kept, so -0.4 gives -0.0,
// the same value Python's round(x, 0) gives.
double round(double x);

// round(x, ndigits) exactly as Python: the decimal value nearest to the exact binary value of x, ties to
// even, read back as a double (2.675 -> 2.67, 0.125 -> 0.12). Negative ndigits round to tens, hundreds...
// Throws std::overflow_error where Python raises OverflowError (a result beyond the double range).
double round(double x, int ndigits);

// Floor division and modulo: the quotient rounds toward minus infinity, the remainder takes the sign of
// the divisor. Integer overflow (INT64_MIN // -1) throws std::overflow_error.
int64_t floordiv(int64_t a, int64_t b);
int64_t mod(int64_t a, int64_t b);
double floordiv(double a, double b);
double mod(double a, double b);

// int(x) of a double: the fraction dropped toward zero. nan, infinities and values beyond int64 throw
// std::overflow_error.
int64_t trunc_int(double x);

// int(text): surrounding white space, one sign, decimal digits with single underscores between them.
// Nothing when Python would raise ValueError, or when the value does not fit in 64 bits.
std::optional<int64_t> int_of_text(std::string_view text);

// int(x) of a data value: a whole number, a bool, a fraction cut toward zero, a text that spells a
// whole number. Nothing for anything else, or for a value beyond 64 bits (the caller reports it).
std::optional<int64_t> int_of(const Json& v);

// repr(x) and str(x) of a float: the shortest text that reads back as x ("1.0", "0.1", "1e+16", "1e-05",
// "inf", "nan", "-0.0").
std::string repr(double x);
std::string str(double x);
std::string str(int64_t x);

// repr() of a text: quoted with ' unless the text holds ' and no ", escapes as Python writes them.
std::string repr_text(std::string_view text);

// bool(value) of a JSON value: null, false, 0, 0.0, "", [] and {} are false.
bool truthy(const Json& value);

// zlib.crc32 of the bytes. The game uses it where the original took a per-run string hash.
uint32_t crc32(std::string_view bytes);

// textwrap.wrap(text, width) with Python's defaults: tabs expanded to 8 columns, other white space made
// spaces, lines filled greedily, a break allowed after a hyphen between letters, long words cut,
// white space at line breaks dropped. Letters beyond ASCII are told apart by a small built-in table.
std::vector<std::string> wrap(std::string_view text, int width);

// str methods. White space is Python's (Unicode) white space; case mapping covers ASCII, Latin-1 and
// Latin Extended-A, other characters are left as they are.
std::string strip(std::string_view text);
// str.replace: every `from` in `text` becomes `to`, left to right without overlaps; an empty
// `from` puts `to` before every character and at the end.
std::string replace(std::string_view text, std::string_view from, std::string_view to);
std::string lstrip(std::string_view text);
std::string rstrip(std::string_view text);
std::vector<std::string> split(std::string_view text);  // on runs of white space, no empty parts
std::string lower(std::string_view text);
std::string upper(std::string_view text);
std::string capitalize(std::string_view text);         // first character upper case, the rest lower case
std::string title(std::string_view text);              // every word's first letter upper case, the rest lower
bool iequals(std::string_view a, std::string_view b);  // a.lower() == b.lower()

// UTF-8 code points. Bytes that are not valid UTF-8 decode to raw_byte_base + byte and encode back to
// that byte, so text passes through unchanged; lone surrogates (as Python's pickle writes them) decode.
constexpr char32_t raw_byte_base = 0x110000;
std::u32string decode_utf8(std::string_view text);
void append_utf8(std::string& out, char32_t cp);

// True when bytes.decode("utf-8") succeeds: no overlong forms, no surrogates, nothing past U+10FFFF.
bool is_utf8(std::string_view bytes);

// len(text) and text[start:start+count] in code points.
size_t length(std::string_view text);
std::string substr(std::string_view text, size_t start, size_t count = std::string_view::npos);

}  // namespace py
