// Every prop kind and chest style drawn by the 3D view off screen, each on a plain floor under the
// world shader's sun, into one contact sheet, build/pictures/props.png, for a person to look at.
// The materials take the painted prop textures, as the renderer's cache would hand them out.
#include "props/props.h"
#include "tests/support/contact_sheet.h"
#include "tests/support/prop_sheet.h"

TEST(PropPictures, every_prop_kind_on_a_plain_floor_for_a_person_to_look_at) {
    constexpr int kCell = 260;
    test_support::ScratchFolder folder{"props3d"};
    test_support::SheetStage stage(kCell, "props");
    ASSERT_TRUE(stage.ok());
    props::clear_tables();
    props::register_furniture();
    const auto sheet = test_support::prop_sheet();
    test_support::SheetPicture pic(sheet.size(), 6, kCell);
    for (size_t i = 0; i < sheet.size(); ++i) {
        const auto& s = sheet[i];
        SCOPED_TRACE(s.label);
        auto b = props::make(s.kind, s.w, s.d, s.H, s.name, 1234, s.extra);
        ASSERT_TRUE(b);
        props::Builder ground;
        const double f = std::max({s.w, s.d, 1.0}) * 0.75;
        ground.box("plain", -f, f, -f, f, -0.02, 0, {0.46, 0.45, 0.42});
        const auto frame = stage.shoot(*b, ground, s.kind);
        EXPECT_GT(stage.drawn_pixels(frame.get()), kCell * kCell / 20);
        pic.put(i, frame.get());
        pic.label(i, s.label);
    }
    pic.save("props.png");
    props::clear_tables();
}
