// The chase camera's own parts, shared by the files of view3d/camera/ only: the map model it
// asks, the search's places, verdicts and shots, and the search itself (`Chase`). Each file of
// the folder holds one job; `chase_camera` (search.cpp) runs the stages in order.
#pragma once

#include "view3d/camera.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <osg/ComputeBoundsVisitor>
#include <osg/Vec2d>
#include <unordered_map>

#include "core/game_context.h"
#include "hero/hero.h"
#include "world/maps.h"
#include "base/pyrules.h"
#include "options/setup_options.h"
#include "view3d/renderer.h"
#include "view3d/view3d.h"
#include "view3d/wall_styles.h"

namespace view3d::chase_detail {

constexpr double deg = M_PI / 180.0;

// From this far back the chase camera frames the hero with the ground ahead; nearer, the head
// fills the view and the camera looks for another way to stand.
constexpr double CHASE_GOOD = 2.0;
constexpr double CHASE_STEP = 0.2;  // the march back from the head, in steps of this
// A line through a wall's corner meets the wall, and the camera itself keeps this far off the
// faces of the walls beside it, or the near wall would fill half the view.
constexpr double CORNER = 0.02, EYE_ROOM = 0.15;
constexpr double CHASE_TURN_RATE = 4.0;
// Half the hero's width: a line from the camera that clears a wall's corner by less than this shows
// the corner over half of him.
constexpr double HERO_HALF_WIDTH = 0.3;
// The part of the hero the camera keeps in the picture: the top of his head and his knees; his
// head is above his shoulders. What stands low between the camera and his shins (a chest on the
// tile behind him) would hide his feet, and is cut away as what stands before the rest of him.
constexpr double HERO_TOP = 2.0, HERO_KNEES = 0.5, HERO_SHOULDERS = 1.5, HERO_SHINS = 0.25;
// How much nearer the camera his nearer knee may stand than his middle: a knee stands a tenth to his
// side, nearer a camera to his side than one behind him, and a stride brings it forward.
constexpr double KNEE_SIDE = 0.1, KNEE_STRIDE = 0.05, KNEE_AHEAD = KNEE_SIDE + KNEE_STRIDE;
// The furthest his feet as drawn stand from his middle mid-stride, and a little more.
constexpr double STRIDE_MOST = 0.8;
// The camera turns aside from straight behind by at most this, so the view still looks where the
// hero faces and what is ahead of him is in the picture.
constexpr double CHASE_TURN_MAX = 40.0;
// Where no way round the hero leaves room to frame him (his back to a wall, in a doorway, in a
// tent), the camera stands this far straight behind him, at about his middle, looking level, and
// the wall between is cut away by the near plane.
constexpr double CUT_BACK = 2.7, CUT_EYE = 1.3;
// The degrees kept free above the head and below the knees.
constexpr double FRAME_MARGIN = 4.5;
constexpr double FRAME_DOWN = 35.0;
// The degrees kept free between the feet of those the text panel's line is about and its top.
constexpr double FEET_CLEAR = 1.5;
// How far ahead of the hero someone told as straight ahead is kept in sight past him.
constexpr double AHEAD_PACES = 4.5;
// The most a place taken for the text panel may look off the way the hero faces and still look his way.
constexpr double TURNED_AWAY = 45.0;
// The widest the view opens to keep the hero above the text panel, from top to bottom.
constexpr double WIDEST_FOVY = 76.0;
// The field of view from top to bottom when the engine has no camera to ask (the default window's
// shape).
constexpr double DEFAULT_FOVY = 44.5;
// How far above the top of his head the camera looking down on him from close behind stands, at the
// least, to stand clear of his figure.
constexpr double LOOK_DOWN_CLEAR = 0.8;

using ChaseWay = ChaseState::Way;

const std::vector<ChaseWay>& chase_ways();

// ---- The map model (map_model.cpp)

osg::Vec3d view_vec(double h, double p);
Tile tile_at(double x, double y);
bool walled(const MapInfo& info, const Tile& t);
bool barred(const MapInfo& info, const Tile& t);
double roof_over(const MapInfo& info, const Tile& t, double open);
std::optional<std::array<double, 4>> building_over(const MapInfo& info, const Tile& t);

// What the chase camera reads of the map for its march back from the head point.
struct ChaseRoom {
    const Renderer3D& r;
    const MapInfo& info;
    double ceiling;  // no camera above this

