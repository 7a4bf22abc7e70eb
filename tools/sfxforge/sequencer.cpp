/*
 * Turns a music description (tempo, key, form, sections, instruments, parts) into finished sample
 * buffers. The form string is first unrolled into a flat list of bars with their chords; each part
 * then becomes timed notes, which are played through instrument layers into one bus for the track
 * or one per stem. After that the buses are shaped, summed to a mix, levelled by a gain measured
 * on that mix, and emitted. One seeded generator feeds every musical draw, so the order of parts,
 * notes and draws determines the result and a draw added anywhere changes what follows it.
 */
#include "tools/sfxforge/sequencer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>

namespace sfxforge {

namespace {

// The order of the intervals matters to callers: a strum sounds them in this order and "open"
// raises the second entry. Intervals may pass an octave, as the 14 of a ninth does.
struct Chord {
    int root = 0;                // pitch class
    std::vector<int> intervals;  // semitones above the root
};

// Reads the letter and an optional '#' or 'b' at the front of the name and reports in `used` how
// many characters that took, so that a caller can parse the rest. Letters must be upper case. The
// final +12 keeps a flattened C in range: "Cb" gives (0 - 1 + 12) % 12 = 11, and "B#" gives 0.
int pitch_class(const std::string& name, size_t& used) {
    static const std::map<char, int> base = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                             {'G', 7}, {'A', 9}, {'B', 11}};
    if (name.empty() || !base.count(name[0])) throw std::runtime_error("bad note name \"" + name + "\"");
    int pc = base.at(name[0]);
    used = 1;
    if (name.size() > 1 && name[1] == '#') {
        ++pc;
        used = 2;
    } else if (name.size() > 1 && name[1] == 'b') {
        --pc;
        used = 2;
    }
    return (pc + 12) % 12;
}

// Whatever follows the root must match a table key exactly: "Bbm7" splits into root 10 and "m7",
// while a bare "F#" leaves an empty suffix, the major triad.
Chord parse_chord(const std::string& text) {
    static const std::map<std::string, std::vector<int>> kinds = {
        {"", {0, 4, 7}},         {"m", {0, 3, 7}},         {"7", {0, 4, 7, 10}},      {"m7", {0, 3, 7, 10}},
        {"maj7", {0, 4, 7, 11}}, {"dim", {0, 3, 6}},       {"aug", {0, 4, 8}},        {"sus2", {0, 2, 7}},
        {"sus4", {0, 5, 7}},     {"add9", {0, 4, 7, 14}},  {"madd9", {0, 3, 7, 14}},  {"6", {0, 4, 7, 9}},
        {"m6", {0, 3, 7, 9}},    {"9", {0, 4, 7, 10, 14}}, {"m9", {0, 3, 7, 10, 14}}, {"5", {0, 7}},
        {"dim7", {0, 3, 6, 9}},  {"m7b5", {0, 3, 6, 10}}};
    size_t used = 0;
    Chord c;
    c.root = pitch_class(text, used);
    auto it = kinds.find(text.substr(used));
    if (it == kinds.end()) throw std::runtime_error("unknown chord \"" + text + "\"");
    c.intervals = it->second;
    return c;
}

// The tables start at 0 and ascend within one octave. The melody's conversion between pitches and
// scale indexes relies on both.
std::vector<int> scale_steps(const std::string& name) {
    static const std::map<std::string, std::vector<int>> scales = {
        {"major", {0, 2, 4, 5, 7, 9, 11}},          {"minor", {0, 2, 3, 5, 7, 8, 10}},
        {"harmonic minor", {0, 2, 3, 5, 7, 8, 11}}, {"dorian", {0, 2, 3, 5, 7, 9, 10}},
        {"phrygian", {0, 1, 3, 5, 7, 8, 10}},       {"mixolydian", {0, 2, 4, 5, 7, 9, 10}},
        {"lydian", {0, 2, 4, 6, 7, 9, 11}},         {"pentatonic", {0, 2, 4, 7, 9}},
        {"minor pentatonic", {0, 3, 5, 7, 10}},     {"hijaz", {0, 1, 4, 5, 7, 8, 10}}};
    auto it = scales.find(name);
    if (it == scales.end()) throw std::runtime_error("unknown scale \"" + name + "\"");
    return it->second;
}

// One bar of the unrolled form. A section that occurs twice in the form yields its bars twice,
// with index_in_section starting again from 0.
struct Bar {
    char section;
    int index_in_section;
    int bars_in_section;
    Chord chord;
    // A chord may change within a bar: (step where it starts, chord).
    std::vector<std::pair<double, Chord>> changes;
};

// Start and length are in seconds from the beginning of the track, and midi is a note number with
// 60 as middle C.
struct Note {
    double start, length, midi, velocity;
};

// The length of a bar in seconds and the beats it holds. Each part divides the bar into its own
// number of steps.
struct Grid {
    double bar_s;
    int meter;
};

// Onsets of a rhythm string over one bar: 'x' full, 'o' soft, '-' holds the previous note,
// '.' rests. Bars of a pattern are separated by '|' and cycle.
struct Hit {
    int step;
    int steps;  // how many steps it lasts
    double velocity;
};

// "x--o" gives a full hit at step 0 lasting 3 steps and a soft one at step 3 lasting 1. A '-' with
// no hit before it in the same bar is silent, since holds are counted only forward from a hit and
// stop at the bar's end.
std::vector<Hit> hits_of(const std::string& bar) {
    std::vector<Hit> hits;
    int n = static_cast<int>(bar.size());
    for (int i = 0; i < n; ++i) {
        char c = bar[static_cast<size_t>(i)];
        if (c == 'x' || c == 'o') {
            int len = 1;
            while (i + len < n && bar[static_cast<size_t>(i + len)] == '-') ++len;
            hits.push_back({i, len, c == 'x' ? 1.0 : 0.55});
        }
    }
    return hits;
}

// Splitting yields at least one entry, even for an empty pattern, so the modulo never divides by
// zero. With two bars written, bar number 3 takes the second.
std::string bar_pattern(const std::string& pattern, int bar_number) {
    std::vector<std::string> bars;
    size_t from = 0;
    while (true) {
        size_t bar = pattern.find('|', from);
        bars.push_back(pattern.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
        if (bar == std::string::npos) break;
        from = bar + 1;
    }
    return bars[static_cast<size_t>(bar_number) % bars.size()];
}

// Finds the pitch closest to midi whose pitch class is in pcs. Six semitones either way cover
// every pitch class, so any non-empty set gives a match. Distances are doubled so that going
// against the bias, which costs 1, only breaks ties. From D (62) to a C major chord, C (60) and E
// (64) both cost 4; an upward bias makes C cost 5 and picks E, while a bias of 0 keeps C, the
// first one tried.
int nearest_in(const std::vector<int>& pcs, int midi, int direction_bias) {
    int best = midi;
    int best_d = 99;
    for (int d = -6; d <= 6; ++d) {
        int m = midi + d;
        int pc = ((m % 12) + 12) % 12;
        if (std::find(pcs.begin(), pcs.end(), pc) == pcs.end()) continue;
        int cost = std::abs(d) * 2 + (d * direction_bias < 0 ? 1 : 0);
        if (cost < best_d) {
            best_d = cost;
            best = m;
        }
    }
    return best;
}

// The modulo brings extensions down too: the 14 of a C add9 becomes pitch class 2.
std::vector<int> chord_pcs(const Chord& c) {
    std::vector<int> pcs;
    for (int i : c.intervals) pcs.push_back((c.root + i) % 12);
    return pcs;
}

// Takes the last change already reached, which requires `changes` to be in ascending order. The
// reference points into the bar and lives only as long as it does.
const Chord& chord_at(const Bar& bar, double step_fraction) {
    const Chord* c = &bar.chord;
    for (const auto& [at, ch] : bar.changes) {
        if (step_fraction >= at) c = &ch;
    }
    return *c;
}

// A melody made from a motif per section: the motif's rhythm and contour repeat, fitted to
// each bar's chord, and the section closes on a held chord tone.
std::vector<Note> melody_part(const Json& part, const std::vector<Bar>& bars, const Grid& grid, int key_pc,
                              const std::vector<int>& scale, Rng& rng) {
    // Settings written as ranges are drawn from this fixed-seed generator, so they come out the
    // same for every track seed and do not disturb the draws of `rng`.
    Rng none(0);
    std::vector<Note> notes;
    int lo = part.value("range", Json::array({60, 79}))[0].get<int>();
    int hi = part.value("range", Json::array({60, 79}))[1].get<int>();
    // Notes are folded into the range by octaves, so it must hold one.
    if (hi - lo < 12) throw std::runtime_error("a melody's range must span an octave at least");
    int steps = part.value("steps", 8);
    int motif_bars = part.value("motif_bars", 2);
    double density = number(part, "density", 0.5, none);
    double rest = number(part, "rests", 0.12, none);
    std::vector<int> scale_pcs;
    for (int s : scale) scale_pcs.push_back((key_pc + s) % 12);

    struct MotifNote {
        int step;  // from the motif's start
        int len;
        int move;  // scale steps from the previous note
        double velocity;
    };
    // Keyed by section letter, so a section that returns later in the form plays the same motif
    // again, refitted to its chords.
    std::map<char, std::vector<MotifNote>> motifs;
    const double step_s = grid.bar_s / steps;

    // Draws a rhythm first, then gives each onset a length, a melodic move and a velocity. Pitches
    // are not chosen here, only relative moves, which lets one motif follow different chords.
    auto make_motif = [&] {
        std::vector<MotifNote> m;
        int total = steps * motif_bars;
        std::vector<int> onsets;
        for (int s = 0; s < total; ++s) {
            bool downbeat = s % steps == 0;
            bool beat = s % (steps / grid.meter > 0 ? steps / grid.meter : 1) == 0;
            // With the default density of 0.5, a downbeat sounds with probability 0.95, another
            // beat with 0.55 and an offbeat step with 0.225.
            double p = downbeat ? 0.95 : beat ? 0.35 + density * 0.4 : density * 0.45;
            // Leave the motif's last beat open, so that repetitions breathe.
            if (s >= total - steps / grid.meter) p *= 0.2;
            if (rng.uniform() < p) onsets.push_back(s);
        }
        // A motif must hold at least one note, as a sparse draw could otherwise leave the section
        // silent.
        if (onsets.empty()) onsets.push_back(0);
        static const int moves[] = {-2, -1, -1, 0, 1, 1, 1, 2, -3, 3, 2, -1};
        for (size_t k = 0; k < onsets.size(); ++k) {
            int next = k + 1 < onsets.size() ? onsets[k + 1] : total;
            int len = next - onsets[k];
            // A note normally lasts until the next onset; now and then a longer one is halved, so
            // that silence follows it. A length of 5 becomes 2.
            if (len > 2 && rng.uniform() < rest) len = std::max(1, len / 2);
            // The bound given to `below` is the length of the `moves` table, so the two must
            // change together. Repeated entries make single steps likelier than leaps.
            int move = k == 0 ? 0 : moves[rng.below(12)];
            m.push_back({onsets[k], len, move, onsets[k] % steps == 0 ? 1.0 : rng.uniform(0.7, 0.9)});
        }
        return m;
    };

    // In C major, midi 66 lies in octave 5 with 6 semitones left over; the highest tone not above
    // that is the 5 at position 3, giving 5 * 7 + 3 = 38.
    auto to_scale_index = [&](int midi) {
        // The index of the nearest scale tone at or below midi, counting scale tones from key_pc at 0.
        int octave = static_cast<int>(std::floor((midi - key_pc) / 12.0));
        int within = midi - key_pc - octave * 12;
        int idx = 0;
        for (size_t k = 0; k < scale.size(); ++k)
            if (scale[k] <= within) idx = static_cast<int>(k);
        return octave * static_cast<int>(scale.size()) + idx;
    };
    // Undoes to_scale_index for scale tones: 38 in C major gives octave 5 and position 3, hence
    // 65. Rounding down rather than toward zero keeps the position valid for negative indexes: -1
    // of 7 tones is octave -1, position 6.
    auto from_scale_index = [&](int idx) {
        int n = static_cast<int>(scale.size());
        int octave = static_cast<int>(std::floor(static_cast<double>(idx) / n));
        int k = idx - octave * n;
        return key_pc + octave * 12 + scale[static_cast<size_t>(k)];
    };

    // The line starts from the middle of the range and `current` then runs on across motifs and
    // sections, so each phrase continues from where the last one ended.
    int current = (lo + hi) / 2;
    for (size_t b = 0; b < bars.size();) {
        const Bar& first = bars[b];
        // The motif is drawn when its section is first met, so these draws from `rng` follow the
        // order of the form.
        if (!motifs.count(first.section)) motifs[first.section] = make_motif();
        const auto& motif = motifs[first.section];
        // The final repetition is cut short when fewer bars remain than the motif has.
        int span = std::min<int>(motif_bars, static_cast<int>(bars.size() - b));
        bool closing = first.index_in_section + span >= first.bars_in_section;
        for (size_t k = 0; k < motif.size(); ++k) {
            const auto& mn = motif[k];
            size_t bar_index = b + static_cast<size_t>(mn.step / steps);
            // Onsets ascend, so the first note beyond the span ends the repetition.
            if (bar_index >= bars.size() || static_cast<int>(bar_index - b) >= span) break;
            int step_in_bar = mn.step % steps;
            const Chord& chord = chord_at(bars[bar_index], static_cast<double>(step_in_bar) / steps);
            // The move counts scale tones, not semitones. If the previous pitch was a chord tone
            // outside the scale, it first rounds down to the scale tone below.
            int idx = to_scale_index(current) + mn.move;
            int midi = from_scale_index(idx);
            while (midi > hi) midi -= 12;
            while (midi < lo) midi += 12;
            // Notes on the bar's first step and its middle must agree with the chord; the others
            // may pass through any scale tone.
            bool strong = step_in_bar == 0 || step_in_bar == steps / 2;
            if (strong || k == 0) midi = nearest_in(chord_pcs(chord), midi, mn.move);
            // Pitches from from_scale_index are already in the scale, and octave shifts keep them
            // there. So this acts only on a motif's first note when it falls on a weak step and
            // was just moved to a chord tone outside the scale. Strong notes keep such tones,
            // because there the chord takes precedence.
            if (std::find(scale_pcs.begin(), scale_pcs.end(), ((midi % 12) + 12) % 12) == scale_pcs.end() &&
                !strong) {
                midi = nearest_in(scale_pcs, midi, mn.move);
            }
            double len = mn.len;
            // The last note that will actually sound, which comes earlier than the motif's end
            // when the span was cut short.
            bool last = k + 1 == motif.size() || (motif[k + 1].step / steps) >= span;
            if (closing && last) {
                // The section ends on the root of the chord under its last note. Moving to the
                // root can leave the range, so the octave folding is repeated.
                midi = nearest_in({chord.root}, midi, 0);
                while (midi > hi) midi -= 12;
                while (midi < lo) midi += 12;
                // Stretches the final note over most of what remains: with 8 steps to the bar and
                // a span of 2, a note at step 12 lasts at least 4 * 0.9 = 3.6 steps.
                len = std::max(len, static_cast<double>(steps * span - mn.step) * 0.9);
            }
            current = midi;
            double start = static_cast<double>(bar_index) * grid.bar_s + step_in_bar * step_s;
            // Notes sound for 95% of their length, which leaves a small gap before the next one.
            notes.push_back({start, len * step_s * 0.95, static_cast<double>(midi), mn.velocity});
        }
        b += static_cast<size_t>(span);
    }
    return notes;
}

// A written tune: per section, bars separated by '|', each bar a row of notes. A note is a
// pitch with its octave (C4 is middle C; "F#5", "Bb3"), several joined by '+' for a double
// stop, "r" for a rest or "-" to hold the note before; ":n" gives its length in steps (1
// when absent; "1/3" and "0.5" are allowed, for triplets and grace notes).
struct TuneToken {
    std::vector<int> midi;  // empty: a rest or a hold
    bool hold = false;
    double steps = 1;
};

int note_number(const std::string& text) {
    size_t used = 0;
    int pc = pitch_class(text, used);
    // The octave belongs to the letter: Cb4 is B3 and B#3 is C4.
    int letter = pitch_class(text.substr(0, 1), used);
    // The accidental as a signed number, recovered from two wrapped pitch classes. Cb has pc 11
    // and letter 0: (11 + 18) % 12 - 6 = -1, so Cb4 is 60 - 1 = 59. B# has pc 0 and letter 11,
    // giving +1, so B#3 is 48 + 11 + 1 = 60.
    int shift = (pc - letter + 18) % 12 - 6;
    size_t from = text.size() > 1 && (text[1] == '#' || text[1] == 'b') ? 2 : 1;
    // The octave is exactly one digit, and nothing may follow it. The length is tested first, so
    // text[from] is read only when it exists.
    if (from + 1 != text.size() || !std::isdigit(static_cast<unsigned char>(text[from])))
        throw std::runtime_error("bad note \"" + text + "\" (a pitch and its octave, as in F#5)");
    return 12 * (text[from] - '0' + 1) + letter + shift;
}

double steps_of(const std::string& text, const std::string& token) {
    auto parse = [&](const std::string& t) {
        double v = 0;
        auto [end, err] = std::from_chars(t.data(), t.data() + t.size(), v);
        // The whole text must be a number, so "2x" is refused. Writing the test as !(v > 0) turns
        // away NaN as well as zero and negative lengths, and so keeps the divisor of a fraction
        // above zero.
        if (err != std::errc() || end != t.data() + t.size() || !(v > 0))
            throw std::runtime_error("bad length in \"" + token + "\"");
        return v;
    };
    size_t slash = text.find('/');
    if (slash == std::string::npos) return parse(text);
    return parse(text.substr(0, slash)) / parse(text.substr(slash + 1));
}

// Tokens end at white space or a '|'. Only the grammar is checked here; the number of bars and the
// steps in each are checked by tune_part, which knows the section.
std::vector<std::vector<TuneToken>> parse_tune(const std::string& text) {
    // There is one bar before any '|' and each '|' opens another, so a trailing '|' adds an empty
    // bar that counts towards the total.
    std::vector<std::vector<TuneToken>> bars(1);
    std::string token;
    auto flush = [&] {
        // Runs of spaces, and spaces beside a '|', flush nothing.
        if (token.empty()) return;
        TuneToken t;
        std::string pitch = token;
        if (size_t colon = token.find(':'); colon != std::string::npos) {
            pitch = token.substr(0, colon);
            t.steps = steps_of(token.substr(colon + 1), token);
        }
        // Both a hold and a rest leave `midi` empty; only the flag tells them apart, so readers
        // must test `hold` first.
        if (pitch == "-") {
            t.hold = true;
        } else if (pitch != "r") {
            size_t from = 0;
            while (true) {
                size_t plus = pitch.find('+', from);
                t.midi.push_back(
                    note_number(pitch.substr(from, plus == std::string::npos ? plus : plus - from)));
                if (plus == std::string::npos) break;
                from = plus + 1;
            }
        }
        bars.back().push_back(std::move(t));
        token.clear();
    };
    for (char c : text) {
        if (c == '|') {
            flush();
            bars.emplace_back();
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            flush();
        } else {
            token += c;
        }
    }
    flush();
    return bars;
}

// The notes of a tune part over the whole form; a hold may carry a note across a bar line.
std::vector<Note> tune_part(const Json& part, const Json& sections, const std::vector<Bar>& bars,
                            const Grid& grid, const std::function<bool(const Bar&)>& plays_in) {
    Rng none(0);
    const std::string name = part.at("tune").get<std::string>();
    const int steps = part.value("steps", 8);
    if (steps < 1) throw std::runtime_error("tune \"" + name + "\" needs at least one step to the bar");
    const double step_s = grid.bar_s / steps;
    const double legato = number(part, "legato", 0.95, none);
    const std::vector<double> accents = part.value("accents", std::vector<double>{1.0});
    if (accents.empty()) throw std::runtime_error("a tune's \"accents\" must not be empty");

    // Each section's tune is parsed and checked once, however often the form repeats it, and
    // before any note is made. Sections that the part's "in" leaves out are checked too.
    std::map<char, std::vector<std::vector<TuneToken>>> tunes;
    for (const auto& bar : bars) {
        if (tunes.count(bar.section)) continue;
        const Json& section = sections.at(std::string(1, bar.section));
        const Json written = section.value("tunes", Json::object());
        // The entry is created before the test for the name, so that a section without this tune
        // has an empty list and the lookup further down still finds it.
        auto& parsed = tunes[bar.section];
        if (!written.contains(name)) continue;
        const std::string where = "section " + std::string(1, bar.section) + " tune \"" + name + "\"";
        parsed = parse_tune(written[name].get<std::string>());
        if (static_cast<int>(parsed.size()) != bar.bars_in_section)
            throw std::runtime_error(where + " has " + std::to_string(parsed.size()) +
                                     " bars where the section has " + std::to_string(bar.bars_in_section));
        for (size_t k = 0; k < parsed.size(); ++k) {
            double sum = 0;
            for (const auto& t : parsed[k]) sum += t.steps;
            // The tolerance is for fractions: lengths such as 1/3 need not add up to a whole
            // number exactly.
            if (std::abs(sum - steps) > 1e-6) {
                char held[32];
                std::snprintf(held, sizeof held, "%g", sum);
                throw std::runtime_error(where + " bar " + std::to_string(k + 1) + " holds " + held +
                                         " steps, not " + std::to_string(steps));
            }
        }
    }

    // Notes are gathered in steps first, because a hold met later, even in a following bar, may
    // still lengthen the last one. They become seconds only once all bars are read.
    struct Sounding {
        double start, steps;
        std::vector<int> midi;
        double velocity;
    };
    std::vector<Sounding> sounding;
    bool open = false;  // the last thing written was a note, which a hold may lengthen
    for (size_t bi = 0; bi < bars.size(); ++bi) {
        const Bar& bar = bars[bi];
        const auto& tune = tunes.at(bar.section);
        // A section where the part is silent closes the note, so a hold cannot reach across the
        // gap.
        if (tune.empty() || !plays_in(bar)) {
            open = false;
            continue;
        }
        double at = 0;
        for (const auto& t : tune[static_cast<size_t>(bar.index_in_section)]) {
            if (t.hold) {
                // Since a hold may open a section, this depends on the form: such a section must
                // follow a sounding note everywhere it is played.
                if (!open) throw std::runtime_error("tune \"" + name + "\" holds a note it never played");
                sounding.back().steps += t.steps;
            } else if (t.midi.empty()) {
                open = false;
            } else {
                // Accents cycle by whole steps from the start of the bar: with four accents, a
                // note at step 5 takes the second. The small addition keeps a position like
                // 2.9999999, summed from fractions, from counting as step 2.
                size_t accent = static_cast<size_t>(std::floor(at + 1e-6)) % accents.size();
                sounding.push_back({bi * grid.bar_s + at * step_s, t.steps, t.midi, accents[accent]});
                open = true;
            }
            at += t.steps;
        }
    }
    std::vector<Note> notes;
    for (const auto& n : sounding) {
        // The strings of a double stop share the bow's strength.
        const double share = 1.0 / std::sqrt(static_cast<double>(n.midi.size()));
        for (int m : n.midi)
            notes.push_back({n.start, n.steps * step_s * legato, static_cast<double>(m), n.velocity * share});
    }
    return notes;
}

}  // namespace

// Works in a fixed order: unroll the form, render the parts, shape the buses, measure the level on
// their sum, then apply it. The results are the mix, if the description has a "path", followed by
// the stems.
std::vector<Rendered> render_music(const Json& desc, uint64_t seed) {
    Rng none(0);
    const double tempo = desc.at("tempo").get<double>();
    const int meter = desc.value("meter", 4);
    // Four beats at tempo 120 make a bar of 4 * 60 / 120 = 2 seconds.
    const Grid grid{meter * 60.0 / tempo, meter};
    size_t used = 0;
    const int key_pc = pitch_class(desc.value("key", std::string("C")), used);
    const auto scale = scale_steps(desc.value("scale", std::string("major")));

    std::vector<Bar> bars;
    const auto& sections = desc.at("sections");
    // Each character of the form names a section, so "AABA" plays A, A, B, A.
    for (char c : desc.at("form").get<std::string>()) {
        const auto& s = sections.at(std::string(1, c));
        int per = s.value("bars_per_chord", 1);
        // Four chord entries at two bars each make a section of 8 bars. Tunes must match this
        // count, and closings and fills are timed by it.
        int total = static_cast<int>(s.at("chords").size()) * per;
        int k = 0;
        for (const auto& ch : s.at("chords")) {
            for (int r = 0; r < per; ++r) {
                Bar bar;
                bar.section = c;
                bar.index_in_section = k++;
                bar.bars_in_section = total;
                // "Am G" in one entry: two chords sharing the bar.
                std::string text = ch.get<std::string>();
                std::vector<std::string> names;
                size_t from = 0;
                while (from < text.size()) {
                    size_t sp = text.find(' ', from);
                    names.push_back(
                        text.substr(from, sp == std::string::npos ? std::string::npos : sp - from));
                    if (sp == std::string::npos) break;
                    from = sp + 1;
                }
                bar.chord = parse_chord(names[0]);
                for (size_t n = 1; n < names.size(); ++n) {
                    // Chords share the bar evenly: of three, the second starts at 1/3 and the
                    // third at 2/3, in the ascending order chord_at needs.
                    bar.changes.push_back({static_cast<double>(n) / names.size(), parse_chord(names[n])});
                }
                bars.push_back(std::move(bar));
            }
        }
    }
    const double length = grid.bar_s * static_cast<double>(bars.size());
    // A track loops by default; a song is played once, so it ends after its last bar with a
    // tail in which the last notes and the reverb die away.
    const bool loop = desc.value("loop", true);
    const double tail = loop ? 0.0 : number(desc, "tail", 2.0, none);
    const int channels = desc.value("channels", 2);
    if (channels != 1 && channels != 2) throw std::runtime_error("a track has 1 or 2 channels");
    const size_t frames = static_cast<size_t>(std::llround((length + tail) * kRate));

    // One bus for the mix, or one per stem: every part is rendered once, into its own stem,
    // with the random draws of the whole track, so the stems add up to the mix exactly.
    std::vector<std::string> stem_names;
    if (auto stems = desc.find("stems"); stems != desc.end())
        for (const auto& [name, path] : stems->items()) stem_names.push_back(name);
    // For a loop the period is the track's whole length, so tails that run past the end are mixed
    // into its beginning; 0 turns the wrapping off.
    std::vector<Bus> buses(std::max<size_t>(1, stem_names.size()), Bus(frames, channels, loop ? frames : 0));
    auto bus_of = [&](const Json& part) -> Bus& {
        if (stem_names.empty()) return buses[0];
        auto it = std::find(stem_names.begin(), stem_names.end(), part.at("stem").get<std::string>());
        return buses[static_cast<size_t>(it - stem_names.begin())];
    };
    const auto& instruments = desc.at("instruments");
    // Shared by melodies, humanizing, random arpeggios and the layers themselves. Reordering the
    // parts therefore changes how they sound.
    Rng rng(seed);

    // Places one note through every layer of its instrument. With `humanize` at 0 the timing and
    // velocity draws are skipped altogether, not merely scaled to nothing.
    auto play = [&](Bus& bus, const std::string& instrument, const Note& n, double gain, double pan,
                    double humanize) {
        auto it = instruments.find(instrument);
        if (it == instruments.end()) throw std::runtime_error("unknown instrument \"" + instrument + "\"");
        Placement p;
        // The shift is in seconds and may make the start negative.
        p.start = n.start + (humanize > 0 ? rng.uniform(-humanize, humanize) : 0.0);
        // Before the start of a track that is played once there is nothing to fold into.
        if (!loop) p.start = std::max(0.0, p.start);
        p.length = n.length;
        p.note_hz = midi_to_hz(n.midi);
        p.velocity = n.velocity * gain * (humanize > 0 ? rng.uniform(0.9, 1.05) : 1.0);
        p.pan = pan;
        for (const auto& layer : it->at("layers")) render_layer(layer, p, n.length, rng, bus);
    };

    for (const auto& part : desc.at("parts")) {
        const std::string kind = part.at("play").get<std::string>();
        const std::string in = part.value("in", std::string());
        const double gain = number(part, "gain", 1.0, none);
        const double pan = number(part, "pan", 0.0, none);
        const double humanize = number(part, "humanize", 0.006, none);
        const int octave = part.value("octave", 4);
        // Octave 4 gives 60, middle C.
        const int base = 12 * (octave + 1);
        // "in" lists section letters: "AC" plays in A and C, and an empty string plays everywhere.
        auto plays_in = [&](const Bar& b) { return in.empty() || in.find(b.section) != std::string::npos; };
        const std::string instrument = part.value("instrument", std::string());
        Bus& bus = bus_of(part);

        if (kind == "melody") {
            // The melody is made for the whole form and filtered afterwards, so "in" silences
            // sections without changing the motifs or the line in the others.
            auto notes = melody_part(part, bars, grid, key_pc, scale, rng);
            for (const auto& n : notes) {
                // Finds the bar from the start time. The small addition stops a note on a bar line
                // from rounding down into the bar before, and the limit keeps the index within the
                // list.
                const Bar& b =
                    bars[std::min(bars.size() - 1, static_cast<size_t>(n.start / grid.bar_s + 1e-6))];
                if (plays_in(b)) play(bus, instrument, n, gain, pan, humanize);
            }
            continue;
        }
        if (kind == "tune") {
            // Unlike a melody, a tune needs the filter while its notes are being built, because
            // holds depend on which bars sound.
            for (const auto& n : tune_part(part, sections, bars, grid, plays_in))
                play(bus, instrument, n, gain, pan, humanize);
            continue;
        }
        const std::string rhythm = part.value("rhythm", std::string("x---------------"));
        int arp_pos = 0;
        for (size_t bi = 0; bi < bars.size(); ++bi) {
            const Bar& bar = bars[bi];
            if (!plays_in(bar)) continue;
            bool section_end = bar.index_in_section + 1 == bar.bars_in_section;
            if (kind == "drums") {
                // Each key of "hits" is itself the name of the instrument to play, so the part's
                // own "instrument" is not used for drums.
                for (const auto& [drum, pattern] : part.at("hits").items()) {
                    std::string pat = pattern.get<std::string>();
                    // In a section's last bar a fill replaces the pattern of its own drum only;
                    // drums without a fill carry on.
                    if (section_end && part.contains("fills") && part["fills"].contains(drum)) {
                        pat = part["fills"][drum].get<std::string>();
                    }
                    std::string one = bar_pattern(pat, bar.index_in_section);
                    // The length of the written bar sets the step, so each drum can have its own
                    // resolution: 16 characters in a 2 second bar are 0.125 s apart.
                    double step_s = grid.bar_s / static_cast<double>(std::max<size_t>(1, one.size()));
                    for (const auto& h : hits_of(one)) {
                        Note n{bi * grid.bar_s + h.step * step_s, h.steps * step_s, 60, h.velocity};
                        play(bus, drum, n, gain, pan, humanize);
                    }
                }
                continue;
            }
            // Counted from the section's start, so a pattern of several bars begins afresh with
            // each section.
            std::string one = bar_pattern(rhythm, bar.index_in_section);
            const int steps = static_cast<int>(one.size());
            const double step_s = grid.bar_s / steps;
            for (const auto& h : hits_of(one)) {
                const Chord& chord = chord_at(bar, static_cast<double>(h.step) / steps);
                double start = bi * grid.bar_s + h.step * step_s;
                double len = h.steps * step_s * number(part, "legato", 0.95, none);
                int root = base + chord.root;
                // Keeps roots close to the base: from C at 60, F# stays at 66, but G at 67 drops
                // to 55.
                if (root - base > 6 && part.value("low_roots", true)) root -= 12;
                if (kind == "bass") {
                    int midi = root;
                    // The integer quotient is 0 in the first half of the bar and 1 in the second,
                    // so later hits play seven semitones above the root.
                    if (part.value("fifths", false) && (h.step * 2 / steps) % 2 == 1) midi = root + 7;
                    play(bus, instrument, {start, len, static_cast<double>(midi), h.velocity}, gain, pan,
                         humanize);
                } else if (kind == "chord" || kind == "strum") {
                    // Each tone of a strum starts a little later than the one before and is
                    // shortened by the same amount, so all of them end together.
                    double strum = kind == "strum" ? number(part, "strum", 0.02, none) : 0.0;
                    int k = 0;
                    for (int iv : chord.intervals) {
                        int midi = root + iv;
                        // Spreads the voicing: a C major chord at 60, 64, 67 becomes 60, 76, 67.
                        if (part.value("open", false) && k == 1) midi += 12;
                        // Dividing by the square root of the number of tones keeps large chords
                        // from being much louder than small ones.
                        Note n{start + strum * k, len - strum * k, static_cast<double>(midi),
                               h.velocity / std::sqrt(static_cast<double>(chord.intervals.size()))};
                        play(bus, instrument, n, gain, pan, humanize);
                        ++k;
                    }
                } else if (kind == "arp") {
                    int span = part.value("span", 2);
                    std::vector<int> tones;
                    for (int o = 0; o < span; ++o)
                        for (int iv : chord.intervals) tones.push_back(root + iv + 12 * o);
                    // Sorting is needed because a ninth reaches above the next octave's root: an
                    // add9 on 60 over two octaves lists 74 before 72.
                    std::sort(tones.begin(), tones.end());
                    std::string order = part.value("order", std::string("up"));
                    int n = static_cast<int>(tones.size());
                    int idx;
                    if (order == "down") {
                        idx = n - 1 - arp_pos % n;
                    } else if (order == "updown") {
                        // The cycle leaves out the repeated end notes: four tones give a cycle of
                        // 6 and the indexes 0, 1, 2, 3, 2, 1. A single tone would give 0, hence
                        // the minimum of 1.
                        int cycle = std::max(1, 2 * n - 2);
                        int p = arp_pos % cycle;
                        idx = p < n ? p : cycle - p;
                    } else if (order == "random") {
                        idx = rng.below(n);
                    } else {
                        // Any other "order" climbs from the bottom and starts again.
                        idx = arp_pos % n;
                    }
                    ++arp_pos;
                    play(bus, instrument,
                         {start, len, static_cast<double>(tones[static_cast<size_t>(idx)]), h.velocity}, gain,
                         pan, humanize);
                } else {
                    throw std::runtime_error("unknown part kind \"" + kind + "\"");
                }
            }
            // By default each bar starts the arpeggio anew; otherwise it runs on across bar lines.
            if (part.value("restart_arp", true)) arp_pos = 0;
        }
    }
    // A copy, so that the default level can be filled in without touching the caller's
    // description.
    Json finished = desc;
    if (!finished.contains("level")) finished["level"] = {{"peak", 0.85}, {"loudness", 0.3}};
    // Shaping comes before the sum, since the level has to be measured on the sound with its
    // reverb and tone applied.
    for (auto& bus : buses) shape(bus, finished, loop);
    // A copy rather than a reference: adding the other stems into buses[0] itself would spoil the
    // first stem.
    Bus mix = buses[0];
    for (size_t b = 1; b < buses.size(); ++b) {
        auto& to = mix.samples();
        const auto& from = buses[b].samples();
        for (size_t i = 0; i < to.size(); ++i) to[i] += from[i];
    }
    const double gain = level_gain(mix, finished);

    std::vector<Rendered> made;
    // Applies the shared gain and then moves the samples out, so a bus can be emitted only once
    // and must not be read afterwards.
    auto emit = [&](Bus& bus) {
        apply_gain_and_fades(bus, finished, loop, gain);
        Rendered r;
        r.channels = channels;
        r.quality = number(desc, "quality", -0.1, none);
        r.loop = loop;
        r.samples = std::move(bus.samples());
        made.push_back(std::move(r));
    };
    // In the order of the output's paths: the mix first, then the stems.
    if (desc.contains("path")) emit(mix);
    // Without stems the single bus was only the source of the mix and is not emitted again.
    if (!stem_names.empty())
        for (auto& bus : buses) emit(bus);
    return made;
}

}  // namespace sfxforge
