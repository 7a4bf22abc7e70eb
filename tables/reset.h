// The data tables `tables::load` reads at start-up (the gear, the monsters, the people, the quests,
// the scenes, the hidden finds) last the process, and a test may fill or replace them.
#pragma once

namespace tables {

// Every table `tables::load` fills, empty again, as a fresh process has them before start-up.
void reset();

}  // namespace tables
