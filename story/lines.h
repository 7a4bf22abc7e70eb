// How scripted story moments speak and frame themselves: one character's line (filled in, logged,
// shown with name and portrait, said in the character's voice), the cutscene frame scenes run in,
// and the one voice a scene's voice key keeps. Scenes, list cutscenes, NPC chat, the innkeeper and
// allies call these. Main thread only.
#pragma once

#include <SDL2/SDL.h>

#include <optional>
#include <string>

#include "base/json.h"

namespace gravindor {

// `voice` is a voice entry of the voice cast, or any false value for the narrator's way of
// speaking. `lvol`, `rvol` and `delay` are carried for the callers' sake and change nothing: a line
// that was spoken is waited for and followed by a pause of 150 ms.
void do_character(const Json& voice, const std::string& text, double lvol = 1, double rvol = 1,
                  bool delay = false, const std::optional<std::string>& name = std::nullopt,
                  SDL_Surface* portrait = nullptr);

// Drops pending input, clears the screen for the scene and sets player.in_cutscene. There is no
// nesting count: the first cutscene_end closes the frame.
void cutscene_begin();
// Clears what was painted over a scene (a choice's menu screen): the scene's lines are shown
// over the place again, not over the last menu.
void clear_scene_screen();
// Clears player.in_cutscene and the dialogue box.
void cutscene_end();

// The frame held open for a scope: closed again however the scope is left (a failure, a game
// over).
class CutsceneFrame {
  public:
    CutsceneFrame();
    ~CutsceneFrame();
    CutsceneFrame(const CutsceneFrame&) = delete;
    CutsceneFrame& operator=(const CutsceneFrame&) = delete;
};

// The voice entry for a voice key of the voice cast: a pool gives one of its entries at random,
// any other value is taken as it is. The pick is stored in `chosen` (an object, key to entry) and
// given again for the same key. A key the cast lacks is logged and speaks as the narrator (null).
Json resolve_voice(const Json& key, Json& chosen);

}  // namespace gravindor
