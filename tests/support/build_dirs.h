// Where the build the tests run in keeps what they read and write: its own folder (pictures,
// compile commands), the staged game and the tools. The test main of each build answers, not the
// cases' own objects, so the sanitized build can link the cases the normal build compiled.
#pragma once

#include <string>

namespace test_support {

const std::string& binary_dir();
const std::string& game_dir();
const std::string& tools_dir();
// The game's library carries AddressSanitizer, whose quarantine and shadow memory change what
// memory and time bounds can say.
bool sanitized();

}  // namespace test_support
