/*
 * Gives C++ code Python's results for rounding, division, number text, letter case, white space
 * and line wrapping. Most text functions take one path: UTF-8 bytes are decoded to one 32-bit
 * value per character, the work is done on those, and the result is encoded again, with
 * undecodable bytes carried through unchanged. The character tests and case tables in the unnamed
 * namespace feed the strip, split, case and wrap functions. Nothing is kept between calls but the
 * checksum table, built on first use. The arithmetic answers input it cannot handle with an
 * exception, the integer parsers with an empty optional.
 */
#include "base/pyrules.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace py {

namespace {

// Decodes without failing: a byte that starts no valid sequence becomes raw_byte_base plus its
// value, and encode_into turns that back into the same byte.
std::u32string decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += c;
            ++i;
            continue;
        }
        size_t extra;
        // min is the smallest value that needs this many bytes; it serves to refuse overlong forms
        // after the loop.
        char32_t cp, min;
        if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            out += raw_byte_base + c;
            ++i;
            continue;
        }
        // Tests that the continuation bytes exist before the loop reads them: a lead byte of a
        // 3-byte form with one byte after it fails here.
        bool ok = s.size() - i > extra;
        for (size_t k = 1; ok && k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // C0 80 would decode to 0, below min 0x80, so it is refused as overlong and both bytes are
        // kept raw.
        if (!ok || cp < min || cp > 0x10FFFF) {
            out += raw_byte_base + c;
            // Steps over the lead byte alone, so the bytes after it get their own try: E2 41
            // becomes one raw byte and then "A".
            ++i;
            continue;
        }
        out += cp;
        i += extra + 1;
    }
    return out;
}

void encode_into(std::string& out, char32_t cp) {
    // Tested before the ranges below, because the values from raw_byte_base up stand for single
    // bytes and not for characters.
    if (cp >= raw_byte_base) {
        out += static_cast<char>(cp - raw_byte_base);
    } else if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+20AC goes out as E2 82 AC: its top 4 bits, then two groups of 6 bits.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string encode(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text) encode_into(out, cp);
    return out;
}

// str.isspace()
bool is_space(char32_t c) {
    // Wider than is_wrap_space: it also takes 0x1C to 0x1F, the no-break space and the Unicode
    // spaces, but not the zero-width space U+200B.
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Simple one-to-one case pairs of Latin-1 and Latin Extended-A; the few characters whose Python mapping
// is longer than one character are handled where the mapping is applied.
char32_t to_lower(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c < 0xC0) return c;
    // Capitals and small letters lie 32 apart in this block, except that 0xD7 is the
    // multiplication sign and has no small form.
    if (c <= 0xDE) return c == 0xD7 ? c : c + 32;
    if (c < 0x100) return c;
    // Here capitals are even and their small letters the next odd number, so setting the last bit
    // lowers either: 0x100 and 0x101 both give 0x101.
    if (c <= 0x137) return c | 1;
    // In this stretch the pairs start on odd numbers, so an odd capital moves up by one: 0x141
    // gives 0x142.
    if (c >= 0x139 && c <= 0x148) return (c & 1) ? c + 1 : c;
    if (c >= 0x14A && c <= 0x177) return c | 1;
    if (c == 0x178) return 0xFF;
    if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c + 1 : c;
    return c;
}

// The reverse of to_lower, with a few extra one-way cases: 0xB5, 0x131 and 0x17F go to capitals in
// other blocks, and those capitals do not lead back to them. Characters outside the tables come
// back unchanged.
char32_t to_upper(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c < 0xB5) return c;
    if (c == 0xB5) return 0x39C;
    if (c < 0xE0) return c;
    // 0xF7 is the division sign, which lies among the small letters but has no capital.
    if (c <= 0xFE) return c == 0xF7 ? c : c - 32;
    if (c == 0xFF) return 0x178;
    if (c < 0x100) return c;
    if (c <= 0x137) return c == 0x131 ? 'I' : c & ~char32_t{1};
    if (c >= 0x139 && c <= 0x148) return (c & 1) ? c : c - 1;
    if (c >= 0x14A && c <= 0x177) return c & ~char32_t{1};
    if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c : c - 1;
    if (c == 0x17F) return 'S';
    return c;
}

