// World files a hand or an older builder got wrong, and a damaged sound archive, met by the game's
// own start-up: a person, a thing or an exit on a map the world does not have, two maps of one
// name, two people of one id, a flipped version byte.
#include <fstream>
#include <sstream>

#include "base/build_settings.h"
#include "sevenz/sevenz.h"
#include "tests/journeys/journey_fixture.h"

namespace journeys {
namespace {

std::string bytes_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The archive at `path` again, each JSON member of the world's data changed by `edit`.
void edit_archive(const fs::path& path, const std::function<void(const std::string&, Json&)>& edit) {
    const fs::path edited = path.string() + ".edited";
    {
        sevenz::Reader r = sevenz::Reader::open(path, build_settings::archive_password());
        sevenz::WriteOptions options;
        options.password = build_settings::archive_password();
        sevenz::Writer w(edited, options);
        for (std::size_t i = 0; i < r.entries().size(); ++i) {
            const sevenz::Entry& e = r.entries()[i];
            if (e.is_dir) {
                w.add_dir(e.name);
                continue;
            }
            const auto read = r.read(i);
            std::vector<std::uint8_t> bytes(read.begin(), read.end());
            const std::string file = fs::path(e.name).filename().string();
            if (file.ends_with(".json")) {
                Json content = Json::parse(std::string(bytes.begin(), bytes.end()));
                edit(file, content);
                const std::string text = content.dump();
                bytes.assign(text.begin(), text.end());
            }
            w.add_file(e.name, bytes, sevenz::default_method(e.name));
        }
        w.commit();
    }
    fs::rename(edited, path);
}

class WorldFaults : public Journey {};

// Each fault is named in the errors log, the person, thing or exit on no map is left out, and the
// game starts to its title menu.
TEST_F(WorldFaults, a_world_file_naming_a_map_it_has_not_or_one_name_twice_starts_and_names_each_fault) {
    std::string first_person, first_map;
    edit_archive(window::rel_path("/data/assets.7z"), [&](const std::string& file, Json& content) {
        if (!content.is_array() || content.empty()) return;
        if (file == "npcs.json") {
            Json lost = content.at(0);
            lost["id"] = "lost_one";
            lost["name"] = "Lost One";
            lost["world"] = 42;
            Json twin = content.at(1);
            twin["id"] = content.at(0).at("id");
            first_person = content.at(0).at("id").get<std::string>();
            content.push_back(lost);
            content.push_back(twin);
        }
        if (file == "obstacles.json" || file == "exits.json") {
            Json lost = content.at(0);
            lost["world"] = 42;
            lost["name"] = "Lost thing";
            content.push_back(lost);
        }
        if (file == "worlds.json") {
            first_map = content.at(1).at("name").get<std::string>();
            content.push_back(content.at(1));
        }
    });
    step("the greeting").at(22).press(SDLK_SPACE);
    step_after("quitting", "Please choose an option.").after(0.3).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(60), 0) << "the game started to its title menu";
    const std::string log = bytes_of(window::rel_path("/data/Errors.log"));
    const std::size_t maps = world_list.size();
    const std::string on_no_map = "is on map 42, which the world does not have (its maps are 0 to " +
                                  std::to_string(maps - 1) + "); left out";
    EXPECT_NE(log.find("npc \"lost_one\" (Lost One) " + on_no_map), std::string::npos) << log;
    std::size_t left_out = 0;
    for (std::size_t at = log.find(on_no_map); at != std::string::npos; at = log.find(on_no_map, at + 1)) ++left_out;
    EXPECT_EQ(left_out, 3u) << "the person, the obstacle and the exit\n" << log;
    EXPECT_NE(log.find("worlds.json /" + std::to_string(maps - 1) + ": map \"" + first_map +
                       "\" has the name of worlds.json /1; a save finds only one of them"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("has the id of npcs.json /0, npc \"" + first_person + "\""), std::string::npos) << log;
    for (const item* x : item_list) EXPECT_NE(x->name, "Lost One");
}

// The sound archive's version byte flipped (0.4 read as 0.5): named at start as damage is, and the
// game ends there with the player told to reinstall.
TEST_F(WorldFaults, a_sound_archive_with_its_version_byte_flipped_is_named_as_damaged_at_start) {
    const fs::path sfx = window::rel_path("/data/sfx.7z");
    std::string bytes = bytes_of(sfx);
    ASSERT_GT(bytes.size(), 8u);
    bytes[7] = static_cast<char>(bytes[7] ^ 1);
    std::ofstream(sfx, std::ios::binary | std::ios::trunc) << bytes;

    EXPECT_EQ(play(60), 1);
    EXPECT_TRUE(said_since("The file data/sfx.7z is damaged. Please reinstall Gravindor.", npos)) << said_in_step(0);
    const std::string log = bytes_of(window::rel_path("/data/Errors.log"));
    EXPECT_NE(log.find("unsupported 7z version 0.5"), std::string::npos) << log;
}

}  // namespace
}  // namespace journeys
