// Every typed question of the builder, reached from its page by keys as a designer reaches it:
// Escape after the question's line leaves what it asks about as it was, and a number out of its
// bounds is refused with its reach and asked again, so what was typed before it stands. Which
// questions there are is read from the builder's own code at test time: every call of a function
// that tells `question_asked`, so a new question nobody reaches is named.
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "builder/monsters.h"
#include "builder/place_settings.h"
#include "builder_fixture.h"
#include "tables/tables.h"
#include "tests/support/build_dirs.h"
#include "tests/support/menu_keys.h"

namespace builder_test {
namespace {

namespace fs = std::filesystem;

// "fields.cpp:126": where in the builder's code a question is asked.
std::string site(std::string_view file, unsigned line) {
    const std::size_t folder = file.rfind("builder/");
    if (folder != std::string_view::npos) file.remove_prefix(folder + 8);
    return std::string(file) + ":" + std::to_string(line);
}

// Every call of an asking function in the builder's sources, by its site, with the line that holds
// it. The asking functions are those that take the site they are asked from; their own definitions
// stand at the margin and are no call.
std::map<std::string, std::string> questions_in_the_code() {
    std::map<std::string, std::string> texts;
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(GRAVINDOR_SOURCE_DIR) / "builder")) {
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        texts[e.path().filename().string()] = s.str();
    }
    std::set<std::string> asking;
    const std::regex takes_its_site(R"((\w+)\([^;{}]*std::source_location asked_at)");
    for (const auto& [file, text] : texts)
        for (std::sregex_iterator m(text.begin(), text.end(), takes_its_site), end; m != end; ++m)
            asking.insert((*m)[1]);
    std::string names;
    for (const std::string& n : asking) names += (names.empty() ? "" : "|") + n;
    const std::regex call("\\b(" + names + ")\\(");
    std::map<std::string, std::string> out;
    for (const auto& [file, text] : texts) {
        if (!file.ends_with(".cpp")) continue;
        std::istringstream lines(text);
        unsigned n = 0;
        for (std::string line; std::getline(lines, line);) {
            ++n;
            const std::size_t first = line.find_first_not_of(" \t");
            if (first == 0 || first == std::string::npos || line.compare(first, 2, "//") == 0) continue;
            if (std::regex_search(line, call)) out[site(file, n)] = line.substr(first);
        }
    }
    return out;
}

// One question and the keys that reach it from its page. A step that begins with ">" chooses the
// menu entry that begins with the rest, by ear; "^" is Escape; any other is typed and entered.
struct Question {
    const char* what;
    const char* page;
    std::vector<std::string> reach;
    // Where the page's result holds what the question asks about; empty: the whole result.
    std::string field = "";
    // The question is a menu of presets with no typing: Escape leaves the menu.
    bool menu_only = false;
    // For a number: typed, refused with its reach, and then `good`; `then` are the steps after it
    // until the page is left. The result holds every text typed on the way and the good answer,
    // unless the steps after it leave without making anything (`made` false).
    const char* bad = nullptr;
    const char* good = nullptr;
    std::vector<std::string> then = {};
    bool made = true;
    // The menus to leave by Escape after the question to close the page.
    int leave = 1;
};

