// Opening an address in the desktop's web browser (help pages, the change log, downloads).
// The opener is started with an argument list, never through a shell.
#pragma once

#include <string>

namespace browser {

// Opens `url` (a web address or a local file path) with the desktop's opener. Returns false when
// the opener could not be started, ended at once with a failure status (no browser to show it),
// or the address was refused (empty, control characters, or
// beginning with "-", which an opener would read as an option). `new_tab` is a wish the desktop's
// opener may not honour.
bool open(const std::string& url, bool new_tab);

// The program used to open addresses ("xdg-open" unless a test sets another).
void set_opener(const std::string& program);

}  // namespace browser
