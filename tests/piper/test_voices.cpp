// The staged voices of the built-in cast: every voice the cast names has a model file and a
// descriptor that the speech engine and the installed-voice scan can read, and the staged engine
// speaks in every one of them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/piper/engine_pipe.h"

using namespace piper_test;
using nlohmann::json;

namespace {

// The rows of cast_voices() give the expected values for two of the three tests; the first works
// from its own table of models and qualities. Descriptors come from the JSON file beside each
// model and are checked for their keys, then against the cast's speaker numbers. The last test
// sends one short line per row to an engine process and waits for its answer and a complete WAV
// file. One-speaker voices need their own handling: their speaker map is empty, so their number
// must be 0 and none is sent to the engine.
struct CastVoice {
    const char* model;
    const char* speaker_name;
    int speaker;
};

const char* kHfc = "en_US-hfc_male-medium";
const char* kSemaine = "en_GB-semaine-medium";
const char* kSouthern = "en_GB-southern_english_female-low";
const char* kLibritts = "en_US-libritts_r-medium";

// The voices of the game's built-in cast, by model, speaker name and speaker number.
std::vector<CastVoice> cast_voices() {
    std::vector<CastVoice> v = {{kHfc, "0", 0},
                                {kSemaine, "spike", 1},
                                {kSemaine, "prudence", 0},
                                {kSemaine, "poppy", 3},
                                {kSouthern, "0", 0}};
    // clang-format off
    const std::pair<const char*, int> libritts[] = {
        {"3274", 21}, {"4586", 55}, {"1463", 18}, {"922", 5}, {"2769", 16}, {"8498", 22}, {"176", 24},
        {"3307", 32}, {"4595", 35}, {"7704", 36}, {"501", 42}, {"1027", 44}, {"5935", 48}, {"7874", 50},
        {"816", 51}, {"5717", 67}, {"2299", 71}, {"4148", 81}, {"8855", 86}, {"1283", 92}, {"1313", 102},
        {"207", 105}, {"1776", 121}, {"8527", 135}, {"6538", 146}, {"4438", 156}, {"7720", 173}, {"2368", 191},
        {"7247", 221}, {"6098", 225}, {"8011", 231}, {"8474", 246}, {"3615", 10}, {"5400", 13}, {"28", 26},
        {"5618", 33}, {"8410", 38}, {"6189", 59}, {"6371", 61}, {"7594", 76}, {"5290", 94}, {"1731", 95},
        {"7910", 99}, {"6696", 107}, {"5622", 115}, {"5039", 118}, {"1093", 120}, {"1422", 131}, {"1054", 138},
        {"5029", 140}, {"4098", 141}, {"3380", 147}, {"7145", 157}, {"6937", 163}, {"7120", 184}, {"2882", 185},
        {"7229", 188}, {"4331", 192}, {"7967", 205}, {"7752", 207}, {"1923", 56}, {"5012", 68}, {"5062", 69},
        {"6877", 123}, {"5635", 124}, {"7881", 212}, {"16", 54}, {"1752", 66}, {"54", 125}, {"4592", 127},
        {"7276", 128}, {"8718", 150}};
    // clang-format on
    for (auto [name, id] : libritts) v.push_back({kLibritts, name, id});
    return v;
}

// Parsing runs with exceptions turned off, so text that is not JSON comes back as a discarded
// value. That is no object, which lets a caller test for it with is_object() before reading a key.
json descriptor(const std::string& model) {
    return json::parse(read_bytes(model_path(model).string() + ".json"), nullptr, false);
}

// The description the installed-voice scan makes of one speaker, from the descriptor's keys.
std::string scan_description(const json& d, const std::string& speaker_name) {
    // The descriptor is const here, so a lookup cannot add a missing key: every key used must be
    // present and hold a string. The speaker name goes in as given, without a look at the speaker
    // map.
    return d["dataset"].get<std::string>() + " " + speaker_name + " " +
           d["language"]["name_english"].get<std::string>() + " " +
           d["language"]["country_english"].get<std::string>() +
           ". Quality: " + d["audio"]["quality"].get<std::string>();
}

}  // namespace

