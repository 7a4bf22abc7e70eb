#include "view3d/map_record.h"

#include <memory>

#include "world/maps.h"
#include "world/world_lists.h"
#include "props/art.h"
#include "props/hanging_props.h"
#include "props/scenery.h"
#include "view3d/map_build.h"
#include "view3d/map_node.h"
#include "view3d/view3d.h"

namespace view3d {

namespace {

std::shared_ptr<SDL_Surface> shared(art::Surface s) {
    return std::shared_ptr<SDL_Surface>(s.release(), SDL_FreeSurface);
}

// The textures of a map that the cache has not made yet, painted, graded and reduced on workers
// and handed to the cache, so the map's first frame does not paint them one by one. Names with an
// override picture are left to the cache, which takes the picture.
void paint_ahead(Renderer3D& r, const MapGeometry& g, int workers) {
    std::vector<art::TextureRequest> wanted;
    for (const std::string& name : textures_of(g)) {
        if (r.textures.count(name)) continue;
        if (r.load_png && r.load_png({name})) continue;
        wanted.push_back({name, {}});
    }
    std::vector<art::PaintedTexture> painted = art::make_textures(wanted, int(r.tex_res), workers);
    for (size_t i = 0; i < painted.size(); ++i)
        if (painted[i].surf) r.textures[wanted[i].name] = surf_to_tex(painted[i].surf.get());
    // A painter that failed is painted again by the cache, whose failure reaches the build.
}

}  // namespace

MapBuilder map_record_builder(int workers) {
    auto build = std::make_shared<MapBuild>();
    build->game = game_map_game();
    build->log = [](const std::string& msg) { renderer_log(msg); };
    build->add_barrier = props::add_barrier;
    return [build, workers](Renderer3D& r, grid_map& loc) {
        std::vector<PlacedExit> exits;
        for (gravindor::exit* e : gravindor::all_exits) {
            if (!e->location) continue;
            const auto c = e->coords();
            exits.push_back({e->location->info.get(), Json{c[0], c[1]}});
        }
        MapGeometry g = build->build_map(*loc.info, exits);
        paint_ahead(r, g, workers);
        MapNodes nodes =
            map_nodes(g, [&](const std::string& name) { return osg::ref_ptr<osg::Texture2D>(r.tex(name)); });
        auto rec = std::make_unique<MapRecord>();
        rec->root = view3d::Node(nodes.root.get());
        if (nodes.water) rec->water = view3d::Node(nodes.water.get());
        rec->info = std::move(g.info);
        if (r.scenery) scenery::dress(*r.scenery, *loc.info, *rec, g.ring, r.fog_far);
        return rec;
    };
}

std::shared_ptr<scenery::Scenery> scenery_for(Renderer3D& r) {
    auto s = std::make_shared<scenery::Scenery>(
        [&r](const std::string& name) { return osg::ref_ptr<osg::Texture2D>(r.tex(name)); });
    s->season = [&r] { return r.seasons.mode ? r.seasons.mode() : std::nullopt; };
    s->log = [](const std::string& msg) { view3d::log(msg); };
    return s;
}

void install_map_geometry(Renderer3D& r) {
    r.build_map = map_record_builder();
    if (!r.scenery) r.scenery = scenery_for(r);
    r.painter = [](const std::string& name) { return shared(art::paint(name)); };
    r.grade = [](std::shared_ptr<SDL_Surface> pic, const std::string& name) -> std::shared_ptr<SDL_Surface> {
        // grade hands back the very surface when it leaves it as painted; the copy keeps the
        // caller's picture untouched either way.
        art::Surface graded = art::grade(raster::copy(pic.get()), name);
        return shared(std::move(graded));
    };
}

}  // namespace view3d
