// The map scenery of every demo map: its build (border, the scenery's steps and the flattening),
// median of 9 rounds with the shape templates already made, as a map built again finds them, and
// the first build of all with none made yet; with the templates, copies, cells and triangles it
// leaves. Then a frame of the 3D view at 1280 x 720 on the busiest outdoor demo map (the most
// copies), looking each of the four ways from its middle: the median whole frame on this machine's
// software renderer, and the triangles and drawables in view, the same views without the scenery
// first. Goals: a map's scenery under 40 ms; a frame under 16.7 ms (60 a second), which on this
// renderer means near 30,000 triangles in view. A machine busy with other work slows the frames.
#include "props/scenery.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/LOD>
#include <osg/NodeVisitor>
#include <osg/Polytope>
#include <string>
#include <vector>

#include "bench/bench_game_folder.h"
#include "base/game_clock.h"
#include "game/game.h"
#include "hero/hero.h"
#include "world/maps.h"
#include "menus/menus.h"
#include "props/fixture_props.h"
#include "props/hanging_props.h"
#include "tables/tables.h"
#include "tests/support/gl_display.h"
#include "view3d/map_build.h"
#include "view3d/map_record.h"
#include "view3d/renderer.h"
#include "view3d/view3d.h"

using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The triangles and drawables a frame draws: those in the camera's view, in range of their LOD
// and shown, counted from the scene as the cull would pass them (machine load does not change it).
class InView : public osg::NodeVisitor {
  public:
    explicit InView(osg::Camera& cam) : osg::NodeVisitor(TRAVERSE_ACTIVE_CHILDREN) {
        frustum_.setToUnitFrustum();
        frustum_.transformProvidingInverse(cam.getViewMatrix() * cam.getProjectionMatrix());
        eye_ = osg::Matrixd::inverse(cam.getViewMatrix()).getTrans();
        stack_.push_back(osg::Matrixd::identity());
    }
    void apply(osg::Transform& t) override {
        osg::Matrixd m = stack_.back();
        t.computeLocalToWorldMatrix(m, this);
        stack_.push_back(m);
        traverse(t);
        stack_.pop_back();
    }
    void apply(osg::LOD& lod) override {
        const double d = (lod.getBound().center() * stack_.back() - eye_).length();
        for (unsigned i = 0; i < lod.getNumChildren(); ++i)
            if (lod.getMinRange(i) <= d && d < lod.getMaxRange(i)) lod.getChild(i)->accept(*this);
    }
    void apply(osg::Geode& g) override {
        for (unsigned i = 0; i < g.getNumDrawables(); ++i) {
            const osg::Geometry* geo = g.getDrawable(i)->asGeometry();
            if (!geo) continue;
            const osg::BoundingBox& b = geo->getBoundingBox();
            osg::BoundingBox w;
            for (int k = 0; k < 8; ++k) w.expandBy(b.corner(unsigned(k)) * stack_.back());
            if (!frustum_.contains(w)) continue;
            for (unsigned p = 0; p < geo->getNumPrimitiveSets(); ++p) {
                const osg::PrimitiveSet* ps = geo->getPrimitiveSet(p);
                triangles += ps->getMode() == GL_QUADS ? ps->getNumIndices() / 2 : ps->getNumIndices() / 3;
            }
            ++drawables;
        }
    }
    size_t triangles = 0, drawables = 0;

  private:
    osg::Polytope frustum_;
    osg::Vec3d eye_;
    std::vector<osg::Matrixd> stack_;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    props::register_furniture();
    props::register_hangings();
    fixture_props::register_fixtures();
    std::ifstream in(GRAVINDOR_SOURCE_DIR "/content/world/assets/worlds.json");
    const Json worlds = Json::parse(in);
    view3d::MapBuild build;
    build.game.footstep_dicts = tables::footstep_dicts;
    build.game.foot_list_at = [](const Json& loc, view3d::Tile) -> std::optional<view3d::FootSteps> {
        view3d::FootSteps steps{true, {}};
        for (const Json& f : loc.at("foot_sounds")) steps.entries.push_back(f.get<std::string>());
        return steps;
    };

