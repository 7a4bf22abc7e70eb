// Where the state of one game lives, and how a new game starts clean of the last.
//
// The game keeps its state in module globals. Each file registers its globals on the state record
// (base/state_record.h) beside their definitions, with what clears them, how long they last and at
// which stage of the walk; `new_game` and `fresh_process` below walk that record, so nothing clears
// another module's state by hand and a global added to a file is cleared once it is registered. What
// outlives a game (the settings, the loaded data tables, the audio device, the window) is on the
// record too, with what a test may take down and start again (`fresh_process`).
#pragma once

namespace gravindor::game_reset {

// A new game, a restore and a return to the title: every module's state of one game as a fresh
// process has it; the settings, the data tables, the audio device and the window are kept.
void new_game();

// Between two test cases run in one process: `new_game`, then what outlives a game put back as a
// fresh process has it (started views and devices taken down, installed wrappers taken off,
// tables read again), so each case starts as it would alone.
void fresh_process();

}  // namespace gravindor::game_reset
