/*
 * Pins the exact English that string_utilities produces: plurals and singulars, articles, numbers,
 * ordinals, lists and durations in words, and cleaned-up text. Most tests walk a local table of
 * inputs and wanted outputs through one function, then check singly the calls that do not fit the
 * table, such as a default argument or a refusal by exception. Each table check uses EXPECT and
 * streams its input, so a wrong row is named and the rows after it still run. The tables set
 * similar spellings with different endings side by side, so a rule loosened for one word fails on
 * another.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>

#include "tables/string_utilities.h"

namespace su = string_utilities;

namespace {

// A row for the functions that take an amount. The amount is a double because fractions count too:
// 1.5 must still leave "sword" alone.
struct Plural {
    const char* what;
    double amt;
    const char* expected;
};

// A row for functions of one text, or for plurals whose amount is fixed in the loop.
struct Pair {
    const char* in;
    const char* out;
};

}  // namespace

// The amount is compared with its sign, not by size: -3 keeps "sword" just as 0, 1 and 1.5 do, and
// inflection starts at 2. Many rows come in opposing groups: Bowman gives Bowmen but Human gives
// Humans, goose gives geese but mongoose gives mongooses, Wolf gives Wolves but Chief gives
// Chiefs, Fairy gives Fairies but Key gives Keys, and Witch gives Witches but Stomach gives
// Stomachs. Armour, mail and paired wear stay as they are. Capitals and surrounding spaces must
// come through, as in "GOBLINS" and "  goblins ".
TEST(Plural, follows_english_rules_and_keeps_the_word_below_two) {
    const Plural cases[] = {
        {"sword", 0, "sword"},
        {"sword", 1, "sword"},
        {"sword", 2, "swords"},
        {"sword", 1.5, "sword"},
        {"sword", -3, "sword"},
        {"goblin", 5, "goblins"},
        {"mouse", 2, "mice"},
        {"child", 2, "children"},
        {"woman", 2, "women"},
        {"person", 2, "people"},
        {"foot", 2, "feet"},
        {"tooth", 2, "teeth"},
        {"goose", 2, "geese"},
        {"ox", 2, "oxen"},
        {"die", 2, "dice"},
        {"Bowman", 2, "Bowmen"},
        {"Swordsman", 3, "Swordsmen"},
        {"Human", 2, "Humans"},
        {"Shaman", 2, "Shamans"},
        {"Talisman", 2, "Talismans"},
        {"mongoose", 2, "mongooses"},
        {"Wolf", 2, "Wolves"},
        {"Werewolf", 2, "Werewolves"},
        {"Elf", 2, "Elves"},
        {"Knife", 2, "Knives"},
        {"Thief", 2, "Thieves"},
        {"Dwarf", 2, "Dwarves"},
        {"Leaf", 2, "Leaves"},
        {"Chief", 2, "Chiefs"},
        {"Roof", 2, "Roofs"},
        {"Staff", 2, "Staffs"},
        {"Fairy", 2, "Fairies"},
        {"Harpy", 2, "Harpies"},
        {"Ruby", 2, "Rubies"},
        {"Key", 2, "Keys"},
        {"Monkey", 2, "Monkeys"},
        {"Hero", 2, "Heroes"},
        {"Potato", 2, "Potatoes"},
        {"Piano", 2, "Pianos"},
        {"Radio", 2, "Radios"},
        {"Box", 2, "Boxes"},
        {"Witch", 2, "Witches"},
        {"Lich", 2, "Liches"},
        {"Stomach", 2, "Stomachs"},
        {"Dish", 2, "Dishes"},
        {"Glass", 2, "Glasses"},
        {"Bus", 2, "Buses"},
        {"Quiz", 2, "Quizzes"},
        {"Cactus", 2, "Cacti"},
        {"Succubus", 2, "Succubi"},
        {"Crisis", 2, "Crises"},
        {"Larva", 2, "Larvae"},
        {"Zombie", 2, "Zombies"},
        {"Sheep", 2, "Sheep"},
        {"Deer", 2, "Deer"},
        {"Goldfish", 2, "Goldfish"},
        {"Undead", 2, "Undead"},
        {"Leather Armor", 2, "Leather Armor"},
        {"Chain Mail", 2, "Chain Mail"},
        {"Boots", 2, "Boots"},
        {"Leather Gloves", 2, "Leather Gloves"},
        {"Iron Gauntlets", 2, "Iron Gauntlets"},
        {"GOBLIN", 2, "GOBLINS"},
        {"  goblin ", 2, "  goblins "},
    };
    for (const auto& c : cases) EXPECT_EQ(su::plural(c.what, c.amt), c.expected) << c.what << " x" << c.amt;
    // Left out, the amount must count as a plural one.
    EXPECT_EQ(su::plural("sword"), "swords");
}

// The word that changes is not simply the last one. It stands before "of", before "-at-arms" or
// "-in-law", and before a bonus such as "+1", but after a possessive: "Dragon's Tooth" gives
// "Dragon's Teeth". A leading "a" or "an" is dropped, since it cannot stand before a plural, while
// "the" stays.
TEST(Plural, of_a_phrase_changes_the_word_that_is_counted) {
    const Pair cases[] = {
        {"Giant Rat", "Giant Rats"},
        {"Dark Elf", "Dark Elves"},
        {"Potion of Healing", "Potions of Healing"},
        {"Scroll of Fire", "Scrolls of Fire"},
        {"Boots of Speed", "Boots of Speed"},
        {"Man-at-arms", "Men-at-arms"},
        {"mother-in-law", "mothers-in-law"},
        {"Half-Orc", "Half-Orcs"},
        {"Sword +1", "Swords +1"},
        {"King's Sword", "King's Swords"},
        {"Dragon's Tooth", "Dragon's Teeth"},
        {"an apple", "apples"},
        {"A Rusty Sword", "Rusty Swords"},
        {"the key", "the keys"},
        {"The Sword of Kings", "The Swords of Kings"},
    };
    // Any amount from 2 up would do here; the rows test which word changes, not the threshold.
    for (const auto& c : cases) EXPECT_EQ(su::plural(c.in, 3), c.out) << c.in;
}

TEST(Plural, refuses_an_empty_text_only_when_it_must_inflect) {
    // With an amount of 1 there is nothing to inflect, so the empty text comes back unchanged. The
    // amount therefore has to be weighed before the text is refused.
    EXPECT_EQ(su::plural("", 1), "");
    EXPECT_THROW(su::plural("", 2), std::invalid_argument);
}

// Zero parts company with the noun rule here: plural("sword", 0) keeps the singular, but
// plural_verb("is", 0) gives "are". Only the leading verb changes, so "is ready" becomes "are
// ready", and verbs with no separate plural form, such as "could" and "run", pass through.
TEST(PluralVerb, gives_the_plural_form_for_every_amount_but_one) {
    const Plural cases[] = {
        {"is", 2, "are"},          {"was", 2, "were"},
        {"has", 2, "have"},        {"does", 2, "do"},
        {"Is", 2, "Are"},          {"isn't", 2, "aren't"},
        {"attacks", 2, "attack"},  {"flies", 2, "fly"},
        {"goes", 2, "go"},         {"hisses", 2, "hiss"},
        {"dies", 2, "die"},        {"run", 2, "run"},
        {"could", 2, "could"},     {"is ready", 2, "are ready"},
        {"is", 1, "is"},           {"is", 0, "are"},
        {"attacks", 1, "attacks"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(su::plural_verb(c.what, c.amt), c.expected) << c.what << " x" << c.amt;
    // As with nouns, leaving the amount out asks for the plural.
    EXPECT_EQ(su::plural_verb("was"), "were");
}

// A possessive is formed from the plural noun, and its ending follows from that: "dog's" goes
// through "dogs" to "dogs'", while "child's" goes through "children", which has no final s, to
// "children's". A plain adjective such as "red" never changes, and zero counts as plural, so
// "that" gives "those".
TEST(PluralAdjective, changes_determiners_and_possessives) {
    const Plural cases[] = {
        {"this", 2, "these"}, {"that", 2, "those"}, {"a", 2, "some"},      {"my", 2, "our"},
        {"his", 2, "their"},  {"This", 2, "These"}, {"dog's", 2, "dogs'"}, {"child's", 2, "children's"},
        {"red", 2, "red"},    {"this", 1, "this"},  {"that", 0, "those"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(su::plural_adjective(c.what, c.amt), c.expected) << c.what << " x" << c.amt;
}

// The endings alone do not decide the answer, so look-alikes are paired: "churches" loses "es" but
// "aches" only "s", "fairies" gives "fairy" but "pies" gives "pie", and "buses" gives "bus" but
// "houses" gives "house". "sheep" must answer "sheep" and not nothing, because it is a plural that
// happens to match its singular.
TEST(Singular, undoes_a_plural_and_answers_nothing_for_a_singular) {
    const Pair cases[] = {
        {"horses", "horse"},
        {"mice", "mouse"},
        {"wolves", "wolf"},
        {"boxes", "box"},
        {"fairies", "fairy"},
        {"heroes", "hero"},
        {"buses", "bus"},
        {"children", "child"},
        {"women", "woman"},
        {"people", "person"},
        {"zombies", "zombie"},
        {"pies", "pie"},
        {"crises", "crisis"},
        {"cacti", "cactus"},
        {"houses", "house"},
        {"churches", "church"},
        {"aches", "ache"},
        {"axes", "axe"},
        {"Knives", "Knife"},
        {"sheep", "sheep"},
        {"Potions of Healing", "Potion of Healing"},
        {"the swords", "the sword"},
        {"Giant Rats", "Giant Rat"},
    };
    // The wanted text is wrapped in an optional so that an empty answer is reported as a mismatch
    // instead of being dereferenced.
    for (const auto& c : cases) EXPECT_EQ(su::singular(c.in), std::optional<std::string>(c.out)) << c.in;
    // These look plural by their endings, "glass", "bonus", "iris" and "atlas" in s and "specimen"
    // in "men", or are plain singulars. None may be cut down to a shorter word.
    for (const char* not_plural : {"sword", "glass", "bonus", "iris", "specimen", "gold", "atlas"})
        EXPECT_EQ(su::singular(not_plural), std::nullopt) << not_plural;
}

// Sound decides, not the first letter: "hour" takes "an" but "herb" takes "a", and "unicorn" takes
// "a" but "umbrella" takes "an". Capitals may be spelled out letter by letter, so "NPC" is "an
// NPC", yet "SWORD" is read as a word. Figures follow their spoken form: "11,000" starts with
// "eleven" and takes "an", while "1,100" starts with "one" and takes "a". An article already there
// is replaced, so "a apple" becomes "an apple", but "Anna" only begins like one and becomes "an
// Anna". A leading space stays in front of the article.
TEST(AOrAn, chooses_the_article_by_how_the_word_is_spoken) {
    const Pair cases[] = {
        {"sword", "a sword"},
        {"orc", "an orc"},
        {"hour", "an hour"},
        {"heir", "an heir"},
        {"honest man", "an honest man"},
        {"honour guard", "an honour guard"},
        {"hourglass", "an hourglass"},
        {"herb", "a herb"},
        {"Hobgoblin", "a Hobgoblin"},
        {"unicorn", "a unicorn"},
        {"university", "a university"},
        {"user", "a user"},
        {"ewe", "a ewe"},
        {"euro", "a euro"},
        {"one-eyed giant", "a one-eyed giant"},
        {"onerous task", "an onerous task"},
        {"umbrella", "an umbrella"},
        {"Umber Hulk", "an Umber Hulk"},
        {"unholy wraith", "an unholy wraith"},
        {"uninvited guest", "an uninvited guest"},
        {"Ice Wraith", "an Ice Wraith"},
        {"elixir", "an elixir"},
        {"Yeti", "a Yeti"},
        {"yttrium bar", "an yttrium bar"},
        {"F", "an F"},
        {"B", "a B"},
        {"X-ray", "an X-ray"},
        {"U-turn", "a U-turn"},
        {"NPC", "an NPC"},
        {"HP potion", "an HP potion"},
        {"SWORD", "a SWORD"},
        {"UN envoy", "a UN envoy"},
        {"8", "an 8"},
        {"8-foot pole", "an 8-foot pole"},
        {"11", "an 11"},
        {"18th", "an 18th"},
        {"80", "an 80"},
        {"11,000", "an 11,000"},
        {"1", "a 1"},
        {"100", "a 100"},
        {"110", "a 110"},
        {"1,100", "a 1,100"},
        {"a apple", "an apple"},
        {"An Orc", "an Orc"},
        {"Anna", "an Anna"},
        {" orc", " an orc"},
    };
    for (const auto& c : cases) EXPECT_EQ(su::a_or_an(c.in), c.out) << c.in;
    // Unlike plural with an amount of 1, there is no case in which empty text is accepted.
    EXPECT_THROW(su::a_or_an(""), std::invalid_argument);
}

// The last group is joined by "and" when it is below one hundred and by a comma otherwise: 1001
// gives "one thousand and one", 1100 gives "one thousand, one hundred". Groups of zero are
// skipped, so 1000001 goes straight from the million to "and one". The lowest 64-bit value is here
// because its magnitude, 9223372036854775808, is one more than the type can hold, so simply
// negating the number first would overflow.
TEST(EnglishNumber, writes_british_words_with_and_and_comma_groups) {
    struct Case {
        std::int64_t n;
        const char* words;
    };
    const Case cases[] = {
        {0, "zero"},
        {1, "one"},
        {13, "thirteen"},
        {21, "twenty-one"},
        {40, "forty"},
        {100, "one hundred"},
        {101, "one hundred and one"},
        {110, "one hundred and ten"},
        {1000, "one thousand"},
        {1001, "one thousand and one"},
        {1100, "one thousand, one hundred"},
        {1234, "one thousand, two hundred and thirty-four"},
        {2024, "two thousand and twenty-four"},
        {1000000, "one million"},
        {1000001, "one million and one"},
        {1001000, "one million, one thousand"},
        {1234567, "one million, two hundred and thirty-four thousand, five hundred and sixty-seven"},
        {-5, "minus five"},
        {-21, "minus twenty-one"},
        {std::numeric_limits<std::int64_t>::min(),
         "minus nine quintillion, two hundred and twenty-three quadrillion, three hundred and seventy-two "
         "trillion, thirty-six billion, eight hundred and fifty-four million, seven hundred and seventy-five "
         "thousand, eight hundred and eight"},
    };
    for (const auto& c : cases) EXPECT_EQ(su::english_number(c.n), c.words) << c.n;
}

// The suffix follows the last two digits before the last one: 21 gives "21st", but 11, 111 and 112
// all take "th". The text form also accepts digits and keeps them as written, so "07" gives
// "07th", and in a hyphenated number word only the last part turns, "twenty-one" to
// "twenty-first".
TEST(Ordinal, adds_the_suffix_to_digits_and_turns_number_words) {
    struct Case {
        std::int64_t n;
        const char* text;
    };
    const Case numbers[] = {{0, "0th"},     {1, "1st"},     {2, "2nd"},     {3, "3rd"},      {4, "4th"},
                            {11, "11th"},   {12, "12th"},   {13, "13th"},   {21, "21st"},    {22, "22nd"},
                            {101, "101st"}, {111, "111th"}, {112, "112th"}, {1003, "1003rd"}};
    for (const auto& c : numbers) EXPECT_EQ(su::ordinal(c.n), c.text) << c.n;
    const Pair texts[] = {{"one", "first"},        {"two", "second"},
                          {"three", "third"},      {"five", "fifth"},
                          {"eight", "eighth"},     {"nine", "ninth"},
                          {"twelve", "twelfth"},   {"eleven", "eleventh"},
                          {"twenty", "twentieth"}, {"twenty-one", "twenty-first"},
                          {"21", "21st"},          {"07", "07th"},
                          {"13", "13th"}};
    // The explicit string_view asks for the text form of ordinal, not the integer one used in the
    // loop above.
    for (const auto& c : texts) EXPECT_EQ(su::ordinal(std::string_view(c.in)), c.out) << c.in;
    // A default string_view is empty and has a null data pointer, so this covers both.
    EXPECT_THROW(su::ordinal(std::string_view()), std::invalid_argument);
}

// Only the final word of the cardinal turns: 101 is "one hundred and one", which becomes "one
// hundred and first". Multiples need the same for scale words, as in "one thousandth".
TEST(EnglishOrdinal, writes_the_ordinal_in_words) {
    struct Case {
        std::int64_t n;
        const char* words;
    };
    const Case cases[] = {
        {0, "zeroth"},           {1, "first"},     {3, "third"},           {12, "twelfth"},
        {22, "twenty-second"},   {40, "fortieth"}, {100, "one hundredth"}, {101, "one hundred and first"},
        {1000, "one thousandth"}};
    for (const auto& c : cases) EXPECT_EQ(su::english_ordinal(c.n), c.words) << c.n;
}

// The comma before "and" appears from three items on; two items are joined by "and" alone.
TEST(EnglishList, joins_with_an_oxford_comma_and_semicolons_around_commas) {
    using List = std::vector<std::string>;
    EXPECT_EQ(su::english_list(List{}), "");
    EXPECT_EQ(su::english_list(List{"ant"}), "ant");
    EXPECT_EQ(su::english_list(List{"ant", "bee"}), "ant and bee");
    EXPECT_EQ(su::english_list(List{"ant", "bee", "fly"}), "ant, bee, and fly");
    EXPECT_EQ(su::english_list(List{"ant", "bee", "fly", "gnat"}), "ant, bee, fly, and gnat");
    // One item with a comma inside turns every separator into a semicolon; with commas throughout,
    // "bee, wasp" would read as two items.
    EXPECT_EQ(su::english_list(List{"ant", "bee, wasp", "fly"}), "ant; bee, wasp; and fly");
    // Two items have no separator to change, so the inner comma makes no difference here.
    EXPECT_EQ(su::english_list(List{"salt, pepper", "oil"}), "salt, pepper and oil");
    // An empty list is fine and gives empty text, but an empty item within a list is refused.
    EXPECT_THROW(su::english_list(List{"ant", ""}), std::invalid_argument);
}

// Units that come to zero are left out, so 3601 gives "one hour and one second" with no minutes.
// 90061 is 86400 + 3600 + 60 + 1 and names all four units, with no comma before the "and", unlike
// english_list. For negative input the days are rounded down and the rest counts upwards: -1 is
// minus one day plus 86399 seconds, which is 23 hours, 59 minutes and 59 seconds.
TEST(EnglishTime, names_days_hours_minutes_and_seconds_without_an_oxford_comma) {
    struct Case {
        std::int64_t seconds;
        const char* words;
    };
    const Case cases[] = {
        {0, "zero seconds"},
        {1, "one second"},
        {60, "one minute"},
        {61, "one minute and one second"},
        {3601, "one hour and one second"},
        {3725, "one hour, two minutes and five seconds"},
        {7200, "two hours"},
        {86400, "one day"},
        {90061, "one day, one hour, one minute and one second"},
        {172800, "two days"},
        {-1, "minus one days, twenty-three hours, fifty-nine minutes and fifty-nine seconds"},
    };
    for (const auto& c : cases) EXPECT_EQ(su::english_time(c.seconds), c.words) << c.seconds;
}

// Removed characters leave nothing in their place, so the words either side of a tab or line break
// run together: "line\nbreak" gives "linebreak". Spaces are not squeezed either; when the symbol
// between two spaces goes, both spaces stay. Letters outside ASCII, written here as byte escapes,
// must come through whole, so the text cannot be filtered byte by byte as ASCII.
TEST(CleanSentence, keeps_letters_numbers_and_plain_spaces) {
    const Pair cases[] = {{"Hello, world! 42", "Hello world 42"},
                          {"!!!...", ""},
                          {"Caf\xC3\xA9  na\xC3\xAFve\tok", "Caf\xC3\xA9  na\xC3\xAFveok"},
                          {"line\nbreak", "linebreak"},
                          {"\xCE\xB1\xCE\xB2\xCE\xB3 \xE2\x80\x94 3", "\xCE\xB1\xCE\xB2\xCE\xB3  3"}};
    for (const auto& c : cases) EXPECT_EQ(su::clean_sentence(c.in), c.out) << c.in;
}

// The article must be a whole word, so "Theodore" and "Anna" stay intact, and only one is taken:
// "the a b" keeps its "a". White space is trimmed and squeezed even when there is no article to
// drop, and text that is only an article or only spaces ends up empty.
TEST(RemoveAOrAnOrThe, drops_one_leading_article_and_squeezes_white_space) {
    const Pair cases[] = {{"The  old sword", "old sword"},
                          {"an apple", "apple"},
                          {"Theodore", "Theodore"},
                          {"the a b", "a b"},
                          {"", ""},
                          {"   ", ""},
                          {"A", ""},
                          {"Anna went", "Anna went"},
                          {"  big \t red  ", "big red"}};
    for (const auto& c : cases) EXPECT_EQ(su::remove_a_or_an_or_the(c.in), c.out) << c.in;
}

// Underscores are allowed only singly and between two digits, so "1_000" passes while "1__0",
// "_1", "1_." and "1e_3" do not. White space may surround the number but not split it. "0x10" is
// refused although C's strtod would read it, so handing the text to strtod is not enough.
TEST(IsNumber, reads_decimal_floating_point_text_as_python_does) {
    for (const char* yes : {"3", "-2.5", "1e3", " 7 ", "+.5", "5.", "1_000", "1_0.0_1", "1E-3", "inf",
                            "-Infinity", "NaN", "\t42\n"})
        EXPECT_TRUE(su::is_number(yes)) << yes;
    for (const char* no : {"abc", "", "   ", "1a", "1__0", "_1", "1_", ".", "e3", "1e", "--1", "in f", "0x10",
                           "1_.5", "1._5", "1e_3"})
        EXPECT_FALSE(su::is_number(no)) << no;
    // A value that is already a number is accepted as it is, without going through text.
    EXPECT_TRUE(su::is_number(3.0));
}

// The item and monster names of the demo world, as the shopkeepers and quest lines count them.
TEST(Plural, counts_the_item_and_monster_names_of_the_demo_world) {
    // Full item names mix several rules at once: "a lucky rabbit's foot" loses its article, keeps
    // the possessive and gives "feet". In "a coil of climbing rope" the coil is counted, not the
    // rope.
    const Pair cases[] = {
        {"an oaken staff", "oaken staffs"},
        {"a short sword", "short swords"},
        {"a hand axe", "hand axes"},
        {"a knight's blade", "knight's blades"},
        {"the Brandkeep sword", "the Brandkeep swords"},
        {"a padded tunic", "padded tunics"},
        {"a chain hauberk", "chain hauberks"},
        {"an iron kite shield", "iron kite shields"},
        {"a skull medallion", "skull medallions"},
        {"a ring of the hearth", "rings of the hearth"},
        {"an amulet of warding", "amulets of warding"},
        {"a lucky rabbit's foot", "lucky rabbit's feet"},
        {"a red potion", "red potions"},
        {"a bottle of elixir", "bottles of elixir"},
        {"a bottle of holy water", "bottles of holy water"},
        {"an antidote", "antidotes"},
        {"a sprig of wolfsbane", "sprigs of wolfsbane"},
        {"a coil of climbing rope", "coils of climbing rope"},
        {"a feather of return", "feathers of return"},
        {"a moonpetal bloom", "moonpetal blooms"},
        {"a sealed letter", "sealed letters"},
        {"the Earth Emerald", "the Earth Emeralds"},
        {"the Stone of Harmony", "the Stones of Harmony"},
        {"a rune-carved staff", "rune-carved staffs"},
        {"a blessed mace", "blessed maces"},
        {"a twin-edged dirk", "twin-edged dirks"},
        {"a yew longbow", "yew longbows"},
        {"a beastmaster's crook", "beastmaster's crooks"},
        {"a grave-iron sickle", "grave-iron sickles"},
        {"a quilted gambeson", "quilted gambesons"},
        {"a ring mail coat", "ring mail coats"},
        {"a mantle of the magi", "mantles of the magi"},
        {"a white linen habit", "white linen habits"},
        {"a grave-dust shroud", "grave-dust shrouds"},
        {"a parrying gauntlet", "parrying gauntlets"},
        {"an archer's bracer", "archer's bracers"},
        {"a focus crystal", "focus crystals"},
        {"a prayer bead string", "prayer bead strings"},
        {"a carved wolf tooth", "carved wolf teeth"},
        {"a raven's skull", "raven's skulls"},
        {"Green Slime", "Green Slimes"},
        {"Grey Wolf", "Grey Wolves"},
        {"Moon Wolf", "Moon Wolves"},
        {"Goblin Scout", "Goblin Scouts"},
        {"Goblin Shaman", "Goblin Shamans"},
        {"Goblin Warchief", "Goblin Warchiefs"},
        {"Vampire Bat", "Vampire Bats"},
        {"Shrieking Bat", "Shrieking Bats"},
        {"Skeleton", "Skeletons"},
        {"Skeleton Archer", "Skeleton Archers"},
        {"Wisp", "Wisps"},
        {"Wailing Ghost", "Wailing Ghosts"},
        {"Barrow Wight", "Barrow Wights"},
        {"Grave Acolyte", "Grave Acolytes"},
        {"Bone Priest", "Bone Priests"},
        {"The Hollow Warden", "The Hollow Wardens"},
    };
    for (const auto& c : cases) EXPECT_EQ(su::plural(c.in, 3), c.out) << c.in;
}

// The adjective next to the article decides, not the monster's own name: "armoured Skeleton
// Knight" takes "an" and "howling Moon Wolf" takes "a". A name that starts with "The" or "the" is
// returned unchanged, capital included, and "an antidote" does not gain a second article.
TEST(AOrAn, names_the_enemies_and_kills_of_the_demo_world) {
    const Pair cases[] = {
        {"wobbling Green Slime", "a wobbling Green Slime"},
        {"armoured Skeleton Knight", "an armoured Skeleton Knight"},
        {"ancient Skeleton Knight", "an ancient Skeleton Knight"},
        {"hollow-eyed Skeleton Archer", "a hollow-eyed Skeleton Archer"},
        {"howling Moon Wolf", "a howling Moon Wolf"},
        {"huge Dire Wolf", "a huge Dire Wolf"},
        {"hooded Grave Acolyte", "a hooded Grave Acolyte"},
        {"Goblin Warchief", "a Goblin Warchief"},
        {"Wisp", "a Wisp"},
        {"Barrow Wight", "a Barrow Wight"},
        {"The Hollow Warden", "The Hollow Warden"},
        {"the Onyx Sigil", "the Onyx Sigil"},
        {"oaken staff", "an oaken staff"},
        {"an antidote", "an antidote"},
    };
    for (const auto& c : cases) EXPECT_EQ(su::a_or_an(c.in), c.out) << c.in;
}