bool is_cased(char32_t c) {
    // The last three are letters that the two tables leave unchanged. Without them title() would
    // see no letter in 0xDF and put a capital after it in the middle of a word.
    return to_lower(c) != c || to_upper(c) != c || c == 0xDF || c == 0x138 || c == 0x149;
}

void append_lower(std::u32string& out, char32_t c) {
    if (c == 0x130) {
        out += U"i\u0307";
    } else {
        out += to_lower(c);
    }
}

void append_upper(std::u32string& out, char32_t c, bool title_case) {
    if (c == 0xDF) {
        // Title case capitalises just the first of the two letters; upper() asks for both.
        out += title_case ? U"Ss" : U"SS";
    } else if (c == 0x149) {
        out += U"\u02BCN";
    } else {
        out += to_upper(c);
    }
}

// \d and \w of Python's re module. Beyond ASCII a letter is anything that is not white space, a digit
// of the few scripts listed, or a character of the punctuation and symbol blocks.
bool is_digit(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 0x660 && c <= 0x669) || (c >= 0x6F0 && c <= 0x6F9) ||
           (c >= 0x966 && c <= 0x96F) || (c >= 0xFF10 && c <= 0xFF19);
}

bool is_word(char32_t c) {
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    // A raw byte is no character, so it cannot be part of a word. This must come before the
    // ranges, which would otherwise let such high values through.
    if (c >= raw_byte_base || is_space(c)) return false;
    if (c < 0xC0) {
        return c == 0xAA || c == 0xB2 || c == 0xB3 || c == 0xB5 || c == 0xB9 || c == 0xBA ||
               (c >= 0xBC && c <= 0xBE);
    }
    if (c == 0xD7 || c == 0xF7) return false;
    if (c >= 0x2000 && c <= 0x2BFF) return false;
    if (c >= 0x3000 && c <= 0x303F) return false;
    if ((c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF0F) || c >= 0xFFF0) {
        // Values from 0xFFF0 up arrive here too. Below 0x10000 they are refused; above it they
        // count as word characters except in the symbol stretch 0x1F000 to 0x1FAFF.
        return c >= 0x10000 && !(c >= 0x1F000 && c <= 0x1FAFF);
    }
    return true;
}

bool is_letter(char32_t c) {
    return is_word(c) && !is_digit(c);
}

// The characters that may stand just before a "--" for split_chunks to treat it as a dash between
// words.
bool is_word_punct(char32_t c) {
    return is_word(c) || c == '!' || c == '"' || c == '\'' || c == '&' || c == '.' || c == ',' || c == '?';
}

// textwrap's own white space: ASCII only, unlike str.isspace().
bool is_wrap_space(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == 0x0B || c == 0x0C || c == '\r';
}

bool blank(std::u32string_view s) {
    for (char32_t c : s) {
        if (!is_space(c)) return false;
    }
    return true;
}

// Length of the run of hyphens at `at` when two or more stand there and a word character follows them.
size_t dash_run(const std::u32string& t, size_t at) {
    size_t end = at;
    while (end < t.size() && t[end] == '-') ++end;
    // For "a--b" asked at 1 the answer is 2; a "--" at the end of the text, or before a space,
    // gives 0 and stays part of its word.
    if (end - at >= 2 && end < t.size() && is_word(t[end])) return end - at;
    return 0;
}

