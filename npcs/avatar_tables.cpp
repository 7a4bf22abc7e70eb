// The look tables. They live in one source so that each is made after the tables it reads.

#include "npcs/avatar.h"

namespace avatar {

namespace {

// Makes a Json colour from three components, which in this file run up to 255, by way of C.
// DEFAULT does not use it: its colours are bare arrays of fractions such as 0.8, so a triple
// copied from one place to the other must be converted first.
Json c(double r, double g, double b) {
    return Json(C(r, g, b));
}

// Walks the table and returns the first colour whose key equals the name exactly, letter case
// included. A name that is not there raises no error: the result is a default Json(). Asking
// HAIR_COLOURS for "gray" gives that empty value, because the key is spelt "grey".
Json named(const ColourTable& table, std::string_view name) {
    for (const auto& [key, colour] : table)
        if (key == name) return Json(colour);
    return Json();
}

// Builds an object key by key. Going through a fixed pair type means a list of pairs can't be
// taken for an array of arrays, and an empty list still gives an object. If a key is given twice,
// the later value replaces the earlier one. Values are copied out of the list, so two records
// never share a value.
Json record(std::initializer_list<std::pair<const char*, Json>> entries) {
    Json out = Json::object();
    for (const auto& [key, value] : entries) out[key] = value;
    return out;
}

// Copies the keys in the order the table is walked, so a pick list made this way follows its
// colour table. The copy is taken once, at start-up, and the table has to be built by then.
std::vector<std::string> names_of(const ColourTable& table) {
    std::vector<std::string> out;
    for (const auto& entry : table) out.push_back(entry.first);
    return out;
}

}  // namespace

// Instruments come first: the pick lists below end with them.
const std::vector<std::string> INSTRUMENTS = {"guitar", "flute", "ocarina",    "panflute",
                                              "violin", "cello", "harp",       "trumpet",
                                              "horn",   "piano", "drumsticks", "voice"};

// Each phrase carries its own article, and "voice" is a whole clause without one, so text built
// around a phrase must not add "a" in front. The keys match INSTRUMENTS one for one, and a new
// instrument needs an entry in both. The transparent comparator lets a string_view be looked up
// without making a string.
const std::map<std::string, std::string, std::less<>> INSTRUMENT_WORDS = {
    {"guitar", "a guitar"},      {"flute", "a flute"},        {"ocarina", "an ocarina"},
    {"panflute", "a pan flute"}, {"violin", "a violin"},      {"cello", "a cello"},
    {"harp", "a harp"},          {"trumpet", "a trumpet"},    {"horn", "a horn"},
    {"piano", "a piano"},        {"drumsticks", "the drums"}, {"voice", "only singing, with no instrument"},
};

// The length is part of the type, so adding a third name means changing the 2 as well, and in any
// declaration of the same array. The names are spelt as in INSTRUMENTS, and no instrument stands
// both here and in STATION_PLAYERS.
const std::array<std::string, 2> SEATED_PLAYERS = {"cello", "harp"};
const std::array<std::string, 2> STATION_PLAYERS = {"piano", "drumsticks"};

// Four rows of four numbers for each instrument, filled in by position. Some rows are mirror
// images, with the first and third numbers changing sign: the panflute has 16, -41, -5, -140 in
// row one and -16, -41, 5, -140 in row three. The piano mirrors row one in three and row two in
// four. Edit such rows together to keep the mirror. The guitar has no entry, so a lookup must
// allow for finding nothing.
const std::map<std::string, PlayPoses, std::less<>> PLAY_POSES = {
    {"cello", {{26, 11, -12, -128}, {22, 14, -14, -117}, {0, -3, 0, -56}, {-9, -13, 16, -40}}},
    {"drumsticks", {{17, 30, -14, -116}, {-22, -1, -55, -84}, {8, 34, 57, -138}, {22, -1, 55, -84}}},
    {"flute", {{46, -58, -28, -102}, {44, -63, -29, -99}, {26, -59, -11, -135}, {28, -51, -9, -138}}},
    {"harp", {{9, -25, -9, -63}, {13, -25, -9, -88}, {-10, -24, 7, -90}, {-7, -23, 7, -66}}},
    {"horn", {{18, 18, -15, -109}, {18, 18, -15, -109}, {-18, -74, 13, -110}, {-18, -74, 13, -110}}},
    {"ocarina", {{37, -46, -16, -124}, {37, -49, -17, -123}, {-37, -46, 16, -124}, {-38, -43, 16, -125}}},
    {"panflute", {{16, -41, -5, -140}, {16, -41, -5, -140}, {-16, -41, 5, -140}, {-16, -41, 5, -140}}},
    {"piano", {{7, -35, -6, -64}, {-8, -37, 8, -62}, {-7, -35, 6, -64}, {8, -37, -8, -62}}},
    {"trumpet", {{31, -55, -22, -87}, {31, -58, -22, -85}, {-14, -67, 11, -77}, {-13, -70, 11, -75}}},
    {"violin", {{5, -53, -3, -96}, {6, -48, -4, -109}, {31, -22, -9, -136}, {-22, -20, 6, -140}}},
    {"voice", {{24, 18, -18, -114}, {26, 17, -17, -118}, {12, -24, -8, -101}, {16, -32, -10, -101}}},
};

// Holds the same eleven instruments as PLAY_POSES, again without the guitar, so an instrument
// added to one table belongs in the other too. Values are matched to PlayFeel by position, and a
// change of order there has to be repeated in each entry here. The drumsticks alone use "strike";
// the others use "sine".
const std::map<std::string, PlayFeel, std::less<>> PLAY_FEEL = {
    {"flute", {3.2, 3.9, 3.14, 0, "sine", 1, 5}},   {"ocarina", {2.8, 3.3, 3.14, 0, "sine", 1, 3}},
    {"panflute", {0.1, 0.1, 0, 0, "sine", 1, 16}},  {"violin", {4.5, 0.45, 0, 0, "sine", 2, 3}},
    {"cello", {3.8, 0.4, 0, 14, "sine", 2, 2}},     {"harp", {1.7, 1.9, 2.2, 12, "sine", 2, 3}},
    {"piano", {1.5, 1.9, 3.14, 18, "sine", 3, 6}},  {"drumsticks", {2.6, 2.6, 3.14, 8, "strike", 3, 2}},
    {"trumpet", {2.2, 3.0, 3.14, 0, "sine", 1, 0}}, {"horn", {0.1, 0.1, 0, 0, "sine", 2, 3}},
    {"voice", {0.4, 0.5, 1.0, 0, "sine", 3, 6}},
};

// A full plain look, with a value for height, build, hair, top, legs and shoes, which many presets
// below leave out. The scarf key is present but holds an empty Json(), so testing for the key
// alone does not tell whether a scarf is worn.
const Json DEFAULT = record({
    {"height", 2.3},
    {"build", "medium"},
    {"female", false},
    {"skin", Json::array({0.8, 0.64, 0.52})},
    {"hair", record({{"style", "short"}, {"colour", Json::array({0.25, 0.18, 0.12})}})},
    {"top", record({{"kind", "shirt"},
                    {"colour", Json::array({0.4, 0.36, 0.3})},
                    {"under", Json::array({0.4, 0.36, 0.3})}})},
    {"legs", record({{"kind", "trousers"}, {"colour", Json::array({0.22, 0.2, 0.18})}})},
    {"shoes", Json::array({0.18, 0.12, 0.08})},
    {"soles", Json::array({0.1, 0.08, 0.06})},
    {"scarf", Json()},
});

// Six colours without names. SKIN_NAMES also has six entries, and nothing in the code ties the two
// lists together, so a colour added, removed or moved here calls for a look at that list as well.
const std::vector<Colour> SKINS = {C(235, 190, 150), C(214, 160, 120), C(190, 135, 95),
                                   C(150, 100, 70),  C(110, 72, 50),   C(240, 205, 175)};

// Must stay above PRESETS and HAIR_WORDS, which both read it while they are being built. The
// presets use all seven names through named(), so renaming a key here without changing them leaves
// those looks with an empty hair colour and no error.
const ColourTable HAIR_COLOURS = {
    {"black", C(30, 24, 22)},    {"brown", C(78, 52, 34)}, {"chestnut", C(110, 62, 36)},
    {"blond", C(205, 170, 95)},  {"red", C(150, 62, 34)},  {"grey", C(150, 150, 150)},
    {"white", C(232, 232, 228)},
};

// Only the names travel on from here, into COLOUR_WORDS. The presets write their cloth colours out
// as numbers: the minstrel's 65, 120, 70 equals "green" here, but changing "green" would leave the
// minstrel as he is.
const ColourTable CLOTH_COLOURS = {
    {"red", C(160, 50, 45)},     {"blue", C(55, 85, 160)},    {"green", C(65, 120, 70)},
    {"brown", C(120, 85, 55)},   {"yellow", C(205, 170, 70)}, {"purple", C(110, 62, 140)},
    {"white", C(225, 222, 210)}, {"grey", C(120, 120, 126)},  {"black", C(40, 38, 44)},
    {"orange", C(200, 110, 45)}, {"teal", C(50, 130, 130)},   {"pink", C(205, 120, 150)},
};

const ColourTable EYE_COLOURS = {
    {"blue", C(60, 110, 200)},  {"green", C(70, 140, 90)},  {"brown", C(95, 60, 35)},
    {"grey", C(130, 135, 145)}, {"hazel", C(125, 100, 55)}, {"dark", C(20, 15, 14)},
};

// Built by a lambda that runs once at start-up, so the table can be filled step by step with local
// helpers and still be const. It reads HAIR_COLOURS while it runs; within one source, objects are
// made in the order they are written, so moving it above that table would read an object not yet
// constructed. The keys are what NAME_RULES and TYPE_RULES point to.
const Json PRESETS = [] {
    const Json steel(STEEL), gold(GOLD);
    // Takes the colour as a name from HAIR_COLOURS, not as numbers. The colour is set for every
    // style, so even the priest's "bald" carries "grey". A shade outside the table has to be
    // written with record() and c(), as the innkeeper's is.
    auto hair = [](const char* style, const char* colour) {
        return record({{"style", style}, {"colour", named(HAIR_COLOURS, colour)}});
    };
    // Without a sleeves argument the key is left out altogether, which differs from the value
    // "none". The guard's cuirass has no sleeves key, the smith's hide has "none" and the
    // minstrel's tunic has "long". There is no room for a tatter value, so looks that need one
    // build their top with record().
    auto top = [](const char* kind, Json colour, Json under, const char* sleeves = nullptr) {
        Json t = record({{"kind", kind}, {"colour", std::move(colour)}, {"under", std::move(under)}});
        if (sleeves) t["sleeves"] = sleeves;
        return t;
    };
    // The length is a plain number, from 0.4 for the smith to 1.0 for the sultana among these
    // presets. The kind is separate from the top's kind: a robe is mostly paired here with a skirt
    // of kind "tunic".
    auto skirt = [](const char* kind, Json colour, double length) {
        return record({{"kind", kind}, {"colour", std::move(colour)}, {"length", length}});
    };
    // The same two-key shape serves legs, hats and held things. The kind is not checked against
    // the key it is stored under, so a hat kind given to "holds" would go in without complaint.
    auto piece = [](const char* kind, Json colour) {
        return record({{"kind", kind}, {"colour", std::move(colour)}});
    };
    auto cloak = [](Json colour, double length) {
        return record({{"colour", std::move(colour)}, {"length", length}});
    };

    Json p = Json::object();
    // An empty object, so this look states nothing of its own. The key still has to exist, because
    // TYPE_RULES sends "gamesave" to it.
    p["villager"] = Json::object();
    // The green is written three times, for the top, its under colour and the skirt, so that they
    // match. Many looks below repeat a robe's colour in the skirt in the same way; change the
    // copies together or the garment splits into two colours.
    p["minstrel"] = record({{"top", top("tunic", c(65, 120, 70), c(65, 120, 70), "long")},
                            {"skirt", skirt("tunic", c(65, 120, 70), 0.5)},
                            {"belt", c(75, 50, 30)},
                            {"boots", true},
                            {"legs", piece("trousers", c(120, 85, 55))},
                            {"shoes", c(24, 22, 22)},
                            {"soles", c(14, 12, 12)},
                            {"holds", piece("guitar", c(160, 102, 52))}});
    // Neither rule table leads to this key, so the look has to be asked for by name. The
    // "minstrel" fragment in NAME_RULES is also contained in "minstrelle", and that rule gives the
    // other look.
    p["minstrelle"] = record({{"female", true},
                              {"top", top("robe", c(120, 50, 110), c(235, 215, 150), "long")},
                              {"skirt", skirt("tunic", c(50, 120, 130), 0.85)},
                              {"belt", c(215, 175, 60)},
                              {"boots", true},
                              {"hair", hair("long", "chestnut")},
                              {"scarf", c(215, 175, 60)},
                              {"necklace", gold},
                              {"legs", piece("trousers", c(60, 40, 40))},
                              {"shoes", c(24, 22, 22)},
                              {"soles", c(14, 12, 12)},
                              {"holds", piece("guitar", c(160, 102, 52))}});
    // The height repeats the 2.3 of DEFAULT. Being stated here, and again for the sultana, it
    // stays put if the default is changed.
    p["queen"] = record({{"female", true},
                         {"build", "slim"},
                         {"hair", hair("long", "chestnut")},
                         {"top", top("robe", c(120, 40, 140), c(235, 215, 120), "long")},
                         {"skirt", skirt("tunic", c(120, 40, 140), 0.9)},
                         {"crown", gold},
                         {"necklace", gold},
                         {"cloak", cloak(c(150, 30, 50), 1.4)},
                         {"height", 2.3}});
    p["nomad"] = record({{"skin", c(120, 78, 52)},
                         {"hair", hair("cropped", "black")},
                         {"beard", record({{"style", "full"}, {"colour", named(HAIR_COLOURS, "black")}})},
                         {"top", top("robe", c(225, 218, 195), c(190, 150, 80), "long")},
                         {"skirt", skirt("tunic", c(225, 218, 195), 0.95)},
                         {"hat", piece("turban", c(235, 230, 215))},
                         {"belt", c(150, 40, 40)},
                         {"shoes", c(120, 85, 55)},
                         {"soles", c(70, 50, 30)}});
    p["veiled lady"] = record({{"female", true},
                               {"build", "slim"},
                               {"skin", c(130, 88, 60)},
                               {"hair", hair("long", "black")},
                               {"top", top("robe", c(235, 228, 210), c(235, 228, 210), "long")},
                               {"skirt", skirt("tunic", c(235, 228, 210), 1.0)},
                               {"hat", piece("veil", c(240, 232, 215))},
                               {"belt", c(215, 175, 60)},
                               {"shoes", c(215, 175, 60)},
                               {"soles", c(120, 90, 40)}});
    p["sultana"] = record({{"female", true},
                           {"build", "slim"},
                           {"skin", c(125, 82, 55)},
                           {"hair", hair("long", "black")},
                           {"top", top("robe", c(30, 110, 120), c(215, 175, 60), "long")},
                           {"skirt", skirt("tunic", c(30, 110, 120), 1.0)},
                           {"hat", piece("veil", c(235, 215, 150))},
                           {"crown", gold},
                           {"necklace", gold},
                           {"belt", gold},
                           {"shoes", gold},
                           {"soles", c(120, 90, 40)},
                           {"cloak", cloak(c(140, 30, 70), 1.3)},
                           {"height", 2.3}});
    p["desert guard"] =
        record({{"build", "broad"},
                {"skin", c(115, 75, 50)},
                {"beard", record({{"style", "full"}, {"colour", named(HAIR_COLOURS, "black")}})},
                {"top", top("cuirass", gold, c(30, 110, 120))},
                {"pauldrons", gold},
                {"boots", true},
                {"belt", c(150, 40, 40)},
                {"hat", piece("turban", c(30, 110, 120))},
                {"holds", piece("spear", gold)},
                {"legs", piece("trousers", c(225, 218, 195))}});
    p["guard"] = record({{"build", "broad"},
                         {"top", top("cuirass", steel, c(60, 80, 140))},
                         {"pauldrons", steel},
                         {"greaves", steel},
                         {"boots", true},
                         {"belt", c(80, 55, 35)},
                         {"hat", piece("helm", steel)},
                         {"holds", piece("spear", c(120, 90, 60))},
                         {"legs", piece("trousers", c(60, 80, 140))}});
    // Has the same keys as the guard plus a cloak, with gold in place of steel. The 150, 30, 50
    // under the cuirass is repeated in the cloak and trousers and is meant to be changed in all
    // three.
    p["royal guard"] = record({{"build", "broad"},
                               {"top", top("cuirass", gold, c(150, 30, 50))},
                               {"pauldrons", gold},
                               {"greaves", gold},
                               {"boots", true},
                               {"belt", c(60, 20, 20)},
                               {"hat", piece("helm", gold)},
                               {"holds", piece("spear", gold)},
                               {"cloak", cloak(c(150, 30, 50), 1.2)},
                               {"legs", piece("trousers", c(150, 30, 50))}});
    // Beard and hair use 110, 62, 36, the same numbers as "chestnut" in HAIR_COLOURS, but written
    // out, so a change to that table does not reach them.
    p["innkeeper"] = record({{"build", "broad"},
                             {"top", top("shirt", c(225, 222, 210), c(225, 222, 210), "short")},
                             {"skirt", skirt("tunic", c(150, 95, 55), 0.6)},
                             {"beard", record({{"style", "full"}, {"colour", c(110, 62, 36)}})},
                             {"hair", record({{"style", "cropped"}, {"colour", c(110, 62, 36)}})}});
    // This beard has a style and no colour, and the look has no hair entry either. Code that reads
    // a beard can't count on finding a colour in it.
    p["barkeep"] = record({{"build", "broad"},
                           {"top", top("shirt", c(200, 190, 170), c(200, 190, 170), "short")},
                           {"skirt", skirt("tunic", c(235, 235, 230), 0.55)},
                           {"beard", record({{"style", "stubble"}})}});
    p["smith"] = record({{"build", "broad"},
                         {"top", top("hide", c(95, 62, 38), c(150, 120, 90), "none")},
                         {"skirt", skirt("strips", c(95, 62, 38), 0.4)},
                         {"belt", c(60, 40, 25)},
                         {"boots", true},
                         {"beard", record({{"style", "full"}, {"colour", c(60, 40, 30)}})},
                         {"holds", piece("club", steel)}});
    p["merchant"] = record({{"top", top("tunic", c(60, 110, 100), c(225, 222, 210))},
                            {"belt", c(120, 85, 55)},
                            {"satchel", c(130, 90, 55)},
                            {"hat", piece("cap", c(150, 60, 50))}});
    p["brewer"] = record({{"female", true},
                          {"top", top("tunic", c(65, 120, 70), c(225, 222, 210))},
                          {"skirt", skirt("tunic", c(95, 62, 38), 0.7)},
                          {"hair", hair("ponytail", "red")},
                          {"holds", piece("lantern", c(200, 170, 80))}});
    p["priest"] = record({{"top", top("robe", c(235, 232, 220), c(235, 232, 220), "long")},
                          {"skirt", skirt("tunic", c(235, 232, 220), 0.95)},
                          {"necklace", gold},
                          {"hair", hair("bald", "grey")},
                          {"holds", piece("staff", gold)}});
    p["singer"] = record({{"female", true},
                          {"build", "slim"},
                          {"top", top("robe", c(60, 130, 160), c(235, 232, 220), "long")},
                          {"skirt", skirt("tunic", c(60, 130, 160), 0.85)},
                          {"hair", hair("long", "blond")},
                          {"necklace", c(235, 232, 220)}});
    p["druid"] = record({{"top", top("robe", c(70, 110, 60), c(110, 85, 50), "long")},
                         {"skirt", skirt("tunic", c(70, 110, 60), 0.9)},
                         {"hat", piece("hood", c(70, 110, 60))},
                         {"beard", record({{"style", "full"}, {"colour", named(HAIR_COLOURS, "grey")}})},
                         {"holds", piece("staff", c(100, 70, 40))}});
    p["elder"] = record({{"posture", "weary"},
                         {"height", 2.15},
                         {"hair", hair("short", "white")},
                         {"beard", record({{"style", "full"}, {"colour", named(HAIR_COLOURS, "white")}})},
                         {"top", top("robe", c(120, 100, 80), c(120, 100, 80), "long")},
                         {"holds", piece("staff", c(100, 70, 40))}});
    p["granny"] = record({{"female", true},
                          {"posture", "weary"},
                          {"height", 2.05},
                          {"hair", hair("ponytail", "white")},
                          {"top", top("tunic", c(150, 95, 120), c(225, 222, 210))},
                          {"skirt", skirt("tunic", c(150, 95, 120), 0.9)},
                          {"scarf", c(205, 170, 70)}});
    // At 1.6 this is the smallest height in either look table; DEFAULT has 2.3.
    p["child"] = record({{"height", 1.6},
                         {"top", top("tunic", c(205, 170, 70), c(225, 222, 210), "short")},
                         {"legs", piece("trousers", c(110, 80, 55))}});
    p["girl"] = record({{"female", true},
                        {"height", 1.7},
                        {"hair", hair("ponytail", "brown")},
                        {"top", top("tunic", c(205, 120, 150), c(225, 222, 210), "short")},
                        {"skirt", skirt("tunic", c(205, 120, 150), 0.6)}});
    p["lady"] = record({{"female", true},
                        {"build", "slim"},
                        {"hair", hair("long", "black")},
                        {"top", top("robe", c(160, 50, 45), c(160, 50, 45), "long")},
                        {"skirt", skirt("tunic", c(160, 50, 45), 0.9)}});
    p["fighter"] = record({{"build", "broad"},
                           {"top", top("cuirass", steel, c(120, 60, 50))},
                           {"pauldrons", steel},
                           {"boots", true},
                           {"belt", c(80, 55, 35)},
                           {"holds", piece("sword", steel)},
                           {"scar", true}});
    p["mage"] = record({{"female", true},
                        {"top", top("robe", c(70, 70, 160), c(70, 70, 160), "long")},
                        {"skirt", skirt("tunic", c(70, 70, 160), 0.95)},
                        {"hat", piece("pointed", c(70, 70, 160))},
                        {"holds", piece("staff", c(100, 70, 40))},
                        {"hair", hair("long", "white")}});
    p["healer"] = record({{"female", true},
                          {"top", top("robe", c(235, 232, 220), c(235, 232, 220), "long")},
                          {"skirt", skirt("tunic", c(235, 232, 220), 0.95)},
                          {"hat", piece("coif", c(235, 232, 220))},
                          {"necklace", c(200, 60, 60)},
                          {"holds", piece("staff", gold)}});
    p["thief"] = record({{"female", true},
                         {"build", "slim"},
                         {"top", top("jacket", c(40, 38, 44), c(90, 40, 60), "long")},
                         {"hat", piece("hood", c(40, 38, 44))},
                         {"boots", true},
                         {"belt", c(120, 85, 55)},
                         {"legs", piece("trousers", c(40, 38, 44))}});
    p["archer"] = record({{"posture", "weary"},
                          {"top", top("tunic", c(65, 120, 70), c(110, 85, 50))},
                          {"hat", piece("hood", c(65, 120, 70))},
                          {"boots", true},
                          {"belt", c(80, 55, 35)},
                          {"hair", hair("short", "white")},
                          {"holds", piece("bow", c(120, 90, 60))}});
    // The top is written out with record() because the top() helper can't carry a tatter value.
    // The necromancer's cloak is written out for the same reason. Tatter values in this file lie
    // between 0.0 and 0.9.
    p["caller"] = record(
        {{"female", true},
         {"posture", "weary"},
         {"top",
          record(
              {{"kind", "rags"}, {"colour", c(110, 100, 60)}, {"under", c(110, 100, 60)}, {"tatter", 0.6}})},
         {"hair", hair("long", "grey")},
         {"necklace", c(220, 215, 190)},
         {"holds", piece("staff", c(100, 70, 40))}});
    p["necromancer"] =
        record({{"build", "slim"},
                {"skin", c(200, 190, 185)},
                {"top", top("robe", c(40, 30, 55), c(40, 30, 55), "long")},
                {"skirt", skirt("tunic", c(40, 30, 55), 1.0)},
                {"hat", piece("hood", c(40, 30, 55))},
                {"cloak", record({{"colour", c(30, 20, 40)}, {"length", 1.4}, {"tatter", 0.5}})},
                {"accent", c(120, 255, 140)},
                {"holds", piece("staff", c(60, 50, 60))}});
    // The top has no under colour and the bare legs have no colour, so readers must cope with both
    // keys missing. CREATURE_LOOKS copies this whole entry, and a change here therefore changes
    // the creature too.
    p["skeleton"] = record({{"skeleton", true},
                            {"skin", c(225, 220, 200)},
                            {"eyes_glow", c(255, 120, 60)},
                            {"top", record({{"kind", "rags"}, {"colour", c(70, 60, 55)}, {"tatter", 0.9}})},
                            {"legs", record({{"kind", "bare"}})},
                            {"holds", piece("sword", c(120, 120, 110))}});
    p["goblin"] = record({{"height", 1.7},
                          {"skin", c(110, 150, 70)},
                          {"top", record({{"kind", "rags"}, {"colour", c(100, 70, 40)}, {"tatter", 0.8}})},
                          {"legs", piece("ragged", c(80, 60, 40))},
                          {"hair", record({{"style", "bald"}})},
                          {"holds", piece("club", c(100, 70, 40))}});
    p["bandit"] = record({{"top", top("jacket", c(100, 70, 45), c(150, 120, 90))},
                          {"hat", piece("hood", c(80, 60, 40))},
                          {"boots", true},
                          {"belt", c(60, 40, 25)},
                          {"beard", record({{"style", "scraggly"}, {"colour", c(60, 40, 30)}})},
                          {"scar", true},
                          {"holds", piece("sword", steel)}});
    return p;
}();

// A list and not a map, because the order carries meaning: narrower fragments stand before the
// wider ones they contain. Read from the top and stopping at the first fragment found, "a royal
// guard" gives "royal guard" before "guard" is tried, "song father" gives the priest, "tree
// father" the druid, and "lady in waiting" the veiled lady, not the lady. The space in "old "
// keeps it from matching inside "golden". Fragments are in lower case, and each right-hand name
// must be a key of PRESETS, which nothing checks at compile time.
const std::vector<std::pair<std::string, std::string>> NAME_RULES = {
    {"minstrel", "minstrel"},
    {"bard", "minstrel"},
    {"sultana", "sultana"},
    {"in waiting", "veiled lady"},
    {"veiled", "veiled lady"},
    {"desert guard", "desert guard"},
    {"nomad", "nomad"},
    {"royal guard", "royal guard"},
    {"queen", "queen"},
    {"guard", "guard"},
    {"innkeep", "innkeeper"},
    {"barkeep", "barkeep"},
    {"bartender", "barkeep"},
    {"serving", "brewer"},
    {"weapon", "smith"},
    {"armor", "smith"},
    {"smith", "smith"},
    {"potion", "brewer"},
    {"clerk", "merchant"},
    {"sales", "merchant"},
    {"shop", "merchant"},
    {"song sister", "singer"},
    {"song father", "priest"},
    {"tree father", "druid"},
    {"father", "priest"},
    {"sister", "healer"},
    {"brother", "fighter"},
    {"necromancer", "necromancer"},
    {"monster caller", "caller"},
    {"archer", "archer"},
    {"thief", "thief"},
    {"a healer", "healer"},
    {"a mage", "mage"},
    {"a fighter", "fighter"},
    {"old lady", "granny"},
    {"old man", "elder"},
    {"old ", "elder"},
    {"teenage girl", "girl"},
    {"girl", "girl"},
    {"boy", "child"},
    {"lady", "lady"},
    {"skeleton", "skeleton"},
    {"goblin", "goblin"},
    {"bandit", "bandit"},
    {"brigand", "bandit"},
};

// Here the whole type word is the key, so the order has no effect and a lookup of "magic" does not
// find "magi". The values must be keys of PRESETS, just as in NAME_RULES.
const std::map<std::string, std::string, std::less<>> TYPE_RULES = {
    {"minstrel", "minstrel"}, {"shop", "merchant"},     {"inn", "innkeeper"},
    {"priest", "priest"},     {"gamesave", "villager"}, {"magi", "mage"},
};

const std::vector<std::string> SKIN_NAMES = {"pale", "fair", "tanned", "brown", "dark brown", "rosy"};
const std::vector<std::string> HAIR_STYLES = {"short", "cropped", "long", "ponytail", "bald"};
// Taken from the table, so a hair colour added there turns up here without a second edit. This
// line has to stay below HAIR_COLOURS, as COLOUR_WORDS has to stay below CLOTH_COLOURS.
const std::vector<std::string> HAIR_WORDS = names_of(HAIR_COLOURS);
const std::vector<std::string> BEARD_STYLES = {"full", "scraggly", "stubble"};
// The top kinds used in PRESETS and CREATURE_LOOKS all appear here. A new kind used in a look
// needs adding by hand, since this list is not derived from them.
const std::vector<std::string> OUTFIT_KINDS = {"shirt", "tunic", "robe", "jacket", "rags", "hide", "cuirass"};
const std::vector<std::string> COLOUR_WORDS = names_of(CLOTH_COLOURS);
// Not every hat used in this file is listed: "horns" appears on two creatures but can't be picked
// from here. In the other direction, "straw" can be picked though no look below or above wears it.
const std::vector<std::string> HAT_KINDS = {"helm",  "cap",  "hood",   "pointed",
                                            "straw", "coif", "turban", "veil"};
// Six hand-held things followed by the twelve instruments, eighteen in all. INSTRUMENTS is copied
// while this lambda runs, which is why it must be defined earlier in the file. Adding an
// instrument there extends this list as well.
const std::vector<std::string> HOLD_KINDS = [] {
    std::vector<std::string> kinds = {"spear", "staff", "sword", "club", "bow", "lantern"};
    kinds.insert(kinds.end(), INSTRUMENTS.begin(), INSTRUMENTS.end());
    return kinds;
}();

// Built once at start-up like PRESETS, and placed after it because the skeleton is copied from
// there. The short helpers of PRESETS are local to its lambda, so the looks here spell out their
// records in full.
const Json CREATURE_LOOKS = [] {
    auto bald = [] { return record({{"style", "bald"}}); };
    Json t = Json::object();
    // The eyes_glow key is present with an empty value, unlike the preset skeleton, which gives it
    // a colour. Dropping the key would not be the same thing to code that tests whether it exists.
    t["imp"] = record({{"height", 1.75},
                       {"skin", c(170, 50, 40)},
                       {"hair", bald()},
                       {"hat", record({{"kind", "horns"}, {"colour", c(40, 25, 25)}})},
                       {"top", record({{"kind", "rags"}, {"colour", c(60, 30, 30)}, {"tatter", 0.9}})},
                       {"legs", record({{"kind", "ragged"}, {"colour", c(60, 30, 30)}})},
                       {"accent", c(255, 150, 40)},
                       {"eyes_glow", Json()}});
    t["unholy"] = record(
        {{"build", "slim"},
         {"height", 2.5},
         {"skin", c(150, 140, 170)},
         {"hair", bald()},
         {"hat", record({{"kind", "hood"}, {"colour", c(55, 25, 90)}})},
         {"top",
          record(
              {{"kind", "robe"}, {"colour", c(55, 25, 90)}, {"under", c(30, 15, 50)}, {"sleeves", "long"}})},
         {"skirt", record({{"kind", "tunic"}, {"colour", c(55, 25, 90)}, {"length", 1.0}})},
         {"cloak", record({{"colour", c(35, 15, 60)}, {"length", 1.4}, {"tatter", 0.6}})},
         {"accent", c(190, 90, 255)},
         {"holds", record({{"kind", "staff"}, {"colour", c(50, 40, 60)}})}});
    // Names a look in PRESETS under "preset" and states just its own skin, top and hat, where the
    // blue is 55, 80, 190 and not the 70, 70, 160 of that preset. Staff, hair and skirt are not
    // repeated here. The name is stored as text, so renaming the preset means changing it here
    // too.
    t["mage"] = record({{"preset", "mage"},
                        {"skin", c(225, 200, 190)},
                        {"top", record({{"kind", "robe"},
                                        {"colour", c(55, 80, 190)},
                                        {"under", c(55, 80, 190)},
                                        {"sleeves", "long"}})},
                        {"hat", record({{"kind", "pointed"}, {"colour", c(55, 80, 190)}})}});
    // The under colour equals the skin, 95, 115, 60, so what shows beneath the sleeveless hide has
    // the colour of the body. Change both together.
    t["troll"] = record({{"build", "broad"},
                         {"height", 3.1},
                         {"skin", c(95, 115, 60)},
                         {"posture", "weary"},
                         {"hair", bald()},
                         {"top", record({{"kind", "hide"},
                                         {"colour", c(100, 80, 55)},
                                         {"under", c(95, 115, 60)},
                                         {"sleeves", "none"}})},
                         {"legs", record({{"kind", "ragged"}, {"colour", c(90, 75, 55)}})},
                         {"holds", record({{"kind", "club"}, {"colour", c(100, 70, 40)}})},
                         {"scar", true}});
    // The cloak gives its tatter as 0.0 outright, while the knight's cloak has no such key, so
    // code reading a cloak meets both forms.
    t["hero"] = record({{"build", "medium"},
                        {"top", record({{"kind", "jacket"},
                                        {"colour", c(52, 84, 160)},
                                        {"under", c(150, 130, 100)},
                                        {"sleeves", "long"}})},
                        {"legs", record({{"kind", "trousers"}, {"colour", c(60, 55, 50)}})},
                        {"boots", true},
                        {"belt", c(110, 75, 40)},
                        {"cloak", record({{"colour", c(38, 58, 118)}, {"length", 1.35}, {"tatter", 0.0}})},
                        {"hair", record({{"style", "short"}, {"colour", c(70, 45, 30)}})}});
    // The metal colour 190, 195, 205 is written out for cuirass, pauldrons, greaves and helm. It
    // does not come from STEEL, so a change to that constant leaves this armour as it is.
    t["knight"] = record(
        {{"build", "broad"},
         {"height", 2.5},
         {"top", record({{"kind", "cuirass"}, {"colour", c(190, 195, 205)}, {"under", c(70, 70, 90)}})},
         {"pauldrons", c(190, 195, 205)},
         {"greaves", c(190, 195, 205)},
         {"boots", true},
         {"hat", record({{"kind", "helm"}, {"colour", c(190, 195, 205)}})},
         {"holds", record({{"kind", "sword"}, {"colour", c(200, 205, 215)}})},
         {"cloak", record({{"colour", c(120, 30, 40)}, {"length", 1.2}})}});
    // Takes a copy of the finished preset, not a name to be looked up later as the mage does.
    // PRESETS must therefore be complete by now, and a renamed "skeleton" key would show up at
    // start-up, not when compiling.
    t["skeleton"] = PRESETS.at("skeleton");
    // Hide, bare legs and skin share 150, 90, 60, so the figure reads as one material; the under
    // colour and pauldrons are slightly darker. A new body colour has to be set in all three
    // places.
    t["golem"] = record({{"build", "broad"},
                         {"height", 3.3},
                         {"skin", c(150, 90, 60)},
                         {"hair", bald()},
                         {"posture", "upright"},
                         {"top", record({{"kind", "hide"},
                                         {"colour", c(150, 90, 60)},
                                         {"under", c(130, 80, 55)},
                                         {"sleeves", "none"}})},
                         {"legs", record({{"kind", "bare"}, {"colour", c(150, 90, 60)}})},
                         {"accent", c(255, 180, 60)},
                         {"pauldrons", c(135, 80, 55)}});
    // The wrapping colour 205, 185, 140 stands in four places: coif, top, under and legs. The skin
    // is a little darker, so it stays apart from the cloth.
    t["mummy"] = record({{"height", 2.3},
                         {"skin", c(200, 175, 125)},
                         {"posture", "weary"},
                         {"hair", bald()},
                         {"hat", record({{"kind", "coif"}, {"colour", c(205, 185, 140)}})},
                         {"top", record({{"kind", "rags"},
                                         {"colour", c(205, 185, 140)},
                                         {"under", c(205, 185, 140)},
                                         {"tatter", 0.8},
                                         {"sleeves", "long"}})},
                         {"legs", record({{"kind", "ragged"}, {"colour", c(205, 185, 140)}})}});
    // The tallest look in the file at 3.6, ahead of the golem's 3.3. It has both a hat and a
    // crown, so the two keys do not exclude each other. The crown shares 30, 28, 38 with the
    // cuirass, pauldrons and greaves.
    t["vizoveviv"] =
        record({{"build", "broad"},
                {"height", 3.6},
                {"skin", c(60, 50, 70)},
                {"hair", bald()},
                {"hat", record({{"kind", "horns"}, {"colour", c(25, 20, 30)}})},
                {"top", record({{"kind", "cuirass"}, {"colour", c(30, 28, 38)}, {"under", c(60, 20, 30)}})},
                {"pauldrons", c(30, 28, 38)},
                {"greaves", c(30, 28, 38)},
                {"boots", true},
                {"cloak", record({{"colour", c(90, 15, 30)}, {"length", 1.6}, {"tatter", 0.3}})},
                {"accent", c(255, 60, 40)},
                {"crown", c(30, 28, 38)},
                {"holds", record({{"kind", "sword"}, {"colour", c(40, 35, 50)}})}});
    return t;
}();

}  // namespace avatar