const std::vector<Question>& page_questions() {
    static const std::vector<Question> all = {
        {.what = "the exit's name", .page = "exit", .reach = {">Name"}, .field = "/name"},
        {.what = "the exit's message", .page = "exit", .reach = {">Message when used"}, .field = "/msg"},
        {.what = "the exit's x", .page = "exit", .reach = {">Position"}, .field = "/coords", .bad = "22", .good = "5",
         .then = {"6"}},
        {.what = "the exit's y", .page = "exit", .reach = {">Position", "5"}, .field = "/coords", .bad = "-2",
         .good = "6"},
        {.what = "the exit's width", .page = "exit", .reach = {">Size", ">Another amount"}, .field = "/size",
         .bad = "30", .good = "2", .then = {">Another amount", "3"}},
        {.what = "the exit's depth", .page = "exit", .reach = {">Size", ">2", ">Another amount"}, .field = "/size",
         .bad = "0", .good = "3"},
        {.what = "the exit's opening hour", .page = "exit", .reach = {">Opening hours", ">Choose the hours"},
         .field = "/open_time", .menu_only = true},
        {.what = "the exit's closing hour", .page = "exit", .reach = {">Opening hours", ">Choose the hours", ">7 AM"},
         .field = "/open_time", .menu_only = true},
        {.what = "the exit's closed message", .page = "exit", .reach = {">Opening hours", ">Closed at night"},
         .field = "/close_msg"},
        {.what = "the exit's arrival x", .page = "exit", .reach = {">Destination", ">Type the map", ">Fernhollow"},
         .field = "/dx", .bad = "21", .good = "7", .then = {"8"}},
        {.what = "the exit's arrival y", .page = "exit",
         .reach = {">Destination", ">Type the map", ">Fernhollow", "7"}, .field = "/dy", .bad = "40", .good = "8"},
        {.what = "the NPC's name", .page = "npc", .reach = {">Name"}, .field = "/name"},
        {.what = "a new line of the NPC's", .page = "npc", .reach = {">What they say", ">Add a line"},
         .field = "/talk", .leave = 2},
        {.what = "how far the NPC is heard", .page = "npc", .reach = {">Heard from", ">Another amount"},
         .field = "/range"},
        {.what = "the level the NPC appears at", .page = "npc", .reach = {">Appears at level", ">Another amount"},
         .field = "/min_level"},
        {.what = "how near the NPC is talked to", .page = "npc", .reach = {">Talk to them from"}, .field = "/reach",
         .menu_only = true},
        {.what = "a new quest's title", .page = "npc", .reach = {">Quest", ">A fetch quest"}, .field = "/quest"},
        {.what = "a new quest's item", .page = "npc", .reach = {">Quest", ">A fetch quest", "Moss for the well"},
         .field = "/quest"},
        {.what = "a new quest's price", .page = "npc",
         .reach = {">Quest", ">A fetch quest", "Moss for the well", "a well moss", ">Another amount"},
         .field = "/quest", .bad = "99999", .good = "40", .then = {"^"}},
        {.what = "the chest's typed name", .page = "chest", .reach = {">Name", ">Type a different name"},
         .field = "/name"},
        {.what = "the chest's gold", .page = "chest", .reach = {">Contents", ">Gold", ">Another amount"},
         .field = "/type", .bad = "0", .good = "75"},
        {.what = "the chest's count of an item", .page = "chest",
         .reach = {">Contents", ">An item", ">Bag item", ">a moss tonic", ">Another amount"}, .field = "/type",
         .bad = "0", .good = "2"},
        {.what = "the obstacle's name", .page = "obstacle", .reach = {">Name"}, .field = "/name"},
        {.what = "the obstacle's message", .page = "obstacle", .reach = {">Message:"}, .field = "/msg"},
        {.what = "the obstacle's message if destroyed", .page = "obstacle", .reach = {">Message if destroyed"},
         .field = "/destroy_msg"},
        {.what = "a new map's name", .page = "map", .reach = {}, .leave = 0},
        {.what = "a new custom map's east", .page = "map", .reach = {"Hollow", ">A town", ">A custom size"},
         .bad = "0", .good = "30", .then = {"^"}, .made = false, .leave = 0},
        {.what = "a new custom map's north", .page = "map", .reach = {"Hollow", ">A town", ">A custom size", "30"},
         .bad = "500", .good = "30", .then = {"^"}, .made = false, .leave = 0},
        {.what = "a new monster's name", .page = "family", .reach = {">Add another to this family"}},
        {.what = "a new trigger's depth", .page = "trigger",
         .reach = {">Place a new invisible trigger", ">1", ">Another amount"}, .bad = "21", .good = "8",
         .then = {">Done"}, .made = false},
    };
    return all;
}

class EveryQuestion : public Builder {
  protected:
    void SetUp() override {
        Builder::SetUp();
        fs::copy_file(fs::path(test_support::game_dir()) / "data" / "assets.7z", "data/assets.7z",
                      fs::copy_options::overwrite_existing);
        add_map("Fernhollow", {{"coords", {0, 20, 0, 20}}});
        stand(0, {10, 12});
        player.facing = "up";
        tables::bag_items_list = {make_record({{"name", "a moss tonic"}, {"price", 20}, {"type", ""}})};
        tables::beastuary.clear();
        tables::monster_list.clear();
        tables::monsters_by_id.clear();
        tables::beastuary.push_back({"slime", {}});
        builder::add_monster_tier("slime", builder::new_monster("slime", "Green Slime"));
        builder::question_asked = [this](const std::source_location& at, const std::string& prompt) {
            asked.push_back({site(at.file_name(), at.line()), prompt, lines.size()});
        };
    }

