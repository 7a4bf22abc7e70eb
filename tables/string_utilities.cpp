/*
 * Turns numbers, lists, times and names into English text for the game's messages, and tests
 * whether text reads as a number. The number words are built in layers: tens, then hundreds, then
 * groups of a thousand, and the ordinals rework the ending of the finished words. The functions
 * that clean sentences and add or drop articles work on plain strings and return new ones. The
 * only state is a locale made at program start and then only read, so the functions can be called
 * in any order.
 */
#include "tables/string_utilities.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <stdexcept>

#include "base/pyrules.h"
#include "tables/string_utilities_words.h"

#include "base/state_record.h"

namespace string_utilities {

using namespace words;

namespace {

// The empty entry lets a zero add nothing; the word "zero" comes from english_number() alone.
constexpr std::array<std::string_view, 10> kUnits = {"",     "one", "two",   "three", "four",
                                                     "five", "six", "seven", "eight", "nine"};
constexpr std::array<std::string_view, 10> kTeens = {"ten",      "eleven",  "twelve",  "thirteen",
                                                     "fourteen", "fifteen", "sixteen", "seventeen",
                                                     "eighteen", "nineteen"};
// The first two entries are never used: tens_in_words() answers for numbers under 20 before it
// gets here.
constexpr std::array<std::string_view, 10> kTens = {"",      "",      "twenty",  "thirty", "forty",
                                                    "fifty", "sixty", "seventy", "eighty", "ninety"};
// Each name brings its own leading space, and the units group has none. Seven groups cover every
// 64-bit number, whose magnitude stays below ten quintillion.
constexpr std::array<std::string_view, 7> kGroups = {"",          " thousand",    " million",    " billion",
                                                     " trillion", " quadrillion", " quintillion"};

// `n` must be below 100, or the table index runs out of range. 47 gives kTens[4], a hyphen and
// kUnits[7]: "forty-seven".
std::string tens_in_words(unsigned n) {
    if (n < 10) return std::string(kUnits[n]);
    if (n < 20) return std::string(kTeens[n - 10]);
    std::string out(kTens[n / 10]);
    if (n % 10) {
        out += '-';
        out += kUnits[n % 10];
    }
    return out;
}

// `n` must be below 1000. 342 gives "three hundred and forty-two", 300 just "three hundred", and 0
// an empty string.
std::string hundreds_in_words(unsigned n) {
    std::string out;
    if (n >= 100) {
        out += kUnits[n / 100];
        out += " hundred";
        if (n % 100) out += " and ";
    }
    if (n % 100) out += tens_in_words(n % 100);
    return out;
}

// The ordinal word of the last word of a number in words: "twenty-one" -> "twenty-first".
std::string ordinal_word(std::string_view words_text) {
    struct Ending {
        std::string_view cardinal, ordinal;
    };
    static constexpr std::array<Ending, 8> endings = {{{"ty", "tieth"},
                                                       {"one", "first"},
                                                       {"two", "second"},
                                                       {"three", "third"},
                                                       {"five", "fifth"},
                                                       {"eight", "eighth"},
                                                       {"nine", "ninth"},
                                                       {"twelve", "twelfth"}}};
    // The endings are compared in small letters, but the kept part is cut from the original text,
    // so its capitals survive.
    std::string low = lowered(words_text);
    for (const auto& e : endings) {
        if (ends_with(low, e.cardinal)) {
            std::string out(words_text.substr(0, words_text.size() - e.cardinal.size()));
            std::string tail(e.ordinal);
            // "TWENTY" becomes "TWENTIETH".
            if (all_capitals(words_text) && words_text.size() > 1) tail = uppered(tail);
            return out + tail;
        }
    }
    // A single capital letter gets a small ending: "N" becomes "Nth", not "NTH".
    return std::string(words_text) + (all_capitals(words_text) && words_text.size() > 1 ? "TH" : "th");
}

// 11, 12 and 13 are tested on the last two digits before the last digit is looked at: 111 gives
// "th", though 121 gives "st". Negative numbers return early, since % would give negative
// remainders that match no case.
std::string_view digit_suffix(std::int64_t n) {
    if (n < 0) return "th";
    switch (n % 100) {
        case 11:
        case 12:
        case 13:
            return "th";
    }
    switch (n % 10) {
        case 1:
            return "st";
        case 2:
            return "nd";
        case 3:
            return "rd";
    }
    return "th";
}

// Only exactly 1 is singular, so 0 gives "zero seconds".
std::string count_of(std::int64_t n, std::string_view unit) {
    std::string out = english_number(n);
    out += ' ';
    out += unit;
    if (n != 1) out += 's';
    return out;
}

// Decodes one UTF-8 sequence at `i`; a malformed byte comes back as -1 and is stepped over alone.
long next_code_point(std::string_view s, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    // The top bits of the first byte tell the length of the sequence; 0 marks a byte that can't
    // start one.
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return -1;
    }
    // Keeps the payload bits of the first byte; each following byte adds six more. For the bytes
    // C3 A9: 3, then 3 * 64 + 41 = 233, which is "é".
    long cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) {
        unsigned char cc = byte(i + k);
        // Only the first byte is stepped over, so the byte that broke the sequence is read again
        // as a start of its own, and a letter after a stray byte is not lost.
        if ((cc >> 6) != 0x2) {
            ++i;
            return -1;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += len;
    return cp;
}

// glibc's built-in C.UTF-8 locale carries the Unicode character classes: made once, only read.
locale_t unicode_classes() {
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    [[maybe_unused]] static const state_record::Register unicode_state = GRAVINDOR_STATE_KEPT(
        "string_utilities::(anonymous namespace)::unicode_classes()::",
        "the C.UTF-8 locale's character classes, made once and only read", unicode);
    return unicode;
}
// Forces the locale to be made while the program starts, not at the first sentence that needs it.
const bool unicode_classes_made = (unicode_classes(), true);

bool is_letter_or_number(long cp) {
    if (cp < 0x80) return is_letter(static_cast<char>(cp)) || is_digit(static_cast<char>(cp));
    const locale_t unicode = unicode_classes();
    // If the locale could not be made, the pointer is null and no character beyond ASCII counts as
    // a letter.
    return unicode && iswalnum_l(static_cast<wint_t>(cp), unicode);
}

// Digits with single underscores allowed between two of them.
void digits_at(std::string_view s, std::size_t& i, bool& any) {
    // Moves `i` past the digits and stops at the first character that doesn't fit: "1_000" is
    // taken whole, "1__0" only up to the first underscore. `any` is set but never cleared, so a
    // caller can gather one answer over several calls.
    bool last_was_digit = false;
    while (i < s.size()) {
        if (is_digit(s[i])) {
            any = true;
            last_was_digit = true;
            ++i;
        } else if (s[i] == '_' && last_was_digit && i + 1 < s.size() && is_digit(s[i + 1])) {
            last_was_digit = false;
            ++i;
        } else {
            break;
        }
    }
}

}  // namespace

std::string english_number(std::int64_t num) {
    if (num == 0) return "zero";
    // The magnitude as unsigned, so the most negative number has one too.
    std::uint64_t n = num < 0 ? 0 - static_cast<std::uint64_t>(num) : static_cast<std::uint64_t>(num);
    // Groups of three digits, lowest first: 1234005 gives 5, 234, 1. Read back from the end they
    // make "one million, two hundred and thirty-four thousand and five".
    std::vector<unsigned> groups;
    for (; n > 0; n /= 1000) groups.push_back(static_cast<unsigned>(n % 1000));
    std::string out = num < 0 ? "minus " : "";
    bool first = true;
    for (std::size_t g = groups.size(); g-- > 0;) {
        // An empty group is skipped along with its name, so 1000000 is "one million" and nothing
        // more.
        if (groups[g] == 0) continue;
        if (!first) {
            // A last group under a hundred joins with "and": "one thousand and one".
            out += (g == 0 && groups[0] < 100) ? " and " : ", ";
        }
        out += hundreds_in_words(groups[g]);
        out += kGroups[g];
        first = false;
    }
    return out;
}

std::string ordinal(std::int64_t num) {
    return std::to_string(num) + std::string(digit_suffix(num));
}

std::string ordinal(std::string_view num) {
    require_text(num);
    bool all_digits = true;
    for (char c : num) all_digits = all_digits && is_digit(c);
    if (!all_digits) return ordinal_word(num);
    // Only the last two digits decide the ending, so a string of digits of any length works
    // without overflowing.
    std::int64_t last_two = 0;
    for (std::size_t i = num.size() >= 2 ? num.size() - 2 : 0; i < num.size(); ++i)
        last_two = last_two * 10 + (num[i] - '0');
    return std::string(num) + std::string(digit_suffix(last_two));
}

// Only the last word changes: 21 goes from "twenty-one" to "twenty-first", and 100 becomes "one
// hundredth".
std::string english_ordinal(std::int64_t num) {
    return ordinal_word(english_number(num));
}

std::string english_list(const std::vector<std::string>& what) {
    for (const auto& item : what) require_text(item);
    if (what.empty()) return "";
    if (what.size() == 1) return what[0];
    if (what.size() == 2) return what[0] + " and " + what[1];
    // One comma inside any item switches the whole list to semicolons, so the items can still be
    // told apart: "Bob, the smith; Ann; and Cy". Lists of one or two items never need a separator.
    bool comma_inside = false;
    for (const auto& item : what) comma_inside = comma_inside || item.find(',') != std::string::npos;
    const std::string sep = comma_inside ? "; " : ", ";
    std::string out;
    for (std::size_t i = 0; i + 1 < what.size(); ++i) {
        if (i > 0) out += sep;
        out += what[i];
    }
    out += comma_inside ? "; and " : ", and ";
    out += what.back();
    return out;
}

// Parts that are zero are left out: 90061 seconds is "one day, one hour, one minute and one
// second", and 3600 is "one hour".
std::string english_time(std::int64_t seconds) {
    std::int64_t secs = py::mod(seconds, 60), minutes = py::floordiv(seconds, 60);
    std::int64_t mins = py::mod(minutes, 60), all_hours = py::floordiv(minutes, 60);
    std::int64_t hours = py::mod(all_hours, 24), days = py::floordiv(all_hours, 24);
    std::vector<std::string> parts;
    if (days != 0) parts.push_back(count_of(days, "day"));
    if (hours != 0) parts.push_back(count_of(hours, "hour"));
    if (mins != 0) parts.push_back(count_of(mins, "minute"));
    // With no larger part the seconds are written even when zero, so `parts` is never empty below.
    if (secs != 0 || parts.empty()) parts.push_back(count_of(secs, "second"));
    if (parts.size() == 1) return parts[0];
    std::string out;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        if (i > 0) out += ", ";
        out += parts[i];
    }
    return out + " and " + parts.back();
}

