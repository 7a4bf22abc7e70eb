// Creatures drawn by the 3D view off screen, each on a plain floor under the world shader's sun, into
// contact sheets for a person to look at: build/pictures/creatures.png (every monster of the demo
// world as the fight shows it, then every base type) and creature_moves.png (walking and striking
// moments). The materials take the painted prop textures, as the renderer's cache would hand them out.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "figures/creatures_node.h"
#include "npcs/avatar.h"
#include "figures/creatures.h"
#include "tests/support/picture_sheet.h"
#include "tests/support/gl_display.h"
#include "tests/support/picture_sheet.h"
#include "tests/support/scratch_folder.h"
#include "view3d/mesh_node.h"
#include "view3d/view3d.h"

namespace {

const osg::Vec3 kBackground(0.18f, 0.2f, 0.25f);

struct Entry {
    std::string label;
    std::string name;  // the monster's name, handed to the factory
    // Sets the creature's moment before it is posed once (none: at rest, a quarter second in).
    std::function<void(creatures::Creature&)> moment = {};
    std::string family = {};  // its family's key in the monster table
    std::optional<creatures::Colour> colour = {};  // its record's own body colour
};

void draw_sheet(const std::vector<Entry>& entries, const std::string& file, int cols) {
    const int w = 220, h = w;
    test_support::ScratchFolder folder{"creatures3d"};
    osg::ref_ptr<osg::Group> world =
        test_support::sheet_world({w, h}, "creatures", kBackground, {0.35f, -0.75f, -0.8f});
    ASSERT_TRUE(world);
    view3d::Engine& eng = *view3d::engine;
    const view3d::MaterialTextures textures = test_support::painted_prop_textures();

    test_support::LabelledSheet pic(entries.size(), cols, w);

    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        SCOPED_TRACE(e.label);
        testing::internal::CaptureStderr();  // the names without a base type say so
        creatures::Creature c = creatures::make_for_fight(e.name, 1.0, 1, e.family, e.colour);
        testing::internal::GetCapturedStderr();
        if (e.moment)
            e.moment(c);
        else
            c.pose(0.25, 1 / 60.0, 0.0);
        const creatures::CreatureNode node(c, textures);
        props::Builder ground;
        ground.box("plain", -2.5, 2.5, -2.5, 3.5, -0.02, 0, {0.46, 0.45, 0.42});
        world->removeChildren(0, world->getNumChildren());
        world->addChild(view3d::mesh_node(ground, "floor", textures));
        world->addChild(node.root.osg());
        const osg::BoundingSphere bound = node.root.osg()->getBound();
        const double vfov = 30;
        const double fit = std::sin(vfov / 2 * M_PI / 180);
        // From the front and a little to the creature's right and above it.
        osg::Vec3d towards_eye(-0.55, 1.0, 0.45);
        towards_eye.normalize();
        eng.camera()->setProjectionMatrixAsPerspective(vfov, double(w) / h, 0.05, 200);
        eng.camera()->setViewMatrixAsLookAt(bound.center() + towards_eye * (bound.radius() / fit * 1.05),
                                            bound.center(), {0, 0, 1});
        std::shared_ptr<SDL_Surface> frame = eng.grab_frame();
        ASSERT_EQ(frame->w, w);
        EXPECT_GT(test_support::drawn_pixels(frame.get(), kBackground), w * h / 15);
        pic.put(i, frame.get(), e.label);
    }
    pic.save(file);
    view3d::stop();
}

}  // namespace

TEST(CreaturePictures, every_demo_monster_and_every_base_type_for_a_person_to_look_at) {
    std::ifstream in(std::filesystem::path(GRAVINDOR_SOURCE_DIR) / "content/world/assets/monsters.json");
    ASSERT_TRUE(in);
    const Json table = Json::parse(in);
    std::vector<Entry> entries;
    for (auto family = table.begin(); family != table.end(); ++family)
        for (const Json& m : family.value()) {
            const std::string name = m.at("name").get<std::string>();
            entries.push_back({name, name, {}, family.key(), creatures::record_colour(m)});
        }
    for (const auto& [key, c] : creatures::GROUND) entries.push_back({"[" + key + "]", key});
    for (auto it = avatar::CREATURE_LOOKS.begin(); it != avatar::CREATURE_LOOKS.end(); ++it)
        entries.push_back({"[" + it.key() + "]", it.key()});
    draw_sheet(entries, "creatures.png", 8);
}

TEST(CreaturePictures, walking_and_striking_moments_for_a_person_to_look_at) {
    const auto at = [](double now, double atk, double walk = 0.0, double phase = 0.0) {
        return [=](creatures::Creature& c) {
            c.set_atk(atk);
            if (c.rig) {
                c.rig->walk = walk;
                c.rig->phase = phase;
                c.rig->anim(now, 0.0);
            } else {
                c.pose(now, 1 / 60.0, 0.0);
            }
        };
    };
    const std::vector<Entry> entries = {
        {"wolf trotting", "wolf", at(0.3, 0.0, 1.0, 0.5)},   {"wolf biting", "wolf", at(0.3, 0.5)},
        {"rat trotting", "rat", at(0.3, 0.0, 1.0, 1.4)},     {"bat wings up", "bat", at(M_PI / 22 * 3, 0.0)},
        {"bat swooping", "bat", at(0.3, 0.5)},               {"bird wings down", "bird", at(M_PI / 18, 0.0)},
        {"jelly squashing", "jelly", at(0.3, 0.5)},          {"jelly hopping", "jelly", at(0.3, 0.75)},
        {"ghost swooping", "ghost", at(0.3, 0.5)},           {"wyrm lunging", "wyrm", at(0.3, 0.5)},
        {"cobra rearing", "cobra", at(0.3, 0.0)},            {"cobra striking", "cobra", at(0.3, 0.5)},
        {"sea serpent humps", "sea serpent", at(1.2, 0.0)},  {"dragon wings up", "dragon", at(1.6, 0.0)},
        {"spider walking", "spider", at(0.3, 0.0, 1.0, 1.1)}, {"scorpion stinging", "scorpion", at(0.3, 0.5)},
        {"plant gaping", "plant", at(0.3, 0.5)},             {"mushroom bowing", "mushroom", at(0.3, 0.5)},
        {"eye swelling", "eyeball", at(0.3, 0.5)},           {"knight wind-up", "knight", at(0.3, 0.35)},
        {"knight blow", "knight", at(0.3, 0.7)},             {"troll blow", "troll", at(0.3, 0.9)},
    };
    draw_sheet(entries, "creature_moves.png", 6);
}