    // What the page starts from.
    static Json start_of(const std::string& page) {
        if (page == "exit")
            return {{"name", "West gate"}, {"world", 0},  {"coords", {10, 10}}, {"dest", 0},
                    {"dx", 5},             {"dy", 5},     {"msg", "You pass."}, {"small_key", false},
                    {"lock_msg", ""},      {"open_time", nullptr}};
        if (page == "npc")
            return {{"name", "Mira"},   {"world", 0},          {"coords", {3, 4}}, {"id", "npc_mira"},
                    {"types", {"chatty"}}, {"talk", Json::array()}, {"inv", nullptr}};
        if (page == "chest")
            return {{"name", "Oak box"}, {"world", 0}, {"coords", {4, 4}}, {"small_key", false}, {"type", Json::array()}};
        if (page == "obstacle")
            return {{"name", "a boulder"}, {"world", 0},        {"coords", {6, 6}}, {"type", "rock"},
                    {"passable", 0},       {"msg", "A rock."}, {"destroy_msg", "It breaks."}};
        return state_of(page);
    }
    // The page opened on its start; what it leaves.
    Json run(const std::string& page) {
        if (page == "exit") return builder::edit_exit(start_of(page)).record;
        if (page == "npc") {
            Json d = start_of(page);
            const Json kept = builder::edit_npc(d).record;
            return kept;
        }
        if (page == "chest") return builder::edit_chest(start_of(page)).record;
        if (page == "obstacle") return builder::edit_obstacle(start_of(page)).record;
        if (page == "map") builder::new_world();
        if (page == "family") builder::family_page("slime");
        if (page == "trigger") builder::triggers_menu(world_list[0]);
        return state_of(page);
    }
    // For the pages that make things: what there is of their kind.
    static Json state_of(const std::string& page) {
        Json out = Json::array();
        if (page == "map")
            for (const grid_map* m : world_list) out.push_back(m->name());
        if (page == "family")
            for (const Record& m : tables::beastuary.at(0).monsters) out.push_back(*m);
        if (page == "trigger") out = builder::tr_list(world_list[0]).size();
        return out;
    }
    std::string heard_lines() const {
        std::string out;
        for (const std::string& l : lines) out += "\n    " + l;
        return out;
    }
    // Each question's keys on a script of their own, so keys one question left unread cannot
    // answer the next.
    void fresh_keys() {
        keys = &events::use_scripted_source();
        keys->fail_when_exhausted_after(2000);
        lines.clear();
        asked.clear();
    }
    // The page run on the keys scripted; what it leaves, or nothing when it waited for keys that
    // never came.
    std::optional<Json> run_on_keys(const std::string& page, std::string& why) {
        try {
            return run(page);
        } catch (const events::ScriptExhausted& e) {
            why = e.message + ": " + heard_lines();
        } catch (const NoMoreAnswers&) {
            why = "a menu answered by no key";
        }
        return std::nullopt;
    }
    void steps(const std::vector<std::string>& all) {
        for (const std::string& s : all) {
            if (s.starts_with(">")) {
                test_support::pick_by_ear(*keys, lines, s.substr(1));
            } else if (s == "^") {
                keys->after(0.5).press(SDLK_ESCAPE);
            } else {
                keys->after(0.5).type(s);
                keys->after(0.2).press(SDLK_RETURN);
            }
        }
    }
    void leave(int menus) {
        for (int i = 0; i < menus; ++i) test_support::leave(*keys);
    }
    static Json at(const Json& result, const std::string& field) {
        if (field.empty()) return result;
        const Json::json_pointer p(field);
        return result.contains(p) ? result.at(p) : Json("(none)");
    }
    std::set<std::string> sites_reached() const {
        std::set<std::string> out;
        for (const Asked& a : asked) out.insert(a.where);
        return out;
    }

