// Escape at a later question of anything the builder asks goes back to the question before it, which
// is asked again with its answer kept, whichever page asks it. Nothing here lists the pages or their
// dialogs: the manager's menus are walked by keys as the designer hears them, every entry that asks
// something is answered through to its end, and at each question that follows another in the same
// action the answers are played again up to it and Escape pressed there, while its line is still
// heard and after it. A page an action ends on (a thing just placed or made) is walked as well, and
// a walk to an area's corners is walked as the designer walks it, each corner marked from the
// manager opened again there.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>

#include "audio/sounds.h"
#include "builder/monsters.h"
#include "builder_fixture.h"
#include "speech/voice.h"
#include "tables/tables.h"
#include "tests/support/build_dirs.h"
#include "tests/support/voice_engine.h"
#include "window/speech_routing.h"

namespace builder_test {
// A namespace of its own: the test programs compile several files as one.
namespace escape_sweep {

namespace fs = std::filesystem;

// Whether a menu or a Yes or No asked after another counts as a question of its own, as it does for
// a designer; GRAVINDOR_SWEEP_MENU_STEPS=0 walks the typed questions only.
bool menus_as_steps() {
    static const bool wanted = [] {
        const char* v = std::getenv("GRAVINDOR_SWEEP_MENU_STEPS");
        return !(v && std::string_view(v) == "0");
    }();
    return wanted;
}

// "fields.cpp:126": where in the builder's code a question is asked.
std::string site_of(const std::source_location& at) {
    std::string_view file = at.file_name();
    const std::size_t folder = file.rfind("builder/");
    if (folder != std::string_view::npos) file.remove_prefix(folder + 8);
    return std::string(file) + ":" + std::to_string(at.line());
}

// The asking functions' own calls of each other (a price's typed amount, a name asked until it is
// free) belong to the question of the page that asked.
bool inside_the_asking_functions(const std::string& site) {
    return site.starts_with("prompts.cpp:");
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A question's words without the answer it offers to keep.
std::string without_current(const std::string& prompt) {
    const std::size_t at = prompt.find(" Currently: ");
    return at == std::string::npos ? prompt : prompt.substr(0, at);
}

// What a designer does at one menu or typed question: the entry chosen (counted from the top), the
// text typed and entered, or Escape.
struct Answer {
    enum Kind { choose, type, escape } kind = choose;
    std::size_t entry = 0;
    std::string text;
    std::string label;  // the entry chosen, as the menu lists it
};

// A menu or a typed question, as the builder opened it.
struct Frame {
    bool typed = false;
    std::string prompt;
    std::vector<std::string> entries;
    std::size_t depth = 0;
    std::size_t heard_from = 0;
    std::size_t reads = 0;
    // The question told just before it, if any since the frame before.
    std::optional<std::string> question;
    std::string question_words;
    // A plain menu or Yes or No that is a step of what the page asks, not a page of its own.
    bool menu_step = false;
};

// The manager's entries are dealt into hands, each walked by a case of its own, so that the cases
// run side by side.
constexpr std::size_t kHands = 4;

// Stops a run once the sweep has seen what it came for; no handler of the game's catches it.
struct Stop {};

// The entries the walk does not take: the ones that close a page, write the export or throw
// something away.
bool left_alone(const std::string& label, bool last) {
    const std::string l = lower(label);
    if (last) return true;
    for (const char* word : {"save and export", "close", "delete", "remove", "cancel", "play", "preview", "listen",
                             "back", "done", "jump", "mark this corner", "finish the", "confirm the"})
        if (l.starts_with(word)) return true;
    return false;
}

class EscapeSweep : public Builder {
  protected:
    void SetUp() override {
        Builder::SetUp();
        with_the_game_archives();
        add_map("Fernhollow", {{"coords", {0, 20, 0, 20}}});
        add_map("The wilds", {{"coords", {0, 20, 0, 20}}, {"overworld", 1}});
        builder::question_asked = [this](const std::source_location& at, const std::string& prompt,
                                         builder::Asked kind) {
            const std::string where = site_of(at);
            if (inside_the_asking_functions(where)) return;
            if (kind == builder::Asked::menu && !menus_as_steps()) return;
            pending_question = where;
            pending_words = prompt;
            pending_kind = kind;
        };
        BuilderKit kit = builder::handed();
        const auto menu = kit.scroll_menu;
        kit.scroll_menu = [this, menu](const std::vector<std::string>& l, bool esc,
                                       const std::optional<std::string>& msg, SDL_Surface* portrait) {
            if (marking && msg == "Building manager." && !l.empty() && l[0].starts_with("Mark this corner")) {
                // The manager opened where the designer walked to, to mark the corner there: the
                // walk's own step, not an answer of the action's.
                marking = false;
                mark_now = true;
                const Depth d(*this);
                return menu(l, esc, msg, portrait);
            }
            open({false, msg.value_or(""), l});
            const Depth d(*this);
            return menu(l, esc, msg, portrait);
        };
        const auto text = kit.text_box;
        kit.text_box = [this, text](const std::string& msg, const std::string& mode) {
            open({true, msg, {}});
            const Depth d(*this);
            return text(msg, mode);
        };
        const auto yes_no = kit.ask_y_or_n;
        kit.ask_y_or_n = [this, yes_no](const std::string& x) {
            open({false, x, {"Yes", "No"}});
            const Depth d(*this);
            return yes_no(x);
        };
        builder::attach(kit);
    }
    void TearDown() override {
        window::speech = nullptr;
        engine.reset();
        Builder::TearDown();
    }

    // ---- One run: the manager opened on a fresh world, the plan's answers given in turn.

    struct Depth {
        explicit Depth(EscapeSweep& s) : sweep(s) { ++sweep.depth; }
        ~Depth() { --sweep.depth; }
        EscapeSweep& sweep;
    };
    // A menu that ends on a way out is a page, which the walk goes through entry by entry; any other
    // menu (Yes or No, a choice of kinds or values) is a step of a question.
    static bool a_page(const Frame& f) {
        if (f.typed || f.entries.empty()) return false;
        const std::string close = lower(f.entries.back());
        for (const char* word : {"back", "done", "close", "cancel", "leave", "save"})
            if (close.starts_with(word)) return true;
        return false;
    }
    void open(Frame f) {
        f.depth = depth + 1;
        f.heard_from = lines.size();
        if (pending_question && !(pending_kind == builder::Asked::menu && a_page(f))) {
            f.question = pending_question;
            f.question_words = pending_words;
            f.menu_step = pending_kind == builder::Asked::menu;
        }
        pending_question.reset();
        frames.push_back(std::move(f));
        answered = false;
    }

    // What the run does past its plan: stop at the first frame, or answer on until the action ends.
    enum class Past { stop, explore };
    struct Run {
        std::vector<Answer> plan;
        Past past = Past::stop;
        // The frame of the page the action was chosen from; the action ends at a frame that is that
        // page again or one it opened from.
        std::size_t page_frame = 0;
        // Escape at the last frame of the plan while the builder still speaks.
        bool escape_while_speaking = false;
    };

    // The answer past the plan, as a designer who wants the action to go on gives it.
    Answer explore(const Frame& f) {
        if (f.typed) {
            // A question asked again at once after a refusal wants another answer: the refusal's
            // bounds when it tells them.
            std::size_t tries = 0;
            for (std::size_t i = frames.size() - 1; i-- > 0 && frames[i].typed &&
                                                   without_current(frames[i].prompt) == without_current(f.prompt);)
                ++tries;
            if (tries > 0) {
                static const std::regex bounds(R"(from (-?\d+) to (-?\d+))");
                std::smatch m;
                for (std::size_t i = frames[frames.size() - 2].heard_from; i < lines.size(); ++i)
                    if (std::regex_search(lines[i], m, bounds)) return {Answer::type, 0, m[1].str()};
                static const char* const others[] = {"2", "Moss field", "3", "Bramble"};
                return {Answer::type, 0, others[(tries - 1) % 4]};
            }
            // A word: a name or a line takes it, and a number's question says its bounds.
            return {Answer::type, 0, "Moss"};
        }
        // A menu: its first entry that goes on; for a step of a question the second, as a menu opens on
        // its first, so that an answer lost on the way back shows. The walk takes the others too.
        std::size_t skip = f.menu_step ? 1 : 0;
        std::optional<std::size_t> first;
        for (std::size_t i = 0; i < f.entries.size(); ++i)
            if (!left_alone(f.entries[i], i + 1 == f.entries.size() && f.entries.size() > 2)) {
                if (!first) first = i;
                if (skip-- == 0) return {Answer::choose, i, "", f.entries[i]};
            }
        if (first) return {Answer::choose, *first, "", f.entries[*first]};
        return {Answer::choose, 0, "", f.entries.empty() ? "" : f.entries[0]};
    }

    bool back_at_page(const Frame& f, const Frame& page) const {
        if (f.typed || f.depth > page.depth) return false;
        if (f.depth < page.depth) return true;
        return f.prompt == page.prompt && !f.entries.empty() && !page.entries.empty() &&
               f.entries.back() == page.entries.back();
    }

    // The same page, whatever its lines now say after their colons: the same lines, word for word
    // up to the first colon or comma.
    static bool same_lines(const Frame& f, const Frame& page) {
        if (f.typed || f.entries.size() != page.entries.size()) return false;
        const auto head = [](const std::string& l) { return l.substr(0, l.find_first_of(":,(")); };
        for (std::size_t i = 0; i < f.entries.size(); ++i)
            if (head(f.entries[i]) != head(page.entries[i])) return false;
        return true;
    }

    // A page the action opened, or a question the action asked before: what it asked is done.
    bool ends_the_action(std::size_t n) const {
        const Frame& f = frames[n];
        if (f.question) {
            for (std::size_t i = 0; i < n; ++i)
                if (frames[i].question == f.question && frames[i].question_words == f.question_words) return true;
            return false;
        }
        if (f.typed || f.entries.size() < 3) return false;
        const std::string close = lower(f.entries.back());
        for (const char* word : {"back", "done", "close", "cancel", "leave"})
            if (close.starts_with(word)) return true;
        return false;
    }

    void post(SDL_Keycode key, const std::string& text = "") {
        events::post(events::Event::key_down(key, KMOD_NONE, text));
        events::post(events::Event::key_up(key));
    }
    void give(const Answer& a) {
        if (a.kind == Answer::escape) {
            post(SDLK_ESCAPE);
        } else if (a.kind == Answer::type) {
            for (const char c : a.text) {
                const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                post(l == ' ' ? SDLK_SPACE : static_cast<SDL_Keycode>(l), std::string(1, c));
            }
            post(SDLK_RETURN);
        } else {
            post(SDLK_HOME);
            for (std::size_t i = 0; i < a.entry; ++i) post(SDLK_DOWN);
            post(SDLK_RETURN);
        }
    }

    // The keys of the run, one frame at a time, each once the frame has said its line (or, for the
    // Escape while the builder speaks, once the voice is busy with it).
    bool drive(Run& run) {
        if (++reads_without_progress > 3000) {
            stuck = true;
            throw Stop{};
        }
        if (mark_now) {
            if (depth != 1) return false;
            mark_now = false;
            give({Answer::choose, 0});
            reads_without_progress = 0;
            return false;
        }
        if (frames.empty() || answered || depth == 0) return false;
        Frame& f = frames.back();
        if (f.depth != depth) return false;
        ++f.reads;
        const std::size_t n = frames.size() - 1;
        const bool last_planned = n + 1 == run.plan.size();
        const bool ready = lines.size() > f.heard_from;
        if (n >= run.plan.size()) {
            if (!ready) return false;
            if (run.past == Past::stop) throw Stop{};
            if (n == run.page_frame + 1 && !f.question && (ends_the_action(n) || f.typed)) throw Stop{};
            if (n > run.page_frame && back_at_page(f, frames[run.page_frame])) throw Stop{};
            if (n > run.page_frame + 1 && ends_the_action(n)) throw Stop{};
            if (n >= run.page_frame + 16) throw Stop{};
        } else if (last_planned && run.escape_while_speaking) {
            if (!(window::speech && window::speech->busy()) && f.reads < 2000) return false;
            during_kept_busy = window::speech && window::speech->busy();
        } else if (!ready) {
            return false;
        }
        const Answer a = n < run.plan.size() ? run.plan[n] : explore(f);
        if (n >= run.plan.size()) run.plan.push_back(a);
        give(a);
        if (a.kind == Answer::escape) window::speech = nullptr;
        if (voice_at && n == *voice_at) window::speech = engine.get();
        answered = true;
        reads_without_progress = 0;
        return false;
    }

    void go(Run& run) {
        keys = &events::use_scripted_source();
        lines.clear();
        frames.clear();
        pending_question.reset();
        answered = false;
        stuck = false;
        marking = mark_now = corners_walked = false;
        depth = 0;
        reads_without_progress = 0;
        // Each run starts from the same world: a map made by the run before is taken off the list,
        // so the names typed again are free again.
        while (world_list.size() > 2) world_list.remove(&world_list[world_list.size() - 1]);
        // and the maps' own settings (their monsters by day and night, a night list given) are as
        // the first run found them.
        if (maps_as_found.empty())
            for (std::size_t m = 0; m < world_list.size(); ++m) {
                const auto* o = dynamic_cast<const gravindor::overworld*>(&world_list[m]);
                maps_as_found.push_back({*world_list[m].info, o ? o->zone_base : Json()});
            }
        for (std::size_t m = 0; m < maps_as_found.size(); ++m) {
            *world_list[m].info = maps_as_found[m][0];
            if (auto* o = dynamic_cast<gravindor::overworld*>(&world_list[m])) o->zone_base = maps_as_found[m][1];
        }
        builder::new_game();
        furnish_one_of_each();
        keys->after_reads(1).when([this, &run] { return drive(run); }).press(SDLK_F24);
        try {
            builder::builder_menu();
            walk_the_corners();
        } catch (const Stop&) {
        } catch (const events::ScriptExhausted&) {
            stuck = true;
        } catch (const NoMoreAnswers&) {
            stuck = true;
        }
        window::speech = nullptr;
        ++runs;
    }

    // The manager closed for a walk to the corners of an area (a wall, a region, a maze): the designer
    // walks to each corner in turn and marks it from the manager opened there, and the area's
    // questions follow the fourth.
    void walk_the_corners() {
        static constexpr Tile corners[] = {{8, 7}, {12, 7}, {12, 11}, {8, 11}};
        const std::string started = "Walk to the first corner of the ";
        if (std::none_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(started); }))
            return;
        for (const Tile& at : corners) {
            if (!builder::scratch.corners) return;
            stand(player.map, at);
            marking = true;
            corners_walked = true;
            builder::builder_menu();
        }
    }