    scenery::Scenery s;
    double worst = 0, first_build = -1;
    size_t busiest_copies = 0;
    std::string busiest;
    std::printf("%-24s %7s %9s %6s %6s %6s %9s\n", "map", "ms", "templates", "copies", "cells", "static",
                "triangles");
    for (const Json& m : worlds) {
        std::vector<double> rounds;
        scenery::FlatStats outer, inner;
        for (int i = 0; i < 10; ++i) {
            view3d::MapGeometry g = build.build_map(m);
            view3d::Node root("map");
            const auto t0 = Clock::now();
            s.border(*g.info, root, g.ring, g.info->border);
            view3d::Node dyn = s.build(m, *g.info, root);
            outer = scenery::flatten(root, 26);
            for (unsigned k = 0; k < root.osg()->getNumChildren(); ++k)
                if (root.osg()->getChild(k)->getName() == "scenery")
                    inner = scenery::flatten(
                        view3d::Node(static_cast<osg::MatrixTransform*>(root.osg()->getChild(k))), 26);
            const double ms = ms_since(t0);
            if (first_build < 0) first_build = ms;
            if (i > 0) rounds.push_back(ms);
        }
        const double ms = median(rounds);
        const size_t copies = outer.instances + inner.instances;
        const std::string name = m.at("name").get<std::string>();
        std::printf("%-24s %7.2f %9zu %6zu %6zu %6zu %9zu\n", name.c_str(), ms, s.templates.size(), copies,
                    outer.cells + inner.cells, inner.merged, outer.triangles + inner.triangles);
        worst = std::max(worst, ms);
        const bool outdoor = !view3d::MapInfo(m).indoor;
        if (outdoor && copies > busiest_copies) busiest_copies = copies, busiest = name;
    }
    std::printf("first build with no templates yet: %.2f ms\n", first_build);
    std::printf("slowest map's scenery: median %.2f ms (goal: under 40 ms)\n", worst);

    bench_game_folder();
    testsupport::gl_display();
    if (!view3d::start({1280, 720}, "bench", std::nullopt, true)) {
        std::printf("no 3D window could be opened\n");
        return 1;
    }
    game_clock::use_virtual_clock();
    view3d::new_overlay(view3d::engine->size());
    SDL_FillRect(view3d::overlay.get(), nullptr, 0);
    view3d::painted();
    auto* r = new view3d::Renderer3D(*view3d::engine);
    view3d::install_map_geometry(*r);
    const Json* record = nullptr;
    for (const Json& m : worlds)
        if (m.at("name") == busiest) record = &m;
    gravindor::grid_map& map = gravindor::build_map(std::make_shared<Json>(*record));
    const Json& c = record->at("coords");
    gravindor::player.location = &map;
    gravindor::player.coords = {(c[0].get<int>() + c[1].get<int>()) / 2,
                                (c[2].get<int>() + c[3].get<int>()) / 2};
    gravindor::player.time = {10, 0};
    gravindor::menu_hooks::game_started = 1;
    r->attach(gravindor::game_context());
    // The same views without the scenery first, for what the map alone costs here.
    auto views = [&](const char* what) {
        double worst_frame = 0;
        for (const char* facing : {"up", "right", "down", "left"}) {
            gravindor::player.facing = facing;
            for (int i = 0; i < 40; ++i) {  // the camera turns and settles; textures and shaders warm up
                game_clock::advance(1.0 / 60);
                r->draw(true);
            }
            std::vector<double> frames;
            for (int i = 0; i < 60; ++i) {
                game_clock::advance(1.0 / 60);
                const auto t0 = Clock::now();
                r->draw(true);
                frames.push_back(ms_since(t0));
            }
            const double f = median(frames);
            InView seen(*view3d::engine->camera());
            r->world.osg()->accept(seen);
            std::printf(
                "frame on %s %s, 1280x720, looking %-5s: median %.2f ms, %zu triangles in %zu drawables\n",
                busiest.c_str(), what, facing, f, seen.triangles, seen.drawables);
            worst_frame = std::max(worst_frame, f);
        }
        return worst_frame;
    };
    auto kept = r->scenery;
    r->scenery = nullptr;
    const double bare = views("without scenery");
    r->season_changed();
    r->scenery = kept;
    const double dressed = views("with scenery");
    std::printf(
        "slowest way: median %.2f ms a frame without scenery, %.2f ms with it (goal: under 16.7 ms)\n", bare,
        dressed);
    view3d::stop();
    return 0;
}
