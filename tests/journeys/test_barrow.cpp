// The Hollowmere barrow as a newcomer walks it: the road to the barrow's door as the road's journey
// takes it (with the crevice's key in Glimmerdeep, where Arbourne sends the hero), then down the
// entrance hall and through the hall of names to the Hollow Warden, past him through the antechamber
// and the iron door to the emerald, and out by its light. Every fight that comes is fought by the
// keys at the voice's pace, and the party is tended between fights as a player tends it. The halls
// bring a few fights of three creatures at most, each over in a few minutes, and the party comes to
// the Warden whole; each seed tells its fights, their minutes and the whole time inside.
#include <algorithm>
#include <iomanip>
#include <sstream>
#include <tuple>

#include "tests/journeys/demo_quest.h"

namespace journeys {
namespace {

class TheBarrow : public TheRoad {
  protected:
    struct Met {
        std::size_t foes = 0;
        bool warden = false;
        std::array<int, 2> at{};
        int hour = 0, level = 0;
        bool all_up = true, hale = true;  // every companion standing; the hero at half health or more
    };

    void SetUp() override {
        TheRoad::SetUp();
        events::add_read_wrapper([this](const events::Read& read, const events::Reader& previous) {
            // How the party stands between fights: the living companions, the hero's health.
            if (player.enemies.empty()) {
                all_up = std::all_of(player.party.begin(), player.party.end(), [](const std::string& name) {
                    const ally_entry* entry = player.roster.find(name);
                    return entry && entry->is_alive();
                });
                hale = player.hp[0] * 2 >= player.hp[1];
            }
            if (player.map == 4 && door_at < 0) {
                door_at = game_clock::now();
                first_inside = fights.size();
            }
            if (door_at >= 0 && fights.size() > first_inside + met.size() && !player.enemies.empty()) {
                const bool warden = std::any_of(player.enemies.begin(), player.enemies.end(),
                                                [](const auto& e) { return e && e->name == "The Hollow Warden"; });
                // Who draws near, as the line names them: "a, b and c draw near!".
                const std::string& named = fights.back().foes;
                std::size_t foes = 1;
                for (std::size_t at = named.find(", "); at != std::string::npos; at = named.find(", ", at + 2)) ++foes;
                if (named.ends_with(" draw near!")) ++foes;
                met.push_back({foes, warden, player.coords, player.time[0], player.level, all_up, hale});
            }
            return previous(read);
        });
    }

