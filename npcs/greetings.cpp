// The greetings of people and ghosts.
#include "npcs/greetings.h"
#include "npcs/npc_detail.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "audio/sounds.h"
#include "base/game_clock.h"
#include "core/game_state.h"
#include "base/hook_slots.h"
#include "base/rng.h"
#include "base/state_record.h"
#include "core/speaking.h"
#include "sensing/sensing.h"
#include "world_sound/world_sound.h"
#include "window/speech_routing.h"
#include "window/window.h"

namespace gravindor {

// greeting_lines looks a kind up with at(), which throws on a missing key, so whatever
// greeting_kind can return needs an entry here.
const std::map<std::string, std::vector<std::string>> GREETINGS = {
    {"queen",
     {"Ah, %p. You honor us.", "Welcome, %p. What news from the road?", "Yes, %p? What troubles you?",
      "Walk with grace, %p. How may I help?", "Oh, hello there, %p. It is good to see you."}},
    {"shopkeeper",
     {"Welcome, welcome! Looking to buy something?", "Yes? What do you need?",
      "Take a look around, take a look around.", "Ah, a customer! What can I get for you?",
      "Good day, %p! Care to browse?", "May I help you?"}},
    {"innkeeper",
     {"Looking for a room?", "Welcome, traveler! Need a bed for the night?",
      "Yes? A room, or just some warmth by the fire?", "Hello there! The beds are clean tonight.",
      "Come in, come in. May I help you?"}},
    {"priest",
     {"Peace be with you, %p.", "Welcome, child. May the song guide you.",
      "Oh, hello there. Do you seek a blessing?", "Gentle greetings, %p.", "Yes? How may I help you?"}},
    {"recruiter",
     {"Looking for a companion?", "Ah, %p. I may know someone for you.",
      "Yes? Need a sword arm, or a spell caster?", "Hello there, adventurer. Need some company on the road?",
      "May I help you?"}},
    {"guard",
     {"Halt. Oh, it is you. Carry on.", "Yes? Need directions?", "All is quiet here, %p.",
      "Stay safe out there.", "Good day, %p. Move along, nothing to see.", "Can I help you with something?"}},
    {"child",
     {"Hi! Are you a real adventurer?", "Oh! Hello!", "Wow, are you a knight?",
      "Hi there! Do you have any treats?", "Hey! Hello!"}},
    {"old",
     {"Hm? Oh, hello there.", "Ah, young one. Can I help you?",
      "Yes, yes? Speak up, my hearing isn't what it was.", "Well now, hello. What do you need?",
      "Oh, good day to you."}},
    {"bartender",
     {"What'll it be?", "Yes? What can I get you?", "Pull up a seat, friend.", "Welcome! Something to drink?",
      "Oh, hello there. Hungry or thirsty?"}},
    {"townsperson",
     {"Yes? What do you need?", "May I help you?", "Oh, hello there!", "Good day to you.",
      "Hello! Lovely day, isn't it?", "Can I help you with something?", "Oh! You startled me.",
      "Well met, traveler.", "Hello, friend."}},
};

namespace greet_hooks {
hook_slots::Hook<std::vector<std::string>(const std::vector<std::string>&, const std::string&)> mix_greetings =
    [](const std::vector<std::string>& lines, const std::string&) { return lines; };
hook_slots::Hook<Json(const Json&)> ghost_role = [](const Json&) { return Json(nullptr); };
hook_slots::Hook<std::string(const GhostView&)> ghost_line = [](const GhostView&) { return std::string(); };
hook_slots::Hook<std::vector<GhostView>()> ghosts =
    hook_slots::unset<std::vector<GhostView>()>("greet_hooks::ghosts");
const hook_slots::Register greet_slots =
    GRAVINDOR_HOOK_SLOTS("greet_hooks::", mix_greetings, ghost_role, ghost_line, ghosts);
}  // namespace greet_hooks

namespace {

// Keyed by the object, not by its data id: every live object has a state of its own.
std::unordered_map<std::string, GreetState> greet_states;
// One test per greeting that has started, answering whether it still plays. greeting_busy drops
// the finished ones.
std::vector<std::function<bool()>> greet_voices;

bool has(const std::string& s, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (s.find(w) != std::string::npos) return true;
    return false;
}

// Besides the moments when the hero is occupied, greetings are held back while the voice is off.
// Both the main pass and a bump ask this first.
bool blocked() {
    return player.in_map || player.in_cutscene || player.in_menu || in_combat() || !window::speech_hooks.voice_on();
}

// The greeting from the anchor's place, and the test of whether it still plays; nothing when it
// did not start.
std::function<bool()> play_from(const mixer::Sound& sound, const Anchor& anchor, double gain) {
    std::optional<SoundHandle> h = play_world(sound, anchor, gain);
    if (!h) return {};
    // The handle is copied into the closure, since the local one ends with this call.
    return [h = *h] { return h.get_busy(); };
}

// The person's own substitutions run first and the general ones on their result. The lines made
// ahead and the line queued both pass through here, so the same greeting yields the same text in
// both places.
std::string greet_text(npc& n, const std::string& line) {
    return gravindor::subs(n.subs(line));
}

// The prefix keeps ghosts apart from people in the one shared map.
GreetState& ghost_state(const std::string& key) {
    return greet_states["ghost:" + key];
}

}  // namespace

// References into the map stay valid while other states are added, which lets npc_greetings hold
// one across its calls. clear_greetings ends them.
GreetState& greet_state(const npc& n) {
    return greet_states["npc:" + std::to_string(n.object_id())];
}

std::string greeting_kind(const npc& n) {
    // The role is tested before the name, so a shopkeeper called "Old Tom" still greets as a
    // shopkeeper.
    if (n.role == "queen") return "queen";
    if (n.role == "shopkeeper" || n.role == "innkeeper" || n.role == "priest" || n.role == "recruiter")
        return n.role;
    std::string name = npc_detail::ascii_lower(n.name);
    if (has(name, {"guard"})) return "guard";
    if (n.is_child) return "child";
    if (has(name, {"bartender", "barkeep", "waitress", "serving"})) return "bartender";
    // These are matched anywhere in the lowered name, so "Grandfather" counts as old. The blank
    // after "old" keeps a name such as "Goldie" out.
    if (has(name, {"old ", "elder", "father", "mother"})) return "old";
    return "townsperson";
}

std::vector<std::string> greeting_lines(const npc& n) {
    std::vector<std::string> lines;
    // The story moved on gives some their own greetings for it (the letter handed over).
    const Json* own = story_greetings(n.dict);
    if (!own && n.dict && n.dict->contains("greetings")) own = &(*n.dict)["greetings"];
    // A minstrel without greetings of its own stays silent and does not pass through
    // mix_greetings.
    if (!own && n.has_type("minstrel")) return {};
    const std::string kind = greeting_kind(n);
    if (own) {
        if (own->is_array())
            for (const auto& v : *own) {
                std::string s = v.is_string() ? v.get<std::string>() : v.dump();
                if (!std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); }))
                    lines.push_back(s);
            }
    } else {
        lines = GREETINGS.at(kind);
    }
    return greet_hooks::mix_greetings(lines, kind);
}

