// Where a test stops or kills "Save and export" part way. The export writes the loose folder and the
// new archive together into one folder under a partial name and swaps it in only once everything is
// written and synced, so whatever happens at the seam leaves the last export as it was.
#pragma once

#include <functional>
#include <string>

namespace builder {

// Called after each loose file is written, once the new archive's members are all in, and once both
// are synced, with the file's name ("new_assets.7z" for the archive, "last_export" for the folder
// holding both), before anything replaces anything. Empty in play.
extern std::function<void(const std::string& written)> export_seam;

}  // namespace builder
