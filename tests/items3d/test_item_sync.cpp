// The item sync against the game's own things: what is in range is drawn and what leaves or is
// taken away goes, people glide from tile to tile and face the way they go, a thing on many tiles is
// drawn tile by tile, map mode hides the people, and a node is built again only when its look
// changes.
#include <cmath>
#include <map>

#include "holiday/holiday_props.h"
#include "tests/items3d/items_fixture.h"

namespace items_test {
namespace {

// Folds an angle in degrees into -180 up to but not including 180, so that two headings a full
// turn apart compare as equal. With it, -90 and 270 both pass as east: 270 + 90 = 360 folds to 0.
double wrapped(double a) {
    double m = std::fmod(a + 180.0, 360.0);
    // fmod keeps the sign of its first argument, so a negative sum needs one more turn. For a =
    // -270 the remainder is -90, made 270 here, and the result is 90.
    if (m < 0) m += 360.0;
    return m - 180.0;
}

// Distance is measured in a straight line from the hero's tile, and 9.5 squared is 90.25. The box
// at 90 is just inside, while 97 and 98 are outside although neither is more than 9 tiles off
// along one axis.
TEST_F(Items, things_within_range_are_drawn_and_those_beyond_it_are_swept) {
    yard("Yard", {}, 30);
    play(0, {10, 10});
    chest& in = box("in", {19, 13});     // 81 + 9 = 90: within 9.5 tiles
    chest& far = box("far", {17, 17});   // 98
    chest& edge = box("edge", {19, 14});  // 97
    frame();
    EXPECT_NE(rec(in), nullptr);
    EXPECT_EQ(rec(far), nullptr);
    EXPECT_EQ(rec(edge), nullptr);
    // The count shows that the two boxes without a record are not drawn under some other key
    // either.
    EXPECT_EQ(drawn(), 1u);

    in.set_coords({19, 14});
    frame();
    EXPECT_EQ(rec(in), nullptr) << "moved out of range";
    EXPECT_EQ(drawn(), 0u);

    // The record was swept in the frame before, so no old position is left to start from, and the
    // new one must begin at (12, 12).
    in.set_coords({12, 12});
    frame();
    ASSERT_NE(rec(in), nullptr);
    EXPECT_EQ(rec(in)->pos, (std::array<double, 2>{12, 12})) << "back in range, placed at once on its tile";
}

TEST_F(Items, a_thing_taken_away_disappears_from_the_view) {
    yard();
    play(0, {10, 10});
    chest& c = box("an oak chest", {11, 12});
    npc& ann = person("Ann", {9, 12});
    frame();
    ASSERT_NE(rec(c), nullptr);
    ASSERT_NE(rec(ann), nullptr);
    // A copy of the node handle is kept because the record goes with the chest. Through the copy
    // the test can still ask whether the node hangs in the scene.
    const view3d::Node node = rec(c)->node;
    EXPECT_TRUE(node.has_parent());
    c.do_destroy();
    frame();
    EXPECT_EQ(rec(c), nullptr);
    EXPECT_FALSE(node.has_parent()) << "its node left the scene";
    EXPECT_NE(rec(ann), nullptr) << "the others stay";
    EXPECT_EQ(drawn(), 1u);
}

TEST_F(Items, a_person_walking_glides_to_the_next_tile_and_faces_the_way_they_go) {
    yard();
    play(0, {14, 6});
    npc& ann = person("Ann", {10, 10});
    frame();
    ASSERT_NE(rec(ann), nullptr);
    ann.set_coords({11, 10});  // a step east
    frame(0.1);
    // The reference is used over all the frames that follow, which is right only while the sync
    // keeps Ann's record. A step to the next tile must move that record and not replace it.
    view3d::ItemRecord& a = *rec(ann);
    EXPECT_NEAR(a.pos[0], 10.22, 1e-9) << "2.2 tiles a second";
    EXPECT_NEAR(a.node.pos().x(), a.pos[0], 1e-9);
    double t = 0.1;
    // The limit of two seconds ends the loop if the glide never arrives, so the test fails at the
    // checks below and does not hang.
    while (a.pos[0] < 11.0 && t < 2.0) {
        frame(1.0 / 60);
        t += 1.0 / 60;
    }
    // The comparison is exact because the last step is cut short at the tile. After 0.1 s there
    // are 0.78 tiles to go at about 0.0367 a frame, so the 22nd frame would otherwise overshoot.
    EXPECT_EQ(a.pos[0], 11.0) << "it lands on the tile, never past it";
    // Arrival is only seen at the end of a frame, so up to one frame may be added. Here t comes to
    // about 0.467 against the ideal 0.455.
    EXPECT_NEAR(t, 1.0 / 2.2, 1.0 / 60 + 1e-9) << "one tile at 2.2 tiles a second";
    // Walking east is heading -90 for a figure, which faces +y at heading 0.
    EXPECT_LT(std::abs(wrapped(*a.h + 90.0)), 1e-6);
    EXPECT_NEAR(a.node.hpr().x(), *a.h, 1e-6);
}

TEST_F(Items, the_glide_speeds_up_when_far_behind_and_a_long_jump_snaps) {
    yard();
    play(0, {14, 6});
    npc& ann = person("Ann", {10, 10});
    frame();
    ASSERT_NE(rec(ann), nullptr);
    ann.set_coords({13, 10});
    frame(0.1);
    // Three tiles behind adds 1.5 to the pace, making 3.7 tiles a second, where the single tile of
    // the walking test added nothing.
    EXPECT_NEAR(rec(ann)->pos[0], 10.37, 1e-9) << "(2.2 + 1 x 1.5) x 0.1 from 3 tiles";
    frame(0.0);
    EXPECT_NEAR(rec(ann)->pos[0], 10.37, 1e-9) << "nothing glides in a frame of no time";
    ann.set_coords({19, 10});
    // The frame of no time tells a jump from a fast glide. Ann is 8.63 tiles behind, and any glide
    // would leave her at 10.37, as the frame of no time above did.
    frame(0.0);
    EXPECT_EQ(rec(ann)->pos[0], 19.0) << "more than 4 tiles behind: a jump";
}

TEST_F(Items, a_thing_on_many_tiles_is_drawn_on_its_first_eighty) {
    yard("Yard", {}, 30);
    play(0, {4, 4});
    obstacle& rocks = thing("a heap of fallen rock", {0, 0});
    // The footprint covers 100 tiles. The farthest from the hero, such as (9, 9) at 25 + 25 = 50,
    // are well inside the drawing range, so it is the limit of eighty that leaves tiles out, not
    // distance.
    rocks.set_footprint(Json::array({10, 10}));
    frame();
    std::size_t n = 0;
    // Starting below every real column keeps an empty item list from passing as a drawn one.
    int max_x = -1;
    for (const auto& [key, rec] : r->items) {
        ++n;
        // The second part of the key marks an entry for a single tile of a larger thing; the third
        // and fourth parts are that tile's x and y.
        EXPECT_TRUE(std::get<1>(key));
        max_x = std::max(max_x, std::get<2>(key));
    }
    EXPECT_EQ(n, 80u);
    // Tiles are taken column by column, 80 / 10 = 8 columns. Taken row by row, the same eighty
    // would reach x = 9.
    EXPECT_EQ(max_x, 7) << "columns 0 to 7, each of all ten tiles";
}

TEST_F(Items, a_footprint_far_bigger_than_its_map_is_drawn_on_the_map_tiles_only) {
    grid_map& m = yard("Yard", {}, 30);
    play(0, {24, 24});
    // Hand-made data: a heap a thousand tiles each way, standing near the map's far corner.
    obstacle& rocks = thing("a heap of fallen rock", {26, 27});
    rocks.set_footprint(Json::array({1000, 1000}));
    frame();
    // The map's own last column and row are read back, so the expected count follows whatever size
    // the yard was given.
    const Json& c = *m.find("coords");
    const int x2 = c[1].get<int>(), y2 = c[3].get<int>();
    std::size_t n = 0;
    for (const auto& [key, rec] : r->items) {
        ++n;
        EXPECT_LE(std::get<2>(key), x2);
        EXPECT_LE(std::get<3>(key), y2);
    }
    // Both ends are included, hence the + 1. With a far corner at (30, 30) this is 5 x 4 = 20
    // tiles. If the footprint were not cut to the map first, the limit of eighty would be used up
    // in column 26 alone, from y = 27 to 106.
    EXPECT_EQ(n, std::size_t(x2 - 26 + 1) * std::size_t(y2 - 27 + 1));
}

TEST_F(Items, map_mode_hides_the_people_and_they_come_back_built_anew) {
    yard();
    play(0, {10, 10});
    npc& ann = person("Ann", {11, 11});
    // This one is an obstacle whose data give it the type npc. It gets a figure like Ann's, yet
    // map mode hides by what the thing is and not by how it is drawn.
    obstacle& father = thing("the drunk father", {9, 9}, {{"type", "npc"}});
    frame();
    ASSERT_NE(rec(ann), nullptr);
    // Ann's record is dropped in map mode, so the handle has to be copied now to be compared with
    // the node she gets afterwards.
    const view3d::Node before = rec(ann)->node;
    player.in_map = true;
    frame();
    EXPECT_EQ(rec(ann), nullptr);
    ASSERT_NE(rec(father), nullptr) << "an obstacle drawn as a person stays";
    EXPECT_EQ(rec(father)->key.kind, "npc");
    player.in_map = false;
    frame();
    ASSERT_NE(rec(ann), nullptr);
    EXPECT_FALSE(rec(ann)->node == before);
}

TEST_F(Items, a_node_is_built_again_when_its_look_changes_and_not_when_it_moves) {
    yard();
    play(0, {10, 10});
    npc& ann = person("Ann", {11, 11}, {{"look", {{"hair", "short"}}}});
    chest& c = box("an oak chest", {9, 9});
    frame();
    // Copies of both handles, taken before any change. The first frame below changes only the
    // tiles and must keep these nodes; the second changes only the looks and must replace them.
    const view3d::Node person_node = rec(ann)->node, chest_node = rec(c)->node;
    ann.set_coords({12, 11});
    c.set_coords({9, 8});
    frame();
    EXPECT_TRUE(rec(ann)->node == person_node);
    EXPECT_TRUE(rec(c)->node == chest_node);
    (*ann.dict)["look"]["hair"] = "long";
    (*c.dict)["style"] = "barrel";
    frame();
    EXPECT_FALSE(rec(ann)->node == person_node) << "a nested look value changed";
    EXPECT_FALSE(rec(c)->node == chest_node) << "a new style";
    EXPECT_FALSE(person_node.has_parent());
    // The new nodes take the place of the old ones under the same two things, and nothing is drawn
    // twice.
    EXPECT_EQ(drawn(), 2u);
    // Despite its name this is the node from before the renaming. The name counts as part of the
    // look, so a new name alone, with the style unchanged, has to give another node.
    const view3d::Node renamed = rec(c)->node;
    c.name = "a rain barrel";
    frame();
    EXPECT_FALSE(rec(c)->node == renamed);
}

TEST_F(Items, chests_and_signs_face_into_the_map_and_a_door_out_of_its_wall) {
    // A wall along y = 7; the door in the row below it opens to the south.
    yard("Yard", {{"walls", Json::parse(R"([["wall", [0, 8, 7, 7]]])")}}, 8);
    play(0, {4, 4});
    struct Case {
        Tile at;
        double h;
    };
    // Things face -y at heading 0, unlike figures: 0 is south, 90 east, 180 north and -90 west. A
    // box on the west edge at (0, 4) therefore gets 90. The corner (0, 0) lies on two edges and
    // the west one decides; (3, 3) lies on none and faces south.
    const std::vector<Case> cases = {{{0, 4}, 90}, {{8, 4}, -90}, {{4, 0}, 180}, {{4, 8}, 0},
                                     {{3, 3}, 0},  {{0, 0}, 90}};
    std::vector<chest*> boxes;
    for (const Case& c : cases) boxes.push_back(&box("box " + std::to_string(c.at[0]) + std::to_string(c.at[1]), c.at));
    gravindor::exit& d = door("the inn door", {4, 6});
    gravindor::exit& open = door("a door in the open", {2, 2});
    obstacle& sign = thing("the town signpost", {8, 2});
    frame();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ASSERT_NE(rec(*boxes[i]), nullptr) << i;
        EXPECT_EQ(*rec(*boxes[i])->h, cases[i].h) << "box at " << cases[i].at[0] << "," << cases[i].at[1];
        EXPECT_NEAR(rec(*boxes[i])->node.hpr().x(), cases[i].h, 1e-9);
    }
    EXPECT_EQ(*rec(sign)->h, -90.0) << "a sign on the east edge faces west";
    ASSERT_NE(rec(d), nullptr);
    EXPECT_EQ(*rec(d)->h, 0.0) << "the wall behind it to the north: it faces south";
    EXPECT_EQ(*rec(open)->h, 0.0) << "no wall at all: the edge rule, south";
}

TEST_F(Items, a_thing_whose_node_cannot_be_built_is_logged_and_left_out) {
    yard();
    play(0, {10, 10});
    // A string stands where the look should be an object, so building the figure fails.
    npc& odd = person("Odd", {11, 11}, {{"look", "not a look"}});
    npc& ann = person("Ann", {9, 11});
    testing::internal::CaptureStderr();
    frame();
    // The second frame shows that a failure is not remembered: the thing is tried again, and
    // logged again, in each frame. Ann is drawn all the same, so one failure does not end the sync
    // for the others.
    frame();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rec(odd), nullptr);
    EXPECT_NE(rec(ann), nullptr);
    std::size_t lines = 0;
    // Each search begins one character after the last hit, so every log line is counted once.
    for (std::size_t at = log.find("[render3d] item Odd: "); at != std::string::npos;
         at = log.find("[render3d] item Odd: ", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << "one line a frame";
}

}  // namespace
}  // namespace items_test