// Only queues the greeting; npc_greetings has it played in a later pass. False also covers a
// person with no lines or one who greeted too recently.
bool greet_npc(npc& n, bool bump) {
    if (blocked()) return false;
    std::vector<std::string> lines = greeting_lines(n);
    if (lines.empty()) return false;
    GreetState& st = greet_state(n);
    double now = game_clock::wall_time();
    // The wait is 6 seconds after a bump and 25 otherwise. Ten seconds after the last greeting,
    // walking up brings nothing while a bump is answered.
    if (now - st.at < (bump ? GREET_BUMP_AGAIN : GREET_AGAIN)) return false;
    std::vector<std::string> candidates;
    for (const auto& l : lines)
        if (!st.last || l != *st.last) candidates.push_back(l);
    // With a single line, the filter against repeats leaves nothing, so the line may be used
    // again.
    if (candidates.empty()) candidates = lines;
    const std::string line = rng::choice(candidates);
    st.at = now;
    // Kept before substitution, because the filter above compares it with unsubstituted lines.
    st.last = line;
    st.pending = PendingGreeting{greet_text(n, line), n.voice_spec(), now};
    return true;
}

// The caller must have checked that st.pending is set. The greeting is copied out first, as the
// branches clear it before they use its text.
void play_greeting(npc& n, GreetState& st) {
    PendingGreeting p = *st.pending;
    double now = game_clock::wall_time();
    // Without a voice for this role there is no sound to wait for, so the line is spoken at once
    // by way of say_line.
    if (!window::speech_hooks.has_voice(p.role)) {
        st.pending.reset();
        log_text_output(n.name + ": " + p.text);
        window::say_line(p.text, nullptr);
        return;
    }
    mixer::Sound sound = window::speech_hooks.voiced_line(p.text, p.role);
    if (!sound) {
        // A sound not available yet leaves the greeting pending for the next pass. After more than
        // 4 seconds it is dropped unspoken, when it would come too late to be a greeting.
        if (now - p.t > 4) st.pending.reset();
        return;
    }
    st.pending.reset();
    log_text_output(n.name + ": " + p.text);
    double r = n.range > 0 ? n.range : 1;
    // Loudness falls with distance but not below half. With range 5 and distance 2 it is 1 - 2/10
    // = 0.8; from distance 5 on it stays at 0.5. A range of 0 or less is taken as 1.
    double gain = std::clamp(1 - calculate_distance(player.coords, n.coords()) / (2 * r), 0.5, 1.0);
    auto voice = play_from(sound, anchor_of(n), gain);
    if (!voice) {
        window::say_line(p.text, p.role);
        return;
    }
    greet_voices.push_back(voice);
    hold_mutter(n, now, sound.get_length());
}

