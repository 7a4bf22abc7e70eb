// Every holiday prop drawn by the 3D view off screen into one contact sheet,
// build/pictures/holiday_props.png, for a person to look at: the seasonal fixtures on a plain floor
// with their candle flames drawn, the wall decorations on a piece of wall, and the hat and the
// nine masks on a plain head of the figures' proportions.
#include "tests/holiday/holiday_props_fixture.h"
#include "tests/support/contact_sheet.h"

namespace {

using holiday_props_test::HolidayProps;

TEST_F(HolidayProps, every_holiday_prop_in_the_3d_view_for_a_person_to_look_at) {
    const int cell = 240;
    test_support::ScratchFolder folder{"holiday3d"};
    test_support::SheetStage stage(cell, "holiday props");
    ASSERT_TRUE(stage.ok());
    const auto sheet = holiday_props_test::holiday_sheet();
    test_support::SheetPicture pic(sheet.size(), 7, cell);
    for (size_t i = 0; i < sheet.size(); ++i) {
        const auto& s = sheet[i];
        SCOPED_TRACE(s.label);
        props::Builder prop, ground;
        osg::Vec3d towards_eye(0.5, -0.86, 0.55);
        if (s.kind.rfind("hang:", 0) == 0) {
            // A piece of wall whose south face looks at the viewer, the decoration on it.
            prop = hanging(s.kind.substr(5), s.record, 0, 1);
            const auto b = holiday_props_test::bounds(prop);
            ground.box("plain", -0.6, 0.6, 0.5, 0.7, b.z0 - 0.25, b.z1 + 0.15, {0.7, 0.66, 0.6});
            towards_eye = {0.15, -1.0, 0.1};
        } else if (s.kind == "hat" || s.kind == "mask") {
            // A head of flesh as the figures make it: centred 0.07 + r above the joint.
            const double r = 0.15;
            ground.blob("plain", 0, 0, 0.07 + r, 0.85 * r, 0.95 * r, 1.05 * r, {0.86, 0.68, 0.56}, {0.0, 16, 12, false});
            ground.box("plain", -0.05, 0.05, -0.05, 0.05, -0.2, 0.07, {0.86, 0.68, 0.56});
            prop = s.kind == "hat" ? holiday_props::santa_hat_mesh(1.0, r, s.seed) : holiday_props::mask_mesh(1.0, r, s.seed);
            towards_eye = {0.55, -0.9, 0.25};
        } else {
            auto [b, flames] = fixture(s.kind, s.record, s.seed);
            prop = std::move(b);
            // What the scenery lights as flickering flames, drawn here as still ones.
            for (const auto& f : flames.fsrc) props::add_flame_cards(prop, f.x, f.y, f.z, f.size, f.colour);
            ground.box("plain", -0.8, 0.8, -0.8, 0.8, -0.02, 0, {0.46, 0.45, 0.42});
        }
        const auto frame = stage.shoot(prop, ground, s.kind, towards_eye, 1.1);
        EXPECT_GT(stage.drawn_pixels(frame.get()), cell * cell / 20);
        pic.put(i, frame.get());
        pic.label(i, s.label);
    }
    pic.save("holiday_props.png");
}

}  // namespace
