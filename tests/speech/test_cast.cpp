// The voice cast: the built-in cast, voices.json data read over it, pool choices by seed, and the
// keys that name voices and lines.
#include <gtest/gtest.h>

#include "speech/default_voices.h"
#include "tests/speech/speech_fixture.h"

using namespace speech_test;
using voice::PiperSpeech;

namespace {

// Starts each test from the built-in cast in a fresh engine, so a later load_cast in a test is
// read over that cast.
class Cast : public Speech {
  protected:
    void SetUp() override {
        Speech::SetUp();
        make_engine();
        engine->load_cast(default_voices::DEFAULT_VOICES());
    }
    // Role names in the order the cast holds them, so a test can check that order as well.
    std::vector<std::string> roles() const {
        std::vector<std::string> out;
        for (auto it = engine->cast.begin(); it != engine->cast.end(); ++it) out.push_back(it.key());
        return out;
    }
};

TEST_F(Cast, the_built_in_cast_gives_seven_roles_and_four_pools_at_the_models_own_pace) {
    EXPECT_EQ(roles(), (std::vector<std::string>{"narrator", "minister", "queen", "goys", "hilda",
                                                 "lilboss_male", "lilboss_female"}));
    EXPECT_EQ(engine->pools.size(), 4u);
    EXPECT_EQ(engine->pools["males"].size(), 30u);
    EXPECT_EQ(engine->pools["females"].size(), 29u);
    EXPECT_EQ(engine->pools["boys"].size(), 6u);
    EXPECT_EQ(engine->pools["girls"].size(), 6u);
    EXPECT_EQ(engine->cast["narrator"], (Json{{"model", "en_US-hfc_male-medium"},
                                              {"speaker", 0},
                                              {"speaker_name", "0"},
                                              {"label", "hfc_male English United States. Quality: medium"},
                                              {"length_scale", 1.0}}));
    EXPECT_EQ(engine->cast["hilda"]["label"], "semaine poppy English Great Britain. Quality: medium");
    EXPECT_EQ(engine->pools["females"][0]["label"],
              "southern_english_female 0 English Great Britain. Quality: low");
    for (const auto& [name, pool] : engine->pools.items()) {
        for (const Json& spec : pool) EXPECT_EQ(spec["length_scale"], 1.0) << name;
    }
}

TEST_F(Cast, pick_chooses_by_the_crc_of_the_seeds_text) {
    const Json& males = engine->pools["males"];
    const Json& females = engine->pools["females"];
    // The CRC-32 of the text 123456789 is 3421780262. Divided by the 30 males it leaves 2, and by
    // the 29 females 24, which gives the indexes expected here; a change in a pool's size moves
    // its picks.
    EXPECT_EQ(engine->pick("males", 123456789), males[2]);
    EXPECT_EQ(engine->pick("males", "123456789"), males[2]);
    EXPECT_EQ(engine->pick("females", 123456789), females[24]);
    EXPECT_EQ(engine->pick("males", 0), engine->pick("males", "0"));
    // A name that is no pool gives its own voice, or the default role's.
    EXPECT_EQ(engine->pick("queen", 5), engine->cast["queen"]);
    EXPECT_EQ(engine->pick("nobody", 5), engine->cast["narrator"]);
    // A pool of one voice is a single role: every seed gives it.
    EXPECT_EQ(engine->pick("hilda", 17), engine->cast["hilda"]);
    // spec_for of a pool is its first voice, every time.
    EXPECT_EQ(engine->spec_for("males"), males[0]);
    // The second female voice is the one for seeds whose CRC leaves 1 by 29.
    EXPECT_EQ(females[1]["speaker_name"], "3615");
    EXPECT_EQ(females[1]["speaker"], 10);
}

TEST_F(Cast, spec_for_falls_back_to_the_default_role_and_returns_a_spec_itself) {
    // An object is taken as a finished spec and comes back unchanged, even without a label or
    // length_scale; a text is looked up by name.
    Json own = {{"model", "x"}, {"speaker", 3}};
    EXPECT_EQ(engine->spec_for(own), own);
    EXPECT_EQ(engine->spec_for("unknown"), engine->cast["narrator"]);
    EXPECT_EQ(engine->spec_for(nullptr), engine->cast["narrator"]);
}

TEST_F(Cast, voices_json_replaces_what_it_names_and_keeps_the_rest) {
    // A list of lists is a pool and a flat list is a single voice: model path, speaker name,
    // speaker number. The entry "bad" has two of the three parts, and "elsewhere" has a speed but
    // no voice.
    Json data = Json::parse(R"({
        "males": [["piper/voices/a.onnx", "m1", 1], ["b.onnx", "m2", "2"]],
        "narrator": ["piper\\voices\\en_US-libritts_r-medium.onnx", "922", "5"],
        "bad": ["a.onnx", "x"],
        "ignored_text": "text", "ignored_number": 3, "ignored_object": {}, "ignored_empty": [],
        "speeds": {"narrator": 1.15, "elsewhere": 2.0}
    })");
    Json queen_before = engine->cast["queen"];
    testing::internal::CaptureStderr();
    engine->load_cast(data);
    std::string log = testing::internal::GetCapturedStderr();

