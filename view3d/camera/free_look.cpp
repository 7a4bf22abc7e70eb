// Free look: the player sweeps the view with the keys and hears what the middle ray meets.
#include "view3d/camera/chase.h"

#include "view3d/camera_hud.h"
#include "window/events.h"

namespace view3d {

namespace {

constexpr double FREE_PITCH_LOW = -80.0, FREE_PITCH_HIGH = 86.0;
constexpr double FREE_DIST_MAX = 9.0, FREE_DIST_RATE = 3.5;
constexpr double FREE_RATE = 65.0, FREE_FINE_RATE = 12.0;
constexpr double SPEAK_REST = 0.3;  // how long a thing stays under the crosshair before it is said

double free_rate(const events::KeyState& keys) {
    return keys[SDLK_LSHIFT] || keys[SDLK_RSHIFT] ? FREE_FINE_RATE : FREE_RATE;
}

}  // namespace

// ---- Free look

bool free_look_start(Renderer3D& r) {
    ViewState& s = view_state(r);
    if (s.free || !r.cur) return false;
    FreeLook fl;
    fl.yaw = r.cam_h;
    fl.pitch = std::clamp(r.pitch - 2.0, -60.0, 80.0);
    view3d::Engine* eng = &r.eng;
    HudText::ScreenSize screen = [eng] { return eng->size(); };
    fl.cross = std::make_shared<HudText>(r.overlay_camera.get(), screen, "crosshair", "+",
                                         HudText::Style{0.09, 0, -0.03, osg::Vec4(1, 1, 1, 0.85f), false});
    fl.label = std::make_shared<HudText>(r.overlay_camera.get(), screen, "probe label", "",
                                         HudText::Style{0.07, 0, -0.78, osg::Vec4(1, 1, 0.7f, 1), true});
    s.free = std::move(fl);
    r.free_on = true;
    r.free_yaw = s.free->yaw;
    r.pitch = 0.0;  // the first-person view is level when free look ends
    return true;
}

void free_look_stop(Renderer3D& r, bool) {
    ViewState& s = view_state(r);
    if (!s.free) return;
    std::shared_ptr<HudText> cross = std::move(s.free->cross), label = std::move(s.free->label);
    s.free.reset();
    r.free_on = false;
    for (const auto& piece : {cross, label}) {
        try {
            if (piece) piece->remove();
        } catch (const std::exception&) {
            // Free look is over already; a piece that will not go leaves nothing to undo.
        }
    }
}

void free_look_reset(Renderer3D& r) {
    ViewState& s = view_state(r);
    if (!s.free) return;
    s.free->yaw = r.cam_h;
    s.free->pitch = 0.0;
    s.free->dist = 0.0;
}

std::string free_look_describe(Renderer3D& r) {
    ViewState& s = view_state(r);
    if (!s.free) return {};
    if (!r.g) throw std::runtime_error("free look has no game to read");
    return probe::describe(*r.g, s.free->hit);
}

void update_free(Renderer3D& r, gravindor::hero&, double hx, double hy, double dt, double now,
                 view3d::Node& cam) {
    using namespace chase_detail;
    ViewState& s = view_state(r);
    if (!s.free) return;
    FreeLook& fl = *s.free;
    const events::KeyState keys = events::key_state();
    const double step = free_rate(keys) * dt;
    if (keys[SDLK_LEFT]) fl.yaw += step;
    if (keys[SDLK_RIGHT]) fl.yaw -= step;
    if (keys[SDLK_UP] || keys[SDLK_PAGEUP]) fl.pitch += step;
    if (keys[SDLK_DOWN] || keys[SDLK_PAGEDOWN]) fl.pitch -= step;
    fl.pitch = std::clamp(fl.pitch, FREE_PITCH_LOW, FREE_PITCH_HIGH);
    fl.yaw = py::mod(fl.yaw, 360.0);
    if (fl.yaw >= 360.0) fl.yaw = 0.0;  // a hair below zero comes back as 360 itself
    if (keys[SDLK_MINUS] || keys[SDLK_KP_MINUS])
        fl.dist = std::min(FREE_DIST_MAX, fl.dist + FREE_DIST_RATE * dt);
    if (keys[SDLK_EQUALS] || keys[SDLK_KP_PLUS]) fl.dist = std::max(0.0, fl.dist - FREE_DIST_RATE * dt);
    r.free_yaw = fl.yaw;

    const osg::Vec3d f = view_vec(fl.yaw, fl.pitch);
    const osg::Vec3d E(hx, hy, EYE);
    double d = fl.dist;
    if (fl.dist > 0.05 && r.cur && r.cur->info) {
        const MapInfo& info = *r.cur->info;
        for (double t = 0.0; t < d;) {
            t += 0.2;
            const osg::Vec3d P = E - f * t;
            if (walled(info, tile_at(P.x(), P.y())) || P.z() < 0.3 ||
                (info.indoor && P.z() > info.ceiling_h - 0.2)) {
                d = std::max(0.0, t - 0.4);
                break;
            }
        }
    }
    const osg::Vec3d eye(hx - f.x() * d, hy - f.y() * d, std::max(0.3, EYE - f.z() * d));
    cam.set_pos(eye);
    cam.set_hpr(fl.yaw, fl.pitch, 0);

    // In the first-person setting the figure stays hidden: it would stand where third person left it.
    const bool third = r.g && r.g->setup.camera_view == "third";
    if (third && s.hero) {
        if (d < 1.0)
            s.hero->fig->root.hide();
        else
            s.hero->fig->root.show();
    }

    ++fl.frame;
    if (!fl.idx || now - fl.idx_t > 0.5) {
        fl.idx = probe::scene_index(view_world(r));
        fl.idx_t = now;
    }
    if (fl.frame % 2 == 0) {
        std::optional<probe::Hit> hit =
            probe::probe(view_world(r), *fl.idx, {eye.x(), eye.y(), eye.z()}, fl.yaw, fl.pitch);
        if (hit) hit->dist = std::hypot(hit->x - hx, hit->y - hy);  // paces from the hero, not the camera
        fl.hit = hit;
        if (hit) {
            const probe::Hit::Key k = hit->key();
            if (k != fl.key) {
                fl.key = k;
                fl.t = now;
                fl.told = false;
                fl.label->set_text(probe::words(*r.g, hit));
            } else if (hit->kind != "sky" && hit->kind != "far") {
                fl.label->set_text(probe::words(*r.g, hit));
            }
        }
    }
    // Free look may outlast the opening of a menu or a scene: the probe waits, as the view's other
    // lines do, and speaks once the view may speak again.
    if (!fl.told && fl.hit && now - fl.t > SPEAK_REST && can_speak_view(r)) {
        fl.told = true;
        say_view(r, probe::words(*r.g, fl.hit), true);
    }
}

}  // namespace view3d
