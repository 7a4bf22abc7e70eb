/*
 * Paints a line of text into a picture with SDL and hangs it as one textured quad under an overlay
 * camera. The constructor and set_text both go through redraw, which drops the old quad before it
 * tries to make a new one, so whatever stops it halfway leaves nothing shown rather than stale
 * text. The geode outlives its stay on the layer: remove only detaches it, and the text can still
 * change afterwards.
 */
#include "view3d/camera_hud.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <osg/Geometry>

#include "view3d/renderer.h"
#include "window/window.h"
#include "window/raster.h"

namespace view3d {

namespace {

// Drawn after the overlay of the 2D screens, so a sweep's label stays readable.
constexpr int HUD_BIN = OVERLAY_BIN + 10;

// Alpha is fixed at 255 here; the style's own alpha is put on the quad in redraw. The caller owns
// the surface returned and must free it; null means that the rendering or the conversion failed.
SDL_Surface* render_line(TTF_Font* font, const std::string& text, const osg::Vec4& c) {
    const SDL_Color colour{static_cast<Uint8>(std::lround(std::clamp(c.r(), 0.0f, 1.0f) * 255)),
                           static_cast<Uint8>(std::lround(std::clamp(c.g(), 0.0f, 1.0f) * 255)),
                           static_cast<Uint8>(std::lround(std::clamp(c.b(), 0.0f, 1.0f) * 255)), 255};
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), colour);
    if (!s) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, raster::alpha_format, 0);
    SDL_FreeSurface(s);
    return argb;
}

}  // namespace

HudText::HudText(osg::Camera* layer, ScreenSize screen, const std::string& name, const std::string& text,
                 const Style& style)
    : layer_(layer), screen_(std::move(screen)), geode_(new osg::Geode), text_(text), style_(style) {
    geode_->setName(name);
    layer_state(geode_->getOrCreateStateSet(), HUD_BIN);
    if (layer_) layer_->addChild(geode_);
    redraw();
}

HudText::~HudText() {
    // The layer holds its own reference to the geode, so without this the text would stay on
    // screen after the object is gone.
    remove();
}

void HudText::set_text(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    redraw();
}

void HudText::remove() {
    if (layer_ && geode_) layer_->removeChild(geode_);
    layer_ = nullptr;
}

bool HudText::attached() const {
    return layer_ && layer_->containsNode(geode_.get());
}

void HudText::redraw() {
    geode_->removeDrawables(0, geode_->getNumDrawables());
    if (text_.empty() || !screen_) return;
    const auto [sw, sh] = screen_();
    if (sw <= 0 || sh <= 0) return;
    // The layer is 2 units high, so half the scale is the line's share of the window: 0.07 at 1080
    // pixels gives 37.8, rounded to 38. Six pixels is the least asked for.
    const int px = std::max(6, static_cast<int>(std::lround(style_.scale / 2.0 * sh)));
    TTF_Font* font = nullptr;
    try {
        font = window::get_font(px);
    } catch (const std::exception& e) {
        // Without the font the label is still kept as text (and spoken); only its picture is missing.
        renderer_log(std::string("free look label: ") + e.what());
        return;
    }
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> fg(render_line(font, text_, style_.colour),
                                                            SDL_FreeSurface);
    if (!fg) return;
    // At 38 pixels the shadow is offset by 2 (1.9 rounded), and by at least 1 at small sizes. The
    // picture grows by as much, or the shadow's right and bottom edges would be cut off.
    const int shift = style_.shadow ? std::max(1, static_cast<int>(std::lround(0.05 * px))) : 0;
    raster::Surface pic = raster::Surface(
        SDL_CreateRGBSurfaceWithFormat(0, fg->w + shift, fg->h + shift, 32, raster::alpha_format));
    SDL_FillRect(pic.get(), nullptr, 0);
    SDL_SetSurfaceBlendMode(fg.get(), SDL_BLENDMODE_BLEND);
    if (shift) {
        std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> bg(
            render_line(font, text_, osg::Vec4(0, 0, 0, 1)), SDL_FreeSurface);
        if (bg) {
            SDL_SetSurfaceBlendMode(bg.get(), SDL_BLENDMODE_BLEND);
            SDL_Rect at{shift, shift, 0, 0};
            SDL_BlitSurface(bg.get(), nullptr, pic.get(), &at);
        }
    }
    SDL_BlitSurface(fg.get(), nullptr, pic.get(), nullptr);

    // The layer's units: height -1..1 over the window, x scaled alike; the overlay camera's 0..1.
    const double aspect = static_cast<double>(sw) / sh;
    // At 1920 by 1080 the aspect is 1.78, so x = 1.78 lands on u = 1, the right edge, and x = 0 on
    // 0.5.
    const double u = 0.5 + style_.x / (2.0 * aspect);
    const double v = 0.5 + style_.z / 2.0;
    const double w = static_cast<double>(pic->w) / sw, h = static_cast<double>(pic->h) / sh;
    // TTF_FontDescent is negative for a font that reaches below its baseline; negated, it tells
    // how far the quad's bottom lies under v.
    const double descent = static_cast<double>(-TTF_FontDescent(font)) / sh;
    const float x0 = static_cast<float>(u - w / 2), x1 = static_cast<float>(u + w / 2);
    const float y0 = static_cast<float>(v - descent), y1 = static_cast<float>(v - descent + h);

    osg::ref_ptr<osg::Geometry> quad = new osg::Geometry;
    osg::ref_ptr<osg::Vec3Array> verts = new osg::Vec3Array;
    verts->push_back({x0, y0, 0});
    verts->push_back({x1, y0, 0});
    verts->push_back({x1, y1, 0});
    verts->push_back({x0, y1, 0});
    osg::ref_ptr<osg::Vec2Array> tc = new osg::Vec2Array;
    // The texture holds the picture bottom row first, so its top is t = 1.
    tc->push_back({0, 0});
    tc->push_back({1, 0});
    tc->push_back({1, 1});
    tc->push_back({0, 1});
    osg::ref_ptr<osg::Vec4Array> col = new osg::Vec4Array;
    // White leaves the picture's colours as they are, and the alpha fades text and shadow
    // together.
    col->push_back({1, 1, 1, style_.colour.a()});
    quad->setVertexArray(verts);
    quad->setTexCoordArray(0, tc);
    quad->setColorArray(col, osg::Array::BIND_OVERALL);
    quad->addPrimitiveSet(new osg::DrawArrays(GL_QUADS, 0, 4));
    osg::ref_ptr<osg::Texture2D> tex = surf_to_tex(pic.get(), nullptr, false, false);
    quad->getOrCreateStateSet()->setTextureAttributeAndModes(0, tex, osg::StateAttribute::ON);
    geode_->addDrawable(quad);
}

}  // namespace view3d