// The chunks textwrap's word-separating pattern cuts a text into: runs of white space, "--" between
// words, and words that may end just after a hyphen standing between letters.
std::vector<std::u32string> split_chunks(const std::u32string& t) {
    std::vector<std::u32string> chunks;
    const size_t n = t.size();
    // Answers false past the end, so the looks ahead below need no bounds checks of their own.
    auto letter_at = [&](size_t i) { return i < n && is_letter(t[i]); };
    size_t pos = 0;
    while (pos < n) {
        size_t end;
        if (is_wrap_space(t[pos])) {
            end = pos;
            while (end < n && is_wrap_space(t[end])) ++end;
        } else if (pos > 0 && is_word_punct(t[pos - 1]) && dash_run(t, pos) > 0) {
            // A dash becomes a chunk of its own, so "yes--no" gives "yes", "--" and "no" and a
            // line may break on either side of it.
            end = pos + dash_run(t, pos);
        } else {
            end = n;
            // Starting at pos + 1 gives the chunk at least one character, so the outer loop moves
            // on each time.
            for (size_t j = pos + 1; j <= n; ++j) {
                if (j < n && t[j] == '-') {
                    // The hyphen needs two letters before it, or a letter, a hyphen and a letter;
                    // the test ahead mirrors this. "well-known" is cut into "well-" and "known",
                    // while "e-mail" stays whole because one letter stands before its hyphen. The
                    // look back may reach past pos into the previous chunk.
                    bool behind = (j >= 2 && letter_at(j - 2) && letter_at(j - 1)) ||
                                  (j >= 3 && letter_at(j - 3) && t[j - 2] == '-' && letter_at(j - 1));
                    bool ahead = letter_at(j + 1) &&
                                 (letter_at(j + 2) || (j + 2 < n && t[j + 2] == '-' && letter_at(j + 3)));
                    if (behind && ahead) {
                        end = j + 1;
                        break;
                    }
                }
                // j == n is tested first, since t[j] must not be read there.
                if (j == n || is_wrap_space(t[j])) {
                    end = j;
                    break;
                }
                if (is_word_punct(t[j - 1]) && dash_run(t, j) > 0) {
                    end = j;
                    break;
                }
            }
        }
        chunks.emplace_back(t.substr(pos, end - pos));
        pos = end;
    }
    return chunks;
}

}  // namespace

double round(double x) {
    // The machine's own rounding to nearest takes halves to the even one and keeps the sign; the
    // game never leaves that rounding mode. Whole numbers, infinities and NaN come back as they are.
    return std::rint(x);
}

double round(double x, int ndigits) {
    // Beyond these Python returns x itself, or a zero of x's sign.
    constexpr int max_digits = 323;
    constexpr int min_digits = -308;
    if (!std::isfinite(x) || x == 0.0 || ndigits > max_digits) return x;
    // Multiplying by x instead of returning 0.0 keeps the sign, so a negative x gives -0.0.
    if (ndigits < min_digits) return 0.0 * x;
    std::string text;
    if (ndigits >= 0) {
        // glibc prints the exact binary value rounded to nearest with ties to even, the same decimal
        // that Python's correctly rounded conversion gives.
        char buf[400];
        // Working from the exact binary value matters: 2.675 is stored slightly below its name, so
        // two digits give 2.67 and not 2.68.
        std::snprintf(buf, sizeof buf, "%.*f", ndigits, x);
        text = buf;
    } else {
        // For negative ndigits the whole part is rounded as a string of digits, and the fraction
        // is remembered just to break ties.
        double whole = std::trunc(std::fabs(x));
        bool fraction = std::fabs(x) != whole;
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.0f", whole);
        std::string digits = buf;
        size_t k = static_cast<size_t>(-ndigits);
        // Pads with zeros so that head keeps at least one digit: 7 rounded to tens becomes "07",
        // head "0" and tail "7", and ends as 10.
        if (digits.size() <= k) digits.insert(0, k + 1 - digits.size(), '0');
        std::string head = digits.substr(0, digits.size() - k);
        std::string tail = digits.substr(digits.size() - k);
        std::string half = "5" + std::string(k - 1, '0');
        // Both strings have k digits, so comparing them as text orders them as numbers.
        int cmp = tail.compare(half);
        // An exact half goes to the even head: 1250 to hundreds gives 1200 and 1350 gives 1400,
        // while 1250.5 is above the half and gives 1300.
        bool up = cmp > 0 || (cmp == 0 && (fraction || (head.back() - '0') % 2 == 1));
        if (up) {
            // Carries through the nines: 9960 to hundreds has head "99", which turns to "00" and
            // gets a 1 in front, giving 10000.
            size_t i = head.size();
            while (i > 0 && head[i - 1] == '9') head[--i] = '0';
            if (i == 0) {
                head.insert(0, "1");
            } else {
                ++head[i - 1];
            }
        }
        text = (x < 0 ? "-" : "") + head + std::string(k, '0');
    }
    double result = std::strtod(text.c_str(), nullptr);
    // Rounding up can pass the largest double: 1.7e308 with ndigits -308 would be 2e308.
    if (std::isinf(result)) throw std::overflow_error("rounded value too large to represent");
    return result;
}