namespace items_test {
namespace {

// The names of the nodes hung under a person's head.
std::vector<std::string> on_head(const view3d::ItemRecord& rec) {
    std::vector<std::string> out;
    // Masks and hats hang as direct children of the head joint and carry the piece's name, which
    // is what wears looks for. The record must be that of a drawn person, since nodes is followed
    // without a check.
    const view3d::Node head = rec.person.nodes->joint("head");
    for (unsigned i = 0; i < head.osg()->getNumChildren(); ++i) out.push_back(head.osg()->getChild(i)->getName());
    return out;
}

bool wears(const view3d::ItemRecord& rec, const std::string& piece) {
    const std::vector<std::string> names = on_head(rec);
    return std::find(names.begin(), names.end(), piece) != names.end();
}

TEST_F(Items, a_new_season_dresses_the_people_anew_and_leaves_the_things_alone) {
    yard();
    play(0, {10, 10});
    std::vector<npc*> folk;
    // Two rows of ten, x from 6 to 15 and y at 12 and 13. The farthest, (15, 13), is at 25 + 9 =
    // 34, so all twenty are within the drawing range.
    for (int i = 0; i < 20; ++i) folk.push_back(&person("Person " + std::to_string(i), {6 + i % 10, 12 + i / 10}));
    chest& c = box("an oak chest", {9, 9});
    std::optional<std::string> season;
    // The function holds a reference to season, so assigning to the variable is enough for the
    // next frame to see another season. The variable has to live as long as frames are run.
    r->seasons.mode = [&season] { return season; };
    // The renderer cannot paint metal, which only the green monster's bolts are made of.
    r->painter = [](const std::string& name) -> std::shared_ptr<SDL_Surface> {
        if (name == "metal") throw std::runtime_error("no metal paint");
        return nullptr;
    };
    frame();
    std::map<const npc*, view3d::Node> undressed;
    for (npc* p : folk) {
        ASSERT_NE(rec(*p), nullptr) << p->name;
        EXPECT_FALSE(wears(*rec(*p), "mask") || wears(*rec(*p), "santa hat")) << "no season, no dress";
        undressed[p] = rec(*p)->node;
    }
    const view3d::Node chest_node = rec(c)->node;

    season = "halloween";
    testing::internal::CaptureStderr();
    frame();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(rec(c)->node == chest_node) << "the chest is left alone";
    int monsters = 0;
    for (npc* p : folk) {
        ASSERT_NE(rec(*p), nullptr) << p->name << " is there, dressed or not";
        EXPECT_FALSE(rec(*p)->node == undressed[p]) << p->name << " is built anew";
        EXPECT_EQ(rec(*p)->node.tag("fig"), p->name);
        // The mask is picked from the person's own seed. Making the same pick here tells the test
        // beforehand whose mask will fail on the metal paint.
        const bool monster = holiday_props::mask_kind(view3d::item_seed(view3d::TileView(*p))) == 6;
        monsters += monster;
        // A mask that cannot be made costs the person only the mask: the figure has still been
        // built anew, and everybody else is dressed.
        EXPECT_EQ(wears(*rec(*p), "mask"), !monster) << p->name;
    }
    // Without at least one such person among the twenty, the failing mask would never be tried and
    // the checks above would prove nothing about it.
    ASSERT_GT(monsters, 0) << "one of them was to wear the green monster";
    EXPECT_NE(log.find("[render3d] seasonal dress: no metal paint"), std::string::npos) << log;
}

}  // namespace
}  // namespace items_test

