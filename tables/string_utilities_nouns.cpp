// Plurals, singulars and articles. The rules look at lower-case ASCII; the result takes the
// capitals of the word it came from ("Wolf" -> "Wolves", "GOBLIN" -> "GOBLINS").

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tables/string_utilities.h"
#include "tables/string_utilities_words.h"

namespace string_utilities {

using namespace words;

namespace {

using WordSet = std::unordered_set<std::string_view>;
using WordMap = std::unordered_map<std::string_view, std::string_view>;

// Nouns that stay the same in the plural.
const WordSet kSameInPlural = {
    "sheep",   "deer",       "fish",        "moose",    "bison",    "swine",        "trout",   "salmon",
    "cod",     "carp",       "tuna",        "elk",      "aircraft", "series",       "species", "offspring",
    "news",    "means",      "corps",       "chassis",  "mews",     "gallows",      "innings", "measles",
    "mumps",   "rabies",     "diabetes",    "herpes",   "debris",   "djinn",        "jinn",    "samurai",
    "undead",  "wildebeest", "mackerel",    "graffiti", "shambles", "headquarters", "bream",   "flounder",
    "whiting", "eland",      "contretemps", "biceps",   "triceps",  "forceps"};
// Mass nouns keep their form too ("three leather armor"), but singular() counts them as no plural.
const WordSet kMassNouns = {"armor", "armour",   "mail",    "chainmail", "equipment",
                            "gear",  "clothing", "jewelry", "jewellery", "ammunition",
                            "gold",  "silver",   "money",   "furniture", "wildlife"};
// Endings of such nouns: goldfish, reindeer, smallpox, bronchitis, chamois, hovercraft.
const std::vector<std::string_view> kSameEndings = {"fish", "sheep", "deer", "pox", "itis", "ois", "craft"};

// Whole-word plurals that follow no rule.
const WordMap kIrregular = {{"foot", "feet"},
                            {"tooth", "teeth"},
                            {"ox", "oxen"},
                            {"die", "dice"},
                            {"quiz", "quizzes"},
                            {"fez", "fezzes"},
                            {"whiz", "whizzes"},
                            {"cyclops", "cyclopes"},
                            {"lens", "lenses"},
                            {"cactus", "cacti"},
                            {"fungus", "fungi"},
                            {"nucleus", "nuclei"},
                            {"radius", "radii"},
                            {"stimulus", "stimuli"},
                            {"alumnus", "alumni"},
                            {"syllabus", "syllabi"},
                            {"incubus", "incubi"},
                            {"succubus", "succubi"},
                            {"magus", "magi"},
                            {"locus", "loci"},
                            {"bacillus", "bacilli"},
                            {"genus", "genera"},
                            {"corpus", "corpora"},
                            {"criterion", "criteria"},
                            {"phenomenon", "phenomena"},
                            {"bacterium", "bacteria"},
                            {"datum", "data"},
                            {"stratum", "strata"},
                            {"curriculum", "curricula"},
                            {"addendum", "addenda"},
                            {"erratum", "errata"},
                            {"ovum", "ova"},
                            {"memorandum", "memoranda"},
                            {"alga", "algae"},
                            {"larva", "larvae"},
                            {"nebula", "nebulae"},
                            {"vertebra", "vertebrae"},
                            {"antenna", "antennae"},
                            {"codex", "codices"},
                            {"vortex", "vortices"},
                            {"matrix", "matrices"},
                            {"appendix", "appendices"},
                            {"helix", "helices"},
                            {"axis", "axes"},
                            {"louse", "lice"},
                            {"woodlouse", "woodlice"}};

// Plurals made by changing the end of a word, so compounds follow: bowman, grandchild, werewolf.
struct EndingRule {
    // plural_word matches `singular` as a suffix and puts `plural` in its place, and singular_word
    // does the reverse, so both fields must be lower case and each pair has to work in both
    // directions.
    std::string_view singular, plural;
};
// No singular here is the tail of another, so at most one rule can match a word and the order of
// the rows does not matter. A new row that breaks this would make the order count, because the
// first match wins.
const std::vector<EndingRule> kEndings = {
    {"man", "men"},       {"child", "children"}, {"mouse", "mice"},   {"goose", "geese"},
    {"person", "people"}, {"wolf", "wolves"},    {"knife", "knives"}, {"wife", "wives"},
    {"life", "lives"},    {"leaf", "leaves"},    {"loaf", "loaves"},  {"thief", "thieves"},
    {"sheaf", "sheaves"}, {"elf", "elves"},      {"half", "halves"},  {"calf", "calves"},
    {"scarf", "scarves"}, {"wharf", "wharves"},  {"hoof", "hooves"},  {"dwarf", "dwarves"}};
// Words that end like those but take a plain "s": humans, talismans, mongooses, blouses.
const WordSet kEndingExceptions = {"human",   "shaman", "talisman", "caiman",  "cayman",  "ottoman", "german",
                                   "roman",   "norman", "dolman",   "hetman",  "ataman",  "desman",  "leman",
                                   "ceriman", "burman", "doberman", "brahman", "mongoose"};
// Singular nouns that end in "men" ("omens" is their plural, "omen" is no plural).
const WordSet kSingularMen = {"omen",  "amen",   "specimen", "abdomen", "regimen", "stamen",
                              "semen", "hymen",  "acumen",   "albumen", "bitumen", "lumen",
                              "rumen", "dolmen", "gravamen", "yemen"};

// Words in "ch" spoken with a k take a plain "s".
const WordSet kHardCh = {"stomach", "epoch", "monarch", "matriarch", "patriarch", "oligarch",
                         "eunuch",  "loch",  "tech",    "czech",     "conch",     "triptych"};
// Nouns in "che" whose plural ends in "ches".
const WordSet kCheNouns = {"ache",   "headache", "cache",  "niche",  "avalanche", "moustache",
                           "quiche", "cliche",   "creche", "psyche", "tranche",   "cloche"};
// Consonant + o nouns that take "es".
const WordSet kOes = {"hero",    "potato",   "tomato", "echo",    "torpedo",   "veto",
                      "volcano", "mosquito", "domino", "tornado", "buffalo",   "cargo",
                      "embargo", "motto",    "mango",  "grotto",  "desperado", "no"};
// Verbs in o whose third person ends in "oes".
const WordSet kOesVerbs = {"go", "echo", "veto", "torpedo", "undergo", "forego", "embargo", "do"};
// Nouns in "ie" (their plural is not a "y" word's: zombies, pixies).
const WordSet kIeNouns = {"zombie",  "pixie",  "faerie",   "genie",   "cookie",    "movie",   "rookie",
                          "brownie", "bogie",  "boogie",   "collie",  "calorie",   "prairie", "sortie",
                          "necktie", "magpie", "eyrie",    "coterie", "menagerie", "reverie", "lingerie",
                          "hippie",  "yuppie", "junkie",   "goalie",  "birdie",    "budgie",  "auntie",
                          "beanie",  "hoodie", "smoothie", "sweetie", "selfie",    "hoagie",  "kiltie"};
// Nouns in "sis" whose plural ends in "ses": crisis, crises.
const WordSet kSisNouns = {"crisis",    "analysis",      "thesis",   "oasis",       "hypothesis",
                           "diagnosis", "synopsis",      "ellipsis", "parenthesis", "emphasis",
                           "nemesis",   "metamorphosis", "prognosis"};
// In this game axes are weapons, not lines.
const WordMap kSingularFirst = {{"axes", "axe"}};
// Singular nouns in a vowel and "s" whose plural adds "es".
const WordSet kVowelSNouns = {"gas",          "atlas",     "canvas",    "alias",   "bias",     "iris",
                              "bus",          "bonus",     "virus",     "campus",  "census",   "status",
                              "genius",       "octopus",   "platypus",  "walrus",  "chorus",   "circus",
                              "fetus",        "lotus",     "onus",      "pegasus", "cerberus", "abacus",
                              "hippopotamus", "apparatus", "prospectus"};
// Words in "us" after a consonant whose plural only adds "s": muses, excuses.
const WordSet kUsePlurals = {"muses",    "fuses",  "ruses",   "excuses", "refuses",
                             "recluses", "abuses", "accuses", "amuses",  "disabuses"};
// Words in "s" that are no plural.
const WordSet kNotPlural = {"atlas",      "gas",      "canvas", "alias",  "bias",  "pancreas",
                            "christmas",  "chaos",    "kudos",  "pathos", "ethos", "cosmos",
                            "rhinoceros", "asbestos", "lens",   "cyclops"};

// Prepositions after the word that carries the number: "potions of healing", "men-at-arms".
const WordSet kPrepositions = {
    "about",  "above",   "across", "after",   "against", "along",   "amid",   "among", "around", "at",
    "before", "behind",  "below",  "beneath", "beside",  "between", "beyond", "by",    "de",     "du",
    "da",     "during",  "for",    "from",    "in",      "inside",  "into",   "near",  "of",     "on",
    "onto",   "through", "to",     "toward",  "towards", "under",   "upon",   "with",  "within", "without"};

// plural_verb looks up the first word here, and also what is left of a negative once "n't" is cut
// off, so "isn't" is found as "is" and "aren't" as "are". Plural forms map to themselves, which
// leaves a verb that is already plural as it was.
const WordMap kVerbPresent = {{"am", "are"},    {"are", "are"},   {"is", "are"},
                              {"was", "were"},  {"were", "were"}, {"has", "have"},
                              {"have", "have"}, {"does", "do"},   {"do", "do"}};
// Past and modal forms, the same for every person.
const WordSet kVerbSameForms = {"did",  "had",  "ate",    "made",  "put",   "spent", "fought",
                                "sank", "gave", "sought", "shall", "could", "ought", "should"};

// The key is the whole trimmed text in lower case, so "This" is found but "this old" is not.
const WordMap kAdjectives = {{"a", "some"},    {"an", "some"},    {"this", "these"}, {"that", "those"},
                             {"my", "our"},    {"your", "your"},  {"its", "their"},  {"her", "their"},
                             {"his", "their"}, {"their", "their"}};

// Knows lower-case letters only and does not count y, so callers pass characters of a lowered
// word.
bool is_vowel(char c) {
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
}

// Tells words from tokens such as "+1" or "1920": head_of passes over tokens without a letter, and
// plural_word gives them a bare "s".
bool has_letter(std::string_view s) {
    for (char c : s)
        if (is_letter(c)) return true;
    return false;
}

// The comparison is exact, so `word` must already be in lower case. The sets hold views of string
// literals, while the argument may view a temporary, since it is needed only during the lookup.
bool contains(const WordSet& set, std::string_view word) {
    return set.count(word) > 0;
}

// A word made from the lower-case form of `orig` gets its capitals back.
std::string with_case_of(std::string_view orig, std::string made) {
    // One capital alone does not count as a word in capitals: "A" turns "some" into "Some", not
    // "SOME".
    if (all_capitals(orig) && orig.size() > 1) return uppered(made);
    if (!orig.empty() && is_upper(orig[0]) && !made.empty()) made[0] = to_upper(made[0]);
    return made;
}

// `word` without its last `drop` characters, then `tail` in the word's own capitals.
std::string reshape(std::string_view word, std::size_t drop, std::string_view tail) {
    // `drop` is counted on the lowered copy of the word, so that copy must be as long as the
    // original. It must not exceed the word's length either, or the subtraction would wrap;
    // callers make sure of this by testing the ending first.
    std::string out(word.substr(0, word.size() - drop));
    out += (all_capitals(word) && word.size() > 1) ? uppered(tail) : std::string(tail);
    // When `drop` takes the whole word, its capital goes with it: "Wolf" less four characters plus
    // "wolves" is "wolves", and this step makes it "Wolves" again.
    return with_case_of(word, out);
}

// Both sets count alike here, which is why singular_word tests kMassNouns before it calls this.
// The endings match any word that closes with them, so "crayfish" needs no entry of its own.
bool keeps_form(std::string_view lw) {
    if (contains(kSameInPlural, lw) || contains(kMassNouns, lw)) return true;
    for (auto ending : kSameEndings)
        if (ends_with(lw, ending)) return true;
    return false;
}

// Expects one bare word; change_word has already taken off punctuation, possessives and hyphens.
// The tests run from exact words to general endings and the first that applies returns, so moving
// one can change results.
std::string plural_word(std::string_view w) {
    std::string lw = lowered(w);
    // A year or number takes a plain "s": "1920" -> "1920s".
    if (!has_letter(w)) return reshape(w, 0, "s");
    if (keeps_form(lw)) return std::string(w);
    // Whole words come before the ending rules, which would otherwise make "oxes" of "ox" and
    // "quizes" of "quiz".
    if (auto it = kIrregular.find(lw); it != kIrregular.end())
        return with_case_of(w, std::string(it->second));
    // Exceptions are compared with the whole word, the rules below only with its end. Without the
    // test "human" would become "humen" and "mongoose" would become "mongeese".
    if (!contains(kEndingExceptions, lw)) {
        for (const auto& rule : kEndings) {
            if (!ends_with(lw, rule.singular)) continue;
            return reshape(w, rule.singular.size(), rule.plural);
        }
    }
    const std::size_t n = lw.size();
    // Must stand before the general "s" branch, whose "is" case would turn "crisis" into
    // "crisises". Here two letters go and "es" is added: "cris" + "es".
    if (ends_with(lw, "sis")) return reshape(w, 2, "es");
    // "torch" -> "torches", but "monarch" -> "monarchs".
    if (ends_with(lw, "ch")) return reshape(w, 0, contains(kHardCh, lw) ? "s" : "es");
    if (ends_with(lw, "sh") || ends_with(lw, "x") || ends_with(lw, "z")) return reshape(w, 0, "es");
    if (ends_with(lw, "s")) {
        // These are singular although they end in "s": "glass" -> "glasses", "atlas" -> "atlases".
        // Without this test "atlas" would reach the last return of the branch and come back
        // unchanged as a supposed plural.
        if (ends_with(lw, "ss") || contains(kVowelSNouns, lw) || contains(kNotPlural, lw))
            return reshape(w, 0, "es");
        // Other words in s are plurals already (boots, gauntlets, greaves, keys), but for the
        // singulars in "is" and "us" (iris, bus).
        if (n >= 2 && (lw[n - 2] == 'i' || lw[n - 2] == 'u')) return reshape(w, 0, "es");
        return std::string(w);
    }
    if (ends_with(lw, "y")) {
        // A vowel before the y keeps it ("key" -> "keys"), a consonant changes it ("city" ->
        // "cities"). The n == 1 test comes first so that a lone "y" does not read in front of the
        // string.
        if (n == 1 || is_vowel(lw[n - 2])) return reshape(w, 0, "s");
        return reshape(w, 1, "ies");
    }
    // The "es" is given to listed nouns only: "potato" -> "potatoes", while "piano" falls through
    // to the plain "s".
    if (ends_with(lw, "o") && n >= 2 && !is_vowel(lw[n - 2]) && contains(kOes, lw))
        return reshape(w, 0, "es");
    return reshape(w, 0, "s");
}

// The way back from plural_word for one bare word. An empty result means that the word is not
// taken for a plural, and change_word and change_phrase hand that on until singular() returns it.
// As in plural_word, exact words are tried before endings.
std::optional<std::string> singular_word(std::string_view w) {
    std::string lw = lowered(w);
    // Has to come before keeps_form, which also accepts mass nouns and would return "armor" as its
    // own singular.
    if (contains(kMassNouns, lw)) return std::nullopt;
    if (keeps_form(lw)) return std::string(w);
    // kIrregular also holds "axes", as the plural of "axis", so this lookup must come first for
    // "axes" to give "axe".
    if (auto it = kSingularFirst.find(lw); it != kSingularFirst.end())
        return with_case_of(w, std::string(it->second));
    // The map is keyed by the singular, so going back means a walk through all of it in no fixed
    // order. Two entries that share a plural would make the answer depend on that order; such a
    // plural belongs in kSingularFirst.
    for (const auto& [one, many] : kIrregular)
        if (lw == many) return with_case_of(w, std::string(one));
    // Without this the "men" rule below would make "oman" of "omen".
    if (contains(kSingularMen, lw)) return std::nullopt;
    for (const auto& rule : kEndings) {
        // "olives" ends in "lives" and would otherwise become "olife".
        if (!ends_with(lw, rule.plural) || lw == "olives") continue;
        std::string one = lw.substr(0, lw.size() - rule.plural.size()) + std::string(rule.singular);
        // A rebuilt word that is an exception never took this plural: "humen" would give "human",
        // so the rule is passed over. The real plural "humans" does not end in "men" and loses its
        // "s" at the end of the function.
        if (contains(kEndingExceptions, one)) continue;
        return reshape(w, rule.plural.size(), rule.singular);
    }
    const std::size_t n = lw.size();
    // Gives the lower-case word less its last k letters for lookups in the lists. The results are
    // built from `w` instead, to keep its capitals.
    auto without = [&](std::size_t k) { return std::string(lw.substr(0, n - k)); };
    if (ends_with(lw, "ies")) {
        // "zombies" less one letter is a listed "ie" noun, and words of up to four letters such as
        // "pies" and "ties" are treated the same way. Longer ones get their y back: "cities" ->
        // "city".
        if (contains(kIeNouns, without(1)) || n <= 4) return reshape(w, 1, "");
        return reshape(w, 3, "y");
    }
    // "heroes" less two letters is "hero", which is listed, so two go; "toes" would leave "to",
    // which is not, so one goes and "toe" remains.
    if (ends_with(lw, "oes")) return reshape(w, contains(kOes, without(2)) ? 2 : 1, "");
    // "headaches" loses one letter because "headache" is listed; "torches" loses two.
    if (ends_with(lw, "ches")) return reshape(w, contains(kCheNouns, without(1)) ? 1 : 2, "");
    if (ends_with(lw, "sses") || ends_with(lw, "shes") || ends_with(lw, "xes") || ends_with(lw, "zzes"))
        return reshape(w, 2, "");
    if (ends_with(lw, "ses")) {
        // The stem still ends in "s". "crises" gives "cris", and "cris" + "is" is a listed noun,
        // so the result is "crisis"; "atlases" gives "atlas", which is listed itself.
        std::string stem = without(2);
        if (contains(kSisNouns, stem + "is")) return reshape(w, 2, "is");
        if (contains(kVowelSNouns, stem)) return reshape(w, 2, "");
        // Decides between nouns in "us" and nouns in "use" by the letter before "us". "crocuses"
        // has the stem "crocus" with a consonant there and loses "es"; "houses" has "hous" with a
        // vowel and loses only the "s". kUsePlurals holds the words that break this pattern, such
        // as "muses".
        if (ends_with(stem, "us") && stem.size() >= 3 && !is_vowel(stem[stem.size() - 3]) &&
            !contains(kUsePlurals, lw))
            return reshape(w, 2, "");
        return reshape(w, 1, "");
    }
    // These endings mark singulars such as "glass", "walrus" and "basis". The test must come
    // before the next line, which takes the "s" off whatever is left.
    if (ends_with(lw, "ss") || ends_with(lw, "us") || ends_with(lw, "is") || contains(kNotPlural, lw))
        return std::nullopt;
    if (ends_with(lw, "s") && n > 1) return reshape(w, 1, "");
    return std::nullopt;
}

struct Parts {
    // All three are views into the text given to partition, so they are valid only as long as that
    // text. Joined in order they give it back exactly. For a text of white space alone `pre` holds
    // everything and `body` is empty, which callers test for.
    std::string_view pre, body, post;
};

// Leading and trailing white space apart from the words between.
Parts partition(std::string_view text) {
    std::size_t b = 0;
    while (b < text.size() && is_space(text[b])) ++b;
    std::size_t e = text.size();
    while (e > b && is_space(text[e - 1])) --e;
    return {text.substr(0, b), text.substr(b, e - b), text.substr(e)};
}

// Keeps empty pieces, so join with the same separator restores the text, double spaces included.
// The result has at least one element, even for an empty text, and head_of depends on that.
std::vector<std::string> split(std::string_view s, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // The extra round at i == s.size() stores the last piece; the size is tested first, so s[i] is
    // not read there.
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == sep) {
            out.emplace_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

std::string join(const std::vector<std::string>& parts, char sep) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

// The word that carries the number: the one before the first preposition inside the phrase
// ("potion of healing"), else the last word with a letter that is not in brackets ("sword +1").
std::size_t head_of(const std::vector<std::string>& words) {
    if (words.size() >= 3) {
        // The bounds leave out the first and last word, since a preposition only counts with
        // something on both sides. In "wall of fire" the match is at 1, so the answer is 0.
        // Hyphenated parts go through the same test: "man", "at", "arms" gives "man".
        for (std::size_t i = 1; i + 1 < words.size(); ++i)
            if (contains(kPrepositions, lowered(words[i]))) return i - 1;
    }
    // The test compares before it decrements, so the unsigned index reaches 0 without wrapping
    // inside the body.
    for (std::size_t i = words.size(); i-- > 0;) {
        const std::string& w = words[i];
        // has_letter is false for the empty pieces that double spaces leave, so it must come first
        // for w[0] to exist.
        if (has_letter(w) && w[0] != '(' && w[0] != '[') return i;
    }
    // Nothing here has a letter outside brackets, as with "1920" alone, so the last piece is used.
    // An empty vector would wrap this index; split does not return one.
    return words.size() - 1;
}

using WordChange = std::optional<std::string> (*)(std::string_view);

// Wraps plural_word in the signature of WordChange. It has a value for every word, so plural and
// plural_adjective can dereference their results without a test. change_word also compares its
// argument with this function's address to tell which direction is running.
std::optional<std::string> plural_of(std::string_view w) {
    return plural_word(w);
}

// Applies `change` to the core of one word: without surrounding punctuation, through a possessive
// ("king's" -> "kings'") and to the right part of a hyphenated compound ("man-at-arms").
std::optional<std::string> change_word(std::string_view token, WordChange change) {
    auto parts = split(token, '-');
    // A hyphen at the front or back, as in "-5", does not make a compound, and such a token is
    // handled as one word below.
    if (parts.size() > 1 && !parts.front().empty() && !parts.back().empty()) {
        std::size_t head = head_of(parts);
        // The parts hold no hyphen any more, so this call does not split again. "half-orc" changes
        // its last part and becomes "half-orcs".
        auto changed = change_word(parts[head], change);
        if (!changed) return std::nullopt;
        parts[head] = *changed;
        return join(parts, '-');
    }
    std::size_t b = 0;
    while (b < token.size() && (token[b] == '(' || token[b] == '[' || token[b] == '"')) ++b;
    std::size_t e = token.size();
    while (e > b && std::string_view(".,!?;:)]\"").find(token[e - 1]) != std::string_view::npos) --e;
    std::string_view core = token.substr(b, e - b);
    // A token without letters can take a plural "s" but has no singular to find.
    if (core.empty() || !has_letter(core)) {
        if (change == plural_of) return plural_word(token);
        return std::nullopt;
    }
    std::string out(token.substr(0, b));
    std::string_view apostrophe;
    // The second form uses an apostrophe of three bytes, so the code below measures the ending by
    // its length and does not assume two characters. The size test keeps at least one character in
    // front of it for the stem.
    for (std::string_view a : {"'s", "\xE2\x80\x99s"}) {
        if (ends_with(lowered(core), a) && core.size() > a.size())
            apostrophe = core.substr(core.size() - a.size());
    }
    if (!apostrophe.empty()) {
        std::string_view stem = core.substr(0, core.size() - apostrophe.size());
        auto changed = change(stem);
        if (!changed) return std::nullopt;
        // `mark` is the apostrophe without its "s". A plural in "s" takes the mark alone ("king's"
        // -> "kings'"), any other gets the "s" back ("man's" -> "men's"). A change to the singular
        // puts it back too: "men's" -> "man's". The letter is copied from the input, which keeps
        // its case.
        std::string_view mark = apostrophe.substr(0, apostrophe.size() - 1);
        bool plural_in_s = ends_with(lowered(*changed), "s");
        out += *changed;
        out += mark;
        if (change != plural_of || !plural_in_s) out += apostrophe.back();
    } else {
        auto changed = change(core);
        if (!changed) return std::nullopt;
        out += *changed;
    }
    // The punctuation cut from the end goes back on, so "goblin," gives "goblins,".
    out += token.substr(e);
    return out;
}

// Only the head word changes and the rest is joined again as it was: "potion of healing" has its
// head at 0 and gives "potions of healing". The split is at plain spaces, so a tab stays inside
// its token.
std::optional<std::string> change_phrase(std::string_view phrase, WordChange change) {
    auto words = split(phrase, ' ');
    std::size_t head = head_of(words);
    auto changed = change_word(words[head], change);
    if (!changed) return std::nullopt;
    words[head] = *changed;
    return join(words, ' ');
}

// "a" or "an" for a word; the first rules that apply win.
std::string_view article_for(std::string_view word) {
    // a_or_an passes the whole remaining text, not just one word. The rules therefore test how the
    // text begins, and a test on the full size, such as the one for a letter alone, holds only if
    // nothing follows.
    std::string lw = lowered(word);
    auto first_in = [&](std::string_view letters) {
        return !lw.empty() && letters.find(lw[0]) != std::string_view::npos;
    };
    // Letters whose spoken names begin with a vowel sound, as in "an F". The u is left out because
    // its name begins like "you".
    constexpr std::string_view an_letters = "aefhilmnorsx";

    // Letters read as ordinals: "an nth", "a zth".
    std::size_t th = lw.size() >= 2 && lw[1] == '-' ? 2 : 1;
    // `th` is where the "th" should start: 1 in "nth", 2 in "n-th". Ordinary words such as "other"
    // match as well and get the right answer from their first letter.
    if (lw.size() >= th + 2 && lw.substr(th, 2) == "th" && is_letter(lw[0]))
        return first_in(an_letters) ? "an" : "a";

    // Silent h and other words spoken from a vowel.
    for (std::string_view w : {"euler", "heir", "honest", "honou", "honor", "mpeg"})
        if (starts_with(lw, w)) return "an";
    // "hourglass" has a silent h; "houri" does not, and goes on to the consonant rule, which gives
    // "a".
    if (starts_with(lw, "hour") && !starts_with(lw, "houri")) return "an";

    // A letter alone is read by its name: "an F", "a B".
    if (lw.size() == 1 && is_letter(lw[0])) return first_in(an_letters) ? "an" : "a";

    // Capital abbreviations read letter by letter ("an NPC", "an HP potion") unless they read as a
    // word ("a SWORD").
    if (word.size() >= 2 && std::string_view("FHLMNRSX").find(word[0]) != std::string_view::npos &&
        is_upper(word[1])) {
        // Checks the bound itself, so the tests below may ask about positions past the end of a
        // short abbreviation.
        auto vowel_at = [&](std::size_t i) {
            return i < word.size() && std::string_view("AEIOU").find(word[i]) != std::string_view::npos;
        };
        char c0 = word[0], c1 = word[1];
        // Looks for an opening that can be spoken as a word: a vowel in second place ("LORD"), a y
        // used as one ("HYDRA"), or a listed cluster. "NPC" and "HP" have none of these.
        bool reads_as_word =
            starts_with(word, "FJO") || starts_with(word, "SQU") ||
            (std::string_view("HLMNS").find(c0) != std::string_view::npos && c1 == 'Y' && word.size() >= 3) ||
            (c0 == 'R' && c1 == 'Y' && word.size() >= 3 && (word[2] == 'E' || word[2] == 'O')) || vowel_at(1);
        if (!reads_as_word) {
            // Adds pairs of consonants that can open a word when a vowel follows. In "SWORD" the W
            // is listed for S and the O is a vowel, so it reads as a word, skips the "an" below
            // and gets "a" from the consonant rule. An N has no case and stays spelled out.
            switch (c0) {
                case 'F':
                    reads_as_word = (c1 == 'L' || c1 == 'R') && vowel_at(2);
                    break;
                case 'M':
                    reads_as_word = c1 == 'N' && vowel_at(2);
                    break;
                case 'R':
                    reads_as_word = c1 == 'H' && vowel_at(2);
                    break;
                case 'S':
                    reads_as_word =
                        std::string_view("CHKLMNPTVW").find(c1) != std::string_view::npos && vowel_at(2);
                    break;
                case 'X':
                    reads_as_word = c1 == 'Y' && word.size() >= 4 && word[2] == 'L' && vowel_at(3);
                    break;
            }
        }
        if (!reads_as_word) return "an";
    }
    // A letter with a stop or hyphen after it is read by its name: "an X-ray", "a T-shirt", and "a
    // U-turn" although u is a vowel.
    if (lw.size() >= 2 && (lw[1] == '.' || lw[1] == '-') && is_letter(lw[0]))
        return first_in(an_letters) ? "an" : "a";

    // Numbers by their first spoken word: "an 8", "an 11", "an 18,000", "a 100".
    if (!lw.empty() && is_digit(lw[0])) {
        // Gathers the leading digits and skips commas between them, so "18,000" becomes "18000".
        // The first other character ends the number.
        std::string digits;
        for (std::size_t i = 0; i < lw.size(); ++i) {
            if (is_digit(lw[i]))
                digits += lw[i];
            else if (lw[i] != ',' || i + 1 >= lw.size() || !is_digit(lw[i + 1]))
                break;
        }
        if (digits[0] == '8') return "an";
        // Eleven and eighteen are spoken first only when they fill the leading group of three,
        // which means a length of 2, 5, 8 and so on. "18000" has five digits and gets "an"; "1800"
        // has four and gets "a", as does "110" with three.
        if ((starts_with(digits, "11") || starts_with(digits, "18")) && digits.size() % 3 == 2) return "an";
        return "a";
    }

    if (!first_in("aeiouy")) return "a";

    // Vowels spoken with a "you" or "w" sound.
    auto word_ends_at = [&](std::size_t i) {
        // True past the end too, so "one" matches alone and in "one-eyed" ("a"), while "onerous"
        // goes on to "an".
        return i >= lw.size() || !(is_letter(lw[i]) || is_digit(lw[i]) || lw[i] == '_');
    };
    if (starts_with(lw, "eu") || starts_with(lw, "ew")) return "a";
    if ((starts_with(lw, "one") && word_ends_at(3)) || (starts_with(lw, "once") && word_ends_at(4)) ||
        (starts_with(lw, "onetime") && word_ends_at(7)))
        return "a";
    // "unicorn" has a c after "uni" and gets "a". An n, m or d there usually means the prefix "un"
    // ("unintended", "unimportant", "unidentified") and goes on to "an", except "unimo", as in
    // "unimodal".
    if (starts_with(lw, "uni") && lw.size() >= 4 &&
        (std::string_view("nmd").find(lw[3]) == std::string_view::npos ||
         (lw[3] == 'm' && lw.size() >= 5 && lw[4] == 'o')))
        return "a";
    // A u, one of these consonants and a vowel make the "you" sound: "user" gets "a". In "ugly" an
    // l follows the g, so the rule does not apply and the word gets "an".
    if (lw.size() >= 3 && lw[0] == 'u' &&
        std::string_view("bcfghjkqrst").find(lw[1]) != std::string_view::npos && is_vowel(lw[2]))
        return "a";
    if (starts_with(lw, "ukr") || starts_with(lw, "unabomber") || starts_with(lw, "unanimous") ||
        starts_with(word, "US"))
        return "a";
    // Tests the text in its own case, so "UN" and "UK" get "a" while "under" goes on to "an".
    if (word.size() >= 2 && word[0] == 'U' && (word[1] == 'N' || word[1] == 'K')) return "a";

    // Only a word in y can pass this line, since other consonants have returned above; after the
    // list below it gets "a", as "yellow" does.
    if (is_vowel(lw[0])) return "an";
    // A y before some consonants is spoken as a vowel: "an yttrium".
    for (std::string_view w :
         {"ybl", "ybo", "ybr", "ycle", "ycla", "yfere", "ygg", "ypi", "ypo", "yps", "yrou", "ytt"})
        if (starts_with(lw, w)) return "an";
    return "a";
}

}  // namespace

std::string plural(std::string_view what, double amt) {
    // This returns before require_text, so an empty text is refused only when a plural is asked
    // for. Amounts such as 0, 1.5 or a negative number keep the text as it is.
    if (amt < 2) return std::string(what);
    require_text(what);
    Parts p = partition(what);
    if (p.body.empty()) return std::string(what);
    std::string_view body = p.body;
    std::string kept;
    // Taken once and not renewed after an article is cut, so no more than one of the three
    // articles can match. As `body` is trimmed, an article followed by a space has a word after
    // it.
    std::string low = lowered(body.substr(0, 4));
    // "an apple" counts as apples; "the key" keeps its article.
    for (std::string_view article : {"a ", "an "}) {
        if (starts_with(low, article)) {
            body.remove_prefix(article.size());
            while (!body.empty() && is_space(body.front())) body.remove_prefix(1);
        }
    }
    if (starts_with(low, "the ")) {
        // Copied from the text and not from `low`, so "The" keeps its capital.
        kept = std::string(body.substr(0, 4));
        body.remove_prefix(4);
    }
    return std::string(p.pre) + kept + *change_phrase(body, plural_of) + std::string(p.post);
}

std::optional<std::string> singular(std::string_view what) {
    require_text(what);
    Parts p = partition(what);
    if (p.body.empty()) return std::nullopt;
    std::string_view body = p.body;
    std::string kept;
    std::string low = lowered(body.substr(0, 4));
    for (std::string_view article : {"a ", "an ", "the "}) {
        if (starts_with(low, article)) {
            // Unlike in plural, "a" and "an" are kept here along with "the", with their own
            // capitals.
            kept = std::string(body.substr(0, article.size()));
            body.remove_prefix(article.size());
        }
    }
    if (body.empty()) return std::nullopt;
    auto changed = change_phrase(body, singular_word);
    if (!changed) return std::nullopt;
    return std::string(p.pre) + kept + *changed + std::string(p.post);
}

std::string plural_verb(std::string_view what, double amt) {
    // Only an amount of exactly 1 keeps the singular, so 0 and 0.5 give "are", whereas plural
    // leaves the noun unchanged for anything below 2.
    if (amt == 1) return std::string(what);
    require_text(what);
    Parts p = partition(what);
    if (p.body.empty()) return std::string(what);
    std::size_t end = 0;
    while (end < p.body.size() && !is_space(p.body[end])) ++end;
    std::string_view first = p.body.substr(0, end);
    // Only the first word is changed; `rest` starts with the white space after it and is put back
    // untouched, so "is attacking" gives "are attacking".
    std::string_view rest = p.body.substr(end);
    std::string lf = lowered(first);
    std::string changed;
    if (auto it = kVerbPresent.find(lf); it != kVerbPresent.end()) {
        changed = with_case_of(first, std::string(it->second));
    } else if (contains(kVerbSameForms, lf)) {
        changed = std::string(first);
    } else if (ends_with(lf, "n't")) {
        // Three characters come off the end: "isn't" leaves "is", which maps to "are" and gives
        // "aren't". "can't" leaves "ca", which is not in the table, so it stays as it is.
        auto it2 = kVerbPresent.find(std::string_view(lf).substr(0, lf.size() - 3));
        changed = it2 == kVerbPresent.end() ? std::string(first)
                                            : with_case_of(first, std::string(it2->second) + "n't");
    } else {
        // Third person to plural: "attacks" -> "attack", "flies" -> "fly", "goes" -> "go".
        const std::size_t n = lf.size();
        std::string_view keep = first;
        // Has to come before the "zzes" case, which would leave "quizz".
        if (lf == "quizzes") {
            changed = with_case_of(first, "quiz");
        } else if (ends_with(lf, "ches") && contains(kCheNouns, lf.substr(0, n - 1))) {
            // "caches" -> "cache". This list is tried first, since the next branch would cut two
            // letters and leave "cach".
            changed = std::string(first.substr(0, n - 1));
        } else if (ends_with(lf, "ches") || ends_with(lf, "shes") || ends_with(lf, "sses") ||
                   ends_with(lf, "zzes") || ends_with(lf, "xes")) {
            changed = std::string(first.substr(0, n - 2));
        } else if (ends_with(lf, "ies")) {
            // The length separates "flies", which gives "fly", from four-letter verbs such as
            // "dies", which give "die".
            changed = n > 4 ? reshape(first, 3, "y") : std::string(first.substr(0, n - 1));
        } else if (ends_with(lf, "oes")) {
            // "goes" less two letters is "go", a listed verb; "hoes" would leave "ho", which is
            // not, and so gives "hoe".
            changed = std::string(first.substr(0, n - (contains(kOesVerbs, lf.substr(0, n - 2)) ? 2 : 1)));
        } else if (ends_with(lf, "s") && !ends_with(lf, "ss") && !ends_with(lf, "us") &&
                   !ends_with(lf, "is") && !ends_with(lf, "'s") && n > 1) {
            changed = std::string(first.substr(0, n - 1));
        } else {
            changed = std::string(keep);
        }
    }
    return std::string(p.pre) + changed + std::string(rest) + std::string(p.post);
}

std::string plural_adjective(std::string_view what, double amt) {
    if (amt == 1) return std::string(what);
    require_text(what);
    Parts p = partition(what);
    if (p.body.empty()) return std::string(what);
    std::string low = lowered(p.body);
    std::string changed(p.body);
    if (auto it = kAdjectives.find(low); it != kAdjectives.end()) {
        changed = with_case_of(p.body, std::string(it->second));
    } else if ((ends_with(low, "'s") || ends_with(low, "\xE2\x80\x99s")) &&
               p.body.find(' ') == std::string_view::npos) {
        // A possessive of one word goes through the noun rules: "goblin's" -> "goblins'". With a
        // space in the text it is left alone, since change_word handles one word only.
        changed = *change_word(p.body, plural_of);
    }
    return std::string(p.pre) + changed + std::string(p.post);
}

std::string a_or_an(std::string_view what) {
    require_text(what);
    Parts p = partition(what);
    if (p.body.empty()) return std::string(what);
    std::string_view body = p.body;
    // A name with "the" in front needs no other article: "the Onyx Sigil", "The Hollow Warden".
    if (starts_with(lowered(body.substr(0, 4)), "the ") && body.size() > 4) return std::string(what);
    // An article already there is chosen afresh: "a apple" -> "an apple".
    std::size_t i = 0;
    // An a or an counts as an article only when white space and more text follow. In "an apple" i
    // is 2 and j is 3, so three characters go; in "ant" j stays at 2, so nothing is cut. A text of
    // just "a" is kept as the word itself and gives "an a".
    if (!body.empty() && (body[0] == 'a' || body[0] == 'A')) {
        i = 1;
        if (i < body.size() && (body[i] == 'n' || body[i] == 'N')) ++i;
        std::size_t j = i;
        while (j < body.size() && is_space(body[j])) ++j;
        if (j > i && j < body.size()) body.remove_prefix(j);
    }
    // Leading white space stays in front of the new article, which is written in lower case
    // whatever the old one was.
    return std::string(p.pre) + std::string(article_for(body)) + " " + std::string(body) +
           std::string(p.post);
}

}  // namespace string_utilities
