// The tables written in code: menus, border and footstep sounds, retorts, sound-cue help, the clock
// and the level table.

#include "tables/tables.h"
#include "tables/building.h"
#include "window/window.h"
#include "base/state_record.h"

namespace tables {

namespace {

// The sound library's names for the sounds these tables hold.
const std::string sea_sound = "sfx/borders/sea.ogg";
// The tables below read these strings while they are themselves being built at program start.
// Objects at namespace scope in one source file are built in the order they are written, so the
// strings must stay above BORDER_SOUND_SETS and borders_list.
const std::string river_sound = "sfx/borders/river.ogg";
const std::string rock_below = "sfx/rock_below.ogg";
const std::string bush_above = "sfx/bush_above.ogg";
const std::string bush_below = "sfx/bush_below.ogg";

// Numbers start at 1 and nothing is put between stem and number, so a stem brings its own space:
// "sfx/footsteps/snow " with 2 ends in "snow 1.ogg" and "snow 2.ogg", while "sfx/foot" gives
// "sfx/foot1.ogg" and "sfx/foot2.ogg". A count of 0 gives an empty list.
std::vector<std::string> numbered(const std::string& stem, int count) {
    std::vector<std::string> out;
    for (int i = 1; i <= count; ++i) out.push_back(stem + std::to_string(i) + ".ogg");
    return out;
}

// Each entry sits at the index of its own hour, so the finished table is read as tod_list[hour]
// with hour from 0 to 23.
std::array<ClockHour, 24> make_clock() {
    std::array<ClockHour, 24> out{};
    for (int h = 0; h < 24; ++h) {
        // The tests run in order, so each needs only its upper bound. Night wraps round midnight,
        // 21 to 5, which is why it is tested first and with "or"; evening is what remains, 18 to
        // 20.
        std::string_view part = h < 6 || h >= 21 ? "night"
                                : h < 12         ? "morning"
                                : h < 18         ? "afternoon"
                                                 : "evening";
        // Hours 0 and 12 both leave 0 after h % 12 and are shown as 12: hour 0 is 12 A.M., hour 12
        // is 12 P.M. and hour 15 is 3 P.M.
        out[h] = {h, h % 12 == 0 ? 12 : h % 12, h < 12 ? "A.M." : "P.M.", part};
    }
    return out;
}

// A gain of the level table: a roll of a `die`-sided die (none when 0) plus `add`.
struct Gain {
    // With die 2 and add 6 the gain is 7 or 8; with die 0 it is exactly `add`.
    int die, add;
};
// A fixed gain, the same in every game.
constexpr Gain k(int n) {
    return {0, n};
}
// A rolled gain. Note the order: r(2, 6) is a two-sided die plus 6, not two six-sided dice.
constexpr Gain r(int die, int add = 0) {
    return {die, add};
}

// The fixed recipe for one row of xp_chart. `spell` is null on rows that teach none.
struct XpRowPlan {
    int xp;
    Gain str, agi, hp, mp;
    const char* spell;
};

// Row 29 stops at 65535, not 66000: the last step before 70000 is shorter on purpose.
constexpr std::array<XpRowPlan, 30> kXpPlan = {{
    {7, k(1), k(0), r(2, 6), k(0), nullptr},
    {23, k(2), k(2), k(2), r(4, 3), "heal"},
    {47, k(0), k(2), r(2, 6), r(2, 10), "bolt"},
    {110, r(2, 4), k(2), k(4), k(4), nullptr},
    {220, k(4), k(0), k(3), r(2, 3), nullptr},
    {450, k(2), r(2, 5), k(2), k(2), "sleep"},
    {800, r(2, 2), k(3), r(2, 4), k(3), nullptr},
    {1300, k(8), r(2), k(4), r(2, 5), "poison"},
    {2000, r(2, 3), r(2, 7), r(2, 2), k(4), "stopspell"},
    {2900, k(5), k(4), r(2, 6), r(2, 8), nullptr},
    {4000, r(2, 6), k(5), k(1), r(2, 6), "outside"},
    {5500, r(2, 2), r(2, 6), k(7), r(2, 4), "return"},
    {7500, k(8), r(2, 5), r(2, 6), k(6), nullptr},
    {10000, r(2, 6), r(2, 7), r(2, 6), r(2), "repel"},
    {13000, r(2, 2), k(6), r(2, 4), r(3, 19), nullptr},
    {16000, k(0), r(2, 6), k(8), k(5), "healmore"},
    {19000, r(2, 11), r(2, 4), r(3, 12), r(2, 6), nullptr},
    {22000, k(2), k(2), r(2, 13), r(2, 5), "blast"},
    {26000, r(2, 3), k(2), r(2, 6), r(2, 11), nullptr},
    {30000, k(3), k(2), r(2, 9), r(2, 5), nullptr},
    {34000, k(2), k(0), r(2, 7), r(2, 9), nullptr},
    {38000, k(2), r(2, 2), r(2, 5), r(2, 5), nullptr},
    {42000, r(2, 2), k(4), k(5), r(2, 6), "curse"},
    {46000, r(2, 8), k(2), r(2, 2), k(0), nullptr},
    {50000, k(4), r(2, 3), k(6), k(7), nullptr},
    {54000, r(2, 6), k(2), r(2, 7), r(2, 5), nullptr},
    {58000, k(5), r(2, 6), r(2, 4), k(5), nullptr},
    {62000, r(2, 3), k(5), k(5), r(2, 8), nullptr},
    {65535, k(5), r(2, 8), r(2, 8), r(2, 8), nullptr},
    {70000, k(5), r(2, 8), r(2, 8), r(2, 8), nullptr},
}};

// A fixed gain never calls window::rolly, so it uses up nothing from the random source.
int rolled(Gain g) {
    return (g.die > 0 ? window::rolly(g.die) : 0) + g.add;
}

}  // namespace

// Both menus stay empty until build_menu_tables() runs, since they take in window::title and, for
// ABOUT, window::ver_num.
std::vector<std::string> ABOUT;
std::vector<std::string> pause_list;

const std::vector<std::pair<std::string, std::vector<std::string>>> BORDER_SOUND_SETS = {
    {"water", {sea_sound}},
    {"river", {river_sound}},
    {"rock", {rock_below}},
    {"trees", {bush_above, bush_below}},
};

// Several names share one entry's sounds, so a new word for a known kind of border goes into an
// existing entry. The sounds are the same constants BORDER_SOUND_SETS uses under a single key.
const std::vector<BorderSounds> borders_list = {
    {{"sea", "bay", "loch", "loch tovrask"}, {sea_sound}},
    {{"river", "stream", "fountain", "oasis"}, {river_sound}},
    {{"boulders", "mountains"}, {rock_below}},
    {{"tree", "woods", "forest", "trees", "the trees move to block your path"}, {bush_above, bush_below}},
};

std::vector<FootstepSet> footstep_dicts = {
    {numbered("sfx/footsteps/grass ", 10), "grasslands"},
    {numbered("sfx/footsteps/stone ", 10), "stone"},
    {numbered("sfx/footsteps/water ", 2), "water"},
    {numbered("sfx/footsteps/forest ", 10), "forest"},
    {numbered("sfx/footsteps/snow ", 2), "snow"},
    {numbered("sfx/footsteps/wood ", 10), "wood"},
    {numbered("sfx/foot", 2), "floor"},
    {numbered("sfx/footsteps/sand/sand ", 6), "sand"},
};

// Here %p stands once in a line or not at all, and one line of frog_messages holds it twice, so
// code that handles the marker can't count on exactly one.
const std::vector<std::string> curse_messages = {
    "Umm, no thanks %p, I don't want to share your curse.",
    "Eeek! Unclean! Unclean!",
    "Take your curse and go elsewhere!",
    "Help! %p is here to curse me!",
    "So %p, what's it like to bear a curse? Does it hurt?",
    "Creators above, I summon you to smite the cursed %p!",
};

const std::vector<std::string> frog_messages = {
    "Yuck, a disgusting frog!",
    "Sorry, I don't speak amphibian.",
    "No, I will not kiss you, I don't care if you are a prince.",
    "Whose slimy frog is this?",
    "Ribbit, ribbit, ribbit, whose a good lil froggy? that's right! %p is a good lil froggy! Look at %p hop!",
    "You had best hop your happy green self someplace else!",
};

// The obstacle cues' names and files run opposite for 1 and 3: one step away plays obstacle3.ogg.
const std::array<SfxHelp, 18> sfx_help_list = {{
    {"Way is blocked", "sfx/block.ogg", 1, 1},
    {"obstacle in 3 steps", "sfx/obstacle1.ogg", 1, 1},
    {"obstacle in 2 steps", "sfx/obstacle2.ogg", 1, 1},
    {"obstacle in 1 step", "sfx/obstacle3.ogg", 1, 1},
    {"beacon somewhere to the north", "sfx/beacon.ogg", 1, 1},
    {"Beacon somewhere to the south", "sfx/beacon2.ogg", 1, 1},
    {"Area immediately left is blocked", "sfx/left right blocked.ogg", 1, 0},
    {"Area immediately left has opened", "sfx/left right clear.ogg", 1, 0},
    {"Area immediately right is blocked", "sfx/left right blocked.ogg", 0, 1},
    {"Area immediately right has opened", "sfx/left right clear.ogg", 0, 1},
    {"Area immediately ahead is blocked", "sfx/left right blocked.ogg", 1, 1},
    {"Area immediately ahead has opened", "sfx/left right clear.ogg", 1, 1},
    {"area immediately behind is blocked", "sfx/dblock.ogg", 1, 1},
    {"area immediately behind has opened", "sfx/dclear.ogg", 1, 1},
    {"Exit off to the north", "sfx/exitsound1.ogg", 1, 1},
    {"exit off to the east", "sfx/exitsound1.ogg", 0, 1},
    {"exit off to the south", "sfx/exitsound2.ogg", 1, 1},
    {"Exit off to the west", "sfx/exitsound1.ogg", 1, 0},
}};

const std::array<ClockHour, 24> tod_list = make_clock();

// Holds the gains as rolled for this run, and is empty until roll_xp_chart() fills it. For the
// possible range of the gains, not the rolled values, use gained_by().
std::vector<XpRow> xp_chart;

// Assigns both lists whole, so calling it again replaces the entries and adds none.
void build_menu_tables() {
    ABOUT = {"Title: " + window::title,
             "Developer: " + std::string(DEVELOPER),
             "Version: " + window::ver_num,
             "Website: " + std::string(DEVSITE),
             "Support: " + std::string(SUPPORT_URL),
             "Contact: " + std::string(DEV_MAIL)};
    pause_list = {"Inventory", "Check your status",  "Check your party",       "Help",
                  "Options",   "Review text output", "Quit " + window::title};
}

// The order of the rolls, str, agi, hp, mp within a row and rows from the top, is part of the
// result: with the same random sequence, another order would give another chart.
void roll_xp_chart() {
    xp_chart.clear();
    for (const auto& plan : kXpPlan) {
        XpRow row{plan.xp, 0, 0, 0, 0, std::nullopt};
        row.str = rolled(plan.str);
        row.agi = rolled(plan.agi);
        row.hp = rolled(plan.hp);
        row.mp = rolled(plan.mp);
        // A null spell leaves the row's spell at std::nullopt.
        if (plan.spell) row.spell = plan.spell;
        xp_chart.push_back(std::move(row));
    }
}

// Adds up the lowest or highest gains a character can have had on reaching `level`. It reads
// kXpPlan, not xp_chart, so it rolls nothing and works before load(). The sum's xp stays 0 and its
// spell empty.
XpRow gained_by(int level, Rolls rolls) {
    const auto gain = [rolls](Gain g) { return g.add + (g.die > 0 ? (rolls == Rolls::highest ? g.die : 1) : 0); };
    XpRow sum{0, 0, 0, 0, 0, std::nullopt};
    // Level 1 has gained nothing, and level n has taken the first n - 1 rows. Level 3 takes two:
    // str is 1 + 2 = 3 either way, hp is 7 + 2 = 9 at the lowest and 8 + 2 = 10 at the highest.
    // Above level 31 the rows run out and the sum stays the same.
    for (int row = 0; row + 1 < level && row < static_cast<int>(kXpPlan.size()); ++row) {
        const XpRowPlan& plan = kXpPlan[static_cast<std::size_t>(row)];
        sum.str += gain(plan.str);
        sum.agi += gain(plan.agi);
        sum.hp += gain(plan.hp);
        sum.mp += gain(plan.mp);
    }
    return sum;
}

}  // namespace tables

namespace tables {
namespace {
const state_record::Register tables_code_kept_state = GRAVINDOR_STATE_KEPT(
    "tables::",
    "made whole again by every load of the tables, which a case's start-up runs; nothing reads them before",
    ABOUT, pause_list, xp_chart, footstep_dicts);
}  // namespace
}  // namespace tables
