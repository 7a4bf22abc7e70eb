#include "view3d/renderer.h"

#include <SDL2/SDL_image.h>

#include <osg/BlendFunc>
#include <osg/ColorMask>
#include <osg/Depth>
#include <osg/Geometry>
#include <osg/Image>
#include <osgUtil/CullVisitor>
#include <osgUtil/RenderBin>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "audio/assets.h"
#include "base/game_clock.h"
#include "base/errlog.h"
#include "base/state_record.h"
#include "core/game_context.h"
#include "hero/hero.h"
#include "world/maps.h"
#include "options/setup_options.h"
#include "holiday/holiday_fx.h"
#include "props/sky.h"
#include "view3d/battle3d.h"
#include "view3d/camera.h"
#include "view3d/look.h"
#include "view3d/items3d.h"
#include "view3d/view3d.h"
#include "window/window.h"
#include "window/raster.h"

namespace view3d {

namespace {

constexpr double kRenderDeg = M_PI / 180.0;

std::unique_ptr<MapRecord> stand_in_map(Renderer3D&, grid_map& loc) {
    auto rec = std::make_unique<MapRecord>();
    rec->root = view3d::Node("map " + loc.name());
    rec->info = std::make_unique<MapInfo>(*loc.info);
    return rec;
}

// The archive's member names, listed once a run (empty when it cannot be listed).
std::optional<std::set<std::string>> archive_member_names;
const state_record::Register archive_names_state = GRAVINDOR_STATE(
    "view3d::(anonymous namespace)::", Lasts::process, Stage::data, [] { archive_member_names.reset(); },
    archive_member_names);

const std::set<std::string>& archive_names() {
    std::optional<std::set<std::string>>& names = archive_member_names;
    if (!names) {
        names.emplace();
        try {
            for (const std::string& n : assets::list_archive()) names->insert(n);
        } catch (...) {
            // No archive, a wrong password or a damaged one: no overrides for this run.
        }
    }
    return *names;
}

std::shared_ptr<SDL_Surface> archive_png(const std::vector<std::string>& names) {
    for (const std::string& n : names) {
        const std::string path = SPRITE3D_DIR + "/" + slug(n) + ".png";
        if (!archive_names().count(path)) continue;
        try {
            std::optional<assets::Bytes> bytes = assets::try_load_bytes(path);
            if (!bytes) continue;
            SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
            SDL_Surface* pic = IMG_Load_RW(rw, 1);
            if (!pic) throw std::runtime_error(IMG_GetError());
            SDL_Surface* conv = SDL_ConvertSurfaceFormat(pic, raster::alpha_format, 0);
            SDL_FreeSurface(pic);
            if (!conv) throw std::runtime_error(SDL_GetError());
            return std::shared_ptr<SDL_Surface>(conv, SDL_FreeSurface);
        } catch (const std::exception& e) {
            renderer_log("picture " + path + ": " + view3d::describe_error(e));
        }
    }
    return nullptr;
}

osg::ref_ptr<osg::Geode> overlay_card() {
    osg::ref_ptr<osg::Geometry> quad = new osg::Geometry;
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array;
    v->push_back({0, 0, 0});
    v->push_back({1, 0, 0});
    v->push_back({1, 1, 0});
    v->push_back({0, 1, 0});
    // The overlay's first row is its top; the card's top takes it from t = 0.
    osg::ref_ptr<osg::Vec2Array> t = new osg::Vec2Array;
    t->push_back({0, 1});
    t->push_back({1, 1});
    t->push_back({1, 0});
    t->push_back({0, 0});
    osg::ref_ptr<osg::Vec4Array> c = new osg::Vec4Array;
    c->push_back({1, 1, 1, 1});
    quad->setVertexArray(v);
    quad->setTexCoordArray(0, t);
    quad->setColorArray(c, osg::Array::BIND_OVERALL);
    quad->addPrimitiveSet(new osg::DrawArrays(GL_QUADS, 0, 4));
    quad->setUseDisplayList(false);
    osg::ref_ptr<osg::Geode> card = new osg::Geode;
    card->setName("overlay");
    card->addDrawable(quad);
    layer_state(card->getOrCreateStateSet(), OVERLAY_BIN);
    return card;
}

// The depth pass keeps the opaque world alone: every draw in a render bin of its own (the sky,
// the blended and the late-drawn) is dropped once the pass is culled.
struct OpaqueOnly : osg::NodeCallback {
    void operator()(osg::Node* node, osg::NodeVisitor* nv) override {
        traverse(node, nv);
        if (auto* cv = dynamic_cast<osgUtil::CullVisitor*>(nv))
            if (osgUtil::RenderBin* bin = cv->getCurrentRenderBin()) bin->getRenderBinList().clear();
    }
};

template <class T>
T clamp01(T v) {
    return std::clamp(v, T(0), T(1));
}

// A menu, the map view or a scene has the keys.
bool keys_elsewhere(const hero& p) {
    return p.in_menu || p.in_map || p.in_cutscene;
}

// Page Up and Page Down are theirs then, not the walk's view's. In free look they are free look's
// whatever has the keys, and tilt its view and the level one, which is told once it is left.
bool tilt_keys_theirs(const hero& p, bool free_on) {
    return !free_on && keys_elsewhere(p);
}

}  // namespace

void layer_state(osg::StateSet* ss, int bin) {
    ss->setMode(GL_BLEND, osg::StateAttribute::ON);
    ss->setAttributeAndModes(new osg::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    ss->setMode(GL_DEPTH_TEST, osg::StateAttribute::OFF);
    ss->setAttributeAndModes(new osg::Depth(osg::Depth::ALWAYS, 0, 1, false));
    ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    ss->setRenderBinDetails(bin, "RenderBin");
}

double heading_of(const std::string& facing) {
    static const std::map<std::string, double> HEADINGS = {
        {"up", 0.0},       {"upright", -45.0}, {"right", -90.0}, {"downright", -135.0},
        {"down", 180.0},   {"downleft", 135.0}, {"left", 90.0},  {"upleft", 45.0},
    };
    auto it = HEADINGS.find(facing);
    return it == HEADINGS.end() ? 0.0 : it->second;
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

osg::Vec3 lerp3(const osg::Vec3& a, const osg::Vec3& b, double t) {
    return osg::Vec3(static_cast<float>(lerp(a.x(), b.x(), t)), static_cast<float>(lerp(a.y(), b.y(), t)),
                     static_cast<float>(lerp(a.z(), b.z(), t)));
}

osg::Vec3d sun_dir(double hour, double rise, double set) {
    const ::sky::Vec3 d = ::sky::sun_dir(hour, rise, set);
    return {d.x, d.y, d.z};
}

osg::Vec3d moon_dir(double hour, double rise, double set) {
    const ::sky::Vec3 d = ::sky::moon_dir(hour, rise, set);
    return {d.x, d.y, d.z};
}

std::string slug(const std::string& name) {
    // Lower case and letters-or-digits by code point; UTF-8 sequences above ASCII count as
    // letters (the names of the game's textures are ASCII).
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c >= 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (std::isalnum(c)) {
            out.push_back(static_cast<char>(std::tolower(c)));
        } else {
            out.push_back('_');
        }
    }
    const auto first = out.find_first_not_of('_');
    if (first == std::string::npos) return {};
    const auto last = out.find_last_not_of('_');
    return out.substr(first, last - first + 1);
}

float texture_anisotropy = 4.0f;
// A software rasterizer reads one level of the mipmap, not two blended: the second fetch and the
// blend cost it as much as the rest of a textured pixel, and the levels' seams are lost in the fog.
osg::Texture::FilterMode texture_min_filter = osg::Texture::LINEAR_MIPMAP_LINEAR;
// Set as a renderer attaches, from what the engine draws with; a test sets its own.
const state_record::Register texture_state = GRAVINDOR_STATE(
    "view3d::", Lasts::process, Stage::views,
    [] {
        texture_anisotropy = 4.0f;
        texture_min_filter = osg::Texture::LINEAR_MIPMAP_LINEAR;
    },
    texture_anisotropy, texture_min_filter);

osg::ref_ptr<osg::Texture2D> surf_to_tex(SDL_Surface* surf, osg::Texture2D* tex, bool mipmap, bool wrap) {
    SDL_Surface* argb = surf->format->format == raster::alpha_format ? surf
                                                                     : SDL_ConvertSurfaceFormat(surf, raster::alpha_format, 0);
    if (!argb) throw std::runtime_error(std::string("could not convert a picture: ") + SDL_GetError());
    const int w = argb->w, h = argb->h;
    osg::ref_ptr<osg::Image> img = new osg::Image;
    img->allocateImage(w, h, 1, GL_BGRA, GL_UNSIGNED_BYTE);
    img->setInternalTextureFormat(GL_RGBA8);
    // The picture's bottom row first, as OpenGL has its textures.
    for (int y = 0; y < h; ++y)
        std::memcpy(img->data(0, static_cast<unsigned>(h - 1 - y)),
                    static_cast<const unsigned char*>(argb->pixels) + static_cast<std::size_t>(y) * argb->pitch,
                    static_cast<std::size_t>(w) * 4);
    if (argb != surf) SDL_FreeSurface(argb);
    osg::ref_ptr<osg::Texture2D> t = tex;
    if (!t) {
        t = new osg::Texture2D;
        t->setResizeNonPowerOfTwoHint(false);
        if (mipmap) {
            t->setFilter(osg::Texture::MIN_FILTER, texture_min_filter);
            t->setMaxAnisotropy(texture_anisotropy);
        } else {
            t->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR);
        }
        t->setFilter(osg::Texture::MAG_FILTER, osg::Texture::LINEAR);
        const auto mode = wrap ? osg::Texture::REPEAT : osg::Texture::CLAMP_TO_EDGE;
        t->setWrap(osg::Texture::WRAP_S, mode);
        t->setWrap(osg::Texture::WRAP_T, mode);
    }
    t->setImage(img);
    return t;
}

// ---- Construction and the frame driver

Renderer3D::Renderer3D(view3d::Engine& e) : eng(e), last_frame(game_clock::now()), stage_t(game_clock::now()) {
    eng.renderer = this;
    texture_anisotropy = eng.software_renderer() ? 1.0f : 4.0f;
    texture_min_filter =
        eng.software_renderer() ? osg::Texture::LINEAR_MIPMAP_NEAREST : osg::Texture::LINEAR_MIPMAP_LINEAR;
    const Json cfg = view3d::load_config();
    fog_near = view3d::cfg_real(cfg, "fog_near", 9);
    fog_far = view3d::cfg_real(cfg, "fog_far", 26);
    tex_res = view3d::cfg_int(cfg, "texture_size", 128);

    scene3d.reparent_to(eng.root());
    // A node without a colour scale of its own drops its uniform to inherit its parent's, so the
    // top of the scene holds the neutral one; else the sky's root, whose scale is mostly none,
    // would draw black.
    eng.root()->getOrCreateStateSet()->addUniform(new osg::Uniform("gr_colour_scale", osg::Vec4(1, 1, 1, 1)));
    world.reparent_to(scene3d);
    item_root.reparent_to(world);
    shader.install(world.osg()->getOrCreateStateSet());
    sun_light_dir = osg::Vec3(osg::Vec3d(0, 1, 0) * view3d::hpr_matrix(-35, -55, 0));
    fog.on_world = true;

    // The 3D scene is drawn twice: first its opaque world's depth alone, then its colours, with
    // the depth test passing only what is nearest. On a software rasterizer a pixel's colour costs
    // many times its depth, and however the draws are sorted, a wall or a tree drawn before what
    // stands in front of it is shaded in full; after the depth pass each pixel of the opaque world
    // is shaded once. The pass clears the depth buffer, so the main camera clears its colour alone
    // (the depth pass runs first). What is blended is left out of it, as it hides nothing. It lays
    // the faces turned to the eye alone: a face turned away is behind another of its own shape
    // nearly always, and left out it only leaves a pixel's depth farther, never nearer. Where one
    // does show (a card seen from behind, the inside of an open prop) the colour pass, which draws
    // both sides of what is two-sided and writes the depth it draws at, still finds it nearest.
    depth_camera = new osg::Camera;
    depth_camera->setName("depth pass");
    depth_camera->setReferenceFrame(osg::Transform::RELATIVE_RF);
    depth_camera->setProjectionMatrix(osg::Matrix::identity());
    depth_camera->setViewMatrix(osg::Matrix::identity());
    depth_camera->setRenderOrder(osg::Camera::PRE_RENDER);
    depth_camera->setClearMask(GL_DEPTH_BUFFER_BIT);
    depth_camera->setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
    depth_camera->setAllowEventFocus(false);
    depth_camera->setCullCallback(new OpaqueOnly);
    {
        osg::StateSet* ss = depth_camera->getOrCreateStateSet();
        ss->setAttributeAndModes(new osg::ColorMask(false, false, false, false),
                                 osg::StateAttribute::OVERRIDE);
        ss->setMode(GL_CULL_FACE, osg::StateAttribute::ON | osg::StateAttribute::OVERRIDE);
        ss->setAttributeAndModes(view3d::depth_program(), osg::StateAttribute::ON |
                                                              osg::StateAttribute::OVERRIDE |
                                                              osg::StateAttribute::PROTECTED);
    }
    depth_camera->addChild(scene3d.osg());
    eng.root()->addChild(depth_camera);
    eng.camera()->setClearMask(GL_COLOR_BUFFER_BIT);
    // The colour pass meets the depth pass's own depths: equal passes.
    scene3d.osg()->getOrCreateStateSet()->setAttributeAndModes(
        new osg::Depth(osg::Depth::LEQUAL, 0, 1, true));

    overlay_camera = new osg::Camera;
    overlay_camera->setName("overlay camera");
    overlay_camera->setReferenceFrame(osg::Transform::ABSOLUTE_RF);
    overlay_camera->setProjectionMatrixAsOrtho2D(0, 1, 0, 1);
    overlay_camera->setViewMatrix(osg::Matrix::identity());
    overlay_camera->setClearMask(0);
    overlay_camera->setRenderOrder(osg::Camera::POST_RENDER);
    overlay_camera->setAllowEventFocus(false);
    overlay = overlay_card();
    overlay_camera->addChild(overlay);
    eng.root()->addChild(overlay_camera);

    load_png = archive_png;
    sky = std::make_unique<::sky::Sky>(
        [this](const std::string& name, const std::function<std::shared_ptr<SDL_Surface>()>& paint) {
            return sky_tex(name, paint);
        },
        [this](const std::vector<std::string>& names) { return load_png ? load_png(names) : nullptr; });
    sky->root.reparent_to(scene3d);
    sky->root.hide();
    fx = std::make_unique<holiday_fx::FX>(*this);
    battle = std::make_unique<battle3d::Battle3D>(*this);
    build_map = stand_in_map;
    eng.bridge.on_tilt_tap = [this](int n) {
        const SDL_Keycode key = n > 0 ? SDLK_PAGEUP : SDLK_PAGEDOWN;
        if (g && tilt_keys_theirs(g->player, free_on)) {
            tilt_keys_taken.insert(key);
            return;
        }
        tilt_keys_taken.erase(key);
        tilt_taps += n;
    };
    push_state();
}

Renderer3D::~Renderer3D() {
    if (eng.renderer == this) eng.renderer = nullptr;
    eng.bridge.on_tilt_tap = nullptr;
    scene3d.detach();
    if (overlay_camera) eng.root()->removeChild(overlay_camera);
    if (depth_camera) {
        eng.root()->removeChild(depth_camera);
        eng.camera()->setClearMask(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (osg::StateSet* ss = eng.root()->getStateSet()) ss->removeUniform("gr_colour_scale");
}

void Renderer3D::attach(gravindor::GameContext& game) {
    g = &game;
    attached = true;
}

std::string Renderer3D::mode() const {
    if (!attached || !g) return "title";
    // A scene played before the game has begun (the opening, with the queen) is seen where it is
    // played: the throne room, not the title's dark.
    if (!g->game_started && !g->player.in_cutscene) return "title";
    const grid_map* loc = g->player.location;
    if (!loc || !loc->find("walls")) return "title";
    return "3d";
}

double Renderer3D::game_hour() const {
    if (!g) return 12.0;
    const auto& t = g->player.time;
    return t[0] + t[1] / 60.0;
}

void Renderer3D::draw(bool force) {
    if (in_draw) return;
    const double now = game_clock::now();
    if (!force && now - std::max(eng.last, last_draw_) < 1.0 / view3d::FPS) return;
    last_draw_ = now;
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{in_draw};
    in_draw = true;
    const auto started = std::chrono::steady_clock::now();
    std::optional<std::string> update_failure;
    try {
        update(now);
    } catch (const std::exception& e) {
        update_failure = view3d::describe_error(e);
        // A frame that fails every frame would fill the log 60 lines a second: one line a second,
        // with the count of the ones left out.
        if (now - last_update_failure_log_ >= 1.0) {
            std::string line = "update: " + *update_failure;
            if (update_failures_unlogged_ > 0)
                line += " (and " + std::to_string(update_failures_unlogged_) + " more since the last line)";
            renderer_log(line);
            last_update_failure_log_ = now;
            update_failures_unlogged_ = 0;
        } else {
            ++update_failures_unlogged_;
        }
    }
    update_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // A picture that cannot have changed (no 3D scene on show, the overlay as it was) is not drawn
    // again: the window keeps showing it. A few frames a second still go out, so a window the
    // system uncovered is painted again.
    const int failed_before = eng.failed_in_a_row;
    if (shown_3d || frame_changed_ || now - eng.last >= 0.25) {
        frame_changed_ = false;
        eng.step(true);
    }
    // A frame whose update failed counts as failed, however the drawing went.
    if (update_failure) {
        eng.failed_in_a_row = std::max(eng.failed_in_a_row, failed_before + 1);
        eng.last_failure = *update_failure;
    }
}

void Renderer3D::update(double now) {
    const double dt = std::clamp(now - last_frame, 0.0, 0.1);
    last_frame = now;
    const bool in_3d = mode() == "3d";
    const bool show = in_3d && !overlay_covers();
    if (show != shown_3d) {
        frame_changed_ = true;
        if (show)
            scene3d.show();
        else
            scene3d.hide();
        shown_3d = show;
    }
    if (in_3d) {
        hero& player = g->player;
        const bool fight = fight_on();
        if (fight && !battle->active) {
            begin_fight(player);
        } else if (!fight && battle->active) {
            battle->end();
        }
        if (show && battle->active) {
            near_cut = NEAR_PLANE;  // the fight's camera has nothing of the map between it and the party
            wide_fovy = 0.0;
            near_wall.reset();
            battle->update(player, dt, now);
        }
        else if (show)
            update_world(player, dt, now);
    }
    upload_overlay();
    push_state();
}

bool Renderer3D::fight_on() const {
    return g && g->in_combat && g->in_combat() && !window::fight_transition;
}

void Renderer3D::begin_fight(hero& player) {
    try {
        battle->begin(player);
    } catch (const std::exception& e) {
        renderer_log("battle begin: " + view3d::describe_error(e));
        battle->active = false;
    }
}

// ---- Overlay

bool Renderer3D::overlay_covers() const {
    SDL_Surface* s = view3d::overlay.get();
    // Too small to hold the sample points: never taken as covering.
    if (!s || s->w < 3 || s->h < 3) return false;
    const int w = s->w, h = s->h;
    const int points[7][2] = {{2, 2},         {w - 3, 2},     {2, h - 3},         {w - 3, h - 3},
                              {w / 2, h / 2}, {w / 4, h / 2}, {(3 * w) / 4, h / 2}};
    for (const auto& p : points)
        if (raster::get_pixel(s, p[0], p[1]).a < 250) return false;
    return true;
}

void Renderer3D::upload_overlay() {
    // A blank overlay would cost a blend of every pixel of the window for nothing.
    overlay->setNodeMask(view3d::overlay_blank ? 0u : ~0u);
    SDL_Surface* s = view3d::overlay.get();
    if (!view3d::overlay_dirty || !s) return;
    view3d::overlay_dirty = false;
    // The texture reads the overlay's own pixels when the frame is drawn: no copy on the CPU.
    if (!overlay_tex) {
        overlay_tex = new osg::Texture2D;
        overlay_tex->setResizeNonPowerOfTwoHint(false);
        overlay_tex->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR);
        overlay_tex->setFilter(osg::Texture::MAG_FILTER, osg::Texture::LINEAR);
        overlay_tex->setWrap(osg::Texture::WRAP_S, osg::Texture::CLAMP_TO_EDGE);
        overlay_tex->setWrap(osg::Texture::WRAP_T, osg::Texture::CLAMP_TO_EDGE);
        overlay_tex->setDataVariance(osg::Object::DYNAMIC);
        overlay_tex->setImage(new osg::Image);
    }
    osg::Image* img = overlay_tex->getImage();
    if (img->data() != s->pixels || img->s() != s->w || img->t() != s->h) {
        // The unsized internal format lets the driver keep the texture in the overlay's own byte
        // order, so an upload is a plain copy; asked for RGBA8, Mesa's software renderer swizzles
        // every pixel of every upload, more than twice the time.
        img->setImage(s->w, s->h, 1, GL_RGBA, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, static_cast<unsigned char*>(s->pixels),
                      osg::Image::NO_DELETE, 4, s->pitch / 4);
        overlay_surface_keep_ = view3d::overlay;
    }
    img->dirty();
    frame_changed_ = true;
    overlay->getOrCreateStateSet()->setTextureAttributeAndModes(0, overlay_tex, osg::StateAttribute::ON);
}

// ---- Textures

osg::Texture2D* Renderer3D::tex(const std::string& name, const std::string& painter_name) {
    if (auto it = textures.find(name); it != textures.end()) return it->second.get();
    std::shared_ptr<SDL_Surface> pic = load_png ? load_png({name}) : nullptr;
    if (!pic) {
        pic = painter ? painter(painter_name.empty() ? name : painter_name) : nullptr;
        if (!pic) {
            // No painters yet: a plain white picture, so vertex colours and lighting still show.
            SDL_Surface* white = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, raster::alpha_format);
            SDL_FillRect(white, nullptr, 0xffffffffu);
            pic = std::shared_ptr<SDL_Surface>(white, SDL_FreeSurface);
        }
        if (grade) pic = grade(pic, name);
        const int side = std::max(pic->w, pic->h);
        if (tex_res > 0 && side > tex_res) {
            const double k = static_cast<double>(tex_res) / side;
            raster::Surface small = raster::smooth_scale(pic.get(), std::max(8, static_cast<int>(pic->w * k)),
                                                         std::max(8, static_cast<int>(pic->h * k)));
            pic = std::shared_ptr<SDL_Surface>(small.release(), SDL_FreeSurface);
        }
    }
    osg::ref_ptr<osg::Texture2D> t = surf_to_tex(pic.get());
    textures[name] = t;
    return t.get();
}

osg::Texture2D* Renderer3D::sky_tex(const std::string& name,
                                    const std::function<std::shared_ptr<SDL_Surface>()>& paint) {
    if (auto it = textures.find(name); it != textures.end()) return it->second.get();
    std::shared_ptr<SDL_Surface> pic = paint();
    osg::ref_ptr<osg::Texture2D> t = surf_to_tex(pic.get(), nullptr, false, false);
    textures[name] = t;
    return t.get();
}

osg::Texture2D* Renderer3D::prop_tex(const std::string& mat) {
    static const std::map<std::string, std::string> PROP_TEXTURES = {
        {"wood", "prop_wood"},     {"stone", "prop_stone"}, {"plain", "prop_plain"}, {"paper", "prop_paper"},
        {"marble", "prop_marble"}, {"metal", "metal"},      {"tuft", "prop_plain"},
    };
    auto it = PROP_TEXTURES.find(mat);
    return tex(it == PROP_TEXTURES.end() ? "prop_plain" : it->second);
}

// ---- Maps

MapRecord& Renderer3D::map_rec(grid_map& loc) {
    if (auto it = maps.find(&loc); it != maps.end()) return *it->second;
    const double t0 = game_clock::now();
    std::unique_ptr<MapRecord> rec = (build_map ? build_map : MapBuilder(stand_in_map))(*this, loc);
    rec->built = ++builds_;
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.0f", (game_clock::now() - t0) * 1000.0);
    renderer_log("built " + loc.name() + " in " + ms + " ms");
    MapRecord& kept = *rec;
    maps[&loc] = std::move(rec);
    // At most eight maps stay built; the earliest built go first, never the new one or the one on
    // show.
    while (maps.size() > 8) {
        auto oldest = maps.end();
        for (auto it = maps.begin(); it != maps.end(); ++it) {
            if (it->second.get() == &kept || it->second.get() == cur) continue;
            if (oldest == maps.end() || it->second->built < oldest->second->built) oldest = it;
        }
        if (oldest == maps.end()) break;
        oldest->second->root.detach();
        maps.erase(oldest);
    }
    return kept;
}

void Renderer3D::prewarm(grid_map& loc) {
    try {
        map_rec(loc);
    } catch (const std::exception& e) {
        renderer_log("prewarm: " + view3d::describe_error(e));
    }
}

void Renderer3D::switch_map(grid_map* loc) {
    if (cur) cur->root.detach();
    MapRecord& rec = map_rec(*loc);
    cur = &rec;
    cur->root.reparent_to(world);
    cur_loc = loc;
    look::forget_told_part();
    // The items' and followers' own part rebuilds them over the next frames.
    item_root.osg()->removeChildren(0, item_root.osg()->getNumChildren());
    items.clear();
    followers.clear();
    set_atmosphere(*cur->info);
    try {
        fx->on_map(*cur->info);
    } catch (const std::exception& e) {
        renderer_log("season fx map: " + view3d::describe_error(e));
    }
    arm_room_note();
}

void Renderer3D::arm_room_note() {
    if (!cur || !cur->info || !cur_loc) return;
    if (g && !g->game_started && g->player.in_cutscene) return;
    const std::optional<std::string> season = seasons.mode ? seasons.mode() : std::nullopt;
    const std::pair<const grid_map*, std::string> key{cur_loc, season.value_or("")};
    if ((cur->info->indoor || season) && !room_told.count(key)) {
        room_told.insert(key);
        room_note = std::make_pair(game_clock::now() + 2.2, cur_loc);
    }
}

void Renderer3D::forget_map(const grid_map& loc) {
    auto it = maps.find(&loc);
    if (it == maps.end()) return;
    it->second->root.detach();
    if (it->second.get() == cur) {
        cur = nullptr;
        cur_loc = nullptr;
    }
    maps.erase(it);
}

void Renderer3D::new_game() {
    item_root.osg()->removeChildren(0, item_root.osg()->getNumChildren());
    items.clear();
    followers.clear();
    for (auto& [loc, rec] : maps) rec->root.detach();
    maps.clear();
    cur = nullptr;
    cur_loc = nullptr;
    room_told.clear();
    room_note.reset();
    last_coords.reset();
}

void Renderer3D::season_changed() {
    for (auto& [loc, rec] : maps) rec->root.detach();
    maps.clear();
    cur = nullptr;
    cur_loc = nullptr;
    item_root.osg()->removeChildren(0, item_root.osg()->getNumChildren());
    // The followers hang under the item root too: dropped with it, built again next frame.
    items.clear();
    followers.clear();
    room_told.clear();
    try {
        fx->season_changed();
    } catch (const std::exception& e) {
        renderer_log("season fx: " + view3d::describe_error(e));
    }
}

void Renderer3D::set_override(const std::optional<std::array<double, 5>>& ov) {
    override_pose = ov;
    fog.on_world = !ov.has_value();
}

// ---- World update and camera

double Renderer3D::facing_heading(const hero& p) const {
    if (g) {
        try {
            if (g->target_heading)
                if (std::optional<double> h = g->target_heading()) return *h;
        } catch (const std::exception&) {
            // A locked target that cannot be worked out leaves the facing to decide.
        }
    }
    return heading_of(p.facing.empty() ? "up" : p.facing);
}

std::array<double, 2> Renderer3D::hero_at() const {
    if (!cam_pos) return {0.0, 0.0};
    const double a = cam_h * kRenderDeg;
    return {(*cam_pos)[0] - std::sin(a) * CAM_BACK, (*cam_pos)[1] + std::cos(a) * CAM_BACK};
}

void Renderer3D::update_world(hero& player, double dt, double now) {
    if (seasons.poll) seasons.poll();
    grid_map* loc = player.location;
    bool switched = false;
    if (loc != cur_loc) {
        switch_map(loc);
        switched = true;
    } else {
        arm_room_note();
    }
    const double h = facing_heading(player);
    const osg::Vec3d f = view3d::forward_of(h);
    const std::array<double, 2> t{player.coords[0] - f.x() * CAM_BACK, player.coords[1] - f.y() * CAM_BACK};
    hero_placed = !cam_pos || switched || std::abs(t[0] - (*cam_pos)[0]) + std::abs(t[1] - (*cam_pos)[1]) > 2.5;
    if (hero_placed) {
        cam_pos = t;
        cam_h = h;
        // Come to another place (another map, a jump), the view looks level: a tilt turns the
        // camera where it stands and would leave the new place's first picture looking at its
        // floor or its sky.
        pitch = 0.0;
    } else {
        // He walks to his tile's middle while the view turns to his facing, the eye CAM_BACK behind
        // him along it: turning where he stands he stays on his tile, the eye going round him.
        // Come to his tile and his facing, he stands there exactly (`eased`).
        const double k = 1 - std::exp(-dt * MOVE_RATE);
        std::array<double, 2> him = hero_at();
        him[0] = eased(him[0], player.coords[0], k);
        him[1] = eased(him[1], player.coords[1], k);
        double d = std::fmod(h - cam_h + 180.0, 360.0);
        if (d < 0) d += 360.0;
        d -= 180.0;
        const bool turning = std::abs(d) >= SETTLED;
        if (turning) cam_h = eased(cam_h, cam_h + d, 1 - std::exp(-dt * TURN_RATE));
        const osg::Vec3d back = view3d::forward_of(cam_h) * CAM_BACK;
        cam_pos = std::array<double, 2>{him[0] - back.x(), him[1] - back.y()};
    }

    const events::KeyState keys = events::key_state();
    // Page Up and Page Down tilt the view only while the walk has the keys. Held while a menu, the
    // map view or a scene has them they leave it as it is, and one pressed then stays theirs until
    // it is let go: the page it turned in a menu never turns the view once the menu has closed.
    const bool busy = keys_elsewhere(player);
    const bool taken = tilt_keys_theirs(player, free_on);
    for (SDL_Keycode k : {SDLK_PAGEUP, SDLK_PAGEDOWN})
        if (!keys[k]) tilt_keys_taken.erase(k);
    const auto tilting = [&](SDL_Keycode k) { return keys[k] && !taken && !tilt_keys_taken.contains(k); };
    const std::array<int, 2> coords{player.coords[0], player.coords[1]};
    if (last_coords && *last_coords != coords) levelling = true;
    if (tilt_taps != 0 && !busy) {
        pitch = std::clamp(pitch + TILT_TAP * tilt_taps, -50.0, 88.0);
        levelling = false;
    }
    tilt_taps = 0;
    if (tilting(SDLK_PAGEUP)) {
        pitch = std::min(88.0, pitch + 75.0 * dt);
        levelling = false;
    } else if (tilting(SDLK_PAGEDOWN)) {
        pitch = std::max(-50.0, pitch - 75.0 * dt);
        levelling = false;
    } else if (keys[SDLK_HOME] || levelling) {
        // Eased back to level, and level once within half a degree of it: a tilt left at a
        // fraction of a degree would still have the camera take its place for a look down.
        pitch = std::abs(pitch) < 0.5 ? 0.0 : pitch * std::exp(-5.0 * dt);
    }
    if (pitch == 0.0) levelling = false;
    last_coords = coords;

    const auto [hx, hy] = hero_at();
    const bool third = (g ? g->setup.camera_view : std::string("third")) == "third" && !player.in_map;
    bool third_ok = third;
    near_cut = NEAR_PLANE;
    wide_fovy = 0.0;
    near_wall.reset();
    try {
        view3d::update_hero(*this, player, hx, hy, third, dt, now);
    } catch (const std::exception& e) {
        renderer_log("hero: " + view3d::describe_error(e));
        third_ok = false;
    }
    if (third_ok) {
        view3d::chase_camera(*this, camera, hx, hy, dt);
    } else {
        camera.set_pos({(*cam_pos)[0], (*cam_pos)[1], EYE});
        camera.set_hpr(cam_h, pitch - 2.0, 0);
    }
    if (free_on) {
        near_cut = NEAR_PLANE;  // free look moves the camera on, from the hero's own eyes
        wide_fovy = 0.0;
        near_wall.reset();
        try {
            view3d::update_free(*this, player, hx, hy, dt, now, camera);
        } catch (const std::exception& e) {
            renderer_log("free look: " + view3d::describe_error(e));
            view3d::free_look_stop(*this, false);
            free_on = false;
        }
    }
    if (audio) {
        const auto [lx, ly] = hero_at();
        audio(lx, ly, free_on ? free_yaw : cam_h);
    }
    if (override_pose) {
        near_cut = NEAR_PLANE;
        wide_fovy = 0.0;
        near_wall.reset();
        const auto& o = *override_pose;
        camera.set_pos({o[0], o[1], o[2]});
        camera.set_hpr(o[3], o[4], 0);
    }
    // What a tilt says is judged by the picture the camera takes this frame, placed as it is now:
    // the frame that leaves free look has the camera back at the hero's eyes only from here on.
    view3d::watch_look(*this, now);
    double flick = 1.0 + 0.04 * std::sin(13 * now) + 0.03 * std::sin(7.3 * now);
    if (!outdoor) flick *= lantern_scale;
    lantern.colour = osg::Vec3(1.0f * flick, 0.82f * flick, 0.6f * flick);
    update_sky(&player, now);
    try {
        fx->update(player, dt, now);
    } catch (const std::exception& e) {
        renderer_log("season fx: " + view3d::describe_error(e));
    }
    update_timed(now);
    if (auto it = maps.find(loc); it != maps.end() && !it->second->water.is_empty()) {
        osg::StateSet* ss = it->second->water.osg()->getOrCreateStateSet();
        const osg::Vec3 shift(static_cast<float>(0.015 * now), static_cast<float>(0.011 * now), 0);
        if (osg::Uniform* u = ss->getUniform("gr_tex_offset"))
            u->set(shift);
        else
            ss->addUniform(new osg::Uniform("gr_tex_offset", shift));
    }
    view3d::sync_items(*this, player, loc, dt, now);
}

// ---- Atmosphere

bool Renderer3D::is_night() const {
    if (!g || !g->is_night) return false;
    try {
        return g->is_night();
    } catch (const std::exception&) {
        return false;
    }
}

void Renderer3D::set_atmosphere(const MapInfo& info) {
    outdoor = !info.indoor;
    if (info.indoor) {
        sky->root.hide();
        osg::Vec3 fog_c = info.cave ? osg::Vec3(0.05f, 0.045f, 0.07f) : osg::Vec3(0.1f, 0.08f, 0.08f);
        const osg::Vec3 amb = info.cave ? osg::Vec3(0.62f, 0.62f, 0.76f) : osg::Vec3(0.55f, 0.5f, 0.46f);
        // How dark the room is, 0 to 1; anything that is no number counts as an ordinary room.
        double dim = 0.0;
        if (info.loc) {
            auto it = info.loc->find("dim");
            if (it != info.loc->end()) {
                if (it->is_number())
                    dim = it->get<double>();
                else if (it->is_boolean())
                    dim = it->get<bool>() ? 1.0 : 0.0;
                else if (it->is_string()) {
                    try {
                        std::size_t used = 0;
                        const std::string s = it->get<std::string>();
                        const double d = std::stod(s, &used);
                        if (used == s.size()) dim = d;
                    } catch (const std::exception&) {
                    }
                }
                if (!std::isfinite(dim)) dim = 0.0;
            }
        }
        dim = std::clamp(dim, 0.0, 1.0);
        lantern_scale = 1.0 - 0.85 * dim;
        // Dark rooms lose less blue than red and green.
        ambient = osg::Vec3(static_cast<float>(amb.x() * (1 - 0.75 * dim)), static_cast<float>(amb.y() * (1 - 0.75 * dim)),
                            static_cast<float>(amb.z() * (1 - 0.7 * dim)));
        fog_c *= static_cast<float>(1 - 0.5 * dim);
        sun.colour = osg::Vec3(0, 0, 0);
        const float s = static_cast<float>(lantern_scale);
        lantern.colour = osg::Vec3(1.0f * s, 0.82f * s, 0.6f * s);
        lantern.atten = osg::Vec3(1, 0, static_cast<float>(0.006 + 0.03 * dim));
        fog.near_d = 7;
        fog.far_d = 17;
        fog.colour = fog_c;
        eng.set_background(fog_c.x(), fog_c.y(), fog_c.z());
    } else {
        sky->root.show();
        fog.near_d = fog_near;
        fog.far_d = fog_far;
        sky->hour.reset();
        update_sky(g ? &g->player : nullptr, game_clock::now());
    }
}

// ---- Sky

void Renderer3D::update_sky(hero*, double now) {
    if (!outdoor) return;
    const double hour = test_hour ? *test_hour : game_hour();
    const double rise = g ? g->NIGHT_ENDS : 6, set = g ? g->NIGHT_STARTS : 18;
    sky->update(camera.pos(), hour, now, rise, set);
    const double sh = sky->sun_h;
    const double day = std::clamp((sh + 0.05) / 0.35, 0.0, 1.0);
    fog.colour = sky->horizon;
    eng.set_background(sky->horizon.x(), sky->horizon.y(), sky->horizon.z());
    const osg::Vec3 base = lerp3({0.2f, 0.23f, 0.36f}, {0.56f, 0.57f, 0.6f}, day);
    const double low = sh > -0.05 ? std::max(0.0, 1 - std::max(0.0, sh) / 0.3) : 0.0;
    const double k = 1.0 - 0.6 * stage_k;
    ambient = osg::Vec3(static_cast<float>((base.x() + 0.12 * low) * k), static_cast<float>(base.y() * k),
                        static_cast<float>((base.z() - 0.06 * low) * k));
    osg::Vec3d d;
    osg::Vec3 colour;
    if (day > 0.02) {
        d = sun_dir(hour, rise, set);
        colour = lerp3({0.55f, 0.4f, 0.3f}, {0.92f, 0.86f, 0.74f}, 1 - low) * static_cast<float>(day);
    } else {
        d = moon_dir(hour, rise, set);
        colour = osg::Vec3(0.3f, 0.34f, 0.52f);
    }
    const double k2 = 1.0 - 0.55 * stage_k;
    sun.colour = colour * static_cast<float>(k2);
    sun_light_dir = osg::Vec3(-d);
    lantern.atten = osg::Vec3(1, 0, static_cast<float>(0.03 + 0.2 * day));
    if (cur && !cur->windows.is_empty()) {
        const osg::Vec3 w = lerp3({1.0f, 0.78f, 0.4f}, {0.22f, 0.34f, 0.5f}, day);
        cur->windows.set_colour_scale(osg::Vec4(w, 1));
    }
}

// ---- Timed things

void Renderer3D::update_timed(double now) {
    MapRecord* rec = nullptr;
    if (cur_loc)
        if (auto it = maps.find(cur_loc); it != maps.end()) rec = it->second.get();
    if (!rec) rec = cur;
    if (!rec) return;
    const double hour = test_hour ? *test_hour : game_hour();
    if (rec->time_at != hour) {
        rec->time_at = hour;
        const double hour_angle = std::fmod(std::fmod(hour, 12.0) + 12.0, 12.0) * 30.0;
        const double minute_angle = (hour - std::floor(hour)) * 360.0;
        for (auto& [hour_hand, minute_hand] : rec->clocks) {
            hour_hand.set_r(hour_angle);
            minute_hand.set_r(minute_angle);
        }
        if (!rec->sundials.empty()) set_sundials(rec->sundials, hour);
    }
    if (!rec->windows.is_empty()) {
        const double rise = g ? g->NIGHT_ENDS : 6, set = g ? g->NIGHT_STARTS : 18;
        const osg::Vec3d d = sun_dir(hour, rise, set);
        const double day = std::clamp((d.z() + 0.05) / 0.35, 0.0, 1.0);
        const osg::Vec3 glow = outdoor ? lerp3({1.0f, 0.78f, 0.4f}, {0.22f, 0.34f, 0.5f}, day)
                                       : lerp3({0.12f, 0.14f, 0.2f}, {0.62f, 0.78f, 0.95f}, day);
        const std::pair<double, bool> at{hour, outdoor};
        if (rec->win_at != at) {
            rec->win_at = at;
            rec->windows.set_colour_scale(osg::Vec4(glow, 1));
        }
    }
    for (Flame& fl : rec->flames) {
        const double ph = fl.ph, t = now;
        const double k = 1.0 + 0.16 * std::sin(9.0 * t + 2.1 * ph) + 0.1 * std::sin(14.3 * t + ph) +
                         0.05 * std::sin(23.0 * t + 3.0 * ph);
        fl.np.set_scale(osg::Vec3d(1.0 + 0.05 * std::sin(7.0 * t + ph), 1.0, k));
        const float b = static_cast<float>(0.86 + 0.14 * std::sin(11.0 * t + ph));
        fl.np.set_colour_scale(osg::Vec4(b, b, b, 1));
    }
    update_fire_lights(*rec, now);
    update_stage(now);
}

void Renderer3D::set_sundials(const std::vector<view3d::Node>& pivots, double hour) {
    const double rise = g ? g->NIGHT_ENDS : 6, set = g ? g->NIGHT_STARTS : 18;
    const osg::Vec3d d = sun_dir(hour, rise, set);
    const bool up = rise <= hour && hour <= set && d.z() > 0.12;
    for (const view3d::Node& p : pivots) {
        if (!up) {
            p.hide();
            continue;
        }
        const double sx = -0.34 * d.x() / d.z(), sy = -0.34 * d.y() / d.z();
        const double length = std::min(std::hypot(sx, sy), 0.82);
        p.set_hpr(std::atan2(-sx, sy) / kRenderDeg, 0, 0);
        p.set_scale(osg::Vec3d(1, length, 1));
        p.show();
    }
}

// ---- Stage lights

void Renderer3D::update_stage(double now) {
    const double dt = std::clamp(now - stage_t, 0.0, 0.2);
    stage_t = now;
    const bool here = stage_loc && cur_loc == stage_loc;
    const double target = here ? stage_target : 0.0;
    stage_k += (target - stage_k) * std::min(1.0, 1.2 * dt);
    if (std::abs(stage_k - target) < 0.004) stage_k = target;
    static const osg::Vec3 colours[3] = {{1.0f, 0.35f, 0.25f}, {0.35f, 0.55f, 1.0f}, {1.0f, 0.85f, 0.4f}};
    const double k = stage_k;
    for (int i = 0; i < 3; ++i) {
        PointLight& l = stage_lights[static_cast<std::size_t>(i)];
        if (k <= 0.001) {
            l.colour = osg::Vec3(0, 0, 0);
            continue;
        }
        const double s = std::sin(0.7 * now + 2.1 * i);
        l.pos = osg::Vec3(static_cast<float>(stage_xy[0] + (i - 1) * 4.0 + 2.0 * s), static_cast<float>(stage_xy[1] + 1.5),
                          5.5f);
        const long long n = static_cast<long long>(std::floor(now / 4.0));
        const osg::Vec3& c = colours[static_cast<std::size_t>(((i + n) % 3 + 3) % 3)];
        const double b = k * (0.9 + 0.2 * std::sin(2.0 * now + i));
        l.colour = c * static_cast<float>(b * 1.6);
        l.atten = osg::Vec3(1, 0, 0.02f);
    }
}

// ---- Fire lights

void Renderer3D::update_fire_lights(const MapRecord& rec, double now) {
    std::vector<std::pair<std::pair<double, std::size_t>, const FireLightRecord*>> near;
    if (cam_pos && !rec.lights.empty()) {
        const double cx = (*cam_pos)[0], cy = (*cam_pos)[1];
        for (std::size_t i = 0; i < rec.lights.size(); ++i) {
            const FireLightRecord& L = rec.lights[i];
            const double d2 = (L.x - cx) * (L.x - cx) + (L.y - cy) * (L.y - cy);
            near.push_back({{d2, i}, &L});
        }
        std::sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        if (near.size() > fire_lights.size()) near.resize(fire_lights.size());
        std::erase_if(near, [](const auto& e) { return e.first.first >= FIRE_LIGHT_RANGE * FIRE_LIGHT_RANGE; });
    }
    for (std::size_t i = 0; i < fire_lights.size(); ++i) {
        PointLight& l = fire_lights[i];
        if (i >= near.size()) {
            l.colour = osg::Vec3(0, 0, 0);
            continue;
        }
        const FireLightRecord& L = *near[i].second;
        const double ph = L.ph;
        const double k =
            (0.88 + 0.12 * std::sin(10.0 * now + ph) + 0.06 * std::sin(17.3 * now + 2.0 * ph)) * L.power;
        l.pos = osg::Vec3(static_cast<float>(L.x), static_cast<float>(L.y), static_cast<float>(L.z));
        l.colour = L.col * static_cast<float>(k);
        l.atten = osg::Vec3(1, 0, 0.08f);
    }
}

// ---- The shader's state and the camera

osg::Matrixd cut_along(const osg::Matrixd& proj, const osg::Matrixd& view, const osg::Vec4d& plane) {
    // The plane in the eye's frame: a point of the world is the eye's point times the view's inverse.
    const osg::Matrixd inv = osg::Matrixd::inverse(view);
    osg::Vec4d c;
    for (int i = 0; i < 4; ++i)
        c[i] = inv(i, 0) * plane[0] + inv(i, 1) * plane[1] + inv(i, 2) * plane[2] + inv(i, 3) * plane[3];
    // The corner of the frustum's far end furthest along the plane's side drawn keeps its depth;
    // the depth row is remade so that the plane's points lie at the near end.
    const auto sign = [](double v) { return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0; };
    osg::Matrixd m = proj;
    const osg::Vec4d q((sign(c.x()) + m(2, 0)) / m(0, 0), (sign(c.y()) + m(2, 1)) / m(1, 1), -1.0,
                       (1.0 + m(2, 2)) / m(3, 2));
    const double s = 2.0 / (c * q);
    m(0, 2) = c.x() * s;
    m(1, 2) = c.y() * s;
    m(2, 2) = c.z() * s + 1.0;
    m(3, 2) = c.w() * s;
    return m;
}

void Renderer3D::place_camera_view() {
    const view3d::Size s = eng.size();
    const double aspect = static_cast<double>(s.first) / s.second;
    // The field of view is given across; the projection wants it from top to bottom.
    const double vfov = 2.0 * std::atan(std::tan(FOV * kRenderDeg / 2.0) / aspect) / kRenderDeg;
    const osg::Vec3d hpr = camera.hpr();
    const osg::Matrixd view = view3d::view_matrix(camera.pos(), hpr.x(), hpr.y(), hpr.z());
    const osg::Matrixd proj =
        osg::Matrixd::perspective(wide_fovy > 0 ? wide_fovy : vfov, aspect, near_cut, FAR_PLANE);
    eng.camera()->setProjectionMatrix(near_wall ? view3d::cut_along(proj, view, *near_wall) : proj);
    eng.camera()->setViewMatrix(view);
    // What is set in a wall the view cuts away is left out with it: seen from behind the face it is
    // set on, the view looks at it through its wall; or it stands before the near plane, or past the
    // wall the view is cut along. Drawn, it would stand alone in the room.
    if (!cur) return;
    const osg::Vec4d eye(camera.pos(), 1.0);
    std::vector<char> cut(cur->on_walls.size(), 0);
    for (size_t i = 0; i < cur->on_walls.size(); ++i) {
        const OnWall& w = cur->on_walls[i];
        if (!w.in_wall || w.parts.empty()) continue;
        const osg::Vec3d& p = *w.in_wall;
        cut[i] = (w.face && *w.face * eye < 0) || -(p * view).z() < near_cut ||
                 (near_wall && *near_wall * osg::Vec4d(p, 1.0) < 0);
        for (const osg::ref_ptr<osg::Node>& part : w.parts) part->setNodeMask(cut[i] ? 0u : shown_mask);
    }
    // The windows of one face are drawn merged while none of them is cut away, else each by its own nodes.
    for (const WindowRun& run : cur->window_runs) {
        const bool whole = std::none_of(run.members.begin(), run.members.end(), [&](size_t i) { return cut[i]; });
        for (const osg::ref_ptr<osg::Node>& n : run.whole) n->setNodeMask(whole ? shown_mask : 0u);
        if (whole)
            for (size_t i : run.members)
                for (const osg::ref_ptr<osg::Node>& part : cur->on_walls[i].parts) part->setNodeMask(0u);
    }
}

void Renderer3D::push_state() {
    place_camera_view();
    shader.set_ambient(ambient);
    shader.set_sun(sun_light_dir, sun.colour);
    const osg::Vec3d hpr = camera.hpr();
    lantern.pos = osg::Vec3(osg::Vec3d(lantern_offset) * view3d::hpr_matrix(hpr.x(), hpr.y(), hpr.z()) + camera.pos());
    shader.set_point(view3d::lantern_light, lantern.pos, lantern.colour, lantern.atten);
    for (int i = 0; i < view3d::fire_light_count; ++i) {
        const PointLight& l = fire_lights[static_cast<std::size_t>(i)];
        shader.set_point(view3d::first_fire_light + i, l.pos, l.colour, l.atten);
    }
    for (int i = 0; i < view3d::stage_light_count; ++i) {
        const PointLight& l = stage_lights[static_cast<std::size_t>(i)];
        shader.set_point(view3d::first_stage_light + i, l.pos, l.colour, l.atten);
    }
    shader.set_fog(fog.on_world);
    shader.set_fog_colour(fog.colour);
    shader.set_fog_range(static_cast<float>(fog.near_d), static_cast<float>(fog.far_d));
}

}  // namespace view3d
