// The story logic in one include: flags, map triggers and their actions, character lines and
// the cutscene frame, scenes and their triggers, list cutscenes, the quest journal and rewards,
// NPC presence and exit hours. The rest of the rules call the story directly.
// Its files, each with its header in story/: flags.h, triggers.h, actions.h, lines.h, cutscene.h,
// scenes.h, scene_triggers.h, quests.h, rewards.h, presence.h, exit_hours.h; story_hooks.h holds
// the slots the story calls out through, story_detail.h what its sources share.
#pragma once

#include "story/actions.h"
#include "story/cutscene.h"
#include "story/exit_hours.h"
#include "story/flags.h"
#include "story/story_hooks.h"
#include "story/lines.h"
#include "story/presence.h"
#include "story/quests.h"
#include "story/rewards.h"
#include "story/scene_triggers.h"
#include "story/scenes.h"
#include "story/triggers.h"

namespace gravindor {

// The broken triggers, scene triggers and exit hours already logged, each once a process;
// forgotten only when a test case needs a fresh process's log.
void forget_story_reports();

}  // namespace gravindor
