#include "view3d/startup3d.h"

#include <string>

#include "audio3d/audio3d.h"
#include "audio3d/concert.h"
#include "base/state_record.h"
#include "combat/screen.h"
#include "core/game_context.h"
#include "core/game_state.h"
#include "hero/hero.h"
#include "menus/menus.h"
#include "sensing/sensing.h"
#include "speech/idlehooks.h"
#include "view3d/camera.h"
#include "view3d/items3d.h"
#include "view3d/look.h"
#include "view3d/map_record.h"
#include "view3d/renderer.h"
#include "view3d/view3d.h"
#include "window/screen.h"
#include "window/window.h"

namespace view3d {

namespace {
void make_plain_renderer(Engine& eng);
}  // namespace

// A slot kept as the 3D device's test double: a test makes the renderer fail after the window opened.
gravindor::hook_slots::Hook<void(Engine&)> make_renderer = make_plain_renderer;
const gravindor::hook_slots::Register make_renderer_slots = GRAVINDOR_HOOK_SLOTS("view3d::", make_renderer);

namespace {

view3d::Renderer3D* renderer() {
    return engine ? engine->renderer : nullptr;
}

}  // namespace

// The main loop's free-look keys reach the renderer through these; with no 3D view they answer that
// free look is off.
bool GameView::free_on() {
    view3d::Renderer3D* r = renderer();
    return r && view3d::view_state(*r).free.has_value();
}
bool GameView::tilted() {
    view3d::Renderer3D* r = renderer();
    return r && view3d::tilt_band(r->pitch).has_value();
}
bool GameView::free_look_start() {
    view3d::Renderer3D* r = renderer();
    return r && view3d::free_look_start(*r);
}
void GameView::free_look_stop() {
    if (view3d::Renderer3D* r = renderer()) view3d::free_look_stop(*r);
}
std::string GameView::free_look_describe() {
    view3d::Renderer3D* r = renderer();
    return r ? view3d::free_look_describe(*r) : std::string();
}
void GameView::free_look_reset() {
    if (view3d::Renderer3D* r = renderer()) view3d::free_look_reset(*r);
}
std::optional<gravindor::Thing> GameView::free_hit() {
    view3d::Renderer3D* r = renderer();
    if (!r) return std::nullopt;
    const auto& free = view3d::view_state(*r).free;
    if (!free || !free->hit) return std::nullopt;
    return free->hit->obj;
}
// Until the 3D window opens these answer as the game does with no 3D view.
bool GameView::active() {
    return view3d::active;
}
bool GameView::has_renderer() {
    return engine && engine->renderer;
}
bool GameView::announce_turns() {
    return !engine || cfg_truth(engine->cfg, "announce_turns", true);
}
void GameView::clear_overlay() {
    view3d::clear_overlay();
}
void GameView::prewarm(gravindor::grid_map* loc) {
    if (loc && engine && engine->renderer) engine->renderer->prewarm(*loc);
}

namespace {

// The hero's room line reaches the renderer through its slot; with no 3D view there is no room to
// tell.
// The 3D view's answers to sensing: they read the engine and hold nothing of their own.
GameView game_view;
const state_record::Register game_view_kept = GRAVINDOR_STATE_KEPT(
    "view3d::(anonymous namespace)::", "the 3D view's answers to sensing, which hold nothing", game_view);

void install_view_slots() {
    gravindor::sensing_hooks::view3d_link.set(&game_view);
    gravindor::hero_hooks::room_summary = []() -> std::string {
        view3d::Renderer3D* r = renderer();
        if (!r || !r->g || !r->cur || !r->cur->info || !r->cur->info->indoor || r->g->player.in_map)
            return {};
        return look::readout_part_summary(*r->g, r->g->player.location);
    };
}

// Positional sound goes on once the 3D view has given up: with no renderer to place the listener,
// it stands on the hero's tile and faces the hero's way.
void follow_hero_with_the_listener() {
    static const char identity = 0;
    idlehooks::add_idle_hook(&identity, [] {
        if (engine || !audio3d::spatial) return;
        const gravindor::hero& hero = gravindor::player;
        audio3d::spatial->update(hero.coords[0], hero.coords[1],
                                 audio3d::heading_of(hero.heading8()).value_or(0.0));
    });
}

// The view that no longer draws is closed and the game goes on, as it stands, in the flat window;
// the screens paint the new surface at their next frame.
void go_flat() {
    const std::string why = engine->last_failure;
    give_up = nullptr;
    log("the 3D view failed " + std::to_string(Engine::GIVE_UP_AFTER) +
        " frames in a row and is closed, going on in the flat window: " + why);
    overlay_listener = nullptr;
    stop();
    window::use_3d = false;
    window::open_flat_window();
    follow_hero_with_the_listener();
}

}  // namespace

bool start_3d(int w, int h, const std::string& title, bool offscreen) {
    if (screen::is_headless()) return false;
    if (!start({w, h}, title, make_icon(), offscreen)) return false;
    try {
        screen::set_game_window(new_overlay(engine->size()));
        overlay_listener = [](std::shared_ptr<SDL_Surface> s) { screen::set_game_window(std::move(s)); };
        install_hooks();
        make_renderer(*engine);
        if (!engine->renderer) throw std::runtime_error("no renderer was made");
    } catch (const std::exception& e) {
        // The window is open but cannot show the game: close it and let the flat window take over.
        log(std::string("the 3D view failed after its window opened, going on in the flat window: ") +
            e.what());
        overlay_listener = nullptr;
        stop();
        return false;
    }
    give_up = go_flat;
    return true;
}

namespace {

bool slots_installed = false;

void make_plain_renderer(Engine& eng) {
    auto* r = new view3d::Renderer3D(eng);
    view3d::install_map_geometry(*r);
    view3d::view_state(*r);
}

}  // namespace

void reset() {
    shut_down();
    slots_installed = false;
    gravindor::sensing_hooks::view3d_link.set(nullptr);
    make_renderer = make_plain_renderer;
}

void attach_game(gravindor::GameContext& g) {
    if (engine && engine->renderer) engine->renderer->attach(g);
}

void new_game() {
    if (view3d::Renderer3D* r = renderer()) r->new_game();
}

void forget_map(const gravindor::grid_map& loc) noexcept {
    if (view3d::Renderer3D* r = renderer()) r->forget_map(loc);
}

void install_into_game() {
    if (slots_installed) return;
    slots_installed = true;
    install_view_slots();
    window::start_3d = [](int w, int h, const std::string& title, bool offscreen) {
        return start_3d(w, h, title, offscreen);
    };
    // The window's size controls reach the view while it is open, and do nothing without it.
    gravindor::window_3d.set_fullscreen = [](bool on) {
        if (engine) engine->set_fullscreen(on);
    };
    gravindor::window_3d.set_size = [](int sw, int sh) {
        if (engine) engine->set_size(sw, sh);
    };
    // The combat screen's heads-up layer marks the turn on the 3D battle and places its labels by it.
    gravindor::combat_hooks::battle_scene = []() -> gravindor::CombatScene3D* {
        view3d::Renderer3D* r = renderer();
        return r ? dynamic_cast<gravindor::CombatScene3D*>(r->battle.get()) : nullptr;
    };
    // What the positional audio and the concerts take of the 3D view while it is up.
    audio3d::view_link::settings = []() -> const Json* { return engine ? &engine->cfg : nullptr; };
    audio3d::view_link::attach = [](audio3d::Spatial* sp) {
        if (engine && engine->renderer)
            engine->renderer->audio = [sp](double x, double y, double heading) { sp->update(x, y, heading); };
    };
    concert::renderer_link = []() -> std::optional<concert::StageLights> {
        if (!engine || !engine->renderer) return std::nullopt;
        view3d::Renderer3D& r = *engine->renderer;
        return concert::StageLights{&r.stage_xy, &r.stage_loc, &r.stage_target};
    };
}

}  // namespace view3d

namespace view3d {
namespace {
const state_record::Register startup3d_process_state = GRAVINDOR_STATE(
    "view3d::(anonymous namespace)::", Lasts::process, Stage::views, reset, slots_installed);
}  // namespace
}  // namespace view3d
