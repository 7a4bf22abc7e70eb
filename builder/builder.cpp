/*
 * Holds the builder's lasting state and runs one opening of it from hand-over to close. The game's
 * hook calls run, which binds the hand-over, starts up once, shows the menu and then keeps what
 * was built; the other pages reach the hero and the game's functions through the binding. State
 * comes in two lifetimes: begun walks last for a game, while the binding, the start-up flag and
 * the editors last for the process. The sound tables at the end are built on first use and then
 * shared.
 */
#include "builder/builder.h"

#include <stdexcept>

#include "audio/sounds.h"
#include "base/errlog.h"
#include "hero/hero.h"
#include "world/maps.h"
#include "base/pyrules.h"
#include "base/state_record.h"
#include "tables/tables.h"

namespace builder {

namespace {

// Runs while globals are being initialised, yet reads a table from another source file. That works
// because ASSET_KINDS is constinit and so is ready before any such initialiser runs.
std::map<std::string, Editor, std::less<>> plain_editors() {
    std::map<std::string, Editor, std::less<>> out;
    for (const AssetKind& k : ASSET_KINDS) out.emplace(std::string(k.key), k.edit);
    return out;
}

}  // namespace

Scratch scratch;
std::map<std::string, Editor, std::less<>> EDITORS = plain_editors();

namespace {

// Its slots are empty until the first attach, so handed_hero must not be called before then.
gravindor::BuilderKit bound;
bool started = false;

std::string joined_or_nothing(const std::vector<std::string>& names) {
    if (names.empty()) return "nothing";
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// The flag is set last: if a table fails to build and throws, the next opening tries again.
void start_up() {
    // The footstep table names sounds the library must have; a missing one stops here, not mid-page.
    (void)foot_dict();
    (void)border_choices();
    started = true;
}

}  // namespace

std::vector<std::string> missing_names(const gravindor::BuilderKit& kit) {
    // The order must match REQUIRED, since the loop below pairs the two by position. An empty
    // fourth slot, index 3, is reported as "ask_y_or_n"; a swapped pair here would report the
    // wrong name.
    const bool present[] = {kit.player != nullptr,
                            static_cast<bool>(kit.scroll_menu),
                            static_cast<bool>(kit.text_box),
                            static_cast<bool>(kit.ask_y_or_n),
                            static_cast<bool>(kit.talk),
                            static_cast<bool>(kit.rand_code),
                            static_cast<bool>(kit.chest),
                            static_cast<bool>(kit.exit_class),
                            static_cast<bool>(kit.npc),
                            static_cast<bool>(kit.obstacle),
                            static_cast<bool>(kit.grid_map),
                            static_cast<bool>(kit.return_to_main),
                            static_cast<bool>(kit.play_scene)};
    std::vector<std::string> missing;
    for (std::size_t i = 0; i < REQUIRED.size(); ++i)
        if (!present[i]) missing.emplace_back(REQUIRED[i]);
    return missing;
}

void attach(const gravindor::BuilderKit& kit) {
    // The hand-over is a record of named slots, so nothing unexpected can be handed; only empty
    // slots can be wrong.
    const std::vector<std::string> missing = missing_names(kit);
    if (!missing.empty())
        throw std::runtime_error("my_builder wasn't handed what it expects. Missing: " + joined_or_nothing(missing) +
                                 ". Unexpected: nothing.");
    // Reached only with every slot filled, so a failed hand-over leaves the earlier binding in
    // place. The copy also frees the builder from the lifetime of the caller's kit.
    bound = kit;
}

const gravindor::BuilderKit& handed() {
    return bound;
}

gravindor::hero& handed_hero() {
    return *handed().player;
}

// The hand-over is bound at each opening, the start-up runs once. The world must be noted before
// the menu can change it, and what was built is kept after the menu closes.
void run(const gravindor::BuilderKit& kit) {
    attach(kit);
    if (!started) start_up();
    note_world_found();
    builder_menu();
    keep_built_world();
}

void install() {
    gravindor::hooks::run_builder = [](const gravindor::BuilderKit& kit) { run(kit); };
}

void new_game() {
    scratch = Scratch{};
}

// Undoes the binding, the flag and any replaced editors as well as the walks. The tables inside
// foot_dict and border_choices stay built, so the next start-up finds them ready.
void reset() {
    new_game();
    bound = gravindor::BuilderKit{};
    started = false;
    EDITORS = plain_editors();
}

// Part 1 takes the pair's above path; any other number takes the below path.
std::string_view slot_path(const SoundPair& pair, const SoundSlot& slot) {
    return slot.pair_part == 1 ? pair.above : pair.below;
}

// Gathered once, on the first call. Words that appear in several entries are kept as often as they
// appear, and later changes to borders_list are not seen.
const std::vector<std::string>& border_choices() {
    static const std::vector<std::string> choices = [] {
        std::vector<std::string> out;
        for (const tables::BorderSounds& entry : tables::borders_list)
            out.insert(out.end(), entry.texts.begin(), entry.texts.end());
        return out;
    }();
    return choices;
}

namespace {

// Counts from 1: "foot" with 2 looks up foot1 and foot2.
std::vector<std::string> named_paths(const std::string& prefix, int count) {
    std::vector<std::string> out;
    for (int i = 1; i <= count; ++i) out.emplace_back(sounds::named(prefix + std::to_string(i)).path);
    return out;
}

}  // namespace

const std::vector<Surface>& foot_dict() {
    static const std::vector<Surface> surfaces = {
        {"basic", "Plain floor", named_paths("foot", 2)},
        {"water", "Shallow water", named_paths("foot_water", 2)},
        {"swamp", "Swamp", named_paths("foot_water", 2)},
        {"wood", "Wooden floor", named_paths("foot_wood", 10)},
        {"snow", "Snow", named_paths("foot_snow", 2)},
        {"forest", "Forest floor", named_paths("foot_forest", 10)},
        {"stone", "Stone", named_paths("foot_stone", 10)},
        {"grass", "Grass", named_paths("foot_grass", 10)},
        {"sand", "Sand", named_paths("foot_sand", 6)},
    };
    return surfaces;
}

std::string surface_label(std::string_view key) {
    for (const Surface& s : foot_dict())
        if (s.key == key) return s.label;
    return "";
}

// The whole list is compared, order included, so a record holding just some of a surface's sounds
// matches nothing.
std::optional<std::string> surface_of(const Json& sounds) {
    for (const Surface& s : foot_dict())
        if (sounds == Json(s.sounds)) return s.key;
    return std::nullopt;
}

}  // namespace builder

namespace builder {
namespace {
const state_record::Register builder_game_state =
    GRAVINDOR_STATE("builder::", Lasts::game, Stage::builder, [] { builder::new_game(); }, scratch);
const state_record::Register builder_process_state =
    GRAVINDOR_STATE("builder::", Lasts::process, Stage::slots, builder::reset, EDITORS);
// Registered apart from EDITORS because these two live in the unnamed namespace and need its
// prefix; both entries share the same reset.
const state_record::Register builder_bound_state = GRAVINDOR_STATE(
    "builder::(anonymous namespace)::", Lasts::process, Stage::slots, builder::reset, bound, started);
}  // namespace
}  // namespace builder
