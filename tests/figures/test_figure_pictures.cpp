// Figures drawn by the 3D view off screen, each on a plain floor under the world shader's sun, into
// contact sheets for a person to look at: build/pictures/figures.png (the demo world's people),
// figure_looks.png (the creatures and a spread of bodies, garments, shields and weapons) and
// heads.png (every hair style, beard, hat and the crown, close up), and each held item and shield
// alone (figure_held.png, figure_shields.png), since at rest a held item runs up inside the arm. The
// materials take the painted prop textures, as the renderer's cache would hand them out.
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>

#include "base/game_clock.h"
#include "npcs/avatar.h"
#include "figures/avatar_figure.h"
#include "figures/avatar_figure_node.h"
#include "props/art.h"
#include "tests/support/demo_people.h"
#include "tests/support/gl_display.h"
#include "tests/support/picture_sheet.h"
#include "tests/support/scratch_folder.h"
#include "view3d/mesh_node.h"
#include "view3d/renderer.h"
#include "view3d/view3d.h"
#include "view3d/world_shader.h"
#include "window/raster.h"
#include "tests/figures/figure_support.h"

namespace {

const osg::Vec3 kBackground(0.18f, 0.2f, 0.25f);

struct Entry {
    std::string label;
    Json look;
    // Poses the figure before it is drawn (none: the rest pose).
    std::function<void(avatar::Figure&)> pose = {};
    // A joint's mesh alone instead of the whole figure (none: the sheet's choice).
    std::string part = {};
    // Where the eye is from the figure, in the world: the front and a little to its right unless said.
    osg::Vec3d eye = {-0.35, 0.9, 0.3};
};

// One sheet: cells of w x h, each a figure on a floor seen from its front right, framed on the whole
// figure or on its head; or, given a joint's name, that joint's mesh alone, framed on it.
class Sheet {
  public:
    Sheet(int w, int h, bool heads, std::string part = "", int cols = 0)
        : w_(w), h_(h), heads_(heads), part_(std::move(part)), cols_(cols) {}

    void draw(const std::vector<Entry>& entries, const std::string& file) {
        test_support::ScratchFolder folder{"figures3d"};
        // The sun comes from above and in front of the figures, which face +y.
        osg::ref_ptr<osg::Group> world =
            test_support::sheet_world({w_, h_}, "figures", kBackground, {0.35f, -0.75f, -0.8f});
        ASSERT_TRUE(world);
        view3d::Engine& eng = *view3d::engine;

        const view3d::MaterialTextures textures = test_support::painted_prop_textures();

        const int cols = cols_ ? cols_ : heads_ ? 8 : 9, rows = int(entries.size() + cols - 1) / cols;
        raster::Surface pic = raster::make_surface(cols * w_, rows * h_, false);
        raster::fill(pic.get(), raster::rgb(20, 22, 28));
        ASSERT_EQ(TTF_Init(), 0);
        TTF_Font* font = TTF_OpenFont(test_support::font_path().c_str(), 12);
        ASSERT_NE(font, nullptr);

        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            SCOPED_TRACE(e.label);
            avatar::Figure fig(e.look, e.label);
            if (e.pose) e.pose(fig);
            const avatar::FigureNode node(fig, textures);
            const std::string& part = e.part.empty() ? part_ : e.part;
            props::Builder ground;
            ground.box("plain", -1.2, 1.2, -1.2, 1.2, -0.02, 0, {0.46, 0.45, 0.42});
            world->removeChildren(0, world->getNumChildren());
            osg::Vec3d centre;
            double radius = 1.0;
            if (!part.empty()) {
                // Turned to face +y like a whole figure, so the sun and the eye fall on its front: a held
                // item's front is -y of its frame, a shield's face -x.
                view3d::Node alone(part);
                alone.osg()->addChild(view3d::mesh_node(fig.joint(part).mesh, part, textures));
                alone.set_h(part == "shield" ? -90 : 180);
                world->addChild(alone.osg());
                const osg::BoundingSphere bound = alone.osg()->getBound();
                centre = bound.center();
                radius = bound.radius();
            } else {
                world->addChild(view3d::mesh_node(ground, "floor", textures));
                world->addChild(node.root.osg());
            }
            if (!part.empty()) {
            } else if (heads_) {
                // Room above the head for the tall hats.
                centre = node.joint("head").world_pos() + osg::Vec3d(0, 0, 0.07 * fig.s + 0.25 * fig.s);
                radius = 0.45 * fig.s;
            } else {
                const osg::BoundingSphere bound = node.root.osg()->getBound();
                centre = bound.center();
                radius = bound.radius();
            }
            // Figures are tall and thin: the bounding sphere fits the view's height, not its width.
            const double vfov = 30, aspect = double(w_) / h_;
            const double fit =
                std::sin(vfov / 2 * M_PI / 180) * (heads_ || !part.empty() ? std::min(1.0, aspect) : 1.0);
            // From the front and a little to the figure's right, where it holds things.
            osg::Vec3d towards_eye = e.eye;
            if (heads_) towards_eye.z() = 0.2;
            towards_eye.normalize();
            eng.camera()->setProjectionMatrixAsPerspective(vfov, aspect, 0.05, 100);
            eng.camera()->setViewMatrixAsLookAt(centre + towards_eye * (radius / fit * 1.1), centre,
                                                {0, 0, 1});

            std::shared_ptr<SDL_Surface> frame = eng.grab_frame();
            ASSERT_EQ(frame->w, w_);
            EXPECT_GT(test_support::drawn_pixels(frame.get(), kBackground),
                      w_ * h_ / (part.empty() ? 15 : 150));
            raster::blit(pic.get(), frame.get(), int(i % cols) * w_, int(i / cols) * h_);
            raster::Surface label = raster::render_text(font, e.label, raster::rgb(235, 235, 225));
            raster::blit(pic.get(), label.get(), int(i % cols) * w_ + 4,
                         int(i / cols) * h_ + 3 + int(i % 2) * 14);
        }
        TTF_CloseFont(font);
        TTF_Quit();
        test_support::save_picture(pic.get(), file);
        view3d::stop();
    }

