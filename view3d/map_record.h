// The renderer's side of the map geometry and the procedural textures: the map builder that makes
// a map's record from its built geometry (painting the textures the map needs on worker threads
// first), and the painter and grader of the texture cache. Installed on the renderer when it is
// made. Main thread only.
#pragma once

#include "view3d/renderer.h"

namespace view3d {

// A map builder with its own memory of footstep terrains, kept for the renderer's life.
MapBuilder map_record_builder(int workers = 4);

// Sets the renderer's map builder, painter and grader.
void install_map_geometry(Renderer3D& r);
// The scenery over the renderer's texture cache and season, logging as the 3D view does.
std::shared_ptr<scenery::Scenery> scenery_for(Renderer3D& r);

}  // namespace view3d
