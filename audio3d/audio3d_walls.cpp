// Walls between the listener and a sound (the wall map of a map, the sum along the grid line, the
// muffling and loudness they give a voice), and the anchor points worked out from the listener.

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <unordered_set>

#include "audio3d/audio3d.h"
#include "base/state_record.h"
#include "core/game_context.h"
#include "world/maps.h"
#include "base/pyrules.h"
#include "sensing/sensing.h"

namespace audio3d {

namespace {

int rounded(double v) {
    return static_cast<int>(py::round(v));
}

int whole(const Json& v) {
    std::optional<std::int64_t> i = py::int_of(v);
    if (!i) throw std::invalid_argument("a wall rectangle holds " + v.dump() + ", not a whole number");
    return static_cast<int>(*i);
}

bool option(const Json* options, const char* key) {
    return options && options->contains(key) && py::truthy((*options)[key]);
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

const WallMap& Spatial::wall_map(const gravindor::grid_map& loc) {
    const void* key = loc.info.get();
    if (auto it = walls_.find(key); it != walls_.end()) return it->second.second;
    std::unordered_set<std::int64_t> holes;
    if (const Json* h = loc.find("wall_holes"); h && h->is_array())
        for (const Json& t : *h) holes.insert(tile_key(whole(t.at(0)), whole(t.at(1))));
    // A rectangle bigger than its map (hand-made data) is walked over the map and the ring around it
    // only, where a sound can stand.
    std::array<int, 4> clip = {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                               std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    if (const Json* c = loc.find("coords"); c && c->is_array() && c->size() == 4) {
        std::array<std::optional<std::int64_t>, 4> b;
        for (std::size_t i = 0; i < 4; ++i) b[i] = py::int_of((*c)[i]);
        if (b[0] && b[1] && b[2] && b[3])
            clip = {static_cast<int>(*b[0]) - 1, static_cast<int>(*b[1]) + 1, static_cast<int>(*b[2]) - 1,
                    static_cast<int>(*b[3]) + 1};
    }
    WallMap map;
    if (const Json* walls = loc.find("walls"); walls && walls->is_array()) {
        for (const Json& entry : *walls) {
            const Json& name = entry.at(0);
            std::string text = lower(name.is_string() ? name.get<std::string>() : name.dump());
            double weight =
                text.find("rail") != std::string::npos || text.find("banister") != std::string::npos
                    ? RAIL_MUFFLE
                    : 1.0;
            const Json* options = entry.size() > 2 && entry[2].is_object() ? &entry[2] : nullptr;
            // Bars, counters, tables, windows and solid fixtures do not muffle.
            if (option(options, "barrier") || option(options, "fixture")) continue;
            const Json& r = entry.at(1);
            int a = whole(r.at(0)), b = whole(r.at(1)), c = whole(r.at(2)), d = whole(r.at(3));
            int x1 = std::min(a, b), x2 = std::max(a, b), y1 = std::min(c, d), y2 = std::max(c, d);
            bool outline = option(options, "outline");
            for (int x = std::max(x1, clip[0]); x <= std::min(x2, clip[1]); ++x) {
                for (int y = std::max(y1, clip[2]); y <= std::min(y2, clip[3]); ++y) {
                    if (outline && x1 < x && x < x2 && y1 < y && y < y2) continue;
                    std::int64_t k = tile_key(x, y);
                    if (holes.contains(k)) continue;
                    double& w = map[k];
                    w = std::max(w, weight);
                }
            }
        }
    }
    auto [it, _] = walls_.emplace(key, std::make_pair(loc.info, std::move(map)));
    return it->second.second;
}

namespace {
// A voice placed far off any map is named in the log once a process.
bool far_voice_told = false;
const state_record::Register far_voice_state = GRAVINDOR_STATE(
    "audio3d::(anonymous namespace)::", Lasts::process, Stage::reports, [] { far_voice_told = false; },
    far_voice_told);
}  // namespace

double Spatial::occlusion(std::optional<WorldPoint> pt) {
    // The hero's map as the context handed over has it; a service made without one hears no walls.
    const gravindor::grid_map* loc = g_ ? g_->player.location : nullptr;
    if (!loc || !loc->find("walls") || !pt) return 0.0;
    auto [x, y, heading] = listener_pos();
    (void)heading;
    WorldPoint a{static_cast<double>(rounded(x)), static_cast<double>(rounded(y))};
    // A voice whose anchor gives a place far off any map would trace a line of billions of tiles:
    // it is heard unmuffled and logged once.
    if (!(std::abs((*pt)[0] - x) < FAR_OFF && std::abs((*pt)[1] - y) < FAR_OFF)) {
        if (!far_voice_told) log("a voice placed at " + std::to_string((*pt)[0]) + ", " + std::to_string((*pt)[1]) +
                       ", far off the map: its walls are not traced");
        far_voice_told = true;
        return 0.0;
    }
    WorldPoint b{static_cast<double>(rounded((*pt)[0])), static_cast<double>(rounded((*pt)[1]))};
    if (a == b) return 0.0;
    const WallMap& walls = wall_map(*loc);
    if (walls.empty()) return 0.0;
    std::vector<gravindor::Tile> line = gravindor::get_line(a, b);
    double sum = 0.0;
    for (std::size_t i = 1; i + 1 < line.size(); ++i)
        if (auto it = walls.find(tile_key(line[i][0], line[i][1])); it != walls.end()) sum += it->second;
    return sum;
}

void Spatial::occlude(Voice& v, bool snap) {
    double muffle_target;
    double gain_target;
    if (!muffling_on()) {
        muffle_target = v.extra_muffle;
        gain_target = 1.0;
    } else {
        double occ = occlusion(v.point);
        muffle_target = std::min(1.0, std::max(occ, v.extra_muffle));
        gain_target = std::max(MIN_THROUGH_WALLS, std::pow(THROUGH_WALL, occ));
    }
    if (snap || !v.muffle) {
        v.muffle = muffle_target;
        v.occ_gain = gain_target;
    } else {
        // A fifth of the way each frame, so a wall passing between eases in.
        *v.muffle += (muffle_target - *v.muffle) * 0.2;
        v.occ_gain += (gain_target - v.occ_gain) * 0.2;
    }
    if (v.wet || !(*v.muffle > 0.05) || v.paused_at || !v.psound || !v.asnd) return;
    std::optional<std::string> path = wet_path_for(v.psound);
    if (!path) return;
    std::shared_ptr<Sound3D> copy = get_sound(*path);
    if (!copy || !(copy->length() > 0)) return;
    copy->set_min_distance(MIN_DISTANCE);
    if (v.point) copy->set_position((*v.point)[0], (*v.point)[1], v.z);
    copy->set_volume(0.0);
    if (v.asnd->playing()) {
        copy->set_time(v.asnd->get_time());
        copy->play();
    }
    v.wet = std::move(copy);
}

bool Spatial::behind(const Coords& coords) const {
    auto [x, y, heading] = listener_pos();
    gravindor::Tile t{rounded(x), rounded(y)};
    gravindor::Tile c = std::holds_alternative<gravindor::Tile>(coords)
                            ? std::get<gravindor::Tile>(coords)
                            : gravindor::closest_point(t, std::get<gravindor::Rect>(coords));
    double r = heading * std::numbers::pi / 180.0;
    double ahead = (c[0] - x) * -std::sin(r) + (c[1] - y) * std::cos(r);
    return ahead < -0.01;
}

WorldPoint Spatial::item_point(const gravindor::item& thing) const {
    // A thing's coords are already its tile nearest the hero.
    gravindor::Tile c = thing.coords();
    return {static_cast<double>(c[0]), static_cast<double>(c[1])};
}

std::optional<WorldPoint> Spatial::edge_point(const std::string& kind, const std::string& d) const {
    std::optional<int> n =
        kind == "border" ? gravindor::workout_border_distance(d) : gravindor::workout_wall_distance(d);
    std::optional<std::array<int, 2>> step = dir_step(d);
    if (!n || !step) return std::nullopt;
    auto [x, y, heading] = listener_pos();
    (void)heading;
    return WorldPoint{x + (*step)[0] * (*n + 1), y + (*step)[1] * (*n + 1)};
}

}  // namespace audio3d
