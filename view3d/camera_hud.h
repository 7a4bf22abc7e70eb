// A line of text laid over the 3D view, above the game's own 2D screens: free look's crosshair and
// the label under it that names what the middle ray meets. Placed in the units of a 2D layer whose
// height spans -1 (bottom) to 1 (top) and whose middle is (0, 0); drawn with the game's font.
#pragma once

#include <functional>
#include <osg/Camera>
#include <osg/Geode>
#include <osg/Vec4>
#include <osg/ref_ptr>
#include <string>
#include <utility>

namespace view3d {

class HudText {
  public:
    struct Style {
        double scale = 0.07;  // the height of a line, in layer units
        double x = 0, z = 0;  // the middle of the line's baseline
        osg::Vec4 colour{1, 1, 1, 1};
        bool shadow = false;  // a black copy 0.05 lines down and right, behind the text
    };
    // The window's size in pixels, asked at each redraw.
    using ScreenSize = std::function<std::pair<int, int>()>;
    // Attaches itself to `layer` (the renderer's overlay camera) at once.
    HudText(osg::Camera* layer, ScreenSize screen, const std::string& name, const std::string& text,
            const Style& style);
    ~HudText();
    HudText(const HudText&) = delete;
    HudText& operator=(const HudText&) = delete;

    void set_text(const std::string& text);
    const std::string& text() const { return text_; }
    // Takes it off the layer; a second call does nothing.
    void remove();
    bool attached() const;
    osg::Geode* node() const { return geode_.get(); }

  private:
    void redraw();
    osg::ref_ptr<osg::Camera> layer_;
    ScreenSize screen_;
    osg::ref_ptr<osg::Geode> geode_;
    std::string text_;
    Style style_;
};

}  // namespace view3d