int64_t floordiv(int64_t a, int64_t b) {
    if (b == 0) throw ZeroDivision("integer division or modulo by zero");
    // The quotient would be 2^63, one more than int64_t holds.
    if (a == std::numeric_limits<int64_t>::min() && b == -1) throw std::overflow_error("integer overflow");
    int64_t q = a / b;
    // C++ division cuts toward zero, so an inexact quotient of mixed signs is one too high: -7 / 2
    // gives -3 and becomes -4.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

int64_t mod(int64_t a, int64_t b) {
    if (b == 0) throw ZeroDivision("integer division or modulo by zero");
    // Answered before the % below, which is undefined for the smallest int64_t and -1.
    if (b == -1) return 0;
    int64_t r = a % b;
    // The result takes the sign of b: -7 mod 3 starts as -1 and becomes 2, and 7 mod -3 starts as
    // 1 and becomes -2.
    if (r != 0 && ((r < 0) != (b < 0))) r += b;
    return r;
}

double floordiv(double a, double b) {
    if (b == 0.0) throw ZeroDivision("float floor division by zero");
    // Takes the remainder off first, so the division comes out at or very near a whole number. For
    // -7.5 and 2.0, m is -1.5 and div is -3, then -4 because the signs differ.
    double m = std::fmod(a, b);
    double div = (a - m) / b;
    if (m != 0.0 && ((b < 0) != (m < 0))) div -= 1.0;
    // A zero result keeps the sign the true quotient has.
    if (div == 0.0) return std::copysign(0.0, a / b);
    double floordiv = std::floor(div);
    // The division may land a hair below the whole number it stands for; floor would then be one
    // too low, and this puts it back.
    if (div - floordiv > 0.5) floordiv += 1.0;
    return floordiv;
}

double mod(double a, double b) {
    if (b == 0.0) throw ZeroDivision("float modulo");
    double m = std::fmod(a, b);
    if (m != 0.0) {
        if ((b < 0) != (m < 0)) m += b;
    } else {
        // A zero remainder takes the sign of b: -4.0 mod 2.0 is 0.0 and not -0.0.
        m = std::copysign(0.0, b);
    }
    return m;
}

int64_t trunc_int(double x) {
    if (std::isnan(x)) throw std::overflow_error("cannot convert float NaN to integer");
    // Cuts toward zero, so -2.9 gives -2.
    double t = std::trunc(x);
    // 2^63 is exactly representable; every double below it in magnitude fits.
    if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0)) {
        throw std::overflow_error("float does not fit a 64-bit integer");
    }
    return static_cast<int64_t>(t);
}

std::optional<int64_t> int_of(const Json& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    // Must come before the signed case: is_number_integer is also true for unsigned values, and
    // one above INT64_MAX would come out negative there.
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number_float()) {
        try {
            return trunc_int(v.get<double>());
        } catch (const std::overflow_error&) {
            // NaN, infinities and values out of range count as "no integer" here, while trunc_int
            // itself throws.
            return std::nullopt;
        }
    }
    if (v.is_string()) return int_of_text(v.get_ref<const std::string&>());
    return std::nullopt;
}