  private:
    int w_, h_;
    bool heads_;
    std::string part_;
    int cols_;
};

using figure_test::rec;

}  // namespace

TEST(FigurePictures, the_demo_worlds_people_for_a_person_to_look_at) {
    std::vector<Entry> entries;
    for (const auto& p : demo_world::people()) entries.push_back({p.name, p.look});
    Sheet(200, 300, false).draw(entries, "figures.png");
}

TEST(FigurePictures, creatures_and_a_spread_of_looks_for_a_person_to_look_at) {
    std::vector<Entry> entries;
    for (const auto& p : demo_world::creatures()) entries.push_back({p.name, p.look});
    for (const char* preset :
         {"queen",  "nomad",  "veiled lady", "sultana", "desert guard", "royal guard", "smith",   "merchant",
          "brewer", "priest", "druid",       "elder",   "granny",       "child",       "fighter", "mage",
          "healer", "thief",  "archer",      "caller",  "necromancer",  "bandit"})
        entries.push_back({preset, avatar::look_from(Json{{"preset", preset}}, preset)});
    const std::pair<const char*, const char*> gear[] = {
        {"buckler, dagger",
         R"({"preset": "fighter", "shield": {"kind": "buckler"}, "holds": {"kind": "dagger"}})"},
        {"round, axe",
         R"({"preset": "fighter", "shield": {"kind": "round", "colour": [0.6, 0.45, 0.3]}, "holds": {"kind": "axe"}})"},
        {"kite, mace",
         R"({"preset": "fighter", "shield": {"kind": "kite", "colour": [0.2, 0.3, 0.7]}, "holds": {"kind": "mace"}})"},
        {"tower, hammer",
         R"({"preset": "guard", "shield": {"kind": "tower", "colour": [0.7, 0.7, 0.7]}, "holds": {"kind": "hammer"}})"},
        {"glowing wand", R"({"preset": "mage", "holds": {"kind": "wand", "glow": true}})"},
        {"crossbow", R"({"preset": "archer", "holds": {"kind": "crossbow"}})"},
        {"trident", R"({"preset": "nomad", "holds": {"kind": "trident"}})"},
        {"greatsword", R"({"preset": "royal guard", "holds": {"kind": "sword", "size": 1.35}})"},
        {"slim woman, jacket",
         R"({"build": "slim", "female": true, "top": {"kind": "jacket", "colour": [0.2, 0.5, 0.3], "under": [0.9, 0.9, 0.8]}})"},
        {"broad, bare legs",
         R"({"build": "broad", "legs": {"kind": "bare"}, "top": {"kind": "tunic", "colour": [0.7, 0.3, 0.2]}})"},
        {"ragged legs",
         R"({"legs": {"kind": "ragged", "colour": [0.3, 0.3, 0.5]}, "top": {"kind": "rags", "colour": [0.5, 0.4, 0.3], "tatter": 0.8}})"},
        {"tall, belt, satchel",
         R"({"height": 2.8, "belt": [0.4, 0.25, 0.1], "satchel": [0.5, 0.35, 0.2], "scarf": [0.8, 0.2, 0.2]})"},
    };
    for (const auto& [label, data] : gear) entries.push_back({label, avatar::look_from(rec(data), label)});
    Sheet(200, 300, false).draw(entries, "figure_looks.png");
}

