// Inside a figure's build: the look read safely (a malformed value takes its field's default and is
// reported once in the errors log, naming the person), the values the body-part steps share, and the
// steps themselves, each filling one joint's mesh in that joint's own frame. Only the figure's own
// sources include this.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/json.h"
#include "figures/avatar_figure.h"
#include "props/props.h"

namespace avatar::figure_detail {

using props::Builder;
using props::Colour;

// The first three channels times k, each held to 0..1; always opaque.
Colour shade(const Colour& c, double k);
// A look colour as a mesh colour: its first three numbers, and the fourth as alpha when there is one.
std::optional<Colour> colour_of(const Json& v);

// Reads look values the way the build needs them. Each reader takes the entry as found (null pointer:
// the key is missing). A value of the wrong kind is logged once per field and replaced by the default.
class LookReader {
  public:
    LookReader(const Json& look, const std::string& who);

    // The look's entry, or null when the look has no such key.
    const Json* entry(std::string_view key) const { return get(look_, key); }
    // A record's entry, or null when it has no such key (or is no record).
    static const Json* get(const Json& rec, std::string_view key);
    static const Json* get(const Json* rec, std::string_view key) { return rec ? get(*rec, key) : nullptr; }

    // Missing: the default. Present but not a colour: reported, the default.
    Colour colour(const Json* v, const Colour& def, std::string_view field);
    // Missing or false: nothing. True but not a colour: reported, nothing.
    std::optional<Colour> optional_colour(const Json* v, std::string_view field);
    // Missing or false: nothing. True but not a record: reported, nothing.
    const Json* optional_record(const Json* v, std::string_view field);
    // Missing: the default. Present but not a record: reported, the default.
    const Json& record(const Json* v, const Json& def, std::string_view field);
    // Missing: the default. A number, a truth value or a text that reads as a number: its value.
    // Anything else: reported, the default.
    double number(const Json* v, double def, std::string_view field);
    // Missing: the default. Present and text: it. Present and anything else: nothing, which equals no
    // kind or style, as the build compares them exactly.
    static std::optional<std::string> text(const Json* v, std::string_view def);
    static bool truth(const Json* v);

    // One line in the errors log for the field, the first time it is reported in this build.
    void report(std::string_view field, const Json& value, std::string_view expected,
                std::string_view instead);

  private:
    const Json& look_;
    std::string who_;
    std::set<std::string, std::less<>> reported_;
};

inline bool is(const std::optional<std::string>& v, std::string_view s) {
    return v && *v == s;
}

// The build's named values, worked out before any joint is made.
struct Wear {
    bool bones = false;
    Colour skin;
    const Json* top = nullptr;
    const Json* legs = nullptr;
    const Json* hair = nullptr;
    std::optional<std::string> kind;
    Colour jacket, under;
    double tatter = 0.0;
    std::optional<std::string> sleeves;
    bool armoured = false;
    Colour cloth;
    Colour trousers;
    std::optional<std::string> leg_kind;
    Colour shoes, soles;
    std::optional<Colour> accent;
    double lw = 0.0;
    Colour thigh_c, shin_c;
    // Read once the head is made.
    std::optional<Colour> greaves;
    bool boots = false;
};

// What every step is handed besides its Builder.
struct Ctx {
    Figure& f;
    LookReader& read;
    const Wear& w;
};

struct CloakWear {
    const Json* cl;  // the cloak record
    Colour c;
    double ln;  // full length
    double w;   // half width
};

struct HeldWear {
    const Json* hd;  // the holds record
    Colour hcol;
    std::optional<std::string> kind;
};

struct ShieldWear {
    Colour scol;
    std::optional<std::string> kind;
    double w, h;  // the kind's size factors
    Colour rim;
};

void hips_fn(Ctx& x, Builder& b);
void torso(Ctx& x, Builder& b);
void cloak(Ctx& x, const CloakWear& cw, Builder& b);
void head(Ctx& x, Builder& b);
void upper(Ctx& x, Builder& b, const Colour& c);
void lower(Ctx& x, Builder& b, const Colour& c);
void hand_flesh(Ctx& x, Builder& b);
void hand_bones(Ctx& x, Builder& b);
void thigh(Ctx& x, Builder& b, const Colour& c);
void shin(Ctx& x, Builder& b, const Colour& c);
void foot_shod(Ctx& x, Builder& b);
void foot_bones(Ctx& x, Builder& b);
void held(Ctx& x, const HeldWear& hw, Builder& b);
void shield(Ctx& x, const ShieldWear& sw, Builder& b);

// The head's later steps, each after the one before: beard, hair, hat, crown.
void beard(Ctx& x, Builder& b, double r, double hz);
void hair(Ctx& x, Builder& b, double r, double hz);
void hat(Ctx& x, Builder& b, double r, double hz);
// Whether the look wears a hat whose crown covers the top of the head (the hair keeps inside it).
bool hat_covers_crown(Ctx& x);
void crown(Ctx& x, Builder& b, double r, double hz);

}  // namespace avatar::figure_detail