    bool wall_at(double x, double y) const;
    bool beyond_the_edge(double x, double y) const;
    static bool at_a_corner(double x, double y);
    bool wall_near(double x, double y, double room) const;
    bool in_a_fixture(const osg::Vec3d& P) const;
    bool blocked(const osg::Vec3d& P, double top) const;
    std::optional<double> shoulder_hidden(const osg::Vec3d& T, const osg::Vec3d& E) const;
    double clear_back(const osg::Vec3d& T, const osg::Vec3d& f, double want, double top) const;
};

// What stands between the chase camera and the hero: the map's walls, doors, barriers and roofs, the
// fixtures, what the walls hold out into the room, and the things on the map drawn as props (a
// tree's canopy).
struct Between {
    const Renderer3D& r;
    const MapInfo& info;
    Tile own;  // the hero's own tile: a doorway he stands in is no wall before him
    std::vector<osg::BoundingBox> props;
    // The companions walking with him: cut away where the cut reaches them, left out of the picture
    // where it does not (`clear_the_line`), never what the camera must stand clear of. Walking in file
    // behind him they stand on its line at every step, and a camera that fled them would jump from
    // place to place as they come up behind him.
    std::vector<osg::BoundingBox> party;
    std::vector<SolidBox> fixtures;  // the fixtures within reach
    std::vector<SolidBox> on_walls;  // what the walls within reach hold out, padded by HUNG_PAD
    // The building looked down into from above (x1, x2, y1, y2, its walls' outline): its rooms'
    // ceilings are drawn to be seen from below only, and from above none stands over its tiles. Set
    // before the first point is asked after.
    std::optional<std::array<double, 4>> open_above;
    static constexpr double PERSON = 0.35;  // half a person's width, round where he stands
    static constexpr double HUNG_PAD = 0.05;  // kept round what hangs on the walls

    Between(const Renderer3D& rr, const MapInfo& i, double hx, double hy, const osg::Vec3d& eye, double room = 3.0);
    Between(const Between&) = delete;  // `last` points into its own columns
    Between& operator=(const Between&) = delete;
    bool at(const osg::Vec3d& P) const;
    // What the map makes of one tile: solid from the floor up, or a barrier's wall up to `below` and
    // a roof or ceiling from `above`, and the boxes of fixtures, hangings and things that reach into
    // it. The lines are walked at a few centimetres a step, so each tile is read once and the one
    // read last is kept at hand.
    struct Column {
        bool solid = false;
        double below = -1e9, above = 1e9;
        std::vector<SolidBox> boxes;
        std::vector<osg::BoundingBox> things;
    };
    const Column& column(const Tile& t) const;
    mutable std::unordered_map<Tile, Column, TileHash> columns;
    mutable std::optional<Tile> last_tile;
    mutable const Column* last = nullptr;  // the map's own: its elements stay where they are
    bool companion_at(const osg::Vec3d& P) const;
};


// The room the hero stands in: the floor of a building under its roof, within its walls' inner
// faces and up to its ceiling, or the whole floor of an indoor map up to its ceiling. What the view
// begins with, its near plane, lies in it, or the cut that takes away a wall behind him would take
// a side wall too and show the street, the sky or the next room past it.
struct Room {
    const MapInfo* info;
    double x0, x1, y0, y1, top;

