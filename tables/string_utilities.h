// English wording for spoken lines: plurals, articles, numbers and ordinals in words, lists joined
// into one phrase, durations in words, two small text clean-ups and a number test. The game core
// calls plural, a_or_an, english_number and english_list; the map builder uses english_list.
// Functions that take a text refuse an empty one with std::invalid_argument.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace string_utilities {

// The plural of a noun or noun phrase when amt is 2 or more, else `what` unchanged (an amount of 0
// keeps the singular too): "goblin" -> "goblins", "Potion of Healing" -> "Potions of Healing",
// "an apple" -> "apples", "the key" -> "the keys".
std::string plural(std::string_view what, double amt = 2);

// The plural form of a verb for any amount but 1: "is" -> "are", "was" -> "were", "attacks" -> "attack".
std::string plural_verb(std::string_view what, double amt = 2);

// The plural of a determiner or possessive for any amount but 1: "this" -> "these", "my" -> "our".
std::string plural_adjective(std::string_view what, double amt = 2);

// The singular of a plural noun ("horses" -> "horse"); nothing when `what` is not a plural noun.
std::optional<std::string> singular(std::string_view what);

// `what` with "a" or "an" before it, chosen by how its first word is spoken ("an hour", "a unicorn",
// "an 8", "an X-ray"). An "a" or "an" already in front is chosen afresh; a text that begins with
// "the" comes back as it is.
std::string a_or_an(std::string_view what);

// A whole number in words, British style: 101 -> "one hundred and one",
// 1234 -> "one thousand, two hundred and thirty-four", -5 -> "minus five".
std::string english_number(std::int64_t num);

// Digits with the English suffix (21 -> "21st"); a number word gives the ordinal word ("one" -> "first").
// A text of digits alone keeps its digits ("07" -> "07th").
std::string ordinal(std::int64_t num);
std::string ordinal(std::string_view num);

// The ordinal in words: 1 -> "first", 22 -> "twenty-second", 101 -> "one hundred and first".
std::string english_ordinal(std::int64_t num);

// "", "ant", "ant and bee", "ant, bee, and fly"; when an item holds a comma the separators become
// semicolons: "ant; bee, wasp; and fly".
std::string english_list(const std::vector<std::string>& what);

// A duration in words: 3725 -> "one hour, two minutes and five seconds", 0 -> "zero seconds".
std::string english_time(std::int64_t seconds);

// "are" for a name that is a plural noun phrase ("the great doors", "wall torches"), else "is"
// ("Queen Elowen", "the sheep").
std::string is_or_are(std::string_view name);

// A thing's name as the subject of a sentence: "the" before a name with no article of its own
// ("Chandelier" -> "the chandelier", "Christmas tree" -> "the Christmas tree"); a name with an
// article, with capitals past its first word ("Captain Rowan's tent") or owned by someone
// ("Arbourne's fire") stays as it is.
std::string with_the(std::string_view name);

// Keeps letters, numeric characters and plain spaces; everything else goes.
std::string clean_sentence(std::string_view sentence);

// Drops a leading "a", "an" or "the" (any case) and reduces white space to single spaces.
std::string remove_a_or_an_or_the(std::string_view what);

// True when the whole text, trimmed, reads as a decimal floating-point number (signs, exponent,
// underscores between digits, inf, infinity and nan included). A number is always a number.
bool is_number(std::string_view s);
bool is_number(double s);

}  // namespace string_utilities
