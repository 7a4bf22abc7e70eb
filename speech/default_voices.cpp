/*
 * Builds the built-in cast as a JSON object once and hands out the same object on later calls.
 * Each voice goes through entry, which joins a model's constants with a speaker's name and number
 * into a four-element array; the short helpers only fix the model. Some roles hold one such array
 * directly and others a list of them, and code that reads the cast has to tell the two apart.
 */
#include "speech/default_voices.h"

#include <string>

namespace default_voices {

namespace {

// The name forms the file path, while the other fields go only into the description.
struct Model {
    const char* name;
    const char* dataset;
    const char* country;
    const char* quality;
};

constexpr Model hfc{"en_US-hfc_male-medium", "hfc_male", "United States", "medium"};
constexpr Model semaine{"en_GB-semaine-medium", "semaine", "Great Britain", "medium"};
constexpr Model southern{"en_GB-southern_english_female-low", "southern_english_female", "Great Britain",
                         "low"};
constexpr Model libritts{"en_US-libritts_r-medium", "libritts_r", "United States", "medium"};

// [model path, speaker name, speaker number, description], the description naming the speaker
// unless it is the model's only one.
Json entry(const Model& m, const char* speaker_name, const char* speaker, bool named = true) {
    // Speaker "spike" of semaine gives "semaine spike English Great Britain. Quality: medium".
    // With named false the speaker is left out: "hfc_male English United States. Quality: medium".
    std::string description = std::string(m.dataset) + " " + (named ? std::string(speaker_name) + " " : "") +
                              "English " + m.country + ". Quality: " + m.quality;
    return Json::array(
        {std::string("piper\\voices\\") + m.name + ".onnx", speaker_name, speaker, description});
}

// The name is the speaker's label in the model and the number its index there; both are passed as
// text, and they differ: "922" is number 5.
Json L(const char* name, const char* number) {
    return entry(libritts, name, number);
}
Json S(const char* name, const char* number) {
    return entry(semaine, name, number);
}
Json F(const char* name, const char* number) {
    return entry(southern, name, number);
}

Json make() {
    Json cast = Json::object();
    cast["narrator"] = entry(hfc, "0", "0", false);
    // A pool is a list of entries, even where it would hold one, as "hilda" does below;
    // "narrator", "minister", "queen" and "goys" are bare entries.
    cast["males"] = Json::array(
        {S("spike", "1"),  L("922", "5"),    L("2769", "16"),  L("8498", "22"),  L("176", "24"),
         L("3307", "32"),  L("4595", "35"),  L("7704", "36"),  L("501", "42"),   L("1027", "44"),
         L("5935", "48"),  L("7874", "50"),  L("816", "51"),   L("5717", "67"),  L("2299", "71"),
         L("4148", "81"),  L("8855", "86"),  L("1283", "92"),  L("1313", "102"), L("207", "105"),
         L("1776", "121"), L("8527", "135"), L("6538", "146"), L("4438", "156"), L("7720", "173"),
         L("2368", "191"), L("7247", "221"), L("6098", "225"), L("8011", "231"), L("8474", "246")});
    cast["females"] =
        Json::array({F("0", "0"),      L("3615", "10"),  L("5400", "13"),  L("28", "26"),    L("5618", "33"),
                     L("8410", "38"),  L("6189", "59"),  L("6371", "61"),  L("7594", "76"),  L("5290", "94"),
                     L("1731", "95"),  L("7910", "99"),  L("6696", "107"), L("5622", "115"), L("5039", "118"),
                     L("1093", "120"), L("1422", "131"), L("1054", "138"), L("5029", "140"), L("4098", "141"),
                     L("3380", "147"), L("7145", "157"), L("6937", "163"), L("7120", "184"), L("2882", "185"),
                     L("7229", "188"), L("4331", "192"), L("7967", "205"), L("7752", "207")});
    cast["boys"] = Json::array({L("1923", "56"), L("5012", "68"), L("5062", "69"), L("6877", "123"),
                                L("5635", "124"), L("7881", "212")});
    cast["girls"] = Json::array({L("16", "54"), L("1752", "66"), L("54", "125"), L("4592", "127"),
                                 L("7276", "128"), L("8718", "150")});
    // The same voice also stands in "males", so a pick from that pool can sound like this role.
    cast["minister"] = S("spike", "1");
    cast["queen"] = S("prudence", "0");
    cast["goys"] = L("3274", "21");
    cast["hilda"] = Json::array({S("poppy", "3")});
    cast["lilboss_male"] = Json::array({L("4586", "55")});
    cast["lilboss_female"] = Json::array({L("1463", "18")});
    return cast;
}

}  // namespace

const Json& DEFAULT_VOICES() {
    // Built on the first call; the language makes that initialisation safe across threads, and the
    // reference stays valid until the program's static objects are destroyed.
    static const Json cast = make();
    return cast;
}

}  // namespace default_voices