std::optional<int64_t> int_of_text(std::string_view text) {
    std::u32string t = decode(text);
    size_t b = 0, e = t.size();
    while (b < e && is_space(t[b])) ++b;
    while (e > b && is_space(t[e - 1])) --e;
    bool negative = false;
    // Takes one sign at most and steps past it. A sign with nothing after it leaves b == e and is
    // refused below.
    if (b < e && (t[b] == '+' || t[b] == '-')) negative = t[b++] == '-';
    if (b == e) return std::nullopt;
    uint64_t value = 0;
    bool digit_before = false;
    for (size_t i = b; i < e; ++i) {
        char32_t c = t[i];
        if (c == '_') {
            // An underscore must stand between two digits: "1_000" is 1000, while "_1", "1__0" and
            // "1_" are refused.
            if (!digit_before || i + 1 == e) return std::nullopt;
            digit_before = false;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        digit_before = true;
        uint64_t d = c - '0';
        // Tested before multiplying, so value cannot wrap round and pass for a small number.
        if (value > (std::numeric_limits<uint64_t>::max() - d) / 10) return std::nullopt;
        value = value * 10 + d;
    }
    constexpr uint64_t limit = uint64_t{1} << 63;
    // The negative side reaches one further than the positive: a magnitude of 2^63 is allowed here
    // and named directly, since it cannot be made as a positive int64_t and then negated.
    if (negative) {
        if (value > limit) return std::nullopt;
        return value == limit ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(value);
    }
    if (value >= limit) return std::nullopt;
    return static_cast<int64_t>(value);
}

std::string repr(double x) {
    if (std::isnan(x)) return "nan";
    if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
    if (x == 0.0) return std::signbit(x) ? "-0.0" : "0.0";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
    std::string sign;
    if (sci.front() == '-') {
        sign = "-";
        sci.remove_prefix(1);
    }
    size_t epos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, epos)) {
        if (c != '.') digits += c;
    }
    int exponent = std::atoi(std::string(sci.substr(epos + 1)).c_str());
    // decpt counts how many digits stand before the decimal point; zero or less means leading
    // zeros after it.
    int decpt = exponent + 1;
    const int nd = static_cast<int>(digits.size());
    std::string out = sign;
    // Very small and very large values keep an exponent: 0.0001 has decpt -3 and is written out,
    // 0.00001 has -4 and becomes "1e-05", 1e16 has 17 and becomes "1e+16".
    if (decpt <= -4 || decpt > 16) {
        out += digits[0];
        if (nd > 1) out += "." + digits.substr(1);
        char ebuf[16];
        std::snprintf(ebuf, sizeof ebuf, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += ebuf;
    } else if (decpt <= 0) {
        out += "0." + std::string(static_cast<size_t>(-decpt), '0') + digits;
    } else if (decpt >= nd) {
        // Fills up with zeros and adds ".0" so that the text still reads as a float: 100.0 has the
        // one digit "1" and decpt 3.
        out += digits + std::string(static_cast<size_t>(decpt - nd), '0') + ".0";
    } else {
        out += digits.substr(0, static_cast<size_t>(decpt)) + "." + digits.substr(static_cast<size_t>(decpt));
    }
    return out;
}

std::string str(double x) {
    return repr(x);
}

// Lets other files use the decoder of the unnamed namespace; undecodable bytes arrive as values
// from raw_byte_base up, which append_utf8 accepts.
std::u32string decode_utf8(std::string_view text) {
    return decode(text);
}

void append_utf8(std::string& out, char32_t cp) {
    encode_into(out, cp);
}

std::string str(int64_t x) {
    return std::to_string(x);
}

std::string repr_text(std::string_view text) {
    std::u32string t = decode(text);
    bool single = t.find(U'\'') != std::u32string::npos;
    bool dbl = t.find(U'"') != std::u32string::npos;
    // Double quotes are used just when the text holds a single quote and no double one: it's needs
    // no escape then. With both kinds present, single quotes are used and the inner ones escaped.
    char32_t quote = single && !dbl ? U'"' : U'\'';
    // Asked just about characters from 0x80 up, as the ASCII range is settled by the branches
    // before it; 0x80 to 0x9F are control characters.
    auto printable = [](char32_t c) {
        if (c < 0xA0) return false;
        if (is_space(c) || c == 0xAD || (c >= 0x600 && c <= 0x605) || c == 0x61C || c == 0x6DD ||
            c == 0x70F || c == 0x180E || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
            (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) ||
            (c >= 0xD800 && c <= 0xF8FF) || c == 0xFFFE || c == 0xFFFF) {
            return false;
        }
        return true;
    };
    std::string out;
    encode_into(out, quote);
    char buf[16];
    for (char32_t c : t) {
        if (c == quote || c == '\\') {
            out += '\\';
            encode_into(out, c);
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c < 0x80 || c >= raw_byte_base) {
            // A raw byte is shown by its own value, so the undecodable byte FF reads \xff.
            std::snprintf(buf, sizeof buf, "\\x%02x",
                          static_cast<unsigned>(c >= raw_byte_base ? c - raw_byte_base : c));
            out += buf;
        } else if (printable(c)) {
            encode_into(out, c);
        } else {
            if (c <= 0xFF) {
                std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(c));
            } else if (c <= 0xFFFF) {
                std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
            } else {
                std::snprintf(buf, sizeof buf, "\\U%08x", static_cast<unsigned>(c));
            }
            out += buf;
        }
    }
    encode_into(out, quote);
    return out;
}

