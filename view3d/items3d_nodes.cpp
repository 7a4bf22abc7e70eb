// Which kind a thing is drawn as, its build key and its node; the shapes of exits and the way a door
// faces out of its wall.

#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

#include "world/containers.h"
#include "base/state_record.h"
#include "npcs/npc.h"
#include "base/pyrules.h"
#include "world/world_objects.h"
#include "npcs/avatar.h"
#include "holiday/holiday_props.h"
#include "props/fixture_props.h"
#include "props/scenery.h"
#include "view3d/items3d.h"
#include "view3d/mesh_node.h"
#include "view3d/view3d.h"

namespace view3d {

using gravindor::item;

namespace {

// At Halloween everyone wears a mask; at Christmas seven in ten a hat, the same ones every time.
void seasonal_dress(Person& p, const std::string& season, int seed) {
    // At Christmas the seed's last digit decides: 22136 ends in 6 and gets a hat, 128 ends in 8
    // and goes without. The seeds from item_seed are never negative, so the remainder runs from 0
    // to 9. Any other season, or an empty one, changes nothing.
    if (season != "halloween" && !(season == "christmas" && seed % 10 < 7)) return;
    const holiday_props::Wearer w{p.fig->s, p.fig->dims.head_r, p.nodes->textures, p.nodes->joint("head")};
    if (season == "halloween")
        holiday_props::mask(w, seed);
    else
        holiday_props::santa_hat(w, seed);
}

std::string lower(std::string s) {
    // The cast matters: tolower is undefined for a negative char, which the bytes of accented
    // letters can be.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool has(const std::string& s, std::string_view word) { return s.find(word) != std::string::npos; }

// Null when the thing has no data. A pointer that is not null may still lead to something other
// than an object, so the users here that look up a field test is_object first.
const Json* data_of(const item& thing) { return thing.dict ? thing.dict.get() : nullptr; }

}  // namespace

// Id "well" on tile (3, 4) becomes "well@3,4". As item_seed hashes the id, the tiles of one thing
// can differ in their random details.
TileView::TileView(item& thing, std::array<int, 2> tile)
    : _item(&thing), coords(tile),
      id(id_of(thing) + "@" + std::to_string(tile[0]) + "," + std::to_string(tile[1])) {}

// The tile is copied as it is now; a view kept while its thing moves would go on giving the old
// one.
TileView::TileView(item& thing) : _item(&thing), coords(thing.coords()), id(id_of(thing)), whole(true) {}

std::string id_of(const item& thing) {
    if (auto* n = dynamic_cast<const gravindor::npc*>(&thing)) return n->id;
    if (auto* o = dynamic_cast<const gravindor::obstacle*>(&thing)) return o->id;
    if (auto* l = dynamic_cast<const gravindor::lockable_item*>(&thing)) return l->id;
    return {};
}

namespace {

// What each obstacle type is drawn as. The type is the word that already picks the thing's sounds
// and the readout's list it is told in, so what is seen never parts from what is heard and said.
// "none" draws nothing: a swamp tile is the swampy ground already under it.
const std::map<std::string, std::string, std::less<>> OBSTACLE_KINDS = {
    {"npc", "npc"},   {"sign", "sign"},   {"fountain", "fountain"}, {"cave", "rock"},
    {"tree", "tree"}, {"bush", "bush"},   {"woods", "bush"},        {"ice", "ice"},
    {"fog", "fog"},   {"flood", "water"}, {"guardian", "armour"},   {"swamp", "none"},
};

// Each thing of no known shape is named in the log once, not every frame it is in view.
std::set<std::string> unshaped_told;
const state_record::Register unshaped_told_state = GRAVINDOR_STATE(
    "view3d::(anonymous namespace)::", Lasts::process, Stage::reports, [] { unshaped_told.clear(); },
    unshaped_told);

// The whole line is what is remembered, so two things with the same name and the same reason share
// one entry in the log, while a thing whose type changes to another unknown one is named again.
void log_unshaped(const item& thing, const std::string& what) {
    const std::string line = "item " + thing.name + ": " + what + ", drawn as a crate";
    if (unshaped_told.insert(line).second) renderer_log(line);
}

}  // namespace

// The class is asked first, and only an obstacle is told apart by its type. An obstacle of type
// "npc" therefore gets the same kind as a real npc, without being of that class; build_item_node
// has to allow for that.
std::string item_kind(const item& thing) {
    if (dynamic_cast<const gravindor::npc*>(&thing)) return "npc";
    if (dynamic_cast<const gravindor::chest*>(&thing)) return "chest";
    if (dynamic_cast<const gravindor::exit*>(&thing)) return "exit";
    auto* o = dynamic_cast<const gravindor::obstacle*>(&thing);
    if (!o) {
        log_unshaped(thing, "no shape for its class");
        return "crate";
    }
    // The type must match a key of the table exactly, capitals included. "none" is an ordinary
    // result here, not a failure, and is not logged.
    if (auto it = OBSTACLE_KINDS.find(o->type); it != OBSTACLE_KINDS.end()) return it->second;
    log_unshaped(thing, "no shape for the type \"" + o->type + "\"");
    return "crate";
}

// A CRC gives the same seed in every run, which std::hash does not promise, so a thing keeps its
// looks between sessions. Only the low 16 bits stay: 0x12345678 becomes 0x5678, or 22136. Renaming
// the thing changes its seed.
int item_seed(const TileView& x) { return static_cast<int>(py::crc32(x._item->name + x.id) & 65535u); }

std::string exit_type_text(const item& thing) {
    auto* e = dynamic_cast<const gravindor::exit*>(&thing);
    if (!e) return {};
    const Json& t = e->type;
    // A type stored as "cave" and one stored as ["cave", 2] both give "cave"; an empty list, a
    // number or a list that starts with a number gives empty text, for which placeholder_exit goes
    // by the name alone.
    if (t.is_string()) return t.get<std::string>();
    if (t.is_array() && !t.empty() && t[0].is_string()) return t[0].get<std::string>();
    return {};
}

// Only the fields that matter for the kind are filled; the rest stay empty on both sides of the
// comparison and so never cause a rebuild. Something new that build_item_node reads has to be
// added here too, or a change of it won't show until the node is rebuilt for another reason.
BuildKey item_key(Renderer3D& r, const TileView& x, const std::string& kind) {
    const item& thing = *x._item;
    BuildKey k;
    k.kind = kind;
    k.name = thing.name;
    const Json* d = data_of(thing);
    if (kind == "npc") {
        // With the season in the key, people are built again when it begins or ends. The hook may
        // be unset, which counts as no season.
        k.season = r.seasons.mode ? r.seasons.mode() : std::nullopt;
        if (d && d->is_object()) {
            auto it = d->find("look");
            // Any change of the look, nested values too, changes its text.
            k.look = it == d->end() ? std::string("\x01no look") : it->dump();
        }
    } else if (kind == "chest" && d && d->is_object()) {
        auto it = d->find("style");
        // The marker starts with a control character, which dumped JSON never does, so a missing
        // style can't be mistaken for a stored one, not even for a stored null.
        k.style = it == d->end() ? std::string("\x01no style") : it->dump();
    } else if (kind == "exit") {
        // The whole type is written out, so a change further along a list also rebuilds the exit,
        // though its shape goes by the first element only.
        if (auto* e = dynamic_cast<const gravindor::exit*>(&thing)) k.exit_type = e->type.dump();
    }
    return k;
}

ItemNode build_item_node(Renderer3D& r, const TileView& x, const std::string& kind) {
    const item& thing = *x._item;
    const int seed = item_seed(x);
    const std::string& name = thing.name;
    // Holds the renderer by reference, so no copy of this function may be called after the
    // renderer is gone.
    const view3d::MaterialTextures textures = [&r](const std::string& mat) {
        return osg::ref_ptr<osg::Texture2D>(r.prop_tex(mat));
    };
    if (kind == "npc") {
        const Json* d = data_of(thing);
        // Stays null when the person has no stored look; look_from then has the name, types,
        // gender and age to go by.
        Json look_data;
        if (d && d->is_object())
            if (auto it = d->find("look"); it != d->end()) look_data = *it;
        std::vector<std::string> types;
        std::string gender;
        bool child = false;
        // An obstacle drawn as a person fails this cast and keeps the defaults: no types, no
        // gender, not a child.
        if (auto* n = dynamic_cast<const gravindor::npc*>(&thing)) {
            types = n->types;
            gender = n->gender;
            child = n->is_child;
        }
        const Json look = avatar::look_from(look_data, name, types, gender, child);
        ItemNode out;
        out.person.fig = std::make_unique<avatar::Figure>(look, name);
        // The nodes are made from the figure on the heap, whose address stays the same when the
        // Person is moved. Person declares them after the figure, so they are destroyed before it.
        out.person.nodes = std::make_unique<avatar::FigureNode>(*out.person.fig, textures);
        // Failing to dress someone costs only the costume: the error is logged and the person
        // still returned. An error from building the figure itself, above, goes on to the caller.
        try {
            const std::optional<std::string> season = r.seasons.mode ? r.seasons.mode() : std::nullopt;
            if (season) seasonal_dress(out.person, *season, seed);
        } catch (const std::exception& e) {
            renderer_log(std::string("seasonal dress: ") + e.what());
        }
        out.node = out.person.nodes->root;
        out.node.set_name(name);
        out.node.set_tag("fig", name);
        return out;
    }
    // Still empty after the branches below means that the kind has no shape of its own.
    std::optional<props::Builder> b;
    if (kind == "chest") {
        const Json* d = data_of(thing);
        // Without data, style_of is given a null value and picks the style from that.
        b = props::make("chest", 0.9, 0.62, 0.85, name, seed, Json{{"style", containers::style_of(d ? *d : Json())}});
    } else if (kind == "rock") {
        b = props::make("rock", 1.4, 1.2, 1.1, name, seed);
    } else if (kind == "sign") {
        b = props::make("sign", 0.9, 0.2, 1.6, name, seed);
    } else if (kind == "fountain") {
        b.emplace(seed);
        const props::Colour stone{0.7, 0.7, 0.72, 1};
        // The profile is a list of radius and height pairs: up the outside to 0.6, across the rim
        // from 0.95 to 0.8, then down to 0.5, which leaves the basin's rim standing 0.1 above its
        // inside. The second call is the column in the middle.
        b->lathe("stone", 0, 0, 0, {{0.95, 0}, {0.95, 0.6}, {0.8, 0.6}, {0.8, 0.5}}, stone, {.segs = 24});
        b->lathe("stone", 0, 0, 0, {{0.22, 0}, {0.22, 1.2}, {0.45, 1.3}, {0.1, 1.45}}, stone, {.segs = 16});
    } else if (kind == "exit") {
        b = placeholder_exit(x, seed);
    } else if (kind == "tree") {
        // The same round tree as the woods of the maps, each of its leaf colours by the seed.
        b = scenery::make_tree_round(seed % 4);
    } else if (kind == "bush") {
        b = thicket(seed);
    } else if (kind == "ice") {
        b.emplace(seed);
        b->blob("plain", 0, 0, 0, 0.5, 0.46, 0.95, {0.72, 0.86, 0.97, 1},
                {.rough = 0.12, .segs = 8, .rings = 5});
        b->blob("glow", -0.12, -0.1, 0.3, 0.3, 0.3, 0.5, {0.9, 0.97, 1.0, 0.35}, {.rough = 0.1, .segs = 8});
    } else if (kind == "fog") {
        b.emplace(seed);
        pyrandom::PyRandom rng(seed);
        for (int i = 0; i < 5; ++i) {
            // Drawn one by one, so the same seed lays the same bank whatever the compiler's order.
            const double cx = rng.uniform(-0.4, 0.4), cy = rng.uniform(-0.4, 0.4);
            const double rx = rng.uniform(0.5, 0.8), ry = rng.uniform(0.5, 0.8);
            // The layers start at 0.05, 0.3, 0.55, 0.8 and 1.05; the step of 0.25 is less than a
            // layer's 0.45, so they overlap into one bank.
            b->blob("glow", cx, cy, 0.05 + 0.25 * i, rx, ry, 0.45, {0.86, 0.88, 0.9, 0.3},
                    {.rough = 0.2, .segs = 10, .rings = 5});
        }
    } else if (kind == "water") {
        // Standing water from wall to wall of the tile, just over the floor.
        b.emplace(seed);
        b->box("plain", -0.5, 0.5, -0.5, 0.5, 0.0, 0.05, {0.16, 0.3, 0.42, 1}, {.sides = false});
        // A thin see-through film that begins at 0.05, just where the opaque water below it ends.
        b->box("glow", -0.5, 0.5, -0.5, 0.5, 0.05, 0.06, {0.55, 0.7, 0.85, 0.3}, {.sides = false});
    } else if (kind == "armour") {
        b = empty_armour(seed);
    }
    // "crate" has no branch above and ends here. So would "none", which means that a thing with
    // nothing to draw must not be passed in.
    if (!b) {
        b.emplace(seed);
        b->box("wood", -0.35, 0.35, -0.35, 0.35, 0, 0.7, {0.8, 0.6, 0.4, 1});
    }
    ItemNode out;
    out.node = view3d::Node(view3d::mesh_node(*b, name, textures).get());
    return out;
}

// ---- Obstacle shapes

props::Builder thicket(int seed) {
    pyrandom::PyRandom rng(seed);
    props::Builder b(seed);
    // The two smaller lumps are shades of this one colour, 0.82 darker and 1.1 lighter, so a bush
    // varies as a whole from seed to seed and its parts still match.
    const props::Colour leaf = props::vary({0.2, 0.42, 0.16}, rng, 0.05);
    b.blob("plain", 0, 0, 0, 0.55, 0.5, 0.75, leaf, {.rough = 0.25});
    b.blob("plain", 0.28, -0.2, 0, 0.35, 0.32, 0.5, fixture_props::shade(leaf, 0.82), {.rough = 0.25});
    b.blob("plain", -0.3, 0.15, 0, 0.32, 0.3, 0.55, fixture_props::shade(leaf, 1.1), {.rough = 0.25});
    return b;
}

props::Builder empty_armour(int seed) {
    props::Builder b(seed);
    const props::Colour iron{0.16, 0.16, 0.19};
    const props::Colour dark = fixture_props::shade(iron, 0.7);
    // Each side is mirrored through s. The legs, centred at 0.08 and 0.08 to either side, meet in
    // the middle; the arms begin at 0.25, just clear of the chest, which ends at 0.24.
    for (int s : {-1, 1}) {
        b.box("metal", 0.08 * s - 0.08, 0.08 * s + 0.08, -0.1, 0.1, 0, 0.9, dark);
        b.box("metal", 0.32 * s - 0.07, 0.32 * s + 0.07, -0.08, 0.08, 0.95, 1.55, iron);
        b.blob("metal", 0.3 * s, 0, 1.55, 0.14, 0.14, 0.12, dark,
               {.rough = 0, .segs = 8, .rings = 4, .flat_bottom = false});
    }
    b.box("metal", -0.24, 0.24, -0.14, 0.14, 0.9, 1.65, iron);
    b.lathe("metal", 0, 0, 1.65, {{0.15, 0}, {0.16, 0.22}, {0.1, 0.34}}, dark, {.segs = 10});
    // The green fire in the empty helm, seen through the eye slit.
    b.box("glow", -0.09, 0.09, -0.17, -0.15, 1.78, 1.82, {0.35, 1.0, 0.45, 0.9}, {.sides = false});
    return b;
}

// ---- Exits

props::Builder placeholder_exit(const TileView& x, int seed) {
    using props::Colour;
    // The order of the tests below decides. A tent's name beats any type, a known type beats the
    // word "iron", and what is left gets a wooden door. The name is compared in lower case, the
    // type as stored.
    const std::string type = exit_type_text(*x._item);
    const std::string name = lower(x._item->name);
    pyrandom::PyRandom rng(seed);
    props::Builder b(seed);
    const Colour stone{0.62, 0.6, 0.58};
    const Colour dark{0.03, 0.03, 0.05};
    const props::BoxOpts no_sides{.sides = false};
    auto shade = [](const Colour& c, double k) { return fixture_props::shade(c, k); };

    if (has(name, "flap") || has(name, "tent")) {
        const Colour cloth = props::vary({0.86, 0.78, 0.6}, rng, 0.04);
        b.box("plain", -0.42, -0.05, 0.28, 0.33, 0, 2.05, cloth, no_sides);
        b.box("plain", 0.05, 0.42, 0.28, 0.33, 0, 2.05, shade(cloth, 0.94), no_sides);
        b.box("plain", -0.05, 0.05, 0.3, 0.34, 0, 2.0, dark, no_sides);
        b.box("plain", -0.5, 0.5, 0.25, 0.36, 2.05, 2.25, shade(cloth, 0.9), no_sides);
        for (int s : {-1, 1}) {
            b.box("wood", 0.46 * s - 0.04, 0.46 * s + 0.04, 0.2, 0.28, 0, 2.3, {0.4, 0.28, 0.16});
            b.box("plain", 0.2 * s - 0.02, 0.2 * s + 0.02, 0.26, 0.28, 1.0, 1.06, {0.45, 0.3, 0.15}, no_sides);
        }
    } else if (has(type, "stairs")) {
        // Stairs whose type does not contain "up" are drawn going down.
        if (has(type, "up")) {
            // Each step runs from its own front edge to the back of the tile, so the higher ones
            // stand on no gap. The first starts at y = -0.5 and is 0.17 high, the sixth starts at
            // 0.3 and is 1.02 high.
            for (int i = 0; i < 6; ++i)
                b.box("stone", -0.46, 0.46, -0.5 + 0.16 * i, 0.5, 0, 0.17 * (i + 1), shade(stone, 0.8 + 0.04 * i));
        } else {
            for (int i = 0; i < 6; ++i)
                b.box("stone", -0.46, 0.46, -0.5, -0.5 + 0.16 * (i + 1), 0, 0.02, shade(stone, 0.7 - 0.09 * i),
                      no_sides);
            b.box("plain", -0.4, 0.4, -0.5, 0.5, 0.012, 0.014, dark, no_sides);
            b.box("stone", -0.5, -0.4, -0.5, 0.5, 0, 0.12, stone);
            b.box("stone", 0.4, 0.5, -0.5, 0.5, 0, 0.12, stone);
        }
    } else if (type == "cave") {
        b.blob("stone", 0, 0.1, 0, 0.62, 0.55, 1.1, {0.46, 0.43, 0.4}, {.rough = 0.18});
        // The rock's front lies near y = 0.1 - 0.55 = -0.45, so the dark mouth, reaching to -0.52,
        // stands out of it and can be seen.
        b.box("plain", -0.28, 0.28, -0.52, -0.46, 0, 0.85, dark, no_sides);
    } else if (type == "tree") {
        b.lathe("plain", 0, 0.1, 0, {{0.55, 0}, {0.42, 1.2}, {0.46, 2.6}, {0.3, 3.0}}, {0.38, 0.24, 0.13},
                {.segs = 10});
        // The trunk's front is at y = -0.45 on the ground and, as it narrows, at -0.32 at height
        // 1.2; the opening reaches to -0.46 and so stays in front of it all the way up.
        b.box("plain", -0.22, 0.22, -0.46, -0.34, 0, 1.2, dark, no_sides);
    } else if (type == "bush") {
        b.blob("plain", 0, 0, 0, 0.62, 0.55, 0.7, {0.2, 0.55, 0.18}, {.rough = 0.2});
        b.box("plain", -0.22, 0.22, -0.5, -0.4, 0, 0.5, dark, no_sides);
    } else if (type == "hole") {
        b.lathe("plain", 0, 0, 0, {{0.62, 0.0}, {0.46, 0.0}}, {0.35, 0.25, 0.15}, {.segs = 14, .cap = false});
        // The dark disc fills the ring's inner radius of 0.46 and lies 0.01 higher, so the two
        // never share a plane and flicker.
        b.lathe("plain", 0, 0, 0.01, {{0.0, 0}, {0.46, 0}}, dark, {.segs = 14});
    } else if (type == "portal") {
        b.lathe("plain", 0, 0, 0, {{0.12, 0}, {0.1, 0.25}}, {0.3, 0.3, 0.34}, {.segs = 6});
        b.card("glow", 0, 0, 0.1, 0.9, 1.9, {0.55, 0.45, 1.0, 0.65});
        b.card("glow", 0, 0, 0.1, 0.7, 1.7, {0.8, 0.7, 1.0, 0.5});
    } else if (type == "gate" || type == "town") {
        // The leaf is 0.46 wide to each side and the posts begin at 0.4, so its edges run into the
        // stone and leave no gap.
        b.box("wood", -0.46, 0.46, 0.34, 0.46, 0, 2.5, {0.34, 0.22, 0.12}, no_sides);
        for (double z : {0.5, 1.3, 2.0}) b.box("plain", -0.46, 0.46, 0.3, 0.34, z, z + 0.1, {0.18, 0.18, 0.2}, no_sides);
        b.box("stone", -0.5, -0.4, -0.5, 0.5, 0, 2.7, stone);
        b.box("stone", 0.4, 0.5, -0.5, 0.5, 0, 2.7, stone);
    } else if (has(name, "iron")) {
        // A door its name calls iron is iron: dark plates between bands of rivets, a ring to pull
        // it by, in a frame of stone.
        const Colour iron = props::vary({0.3, 0.31, 0.33}, rng, 0.03);
        // The parts are layered toward the front, which is -y: the plate begins at 0.3, the seam
        // at 0.27, the bands at 0.26 and the ring at 0.24. Two parts with the same front would
        // flicker where they cross.
        b.box("metal", -0.4, 0.4, 0.3, 0.42, 0, 2.3, iron, no_sides);
        b.box("metal", -0.02, 0.02, 0.27, 0.3, 0, 2.3, shade(iron, 0.6), no_sides);
        for (double z : {0.35, 1.15, 1.95})
            b.box("metal", -0.4, 0.4, 0.26, 0.3, z, z + 0.1, shade(iron, 0.75), no_sides);
        const Colour black_iron = shade(iron, 0.5);
        b.blob("metal", 0.24, 0.27, 1.12, 0.04, 0.02, 0.04, black_iron, {.rough = 0, .segs = 6, .rings = 4});
        // Three bars make the ring, a square U hanging under the boss: the bottom one here, then
        // the two sides up to 1.08.
        b.box("metal", 0.17, 0.31, 0.24, 0.26, 0.92, 0.94, black_iron, no_sides);
        b.box("metal", 0.17, 0.19, 0.24, 0.26, 0.92, 1.08, black_iron, no_sides);
        b.box("metal", 0.29, 0.31, 0.24, 0.26, 0.92, 1.08, black_iron, no_sides);
        b.box("stone", -0.5, -0.4, -0.5, 0.5, 0, 2.6, stone);
        b.box("stone", 0.4, 0.5, -0.5, 0.5, 0, 2.6, stone);
        // The lintel closes the frame, from the top of the door at 2.3 to the top of the posts at
        // 2.6.
        b.box("stone", -0.5, 0.5, -0.5, 0.5, 2.3, 2.6, stone);
    } else {
        // The usual door, also for an exit whose type is empty or has no shape above.
        const Colour wood = props::vary({0.52, 0.32, 0.16}, rng, 0.06);
        const Colour frame{0.4, 0.26, 0.14};
        b.box("wood", -0.4, 0.4, 0.3, 0.42, 0, 2.3, wood, no_sides);
        b.box("wood", -0.02, 0.02, 0.27, 0.3, 0, 2.3, shade(wood, 0.6), no_sides);
        b.blob("plain", 0.26, 0.26, 1.1, 0.05, 0.05, 0.05, {0.85, 0.7, 0.25}, {.rough = 0, .segs = 6, .rings = 4});
        b.box("wood", -0.5, -0.4, -0.5, 0.5, 0, 2.6, frame);
        b.box("wood", 0.4, 0.5, -0.5, 0.5, 0, 2.6, frame);
        // Spans both posts and fills the space between the leaf's top and theirs.
        b.box("wood", -0.5, 0.5, -0.5, 0.5, 2.3, 2.6, frame);
    }
    return b;
}

std::optional<double> door_heading(const MapInfo& info, const TileView& x) {
    const int ex = x.coords[0], ey = x.coords[1];
    // Tiles beyond the map count as wall, so an exit on the edge can have the outside behind it.
    // The bounds x1 to x2 and y1 to y2 are part of the map.
    auto blocked = [&info](int tx, int ty) {
        const bool inside = info.x1 <= tx && tx <= info.x2 && info.y1 <= ty && ty <= info.y2;
        return !inside || info.solid.contains(Tile{tx, ty});
    };
    // The first direction that fits wins, so where two would do, -y comes first, then +y, +x and
    // -x.
    static constexpr int steps[4][2] = {{0, -1}, {0, 1}, {1, 0}, {-1, 0}};
    for (const auto& s : steps) {
        const int dx = s[0], dy = s[1];
        // Open ahead and blocked behind are both needed: a doorway with open floor on both sides
        // gives nothing along that axis. With the exit at (5, 5), (5, 4) open and (5, 6) solid,
        // the step is (0, -1) and atan2(0, 1) gives 0, the -y front the exits are built with. The
        // other steps give 180, 90 and -90.
        if (!blocked(ex + dx, ey + dy) && blocked(ex - dx, ey - dy))
            return std::atan2(static_cast<double>(dx), static_cast<double>(-dy)) * 180.0 / M_PI;
    }
    return std::nullopt;
}

}  // namespace view3d
