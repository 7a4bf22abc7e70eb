// Contact sheets of props for people to look at: a sheet of labelled cells saved under
// build/pictures/, and the 3D view off screen as the camera that fills one cell (a world under the
// world shader's sun, the prop textures painted as the renderer's cache would hand them out, the
// prop's bounding sphere filling the view).
#pragma once

#include <gtest/gtest.h>

#include <SDL2/SDL_image.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>

#include "core/clock.h"
#include "props/art.h"
#include "tests/support/gl_display.h"
#include "tests/support/scratch_folder.h"
#include "view3d/mesh_node.h"
#include "view3d/render3d.h"
#include "view3d/view3d.h"
#include "view3d/world_shader.h"
#include "window/raster.h"

namespace test_support {

// Cells of `cell` pixels square, `cols` to a row, each with its label at the top left.
class SheetPicture {
  public:
    SheetPicture(size_t count, int cols, int cell) : cols_(cols), cell_(cell) {
        const int rows = int(count + size_t(cols) - 1) / cols;
        pic_ = raster::make_surface(cols * cell, rows * cell, false);
        raster::fill(pic_.get(), raster::rgb(20, 22, 28));
        EXPECT_EQ(TTF_Init(), 0);
        font_ = TTF_OpenFont(font_path().c_str(), 14);
        EXPECT_NE(font_, nullptr);
    }
    ~SheetPicture() {
        if (font_) TTF_CloseFont(font_);
        TTF_Quit();
    }
    SheetPicture(const SheetPicture&) = delete;
    SheetPicture& operator=(const SheetPicture&) = delete;

    SDL_Rect cell(size_t i) const { return {int(i % size_t(cols_)) * cell_, int(i / size_t(cols_)) * cell_, cell_, cell_}; }
    void put(size_t i, SDL_Surface* frame) {
        const SDL_Rect c = cell(i);
        raster::blit(pic_.get(), frame, c.x, c.y);
    }
    void label(size_t i, const std::string& text) {
        if (!font_) return;
        const SDL_Rect c = cell(i);
        raster::Surface l = raster::render_text(font_, text, raster::rgb(235, 235, 225));
        raster::blit(pic_.get(), l.get(), c.x + 6, c.y + 4);
    }
    SDL_Surface* get() const { return pic_.get(); }
    // Written to build/pictures/<name>.
    void save(const std::string& name) const {
        const auto dir = std::filesystem::path(GRAVINDOR_BINARY_DIR) / "pictures";
        std::filesystem::create_directories(dir);
        ASSERT_EQ(IMG_SavePNG(pic_.get(), (dir / name).c_str()), 0) << IMG_GetError();
    }

  private:
    int cols_, cell_;
    raster::Surface pic_;
    TTF_Font* font_ = nullptr;
};

// The 3D view off screen, one cell at a time.
class SheetStage {
  public:
    explicit SheetStage(int cell, const char* title) : cell_(cell) {
        testsupport::gl_display();
        gameclock::use_virtual_clock();
        started_ = view3d::start({cell, cell}, title, std::nullopt, true);
        EXPECT_TRUE(started_);
        if (!started_) return;
        view3d::engine->set_background(background.x(), background.y(), background.z());
        world = new osg::Group;
        shader.install(world->getOrCreateStateSet());
        shader.set_ambient({0.42f, 0.42f, 0.46f});
        // The sun's light travels from the front left and above towards the back right.
        shader.set_sun({0.45f, 0.75f, -0.8f}, {0.85f, 0.82f, 0.74f});
        view3d::engine->root()->addChild(world);
        textures = [this](const std::string& mat) {
            const std::string name = view3d::prop_texture_name(mat);
            auto& tex = painted_[name];
            if (!tex) tex = render3d::surf_to_tex(art::make_texture(name, {}, 128).get());
            return tex;
        };
    }
    ~SheetStage() {
        if (started_) view3d::stop();
    }
    SheetStage(const SheetStage&) = delete;
    SheetStage& operator=(const SheetStage&) = delete;
    bool ok() const { return started_; }

    // `prop` on `ground`, framed from `towards_eye` (front right and above unless asked), its
    // bounding sphere filling the view with `margin` to spare.
    std::shared_ptr<SDL_Surface> shoot(const props::Builder& prop, const props::Builder& ground, const std::string& name,
                                       osg::Vec3d towards_eye = {0.5, -0.86, 0.55}, double margin = 1.05) {
        osg::ref_ptr<osg::MatrixTransform> node = view3d::mesh_node(prop, name, textures);
        world->removeChildren(0, world->getNumChildren());
        world->addChild(view3d::mesh_node(ground, "floor", textures));
        world->addChild(node);
        const osg::BoundingSphere bound = node->getBound();
        const double vfov = 32, dist = bound.radius() / std::sin(vfov / 2 * M_PI / 180) * margin;
        towards_eye.normalize();
        view3d::engine->camera()->setProjectionMatrixAsPerspective(vfov, 1.0, 0.02, 100);
        view3d::engine->camera()->setViewMatrixAsLookAt(bound.center() + towards_eye * dist, bound.center(), {0, 0, 1});
        std::shared_ptr<SDL_Surface> frame = view3d::engine->grab_frame();
        EXPECT_EQ(frame->w, cell_);
        return frame;
    }

    // Pixels that are not the clear colour: the prop and what it stands on.
    int drawn_pixels(SDL_Surface* pic) const {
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

    const osg::Vec3 background{0.18f, 0.2f, 0.25f};
    osg::ref_ptr<osg::Group> world;
    view3d::WorldShader shader;
    view3d::MaterialTextures textures;

  private:
    int cell_;
    bool started_ = false;
    std::map<std::string, osg::ref_ptr<osg::Texture2D>> painted_;
};

}  // namespace test_support
