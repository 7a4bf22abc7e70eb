// The asset registry over the game's live lists, the hand-over check, and a replaced thing's map
// built again by the 3D view.
#include "builder_fixture.h"
#include "view_up.h"

namespace builder_test {
namespace {

// Checks how the registry finds, sorts, replaces and removes objects in the live lists. Tests put
// objects there with the make helpers or the kit's classes, then pass one to rebuild with a
// changed copy of its record, or to drop. Rebuild makes a new object from that record, gives it
// the old one's place in the list of its kind and adds its tile to the map's wall holes. It also
// discards the 3D view's copy of that map if there is one, so the tests run both with and without
// a view.
class Registry : public Builder {};

// The destination is fixed at map 0, tile 1, 1, so a test needs just one map to make exits that
// lead somewhere.
Json exit_record(const std::string& id, Tile at, int world = 0) {
    return {{"name", "door " + id}, {"id", id},         {"world", world}, {"coords", {at[0], at[1]}},
            {"dest", 0},            {"dx", 1},          {"dy", 1},        {"msg", ""},
            {"lock_msg", ""},       {"small_key", false}, {"type", Json::array()}};
}

// The chest's record as its page hands it back, renamed and moved.
Json edited(const item& obj, const std::string& name, Tile at) {
    // Works on a copy, so the live object's record stays as it was until rebuild is called. The id
    // is kept.
    Json d = *obj.dict;
    d["name"] = name;
    d["coords"] = {at[0], at[1]};
    return d;
}

TEST_F(Registry, a_hand_over_with_an_empty_slot_is_refused_naming_it) {
    BuilderKit kit = builder::handed();
    kit.play_scene = nullptr;
    try {
        builder::attach(kit);
        FAIL() << "accepted a hand-over without play_scene";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "my_builder wasn't handed what it expects. Missing: play_scene. Unexpected: nothing.");
    }
    // Taking the kit again gives a full one: only the two slots emptied next are reported, so the
    // refused kit did not replace the one in use. The names come back as talk, chest, although
    // chest is emptied first.
    kit = builder::handed();
    kit.chest = nullptr;
    kit.talk = nullptr;
    EXPECT_EQ(builder::missing_names(kit), (std::vector<std::string>{"talk", "chest"}));
    EXPECT_TRUE(builder::missing_names(builder::handed()).empty());
}

TEST_F(Registry, finds_the_kind_of_an_object_by_the_list_that_holds_it) {
    add_map("Hall");
    chest& box = make_chest("box", 0, {1, 1});
    item& person = builder::classes().at("npc")(make_record(
        {{"name", "Ada"}, {"id", "ada"}, {"world", 0}, {"coords", {2, 2}}, {"types", {"chatty"}}, {"talk", Json::array()},
         {"inv", nullptr}}));
    EXPECT_EQ(builder::kind_of(&box), std::optional<std::string>("chest"));
    EXPECT_EQ(builder::kind_of(&person), std::optional<std::string>("npc"));
    builder::drop(box);
    EXPECT_EQ(builder::kind_of(&box), std::nullopt);
    EXPECT_FALSE(item_list.contains(&box));
    builder::drop(box);  // in no list: nothing happens
    builder::drop(person);
    // The cast reads the person after the drop, so this relies on drop taking the object out of
    // the lists without destroying it.
    EXPECT_FALSE(all_npcs.contains(dynamic_cast<npc*>(&person))) << "a deleted person must not come back";
    EXPECT_THROW(builder::registry("door"), std::out_of_range);
}

TEST_F(Registry, lists_assets_by_map_then_name_ignoring_case_keeping_list_order_for_equals) {
    add_map("First");
    add_map("Second");
    // Zed is made first but stands on the second map, so it must come last. With letter case
    // counted, "Bee" would sort before "apple". "Bee" and "bee" tie on map and name, so they stay
    // in the order they were made.
    make_chest("Zed", 1, {1, 1});
    make_chest("Bee", 0, {1, 2}, "b1");
    make_chest("apple", 0, {1, 3});
    make_chest("bee", 0, {1, 4}, "b2");
    std::vector<std::string> all;
    for (item* x : builder::assets_on("chest")) all.push_back(builder::label(*x, true));
    EXPECT_EQ(all, (std::vector<std::string>{"apple, 1, 3, in First", "Bee, 1, 2, in First", "bee, 1, 4, in First",
                                             "Zed, 1, 1, in Second"}));
    EXPECT_EQ(builder::assets_on("chest", &world_list[1]).size(), 1u);
    EXPECT_TRUE(builder::assets_on("exit", &world_list[0]).empty());
    EXPECT_EQ(chest_list[0].name, "Zed") << "the live list is not reordered";
}

TEST_F(Registry, a_rebuilt_exit_keeps_its_place_in_the_exits_and_opens_its_tile) {
    grid_map& hall = add_map("Hall", {{"walls", Json::parse(R"([["stone", [0, 20, 5, 5]]])")}});
    // The exits e0 to e4 stand at 0, 1 to 4, 1. Making them adds no wall holes: after the rebuild
    // below, the map lists only the moved exit's tile.
    for (int i = 0; i < 5; ++i) make<gravindor::exit>(exit_record("e" + std::to_string(i), {i, 1}));
    item& third = all_exits[2];
    Json edited = *third.dict;
    edited["coords"] = {7, 5};
    edited["name"] = "the new door";
    item& made = builder::rebuild(third, edited);
    // The new exit takes over slot 2 among the exits, but in item_list it goes to the end.
    EXPECT_EQ(&all_exits[2], &made);
    EXPECT_EQ(all_exits.size(), 5u);
    EXPECT_EQ(&item_list[item_list.size() - 1], &made);
    EXPECT_FALSE(item_list.contains(&third));
    EXPECT_EQ(hall.info->at("wall_holes"), Json::parse("[[7, 5]]"));
    builder::register_item_wall_hole(made);
    EXPECT_EQ(hall.info->at("wall_holes").size(), 1u) << "listed once";
}

TEST_F(Registry, a_rebuilt_person_keeps_the_place_in_the_roster_the_export_writes) {
    add_map("Hall");
    for (const char* id : {"a", "b", "c"})
        builder::classes().at("npc")(make_record({{"name", id}, {"id", id}, {"world", 0}, {"coords", {1, 1}},
                                                     {"types", {"chatty"}}, {"talk", Json::array()}, {"inv", nullptr}}));
    Json edited = *npc_list[1].dict;
    edited["name"] = "Bea";
    item& made = builder::rebuild(npc_list[1], edited);
    // The edited person must hold the middle slot in npc_list and in all_npcs alike, not move to
    // the end.
    EXPECT_EQ(&npc_list[1], &made);
    ASSERT_EQ(all_npcs.size(), 3u);
    EXPECT_EQ(all_npcs[1].name, "Bea");
}

TEST_F(Registry, a_replaced_or_deleted_person_leaves_no_copy_in_any_list_that_held_it) {
    add_map("Hall");
    item& first = builder::classes().at("npc")(make_record({{"name", "Ola"}, {"id", "ola"}, {"world", 0},
                                                                {"coords", {1, 1}}, {"types", {"chatty"}},
                                                                {"talk", Json::array()}, {"inv", nullptr}}));
    Json edited = *first.dict;
    edited["name"] = "Ola the Elder";
    item& made = builder::rebuild(first, edited);
    const auto count = [](const auto& list, const std::string& id) {
        // Counts by id, not by address, because the old and the new person are different objects
        // that share the id "ola". A leftover old one would make the count 2.
        return std::count_if(list.begin(), list.end(), [&](const npc* n) { return n->id == id; });
    };
    EXPECT_EQ(count(npc_list, "ola"), 1);
    EXPECT_EQ(count(all_npcs, "ola"), 1);
    EXPECT_EQ(count(chatty_list, "ola"), 1);
    EXPECT_EQ(std::count(item_list.begin(), item_list.end(), &first), 0);
    builder::drop(made);
    EXPECT_EQ(count(npc_list, "ola") + count(all_npcs, "ola") + count(chatty_list, "ola"), 0);
    EXPECT_FALSE(item_list.contains(&made));
}

TEST_F(Registry, a_thing_replaced_with_no_3d_view_up_is_replaced_all_the_same) {
    ASSERT_FALSE(view3d::engine);
    grid_map& hall = add_map("Hall");
    chest& box = make_chest("box", 0, {1, 1});
    item& made = builder::rebuild(box, edited(box, "strongbox", {1, 1}));
    EXPECT_EQ(made.name, "strongbox");
    // The tile is added even though the chest was only renamed and did not move.
    EXPECT_EQ(hall.field("wall_holes"), Json::parse("[[1, 1]]"));
}

// Runs the same fixture with a 3D view up, which gives the test a renderer and the means to build
// a map's copy and ask whether it is there.
class RegistryIn3d : public ViewUp<Registry> {};

// The view's drop cannot fail (it finds the map's record and lets its nodes go), so the designer's
// edit always stands: the replaced thing in the lists, its tile among its map's wall holes, and the
// view's next copy of that map built with the hole. A window open before its renderer is made
// drops nothing.
TEST_F(RegistryIn3d, replacing_a_thing_has_the_3d_view_build_its_map_again_with_the_edit) {
    // The view builds a map with a border only.
    grid_map& hall = add_map("Hall", {{"border", "wall"}});
    grid_map& yard = add_map("Yard", {{"border", "wall"}});
    chest& box = make_chest("box", 0, {1, 1});
    build(hall);
    build(yard);
    // The chest already stands on 1, 1, yet the copy has no hole there. Without this check,
    // finding the hole at the end would not prove that the rebuild put it there.
    ASSERT_FALSE(renderer->maps.at(&hall)->info->holes.contains({1, 1}));
    item& made = builder::rebuild(box, edited(box, "strongbox", {1, 1}));
    // The copy is only discarded here. A new one appears when the map is next built.
    EXPECT_FALSE(built(hall));
    EXPECT_TRUE(built(yard)) << "the map nobody changed keeps its copy";
    EXPECT_EQ(made.name, "strongbox");
    EXPECT_TRUE(item_list.contains(&made));
    EXPECT_EQ(hall.field("wall_holes"), Json::parse("[[1, 1]]"));
    build(hall);
    EXPECT_TRUE(renderer->maps.at(&hall)->info->holes.contains({1, 1}));

    delete renderer;
    // Deleting the renderer must also clear the engine's pointer to it. The rebuild below then
    // runs with an engine but no renderer.
    ASSERT_FALSE(view3d::engine->renderer);
    item& again = builder::rebuild(made, edited(made, "strongbox", {2, 2}));
    EXPECT_EQ(again.coords(), (Tile{2, 2}));
    // Moving the chest adds the new tile and leaves the earlier hole in the list.
    EXPECT_EQ(hall.field("wall_holes"), Json::parse("[[1, 1], [2, 2]]"));
}

TEST_F(Registry, the_shared_tables_hold_what_the_pages_offer) {
    struct Count {
        const char* key;
        std::size_t sounds;
    };
    const Count counts[] = {{"basic", 2}, {"water", 2}, {"swamp", 2}, {"wood", 10}, {"snow", 2},
                            {"forest", 10}, {"stone", 10}, {"grass", 10}, {"sand", 6}};
    // Must hold before the loop, which indexes the table by the positions in counts and so checks
    // its order as well.
    ASSERT_EQ(builder::foot_dict().size(), std::size(counts));
    for (std::size_t i = 0; i < std::size(counts); ++i) {
        EXPECT_EQ(builder::foot_dict()[i].key, counts[i].key);
        EXPECT_EQ(builder::foot_dict()[i].sounds.size(), counts[i].sounds) << counts[i].key;
    }
    EXPECT_EQ(builder::foot_dict()[7].sounds.back(), "sfx/footsteps/grass 10.ogg");
    EXPECT_EQ(builder::foot_dict()[8].sounds.front(), "sfx/footsteps/sand/sand 1.ogg");
    // Entry 2 is swamp, yet its sounds are answered with water, entry 1. Going from a surface to
    // its sounds and back therefore doesn't always give the same key.
    EXPECT_EQ(builder::surface_of(Json(builder::foot_dict()[2].sounds)), std::optional<std::string>("water"));
    EXPECT_EQ(builder::surface_label("wood"), "Wooden floor");
}

}  // namespace
}  // namespace builder_test
