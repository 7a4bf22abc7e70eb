// Answers tests/support/build_dirs.h for the build this test main is compiled in.
#include "tests/support/build_dirs.h"

namespace test_support {

const std::string& binary_dir() {
    static const std::string dir = GRAVINDOR_BINARY_DIR;
    return dir;
}

const std::string& game_dir() {
    static const std::string dir = GRAVINDOR_GAME_DIR;
    return dir;
}

const std::string& tools_dir() {
    static const std::string dir = GRAVINDOR_TOOLS_DIR;
    return dir;
}

bool sanitized() { return GRAVINDOR_SANITIZED; }

}  // namespace test_support