TEST(FigurePictures, every_hair_style_beard_hat_and_the_crown_close_up) {
    std::vector<Entry> entries;
    auto add = [&](const std::string& label, const std::string& data) {
        entries.push_back({label, avatar::merge(avatar::DEFAULT, rec(data.c_str()))});
    };
    for (const std::string style : {"short", "cropped", "long", "ponytail", "bald"})
        add("hair " + style, R"({"hair": {"style": ")" + style + R"(", "colour": [0.55, 0.32, 0.15]}})");
    add("long, weary", R"({"hair": {"style": "long", "colour": [0.9, 0.9, 0.88]}, "posture": "weary"})");
    for (const std::string style : {"stubble", "full", "scraggly"})
        add("beard " + style, R"({"beard": {"style": ")" + style + R"(", "colour": [0.35, 0.22, 0.12]}})");
    for (const std::string kind :
         {"helm", "cap", "hood", "pointed", "straw", "horns", "coif", "turban", "veil"})
        add("hat " + kind, R"({"hat": {"kind": ")" + kind + R"(", "colour": [0.3, 0.45, 0.7]}})");
    add("crown", R"({"crown": [0.84, 0.69, 0.24], "hair": {"style": "long", "colour": [0.43, 0.24, 0.14]}})");
    add("crown, accent, helm",
        R"({"crown": [0.84, 0.69, 0.24], "accent": [0.3, 1, 0.5], "hat": {"kind": "helm", "colour": [0.6, 0.6, 0.65]}})");
    add("scar, blue eyes", R"({"scar": true, "eyes": [0.2, 0.4, 0.85]})");
    add("skeleton", R"({"skeleton": true, "skin": [0.88, 0.86, 0.78], "eyes_glow": [1, 0.47, 0.24]})");
    Sheet(160, 160, true).draw(entries, "heads.png");
}

// The heads as the chase camera sees the hero and the companions, from behind and above, and the
// cap, coif and veil from the front and above: heads_behind.png.
TEST(FigurePictures, every_hair_style_from_behind_and_the_cap_coif_and_veil_from_above) {
    std::vector<Entry> entries;
    const osg::Vec3d behind{0.25, -0.9, 0.45}, above_front{-0.3, 0.8, 0.75};
    for (const std::string style : {"short", "cropped", "long", "ponytail"})
        entries.push_back(
            {"behind, " + style,
             avatar::merge(
                 avatar::DEFAULT,
                 rec((R"({"hair": {"style": ")" + style + R"(", "colour": [0.55, 0.32, 0.15]}})").c_str())),
             {},
             {},
             behind});
    for (const std::string kind : {"cap", "coif", "veil"})
        for (const auto& [where, eye] : {std::pair{"behind", behind}, std::pair{"front", above_front}})
            entries.push_back(
                {std::string(where) + ", " + kind,
                 avatar::merge(
                     avatar::DEFAULT,
                     rec((R"({"hat": {"kind": ")" + kind + R"(", "colour": [0.3, 0.45, 0.7]}})").c_str())),
                 {},
                 {},
                 eye});
    Sheet(160, 160, true).draw(entries, "heads_behind.png");
}

