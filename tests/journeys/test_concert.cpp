// A concert heard by walking up to the band: at the Singing Kettle, Finn offers the Emberwick Reel,
// and the whole band plays it from its stems, each from its player, as positional voices heard on
// the loopback device. The 3D view starts the positional audio and the concerts at start-up; in the
// flat run the journey's first step does it in its place.
#include "audio3d/audio3d.h"
#include "audio3d/concert.h"
#include "tests/journeys/journey_fixture.h"

namespace journeys {
namespace {

TEST_F(Journey, walking_up_to_finn_at_the_inn_starts_the_emberwick_reel_from_its_stems) {
    new_game("aria");
    start_concerts();
    place("before Finn at the inn", 2, 4, 15, "up");
    keys->after(1.0).press(SDLK_RETURN);
    press_after("asking for the reel", "What do you say to Finn?");
    std::vector<WorldPoint> heard_from;
    int band_level = -1;
    step("the band plays",
         [this, &heard_from] {
             if (!concert::show || concert::show->state.load() != concert::State::playing) return false;
             for (const auto& v : concert::show->voices)
                 if (v->asnd && v->asnd->playing() && v->point) heard_from.push_back(*v->point);
             loudest = 0;
             return true;
         })
        .after(0.5)
        .press(SDLK_UNKNOWN);
    keys->when([this, &band_level] {
            band_level = loudest;
            return true;
        })
        .chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(120), 0);
    expect_said("asking for the reel", "All right, Singing Kettle, this one's for the queen!");
    expect_said("asking for the reel", "One!");
    // Finn's fiddle, Wren's drums and the bass from the middle of the stage.
    EXPECT_EQ(heard_from, (std::vector<WorldPoint>{{4, 16}, {7, 17}, {6, 17}}));
    EXPECT_GT(band_level, 1000) << "half a second of the band gave no sound on the positional output";
    concert::show.reset();
    audio3d::spatial.reset();
}

}  // namespace
}  // namespace journeys