std::string clean_sentence(std::string_view sentence) {
    std::string out;
    for (std::size_t i = 0; i < sentence.size();) {
        std::size_t start = i;
        long cp = next_code_point(sentence, i);
        // Copies the original bytes, not a re-encoded character. Of the white space only the plain
        // space stays; tabs, line breaks, punctuation and malformed bytes go: "Odo's well!"
        // becomes "Odos well".
        if (cp == ' ' || (cp >= 0 && is_letter_or_number(cp))) out.append(sentence.substr(start, i - start));
    }
    return out;
}

std::string is_or_are(std::string_view name) {
    const std::string trimmed = py::strip(name);
    if (trimmed.empty()) return "is";
    const std::optional<std::string> one = singular(trimmed);
    // A name is plural if singular() finds a form that differs by more than capitals. No answer
    // from it means "is", as does a blank name.
    return one && lowered(*one) != lowered(trimmed) ? "are" : "is";
}

namespace {

// Words that keep their capital wherever they stand in a name; one of them past a name's first
// word does not make the name someone's own ("Grand Christmas tree" is the grand Christmas tree).
bool proper_word(std::string_view word) {
    static const std::array<std::string_view, 3> words = {"Christmas", "Hanukkah", "Halloween"};
    return std::find(words.begin(), words.end(), word) != words.end();
}

bool capitalised(std::string_view word) {
    return !word.empty() && std::isupper(static_cast<unsigned char>(word[0]));
}

// "Arbourne's", "Odo's", "Brothers'": a name that owns what follows it.
bool possessive(std::string_view word) {
    // Accepts the straight and the curly apostrophe before the s. The length test keeps a bare
    // "s'" from counting as an owner.
    return word.ends_with("'s") || word.ends_with("\u2019s") || (word.size() > 2 && word.ends_with("s'"));
}

}  // namespace

