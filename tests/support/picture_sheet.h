// What the contact-sheet tests of the 3D view share: an off-screen window with a lit world to draw in,
// the prop materials' painted textures as the renderer's cache would hand them out, a count of the
// pixels a frame drew over its clear colour, and writing a sheet to build/pictures/ for a person to
// look at.
#pragma once

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <osg/Vec3>
#include <string>

#include "base/game_clock.h"
#include "props/art.h"
#include "tests/support/gl_display.h"
#include "tests/support/scratch_folder.h"
#include "view3d/mesh_node.h"
#include "view3d/renderer.h"
#include "view3d/view3d.h"
#include "view3d/world_shader.h"
#include "window/raster.h"
#include "tests/support/build_dirs.h"

namespace test_support {

// The 3D window started off screen at `size` on the test's display and the virtual clock, cleared to
// `background`, and a world group under it drawn by the world shader in a soft ambient light and a sun
// whose light travels along `sun`; null when the window cannot start. view3d::stop() ends it.
inline osg::ref_ptr<osg::Group> sheet_world(view3d::Size size, const std::string& title,
                                            const osg::Vec3& background, const osg::Vec3& sun) {
    testsupport::gl_display();
    game_clock::use_virtual_clock();
    if (!view3d::start(size, title, std::nullopt, true)) return nullptr;
    view3d::engine->set_background(background.x(), background.y(), background.z());
    osg::ref_ptr<osg::Group> world = new osg::Group;
    view3d::WorldShader shader;
    shader.install(world->getOrCreateStateSet());
    shader.set_ambient({0.42f, 0.42f, 0.46f});
    shader.set_sun(sun, {0.85f, 0.82f, 0.74f});
    view3d::engine->root()->addChild(world);
    return world;
}

// Each material's texture painted once, at 128 pixels, by its prop texture name.
inline view3d::MaterialTextures painted_prop_textures() {
    auto painted = std::make_shared<std::map<std::string, osg::ref_ptr<osg::Texture2D>>>();
    return [painted](const std::string& mat) {
        const std::string name = view3d::prop_texture_name(mat);
        auto& tex = (*painted)[name];
        if (!tex) tex = view3d::surf_to_tex(art::make_texture(name, {}, 128).get());
        return tex;
    };
}

// Pixels of a 24-bit frame that are not the clear colour.
inline int drawn_pixels(SDL_Surface* pic, const osg::Vec3& background) {
    int n = 0;
    for (int y = 0; y < pic->h; ++y)
        for (int x = 0; x < pic->w; ++x) {
            const auto* p = static_cast<const unsigned char*>(pic->pixels) + y * pic->pitch + x * 3;
            if (std::abs(p[0] - int(background.x() * 255)) + std::abs(p[1] - int(background.y() * 255)) +
                    std::abs(p[2] - int(background.z() * 255)) >
                12)
                ++n;
        }
    return n;
}

inline void save_picture(SDL_Surface* pic, const std::string& file) {
    const auto dir = std::filesystem::path(test_support::binary_dir()) / "pictures";
    std::filesystem::create_directories(dir);
    ASSERT_EQ(IMG_SavePNG(pic, (dir / file).c_str()), 0) << IMG_GetError();
}

// The camera looking at `bound` from the direction `towards_eye`, the sphere filling a square view
// with `margin` to spare.
inline void frame_sphere(osg::Camera* camera, const osg::BoundingSphere& bound, osg::Vec3d towards_eye,
                         double margin = 1.05) {
    const double vfov = 32, dist = bound.radius() / std::sin(vfov / 2 * M_PI / 180) * margin;
    towards_eye.normalize();
    camera->setProjectionMatrixAsPerspective(vfov, 1.0, 0.02, 100);
    camera->setViewMatrixAsLookAt(bound.center() + towards_eye * dist, bound.center(), {0, 0, 1});
}

// A sheet of cells, `cols` to a row, each a frame with its label at the top left; the cells are
// square unless given a height of their own.
class LabelledSheet {
  public:
    LabelledSheet(size_t count, int cols, int cell, int cell_h = 0)
        : cols_(cols), cell_(cell), cell_h_(cell_h > 0 ? cell_h : cell) {
        const int rows = int(count + size_t(cols) - 1) / cols;
        pic_ = raster::make_surface(cols * cell, rows * cell_h_, false);
        raster::fill(pic_.get(), raster::rgb(20, 22, 28));
        EXPECT_EQ(TTF_Init(), 0);
        font_ = TTF_OpenFont(font_path().c_str(), 14);
        EXPECT_NE(font_, nullptr);
    }
    ~LabelledSheet() {
        if (font_) TTF_CloseFont(font_);
        TTF_Quit();
    }
    LabelledSheet(const LabelledSheet&) = delete;
    LabelledSheet& operator=(const LabelledSheet&) = delete;

    void put(size_t i, SDL_Surface* frame, const std::string& label) {
        const int x = int(i % size_t(cols_)) * cell_, y = int(i / size_t(cols_)) * cell_h_;
        raster::blit(pic_.get(), frame, x, y);
        if (!font_) return;
        raster::Surface l = raster::render_text(font_, label, raster::rgb(235, 235, 225));
        raster::blit(pic_.get(), l.get(), x + 6, y + 4);
    }
    // Written to build/pictures/<file>.
    void save(const std::string& file) const { save_picture(pic_.get(), file); }

  private:
    int cols_, cell_, cell_h_;
    raster::Surface pic_;
    TTF_Font* font_ = nullptr;
};

}  // namespace test_support