    bool holds(const osg::Vec3d& P) const {
        constexpr double SKIN = 0.02;
        if (P.x() < x0 + SKIN || P.x() > x1 - SKIN || P.y() < y0 + SKIN || P.y() > y1 - SKIN) return false;
        if (P.z() < SKIN || P.z() > top - SKIN) return false;
        const Tile t = tile_at(P.x(), P.y());
        return !walled(*info, t) && !barred(*info, t) && !info->gates.contains(t);
    }
};

std::optional<Room> room_of(const MapInfo& info, double hx, double hy);
bool eye_in_room(const Room& room, const osg::Vec3d& eye);
double view_aspect(const Renderer3D& r);
double view_fovy(const Renderer3D& r);

// ---- Where the view begins (near_cut.cpp)


// The near plane that cuts away what stands between the camera at `eye`, looking along `view`, and
// the hero: past the last of it on the lines to his head, chest, hips, knees and shins, each at his
// middle and his two sides; short of the hero himself and of the ground at the picture's lower edge.
// `clear` is false where the cut cannot take all of it away (a table he stands against).
struct NearCut {
    double near = NEAR_PLANE;
    bool clear = true;
    bool hung = false;  // what hangs on a wall stands before him past where the cut may reach
};
NearCut near_cut_for(const Between& between, const osg::Vec3d& eye, const osg::Vec3d& view, double hx, double hy,
                     double pitch, double fovy, const std::vector<double>& over = {});
NearCut near_cut_for(const Renderer3D& r, const MapInfo& info, const osg::Vec3d& eye, const osg::Vec3d& view,
                     double hx, double hy, double pitch, double fovy, const std::vector<double>& over = {});
bool near_in_room(const Room& room, const osg::Vec3d& eye, double heading, double pitch, double near,
                  double fovy, double aspect);
std::optional<double> room_near(const Room& room, const osg::Vec3d& eye, double heading, double pitch,
                                double near, double fovy, double aspect);
std::array<osg::Vec3d, 63> view_rays(double heading, double pitch, double fovy, double aspect);
double side_of(const osg::Vec4d& wall, const osg::Vec3d& P);
std::vector<osg::Vec4d> faces_between(const osg::Vec3d& eye, double hx, double hy);
bool far_past_the_cut(const osg::Vec3d& eye, double heading, double pitch, const osg::Vec4d& wall, double fovy,
                      double aspect);
bool wall_in_room(const Room& room, const osg::Vec3d& eye, double heading, double pitch, const osg::Vec4d& wall,
                  double fovy, double aspect);
bool wall_clears(const Between& between, const osg::Vec3d& eye, double hx, double hy, const osg::Vec4d& wall);
bool cuts_what_hangs(const Renderer3D& r, const Room& room, const osg::Vec4d& wall);

// ---- The judges (judges.cpp)

std::pair<double, double> hero_span(const osg::Vec3d& eye, double hx, double hy,
                                    std::optional<double> heading = std::nullopt,
                                    double knee_ahead = KNEE_AHEAD, double low = HERO_KNEES,
                                    double head_depth = 0.0);
double lowest_sole(const std::vector<osg::Vec3d>& soles, const osg::Vec3d& eye, double heading, double feet);
bool frames_hero(const osg::Vec3d& eye, double hx, double hy, double fovy,
                 std::optional<double> heading = std::nullopt, double knee_ahead = KNEE_AHEAD);
double framing_pitch(const osg::Vec3d& eye, double hx, double hy, double want, double fovy,
                     std::optional<double> heading = std::nullopt, double knee_ahead = KNEE_AHEAD);
// The height of a person's middle, seen over the hero's head or hidden by him; and of his hips.
constexpr double PERSON_MIDDLE = 1.2, PERSON_HIPS = 0.95;
bool hero_covers(const osg::Vec3d& eye, double hx, double hy, double x, double y, double middle = PERSON_MIDDLE);
bool walled_off(const ChaseRoom& room, double hx, double hy, const osg::Vec3d& E, const std::vector<osg::Vec2d>& them);
bool across_frames_hero(const osg::Vec3d& eye, double heading, double hx, double hy, double fovy, double aspect);

// ---- The tilt (tilt.cpp)

double tilted(double level, double tilt);
bool look_down_inside(const ChaseRoom& room, double hx, double hy, double facing, double top, double level,
                      const std::vector<osg::Vec3d>& soles, double& fovy, osg::Vec3d& eye, double& heading,
                      double& pitch);

// ---- The text panel (panel.cpp)

double panel_share();
bool wall_opens_above(const osg::Vec3d& eye, double heading, double pitch, const osg::Vec4d& wall, double fovy,
                      double aspect, double share);

// ---- Those in the way (hero.cpp)

void clear_the_line(Renderer3D& r, const osg::Vec3d& cam, double hx, double hy,
                    const std::optional<osg::Vec3d>& view = std::nullopt);
std::vector<osg::Vec3d> soles_as_drawn(Renderer3D& r);

// ---- The search (search.cpp, rows.cpp, judges.cpp, panel.cpp, tilt.cpp)


// A place the chase camera may stand round the hero: the eye, the way it looks, the pitch it would
// look at him with before framing, how far back of him it stands, and its rank among the others
// (further back for the least turning, rising and sliding first). `aside`: slid aside from behind
// him, where only a cut along a wall is tried; `loose`: framed at his middle only, his knees maybe
// cut by the picture's edge; `stepped`: stepped `side` to the right and `fore` forward from where
// the way brings the camera, still looking the way it looks.
struct Place {
    osg::Vec3d eye;
    double heading = 0, want = 0, back = 0, rank = 0;
    bool aside = false;
    bool loose = false;
    bool stepped = false;
    double side = 0, fore = 0;
};

// What the judges find of a place the chase camera may stand, compared in this order, each before
// all that follow: the view begins in the hero's room (or on his map, out of doors); nothing is left
// between the camera and him once the view is cut; he is framed head to knees, as drawn or with the
// view widened (framed at his middle only, his knees are cut by the picture's edge, which is worse
// than the bar a window's frame leaves); the cut neither runs through a window's frame or sill nor
// leaves such a thing before him; how whole he is framed (as drawn, widened, at his middle only, or
// not); the one told of a few paces straight ahead of him not hidden by his figure; his feet taken in
// where the view opens or turns down for them.
struct Verdict {
    static constexpr int AS_DRAWN = 3, WIDENED = 2, AT_MIDDLE = 1;
    bool in_place = false, nothing_between = false, clear_of_hung = false;
    int whole = 0;
    bool subject_seen = false;
    // His feet in the picture once the view has opened or turned down for them (`opened_to_his_feet`).
    bool feet_in = true;
    auto key() const {
        return std::tuple(in_place, nothing_between, whole >= WIDENED, clear_of_hung, whole, subject_seen, feet_in);
    }
    static Verdict best() { return {true, true, true, AS_DRAWN, true, true}; }
};

// The picture the chase camera settles on this frame: the eye, the way it looks, the view's height
// in degrees and the near plane's cut; how far back of him it stands where that is nearer than the
// place it eases from (`chase_d`), which the next frame starts from again; and whether it looks
// down on him from over his head.
struct Shot {
    osg::Vec3d eye;
    double heading = 0, pitch = 0, fovy = 0;
    NearCut near;
    std::optional<double> nearer;
    bool looking_down = false;
};

// A view turned or opened to take the hero's feet in: `in` where it takes them in, the opening
// (`opened`) none where they were in already; else as far down as it may open, none where it may not.
struct FeetOpening {
    struct Opened {
        double pitch, fovy;
        NearCut near;
    };
    bool in = true;
    std::optional<Opened> opened;
};

// The chase camera's choice for one frame. It reads the hero, the map round him and those about
// him once; every place it may stand is judged by the same named tests:
//   `whole`          the hero framed head to knees, from far enough not to hide him;
//   `in_place`       the view beginning in his room (or on his map) where the near plane is cut;
//   `nothing_between` the near plane's cut takes away all that stands between the camera and him;
//   `subject_hidden` the one a few paces straight ahead of him, told of, covered by his figure.
// `choose_way` picks the way round him the camera eases along; `search` judges where that way
// brings it once eased there with every other place it may stand this frame (stepped aside for
// the one straight ahead among them), by `Verdict`, and takes the best: the same rows and the same
// choice every frame while nothing about him moves. The stages after it each take a place of their
// own tables where the place found leaves one thing undone: the step aside for the one straight
// ahead, round him for the text panel, and the tilt's turn. `chase_camera` runs the stages from one
// table (`CHASE_STAGES`, search.cpp), in order, each taking the shot the one before it left.
struct Chase {
    Renderer3D& r;
    ChaseState& c;
    const double hx, hy, dt;
    // The camera stands where it stands for the level view and a tilt (Page Up, Page Down) turns it
    // there: raised or lowered round the hero it would meet the ceiling or the floor beside a wall
    // and be pulled back to framing him, and the picture would not tilt as the words say it does.
    const double p = LEVEL_VIEW_PITCH, h;
    double fovy;
    const double own_fovy;  // the window's own, before any widening
    double top = 40.0;
    const MapInfo* info = nullptr;
    std::optional<ChaseRoom> room;
    std::optional<Room> his_room;  // the room he stands in (`room_of`), found once
    osg::Vec3d T, facing;
    std::vector<osg::Vec2d> ahead_of_him;  // who stands a few paces straight ahead, found once
    std::vector<osg::Vec3d> soles;  // his feet as his figure is drawn this frame (`soles_as_drawn`)
    bool jumped = false;
    double k = 1.0;  // the share of the way eased this frame
    ChaseWay toward;  // the way eased toward this frame: the way wanted, held to the swing
    double pulled_in = 0;  // how far the easing along the way was pulled in toward him this frame
    // A pull toward him shorter than this is the easing's own.
    static constexpr double PULLED_IN = 0.3;
    Shot shot;
    Shot aim;  // where the way round him brings the camera once eased there