    // Escape once the question's line has been said: what it asks about stays as it was.
    ::testing::AssertionResult escape_keeps(const Question& q) {
        fresh_keys();
        steps(q.reach);
        if (q.menu_only)
            test_support::leave(*keys);
        else
            keys->after(0.5).press(SDLK_ESCAPE);
        leave(q.leave);
        std::string why;
        const std::optional<Json> ran = run_on_keys(q.page, why);
        if (!ran) return ::testing::AssertionFailure() << why;
        const Json& result = *ran;
        if (!keys->finished()) return ::testing::AssertionFailure() << "keys left over: " << heard_lines();
        if (at(result, q.field) != at(start_of(q.page), q.field))
            return ::testing::AssertionFailure() << at(result, q.field).dump() << " after Escape";
        return ::testing::AssertionSuccess();
    }
    // A bad number refused with its reach and asked again; then a good one, and what was typed on
    // the way stands in what the page leaves.
    ::testing::AssertionResult refuses_and_keeps(const Question& q) {
        fresh_keys();
        steps(q.reach);
        steps({q.bad, q.good});
        steps(q.then);
        leave(q.leave);
        std::string why;
        const std::optional<Json> ran = run_on_keys(q.page, why);
        if (!ran) return ::testing::AssertionFailure() << why;
        const Json& result = *ran;
        if (!keys->finished()) return ::testing::AssertionFailure() << "keys left over: " << heard_lines();
        const std::string refusal = std::string(q.bad) + " won't do.";
        const auto said = std::find_if(lines.begin(), lines.end(),
                                       [&](const std::string& l) { return l.ends_with(refusal); });
        if (said == lines.end()) return ::testing::AssertionFailure() << "no refusal: " << heard_lines();
        if (*said == narrator_case(refusal)) return ::testing::AssertionFailure() << "the refusal tells no reach";
        // Asked again, not the page's questions from their first: the refused question's words
        // follow the refusal.
        const std::size_t refused_at = static_cast<std::size_t>(said - lines.begin());
        const auto refused = std::find_if(asked.rbegin(), asked.rend(),
                                          [&](const Asked& a) { return a.heard_from <= refused_at; });
        if (refused == asked.rend()) return ::testing::AssertionFailure() << "no question before the refusal";
        const std::string words = refused->prompt.substr(0, 30);
        if (std::none_of(said + 1, lines.end(), [&](const std::string& l) { return l.find(words) != std::string::npos; }))
            return ::testing::AssertionFailure() << "\"" << refused->prompt << "\" was not asked again: "
                                                 << heard_lines();
        if (!q.made) return ::testing::AssertionSuccess();
        const std::string dump = result.dump();
        for (const std::string& s : q.reach)
            if (!s.starts_with(">") && dump.find(s) == std::string::npos)
                return ::testing::AssertionFailure() << "\"" << s << "\" lost: " << dump;
        if (at(result, q.field) == at(start_of(q.page), q.field))
            return ::testing::AssertionFailure() << "the good answer was not taken: " << dump;
        return ::testing::AssertionSuccess();
    }

    // Each question as it was asked: its site, its words and how many lines had been said before.
    struct Asked {
        std::string where;
        std::string prompt;
        std::size_t heard_from;
    };
    std::vector<Asked> asked;
};

TEST_F(EveryQuestion, escape_after_a_questions_line_leaves_what_it_asks_about_as_it_was) {
    for (const Question& q : page_questions()) EXPECT_TRUE(escape_keeps(q)) << q.what;
}

TEST_F(EveryQuestion, a_number_out_of_its_bounds_is_refused_with_its_reach_and_what_was_typed_before_it_stands) {
    for (const Question& q : page_questions()) {
        if (q.bad) {
            EXPECT_TRUE(refuses_and_keeps(q)) << q.what;
        }
    }
}

TEST_F(EveryQuestion, every_question_in_the_builders_code_is_reached_by_a_designers_keys) {
    std::set<std::string> reached;
    for (const Question& q : page_questions()) {
        escape_keeps(q);
        for (const std::string& s : sites_reached()) reached.insert(s);
        if (q.bad) refuses_and_keeps(q);
        for (const std::string& s : sites_reached()) reached.insert(s);
    }
    const std::map<std::string, std::string> in_code = questions_in_the_code();
    std::string missed;
    std::size_t reached_in_code = 0;
    for (const auto& [where, text] : in_code) {
        if (reached.count(where))
            ++reached_in_code;
        else
            missed += "\n  " + where + "  " + text;
    }
    for (const std::string& where : reached)
        EXPECT_TRUE(in_code.count(where)) << where << " asks a question the search of the code does not find";
    EXPECT_TRUE(missed.empty()) << reached_in_code << " of the " << in_code.size()
                                << " questions in the builder's code are reached by keys; not reached:" << missed;
}

}  // namespace
}  // namespace builder_test