TEST(FigurePictures, every_held_item_and_shield_alone) {
    std::vector<Entry> items, shields;
    for (const char* kind : {"staff", "spear", "sword", "club", "bow", "dagger", "axe", "hammer", "mace",
                             "wand", "crossbow", "trident", "lantern"})
        items.push_back(
            {kind, avatar::merge(avatar::DEFAULT, Json{{"holds", {{"kind", kind}, {"glow", true}}}})});
    Sheet(160, 200, false, "held").draw(items, "figure_held.png");
    for (const char* kind : {"buckler", "round", "kite", "tower"})
        for (const Json& colour : {Json{0.55, 0.4, 0.25}, Json{0.25, 0.35, 0.7}})
            shields.push_back(
                {std::string(kind) + (colour[0] > 0.3 ? " wood" : " blue"),
                 avatar::merge(avatar::DEFAULT, Json{{"shield", {{"kind", kind}, {"colour", colour}}}})});
    Sheet(160, 200, false, "shield").draw(shields, "figure_shields.png");
}

namespace {

// Poses a figure as the 3D view would, fifty frames a second for `lead` seconds up to `now`, moving
// `speed` tiles a second, so every eased weight has settled; `each` sets its flags before every frame,
// and `casting` holds a spell's colour up. The stride follows the way walked, so only a longer or
// shorter walk changes where the legs are.
std::function<void(avatar::Figure&)> posed(double now, double speed = 0.0,
                                           std::function<void(avatar::Figure&)> each = {},
                                           std::optional<props::Colour> casting = std::nullopt,
                                           double lead = 2.0) {
    return [=](avatar::Figure& f) {
        const double dt = 0.02;
        for (double t = now - lead; t < now + dt / 2; t += dt) {
            if (each) each(f);
            f.pose(t, dt, speed * dt, casting);
        }
    };
}

Json holding(const std::string& kind, const char* preset = "minstrel") {
    return avatar::look_from(Json{{"preset", preset}, {"holds", {{"kind", kind}}}}, kind + " player");
}

const osg::Vec3d kSide{-1.0, 0.12, 0.15};  // from the figure's right

}  // namespace

TEST(FigurePictures, every_instrument_alone) {
    std::vector<Entry> entries;
    const osg::Vec3d above{-0.45, 0.75, 0.6};
    for (const auto& [kind, part] : std::vector<std::pair<std::string, std::string>>{
             {"guitar", "guitar"},
             {"flute", "flute"},
             {"ocarina", "ocarina"},
             {"panflute", "panflute"},
             {"violin", "violin"},
             {"violin", "bow"},
             {"cello", "cello"},
             {"cello", "bow"},
             {"harp", "harp"},
             {"harp", "stool"},
             {"trumpet", "trumpet"},
             {"horn", "horn"},
             {"drumsticks", "stick_hand_r"}}) {
        Entry e{part == kind ? kind : kind + " " + part, holding(kind)};
        e.part = part;
        e.eye = above;
        entries.push_back(e);
    }
    Sheet(200, 260, false, "", 7).draw(entries, "instruments.png");
}

TEST(FigurePictures, figures_in_each_pose) {
    const Json plain = avatar::look_from(Json{{"preset", "villager"}}, "Posed villager");
    auto dancer = [](int style) {
        return [style](avatar::Figure& f) {
            f.dancing = true;
            f.beat = 1.75;
            f.dance_style = style;
        };
    };
    // At 5.3 s a dancer of tempo 1.75 is between beats, its knees bent and its arms out.
    std::vector<Entry> entries = {
        {"standing", plain, posed(3.0)},
        {"walking", plain, posed(3.0, 1.6), {}, kSide},
        {"walking, front", plain, posed(3.4, 1.6)},
        {"weary walking", avatar::merge(plain, Json{{"posture", "weary"}}), posed(3.0, 1.2), {}, kSide},
        {"casting", plain, posed(3.0, 0.0, {}, props::Colour{0.4, 0.7, 1.0})},
        {"seated", avatar::merge(plain, Json{{"seated", true}}), posed(3.0), {}, kSide},
        {"dancing, low arms", plain, posed(5.3, 0.0, dancer(0))},
        {"dancing, arms up", plain, posed(5.3, 0.0, dancer(1))},
        {"dancing, arms out", plain, posed(5.3, 0.0, dancer(2))},
        {"bowing", plain, posed(3.0, 0.0, [](avatar::Figure& f) { f.bowing = true; }), {}, kSide},
    };
    for (const std::string kind : {"guitar", "flute", "ocarina", "panflute", "violin", "cello", "harp",
                                   "trumpet", "horn", "piano", "drumsticks", "voice"})
        entries.push_back({"playing " + kind, holding(kind),
                           posed(3.0, 0.0, [](avatar::Figure& f) { f.station = true; })});
    entries.push_back({"violinist, side", holding("violin"), posed(3.0), {}, kSide});
    entries.push_back({"cellist, side", holding("cello"), posed(3.0), {}, kSide});
    entries.push_back({"trumpeter, side", holding("trumpet"), posed(3.0), {}, kSide});
    entries.push_back({"flautist dancing", holding("flute"), posed(5.3, 0.0, dancer(1))});
    entries.push_back(
        {"guitarist bowing", holding("guitar"), posed(3.0, 0.0, [](avatar::Figure& f) { f.bowing = true; })});
    Sheet(200, 300, false, "", 9).draw(entries, "figure_poses.png");
}

