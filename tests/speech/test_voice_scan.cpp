// The installed voice scan: which voices lie in the voices folder and which speakers they have,
// as voices.json entries for the narrator-voice chooser.
#include <gtest/gtest.h>

#include "speech/piper.h"
#include "tests/speech/speech_fixture.h"

using namespace speech_test;

namespace {

// Checks the voice scan against a fresh temporary folder per test, which SetUp creates and
// TearDown deletes. A test writes descriptors and model files with voice(), runs the scan through
// entries(), and compares the flattened rows or the messages on standard error. The model files
// hold just the word "model", so the scan is tested on their presence, not their content. The last
// test leaves this fixture and goes through the engine's own voices folder, where the full list
// and the lookup by description must agree.
class VoiceScan : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so the pattern has to be a writable string and
        // not a temporary or a literal.
        std::string pattern = (fs::temp_directory_path() / "gravindor-scan-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(dir); }
    // Passing false for with_model leaves a descriptor without its .onnx file, the case the scan
    // has to skip.
    void voice(const std::string& name, const std::string& descriptor, bool with_model = true) {
        write_file(dir / (name + ".onnx.json"), descriptor);
        if (with_model) write_file(dir / (name + ".onnx"), "model");
    }
    // Flattens voice and speaker pairs into rows of path, speaker name, speaker number and
    // description, keeping the scan's order so that tests can compare by index.
    Json entries() {
        Json out = Json::array();
        for (const auto& [name, speakers] : piper::get_piper_voices(dir)) {
            for (const auto& [speaker, r] : speakers)
                out.push_back(Json::array({r.onnx_path, speaker, r.speakers, r.nice_display}));
        }
        return out;
    }
    fs::path dir;
};

TEST_F(VoiceScan, a_one_speaker_voice_gives_one_entry_with_its_description) {
    voice("a", R"({"num_speakers": 1, "speaker_id_map": {}, "dataset": "x",
                   "language": {"code": "en_US", "name_english": "English", "country_english": "United States"},
                   "audio": {"quality": "low"}})");
    // The path is spliced into the expected text because the folder's name differs on each run.
    EXPECT_EQ(entries(), Json::parse(R"([[")" + (dir / "a.onnx").string() +
                                     R"(", "0", "0", "x 0 English United States. Quality: low"]])"));
    auto voices = piper::get_piper_voices(dir);
    // The language code is not part of the rows entries() builds, so it is read from the scan's
    // result directly.
    EXPECT_EQ(voices[0].second[0].second.language_code, "en_US");
}

TEST_F(VoiceScan, several_speakers_come_in_the_maps_order_and_a_missing_map_gives_speaker_0) {
    voice("two", R"({"num_speakers": 2, "speaker_id_map": {"p1": 0, "p2": 1}})");
    Json got = entries();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0][1], "p1");
    EXPECT_EQ(got[0][2], "0");
    EXPECT_EQ(got[1][1], "p2");
    EXPECT_EQ(got[1][2], "1");
    EXPECT_EQ(got[1][3], "Unknown p2 Unknown Unknown. Quality: Unknown");

    // Empties the folder so that the second half sees one voice and not the two speakers above.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Three speakers are declared but no map names them, so one entry for speaker 0 is expected,
    // not three.
    voice("three", R"({"num_speakers": 3})");
    EXPECT_EQ(entries(), Json::parse(R"([[")" + (dir / "three.onnx").string() +
                                     R"(", "0", "0", "Unknown 0 Unknown Unknown. Quality: Unknown"]])"));
}

TEST_F(VoiceScan, broken_descriptors_and_missing_models_are_reported_and_skipped) {
    voice("good", R"({"dataset": "fine"})");
    voice("lonely", R"({"dataset": "no model"})", false);
    voice("broken", "{not json");
    // Valid JSON of the wrong shape: language is a string where the scan expects an object.
    voice("wrong", R"({"language": "English"})");
    // A directory whose name matches a descriptor's must end in a read error, without stopping the
    // scan.
    fs::create_directories(dir / "folder.onnx.json");
    testing::internal::CaptureStderr();
    Json got = entries();
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0][3], "fine 0 Unknown Unknown. Quality: Unknown");
    EXPECT_NE(log.find("Skipping voice 'lonely': missing " + (dir / "lonely.onnx").string() + "\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Error reading " + (dir / "broken.onnx.json").string() + ": "), std::string::npos)
        << log;
    EXPECT_NE(log.find("Error reading " + (dir / "wrong.onnx.json").string() + ": "), std::string::npos)
        << log;
    EXPECT_NE(log.find("Error reading " + (dir / "folder.onnx.json").string() + ": "), std::string::npos)
        << log;
}

TEST_F(VoiceScan, an_empty_or_missing_folder_gives_nothing) {
    EXPECT_TRUE(piper::get_piper_voices(dir).empty());
    EXPECT_TRUE(piper::get_piper_voices(dir / "nowhere").empty());
}

TEST(VoiceScanOfTheEngineFolder, compile_data_and_get_model_by_name_read_the_voices_beside_the_program) {
    GameFolder folder;
    // Both descriptors give speaker "a" of dataset "d" the same description, so the text alone
    // cannot tell the two voices apart.
    write_file(folder.voices() / "en_US-hfc_male-medium.onnx.json",
               R"({"dataset": "d", "num_speakers": 2, "speaker_id_map": {"a": 0, "b": 1}})");
    write_file(folder.voices() / "twin.onnx.json",
               R"({"dataset": "d", "num_speakers": 2, "speaker_id_map": {"a": 0}})");
    write_file(folder.voices() / "twin.onnx", "model");
    Json all = piper::compile_data();
    EXPECT_GE(all.size(), 3u);
    Json found = piper::get_model_by_name("d a Unknown Unknown. Quality: Unknown");
    ASSERT_TRUE(found.is_array());
    EXPECT_EQ(found.size(), 3u);
    // The first entry of that description in the scan's order.
    for (const Json& entry : all) {
        if (entry[3] == "d a Unknown Unknown. Quality: Unknown") {
            EXPECT_EQ(found[0], entry[0]);
            break;
        }
    }
    // An unknown description gives a null value, not an empty array.
    EXPECT_TRUE(piper::get_model_by_name("nobody").is_null());
}

}  // namespace