    // The line a menu opened on, as it said it.
    std::string opening_line(const Frame& f) const {
        for (std::size_t i = f.heard_from; i < lines.size(); ++i)
            if (lines[i].ends_with(")") && lines[i].find(" of ") != std::string::npos) return lines[i];
        return "";
    }

    // ---- The walk and the sweep

    // Where an action was found: down the pages the manager lists; on a page an action ended on;
    // past a walk to an area's corners or a move of the designer ("Go to", "Walk there").
    enum class Part { listed, ended_on, walked };
    static constexpr const char* kPartNames[] = {"the pages listed", "the pages an action ends on",
                                                 "walls, mazes and moves"};

    // A question of an action: the frame it opened with.
    struct Question {
        std::string site, words;
        std::size_t frame;
    };
    struct Action {
        std::vector<Answer> plan;
        std::vector<Frame> frames;
        std::size_t page_frame;
        std::vector<Question> questions;
        Part part = Part::listed;
    };

    // Every page the manager's menus reach, entry by entry; the entries that ask something are
    // answered through.
    std::vector<Action> walk(std::size_t hand) {
        Run manager;
        go(manager);
        if (frames.size() != 1) return {};
        // A page to walk entry by entry, or an action to answer on from the plan given: a choice
        // of a menu inside an action other than the one taken before.
        struct Item {
            std::vector<Answer> plan;
            std::size_t page_frame;
            std::optional<Frame> page;
            // A page an action ended on, or one inside it: of the menus each of its entries asks, only
            // the first is answered in its other ways too, a few of them.
            bool ended_on = false;
        };
        std::deque<Item> todo = {{{}, 0, frames[0]}};
        std::set<std::string> pages_seen, branches_seen;
        std::vector<Action> actions;
        std::set<std::string> actions_seen;
        const auto answer_on = [&](const std::vector<Answer>& plan, std::size_t page_frame, const Frame& page,
                                   bool ended_on) {
            Run r{.plan = plan, .past = Past::explore, .page_frame = page_frame};
            go(r);
            const std::size_t c = page_frame + 1;
            if (frames.size() <= c || stuck) return;
            const Frame& next = frames[c];
            if (plan.size() == c && !next.question && (ends_the_action(c) || next.typed)) {
                if (!back_at_page(next, page)) todo.push_back({plan, c, next, ended_on});
                return;
            }
            if (plan.size() == c && back_at_page(next, page)) return;
            Action act{r.plan, frames, page_frame, {}};
            const bool moved = corners_walked || std::any_of(r.plan.begin(), r.plan.end(), [](const Answer& a) {
                const std::string l = lower(a.label);
                return l.starts_with("go to") || l.starts_with("walk");
            });
            act.part = moved ? Part::walked : ended_on ? Part::ended_on : Part::listed;
            // The frame that ended the action is no part of it.
            const std::size_t end = frames.size() - 1;
            for (std::size_t k = c; k < end; ++k)
                if (frames[k].question) act.questions.push_back({*frames[k].question, frames[k].question_words, k});
            act.plan.resize(std::min(act.plan.size(), end));
            // The other ways on from each plain menu the action answered past its plan.
            // On a page an action ended on, only the menu each action opens with, its choice of kinds.
            for (std::size_t j = plan.size(); j < end && j < act.plan.size() && !(ended_on && j > page_frame + 1); ++j) {
                const Frame& f = frames[j];
                // A short menu is a choice of ways on; a long one (sounds, items) a choice of values.
                // The menu the action opens with is a choice of kinds, each its own way on.
                if (f.typed || (f.question && !f.menu_step) || (f.entries.size() > kChoices && j > page_frame + 1) || j > page_frame + 8)
                    continue;
                // A menu asked again in the same action (a sound heard and turned down) was branched
                // at the first time.
                bool before = false;
                for (std::size_t i = page_frame + 1; i < j; ++i) before = before || frames[i].prompt == f.prompt;
                if (before) continue;
                std::size_t taken = 0;
                for (std::size_t e = 0; e < f.entries.size() && taken < (ended_on ? kChoices : kWidest); ++e) {
                    if (e == act.plan[j].entry || left_alone(f.entries[e], e + 1 == f.entries.size() && f.entries.size() > 2))
                        continue;
                    ++taken;
                    std::vector<Answer> branch(act.plan.begin(), act.plan.begin() + static_cast<long>(j));
                    branch.push_back({Answer::choose, e, "", f.entries[e]});
                    // Each other answer of a menu is taken once in the action, whatever was answered
                    // before it: the ways on add up rather than multiply.
                    const std::string key = frames[page_frame].prompt + ">" + act.plan[page_frame].label + "@" +
                                            without_current(f.prompt) + ">" + f.entries[e];
                    if (branches_seen.insert(key).second) todo.push_back({branch, page_frame, page, ended_on});
                }
            }
            std::string seen;
            // A step of a menu answered otherwise is another way through the same questions.
            for (const Question& q : act.questions)
                seen += q.site + " " + q.words + (frames[q.frame].menu_step && q.frame < act.plan.size() ? ">" + act.plan[q.frame].label : "") + ";";
            seen += frames.back().prompt;
            // A page the action opened at its end (a thing just placed or made) asks questions of its
            // own: it is walked as any page.
            const Frame& last = frames.back();
            // (The page itself shown again, under a name just changed, is no new page.)
            if (r.plan.size() == end && end > c && !last.question && ends_the_action(end) && !back_at_page(last, page) &&
                !same_lines(last, page))
                todo.push_back({std::vector<Answer>(r.plan.begin(), r.plan.begin() + static_cast<long>(end)), end, last, true});
            if (act.questions.size() > 1 && actions_seen.insert(seen).second) actions.push_back(std::move(act));
        };
        while (!todo.empty() && runs < kMostRuns) {
            const Item item = todo.front();
            todo.pop_front();
            const Frame& page = *item.page;
            if (item.plan.size() > item.page_frame) {
                answer_on(item.plan, item.page_frame, page, item.ended_on);
                continue;
            }
            const std::string key = page.prompt + "|" + std::to_string(page.entries.size()) + "|" +
                                    (page.entries.empty() ? "" : page.entries.front());
            if (page.typed || !pages_seen.insert(key).second || item.plan.size() > kDeepest) continue;
            std::size_t taken = 0, dealt = 0;
            for (std::size_t i = 0; i < page.entries.size() && taken < kWidest; ++i) {
                if (left_alone(page.entries[i], i + 1 == page.entries.size())) continue;
                if (item.plan.empty() && !in_hand(page.entries[i], dealt++, hand)) continue;
                ++taken;
                std::vector<Answer> child = item.plan;
                child.push_back({Answer::choose, i, "", page.entries[i]});
                answer_on(child, item.plan.size(), page, item.ended_on);
            }
        }
        return actions;
    }