    Chase(Renderer3D& rr, double x, double y, double step);

    // ---- Where a place stands and looks

    // Under a roof lower than the head point the camera looks from under the eaves.
    double target_z() const { return std::min(CHASE_TARGET, top); }
    osg::Vec3d line(const ChaseWay& w) const { return view_vec(h + w.turn, p - w.rise); }
    double reach(const ChaseWay& w) const;
    osg::Vec3d eye_at(const osg::Vec3d& f, double back) const;
    double looking_between(const osg::Vec3d& from) const;
    double looking_from(const ChaseWay& w, const osg::Vec3d& E) const;
    double knee_ahead(const osg::Vec3d& E) const;
    double tilt_for(const Place& at, double wide) const;
    bool straight_ahead(const ItemRecord& rec) const;
    Shot on_the_way(const ChaseWay& w) const;

    // ---- The judges

    bool whole(const osg::Vec3d& E, std::optional<double> hd, double wide) const;
    bool whole(const osg::Vec3d& E, double hd) const { return frames_hero(E, hx, hy, fovy, hd, knee_ahead(E)); }
    bool whole(const ChaseWay& w, double far) const;
    bool subject_hidden(const osg::Vec3d& E) const;
    bool subject_hidden(const ChaseWay& w) const { return subject_hidden(eye_at(line(w), reach(w))); }
    bool on_the_map(const osg::Vec3d& E) const;
    // A wall between `E` and the one told of straight ahead.
    bool subject_walled(const osg::Vec3d& E) const { return room && walled_off(*room, hx, hy, E, ahead_of_him); }
    std::optional<double> in_place(const std::optional<Room>& here, const osg::Vec3d& E, double hd, double tilt,
                                   double n, double wide) const;
    bool nothing_between(const ChaseWay& w) const;