// Zero, null and empty things are false and the rest true, so the text "0" and a NaN are both
// true.
bool truthy(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return false;
        case Json::value_t::boolean:
            return value.get<bool>();
        case Json::value_t::number_integer:
            return value.get<int64_t>() != 0;
        case Json::value_t::number_unsigned:
            return value.get<uint64_t>() != 0;
        case Json::value_t::number_float:
            return value.get<double>() != 0.0;
        case Json::value_t::string:
            return !value.get_ref<const std::string&>().empty();
        case Json::value_t::binary:
            return !value.get_binary().empty();
        default:
            return !value.empty();
    }
}

uint32_t crc32(std::string_view bytes) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Starts from all ones and is inverted at the end, so empty input gives 0.
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : bytes) crc = table[(crc ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Fills lines greedily. Width is counted in decoded characters, not bytes, and blank text gives no
// lines at all.
std::vector<std::string> wrap(std::string_view text, int width) {
    if (width <= 0) throw std::invalid_argument("wrap width must be above 0");
    std::u32string munged;
    size_t column = 0;
    for (char32_t c : decode(text)) {
        if (c == '\t') {
            // Fills up to the next multiple of 8: a tab in column 3 becomes 5 spaces.
            size_t spaces = 8 - column % 8;
            munged.append(spaces, U' ');
            column += spaces;
        } else if (c == '\n' || c == '\r') {
            // A line break turns into a plain space, so old breaks do not survive; the column
            // starts again for the tabs that follow.
            munged += U' ';
            column = 0;
        } else {
            munged += is_wrap_space(c) ? U' ' : c;
            ++column;
        }
    }
    std::vector<std::u32string> chunks = split_chunks(munged);
    // Reversed so that the next chunk sits at the back, where taking it off is cheap.
    std::vector<std::u32string> rev(chunks.rbegin(), chunks.rend());
    const size_t w = static_cast<size_t>(width);
    std::vector<std::string> lines;
    while (!rev.empty()) {
        std::vector<std::u32string> line;
        size_t len = 0;
        // White space that would start a line is dropped, except at the very start of the text.
        if (blank(rev.back()) && !lines.empty()) rev.pop_back();
        while (!rev.empty() && len + rev.back().size() <= w) {
            len += rev.back().size();
            line.push_back(std::move(rev.back()));
            rev.pop_back();
        }
        if (!rev.empty() && rev.back().size() > w) {
            // A word longer than any line: fill this line with its head, preferring a cut after a hyphen.
            size_t space_left = w - len;
            std::u32string& chunk = rev.back();
            size_t end = space_left;
            if (chunk.size() > space_left) {
                // With no room left, space_left - 1 would wrap to a huge number, so the search is
                // skipped.
                size_t hyphen = space_left == 0 ? std::u32string::npos : chunk.rfind(U'-', space_left - 1);
                // The hyphen must have something other than hyphens before it. With width 6,
                // "abc-1234567" gives "abc-", "123456" and "7".
                if (hyphen != std::u32string::npos && hyphen > 0 && chunk.find_first_not_of(U'-') < hyphen) {
                    end = hyphen + 1;
                }
            }
            line.push_back(chunk.substr(0, end));
            // The rest of the word stays at the back and goes on to the next line. As width is at
            // least 1, an empty line has room, so the loop ends.
            chunk.erase(0, end);
        }
        // Drops the white space chunk a line ends with; a line that held nothing else becomes
        // empty and is not stored.
        if (!line.empty() && blank(line.back())) line.pop_back();
        if (!line.empty()) {
            std::u32string joined;
            for (auto& piece : line) joined += piece;
            lines.push_back(encode(joined));
        }
    }
    return lines;
}

std::string replace(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    // An empty `from` matches before each byte and at the end: "ab" with "-" gives "-a-b-".
    if (from.empty()) {
        for (char c : text) {
            out += to;
            out += c;
        }
        out += to;
        return out;
    }
    std::size_t at = 0;
    // The search goes on after the match, so inserted text is not searched again: "aaa" with "aa"
    // to "b" gives "ba".
    for (std::size_t hit; (hit = text.find(from, at)) != std::string_view::npos; at = hit + from.size()) {
        out += text.substr(at, hit - at);
        out += to;
    }
    out += text.substr(at);
    return out;
}

std::string strip(std::string_view text) {
    std::u32string t = decode(text);
    size_t b = 0, e = t.size();
    while (b < e && is_space(t[b])) ++b;
    while (e > b && is_space(t[e - 1])) --e;
    // Text of white space alone leaves b == e and gives an empty string.
    return encode(std::u32string_view(t).substr(b, e - b));
}

std::string lstrip(std::string_view text) {
    std::u32string t = decode(text);
    size_t b = 0;
    while (b < t.size() && is_space(t[b])) ++b;
    return encode(std::u32string_view(t).substr(b));
}

std::string rstrip(std::string_view text) {
    std::u32string t = decode(text);
    size_t e = t.size();
    while (e > 0 && is_space(t[e - 1])) --e;
    return encode(std::u32string_view(t).substr(0, e));
}

std::vector<std::string> split(std::string_view text) {
    std::u32string t = decode(text);
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < t.size()) {
        while (i < t.size() && is_space(t[i])) ++i;
        size_t start = i;
        while (i < t.size() && !is_space(t[i])) ++i;
        // White space at the end leaves nothing between start and i; without this test it would
        // add an empty part.
        if (i > start) parts.push_back(encode(std::u32string_view(t).substr(start, i - start)));
    }
    return parts;
}

std::string lower(std::string_view text) {
    std::u32string out;
    for (char32_t c : decode(text)) append_lower(out, c);
    return encode(out);
}

// The result can have more characters than the text, as the sharp s becomes "SS".
std::string upper(std::string_view text) {
    std::u32string out;
    for (char32_t c : decode(text)) append_upper(out, c, false);
    return encode(out);
}

// Raises the first character and lowers the rest: "hELLO" gives "Hello", and "1ABC" gives "1abc",
// since a leading digit uses up the first place.
std::string capitalize(std::string_view text) {
    std::u32string t = decode(text);
    std::u32string out;
    for (size_t i = 0; i < t.size(); ++i) {
        if (i == 0) {
            append_upper(out, t[i], true);
        } else {
            append_lower(out, t[i]);
        }
    }
    return encode(out);
}

std::string title(std::string_view text) {
    std::u32string out;
    bool previous_cased = false;
    for (char32_t c : decode(text)) {
        if (previous_cased) {
            append_lower(out, c);
        } else {
            append_upper(out, c, true);
        }
        // A character without case starts a new word, so the letter after an apostrophe is raised:
        // "it's" gives "It'S".
        previous_cased = is_cased(c);
    }
    return encode(out);
}

bool iequals(std::string_view a, std::string_view b) {
    // Compares lowered forms, so "SS" and the sharp s stay different.
    return lower(a) == lower(b);
}

size_t length(std::string_view text) {
    return decode(text).size();
}

std::string substr(std::string_view text, size_t start, size_t count) {
    std::u32string t = decode(text);
    // Needed because the substr of a string view throws for a start past the end. A count that
    // reaches too far is just cut short.
    if (start >= t.size()) return {};
    return encode(std::u32string_view(t).substr(start, count));
}

// Stricter than decode: it stops at the first bad sequence and also refuses surrogates, which
// decode lets through. Empty input passes.
bool is_utf8(std::string_view bytes) {
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        size_t len;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(bytes[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The length tests catch overlong forms such as C0 80; ED A0 80 decodes to 0xD800 and
        // fails as a surrogate.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
            cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

}  // namespace py