    // Escape at the question `k` of the action (after another), after its line or while the builder
    // still speaks: what is wrong, or nothing when the question before came back with its answer.
    std::optional<std::string> escape_at(const Action& a, std::size_t k, bool while_speaking) {
        const Question& q = a.questions[k];
        const Question& before = a.questions[k - 1];
        Run r{.plan = std::vector<Answer>(a.plan.begin(), a.plan.begin() + static_cast<long>(q.frame))};
        r.plan.push_back({Answer::escape});
        r.escape_while_speaking = while_speaking;
        r.page_frame = a.page_frame;
        voice_at = while_speaking ? std::optional<std::size_t>(q.frame - 1) : std::nullopt;
        go(r);
        voice_at.reset();
        const std::string where = q.site + " \"" + q.words + "\"";
        if (stuck) return where + ": the run stood still: " + heard();
        if (frames.size() <= q.frame) return where + ": never asked again on the same answers";
        if (frames.size() == q.frame + 1) return where + ": after Escape the builder asked nothing more: " + heard();
        const Frame& g = frames[q.frame + 1];
        // The step just before the question, with what it was answered; a question asked again
        // after a refused answer is one step from its first asking.
        std::vector<std::pair<const Frame*, const Answer*>> earlier = {{&a.frames[q.frame - 1], &a.plan[q.frame - 1]}};
        bool one_question = true;
        for (std::size_t i = before.frame + 1; i < q.frame; ++i)
            one_question = one_question && without_current(a.frames[i].prompt) == without_current(a.frames[before.frame].prompt);
        if (one_question) earlier.push_back({&a.frames[before.frame], &a.plan[before.frame]});
        bool same_question = false, kept = false;
        for (const auto& [f, ans] : earlier) {
            if (f->typed != g.typed || without_current(f->prompt) != without_current(g.prompt)) continue;
            same_question = true;
            if (ans->kind == Answer::type && g.prompt.find("Currently: " + ans->text) != std::string::npos) kept = true;
            if (ans->kind == Answer::choose) {
                const std::string opened = lower(opening_line(g));
                if (opened.starts_with(lower(ans->label)) || g.prompt.find("Currently: ") != std::string::npos ||
                    opened.find(", current") != std::string::npos)
                    kept = true;
            }
        }
        if (!same_question)
            return where + ": Escape did not go back to \"" + a.frames[q.frame - 1].prompt + "\" but to \"" + g.prompt + "\"";
        if (!kept) return where + ": \"" + a.frames[q.frame - 1].prompt + "\" came back without its answer (" + a.plan[q.frame - 1].label + "): \"" + g.prompt +
                          "\" " + opening_line(g);
        if (while_speaking && !during_kept_busy) return where + ": the voice was not speaking as Escape was pressed";
        return std::nullopt;
    }
    std::string heard() const {
        std::string out;
        const std::size_t from = lines.size() > 6 ? lines.size() - 6 : 0;
        for (std::size_t i = from; i < lines.size(); ++i) out += "\n      " + lines[i];
        return out;
    }

