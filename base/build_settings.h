// Values fixed when the game is built. The archive password lives here and only here:
// every unit that opens or writes the game's archives asks for it, and nothing logs or shows it.
#pragma once

#include <string>

namespace build_settings {

// The password of data/assets.7z and data/sfx.7z (a CMake cache variable).
const std::string& archive_password();

// The game's folder on the maker's web site (the update check's version files, the help pages).
const std::string& update_folder();

// Developer mode adds the map builder and the quick-save key and skips the logo and the welcome.
constexpr bool developer_mode = GRAVINDOR_DEVELOPER_MODE;

}  // namespace build_settings
