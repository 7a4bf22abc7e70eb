// The sky of the 3D view over outdoor maps: a gradient bowl that follows the game's clock, the sun
// and the moon with their glows, the stars at night and a slowly turning ring of clouds, all under
// one root that the renderer keeps on the camera. Built once when the renderer starts; each frame
// on an outdoor map the renderer calls update and reads sun_h and horizon back for its light and
// fog. Pictures named "sky_sun", "sky_moon" and "sky_cloud_1".."4" in the archive replace the
// painted ones. Main thread only.
#pragma once

#include <SDL2/SDL.h>

#include <functional>
#include <memory>
#include <osg/Image>
#include <osg/Texture2D>
#include <osg/ref_ptr>
#include <string>
#include <vector>

#include "props/sky_model.h"
#include "view3d/node.h"
#include "props/sky_dome.h"
#include "view3d/world_shader.h"

namespace sky {

using Picture = std::shared_ptr<SDL_Surface>;
// The renderer's texture cache: the texture kept under a name, the painter called once to make it.
using MakeTex =
    std::function<osg::Texture2D*(const std::string& name, const std::function<Picture()>& painter)>;
// The archive's pictures: the first of the names found, or null.
using LoadPng = std::function<Picture(const std::vector<std::string>& names)>;

// The sky draws after the opaque world (bin 0) and before anything blended (bin 10 on), in these
// bins, in this order, at the far plane: the world's depth hides it wherever the world stands.
inline constexpr int SKY_BIN = 1;
inline constexpr int DOME_SORT = 0, STARS_SORT = 1, HALO_SORT = 2, BODY_SORT = 4, CLOUD_SORT = 5;

class Sky : public Dome {
  public:
    // Builds the dome, the stars, the sun, the moon and their halos, then the clouds. Without a
    // picture loader every piece is painted. The gradient stays unpainted until the first update.
    explicit Sky(MakeTex make_tex, LoadPng load_png = {});

    // Keeps the sky on the camera and shows it as the hour says; the gradient is repainted only
    // when `hour` is unset or the hour has moved by more than 0.04.
    void update(const osg::Vec3d& cam, double hour, double now, double rise = 6.0,
                double sset = 18.0) override;

    void build_dome();
    // Sets zenith and horizon for a sun height and repaints the gradient with them.
    void paint_gradient(double h);
    void build_stars();
    // A square camera-facing card of side `size` under the root.
    view3d::Node card(const std::string& name, double size, osg::Texture2D* tex, bool additive = false,
                      int sort = 3);
    void build_bodies();
    void build_clouds();

    MakeTex make_tex;
    LoadPng load_png;
    osg::ref_ptr<osg::Texture2D> grad_tex;  // "sky gradient", 2 x 64
    Rgb zenith{0.2, 0.4, 0.9};
    view3d::Node dome, stars, sun_halo, sun, moon_halo, moon, cloud_root;
    std::vector<view3d::Node> clouds;
    std::vector<osg::Texture2D*> cloud_textures;

  private:
    view3d::WorldShader shader_;  // unlit and unfogged; only the colour scales reach it
};

}  // namespace sky