    // The new pool replaces the 30 built-in males as a whole; it is not added to them.
    EXPECT_EQ(engine->pools["males"].size(), 2u);
    EXPECT_EQ(engine->pools["males"][1]["model"], "b");
    EXPECT_EQ(engine->pools["males"][1]["speaker"], 2);
    EXPECT_EQ(engine->pools["females"].size(), 29u);
    EXPECT_EQ(engine->cast["queen"], queen_before);
    // The model is the last part of the backslashed path without .onnx, the text "5" becomes the
    // number 5, the label joins model and speaker name, and the scale comes from "speeds".
    EXPECT_EQ(engine->cast["narrator"], (Json{{"model", "en_US-libritts_r-medium"},
                                              {"speaker", 5},
                                              {"speaker_name", "922"},
                                              {"label", "en_US-libritts_r-medium 922"},
                                              {"length_scale", 1.15}}));
    EXPECT_EQ(voice::spec_key(engine->cast["narrator"]).length_scale, 1.15);
    EXPECT_FALSE(engine->cast.contains("bad"));
    EXPECT_FALSE(engine->cast.contains("elsewhere"));
    for (const char* name : {"ignored_text", "ignored_number", "ignored_object", "ignored_empty"})
        EXPECT_FALSE(engine->cast.contains(name) || engine->pools.contains(name)) << name;
    EXPECT_NE(log.find("[voice] bad voices.json entry 'bad': "), std::string::npos) << log;
    // One line in all: the entries that are no voice lists are passed over in silence, and only
    // the short one is reported.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

TEST_F(Cast, data_that_is_no_object_changes_nothing_and_says_nothing) {
    Json cast_before = engine->cast, pools_before = engine->pools;
    testing::internal::CaptureStderr();
    for (const Json& data : {Json::object(), Json::array({1, 2}), Json(nullptr)}) engine->load_cast(data);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(engine->cast, cast_before);
    EXPECT_EQ(engine->pools, pools_before);
}

TEST_F(Cast, a_one_voice_entry_under_a_pools_name_leaves_the_pool_for_pick) {
    engine->load_cast(Json::parse(R"({"males": ["one.onnx", "solo", 4]})"));
    // The name now stands in both tables. spec_for looks in the cast first and finds the new
    // voice, while pick looks in the pools first and still gets index 2 of the 30.
    EXPECT_EQ(engine->spec_for("males")["model"], "one");
    EXPECT_EQ(engine->pools["males"].size(), 30u);
    EXPECT_EQ(engine->pick("males", 123456789), engine->pools["males"][2]);
}

TEST_F(Cast, failures_other_than_bad_entries_end_the_load_and_reach_the_caller) {
    // A speed that is no number ends the load, unlike a voice entry that is too short, which is
    // logged and skipped.
    EXPECT_THROW(engine->load_cast(Json::parse(R"({"x": ["a.onnx", "s", 1], "speeds": {"x": "fast"}})")),
                 voice::ValueFailure);
    EXPECT_THROW(engine->load_cast(Json::parse(R"({"y": [["a.onnx", "s", 1], {"a": 1}]})")), std::exception);
    EXPECT_THROW(engine->load_cast(Json::parse(R"({"speeds": [1], "z": ["a.onnx", "s", 1]})")),
                 std::exception);
}

TEST(VoiceEntries, speaker_numbers_and_model_names_are_read_as_the_cast_gives_them) {
    // A number loses its fraction (7.9 gives 7) and blanks round a text are dropped, but a text
    // must be a whole number: "7.0" gives 0, as do words, null and lists.
    const std::vector<std::pair<Json, std::int64_t>> speakers = {
        {"7", 7}, {7.9, 7}, {" -3 ", -3}, {"7.0", 0}, {"seven", 0}, {nullptr, 0}, {Json::array(), 0}};
    for (const auto& [number, expected] : speakers)
        EXPECT_EQ(voice::entry_to_spec(Json::array({"a.onnx", "s", number}))["speaker"], expected) << number;

    for (const char* path : {"piper\\voices\\en_GB-alan-low.onnx", "piper/voices/en_GB-alan-low.onnx",
                             "en_GB-alan-low.onnx", "en_GB-alan-low"})
        EXPECT_EQ(voice::model_name(path), "en_GB-alan-low") << path;
    // The ending is matched by case, so .ONNX stays in the name; the folder still goes.
    EXPECT_EQ(voice::model_name("voices/a.ONNX"), "a.ONNX");

    // All three parts are needed. The second argument is the speed: null and a text that is no
    // number fail in different ways, while number text is read.
    EXPECT_THROW(voice::entry_to_spec(Json::array({"a.onnx", "s"})), voice::IndexFailure);
    EXPECT_THROW(voice::entry_to_spec(Json::array({"a.onnx", "s", 1}), nullptr), voice::TypeFailure);
    EXPECT_THROW(voice::entry_to_spec(Json::array({"a.onnx", "s", 1}), "quick"), voice::ValueFailure);
    EXPECT_EQ(voice::entry_to_spec(Json::array({"a.onnx", "s", 1}), "1.5")["length_scale"], 1.5);
}

TEST(VoiceKeys, length_scales_round_to_two_places_from_the_stored_value) {
    // 1.005 is stored a little below its written value and goes down to 1.0. 1.125 is stored
    // exactly, a true tie, and goes to the even digit, 1.12. 1.135 and 1.155 are stored a little
    // above and go up.
    const std::vector<std::pair<double, double>> cases = {
        {1.005, 1.0}, {1.125, 1.12}, {1.135, 1.14}, {1.155, 1.16}};
    for (auto [scale, expected] : cases)
        EXPECT_EQ(voice::spec_key({{"model", "m"}, {"length_scale", scale}}).length_scale, expected) << scale;
    // Speaker 0 and scale 1.0 fill in for missing fields; the model has no default, so its absence
    // throws.
    EXPECT_EQ(voice::spec_key({{"model", "m"}}), (voice::VoiceKey{"m", 0, 1.0}));
    EXPECT_THROW(voice::spec_key({{"speaker", 1}}), std::invalid_argument);
}

TEST_F(Cast, key_for_records_the_later_of_two_specs_that_name_one_voice) {
    Json a = {{"model", "m"}, {"speaker", 2}, {"label", "first"}};
    Json b = {{"model", "m"}, {"speaker", 2}, {"label", "second"}, {"speaker_name", "x"}};
    // The voice part of the key is built from model, speaker and scale, so the differing labels do
    // not part these two, and the recorded spec is the one given last.
    voice::LineKey ka = engine->key_for(a, "hello");
    voice::LineKey kb = engine->key_for(b, "hello");
    EXPECT_EQ(ka, kb);
    EXPECT_EQ(engine->recorded_spec(ka.voice), b);
}

TEST_F(Cast, set_speed_gives_the_role_a_new_spec_at_the_rounded_speed) {
    Json before = engine->cast["narrator"];
    engine->set_speed(1.234);
    EXPECT_EQ(engine->cast["narrator"]["length_scale"], 1.23);
    EXPECT_EQ(before["length_scale"], 1.0);
    // "males" is a pool, so the speed goes to a new cast entry made from its first voice. The
    // pool's own specs are untouched, and pick still gives 1.0.
    engine->set_speed(0.9, "males");
    EXPECT_EQ(engine->spec_for("males")["model"], engine->pools["males"][0]["model"]);
    EXPECT_EQ(engine->spec_for("males")["length_scale"], 0.9);
    EXPECT_EQ(engine->pick("males", 123456789)["length_scale"], 1.0);
}

}  // namespace
