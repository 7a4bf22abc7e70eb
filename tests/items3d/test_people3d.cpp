// People in the 3D view: stages lift them, thrones and cushions seat them, pianists and drummers take
// the bench or stool of their instrument, music sets the dancing sort dancing, they turn toward the
// hero at their own pace, and the party walks behind the hero on the trail.
#include <cmath>

#include <osg/StateSet>

#include "party/entry.h"
#include "npcs/avatar.h"
#include "tests/items3d/items_fixture.h"

namespace items_test {
namespace {

using view3d::Seat;
using view3d::TileView;

// Common ground for the tests of seats, dancing, turning and followers. The hero stands at (2, 2),
// near enough to the tiles used with whole frames for everyone there to be drawn. Many tests call
// the view's functions directly, with a map, a person or a bare record, and run no frame at all.
class People : public Items {
  protected:
    // A map with these fixtures, the hero on it and one frame run.
    grid_map& hall(Json fixtures) {
        grid_map& m = yard("Hall", {{"fixtures", std::move(fixtures)}}, 30);
        play(0, {2, 2});
        return m;
    }
    // A figure made without any person in the world. Only its play_kind is set, as that is what
    // decides which instrument it may take.
    static avatar::Figure player_of(const std::string& instrument) {
        avatar::Figure f(avatar::look_from(Json(), "Wren"));
        f.play_kind = instrument;
        return f;
    }
};

TEST_F(People, a_stage_lifts_whoever_stands_on_its_boards_its_outer_edge_included) {
    grid_map& m = hall(Json::parse(R"([{"kind": "stage", "coords": [10, 25, 4, 9]}])"));
    // Coordinates are x from, x to, y from, y to, and a tile's middle lies on the whole number.
    // The boards of tiles 10 to 25 by 4 to 9 therefore reach from 9.5 to 25.5 and from 3.5 to 9.5,
    // borders included. The record gives no lift, so 0.6 is what a stage has by itself.
    EXPECT_EQ(view3d::stage_lift(*r, &m, {9.5, 6.0}), 0.6);
    EXPECT_EQ(view3d::stage_lift(*r, &m, {9.49, 6.0}), 0.0);
    EXPECT_EQ(view3d::stage_lift(*r, &m, {25.5, 9.5}), 0.6);
    grid_map& bare = yard("Bare");
    EXPECT_EQ(view3d::stage_lift(*r, &bare, {5, 5}), 0.0);
}

TEST_F(People, a_broken_stage_record_is_logged_and_lifts_nobody) {
    grid_map& m = hall(Json::parse(R"([{"kind": "stage", "coords": [10, 25, 4]},
                                       {"kind": "stage", "coords": [0, 30, 0, 30]}])"));
    testing::internal::CaptureStderr();
    // The point is within the second stage, which is complete and would lift it by 0.6. The result
    // of 0 shows that a broken record ends the whole search and is not merely passed over.
    EXPECT_EQ(view3d::stage_lift(*r, &m, {12, 6}), 0.0) << "the stage after it is never looked at";
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[render3d] stage: "), std::string::npos);
}

TEST_F(People, a_throne_seats_whoever_is_on_its_tiles_facing_its_own_way) {
    grid_map& m = hall(Json::parse(R"([{"kind": "throne", "coords": [4, 6, 11, 11], "facing": "w"},
                                       {"kind": "cushions", "coords": [10, 12, 11, 11], "facing": "up"},
                                       {"kind": "throne", "coords": [10, 12, 11, 11], "facing": "n"}])"));
    // The queen is on the last tile of the throne and the person beside is one tile further, so
    // the pair tests that the end coordinate belongs to the seat.
    npc& queen = person("Queen", {6, 11});
    npc& guest = person("Guest", {11, 11});
    npc& beside = person("Beside", {7, 11});
    const std::optional<Seat> q = view3d::seat_for(*r, &m, TileView(queen));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->height, 0.35);
    // A figure faces +y at heading 0 and turns counter-clockwise, so west is 90, south 180 and
    // north 0.
    EXPECT_EQ(q->heading, 90.0);
    EXPECT_EQ(q->back, 0.04);
    EXPECT_FALSE(q->station);
    const std::optional<Seat> g = view3d::seat_for(*r, &m, TileView(guest));
    ASSERT_TRUE(g);
    // Cushions and throne cover the same tiles. Had the later throne decided, its north would have
    // given 0.
    EXPECT_EQ(g->heading, 180.0) << "the first listed decides; a facing it does not know is south";
    EXPECT_FALSE(view3d::seat_for(*r, &m, TileView(beside)));
}

TEST_F(People, pianists_and_drummers_take_the_bench_or_stool_of_their_instrument) {
    struct Case {
        std::string kind, instrument, facing;
        double heading, x, y;
    };
    // The instrument covers four tiles with its middle at (10.5, 4.5). The piano bench is 0.38
    // from the middle on the side the piano faces, and the pianist looks back at it: facing s
    // gives y = 4.5 - 0.38 = 4.12 and heading 0. The drum stool is 0.5 behind the middle and the
    // drummer looks the way the kit faces: facing s gives y = 5.0 and heading 180.
    const std::vector<Case> cases = {
        {"piano", "piano", "s", 0.0, 10.5, 4.12},       {"piano", "piano", "n", 180.0, 10.5, 4.88},
        {"piano", "piano", "e", 90.0, 10.88, 4.5},      {"piano", "piano", "w", -90.0, 10.12, 4.5},
        {"drums", "drumsticks", "s", 180.0, 10.5, 5.0}, {"drums", "drumsticks", "n", 0.0, 10.5, 4.0},
        {"drums", "drumsticks", "e", 270.0, 10.0, 4.5}, {"drums", "drumsticks", "w", 90.0, 11.0, 4.5},
    };
    grid_map& m = hall(Json::array());
    npc& wren = person("Wren", {12, 6});  // diagonally off the corner of tiles 10..11 x 4..5
    for (const Case& c : cases) {
        // The fixtures are replaced in the map that is already in use, and the next call must go
        // by the new ones.
        m.field("fixtures") = Json::array({{{"kind", c.kind}, {"coords", {10, 11, 4, 5}}, {"facing", c.facing}}});
        const avatar::Figure fig = player_of(c.instrument);
        const std::optional<Seat> s = view3d::station_for(*r, &m, TileView(wren), &fig);
        ASSERT_TRUE(s) << c.kind << " " << c.facing;
        EXPECT_TRUE(s->station);
        EXPECT_EQ(s->height, 0.0);
        // Headings are compared as plain numbers, without folding. East is 270 for the drummer and
        // would not pass as -90.
        EXPECT_NEAR(s->heading, c.heading, 1e-9) << c.kind << " " << c.facing;
        EXPECT_NEAR(s->x, c.x, 1e-9) << c.kind << " " << c.facing;
        EXPECT_NEAR(s->y, c.y, 1e-9) << c.kind << " " << c.facing;
    }
    m.field("fixtures") = Json::parse(R"([{"kind": "drums", "coords": [10, 11, 4, 5], "lift": 0.6}])");
    const avatar::Figure drummer = player_of("drumsticks"), flautist = player_of("flute"), pianist = player_of("piano");
    EXPECT_EQ(view3d::station_for(*r, &m, TileView(wren), &drummer)->height, 0.6);
    // An instrument has to have a fixture of its own sort nearby: drumsticks go with drums and a
    // piano with a piano. A flute finds nothing here, and without a figure there is nothing to
    // match.
    EXPECT_FALSE(view3d::station_for(*r, &m, TileView(wren), &flautist));
    EXPECT_FALSE(view3d::station_for(*r, &m, TileView(wren), &pianist)) << "the kind must match";
    EXPECT_FALSE(view3d::station_for(*r, &m, TileView(wren), nullptr));
    // The reach is one tile around the instrument, diagonals included. From x = 13 to its last
    // column, 11, it is two.
    wren.set_coords({13, 5});
    EXPECT_FALSE(view3d::station_for(*r, &m, TileView(wren), &drummer)) << "two tiles off";
    // A lift below zero counts as none. Wren has to be moved back into reach first, because the
    // result is read without asking whether there is one.
    m.field("fixtures")[0]["lift"] = -1;
    wren.set_coords({12, 5});
    EXPECT_EQ(view3d::station_for(*r, &m, TileView(wren), &drummer)->height, 0.0);
}

TEST_F(People, the_item_sync_seats_a_person_on_a_throne_at_its_height) {
    hall(Json::parse(R"([{"kind": "throne", "coords": [4, 6, 4, 4], "facing": "s"}])"));
    npc& queen = person("Queen", {5, 4});
    frame();
    view3d::ItemRecord* q = rec(queen);
    ASSERT_NE(q, nullptr);
    // Facing south (180) and sat 0.04 back, to the north.
    EXPECT_NEAR(q->node.pos().z(), 0.35, 1e-9);
    EXPECT_NEAR(q->node.pos().x(), 5.0, 1e-9);
    // The 0.04 goes against the way the sitter faces, so facing south adds it to y: 4 + 0.04.
    EXPECT_NEAR(q->node.pos().y(), 4.04, 1e-9);
    EXPECT_TRUE(q->person.fig->seated);
    EXPECT_FALSE(q->person.fig->station);
    EXPECT_FALSE(q->person.fig->dancing);
}

class Dancing : public People {
  protected:
    // Spots left empty mean music that is heard everywhere, as at a concert. A list limits it to
    // people near one of the points.
    void music(bool on, double bpm, std::optional<std::vector<gravindor::WorldPoint>> spots) {
        // The values are copied into the function, since it is called in later frames when the
        // arguments of music are long gone.
        game_context().performance_state = [=] { return gravindor::PerformanceState{on, bpm, spots}; };
    }
    // The person's figure after one frame.
    avatar::Figure& danced(npc& who) {
        // Every call runs another frame, so each check reads the figure as the sync has just left
        // it. The person must be within range, as the record is used without a check.
        frame();
        return *rec(who)->person.fig;
    }
};

TEST_F(Dancing, a_concert_sets_the_dancing_sort_dancing_to_its_beat) {
    hall(Json::array());
    npc& guard = person("guard", {3, 3});
    npc& abc = person("abc", {4, 3});
    // The same name as the person before, so only the dances field can make the difference. Below,
    // a false in that field also outweighs being a minstrel, while a minstrel without the field
    // dances.
    npc& keen = person("abc", {5, 3}, {{"dances", true}});
    npc& fiddler = person("Finn", {6, 3}, {{"types", {"minstrel"}}, {"dances", false}});
    npc& singer = person("abc", {7, 3}, {{"types", {"minstrel"}}});
    music(false, 120, std::nullopt);
    EXPECT_FALSE(danced(guard).dancing);
    // 1.8 is the beat a figure starts with. While no music plays it is not touched.
    EXPECT_EQ(danced(guard).beat, 1.8) << "no music: the beat stays";
    music(true, 120, std::nullopt);
    frame();
    EXPECT_TRUE(danced(guard).dancing);
    // The beat is in beats a second: 120 / 60 = 2.
    EXPECT_EQ(danced(guard).beat, 2.0);
    EXPECT_EQ(danced(guard).dance_style, 2);
    EXPECT_NEAR(danced(guard).dance_seed, 0.68, 1e-12);
    EXPECT_FALSE(danced(abc).dancing);
    // Style and seed are set for somebody who does not dance as well. The same name as above must
    // give the same numbers on every run.
    EXPECT_EQ(danced(abc).dance_style, 1);
    EXPECT_NEAR(danced(abc).dance_seed, 1.18, 1e-12);
    EXPECT_TRUE(danced(keen).dancing);
    EXPECT_FALSE(danced(fiddler).dancing);
    EXPECT_TRUE(danced(singer).dancing);
}

TEST_F(Dancing, a_singing_minstrel_moves_only_those_within_twelve_tiles) {
    hall(Json::array());
    npc& guard = person("guard", {3, 3});
    // The minstrel is at x = 15 and the guard at x = 3, exactly 12 tiles, which still counts;
    // 12.01 does not. The beat is 105 / 60 = 1.75.
    music(true, 105.0, std::vector<gravindor::WorldPoint>{{15.0, 3.0}});
    EXPECT_TRUE(danced(guard).dancing) << "exactly 12 tiles";
    EXPECT_EQ(danced(guard).beat, 1.75);
    music(true, 105.0, std::vector<gravindor::WorldPoint>{{15.01, 3.0}});
    EXPECT_FALSE(danced(guard).dancing);
}

TEST_F(Dancing, those_seated_or_at_an_instrument_never_dance_but_bow_when_asked) {
    hall(Json::parse(R"([{"kind": "throne", "coords": [4, 6, 4, 4]}])"));
    // Both carry the name that danced in the concert test, so it is the throne and the harp that
    // keep them still, not their sort.
    npc& queen = person("guard", {5, 4});
    npc& harpist = person("guard", {8, 4}, {{"look", {{"holds", {{"kind", "harp"}}}}}});
    music(true, 120, std::nullopt);
    avatar::Figure& q = danced(queen);
    EXPECT_FALSE(q.dancing);
    EXPECT_EQ(q.beat, 1.8) << "not eligible: the beat is left as it was";
    avatar::Figure& h = danced(harpist);
    ASSERT_EQ(h.play_kind, "harp");
    EXPECT_FALSE(h.dancing);
    // Bowing is taken over from the person in each frame and does not pass through the rules for
    // dancing, so a seated queen bows as well.
    queen.bowing = true;
    EXPECT_TRUE(danced(queen).bowing);
    music(false, 120, std::nullopt);
    EXPECT_TRUE(danced(queen).bowing) << "with or without music";
}

// These tests hand records straight to pose_person, without the sync, so that position, heading,
// time and seat are all set by the test.
class Facing : public People {
  protected:
    // A person's record, its node under the item root, with no figure.
    view3d::ItemRecord bare(std::array<double, 2> pos) {
        // The heading is left empty, which stands for a person not seen before. A test that wants
        // a turn at the usual pace has to set h first.
        view3d::ItemRecord rec;
        rec.node = r->item_root.attach_new("someone");
        rec.pos = pos;
        return rec;
    }
};

TEST_F(Facing, a_person_turns_toward_the_hero_at_its_own_pace_and_keeps_its_heading_beyond_seven_tiles) {
    hall(Json::array());
    view3d::ItemRecord near = bare({16.9, 10.0});  // 6.9 tiles east of the hero at (10, 10)
    near.h = 0.0;
    view3d::pose_person(*r, near, 10, 10, 1.0 / 60, 0, 0, std::nullopt);
    // The hero is to the west, which is heading 90. One frame of 1/60 s allows 420 / 60 = 7
    // degrees of that.
    EXPECT_NEAR(*near.h, 7.0, 1e-9) << "420 degrees a second toward 90";
    view3d::ItemRecord far = bare({17.0, 10.0});
    far.h = 0.0;
    view3d::pose_person(*r, far, 10, 10, 1.0 / 60, 0, 0, std::nullopt);
    // At exactly 7 tiles the hero is already too far away to be looked at.
    EXPECT_EQ(*far.h, 0.0);
    // Twenty tiles away, yet it turns fully: neither the distance nor the pace applies to a first
    // heading. South may come out as 180 or -180, hence the absolute value below.
    view3d::ItemRecord first = bare({10.0, 30.0});
    view3d::pose_person(*r, first, 10, 10, 1.0 / 60, 0, 0, std::nullopt);
    EXPECT_NEAR(std::abs(*first.h), 180.0, 1e-9) << "seen for the first time: it faces the hero at once";
    EXPECT_NEAR(first.node.hpr().x(), *first.h, 1e-6);
    view3d::ItemRecord opposite = bare({10.0, 12.0});
    opposite.h = 0.0;  // the hero is straight behind: 180 away
    view3d::pose_person(*r, opposite, 10, 10, 1.0 / 60, 0, 0, std::nullopt);
    // A difference of half a turn is taken as -180 and not 180, which settles the direction.
    // Otherwise the choice would hang on rounding.
    EXPECT_NEAR(*opposite.h, -7.0, 1e-9) << "exactly opposite turns the negative way";
    view3d::ItemRecord still = bare({10.0, 12.0});
    still.h = 30.0;
    view3d::pose_person(*r, still, 10, 10, 0.0, 0, 0, std::nullopt);
    EXPECT_EQ(*still.h, 30.0) << "a frame of no time turns nothing";
}

TEST_F(Facing, a_seated_person_looks_at_most_35_degrees_off_the_seat) {
    hall(Json::array());
    const Seat south{0.35, 180.0, 0.04, false, 0, 0};
    view3d::ItemRecord behind = bare({10.0, 10.0});
    view3d::pose_person(*r, behind, 10, 14, 1.0 / 60, 0, 0, south);  // the hero to the north
    // North is 180 degrees from the seat's heading, and the difference is held to -35, so 180 - 35
    // = 145. The record has no heading yet, so the limit shows at once and is not hidden by the
    // pace of turning.
    EXPECT_NEAR(*behind.h, 145.0, 1e-9);
    view3d::ItemRecord aside = bare({10.0, 10.0});
    // 20 degrees counter-clockwise of south is toward the south-east.
    const double a = 200.0 * M_PI / 180.0;
    // A figure at heading a looks along (-sin a, cos a), so the hero stands 3 tiles off in just
    // that direction, at about (11.03, 7.18). The 20 degrees are under the limit and come out
    // unchanged.
    view3d::pose_person(*r, aside, 10 - 3 * std::sin(a), 10 + 3 * std::cos(a), 1.0 / 60, 0, 0, south);
    EXPECT_NEAR(*aside.h, 200.0, 1e-9);
}

class Followers : public People {
  protected:
    void SetUp() override {
        People::SetUp();
        kept_names = game_context().visible_followers;
        kept_tiles = game_context().follower_tiles;
        // Both functions read the fixture's own lists at each call, so a test changes the party or
        // the trail by assigning to names and tiles before the next frame.
        game_context().visible_followers = [this] { return names; };
        game_context().follower_tiles = [this] { return tiles; };
    }
    // The context outlives the fixture: a later case in this process must not call into this one.
    void TearDown() override {
        game_context().visible_followers = kept_names;
        game_context().follower_tiles = kept_tiles;
        People::TearDown();
    }
    // The pointer leads into the follower table and is good only until that entry is removed, so
    // the tests look the name up again after each frame.
    view3d::FollowerRecord* f(const std::string& name) {
        auto it = r->followers.find(name);
        return it == r->followers.end() ? nullptr : &it->second;
    }
    std::vector<std::string> names;
    std::vector<Tile> tiles;
    decltype(game_context().visible_followers) kept_names;
    decltype(game_context().follower_tiles) kept_tiles;
};

TEST_F(Followers, the_party_stands_on_the_trail_in_order_and_whoever_has_no_tile_is_not_shown) {
    hall(Json::array());
    player.roster.set("Ada", gravindor::ally_entry::from_json({{"name", "Ada"}, {"class", "fighter"}, {"gender", "female"}}));
    names = {"Ada", "Bo", "Cy"};
    // Names and tiles are matched by position: Ada gets the first tile and Bo the second. Cy is
    // third with only two tiles and is left out.
    tiles = {{2, 1}, {2, 0}};
    frame();
    ASSERT_NE(f("Ada"), nullptr);
    ASSERT_NE(f("Bo"), nullptr) << "no roster entry: shown all the same";
    EXPECT_EQ(f("Cy"), nullptr);
    EXPECT_EQ(f("Ada")->pos, (std::array<double, 2>{2, 1}));
    EXPECT_EQ(f("Bo")->pos, (std::array<double, 2>{2, 0}));
    EXPECT_EQ(f("Ada")->h, r->facing_heading(player)) << "new: facing the way the hero faces";
    EXPECT_EQ(drawn(), 2u);

    // The hero steps north: the trail moves up behind it and the party glides after.
    player.coords = {2, 3};
    tiles = {{2, 2}, {2, 1}};
    frame(1.0 / 60);
    // Each frame covers the share 1 - exp(-7 x time) of the way that is left. After 1/60 s that is
    // about 0.110 of one tile, so y is about 1.110.
    EXPECT_NEAR(f("Ada")->pos[1], 1.0 + (1 - std::exp(-7.0 / 60)), 1e-12);
    frame(0.1);
    // The second frame works on the remaining 0.890 tiles and covers about 0.503 of them, giving y
    // of about 1.558. One frame of the two times together would end at the same place, so the
    // glide does not depend on the frame rate.
    EXPECT_NEAR(f("Ada")->pos[1], 1.0 + (1 - std::exp(-7.0 / 60)) + std::exp(-7.0 / 60) * (1 - std::exp(-0.7)), 1e-12);

    tiles = {{2, 2}};
    frame();
    EXPECT_EQ(f("Bo"), nullptr) << "the trail got shorter";
    // Map mode empties the follower table and does not just hide the nodes. The glide is forgotten
    // with it, and Ada comes back right on the tile.
    player.in_map = true;
    frame();
    EXPECT_TRUE(r->followers.empty());
    EXPECT_EQ(drawn(), 0u);
    player.in_map = false;
    frame();
    ASSERT_NE(f("Ada"), nullptr);
    EXPECT_EQ(f("Ada")->pos, (std::array<double, 2>{2, 2})) << "built anew on its tile";
}

TEST_F(Followers, a_change_of_gear_builds_the_figure_again_where_it_stood) {
    hall(Json::array());
    player.roster.set("Ada", gravindor::ally_entry::from_json({{"name", "Ada"}, {"class", "fighter"}}));
    names = {"Ada"};
    tiles = {{2, 1}};
    frame();
    // The tile changes before the gear does, so the position is taken on the glide from (2, 1) to
    // (3, 1). A figure that was put back on its tile when built again would not match it.
    tiles = {{3, 1}};
    frame();
    const std::array<double, 2> pos = f("Ada")->pos;
    const double h = f("Ada")->h;
    const view3d::Node before = f("Ada")->node;
    player.roster.find("Ada")->set_slot("weapon", "short sword");
    // In a frame of no time neither the glide nor the turning adds anything, so position and
    // heading can be compared exactly.
    frame(0.0);
    ASSERT_NE(f("Ada"), nullptr);
    EXPECT_FALSE(f("Ada")->node == before);
    EXPECT_FALSE(before.has_parent());
    EXPECT_EQ(f("Ada")->pos, pos);
    EXPECT_EQ(f("Ada")->h, h);
}

// The people draw the faces of their shapes turned to the eye alone, the undersides of their boxes
// and turned shapes closed. Held up over the hero's eyes and looked at from below, in a skirt, a
// ragged tunic, a hat and gloves of bone, each looks as it does with both sides of every face drawn:
// where a closed shape's underside were missing or turned inwards, the picture would show the sky
// through it. Along an outline a single pixel may differ, where a face turned away met the eye at
// the same depth as the face before it and was drawn over it.
TEST_F(People, seen_from_below_a_person_shows_the_undersides_of_its_shapes_not_the_sky_through_them) {
    view3d::install_map_geometry(*r);
    yard("Yard", {}, 20);
    play(0, {10, 8}, "up");
    person("Skirted", {9, 10}, {{"look", {{"skirt", {{"length", 0.6}}}, {"hat", {{"kind", "wide"}}}}}});
    person("Ragged", {11, 10}, {{"look", {{"top", {{"kind", "tunic"}, {"tatter", 0.6}}}, {"skeleton", true}}}});
    r->pitch = 30;
    // The switch for drawing both sides is set on the root of all items, above every person, so
    // one change reaches both of them.
    osg::StateSet* people = r->item_root.osg()->getOrCreateStateSet();
    auto picture = [&](const std::string& name) {
        r->update(game_clock::now());
        // The lifting has to come after update, which puts the nodes in their places itself, and
        // before the frame is grabbed. It is repeated for each picture for the same reason.
        for (auto& [key, rec] : r->items) rec.node.set_pos({rec.pos[0], rec.pos[1], 2.2});
        std::shared_ptr<SDL_Surface> pic = view3d::engine->grab_frame();
        IMG_SavePNG(pic.get(), (pictures() / (name + ".png")).c_str());
        return pic;
    };
    auto pixel = [](const std::shared_ptr<SDL_Surface>& pic, int x, int y) {
        // Rows are found by the pitch, since a row may take more bytes than three for each pixel
        // of its width.
        const auto* p = static_cast<const unsigned char*>(pic->pixels) + y * pic->pitch + x * 3;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const auto front = picture("people_from_below");
    // OVERRIDE makes this setting win over whatever the shapes below set for themselves. It is
    // removed again after the one picture.
    people->setMode(GL_CULL_FACE, osg::StateAttribute::OFF | osg::StateAttribute::OVERRIDE);
    const auto both = picture("people_from_below_both_sides");
    people->removeMode(GL_CULL_FACE);
    r->item_root.hide();
    const auto sky = picture("people_from_below_bare");
    r->item_root.show();
    ASSERT_EQ(r->items.size(), 2u);
    const int w = front->w, h = front->h;
    int shown = 0, differ = 0, in_patches = 0;
    // A place outside the picture counts as not differing, so the neighbours of a border pixel can
    // be asked for without further checks.
    auto differs = [&](int x, int y) {
        return x >= 0 && x < w && y >= 0 && y < h && pixel(front, x, y) != pixel(both, x, y);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            shown += pixel(both, x, y) != pixel(sky, x, y);
            if (!differs(x, y)) continue;
            ++differ;
            // Looking right and at the three pixels below is enough to find every touching pair,
            // as the earlier pixel of the pair sees the later one. A pair at (5, 5) and (4, 6) is
            // found from (5, 5).
            in_patches += differs(x + 1, y) || differs(x - 1, y + 1) || differs(x, y + 1) || differs(x + 1, y + 1);
        }
    // Two pictures with nobody in view would agree perfectly. Enough pixels must differ from the
    // bare picture before the comparison means anything.
    ASSERT_GT(shown, 2000) << "the two people over the hero";
    // Zero means that each differing pixel stands alone. A missing underside would show as an area
    // of touching pixels.
    EXPECT_EQ(in_patches, 0) << differ << " pixels differ";
    EXPECT_LE(differ, 20);
}

}  // namespace
}  // namespace items_test