    // The manager's entries are dealt by what lies behind them, about as much walking in each hand;
    // an entry not named here goes by its place in the manager.
    static bool in_hand(const std::string& label, std::size_t entry, std::size_t hand) {
        static const std::pair<const char*, std::size_t> dealt[] = {
            {"Cutscenes", 0},         {"This map", 0},           {"Items and gear", 1},     {"Assets on", 1},
            {"Quests", 1},            {"Furniture", 2},          {"Invisible triggers", 2}, {"Maps and travel", 2},
            {"Wall hangings", 2},     {"Place something new", 3}, {"Walls and regions", 3}, {"Monsters", 3}};
        for (const auto& [start, in] : dealt)
            if (label.starts_with(start)) return in == hand;
        return entry % kHands == hand;
    }

    static constexpr int kMostRuns = 2500;
    static constexpr std::size_t kDeepest = 9, kWidest = 12, kChoices = 5;

    std::vector<Frame> frames;
    std::size_t depth = 0;
    bool answered = false, stuck = false, during_kept_busy = false;
    // The manager is to be opened to mark a corner; it is open for it, and the mark is to be chosen.
    bool marking = false, mark_now = false;
    // The run walked to the corners of an area.
    bool corners_walked = false;
    long reads_without_progress = 0;
    std::optional<std::string> pending_question;
    std::string pending_words;
    builder::Asked pending_kind = builder::Asked::question;
    // The frame whose answer turns the voice on: the lines from it on are the voice's.
    std::optional<std::size_t> voice_at;
    std::vector<std::array<Json, 2>> maps_as_found;
    int runs = 0;
    std::unique_ptr<voice::PiperSpeech> engine;
};

class EscapeSweepHands : public EscapeSweep, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(EscapeSweepHands, escape_at_any_question_after_another_goes_back_to_the_one_before_with_its_answer_kept) {
    const auto started = std::chrono::steady_clock::now();
    const std::clock_t cpu_started = std::clock();
    const std::vector<Action> actions = walk(GetParam());
    engine = voice_test::fake_narrator(fs::current_path());
    std::size_t after_another = 0, kept_during = 0, kept_after = 0;
    std::map<int, std::array<std::size_t, 3>> by_part;
    std::string failures;
    // A question met again after the same question and answer, down another way through the
    // action, is left by Escape as it was the first time.
    std::set<std::string> checked;
    for (const Action& a : actions)
        for (std::size_t k = 1; k < a.questions.size(); ++k) {
            const Question& q = a.questions[k];
            const Question& before = a.questions[k - 1];
            const Answer& given = a.plan[q.frame - 1];
            if (!checked.insert(q.site + " " + q.words + " < " + before.site + " " + before.words + " = " + given.label +
                                given.text)
                     .second)
                continue;
            ++after_another;
            const std::optional<std::string> after = escape_at(a, k, false);
            const std::optional<std::string> during = escape_at(a, k, true);
            kept_after += after ? 0 : 1;
            kept_during += during ? 0 : 1;
            std::array<std::size_t, 3>& part = by_part[static_cast<int>(a.part)];
            ++part[0];
            part[1] += during ? 0 : 1;
            part[2] += after ? 0 : 1;
            if (after) failures += "\n  after its line: " + *after;
            if (during) failures += "\n  while heard: " + *during;
        }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double cpu = double(std::clock() - cpu_started) / CLOCKS_PER_SEC;
    std::cout << "hand " << GetParam() << ": actions asking something " << actions.size() << ", runs " << runs << ", "
              << seconds << " s, " << cpu << " CPU-s\n"
              << "questions after another: " << after_another << "; keeping the answer on Escape during: "
              << kept_during << ", after: " << kept_after << "\n";
    for (const auto& [part, n] : by_part)
        std::cout << "  on " << kPartNames[part] << ": " << n[0] << " after another, kept during " << n[1]
                  << ", after " << n[2] << "\n";
    std::cout << "not kept:" << failures << "\n";
    EXPECT_GT(after_another, 0u);
    EXPECT_TRUE(failures.empty()) << failures;
}

INSTANTIATE_TEST_SUITE_P(Hands, EscapeSweepHands, ::testing::Range<std::size_t>(0, kHands));

}  // namespace escape_sweep
}  // namespace builder_test