    double door_at = -1, out_at = -1;
    std::size_t first_inside = 0;
    bool all_up = true, hale = true;  // as the party stood at the last read outside a fight
    std::vector<Met> met;  // the fights inside, from the door on, in order
};

TEST_P(TheBarrow, a_newcomers_party_meets_a_few_short_fights_of_three_at_most_and_reaches_the_warden_whole) {
    const auto [seed, hires] = GetParam();
    the_road_to_the_barrow(hires, true);
    walk("to the Hollow Warden", 4, {10, 15});
    enter("the Hollow Warden");
    walk_through("through the iron door", 4, {10, 21}, 6);
    walk("to the sarcophagus", 6, {5, 6});
    enter("the sarcophagus");
    walk_and_choose("into the emerald's light", 6, {5, 3}, {"Let the light"});
    step("out of the barrow", [this] {
        if (player.map != 3 || !settled()) return false;
        out_at = game_clock::now();
        return true;
    })
        .after(1.0)
        .chord(SDLK_LALT, SDLK_F4);

    play(3600);
    ASSERT_GE(door_at, 0) << "the barrow's door was never passed";
    std::size_t before = 0, most_foes = 0;
    double in_fights = 0, longest_before = 0;
    std::ostringstream told;
    for (std::size_t i = 0; i < met.size(); ++i) {
        const Fight& f = fights[first_inside + i];
        const double took = ((f.ended < 0 ? game_clock::now() : f.ended) - f.began) / 60;
        in_fights += took;
        const bool warden_done = std::any_of(met.begin(), met.begin() + static_cast<std::ptrdiff_t>(i),
                                             [](const Met& m) { return m.warden; });
        if (!met[i].warden && !warden_done) {
            ++before;
            longest_before = std::max(longest_before, took);
        }
        if (!met[i].warden) most_foes = std::max(most_foes, met[i].foes);
        told << "  " << std::fixed << std::setprecision(1) << took << " min, " << met[i].foes << " foes at ["
             << met[i].at[0] << ", " << met[i].at[1] << "], hour " << met[i].hour << ", level " << met[i].level << ", "
             << (f.won ? "won" : "not won") << ": " << f.foes << "\n";
    }
    const double whole = ((out_at < 0 ? game_clock::now() : out_at) - door_at) / 60;
    std::ostringstream figures;
    figures << std::fixed << std::setprecision(1) << "seed " << seed << ", " << hires
            << (hires == 1 ? " companion" : " companions") << ": " << met.size() << " fights inside ("
            << before << " before the Warden), " << in_fights << " min in fights, " << whole
            << " min from the door to the barrow field";
    std::cout << figures.str() << "\n" << told.str();
    RecordProperty("figures", figures.str());
    RecordProperty("fights", told.str());

    const auto warden = std::find_if(met.begin(), met.end(), [](const Met& m) { return m.warden; });
    ASSERT_NE(warden, met.end()) << "the Warden was never met:\n" << told.str();
    EXPECT_TRUE(warden->all_up && warden->hale) << "the party came to the Warden worn down:\n" << told.str();
    if (has_flag("warden_defeated")) {
        EXPECT_GT(out_at, 0) << "never came out by the emerald's light";
    }
    EXPECT_LE(before, 5u) << told.str();
    EXPECT_LE(most_foes, 3u) << told.str();
    EXPECT_LE(longest_before, 5.5) << told.str();
    if (HasFailure()) std::cout << "inside the barrow, the game said:\n" << text_of(range_of("to the Hollow Warden").first, lines.size());
}

INSTANTIATE_TEST_SUITE_P(FiveSeeds, TheBarrow,
                         ::testing::Combine(::testing::Values(1, 2, 3, 4, 5), ::testing::Values(1, 2)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& i) {
                             return "seed_" + std::to_string(std::get<0>(i.param)) + "_with_" +
                                    std::to_string(std::get<1>(i.param));
                         });

// A sleep is the fight's own. A hero and a companion walk the crypt's entrance hall, where every
// step brings a group of wisps that cast sleep and fall to one blow, and fight them by the keys
// until one fight has ended with the hero still asleep, then once more: no fight opens with the
// hero asleep or waking unless a wisp of that fight put it to sleep.
TEST_F(DemoQuest, a_hero_asleep_as_a_fight_ends_wakes_with_its_end_and_the_next_fight_opens_awake) {
    new_game("aria");
    read_on();
    step("a purse for the tent", [this] {
        if (!said_since("Throne room", npos)) return false;
        bag.gold = 100;
        return true;
    }).press(SDLK_UNKNOWN);
    place("before Captain Rowan", 2, 27, 23, "right");
    enter("hiring a companion", {"Recruit a party member", " fighter (", "Yes", "Cancel"});
    place("in the entrance hall", 4, 12, 2, "up", [] {
        Json& wisp = *tables::monsters_by_id.at("ghost0");
        wisp["hp"] = 1;
        wisp["ap"] = 1;
        wisp["spells"] = Json::array({"sleep"});
        Json& hall = *world_list[4].info;
        hall["monsters"] = Json::array({"ghost0"});
        hall["monster_chance"] = 0;
        player.hp = {500, 500};
        return true;
    });
    // The fights as their lines tell them: where each opens, and whether the hero slept at its end.
    struct Fought {
        std::size_t from = 0, to = 0;
        bool asleep_at_the_end = false;
    };
    std::vector<Fought> fought;
    const auto tell = [this, &fought] {
        fought.clear();
        bool asleep = false;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            if (line.ends_with(" draws near!") || line.ends_with(" draw near!")) {
                if (!fought.empty()) fought.back().to = i;
                fought.push_back({i, lines.size(), false});
                asleep = false;
            }
            if (fought.empty()) continue;
            if (line.starts_with(player.name) && line.ends_with(" fell asleep.")) asleep = true;
            if (line == "You wake up!") asleep = false;
            fought.back().asleep_at_the_end = asleep;
        }
    };
    const auto slept_through_one = [&] {
        tell();
        for (std::size_t i = 0; i + 1 < fought.size(); ++i)
            if (fought[i].asleep_at_the_end) return true;
        return false;
    };
    for (int walk = 0; walk < 24; ++walk) {
        step("walking on " + std::to_string(walk), [&] {
            if (slept_through_one()) world_list[4].info->at("monster_chance") = 105;
            return settled();
        }).press(SDLK_UNKNOWN);
        then_walk(4, {12, walk % 2 == 0 ? 3 : 2});
    }
    step("leaving", [] { return settled(); }).after(1.0).chord(SDLK_LALT, SDLK_F4);

    play(1200);
    tell();
    bool slept_at_an_end = false;
    for (std::size_t f = 0; f < fought.size(); ++f) {
        if (f + 1 < fought.size() && fought[f].asleep_at_the_end) slept_at_an_end = true;
        for (std::size_t i = fought[f].from; i < fought[f].to; ++i) {
            const std::string& line = lines[i];
            if (line.starts_with(player.name) && line.ends_with(" fell asleep.")) break;
            EXPECT_TRUE(line != "You are asleep." && line != "You wake up!")
                << "fight " << f + 1 << " opened on a sleeper:\n" << text_of(fought[f].from, fought[f].to);
            if (line == "You are asleep." || line == "You wake up!") break;
        }
    }
    EXPECT_TRUE(slept_at_an_end) << "no fight ended with the hero asleep; " << fought.size() << " fights";
}

}  // namespace
}  // namespace journeys