TEST(FigurePictures, a_dancer_and_players_over_a_few_moments) {
    // Each row spans one cycle in eight steps: the dance's four beats, the violin's bow stroke, the
    // drummer's two strokes, the walk's stride.
    const Json plain = avatar::look_from(Json{{"preset", "villager"}}, "Dancing villager");
    std::vector<Entry> entries;
    for (int i = 0; i < 8; ++i) {
        const double now = 4.0 + i * (4 / 1.75) / 8;
        entries.push_back({"dance " + std::to_string(i), plain, posed(now, 0.0, [](avatar::Figure& f) {
                               f.dancing = true;
                               f.beat = 1.75;
                               f.dance_style = 1;
                           })});
    }
    for (int i = 0; i < 8; ++i)
        entries.push_back({"violin " + std::to_string(i), holding("violin"), posed(4.0 + i / 0.45 / 8)});
    for (int i = 0; i < 8; ++i)
        entries.push_back({"drums " + std::to_string(i), holding("drumsticks"),
                           posed(4.0 + i / 2.6 / 8, 0.0, [](avatar::Figure& f) { f.station = true; }), {}, kSide});
    for (int i = 0; i < 8; ++i)
        entries.push_back(
            {"walk " + std::to_string(i), plain, posed(4.0, 1.6, {}, std::nullopt, 2.0 + i * 0.125), {}, kSide});
    Sheet(160, 240, false, "", 8).draw(entries, "figure_moments.png");
}

// A brewer carries her lantern at her side; looked at from in front, its warm light shows between the
// posts of its iron frame, as a light and not as a dark box. The frame is written to
// build/pictures/held_lantern.png.
TEST(FigurePictures, a_held_lanterns_light_shows_from_the_front) {
    test_support::ScratchFolder folder{"figures3d"};
    const int w = 240, h = 240;
    osg::ref_ptr<osg::Group> world =
        test_support::sheet_world({w, h}, "lantern", kBackground, {0.35f, -0.75f, -0.8f});
    ASSERT_TRUE(world);
    view3d::Engine& eng = *view3d::engine;
    avatar::Figure fig(avatar::look_from(Json{{"preset", "brewer"}}, "Brewer"), "Brewer");
    fig.pose(3.0, 1.0 / 60, 0.0);
    const avatar::FigureNode node(fig, test_support::painted_prop_textures());
    node.sync(fig);
    world->addChild(node.root.osg());
    const osg::Vec3d lamp = node.joint("held").world_pos() + osg::Vec3d(0, 0, -0.13 * fig.s);
    eng.camera()->setProjectionMatrixAsPerspective(30, 1.0, 0.05, 100);
    eng.camera()->setViewMatrixAsLookAt(lamp + osg::Vec3d(-0.2, 1.0, 0.15), lamp, {0, 0, 1});
    std::shared_ptr<SDL_Surface> frame = eng.grab_frame();
    test_support::save_picture(frame.get(), "held_lantern.png");
    int warm = 0;
    for (int y = 0; y < frame->h; ++y)
        for (int x = 0; x < frame->w; ++x) {
            const auto* p = static_cast<const unsigned char*>(frame->pixels) + y * frame->pitch + x * 3;
            // The lantern's light, (1.0, 0.8, 0.4), drawn unlit: far warmer than any skin or cloth near it.
            if (p[0] > 200 && p[1] > 160 && p[2] < 140 && p[0] - p[2] > 90) ++warm;
        }
    EXPECT_GT(warm, w * h / 200);
    view3d::stop();
}
