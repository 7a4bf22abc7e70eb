// The 3D combat scene: while a fight is on, the 3D view leaves the map for an arena built far from
// every map in the look of the place where the fight began, stands the enemies ahead of the camera
// and the allies just ahead of it to either side, and from then on only watches the combat code.
// The one whose turn it is steps forward and strikes, whoever is hurt flinches and flashes, whoever
// falls topples and fades. It decides nothing about the fight and changes no game state.
// The renderer owns the one scene and drives it from its frame; the combat screen's heads-up layer
// marks whose turn it is and asks where each enemy stands across the view. Main thread only.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <osg/Geode>
#include <osg/Vec3d>
#include <osg/ref_ptr>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "combat/screen.h"
#include "combat/combatant.h"
#include "base/json.h"
#include "figures/creatures_node.h"
#include "figures/creatures.h"
#include "figures/avatar_figure.h"
#include "figures/avatar_figure_node.h"
#include "view3d/renderer.h"

namespace battle3d {

using gravindor::fighter;
using gravindor::hero;
using gravindor::monster;
using Slot = std::pair<double, double>;

// The arena's centre, far outside every map; every stage place is an offset from it.
inline constexpr std::pair<double, double> ARENA{3000.0, 3000.0};
inline constexpr double HERO_Y = 1.4;     // the hero's own figure, ahead of the centre...
inline constexpr double HERO_X = -1.5;    // ...and left of the centre line
inline constexpr double HERO_BACK = 8.8;  // how far behind the centre the chase camera stands
// The chase camera's height and pitch: far enough back and tipped down so far that the whole party
// stands above the fight's lines and the party panels, feet and all, with the enemies clear below
// their plates, and high enough to look down on a flier's spread wings.
inline constexpr double CHASE_Z = 5.4;
inline constexpr double FIGHT_CAMERA_PITCH = -26.0;
// How long a felled combatant takes to fall to the ground.
inline constexpr double FALL_SEEN = 0.75;
// The hero's eyes look down enough for the same.
inline constexpr double EYES_PITCH = -8.0;
extern const std::map<int, std::vector<Slot>> ENEMY_SLOTS;
extern const std::array<Slot, 5> ALLY_SLOTS;
// The arena cache's bound.
inline constexpr size_t MAX_ARENAS = 4;

// Where n enemies stand, in order of assignment: the table for one to four, else two centred rows.
std::vector<Slot> enemy_slots(int n);

// A monster's size by its maximum hit points; one that cannot be banished is at least 1.4.
double monster_scale(int max_hp, bool no_banish);
// The creature seed of a display name: a stable hash's low eight bits.
int64_t name_seed(const std::string& display_name);

// A figure on the stage: a creature (a jointed rig or a person in a monster's look) or a party
// member's person figure, with its scene nodes.
struct Body {
    std::unique_ptr<creatures::Creature> creature;
    std::unique_ptr<creatures::CreatureNode> cnode;
    std::unique_ptr<avatar::Figure> fig;
    std::unique_ptr<avatar::FigureNode> fnode;
    view3d::Node root;

    // A person figure of its own or a person-shaped creature: these pitch over when they fall.
    bool person() const { return fig || (creature && creature->person); }
    bool jointed() const { return creature && creature->rig; }
    // The posed figure: the party member's, or the person-shaped creature's.
    avatar::Figure* figure() const;
    // One frame's pose with the blow at `atk`, copied onto the nodes.
    void pose(double now, double dt, double moved, double atk);
};

// The body of a combatant as the creature factory's make_for_fight shows it: by its record's name,
// its family and its record's own colour.
std::unique_ptr<Body> creature_body(const monster& c, double scale, int64_t seed,
                                    const view3d::MaterialTextures& textures);
std::unique_ptr<Body> person_body(const Json& look, const std::string& who,
                                  const view3d::MaterialTextures& textures);

class Battle3D;

// What the acting one goes at, once the fight names whom its act is for.
struct Aim {
    Slot at{0, 0};          // where the named one stands
    bool itself = false;    // its act is on itself: it acts where it stands
    // Where its way ends, when not in front of the one named: an enemy coming at the party stops
    // where it is still seen whole above the fight's lines, over the one it goes at; one going to
    // one of its own side (a heal, a guard) stops just up the stage from it, in line with it as seen.
    std::optional<Slot> stop;
    double since = 0.0;  // when it was named: the blow follows from then on
};

// A striker's way from its place to its blow: a step straight ahead, or at a target's place, where
// it stops `STRIKE_GAP` in front of it.
inline constexpr double STRIKE_GAP = 1.5;
struct Charge {
    Slot from{0, 0}, to{0, 0};
    std::optional<Slot> at;  // the target's place, which the striker turns to face
    // Where it stands `t` (0 to 1) of the way: first aside, then ahead, so that going at one in the
    // back row it passes between those in the front row.
    Slot along(double t) const;
    // Its heading `t` of the way, from `home_h` to facing the target.
    double heading(double t, double home_h) const;
};
// The way from `from` to the one its act is for, or `reach` straight ahead (`ahead` +1 up the
// stage, -1 down it) when no one is named.
Charge charge_at(Slot from, const std::optional<Aim>& aim, double reach, double ahead);

// One combatant on the stage; it only shows what its combatant's hit points and the turn marker say.
class Actor {
  public:
    Actor(Battle3D& battle, fighter c, std::string side, Slot slot, std::unique_ptr<Body> thing, double now);
    // `aim`: whom its act is for, when the fight has named it.
    void update(double now, double dt, const fighter& active, bool still_there,
                const std::optional<Aim>& aim = std::nullopt);
    void pose(double now, double dt, double moved, double atk);
    void remove();