namespace items_test {
namespace {

TEST_F(Items, at_halloween_everyone_wears_a_mask_and_at_christmas_seven_in_ten_a_hat) {
    yard();
    play(0, {10, 10});
    std::vector<npc*> folk;
    for (int i = 0; i < 10; ++i) folk.push_back(&person("Person " + std::to_string(i), {6 + i, 12}));
    std::optional<std::string> season = "halloween";
    r->seasons.mode = [&season] { return season; };
    frame();
    for (npc* p : folk) EXPECT_TRUE(wears(*rec(*p), "mask")) << p->name;
    season = "christmas";
    frame();
    for (npc* p : folk) {
        // Seven of the ten possible last digits of the seed, 0 to 6, give a hat. The share is thus
        // a matter of seeds, and these ten people need not wear exactly seven hats.
        const bool hat = view3d::item_seed(view3d::TileView(*p)) % 10 < 7;
        EXPECT_EQ(wears(*rec(*p), "santa hat"), hat) << p->name;
        EXPECT_FALSE(wears(*rec(*p), "mask"));
    }
    // An empty value means no season. That is a change of season too, so the people are built
    // again and the hats go.
    season.reset();
    frame();
    for (npc* p : folk) EXPECT_FALSE(wears(*rec(*p), "santa hat"));
}

}  // namespace
}  // namespace items_test