TEST(Voices, every_cast_model_has_a_model_file_and_a_descriptor_with_the_keys_the_game_reads) {
    const std::pair<const char*, const char*> models[] = {
        {kHfc, "medium"}, {kSemaine, "medium"}, {kSouthern, "low"}, {kLibritts, "medium"}};
    for (auto [model, quality] : models) {
        SCOPED_TRACE(model);
        ASSERT_TRUE(fs::is_regular_file(model_path(model)));
        json d = descriptor(model);
        // This has to come before the lookups, because indexing a discarded value throws. In an
        // object that is not const, a missing key is added as null, so the checks below report it
        // as a plain failure.
        ASSERT_TRUE(d.is_object());
        ASSERT_TRUE(d["num_speakers"].is_number_integer());
        EXPECT_GE(d["num_speakers"].get<int>(), 1);
        ASSERT_TRUE(d["speaker_id_map"].is_object());
        EXPECT_EQ(d["audio"]["quality"], quality);
        // quality is a bare character pointer; the std::string makes this compare the text and not
        // the address.
        EXPECT_EQ(d["audio"]["sample_rate"], std::string(quality) == "low" ? 16000 : 22050);
        EXPECT_TRUE(d["language"]["code"].is_string());
        EXPECT_EQ(d["language"]["name_english"], "English");
        EXPECT_TRUE(d["language"]["country_english"].is_string());
        EXPECT_TRUE(d["dataset"].is_string());
        // A one-speaker voice has an empty map, which the scan reads as the speaker "0".
        if (d["num_speakers"] == 1) {
            EXPECT_TRUE(d["speaker_id_map"].empty());
        }
        for (auto& [name, id] : d["speaker_id_map"].items()) {
            ASSERT_TRUE(id.is_number_integer()) << name;
            EXPECT_LT(id.get<int>(), d["num_speakers"].get<int>()) << name;
        }
    }
}

TEST(Voices, the_descriptors_name_every_cast_speaker_with_its_number_and_the_casts_description) {
    EXPECT_EQ(scan_description(descriptor(kLibritts), "922"),
              "libritts_r 922 English United States. Quality: medium");
    EXPECT_EQ(scan_description(descriptor(kSemaine), "spike"),
              "semaine spike English Great Britain. Quality: medium");
    EXPECT_EQ(scan_description(descriptor(kSouthern), "0"),
              "southern_english_female 0 English Great Britain. Quality: low");
    for (const auto& v : cast_voices()) {
        SCOPED_TRACE(std::string(v.model) + " " + v.speaker_name);
        json d = descriptor(v.model);
        if (d["num_speakers"] == 1) {
            EXPECT_EQ(v.speaker, 0);
        } else {
            EXPECT_EQ(d["speaker_id_map"][v.speaker_name], v.speaker);
        }
    }
}

TEST(Voices, the_staged_engine_speaks_every_cast_voice) {
    TempDir out;
    // One engine per model serves all of that model's speakers, so a model is loaded once and not
    // once per row. The map is declared after the directory and so destroyed before it, while the
    // directory the engines write to still exists.
    std::map<std::string, std::unique_ptr<EngineProcess>> engines;
    int n = 0;
    for (const auto& v : cast_voices()) {
        SCOPED_TRACE(std::string(v.model) + " " + v.speaker_name);
        // Indexing makes an empty pointer for a model met for the first time, which is the sign to
        // start its engine. Holding a reference puts the new engine into the map.
        auto& engine = engines[v.model];
        if (!engine) {
            engine = std::make_unique<EngineProcess>(engine_command(staged_piper(), v.model, out.path()),
                                                     staged_piper_dir());
        }
        bool several = descriptor(v.model)["num_speakers"] != 1;
        fs::path file = out.path() / ("line" + std::to_string(n++) + ".wav");
        ASSERT_TRUE(
            engine->send(request_line("Aye.", file, several ? std::optional<int>(v.speaker) : std::nullopt)));
        // The engine answers with the path of the file it was asked for. Reading that line before
        // the next request keeps answers and requests in step, and the file is examined only after
        // it.
        ASSERT_EQ(engine->read_line(std::chrono::seconds(10)), file.string());
        EXPECT_TRUE(wav_complete(file));
    }
    for (auto& [model, engine] : engines) EXPECT_TRUE(engine->error_lines().empty()) << model;
}