std::string with_the(std::string_view name) {
    std::vector<std::string> words = py::split(name);
    if (words.empty()) return std::string(name);
    const std::string first = lowered(words[0]);
    if (first == "a" || first == "an" || first == "the" || first == "some") return std::string(name);
    // Someone's thing is theirs, not "the": "Arbourne's fire".
    if (capitalised(words[0]) && possessive(words[0])) return std::string(name);
    // Starts at the second word, since a capital on the first may only be a sentence's start. A
    // later capital marks a proper name, which takes no article: "Loch Tovrask" stays as it is,
    // "Rusty sword" becomes "the rusty sword".
    for (std::size_t i = 1; i < words.size(); ++i)
        if (capitalised(words[i]) && !proper_word(words[i])) return std::string(name);
    std::string out = py::strip(name);
    // A first word in capitals throughout is a mark ("X marks the spot"), not a sentence's start.
    const bool mark = words[0].size() > 1 && std::isupper(static_cast<unsigned char>(words[0][1]));
    if (!mark && !proper_word(words[0]))
        out[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[0])));
    return "the " + out;
}

// Splits and joins again, so runs of white space shrink to one space even when there is no
// article. Only one leading article goes, and "some" stays, unlike in with_the().
std::string remove_a_or_an_or_the(std::string_view what) {
    std::vector<std::string> parts = py::split(what);
    std::size_t from = 0;
    if (!parts.empty()) {
        std::string first = lowered(parts[0]);
        if (first == "a" || first == "an" || first == "the") from = 1;
    }
    std::string out;
    for (std::size_t i = from; i < parts.size(); ++i) {
        if (i > from) out += ' ';
        out += parts[i];
    }
    return out;
}

// Follows the text Python's float() takes: "5.", ".5", "1_000" and "-inf" pass, "." and "1e" do
// not.
bool is_number(std::string_view s) {
    const std::string trimmed = py::strip(s);
    std::string_view t = trimmed;
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::string word = lowered(t.substr(i));
    if (word == "inf" || word == "infinity" || word == "nan") return true;
    // Shared by both sides of the point, so digits on either side will do.
    bool any = false;
    digits_at(t, i, any);
    if (i < t.size() && t[i] == '.') {
        ++i;
        digits_at(t, i, any);
    }
    if (!any) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        // The exponent needs a flag of its own, as `any` is already true by now.
        bool exponent = false;
        digits_at(t, i, exponent);
        if (!exponent) return false;
    }
    // Anything left over makes it no number, as in "12 gold".
    return i == t.size();
}

// A value that is a double already counts whatever it holds, which agrees with the text form
// taking "nan" and "inf".
bool is_number(double) {
    return true;
}

}  // namespace string_utilities