void clear_greetings() {
    greet_voices.clear();
    greet_states.clear();
}

bool greeting_busy() {
    // The finished ones are removed first, so what remains answers the question.
    std::erase_if(greet_voices, [](const std::function<bool()>& busy) { return !busy || !busy(); });
    return !greet_voices.empty();
}

void ghost_greetings() {
    for (const GhostView& g : greet_hooks::ghosts()) {
        double d = calculate_distance(player.coords, g.coords);
        GreetState& st = ghost_state(g.key);
        double now = game_clock::wall_time();
        // A waiting greeting is dealt with alone in this pass; nearness is looked at again only
        // once it has been played or dropped.
        if (st.pending) {
            PendingGreeting p = *st.pending;
            mixer::Sound sound = window::speech_hooks.voiced_line(p.text, p.role);
            if (sound) {
                st.pending.reset();
                log_text_output(g.name + ": " + p.text);
                // The point is held by value because the ghost list lasts only for this call,
                // while the sound may go on asking for its place.
                WorldPoint at{static_cast<double>(g.coords[0]), static_cast<double>(g.coords[1])};
                auto voice = play_from(
                    sound, [at] { return at; }, std::clamp(1 - d / 12, 0.5, 1.0));
                if (voice) greet_voices.push_back(voice);
            } else {
                bool can = window::speech_hooks.has_voice(p.role);
                // Waits on only while the role has a voice and the greeting is at most 4 seconds
                // old: queued at 10 it still waits at 13 and is dropped at 14.5. If there is no
                // voice, the text is spoken plainly instead.
                if (!(can && now - p.t <= 4)) {
                    st.pending.reset();
                    if (!can) window::say_line(p.text, nullptr);
                }
            }
            continue;
        }
        if (d <= 5) {
            // near is set only when a greeting is queued. A ghost held back by the 25 seconds or
            // by another voice is therefore tried again while the hero stays within 5.
            if (!st.near && now - st.at > GREET_AGAIN && !greeting_busy()) {
                st.near = true;
                st.at = now;
                Json role = greet_hooks::ghost_role(g.dict);
                st.pending = PendingGreeting{gravindor::subs(greet_hooks::ghost_line(g)),
                                             role.is_null() ? Json("females") : role, now};
            }
        } else if (d > 7) {
            // Released beyond 7 though triggered within 5, so a step back and forth at the edge
            // does not count as a new approach.
            st.near = false;
        }
    }
}

void npc_greetings() {
    if (blocked()) return;
    ghost_greetings();
    for (item* thing : workout_items()) {
        npc* n = dynamic_cast<npc*>(thing);
        if (!n || n->destroyed) continue;
        double d = calculate_distance(player.coords, n->coords());
        GreetState& st = greet_state(*n);
        // Within 4 tiles the lines are sent off to be made, before the greeting distance of 1.5 is
        // reached. Done once per state, and not marked while the person has no lines.
        if (d <= 4 && !st.ready) {
            std::vector<std::string> lines = greeting_lines(*n);
            if (!lines.empty()) {
                st.ready = true;
                for (auto& l : lines) l = greet_text(*n, l);
                window::speech_hooks.make_ahead(lines, n->voice_spec());
            }
        }
        // Stands before the nearness test, so a greeting queued below is first tried in the next
        // pass.
        if (st.pending) play_greeting(*n, st);
        bool barrier = across_barrier(*n);
        if (d <= GREET_DISTANCE || barrier) {
            if (!st.near) {
                // Set before the attempt and whatever comes of it, so one approach gives one try,
                // unlike with the ghosts.
                st.near = true;
                greet_npc(*n);
            }
        } else if (d > GREET_DISTANCE + 1.5) {
            // Released only beyond 1.5 + 1.5 = 3 tiles; between 1.5 and 3 the former answer
            // stands.
            st.near = false;
        }
    }
}

}  // namespace gravindor

namespace gravindor {
namespace {
// Ties both containers to clear_greetings as state of one game. Another container of this kind
// belongs in this list and in that function.
const state_record::Register greetings_game_state =
    GRAVINDOR_STATE("gravindor::(anonymous namespace)::", Lasts::game, Stage::people, [] { clear_greetings(); }, greet_states, greet_voices);
}  // namespace
}  // namespace gravindor
