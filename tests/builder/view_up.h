// A builder fixture with the 3D view up: an off-screen window of 320 x 200 on the tests' own X
// display and its renderer, which the builder's edits reach through refresh_view. What an edit
// drops is read from the renderer's record of the maps it has built.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "tests/support/gl_display.h"
#include "view3d/renderer.h"
#include "view3d/view3d.h"
#include "world/maps.h"

namespace builder_test {

template <class Fixture>
class ViewUp : public Fixture {
  protected:
    void SetUp() override {
        // The display comes before the fixture's window starts SDL's video.
        testsupport::gl_display();
        Fixture::SetUp();
        ASSERT_TRUE(view3d::start({320, 200}, "builder test", std::nullopt, true));
        view3d::new_overlay(view3d::engine->size());
        renderer = new view3d::Renderer3D(*view3d::engine);
    }
    void TearDown() override {
        // The renderer's records point at the maps, which the fixture clears.
        view3d::stop();
        Fixture::TearDown();
    }

    // The map built as the game builds it ahead of putting the hero there.
    void build(gravindor::grid_map& loc) {
        renderer->prewarm(loc);
        ASSERT_TRUE(built(loc)) << loc.name() << " was not built";
    }
    bool built(const gravindor::grid_map& loc) const { return renderer->maps.count(&loc) > 0; }

    view3d::Renderer3D* renderer = nullptr;  // the engine's, gone with it
};

}  // namespace builder_test
