/*
 * Turns a request for a face into a picture and keeps it. Each getter forms a picture name and
 * looks in portrait_cache, then asks _load_override, and falls back to painting a placeholder;
 * _scaled returns the result at the wanted size. A name has to be in portrait_cache before _scaled
 * is called for it. Both caches are shared state without a lock, and forget_pictures empties them
 * together. The generate functions and export_all bypass them.
 */
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "art2d/portraits.h"
#include "art2d/sprites.h"
#include "audio/assets.h"
#include "base/pyrules.h"
#include "base/state_record.h"

namespace portraits {

// The header's extern declaration has to be seen before this line, because a constexpr variable
// would otherwise be local to this source file. Options left out keep the defaults of
// PainterOptions.
constexpr std::array<MonsterVisual, 25> MONSTER_VISUALS{{
    {"jelly", "blob", "mediumseagreen", {}},
    {"imp", "humanoid", "firebrick", {.accessory = "horns"}},
    {"unholy", "humanoid", "indigo", {.accessory = "hood"}},
    {"scorpion", "insectoid", "saddlebrown", {.legs = 6, .tail = true}},
    {"mage", "humanoid", "royalblue", {.accessory = "hat"}},
    {"troll", "humanoid", "darkolivegreen", {.broad = true}},
    {"ghost", "blob", "whitesmoke", {.wavy = true}},
    {"wyrm", "serpent", "darkgreen", {}},
    {"wolf", "beast", "dimgray", {}},
    {"knight", "humanoid", "silver", {.accessory = "helmet"}},
    {"skeleton", "humanoid", "oldlace", {.accessory = "skull"}},
    {"golem", "humanoid", "sienna", {.blocky = true}},
    {"dragon", "serpent", "crimson", {.wings = true}},
    {"spider", "insectoid", "black", {.legs = 8}},
    {"bat", "flyer", "darkslategray", {}},
    {"rat", "beast", "brown", {.small = true}},
    {"plant", "planty", "forestgreen", {}},
    {"bird", "flyer", "peru", {}},
    {"mushroom", "planty", "indianred", {.cap = true}},
    {"sea serpent", "serpent", "steelblue", {}},
    {"eyeball", "eye", "mediumpurple", {}},
    {"mummy", "humanoid", "tan", {.accessory = "hood"}},
    {"cobra", "serpent", "goldenrod", {}},
    {"vizoveviv", "humanoid", "black", {.accessory = "horns", .broad = true}},
    // Goblins are no base type of the fight's creatures but a monster look of their own.
    {"goblin", "humanoid", "olivedrab", {}},
}};

namespace {

constexpr std::string_view kPortraitsTag = "portraits";
constexpr MonsterVisual unknown_monster{"", "blob", "gray", {}};

using Picture = std::shared_ptr<SDL_Surface>;

// Base pictures by name, at whatever size they were loaded or painted. An entry under a
// "portrait_named_" name is an override picture; placeholders are stored under the general names.
std::map<std::string, Picture, std::less<>> portrait_cache;
// Pictures by name and side length. An entry of the base's own size shares its surface, which is
// freed when the last holder goes.
std::map<std::pair<std::string, int>, Picture> scaled_cache;

Picture share(raster::Surface s) {
    return Picture(s.release(), SDL_FreeSurface);
}

const MonsterVisual& visual_of(std::string_view type) {
    for (const auto& row : MONSTER_VISUALS)
        if (row.type == type) return row;
    return unknown_monster;
}

// A new archetype word needs a branch here, or its monsters come out as blobs.
void paint(std::string_view archetype, SDL_Surface* surf, Rgb color, const PainterOptions& o) {
    if (archetype == "humanoid") return _draw_humanoid(surf, color, o.accessory, o.broad, o.blocky);
    if (archetype == "beast") return _draw_beast(surf, color, o.small);
    if (archetype == "serpent") return _draw_serpent(surf, color, o.wings);
    if (archetype == "insectoid") return _draw_insectoid(surf, color, o.legs, o.tail);
    if (archetype == "flyer") return _draw_flyer(surf, color);
    if (archetype == "planty") return _draw_planty(surf, color, o.cap);
    if (archetype == "eye") return _draw_eye(surf, color);
    // The blob is also the painter of last resort.
    return _draw_blob(surf, color, o.wavy);
}

bool is_record(const Json& entry) {
    return entry.is_object();
}

// A missing key and a value that is not text both give the fallback; an empty text is returned as
// it is.
std::string text_field(const Json& record, const char* key, std::string_view fallback) {
    const auto it = record.find(key);
    if (it == record.end() || !it->is_string()) return std::string(fallback);
    return it->get<std::string>();
}

bool is_female(std::string_view gender) {
    return gender == "female";
}

// The cached picture of a name, or its override, or what `draw` paints, cached from then on.
template <class Draw>
SDL_Surface* cached(const std::string& name, int size, Draw&& draw) {
    // The entry is made after loading or painting succeeds, so an exception leaves the name
    // uncached and the next call tries again. Once a placeholder is stored, no override is looked
    // for under that name until forget_pictures runs.
    if (!portrait_cache.contains(name)) {
        auto picture = _load_override(name);
        portrait_cache.emplace(name, share(picture ? std::move(*picture) : draw()));
    }
    return _scaled(name, size);
}

}  // namespace

std::optional<std::string_view> npc_role_color(std::string_view role) {
    static constexpr std::pair<std::string_view, std::string_view> colors[] = {
        {"shopkeeper", "darkorange"}, {"innkeeper", "peru"}, {"priest", "plum"},
        {"recruiter", "olivedrab"},   {"queen", "gold"},
    };
    for (const auto& [key, color] : colors)
        if (key == role) return color;
    return std::nullopt;
}

std::string_view npc_child_color(std::string_view gender) {
    if (gender == "male") return "skyblue";
    if (gender == "female") return "lightpink";
    return "khaki";
}

std::string _slug(std::string_view name) {
    return sprites::_slug(name);
}

Rgb _rgb(std::string_view color_name) {
    const auto& colors = colours::color_dict();
    const auto found = colors.find(color_name);
    // An unknown word takes the same parsing route as a table entry; "goldenrod" gives {218, 165,
    // 32}.
    return colours::parse_color_text(found == colors.end() ? std::string_view("200.200.200")
                                                            : found->second);
}

Rgb _shade(Rgb color, int amount) {
    return colours::shade(color, amount);
}

std::string monster_portrait_name(std::string_view monster_type) {
    return "portrait_monster_" + _slug(monster_type);
}

std::string ally_portrait_name(const Json& entry_or_name, std::string_view gender) {
    // The record test has to come first, since value() works on objects. "special" counts by
    // truthiness, and a special record without a name text gives "portrait_named_ally".
    if (is_record(entry_or_name) && py::truthy(entry_or_name.value("special", Json(false))))
        return "portrait_named_" + _slug(text_field(entry_or_name, "name", "ally"));
    return "portrait_ally_" + std::string(gender);
}

std::string hero_portrait_name(std::string_view gender) {
    return "portrait_hero_" + std::string(gender);
}

std::string npc_portrait_name(std::string_view role, std::string_view gender, bool is_child) {
    return "portrait_npc_" + std::string(role) + "_" + std::string(gender) + "_" +
           (is_child ? "child" : "adult");
}

raster::Surface generate_monster_portrait(std::string_view monster_type) {
    const MonsterVisual& row = visual_of(monster_type);
    raster::Surface picture = raster::make_surface(BASE_SIZE, BASE_SIZE, true);
    paint(row.archetype, picture.get(), _rgb(row.color), row.options);
    return picture;
}

raster::Surface generate_person_portrait(std::string_view color_name, bool female) {
    raster::Surface picture = raster::make_surface(BASE_SIZE, BASE_SIZE, true);
    _draw_humanoid(picture.get(), _rgb(color_name), female ? "hood" : "");
    return picture;
}

// Nothing is remembered of a miss, so a picture dropped in during play is found at the next
// request; the archive's index stays in memory, so asking again costs a file check.
std::optional<raster::Surface> _load_override(const std::string& name) {
    return sprites::find_picture(PORTRAITS_DIR, ARCHIVE_FOLDER, name, kPortraitsTag);
}

SDL_Surface* _scaled(const std::string& name, int size) {
    auto key = std::make_pair(name, size);
    if (auto hit = scaled_cache.find(key); hit != scaled_cache.end()) return hit->second.get();
    // at() throws std::out_of_range when the name has no base picture yet.
    const Picture& base = portrait_cache.at(name);
    Picture sized =
        base->w == size && base->h == size ? base : share(raster::smooth_scale(base.get(), size, size));
    // Map nodes do not move, so the pointer survives later insertions and holds until
    // forget_pictures.
    return scaled_cache.emplace(std::move(key), std::move(sized)).first->second.get();
}

SDL_Surface* get_monster_portrait(std::string_view monster_type, int size) {
    // Sought under the slug, drawn from the type as given: "Sea Serpent" and "sea serpent" share
    // one picture, and whichever comes first decides it.
    return cached(monster_portrait_name(monster_type), size,
                  [&] { return generate_monster_portrait(monster_type); });
}

// The gender goes into the name as given, while the hood is added for "female" alone.
SDL_Surface* get_hero_portrait(std::string_view gender, int size) {
    return cached(hero_portrait_name(gender), size,
                  [&] { return generate_person_portrait(HERO_COLOR, is_female(gender)); });
}

SDL_Surface* get_ally_portrait(const Json& entry, int size) {
    const std::string gender = is_record(entry) ? text_field(entry, "gender", "male") : "male";
    const std::string name = ally_portrait_name(entry, gender);
    if (portrait_cache.contains(name)) return _scaled(name, size);
    // Sought here and not through cached(), because a miss leads to different names for a special
    // and an ordinary ally. A special name that misses stays out of portrait_cache, so its
    // override is looked for again at the next request while the ordinary picture is reused.
    auto picture = _load_override(name);
    auto draw = [&] { return generate_person_portrait(ALLY_COLOR, is_female(gender)); };
    if (!picture && name.starts_with("portrait_named_")) {
        // A special ally without a picture of its own looks like an ordinary one.
        return cached("portrait_ally_" + gender, size, draw);
    }
    portrait_cache.emplace(name, share(picture ? std::move(*picture) : draw()));
    return _scaled(name, size);
}

SDL_Surface* get_npc_portrait(std::string_view name, std::string_view role, std::string_view gender,
                              bool is_child, int size) {
    // Special allies use the same prefix, so an NPC and a special ally whose names have the same
    // slug share one picture. A miss is not stored and falls through to the picture for the role.
    const std::string own = "portrait_named_" + _slug(name);
    if (!portrait_cache.contains(own)) {
        if (auto picture = _load_override(own)) portrait_cache.emplace(own, share(std::move(*picture)));
    }
    if (portrait_cache.contains(own)) return _scaled(own, size);
    // A child's colour follows the gender alone, though the role stays in the picture's name.
    const std::string_view color =
        is_child ? npc_child_color(gender) : npc_role_color(role).value_or(NPC_TOWNSPERSON_COLOR);
    // The colour need not be part of the key, because the role, gender and child flag that decide
    // it are all in the name: "portrait_npc_priest_female_adult" is painted in plum.
    return cached(npc_portrait_name(role, gender, is_child), size,
                  [&] { return generate_person_portrait(color, is_female(gender)); });
}

void forget_pictures() {
    // Both maps have to go: a scaled entry left behind would be returned before the new base is
    // looked at, and could keep a shared surface alive. Pointers handed out earlier dangle after
    // this.
    scaled_cache.clear();
    portrait_cache.clear();
}

void export_all(const std::filesystem::path& output_dir) {
    std::filesystem::create_directories(output_dir);
    // Files get the same names the lookup asks for, so a picture exported to PORTRAITS_DIR can
    // serve as an override.
    auto write = [&](const raster::Surface& picture, const std::string& name) {
        sprites::save_png(picture.get(), output_dir / (name + ".png"));
    };
    for (const auto& row : MONSTER_VISUALS)
        write(generate_monster_portrait(row.type), monster_portrait_name(row.type));
    for (std::string_view gender : {"male", "female"}) {
        write(generate_person_portrait(ALLY_COLOR, is_female(gender)),
              "portrait_ally_" + std::string(gender));
        write(generate_person_portrait(HERO_COLOR, is_female(gender)), hero_portrait_name(gender));
    }
}

void pack_archive(const std::filesystem::path& source_dir) {
    assets::update_folder_in_archive(std::string(ARCHIVE_FOLDER), source_dir);
}

}  // namespace portraits

namespace portraits {
namespace {
// Lists both caches with forget_pictures as the way to reset them. A further cache in this file
// would have to be added to this list and to forget_pictures.
const state_record::Register portraits_process_state =
    GRAVINDOR_STATE("portraits::(anonymous namespace)::", Lasts::process, Stage::pictures, [] { portraits::forget_pictures(); }, portrait_cache, scaled_cache);
}  // namespace
}  // namespace portraits