    Battle3D& battle;
    fighter c;
    std::string side;
    std::unique_ptr<Body> thing;
    view3d::Node root;
    Slot home;
    int hp;
    double flash = 0.0;
    std::array<double, 3> flash_c{1, 1, 1};
    double fwd = 0.0;  // how far along its way to the blow, 0 at home, 1 at the blow
    Charge charge;     // this turn's way, kept for the way back
    bool was_active = false;
    double act_start = 0.0;
    std::optional<double> dying;
    double born;
    bool gone = false;
    double shake = 0.0;
    double reach;
    double own_size;  // the body's own scale when the actor took it over
    double last_atk = 0.0;
};

// What an arena looks like (the first five fields are its identity) and the place it was made for.
struct ArenaKey {
    bool indoor = false;
    bool cave = false;
    std::string tex;
    bool forest = false;
    std::string name;
    const view3d::MapInfo* info = nullptr;
    std::tuple<bool, bool, std::string, bool, std::string> look() const {
        return {indoor, cave, tex, forest, name};
    }
};

// What the arena builder places: (kind, x, y, z, heading, sxy, sz), kind "tuft", "flower 3",
// "pebble", "pine 1", "tree 2", "boulder 0" or "stalagmite 1"; world coordinates.
struct Piece {
    std::string kind;
    double x, y, z, h, sxy, sz;
};
// The scatter, ring or stalagmites of an arena, drawn from its seed in a fixed order.
std::vector<Piece> arena_pieces(const ArenaKey& key);
uint32_t arena_seed(const ArenaKey& key);

class Battle3D : public view3d::BattleScene, public gravindor::CombatScene3D {
  public:
    explicit Battle3D(view3d::Renderer3D& r);
    ~Battle3D() override;

    void begin(hero& player) override;
    void update(hero& player, double dt, double now) override;
    void end() override;
    void sync(hero& player, double now);
    void update_hero(hero& player, double dt, double now);

    ArenaKey arena_key(hero& player);
    view3d::Node build_arena(const ArenaKey& key);
    std::unique_ptr<Body> monster_thing(const monster& c, double now);
    std::unique_ptr<Body> ally_thing(const monster& c);

    // The combat screen's side.
    void set_act(const fighter& active) override;
    void set_target(const fighter& t) override;
    double act_still_showing() const override;
    std::optional<double> screen_x(const fighter& c) override;
    // Where a combatant stands on the stage (offsets from the arena's centre): its actor's place, or
    // the hero's own figure in the chase view; nothing else.
    std::optional<Slot> place_of(const fighter& c) const;
    // Whom the act of `striker` (standing at `from` on `side`) is for, as the fight named it.
    std::optional<Aim> aim_of(const fighter& striker, const std::string& side) const;
    // Where an enemy standing at `from` stops to strike at one of the party standing at `goal`: on
    // the ground above the fight's lines and the party's panels as the camera at rest sees it, never
    // nearer the camera than it stood, and across the view where the one it goes at is seen.
    Slot stop_before_party(Slot from, Slot goal) const;
    // Where at stage y a figure is seen across the view in line with one standing at `goal`.
    Slot in_line_with(Slot goal, double y) const;
    // A stage place, `z` above the ground, in the view of the camera at rest (-1 to 1 across and up);
    // nothing when it is behind the camera or the window cannot be told.
    std::optional<std::pair<double, double>> at_rest_in_view(double x, double y, double z) const;
    // Where the camera rests this frame, before its sway: position and heading-pitch-roll.
    std::pair<osg::Vec3d, osg::Vec3d> camera_rest(bool third, bool leaning) const;

    // The camera setting read each frame: true for the chase camera (the default).
    bool third_person() const;

    view3d::Renderer3D& r;
    view3d::Node root{"battle"};
    std::vector<std::pair<std::tuple<bool, bool, std::string, bool, std::string>, view3d::Node>> arenas;
    view3d::Node arena;
    view3d::Node actors_root;
    std::map<const monster*, std::unique_ptr<Actor>> actors;
    struct HeroFigure {
        std::unique_ptr<Body> fig;
        std::tuple<std::string, std::string, std::string, std::string, std::string> key;
        double t = 0.0;
    };
    std::optional<HeroFigure> hero;
    double hero_fwd = 0.0;  // as an actor's fwd
    Charge hero_charge = charge_at({HERO_X, HERO_Y}, std::nullopt, 1.6, 1.0);
    std::map<std::string, int> slots_used{{"enemy", 0}, {"ally", 0}};
    std::vector<bool> enemy_slots_taken;  // of this battle's enemy layout
    int enemy_count = 0;
    fighter act;
    fighter target;  // the one act's blow goes at, once the fight names it
    double target_since = 0.0;  // the game's clock when it was named
    double act_since = 0.0;     // the game's clock when act began
    bool staged = false;  // a frame has placed the stage and the camera since the battle began
    double shake = 0.0;
    osg::ref_ptr<osg::Geode> hit;
    double hit_alpha = 0.0;
    std::optional<int> player_hp;
    const view3d::MapInfo* info = nullptr;
    // The combatants whose fall has played out in this battle. The combat keeps the fallen in its
    // lists until the battle ends, so without this each would come back and fall again and again.
    std::map<const monster*, std::shared_ptr<monster>> fallen;
    int arenas_built = 0;  // for the tests: how many builds the cache did not spare
    double last_now = 0.0;  // the game clock at the last frame

  private:
    void set_hit_colour() const;
};

}  // namespace battle3d