    // ---- The places

    void add(std::vector<Place>& places, const osg::Vec3d& E, double hd, double want, double far, double bonus,
             bool aside) const;
    void add_ways(std::vector<Place>& places) const;
    void add_behind(std::vector<Place>& places, std::initializer_list<double> fars,
                    std::initializer_list<double> zs) const;
    void add_beside(std::vector<Place>& places, std::initializer_list<double> turns, const std::vector<double>& fars,
                    int slides, double step, std::initializer_list<double> zs) const;
    static void by_rank(std::vector<Place>& places);

    // ---- The stages

    void choose_way();
    ChaseWay way_wanted(bool& cut) const;
    ChaseWay with_the_swing(ChaseWay want) const;
    void stand_in_the_cut();
    void ease_along(const ChaseWay& now, bool out_of_the_cut);
    void aim_along(const ChaseWay& want);
    // The judged table, in `search`.
    struct Judged {
        Verdict v;
        double tilt = 0, fovy = 0;
        std::optional<double> n;
        std::optional<osg::Vec4d> wall;
    };
    void search();
    std::vector<double> search_key() const;
    std::vector<double> shot_key() const;
    void judge_rows(const std::optional<Room>& here, Judged& best, std::optional<Place>& found);
    static ChaseState::Searched remember(std::vector<double> key, const Judged& best, const std::optional<Place>& found);
    static void recall(const ChaseState::Searched& was, Judged& best, std::optional<Place>& found);
    Judged judge_shot(const Shot& at, const std::optional<Room>& here) const;
    Judged judge(const Place& at, double wide, const Between& between, const std::optional<Room>& here,
                 double aspect) const;
    void add_stepped(std::vector<Place>& rows) const;
    void keep_table_place(const Place& at);
    std::optional<Place> table_place_kept() const;
    osg::Vec3d along_view(const osg::Vec3d& E, double heading) const;
    Judged judge_stepped(const Place& at, const std::optional<Room>& here, double aspect) const;
    void step_aside();
    bool stepped_aside() const { return std::abs(c.side) > 1e-3; }
    double step_side = 0, step_fore = 0;  // the step aside the search took, none where it took none
    void corner_rows(std::vector<Place>& rows, const ChaseState::CornerKey& key, const Between& between,
                     const std::optional<Room>& here, double aspect, double level, Judged& best, const Place*& taken);
    std::optional<Place> corner_found;  // the place found in a corner this frame, when taken
    void above_the_panel();
    void keep_his_feet_in();
    void judge_feet(const Place& at, Judged& j, const Between& between) const;
    void judge_closely(const Place& at, Judged& j, const Between& between) const;
    void come_to_aim(double near);
    FeetOpening opened_to_his_feet(const Shot& at, double now, const std::optional<osg::Vec4d>& wall,
                                   const Between& between) const;
    std::optional<ChaseState::PanelShot> down_into_his_building() const;
    void look_down_into(const ChaseState::PanelShot& above);
    bool can_tilt_down_from(const ChaseState::PanelShot& above) const;
    bool into_from_above = false;  // looking down into his building from over its walls
    void tilted_down_from_above();
    std::optional<std::pair<osg::Vec3d, double>> turned_down_from_above(const osg::Vec3d& eye, double heading,
                                                                       double wide, const osg::Vec4d& wall,
                                                                       double want) const;
    // Who stands above the text panel with the hero (him first), who says the line and the height
    // from which the one told of is seen past him.
    struct Spoken {
        std::vector<osg::Vec2d> who;
        std::string speaker;
        double middle = PERSON_MIDDLE;
    };
    bool in_sight(const osg::Vec2d& at) const;
    Spoken who_above_the_panel() const;
    const ItemRecord* told_ahead() const;
    bool widen_above_the_panel(const Spoken& spoken, double share, double aspect);
    void turn_by_tilt();
    void tilted_up_past_the_wall();
    void tilted_down_nearer();
    void cut_for_the_tilt();
    std::optional<double> cut_as_drawn(const Shot& at, double wide, const std::optional<osg::Vec4d>& wall) const;
    void judge_drawn(const osg::Vec3d& eye, double heading, Judged& j) const;
    void judge_as_drawn();
    void finish(view3d::Node& cam);
};

}  // namespace view3d::chase_detail
