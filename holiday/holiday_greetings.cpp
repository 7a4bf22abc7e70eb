// The season's extra greeting lines for the game's people, mixed into their usual ones.

#include <algorithm>

#include "holiday/holiday.h"

namespace holiday {

// "%p" is the hero, filled in by the greeting.
const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::vector<std::string>>>>>
    SEASON_GREETINGS = {
        {"christmas",
         {{"townsperson",
           {"Merry Christmas, %p!", "Happy holidays! Have you seen the tree?", "Isn't the snow lovely?",
            "Mind the ice, friend. Merry Christmas!", "Happy holidays, %p! Warm yourself up, it is a cold one.",
            "Did you hear the sleigh bells up there?"}},
          {"guard",
           {"Merry Christmas, %p. Even a guard gets cocoa tonight.", "All is calm, all is bright. Carry on.",
            "Happy holidays. Stay warm out there.", "Don't tell anyone, but I hung a stocking at the barracks."}},
          {"shopkeeper",
           {"Happy holidays, %p! Looking for a gift?", "Merry Christmas! Come in out of the snow.",
            "Season's greetings! Browse as long as you like."}},
          {"innkeeper",
           {"Merry Christmas! There's mulled cider by the fire.", "Happy holidays, %p. Come in and warm your hands.",
            "A warm bed and a warm welcome this Christmas."}},
          {"priest",
           {"Merry Christmas, %p. Peace and goodwill to you.", "May the season bring you light, child.",
            "A blessed holiday to you, %p."}},
          {"recruiter",
           {"Happy holidays! Even adventurers deserve a rest.",
            "Merry Christmas, %p. Looking for company for the winter road?"}},
          {"child",
           {"Merry Christmas! Do you think Santa will come?", "I heard bells in the sky! Did you?",
            "Look, snow! Do you want to build a snowman?", "I'm not allowed to peek at my presents!",
            "Happy holidays!"}},
          {"old",
           {"Merry Christmas, young one. I've seen many snowfalls.", "Ah, the holidays. The best time of the year.",
            "Happy holidays. Mind the ice, my bones can't take a fall."}},
          {"bartender",
           {"Merry Christmas! Care for some wassail?", "Happy holidays! The first cup is warm.",
            "Pull up a seat. It's cold out there, merry Christmas."}},
          {"queen", {"A joyous season to you, %p.", "We wish you a most merry Christmas, %p."}}}},
        {"halloween",
         {{"townsperson",
           {"Happy Halloween, %p! Like my mask?", "Boo! Ha, did I scare you?", "Mind the witch overhead tonight.",
            "What a spooky night. Happy Halloween!", "Is it just me, or is that fog creeping closer?",
            "Trick or treat! ...Ahem. I mean hello."}},
          {"guard",
           {"Nothing to fear, %p. Just masks and pumpkins.",
            "Happy Halloween. If anything groans, it's probably only a ghost. A friendly one.",
            "Halt! Oh, nice costume. Move along."}},
          {"shopkeeper",
           {"Happy Halloween, %p! Care for something spooky?", "Boo! Ha, welcome in.",
            "Happy Halloween! Mind the cobwebs."}},
          {"innkeeper",
           {"Happy Halloween! The rooms are haunted, but only a little.", "Come in, come in! Mind the pumpkins."}},
          {"priest", {"A peaceful Halloween to you, %p.", "Do not fear the dark tonight, child."}},
          {"recruiter", {"Happy Halloween! Nothing scares an adventurer, hm?"}},
          {"child",
           {"Trick or treat!", "Do you have any candy? I like the chewy kind!", "Look at my mask! Am I scary?",
            "Happy Halloween! I saw a real ghost!", "Boo! Did I get you?"}},
          {"old",
           {"Happy Halloween, young one. I remember when the fog came every year.",
            "Hm, the dead are restless tonight. Harmless folk, mostly."}},
          {"bartender", {"Happy Halloween! Try the pumpkin ale.", "Boo! Ha. What'll it be?"}},
          {"queen",
           {"A merry Halloween to you, %p. We hear friendly ghosts walk the halls.",
            "The kingdom is quite spooky tonight, %p."}}}},
};

namespace {

// Finds the season's table first, then the lines for the kind inside it. The result points into
// SEASON_GREETINGS itself, which is constant and lives as long as the program, so the caller owns
// nothing and has to copy the list before adding to it.
const std::vector<std::string>* lines_for(const std::string& season, const std::string& kind) {
    for (const auto& [s, table] : SEASON_GREETINGS) {
        if (s != season) continue;
        // A kind whose list is there but empty is passed over, so it gets the townsperson's lines
        // just as an unlisted kind does.
        for (const auto& [k, lines] : table)
            if (k == kind && !lines.empty()) return &lines;
        // The fallback for people the season has no words for: a "blacksmith" at Halloween, say,
        // gets the six townsperson lines. It has to come after the whole search above, since the
        // townsperson stands first in the table and would otherwise win over the exact kind.
        for (const auto& [k, lines] : table)
            if (k == "townsperson") return &lines;
    }
    // Reached when the season has no table here; season_greetings then starts from an empty list.
    return nullptr;
}

}  // namespace

// Builds its lines afresh on each call, because the night's ordinal is part of the text. Night 3
// gives "It is the third night." in both.
std::vector<std::string> hanukkah_greetings() {
    // Slot 0 only fills the place, so that a night's number is its own index.
    static const char* const kNights[] = {"",      "first", "second",  "third", "fourth",
                                          "fifth", "sixth", "seventh", "eighth"};
    const int n = menorah_night();
    // Night 0 means there is nothing to greet, and leaving here keeps slot 0 out of the sentences.
    if (n == 0) return {};
    // The cap keeps a number above 8 inside the array: 9 would read as "eighth".
    const std::string w = kNights[std::min(n, 8)];
    return {"Happy Hanukkah, %p! It is the " + w + " night.",
            "Chag sameach! Have you seen the menorah? It is the " + w + " night."};
}

// The season's lines for one kind of person, with the Hanukkah lines appended while the mode is
// Christmas. A guard at Christmas has four lines, or six on a night of Hanukkah. Outside a season
// the list is empty.
std::vector<std::string> season_greetings(const std::string& kind) {
    const Mode m = mode();
    if (!m) return {};
    std::vector<std::string> out;
    // Copied, so that the lines appended below go into this call's list and not into the shared
    // table.
    if (const auto* lines = lines_for(*m, kind)) out = *lines;
    // Added for each kind of person alike, and even when the table gave nothing. At Halloween they
    // are left out whatever the night is.
    if (*m == "christmas")
        for (std::string& l : hanukkah_greetings()) out.push_back(std::move(l));
    return out;
}

// Weights the season by repetition: the person's own lines go in once and the seasonal ones twice.
// With four lines of their own and four seasonal ones the list has twelve entries, eight of them
// seasonal, so an even pick would be seasonal two times in three.
std::vector<std::string> mix_greetings(const std::vector<std::string>& own, const std::string& kind) {
    const std::vector<std::string> extra = season_greetings(kind);
    // Out of season the person's own lines come back unchanged, in their order.
    if (extra.empty()) return own;
    std::vector<std::string> out = own;
    // Both insertions read from extra, a separate list, so out growing and moving its storage
    // cannot spoil the range being copied.
    out.insert(out.end(), extra.begin(), extra.end());
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

}  // namespace holiday
